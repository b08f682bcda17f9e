/*
 * Walks the stops of the page tour, plus one row with boost shown on the home page, and checks
 * that what a user has to read or find stands out by WCAG contrast. For each row a fresh harness
 * opens a 360 by 640 window, the stop's open() returns the widget to search under, and the
 * visible, enabled widgets below it are scrolled into view and grabbed one by one. Texts are
 * judged by their palette colour against the commonest pixel of the widget; icons and check or
 * radio indicators are judged by their pixels against the colour around the widget. The first
 * widget below its limit ends the row, named with its ratio.
 */
#include "page_tour.h"
#include "screens/home_page.h"
#include "screens/widgets.h"
#include "shell/main_window.h"
#include "shell_harness.h"
#include "wcag_contrast.h"

#include <QAbstractButton>
#include <QAbstractSpinBox>
#include <QCheckBox>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QRadioButton>
#include <QStyleOptionButton>
#include <QtTest>

#include <map>

using namespace talso;
using shell::testing::contrastRatio;
using shell::testing::ShellHarness;

namespace {

// Forces the alpha byte to 0xFF so that pixels differing in alpha alone count as one colour:
// 0x00102030 becomes 0xFF102030.
QRgb opaque(QRgb pixel) {
    return pixel | 0xFF000000u;
}

// The colour most pixels of the area have: the background behind a text or an icon.
QColor mostCommon(const QImage& picture, const QRect& area, bool edgeOnly) {
    std::map<QRgb, int> counts;
    // Clipping keeps pixel() within the picture; an area wholly outside gives an empty rectangle,
    // and the loops then run zero times.
    const QRect inside = area & picture.rect();
    for (int y = inside.top(); y <= inside.bottom(); ++y)
        for (int x = inside.left(); x <= inside.right(); ++x) {
            const bool edge = x == inside.left() || x == inside.right() || y == inside.top() ||
                              y == inside.bottom();
            if (!edgeOnly || edge)
                ++counts[opaque(picture.pixel(x, y))];
        }
    // On a tie max_element returns the first of the largest counts, which in this ordered map is
    // the smallest colour value, so the result is the same on each run.
    const auto most = std::max_element(counts.begin(), counts.end(),
                                       [](auto& a, auto& b) { return a.second < b.second; });
    // With no pixel counted there is no commonest colour, and the caller gets an invalid QColor.
    return most == counts.end() ? QColor() : QColor::fromRgb(most->first);
}

// The strongest ink of an icon or control against its background: what lets the eye find it.
double strongestInk(const QImage& picture, const QRect& area, const QColor& background) {
    // 1.0 is the lowest ratio there is, so an icon painted in its own background colour, or an
    // empty area, keeps it and fails the 3:1 check.
    double best = 1.0;
    const QRect inside = area & picture.rect();
    for (int y = inside.top(); y <= inside.bottom(); ++y)
        for (int x = inside.left(); x <= inside.right(); ++x)
            best = std::max(
                best, contrastRatio(QColor::fromRgb(opaque(picture.pixel(x, y))), background));
    return best;
}

// Large text (18 pt, or 14 pt bold) needs 3:1, the rest 4.5:1.
double textLimit(const QFont& font) {
    // pixelSize() is -1 for a font set in points, so the point size is used then. At 96 pixels per
    // inch one pixel is 0.75 pt, which makes 24 px exactly 18 pt.
    const double points = font.pixelSize() > 0 ? font.pixelSize() * 0.75 : font.pointSizeF();
    // Bold at 19 px is 14.25 pt and gets by with 3:1, while bold at 18 px is 13.5 pt and needs
    // 4.5:1.
    const bool large = points >= 18.0 || (font.bold() && points >= 14.0);
    return large ? 3.0 : 4.5;
}

// The text a widget shows and the colour it writes it in; empty where it shows none.
std::pair<QString, QColor> shownText(QWidget* widget) {
    if (auto* label = qobject_cast<QLabel*>(widget))
        return {label->text(), label->palette().color(label->foregroundRole())};
    if (auto* button = qobject_cast<QAbstractButton*>(widget))
        return {button->text(), button->palette().color(button->foregroundRole())};
    if (auto* field = qobject_cast<QAbstractSpinBox*>(widget))
        return {field->text(), field->palette().color(QPalette::Text)};
    // The line edit inside a spin box or combo box is left out because its parent already reports
    // the same text; without this the text would be measured twice.
    if (auto* edit = qobject_cast<QLineEdit*>(widget))
        if (!qobject_cast<QAbstractSpinBox*>(edit->parentWidget()) &&
            !qobject_cast<QComboBox*>(edit->parentWidget()))
            return {edit->text(), edit->palette().color(QPalette::Text)};
    if (auto* box = qobject_cast<QComboBox*>(widget))
        return {box->currentText(), box->palette().color(QPalette::Text)};
    return {};
}

// Pictures that need no contrast: the logo, and the look of a control that is switched off.
bool exempt(const QWidget* picture) {
    // Compared with the whole object name, so renaming one of these widgets brings it back under
    // the check.
    static const QStringList names = {"Image73", "Image_Brand", "Image_Edit_disable",
                                      "Image_Remove_disable"};
    return names.contains(picture->objectName());
}

} // namespace

