#pragma once

#include <QStringList>

class QComboBox;
class QLineEdit;
class QWidget;

namespace talso::shell {

// The text fields and choice boxes of the dialogs and the Wi-Fi page, in one look.
QLineEdit* MakeEdit(QWidget* parent, const QString& objectName, int maxLength);
QComboBox* MakeComboBox(QWidget* parent, const QString& objectName, const QStringList& items,
                        int current);

} // namespace talso::shell
