/*
 * Builds a time picker from wrapping number wheels on an overlay sheet. Each TimeWheel keeps one
 * value between 0 and its count less one, and taps, drags, keys, the mouse wheel and flicks all
 * change it through setValue(), which wraps and repaints. A drag records recent finger positions;
 * on release, startCoasting() turns them into a speed and lets an animation carry the wheel on.
 * TimePicker reads its wheels only when time() is called, and its buttons close it through
 * finish() with true to take the time or false to drop it.
 */
#include "screens/time_picker.h"

#include "screens/widgets.h"

#include <QHBoxLayout>
#include <QKeyEvent>
#include <QPainter>
#include <QPushButton>
#include <QVBoxLayout>

#include <cmath>

namespace talso::screens {

namespace {
constexpr int kRowHeight = 50;
constexpr int kWheelWidth = 72;
constexpr int kNarrowestWheel = 56;
const QColor kBand = QColor::fromRgba(0xFFE3EEF9);
const QColor kNeighbour = QColor::fromRgba(0xFF8A99A8);
// A flick: the finger moved within this long before it lifted; its speed is measured over the
// same span.
constexpr qint64 kFlickWindowMs = 100;
// How far a flick carries on: the rows its speed would cover in this time, slowing to a stop.
constexpr double kCarrySeconds = 0.25;
constexpr int kCoastMs = 600;
constexpr int kMostCarriedRows = 40;

QLabel* colon(QWidget* parent) {
    auto* colon = makeLabel(parent, {}, ":", 32, true, kBrandBlue);
    colon->setAlignment(Qt::AlignCenter);
    return colon;
}
} // namespace

TimeWheel::TimeWheel(QWidget* parent, const QString& objectName, int count, int value)
    : QWidget(parent), count_(count), value_(0) {
    setObjectName(objectName);
    setFocusPolicy(Qt::StrongFocus);
    setCursor(Qt::SizeVerCursor);
    setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Fixed);
    setValue(value);
    clock_.start();
    coast_.setEasingCurve(QEasingCurve::OutCubic);
    // Each animation step sets an absolute position, the start value plus the rows covered so far,
    // so skipped frames add no error.
    connect(&coast_, &QVariantAnimation::valueChanged, this,
            [this](const QVariant& rows) { setValue(coastStart_ + rows.toInt()); });
}

bool TimeWheel::coasting() const {
    return coast_.state() == QAbstractAnimation::Running;
}

void TimeWheel::setValue(int value) {
    // In C++ the remainder of a negative number is negative, hence the added count. On a 24-hour
    // wheel, -1 gives -1, then 23, and 24 gives 0. The count must be above zero.
    value_ = ((value % count_) + count_) % count_;
    setAccessibleDescription(QString::number(value_));
    update();
}

void TimeWheel::turn(int steps) {
    setValue(value_ + steps);
}

QSize TimeWheel::sizeHint() const {
    return {kWheelWidth, 3 * kRowHeight};
}

QSize TimeWheel::minimumSizeHint() const {
    return {kNarrowestWheel, 3 * kRowHeight};
}

void TimeWheel::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    const int row = rowHeight();
    const QRect middle(0, row, width(), row);
    painter.setPen(hasFocus() ? QPen(kBrandBlue, 2) : Qt::NoPen);
    painter.setBrush(kBand);
    painter.drawRoundedRect(middle.adjusted(1, 1, -1, -1), 8, 8);
    const auto number = [](int v) { return QStringLiteral("%1").arg(v, 2, 10, QLatin1Char('0')); };
    painter.setFont(appFont(24));
    painter.setPen(kNeighbour);
    // Adding count_ - 1 steps back one place without going negative: with value 0 of 60 the row
    // above shows 59.
    painter.drawText(QRect(0, 0, width(), row), Qt::AlignCenter,
                     number((value_ + count_ - 1) % count_));
    painter.drawText(QRect(0, 2 * row, width(), row), Qt::AlignCenter,
                     number((value_ + 1) % count_));
    painter.setFont(appFont(34, true));
    painter.setPen(kBrandBlue);
    painter.drawText(middle, Qt::AlignCenter, number(value_));
}

