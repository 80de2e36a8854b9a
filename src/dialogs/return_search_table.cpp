/*
 * Builds the table of the four callers of the search dialog and looks a row up by its code. Each
 * row after the first starts as a copy of the row before it and overwrites what differs, so the
 * order of the blocks matters. The first lookup builds the table, and later ones share it.
 */
#include "dialogs/return_search_table.h"

#include "common/names.h"

namespace dialogs {

namespace {

QStringList split(const char* columns)
{
    // Pieces are taken as they stand, neither trimmed nor dropped when empty, so a space after a
    // comma would become part of a column name.
    return QString::fromUtf8(columns).split(u',');
}

std::vector<ReturnSearchCaller> buildTable()
{
    namespace C = names::return_search;
    namespace W = names::window;
    std::vector<ReturnSearchCaller> t;
    ReturnSearchCaller bulk;
    bulk.code = C::kBulkReturns;
    bulk.window = W::kBulkReturns;
    bulk.windowBuilt = true;
    bulk.caption = QStringLiteral("材料退库登记查询");
    bulk.departmentLabel = QStringLiteral("退库部门");
    bulk.personLabel = QStringLiteral("领料人");
    bulk.materialClass = QStringLiteral("大材");
    bulk.table = QStringLiteral("材料退库表");
    bulk.personColumn = QStringLiteral("提货人姓名");
    bulk.columns = split("编号,日期,工地名称,承包商名称,品名,规格,数量,总量,进度标志,提货人姓名,备注,单位,类别2,库房名称,单价,金额");
    t.push_back(bulk);

    ReturnSearchCaller sundry = bulk;
    sundry.code = C::kSundryReturns;
    sundry.window = W::kSundryReturns;
    sundry.windowBuilt = true;
    sundry.caption = QStringLiteral("零星材料退库查询");
    sundry.departmentLocked = true;
    sundry.materialClass = QStringLiteral("零星材料");
    sundry.table = QStringLiteral("零星材料退库表");
    sundry.personColumn = QStringLiteral("经手人");
    sundry.columns = split("编号,日期,品名,规格,数量,经手人,制单人,进度标志,备注,工地名称,承包商名称,单位,类别2,库房名称,单价,金额");
    t.push_back(sundry);

    ReturnSearchCaller loans = sundry;
    loans.code = C::kBorrowing;
    loans.window = W::kBorrowing;
    loans.windowBuilt = true;
    loans.caption = QStringLiteral("借用物资查询");
    loans.departmentLabel = QStringLiteral("借(领)用部门");
    loans.personLabel = QStringLiteral("借用人");
    loans.departmentLocked = false;
    loans.table = QStringLiteral("借用表");
    loans.columns = split("编号,日期,品名,规格,数量,经手人,制单人,归还标志,备注,工地名称,承包商名称,单位,库房名称,类别");
    t.push_back(loans);

    // Taken over unchanged from the loans row: the caption, the table 借用表, the person label 借用人
    // and the person column 经手人.
    ReturnSearchCaller loanReturns = loans;
    loanReturns.code = C::kBorrowingReturns;
    loanReturns.window = W::kBorrowingReturns;
    loanReturns.departmentLabel = QStringLiteral("归还部门");
    loanReturns.fixedCondition = QStringLiteral("归还标志 = '未还'");
    loanReturns.columns =
        split("编号,日期,品名,规格,数量,经手人,制单人,归还标志,备注,工地名称,承包商名称,归还人,归还日期,单位,库房名称,类别");
    // 数量 must stay in the column list above, since its cell is the one replaced: 10 lent with 4 in
    // 已还数量 gives 6.
    loanReturns.remainderColumn = QStringLiteral("数量");
    loanReturns.lessColumn = QStringLiteral("已还数量");
    t.push_back(loanReturns);
    return t;
}

} // namespace

const std::vector<ReturnSearchCaller>& returnSearchCallers()
{
    // Not changed once built, so row pointers handed out stay valid until the program exits.
    static const std::vector<ReturnSearchCaller> table = buildTable();
    return table;
}

const ReturnSearchCaller* returnSearchCaller(int code)
{
    for (const ReturnSearchCaller& row : returnSearchCallers())
        if (row.code == code)
            return &row;
    return nullptr;
}

} // namespace dialogs
