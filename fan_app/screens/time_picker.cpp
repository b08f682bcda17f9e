#include "screens/time_picker.h"

#include "screens/widgets.h"

#include <QHBoxLayout>
#include <QKeyEvent>
#include <QPainter>
#include <QPushButton>
#include <QVBoxLayout>

namespace talso::screens {

namespace {
constexpr int kRowHeight = 50;
constexpr int kWheelWidth = 72;
constexpr int kNarrowestWheel = 56;
const QColor kBand = QColor::fromRgba(0xFFE3EEF9);
const QColor kNeighbour = QColor::fromRgba(0xFF8A99A8);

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
}

void TimeWheel::setValue(int value) {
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
    pressY_ = event->position().toPoint().y();
    dragged_ = 0;
    setFocus(Qt::MouseFocusReason);
}

void TimeWheel::mouseMoveEvent(QMouseEvent* event) {
    if (pressY_ < 0)
        return;
    // A swipe up brings the next values into the middle, one per row.
    const int rows = (pressY_ - event->position().toPoint().y()) / qMax(1, rowHeight());
    if (rows != dragged_) {
        turn(rows - dragged_);
        dragged_ = rows;
    }
}

void TimeWheel::mouseReleaseEvent(QMouseEvent* event) {
    const int y = event->position().toPoint().y();
    if (pressY_ >= 0 && dragged_ == 0) {
        if (y < rowHeight())
            turn(-1);
        else if (y >= 2 * rowHeight())
            turn(1);
    }
    pressY_ = -1;
}

void TimeWheel::wheelEvent(QWheelEvent* event) {
    const int steps = event->angleDelta().y() / 120;
    turn(-steps);
    event->accept();
}

TimePicker::TimePicker(QWidget* host, const QString& objectName, QTime time, bool withSeconds,
                       const QString& okText, const QString& cancelText)
    : OverlaySheet(host) {
    setObjectName(objectName);
    auto* row = new QHBoxLayout;
    row->setSpacing(6);
    row->addStretch(1);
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
    auto* cancel = addButton(objectName + "_cancel", cancelText, false);
    auto* ok = addButton(objectName + "_ok", okText, true);
    connect(cancel, &QPushButton::clicked, this, [this] { finish(false); });
    connect(ok, &QPushButton::clicked, this, [this] { finish(true); });
    // Keyboard users start on the hours.
    setFocusProxy(hours_);
}

QTime TimePicker::time() const {
    return QTime(hours_->value(), minutes_->value(), seconds_ ? seconds_->value() : 0);
}

void TimePicker::setTime(QTime time) {
    hours_->setValue(time.hour());
    minutes_->setValue(time.minute());
    if (seconds_)
        seconds_->setValue(time.second());
}

} // namespace talso::screens