void TimeWheel::keyPressEvent(QKeyEvent* event) {
    switch (event->key()) {
    case Qt::Key_Up:
        // Up moves to the value drawn above the middle, which is the smaller one, so it turns
        // backwards.
        turn(-1);
        break;
    case Qt::Key_Down:
        turn(1);
        break;
    case Qt::Key_PageUp:
        turn(-10);
        break;
    case Qt::Key_PageDown:
        turn(10);
        break;
    default:
        QWidget::keyPressEvent(event);
        return;
    }
    event->accept();
}

void TimeWheel::mousePressEvent(QMouseEvent* event) {
    // A finger on a coasting wheel stops it where it is.
    coast_.stop();
    pressY_ = event->position().toPoint().y();
    dragged_ = 0;
    // The press is the first sample, so even a flick with a single move event has two points to
    // measure between.
    recent_.assign({{clock_.elapsed(), pressY_}});
    setFocus(Qt::MouseFocusReason);
}

void TimeWheel::mouseMoveEvent(QMouseEvent* event) {
    // A pressY_ of -1 means no press is being tracked.
    if (pressY_ < 0)
        return;
    // A swipe up brings the next values into the middle, one per row.
    const int y = event->position().toPoint().y();
    recent_.push_back({clock_.elapsed(), y});
    // Drops samples older than the flick window but keeps at least two, since a speed needs a
    // pair.
    while (recent_.size() > 2 && recent_.back().ms - recent_.front().ms > kFlickWindowMs)
        recent_.pop_front();
    // Rows are counted from the press point and only the difference from dragged_ is turned. With
    // 50-pixel rows, a press at 120 moved to 65 gives 55 / 50 = 1 row; moving on to 10 gives 110 /
    // 50 = 2, so one more step follows. Going back down undoes the steps.
    const int rows = (pressY_ - y) / qMax(1, rowHeight());
    if (rows != dragged_) {
        turn(rows - dragged_);
        dragged_ = rows;
    }
}

void TimeWheel::mouseReleaseEvent(QMouseEvent* event) {
    const int y = event->position().toPoint().y();
    // With no net row turned, the release counts as a tap on the row under it. At a height of 150,
    // y below 50 steps back, 100 or more steps forward, and the middle row changes nothing.
    if (pressY_ >= 0 && dragged_ == 0) {
        if (y < rowHeight())
            turn(-1);
        else if (y >= 2 * rowHeight())
            turn(1);
    } else if (pressY_ >= 0) {
        startCoasting();
    }
    pressY_ = -1;
}

void TimeWheel::startCoasting() {
    // A finger held still sends no moves, so the age of the last sample shows the pause: after
    // more than 100 ms of rest the wheel stays where the drag left it.
    if (recent_.size() < 2 || clock_.elapsed() - recent_.back().ms > kFlickWindowMs)
        return;
    // Events that come in one burst still make a flick of about one frame.
    const double seconds = qMax<qint64>(16, recent_.back().ms - recent_.front().ms) / 1000.0;
    // Positive for an upward swipe, the same sign as in a drag. Moving up 100 pixels in 80 ms over
    // 50-pixel rows is 2 / 0.08 = 25 rows per second, and a quarter of a second of that rounds
    // from 6.25 to 6 carried rows.
    const double rowsPerSecond =
        (recent_.front().y - recent_.back().y) / double(qMax(1, rowHeight())) / seconds;
    const int carried =
        qBound(-kMostCarriedRows, static_cast<int>(std::lround(rowsPerSecond * kCarrySeconds)),
               kMostCarriedRows);
    // Below two rows per second the product stays under one half and rounds to zero, so a slow
    // release does not coast.
    if (carried == 0)
        return;
    // Must be set before the animation starts, because its handler adds the covered rows to this
    // value.
    coastStart_ = value_;
    coast_.setStartValue(0);
    coast_.setEndValue(carried);
    coast_.setDuration(kCoastMs);
    coast_.start();
}

