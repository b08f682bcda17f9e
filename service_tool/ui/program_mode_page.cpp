#include "ui/program_mode_page.h"

#include "ui/carbon_style.h"
#include "ui/widget_builders.h"

#include <QCheckBox>
#include <QGroupBox>
#include <QLabel>
#include <QPlainTextEdit>
#include <QProgressBar>
#include <QPushButton>

namespace kiv::ui {

ProgramModePage::ProgramModePage(QWidget* parent) : QWidget(parent) {
    setObjectName(QStringLiteral("TabSheet1"));
    Memo1 = new QPlainTextEdit(this);
    Memo1->setObjectName(QStringLiteral("Memo1"));
    Memo1->setGeometry(1, 3, 1081, 306);
    Memo1->setReadOnly(true);
    Memo1->setFont(statusFont());
    // The text area is the viewport, which paints itself in the base colour otherwise.
    Memo1->viewport()->setBackgroundRole(QPalette::Button);

    auto* driver = makeGroup(this, QStringLiteral("GroupBox12"), QStringLiteral("Driver Mode"),
                             1088, 3, 86, 70);
    CheckBox4 =
        makeCheckBox(driver, QStringLiteral("CheckBox4"), QStringLiteral("Auto"), false, 8, 20, 70);
    Button1 =
        makeButton(driver, QStringLiteral("Button1"), QStringLiteral("Change"), 6, 42, 74, 21);
    Button2 = makeButton(this, QStringLiteral("Button2"), QStringLiteral("Firmware File"), 1088, 79,
                         86, 20);
    Button3 =
        makeButton(this, QStringLiteral("Button3"), QStringLiteral("Write"), 1088, 105, 86, 20);
    for (QPushButton* button : {Button1, Button2, Button3})
        button->setEnabled(false);

    ProgressBarFirmware = new QProgressBar(this);
    ProgressBarFirmware->setObjectName(QStringLiteral("ProgressBarFirmware"));
    ProgressBarFirmware->setGeometry(1088, 133, 86, 14);
    ProgressBarFirmware->setRange(0, 100);
    ProgressBarFirmware->setTextVisible(false);
    LabelFirmwareProgress =
        makeLabel(this, QStringLiteral("LabelFirmwareProgress"), QString(), 1088, 150, 86, 30);
    LabelFirmwareProgress->setAlignment(Qt::AlignHCenter | Qt::AlignTop);
    // Shown once a firmware update writes.
    ProgressBarFirmware->hide();
    LabelFirmwareProgress->hide();
}

} // namespace kiv::ui
