/*
 * Gives the application its dark look by combining Qt's Fusion style, one palette and a default
 * font. The palette is built from six base colours, with the bevel shades derived from them, and
 * is then adjusted for disabled widgets. The status font is not applied here, so a widget that
 * wants it has to ask for it.
 */
#include "ui/carbon_style.h"

#include <QApplication>
#include <QFont>
#include <QPalette>
#include <QStyleFactory>

namespace kiv::ui {

QFont windowFont() {
    QFont font;
    font.setFamilies(
        {QStringLiteral("Tahoma"), QStringLiteral("Liberation Sans"), QStringLiteral("Arial")});
    // 8 points at 96 dots per inch are 8 * 96 / 72 = 10.7 pixels, hence 11. A pixel size does not
    // follow the screen's resolution setting.
    font.setPixelSize(11);
    return font;
}

QFont statusFont() {
    QFont font;
    font.setFamilies({QStringLiteral("Courier New"), QStringLiteral("Liberation Mono"),
                      QStringLiteral("Monospace")});
    // If none of the named families is installed, the hint steers Qt to a typewriter font.
    font.setStyleHint(QFont::TypeWriter);
    font.setPixelSize(15);
    return font;
}

void applyCarbonStyle(QApplication& app) {
    // Fusion paints from the palette, while a native style may ignore parts of it.
    app.setStyle(QStyleFactory::create(QStringLiteral("Fusion")));

    const QColor window(0x33, 0x36, 0x3a);
    const QColor base(0x24, 0x26, 0x29);
    const QColor button(0x40, 0x44, 0x49);
    const QColor text(0xe6, 0xe6, 0xe6);
    const QColor disabledText(0x80, 0x84, 0x89);
    const QColor accent(0x3d, 0x8e, 0xd8);

    QPalette palette;
    palette.setColor(QPalette::Window, window);
    palette.setColor(QPalette::WindowText, text);
    palette.setColor(QPalette::Base, base);
    palette.setColor(QPalette::AlternateBase, window);
    palette.setColor(QPalette::ToolTipBase, base);
    palette.setColor(QPalette::ToolTipText, text);
    palette.setColor(QPalette::PlaceholderText, disabledText);
    palette.setColor(QPalette::Text, text);
    palette.setColor(QPalette::Button, button);
    palette.setColor(QPalette::ButtonText, text);
    palette.setColor(QPalette::BrightText, Qt::white);
    // The factors are percentages of brightness: lighter(130) takes the button's strongest channel
    // from 73 to about 95, darker(120) divides it to about 61. Edges therefore follow when the
    // button colour changes.
    palette.setColor(QPalette::Light, button.lighter(130));
    palette.setColor(QPalette::Midlight, button.lighter(115));
    palette.setColor(QPalette::Mid, button.darker(120));
    palette.setColor(QPalette::Dark, base.darker(130));
    palette.setColor(QPalette::Shadow, Qt::black);
    palette.setColor(QPalette::Highlight, accent);
    palette.setColor(QPalette::HighlightedText, Qt::white);
    palette.setColor(QPalette::Link, accent.lighter(120));
    // The calls above without a colour group set the role for all groups, so these disabled
    // colours must come after them or they would be overwritten.
    for (auto role : {QPalette::WindowText, QPalette::Text, QPalette::ButtonText})
        palette.setColor(QPalette::Disabled, role, disabledText);
    palette.setColor(QPalette::Disabled, QPalette::Button, window);
    // A greyed bar (the speeds of a silent controller, an update that stopped) loses its colour.
    palette.setColor(QPalette::Disabled, QPalette::Highlight, disabledText);
    app.setPalette(palette);
    app.setFont(windowFont());
}

} // namespace kiv::ui
