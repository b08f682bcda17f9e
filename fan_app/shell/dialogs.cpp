#include "shell/dialogs.h"

#include <QMessageBox>
#include <QPointer>

namespace talso::shell {

Dialogs MessageBoxDialogs(QWidget* window) {
    Dialogs dialogs;
    dialogs.showMessage = [window](const QString& text) {
        QMessageBox::information(window, {}, text);
    };
    dialogs.confirm = [window](const QString& text, std::function<void()> onYes) {
        auto* box = new QMessageBox(QMessageBox::Question, {}, text,
                                    QMessageBox::Yes | QMessageBox::No, window);
        box->setAttribute(Qt::WA_DeleteOnClose);
        QObject::connect(box, &QMessageBox::finished, window,
                         [onYes = std::move(onYes)](int result) {
                             if (result == QMessageBox::Yes)
                                 onYes();
                         });
        box->open();
    };
    return dialogs;
}

} // namespace talso::shell
