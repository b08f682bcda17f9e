/*
 * Provides the small drawn widgets and helpers that the screens share: fonts, labels, an SVG
 * picture and a filled rectangle. SvgImage and ColorRect paint themselves and emit clicked() for a
 * left click or an activation key. makeKeyboardButton() makes such a widget reachable by Tab and
 * stores its ring colour as a property, which paintFocusRing() reads back at the end of each
 * paint.
 */
#include "screens/widgets.h"

#include "screens/accessible_controls.h"
#include "screens/keyboard_focus.h"

#include <QKeyEvent>
#include <QMouseEvent>
#include <QPainter>

// Q_INIT_RESOURCE declares an outside function and cannot be used inside a namespace, so this
// wrapper sits at global scope and initScreenResources() calls it.
inline void initFanScreenResources() {
    Q_INIT_RESOURCE(fan_screens);
}

namespace talso::screens {

namespace {

const char* const kRingProperty = "keyboardRing";

bool isActivationKey(const QKeyEvent* event) {
    return event->key() == Qt::Key_Space || event->key() == Qt::Key_Return ||
           event->key() == Qt::Key_Enter;
}

void paintFocusRing(QWidget* control, QPainter& painter) {
    // The visibility test comes first, so the colour property is looked up only when a ring is to
    // be drawn.
    if (!focusRingVisible(control))
        return;
    painter.setPen(QPen(control->property(kRingProperty).value<QColor>(), 2));
    painter.setBrush(Qt::NoBrush);
    // A 2-pixel pen is centred on its path, so moving the path in by 1 keeps the whole ring inside
    // the widget, where it is not clipped.
    painter.drawRoundedRect(QRectF(control->rect()).adjusted(1, 1, -1, -1), 6, 6);
}

} // namespace

void makeKeyboardButton(QWidget* control, const QString& name, const QColor& ring) {
    // A tap should not leave a ring behind; only Tab gives the focus.
    control->setFocusPolicy(Qt::TabFocus);
    control->setAccessibleName(name);
    control->setProperty(kRingProperty, ring);
}

QFont appFont(int pixelSize, bool bold) {
    QFont font;
    // Qt tries the families in order and falls back further down for characters a font lacks, such
    // as Chinese ones.
    font.setFamilies({"Fira Sans", "Open Sans", "Noto Sans CJK SC", "DejaVu Sans", "sans-serif"});
    font.setPixelSize(pixelSize);
    font.setWeight(bold ? QFont::Bold : QFont::Medium);
    return font;
}

void initScreenResources() {
    initFanScreenResources();
}

void setTextColour(QLabel* label, const QColor& colour) {
    // Works on a copy of the label's palette, so its other colours stay as they were.
    QPalette palette = label->palette();
    palette.setColor(QPalette::WindowText, colour);
    palette.setColor(QPalette::Text, colour);
    label->setPalette(palette);
}

QLabel* makeLabel(QWidget* parent, const QString& objectName, const QString& text, int pixelSize,
                  bool bold, const QColor& colour) {
    auto* label = new QLabel(text, parent);
    label->setObjectName(objectName);
    label->setFont(appFont(pixelSize, bold));
    setTextColour(label, colour);
    return label;
}

SvgImage::SvgImage(QWidget* parent, const QString& objectName, const QString& resource)
    : QWidget(parent), renderer_(resource) {
    setObjectName(objectName);
    setAttribute(Qt::WA_TranslucentBackground);
    installAccessibleControls();
}

void SvgImage::setIconSize(int pixels) {
    iconSize_ = pixels;
    update();
}

void SvgImage::setResource(const QString& resource) {
    renderer_.load(resource);
    update();
}

QSize SvgImage::sizeHint() const {
    return {32, 32};
}

void SvgImage::paintEvent(QPaintEvent*) {
    if (!renderer_.isValid())
        return;
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    QSizeF picture = renderer_.defaultSize();
    // An icon size above zero caps the drawing area without enlarging it: a 48 by 20 widget with
    // icon size 32 leaves 32 by 20. Zero or less uses the whole widget.
    const QSize room = iconSize_ > 0 ? size().boundedTo(QSize(iconSize_, iconSize_)) : size();
    // The picture grows or shrinks to fit without distortion and is then centred. A square picture
    // in a 100 by 40 area becomes 40 by 40 and starts at x = 30.
    picture.scale(room, Qt::KeepAspectRatio);
    const QRectF target((width() - picture.width()) / 2.0, (height() - picture.height()) / 2.0,
                        picture.width(), picture.height());
    renderer_.render(&painter, target);
    paintFocusRing(this, painter);
}

void SvgImage::keyPressEvent(QKeyEvent* event) {
    // Keys act only on a widget that was given a focus policy; others pass on to QWidget, which
    // lets the parent have them.
    if (focusPolicy() != Qt::NoFocus && isActivationKey(event))
        emit clicked();
    else
        QWidget::keyPressEvent(event);
}

void SvgImage::mousePressEvent(QMouseEvent* event) {
    pressed_ = event->button() == Qt::LeftButton;
}

void SvgImage::mouseReleaseEvent(QMouseEvent* event) {
    const bool wasPressed = pressed_;
    // Reset before the signal, so one press yields at most one click, also when the release lands
    // outside.
    pressed_ = false;
    if (wasPressed && event->button() == Qt::LeftButton &&
        rect().contains(event->position().toPoint()))
        emit clicked();
}

ColorRect::ColorRect(QWidget* parent, const QString& objectName, const QColor& fill, int radius)
    : QWidget(parent), fill_(fill), radius_(radius) {
    setObjectName(objectName);
    installAccessibleControls();
}

void ColorRect::setFill(const QColor& fill) {
    fill_ = fill;
    update();
}

void ColorRect::setOutline(const QColor& outline) {
    outline_ = outline;
    update();
}

void ColorRect::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setPen(outline_.isValid() ? QPen(outline_, 1) : QPen(Qt::NoPen));
    painter.setBrush(fill_);
    // The half-pixel inset puts the 1-pixel outline exactly on the border pixels; on the bare edge
    // it would be blurred and half cut off. Without an outline the fill covers the full widget.
    const QRectF area =
        outline_.isValid() ? QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5) : QRectF(rect());
    if (radius_ > 0)
        painter.drawRoundedRect(area, radius_, radius_);
    else
        painter.drawRect(area);
    // Painted last, so that the fill does not cover the ring.
    paintFocusRing(this, painter);
}

void ColorRect::keyPressEvent(QKeyEvent* event) {
    if (focusPolicy() != Qt::NoFocus && isActivationKey(event))
        emit clicked();
    else
        QWidget::keyPressEvent(event);
}

void ColorRect::mouseReleaseEvent(QMouseEvent* event) {
    // A release that has been dragged off the rectangle does not count as a click.
    if (event->button() == Qt::LeftButton && rect().contains(event->position().toPoint()))
        emit clicked();
}

} // namespace talso::screens
