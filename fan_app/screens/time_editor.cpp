/*
 * Turns a read-only time field into something that is tapped to open a picker. Left releases and
 * the Return, Enter and Space keys all end in openPicker(), which allows one TimePicker at a time
 * and starts it from the current time. When that picker reports finished(), a taken time is stored
 * before pickerClosed() goes out, so a listener on that signal reads the new value.
 */
#include "screens/time_editor.h"

#include "screens/time_picker.h"

#include <QKeyEvent>
#include <QLineEdit>
#include <QMouseEvent>

namespace talso::screens {

TimeEditor::TimeEditor(QWidget* parent, const QString& objectName, const QString& format)
    : QTimeEdit(parent) {
    setObjectName(objectName);
    setDisplayFormat(format);
    // The shown time changes only through the picker or a received value.
    setReadOnly(true);
    setButtonSymbols(QAbstractSpinBox::NoButtons);
    setCursor(Qt::PointingHandCursor);
    // A finger lands on the inner line edit, which would keep the tap to itself.
    lineEdit()->installEventFilter(this);
    lineEdit()->setCursor(Qt::PointingHandCursor);
}

// The texts are handed over when a picker is built, so a picker already open keeps its old ones.
void TimeEditor::setPickerTexts(const PickerTexts& texts) {
    texts_ = texts;
}

void TimeEditor::openPicker() {
    if (picker_ || !isEnabled())
        return;
    // The display format decides the wheels: "HH:mm:ss" contains "ss" and gets a seconds wheel,
    // "HH:mm" does not.
    picker_ = new TimePicker(this, objectName() + "_picker", time(),
                             displayFormat().contains(QLatin1String("ss")), texts_);
    connect(picker_, &TimePicker::finished, this, [this, picker = picker_.data()](bool take) {
        if (take)
            setTime(picker->time());
        // Cleared before the signal, so pickerOpen() is already false for its listeners and one of
        // them could open a new picker.
        picker_ = nullptr;
        emit pickerClosed();
    });
    picker_->open();
}

void TimeEditor::closePicker(bool take) {
    if (picker_)
        picker_->finish(take);
}

void TimeEditor::mouseReleaseEvent(QMouseEvent* event) {
    QTimeEdit::mouseReleaseEvent(event);
    if (event->button() == Qt::LeftButton && rect().contains(event->position().toPoint()))
        openPicker();
}

void TimeEditor::keyPressEvent(QKeyEvent* event) {
    if (event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter ||
        event->key() == Qt::Key_Space) {
        openPicker();
        return;
    }
    QTimeEdit::keyPressEvent(event);
}

bool TimeEditor::eventFilter(QObject* watched, QEvent* event) {
    if (watched == lineEdit() && event->type() == QEvent::MouseButtonRelease) {
        const auto* release = static_cast<QMouseEvent*>(event);
        if (release->button() == Qt::LeftButton &&
            lineEdit()->rect().contains(release->position().toPoint())) {
            openPicker();
            // Consumed here, so the line edit does not handle the same release as well.
            return true;
        }
    }
    return QTimeEdit::eventFilter(watched, event);
}

} // namespace talso::screens
