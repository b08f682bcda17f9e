/*
 * Builds a foldable column with a header row, a row for the system language and a row per
 * language, each choice with its own tick. Slot 0 of choices_ is the system row and slot n + 1 is
 * language n; slotOf and the constructor's loop both depend on this. A tap only emits headerTapped
 * or choiceTapped: nothing folds and no tick moves until the owner calls setUnfolded or
 * showChoice.
 */
#include "shell/language_menu.h"

#include "screens/widgets.h"
#include "shell/label_texts.h"
#include "texts/text_table.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QVBoxLayout>

namespace talso::shell {

using screens::ColorRect;
using screens::SvgImage;
using texts::LanguageChoice;

namespace {

// As the drawer's own rows.
constexpr int kRowHeight = 50;
constexpr int kIconSize = 26;
constexpr int kSubItemIndent = 28;
const QColor kRowFill = QColor::fromRgba(0xFFFFFFFF);

// An empty choice and an index at or beyond LanguageCount both give slot 0, the system row;
// language 2 gives slot 3. The result can index choices_ directly as long as that array has one
// slot more than LanguageCount.
std::size_t slotOf(LanguageChoice choice) {
    return choice && *choice < texts::LanguageCount ? std::size_t{*choice} + 1 : 0;
}

// An item of the menu's height holding one tappable rectangle, added to the column.
ColorRect* addRow(QWidget* parent, QVBoxLayout* column, const QString& suffix, QWidget** item) {
    *item = new QWidget(parent);
    (*item)->setObjectName("ListBoxItem_m_Language" + suffix);
    (*item)->setFixedHeight(kRowHeight);
    auto* holder = new QHBoxLayout(*item);
    holder->setContentsMargins(0, 0, 0, 0);
    auto* rectangle = new ColorRect(*item, "Rectangle_m_Language" + suffix, kRowFill);
    rectangle->setCursor(Qt::PointingHandCursor);
    holder->addWidget(rectangle);
    column->addWidget(*item);
    return rectangle;
}

QHBoxLayout* rowLine(ColorRect* rectangle, bool subItem) {
    auto* line = new QHBoxLayout(rectangle);
    // A sub-item starts at 18 + 28 = 46 and the header at 18. The right margin is the same for
    // both, which keeps arrows and ticks in one column.
    line->setContentsMargins(18 + (subItem ? kSubItemIndent : 0), 0, 18, 0);
    line->setSpacing(14);
    return line;
}

// The rectangle takes the tap for everything drawn on it.
template <typename Widget> Widget* drawnOn(Widget* widget) {
    widget->setAttribute(Qt::WA_TransparentForMouseEvents);
    return widget;
}

// The picture is a bare file name: "check" becomes ":/fan/icons/check.svg".
SvgImage* icon(ColorRect* row, const QString& name, const char* picture) {
    auto* image =
        drawnOn(new SvgImage(row, name, QStringLiteral(":/fan/icons/%1.svg").arg(picture)));
    image->setFixedSize(kIconSize, kIconSize);
    return image;
}

QLabel* rowLabel(ColorRect* row, const QString& name, const QString& text) {
    QLabel* label = drawnOn(screens::makeLabel(row, name, text, 17));
    label->setWordWrap(true);
    return label;
}

} // namespace

LanguageMenu::LanguageMenu(QWidget* parent) : QWidget(parent) {
    screens::initScreenResources();
    setObjectName("Layout_m_Language");
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(0);

    QWidget* headerItem = nullptr;
    header = addRow(this, column, QString(), &headerItem);
    QHBoxLayout* line = rowLine(header, false);
    line->addWidget(icon(header, "Image_m_Language", "language"));
    headerLabel = rowLabel(header, "Label_m_Language", {});
    line->addWidget(headerLabel, 1);
    // Both arrows stay in the layout and setUnfolded shows one of them. A hidden widget takes no
    // room, so the visible arrow stands at the right edge in either state.
    arrowDown = icon(header, "Image_m_Language_arrow_down", "arrow_down");
    arrowUp = icon(header, "Image_m_Language_arrow_up", "arrow_up");
    line->addWidget(arrowDown);
    line->addWidget(arrowUp);
    connect(header, &ColorRect::clicked, this, &LanguageMenu::headerTapped);

    for (std::size_t slot = 0; slot < choices_.size(); ++slot) {
        // Slot 0 carries an empty choice, and slots 1 to 7 carry languages 0 to 6.
        const LanguageChoice choice =
            slot == 0 ? LanguageChoice{} : LanguageChoice{static_cast<std::uint8_t>(slot - 1)};
        // The suffix keeps object names apart: the system row's rectangle is
        // "Rectangle_m_Language_system". The "Rectangle_m_" start matters, as the patterns in
        // keyboard_controls.cpp match it.
        const QString suffix =
            "_" + (choice ? QString(texts::languageCode(*choice)) : QStringLiteral("system"));
        ChoiceRow& row = choices_[slot];
        row.rectangle = addRow(this, column, suffix, &row.item);
        QHBoxLayout* choiceLine = rowLine(row.rectangle, true);
        // Language names are final here, while the system row stays blank until setTexts fills it.
        row.label = rowLabel(row.rectangle, "Label_m_Language" + suffix,
                             choice ? languageName(*choice) : QString());
        row.tick = icon(row.rectangle, "Image_m_Language" + suffix + "_tick", "check");
        // The labels line up whichever row is ticked.
        QSizePolicy keepPlace = row.tick->sizePolicy();
        // Otherwise a hidden tick would give up its width and the label, which has the stretch,
        // would grow into it.
        keepPlace.setRetainSizeWhenHidden(true);
        row.tick->setSizePolicy(keepPlace);
        choiceLine->addWidget(row.label, 1);
        choiceLine->addWidget(row.tick);
        // The choice is captured by value, since the loop variable is gone by the time of a tap.
        connect(row.rectangle, &ColorRect::clicked, this,
                [this, choice] { emit choiceTapped(choice); });
    }
    // These two calls set the starting state; without them both arrows and all ticks would show at
    // once.
    setUnfolded(false);
    showChoice(std::nullopt);
}

void LanguageMenu::setTexts() {
    headerLabel->setText(labelText(LabelText::LanguageMenu));
    choices_.front().label->setText(labelText(LabelText::SystemLanguage));
}

void LanguageMenu::showChoice(LanguageChoice choice) {
    // Exactly one slot equals slotOf(choice), so showing the new tick also hides the old one.
    for (std::size_t slot = 0; slot < choices_.size(); ++slot)
        choices_[slot].tick->setVisible(slot == slotOf(choice));
}

void LanguageMenu::setUnfolded(bool unfolded) {
    for (const ChoiceRow& row : choices_)
        row.item->setVisible(unfolded);
    arrowDown->setVisible(!unfolded);
    arrowUp->setVisible(unfolded);
}

bool LanguageMenu::unfolded() const {
    // The first row can answer for the others because setUnfolded changes them together. isHidden
    // reads the row's own flag, so the answer holds while the drawer is closed, when isVisible
    // would be false in either state.
    return !choices_.front().item->isHidden();
}

// An unknown language gives the system row's rectangle, by way of slotOf.
ColorRect* LanguageMenu::choiceRow(LanguageChoice choice) const {
    return choices_[slotOf(choice)].rectangle;
}

} // namespace talso::shell
