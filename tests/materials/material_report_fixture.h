#pragma once

// Building a material report's work table the way its window does, for a
// clerk who sees 甲工地 only.

#include "common/report_tables.h"
#include "common/session.h"
#include "platform/db/db.h"
#include "ui/report_frame.h"

#include <QList>
#include <QString>
#include <QStringList>

namespace material_report_fixture {

inline common::Session clerk()
{
    common::Session session;
    session.personId = "000001";
    session.personName = "张三";
    session.sites = {"甲工地"};
    return session;
}

inline common::ReportConditions period(const QString& start, const QString& end,
                                       QList<common::ReportCondition> equal = {})
{
    common::ReportConditions conditions;
    conditions.equal = std::move(equal);
    conditions.start = start;
    conditions.end = end;
    return conditions;
}

// The lines matching the conditions; summed, the declaration's first
// summary over them as well.
inline common::ReportBuild build(platform::Db& db, const common::ReportDeclaration& d,
                                 const common::ReportConditions& conditions, bool summed = false)
{
    const common::Session session = clerk();
    common::ReportTables tables(db, session);
    return tables.build(d.source, conditions, summed ? d.layouts.first().summary : QString());
}

// The numbers of the lines built, by date.
inline QStringList builtNumbers(platform::Db& db, const common::ReportBuild& built)
{
    return db.query(QStringLiteral("SELECT 编号 FROM %1 ORDER BY 日期, 编号").arg(built.table)).texts();
}

} // namespace material_report_fixture
