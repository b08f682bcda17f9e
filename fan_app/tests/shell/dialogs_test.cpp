/*
 * Checks the questions and messages that the shell shows as sheets inside its own window. Most
 * tests use Host, a bare window with the dialogs made for it: they call confirm() or
 * showMessage(), look up the sheet's parts by object name and answer with taps or keys. The last
 * two run the whole main window with real dialogs, one against a started fan and one through the
 * back key. A sheet goes away through the event loop and not within the answer itself, so tests
 * wait for it to disappear before they look at what follows.
 */
#include "screens/overlay_sheet.h"
#include "screens/widgets.h"
#include "shell/dialogs.h"
#include "shell/info_pages.h"
#include "shell_harness.h"
#include "texts/text_table.h"

#include <QLabel>
#include <QPointer>
#include <QPushButton>
#include <QtTest>

using namespace talso;
using screens::OverlaySheet;

namespace {

// The Tab answers first move the focus from Yes to No, and so tell the focused button apart from
// the default one.
enum class Answer { TapYes, TapNo, Enter, Space, Escape, TabThenEnter, TabThenSpace };

// Both are numbers of entries in the text table, so the wording follows the chosen language.
constexpr int kResetQuestion = 70;
constexpr int kResetDone = 77;

// A phone-sized window with the shell's own dialogs over it.
struct Host {
    explicit Host(QSize size) {
        window.resize(size);
        window.show();
        window.activateWindow();
        // QApplication::focusWidget() is null while no window is active, and the key tests would
        // then have nothing to send their keys to.
        QVERIFY(QTest::qWaitForWindowActive(&window));
        dialogs = shell::inWindowDialogs(&window);
    }
    // Looked up on each call and not stored, because a sheet is deleted after its answer; null
    // while none is there.
    OverlaySheet* sheet() const { return window.findChild<OverlaySheet*>(); }
    // Returns null both when no sheet is open and when the sheet has no child of that type and
    // name.
    template <typename T = QPushButton> T* part(const char* name) const {
        return sheet() ? sheet()->findChild<T*>(QString::fromLatin1(name)) : nullptr;
    }

    // Declared before the dialogs, which hold on to it, so that it is destroyed after them.
    QWidget window;
    shell::Dialogs dialogs;
};

// The whole widget has to fit: in a window 360 wide, one at x 340 with a width of 40 ends at 380
// and fails.
bool inside(const QWidget& window, const QWidget* widget) {
    return window.rect().contains(QRect(widget->mapTo(&window, QPoint()), widget->size()));
}

} // namespace

// Lets QTest::addColumn and QFETCH carry an Answer in a QVariant. The macro has to stand at global
// scope, hence its place after the unnamed namespace.
Q_DECLARE_METATYPE(Answer)

class DialogsTest : public QObject {
    Q_OBJECT
private slots:
    // The language is global state that two of the tests change, so it is set back before each
    // test and row.
    void init() { texts::setLanguageIndex(texts::LanguageEnglish); }
    void question_runsItsActionOnlyOnYes_data();
    void question_runsItsActionOnlyOnYes();
    void buttons_speakTheChosenLanguage_data();
    void buttons_speakTheChosenLanguage();
    void longMessage_wrapsUnindentedInsideTheWindow_data();
    void longMessage_wrapsUnindentedInsideTheWindow();
    void sheet_keepsTapsAndKeysFromThePageUnderIt();
    void factoryReset_asksInsideTheWindowAndResetsOnYes();
    void escapeOnTheExitQuestion_closesItWithoutAskingAgain();
};

void DialogsTest::question_runsItsActionOnlyOnYes_data() {
    QTest::addColumn<Answer>("answer");
    QTest::addColumn<bool>("yes");
    QTest::newRow("tap Yes") << Answer::TapYes << true;
    QTest::newRow("tap No") << Answer::TapNo << false;
    QTest::newRow("Enter takes the default Yes") << Answer::Enter << true;
    QTest::newRow("Space on the focused Yes") << Answer::Space << true;
    QTest::newRow("Escape is No") << Answer::Escape << false;
    QTest::newRow("Tab to No, Enter") << Answer::TabThenEnter << false;
    QTest::newRow("Tab to No, Space") << Answer::TabThenSpace << false;
}

