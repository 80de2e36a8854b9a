/*
 * Describes bulk-material returns to the shared ReturnStore, which takes its table, number prefix,
 * category, column names and review right from here.
 */
#include "materials/bulk_return_store.h"

namespace materials {

const ReturnKind& bulkReturnKind()
{
    // Built on the first call; BulkReturnStore's constructor and checkLine then use this same
    // instance.
    static const ReturnKind kind{kReturnTable,
                                 kReturnPrefix,
                                 kReturnCategory,
                                 QStringLiteral("总量"),
                                 QStringLiteral("总量"),
                                 QStringLiteral("发生日期"),
                                 QStringLiteral("提货人姓名"),
                                 QStringLiteral("数量"),
                                 QString(),
                                 QStringLiteral("今天的退库单号已经用完，无法保存！"),
                                 &common::rights::kBulkReturn};
    return kind;
}

} // namespace materials