class ContrastTest : public QObject {
    Q_OBJECT
private slots:
    void textsAndIcons_standOutFromTheirBackground_data();
    void textsAndIcons_standOutFromTheirBackground();
};

void ContrastTest::textsAndIcons_standOutFromTheirBackground_data() {
    QTest::addColumn<int>("stop");
    QTest::addColumn<bool>("boost"); // the home page with boost running
    const auto tour = shell::testing::pageTour();
    // A row carries the index and not the stop itself: the test builds the tour again and looks
    // the stop up there, so pageTour() has to give the same order on both calls.
    for (int i = 0; i < int(tour.size()); ++i)
        QTest::newRow(qPrintable(tour[i].name)) << i << false;
    // Relies on stop 0 being the home page, since the test opens that stop and then calls
    // showBoost() on window.home().
    QTest::newRow("home, boost running") << 0 << true;
}

void ContrastTest::textsAndIcons_standOutFromTheirBackground() {
    QFETCH(int, stop);
    QFETCH(bool, boost);
    ShellHarness harness;
    harness.writeSettingsFile(shell::testing::settingsBytes(0, {{"Kitchen", "00AA00AA00AA00AA"}}));
    shell::MainWindow& window = harness.openWindow();
    window.resize(360, 640);
    QWidget* root = shell::testing::pageTour()[stop].open(harness);
    if (boost)
        window.home()->showBoost(true);
    // Lets the pending resize and layout events run, so that the widgets have their final geometry
    // before they are measured.
    QCoreApplication::processEvents();
    // 21 is the highest ratio there is, black on white, so the first measured value can replace
    // it; a page without icons still reports 21 for them.
    double lowestText = 21.0;
    double lowestInk = 21.0;
    for (QWidget* widget : root->findChildren<QWidget*>()) {
        if (!widget->isVisible() || !widget->isEnabled())
            continue;
        shell::testing::scrollIntoView(widget);
        // The widget as the window shows it, with a pixel of what lies around it.
        const QImage picture =
            window.grab(QRect(widget->mapTo(&window, QPoint(-1, -1)), widget->size() + QSize(2, 2)))
                .toImage();
        // Where the widget lies in the picture, which starts one pixel above and to the left of
        // it: a 40 by 20 widget gives a 42 by 22 picture and the area (1, 1, 40, 20).
        const QRect area(QPoint(1, 1), widget->size());
        const QString what = widget->objectName() + " (" + widget->metaObject()->className() + ")";
        const auto [text, ink] = shownText(widget);
        if (!text.trimmed().isEmpty()) {
            // The ink comes from the palette and not from the picture, so the blended pixels at
            // the edges of the letters don't lower the ratio.
            const double ratio = contrastRatio(ink, mostCommon(picture, area, false));
            lowestText = std::min(lowestText, ratio);
            QVERIFY2(ratio >= textLimit(widget->font()),
                     qPrintable(what + QString(": %1").arg(ratio, 0, 'f', 2)));
        }
        // A default QRect is invalid, so a widget that is neither an icon nor a check or radio
        // button skips the second check.
        QRect mark; // the part of a control that shows what it is and its state
        if (qobject_cast<screens::SvgImage*>(widget) && !exempt(widget))
            mark = area;
        if (auto* box = qobject_cast<QAbstractButton*>(widget);
            box && (qobject_cast<QCheckBox*>(box) || qobject_cast<QRadioButton*>(box))) {
            QStyleOptionButton option;
            option.initFrom(box);
            const auto element = qobject_cast<QCheckBox*>(box) ? QStyle::SE_CheckBoxIndicator
                                                               : QStyle::SE_RadioButtonIndicator;
            // subElementRect() answers in the widget's own coordinates; the shift by (1, 1)
            // carries them over to the picture.
            mark = box->style()->subElementRect(element, &option, box).translated(area.topLeft());
        }
        if (mark.isValid()) {
            // Growing the area by one pixel gives the whole picture, and edgeOnly then counts just
            // its outer ring. The background is thus what surrounds the widget, even where the
            // icon fills its own area with one colour.
            const double ratio =
                strongestInk(picture, mark, mostCommon(picture, area.adjusted(-1, -1, 1, 1), true));
            lowestInk = std::min(lowestInk, ratio);
            QVERIFY2(ratio >= 3.0, qPrintable(what + QString(": %1").arg(ratio, 0, 'f', 2)));
        }
    }
    qInfo("lowest contrast: text %.2f, icons and controls %.2f", lowestText, lowestInk);
}

QTEST_MAIN(ContrastTest)
#include "contrast_test.moc"