void DialogsTest::question_runsItsActionOnlyOnYes() {
    QFETCH(Answer, answer);
    QFETCH(bool, yes);
    Host host({360, 640});
    int ran = 0;
    host.dialogs.confirm(texts::text(kResetQuestion), [&ran] { ++ran; });
    // A QPointer turns null when its object is deleted, which is how the test notices that the
    // sheet has gone.
    QPointer<OverlaySheet> sheet = host.sheet();
    QVERIFY(sheet && sheet->isVisible());
    // The key answers go to the focus widget, so the focus has to be inside the sheet from the
    // start.
    QVERIFY(sheet->isAncestorOf(QApplication::focusWidget()));
    switch (answer) {
    case Answer::TapYes:
        QTest::mouseClick(host.part("OverlaySheet_yes"), Qt::LeftButton);
        break;
    case Answer::TapNo:
        QTest::mouseClick(host.part("OverlaySheet_no"), Qt::LeftButton);
        break;
    case Answer::Enter:
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Return);
        break;
    case Answer::Space:
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Space);
        break;
    case Answer::Escape:
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Escape);
        break;
    case Answer::TabThenEnter:
    case Answer::TabThenSpace:
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
        // With the focus on No, Return must press No although Yes is the default that a plain
        // Return takes.
        QCOMPARE(QApplication::focusWidget(), host.part("OverlaySheet_no"));
        QTest::keyClick(QApplication::focusWidget(),
                        answer == Answer::TabThenEnter ? Qt::Key_Return : Qt::Key_Space);
        break;
    }
    QTRY_VERIFY(!sheet);
    // A count and not a flag, so an action that ran twice for one answer fails too.
    QCOMPARE(ran, yes ? 1 : 0);
}

void DialogsTest::buttons_speakTheChosenLanguage_data() {
    QTest::addColumn<int>("language");
    QTest::addColumn<QStringList>("words"); // Yes, No, OK
    QTest::newRow("Russian") << int(texts::LanguageRussian) << QStringList{"Да", "Нет", "ОК"};
    QTest::newRow("English") << int(texts::LanguageEnglish) << QStringList{"Yes", "No", "OK"};
    QTest::newRow("Chinese") << int(texts::LanguageChinese) << QStringList{"是", "否", "确定"};
    QTest::newRow("Ukrainian") << int(texts::LanguageUkrainian)
                               << QStringList{"Так", "Ні", "Гаразд"};
    QTest::newRow("German") << int(texts::LanguageGerman) << QStringList{"Ja", "Nein", "OK"};
    QTest::newRow("Danish") << int(texts::LanguageDanish) << QStringList{"Ja", "Nej", "OK"};
    QTest::newRow("Polish") << int(texts::LanguagePolish) << QStringList{"Tak", "Nie", "OK"};
}

void DialogsTest::buttons_speakTheChosenLanguage() {
    QFETCH(int, language);
    QFETCH(QStringList, words);
    // Has to come before the dialogs are asked for anything, since the button words are taken from
    // the language set at that time.
    texts::setLanguageIndex(static_cast<std::uint8_t>(language));
    Host host({300, 500});
    host.dialogs.confirm(texts::text(kResetQuestion), [] {});
    QCOMPARE(host.part("OverlaySheet_yes")->text(), words[0]);
    QCOMPARE(host.part("OverlaySheet_no")->text(), words[1]);
    host.sheet()->finish(false);
    // part() searches the first sheet it finds, so the question must be gone before the message
    // opens; otherwise the search for the OK button could land in the old sheet.
    QTRY_VERIFY(!host.sheet());
    host.dialogs.showMessage(texts::text(kResetDone));
    QCOMPARE(host.part("OverlaySheet_ok")->text(), words[2]);
}

void DialogsTest::longMessage_wrapsUnindentedInsideTheWindow_data() {
    QTest::addColumn<QSize>("size");
    QTest::addColumn<int>("language");
    QTest::newRow("German, smallest") << QSize(300, 500) << int(texts::LanguageGerman);
    QTest::newRow("Ukrainian, phone") << QSize(360, 640) << int(texts::LanguageUkrainian);
    QTest::newRow("Polish, large") << QSize(600, 1000) << int(texts::LanguagePolish);
}

void DialogsTest::longMessage_wrapsUnindentedInsideTheWindow() {
    QFETCH(QSize, size);
    QFETCH(int, language);
    texts::setLanguageIndex(static_cast<std::uint8_t>(language));
    Host host(size);
    const QString text = texts::text(kResetDone);
    // Makes sure the raw text is indented in this language; without it the comparison with the
    // trimmed text below would prove nothing.
    QVERIFY(text.startsWith("    "));
    host.dialogs.showMessage(text);
    auto* label = host.part<QLabel>("OverlaySheet_text");
    QVERIFY(label);
    // The sizes mean something only after the layout has run, so the checks below wait for a
    // visible label with a width.
    QTRY_VERIFY(label->isVisible() && label->width() > 0);
    QCOMPARE(label->text(), text.trimmed());
    QVERIFY(label->wordWrap());
    QVERIFY(inside(host.window, host.sheet()->card()));
    QVERIFY(inside(host.window, host.part("OverlaySheet_ok")));
    // All lines of the wrapped text get their room: nothing is cut at the bottom.
    QVERIFY(label->height() >= label->heightForWidth(label->width()));
    // On one line the text would be wider than the label, so it really had to wrap. A short text
    // would pass the height check without testing it.
    QVERIFY(label->fontMetrics().horizontalAdvance(label->text()) > label->width());
}

