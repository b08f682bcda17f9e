#pragma once

#include <QTimeEdit>

class QFrame;

namespace talso::screens {

// A time editor that shows its time ("H:mm" or "H:mm:ss") and is changed through a picker:
// a tap opens it, Done takes the picked time, and every closing of the picker — also without a
// change — reports closePicker(). Received values never open or close the picker.
class TimeEditor : public QTimeEdit {
    Q_OBJECT
public:
    TimeEditor(QWidget* parent, const QString& objectName, const QString& format);

    void OpenPicker();
    // Closes an open picker; `take` keeps the time chosen in it.
    void ClosePicker(bool take);
    bool PickerOpen() const;
    // The picker's own editor, for tests and keyboard use; null while closed.
    QTimeEdit* PickerEditor() const { return pickerEditor_; }

signals:
    void closePicker();

protected:
    void mouseReleaseEvent(QMouseEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    QFrame* picker_ = nullptr;
    QTimeEdit* pickerEditor_ = nullptr;
    bool closing_ = false;
};

} // namespace talso::screens
