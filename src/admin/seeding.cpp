/*
 * Fills the five reference tables of a new database from the rows compiled into admin::seed.
 * SeedDatabase walks a list that pairs a table with the function that fills it, and tableIsEmpty
 * decides for each pair whether its function runs. SystemTablesSeeded uses the same test on 系统功能表
 * alone, so its answer tells nothing about the other four tables.
 */
#include "admin/seeding.h"

#include "admin/seed_data.h"
#include "common/read_or.h"
#include "platform/db/db.h"

namespace admin {

using platform::Db;

namespace {

bool tableIsEmpty(Db& db, const QString& table)
{
    // A table name cannot be bound as a parameter, so it goes into the text through
    // checkedIdentifier.
    return db.query(QStringLiteral("SELECT 1 FROM %1 LIMIT 1").arg(Db::checkedIdentifier(table))).isEmpty();
}

void seedFunctions(Db& db)
{
    for (const auto& row : seed::functions())
        db.exec(QStringLiteral("INSERT INTO 系统功能表(FunctionID, FunctionName) VALUES (?, ?)"),
                {row.id, QString::fromUtf8(row.name)});
}

void seedMaterialNames(Db& db)
{
    for (const auto& row : seed::materialNames())
        db.exec(QStringLiteral("INSERT INTO 材料品名表(编号, 品名, 类别) VALUES (?, ?, ?)"),
                {row.id, QString::fromUtf8(row.name), QString::fromUtf8(row.materialClass)});
}

void seedStockItems(Db& db)
{
    // Values bind by position, and here 类别 comes before 品名, the reverse of seedMaterialNames.
    for (const auto& row : seed::stockItems())
        db.exec(QStringLiteral("INSERT INTO 材料规格表(编号, 类别, 品名, 规格, 单位) VALUES (?, ?, ?, ?, ?)"),
                {row.id, QString::fromUtf8(row.materialClass), QString::fromUtf8(row.name),
                 QString::fromUtf8(row.spec), QString::fromUtf8(row.unit)});
}

void seedWorkflowSwitch(Db& db)
{
    db.exec(QStringLiteral("INSERT INTO 流程表(流程名称, 流程标志) VALUES (?, ?)"),
            {QString::fromUtf8(seed::kWorkflowSwitchName), seed::kWorkflowSwitchValue});
}

void seedSubjects(Db& db)
{
    for (const auto& row : seed::subjects())
        db.exec(QStringLiteral("INSERT INTO 综合项目表(编号, 类别, 名称) VALUES (?, ?, ?)"),
                {row.id, QString::fromUtf8(row.kind), QString::fromUtf8(row.name)});
}

} // namespace

bool SystemTablesSeeded(Db& db)
{
    return common::readOr([&] { return !tableIsEmpty(db, QStringLiteral("系统功能表")); }, false);
}

bool SeedDatabase(Db& db)
{
    // The table named must be the one its function inserts into, since the emptiness test guards
    // that insert.
    const struct {
        const char* table;
        void (*fill)(Db&);
    } steps[] = {
        {"系统功能表", seedFunctions}, {"材料品名表", seedMaterialNames}, {"材料规格表", seedStockItems},
        {"流程表", seedWorkflowSwitch}, {"综合项目表", seedSubjects},
    };
    return common::tryDb([&] {
        platform::Transaction tx(db);
        for (const auto& step : steps)
            if (tableIsEmpty(db, QString::fromUtf8(step.table)))
                step.fill(db);
        tx.commit();
    });
}

} // namespace admin
