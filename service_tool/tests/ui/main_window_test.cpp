/*
 * Tests the main window as a whole: its pages, shortcuts, configuration files and Help menu.
 * Before each test a new window is built on a backend without a usable bridge; one test swaps in a
 * simulated controller. Page changes and shortcuts leave a request with the session, which works
 * on its own, so a test waits for a step or for the queue to settle before it looks at the result.
 * Dialogs are answered by a fake whose answers are set beforehand, and Help links are caught
 * before they reach the desktop.
 */
#include "backends/backends.h"
#include "controller/config_file.h"
#include "fake_dialogs.h"
#include "ui/control_mode_page.h"
#include "ui/demo_page.h"
#include "ui/main_window.h"
#include "ui/program_mode_page.h"

#include <QAction>
#include <QDesktopServices>
#include <QFile>
#include <QMenuBar>
#include <QPlainTextEdit>
#include <QSignalSpy>
#include <QSlider>
#include <QTabWidget>
#include <QtTest>

using kiv::ui::HelpDocument;
using kiv::ui::MainWindow;
using kiv::ui::testing::FakeDialogs;
// Lets HelpDocument be used as a data column; it has to come before the first addColumn or QFETCH
// with that type.
Q_DECLARE_METATYPE(HelpDocument)

// Collects what the window asks the desktop to open.
class UrlCatcher : public QObject {
    Q_OBJECT
public:
    QList<QUrl> opened;
public slots:
    // Has to be a slot: QDesktopServices finds it by its name when it is called.
    void open(const QUrl& url) { opened << url; }
};

class MainWindowTest : public QObject {
    Q_OBJECT

private:
    // Points into the fake owned by `form`. Whoever replaces the window must replace this pointer
    // with it, as init() does.
    FakeDialogs* dialogs = nullptr;
    std::unique_ptr<MainWindow> form;

    // Keyboard shortcuts are delivered only to an active window, so the helper waits for the
    // activation. A failure here returns from the helper alone, not from the test.
    void showPage(int index) {
        form->pageControl().setCurrentIndex(index);
        form->activateWindow();
        QVERIFY(QTest::qWaitForWindowActive(form.get()));
    }
    QString memo2() { return form->controlMode().statusMemo()->toPlainText(); }
    // Every request made so far carried out by the session and its reports shown.
    void settle() {
        // The empty task takes its turn behind the requests made before it. The reports they sent
        // to the window are then waiting as events, which processEvents() delivers.
        form->session().run([](kiv::Device&) {});
        QCoreApplication::processEvents();
    }
    // The request the connection holds after its next step.
    kiv::DeviceAction actionAfterTick() {
        // Created before tick(), so a step that ends quickly is not missed. On a timeout qFatal
        // ends the run, since a function that returns a value cannot use QVERIFY.
        QSignalSpy finished(&form->session(), &kiv::DeviceSession::tickFinished);
        form->session().tick();
        if (!finished.wait(60000))
            qFatal("the session did not finish its step");
        return form->session().action();
    }

private slots:
    // QtTest calls this before every test and every data row. The pointer is taken before the fake
    // is moved into the window; assigning `form` then destroys the previous window.
    void init() {
        auto fake = std::make_unique<FakeDialogs>();
        dialogs = fake.get();
        // No usable bridge: every library call fails cleanly.
        form =
            std::make_unique<MainWindow>(kiv::makeBridgeBackend(""), std::move(fake),
                                         kiv::DeviceSession::Options{std::chrono::milliseconds(0)});
        form->show();
    }

    void windowIsFramedAsDesigned() {
        QCOMPARE(form->windowTitle(), QStringLiteral("Tarvo Service edition"));
        QCOMPARE(form->pageControl().size(), QSize(1185, 355));
        QCOMPARE(form->pageControl().count(), 3);
        QCOMPARE(form->pageControl().tabText(0), QStringLiteral("Program Mode"));
        QCOMPARE(form->pageControl().tabText(1), QStringLiteral("Control Mode"));
        QCOMPARE(form->pageControl().tabText(2), QStringLiteral("Demo"));
        QCOMPARE(form->pageControl().currentIndex(), 0);
        QCOMPARE(form->controlMode().pulseCount(), 1);
        QCOMPARE(form->session().state(), kiv::KIV_CLOSE);
        QCOMPARE(form->session().action(), kiv::KIV_NONE);
        QCOMPARE(form->demo().simulation().settings.Time_Al, 2160);
    }

