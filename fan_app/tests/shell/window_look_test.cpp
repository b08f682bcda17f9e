#include "shell/navigation.h"
#include "shell/no_connection_overlay.h"
#include "shell_harness.h"

#include <QAbstractScrollArea>
#include <QScrollBar>
#include <QtTest>

using namespace talso;

namespace {

void Tap(QWidget& window, const char* name) {
    auto* widget = window.findChild<QWidget*>(QString::fromLatin1(name));
    QVERIFY2(widget, name);
    // Where a finger lands: on whatever lies in the middle of it.
    const QPoint middle = widget->rect().center();
    QWidget* touched = widget->childAt(middle);
    QWidget* target = touched ? touched : widget;
    QTest::mouseClick(target, Qt::LeftButton, {}, target->mapFrom(widget, middle));
}

// How colourful the window looks in the middle of a widget: the saturation of its pixels there.
int SaturationAt(QWidget& window, QWidget* widget) {
    const QPoint middle = widget->mapTo(&window, widget->rect().center());
    const QImage picture = window.grab(QRect(middle - QPoint(4, 4), QSize(9, 9))).toImage();
    int most = 0;
    for (int y = 0; y < picture.height(); ++y)
        for (int x = 0; x < picture.width(); ++x)
            most = std::max(most, picture.pixelColor(x, y).hsvSaturation());
    return most;
}

} // namespace

class WindowLookTest : public QObject {
    Q_OBJECT
private slots:
    void scrollBars_areThinAndLieOverTheList_data();
    void scrollBars_areThinAndLieOverTheList();
    void lostFan_greysTheLastValuesUntilItAnswersAgain();
};

void WindowLookTest::scrollBars_areThinAndLieOverTheList_data() {
    QTest::addColumn<QString>("name");
    QTest::addColumn<QString>("menuItem");
    QTest::addColumn<int>("fans"); // in the list besides the default connection
    QTest::newRow("sensors page") << "ListBox_Sensors" << "Rectangle_m_Sensors" << 0;
    QTest::newRow("a house of fans") << "ListBox_Connection" << "Rectangle_m_List" << 7;
}

void WindowLookTest::scrollBars_areThinAndLieOverTheList() {
    QFETCH(QString, name);
    QFETCH(QString, menuItem);
    QFETCH(int, fans);
    shell::testing::ShellHarness harness;
    std::vector<std::pair<QString, QString>> list;
    for (int i = 1; i <= fans; ++i)
        list.push_back({QString("Room %1").arg(i), QString("%1").arg(i, 16, 10, QChar('0'))});
    harness.WriteSettingsFile(shell::testing::SettingsBytes(0, list));
    harness.StartFan("127.0.0.1", std::string(protocol::kDefaultDeviceId));
    shell::TForm1& window = harness.OpenWindow();
    window.resize(300, 500);
    // The pages fill with the fan's answers, and the start-up has handed over to the home page.
    QVERIFY(QTest::qWaitFor([&] { return window.Link().Status().LinkUp == 1; },
                            shell::testing::kArrivalTimeoutMs));
    Tap(window, "Image_main_menu");
    shell::testing::SettleDrawer(*window.navigation());
    Tap(window, "Rectangle_m_Settings");
    Tap(window, "Rectangle_m_Connection");
    Tap(window, qPrintable(menuItem));
    shell::testing::SettleDrawer(*window.navigation());
    auto* area = window.findChild<QAbstractScrollArea*>(name);
    QVERIFY(area);

    QTRY_VERIFY(area->isVisible() && area->verticalScrollBar()->maximum() > 0);
    // The list keeps its whole width: the bar is drawn over it, a few pixels wide.
    QCOMPARE(area->viewport()->width(), area->width() - 2 * area->frameWidth());
    QVERIFY(area->verticalScrollBar()->width() <= 8);
}

void WindowLookTest::lostFan_greysTheLastValuesUntilItAnswersAgain() {
    shell::testing::ShellHarness harness;
    simulator::FanSimulator& fan =
        harness.StartFan("127.0.0.1", std::string(protocol::kDefaultDeviceId));
    shell::TForm1& window = harness.OpenWindow();
    QTRY_VERIFY(window.Link().Status().LinkUp == 1);
    QTRY_VERIFY(!window.noConnection()->isVisible());
    QWidget* fanButton = window.findChild<QWidget*>("Image_Button_power_off")->isVisible()
                             ? window.findChild<QWidget*>("Image_Button_power_off")
                             : window.findChild<QWidget*>("Image_Button_power_on");
    QVERIFY(SaturationAt(window, fanButton) > 100);
    // The fan falls silent; ten watchdog ticks without an answer count it as lost.
    simulator::FaultOptions silent;
    silent.drop = 1.0;
    fan.setFaults(silent);
    for (int tick = 0; tick <= 10 && !window.noConnection()->isVisible(); ++tick)
        window.WatchdogTick();
    QVERIFY(window.noConnection()->isVisible());
    QVERIFY(SaturationAt(window, fanButton) < 25);
    // The fan's next answer brings the colours back.
    fan.setFaults({});
    QTRY_VERIFY(!window.noConnection()->isVisible());
    QVERIFY(SaturationAt(window, fanButton) > 100);
}

QTEST_MAIN(WindowLookTest)
#include "window_look_test.moc"
