/*
 * Creates the widgets the pages are made of, each with its parent, object name and fixed position
 * set in one call. The parent owns the result, so callers keep plain pointers and delete nothing.
 * Coordinates count from the parent's corner.
 */
#include "ui/widget_builders.h"

#include <QCheckBox>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QPalette>
#include <QProgressBar>
#include <QPushButton>
#include <QSlider>

namespace kiv::ui {

namespace {
// Returns the pointer with its own type, so a builder can create, place and go on configuring a
// widget without a cast.
template <typename W> W* placed(W* widget, const QString& name, int x, int y, int w, int h) {
    widget->setObjectName(name);
    widget->setGeometry(x, y, w, h);
    return widget;
}
} // namespace

QGroupBox* makeGroup(QWidget* parent, const QString& name, const QString& title, int x, int y,
                     int w, int h) {
    return placed(new QGroupBox(title, parent), name, x, y, w, h);
}

QLabel* makeLabel(QWidget* parent, const QString& name, const QString& text, int x, int y, int w,
                  int h) {
    return placed(new QLabel(text, parent), name, x, y, w, h);
}

QSlider* makeTrackBar(QWidget* parent, const QString& name, int min, int max, int position, int x,
                      int y, int h) {
    auto* bar = placed(new QSlider(Qt::Vertical, parent), name, x, y, 24, h);
    // A Qt slider has its minimum at the bottom; inverted, the minimum sits at the top.
    bar->setInvertedAppearance(true);
    // Makes Page Up and the wheel lower the value, which keeps them moving the handle upwards now
    // that the minimum is at the top.
    bar->setInvertedControls(true);
    // Set before the value, which Qt clamps to the current range: with the default 0..99, a
    // position of 150 would become 99.
    bar->setRange(min, max);
    bar->setValue(position);
    bar->setTickPosition(QSlider::TicksBothSides);
    // A range of 0..100 gives a tick every 10. For 0..5 the division gives 0, and qMax raises it
    // to 1.
    bar->setTickInterval(qMax(1, (max - min) / 10));
    bar->setPageStep(qMax(1, (max - min) / 10));
    // The style fills the groove from the minimum, which here is the top: on these bars that
    // would light up the part that means "less", so the groove stays plain.
    QPalette palette = bar->palette();
    palette.setColor(QPalette::Highlight, palette.color(QPalette::Base));
    bar->setPalette(palette);
    return bar;
}

QProgressBar* makeVerticalProgress(QWidget* parent, const QString& name, int max, int x, int y,
                                   int w, int h) {
    auto* bar = placed(new QProgressBar(parent), name, x, y, w, h);
    // The shape decides, whatever the function's name says: 14 by 100 is vertical, while a square
    // bar is horizontal.
    bar->setOrientation(w < h ? Qt::Vertical : Qt::Horizontal);
    // A max of 0 would make Qt show a busy indicator instead of a level.
    bar->setRange(0, max);
    bar->setValue(0);
    bar->setTextVisible(false);
    return bar;
}

QPushButton* makeButton(QWidget* parent, const QString& name, const QString& text, int x, int y,
                        int w, int h) {
    return placed(new QPushButton(text, parent), name, x, y, w, h);
}

QCheckBox* makeCheckBox(QWidget* parent, const QString& name, const QString& text, bool checked,
                        int x, int y, int w) {
    auto* box = placed(new QCheckBox(text, parent), name, x, y, w, 17);
    box->setChecked(checked);
    return box;
}

QLineEdit* makeEdit(QWidget* parent, const QString& name, const QString& text, int x, int y,
                    int w) {
    return placed(new QLineEdit(text, parent), name, x, y, w, 21);
}

} // namespace kiv::ui