void DialogsTest::sheet_keepsTapsAndKeysFromThePageUnderIt() {
    Host host({360, 640});
    auto* pageButton = new QPushButton("page", &host.window);
    pageButton->setGeometry(10, 10, 120, 40);
    pageButton->show();
    int pageTaps = 0;
    connect(pageButton, &QPushButton::clicked, [&pageTaps] { ++pageTaps; });
    int ran = 0;
    host.dialogs.confirm(texts::text(kResetQuestion), [&ran] { ++ran; });
    QPointer<OverlaySheet> sheet = host.sheet();
    // childAt() gives the topmost child at the button's centre, (69, 29). It has to be the sheet
    // itself, which shows that the sheet covers the page there and that its card lies elsewhere.
    QWidget* under = host.window.childAt(pageButton->geometry().center());
    QCOMPARE(under, static_cast<QWidget*>(sheet));
    QTest::mouseClick(under, Qt::LeftButton, {}, pageButton->geometry().center());
    // Four Tabs are more than the sheet's two buttons, so the focus has to go round inside the
    // sheet and must not slip out to the page button.
    for (int i = 0; i < 4; ++i) {
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
        QVERIFY(sheet->isAncestorOf(QApplication::focusWidget()));
    }
    QCOMPARE(pageTaps, 0);
    // A tap beside the card neither closes the question nor counts as a Yes.
    QVERIFY(sheet && sheet->isVisible());
    QCOMPARE(ran, 0);
}

void DialogsTest::factoryReset_asksInsideTheWindowAndResetsOnYes() {
    shell::testing::ShellHarness harness;
    // Without real dialogs the harness collects the messages itself; this test needs the actual
    // sheet in the window.
    harness.realDialogs = true;
    harness.startFan("127.0.0.1", std::string(protocol::kDefaultDeviceId));
    shell::MainWindow& window = harness.openWindow();
    // The link must be up and the opening requests sent before the tap, so that the write awaited
    // below can reach the fan.
    QVERIFY(QTest::qWaitFor([&] { return window.link().status().linkUp == 1; },
                            shell::testing::kArrivalTimeoutMs));
    QVERIFY(harness.outboxDrained());
    harness.showPage(window.factoryReset());
    QTest::mouseClick(window.factoryReset()->rectangleRestoreToFactory, Qt::LeftButton);
    auto* question = window.findChild<OverlaySheet*>();
    QVERIFY(question && question->isVisible());
    QCOMPARE(question->findChild<QLabel*>("OverlaySheet_text")->text(),
             "Reset to factory settings?");
    QTest::mouseClick(question->findChild<QPushButton*>("OverlaySheet_yes"), Qt::LeftButton);
    QVERIFY(harness.waitForRequest(protocol::kFunctionWrite, {0x25, 0x00}));
    // The question may still be there for a moment, so this waits for a sheet that has an OK
    // button, not just for any sheet.
    QTRY_VERIFY(window.findChild<OverlaySheet*>() &&
                window.findChild<OverlaySheet*>()->findChild<QPushButton*>("OverlaySheet_ok"));
}

// A key as a keyboard sends it: the release goes to whatever has the focus by then.
void pressAndRelease(QWidget& window, Qt::Key key) {
    // The focus is looked up separately for press and release because the press may open or close
    // a sheet. With no focus widget the window itself gets the key.
    QTest::keyPress(QApplication::focusWidget() ? QApplication::focusWidget() : &window, key);
    QTest::keyRelease(QApplication::focusWidget() ? QApplication::focusWidget() : &window, key);
}

void DialogsTest::escapeOnTheExitQuestion_closesItWithoutAskingAgain() {
    shell::testing::ShellHarness harness;
    harness.realDialogs = true;
    shell::MainWindow& window = harness.openWindow();
    window.activateWindow();
    QVERIFY(QTest::qWaitForWindowActive(&window));
    shell::testing::settleDrawer(*window.navigation());
    // The back key on the home page asks whether to leave.
    pressAndRelease(window, Qt::Key_Escape);
    QPointer<OverlaySheet> question = window.findChild<OverlaySheet*>();
    QVERIFY(question && question->isVisible());
    // Escape answers No: the question goes, and its own key must not ask it again.
    pressAndRelease(window, Qt::Key_Escape);
    QTRY_VERIFY(!question);
    // The release after the closing press lands on the page below; if the page took it as a new
    // back key, a second question would be open here.
    QVERIFY(!window.findChild<OverlaySheet*>());
    QVERIFY(window.isVisible());
}

QTEST_MAIN(DialogsTest)
#include "dialogs_test.moc"
