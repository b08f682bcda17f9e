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
    shell::FactoryResetPage* Reset() const { return harness_->Window().factoryReset(); }
    void OpenWithAnsweringFan();
    void TapReset() {
        harness_->ShowPage(Reset());
        QTest::mouseClick(Reset()->Rectangle_Restore_to_factory, Qt::LeftButton);
    }

    std::unique_ptr<ShellHarness> harness_;
};

void InfoPagesTest::init() {
    harness_ = std::make_unique<ShellHarness>();
}

void InfoPagesTest::cleanup() {
    harness_.reset();
}

void InfoPagesTest::OpenWithAnsweringFan() {
    harness_->StartFan("127.0.0.1", std::string(protocol::kDefaultDeviceId));
    harness_->OpenWindow();
    QVERIFY(QTest::qWaitFor([this] { return harness_->Window().Link().Status().LinkUp == 1; },
                            shell::testing::kArrivalTimeoutMs));
    QVERIFY(harness_->OutboxDrained());
}

void InfoPagesTest::reset_withLinkAndYes_sendsTheResetWriteAndConfirms() {
    OpenWithAnsweringFan();
    TapReset();
    QCOMPARE(harness_->questions, QStringList{"    Reset to factory settings?"});
    QCOMPARE(harness_->messages,
             QStringList{"    All the fan parameters are successfully reset to factory settings."});
    QVERIFY(harness_->WaitForRequest(protocol::kFunctionWrite, {0x25, 0x00}));
}

void InfoPagesTest::reset_withLinkAndNo_sendsNothing() {
    OpenWithAnsweringFan();
    harness_->answerYes = false;
    TapReset();
    QCOMPARE(harness_->questions.size(), 1);
    QVERIFY(harness_->messages.isEmpty());
    QVERIFY(!harness_->Window().Link().SendPending());
}

void InfoPagesTest::reset_withoutLink_isIgnored() {
    harness_->OpenWindow();
    QVERIFY(harness_->OutboxDrained());
    TapReset();
    QVERIFY(harness_->questions.isEmpty());
    QVERIFY(harness_->messages.isEmpty());
    QVERIFY(!harness_->Window().Link().SendPending());
}

void InfoPagesTest::about_showsVersionAndMaker() {
    harness_->OpenWindow();
    shell::AboutPage* about = harness_->Window().about();
    QCOMPARE(about->Label_Versio_of_program->text(), "Version: " + shell::ProgramVersion());
    QVERIFY(!shell::ProgramVersion().isEmpty());
    QCOMPARE(about->Label_Created_By->text(), QString("Developed by: TALSO"));
}

QTEST_MAIN(InfoPagesTest)
#include "info_pages_test.moc"
