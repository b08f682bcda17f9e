#pragma once

#include "screens/screen_context.h"
#include "screens/widgets.h"

class QLabel;
class QLineEdit;

namespace talso::shell {

// Rectangle_add_edit_conn: the name and ID of a fan, in add or in edit mode (told apart by
// which button row is visible). It lies over the dimming rectangle Rectangle_minor.
class ConnectionDialog : public screens::ColorRect {
    Q_OBJECT
public:
    explicit ConnectionDialog(QWidget* veil);
    void SetTexts(const screens::TextLookup& text);
    // Shows the veil and the dialog with the add or the edit buttons and the given values.
    void Open(bool editing, const QString& name, const QString& deviceId);
    bool Editing() const;

    // Places the dialog in its overlay again (also after the on-screen keyboard hid).
    void Centre();
    // The overlay covers the window: the dialog takes its width from it and is centred again.
    void fitToWindow();

    // Hexadecimal digits only, upper case, at most 16.
    void onDeviceIdTyped();

    QLabel* Label_name_conn = nullptr;
    QLineEdit* Edit_name_conn = nullptr;
    QLabel* Label_ID_device = nullptr;
    QLineEdit* Edit_ID_device = nullptr;
    QWidget* Grid_buttons_add_conn = nullptr;
    screens::ColorRect* Rectangle_cancel_add_conn = nullptr;
    screens::ColorRect* Rectangle_confirm_add_conn = nullptr;
    QWidget* Grid_buttons_edit_conn = nullptr;
    screens::ColorRect* Rectangle_cancel_edit_conn = nullptr;
    screens::ColorRect* Rectangle_confirm_edit_conn = nullptr;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    QLabel* cancelAdd_ = nullptr;
    QLabel* confirmAdd_ = nullptr;
    QLabel* cancelEdit_ = nullptr;
    QLabel* confirmEdit_ = nullptr;
};

} // namespace talso::shell
