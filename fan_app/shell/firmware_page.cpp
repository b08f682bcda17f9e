/*
 * Builds a page with two centred labels and swaps their captions when the language changes.
 * Caption and value share one string in each label, such as "caption: value", so the label's own
 * text is the store for the last value. setTexts takes that value out again and puts the new
 * caption in front of it.
 */
#include "shell/firmware_page.h"

#include "screens/widgets.h"

#include <QLabel>
#include <QVBoxLayout>

namespace talso::shell {

FirmwarePage::FirmwarePage(QWidget* parent) : QWidget(parent) {
    setObjectName("Layout_Engineer_Firmware");
    auto* page = new QVBoxLayout(this);
    auto* box = new QWidget(this);
    box->setObjectName("Layout_Engineer_Firmware_");
    box->setFixedSize(319, 117);
    auto* column = new QVBoxLayout(box);
    labelFirmwareVersion = screens::makeLabel(box, "Label_Firmware_Version", {}, 18);
    labelFirmwareDate = screens::makeLabel(box, "Label_Firmware_Date", {}, 18);
    for (QLabel* label : {labelFirmwareVersion, labelFirmwareDate}) {
        label->setAlignment(Qt::AlignCenter);
        column->addWidget(label);
    }
    // Centred, 60 above the page's centre line.
    page->addStretch(1);
    page->addWidget(box, 0, Qt::AlignHCenter);
    page->addSpacing(120);
    page->addStretch(1);
}

namespace {

// A new language keeps the value the fan last gave, "--" until it gives one.
void setCaption(QLabel* label, const QString& caption) {
    // Splits at the first ": ", so a caption must not contain one itself. In "Version: 1.2" the
    // value starts at colon + 2; an empty label gives -1.
    const qsizetype colon = label->text().indexOf(QLatin1String(": "));
    label->setText(caption + ": " +
                   (colon < 0 ? QStringLiteral("--") : label->text().mid(colon + 2)));
}

} // namespace

void FirmwarePage::setTexts(const QString& versionCaption, const QString& dateCaption) {
    setCaption(labelFirmwareVersion, versionCaption);
    setCaption(labelFirmwareDate, dateCaption);
}

} // namespace talso::shell
