#include "app/ftp_settings_store.h"

#include "common/messages.h"
#include "common/session.h"
#include "platform/db/db.h"

namespace app {

namespace {

struct FieldRule {
    int field;
    QString caption;  // as the window labels it, for the messages
    int width;        // the column's width
};

// In the order the window checks them; widths as table Ftp has them.
const FieldRule kRules[] = {
    {1, QStringLiteral("FTP主机地址"), 100},
    {2, QStringLiteral("FTP主机用户名"), 50},
    {3, QStringLiteral("FTP主机密码"), 200},
    {4, QStringLiteral("FTP主机端口号"), 10},
};

const QString& fieldOf(const common::FtpSettings& settings, int field)
{
    switch (field) {
    case 1: return settings.host;
    case 2: return settings.name;
    case 3: return settings.password;
    default: return settings.port;
    }
}

std::optional<FtpFieldError> checkFields(const common::FtpSettings& trimmed)
{
    for (const FieldRule& rule : kRules) {
        const QString& value = fieldOf(trimmed, rule.field);
        if (value.isEmpty())
            return FtpFieldError{rule.field, rule.caption + QStringLiteral("不能为空！")};
        if (value.size() > rule.width)
            return FtpFieldError{rule.field,
                                 rule.caption + QStringLiteral("不能超过%1个字符！").arg(rule.width)};
    }
    return std::nullopt;
}

} // namespace

bool FtpSettingsStore::mayEdit() const
{
    return session_.isSuperuser();
}

common::FtpSettings FtpSettingsStore::current()
{
    if (!mayEdit())
        return {};
    return common::ReadFtpSettings(db_);
}

FtpSaveResult FtpSettingsStore::save(const common::FtpSettings& entered)
{
    if (!mayEdit())
        return {FtpFieldError{0, common::kNotPermitted}, {}};
    common::FtpSettings trimmed;
    trimmed.host = entered.host.trimmed();
    trimmed.name = entered.name.trimmed();
    trimmed.password = entered.password.trimmed();
    trimmed.port = entered.port.trimmed();
    if (std::optional<FtpFieldError> error = checkFields(trimmed))
        return {std::move(error), {}};
    trimmed.url = QStringLiteral("Ftp://") + trimmed.host;

    db_.ensureConnection();
    platform::Transaction tx(db_);
    // One row for the installation: the old one goes only with the new one.
    db_.exec(QStringLiteral("DELETE FROM Ftp"));
    db_.exec(QStringLiteral("INSERT INTO Ftp(FtpHost, FtpUrl, FtpName, FtpPassword, FtpPort) VALUES (?, ?, ?, ?, ?)"),
             {trimmed.host, trimmed.url, trimmed.name, trimmed.password, trimmed.port});
    const platform::Rows rows = db_.query(
        QStringLiteral("SELECT FtpHost, FtpUrl, FtpName, FtpPassword, FtpPort FROM Ftp ORDER BY FtpHost"));
    if (rows.size() != 1)
        throw platform::DbError(QStringLiteral("Ftp: the saved row was not read back"));
    FtpSaveResult result;
    result.stored = {rows.at(0, 0).toString(), rows.at(0, 1).toString(), rows.at(0, 2).toString(),
                     rows.at(0, 3).toString(), rows.at(0, 4).toString()};
    tx.commit();
    return result;
}

} // namespace app
