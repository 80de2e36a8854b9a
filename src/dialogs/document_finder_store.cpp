/*
 * Describes each document search as data and turns that data into SQL. A FinderCode names the
 * table, the listed columns, the column behind each field and the look of the dialog;
 * finderCondition combines it with the field texts into a WHERE clause or a refusal, and the store
 * runs the query and formats the rows. The remaining store methods supply the choices of the
 * boxes. User input is bound as parameters, while table and column names from the codes pass
 * through checkedIdentifier. Fragments start with a blank, because they are appended directly
 * after WHERE or AND.
 */
#include "dialogs/document_finder_store.h"

#include "common/names.h"
#include "common/number_format.h"
#include "common/text_checks.h"
#include "platform/db/db.h"

#include <algorithm>

namespace dialogs {

namespace {

namespace W = names::window;
namespace F = names::finder;

// The literals are decoded as UTF-8, so this file has to stay in that encoding for the names to
// match those in the database.
QStringList texts(std::initializer_list<const char*> list)
{
    QStringList out;
    for (const char* text : list)
        out << QString::fromUtf8(text);
    return out;
}

// The order of a column list is the order of the cells in a result row. The callback reads the
// cells by position, so inserting a column in the middle shifts those behind it. These lists are
// globals of this file and must be initialised before finderCodes() is first called, which rules
// out a call from another file's global initialiser.
const QStringList kBulkReceiptColumns = texts({"编号", "姓名", "日期", "付款标志", "工地名称", "采购人", "制单人", "备注",
                                               "计划编号", "付款方式", "银行", "银行帐号", "合同编号", "结算标志",
                                               "原始单号"});
// Not the bulk list with other names: 姓名 is the second column there and the third here, so the two
// kinds of receipt cannot share code that addresses cells by number.
const QStringList kSundryReceiptColumns = texts({"编号", "工地名称", "姓名", "日期", "发票号码", "付款标志", "经手人",
                                                 "制单人", "备注", "计划编号", "付款方式", "银行", "银行帐号",
                                                 "合同编号", "结算标志"});
const QStringList kBulkDirectColumns = texts({"编号", "姓名", "日期", "付款标志", "工地名称", "采购人", "制单人", "备注",
                                              "计划编号", "付款方式", "银行", "银行帐号", "施工单位", "领料人",
                                              "进度标志", "合同编号", "结算标志", "原始单号"});
const QStringList kSundryDirectColumns = texts({"编号", "工地名称", "姓名", "日期", "发票号码", "付款标志", "经手人",
                                                "制单人", "备注", "计划编号", "付款方式", "银行", "银行帐号",
                                                "施工单位", "领料人", "进度标志", "合同编号", "结算标志"});
const QStringList kPlanColumns = texts({"编号", "工地名称", "计划名称", "物资类别", "日期", "计划人", "备注"});
const QStringList kContractColumns =
    texts({"编号", "日期", "工地名称", "甲方", "甲方地址", "甲方邮编", "甲方电话", "甲方法人", "甲方法人职务", "乙方",
           "乙方地址", "乙方邮编", "乙方电话", "乙方法人", "乙方法人职务", "付款限额", "合同金额", "备注", "制单人",
           "审核状态", "审核意见", "审核日期", "审核人", "结算标志", "审核状态2", "审核意见2", "审核日期2", "审核人2",
           "状态", "级别"});

// LIKE patterns for the supplier's 类别, a text of five characters with one position per kind. An
// underscore stands for exactly one character, so "10010" matches the first and the third pattern
// but not the second: a supplier can belong to several kinds.
const QString kBulkSuppliers = QStringLiteral("1____");
const QString kSundrySuppliers = QStringLiteral("_1___");
const QString kRentalSuppliers = QStringLiteral("___1_");

// Receipts and direct deliveries: supplier, buyer, plan and contract.
FinderCode receipts(int code, const QString& window, const QString& table, const QStringList& columns,
                    const QString& buyer, const QString& suppliers)
{
    FinderCode c;
    c.code = code;
    c.window = window;
    c.table = table;
    c.listColumns = columns;
    c.secondColumn = QStringLiteral("姓名");
    c.thirdColumn = QStringLiteral("付款标志");
    c.fourthColumn = buyer;
    // Has to go together with planRows below. This flag makes finderCondition use the plan and
    // contract fields, and the other makes their rows visible; with one of them alone the user
    // would fill in fields that have no effect or would not see fields that do.
    c.planAndContract = true;
    c.lists.supplierKind = suppliers;
    c.presentation.planRows = true;
    return c;
}

// approvedOnly limits the rows a search returns, while approvedNumbers limits the numbers offered
// in the first box. The second is set for all plan codes, so with approvedOnly false a search can
// still list a plan whose number is not offered.
FinderCode plans(int code, const QString& window, const QString& caption, bool approvedOnly)
{
    FinderCode c;
    c.code = code;
    c.window = window;
    c.table = QStringLiteral("采购计划表");
    c.listColumns = kPlanColumns;
    c.secondColumn = QStringLiteral("计划名称");
    c.thirdColumn = QStringLiteral("物资类别");
    c.makerColumn = QStringLiteral("计划人");
    c.approvedPlansOnly = approvedOnly;
    c.lists.approvedNumbers = true;
    c.lists.secondInScope = QStringLiteral("计划名称");
    c.lists.thirdItems = texts({"零星材料", "大材"});
    c.presentation.caption = caption;
    c.presentation.labels = {{0, QStringLiteral("计划编号")}, {1, QStringLiteral("计划名称")},
                             {2, QStringLiteral("材料类别")}};
    return c;
}

// The one code that is scoped by store. Its table is filtered by 库房名称, and the box that otherwise
// holds the site holds the person who counted, which explains the label for Lab7 and the typed
// entry.
FinderCode stocktakes()
{
    FinderCode c;
    c.code = F::kStocktakes;
    c.window = W::kStocktake;
    c.table = QStringLiteral("盘点表");
    c.listColumns = texts({"编号", "类别", "日期", "盘点人", "备注", "制单人", "库房名称"});
    c.secondColumn = QStringLiteral("类别");
    // This value changes the meaning of the site field in finderCondition, adds the store filter
    // there and selects the same filter in scopeOf.
    c.scope = FinderScope::Stores;
    c.lists.secondItems = texts({"零星材料", "大材", "租赁材料"});
    c.lists.thirdItems = {};
    c.lists.counters = true;
    c.presentation.labels = {{0, QStringLiteral("盘点编号")}, {1, QStringLiteral("材料类别")},
                             {7, QStringLiteral("盘点人")}};
    c.presentation.siteTyped = true;
    // These are box numbers: Cmb3 and Cmb4, which stand beside Lab2 and Lab3.
    c.presentation.disabledFields = {3, 4};
    return c;
}

// The two issue tables differ in the column for the person who collects the goods, so picker is
// used twice: as a listed column and as the column behind the fourth field.
FinderCode issues(int code, const QString& window, const QString& table, const QString& picker)
{
    FinderCode c;
    c.code = code;
    c.window = window;
    c.table = table;
    c.listColumns = QStringList{QStringLiteral("编号"), QStringLiteral("工地名称"), QStringLiteral("承包商名称"),
                                QStringLiteral("日期"), picker, QStringLiteral("制单人"), QStringLiteral("备注"),
                                QStringLiteral("进度标志")};
    c.secondColumn = QStringLiteral("承包商名称");
    c.thirdColumn = QStringLiteral("进度标志");
    c.fourthColumn = picker;
    // Makes the dialog leave boxes 1, 3 and 4 empty at first and read their lists for the chosen
    // site when the user enters them.
    c.lists.issueCascade = true;
    c.lists.thirdItems = {};
    c.presentation.labels = {{1, QStringLiteral("领料部门")}, {2, QStringLiteral("进度标志")},
                             {3, QStringLiteral("领料人")}};
    return c;
}

FinderCode rentedMaterials()
{
    FinderCode c;
    c.code = F::kRentedMaterials;
    c.window = W::kRentedMaterials;
    c.table = QStringLiteral("租赁明细表");
    c.listColumns = texts({"编号", "工地名称", "姓名", "业务类型", "日期", "经办人", "制单人", "备注", "结算标志"});
    c.secondColumn = QStringLiteral("姓名");
    c.thirdColumn = QStringLiteral("业务类型");
    c.fourthColumn = QStringLiteral("经办人");
    c.lists.supplierKind = kRentalSuppliers;
    // These texts are compared with 业务类型 as they stand, so they must equal the stored values
    // exactly.
    c.lists.thirdItems = texts({"租", "还"});
    c.presentation.labels = {{2, QStringLiteral("业务类型")}};
    return c;
}

FinderCode machineryRental()
{
    FinderCode c;
    c.code = F::kMachineryRental;
    c.window = W::kMachineryRental;
    c.table = QStringLiteral("设备租赁表");
    // The column is 银行账号 here and 银行帐号 in the receipt tables. The names go into the SELECT
    // unchanged, so the two spellings must not be made uniform without changing the tables.
    c.listColumns = texts({"编号", "工地名称", "日期", "供应商名称", "付款标志", "付款方式", "银行", "银行账号",
                           "经办人", "制单人", "备注", "结算标志"});
    c.secondColumn = QStringLiteral("供应商名称");
    c.thirdColumn = QStringLiteral("付款标志");
    c.fourthColumn = QStringLiteral("经办人");
    c.lists.supplierKind = kRentalSuppliers;
    return c;
}

FinderCode budgets()
{
    FinderCode c;
    c.code = F::kBudgets;
    c.window = W::kBudgets;
    c.table = QStringLiteral("材料预算表");
    c.listColumns = texts({"编号", "工地名称", "预算名称", "日期", "预算人", "备注"});
    c.secondColumn = QStringLiteral("预算名称");
    c.makerColumn = QStringLiteral("预算人");
    // Budget names have no master list, so the box offers the distinct names found in the budget
    // table itself, within the user's sites.
    c.lists.secondInScope = QStringLiteral("预算名称");
    c.presentation.caption = QStringLiteral("预算查询");
    c.presentation.labels = {{0, QStringLiteral("预算编号")}, {1, QStringLiteral("预算名称")},
                             {4, QStringLiteral("预算人")}};
    c.presentation.hiddenLabels = {2, 3};
    c.presentation.disabledFields = {3};
    return c;
}

FinderCode purchaseContracts()
{
    FinderCode c;
    c.code = F::kPurchaseContracts;
    c.window = W::kPurchaseContracts;
    c.table = QStringLiteral("供销合同表");
    c.listColumns = kContractColumns;
    c.onePerNumber = false;   // one row per contract already (UNIQUE 编号)
    c.secondColumn = QStringLiteral("乙方");
    c.thirdColumn = QStringLiteral("结算标志");
    // The column holds a number while the box shows a word, so the word is translated: 已结算
    // searches for 1 and 未结算 for 0. The words have to agree with thirdItems below, otherwise a
    // choice from the list adds no condition.
    c.thirdChoices = {{QStringLiteral("已结算"), 1}, {QStringLiteral("未结算"), 0}};
    c.fourthColumn = QStringLiteral("审核状态");
    // In these columns a null or blank value is listed as 0 instead of an empty cell; see
    // cellText.
    c.numericColumns = texts({"状态", "级别"});
    // Matches a 类别 of any content, so suppliers of all kinds are offered except those where it is
    // null.
    c.lists.supplierKind = QStringLiteral("%");
    c.lists.thirdItems = texts({"已结算", "未结算"});
    // Replaces the employee names that the dialog would put into the fourth box if this list were
    // empty.
    c.lists.fourthItems = texts({"通过", "未通过"});
    c.presentation.caption = QStringLiteral("供销合同查询");
    c.presentation.labels = {{0, QStringLiteral("合同编号")}, {1, QStringLiteral("供应商名称")},
                             {2, QStringLiteral("结算状态")}, {3, QStringLiteral("审核状态")},
                             {4, QStringLiteral("制单人")}};
    return c;
}

// A window gets its search by an entry here. Codes must be unique, since finderCode returns the
// first match.
std::vector<FinderCode> buildCodes()
{
    return {
        receipts(F::kBulkReceipts, W::kBulkReceipts, QStringLiteral("材料入库表"), kBulkReceiptColumns,
                 QStringLiteral("采购人"), kBulkSuppliers),
        receipts(F::kSundryReceipts, W::kSundryReceipts, QStringLiteral("零星材料入库表"), kSundryReceiptColumns,
                 QStringLiteral("经手人"), kSundrySuppliers),
        plans(F::kPurchasePlans, W::kPurchasePlans, QStringLiteral("采购计划查询"), false),
        plans(F::kPlanExecutionQuery, W::kPlanExecutionQuery, QStringLiteral("采购计划执行情况查询"), true),
        plans(F::kPlanQuery, W::kPlanQuery, QStringLiteral("采购计划执行情况查询"), true),
        stocktakes(),
        receipts(F::kBulkDirectDeliveries, W::kBulkDirectDeliveries, QStringLiteral("大材直进直出表"),
                 kBulkDirectColumns, QStringLiteral("采购人"), kBulkSuppliers),
        receipts(F::kSundryDirectDeliveries, W::kSundryDirectDeliveries, QStringLiteral("零星材料直进直出表"),
                 kSundryDirectColumns, QStringLiteral("经手人"), kSundrySuppliers),
        issues(F::kBulkIssues, W::kBulkIssues, QStringLiteral("材料出库表"), QStringLiteral("提货人姓名")),
        issues(F::kSundryIssues, W::kSundryIssues, QStringLiteral("零星材料出库表"), QStringLiteral("经手人")),
        rentedMaterials(),
        machineryRental(),
        budgets(),
        purchaseContracts(),
    };
}

// Names of tables and columns cannot be bound as parameters and have to be written into the SQL
// text, so they are checked here first.
QString id(const QString& name)
{
    return platform::Db::checkedIdentifier(name);
}

// One "column = ?" of the condition, when the field is filled and its code
// names a column. A field of blanks is filled and compares with ''.
struct ConditionText {
    // Grows in step with params: each add appends its placeholders and their values together,
    // which keeps the question marks and the values in the same order.
    QStringList parts;
    QVariantList params;

