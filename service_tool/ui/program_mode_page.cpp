/*
 * Lays out the Program Mode page once, at fixed pixel positions: a read-only memo on the left and
 * a column of controls from x = 1088 on the right. The page carries no behaviour of its own. Its
 * widgets are public pointers, so the code that owns the page connects the clicks, writes to the
 * memo and switches the controls on, while Qt's parent links delete them.
 */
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
    memo = new QPlainTextEdit(this);
    memo->setObjectName(QStringLiteral("Memo1"));
    memo->setGeometry(1, 3, 1081, 306);
    memo->setReadOnly(true);
    memo->setFont(statusFont());
    // The text area is the viewport, which paints itself in the base colour otherwise.
    memo->viewport()->setBackgroundRole(QPalette::Button);

    // Children of the group are placed from its corner, not the page's: the Change button at (6,
    // 42) lands at (1094, 45) on the page.
    auto* driver = makeGroup(this, QStringLiteral("GroupBox12"), QStringLiteral("Driver Mode"),
                             1088, 3, 86, 70);
    autoSwitch =
        makeCheckBox(driver, QStringLiteral("CheckBox4"), QStringLiteral("Auto"), false, 8, 20, 70);
    changeButton =
        makeButton(driver, QStringLiteral("Button1"), QStringLiteral("Change"), 6, 42, 74, 21);
    firmwareFileButton = makeButton(this, QStringLiteral("Button2"),
                                    QStringLiteral("Firmware File"), 1088, 79, 86, 20);
    writeButton =
        makeButton(this, QStringLiteral("Button3"), QStringLiteral("Write"), 1088, 105, 86, 20);
    // Nothing in this constructor enables them again, so a click does nothing until other code
    // does.
    for (QPushButton* button : {changeButton, firmwareFileButton, writeButton})
        button->setEnabled(false);

    firmwareProgress = new QProgressBar(this);
    firmwareProgress->setObjectName(QStringLiteral("ProgressBarFirmware"));
    firmwareProgress->setGeometry(1088, 133, 86, 14);
    // QProgressBar ignores values outside its range, so callers must scale their progress to
    // 0..100.
    firmwareProgress->setRange(0, 100);
    firmwareProgress->setTextVisible(false);
    firmwareProgressLabel =
        makeLabel(this, QStringLiteral("LabelFirmwareProgress"), QString(), 1088, 150, 86, 30);
    firmwareProgressLabel->setAlignment(Qt::AlignHCenter | Qt::AlignTop);
    // Shown once a firmware update writes.
    firmwareProgress->hide();
    firmwareProgressLabel->hide();
}

} // namespace kiv::ui
