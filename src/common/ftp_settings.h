#pragma once

#include <QString>

namespace platform { class Db; }

namespace common {

// The FTP host that holds contract texts (first row of table Ftp).
struct FtpSettings {
    QString host;
    QString url;
    QString name;
    QString password;
    QString port;
    // A host that offers no TLS may be reached without it, the password
    // then in clear; off unless the superuser allows it.
    bool allowPlain = false;
};

// Reads the first row; a missing row, a NULL column or an error stops the
// reading there, keeping what was read before it.
FtpSettings ReadFtpSettings(platform::Db& db, FtpSettings settings = {});

} // namespace common
