/*
 * Answers the tool's questions with Qt's modal dialogs. Each call blocks its caller until the
 * technician decides, though Qt events, timers included, still run meanwhile. The file questions
 * share one helper that turns the outcome into a path or nothing.
 */
#include "ui/user_dialogs.h"

#include <QApplication>
#include <QFileDialog>
#include <QMessageBox>
#include <QPushButton>

namespace kiv::ui {

namespace {
// Cancelling gives nullopt, so callers can tell it from a chosen path.
std::optional<QString> chosen(QFileDialog& dialog) {
    if (dialog.exec() != QDialog::Accepted || dialog.selectedFiles().isEmpty())
        return std::nullopt;
    return dialog.selectedFiles().constFirst();
}

std::optional<QString> askToOpen(QWidget* parent, const QString& filter) {
    QFileDialog dialog(parent, QStringLiteral("Open..."), QString(), filter);
    dialog.setAcceptMode(QFileDialog::AcceptOpen);
    // A typed name of a missing file is accepted; the read then reports it.
    dialog.setFileMode(QFileDialog::AnyFile);
    return chosen(dialog);
}
} // namespace

std::optional<QString> QtUserDialogs::openConfigFile(QWidget* parent) {
    return askToOpen(parent, QStringLiteral("*.cnf (*.cnf)"));
}

std::optional<QString> QtUserDialogs::openFirmwareFile(QWidget* parent) {
    return askToOpen(parent, QStringLiteral("*.hex (*.hex)"));
}

std::optional<QString> QtUserDialogs::saveConfigFile(QWidget* parent) {
    QFileDialog dialog(parent, QStringLiteral("Save"), QString(), QStringLiteral("*.cnf (*.cnf)"));
    dialog.setAcceptMode(QFileDialog::AcceptSave);
    dialog.setDefaultSuffix(QStringLiteral("cnf"));
    // An existing file is returned without a question, and the caller's save then goes ahead.
    dialog.setOption(QFileDialog::DontConfirmOverwrite);
    return chosen(dialog);
}

void QtUserDialogs::showError(QWidget* parent, const QString& text) {
    QMessageBox::critical(parent, QApplication::applicationName(), text);
}

bool QtUserDialogs::confirm(QWidget* parent, const QString& text, const QString& goOn) {
    QMessageBox box(QMessageBox::Warning, QApplication::applicationName(), text,
                    QMessageBox::Cancel, parent);
    QPushButton* const yes = box.addButton(goOn, QMessageBox::AcceptRole);
    // Enter picks Cancel unless the focus is moved. Escape also counts as Cancel, so only a
    // deliberate click on the added button gives true.
    box.setDefaultButton(QMessageBox::Cancel);
    box.exec();
    return box.clickedButton() == yes;
}

} // namespace kiv::ui
