#include "screen_taps.h"

#include <QProcess>
#include <QScrollArea>
#include <QTextStream>
#include <QWidget>
#include <QtTest>

namespace talso::shell::testing {

namespace {

// The event loop runs while xdotool works, so the window takes the events as they come.
void xdotool(const QStringList& arguments) {
    QProcess tool;
    tool.start(QStringLiteral("xdotool"), arguments);
    if (!tool.waitForStarted() ||
        !QTest::qWaitFor([&] { return tool.state() == QProcess::NotRunning; }, 10000) ||
        tool.exitCode() != 0)
        QTextStream(stderr) << "xdotool " << arguments.join(' ') << " failed\n";
    // Let the window answer the tap before the next step looks at it.
    QTest::qWait(150);
}

} // namespace

bool tapOnScreen(QWidget& window, const char* name) {
    const QList<QWidget*> found = window.findChildren<QWidget*>(QString::fromLatin1(name));
    for (QWidget* widget : found)
        if (widget->isVisible())
            return tapOnScreen(widget, widget->rect().center());
    QTextStream(stderr) << "no widget " << name << " shown\n";
    return false;
}

bool tapOnScreen(QWidget* widget, QPoint at) {
    for (QWidget* up = widget->parentWidget(); up; up = up->parentWidget())
        if (auto* area = qobject_cast<QScrollArea*>(up))
            area->ensureWidgetVisible(widget);
    QTest::qWait(50);
    const QPoint where = widget->mapToGlobal(at);
    xdotool({QStringLiteral("mousemove"), QString::number(where.x()), QString::number(where.y()),
             QStringLiteral("click"), QStringLiteral("1")});
    return true;
}

void typeOnScreen(const QString& text) {
    xdotool({QStringLiteral("type"), QStringLiteral("--delay"), QStringLiteral("30"), text});
}

} // namespace talso::shell::testing
