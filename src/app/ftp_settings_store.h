#pragma once

#include "common/ftp_settings.h"

#include <QString>
#include <optional>

namespace common { class Session; }
namespace platform { class Db; }

namespace app {

// A refused save: which field (1 host, 2 user name, 3 password, 4 port;
// 0 none) and what to tell.
struct FtpFieldError {
    int field = 0;
    QString message;
};

struct FtpSaveResult {
    std::optional<FtpFieldError> error;
    common::FtpSettings stored;  // the row as read back after the save
};

// The FTP host of the installation (table Ftp, one row). Only the superuser
// may see or replace it: the row holds the password every workstation uses
// to reach the host. The password is never logged and never shown in clear.
class FtpSettingsStore {
public:
    FtpSettingsStore(platform::Db& db, const common::Session& session) : db_(db), session_(session) {}

    bool mayEdit() const;
    // The stored row; empty fields for a user who may not edit it.
    common::FtpSettings current();
    // Checks the fields, then replaces the row and reads it back in one
    // transaction. Throws DbError on a database failure (the old row stays).
    FtpSaveResult save(const common::FtpSettings& entered);

    static inline const QString kSaved = QStringLiteral("设置成功");
    static inline const QString kDefaultPort = QStringLiteral("21");

private:
    platform::Db& db_;
    const common::Session& session_;
};

} // namespace app
