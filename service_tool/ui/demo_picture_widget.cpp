#include "ui/demo_picture_widget.h"

#include <QFile>
#include <QMouseEvent>
#include <QPainter>

namespace kiv::ui {

DemoPictureWidget::DemoPictureWidget(const QString& symbol, const QColor& color, QWidget* parent)
    : QWidget(parent) {
    QFile file(QStringLiteral(":/kiv/demo/%1.svg").arg(symbol));
    if (file.open(QIODevice::ReadOnly)) {
        // The symbols are drawn in black; a lit symbol is the same drawing in its colour.
        QByteArray svg = file.readAll();
        svg.replace("#000000", color.name().toLatin1());
        renderer_.load(svg);
    }
    setFixedSize(70, 71);
    setCursor(Qt::PointingHandCursor);
}

void DemoPictureWidget::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    renderer_.render(&painter, rect());
}

void DemoPictureWidget::mousePressEvent(QMouseEvent* event) {
    if (event->button() != Qt::LeftButton)
        return;
    held_ = true;
    emit pressed();
}

void DemoPictureWidget::mouseReleaseEvent(QMouseEvent* event) {
    if (event->button() != Qt::LeftButton || !held_)
        return;
    held_ = false;
    emit released();
    if (rect().contains(event->position().toPoint()))
        emit clicked();
}

void DemoPictureWidget::hideEvent(QHideEvent*) {
    // A picture that disappears under the mouse never sees the release; end the hold here so
    // nothing waits for it.
    if (held_) {
        held_ = false;
        emit released();
    }
}

} // namespace kiv::ui
