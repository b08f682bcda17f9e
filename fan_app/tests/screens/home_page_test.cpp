/*
 * Drives the home page as a user and a fan would: taps on its pictures, and reports passed in as
 * raw data areas through receive. Each test builds its own ScreensFixture, so state, queued
 * commands and messages start fresh. A tap changes the shared state and queues a command, while a
 * report changes the state and the pictures unless a recent power tap is holding it off. The
 * remaining tests check layout by window height, whether the boost texts fit in their ring, and
 * the colours of the status icons.
 */
#include "screens_fixture.h"

#include "screens/widgets.h"

#include <QtTest>

#include <cmath>

using Bytes = std::vector<std::uint8_t>;

namespace {
// Visibility is asked relative to the root, because most tests never show it and isVisible would
// then be false for its children. A failed check returns from this helper only: the click is
// skipped and the failure recorded, but the calling test runs on.
void tap(ScreensFixture& f, const QString& image) {
    auto* widget = f.find(image);
    QVERIFY2(widget && widget->isVisibleTo(&f.root), qPrintable(image + " is not tappable"));
    QTest::mouseClick(widget, Qt::LeftButton);
}
} // namespace

// Qt Test runs the private slots as tests. A slot ending in _data isn't a test itself; it fills
// the table of rows for the slot of the same name.
class HomePageTest : public QObject {
    Q_OBJECT
private slots:
    void startUp_showsAStoppedFanWithoutBoost();
    void powerTaps_swapTheImagesAtOnceAndQueueTheirCommands();
    void powerReportWithinTheDebounce_leavesTheImages();
    void boostStart_needsARunningFan();
    void boostStop_isSentWhateverThePower();
    void alarmMessage_onlyFromTheShownAlarmIcon();
    void windowHeight_choosesTheBoostAndPowerSizes_data();
    void windowHeight_choosesTheBoostAndPowerSizes();
    void statusIcons_warnInTheWarningColourAndShowTheRestInBlue();
    void boostTexts_stayInsideTheRing_data();
    void boostTexts_stayInsideTheRing();
};

void HomePageTest::startUp_showsAStoppedFanWithoutBoost() {
    ScreensFixture f;
    QVERIFY(f.shown("Image_Button_power_off") && !f.shown("Image_Button_power_on"));
    QVERIFY(f.shown("Image_Boost_disable") && !f.shown("Image_Boost_on"));
    QCOMPARE(f.find<QLabel>("Label_Speed_RPM")->text(), QString("Current speed: 0 RPM"));
    QCOMPARE(f.find<QLabel>("Label_Leftover_boost_time")->text(), QString("00:00"));
    // No report has come in yet, so these are the page's initial texts.
    QCOMPARE(f.find<QLabel>("Label_humidity_value")->text(), QString("50 %"));
    QCOMPARE(f.find<QLabel>("Label_temp_value")->text(), QStringLiteral("23 \u00B0C"));
}

void HomePageTest::powerTaps_swapTheImagesAtOnceAndQueueTheirCommands() {
    ScreensFixture f;
    tap(f, "Image_Button_power_off");
    QVERIFY(f.shown("Image_Button_power_on") && !f.shown("Image_Button_power_off"));
    QCOMPARE(f.state.powerState, 1);
    QCOMPARE(f.state.userEditing, 1);
    QVERIFY(f.userChange.timer().isActive());
    // This tap can only succeed if the first one really brought up the other picture.
    tap(f, "Image_Button_power_on");
    QVERIFY(f.shown("Image_Button_power_off") && !f.shown("Image_Button_power_on"));
    QCOMPARE(f.state.powerState, 0);
    QCOMPARE(f.queued.size(), 2u);
    QCOMPARE(f.queued[0].function, 3);
    QCOMPARE(f.queued[0].data, (Bytes{0x01, 0x01}));
    QCOMPARE(f.queued[1].function, 3);
    QCOMPARE(f.queued[1].data, (Bytes{0x01, 0x00}));
}

