/*
 * Builds the message and question boxes that pages call through a Dialogs value. Both functions
 * capture the bare window pointer, so the window must outlive them. Each call makes a new sheet
 * and returns once it is open; a question's answer arrives later through the sheet's finished
 * signal.
 */
#include "shell/dialogs.h"

#include "screens/overlay_sheet.h"
#include "screens/widgets.h"
#include "shell/button_texts.h"

#include <QLabel>
#include <QPushButton>
#include <QRegularExpression>
#include <QVBoxLayout>

namespace talso::shell {

namespace {

screens::OverlaySheet* textSheet(QWidget* window, const QString& text) {
    auto* sheet = new screens::OverlaySheet(window);
    auto* label = screens::makeLabel(sheet->card(), "OverlaySheet_text", dialogText(text), 17);
    label->setWordWrap(true);
    // Keeps characters such as < in a message from being read as markup.
    label->setTextFormat(Qt::PlainText);
    label->setAccessibleName(label->text());
    sheet->body()->addWidget(label);
    return sheet;
}

} // namespace

QString dialogText(const QString& text) {
    // MultilineOption lets ^ match at each line's start, so lines indented by 2 and 4 spaces both
    // lose their indentation while inner spaces stay.
    static const QRegularExpression indentation(QStringLiteral("^[ \\t]+"),
                                                QRegularExpression::MultilineOption);
    return QString(text).remove(indentation);
}

Dialogs inWindowDialogs(QWidget* window) {
    Dialogs dialogs;
    dialogs.showMessage = [window](const QString& text) {
        screens::OverlaySheet* sheet = textSheet(window, text);
        QPushButton* ok = sheet->addButton("OverlaySheet_ok", buttonText(StandardButton::Ok), true);
        QObject::connect(ok, &QPushButton::clicked, sheet, [sheet] { sheet->finish(true); });
        sheet->open();
    };
    dialogs.confirm = [window](const QString& text, std::function<void()> onYes) {
        screens::OverlaySheet* sheet = textSheet(window, text);
        QPushButton* no =
            sheet->addButton("OverlaySheet_no", buttonText(StandardButton::No), false);
        QPushButton* yes =
            sheet->addButton("OverlaySheet_yes", buttonText(StandardButton::Yes), true);
        QObject::connect(no, &QPushButton::clicked, sheet, [sheet] { sheet->finish(false); });
        QObject::connect(yes, &QPushButton::clicked, sheet, [sheet] { sheet->finish(true); });
        // With the window as context, onYes cannot run once the window is destroyed.
        QObject::connect(sheet, &screens::OverlaySheet::finished, window,
                         [onYes = std::move(onYes)](bool accepted) {
                             if (accepted)
                                 onYes();
                         });
        sheet->open();
    };
    return dialogs;
}

} // namespace talso::shell
