#pragma once

#include <QString>

namespace platform {
class Db;
}

namespace common {

// What the staff list is filtered by, as typed. An empty field sets no
// condition.
struct StaffListFilter {
    QString department;   // matched against 员工表.工种, where the register keeps it
    QString wageType;
    QString firstArrival; // date box texts
    QString lastArrival;
};

// The staff list's data: the matching rows of 员工表, every site, copied into
// the user's work table.
class StaffListStore {
public:
    StaffListStore(platform::Db& db, QString workTable);

    enum class Outcome { Listed, BadFirstDate, BadLastDate, NothingFound, Failed };
    Outcome buildStaffListTable(const StaffListFilter& filter);

    static inline const QString kDepartmentsSql = QStringLiteral("SELECT DISTINCT 名称 FROM 工种 ORDER BY 名称");
    static inline const QString kReportFile = QStringLiteral("YGmx.rpt");

private:
    platform::Db& db_;
    QString workTable_;
};

} // namespace common
