/*
 * Builds the tables that supplier papers are filled from: each fill function selects rows into a
 * work table of the session and returns that table's name. Payments come from one ledger, while
 * deliveries are gathered from several registers by UNION ALL under common column names. One group
 * of functions reads what is still open for a supplier and site, another what a stored settlement
 * holds, the last what belongs to a contract. Values are bound by position, so a parameter list
 * must follow the placeholders in the finished SQL text, repeated for every branch of a union.
 */
#include "suppliers/supplier_reports.h"

#include "common/names.h"
#include "materials/owed_amounts.h"
#include "common/work_table.h"
#include "review/review_kinds.h"
#include "suppliers/supplier_settlement_store.h"

namespace suppliers {

namespace {

// The days a settlement chose, those it stored before it kept them.
const QString kChosenStart = QStringLiteral("COALESCE(%1.选定开始日期, %1.开始日期)");
// %1 is a table name or alias and is replaced in both places. A null chosen day falls back to the
// day the settlement holds.
const QString kChosenEnd = QStringLiteral("COALESCE(%1.选定结束日期, %1.结束日期)");

} // namespace

QString fillSupplierListTable(platform::Db& db, const common::Session& session)
{
    common::WorkTable table(db, session);
    table.createAsSelect(QStringLiteral("SELECT * FROM 原材料供应商"));
    return table.name();
}

// An unknown number matches no row, so the caller still gets a table name, but of an empty table.
QString fillPaymentVoucherTable(platform::Db& db, const common::Session& session, const QString& number)
{
    common::WorkTable table(db, session);
    table.createAsSelect(QStringLiteral("SELECT 工资编号, 日期, 供应商类别, 姓名, 类别, 支取金额, 大写, 银行, 银行帐号, 票据号码, "
                                        "备注, 付款类别, 工地名称, 结算编号, 经办人, 合同编号 FROM 供应商帐目明细 WHERE 工资编号 = ?"),
                         {number.trimmed()});
    return table.name();
}

// The paper says the days the clerk chose: those the settlement holds
// reach out to any late document it took. Its voucher and its review's
// sheet both print it.
QString fillSettlementTable(platform::Db& db, const common::Session& session, const QString& number)
{
    common::WorkTable table(db, session);
    table.createAsSelect(QStringLiteral("SELECT * FROM 供应商结算表 WHERE 编号 = ?"), {number.trimmed()});
    // The name goes into the UPDATE as text, since an identifier cannot be bound, so it is checked
    // first.
    const QString name = platform::Db::checkedIdentifier(table.name());
    // Only the copy changes, the stored settlement keeps its days. No WHERE is needed because the
    // copy holds nothing but the settlement asked for. With held days 1 to 20 and chosen days 5 to
    // 20, the copy says 5 to 20.
    db.exec(QStringLiteral("UPDATE %1 SET 开始日期 = %2, 结束日期 = %3").arg(name, kChosenStart.arg(name), kChosenEnd.arg(name)));
    return table.name();
}

// A null settlement flag counts as unsettled, and a null or empty contract number as no contract.
// There is no limit by day, so old open payments are included too.
QString fillOpenPaymentsTable(platform::Db& db, const common::Session& session, const QString& supplier,
                              const QString& site)
{
    common::WorkTable table(db, session);
    table.createAsSelect(QStringLiteral("SELECT * FROM 供应商帐目明细 WHERE 姓名 = ? AND COALESCE(结算标志, 0) = 0 "
                                        "AND 工地名称 = ? AND (合同编号 IS NULL OR 合同编号 = '') ORDER BY 日期, 工资编号"),
                         {supplier.trimmed(), site.trimmed()});
    return table.name();
}

QString fillUnpaidDeliveriesTable(platform::Db& db, const common::Session& session, const QString& supplier,
                                  const QString& site, const Period& period)
{
    // The rows open as the settlement takes them: unpaid, of no contract,
    // effective.
    const std::optional<materials::Closing> closed = materials::supplierClosings(db, supplier, site).documents;
    // Receives the values for the placeholders in the text of documentsTakenCondition, so that
    // call must come before the parameters are put together.
    QVariantList taken;
    const QString part = QStringLiteral("SELECT %1 AS 供应商名称, 编号, 日期, %2 AS 品名, 规格, 单位, 单价, %3 AS 数量, 金额 "
                                        "FROM %4 WHERE %1 = ? AND 工地名称 = ? AND %5 AND ")
                         + materials::documentsTakenCondition(period, closed, taken);
    // The registers name the same things differently, so each branch renames its columns to one
    // common set. No value is bound for the text of openForSettlement, which therefore must not
    // contain a placeholder.
    const auto of = [&](const char* supplierColumn, const char* name, const char* quantity, const QString& table) {
        return part.arg(QString::fromUtf8(supplierColumn), QString::fromUtf8(name), QString::fromUtf8(quantity), table,
                        openForSettlement(table));
    };
    const QStringList parts = {of("姓名", "品名", "总量", QStringLiteral("大材直进直出表")),
                               of("姓名", "品名", "总量", QStringLiteral("材料入库表")),
                               of("姓名", "品名", "数量", QStringLiteral("零星材料直进直出表")),
                               of("姓名", "品名", "数量", QStringLiteral("零星材料入库表")),
                               of("供应商名称", "资产名称", "数量", QStringLiteral("固定资产管理表"))};
    // Each branch takes supplier, site, then the values of the day condition, because that
    // condition stands last in its WHERE. A new branch in the list gets its values through the
    // loop.
    QVariantList params;
    for (int i = 0; i < parts.size(); ++i)
        params << supplier.trimmed() << site.trimmed() << taken;
    common::WorkTable table(db, session);
    // UNION ALL keeps rows that look alike, so two equal deliveries are both listed; a plain UNION
    // would merge them.
    table.createAsSelect(QStringLiteral("SELECT * FROM (") + parts.join(QStringLiteral(" UNION ALL "))
                             + QStringLiteral(") AS x ORDER BY 日期, 编号"),
                         params);
    return table.name();
}

namespace {

// Supplier, site and days of a stored settlement, its chosen days, then
// its 行ID; empty values when it is gone.
QVariantList settlementScope(platform::Db& db, const QString& number)
{
    // Callers pick these columns by position, so a new one belongs at the end.
    const platform::Rows row =
        db.query(QStringLiteral("SELECT 姓名, 工地名称, 开始日期, 结束日期, %1, %2, 行ID FROM 供应商结算表 s WHERE 编号 = ?")
                     .arg(kChosenStart.arg(QStringLiteral("s")), kChosenEnd.arg(QStringLiteral("s"))),
                 {number.trimmed()});
    // The seven places are kept even for a missing settlement, so the slices the caller takes
    // still fit its placeholders.
    if (row.isEmpty())
        return {QString(), QString(), QDate(), QDate(), QDate(), QDate(), QVariant(QMetaType(QMetaType::LongLong))};
    // The held end moves one day on because the query tests it with "<": an end on the 20th is
    // passed as the 21st, which keeps the whole 20th in. The chosen days are compared inclusively
    // and stay as they are.
    return {platform::textOf(row.at(0, 0)).trimmed(), platform::textOf(row.at(0, 1)).trimmed(), row.at(0, 2).toDate(),
            row.at(0, 3).toDate().addDays(1), row.at(0, 4).toDate(), row.at(0, 5).toDate(), row.at(0, 6).toLongLong()};
}

// The rows of `table` (its key `key`) the settlement marked, bound with
// its number.
QString markedBy(const QString& table, const QString& key = QStringLiteral("行ID"))
{
    // The one placeholder is the settlement number. The table name is part of the condition
    // because row ids of different registers can coincide. In a query with an alias, the key must
    // carry it, as in d.行ID.
    return QStringLiteral("%2 IN (SELECT CAST(m.行键 AS BIGINT) FROM 供应商结算标记表 m WHERE m.结算编号 = ? "
                          "AND m.表名 = '%1')")
        .arg(table, key);
}

} // namespace

// Goes by the marks alone, not by days or flags, so a payment dated outside the settlement's days
// is still listed.
QString fillSettledPaymentsTable(platform::Db& db, const common::Session& session, const QString& number)
{
    common::WorkTable table(db, session);
    table.createAsSelect(QStringLiteral("SELECT * FROM 供应商帐目明细 WHERE %1 ORDER BY 日期, 工资编号")
                             .arg(markedBy(QStringLiteral("供应商帐目明细"))),
                         {number.trimmed()});
    return table.name();
}

// With settledOnly, only the marked rows are listed; without it, those paid at once are added.
QString fillSettledGoodsTable(platform::Db& db, const common::Session& session, const QString& number, bool settledOnly)
{
    // Paid at once inside its days: paid, yet taken by no settlement. Its
    // days may overlap another's (a late document it took dated inside
    // them): such a document is listed by the settlement whose chosen days
    // hold its day, else by the one made first that holds it, and by no
    // other, whichever was deleted and settled again.
    const QString chosenHolds = QStringLiteral("(CASE WHEN %1 <= d.日期 AND %2 >= d.日期 THEN 0 ELSE 1 END)");
    // 0 when the other settlement's chosen days hold the document's day, else 1, so the smaller
    // value has the better claim. Say settlement 3 chose days 1 to 9, settlement 5 days 10 to 20,
    // and both hold day 10: for 3 the other's 0 is less than its own 1, so it leaves the document
    // out, and 5 lists it. Had both chosen day 10, the values tie and the lower 行ID, 3, lists it.
    const QString theirs = chosenHolds.arg(kChosenStart.arg(QStringLiteral("e")), kChosenEnd.arg(QStringLiteral("e")));
    // Brings two placeholders each time it is used, and it is used twice below.
    const QString its = chosenHolds.arg(QStringLiteral("?"), QStringLiteral("?"));
    // %1 and %2 stay open here and are filled for each register in the lambda: its supplier column
    // and, where it has one, the review condition.
    const QString paidAtOnce = QStringLiteral(
        " OR (d.%1 = ? AND d.付款标志 = '已付' AND COALESCE(d.结算标志, 0) = 0 AND d.工地名称 = ? "
        "AND d.日期 >= ? AND d.日期 < ?%2 AND NOT EXISTS (SELECT 1 FROM 供应商结算表 e WHERE e.姓名 = ? AND e.工地名称 = ? "
        "AND COALESCE(e.合同编号, '') = '' AND e.行ID <> ? AND e.开始日期 <= d.日期 AND e.结束日期 >= d.日期 "
        "AND (") + theirs + QStringLiteral(" < ") + its + QStringLiteral(" OR (") + theirs + QStringLiteral(" = ") + its
        + QStringLiteral(" AND e.行ID < ?))))");
    const QString part = QStringLiteral("SELECT d.%1 AS 供应商名称, d.编号, d.日期, d.%2 AS 品名, d.规格, d.单位, d.单价, "
                                        "d.%3 AS 数量, d.金额 FROM %4 d WHERE %5");
    // The brackets around the marked rows and the OR branch keep the two together as one
    // condition. The review condition applies to documents paid at once, not to marked ones.
    const auto source = [&](const char* supplier, const char* name, const char* quantity, const char* table, bool reviewed) {
        const QString t = QString::fromUtf8(table);
        const QString who = QString::fromUtf8(supplier);
        return part.arg(who, QString::fromUtf8(name), QString::fromUtf8(quantity), t,
                        QStringLiteral("(") + markedBy(t, QStringLiteral("d.行ID"))
                            + (settledOnly ? QString() : paidAtOnce.arg(who, reviewed ? QStringLiteral(" AND d.状态 = 1") : QString()))
                            + QStringLiteral(")"));
    };
    const QStringList parts = {source("姓名", "品名", "总量", "大材直进直出表", true),
                               source("姓名", "品名", "总量", "材料入库表", true),
                               source("姓名", "品名", "数量", "零星材料直进直出表", true),
                               source("姓名", "品名", "数量", "零星材料入库表", true),
                               source("供应商名称", "资产名称", "数量", "固定资产管理表", false)};
    const QVariantList scope = settlementScope(db, number);
    QVariantList params;
    for (int i = 0; i < parts.size(); ++i) {
        params << number.trimmed();
        // The paid-at-once text is absent with settledOnly, so its values must be left out as
        // well.
        if (!settledOnly) {
            const QVariantList chosen = scope.mid(4, 2);
            // In the order of the text: supplier, site and held days of the document, supplier and
            // site of the other settlement, the id it must differ from, the chosen days for both
            // uses of the comparison, and the id for the tie. With the number above, that makes 13
            // values a branch.
            params << scope.mid(0, 4) << scope.mid(0, 2) << scope.at(6) << chosen << chosen << scope.at(6);
        }
    }
    common::WorkTable table(db, session);
    table.createAsSelect(QStringLiteral("SELECT * FROM (") + parts.join(QStringLiteral(" UNION ALL "))
                             + QStringLiteral(") AS x ORDER BY 日期, 编号"),
                         params);
    return table.name();
}

// Takes the contract's payments of all sites and days, settled or not.
QString fillContractPaymentsTable(platform::Db& db, const common::Session& session, const QString& supplier,
                                  const QString& contract)
{
    common::WorkTable table(db, session);
    table.createAsSelect(QStringLiteral("SELECT * FROM 供应商帐目明细 WHERE 姓名 = ? AND 合同编号 = ? ORDER BY 日期, 工资编号"),
                         {supplier.trimmed(), contract.trimmed()});
    return table.name();
}

QString fillContractDeliveriesTable(platform::Db& db, const common::Session& session, const QString& supplier,
                                    const QString& contract)
{
    // Neither site, day nor payment flag is tested here. The third part is the review condition,
    // which must bring no placeholder, as only supplier and contract are bound.
    const QString part = QStringLiteral("SELECT 姓名 AS 供应商名称, 编号, 日期, 品名, 规格, 单位, 单价, %1 AS 数量, 金额 "
                                        "FROM %2 WHERE 姓名 = ? AND 合同编号 = ? AND %3");
    namespace K = names::review_kind;
    // Each register goes with its own review kind; a wrong pairing would filter its rows by
    // another register's rule. Fixed assets are not among the sources here.
    const QStringList parts = {
        part.arg(QStringLiteral("总量"), QStringLiteral("大材直进直出表"), review::effectiveCondition(K::kBulkDirectDelivery)),
        part.arg(QStringLiteral("总量"), QStringLiteral("材料入库表"), review::effectiveCondition(K::kBulkReceipt)),
        part.arg(QStringLiteral("数量"), QStringLiteral("零星材料直进直出表"), review::effectiveCondition(K::kSundryDirectDelivery)),
        part.arg(QStringLiteral("数量"), QStringLiteral("零星材料入库表"), review::effectiveCondition(K::kSundryReceipt))};
    QVariantList params;
    for (int i = 0; i < parts.size(); ++i)
        params << supplier.trimmed() << contract.trimmed();
    common::WorkTable table(db, session);
    table.createAsSelect(QStringLiteral("SELECT * FROM (") + parts.join(QStringLiteral(" UNION ALL "))
                             + QStringLiteral(") AS x ORDER BY 日期, 编号"),
                         params);
    return table.name();
}

} // namespace suppliers
