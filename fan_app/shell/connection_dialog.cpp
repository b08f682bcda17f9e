/*
 * Builds and runs the dialog that takes a fan's name and ID, for adding or editing. Both button
 * rows are built once, and open() shows the one for the mode, fills the fields and brings up the
 * veil with the dialog on it. Edits in the ID field pass through filterDeviceIdInput(), and
 * resizes of the veil, watched by an event filter, refit the dialog. The buttons are public
 * members, and nothing here handles their clicks or closes the dialog.
 */
#include "shell/connection_dialog.h"

#include "settings/connection_settings.h"
#include "shell/form_fields.h"
#include "shell/layout_rules.h"
#include "texts/messages.h"

#include <QEvent>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QVBoxLayout>

namespace talso::shell {

using screens::ColorRect;

namespace {

constexpr int kDialogHeight = 260;

// A row of Cancel and a confirming button, in the look of every other Cancel and OK: Cancel
// outlined in blue on white, the confirming button filled blue.
QWidget* buttonRow(QWidget* parent, const QString& gridName, const QString& cancelName,
                   const QString& confirmName, ColorRect*& cancel, ColorRect*& confirm,
                   QLabel*& cancelLabel, QLabel*& confirmLabel) {
    auto* grid = new QWidget(parent);
    grid->setObjectName(gridName);
    auto* row = new QHBoxLayout(grid);
    row->setContentsMargins(0, 0, 0, 0);
    row->setSpacing(12);
    cancel = new ColorRect(grid, cancelName, screens::kWhite, 8);
    cancel->setOutline(screens::kBrandBlue);
    confirm = new ColorRect(grid, confirmName, screens::kBrandBlue, 8);
    // The pairs copy the button pointers, so both buttons must exist by now; the labels go in by
    // address because the loop creates them and fills the caller's pointers.
    for (auto [button, label] :
         {std::pair{cancel, &cancelLabel}, std::pair{confirm, &confirmLabel}}) {
        button->setMinimumHeight(screens::kFingerSize);
        button->setCursor(Qt::PointingHandCursor);
        auto* inside = new QHBoxLayout(button);
        *label =
            screens::makeLabel(button, button->objectName().replace("Rectangle_", "Label_"), {}, 16,
                               true, button == cancel ? screens::kBrandBlue : screens::kWhite);
        (*label)->setAlignment(Qt::AlignCenter);
        inside->addWidget(*label);
        row->addWidget(button);
    }
    return grid;
}

} // namespace

ConnectionDialog::ConnectionDialog(QWidget* veil)
    : ColorRect(veil, "Rectangle_add_edit_conn", screens::kWhite, 12) {
    // The height is set before fitToWindow(), whose centring reads it.
    setFixedHeight(kDialogHeight);
    fitToWindow();
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(18, 16, 18, 16);
    column->setSpacing(6);
    labelNameConn = screens::makeLabel(this, "Label_name_conn", {}, 16);
    editNameConn = makeEdit(this, "Edit_name_conn", settings::MaxConnectionNameLength);
    labelIdDevice = screens::makeLabel(this, "Label_ID_device", {}, 16);
    // A paste may be longer than an ID: the confirm then reports it.
    editIdDevice = makeEdit(this, "Edit_ID_device", 32767);
    // textEdited fires for the user's edits only, so the setText() calls in onDeviceIdTyped() and
    // open() do not run the filter again.
    connect(editIdDevice, &QLineEdit::textEdited, this, &ConnectionDialog::onDeviceIdTyped);
    column->addWidget(labelNameConn);
    column->addWidget(editNameConn);
    column->addWidget(labelIdDevice);
    column->addWidget(editIdDevice);
    column->addStretch(1);
    gridButtonsAddConn = buttonRow(this, "Grid_buttons_add_conn", "Rectangle_cancel_add_conn",
                                   "Rectangle_confirm_add_conn", rectangleCancelAddConn,
                                   rectangleConfirmAddConn, cancelAdd_, confirmAdd_);
    gridButtonsEditConn = buttonRow(this, "Grid_buttons_edit_conn", "Rectangle_cancel_edit_conn",
                                    "Rectangle_confirm_edit_conn", rectangleCancelEditConn,
                                    rectangleConfirmEditConn, cancelEdit_, confirmEdit_);
    column->addWidget(gridButtonsAddConn);
    column->addWidget(gridButtonsEditConn);
    veil->installEventFilter(this);
    // An explicit hide keeps the dialog from appearing along with the veil; only open() shows it.
    hide();
}

// All labels are created empty, so this has to run before the dialog shows any words.
void ConnectionDialog::setTexts(const screens::TextLookup& text) {
    labelNameConn->setText(text(messages::Name));
    labelIdDevice->setText(text(messages::Id));
    cancelAdd_->setText(text(messages::Cancel));
    cancelEdit_->setText(text(messages::Cancel));
    confirmAdd_->setText(text(messages::Add));
    confirmEdit_->setText(text(messages::Save));
}

void ConnectionDialog::open(bool editing, const QString& name, const QString& deviceId) {
    gridButtonsAddConn->setVisible(!editing);
    gridButtonsEditConn->setVisible(editing);
    editNameConn->setText(name);
    // The ID is shown as given, unfiltered, until the user edits it.
    editIdDevice->setText(deviceId);
    // A child is visible only while its parent is, so the veil comes up first.
    parentWidget()->show();
    parentWidget()->raise();
    centre();
    show();
    raise();
    editNameConn->setFocus();
}

bool ConnectionDialog::editing() const {
    // isHidden() reads the row's own flag, which open() sets. isVisible() would also be false
    // whenever the dialog or veil is hidden, and the mode would be lost.
    return !gridButtonsEditConn->isHidden();
}

void ConnectionDialog::onDeviceIdTyped() {
    const settings::FilteredText filtered =
        settings::filterDeviceIdInput(editIdDevice->text(), editIdDevice->cursorPosition());
    // Rewriting the field would clear its undo history and move the caret, so text that already
    // fits is left alone.
    if (filtered.text == editIdDevice->text())
        return;
    editIdDevice->setText(filtered.text);
    // setText() puts the caret at the end, so its place among the kept characters is restored
    // afterwards.
    editIdDevice->setCursorPosition(filtered.cursor);
}

bool ConnectionDialog::eventFilter(QObject* watched, QEvent* event) {
    if (watched == parentWidget() && event->type() == QEvent::Resize)
        fitToWindow();
    // The resize is only observed; the veil still receives the event.
    return ColorRect::eventFilter(watched, event);
}

void ConnectionDialog::fitToWindow() {
    setFixedWidth(connectionDialogWidth(parentWidget()->width()));
    // Centring depends on the new width, so it comes second.
    centre();
}

void ConnectionDialog::centre() {
    const QWidget* veil = parentWidget();
    // A third of the spare height goes above the dialog: in a veil 800 high, (800 - 260) / 3 puts
    // its top at 180 with 360 left below.
    move((veil->width() - width()) / 2, (veil->height() - height()) / 3);
}

} // namespace talso::shell