    void statusMemosOnlyDisplayInTheButtonFace_data() {
        QTest::addColumn<int>("page");
        QTest::newRow("Memo1") << 0;
        QTest::newRow("Memo2") << 1;
    }

    void statusMemosOnlyDisplayInTheButtonFace() {
        QFETCH(int, page);
        showPage(page);
        QPlainTextEdit* memo =
            page == 0 ? form->programMode().memo : form->controlMode().statusMemo();
        QVERIFY(memo->isReadOnly());
        QCOMPARE(memo->font().pixelSize(), 15);
        // The grabbed pixel lies in the middle, four pixels above the lower edge, where a memo
        // with few lines has no text, so it shows the background.
        const QImage shown = memo->viewport()->grab().toImage();
        QCOMPARE(shown.pixelColor(shown.width() / 2, shown.height() - 4),
                 memo->palette().color(QPalette::Button));
    }

    void pageChangesLeaveTheirRequests() {
        // A leftover line, to prove that the page change clears the memo.
        form->controlMode().addStatusLine(QStringLiteral("old"));
        form->pageControl().setCurrentIndex(1);
        // Both the Control Mode page and the Demo page ask for work mode; only Program Mode asks
        // for the firmware mode.
        QCOMPARE(actionAfterTick(), kiv::KIV_TO_WORK_MODE);
        QVERIFY(memo2().isEmpty());
        form->pageControl().setCurrentIndex(2);
        QCOMPARE(actionAfterTick(), kiv::KIV_TO_WORK_MODE);
        form->pageControl().setCurrentIndex(0);
        QCOMPARE(actionAfterTick(), kiv::KIV_TO_FIRM_MODE);
    }

    void shortcutsActOnTheControlModePage() {
        showPage(1);
        QTest::keyClick(form.get(), Qt::Key_S, Qt::ControlModifier);
        // The fake has no answer set, so both dialogs count as cancelled: the shortcut is seen to
        // open them, and no file is touched.
        QCOMPARE(dialogs->asked, QStringList({"save"}));
        QTest::keyClick(form.get(), Qt::Key_O, Qt::ControlModifier);
        QCOMPARE(dialogs->asked, QStringList({"save", "open"}));
        // No controller: Write Config is greyed, and its shortcut stores nothing either.
        QVERIFY(
            !form->controlMode().findChild<QPushButton*>(QStringLiteral("Button10"))->isEnabled());
        QTest::keyClick(form.get(), Qt::Key_W, Qt::ControlModifier);
        // The request from the page change is still the current one, so Ctrl+W has put nothing in
        // its place.
        QCOMPARE(actionAfterTick(), kiv::KIV_TO_WORK_MODE);
    }

    void shortcutsActOnTheDemoPage() {
        showPage(2);
        // Taken before the keys are pressed, so that Ctrl+W and Ctrl+R can be shown to leave it as
        // it was.
        const auto action = actionAfterTick();
        QTest::keyClick(form.get(), Qt::Key_S, Qt::ControlModifier);
        QTest::keyClick(form.get(), Qt::Key_O, Qt::ControlModifier);
        QCOMPARE(dialogs->asked, QStringList({"save", "open"}));
        QTest::keyClick(form.get(), Qt::Key_W, Qt::ControlModifier);
        QTest::keyClick(form.get(), Qt::Key_R, Qt::ControlModifier);
        QCOMPARE(actionAfterTick(), action);
    }

    void shortcutsDoNothingOnTheProgramModePage() {
        // The window opens on page 0, and choosing the current page again signals no change. Going
        // through page 1 makes the return a real change, which leaves the request checked at the
        // end.
        showPage(1);
        showPage(0);
        for (auto key : {Qt::Key_S, Qt::Key_O, Qt::Key_W, Qt::Key_R})
            QTest::keyClick(form.get(), key, Qt::ControlModifier);
        QVERIFY(dialogs->asked.isEmpty());
        QCOMPARE(actionAfterTick(), kiv::KIV_TO_FIRM_MODE);
    }

