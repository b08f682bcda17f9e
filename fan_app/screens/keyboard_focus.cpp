/*
 * An event filter on the application remembers whether the latest press came from a key or from a
 * mouse button or finger. That state reaches the focused widget as a dynamic property, both when
 * the kind of input switches and when the focus moves. Style sheets and focusRingVisible() then
 * read the same property.
 */
#include "screens/keyboard_focus.h"

#include <QApplication>
#include <QEvent>
#include <QStyle>
#include <QWidget>

namespace talso::screens {

namespace {

constexpr const char* kMarkerName = "KeyboardFocusMarker";

class KeyboardFocusMarker : public QObject {
public:
    explicit KeyboardFocusMarker(QApplication* app) : QObject(app) {
        setObjectName(kMarkerName);
        app->installEventFilter(this);
        // Either pointer is null when no widget had or gets the focus. The old widget goes first:
        // both may share a window, whose attribute must end with the new widget's state.
        connect(app, &QApplication::focusChanged, this, [this](QWidget* old, QWidget* now) {
            mark(old, false);
            mark(now, keyboard_);
        });
    }

protected:
    bool eventFilter(QObject*, QEvent* event) override {
        switch (event->type()) {
        case QEvent::MouseButtonPress:
        case QEvent::MouseButtonDblClick:
        case QEvent::TouchBegin:
            useKeyboard(false);
            break;
        case QEvent::KeyPress:
            useKeyboard(true);
            break;
        default:
            break;
        }
        // False lets the event travel on; the filter just watches.
        return false;
    }

private:
    void useKeyboard(bool on) {
        if (on == keyboard_)
            return;
        keyboard_ = on;
        mark(QApplication::focusWidget(), on);
    }

    static void mark(QWidget* widget, bool on) {
        if (!widget)
            return;
        // Qt's own styles draw their focus cues by this attribute; it follows the same rule.
        widget->window()->setAttribute(Qt::WA_KeyboardFocusChange, on);
        // A property not yet set reads as false, so unmarked widgets skip the costly polishing.
        if (widget->property(kFocusVisible).toBool() == on)
            return;
        widget->setProperty(kFocusVisible, on);
        // A style sheet reads a dynamic property again only when the widget is polished anew.
        widget->style()->unpolish(widget);
        widget->style()->polish(widget);
        widget->update();
    }

    bool keyboard_ = false;
};

} // namespace

void showFocusRingsAfterKeysOnly() {
    auto* app = qobject_cast<QApplication*>(QCoreApplication::instance());
    // The marker is the application's child and is found by name, so a second call adds nothing.
    if (app && !app->findChild<QObject*>(kMarkerName, Qt::FindDirectChildrenOnly))
        new KeyboardFocusMarker(app);
}

bool focusRingVisible(const QWidget* widget) {
    return widget->hasFocus() && widget->property(kFocusVisible).toBool();
}

} // namespace talso::screens
