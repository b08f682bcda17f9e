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
    Label_Firmware_Version = screens::MakeLabel(box, "Label_Firmware_Version", {}, 18);
    Label_Firmware_Date = screens::MakeLabel(box, "Label_Firmware_Date", {}, 18);
    for (QLabel* label : {Label_Firmware_Version, Label_Firmware_Date}) {
        label->setAlignment(Qt::AlignCenter);
        column->addWidget(label);
    }
    // Centred, 60 above the page's centre line.
    page->addStretch(1);
    page->addWidget(box, 0, Qt::AlignHCenter);
    page->addSpacing(120);
    page->addStretch(1);
}

void FirmwarePage::SetTexts(const QString& versionCaption, const QString& dateCaption) {
    Label_Firmware_Version->setText(versionCaption + ": --");
    Label_Firmware_Date->setText(dateCaption + ": --");
}

} // namespace talso::shell
