#pragma once

#include <QTimer>
#include <QWidget>

namespace talso::shell {

// Image_animation_Wait: a turning ring shown while the app waits for the fan.
class WaitAnimation : public QWidget {
    Q_OBJECT
public:
    explicit WaitAnimation(QWidget* parent = nullptr);
    void start();
    void stop();
    bool running() const { return bitmapListAnimationWait_.isActive(); }

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    QTimer bitmapListAnimationWait_;
    int step_ = 0;
};

} // namespace talso::shell
