#include "app/startup.h"

#include "admin/local_db.h"
#include "admin/seeding.h"
#include "app/version.h"
#include "platform/db/db.h"
#include "platform/db/schema.h"
#include "platform/paths.h"
#include "platform/prompter.h"

#include <QDir>

namespace app {

using platform::AppPaths;

Startup::Startup(platform::Prompter& prompter, std::function<void()> endProgram)
    : prompter_(prompter)
    , opener_(prompter, AppPaths::settingsFile(), AppPaths::keyFile(), std::move(endProgram))
{
}

QStringList Startup::workingFolders()
{
    return {QStringLiteral("BackUpDb"), QStringLiteral("Contract"), QStringLiteral("CGContract"),
            QStringLiteral("ContractDown"), QStringLiteral("CGContractDown"), QStringLiteral("LocalDb")};
}

void recordBuildNumber(platform::Db& db, int buildNumber)
{
    platform::Transaction tx(db);
    if (db.query(QStringLiteral("SELECT Version FROM MyVersion")).isEmpty())
        db.exec(QStringLiteral("INSERT INTO MyVersion(Version) VALUES (?)"), {buildNumber});
    tx.commit();
}

StartupOutcome Startup::run()
{
    StartupOutcome outcome;
    const QDir root(AppPaths::dataRoot());
    for (const QString& folder : workingFolders())
        root.mkpath(folder);
    if (!admin::CreateLocalDatabase(AppPaths::dataFile(QStringLiteral("LocalDb/LocalDb.db")), prompter_))
        return outcome;

    opener_.readSettings();
    std::unique_ptr<platform::Db> db = opener_.open();
    if (!db)
        return outcome;
    try {
        platform::migrateSchema(*db);
        recordBuildNumber(*db, kBuildDate);
    } catch (const platform::DbError& e) {
        prompter_.tell(QStringLiteral("数据库结构建立失败：%1").arg(e.text()), platform::MessageIcon::Critical);
        return outcome;
    }
    outcome.ftp = common::ReadFtpSettings(*db);
    if (!admin::SystemTablesSeeded(*db))
        admin::SeedDatabase(*db);
    try {
        db->syncServerClock();
    } catch (const platform::DbError&) {
        // The workstation's own clock serves until the next start.
    }
    outcome.db = std::move(db);
    return outcome;
}

} // namespace app
