#pragma once

#include "shell/dialogs.h"

#include <QWidget>

class QLabel;

namespace talso::link {
struct LinkStatus;
}
namespace talso::screens {
class ColorRect;
class SvgImage;
} // namespace talso::screens

namespace talso::shell {

// Layout_Restore_to_factory: asks the fan to return to its factory settings.
class FactoryResetPage : public QWidget {
    Q_OBJECT
public:
    FactoryResetPage(const link::LinkStatus& link, screens::QueueCommand queue, Dialogs dialogs,
                     QWidget* parent = nullptr);
    void setTexts();
    // Only with the link up: confirmation 70, then the write 25 00 and message 77.
    void onRestoreToFactoryClicked();

    screens::ColorRect* rectangleRestoreToFactory = nullptr;
    QLabel* labelRestoreToFactory = nullptr;

private:
    const link::LinkStatus& link_;
    screens::QueueCommand queue_;
    Dialogs dialogs_;
};

// Layout_Information: the program's version and maker.
class AboutPage : public QWidget {
    Q_OBJECT
public:
    explicit AboutPage(QWidget* parent = nullptr);
    void setTexts();

    // The information block follows the window, 30 narrower.
    void fitToWindow(int windowWidth);

    QWidget* layoutInformation = nullptr;
    screens::SvgImage* image73 = nullptr;
    QLabel* labelVersioOfProgram = nullptr;
    QLabel* labelCreatedBy = nullptr;

protected:
    void resizeEvent(QResizeEvent* event) override;
};

} // namespace talso::shell
