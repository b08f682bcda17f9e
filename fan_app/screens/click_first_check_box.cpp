#include "screens/click_first_check_box.h"

#include <QPointer>

namespace talso::screens {

void ClickFirstCheckBox::nextCheckState() {
    // Qt calls this only for user clicks, between the press and the `clicked` signal.
    QPointer<ClickFirstCheckBox> alive(this);
    emit clickBeforeToggle();
    if (alive)
        QCheckBox::nextCheckState();
}

bool ClickFirstCheckBox::hitButton(const QPoint& pos) const {
    return rect().contains(pos);
}

} // namespace talso::screens
