/*
 * Turns the window's width into widths for the drawer, lists, dialogs and boxes. No result is
 * below 0, even when the window is narrower than the margin taken off.
 */
#include "shell/layout_rules.h"

#include <algorithm>
#include <cmath>

namespace talso::shell {

namespace {
int atMost(int value, int cap) {
    return std::max(0, std::min(value, cap));
}
} // namespace

int drawerWidth(int windowWidth) {
    int width = static_cast<int>(std::lround(windowWidth * 0.8));
    if (width > 400)
        width = 400;
    else if (width < 250)
        width = 250;
    // Comes last because the minimum can exceed the window: 200 gives 160, is raised to 250 and is
    // cut back to 200.
    return atMost(width, windowWidth);
}

int itemLayoutWidth(int windowWidth) {
    return atMost(windowWidth, 800);
}

int listButtonsWidth(int windowWidth) {
    return atMost(windowWidth, 450);
}

int informationWidth(int windowWidth) {
    return std::max(0, windowWidth - 30);
}

int connectionDialogWidth(int windowWidth) {
    return atMost(windowWidth - 30, 400);
}

int noConnectionBoxWidth(int windowWidth) {
    return atMost(windowWidth - 40, 600);
}

} // namespace talso::shell