    void saveConfigWritesTheRecordAndReports() {
        QTemporaryDir dir;
        const QString path = dir.filePath(QStringLiteral("unit.cnf"));
        form->shownRecord().PWM_IN_2 = 420;
        dialogs->saveAnswer = path;
        form->saveConfiguration();
        QCOMPARE(memo2(), QStringLiteral("Save current config to file OK"));
        QFile file(path);
        QVERIFY(file.open(QIODevice::ReadOnly));
        const QByteArray bytes = file.readAll();
        // The file has a fixed size, and PWM_IN_2 sits at byte 12 in little-endian order: 420 is
        // 0x01A4, stored as a4 01 00 00. The length is given to QByteArray because the text holds
        // zero bytes.
        QCOMPARE(bytes.size(), 132);
        QCOMPARE(bytes.mid(12, 4), QByteArray("\xa4\x01\x00\x00", 4));

        // The folder does not exist, so saving fails. The single error also shows that the first
        // save raised none, and the empty memo that its "OK" line is gone.
        dialogs->saveAnswer = dir.filePath(QStringLiteral("no/such/folder/unit.cnf"));
        form->saveConfiguration();
        QCOMPARE(dialogs->errors.size(), 1);
        QVERIFY(memo2().isEmpty());
    }

    void openConfigThatCannotBeReadNeverReachesTheDevice() {
        dialogs->openAnswer = QStringLiteral("/nonexistent/unit.cnf");
        form->openConfiguration();
        // Without this the check could pass too early, before a wrongly made request had been
        // carried out and reported.
        settle();
        QVERIFY(memo2().isEmpty());
        QCOMPARE(dialogs->errors.size(), 1);
    }

    void openConfigWritesTheFileToTheControllerAndShowsItsAnswer() {
        // Window and fake are replaced together, this time on the simulated controller, so that
        // the record has something to be written to. The window is not shown, as no keys are
        // pressed.
        auto fake = std::make_unique<FakeDialogs>();
        dialogs = fake.get();
        form =
            std::make_unique<MainWindow>(kiv::makeBridgeBackend("sim:usbxpress"), std::move(fake),
                                         kiv::DeviceSession::Options{std::chrono::milliseconds(0)});
        QTemporaryDir dir;
        const QString path = dir.filePath(QStringLiteral("unit.cnf"));
        kiv::ControllerSettings saved;
        saved.PWM_IN_2 = 630;
        saved.PWM_OUT_3 = 870;
        saved.T_Off = 6;
        saved.H_Lvl = 55;
        saved.B_P_E = 1;
        // Written with the program's own function, so the test depends on the format only through
        // saving and loading.
        QVERIFY(kiv::saveConfigFile(path, saved).ok());
        dialogs->openAnswer = path;

        form->openConfiguration();
        settle();
        // The second line comes from reading the controller again after the write, so the values
        // checked below have made the whole trip.
        QCOMPARE(memo2(), QStringLiteral("Load config from file OK\nread config OK"));
        QCOMPARE(form->shownRecord().PWM_IN_2, 630);
        auto* bar = form->controlMode().findChild<QSlider*>(QStringLiteral("TrackBar4"));
        // Bars run backwards from the record: 630 is 63 %, so the bar stands at 100 - 63 = 37.
        // TrackBar28 follows T_Off, 31 - 6 = 25.
        QCOMPARE(bar->value(), 37);
        QCOMPARE(form->controlMode().findChild<QSlider*>(QStringLiteral("TrackBar28"))->value(),
                 25);
    }

    void helpDocumentsAreBuiltBesideTheProgram_data() {
        QTest::addColumn<HelpDocument>("document");
        QTest::addColumn<QString>("file");
        QTest::addColumn<QByteArray>("start");
        // The opening bytes tell the real format whatever the file is called: a PDF begins with
        // %PDF, and a DOCX is a ZIP archive, which begins with PK.
        QTest::newRow("pdf") << HelpDocument::Pdf << "Tarvo_Help.pdf" << QByteArray("%PDF");
        QTest::newRow("docx") << HelpDocument::Docx << "Tarvo_Help.docx" << QByteArray("PK");
        // Linux desktops have no handler for .mht: the Help menu opens the HTML manual.
        QTest::newRow("html") << HelpDocument::Html << "Tarvo_Help.html"
                              << QByteArray("<!DOCTYPE html>");
    }

