/*
 * Plays a user's visit to the reset and about pages in a window run by a harness. The harness
 * keeps the questions and messages shown and gives the answer, so each test can compare them with
 * what goes out to the fan. Each test gets its own harness, and the reset tests first let start-up
 * traffic drain, since they judge the reset by what is sent afterwards.
 */
#include "screens/widgets.h"
#include "shell/info_pages.h"
#include "shell/splash_page.h"
#include "shell_harness.h"

#include <QLabel>
#include <QtTest>

using namespace talso;
using shell::testing::ShellHarness;

class InfoPagesTest : public QObject {
    Q_OBJECT
private slots:
    void init();
    void cleanup();
    void reset_withLinkAndYes_sendsTheResetWriteAndConfirms();
    void reset_withLinkAndNo_sendsNothing();
    void reset_withoutLink_isIgnored();
    void about_showsVersionAndMaker();

private:
    shell::FactoryResetPage* reset() const { return harness_->window().factoryReset(); }
    void openWithAnsweringFan();
    void tapReset() {
        harness_->showPage(reset());
        QTest::mouseClick(reset()->rectangleRestoreToFactory, Qt::LeftButton);
    }

    std::unique_ptr<ShellHarness> harness_;
};

void InfoPagesTest::init() {
    harness_ = std::make_unique<ShellHarness>();
}

void InfoPagesTest::cleanup() {
    harness_.reset();
}

void InfoPagesTest::openWithAnsweringFan() {
    harness_->startFan("127.0.0.1", std::string(protocol::kDefaultDeviceId));
    harness_->openWindow();
    QVERIFY(QTest::qWaitFor([this] { return harness_->window().link().status().linkUp == 1; },
                            shell::testing::kArrivalTimeoutMs));
    // With the start-up requests gone, anything still pending after the tap must come from the
    // reset itself.
    QVERIFY(harness_->outboxDrained());
}

void InfoPagesTest::reset_withLinkAndYes_sendsTheResetWriteAndConfirms() {
    openWithAnsweringFan();
    tapReset();
    // Question and message are compared without waiting, so both must appear during the click;
    // only the write is waited for.
    QCOMPARE(harness_->questions, QStringList{"    Reset to factory settings?"});
    QCOMPARE(harness_->messages,
             QStringList{"    All the fan parameters are successfully reset to factory settings."});
    QVERIFY(harness_->waitForRequest(protocol::kFunctionWrite, {0x25, 0x00}));
}

void InfoPagesTest::reset_withLinkAndNo_sendsNothing() {
    openWithAnsweringFan();
    // Must be set before the tap, because the question is answered within the click.
    harness_->answerYes = false;
    tapReset();
    QCOMPARE(harness_->questions.size(), 1);
    QVERIFY(harness_->messages.isEmpty());
    QVERIFY(!harness_->window().link().sendPending());
}

void InfoPagesTest::reset_withoutLink_isIgnored() {
    harness_->openWindow();
    QVERIFY(harness_->outboxDrained());
    tapReset();
    QVERIFY(harness_->questions.isEmpty());
    QVERIFY(harness_->messages.isEmpty());
    QVERIFY(!harness_->window().link().sendPending());
}

void InfoPagesTest::about_showsVersionAndMaker() {
    harness_->openWindow();
    shell::AboutPage* about = harness_->window().about();
    QCOMPARE(about->labelVersioOfProgram->text(), "Version: " + shell::programVersion());
    // Rules out an empty version, with which both sides above would match as a bare "Version: ".
    QVERIFY(!shell::programVersion().isEmpty());
    QCOMPARE(about->labelCreatedBy->text(), QString("Developed by: TALSO"));
}

QTEST_MAIN(InfoPagesTest)
#include "info_pages_test.moc"
