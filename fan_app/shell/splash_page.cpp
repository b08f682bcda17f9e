/*
 * Shows the logo and the program version, then emits loadMainForm a short moment after the page is
 * shown. The constructor chooses the language first, because the version caption is looked up
 * right after it and is not set again here. showEvent starts a single-shot timer, whose timeout
 * runs loadMainWindow and so sends the signal.
 */
#include "shell/splash_page.h"

#include "screens/widgets.h"
#include "texts/language_choice.h"
#include "texts/messages.h"
#include "texts/text_table.h"

#include <QLabel>
#include <QVBoxLayout>
#include <QVersionNumber>

namespace talso::shell {

namespace {
constexpr int kLoadDelayMs = 50;
constexpr int kLogoMaxWidth = 500;
} // namespace

QString programVersionFrom(const QString& buildVersion) {
    const QVersionNumber version = QVersionNumber::fromString(buildVersion);
    // A text with fewer than three numbers, such as "1.2", gives an empty result; a suffix is
    // dropped, so "1.2.3-beta" gives "1.2.3".
    if (version.segmentCount() < 3)
        return {};
    return QStringLiteral("%1.%2.%3")
        .arg(version.majorVersion())
        .arg(version.minorVersion())
        .arg(version.microVersion());
}

QString programVersion() {
    return programVersionFrom(QStringLiteral(TALSO_FAN_VERSION));
}

SplashPage::SplashPage(QWidget* parent) : QWidget(parent) {
    screens::initScreenResources();
    setObjectName("Form2");
    setWindowTitle("Talso Fan");
    resize(360, 640);
    setAutoFillBackground(true);
    QPalette background = palette();
    background.setColor(QPalette::Window, screens::kWhite);
    setPalette(background);

    // The user's choice from the drawer, or the system's language.
    texts::chooseStartupLanguage();

    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(20, 0, 20, 10);
    imageBrand = new screens::SvgImage(this, "Image_Brand", ":/fan/logo.svg");
    imageBrand->setFixedHeight(160);
    labelVersioOfProgram = screens::makeLabel(
        this, "Label_Versio_of_program", texts::text(messages::Version) + ": " + programVersion(),
        18, false, QColor::fromRgba(0xFF5A6B7C));
    labelVersioOfProgram->setAlignment(Qt::AlignCenter);
    // Equal stretches above and below the logo centre it in the room left over by the version
    // line.
    column->addStretch(1);
    column->addWidget(imageBrand, 0, Qt::AlignHCenter);
    column->addStretch(1);
    column->addWidget(labelVersioOfProgram, 0, Qt::AlignBottom);

    loadTimer_.setObjectName("Timer1");
    loadTimer_.setInterval(kLoadDelayMs);
    loadTimer_.setSingleShot(true);
    connect(&loadTimer_, &QTimer::timeout, this, &SplashPage::loadMainWindow);
}

void SplashPage::showEvent(QShowEvent* event) {
    QWidget::showEvent(event);
    // Starting a running timer begins the delay again, so two show events within 50 ms lead to one
    // signal.
    loadTimer_.start();
}

void SplashPage::loadMainWindow() {
    // When called directly, before the timeout, this cancels the pending one, which would
    // otherwise emit the signal a second time.
    loadTimer_.stop();
    emit loadMainForm();
}

void SplashPage::fitToWindow() {
    // A page 360 wide gives a logo of 320, one of 800 stops at 500, and one of 30 gives 0 instead
    // of -10.
    imageBrand->setFixedWidth(qMax(0, qMin(width() - 40, kLogoMaxWidth)));
}

void SplashPage::resizeEvent(QResizeEvent* event) {
    QWidget::resizeEvent(event);
    fitToWindow();
}

} // namespace talso::shell