void HomePageTest::powerReportWithinTheDebounce_leavesTheImages() {
    ScreensFixture f;
    tap(f, "Image_Button_power_off");
    // The fan still reports off, perhaps from before the command reached it; applying that would
    // flip the picture back under the user's finger.
    f.receive({0x01, 0x00});
    QVERIFY(f.shown("Image_Button_power_on"));
    QCOMPARE(f.state.powerState, 1);
    // Once the period is over the fan's report decides.
    f.userChange.onTrackBarTimeout();
    // The timeout is called directly, so the test needs no waiting. It has to both clear the
    // editing flag and stop the timer, after which the same report is applied.
    QCOMPARE(f.state.userEditing, 0);
    QVERIFY(!f.userChange.timer().isActive());
    f.receive({0x01, 0x00});
    QVERIFY(f.shown("Image_Button_power_off") && !f.shown("Image_Button_power_on"));
}

void HomePageTest::boostStart_needsARunningFan() {
    ScreensFixture f;
    tap(f, "Image_Boost_disable");
    // The power state is still off, so the tap is dropped without queueing a command.
    QVERIFY(f.queued.empty());
    f.receive({0x01, 0x01});
    tap(f, "Image_Boost_disable");
    QCOMPARE(f.queued.size(), 1u);
    QCOMPARE(f.queued[0].function, 3);
    // Writes 1 to parameter 05, then FC 01 switches to reading, so that 06 and 07 come back with
    // the answer.
    QCOMPARE(f.queued[0].data, (Bytes{0x05, 0x01, 0xFC, 0x01, 0x06, 0x07}));
    // Boost commands do not hold the dispatcher off.
    QCOMPARE(f.state.userEditing, 0);
}

void HomePageTest::boostStop_isSentWhateverThePower() {
    ScreensFixture f;
    f.receive({0x01, 0x01, 0x05, 0x01});
    // Set in the state alone, without a report, so the boost picture stays up and can be tapped.
    f.state.powerState = 0;
    tap(f, "Image_Boost_on");
    QCOMPARE(f.queued.size(), 1u);
    QCOMPARE(f.queued[0].data, (Bytes{0x05, 0x00, 0xFC, 0x01, 0x06, 0x07}));
}

void HomePageTest::alarmMessage_onlyFromTheShownAlarmIcon() {
    ScreensFixture f;
    QTest::mouseClick(f.find("Image_Alarm_off"), Qt::LeftButton);
    QVERIFY(f.messages.empty());
    // Parameter 02 with value 3 brings up the alarm icon and selects the low battery text.
    f.receive({0x02, 0x03});
    tap(f, "Image_Alarm_on");
    QCOMPARE(f.messages, std::vector<QString>{"Warning! The battery is low."});
}

// The heights 550 and 549 pin the lower limit exactly. The upper one is only known to lie above
// 640 and at or below 751.
void HomePageTest::windowHeight_choosesTheBoostAndPowerSizes_data() {
    QTest::addColumn<int>("height");
    QTest::addColumn<int>("boostHeight");
    QTest::addColumn<int>("square");
    QTest::addColumn<int>("power");
    QTest::newRow("tall") << 751 << 250 << 160 << 120;
    QTest::newRow("design") << 640 << 220 << 135 << 95;
    QTest::newRow("lowest middle") << 550 << 220 << 135 << 95;
    QTest::newRow("short") << 549 << 190 << 120 << 85;
}

void HomePageTest::windowHeight_choosesTheBoostAndPowerSizes() {
    QFETCH(int, height);
    QFETCH(int, boostHeight);
    QFETCH(int, square);
    QFETCH(int, power);
    ScreensFixture f;
    f.home->fitToWindow(height);
    // Maximum sizes are compared because they can be read without showing the window.
    QCOMPARE(f.find("Rectangle_Boost")->maximumHeight(), boostHeight);
    QCOMPARE(f.find("Layout_Boost")->maximumSize(), QSize(square, square));
    QCOMPARE(f.find("Image_Button_power_off")->maximumSize(), QSize(power, power));
}

// Only the height is passed to the page; the width in the row names is just a label. The three
// heights fall into the short, middle and tall sizes.
void HomePageTest::boostTexts_stayInsideTheRing_data() {
    QTest::addColumn<int>("height");
    QTest::addColumn<bool>("running");
    QTest::newRow("300 x 500, idle") << 500 << false;
    QTest::newRow("300 x 500, boost running") << 500 << true;
    QTest::newRow("360 x 640, boost running") << 640 << true;
    QTest::newRow("600 x 1000, idle") << 1000 << false;
}

