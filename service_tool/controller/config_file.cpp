#include "controller/config_file.h"

#include <QFile>
#include <QSaveFile>

namespace kiv {

TConfigFileResult Save_Config_File(const QString& path, const TKiv_Prop& prop) {
    const TKiv_Prop_Bytes bytes = Prop_To_Bytes(prop);
    QSaveFile file(path);
    // Unbuffered, so that a short write shows here instead of vanishing in a flush that still
    // lets commit() succeed.
    if (!file.open(QIODevice::WriteOnly | QIODevice::Unbuffered))
        return {TConfigFileStatus::CannotWrite, file.errorString()};
    qint64 written = 0;
    while (written < qint64(bytes.size())) {
        const qint64 n = file.write(reinterpret_cast<const char*>(bytes.data()) + written,
                                    qint64(bytes.size()) - written);
        if (n <= 0) {
            const QString error = file.errorString();
            file.cancelWriting();
            return {TConfigFileStatus::CannotWrite, error};
        }
        written += n;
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
