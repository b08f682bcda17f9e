#pragma once

#include <QString>

class QCheckBox;
class QFrame;
class QLabel;
class QRadioButton;
class QScrollArea;
class QSlider;
class QTimeEdit;
class QVBoxLayout;
class QWidget;

namespace talso::screens {

class ClickFirstCheckBox;
class SvgImage;
class TimeEditor;

// A settings page's scrolling list: the scroll area and the column its items go into.
struct ListBox {
    QScrollArea* area = nullptr;
    QWidget* content = nullptr;
    QVBoxLayout* column = nullptr;
};
ListBox makeListBox(QWidget* page, const QString& objectName);

// One row of a list (design height) with an inner layout that carries the row's controls.
struct ListItem {
    QFrame* item = nullptr;
    QWidget* layout = nullptr;
};
ListItem addListItem(ListBox& list, const QString& objectName, int height,
                     const QString& layoutName = QString());

ClickFirstCheckBox* makeCheckBox(QWidget* parent, const QString& objectName, bool checked);
QRadioButton* makeRadioButton(QWidget* parent, const QString& objectName, bool checked);
QSlider* makeTrackBar(QWidget* parent, const QString& objectName, int minimum, int maximum,
                      int value);
TimeEditor* makeTimeEdit(QWidget* parent, const QString& objectName, const QString& format,
                         const QString& text);
SvgImage* makeHelpImage(QWidget* parent, const QString& objectName);

// Lets every text of a settings page take a second line where a narrow window or a long
// language leaves no room for one, instead of being cut off.
void wrapRowTexts(QWidget* page);

// The look every settings page shares: check boxes, radio buttons and track bars.
QString settingsPageStyle();

} // namespace talso::screens