void HomePageTest::boostTexts_stayInsideTheRing() {
    QFETCH(int, height);
    QFETCH(bool, running);
    ScreensFixture f;
    f.home->fitToWindow(height);
    // The fan's answers keep restyling the texts after the window took its size.
    f.receive({0x01, 0x01, 0x05, static_cast<std::uint8_t>(running ? 1 : 0)});
    QWidget* square = f.find("Layout_Boost");
    // The ring's inner edge, as the boost picture draws it (radius 214 - 9 of 512), less a
    // clearance the eye sees as not touching.
    const double inner = square->width() * 205.0 / 512.0 - 4;
    const QPointF centre(square->width() / 2.0, square->height() / 2.0);
    for (const char* name : {"Label_Boost", "Label_Leftover_boost_time"}) {
        auto* label = f.find<QLabel>(name);
        const QFontMetrics metrics(label->font());
        const int width = metrics.horizontalAdvance(label->text());
        const QRect geometry = label->geometry();
        // The box spans from the top of the capitals to the baseline, taking the text as centred
        // in its label. With a label 20 high and a font of height 16, ascent 12 and capital height
        // 9, it runs from 2 + 12 - 9 = 5 to 2 + 12 = 14 below the label's top.
        const double top = geometry.top() + (geometry.height() - metrics.height()) / 2.0 +
                           metrics.ascent() - metrics.capHeight();
        const double bottom =
            geometry.top() + (geometry.height() - metrics.height()) / 2.0 + metrics.ascent();
        const double left = geometry.left() + (geometry.width() - width) / 2.0;
        // A circle is convex, so if the four corners lie inside it, the whole box does.
        for (const QPointF corner : {QPointF(left, top), QPointF(left + width, top),
                                     QPointF(left, bottom), QPointF(left + width, bottom)}) {
            const QPointF d = corner - centre;
            QVERIFY2(std::hypot(d.x(), d.y()) < inner, name);
        }
    }
}

namespace {

// The colour a shown picture is drawn in: the mean of its solid pixels.
QColor inkOf(QWidget* widget) {
    // Pixels with an alpha of 250 or less are left out, so soft edges don't pull the mean away.
    // With no solid pixel the result is an invalid colour, which near would compare as black.
    const QImage picture = widget->grab().toImage();
    double red = 0, green = 0, blue = 0;
    int count = 0;
    for (int y = 0; y < picture.height(); ++y)
        for (int x = 0; x < picture.width(); ++x)
            if (const QColor pixel = picture.pixelColor(x, y); pixel.alpha() > 250) {
                red += pixel.red();
                green += pixel.green();
                blue += pixel.blue();
                ++count;
            }
    return count ? QColor(int(red / count), int(green / count), int(blue / count)) : QColor();
}

bool near(const QColor& a, const QColor& b) {
    // The differences of the three channels are added up: 13 + 13 + 13 = 39 still counts as near,
    // 40 doesn't.
    return std::abs(a.red() - b.red()) + std::abs(a.green() - b.green()) +
               std::abs(a.blue() - b.blue()) <
           40;
}

} // namespace

void HomePageTest::statusIcons_warnInTheWarningColourAndShowTheRestInBlue() {
    ScreensFixture f;
    // Needed here because isVisible below is true only when the parents are shown too.
    f.root.show();
    // A low battery, and the humidity sensor at work.
    f.receive({0x02, 0x03, 0x08, 0x01});
    QWidget* battery = f.find("Image_Alarm_on");
    QWidget* humidity = f.find("Image_Humidity_on");
    QVERIFY(battery->isVisible() && humidity->isVisible());
    QVERIFY2(near(inkOf(battery), talso::screens::kWarning), qPrintable(inkOf(battery).name()));
    QVERIFY2(near(inkOf(humidity), talso::screens::kBrandBlue), qPrintable(inkOf(humidity).name()));
}

// Supplies main with the application object that must exist before a widget is created. The moc
// output is included after it because the Q_OBJECT class is declared in a source file.
QTEST_MAIN(HomePageTest)
#include "home_page_test.moc"
