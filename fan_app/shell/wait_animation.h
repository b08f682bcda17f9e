#pragma once

#include <QTimer>
#include <QWidget>

namespace talso::shell {

// Image_animation_Wait: a turning ring shown while the app waits for the fan.
class WaitAnimation : public QWidget {
    Q_OBJECT
public:
    explicit WaitAnimation(QWidget* parent = nullptr);
    void Start();
    void Stop();
    bool Running() const { return BitmapListAnimation_Wait.isActive(); }

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    QTimer BitmapListAnimation_Wait;
    int step_ = 0;
};

} // namespace talso::shell
