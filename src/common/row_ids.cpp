#include "common/row_ids.h"

#include "platform/db/db.h"

using platform::Db;
using platform::DbError;

namespace common {

int nextIntegerId(Db& db, const QString& table, const QString& column)
{
    return nextIntegerIds(db, table, column, 1).front();
}

std::vector<int> nextIntegerIds(Db& db, const QString& table, const QString& column, int count)
{
    if (!db.inTransaction())
        throw DbError(QStringLiteral("%1 的新编号只能在保存的事务中取得").arg(table));
    const QString checkedTable = Db::checkedIdentifier(table);
    const QString checkedColumn = Db::checkedIdentifier(column);
    if (count <= 0)
        return {};

    // Keys typed or imported past the counter lift the start.
    const int highest =
        db.scalar(QStringLiteral("SELECT MAX(%2) FROM %1").arg(checkedTable, checkedColumn)).toInt();
    // The counter row stays locked until the transaction ends: a second
    // workstation waits here and then continues after our keys.
    const int last =
        db.scalar(QStringLiteral("INSERT INTO 编号计数表(表名, 编号列, 日期, 序号) VALUES (?, ?, '', CAST(? AS INTEGER)) "
                                 "ON CONFLICT (表名, 编号列, 日期) DO UPDATE SET 序号 = "
                                 "CASE WHEN 编号计数表.序号 > CAST(? AS INTEGER) THEN 编号计数表.序号 "
                                 "ELSE CAST(? AS INTEGER) END + CAST(? AS INTEGER) "
                                 "RETURNING 序号"),
                  {table, column, highest + count, highest, highest, count})
            .toInt();
    std::vector<int> ids;
    for (int id = last - count + 1; id <= last; ++id)
        ids.push_back(id);
    return ids;
}

} // namespace common
