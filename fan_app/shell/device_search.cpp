// The device search of the connection-list page.
#include "link/fan_link.h"
#include "shell/connection_dialog.h"
#include "shell/connection_page.h"
#include "texts/messages.h"
#include "texts/text_table.h"

namespace talso::shell {

namespace {} // namespace

void ConnectionListPage::onSearchClicked() {
    // The file is checked before searching because the fans found are added to the list and saved.
    if (discovery_.active() || !mayChangeList())
        return;
    discovery_.start();
    sendDiscoveryRequest();
    // Only the dialog is hidden, not the veil as in closeDialog, because the wait indication lies
    // on the veil too.
    rectangleAddEditConn->hide();
    if (hooks_.showWait)
        hooks_.showWait();
    timerSearchFan.start();
}

void ConnectionListPage::onSearchFanTimeout() {
    // An outcome other than Resend ends the search, and the repeating timer must then be stopped.
    if (discovery_.tick() == link::DeviceDiscovery::TickOutcome::Resend) {
        sendDiscoveryRequest();
        return;
    }
    timerSearchFan.stop();
    if (hooks_.hideWait)
        hooks_.hideWait();
    saveConnectionList(-1);
    dialogs_.showMessage(texts::text(messages::NewDevicesDetected) + ": " +
                         QString::number(discovery_.foundDeviceCount));
}

void ConnectionListPage::addDiscoveredDevice(const QString& deviceId) {
    if (!discovery_.takeDevice(deviceId.toStdString(), listed(deviceId)))
        return;
    // Each accepted device is selected as it arrives, so the latest one replaces the earlier
    // selection.
    appendAndSelect({texts::text(messages::NewConnection), deviceId});
}

void ConnectionListPage::sendDiscoveryRequest() {
    link_.switchHost(link_.config().broadcastHost);
    link_.queueFrame(link::discoveryRequest());
}

} // namespace talso::shell
