/*
 * Holds the one description of the bulk-material issues that the general issue store works from.
 */
#include "materials/bulk_issue_store.h"

namespace materials {

const IssueKind& bulkIssueKind()
{
    // Built on the first call and kept until the program ends, so callers may hold the reference.
    static const IssueKind kind{
        .table = kIssueTable,
        .prefix = kIssuePrefix,
        .category = kIssueCategory,
        .quantityColumn = QStringLiteral("总量"),
        .pickerColumn = QStringLiteral("提货人姓名"),
        .pickerLength = 50,
        .departmentRequired = QStringLiteral("领料部门不能为空！"),
        .lineWithoutStore = QStringLiteral("第%1行：列表中应选择库房名称，请检查！"),
        .asksAboutMissingStock = false,
        .rights = &common::rights::kBulkIssue,
    };
    return kind;
}

} // namespace materials
