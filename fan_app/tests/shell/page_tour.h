#pragma once

#include <QList>
#include <QString>

#include <functional>
#include <vector>

class QWidget;

namespace talso::shell {
class MainWindow;
}

namespace talso::shell::testing {

class ShellHarness;

// One stop of a walk through the window: a page, or the drawer with one of its groups open.
struct PageStop {
    QString name;
    // Shows the stop and returns the widget whose controls it offers.
    std::function<QWidget*(ShellHarness&)> open;
};

// The eleven pages and the drawer with each group unfolded, in menu order.
std::vector<PageStop> pageTour();

// Every control a finger or a screen reader uses that the window shows now: buttons, check
// boxes, radio buttons, sliders, time and text fields, choice boxes, lists, and the pictures and
// rectangles that act as buttons.
QList<QWidget*> shownControls(QWidget& window);

// Scrolls the list that holds a control so that the control lies wholly in view.
void scrollIntoView(QWidget* control);

} // namespace talso::shell::testing
