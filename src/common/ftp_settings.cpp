/*
 * Loads the FTP connection settings from the database over the values the caller passes in, which
 * stay wherever nothing is read.
 */
#include "common/ftp_settings.h"

#include "common/read_or.h"
#include "platform/db/db.h"

namespace common {

FtpSettings ReadFtpSettings(platform::Db& db, FtpSettings settings)
{
    const platform::Rows rows = readOr(
        [&] {
            return db.query(QStringLiteral("SELECT FtpHost, FtpUrl, FtpName, FtpPassword, FtpPort, FtpAllowPlain "
                                           "FROM Ftp ORDER BY FtpHost LIMIT 1"));
        },
        platform::Rows());
    if (rows.isEmpty())
        return settings;
    // Same order as the first five selected columns: the loop pairs them by position.
    QString* const fields[] = {&settings.host, &settings.url, &settings.name, &settings.password, &settings.port};
    for (int i = 0; i < 5; ++i) {
        // A NULL port, for instance, also leaves allowPlain at the caller's value.
        if (rows.at(0, i).isNull())
            return settings;
        *fields[i] = rows.at(0, i).toString();
    }
    settings.allowPlain = rows.at(0, 5).toInt() != 0;
    return settings;
}

} // namespace common