    void add(const QString& column, const QString& text)
    {
        if (column.isEmpty() || text.isEmpty())
            return;
        parts << QStringLiteral(" %1 = ?").arg(id(column));
        // Trimmed only now, after the test for empty. "  A12 " is searched as "A12", and a single
        // blank becomes an empty text that is still compared.
        params << text.trimmed();
    }
    // Unlike the overload above, this one adds its part unconditionally, so the caller decides
    // whether the fragment applies.
    void add(const common::SqlFragment& fragment)
    {
        parts << fragment.sql;
        params << fragment.params;
    }
};

QString dateMessage(const QString& caption)
{
    return caption + QStringLiteral("格式输入不正确，正确格式\n应为( ####-##-##)。");
}

// A typed date, or the refusal naming its field.
std::variant<QDate, common::Refusal> typedDate(const QString& text, const QString& caption, const QString& field)
{
    const std::optional<QDate> day = common::recognisedDate(text.trimmed());
    if (!day)
        return common::Refusal(dateMessage(caption), field);
    if (auto problem = common::dateProblem(*day, caption, field))
        return *problem;
    return *day;
}

// A plan qualifies as soon as one of its rows in 采购计划审核表 has 状态 = 1. The number is part of the
// text, so no parameter has to be added where the fragment is used.
const QString kApprovedPlans = QStringLiteral(" 编号 IN (SELECT 计划编号 FROM 采购计划审核表 WHERE 状态 = 1)");

// The numeric flag matters just for null or blank values: a contract whose 级别 is null is listed
// with "0". Other values are formatted alike in both cases.
QString cellText(const QVariant& value, bool numeric)
{
    if (numeric)
        return value.isNull() || value.toString().trimmed().isEmpty() ? QStringLiteral("0")
                                                                        : common::fieldText(value);
    return common::fieldText(value);
}

} // namespace

const std::vector<FinderCode>& finderCodes()
{
    static const std::vector<FinderCode> codes = buildCodes();
    return codes;
}

// The pointer leads into the static table and stays valid for the rest of the run, so the dialog
// can keep it in a member. It is null for a code without an entry.
const FinderCode* finderCode(int code)
{
    const auto& codes = finderCodes();
    const auto found = std::find_if(codes.begin(), codes.end(), [code](const FinderCode& c) { return c.code == code; });
    return found == codes.end() ? nullptr : &*found;
}

// Collects one part per filled field and joins them with AND. A stocktake search with nothing but
// the two dates gives " WHERE 日期 >= ? AND 日期 < ? AND 库房名称 IN (...)", with the values in that
// order. The start date is checked before the end date, so if both are wrong the refusal names the
// start.
std::variant<common::SqlFragment, common::Refusal> finderCondition(const FinderCode& code, const FinderFields& fields,
                                                                   const common::Session& session)
{
    ConditionText c;
    c.add(QStringLiteral("编号"), fields.number);
    c.add(code.secondColumn, fields.second);
    // Three cases for one field: the counter's name for a store code, the user's site scope when
    // no site is given, or the one site that was given.
    if (code.scope == FinderScope::Stores)
        c.add(QStringLiteral("盘点人"), fields.site);
    else if (fields.site.isEmpty())
        c.add(session.siteScope());
    else
        c.add(QStringLiteral("工地名称"), fields.site);
    // Without choices the text is compared with the column directly. With choices the number
    // belonging to the text is compared, and a text that is none of them adds nothing.
    if (code.thirdChoices.isEmpty()) {
        c.add(code.thirdColumn, fields.third);
    } else {
        for (const auto& [text, value] : code.thirdChoices)
            if (fields.third.trimmed() == text)
                c.add({QStringLiteral(" %1 = ?").arg(id(code.thirdColumn)), {value}});
    }
    c.add(code.fourthColumn, fields.fourth);
    c.add(code.makerColumn, fields.maker);
    if (!fields.start.isEmpty()) {
        const auto start = typedDate(fields.start, QStringLiteral("开始日期"), QStringLiteral("start"));
        if (const auto* refusal = std::get_if<common::Refusal>(&start))
            return *refusal;
        c.add({QStringLiteral(" 日期 >= ?"), {std::get<QDate>(start)}});
    }
    // An end of 2024-05-31 becomes 日期 < 2024-06-01, so a document stamped 15:00 on the 31st is
    // still found. A start later than the end is not refused; the two parts then match no row.
    if (!fields.end.isEmpty()) {
        const auto end = typedDate(fields.end, QStringLiteral("结束日期"), QStringLiteral("end"));
        if (const auto* refusal = std::get_if<common::Refusal>(&end))
            return *refusal;
        // The whole end day counts, whatever time a backend keeps with it.
        c.add({QStringLiteral(" 日期 < ?"), {std::get<QDate>(end).addDays(1)}});
    }
    // Codes without these columns ignore both fields, whatever text they contain.
    if (code.planAndContract) {
        c.add(QStringLiteral("计划编号"), fields.plan);
        c.add(QStringLiteral("合同编号"), fields.contract);
    }
    // Just a store code can be refused here, because for a site code the site or the site scope
    // has already added a part. The test has to come before the store filter is appended, as the
    // list would not be empty after that.
    if (c.parts.isEmpty())
        return common::Refusal(DocumentFinderStore::kChooseCondition, QStringLiteral("number"));
    if (code.scope == FinderScope::Stores) {
        const common::SqlFragment stores = session.storeScope();
        c.add({QStringLiteral(" 库房名称 IN (SELECT 名称 FROM 库房信息表 WHERE") + stores.sql + u')', stores.params});
    }
    if (code.approvedPlansOnly)
        c.add({kApprovedPlans, {}});
    return common::SqlFragment{QStringLiteral(" WHERE") + c.parts.join(QStringLiteral(" AND")), c.params};
}

DocumentFinderStore::DocumentFinderStore(platform::Db& db, const common::Session& session)
    : db_(db), session_(session)
{
}

// Returns either all rows or a refusal, so the caller cannot receive a partial list. A failed
// query is not handled here; the dialog runs this call inside tryDb.
std::variant<std::vector<QStringList>, common::Refusal> DocumentFinderStore::find(const FinderCode& code,
                                                                                 const FinderFields& fields)
{
    const auto condition = finderCondition(code, fields, session_);
    if (const auto* refusal = std::get_if<common::Refusal>(&condition))
        return *refusal;
    const common::SqlFragment& where = std::get<common::SqlFragment>(condition);
    QStringList columns;
    for (const QString& column : code.listColumns)
        columns << id(column);
    const QString table = id(code.table);
    // A flat document repeats its header on every line: its first matching
    // line stands for it, so a document whose lines differ is still listed once.
    const QString sql = code.onePerNumber
        ? QStringLiteral("SELECT %1 FROM %2 WHERE 行ID IN (SELECT MIN(行ID) FROM %2%3 GROUP BY 编号) ORDER BY 日期, 编号")
              .arg(columns.join(u','), table, where.sql)
        : QStringLiteral("SELECT %1 FROM %2%3 ORDER BY 日期, 编号").arg(columns.join(u','), table, where.sql);
    const platform::Rows rows = db_.query(sql, where.params);
    std::vector<QStringList> out;
    out.reserve(size_t(rows.size()));
    for (int r = 0; r < rows.size(); ++r) {
        // The first cell is a running number that starts at 1, so the value of listColumns[k] is
        // found in cell k + 1.
        QStringList cells{QString::number(r + 1)};
        for (int k = 0; k < code.listColumns.size(); ++k)
            cells << cellText(rows.at(r, k), code.numericColumns.contains(code.listColumns.at(k)));
        out.push_back(cells);
    }
    return out;
}

// The limit for the offered values. The store filter repeats the one in finderCondition; if they
// drift apart, the boxes offer documents that the search does not find.
common::SqlFragment DocumentFinderStore::scopeOf(const FinderCode& code) const
{
    if (code.scope == FinderScope::Stores) {
        const common::SqlFragment stores = session_.storeScope();
        return {QStringLiteral(" 库房名称 IN (SELECT 名称 FROM 库房信息表 WHERE") + stores.sql + u')', stores.params};
    }
    return session_.siteScope();
}

QStringList DocumentFinderStore::numbers(const FinderCode& code)
{
    common::SqlFragment scope = scopeOf(code);
    // For the plan codes only numbers of approved plans are offered. The text can simply be
    // appended, because it brings no parameters along.
    if (code.lists.approvedNumbers)
        scope.sql += QStringLiteral(" AND") + kApprovedPlans;
    return db_.query(QStringLiteral("SELECT DISTINCT 编号 FROM %1 WHERE%2 ORDER BY 编号").arg(id(code.table), scope.sql),
                     scope.params)
        .texts();
}

// The first source that the code defines wins: fixed texts as for stocktakes, suppliers of a kind
// as for receipts, then the distinct values of a column as for plans and budgets. A code with none
// of them gets an empty list. Issue codes are not asked, since the dialog fills that box through
// departments().
QStringList DocumentFinderStore::seconds(const FinderCode& code)
{
    if (!code.lists.secondItems.isEmpty())
        return code.lists.secondItems;
    if (!code.lists.supplierKind.isEmpty())
        return db_.query(QStringLiteral("SELECT 供应商名称 FROM 原材料供应商 WHERE 类别 LIKE ? AND 供应商名称 IS NOT NULL "
                                        "ORDER BY 编号"),
                         {code.lists.supplierKind})
            .texts();
    if (!code.lists.secondInScope.isEmpty()) {
        const common::SqlFragment scope = scopeOf(code);
        const QString column = id(code.lists.secondInScope);
        // One argument fills all three occurrences of %1, so the selected, the tested and the
        // sorted column are the same. DISTINCT is needed because the same name can stand on many
        // rows.
        return db_.query(QStringLiteral("SELECT DISTINCT %1 FROM %2 WHERE%3 AND %1 IS NOT NULL ORDER BY %1")
                             .arg(column, id(code.table), scope.sql),
                         scope.params)
            .texts();
    }
    return {};
}

// 工地名称 is the name of the table and of its column alike. The scope follows AND directly and relies
// on its own leading blank.
QStringList DocumentFinderStore::sites()
{
    const common::SqlFragment scope = session_.siteScope();
    return db_.query(QStringLiteral("SELECT 工地名称 FROM 工地名称 WHERE 工地名称 IS NOT NULL AND") + scope.sql +
                         QStringLiteral(" ORDER BY 工地编号"),
                     scope.params)
        .texts();
}

QStringList DocumentFinderStore::employees()
{
    return db_.query(QStringLiteral("SELECT 姓名 FROM 员工表 WHERE 姓名 IS NOT NULL ORDER BY 编号")).texts();
}

// Taken from the user accounts and not from 员工表, so this list and employees() can differ.
QStringList DocumentFinderStore::makers()
{
    return db_.query(QStringLiteral("SELECT DISTINCT PersonName FROM 用户表 ORDER BY PersonName")).texts();
}

// Names already recorded in stocktakes. The dialog appends them to the employee names, so a
// counter who is missing from 员工表 can still be chosen.
QStringList DocumentFinderStore::counters()
{
    return db_.query(QStringLiteral("SELECT DISTINCT 盘点人 FROM 盘点表 WHERE 盘点人 IS NOT NULL ORDER BY 盘点人")).texts();
}

// The dialog knows a site by its name, but the stages are stored under its number, so the inner
// SELECT translates the name.
QStringList DocumentFinderStore::stages(const QString& site)
{
    return db_.query(QStringLiteral("SELECT 进度标志 FROM 工程进度表 WHERE 进度标志 IS NOT NULL AND 工地编号 IN "
                                    "(SELECT 工地编号 FROM 工地名称 WHERE 工地名称 = ?) ORDER BY 进度标志"),
                     {site.trimmed()})
        .texts();
}

// Contractors of the site come first, followed by the trades, which are the same for each site. A
// department can therefore be either of the two, and pickers() has to allow for both.
QStringList DocumentFinderStore::departments(const QString& site)
{
    QStringList out = db_.query(QStringLiteral("SELECT 承包商名称 FROM 承包商 WHERE 承包商名称 IS NOT NULL AND 工地编号 IN "
                                               "(SELECT 工地编号 FROM 工地名称 WHERE 工地名称 = ?) ORDER BY 承包商编号"),
                                {site.trimmed()})
                          .texts();
    out << db_.query(QStringLiteral("SELECT 名称 FROM 工种 WHERE 名称 IS NOT NULL ORDER BY 编号")).texts();
    return out;
}

QStringList DocumentFinderStore::pickers(const QString& site, const QString& department)
{
    // The join compares the site number as well as the contractor number, so a person is matched
    // to the contractor of the same site. The values follow the order of the question marks,
    // department before site; swapped, the query would still run but look for the wrong names.
    QStringList out =
        db_.query(QStringLiteral("SELECT p.提货人姓名 FROM 提货人 p JOIN 承包商 c ON c.工地编号 = p.工地编号 AND "
                                 "c.承包商编号 = p.承包商编号 WHERE p.提货人姓名 IS NOT NULL AND c.承包商名称 = ? AND "
                                 "p.工地编号 IN (SELECT 工地编号 FROM 工地名称 WHERE 工地名称 = ?) ORDER BY p.提货人编号"),
                  {department.trimmed(), site.trimmed()})
            .texts();
    // Covers a department that is a trade: the employees of that trade are added, whatever the
    // site. For a contractor's name this part is empty unless a trade has the same name.
    out << db_.query(QStringLiteral("SELECT 姓名 FROM 员工表 WHERE 姓名 IS NOT NULL AND 工种 = ? ORDER BY 编号"),
                     {department.trimmed()})
               .texts();
    return out;
}

} // namespace dialogs
