/*
 * Turns the typed filter into one parameterised SELECT over 员工表 and stores its rows in the work
 * table. Both dates are checked before that table is touched, so a bad date returns with the
 * earlier list left as it was.
 */
#include "common/staff_list_store.h"

#include "common/number_format.h"
#include "common/read_or.h"
#include "common/work_table.h"
#include "platform/db/db.h"

namespace common {

StaffListStore::StaffListStore(platform::Db& db, QString workTable)
    : db_(db), workTable_(std::move(workTable))
{
}

StaffListStore::Outcome StaffListStore::buildStaffListTable(const StaffListFilter& filter)
{
    // Each condition is added together with its value, since the placeholders are bound by
    // position.
    QStringList conditions;
    QVariantList params;
    if (const QString department = platform::trimmedText(filter.department); !department.isEmpty()) {
        conditions << QStringLiteral("工种 = ?");
        params << department;
    }
    if (const QString wageType = platform::trimmedText(filter.wageType); !wageType.isEmpty()) {
        conditions << QStringLiteral("工资类型 = ?");
        params << wageType;
    }
    // A box of blanks only is not empty: it fails the date test.
    if (!filter.firstArrival.isEmpty()) {
        const std::optional<QDate> first = recognisedDate(filter.firstArrival);
        if (!first)
            return Outcome::BadFirstDate;
        conditions << QStringLiteral("到岗日期 >= ?");
        params << *first;
    }
    if (!filter.lastArrival.isEmpty()) {
        const std::optional<QDate> last = recognisedDate(filter.lastArrival);
        if (!last)
            return Outcome::BadLastDate;
        // The bound is the next day, exclusive: a last day of the 5th gives < the 6th, which keeps
        // an arrival stored as 14:30 on the 5th.
        conditions << QStringLiteral("到岗日期 < ?");
        params << last->addDays(1);
    }

    QString select = QStringLiteral("SELECT * FROM 员工表");
    if (!conditions.isEmpty())
        select += QStringLiteral(" WHERE ") + conditions.join(QStringLiteral(" AND "));
    select += QStringLiteral(" ORDER BY 到岗日期, 编号");
    return readOr(
        [&] {
            WorkTable table(db_, workTable_);
            table.createAsSelect(select, params);
            // The table has been created even when no row matched; the count alone tells Listed
            // from NothingFound.
            return table.rowCount() > 0 ? Outcome::Listed : Outcome::NothingFound;
        },
        Outcome::Failed);
}

} // namespace common
