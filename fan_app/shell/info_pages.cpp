#include "shell/info_pages.h"

#include "link/link_state.h"
#include "protocol/frame.h"
#include "texts/messages.h"
#include "screens/widgets.h"
#include "shell/layout_rules.h"
#include "shell/splash_page.h"
#include "texts/text_table.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QVBoxLayout>

namespace talso::shell {

namespace {

constexpr std::uint8_t kFactoryReset = 0x25;

// Centres a block 60 above the page's centre line.
void CentreAboveMiddle(QVBoxLayout* page, QWidget* block) {
    page->addStretch(1);
    page->addWidget(block, 0, Qt::AlignHCenter);
    page->addSpacing(120);
    page->addStretch(1);
}

} // namespace

FactoryResetPage::FactoryResetPage(const link::LinkStatus& link, screens::QueueCommand queue,
                                   Dialogs dialogs, QWidget* parent)
    : QWidget(parent), link_(link), queue_(std::move(queue)), dialogs_(std::move(dialogs)) {
    setObjectName("Layout_Restore_to_factory");
    auto* page = new QVBoxLayout(this);
    Rectangle_Restore_to_factory =
        new screens::ColorRect(this, "Rectangle_Restore_to_factory", screens::kBrandBlue, 10);
    Rectangle_Restore_to_factory->setFixedSize(253, 70);
    Rectangle_Restore_to_factory->setCursor(Qt::PointingHandCursor);
    auto* inside = new QHBoxLayout(Rectangle_Restore_to_factory);
    Label_Restore_to_factory = screens::MakeLabel(
        Rectangle_Restore_to_factory, "Label_Restore_to_factory", {}, 18, false, screens::kWhite);
    Label_Restore_to_factory->setAlignment(Qt::AlignCenter);
    Label_Restore_to_factory->setWordWrap(true);
    inside->addWidget(Label_Restore_to_factory);
    page->addStretch(1);
    page->addWidget(Rectangle_Restore_to_factory, 0, Qt::AlignCenter);
    page->addStretch(1);
    connect(Rectangle_Restore_to_factory, &screens::ColorRect::clicked, this,
            &FactoryResetPage::onRestoreToFactoryClicked);
}

void FactoryResetPage::SetTexts() {
    Label_Restore_to_factory->setText(texts::Text(messages::ResetButton));
}

void FactoryResetPage::onRestoreToFactoryClicked() {
    if (link_.LinkUp != 1)
        return;
    dialogs_.confirm(texts::Text(messages::ResetQuestion), [this] {
        queue_(protocol::kFunctionWrite, {kFactoryReset, 0x00});
        dialogs_.showMessage(texts::Text(messages::ResetDone));
    });
}

AboutPage::AboutPage(QWidget* parent) : QWidget(parent) {
    screens::InitScreenResources();
    setObjectName("Layout_Information");
    auto* page = new QVBoxLayout(this);
    auto* block = new QWidget(this);
    block->setObjectName("Layout_Information_");
    Layout_Information_ = block;
    auto* column = new QVBoxLayout(block);
    column->setSpacing(10);
    Image73 = new screens::SvgImage(block, "Image73", ":/fan/logo.svg");
    Image73->setFixedSize(120, 120);
    column->addWidget(Image73, 0, Qt::AlignHCenter);
    Label_Versio_of_program = screens::MakeLabel(block, "Label_Versio_of_program", {}, 18);
    Label_Created_By = screens::MakeLabel(block, "Label_Created_By", {}, 18);
    for (QLabel* label : {Label_Versio_of_program, Label_Created_By}) {
        label->setAlignment(Qt::AlignCenter);
        column->addWidget(label);
    }
    CentreAboveMiddle(page, block);
}

void AboutPage::fitToWindow(int windowWidth) {
    Layout_Information_->setFixedWidth(InformationWidth(windowWidth));
}

void AboutPage::resizeEvent(QResizeEvent* event) {
    QWidget::resizeEvent(event);
    fitToWindow(width());
}

void AboutPage::SetTexts() {
    Label_Versio_of_program->setText(texts::Text(messages::Version) + ": " + ProgramVersion());
    Label_Created_By->setText(texts::Text(messages::DevelopedBy) + ": TALSO");
}

} // namespace talso::shell
