#pragma once

#include <QCheckBox>

namespace talso::screens {

// A check box that reports a user's click before its state changes, so the click handler reads
// the old state. Programmatic setChecked() never reports a click; `toggled` still follows every
// change and carries the page's change handler.
class ClickFirstCheckBox : public QCheckBox {
    Q_OBJECT
public:
    using QCheckBox::QCheckBox;

signals:
    // A tap, a mouse click or the space key is about to toggle the box.
    void clickBeforeToggle();

protected:
    void nextCheckState() override;
    // The whole box takes the tap, not only the small square it draws.
    bool hitButton(const QPoint& pos) const override;
};

} // namespace talso::screens
