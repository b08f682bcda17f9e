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
    void setTexts(const screens::TextLookup& text);
    // Shows the veil and the dialog with the add or the edit buttons and the given values.
    void open(bool editing, const QString& name, const QString& deviceId);
    bool editing() const;

    // Places the dialog in its overlay again (also after the on-screen keyboard hid).
    void centre();
    // The overlay covers the window: the dialog takes its width from it and is centred again.
    void fitToWindow();

    // Hexadecimal digits only, upper case, at most 16.
    void onDeviceIdTyped();

    QLabel* labelNameConn = nullptr;
    QLineEdit* editNameConn = nullptr;
    QLabel* labelIdDevice = nullptr;
    QLineEdit* editIdDevice = nullptr;
    QWidget* gridButtonsAddConn = nullptr;
    screens::ColorRect* rectangleCancelAddConn = nullptr;
    screens::ColorRect* rectangleConfirmAddConn = nullptr;
    QWidget* gridButtonsEditConn = nullptr;
    screens::ColorRect* rectangleCancelEditConn = nullptr;
    screens::ColorRect* rectangleConfirmEditConn = nullptr;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    QLabel* cancelAdd_ = nullptr;
    QLabel* confirmAdd_ = nullptr;
    QLabel* cancelEdit_ = nullptr;
    QLabel* confirmEdit_ = nullptr;
};

} // namespace talso::shell
