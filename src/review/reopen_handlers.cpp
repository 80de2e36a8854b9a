/*
 * Describes, queue by queue, how a rejected document is put back into the list of the window that
 * corrects it, and carries that out. A table of specs is built once; a caller finds the spec by
 * queue label, and where one queue is served by two windows, by reading the document's stored
 * rows. reopenStatement turns the spec and the document's number and serial into a parameterised
 * query, and prepareReopen runs it and writes the result through CallerWindow. The columns of each
 * select are therefore tied to the column order of the target list, and a change to one needs the
 * same change in the other.
 */
#include "review/reopen_handlers.h"

#include "common/lookups.h"
#include "common/names.h"
#include "common/number_format.h"
#include "dialogs/caller_window.h"
#include "platform/db/db.h"
#include "platform/prompter.h"
#include "common/read_or.h"

namespace review {

namespace {

using S = ReopenSpec::Serial;

// The two lists hold the same names and differ only in order, which matters because prepareReopen
// shows the controls one after another in list order.
const QStringList kPanelAndToolbar = {QStringLiteral("Picture2"), QStringLiteral("Toolbar2")};
const QStringList kToolbarAndPanel = {QStringLiteral("Toolbar2"), QStringLiteral("Picture2")};

// Names the search controls to be emptied: a run of combos, then both text boxes. searchBoxes(3)
// gives Cmbfind0 to Cmbfind2, while searchBoxes(4, 1) gives Cmbfind1 to Cmbfind4.
QStringList searchBoxes(int combos, int firstCombo = 0)
{
    QStringList names;
    for (int i = firstCombo; i < firstCombo + combos; ++i)
        names << QStringLiteral("Cmbfind%1").arg(i);
    names << QStringLiteral("Txtfind0") << QStringLiteral("Txtfind1");
    return names;
}

// The base of the specs; what it does not set keeps the struct's defaults, such as list MSF and no
// serial. The sql must end with its table name and carry no WHERE, because reopenStatement appends
// the condition and findReopen reads the table name off the end.
ReopenSpec spec(const char* label, const QString& window, const char* sql, QStringList keys, QString notFound)
{
    ReopenSpec s;
    s.label = QString::fromUtf8(label);
    s.window = window;
    s.sql = QString::fromUtf8(sql);
    s.keyColumns = std::move(keys);
    s.notFound = std::move(notFound);
    s.shownControls = kPanelAndToolbar;
    return s;
}

// For records that hang under a contract: the contract number alone does not identify one, so the
// serial is a second key and must be an integer. These lists have no running number, so 合同编号 lands
// in cell 0.
ReopenSpec contractPart(const char* label, const QString& window, const char* sql, int searchCombos)
{
    ReopenSpec s = spec(label, window, sql, {QStringLiteral("合同编号"), QStringLiteral("机器编号")}, kNoRecord);
    s.serial = S::Number;
    s.clearedControls = searchBoxes(searchCombos);
    s.shownControls = kToolbarAndPanel;
    return s;
}

// Txt2 is set to 0 before any row is written, since prepareReopen applies the presets first.
ReopenSpec materialDocument(const char* label, const QString& window, const char* sql)
{
    ReopenSpec s = spec(label, window, sql, {QStringLiteral("编号")}, kNoResult);
    s.presets = {{QStringLiteral("Txt2"), QStringLiteral("0")}};
    s.runningNumber = true;
    return s;
}

// This and cleared take the spec by value and return the changed copy, so they can be nested
// around spec in any order.
ReopenSpec numbered(ReopenSpec s)
{
    s.runningNumber = true;
    return s;
}

ReopenSpec cleared(ReopenSpec s)
{
    s.clearListFirst = true;
    return s;
}

// Each spec must have as many key columns as reopenStatement binds values: one when serial is
// None, two when it is Number or Text. A mismatch would leave a placeholder without a value or a
// value without a placeholder.
std::vector<ReopenSpec> buildSpecs()
{
    namespace W = names::window;
    const QStringList number = {QStringLiteral("编号")};
    const QStringList wageNumber = {QStringLiteral("工资编号")};
    const QStringList contract = {QStringLiteral("合同编号")};

    // The register's list order: its running number, then the 25 columns.
    ReopenSpec mainContract = cleared(numbered(
        spec("总(分)包合同审核未通过", W::kContracts,
             "select 编号,合同名称,工程名称,甲方编号,乙方编号,工程概述,施工地址,开始时间,结束时间,签订日期,备注,质保金,"
             "付款限额,审核状态,审核意见,审核日期,审核人,结算标志,制单人,审核状态2,审核意见2,审核日期2,审核人2,状态,级别 "
             "from 合同表",
             number, {})));
    // Replaces the default pair, so the toolbar is not among the controls shown for this window.
    mainContract.shownControls = {QStringLiteral("Picture2")};
    mainContract.keepFirstCentreRow = true;

    ReopenSpec payment = cleared(numbered(spec("总(分)包合同付款审核未通过", W::kContractPayments, "select * from 合同付款表",
                                               {QStringLiteral("合同编号"), QStringLiteral("机器编号")}, kNoRecord)));
    // As Text the serial is bound as it stands after trimming, so one that is not a number still
    // gives a query. With select * the cells follow the table's own column order, and a column
    // added to the table would shift the list.
    payment.serial = S::Text;

    // The settlement query's list, its columns in the list's order; a pick
    // opens the settlement window with it.
    ReopenSpec supplierSettlement = numbered(spec(
        "供应商(无合同)结算审核未通过", W::kSettlementQuery,
        "select 编号,工地名称,姓名,入库未付款金额,已付款金额,结算金额,付款方式,银行,银行帐号,备注,结算日期,付款标志,开始日期,"
        "结束日期,合同编号,经办人,审核状态,审核人,审核日期,审核意见,审核状态2,审核人2,审核日期2,审核意见2,状态,级别 "
        "from 供应商结算表",
        number, {}));
    // With no controls to show, prepareReopen only fills the list. The caller code reaches the
    // window through the builder, before the list is filled.
    supplierSettlement.shownControls = {};
    supplierSettlement.callerCode = names::settle_query_mode::kReviewCentre;
    // The same list; a pick opens the contract settlement window with it.
    ReopenSpec contractSettlementOfSupplies = supplierSettlement;
    // Being a copy, this spec keeps the sql, key and window of the one above; label and caller
    // code alone tell the two queues apart.
    contractSettlementOfSupplies.label = QStringLiteral("供销(采购)合同结算审核未通过");
    contractSettlementOfSupplies.callerCode = names::settle_query_mode::kContractReviewCentre;

    // In the payment window's list order: its running number, then 25 columns.
    ReopenSpec purchasePayment = numbered(spec(
        "供销(采购)合同付款审核未通过", W::kPurchaseContractPayments,
        "select 工资编号,姓名,合同编号,工地名称,付款类别,结算编号,类别,支取金额,大写,银行,银行帐号,票据号码,备注,经办人,日期,"
        "审核状态,审核人,审核日期,审核意见,审核状态2,审核人2,审核日期2,审核意见2,状态,级别 from 供应商帐目明细",
        wageNumber, kNoRecord));
    // The combos start at 1 here, so Cmbfind0 keeps its content.
    purchasePayment.clearedControls = searchBoxes(4, 1);

    ReopenSpec otherExpense = numbered(spec(
        "其它支出审核未通过", W::kOtherExpenses,
        "select 编号,日期,费用,事由,工地名称,项目,付款方式,银行,银行帐号,经办人,制单人,审核状态 ,审核人,审核日期,审核意见,"
        "审核状态2,审核人2,审核日期2,审核意见2,状态,级别 from 其它支出表",
        number, kNoResult));
    // This window's list has another control name than the default MSF; clearing and filling both
    // go by this field.
    otherExpense.list = QStringLiteral("MSH");
    ReopenSpec receipt = numbered(spec(
        "收款审核未通过", W::kReceipts,
        "select 编号,日期,金额,备注,工地名称,项目,收款方式,银行,银行帐号,经办人,制单人,审核状态,审核人,审核日期,审核意见,"
        "审核状态2,审核人2,审核日期2,审核意见2,状态,级别 from 入帐表",
        number, kNoResult));
    receipt.list = QStringLiteral("MSH");
    receipt.shownControls = {QStringLiteral("Pic11"), QStringLiteral("Toolbar2")};
    // A batch sheet, of one line or many: the batch window's list, one row per sheet.
    ReopenSpec wageSheet = numbered(spec(
        "员工工资审核未通过", W::kBatchWageSheets,
        "select distinct 工资编号,工地名称,日期,应付年份,应付月份,付款方式,银行,银行帐号,经办人,审核状态,审核人,审核日期,"
        "审核意见,审核状态2,审核人2,审核日期2,审核意见2,状态,级别 from 工资表",
        wageNumber, kNoResult));
    // This spec and the next share one label. The condition lets findReopen choose this one for
    // batch sheets and pass on to the single-slip window for the rest.
    wageSheet.rowCondition = common::kBatchWageSheetRow;
    // The register's 30 list columns and the row's 行ID, which it opens a row by.
    ReopenSpec wage = numbered(spec(
        "员工工资审核未通过", W::kWageSheets,
        "select 工资编号,日期,姓名,类别,付款方式,支取金额,备注,大写,银行,银行帐号,票据号码,工地名称,应付年份,应付月份,"
        "借款归还,基本工资,奖金,扣款,天数,经办人,审核状态,审核人,审核日期,审核意见,审核状态2,审核人2,审核日期2,审核意见2,"
        "状态,级别,行ID from 工资表",
        wageNumber, kNoResult));
    wage.list = QStringLiteral("MSH");
    ReopenSpec wageSettlement = numbered(spec(
        "员工工资结算审核未通过", W::kWageSettlements,
        "select 编号,工地名称,部门,姓名,基本工资,欠款金额,出勤天数,应付金额,已付金额,结算扣款,结算奖励,结算金额,大写,"
        "付款方式,银行,银行帐号,票据号码,备注,结算日期,经办人,审核状态,审核人,审核日期,审核意见,审核状态2,审核人2,"
        "审核日期2,审核意见2,状态,级别 from 员工工资结算表",
        number, kNoResult));
    wageSettlement.list = QStringLiteral("MSH");

    // For the shared wage label the order counts: wageSheet must stand before wage, because wage
    // has no condition and would match every document of the queue if it were met first.
    return {
        mainContract,
        contractPart("总(分)包合同变更审核未通过", W::kContractChanges,
                     "select 合同编号,机器编号,变更性质,变更内容,数量,单位,单价,金额,备注,项目经理,登记日期,工地名称,审核状态,"
                     "审核人,审核日期 ,审核意见,状态 from 合同变更表",
                     4),
        // The claim list carries 项目经理 before 登记日期 and 备注.
        contractPart("总(分)包合同索赔审核未通过", W::kContractClaims,
                     "select 合同编号,机器编号,项目名称,计量单位,成本单价,数量,金额,项目经理,登记日期,备注,工地名称,审核状态,"
                     "审核人,审核日期,审核意见 from 合同索赔表",
                     4),
        contractPart("总(分)包合同奖励审核未通过", W::kContractRewards,
                     "select 合同编号,机器编号,金额,奖励原因,备注,项目经理,登记日期,工地名称,审核状态,审核人,审核日期,审核意见 "
                     "from 合同奖励表",
                     3),
        payment,
        cleared(spec("总(分)包合同结算审核未通过", W::kContractSettlements,
                     "select 合同编号,工地名称,姓名,合同金额,合同变更增项金额,合同变更减项金额,合同索赔金额,合同奖励金额,"
                     "合同付款金额,质保金,合同结算金额,大写,结算状态,付款状态,银行,银行帐号,备注,制单人,结算日期,审核状态,审核人,"
                     "审核日期,审核意见,审核状态2,审核人2,审核日期2,审核意见2,状态,级别 from 合同结算表",
                     contract, kNoRecord)),
        // The register's list order: its running number, then the 30 columns.
        cleared(numbered(spec("供销(采购)合同审核未通过", W::kPurchaseContracts,
                              "select 编号,日期,工地名称,甲方,甲方地址,甲方邮编,甲方电话,甲方法人,甲方法人职务,乙方,"
                              "乙方地址,乙方邮编,乙方电话,乙方法人,乙方法人职务,付款限额,合同金额,备注,制单人,审核状态,"
                              "审核意见,审核日期,审核人,结算标志,审核状态2,审核意见2,审核日期2,审核人2,状态,级别 "
                              "from 供销合同表",
                              number, kNoResult))),
        // In the payment window's 25-column list order.
        numbered(spec("供应商(无合同)付款审核未通过", W::kSupplierPayments,
                      "select 工资编号,姓名,工地名称,付款类别,结算编号,类别,支取金额,大写,银行,银行帐号,票据号码,备注,经办人,日期,"
                      "审核状态,审核人,审核日期,审核意见,审核状态2,审核人2,审核日期2,审核意见2,状态,级别 from 供应商帐目明细",
                      wageNumber, kNoRecord)),
        supplierSettlement,
        purchasePayment,
        contractSettlementOfSupplies,
        numbered(spec("材料预算审核未通过", W::kBudgets,
             "select distinct(编号), 预算名称,日期,工地名称,备注,预算人 from 材料预算表", number, kNoResult)),
        numbered(spec("采购计划审核未通过", W::kPurchasePlans,
             "select distinct(编号), 计划名称,日期,工地名称,物资类别,备注,计划人 from 采购计划表", number, kNoResult)),
        // In the register's list order: 备注 follows 制单人 there.
        materialDocument("大材入库审核未通过", W::kBulkReceipts,
                         "select distinct(编号), 姓名,日期,付款标志,工地名称,采购人,制单人,备注,计划编号,付款方式,银行,银行帐号 ,"
                         "合同编号,结算标志,原始单号 from 材料入库表"),
        // In the receipt window's list order.
        materialDocument("零星材料入库审核未通过", W::kSundryReceipts,
                         "select distinct(编号), 工地名称,姓名,日期,发票号码,付款标志,经手人,制单人,备注,计划编号,付款方式,银行,"
                         "银行帐号,合同编号,结算标志 from 零星材料入库表"),
        // Both in their window's list order.
        materialDocument("大材直进直出审核未通过", W::kBulkDirectDeliveries,
                         "select distinct(编号), 姓名,日期,付款标志,工地名称,采购人,制单人,备注,计划编号,付款方式,银行,银行帐号,"
                         "施工单位,领料人,进度标志,合同编号,结算标志,原始单号 from 大材直进直出表"),
        materialDocument("零星材料直进直出审核未通过", W::kSundryDirectDeliveries,
                         "select distinct(编号), 工地名称,姓名,日期,发票号码,付款标志,经手人,制单人,备注,计划编号,付款方式,银行,"
                         "银行帐号,施工单位,领料人,进度标志,合同编号,结算标志 from 零星材料直进直出表"),
        otherExpense,
        receipt,
        wageSheet,
        wage,
        wageSettlement,
        // Both in their register's list order.
        numbered(spec("借款审核未通过", W::kLoans,
                      "select 编号,日期,借款类别,部门,借款人,借款金额,大写,借款方式,经办人,工地名称,备注,银行,银行帐号,"
                      "审核状态,审核人,审核日期,审核意见,审核状态2,审核人2,审核日期2,审核意见2,状态,级别 from 借款表",
                      number, kNoRecord)),
        numbered(spec("还款审核未通过", W::kRepayments,
                      "select 编号,日期,还款类别,部门,还款人,还款金额,大写,还款方式,经办人,工地名称,备注,银行,银行帐号,"
                      "审核状态,审核人,审核日期,审核意见,审核状态2,审核人2,审核日期2,审核意见2,状态,级别 from 还款表",
                      number, kNoRecord)),
    };
}

} // namespace

// Built on the first call and not changed afterwards, so the pointers findReopen returns stay
// valid while the program runs. The first call must come after static initialisation, as the specs
// copy string constants that are set up then.
const std::vector<ReopenSpec>& reopenSpecs()
{
    static const std::vector<ReopenSpec> specs = buildSpecs();
    return specs;
}

// Answers whether a label belongs to a queue that is reopened at all. For the label served by two
// windows it gives the first spec without looking at the document, so it does not settle which
// window to open.
const ReopenSpec* findReopen(const QString& label)
{
    for (const ReopenSpec& s : reopenSpecs())
        if (s.label == label)
            return &s;
    return nullptr;
}

// Walks the specs in table order. For a wage document the batch spec is tried first: with a count
// of 3 matching rows it is returned, with 0 the loop goes on to the register's spec, which is
// taken without a read.
const ReopenSpec* findReopen(const QString& label, platform::Db& db, const QString& number)
{
    for (const ReopenSpec& s : reopenSpecs()) {
        if (s.label != label)
            continue;
        if (s.rowCondition.isEmpty())
            return &s;
        // Takes what follows the last " from ", so "select ... from 工资表" gives 工资表. The match is
        // case-sensitive and needs the spaces, which the sql of a spec with a row condition has to
        // respect.
        const QString table = platform::trimmedText(s.sql.section(QStringLiteral(" from "), -1));
        // A failed read counts as 0 rows, so the search moves on to a later spec with the same
        // label instead of stopping.
        const int rows = common::readOr(
            [&] {
                // Table and column names cannot be bound as parameters, so they pass through
                // checkedIdentifier, while the number is bound. The row condition goes into the
                // text as it is and must therefore stay a constant of the program.
                return db.scalar(QStringLiteral("SELECT COUNT(*) FROM %1 WHERE %2 = ? AND %3")
                                     .arg(platform::Db::checkedIdentifier(table),
                                          platform::Db::checkedIdentifier(s.keyColumns.value(0)), s.rowCondition),
                                 {platform::trimmedText(number)})
                    .toInt();
            },
            0);
        if (rows > 0)
            return &s;
    }
    return nullptr;
}

std::optional<ReopenStatement> reopenStatement(const ReopenSpec& spec, const QString& number, const QString& serial)
{
    // The values are added in the order of keyColumns, number first and serial second, because the
    // placeholders are matched by position.
    QVariantList key = {platform::trimmedText(number)};
    if (spec.serial == ReopenSpec::Serial::Number) {
        bool usable = false;
        // " 12 " is trimmed and bound as the integer 12; an empty serial, "A3" or a value too
        // large for an int yields no statement.
        const int value = platform::trimmedText(serial).toInt(&usable);
        if (!usable)
            return std::nullopt;
        key << value;
    } else if (spec.serial == ReopenSpec::Serial::Text) {
        key << platform::trimmedText(serial);
    }
    QStringList conditions;
    // For a contract change the condition amounts to 合同编号 = ? AND 机器编号 = ?. Sorting by position 1
    // suits every spec, since it needs no column name and also works with select *.
    for (const QString& column : spec.keyColumns)
        conditions << platform::Db::checkedIdentifier(column) + QStringLiteral(" = ?");
    return ReopenStatement{spec.sql + QStringLiteral(" WHERE ") + conditions.join(QStringLiteral(" AND ")) +
                               QStringLiteral(" ORDER BY 1"),
                           key};
}

// The order of steps is fixed: presets, clearing, reading, message, rows, emptied search boxes,
// shown controls. The search boxes are emptied even when nothing was found, so the window does not
// keep conditions that have nothing to do with its list.
void prepareReopen(const ReopenSpec& spec, const QString& number, const QString& serial, platform::Db& db,
                   platform::Prompter& prompter, dialogs::CallerWindow& window)
{
    for (const auto& preset : spec.presets)
        window.setText(preset.first, preset.second);
    // Without this flag the rows are appended to whatever the list already holds.
    if (spec.clearListFirst)
        window.clearGrid(spec.list);

    platform::Rows rows;
    // No statement, because of an unusable serial, leaves rows empty and so ends in the same
    // message as a document that was not found.
    if (const std::optional<ReopenStatement> statement = reopenStatement(spec, number, serial)) {
        // Unread is treated as not found: no half-filled list.
        rows = common::readOr([&] { return db.query(statement->sql, statement->params); }, platform::Rows());
    }
    // Kinds with an empty notFound text, such as the main contract, open with an empty list and no
    // message.
    if (rows.isEmpty() && !spec.notFound.isEmpty())
        prompter.tell(spec.notFound);
    for (int i = 0; i < rows.size(); ++i) {
        QStringList cells;
        // The running number moves the selected columns one cell to the right: in the first row of
        // a loan, cell 0 is 1 and cell 1 is 编号. A spec with the wrong flag would put every value
        // under its neighbour's heading.
        if (spec.runningNumber)
            cells << QString::number(i + 1);
        for (int c = 0; c < rows.columnCount(); ++c)
            cells << common::fieldText(rows.at(i, c));
        window.appendGridRow(spec.list, cells);
    }
    for (const QString& control : spec.clearedControls)
        window.setText(control, QString());
    for (const QString& control : spec.shownControls)
        window.showControl(control);
}

} // namespace review
