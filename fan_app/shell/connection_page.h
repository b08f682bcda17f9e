#pragma once

#include "link/discovery.h"
#include "settings/connection_settings.h"
#include "shell/dialogs.h"

#include <QTimer>
#include <QWidget>

#include <functional>

class QListWidget;

namespace talso::link {
class FanLink;
}
namespace talso::screens {
class ColorRect;
class SvgImage;
} // namespace talso::screens

namespace talso::shell {

class ConnectionDialog;

// Layout_List: the fans the user keeps, the add/edit dialog and the device search.
// The page edits the window's ConnectionList and keeps the list box, the settings file and the
// link's copy of the selection in step with it.
class ConnectionListPage : public QWidget {
    Q_OBJECT
public:
    struct Hooks {
        // The dimming rectangle the dialog and the wait indication lie on.
        QWidget* veil = nullptr;
        std::function<void()> showWait;
        std::function<void()> hideWait;
        // A tap on the bottom bar outside its images (the wizard's step 1 "Next").
        std::function<void()> barTapped;
    };

    ConnectionListPage(settings::ConnectionList& connections, link::FanLink& link, Dialogs dialogs,
                       Hooks hooks, QWidget* parent = nullptr);
    void setTexts();
    // The ID of the fan that answered on the built-in connection; its row shows it from then on.
    void showDefaultFanId(const QString& deviceId);

    // The file's fans, the chosen one selected (and the file rewritten). A file that is there
    // but cannot be read is left untouched.
    void loadConnectionList();
    // Writes the whole file; -1 records the current selection. A failed write leaves the old
    // file and the list on screen as they are and tells the user.
    bool saveConnectionList(int chosen);
    // The click handler of every item: saves, resets the link, enables edit/remove for user fans.
    void onDefaultConnectionClicked(int index);
    // The wizard's switch to the fan's own access point: no question, and a file that cannot be
    // read keeps its choice.
    void selectDefaultConnection();

    void onAddClicked();
    void onEditOffClicked();
    void onRemoveOffClicked();
    void onConfirmAddConnClicked();
    void onCancelAddConnClicked();
    void onConfirmEditConnClicked();
    void onCancelEditConnClicked();
    void onDefaultConnHelpClicked();

    // Device search.
    void onSearchClicked();
    void onSearchFanTimeout();
    void discoveredDeviceType(std::uint16_t type) { discovery_.setDeviceType(type); }
    void addDiscoveredDevice(const QString& deviceId);
    const link::DeviceDiscovery& discovery() const { return discovery_; }

    QListWidget* listBoxConnection = nullptr;
    screens::SvgImage* imageDefaultConnHelp = nullptr;
    screens::ColorRect* rectangleListConnectionBottom = nullptr;
    screens::SvgImage* imageAdd = nullptr;
    screens::SvgImage* imageSearch = nullptr;
    screens::SvgImage* imageEditOff = nullptr;
    screens::SvgImage* imageEditDisable = nullptr;
    screens::SvgImage* imageRemoveOff = nullptr;
    screens::SvgImage* imageRemoveDisable = nullptr;
    QWidget* gridListButtons = nullptr;
    ConnectionDialog* rectangleAddEditConn = nullptr;
    QTimer timerSearchFan;

    // The button grid follows the window, at most 450 wide (the reset page shares the cell).
    void fitToWindow(int windowWidth);

protected:
    void resizeEvent(QResizeEvent* event) override;

private:
    void buildList();
    void buildBottomBar();
    // Rebuilds the rows from the connection list (never from inside a row's click).
    void showRows();
    // Highlights the selected item; edit and remove only for user fans.
    void showSelection();
    void selectConnection(int index, bool save);
    void appendAndSelect(settings::ConnectionItem item);
    bool listed(const QString& deviceId) const;
    void sendDiscoveryRequest();
    void closeDialog();
    // False, after telling the user why, while the file is there but cannot be read; once it
    // can be read again its fans are shown, and the user takes it from there.
    bool mayChangeList();
    QString defaultDetail() const;

    settings::ConnectionList& connections_;
    link::FanLink& link_;
    Dialogs dialogs_;
    Hooks hooks_;
    link::DeviceDiscovery discovery_;
    bool saveFailureShown_ = false;
    bool listUnreadable_ = false;
    QString defaultFanId_;
};

} // namespace talso::shell
