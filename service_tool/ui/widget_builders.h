#pragma once

#include <QString>

class QCheckBox;
class QGroupBox;
class QLabel;
class QLineEdit;
class QProgressBar;
class QPushButton;
class QSlider;
class QWidget;

// The pages are laid out in fixed pixel positions, like the panels technicians know.
namespace kiv::ui {

QGroupBox* makeGroup(QWidget* parent, const QString& name, const QString& title, int x, int y,
                     int w, int h);
QLabel* makeLabel(QWidget* parent, const QString& name, const QString& text, int x, int y, int w,
                  int h = 15);
// A vertical track bar whose position 0 is at the top, as the page's arithmetic expects.
QSlider* makeTrackBar(QWidget* parent, const QString& name, int min, int max, int position, int x,
                      int y, int h);
QProgressBar* makeVerticalProgress(QWidget* parent, const QString& name, int max, int x, int y,
                                   int w, int h);
QPushButton* makeButton(QWidget* parent, const QString& name, const QString& text, int x, int y,
                        int w, int h);
QCheckBox* makeCheckBox(QWidget* parent, const QString& name, const QString& text, bool checked,
                        int x, int y, int w);
QLineEdit* makeEdit(QWidget* parent, const QString& name, const QString& text, int x, int y, int w);

} // namespace kiv::ui
