#pragma once

#include <QStringList>

class QComboBox;
class QLineEdit;
class QWidget;

namespace talso::shell {

// The text fields and choice boxes of the dialogs and the Wi-Fi page, in one look.
QLineEdit* makeEdit(QWidget* parent, const QString& objectName, int maxLength);
QComboBox* makeComboBox(QWidget* parent, const QString& objectName, const QStringList& items,
                        int current);

} // namespace talso::shell
