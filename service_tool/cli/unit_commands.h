#pragma once

#include "cli/console.h"
#include "cli/controller_session.h"
#include "cli/request.h"
#include "cli/unit_report.h"

#include <QString>
#include <QStringList>

#include <filesystem>
#include <optional>

namespace kiv::cli {

// Whether `words` name a command of the companion.
bool isKnownCommand(const QStringList& words);

// `path` for the bridge `bridgeId`: "{id}" in it stands for the identifier. Without it a
// file that each of several bridges writes for itself (`ownFile`) gets "-ID" before its
// suffix, and any other stays as it is. An empty identifier leaves the path alone.
QString pathForBridge(const QString& path, const QString& bridgeId, bool ownFile);

// One command on one controller, from finding its bridge to the command's end, with what
// it learnt kept for the report.
class UnitCommands {
public:
    UnitCommands(const Request& request, Device& device, Console& console, QString bridgeId);

    // Nothing when the words name no command.
    std::optional<Exit> run();
    const UnitRecord& record() const { return session_.record(); }

private:
    Exit identify();
    // The file name of word `index` as bytes, with the bridge's part when its text allows.
    std::filesystem::path fileName(qsizetype index, bool ownFile) const;
    Exit flash(const std::filesystem::path& path);
    Exit readFlash(const std::filesystem::path& path);
    Exit work();
    Exit configGet();
    Exit configSave(const std::filesystem::path& path);
    Exit configLoad(const std::filesystem::path& path);
    Exit store();
    Exit mode(BridgeMode target);
    std::optional<Exit> dispatch();

    const Request& request_;
    Console& console_;
    ControllerSession session_;
    ControllerClient& controller_;
    QString bridgeId_;
};

} // namespace kiv::cli
