/*
 * Counts the published notices that have an unread reading row for the given person; EXISTS counts
 * a notice once even when several rows match.
 */
#include "app/notice_check.h"

#include "platform/db/db.h"

namespace app {

bool hasUnreadNotices(platform::Db& db, const QString& personId)
{
    // Without an id the answer is false and no query runs.
    if (personId.isEmpty())
        return false;
    const QVariant count = db.scalar(
        QStringLiteral("SELECT COUNT(*) FROM 信息发布表 n WHERE n.信息状态 = ? AND EXISTS ("
                       "SELECT 1 FROM 信息阅读表 r WHERE r.信息编号 = n.编号 AND r.接收人ID = ? AND r.阅读标志 = 0)"),
        {QStringLiteral("发布"), personId});
    return count.toInt() > 0;
}

} // namespace app
