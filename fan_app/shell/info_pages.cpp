/*
 * Builds two pages: one with a button that queues a factory reset command once the user has
 * confirmed it, and one with the logo, the program version and the maker. The reset page does not
 * send anything itself; it hands the command to a queue callback and the questions to its dialogs.
 * Both constructors leave the labels empty, so setTexts has to run before the pages are shown and
 * can be repeated after a language change.
 */
#include "shell/info_pages.h"

#include "link/link_state.h"
#include "protocol/frame.h"
#include "screens/widgets.h"
#include "shell/layout_rules.h"
#include "shell/splash_page.h"
#include "texts/messages.h"
#include "texts/text_table.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QVBoxLayout>

namespace talso::shell {

namespace {

constexpr std::uint8_t kFactoryReset = 0x25;

// Centres a block 60 above the page's centre line.
void centreAboveMiddle(QVBoxLayout* page, QWidget* block) {
    page->addStretch(1);
    page->addWidget(block, 0, Qt::AlignHCenter);
    // The two equal stretches share the remaining height, so 120 extra below the block raises it
    // by half of that.
    page->addSpacing(120);
    page->addStretch(1);
}

} // namespace

// The link status is kept by reference and must outlive the page; the queue callback and the
// dialogs are held by value.
FactoryResetPage::FactoryResetPage(const link::LinkStatus& link, screens::QueueCommand queue,
                                   Dialogs dialogs, QWidget* parent)
    : QWidget(parent), link_(link), queue_(std::move(queue)), dialogs_(std::move(dialogs)) {
    setObjectName("Layout_Restore_to_factory");
    auto* page = new QVBoxLayout(this);
    rectangleRestoreToFactory =
        new screens::ColorRect(this, "Rectangle_Restore_to_factory", screens::kBrandBlue, 10);
    rectangleRestoreToFactory->setFixedSize(253, 70);
    rectangleRestoreToFactory->setCursor(Qt::PointingHandCursor);
    auto* inside = new QHBoxLayout(rectangleRestoreToFactory);
    labelRestoreToFactory = screens::makeLabel(
        rectangleRestoreToFactory, "Label_Restore_to_factory", {}, 18, false, screens::kWhite);
    labelRestoreToFactory->setAlignment(Qt::AlignCenter);
    // The button is fixed at 253 by 70, so a long translation has to wrap to fit its width.
    labelRestoreToFactory->setWordWrap(true);
    inside->addWidget(labelRestoreToFactory);
    page->addStretch(1);
    page->addWidget(rectangleRestoreToFactory, 0, Qt::AlignCenter);
    page->addStretch(1);
    connect(rectangleRestoreToFactory, &screens::ColorRect::clicked, this,
            &FactoryResetPage::onRestoreToFactoryClicked);
}

void FactoryResetPage::setTexts() {
    labelRestoreToFactory->setText(texts::text(messages::ResetButton));
}

void FactoryResetPage::onRestoreToFactoryClicked() {
    // Any linkUp value other than 1 ends the tap here, with neither question nor message.
    if (link_.linkUp != 1)
        return;
    // Nothing is queued at this point: the write waits in the callback given to confirm. The
    // callback captures this, so the page must still exist when it runs.
    dialogs_.confirm(texts::text(messages::ResetQuestion), [this] {
        queue_(protocol::kFunctionWrite, {kFactoryReset, 0x00});
        // Shown as soon as the command is handed to the queue; no reply is awaited here.
        dialogs_.showMessage(texts::text(messages::ResetDone));
    });
}

AboutPage::AboutPage(QWidget* parent) : QWidget(parent) {
    screens::initScreenResources();
    setObjectName("Layout_Information");
    auto* page = new QVBoxLayout(this);
    auto* block = new QWidget(this);
    block->setObjectName("Layout_Information_");
    layoutInformation = block;
    auto* column = new QVBoxLayout(block);
    column->setSpacing(10);
    image73 = new screens::SvgImage(block, "Image73", ":/fan/logo.svg");
    image73->setFixedSize(120, 120);
    column->addWidget(image73, 0, Qt::AlignHCenter);
    labelVersioOfProgram = screens::makeLabel(block, "Label_Versio_of_program", {}, 18);
    labelCreatedBy = screens::makeLabel(block, "Label_Created_By", {}, 18);
    for (QLabel* label : {labelVersioOfProgram, labelCreatedBy}) {
        label->setAlignment(Qt::AlignCenter);
        column->addWidget(label);
    }
    centreAboveMiddle(page, block);
}

void AboutPage::fitToWindow(int windowWidth) {
    layoutInformation->setFixedWidth(informationWidth(windowWidth));
}

void AboutPage::resizeEvent(QResizeEvent* event) {
    QWidget::resizeEvent(event);
    // Uses the page's own width, so the block follows each resize without a call from outside: a
    // page 360 wide gives a block of 330.
    fitToWindow(width());
}

void AboutPage::setTexts() {
    labelVersioOfProgram->setText(texts::text(messages::Version) + ": " + programVersion());
    labelCreatedBy->setText(texts::text(messages::DevelopedBy) + ": TALSO");
}

} // namespace talso::shell
