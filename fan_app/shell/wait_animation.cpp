/*
 * Draws a faint full ring with a bright arc on it, which a repeating timer moves on by one step
 * and repaints; stop() keeps the step, so start() goes on from the same angle.
 */
#include "shell/wait_animation.h"

#include "screens/widgets.h"

#include <QPainter>

namespace talso::shell {

namespace {
constexpr int kFrames = 12;
constexpr int kFrameMs = 80;
} // namespace

WaitAnimation::WaitAnimation(QWidget* parent) : QWidget(parent) {
    setObjectName("Image_animation_Wait");
    setFixedSize(72, 72);
    bitmapListAnimationWait_.setObjectName("BitmapListAnimation_Wait");
    bitmapListAnimationWait_.setInterval(kFrameMs);
    connect(&bitmapListAnimationWait_, &QTimer::timeout, this, [this] {
        // Twelve steps of 80 ms make one turn in 960 ms.
        step_ = (step_ + 1) % kFrames;
        update();
    });
}

void WaitAnimation::start() {
    bitmapListAnimationWait_.start();
}
void WaitAnimation::stop() {
    bitmapListAnimationWait_.stop();
}

void WaitAnimation::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    const QRectF ring = QRectF(rect()).adjusted(8, 8, -8, -8);
    painter.setPen(QPen(QColor(255, 255, 255, 70), 7));
    painter.drawEllipse(ring);
    painter.setPen(QPen(screens::kWhite, 7, Qt::SolidLine, Qt::RoundCap));
    // Qt counts arc angles in sixteenths of a degree, counter-clockwise, so the minus sign turns
    // the arc clockwise: step 3 gives -3 * 30 * 16 = -1440, a quarter turn.
    const int start = -step_ * (360 / kFrames) * 16;
    painter.drawArc(ring, start, 100 * 16);
}

} // namespace talso::shell
