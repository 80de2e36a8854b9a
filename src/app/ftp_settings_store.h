#pragma once

#include "common/ftp_settings.h"
#include "common/outcome.h"

#include <QString>
#include <optional>

namespace common { class Session; }
namespace platform { class Db; }

namespace app {

// The fields a refusal names (common::Refusal::field), in the order the
// window checks them.
namespace ftp_field {
inline const QString kHost = QStringLiteral("host");
inline const QString kName = QStringLiteral("name");
inline const QString kPassword = QStringLiteral("password");
inline const QString kPort = QStringLiteral("port");
} // namespace ftp_field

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
    // transaction. Failed on a database failure (the old row stays).
    common::SaveOutcome save(const common::FtpSettings& entered);

    static inline const QString kSaved = QStringLiteral("设置成功");
    static inline const QString kDefaultPort = QStringLiteral("21");

private:
    platform::Db& db_;
    const common::Session& session_;
};

} // namespace app
