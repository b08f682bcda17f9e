#pragma once

#include "screens/overlay_sheet.h"

#include <QTime>

namespace talso::screens {

// One wheel of the picker: the value in the middle between its neighbours. A tap on a
// neighbour, a swipe, the mouse wheel or the Up and Down keys turn it; it wraps round.
class TimeWheel : public QWidget {
    Q_OBJECT
public:
    TimeWheel(QWidget* parent, const QString& objectName, int count, int value);

    int value() const { return value_; }
    void setValue(int value);
    // Turns by `steps` places, forwards for positive steps.
    void turn(int steps);
    QSize sizeHint() const override;
    QSize minimumSizeHint() const override;

protected:
    void paintEvent(QPaintEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void wheelEvent(QWheelEvent* event) override;

private:
    int rowHeight() const { return height() / 3; }

    int count_;
    int value_;
    int pressY_ = -1;
    int dragged_ = 0;
};

// The picker of a time editor: hour and minute wheels, and seconds for the clock, with
// Cancel and OK, inside the window over the dimmed page.
class TimePicker : public OverlaySheet {
    Q_OBJECT
public:
    TimePicker(QWidget* host, const QString& objectName, QTime time, bool withSeconds,
               const QString& okText, const QString& cancelText);

    QTime time() const;
    void setTime(QTime time);
    TimeWheel* hours() const { return hours_; }
    TimeWheel* minutes() const { return minutes_; }
    // Null unless the picker shows seconds.
    TimeWheel* seconds() const { return seconds_; }

private:
    TimeWheel* hours_;
    TimeWheel* minutes_;
    TimeWheel* seconds_ = nullptr;
};

} // namespace talso::screens
