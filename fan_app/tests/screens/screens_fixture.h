#pragma once

#include "link/link_state.h"
#include "protocol/frame.h"
#include "screens/home_page.h"
#include "screens/modes_page.h"
#include "screens/response_dispatcher.h"
#include "screens/screen_context.h"
#include "screens/screen_state.h"
#include "screens/sensors_page.h"
#include "screens/timers_page.h"
#include "screens/user_change_debounce.h"

#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QRadioButton>
#include <QWidget>

#include <cstdint>
#include <memory>
#include <vector>

// The four fan pages with the outside controls the dispatcher reaches, and a record of every
// command the pages queue instead of a link.
struct QueuedCommand {
    std::uint8_t function;
    std::vector<std::uint8_t> data;
};

class ScreensFixture {
public:
    ScreensFixture();

    // A response (function 6) carrying `data` for the access-point fan, dispatched at once.
    talso::link::ReplyContent receive(std::vector<std::uint8_t> data);
    template <typename T = QWidget> T* find(const QString& objectName) const {
        return root.findChild<T*>(objectName);
    }
    bool shown(const QString& objectName) const;

    QWidget root;
    talso::screens::ScreenState state;
    talso::screens::UserChangeDebounce userChange{state};
    talso::link::LinkStatus link;
    std::vector<QueuedCommand> queued;
    std::vector<QString> messages;
    std::vector<QString> hostSwitches;
    int wifiWaitsEnded = 0;
    talso::screens::ScreenContext context;
    talso::screens::HomePage* home;
    talso::screens::SensorsPage* sensors;
    talso::screens::ModesPage* modes;
    talso::screens::TimersPage* timers;
    QWidget* overlay;
    QLabel* firmwareVersion;
    QLabel* firmwareDate;
    QRadioButton* wifiAccess;
    QRadioButton* wifiClient;
    QLineEdit* wifiName;
    QLineEdit* wifiPassword;
    QComboBox* security;
    QComboBox* addressType;
    std::unique_ptr<talso::screens::ResponseDispatcher> dispatcher;
};
