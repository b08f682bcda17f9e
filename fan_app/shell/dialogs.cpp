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

screens::OverlaySheet* TextSheet(QWidget* window, const QString& text) {
    auto* sheet = new screens::OverlaySheet(window);
    auto* label = screens::MakeLabel(sheet->Card(), "OverlaySheet_text", DialogText(text), 17);
    label->setWordWrap(true);
    label->setTextFormat(Qt::PlainText);
    label->setAccessibleName(label->text());
    sheet->Body()->addWidget(label);
    return sheet;
}

} // namespace

QString DialogText(const QString& text) {
    static const QRegularExpression indentation(QStringLiteral("^[ \\t]+"),
                                                QRegularExpression::MultilineOption);
    return QString(text).remove(indentation);
}

Dialogs InWindowDialogs(QWidget* window) {
    Dialogs dialogs;
    dialogs.showMessage = [window](const QString& text) {
        screens::OverlaySheet* sheet = TextSheet(window, text);
        QPushButton* ok = sheet->AddButton("OverlaySheet_ok", ButtonText(StandardButton::Ok), true);
        QObject::connect(ok, &QPushButton::clicked, sheet, [sheet] { sheet->Finish(true); });
        sheet->Open();
    };
    dialogs.confirm = [window](const QString& text, std::function<void()> onYes) {
        screens::OverlaySheet* sheet = TextSheet(window, text);
        QPushButton* no = sheet->AddButton("OverlaySheet_no", ButtonText(StandardButton::No), false);
        QPushButton* yes =
            sheet->AddButton("OverlaySheet_yes", ButtonText(StandardButton::Yes), true);
        QObject::connect(no, &QPushButton::clicked, sheet, [sheet] { sheet->Finish(false); });
        QObject::connect(yes, &QPushButton::clicked, sheet, [sheet] { sheet->Finish(true); });
        QObject::connect(sheet, &screens::OverlaySheet::finished, window,
                         [onYes = std::move(onYes)](bool accepted) {
                             if (accepted)
                                 onYes();
                         });
        sheet->Open();
    };
    return dialogs;
}

} // namespace talso::shell