void TimeWheel::wheelEvent(QWheelEvent* event) {
    // Qt reports a usual mouse wheel notch as 120. Turning it away from the user is positive and
    // steps back, as the Up key does.
    const int steps = event->angleDelta().y() / 120;
    turn(-steps);
    event->accept();
}

TimePicker::TimePicker(QWidget* host, const QString& objectName, QTime time, bool withSeconds,
                       const PickerTexts& texts)
    : OverlaySheet(host) {
    setObjectName(objectName);
    setCancelOnOutsideTap(true);
    auto* title = makeLabel(card(), objectName + "_title", texts.title, 18, true);
    title->setAlignment(Qt::AlignCenter);
    title->setWordWrap(true);
    body()->addWidget(title);
    auto* row = new QHBoxLayout;
    row->setSpacing(6);
    row->addStretch(1);
    // An invalid QTime reports -1 for its parts, which the wheels wrap to 23 and 59 instead of
    // rejecting.
    hours_ = new TimeWheel(card(), objectName + "_hours", 24, time.hour());
    minutes_ = new TimeWheel(card(), objectName + "_minutes", 60, time.minute());
    row->addWidget(hours_, 2);
    row->addWidget(colon(card()));
    row->addWidget(minutes_, 2);
    if (withSeconds) {
        seconds_ = new TimeWheel(card(), objectName + "_seconds", 60, time.second());
        row->addWidget(colon(card()));
        row->addWidget(seconds_, 2);
    }
    row->addStretch(1);
    body()->addLayout(row);
    if (!texts.deviceTime.isEmpty()) {
        // The longest languages need two lines on a narrow card, which a button text cannot.
        deviceTime_ = makeSheetButton(card(), objectName + "_device_time", QString(), false);
        // The button itself has an empty text, so assistive tools need the name set here.
        deviceTime_->setAccessibleName(texts.deviceTime);
        auto* caption = makeLabel(deviceTime_, objectName + "_device_time_text", texts.deviceTime,
                                  15, true, kBrandBlue);
        caption->setWordWrap(true);
        // The button's style sheet would otherwise leave the caption in the page's dark text.
        caption->setStyleSheet(QStringLiteral("color: %1;").arg(kBrandBlue.name()));
        caption->setAlignment(Qt::AlignCenter);
        // Lets clicks on the caption fall through to the button beneath it.
        caption->setAttribute(Qt::WA_TransparentForMouseEvents);
        auto* inside = new QHBoxLayout(deviceTime_);
        inside->setContentsMargins(12, 6, 12, 6);
        inside->addWidget(caption);
        deviceTime_->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Minimum);
        body()->addWidget(deviceTime_);
        connect(deviceTime_, &QPushButton::clicked, this, [this] {
            // The wheels take the current time first, because whoever handles the closing reads
            // the result through time().
            setTime(QTime::currentTime());
            finish(true);
        });
    }
    auto* cancel = addButton(objectName + "_cancel", texts.cancel, false);
    auto* ok = addButton(objectName + "_ok", texts.ok, true);
    connect(cancel, &QPushButton::clicked, this, [this] { finish(false); });
    connect(ok, &QPushButton::clicked, this, [this] { finish(true); });
    // Keyboard users start on the hours.
    setFocusProxy(hours_);
}

QTime TimePicker::time() const {
    // Without a seconds wheel the result is a whole minute: a picker opened with 07:30:45 and
    // taken unchanged returns 07:30:00.
    return QTime(hours_->value(), minutes_->value(), seconds_ ? seconds_->value() : 0);
}

void TimePicker::setTime(QTime time) {
    hours_->setValue(time.hour());
    minutes_->setValue(time.minute());
    if (seconds_)
        seconds_->setValue(time.second());
}

} // namespace talso::screens
