#include "shell/layout_rules.h"

#include <algorithm>
#include <cmath>

namespace talso::shell {

namespace {
int AtMost(int value, int cap) {
    return std::max(0, std::min(value, cap));
}
} // namespace

int DrawerWidth(int windowWidth) {
    int width = static_cast<int>(std::lround(windowWidth * 0.8));
    if (width > 400)
        width = 400;
    else if (width < 250)
        width = 250;
    return AtMost(width, windowWidth);
}

int ItemLayoutWidth(int windowWidth) {
    return AtMost(windowWidth, 800);
}

int ListButtonsWidth(int windowWidth) {
    return AtMost(windowWidth, 450);
}

int InformationWidth(int windowWidth) {
    return std::max(0, windowWidth - 30);
}

int ConnectionDialogWidth(int windowWidth) {
    return AtMost(windowWidth - 30, 400);
}

int NoConnectionBoxWidth(int windowWidth) {
    return AtMost(windowWidth - 40, 600);
}

} // namespace talso::shell
