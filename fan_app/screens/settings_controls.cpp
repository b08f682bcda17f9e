/*
 * Gives settings pages their shared behaviour: fitting rows to the window, pausing touch scrolling
 * and turning user input into queued frames. Every such input first marks a user change, which
 * starts the debounce period, and then queues its data. A slider reaches TrackBarControl by two
 * paths, its value signal and the release of the mouse button, and the trackBarSetByDevice flag
 * keeps a value set by the device from being sent back.
 */
#include "screens/settings_controls.h"

#include "protocol/time_of_day.h"
#include "screens/click_first_check_box.h"
#include "screens/screen_state.h"
#include "screens/time_editor.h"
#include "screens/user_change_debounce.h"

#include <QEvent>
#include <QFrame>
#include <QLabel>
#include <QMouseEvent>
#include <QScrollArea>
#include <QScrollBar>
#include <QScroller>
#include <QSlider>

#include <cmath>

namespace talso::screens {

namespace {
constexpr std::uint8_t kFunctionWrite = 3;
constexpr std::uint8_t kFunctionWriteTrackBar = 2;
// A viewport without this property counts as scrolling, since an unset property reads as false.
constexpr const char* kTouchScrollingPaused = "touchScrollingPaused";

// Routes a finished mouse click on a bar to its control's click handler.
class TrackBarClickFilter : public QObject {
public:
    // The bar owns the filter and deletes it, but the control is only referenced and must live as
    // long as the bar gets events.
    TrackBarClickFilter(TrackBarControl& control, QSlider* bar) : QObject(bar), control_(control) {}

protected:
    bool eventFilter(QObject* watched, QEvent* event) override {
        if (event->type() == QEvent::MouseButtonRelease &&
            static_cast<QMouseEvent*>(event)->button() == Qt::LeftButton) {
            auto* bar = static_cast<QSlider*>(watched);
            if (bar->isEnabled())
                control_.click();
        }
        // Lets the slider handle the release too; swallowing it would leave the slider pressed.
        return false;
    }

private:
    TrackBarControl& control_;
};
} // namespace

// Takes the narrower of window and list, less margins and a visible scroll bar. A width of 500
// without a scroll bar gives 464; 1000 gives 964, capped at 800; below 36 it stops at 0.
void fitItemLayouts(QScrollArea* list, int windowWidth) {
    constexpr int kRowMargins = 36;
    constexpr int kMaxLayoutWidth = 800;
    QWidget* content = list->widget();
    if (!content)
        return;
    const int scrollBar =
        list->verticalScrollBar()->isVisible() ? list->verticalScrollBar()->width() : 0;
    const int width =
        qBound(0, qMin(windowWidth, list->width()) - kRowMargins - scrollBar, kMaxLayoutWidth);
    // Direct children only: a QLabel is a QFrame as well, so a deeper search would take labels
    // inside the rows for rows.
    for (QFrame* row : content->findChildren<QFrame*>(QString(), Qt::FindDirectChildrenOnly))
        if (QWidget* layout = row->findChild<QWidget*>(QString(), Qt::FindDirectChildrenOnly))
            layout->setFixedWidth(width);
}

void sendUserChange(ScreenContext& context, std::uint8_t function, std::vector<std::uint8_t> data) {
    context.userChange.mark();
    context.queue(function, std::move(data));
}

void sendSwitchClick(ScreenContext& context, std::uint8_t parameter,
                     const ClickFirstCheckBox* box) {
    // Read before the box toggles, so a checked box means the user is switching off.
    const std::uint8_t next = box->isChecked() ? 0x00 : 0x01;
    sendUserChange(context, kFunctionWrite, {parameter, next});
}

void grabTouchScrolling(QWidget* viewport) {
    QScroller::grabGesture(viewport, QScroller::LeftMouseButtonGesture);
    QScrollerProperties properties = QScroller::scroller(viewport)->scrollerProperties();
    // Without a delay a press reaches the control under the finger at once.
    properties.setScrollMetric(QScrollerProperties::MousePressEventDelay, 0);
    properties.setScrollMetric(QScrollerProperties::VerticalOvershootPolicy,
                               QVariant::fromValue(QScrollerProperties::OvershootAlwaysOff));
    properties.setScrollMetric(QScrollerProperties::HorizontalOvershootPolicy,
                               QVariant::fromValue(QScrollerProperties::OvershootAlwaysOff));
    QScroller::scroller(viewport)->setScrollerProperties(properties);
}

// Repeated calls do nothing. As a fresh viewport counts as scrolling, passing true first grabs
// nothing; the initial grab needs grabTouchScrolling().
void setTouchScrolling(QScrollArea* list, bool on) {
    QWidget* viewport = list->viewport();
    if (on == touchScrolling(list))
        return;
    if (on)
        grabTouchScrolling(viewport);
    else
        QScroller::ungrabGesture(viewport);
    viewport->setProperty(kTouchScrollingPaused, !on);
}

bool touchScrolling(const QScrollArea* list) {
    // QScroller keeps reporting its gesture type after an ungrab, so the state is kept here.
    return !list->viewport()->property(kTouchScrollingPaused).toBool();
}

TrackBarControl::TrackBarControl(ScreenContext& context, QSlider* bar, QLabel* label,
                                 QString suffix, std::uint8_t parameter, QScrollArea* list)
    : context_(context), bar_(bar), label_(label), suffix_(std::move(suffix)),
      parameter_(parameter), list_(list) {}

void TrackBarControl::change() {
    const auto v = static_cast<int>(std::nearbyint(static_cast<double>(bar_->value())));
    label_->setText(QString::number(v) + suffix_);
    // The flag covers one change: the label is updated, the flag cleared and nothing sent.
    if (context_.state.trackBarSetByDevice == 1) {
        context_.state.trackBarSetByDevice = 0;
        return;
    }
    // Keeps the drag on the bar from scrolling the list as well.
    setTouchScrolling(list_, false);
    sendUserChange(context_, kFunctionWriteTrackBar, {parameter_, static_cast<std::uint8_t>(v)});
}

void TrackBarControl::click() {
    // Setting a bar to the value it already has emits no signal and would leave the flag up.
    // Clearing it makes a click send even if the value did not move.
    context_.state.trackBarSetByDevice = 0;
    change();
}

void bindTrackBar(TrackBarControl& control, QSlider* bar) {
    QObject::connect(bar, &QSlider::valueChanged, bar, [&control] { control.change(); });
    bar->installEventFilter(new TrackBarClickFilter(control, bar));
}

// Marks the change before parsing, so unreadable text still starts the debounce period but queues
// nothing.
void sendTimeOfDay(ScreenContext& context, std::uint8_t parameter, TimeEditor* editor,
                   bool dropShownSeconds) {
    context.userChange.mark();
    const auto time = protocol::parseTimeOfDay(editor->text().toStdString());
    if (!time)
        return;
    if (dropShownSeconds)
        editor->setTime(QTime(time->hours, time->minutes, 0));
    // The seconds go out as three bytes, lowest first: 80000 becomes 128, 56, 1, as 128 + 56 * 256
    // + 65536 = 80000.
    const std::uint32_t t = protocol::writtenSecondsOfDay(*time);
    context.queue(kFunctionWrite,
                  {0xFE, 0x03, parameter, static_cast<std::uint8_t>(t % 256),
                   static_cast<std::uint8_t>(t / 256 % 256), static_cast<std::uint8_t>(t / 65536)});
}

} // namespace talso::screens
