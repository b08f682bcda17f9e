#pragma once

class QListWidget;
class QWidget;

namespace talso::shell {

class DrawerMenu;

// Gives the window's icon-only and rectangle controls (menu, back, add, search, edit, delete,
// help, the drawer's items and the pages' wide buttons) a name in the chosen language and makes
// them reachable with Tab and pressable with Space or Enter. Call once the texts are set.
void makeControlsKeyboardReady(QWidget* window);

// A drawer opened from the keyboard takes the focus to its first item and gives it back to the
// menu button when it closes.
void leadFocusThroughDrawer(DrawerMenu* drawer, QWidget* menuButton);

// A list whose highlight is the chosen connection: Up and Down move a focus frame over the
// rows without moving the highlight, and Space or Enter chooses the framed row as a tap does.
void letKeysChooseFromList(QListWidget* list);

} // namespace talso::shell
