#pragma once

#include "texts/language_choice.h"

#include <QWidget>

#include <array>

class QLabel;

namespace talso::screens {
class ColorRect;
class SvgImage;
} // namespace talso::screens

namespace talso::shell {

// The drawer's language group: a header that folds and unfolds "System" and the seven
// languages, each written in its own language; a tick marks the current choice.
class LanguageMenu : public QWidget {
    Q_OBJECT
public:
    explicit LanguageMenu(QWidget* parent);

    // The header and "System" in the window's language; the language names never change.
    void setTexts();
    void showChoice(texts::LanguageChoice choice);
    void setUnfolded(bool unfolded);
    bool unfolded() const;
    // The row that takes the tap for a choice.
    screens::ColorRect* choiceRow(texts::LanguageChoice choice) const;

    // The header row: "Rectangle_m_Language" with "Label_m_Language" and its two arrows.
    screens::ColorRect* header = nullptr;
    QLabel* headerLabel = nullptr;
    screens::SvgImage* arrowDown = nullptr;
    screens::SvgImage* arrowUp = nullptr;

signals:
    void headerTapped();
    void choiceTapped(talso::texts::LanguageChoice choice);

private:
    struct ChoiceRow {
        QWidget* item = nullptr;
        screens::ColorRect* rectangle = nullptr;
        QLabel* label = nullptr;
        screens::SvgImage* tick = nullptr;
    };
    // "System" first, then the languages in the table's column order.
    std::array<ChoiceRow, 8> choices_{};
};

} // namespace talso::shell
