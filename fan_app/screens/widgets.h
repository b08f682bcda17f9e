#pragma once

#include <QColor>
#include <QFont>
#include <QLabel>
#include <QString>
#include <QSvgRenderer>
#include <QWidget>

namespace talso::screens {

// Colours of the window's design (ARGB).
// The blue is deep enough for white text on it and for itself as text on white (4.5:1).
inline const QColor kBrandBlue = QColor::fromRgba(0xFF1873D6);
// Idle boost texts: pale on the dark idle ring, so they read as a choice, not as disabled.
inline const QColor kIdleBoostBlue = QColor::fromRgba(0xFFD6E8FA);
inline const QColor kWhite = QColor::fromRgba(0xFFFFFFFF);
inline const QColor kTextDark = QColor::fromRgba(0xFF25323F);
// Warnings (low battery, no connection) stand out from the blue of everything else.
inline const QColor kWarning = QColor::fromRgba(0xFFE8590C);

// The smallest square a control takes taps on: what a finger needs.
inline constexpr int kFingerSize = 48;

// The app's face: Fira Sans where present, Open Sans otherwise, Noto CJK for Chinese.
QFont appFont(int pixelSize, bool bold = false);

// Makes the icons and pictures of the fan screens available as ":/fan/...".
void initScreenResources();

// Sets a label's font colour through its palette, so tests and styles read the same value.
void setTextColour(QLabel* label, const QColor& colour);

// Makes a clickable picture or rectangle a control of its own for the keyboard and screen
// readers: Tab reaches it, Space or Enter clicks it, it says `name` and shows a ring in focus.
void makeKeyboardButton(QWidget* control, const QString& name, const QColor& ring = kBrandBlue);

QLabel* makeLabel(QWidget* parent, const QString& objectName, const QString& text, int pixelSize,
                  bool bold = false, const QColor& colour = kTextDark);

// A picture drawn from an SVG resource, scaled to fit while keeping its shape; clickable.
class SvgImage : public QWidget {
    Q_OBJECT
public:
    SvgImage(QWidget* parent, const QString& objectName, const QString& resource);
    void setResource(const QString& resource);
    // Draws the picture at most this large, centred: the tap area may be larger than the icon.
    void setIconSize(int pixels);
    QSize sizeHint() const override;

signals:
    void clicked();

protected:
    void paintEvent(QPaintEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;

private:
    QSvgRenderer renderer_;
    int iconSize_ = 0;
    bool pressed_ = false;
};

// A filled rectangle (the design's rectangles and veils), optionally with round corners.
class ColorRect : public QWidget {
    Q_OBJECT
public:
    ColorRect(QWidget* parent, const QString& objectName, const QColor& fill, int radius = 0);
    void setFill(const QColor& fill);
    QColor fill() const { return fill_; }
    // A 1 px outline inside the edge, as the sheets' outlined buttons have; invalid for none.
    void setOutline(const QColor& outline);

signals:
    void clicked();

protected:
    void paintEvent(QPaintEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;

private:
    QColor fill_;
    QColor outline_;
    int radius_;
};

} // namespace talso::screens
