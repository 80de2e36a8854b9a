/*
 * Guards, checks and replaces the one stored row of FTP settings. Reading and saving both ask for
 * the same right first, so a caller without it gets empty settings or a refusal. save trims the
 * entry, checks it against the rule table, derives the url and then swaps the row inside a
 * transaction. A refusal from the rules names its field, which lets the window put the cursor
 * there.
 */
#include "app/ftp_settings_store.h"

#include "common/messages.h"
#include "common/session.h"
#include "common/store_rights.h"
#include "common/store_transaction.h"
#include "platform/db/db.h"

namespace app {

namespace {

// Holds a reference to the field's name, so the name must live as long as the table; the ftp_field
// constants do.
struct FieldRule {
    const QString& field;
    QString caption;  // as the window labels it, for the messages
    int width;        // the column's width
};

// In the order the window checks them; widths as table Ftp has them.
const FieldRule kRules[] = {
    {ftp_field::kHost, QStringLiteral("FTP主机地址"), 100},
    {ftp_field::kName, QStringLiteral("FTP主机用户名"), 50},
    {ftp_field::kPassword, QStringLiteral("FTP主机密码"), 200},
    {ftp_field::kPort, QStringLiteral("FTP主机端口号"), 10},
};

// Every name but the first three yields the port, so a further rule needs its own branch here.
const QString& fieldOf(const common::FtpSettings& settings, const QString& field)
{
    if (field == ftp_field::kHost)
        return settings.host;
    if (field == ftp_field::kName)
        return settings.name;
    if (field == ftp_field::kPassword)
        return settings.password;
    return settings.port;
}

// Stops at the first rule broken, so the user gets one message at a time. The width itself is
// allowed: a port of 10 characters passes, one of 11 is refused.
std::optional<common::Refusal> checkFields(const common::FtpSettings& trimmed)
{
    for (const FieldRule& rule : kRules) {
        const QString& value = fieldOf(trimmed, rule.field);
        if (value.isEmpty())
            return common::Refusal(rule.caption + QStringLiteral("不能为空！"), rule.field);
        if (value.size() > rule.width)
            return common::Refusal(rule.caption + QStringLiteral("不能超过%1个字符！").arg(rule.width), rule.field);
    }
    return std::nullopt;
}

} // namespace

bool FtpSettingsStore::mayEdit() const
{
    // The right is held when no refusal comes back.
    return !common::rightRefusal(db_, session_, common::rights::kFtpSettings, common::StoreAction::Register);
}

common::FtpSettings FtpSettingsStore::current()
{
    if (!mayEdit())
        return {};
    return common::ReadFtpSettings(db_);
}

common::SaveOutcome FtpSettingsStore::save(const common::FtpSettings& entered)
{
    using common::SaveOutcome;
    if (auto refusal = common::rightRefusal(db_, session_, common::rights::kFtpSettings, common::StoreAction::Register))
        return SaveOutcome::refused(*refusal);
    // Trimming comes before the checks, so blanks alone count as empty and the widths are measured
    // on the text that is stored.
    common::FtpSettings trimmed;
    trimmed.host = platform::trimmedText(entered.host);
    trimmed.name = platform::trimmedText(entered.name);
    trimmed.password = entered.password.trimmed();
    trimmed.port = platform::trimmedText(entered.port);
    trimmed.allowPlain = entered.allowPlain;
    if (std::optional<common::Refusal> refusal = checkFields(trimmed))
        return SaveOutcome::refused(*refusal);
    // The url of the entry is ignored and built from the host, so the two always agree in the row.
    trimmed.url = QStringLiteral("Ftp://") + trimmed.host;

    return common::saveInTransaction(db_, [&] {
        // One row for the installation: the old one goes only with the new one.
        db_.exec(QStringLiteral("DELETE FROM Ftp"));
        db_.exec(QStringLiteral("INSERT INTO Ftp(FtpHost, FtpUrl, FtpName, FtpPassword, FtpPort, FtpAllowPlain) "
                                "VALUES (?, ?, ?, ?, ?, ?)"),
                 {trimmed.host, trimmed.url, trimmed.name, trimmed.password, trimmed.port, trimmed.allowPlain ? 1 : 0});
        const platform::Rows rows = db_.query(
            QStringLiteral("SELECT FtpHost, FtpUrl, FtpName, FtpPassword, FtpPort FROM Ftp ORDER BY FtpHost"));
        // Throwing inside the transaction makes the save fail instead of reporting success for a
        // row that is not there.
        if (rows.size() != 1)
            throw platform::DbError(QStringLiteral("Ftp: the saved row was not read back"));
        return SaveOutcome::done(rows.at(0, 0).toString());
    });
}

} // namespace app
