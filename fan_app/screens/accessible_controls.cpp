#include "screens/accessible_controls.h"

#include "screens/time_editor.h"
#include "screens/widgets.h"

#include <QAccessible>
#include <QAccessibleWidget>
#include <QLabel>

namespace talso::screens {

namespace {

// A picture or rectangle of ours: a button where a tap or a key presses it, a picture or a plain
// area otherwise. What a button holds (its icon, its label) is part of its look, not a child.
class TapTargetInterface : public QAccessibleWidget {
public:
    TapTargetInterface(QWidget* widget, QAccessible::Role plainRole)
        : QAccessibleWidget(widget), plainRole_(plainRole) {}

    QAccessible::Role role() const override {
        return isButton() ? QAccessible::Button : plainRole_;
    }

    QString text(QAccessible::Text t) const override {
        QString text = QAccessibleWidget::text(t);
        if (t == QAccessible::Name && text.isEmpty() && isButton()) {
            QStringList words;
            for (const QLabel* label : widget()->findChildren<QLabel*>())
                if (!label->isHidden() && !label->text().isEmpty())
                    words << label->text();
            text = words.join(' ');
        }
        return text;
    }

    int childCount() const override { return int(children().size()); }
    QAccessibleInterface* child(int index) const override {
        const QList<QAccessibleInterface*> shown = children();
        return index >= 0 && index < shown.size() ? shown[index] : nullptr;
    }
    int indexOfChild(const QAccessibleInterface* child) const override {
        return int(children().indexOf(const_cast<QAccessibleInterface*>(child)));
    }

    QStringList actionNames() const override {
        QStringList names = QAccessibleWidget::actionNames();
        if (isButton())
            names.prepend(pressAction());
        return names;
    }

    void doAction(const QString& action) override {
        if (action == pressAction() && isButton() && widget()->isEnabled())
            QMetaObject::invokeMethod(widget(), "clicked");
        else
            QAccessibleWidget::doAction(action);
    }

private:
    bool isButton() const { return widget()->focusPolicy() & Qt::TabFocus; }

    // A button's own pictures and label are its look; only controls inside it are children.
    QList<QAccessibleInterface*> children() const {
        QList<QAccessibleInterface*> shown;
        for (int i = 0; i < QAccessibleWidget::childCount(); ++i) {
            QAccessibleInterface* child = QAccessibleWidget::child(i);
            const QWidget* inside = child ? qobject_cast<QWidget*>(child->object()) : nullptr;
            if (child && (!isButton() || (inside && (inside->focusPolicy() & Qt::TabFocus))))
                shown << child;
        }
        return shown;
    }

    QAccessible::Role plainRole_;
};

// A time field opens its picker when pressed; it says what it sets and the time it shows.
class TimeFieldInterface : public QAccessibleWidget {
public:
    explicit TimeFieldInterface(TimeEditor* editor)
        : QAccessibleWidget(editor, QAccessible::Button) {}

    QString text(QAccessible::Text t) const override {
        if (t == QAccessible::Value)
            return editor()->text();
        if (t == QAccessible::Name)
            return (QAccessibleWidget::text(t) + ' ' + editor()->text()).trimmed();
        return QAccessibleWidget::text(t);
    }
    int childCount() const override { return 0; }
    QAccessibleInterface* child(int) const override { return nullptr; }
    int indexOfChild(const QAccessibleInterface*) const override { return -1; }

    QStringList actionNames() const override {
        return QStringList{pressAction()} + QAccessibleWidget::actionNames();
    }
    void doAction(const QString& action) override {
        if (action == pressAction())
            editor()->openPicker();
        else
            QAccessibleWidget::doAction(action);
    }

private:
    TimeEditor* editor() const { return static_cast<TimeEditor*>(widget()); }
};

QAccessibleInterface* makeInterface(const QString& className, QObject* object) {
    if (!object || !object->isWidgetType())
        return nullptr;
    if (className == QLatin1String(SvgImage::staticMetaObject.className()))
        return new TapTargetInterface(static_cast<QWidget*>(object), QAccessible::Graphic);
    if (className == QLatin1String(ColorRect::staticMetaObject.className()))
        return new TapTargetInterface(static_cast<QWidget*>(object), QAccessible::Pane);
    if (className == QLatin1String(TimeEditor::staticMetaObject.className()))
        return new TimeFieldInterface(static_cast<TimeEditor*>(object));
    return nullptr;
}

} // namespace

void installAccessibleControls() {
    static const bool installed = [] {
        QAccessible::installFactory(&makeInterface);
        return true;
    }();
    Q_UNUSED(installed);
}

void nameAfter(QWidget* control, QLabel* label) {
    control->setAccessibleName(label->text().trimmed());
    // The label names the control for readers that follow relations (a choice box's name is
    // its choice there); one label names one control this way.
    if (!label->buddy())
        label->setBuddy(control);
}

} // namespace talso::screens
