#include "shell/connection_dialog.h"

#include "texts/messages.h"
#include "settings/connection_settings.h"
#include "shell/form_fields.h"
#include "shell/layout_rules.h"

#include <QEvent>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QVBoxLayout>

namespace talso::shell {

using screens::ColorRect;

namespace {

constexpr int kDialogHeight = 260;
const QColor kCancelGrey = QColor::fromRgba(0xFF8C9AA8);

// A row of Cancel and a confirming button.
QWidget* ButtonRow(QWidget* parent, const QString& gridName, const QString& cancelName,
                   const QString& confirmName, ColorRect*& cancel, ColorRect*& confirm,
                   QLabel*& cancelLabel, QLabel*& confirmLabel) {
    auto* grid = new QWidget(parent);
    grid->setObjectName(gridName);
    auto* row = new QHBoxLayout(grid);
    row->setContentsMargins(0, 0, 0, 0);
    row->setSpacing(12);
    cancel = new ColorRect(grid, cancelName, kCancelGrey, 8);
    confirm = new ColorRect(grid, confirmName, screens::kBrandBlue, 8);
    for (auto [button, label] :
         {std::pair{cancel, &cancelLabel}, std::pair{confirm, &confirmLabel}}) {
        button->setMinimumHeight(44);
        button->setCursor(Qt::PointingHandCursor);
        auto* inside = new QHBoxLayout(button);
        *label = screens::MakeLabel(button, button->objectName().replace("Rectangle_", "Label_"),
                                    {}, 17, true, screens::kWhite);
        (*label)->setAlignment(Qt::AlignCenter);
        inside->addWidget(*label);
        row->addWidget(button);
    }
    return grid;
}

} // namespace

ConnectionDialog::ConnectionDialog(QWidget* veil)
    : ColorRect(veil, "Rectangle_add_edit_conn", screens::kWhite, 12) {
    setFixedHeight(kDialogHeight);
    fitToWindow();
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(18, 16, 18, 16);
    column->setSpacing(6);
    Label_name_conn = screens::MakeLabel(this, "Label_name_conn", {}, 16);
    Edit_name_conn = MakeEdit(this, "Edit_name_conn", settings::MaxConnectionNameLength);
    Label_ID_device = screens::MakeLabel(this, "Label_ID_device", {}, 16);
    // A paste may be longer than an ID: the confirm then reports it.
    Edit_ID_device = MakeEdit(this, "Edit_ID_device", 32767);
    connect(Edit_ID_device, &QLineEdit::textEdited, this, &ConnectionDialog::onDeviceIdTyped);
    column->addWidget(Label_name_conn);
    column->addWidget(Edit_name_conn);
    column->addWidget(Label_ID_device);
    column->addWidget(Edit_ID_device);
    column->addStretch(1);
    Grid_buttons_add_conn = ButtonRow(this, "Grid_buttons_add_conn", "Rectangle_cancel_add_conn",
                                      "Rectangle_confirm_add_conn", Rectangle_cancel_add_conn,
                                      Rectangle_confirm_add_conn, cancelAdd_, confirmAdd_);
    Grid_buttons_edit_conn = ButtonRow(this, "Grid_buttons_edit_conn", "Rectangle_cancel_edit_conn",
                                       "Rectangle_confirm_edit_conn", Rectangle_cancel_edit_conn,
                                       Rectangle_confirm_edit_conn, cancelEdit_, confirmEdit_);
    column->addWidget(Grid_buttons_add_conn);
    column->addWidget(Grid_buttons_edit_conn);
    veil->installEventFilter(this);
    hide();
}

void ConnectionDialog::SetTexts(const screens::TextLookup& text) {
    Label_name_conn->setText(text(messages::Name));
    Label_ID_device->setText(text(messages::Id));
    cancelAdd_->setText(text(messages::Cancel));
    cancelEdit_->setText(text(messages::Cancel));
    confirmAdd_->setText(text(messages::Add));
    confirmEdit_->setText(text(messages::Save));
}

void ConnectionDialog::Open(bool editing, const QString& name, const QString& deviceId) {
    Grid_buttons_add_conn->setVisible(!editing);
    Grid_buttons_edit_conn->setVisible(editing);
    Edit_name_conn->setText(name);
    Edit_ID_device->setText(deviceId);
    parentWidget()->show();
    parentWidget()->raise();
    Centre();
    show();
    raise();
    Edit_name_conn->setFocus();
}

bool ConnectionDialog::Editing() const {
    return !Grid_buttons_edit_conn->isHidden();
}

void ConnectionDialog::onDeviceIdTyped() {
    const settings::FilteredText filtered =
        settings::FilterDeviceIdInput(Edit_ID_device->text(), Edit_ID_device->cursorPosition());
    if (filtered.text == Edit_ID_device->text())
        return;
    Edit_ID_device->setText(filtered.text);
    Edit_ID_device->setCursorPosition(filtered.cursor);
}

bool ConnectionDialog::eventFilter(QObject* watched, QEvent* event) {
    if (watched == parentWidget() && event->type() == QEvent::Resize)
        fitToWindow();
    return ColorRect::eventFilter(watched, event);
}

void ConnectionDialog::fitToWindow() {
    setFixedWidth(ConnectionDialogWidth(parentWidget()->width()));
    Centre();
}

void ConnectionDialog::Centre() {
    const QWidget* veil = parentWidget();
    move((veil->width() - width()) / 2, (veil->height() - height()) / 3);
}

} // namespace talso::shell
