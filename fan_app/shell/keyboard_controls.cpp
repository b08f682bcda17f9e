/*
 * Makes controls built for tapping usable from the keyboard. Icons and rectangles are found by
 * object name and passed to makeKeyboardButton with a name to announce, a list gets an event
 * filter for its keys, and focus is led into the drawer and back. The lookup runs once per call,
 * so the widgets must already exist, and renaming one means changing the tables and patterns here
 * too.
 */
#include "shell/keyboard_controls.h"

#include "screens/keyboard_focus.h"
#include "screens/widgets.h"
#include "shell/button_texts.h"
#include "shell/drawer_menu.h"
#include "texts/messages.h"
#include "texts/text_table.h"

#include <QKeyEvent>
#include <QLabel>
#include <QListWidget>
#include <QRegularExpression>

#include <memory>
#include <utility>

namespace talso::shell {

namespace {

using screens::ColorRect;
using screens::makeKeyboardButton;
using screens::SvgImage;

// Pictures on the blue bars get a white ring, the rest the brand blue.
struct IconControl {
    const char* objectName;
    bool onBlue;
};

// The last return takes each name not tested above it, so a new entry in kIcons needs its own
// branch or it would be called Delete. "Image_Remove_OFF" is the entry that relies on this.
QString nameOf(const char* objectName) {
    const QString name = QString::fromLatin1(objectName);
    if (name == "Image_main_menu")
        return texts::text(messages::Menu);
    if (name == "Image_main_back" || name == "Image_back")
        return iconText(IconName::Back);
    if (name == "Image_Add")
        return texts::text(messages::Add);
    if (name == "Image_search")
        return iconText(IconName::Search);
    if (name == "Image_Edit_OFF")
        return iconText(IconName::Edit);
    return iconText(IconName::Delete);
}

constexpr IconControl kIcons[] = {
    {"Image_main_menu", true},   {"Image_main_back", true}, {"Image_back", true},
    {"Image_Add", false},        {"Image_search", false},   {"Image_Edit_OFF", false},
    {"Image_Remove_OFF", false},
};

// Sees the list's key presses before the list does. Returning true consumes a key, so
// QListWidget's own navigation, which would move the highlight as well, does not run; other keys
// return false and reach the list as usual.
class ListKeys : public QObject {
public:
    explicit ListKeys(QListWidget* list) : QObject(list), list_(list) {}

protected:
    bool eventFilter(QObject* watched, QEvent* event) override {
        if (watched != list_ || event->type() != QEvent::KeyPress)
            return false;
        const int key = static_cast<QKeyEvent*>(event)->key();
        const int current = list_->currentRow();
        switch (key) {
        case Qt::Key_Up:
        case Qt::Key_Down:
            // With no current row, current is -1: Down then gives 0, and Up gives -2, which
            // moveFrame clamps to 0.
            moveFrame(current + (key == Qt::Key_Up ? -1 : 1));
            return true;
        case Qt::Key_Home:
        case Qt::Key_End:
        case Qt::Key_PageUp:
        case Qt::Key_PageDown:
            // The page keys act like Home and End and jump to the first or last row, not by one
            // screenful.
            moveFrame(key == Qt::Key_Home || key == Qt::Key_PageUp ? 0 : list_->count() - 1);
            return true;
        case Qt::Key_Space:
        case Qt::Key_Return:
        case Qt::Key_Enter:
            // item() returns null when no row is framed, and the key is still consumed. Emitting
            // itemClicked runs the slots that a tap on the row would run.
            if (QListWidgetItem* item = list_->item(current))
                emit list_->itemClicked(item);
            return true;
        default:
            return false;
        }
    }

private:
    // Clamps the row to the list, so moving past either end stays on the last valid row. An empty
    // list returns first, because qBound would get an upper limit of -1, below its lower limit of
    // 0.
    void moveFrame(int row) {
        if (list_->count() == 0)
            return;
        const int clamped = qBound(0, row, list_->count() - 1);
        // NoUpdate moves the current index and leaves the selection alone; setCurrentRow would
        // select the row too.
        list_->selectionModel()->setCurrentIndex(list_->model()->index(clamped, 0),
                                                 QItemSelectionModel::NoUpdate);
        list_->scrollToItem(list_->item(clamped));
    }

    QListWidget* list_;
};

} // namespace

void letKeysChooseFromList(QListWidget* list) {
    list->setFocusPolicy(Qt::TabFocus);
    // The filter is a child of the list and is deleted with it, so nobody has to keep a pointer to
    // it.
    list->installEventFilter(new ListKeys(list));
}

void makeControlsKeyboardReady(QWidget* window) {
    for (const IconControl& icon : kIcons)
        if (auto* image = window->findChild<SvgImage*>(QString::fromLatin1(icon.objectName)))
            makeKeyboardButton(image, nameOf(icon.objectName),
                               icon.onBlue ? screens::kWhite : screens::kBrandBlue);
    static const QRegularExpression help(QStringLiteral("_help$"));
    for (SvgImage* image : window->findChildren<SvgImage*>(help))
        makeKeyboardButton(image, iconText(IconName::Help));
    // Rectangles that act as buttons say what their own label says.
    static const QRegularExpression buttons(QStringLiteral(
        "^(Rectangle(m)?_m_.*|Rectangle_Restore_to_factory|Rectangle_Setup_step_3_(Get|Apply)|"
        "Rectangle_(confirm|cancel)_(add|edit)_conn|Rectangle_Setup_step_[12]_bottom|"
        "Rectangle_List_connection_bottom)$"));
    for (ColorRect* rectangle : window->findChildren<ColorRect*>(buttons)) {
        // Takes the first label found inside the rectangle; a rectangle without one is passed the
        // accessible name it already has.
        const auto* label = rectangle->findChild<QLabel*>();
        makeKeyboardButton(rectangle, label ? label->text() : rectangle->accessibleName());
    }
}

// The handlers keep plain pointers and are tied to the drawer's lifetime, so menuButton must live
// at least as long as the drawer.
void leadFocusThroughDrawer(DrawerMenu* drawer, QWidget* menuButton) {
    // Both handlers share this flag: the first records whether the button showed its focus ring
    // when the drawer came out, the second reads it on closing. The shared pointer keeps it alive
    // after this function returns.
    auto fromKeyboard = std::make_shared<bool>(false);
    QObject::connect(drawer, &DrawerMenu::onMenuShown, drawer, [drawer, menuButton, fromKeyboard] {
        *fromKeyboard = screens::focusRingVisible(menuButton);
        if (!*fromKeyboard)
            return;
        static const QRegularExpression items(QStringLiteral("^Rectangle(m)?_m_"));
        // Items of a folded group are hidden and are passed over, so the focus lands on one the
        // user can see.
        for (ColorRect* item : drawer->findChildren<ColorRect*>(items))
            if (item->isVisible()) {
                item->setFocus(Qt::TabFocusReason);
                return;
            }
    });
    QObject::connect(drawer, &DrawerMenu::onMenuHidden, drawer, [menuButton, fromKeyboard] {
        // The exchange clears the flag while reading it, so one opening gives the focus back at
        // most once.
        if (std::exchange(*fromKeyboard, false) && menuButton->isVisible())
            menuButton->setFocus(Qt::TabFocusReason);
    });
}

} // namespace talso::shell
