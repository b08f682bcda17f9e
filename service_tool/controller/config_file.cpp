#include "controller/config_file.h"

#include <QFile>
#include <QSaveFile>

namespace kiv {

TConfigFileResult Save_Config_File(const QString& path, const TKiv_Prop& prop) {
    const TKiv_Prop_Bytes bytes = Prop_To_Bytes(prop);
    QSaveFile file(path);
    if (!file.open(QIODevice::WriteOnly))
        return {TConfigFileStatus::CannotWrite, file.errorString()};
    if (file.write(reinterpret_cast<const char*>(bytes.data()), qint64(bytes.size())) !=
        qint64(bytes.size())) {
        const QString error = file.errorString();
        file.cancelWriting();
        return {TConfigFileStatus::CannotWrite, error};
    }
    if (!file.commit())
        return {TConfigFileStatus::CannotWrite, file.errorString()};
    return {};
}

TConfigFileResult Load_Config_File(const QString& path, TKiv_Prop& prop) {
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return {TConfigFileStatus::CannotOpen, file.errorString()};
    TKiv_Prop_Bytes bytes{};
    const qint64 got = file.read(reinterpret_cast<char*>(bytes.data()), qint64(bytes.size()));
    if (got < 0)
        return {TConfigFileStatus::CannotRead, file.errorString()};
    if (got < qint64(bytes.size()))
        return {TConfigFileStatus::TooShort,
                QStringLiteral("The file holds %1 bytes, a configuration needs %2.")
                    .arg(got)
                    .arg(bytes.size())};
    prop = Prop_From_Bytes(bytes);
    return {};
}

} // namespace kiv
