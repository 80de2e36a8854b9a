#include "app/startup.h"

#include "admin/local_db.h"
#include "admin/seeding.h"
#include "app/splash_windows.h"
#include "app/version.h"
#include "app/version_check.h"
#include "common/read_or.h"
#include "common/store_transaction.h"
#include "platform/db/db.h"
#include "platform/db/schema.h"
#include "platform/paths.h"
#include "platform/prompter.h"
#include "ui/wait_cursor.h"

#include <algorithm>
#include <optional>

namespace app {

using platform::AppPaths;

Startup::Startup(platform::Prompter& prompter, std::function<void()> endProgram, std::function<void()> leaveSession)
    : prompter_(prompter)
    , opener_(prompter, AppPaths::settingsFile(), AppPaths::keyFile(), std::move(endProgram), std::move(leaveSession))
{
}

QStringList Startup::workingFolders()
{
    return {QStringLiteral("BackUpDb"), QStringLiteral("Contract"), QStringLiteral("CGContract"),
            QStringLiteral("ContractDown"), QStringLiteral("CGContractDown"), QStringLiteral("LocalDb")};
}

namespace {

// The schema files still to run on the database, its window shown over the
// work while they do: on a new server far away, seconds of it. Returns what
// they say to the user.
QStringList buildSchema(platform::Db& db, const QSet<QString>& applied)
{
    const QStringList files = platform::schemaFiles();
    if (std::all_of(files.begin(), files.end(), [&](const QString& name) { return applied.contains(name); }))
        return {};
    SchemaBuildWindow shown(applied.isEmpty());
    const common::WaitCursor waiting;
    QStringList told;
    platform::migrateSchema(db, applied, shown.progress(), &told);
    return told;
}

bool recordsBuild(platform::Db& db, int buildNumber)
{
    const platform::Rows rows = db.query(QStringLiteral("SELECT Version FROM MyVersion ORDER BY Version"));
    return rows.size() == 1 && rows.at(0, 0).toInt() == buildNumber;
}

} // namespace

// Read first without a write transaction: the usual start finds its own
// build recorded (as start-up read it before migrating, when it says) and
// writes nothing.
void recordBuildNumber(platform::Db& db, int buildNumber, std::optional<int> recorded)
{
    if (recorded ? *recorded == buildNumber : recordsBuild(db, buildNumber))
        return;
    platform::Transaction tx(db);
    if (recordsBuild(db, buildNumber))
        return;
    db.exec(QStringLiteral("DELETE FROM MyVersion"));
    db.exec(QStringLiteral("INSERT INTO MyVersion(Version) VALUES (?)"), {buildNumber});
    tx.commit();
}

StartupOutcome Startup::run()
{
    StartupOutcome outcome;
    for (const QString& folder : workingFolders())
        AppPaths::makeDataFolder(AppPaths::dataFile(folder));
    if (!admin::CreateLocalDatabase(AppPaths::localCopyFile(), prompter_))
        return outcome;

    opener_.readSettings();
    std::unique_ptr<platform::Db> db = opener_.open();
    if (!db)
        return outcome;
    // A newer build's database is left as it is: this build would not
    // know its schema, and must not lower its number.
    try {
        const QSet<QString> applied = platform::appliedSchemaFiles(*db);
        const int recorded = recordedBuildNumber(*db, applied);
        if (CheckBuildMayMigrate(recorded, prompter_, UpdateSettings::load(), kBuildDate) == VersionVerdict::EndProgram)
            return outcome;
        const QStringList told = buildSchema(*db, applied);
        recordBuildNumber(*db, kBuildDate, recorded);
        if (!told.isEmpty())
            prompter_.tell(QStringLiteral("数据库已更新到这一版本。\n") + told.join(u'\n'));
    } catch (const platform::DbError& e) {
        prompter_.tell(QStringLiteral("数据库结构建立失败：%1").arg(common::failureMessage(e)),
                       platform::MessageIcon::Critical);
        return outcome;
    }
    if (!admin::SystemTablesSeeded(*db))
        admin::SeedDatabase(*db);
    // Unread, the workstation's own clock serves until the next start.
    common::tryDb([&] { db->syncServerClock(); });
    outcome.db = std::move(db);
    return outcome;
}

} // namespace app
