#pragma once

#include "link/link_state.h"
#include "shell/dialogs.h"

#include <QWidget>

#include <functional>

class QLabel;

namespace talso::screens {
class ColorRect;
}

namespace talso::shell {

class TopBar;
class WifiSetupPage;

// Layout_Quick_setup_step_1 / _2: an instruction text over a "Next" bar.
class QuickSetupStep : public QWidget {
    Q_OBJECT
public:
    QuickSetupStep(int step, QWidget* parent = nullptr);
    void setTexts(const QString& instruction, const QString& next);

    QLabel* labelQuickSetupStep = nullptr;
    screens::ColorRect* rectangleSetupStepBottom = nullptr;
    QLabel* labelSetupStepNext = nullptr;
};

// The Wi-Fi setup: the two instruction steps and the handlers of the settings page.
class WifiWizard : public QObject {
    Q_OBJECT
public:
    struct Hooks {
        TopBar* topBar = nullptr;
        QWidget* rectangleNoConnection = nullptr;
        std::function<void()> showWait;
        std::function<void()> hideWait;
        // Apply: the home page becomes the visible page.
        std::function<void()> goHome;
        // Apply in access-point mode: the default connection is selected (and the link reset).
        std::function<void()> selectDefaultConnection;
        // The device ID of the selected connection: in access-point mode the fan's network is
        // "FAN: " followed by it.
        std::function<QString()> selectedDeviceId;
        // A step or the settings page became the visible page (the poll and the watchdog
        // read which page is visible).
        std::function<void(link::Page)> pageShown;
    };

    WifiWizard(WifiSetupPage& page, QuickSetupStep& step1, QuickSetupStep& step2,
               link::LinkStatus& link, screens::QueueCommand queue, Dialogs dialogs, Hooks hooks,
               QObject* parent = nullptr);
    void setTexts();

    // Puts the settings page into its opening state (access point, WPA/WPA2 PSK, DHCP).
    void resetSettingsPage();
    // Shows and hides the rows for the checked mode and the chosen security.
    void applyRowVisibility();

    // The connection list's bar: step 1 over the list, with the back image.
    void openFromConnectionList();
    void onSetupStep1BottomClicked();
    void onSetupStep2BottomClicked();
    void onWifiModeAccessChanged();
    void onWifiModeClientChanged();
    void onTypeOfSecurityChanged();
    void onWifiModeHelpClicked();
    void onSetupStep3GetClicked();
    void onCancelWaitTimeout();
    void onSetupStep3ApplyClicked();

    // The top bar's title of a step (1 to 3) reached through the wizard.
    static QString stepTitle(int step);

private:
    void queueWifiRead();
    void showTitle(int step);
    void apply();

    WifiSetupPage& page_;
    QuickSetupStep& step1_;
    QuickSetupStep& step2_;
    link::LinkStatus& link_;
    screens::QueueCommand queue_;
    Dialogs dialogs_;
    Hooks hooks_;
};

} // namespace talso::shell
