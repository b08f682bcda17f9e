#pragma once

#include "ui/user_dialogs.h"

#include <QStringList>

namespace kiv::ui::testing {

// Answers the tool's dialogs from the test and remembers what was asked.
class FakeDialogs final : public UserDialogs {
public:
    std::optional<QString> openConfigFile(QWidget*) override {
        asked << QStringLiteral("open");
        return openAnswer;
    }
    std::optional<QString> saveConfigFile(QWidget*) override {
        asked << QStringLiteral("save");
        return saveAnswer;
    }
    std::optional<QString> openFirmwareFile(QWidget*) override {
        asked << QStringLiteral("firmware");
        return firmwareAnswer;
    }
    void showError(QWidget*, const QString& text) override { errors << text; }
    bool confirm(QWidget*, const QString& text, const QString& goOn) override {
        questions << text;
        choices << goOn;
        return confirmAnswer;
    }

    std::optional<QString> openAnswer;
    std::optional<QString> saveAnswer;
    std::optional<QString> firmwareAnswer;
    QStringList asked;
    QStringList errors;
    bool confirmAnswer = false; // whether the technician goes on
    QStringList questions;
    QStringList choices; // the words of the button that goes on
};

} // namespace kiv::ui::testing
