#pragma once

#include "screens/time_picker.h"

#include <QPointer>
#include <QTimeEdit>

namespace talso::screens {

// A time editor that shows its time ("HH:mm" or "HH:mm:ss") and is changed through a picker
// inside the window: a tap anywhere on it opens the picker, OK takes the picked time, and
// every closing of the picker — also without a change — reports pickerClosed(). Received values
// never open or close the picker.
class TimeEditor : public QTimeEdit {
    Q_OBJECT
public:
    TimeEditor(QWidget* parent, const QString& objectName, const QString& format);

    // The picker's title and buttons in the chosen language.
    void setPickerTexts(const PickerTexts& texts);
    void openPicker();
    // Closes an open picker; `take` keeps the time chosen in it.
    void closePicker(bool take);
    bool pickerOpen() const { return !picker_.isNull(); }
    // The open picker, for tests; null while closed.
    TimePicker* picker() const { return picker_; }

signals:
    void pickerClosed();

protected:
    void mouseReleaseEvent(QMouseEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    QPointer<TimePicker> picker_;
    PickerTexts texts_;
};

} // namespace talso::screens
