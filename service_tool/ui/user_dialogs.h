#pragma once

#include <QString>
#include <optional>

class QWidget;

namespace kiv::ui {

// The modal questions and error boxes of the tool, behind one seam so tests can answer them.
class UserDialogs {
public:
    virtual ~UserDialogs() = default;
    // OpenDialog2: "Open..." with the filter "*.cnf".
    virtual std::optional<QString> openConfigFile(QWidget* parent) = 0;
    // SaveDialog1: "Save" with the filter "*.cnf"; a name typed without extension gets ".cnf".
    virtual std::optional<QString> saveConfigFile(QWidget* parent) = 0;
    // OpenDialog1: "Open..." with the filter "*.hex".
    virtual std::optional<QString> openFirmwareFile(QWidget* parent) = 0;
    // The application's error box.
    virtual void showError(QWidget* parent, const QString& text) = 0;
    // A warning with the choice to go on (`goOn`, e.g. "Load anyway") or not; true to go on.
    virtual bool confirm(QWidget* parent, const QString& text, const QString& goOn) = 0;
};

class QtUserDialogs final : public UserDialogs {
public:
    std::optional<QString> openConfigFile(QWidget* parent) override;
    std::optional<QString> saveConfigFile(QWidget* parent) override;
    std::optional<QString> openFirmwareFile(QWidget* parent) override;
    void showError(QWidget* parent, const QString& text) override;
    bool confirm(QWidget* parent, const QString& text, const QString& goOn) override;
};

} // namespace kiv::ui
