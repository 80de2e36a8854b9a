/*
 * Works out what suppliers are owed at sites, offers how much may still be paid, and finds
 * payments that exceed it. An account is a supplier at a site, written as one text key that the
 * SQL conditions, the result maps and the account marks share. Unpaid amounts are summed per kind
 * for all accounts asked for at once, then cut down to the kinds the supplier is registered for,
 * and for payment limits to his percentage. Rent is worked out line by line up to the calculator's
 * day. SQL fragments append their values to a shared parameter list, so they must be built in the
 * order their placeholders stand in the statement.
 */
#include "materials/owed_amounts.h"

#include "common/document_lines.h"
#include "common/names.h"
#include "common/number_format.h"
#include "common/outcome.h"
#include "common/rounding.h"
#include "review/review_kinds.h"
#include "platform/db/db.h"

#include <algorithm>
#include <map>

namespace materials {

using platform::Db;

// 类别 is a row of flags read by position, the enum's value being the index from 0. With "01", the
// kind of value 1 is ticked; one of value 3 lies past the end and counts as not ticked, so short
// or empty texts need no padding.
bool hasKind(const QString& kinds, SupplierKind kind)
{
    const QString text = platform::trimmedText(kinds);
    const int position = int(kind);
    return position < text.size() && text.at(position) == QLatin1Char('1');
}

QString supplierKinds(Db& db, const QString& supplier)
{
    return platform::textOf(
        db.scalar(QStringLiteral("SELECT 类别 FROM 原材料供应商 WHERE 供应商名称 = ?"), {platform::trimmedText(supplier)}));
}

namespace {

const QString kPayablesLock = QStringLiteral("供应商帐目明细");
// Keys are cut at the first separator, so a site may itself contain this character, while a
// supplier's part ends at the first one found.
const QLatin1Char kKeySeparator('|');

// Starts with AND, so it must follow another condition. The column carries no alias, which suits
// queries on a single table.
const QString kNoContract = QStringLiteral(" AND (合同编号 IS NULL OR 合同编号 = '')");

// " AND 日期 >= ? AND 日期 < ?" for a period, with its values appended.
QString periodCondition(const std::optional<Period>& period, QVariantList& params)
{
    // The end day is included by asking for less than the day after: a period of 1 to 31 March
    // binds 1 March and 1 April, so a row stamped 31 March 15:00 still counts.
    if (!period)
        return {};
    params << period->start << period->end.addDays(1);
    return QStringLiteral(" AND 日期 >= ? AND 日期 < ?");
}

// Throws one refusal that names all the payments given; an empty list passes without effect.
void refuseNaming(const QStringList& payments)
{
    if (!payments.isEmpty())
        throw common::Refused(kPaymentsOverOwed.arg(payments.join(QStringLiteral("、"))));
}

// Appended to the tables whose rows supplierPayablesReads expects to be filtered by a review
// condition; the assets, haulage and rent tables are summed without one and go without these.
const QStringList kReviewColumns{QStringLiteral("级别"), QStringLiteral("审核状态"), QStringLiteral("审核状态2"),
                                 QStringLiteral("状态")};

QStringList withReview(QStringList columns)
{
    return columns + kReviewColumns;
}

// The supplier's terms, his payments and what he is owed at a site, by the
// columns paymentsOverOwed and owedWithinLimit read; the rows name the
// account by their supplier and site.
std::vector<common::AccountRead> supplierPayablesReads()
{
    // Tables name the supplier either 姓名 or 供应商名称, hence two sets of key columns. 日期 is missing
    // from the goods tables because owedWithinLimit asks for no period, so their dates are not
    // read.
    const QStringList byName{QStringLiteral("姓名"), QStringLiteral("工地名称")};
    const QStringList bySupplierName{QStringLiteral("供应商名称"), QStringLiteral("工地名称")};
    const QStringList goods = withReview(byName + QStringList{QStringLiteral("付款标志"), QStringLiteral("金额"), QStringLiteral("合同编号")});
    const QStringList assets = bySupplierName + QStringList{QStringLiteral("付款标志"), QStringLiteral("金额")};
    // The paid flag and the contract number travel with the keys because payableKeysOf needs them
    // to leave out rows that are not of the account.
    const QStringList goodsKeys = byName + QStringList{QStringLiteral("付款标志"), QStringLiteral("合同编号")};
    return {
        {QStringLiteral("原材料供应商"), {QStringLiteral("供应商名称"), QStringLiteral("类别"), QStringLiteral("付款限额"),
                                         QStringLiteral("编号")}},
        {QStringLiteral("供应商帐目明细"),
         withReview(byName + QStringList{QStringLiteral("工资编号"), QStringLiteral("支取金额"), QStringLiteral("结算标志"),
                                         QStringLiteral("付款类别"), QStringLiteral("合同编号")}),
         byName + QStringList{QStringLiteral("付款类别"), QStringLiteral("合同编号")}},
        {QStringLiteral("材料入库表"), goods, goodsKeys},
        {QStringLiteral("大材直进直出表"), goods, goodsKeys},
        {QStringLiteral("零星材料入库表"), goods, goodsKeys},
        {QStringLiteral("零星材料直进直出表"), goods, goodsKeys},
        // Their writers mark no supplier for a row that raises what he is
        // owed: the keys these rows name are not all marked.
        {QStringLiteral("固定资产管理表"), assets, bySupplierName, false},
        {QStringLiteral("设备租赁表"), assets, bySupplierName, false},
        {QStringLiteral("运力明细表"), byName + QStringList{QStringLiteral("付款标志"), QStringLiteral("金额")}, byName, false},
        {QStringLiteral("租赁明细表"), byName + QStringList{QStringLiteral("日期"), QStringLiteral("业务类型"), QStringLiteral("总量"),
                                                          QStringLiteral("日租金"), QStringLiteral("结算标志"),
                                                          QStringLiteral("租金截止日期"), QStringLiteral("已结租金"),
                                                          QStringLiteral("行ID")},
         byName},
    };
}

// Each row's supplier at its 工地名称, where the row is of the account, by
// the columns it has: not paid (付款标志 "已付" or 1), not on a purchase
// contract (合同编号: the contract's account), not a prepayment or a
// settlement's payment (付款类别: never limited here).
QStringList payableKeysOf(const platform::Rows& rows, int supplier)
{
    // Yields one key per row that counts, repeats included. A table need not have all the columns
    // tested, only a supplier and a site.
    const int site = rows.columnIndex(QStringLiteral("工地名称"));
    const auto text = [&rows](int row, const char* column) {
        const int index = rows.columnIndex(QString::fromUtf8(column));
        // A missing column reads as empty text, and empty text passes each of the tests below: a
        // table without 合同编号 is treated as having no contract rows.
        return index < 0 ? QString() : platform::trimmedText(platform::textOf(rows.at(row, index)));
    };
    QStringList keys;
    // Without a supplier or site column the loop never runs and the list stays empty.
    for (int i = 0; supplier >= 0 && site >= 0 && i < rows.size(); ++i) {
        const QString paid = text(i, "付款标志");
        // Two spellings of paid are tested since 付款标志 is text in some tables and a number in
        // 运力明细表.
        if (paid == QStringLiteral("已付") || paid == QStringLiteral("1") || !text(i, "合同编号").isEmpty()
            || !limitedByWhatIsOwed(text(i, "付款类别")))
            continue;
        keys << supplierPayablesKey(platform::textOf(rows.at(i, supplier)), platform::textOf(rows.at(i, site)));
    }
    return keys;
}

QStringList payablesKeysOfRows(const QString&, const platform::Rows& rows)
{
    // Uses whichever supplier column the rows have, 姓名 first; with neither, the index stays
    // negative and no keys come back.
    const int supplier = rows.columnIndex(QStringLiteral("姓名"));
    return payableKeysOf(rows, supplier >= 0 ? supplier : rows.columnIndex(QStringLiteral("供应商名称")));
}

// The suppliers' register rows, in the order of their numbers, as the
// register's change locks its row before it writes his kinds or limit.
void lockSuppliersOf(Db& db, const QStringList& keys)
{
    // An empty locking clause means there are no row locks to take, so the names are not even
    // collected.
    if (db.lockingClause().isEmpty())
        return;
    QVariantList names;
    // One supplier at several sites is locked once: "甲|一号" and "甲|二号" give the single name 甲. Keys
    // with no supplier part are passed over.
    for (const QString& key : keys)
        if (const qsizetype separator = key.indexOf(kKeySeparator); separator > 0 && !names.contains(key.left(separator)))
            names << key.left(separator);
    if (!names.isEmpty())
        lockSupplierRows(db, names);
}

} // namespace

void lockSupplierRows(Db& db, const QVariantList& names)
{
    // An empty list must stop here, as it would leave nothing between the parentheses of IN.
    if (db.lockingClause().isEmpty() || names.isEmpty())
        return;
    // Run for its locks alone; the rows are discarded. The fixed order by 编号 keeps two
    // transactions that lock the same suppliers from each holding a row the other waits for.
    db.query(QStringLiteral("SELECT 编号 FROM 原材料供应商 WHERE 供应商名称 IN (%1) ORDER BY 编号")
                     .arg(platform::placeholders(names.size()))
                 + db.lockingClause(),
             names);
}

// Both parts are trimmed, so " 甲" at "一号 " and 甲 at 一号 are one account, "甲|一号". A blank supplier
// or site gives an empty key, which stands for no account.
QString supplierPayablesKey(const QString& supplier, const QString& site)
{
    const QString who = platform::trimmedText(supplier);
    const QString where = platform::trimmedText(site);
    if (who.isEmpty() || where.isEmpty())
        return {};
    return who + kKeySeparator + where;
}

const common::Account& supplierPayables()
{
    // Built on the first call and shared afterwards. It brings together the check of the payments,
    // the columns that check reads, the way keys are taken from rows, and the locking of the
    // suppliers.
    static const common::Account account{kPayablesLock,
                                         [](Db& db, const QStringList& keys) {
                                             QStringList over;
                                             // The map is returned by value, so it outlives the
                                             // temporary calculator for the length of the loop.
                                             // Offending payments of all the accounts are gathered
                                             // first, so that one refusal names them together.
                                             for (const auto& [key, payments] :
                                                  OwedCalculator(db, db.serverToday()).paymentsOverOwed(keys))
                                                 over << payments;
                                             refuseNaming(over);
                                         },
                                         supplierPayablesReads(), payablesKeysOfRows, lockSuppliersOf};
    return account;
}

void markSupplierPayables(Db& db, const QString& supplier, const QString& site)
{
    common::markAccounts(db, supplierPayables(), {supplierPayablesKey(supplier, site)});
}

// Any other class is limited, an empty one included. That is why rows without a 付款类别 column still
// count as rows of the account in payableKeysOf.
bool limitedByWhatIsOwed(const QString& paymentClass)
{
    const QString kind = platform::trimmedText(paymentClass);
    return kind != QStringLiteral("预付") && kind != QStringLiteral("结算付款");
}

void markSupplierPayables(Db& db, const platform::Rows& rows, const QString& supplierColumn)
{
    // No stored rows (a new document): none of his accounts held them.
    if (rows.isEmpty()) {
        // An empty list is still passed on, unlike the case below, where nothing is marked at all.
        common::markAccounts(db, supplierPayables(), {});
        return;
    }
    // The caller names the supplier column, as it differs between tables; rows lacking it or 工地名称
    // cannot name an account.
    const int supplier = rows.columnIndex(supplierColumn);
    if (supplier < 0 || rows.columnIndex(QStringLiteral("工地名称")) < 0)
        return;
    common::markAccounts(db, supplierPayables(), payableKeysOf(rows, supplier));
}

void markSupplierPayablesEverywhere(Db& db, const QString& supplier)
{
    // These are the tables of supplierPayablesReads other than the register itself; a table added
    // there belongs here too if its rows count in a supplier's account.
    static const QList<std::pair<const char*, const char*>> tables{
        {"供应商帐目明细", "姓名"},       {"材料入库表", "姓名"},       {"大材直进直出表", "姓名"},
        {"零星材料入库表", "姓名"},       {"零星材料直进直出表", "姓名"}, {"固定资产管理表", "供应商名称"},
        {"设备租赁表", "供应商名称"},     {"租赁明细表", "姓名"},       {"运力明细表", "姓名"}};
    QStringList selects;
    QVariantList params;
    for (const auto& [table, column] : tables) {
        // The supplier column is renamed to 姓名 in each part so the combined rows can be read by
        // one name. Only supplier and site are selected, so payableKeysOf finds no paid flag or
        // contract to filter by, and sites where all is paid are marked as well.
        selects << QStringLiteral("SELECT %1 AS 姓名, 工地名称 FROM %2 WHERE %1 = ?")
                       .arg(QString::fromUtf8(column), QString::fromUtf8(table));
        params << platform::trimmedText(supplier);
    }
    // UNION drops repeats, so a site found in several tables gives one row and one key.
    markSupplierPayables(db, db.query(selects.join(QStringLiteral(" UNION ")), params), QStringLiteral("姓名"));
}

QString rentLineColumns()
{
    // The rent methods read these columns by position: 0 date, 1 type, 2 quantity, 3 daily rent, 4
    // rent already settled, 5 day settled to. The order must not change without them. The last two
    // read NULL unless the line is flagged settled, so values left on an unsettled line are not
    // deducted.
    return QStringLiteral("日期, 业务类型, 总量, 日租金, CASE WHEN COALESCE(结算标志, 0) <> 0 THEN 已结租金 END, "
                          "CASE WHEN COALESCE(结算标志, 0) <> 0 THEN 租金截止日期 END");
}

QDate rentDayOf(QDate settledOn, QDate today)
{
    // The earlier of the two days. With today 20 May, a settlement to 10 May gives 10 May, one to
    // 25 May gives 20 May, and an invalid date gives today.
    return settledOn.isValid() && settledOn < today ? settledOn : today;
}

QString rentLinesTakenCondition(QDate rentDay, QVariantList& params)
{
    // The day is bound twice, once for each placeholder. An unsettled line dated on the rent day
    // itself is left out, which loses nothing since it has run 0 days.
    params << rentDay << rentDay;
    return QStringLiteral("((COALESCE(结算标志, 0) = 0 AND 日期 < ?) "
                          "OR (COALESCE(结算标志, 0) <> 0 AND 租金截止日期 <= ?))");
}

SupplierClosings supplierClosings(Db& db, const QString& supplier, const QString& site)
{
    // Settlements of purchase contracts are left out. The order by 行ID matters to the comparison
    // below: with >=, the later row wins when two close on the same day.
    const platform::Rows rows = db.query(
        QStringLiteral("SELECT 编号, 结束日期, 租金截止日期 FROM 供应商结算表 WHERE 姓名 = ? AND 工地名称 = ? "
                       "AND COALESCE(合同编号, '') = '' ORDER BY 行ID"),
        {platform::trimmedText(supplier), platform::trimmedText(site)});
    // The latest of each; of two to one day, the later settlement.
    const auto later = [](std::optional<Closing>& latest, const QVariant& settlement, const QVariant& day) {
        const QDate closed = common::readDate(day);
        if (closed.isValid() && (!latest || closed >= latest->day))
            latest = Closing{platform::trimmedText(platform::textOf(settlement)), closed};
    };
    SupplierClosings closings;
    for (int i = 0; i < rows.size(); ++i) {
        // The two closings are tracked apart, so the latest for documents and the latest for rent
        // may come from different settlements. A row without a valid date for one of them leaves
        // that one as it was.
        later(closings.documents, rows.at(i, 0), rows.at(i, 1));
        later(closings.rent, rows.at(i, 0), rows.at(i, 2));
    }
    return closings;
}

QString documentsTakenCondition(const Period& period, const std::optional<Closing>& closed, QVariantList& params)
{
    // Takes the period's rows and, after an earlier closing, also those dated up to the closing
    // day. For April with a closing on 31 March, the third value is 1 April, so a document dated
    // 12 March is taken too. The outer parentheses let callers join further conditions with AND.
    params << period.start << period.end.addDays(1);
    if (!closed)
        return QStringLiteral("(日期 >= ? AND 日期 < ?)");
    params << closed->day.addDays(1);
    return QStringLiteral("((日期 >= ? AND 日期 < ?) OR 日期 < ?)");
}

namespace {

// The payments of the settlement `s`'s book (its contract's, or the
// supplier's outside contracts) that `counted` counts, as `p`.
QString countedPayments(PaymentsCounted counted)
{
    namespace K = names::review_kind;
    // The two books have separate review kinds, so the condition is built for each. Effective
    // counts payments in force; the other case counts whatever has not been rejected, including
    // payments still waiting for review.
    const auto condition = [counted](const QString& kind) {
        return counted == PaymentsCounted::Effective ? review::effectiveCondition(kind, QStringLiteral("p"))
                                                     : review::notRejectedCondition(kind, QStringLiteral("p"));
    };
    return QStringLiteral("((COALESCE(s.合同编号, '') = '' AND %1) OR (COALESCE(s.合同编号, '') <> '' AND %2))")
        .arg(condition(K::kSupplierPayment), condition(K::kPurchaseContractPayment));
}

} // namespace

// Gives an expression over a settlement aliased `s`. For a settlement of 1000 with payments of 300
// in force and 200 waiting, Effective leaves 700 and AtEntry 500; if the 200 is the payment
// `exceptNumber` names, AtEntry leaves 700. Payments booked to another contract than the
// settlement's are not deducted.
QString settlementLeftSql(PaymentsCounted counted, QVariantList& params, const QString& exceptNumber)
{
    QString except;
    if (counted == PaymentsCounted::AtEntry) {
        // An empty text may be bound as NULL, which no number differs from.
        except = QStringLiteral(" AND COALESCE(p.工资编号, '') <> COALESCE(?, '')");
        // Only AtEntry has this placeholder, so only then is a value appended; `exceptNumber` has
        // no effect for Effective.
        params << platform::trimmedText(exceptNumber);
    }
    return QStringLiteral("(s.结算金额 - COALESCE((SELECT SUM(p.支取金额) FROM 供应商帐目明细 p WHERE p.结算编号 = s.编号 "
                          "AND COALESCE(p.合同编号, '') = COALESCE(s.合同编号, '')%1 AND %2), 0))")
        .arg(except, countedPayments(counted));
}

// A settlement paid off by its payments reads "已付" (what they left is
// nothing); one paid at once is named by no payment and books its own
// fund-flow row while it is effective.
QString settlementOwingCondition()
{
    // The second half keeps a settlement owing although marked "已付" when no payment names it and
    // it is not effective, because its own fund-flow row is not booked then. The fragment expects
    // the settlement to be aliased `s`.
    return QStringLiteral("(COALESCE(s.付款标志, '') <> '已付' OR (NOT %1 AND NOT EXISTS "
                          "(SELECT 1 FROM 供应商帐目明细 p WHERE p.结算编号 = s.编号)))")
        .arg(review::effectiveCondition(names::review_kind::kSupplierSettlement, QStringLiteral("s")));
}

// An unknown settlement gives 0, the same as one paid in full, so the result does not tell whether
// the settlement exists.
double settlementLeft(Db& db, const QString& settlement, PaymentsCounted counted, const QString& exceptNumber)
{
    QVariantList params;
    const QString left = settlementLeftSql(counted, params, exceptNumber);
    // Must be appended after settlementLeftSql has added its own value, since that placeholder
    // stands earlier, in the select list.
    params << platform::trimmedText(settlement);
    const QVariant value = db.scalar(QStringLiteral("SELECT %1 FROM 供应商结算表 s WHERE s.编号 = ?").arg(left), params);
    return value.isValid() && !value.isNull() ? common::roundSignificant15(value.toDouble()) : 0;
}

QStringList paymentsWaitingOn(Db& db, const QString& settlement)
{
    // Waiting payments are the difference of the two ways of counting: included at entry, but not
    // yet effective. They are what makes settlementLeft smaller at entry than by effective
    // payments.
    const platform::Rows rows = db.query(
        QStringLiteral("SELECT p.工资编号, p.支取金额 FROM 供应商帐目明细 p JOIN 供应商结算表 s ON s.编号 = p.结算编号 "
                       "WHERE p.结算编号 = ? AND COALESCE(p.合同编号, '') = COALESCE(s.合同编号, '') AND %1 AND NOT %2 "
                       "ORDER BY p.工资编号")
            .arg(countedPayments(PaymentsCounted::AtEntry), countedPayments(PaymentsCounted::Effective)),
        {platform::trimmedText(settlement)});
    QStringList waiting;
    for (int i = 0; i < rows.size(); ++i)
        waiting << QStringLiteral("%1（%2）").arg(platform::trimmedText(platform::textOf(rows.at(i, 0))),
                                                common::plainNumber(rows.at(i, 1).toDouble()));
    return waiting;
}

double OwedAmounts::total() const
{
    // Adds the five kinds without asking which the supplier is registered for; callers who care
    // pass the amounts through ofKinds first.
    return common::roundDecimals(bulk + sundry + fixedAssets + rent + haulage, 3);
}

double OwedCalculator::sum(const QString& sql, const QVariantList& params)
{
    // SUM over no rows gives NULL, which is nothing owed or paid, hence 0.
    const QVariant value = db_.scalar(sql, params);
    return value.isNull() ? 0 : value.toDouble();
}

QString OwedCalculator::kindsOf(const QString& supplier)
{
    return supplierKinds(db_, supplier);
}

// Reverses supplierPayablesKey: "甲|一号" becomes 甲 and 一号. Keys with no separator, or with nothing
// before it, are dropped, so the result can be shorter than the list. The halves are not trimmed
// again.
std::vector<OwedCalculator::SupplierSite> OwedCalculator::pairsOf(const QStringList& keys)
{
    std::vector<SupplierSite> pairs;
    for (const QString& key : keys) {
        const qsizetype separator = key.indexOf(kKeySeparator);
        if (separator > 0)
            pairs.push_back({key.left(separator), key.mid(separator + 1)});
    }
    return pairs;
}

namespace {

// "(S = ? AND 工地名称 = ?) OR ..." over the pairs, with their values appended.
template<typename Pairs>
QString pairCondition(const Pairs& pairs, const QString& supplierColumn, QVariantList& params)
{
    // Values go in as supplier then site for each pair, matching the placeholders. The outer
    // parentheses keep the ORs together when more conditions follow. Callers rule out an empty
    // list beforehand, as it would leave "()" in the statement.
    QStringList terms;
    for (const auto& pair : pairs) {
        terms << QStringLiteral("(%1 = ? AND 工地名称 = ?)").arg(supplierColumn);
        params << pair.supplier << pair.site;
    }
    return QStringLiteral("(") + terms.join(QStringLiteral(" OR ")) + QStringLiteral(")");
}

// Goes through the trimming of supplierPayablesKey, so rows the database grouped apart because of
// outer spaces fall under one key.
QString keyOf(const QVariant& supplier, const QVariant& site)
{
    return supplierPayablesKey(platform::textOf(supplier), platform::textOf(site));
}

} // namespace

// Only effective deliveries are owed: a pending or rejected one may still
// change or go. A quantity taken on day a and given back on day b adds
// 总量 × 日租金 × (b − a): its "租" line runs to today, its "还" line takes
// back the days after b. What settlements took of a line is not owed
// again. The stored 天数 and 总额 are left alone.
std::map<QString, OwedAmounts> OwedCalculator::unpaidOfEveryKind(const std::vector<SupplierSite>& pairs,
                                                                 const std::optional<Period>& period)
{
    return unpaidOfEveryKind(Reach{pairs, {}}, period);
}

// Pairs take precedence, and then neither the sites nor `kind` plays a part. Without pairs, the
// sites must not be empty, or IN would have no values.
QString OwedCalculator::reachCondition(const Reach& reach, const QString& supplierColumn, QVariantList& params,
                                      std::optional<SupplierKind> kind)
{
    if (!reach.pairs.empty())
        return pairCondition(reach.pairs, supplierColumn, params);
    // SUBSTR counts from 1 while hasKind counts from 0, so the kind of value 2 is read at position
    // 3 here and at index 2 there.
    for (const QString& site : reach.sites)
        params << platform::trimmedText(site);
    // A row naming no supplier is in no one's account; one of a kind its
    // supplier is not registered for counts in none of his (ofKinds): the
    // suppliers of the kind find their rows by their own index.
    const QString ofKind =
        kind ? QStringLiteral(" AND %1 IN (SELECT 供应商名称 FROM 原材料供应商 WHERE SUBSTR(TRIM(类别), %2, 1) = '1')")
                   .arg(supplierColumn)
                   .arg(int(*kind) + 1)
             : QStringLiteral(" AND COALESCE(%1, '') <> ''").arg(supplierColumn);
    return QStringLiteral("(工地名称 IN (%1)%2)").arg(platform::placeholders(reach.sites.size()), ofKind);
}

// Sums seven tables in one statement, adds the rent lines worked out in code, and merges both by
// key. Each valid pair asked for gets an entry even when nothing is owed, which owedWithinLimit
// relies on; for sites, only suppliers found there appear.
std::map<QString, OwedAmounts> OwedCalculator::unpaidOfEveryKind(const Reach& reach, const std::optional<Period>& period)
{
    std::map<QString, OwedAmounts> owed;
    if (reach.empty())
        return owed;
    namespace K = names::review_kind;
    using enum SupplierKind;
    // Ties a table to the kind its amounts count under; two tables may share one. `condition` must
    // hold no placeholders, because only the reach and the period append values.
    struct Source {
        const char* table;
        const char* supplierColumn;
        SupplierKind kind;
        QString condition;
    };
    const QString goods = QStringLiteral("付款标志 = '未付' AND 金额 <> 0 AND ");
    const std::vector<Source> sources{
        {"材料入库表", "姓名", Bulk, goods + review::effectiveCondition(K::kBulkReceipt) + kNoContract},
        {"大材直进直出表", "姓名", Bulk, goods + review::effectiveCondition(K::kBulkDirectDelivery) + kNoContract},
        {"零星材料入库表", "姓名", Sundry, goods + review::effectiveCondition(K::kSundryReceipt) + kNoContract},
        {"零星材料直进直出表", "姓名", Sundry, goods + review::effectiveCondition(K::kSundryDirectDelivery) + kNoContract},
        {"固定资产管理表", "供应商名称", Machinery, QStringLiteral("付款标志 = '未付'")},
        {"设备租赁表", "供应商名称", Rental, QStringLiteral("付款标志 = '未付'")},
        {"运力明细表", "姓名", Haulage, QStringLiteral("付款标志 = 0")},
    };
    QStringList selects;
    QVariantList params;
    for (const Source& source : sources) {
        const QString column = QString::fromUtf8(source.supplierColumn);
        // Reach before period, as their placeholders follow each other in the statement; swapping
        // the two calls would bind dates to names.
        const QString pairsSql = reachCondition(reach, column, params, source.kind);
        const QString periodSql = periodCondition(period, params);
        selects << QStringLiteral("SELECT %1, 工地名称, %2, SUM(金额) FROM %3 WHERE %4 AND %5%6 GROUP BY %1, 工地名称")
                       .arg(column, QString::number(int(source.kind)), QString::fromUtf8(source.table), pairsSql,
                            source.condition, periodSql);
    }
    // UNION ALL keeps equal rows. If 甲 is owed 500 in each of the two bulk tables at one site, the
    // rows are identical, and UNION would leave 500 instead of 1000.
    const platform::Rows sums = db_.query(selects.join(QStringLiteral(" UNION ALL ")), params);
    // Summed in the order of the sources, as the amounts of one kind add up.
    std::map<QString, std::vector<double>> byKind;
    for (int i = 0; i < sums.size(); ++i) {
        // The five places are indexed by the value of SupplierKind, so a new kind needs a wider
        // vector here and in the fallback further down.
        auto& kinds = byKind.try_emplace(keyOf(sums.at(i, 0), sums.at(i, 1)), std::vector<double>(5, 0)).first->second;
        kinds[size_t(sums.at(i, 2).toInt())] += sums.at(i, 3).isNull() ? 0 : sums.at(i, 3).toDouble();
    }
    QVariantList lineParams;
    const QString linePairs = reachCondition(reach, QStringLiteral("姓名"), lineParams, Rental);
    // A given period narrows the lines by the calculator's day, not by the period's own dates;
    // without a period all the lines in reach are read.
    const QString linePeriod =
        period ? QStringLiteral(" AND ") + rentLinesTakenCondition(today_, lineParams) : QString();
    const platform::Rows lines = db_.query(QStringLiteral("SELECT 姓名, 工地名称, %1 FROM 租赁明细表 WHERE ").arg(rentLineColumns())
                                               + linePairs + linePeriod + QStringLiteral(" ORDER BY 行ID"),
                                           lineParams);
    std::map<QString, double> rentOfLines;
    // Dropping the first two columns, supplier and site, puts the rest at the positions of
    // rentLineColumns that the rent methods expect.
    for (int i = 0; i < lines.size(); ++i)
        rentOfLines[keyOf(lines.at(i, 0), lines.at(i, 1))] += rentOwedOnLine(lines.row(i).mid(2), today_);
    // Every pair asked for, and every supplier found at the sites.
    QStringList keys;
    for (const SupplierSite& pair : reach.pairs)
        keys << supplierPayablesKey(pair.supplier, pair.site);
    for (const auto& [key, kinds] : byKind)
        keys << key;
    for (const auto& [key, rent] : rentOfLines)
        keys << key;
    // A key may come up several times, from the pairs, the sums and the lines; each time the same
    // amounts are written again, so nothing is counted twice.
    for (const QString& key : keys) {
        if (key.isEmpty())
            continue;   // a row naming no supplier or no site is no one's account
        const auto found = byKind.find(key);
        const std::vector<double> kinds = found == byKind.end() ? std::vector<double>(5, 0) : found->second;
        const auto rentLines = rentOfLines.find(key);
        OwedAmounts& amounts = owed[key];
        amounts.bulk = kinds[size_t(Bulk)];
        amounts.sundry = kinds[size_t(Sundry)];
        amounts.fixedAssets = kinds[size_t(Machinery)];
        // Rent has two sources, the equipment table's sums and the lines still owed, and this is
        // the one amount rounded here.
        amounts.rent = common::roundSignificant15(kinds[size_t(Rental)]
                                                  + (rentLines == rentOfLines.end() ? 0 : rentLines->second));
        amounts.haulage = kinds[size_t(Haulage)];
    }
    return owed;
}

namespace {

// The amounts of the kinds `kinds` ticks; the others 0.
OwedAmounts ofKinds(const OwedAmounts& all, const QString& kinds)
{
    using enum SupplierKind;
    // Empty `kinds`, as for a supplier missing from the register, leaves all amounts at 0,
    // whatever his rows add up to.
    OwedAmounts owed;
    owed.bulk = hasKind(kinds, Bulk) ? all.bulk : 0;
    owed.sundry = hasKind(kinds, Sundry) ? all.sundry : 0;
    owed.fixedAssets = hasKind(kinds, Machinery) ? all.fixedAssets : 0;
    owed.rent = hasKind(kinds, Rental) ? all.rent : 0;
    owed.haulage = hasKind(kinds, Haulage) ? all.haulage : 0;
    return owed;
}

} // namespace

OwedAmounts OwedCalculator::unpaid(const QString& supplier, const QString& site, const QString& kinds,
                                   const std::optional<Period>& period)
{
    // A blank supplier or site has an empty key and no entry in the map; the subscript then
    // supplies zero amounts where at() would throw.
    return ofKinds(unpaidOfEveryKind({{platform::trimmedText(supplier), platform::trimmedText(site)}},
                                     period)[supplierPayablesKey(supplier, site)],
                   kinds);
}

// The rent owed whether or not the supplier is registered for that kind, unlike unpaid.
double OwedCalculator::rent(const QString& supplier, const QString& site, const std::optional<Period>& period)
{
    return unpaidOfEveryKind({{platform::trimmedText(supplier), platform::trimmedText(site)}},
                             period)[supplierPayablesKey(supplier, site)]
        .rent;
}

namespace {

// 总量 × 日租金 × days, to the fen: what a "租" line adds, a "还" line takes
// back.
double rentOverDays(const QVariantList& line, qint64 days)
{
    // Money, held to the fen line by line as the rent settlement prints it.
    const double amount = common::roundCents(line.value(2).toDouble() * line.value(3).toDouble() * double(days));
    // The sign comes from the type alone, and a line of any other type counts 0.
    const QString type = platform::trimmedText(platform::textOf(line.value(1)));
    return type == QStringLiteral("租") ? amount : type == QStringLiteral("还") ? -amount : 0;
}

} // namespace

// Take 10 units at 2.00 on 1 May and give back 4 on 6 May. On 11 May the first line adds 10 × 2 ×
// 10 = 200 and the second takes back 4 × 2 × 5 = 40, leaving 160. A line dated after `today` is
// held at 0 days, so it adds nothing yet.
double OwedCalculator::rentOfLine(const QVariantList& line, QDate today)
{
    return rentOverDays(line, std::max<qint64>(0, line.value(0).toDate().daysTo(today)));
}

// The days are not held at 0 here: a day before the line's date gives a negative count, and the
// amount changes sign.
double OwedCalculator::rentOnceCountedTo(const QVariantList& line, QDate day)
{
    return rentOverDays(line, line.value(0).toDate().daysTo(day));
}

// A stored settled amount comes first, even if it is 0. Without one, the amount is worked out from
// the day settled to: 10 units at 2.00 from 1 May, settled to 6 May, make 100. An unsettled line
// has neither and gives 0.
double OwedCalculator::settledRentOf(const QVariantList& line)
{
    if (const QVariant settled = line.value(4); !settled.isNull())
        return settled.toDouble();
    const QDate settledTo = common::readDate(line.value(5));
    return settledTo.isValid() ? rentOnceCountedTo(line, settledTo) : 0;
}

// Both terms are to the fen, so what successive settlements take of a line
// adds up to its rent to the last one's day exactly, as the rent
// settlement report counts it.
double OwedCalculator::rentOwedOnLine(const QVariantList& line, QDate today)
{
    // For that same line on 11 May, 200 of rent less the 100 settled leaves 100 owed.
    return common::roundCents(rentOfLine(line, today) - settledRentOf(line));
}

// Counts payments in force, outside contracts and not yet taken into a settlement, a missing 结算标志
// being read as not taken. The class is not tested, so prepayments are included.
double OwedCalculator::openPayments(const QString& supplier, const QString& site)
{
    return sum(QStringLiteral("SELECT SUM(支取金额) FROM 供应商帐目明细 WHERE 姓名 = ? AND 工地名称 = ? "
                              "AND COALESCE(结算标志, 0) = 0 AND ")
                   + review::effectiveCondition(names::review_kind::kSupplierPayment) + kNoContract,
               {platform::trimmedText(supplier), platform::trimmedText(site)});
}

// Reads the register once for all the suppliers, however many sites each has. Suppliers not in the
// register are absent from the result, and callers treat them as having no kinds.
std::map<QString, OwedCalculator::Terms> OwedCalculator::termsOf(const std::vector<SupplierSite>& pairs)
{
    std::map<QString, Terms> terms;
    QVariantList names;
    for (const SupplierSite& pair : pairs)
        if (!names.contains(pair.supplier))
            names << pair.supplier;
    if (names.isEmpty())
        return terms;
    const platform::Rows suppliers = db_.query(QStringLiteral("SELECT 供应商名称, 类别, 付款限额 FROM 原材料供应商 "
                                                              "WHERE 供应商名称 IN (%1) ORDER BY 编号")
                                                   .arg(platform::placeholders(names.size())),
                                               names);
    // try_emplace keeps the first entry, so if two register rows have the same trimmed name, the
    // one with the lower 编号 sets the terms.
    for (int i = 0; i < suppliers.size(); ++i)
        terms.try_emplace(platform::trimmedText(platform::textOf(suppliers.at(i, 0))),
                          Terms{platform::textOf(suppliers.at(i, 1)), suppliers.at(i, 2)});
    return terms;
}

// The limit is a percentage: 1000 owed with a 付款限额 of 80 gives 800. No limit stored means the
// whole amount, while a stored 0 allows nothing.
std::map<QString, double> OwedCalculator::owedWithinLimit(const std::vector<SupplierSite>& pairs)
{
    std::map<QString, double> within;
    if (pairs.empty())
        return within;
    const std::map<QString, Terms> terms = termsOf(pairs);
    const std::map<QString, OwedAmounts> all = unpaidOfEveryKind(pairs, std::nullopt);
    for (const SupplierSite& pair : pairs) {
        const auto found = terms.find(pair.supplier);
        const Terms t = found == terms.end() ? Terms{} : found->second;
        // The amounts are cut to the registered kinds before the total is taken, so an
        // unregistered supplier comes to 0. at() depends on unpaidOfEveryKind having an entry for
        // each pair.
        const double total = ofKinds(all.at(supplierPayablesKey(pair.supplier, pair.site)), t.kinds).total();
        within[supplierPayablesKey(pair.supplier, pair.site)] =
            t.limit.isValid() && !t.limit.isNull() ? total * t.limit.toDouble() / 100 : total;
    }
    return within;
}

// Stricter than openPayments: payments still waiting for review count too, so money already asked
// for is not offered twice. The payment named by `exceptNumber` is left out, so that editing it
// does not set its stored amount against itself.
double OwedCalculator::openPaymentsAtEntry(const QString& supplier, const QString& site, const QString& exceptNumber)
{
    // An empty text may be bound as NULL, which no number differs from.
    return sum(QStringLiteral("SELECT SUM(支取金额) FROM 供应商帐目明细 WHERE 姓名 = ? AND 工地名称 = ? "
                              "AND COALESCE(结算标志, 0) = 0 AND COALESCE(工资编号, '') <> COALESCE(?, '') AND ")
                   + review::notRejectedCondition(names::review_kind::kSupplierPayment) + kNoContract,
               {platform::trimmedText(supplier), platform::trimmedText(site), platform::trimmedText(exceptNumber)});
}

// What a payment being entered may still take. With 1000 owed, a limit of 80 and 300 in other open
// payments, it is 800 − 300 = 500. The result goes below 0 when those payments exceed the limit.
double OwedCalculator::payable(const QString& supplier, const QString& site, const QString& exceptNumber)
{
    const QString key = supplierPayablesKey(supplier, site);
    return common::roundSignificant15(owedWithinLimit(pairsOf({key}))[key]
                                      - openPaymentsAtEntry(supplier, site, exceptNumber));
}

// For each supplier at the sites: unpaid amounts of his kinds, less open payments, plus what his
// settlements still leave to pay. With 1000 unpaid, 300 paid and 200 left on settlements, that is
// 900. The percentage limit is not applied.
std::vector<OwedCalculator::SupplierOwed> OwedCalculator::owedLessPaidAt(const QStringList& sites)
{
    std::vector<SupplierOwed> owed;
    if (sites.isEmpty())
        return owed;
    const Reach reach{{}, sites};
    QVariantList params;
    // No kind is given, so any named supplier's payments are read, whatever he is registered for.
    const QString sitesSql = reachCondition(reach, QStringLiteral("姓名"), params);
    const platform::Rows paid = db_.query(
        QStringLiteral("SELECT 姓名, 工地名称, SUM(支取金额) FROM 供应商帐目明细 WHERE ") + sitesSql
            + QStringLiteral(" AND COALESCE(结算标志, 0) = 0 AND ")
            + review::effectiveCondition(names::review_kind::kSupplierPayment) + kNoContract
            + QStringLiteral(" GROUP BY 姓名, 工地名称 ORDER BY 姓名, 工地名称"),
        params);
    std::map<QString, double> paidByKey;
    for (int i = 0; i < paid.size(); ++i)
        if (const QString key = keyOf(paid.at(i, 0), paid.at(i, 1)); !key.isEmpty())
            paidByKey[key] += paid.at(i, 2).toDouble();
    QVariantList settledParams;
    const QString settledLeft = settlementLeftSql(PaymentsCounted::Effective, settledParams);
    // The sites go after whatever settlementLeftSql appended, as its expression stands in the
    // select list, ahead of the WHERE.
    for (const QString& site : sites)
        settledParams << platform::trimmedText(site);
    const platform::Rows settled = db_.query(
        QStringLiteral("SELECT s.姓名, s.工地名称, SUM(%1) FROM 供应商结算表 s WHERE s.工地名称 IN (%2) "
                       "AND COALESCE(s.合同编号, '') = '' AND %3 GROUP BY s.姓名, s.工地名称 ORDER BY s.姓名, s.工地名称")
            .arg(settledLeft, platform::placeholders(sites.size()), settlementOwingCondition()),
        settledParams);
    std::map<QString, double> settledByKey;
    for (int i = 0; i < settled.size(); ++i)
        if (const QString key = keyOf(settled.at(i, 0), settled.at(i, 1)); !key.isEmpty())
            settledByKey[key] += settled.at(i, 2).toDouble();
    std::map<QString, OwedAmounts> all = unpaidOfEveryKind(reach, std::nullopt);
    // Suppliers with only payments or only settlements get an entry of zeros; otherwise someone
    // paid in advance with nothing delivered would be missing instead of showing a negative
    // amount.
    for (const auto& [key, amount] : paidByKey)
        all.try_emplace(key);
    for (const auto& [key, amount] : settledByKey)
        all.try_emplace(key);
    std::vector<SupplierSite> pairs;
    // front() needs a key that splits into a pair; the keys here all come from keyOf, with the
    // empty ones left out.
    for (const auto& [key, amounts] : all)
        pairs.push_back(pairsOf({key}).front());
    const std::map<QString, Terms> terms = termsOf(pairs);
    for (const SupplierSite& pair : pairs) {
        const QString key = supplierPayablesKey(pair.supplier, pair.site);
        const auto found = terms.find(pair.supplier);
        const OwedAmounts his = ofKinds(all.at(key), found == terms.end() ? QString() : found->second.kinds);
        // The settlements' remainder is added after the cut by kind, so it counts in full whatever
        // the supplier is registered for. The subscripts give 0 for an account absent from either
        // map.
        owed.push_back({pair.supplier, pair.site,
                        common::roundSignificant15(his.total() - paidByKey[key] + settledByKey[key])});
    }
    return owed;
}

// Gathers the open payments of the accounts, then works out what is owed only for those holding a
// payment that can be refused. Accounts within their limit do not appear in the result.
std::map<QString, QStringList> OwedCalculator::paymentsOverOwed(const QStringList& keys)
{
    std::map<QString, QStringList> over;
    const std::vector<SupplierSite> pairs = pairsOf(keys);
    if (pairs.empty())
        return over;
    QVariantList params;
    const QString pairsSql = pairCondition(pairs, QStringLiteral("姓名"), params);
    // A prepayment stands whatever is owed, but what an "应付" payment may
    // reach is what is owed less every open payment, prepayments included,
    // as the save offers it.
    const platform::Rows payments = db_.query(
        QStringLiteral("SELECT 姓名, 工地名称, 工资编号, 支取金额, 付款类别 FROM 供应商帐目明细 WHERE ") + pairsSql
            + QStringLiteral(" AND COALESCE(结算标志, 0) = 0 AND ")
            + review::effectiveCondition(names::review_kind::kSupplierPayment) + kNoContract
            + QStringLiteral(" ORDER BY 工资编号"),
        params);
    std::map<QString, std::pair<QStringList, double>> paid;
    for (int i = 0; i < payments.size(); ++i) {
        // The amount grows with every payment of the account, but only limited ones are listed.
        // With 800 allowed, a prepayment of 400 and an "应付" payment of 500 make 900, and the "应付"
        // one is named although it would fit alone.
        auto& [numbers, amount] = paid[keyOf(payments.at(i, 0), payments.at(i, 1))];
        if (limitedByWhatIsOwed(platform::textOf(payments.at(i, 4))))
            numbers << platform::textOf(payments.at(i, 2));
        amount += payments.at(i, 3).toDouble();
    }
    // Accounts with nothing but prepayments have no payment to name, so they are dropped before
    // the costlier sums.
    std::erase_if(paid, [](const auto& entry) { return entry.second.first.isEmpty(); });
    if (paid.empty())
        return over;
    QStringList paidKeys;
    for (const auto& [key, payment] : paid)
        paidKeys << key;
    const std::map<QString, double> owed = owedWithinLimit(pairsOf(paidKeys));
    // Compared in whole fen, because sums of doubles drift: 0.1 + 0.2 comes out slightly above
    // 0.3, yet both sides round to 30 and the payments pass. Paying exactly what is allowed is not
    // over.
    for (const auto& [key, payment] : paid)
        if (qRound64(payment.second * 100) > qRound64(owed.at(key) * 100))
            over[key] = payment.first;
    return over;
}

} // namespace materials
