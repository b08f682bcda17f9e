#pragma once

#include "screens/overlay_sheet.h"

#include <QElapsedTimer>
#include <QTime>
#include <QVariantAnimation>

#include <deque>

class QPushButton;

namespace talso::screens {

// One wheel of the picker: the value in the middle between its neighbours. A tap on a
// neighbour, a swipe, the mouse wheel or the Up and Down keys turn it; it wraps round. A flick
// (the finger still moving as it lifts) carries the wheel on and slows it down.
class TimeWheel : public QWidget {
    Q_OBJECT
public:
    TimeWheel(QWidget* parent, const QString& objectName, int count, int value);

    int value() const { return value_; }
    void setValue(int value);
    // True while a flick still turns the wheel.
    bool coasting() const;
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
    void startCoasting();

    struct Sample {
        qint64 ms;
        int y;
    };

    int count_;
    int value_;
    int pressY_ = -1;
    int dragged_ = 0;
    QElapsedTimer clock_;
    std::deque<Sample> recent_;
    QVariantAnimation coast_;
    int coastStart_ = 0;
};

// What a picker shows around its wheels, in the chosen language.
struct PickerTexts {
    QString title;
    QString ok;
    QString cancel;
    // Not empty: a button that takes this device's time.
    QString deviceTime;
};

// The picker of a time editor: a title, hour and minute wheels, and seconds for the clock, with
// Cancel and OK, inside the window over the dimmed page. A tap on the dimmed page cancels.
class TimePicker : public OverlaySheet {
    Q_OBJECT
public:
    TimePicker(QWidget* host, const QString& objectName, QTime time, bool withSeconds,
               const PickerTexts& texts);

    QTime time() const;
    void setTime(QTime time);
    TimeWheel* hours() const { return hours_; }
    TimeWheel* minutes() const { return minutes_; }
    // Null unless the picker shows seconds.
    TimeWheel* seconds() const { return seconds_; }

private:
    QPushButton* deviceTime_ = nullptr;
    TimeWheel* hours_;
    TimeWheel* minutes_;
    TimeWheel* seconds_ = nullptr;
};

} // namespace talso::screens
