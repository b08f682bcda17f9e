/*
 * Creates line edits and combo boxes that share one font size and a minimum height of kFingerSize.
 * The parent passed in owns the new widget, and the caller places it in a layout.
 */
#include "shell/form_fields.h"

#include "screens/widgets.h"

#include <QComboBox>
#include <QLineEdit>

namespace talso::shell {

namespace {
constexpr int kFieldFontSize = 17;
} // namespace

QLineEdit* makeEdit(QWidget* parent, const QString& objectName, int maxLength) {
    auto* edit = new QLineEdit(parent);
    edit->setObjectName(objectName);
    edit->setMaxLength(maxLength);
    edit->setFont(screens::appFont(kFieldFontSize));
    edit->setStyleSheet("QLineEdit { border: 1px solid #D5DEE7; border-radius: 6px;"
                        " padding: 4px 8px; }");
    edit->setMinimumHeight(screens::kFingerSize);
    return edit;
}

QComboBox* makeComboBox(QWidget* parent, const QString& objectName, const QStringList& items,
                        int current) {
    auto* box = new QComboBox(parent);
    box->setObjectName(objectName);
    box->setFont(screens::appFont(kFieldFontSize));
    box->addItems(items);
    // Comes after addItems, because an index cannot be selected in an empty box. Passing -1 leaves
    // the box with no choice.
    box->setCurrentIndex(current);
    box->setMinimumHeight(screens::kFingerSize);
    return box;
}

} // namespace talso::shell
