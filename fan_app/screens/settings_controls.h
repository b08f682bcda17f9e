#pragma once

#include "screens/screen_context.h"

#include <QRect>
#include <QSize>
#include <QString>

#include <cstdint>

class QLabel;
class QScrollArea;
class QSlider;
class QWidget;

namespace talso::screens {

class ClickFirstCheckBox;
class TimeEditor;

// Value-label suffixes of the track bars: percent, and the threshold degrees (U+00BA, U+0421).
inline const QString kPercentSuffix = QStringLiteral(" %");
inline const QString kDegreesSuffix = QStringLiteral(" \u00BA\u0421");

// The rows' inner layouts take the list's width, at most 800, so their bars span the row.
void fitItemLayouts(QScrollArea* list, int windowWidth);

// Marks a user change and queues the write frame (function 2 or 3, page 0).
void sendUserChange(ScreenContext& context, std::uint8_t function, std::vector<std::uint8_t> data);

// A check box click: the box still shows its old state, so it sends the state it is about to get.
void sendSwitchClick(ScreenContext& context, std::uint8_t parameter, const ClickFirstCheckBox* box);

// Touch scrolling of a list: no bounce at the ends, and taps reach the controls at once.
void grabTouchScrolling(QWidget* viewport);

// Dragging a thumb must not scroll the page; the end of the debounce period switches it back on.
void setTouchScrolling(QScrollArea* list, bool on);
bool touchScrolling(const QScrollArea* list);

// One track bar with its value label, parameter and the list that holds it.
class TrackBarControl {
public:
    TrackBarControl(ScreenContext& context, QSlider* bar, QLabel* label, QString suffix,
                    std::uint8_t parameter, QScrollArea* list);
    // The bar's value changed (by the user or by the dispatcher).
    void change();
    // A click on the bar always sends its current value.
    void click();

private:
    ScreenContext& context_;
    QSlider* bar_;
    QLabel* label_;
    QString suffix_;
    std::uint8_t parameter_;
    QScrollArea* list_;
};

// Connects a bar's value changes and clicks to its control.
void bindTrackBar(TrackBarControl& control, QSlider* bar);

// The picker of a time editor closed: sends hours and minutes as seconds since midnight.
// The fan's clock editor drops its seconds on screen too.
void sendTimeOfDay(ScreenContext& context, std::uint8_t parameter, TimeEditor* editor,
                   bool dropShownSeconds);

} // namespace talso::screens
