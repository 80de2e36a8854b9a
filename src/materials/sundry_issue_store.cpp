/*
 * Supplies the single description of sundry issues that the shared issue store works from. It is
 * built on the first call and returned by reference, which stays valid while the program runs.
 */
#include "materials/sundry_issue_store.h"

namespace materials {

const IssueKind& sundryIssueKind()
{
    static const IssueKind kind{
        .table = kSundryIssueTable,
        .prefix = kSundryIssuePrefix,
        .category = QStringLiteral("零星材料"),
        .quantityColumn = QStringLiteral("数量"),
        .pickerColumn = QStringLiteral("经手人"),
        .pickerLength = 10,
        .departmentRequired = QStringLiteral("施工单位或分包商不能为空！"),
        .lineWithoutStore = QStringLiteral("第%1行：列表中存在没有选择库房的材料项，请检查！"),
        .asksAboutMissingStock = true,
        .rights = &common::rights::kSundryIssue,
    };
    return kind;
}

} // namespace materials