    void helpDocumentsAreBuiltBesideTheProgram() {
        QFETCH(HelpDocument, document);
        QFETCH(QString, file);
        QFETCH(QByteArray, start);
        const QString path = kiv::ui::helpDocumentPath(document);
        QCOMPARE(path, QCoreApplication::applicationDirPath() + "/Help/" + file);
        QFile help(path);
        QVERIFY2(help.open(QIODevice::ReadOnly), qPrintable(path));
        const QByteArray content = help.readAll();
        QVERIFY(content.startsWith(start));
        // A lower limit that catches a document built with little or no content.
        QVERIFY(content.size() > 4000);
    }

    void helpDocumentsAreFoundWhereTheProgramIsLaidOut_data() {
        QTest::addColumn<bool>("beside");
        QTest::addColumn<bool>("installed");
        QTest::addColumn<QString>("expected");
        QTest::newRow("build tree") << true << false << "beside";
        QTest::newRow("installed under a prefix") << false << true << "installed";
        QTest::newRow("both: the folder beside wins") << true << true << "beside";
        QTest::newRow("neither: the name the desktop reports") << false << false << "beside";
    }

    void helpDocumentsAreFoundWhereTheProgramIsLaidOut() {
        QFETCH(bool, beside);
        QFETCH(bool, installed);
        QFETCH(QString, expected);
        QTemporaryDir prefix;
        QVERIFY(prefix.isValid());
        // A temporary folder plays the install prefix. The two macros are the install folders
        // relative to it, so the search is tested with the layout the build uses.
        const QString programFolder = prefix.filePath(QStringLiteral(INSTALL_BINDIR));
        const QString folders[] = {
            programFolder + "/Help",
            prefix.filePath(QStringLiteral(INSTALL_DATADIR "/kiv-tarvo/Help"))};
        // The program's folder exists in every row, even where no Help folder is laid out.
        QDir().mkpath(programFolder);
        for (int i = 0; i < 2; ++i) {
            if (!(i == 0 ? beside : installed))
                continue;
            QVERIFY(QDir().mkpath(folders[i]));
            QFile document(folders[i] + "/Tarvo_Help.html");
            QVERIFY(document.open(QIODevice::WriteOnly));
        }
        // The second argument stands in for the running program's own folder, which the
        // one-argument call in the test above uses.
        const QString path = kiv::ui::helpDocumentPath(HelpDocument::Html, programFolder);
        // The expected file need not exist: with neither folder present, the path beside the
        // program is returned so that the error can name it.
        QCOMPARE(QFileInfo(path).absoluteFilePath(),
                 QFileInfo(folders[expected == "beside" ? 0 : 1] + "/Tarvo_Help.html")
                     .absoluteFilePath());
    }

    void helpMenuOpensTheDocumentsWithTheDesktop() {
        UrlCatcher catcher;
        // The handler is registered for the whole process, so it is removed again right after the
        // clicks; otherwise later tests would reach a catcher that is gone.
        QDesktopServices::setUrlHandler(QStringLiteral("file"), &catcher, "open");
        for (const char* item : {"pdf1", "docx1", "html1"})
            form->menuBar()->findChild<QAction*>(QString::fromLatin1(item))->trigger();
        QDesktopServices::unsetUrlHandler(QStringLiteral("file"));
        QCOMPARE(catcher.opened.size(), 3);
        // The items are triggered in the order pdf, docx, html, so the third URL is the HTML
        // manual's.
        QCOMPARE(catcher.opened[2],
                 QUrl::fromLocalFile(kiv::ui::helpDocumentPath(HelpDocument::Html)));
        QVERIFY(catcher.opened[2].toLocalFile().endsWith("/Help/Tarvo_Help.html"));
    }

    // The desktop refuses the document (here: its handler has no such slot, so openUrl fails).
    void helpThatTheDesktopCannotOpenIsNamedInTheMemo() {
        UrlCatcher catcher;
        QDesktopServices::setUrlHandler(QStringLiteral("file"), &catcher, "noSuchSlot");
        form->menuBar()->findChild<QAction*>(QStringLiteral("html1"))->trigger();
        QDesktopServices::unsetUrlHandler(QStringLiteral("file"));
        const QString memo1 = form->programMode().memo->toPlainText();
        // The memo may hold earlier lines, so its end is compared; the message gives the full path
        // of the document.
        QVERIFY2(memo1.endsWith(QStringLiteral("The help document %1 could not be opened")
                                    .arg(kiv::ui::helpDocumentPath(HelpDocument::Html))),
                 qPrintable(memo1));
    }
};

QTEST_MAIN(MainWindowTest)
#include "main_window_test.moc"
