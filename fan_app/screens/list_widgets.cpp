/*
 * Builds the parts that settings pages are put together from: a scrolling list, its rows, and the
 * controls that go into them, all with shared sizes and one style sheet. A page calls
 * makeListBox() first, adds rows with addListItem(), creates controls inside each row's inner
 * layout widget and lays them out itself. Once the rows are complete, wrapRowTexts() goes over
 * their labels. Qt parents own the widgets, so the returned structs merely carry pointers.
 */
#include "screens/list_widgets.h"

#include "screens/click_first_check_box.h"
#include "screens/overlay_scroll_bars.h"
#include "screens/settings_controls.h"
#include "screens/time_editor.h"
#include "screens/widgets.h"

#include <QCheckBox>
#include <QFrame>
#include <QRadioButton>
#include <QScrollArea>
#include <QScroller>
#include <QSlider>
#include <QTime>
#include <QTimeEdit>
#include <QVBoxLayout>

namespace talso::screens {

namespace {

constexpr int kHelpIconSize = 28;

// A radio button whose whole row takes the tap, not only its circle and text.
class RowRadioButton : public QRadioButton {
public:
    using QRadioButton::QRadioButton;

protected:
    // Qt asks this for each press and release position; the default accepts little more than the
    // circle and its text.
    bool hitButton(const QPoint& pos) const override { return rect().contains(pos); }
};

// The style draws a box's and a circle's outline from the palette's window colour; this one
// gives an outline that stands out 3:1 from the white rows.
void darkenIndicatorOutline(QWidget* control) {
    QPalette palette = control->palette();
    palette.setColor(QPalette::Window, QColor::fromRgb(0x96A6B6));
    control->setPalette(palette);
}

} // namespace

ListBox makeListBox(QWidget* page, const QString& objectName) {
    ListBox list;
    list.area = new QScrollArea(page);
    list.area->setObjectName(objectName);
    list.area->setFrameShape(QFrame::NoFrame);
    // Content follows the viewport's width, so with no horizontal bar the rows adapt to a narrow
    // window instead of running out of it sideways.
    list.area->setWidgetResizable(true);
    list.area->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    // Tab goes through the controls on the list, not through the list itself.
    list.area->setFocusPolicy(Qt::NoFocus);
    list.content = new QWidget(list.area);
    list.content->setObjectName(objectName + "_content");
    list.column = new QVBoxLayout(list.content);
    list.column->setContentsMargins(0, 0, 0, 0);
    list.column->setSpacing(0);
    // This stretch takes the free space below the rows. addListItem() counts on it being the last
    // entry.
    list.column->addStretch(1);
    // The area takes ownership of the content here, so deleting the page removes the whole list.
    list.area->setWidget(list.content);
    grabTouchScrolling(list.area->viewport());
    useOverlayScrollBars(list.area);
    return list;
}

ListItem addListItem(ListBox& list, const QString& objectName, int height,
                     const QString& layoutName) {
    ListItem row;
    row.item = new QFrame(list.content);
    row.item->setObjectName(objectName);
    // A minimum rather than a fixed height lets a row grow when its text wraps to a second line.
    row.item->setMinimumHeight(height);
    // The selector names this one frame, so labels and other frames inside the row get no line of
    // their own. The object name therefore has to be a valid style sheet id.
    row.item->setStyleSheet(
        QStringLiteral("QFrame#%1 { border-bottom: 1px solid #E4E9EF; }").arg(objectName));
    auto* holder = new QVBoxLayout(row.item);
    holder->setContentsMargins(18, 6, 18, 6);
    row.layout = new QWidget(row.item);
    row.layout->setObjectName(layoutName);
    row.layout->setMaximumWidth(800);
    holder->addWidget(row.layout, 0, Qt::AlignHCenter);
    row.layout->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Preferred);
    // Keep the stretch last so rows stack from the top.
    list.column->insertWidget(list.column->count() - 1, row.item);
    return row;
}

ClickFirstCheckBox* makeCheckBox(QWidget* parent, const QString& objectName, bool checked) {
    auto* box = new ClickFirstCheckBox(parent);
    box->setObjectName(objectName);
    box->setChecked(checked);
    box->setCursor(Qt::PointingHandCursor);
    box->setMinimumSize(kFingerSize, kFingerSize);
    darkenIndicatorOutline(box);
    return box;
}

QRadioButton* makeRadioButton(QWidget* parent, const QString& objectName, bool checked) {
    auto* button = new RowRadioButton(parent);
    button->setObjectName(objectName);
    button->setMinimumHeight(kFingerSize);
    darkenIndicatorOutline(button);
    button->setChecked(checked);
    button->setFont(appFont(17));
    button->setCursor(Qt::PointingHandCursor);
    return button;
}

