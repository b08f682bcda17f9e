// The device search of the connection-list page.
#include "link/fan_link.h"
#include "shell/connection_dialog.h"
#include "texts/messages.h"
#include "shell/connection_page.h"
#include "texts/text_table.h"

namespace talso::shell {

namespace {
} // namespace

void ConnectionListPage::onSearchClicked() {
    if (discovery_.Active())
        return;
    discovery_.Start();
    SendDiscoveryRequest();
    Rectangle_add_edit_conn->hide();
    if (hooks_.showWait)
        hooks_.showWait();
    Timer_Search_fan.start();
}

void ConnectionListPage::onSearchFanTimeout() {
    if (discovery_.Tick() == link::DeviceDiscovery::TickOutcome::Resend) {
        SendDiscoveryRequest();
        return;
    }
    Timer_Search_fan.stop();
    if (hooks_.hideWait)
        hooks_.hideWait();
    saveConnectionList(-1);
    dialogs_.showMessage(texts::Text(messages::NewDevicesDetected) + ": " +
                         QString::number(discovery_.FoundDeviceCount));
}

void ConnectionListPage::AddDiscoveredDevice(const QString& deviceId) {
    if (!discovery_.TakeDevice(deviceId.toStdString(), Listed(deviceId)))
        return;
    AppendAndSelect({texts::Text(messages::NewConnection), deviceId});
}

void ConnectionListPage::SendDiscoveryRequest() {
    link_.SwitchHost(link_.Config().broadcastHost);
    link_.QueueFrame(link::DiscoveryRequest());
}

} // namespace talso::shell
