#include "shell/navigation.h"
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

} // namespace

class WindowSizesTest : public QObject {
    Q_OBJECT
private slots:
    void scrollBars_areThinAndLieOverTheList_data();
    void scrollBars_areThinAndLieOverTheList();
};

void WindowSizesTest::scrollBars_areThinAndLieOverTheList_data() {
    QTest::addColumn<QString>("name");
    QTest::addColumn<QString>("menuItem");
    QTest::addColumn<int>("fans"); // in the list besides the default connection
    QTest::newRow("sensors page") << "ListBox_Sensors" << "Rectangle_m_Sensors" << 0;
    QTest::newRow("a house of fans") << "ListBox_Connection" << "Rectangle_m_List" << 7;
}

void WindowSizesTest::scrollBars_areThinAndLieOverTheList() {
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

QTEST_MAIN(WindowSizesTest)
#include "window_sizes_test.moc"
