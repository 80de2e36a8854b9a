#include "common/ftp_settings.h"

#include "platform/db/db.h"

namespace common {

FtpSettings ReadFtpSettings(platform::Db& db, FtpSettings settings)
{
    try {
        const platform::Rows rows = db.query(QStringLiteral(
            "SELECT FtpHost, FtpUrl, FtpName, FtpPassword, FtpPort FROM Ftp ORDER BY FtpHost LIMIT 1"));
        if (rows.isEmpty())
            return settings;
        QString* const fields[] = {&settings.host, &settings.url, &settings.name, &settings.password, &settings.port};
        for (int i = 0; i < 5; ++i) {
            if (rows.at(0, i).isNull())
                break;
            *fields[i] = rows.at(0, i).toString();
        }
    } catch (const platform::DbError&) {
    }
    return settings;
}

} // namespace common