QSlider* makeTrackBar(QWidget* parent, const QString& objectName, int minimum, int maximum,
                      int value) {
    auto* bar = new QSlider(Qt::Horizontal, parent);
    bar->setObjectName(objectName);
    // The range comes before the value because a slider clamps to its current range. A new QSlider
    // goes from 0 to 99, so a start value of 100 set first would end up as 99.
    bar->setRange(minimum, maximum);
    bar->setValue(value);
    bar->setMinimumHeight(kFingerSize);
    return bar;
}

TimeEditor* makeTimeEdit(QWidget* parent, const QString& objectName, const QString& format,
                         const QString& text) {
    auto* editor = new TimeEditor(parent, objectName, format);
    // The text has to match the format exactly, as "23:00" does "HH:mm"; otherwise fromString()
    // returns an invalid time.
    editor->setTime(QTime::fromString(text, format));
    editor->setFont(appFont(18));
    editor->setAlignment(Qt::AlignCenter);
    editor->setMinimumSize(kFingerSize * 3 / 2, kFingerSize);
    return editor;
}

SvgImage* makeHelpImage(QWidget* parent, const QString& objectName) {
    auto* image = new SvgImage(parent, objectName, ":/fan/icons/help.svg");
    // The widget takes the finger size while the picture has its own, so the tap area does not
    // depend on how large the icon is drawn.
    image->setFixedSize(kFingerSize, kFingerSize);
    image->setIconSize(kHelpIconSize);
    image->setCursor(Qt::PointingHandCursor);
    return image;
}

// The search covers nested children but finds just the labels that exist now, so call it after the
// last row is built.
void wrapRowTexts(QWidget* page) {
    for (QLabel* label : page->findChildren<QLabel*>())
        label->setWordWrap(true);
}

// Check boxes, radio buttons and sliders carry a transparent 2px border all the time, so the focus
// ring changes a colour and moves nothing. Time fields keep their size by trading padding for
// border: 1 + 2 equals 2 + 1 vertically, and 1 + 8 equals 2 + 7 horizontally. The handle's -9px
// margin lets it stand out of the 6px groove on both sides: 9 + 6 + 9 gives 24.
QString settingsPageStyle() {
    return QStringLiteral(R"(
QScrollArea, QScrollArea > QWidget > QWidget { background: #FFFFFF; }
QLabel { color: #25323F; }
QLabel:disabled { color: #A9B4BF; }
QCheckBox, QRadioButton, QSlider { outline: none; border: 2px solid transparent; border-radius: 8px; }
QCheckBox[focusVisible="true"], QRadioButton[focusVisible="true"], QSlider[focusVisible="true"] {
    border-color: #1873D6; }
QCheckBox::indicator { width: 26px; height: 26px; image: url(:/fan/icons/check_box_off.svg); }
QCheckBox::indicator:checked { image: url(:/fan/icons/check_box_on.svg); }
QCheckBox::indicator:disabled { image: url(:/fan/icons/check_box_off_disabled.svg); }
QCheckBox::indicator:checked:disabled { image: url(:/fan/icons/check_box_on_disabled.svg); }
QRadioButton { spacing: 10px; color: #25323F; }
QRadioButton::indicator { width: 22px; height: 22px; image: url(:/fan/icons/radio_off.svg); }
QRadioButton::indicator:checked { image: url(:/fan/icons/radio_on.svg); }
QRadioButton::indicator:disabled { image: url(:/fan/icons/radio_off_disabled.svg); }
QRadioButton::indicator:checked:disabled { image: url(:/fan/icons/radio_on_disabled.svg); }
QSlider::groove:horizontal { height: 6px; border-radius: 3px; background: #D9E2EC; }
QSlider::sub-page:horizontal { height: 6px; border-radius: 3px; background: #1873D6; }
QSlider::sub-page:horizontal:disabled { background: #B9C6D3; }
QSlider::handle:horizontal { width: 24px; height: 24px; margin: -9px 0; border-radius: 12px;
    background: #FFFFFF; border: 2px solid #1873D6; }
QSlider::handle:horizontal:disabled { border-color: #B9C6D3; }
QTimeEdit { border: 1px solid #D5DEE7; border-radius: 6px; padding: 2px 8px; color: #1873D6; }
QTimeEdit[focusVisible="true"] { border: 2px solid #1873D6; padding: 1px 7px; }
QTimeEdit:disabled { color: #A9B4BF; }
)");
}

} // namespace talso::screens
