/*
 * Describes the sundry-return table to the shared return-posting code through one static
 * ReturnKind, which SundryReturnStore hands to its base class.
 */
#include "materials/sundry_return_store.h"

namespace materials {

const ReturnKind& sundryReturnKind()
{
    // The values fill ReturnKind by position; neighbouring strings could be swapped without an
    // error.
    static const ReturnKind kind{kSundryReturnTable,
                                 kSundryReturnPrefix,
                                 kSundryReturnCategory,
                                 QStringLiteral("数量"),
                                 QStringLiteral("数量"),
                                 QStringLiteral("退库日期"),
                                 QStringLiteral("经手人"),
                                 QString(),
                                 QStringLiteral("制单人"),
                                 QStringLiteral("今天的退库单号已经用完，无法保存！"),
                                 &common::rights::kSundryReturn};
    return kind;
}

} // namespace materials
