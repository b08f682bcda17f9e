#include "screens/time_editor.h"

#include "screens/widgets.h"

#include <QEvent>
#include <QFrame>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QVBoxLayout>

namespace talso::screens {

TimeEditor::TimeEditor(QWidget* parent, const QString& objectName, const QString& format)
    : QTimeEdit(parent) {
    setObjectName(objectName);
    setDisplayFormat(format);
    // The shown time changes only through the picker or a received value.
    setReadOnly(true);
    setButtonSymbols(QAbstractSpinBox::NoButtons);
    setCursor(Qt::PointingHandCursor);
}

void TimeEditor::OpenPicker() {
    if (picker_ || !isEnabled())
        return;
    picker_ = new QFrame(this, Qt::Popup);
    picker_->setObjectName(objectName() + "_picker");
    picker_->setAttribute(Qt::WA_DeleteOnClose);
    picker_->setFrameShape(QFrame::StyledPanel);
    auto* column = new QVBoxLayout(picker_);
    pickerEditor_ = new QTimeEdit(time(), picker_);
    pickerEditor_->setObjectName(objectName() + "_picker_editor");
    pickerEditor_->setDisplayFormat(displayFormat());
    pickerEditor_->setFont(AppFont(22));
    pickerEditor_->setMinimumHeight(44);
    pickerEditor_->setAlignment(Qt::AlignCenter);
    column->addWidget(pickerEditor_);
    picker_->installEventFilter(this);
    pickerEditor_->installEventFilter(this);
    picker_->adjustSize();
    picker_->move(mapToGlobal(QPoint(0, height())));
    picker_->show();
    pickerEditor_->setFocus();
}

bool TimeEditor::PickerOpen() const {
    return picker_ != nullptr;
}

void TimeEditor::ClosePicker(bool take) {
    if (!picker_ || closing_)
        return;
    closing_ = true;
    if (take)
        setTime(pickerEditor_->time());
    QFrame* picker = picker_;
    picker_ = nullptr;
    pickerEditor_ = nullptr;
    picker->removeEventFilter(this);
    picker->close();
    closing_ = false;
    emit closePicker();
}

void TimeEditor::mouseReleaseEvent(QMouseEvent* event) {
    QTimeEdit::mouseReleaseEvent(event);
    if (event->button() == Qt::LeftButton && rect().contains(event->position().toPoint()))
        OpenPicker();
}

void TimeEditor::keyPressEvent(QKeyEvent* event) {
    if (event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter ||
        event->key() == Qt::Key_Space) {
        OpenPicker();
        return;
    }
    QTimeEdit::keyPressEvent(event);
}

bool TimeEditor::eventFilter(QObject* watched, QEvent* event) {
    if (watched == picker_ && event->type() == QEvent::Hide) {
        // A tap outside the popup closes it and keeps the picked time.
        ClosePicker(true);
        return false;
    }
    if (watched == pickerEditor_ && event->type() == QEvent::KeyPress) {
        const int key = static_cast<QKeyEvent*>(event)->key();
        if (key == Qt::Key_Return || key == Qt::Key_Enter || key == Qt::Key_Escape) {
            ClosePicker(key != Qt::Key_Escape);
            return true;
        }
    }
    return QTimeEdit::eventFilter(watched, event);
}

} // namespace talso::screens
