/*
 * Works out how much a purchase contract's unpaid deliveries allow to be paid and how much its
 * open payments already take, and refuses while the second stands above the first. One statement
 * in readFigures feeds both the rule and the public figures, so the two share their arithmetic.
 * Writers call the marking functions inside their transaction; these reduce rows to contract
 * numbers and pass them on with the one Account object that holds the rule, its columns and the
 * supplier lock.
 */
#include "materials/purchase_contract_account.h"

#include "common/names.h"
#include "common/outcome.h"
#include "common/rounding.h"
#include "materials/owed_amounts.h"
#include "platform/db/db.h"
#include "review/review_kinds.h"
#include "common/text_checks.h"

#include <map>

namespace materials {

using platform::Db;

namespace {

const QString kAccountName = QStringLiteral("供销合同可付款");

// Amounts are compared as whole cents, so sums of doubles that differ only in their last binary
// digits count as equal: 0.1 + 0.2 and 0.3 both give 30.
qint64 cents(double amount)
{
    return qRound64(amount * 100);
}

QString unpaidDeliveries(const char* table, const QString& kind)
{
    return QStringLiteral("(SELECT SUM(d.金额) FROM %1 d WHERE d.合同编号 = c.编号 AND d.付款标志 = '未付' AND d.金额 <> 0 "
                          "AND %2)")
        .arg(QString::fromUtf8(table), review::effectiveCondition(kind, QStringLiteral("d")));
}

// Open payments on the contract counted as asked, a settlement's own left
// out; `classes` narrows them further.
QString openPayments(const QString& classes, PaymentsCounted counted)
{
    namespace K = names::review_kind;
    return QStringLiteral("(SELECT SUM(p.支取金额) FROM 供应商帐目明细 p WHERE p.合同编号 = c.编号 "
                          "AND COALESCE(p.结算标志, 0) = 0 AND COALESCE(p.付款类别, '') <> '结算付款' %1"
                          "AND p.工资编号 <> ? AND %2)")
        .arg(classes, counted == PaymentsCounted::Effective
                          ? review::effectiveCondition(K::kPurchaseContractPayment, QStringLiteral("p"))
                          : review::notRejectedCondition(K::kPurchaseContractPayment, QStringLiteral("p")));
}

// With 结算付款 already excluded by openPayments, this leaves whatever is not a prepayment, a NULL
// class included. The trailing blank separates it from the AND that follows in the SQL.
const QString kPayableClass = QStringLiteral("AND COALESCE(p.付款类别, '') <> '预付' ");

struct Figures {
    ContractAccountFigures shown;
    double paidPayable = 0;   // the "应付" ones among the paid: what the deliveries limit
};

// Every contract of `contracts` in one statement.
std::map<QString, Figures> readFigures(Db& db, const QStringList& contracts, const QString& exceptPayment,
                                       PaymentsCounted counted = PaymentsCounted::Effective)
{
    namespace K = names::review_kind;
    // The columns are read by position below: 0 the number, 1 the limit, 2 the supplier's kinds, 3
    // and 4 the bulk deliveries, 5 and 6 the sundry ones, 7 the open payments, 8 those of them
    // that are not prepayments.
    const QString sql =
        QStringLiteral("SELECT c.编号, c.付款限额, (SELECT MIN(s.类别) FROM 原材料供应商 s WHERE s.供应商名称 = c.乙方), "
                       "%1, %2, %3, %4, %5, %6 FROM 供销合同表 c WHERE c.编号 IN (%7) ORDER BY c.编号")
            .arg(unpaidDeliveries("材料入库表", K::kBulkReceipt), unpaidDeliveries("大材直进直出表", K::kBulkDirectDelivery),
                 unpaidDeliveries("零星材料入库表", K::kSundryReceipt),
                 unpaidDeliveries("零星材料直进直出表", K::kSundryDirectDelivery), openPayments(QString(), counted),
                 openPayments(kPayableClass, counted), platform::placeholders(contracts.size()));
    // An empty text, never NULL: no payment is left out.
    const QString except = common::isBlank(exceptPayment) ? QStringLiteral("") : platform::trimmedText(exceptPayment);
    // Values bind in the order of the placeholders: the two openPayments columns come before the
    // IN list, so the excepted payment goes in twice ahead of the contract numbers.
    QVariantList params{except, except};
    for (const QString& contract : contracts)
        params << platform::trimmedText(contract);
    const platform::Rows rows = db.query(sql, params);
    std::map<QString, Figures> result;
    for (int i = 0; i < rows.size(); ++i) {
        Figures f;
        ContractAccountFigures& shown = f.shown;
        shown.found = true;
        const QString kinds = platform::textOf(rows.at(i, 2));
        double delivered = 0;
        if (hasKind(kinds, SupplierKind::Bulk))
            delivered += rows.at(i, 3).toDouble() + rows.at(i, 4).toDouble();
        if (hasKind(kinds, SupplierKind::Sundry))
            delivered += rows.at(i, 5).toDouble() + rows.at(i, 6).toDouble();
        shown.delivered = common::roundDecimals(delivered, 3);
        // A limit of NULL and a limit of 0 differ: for 1000 delivered, NULL allows 1000, 80 allows
        // 800 and 0 allows nothing.
        shown.limitSet = !rows.at(i, 1).isNull();
        shown.allowed = shown.limitSet ? common::roundSignificant15(shown.delivered * rows.at(i, 1).toDouble() / 100)
                                       : shown.delivered;
        shown.paid = rows.at(i, 7).toDouble();
        f.paidPayable = rows.at(i, 8).toDouble();
        result.emplace(platform::trimmedText(platform::textOf(rows.at(i, 0))), f);
    }
    return result;
}

// Filters as the paidPayable figure does for effective payments, so the refusal names the payments
// that make up that figure and leaves the prepayments out.
QStringList payablePayments(Db& db, const QString& contract)
{
    return db
        .query(QStringLiteral("SELECT 工资编号 FROM 供应商帐目明细 WHERE 合同编号 = ? AND COALESCE(结算标志, 0) = 0 "
                              "AND COALESCE(付款类别, '') NOT IN ('预付', '结算付款') AND ")
                   + review::effectiveCondition(names::review_kind::kPurchaseContractPayment)
                   + QStringLiteral(" ORDER BY 工资编号"),
               {contract})
        .texts(0);
}

// Prepayments stand whatever was delivered; the "应付" payments only
// within it, less the prepayments, as the save offers them.
void refuseOverDelivered(Db& db, const QStringList& contracts)
{
    // Both conditions must hold. With 800 allowed, a prepayment of 500 and an "应付" payment of 300
    // pass, while 300.01 is refused; a prepayment of 900 alone passes, because paidPayable is 0.
    // The map is ordered by number, so the first contract in that order to break the rule is the
    // one named.
    for (const auto& [contract, f] : readFigures(db, contracts, QString()))
        if (cents(f.paidPayable) > 0 && cents(f.shown.paid) > cents(f.shown.allowed))
            throw common::Refused(
                kContractPaymentsOverDelivered.arg(contract, payablePayments(db, contract).join(QStringLiteral("、"))));
}

// The contract's terms, its supplier's kinds, its deliveries and payments,
// by the columns readFigures reads.
std::vector<common::AccountRead> contractAccountReads()
{
    const QStringList review{QStringLiteral("级别"), QStringLiteral("审核状态"), QStringLiteral("审核状态2"),
                             QStringLiteral("状态")};
    const QStringList deliveries =
        QStringList{QStringLiteral("合同编号"), QStringLiteral("付款标志"), QStringLiteral("金额")} + review;
    const QStringList byContract{QStringLiteral("合同编号")};
    // The last list of an entry holds the columns contractKeysOfRows needs to find the contract in
    // a row. The supplier register has none, as the columns read from it name no contract.
    return {
        {QStringLiteral("供销合同表"), {QStringLiteral("编号"), QStringLiteral("付款限额"), QStringLiteral("乙方")},
         {QStringLiteral("编号")}},
        {QStringLiteral("原材料供应商"), {QStringLiteral("供应商名称"), QStringLiteral("类别")}},
        {QStringLiteral("材料入库表"), deliveries, byContract},
        {QStringLiteral("大材直进直出表"), deliveries, byContract},
        {QStringLiteral("零星材料入库表"), deliveries, byContract},
        {QStringLiteral("零星材料直进直出表"), deliveries, byContract},
        {QStringLiteral("供应商帐目明细"),
         QStringList{QStringLiteral("合同编号"), QStringLiteral("结算标志"), QStringLiteral("付款类别"), QStringLiteral("工资编号"),
                     QStringLiteral("支取金额")}
             + review,
         {QStringLiteral("合同编号"), QStringLiteral("付款类别")}},
    };
}

// A prepayment stands whatever was delivered: its own writes leave the
// account's rule alone (the rule still counts it against the "应付" ones).
QStringList contractKeysOfRows(const QString& table, const platform::Rows& rows)
{
    // The contract table carries the number in 编号, the other tables in 合同编号. If the rows lack that
    // column the index is below 0 and the result is an empty list.
    const int column =
        rows.columnIndex(table == QStringLiteral("供销合同表") ? QStringLiteral("编号") : QStringLiteral("合同编号"));
    const int paymentClass = rows.columnIndex(QStringLiteral("付款类别"));
    QStringList keys;
    for (int i = 0; column >= 0 && i < rows.size(); ++i) {
        const QString kind =
            paymentClass < 0 ? QString() : platform::trimmedText(platform::textOf(rows.at(i, paymentClass)));
        // Rows without a 付款类别 column, such as deliveries, have an empty kind and pass this test.
        // Blank and repeated numbers are not filtered here.
        if (kind != QStringLiteral("预付") && kind != QStringLiteral("结算付款"))
            keys << platform::trimmedText(platform::textOf(rows.at(i, column)));
    }
    return keys;
}

// The register rows of the contracts' suppliers, whose kinds say which
// deliveries count: the register's change of them locks the row first.
void lockSuppliersOfContracts(Db& db, const QStringList& contracts)
{
    if (db.lockingClause().isEmpty() || contracts.isEmpty())
        return;
    QVariantList numbers;
    for (const QString& contract : contracts)
        numbers << contract;
    // The rows are locked in 编号 order, so two writers with overlapping suppliers wait for each
    // other and do not deadlock.
    db.query(QStringLiteral("SELECT 编号 FROM 原材料供应商 WHERE 供应商名称 IN (SELECT 乙方 FROM 供销合同表 WHERE 编号 IN (%1)) "
                            "ORDER BY 编号")
                     .arg(platform::placeholders(numbers.size()))
                 + db.lockingClause(),
             numbers);
}

} // namespace

const common::Account& purchaseContractAccount()
{
    static const common::Account account{kAccountName, refuseOverDelivered, contractAccountReads(), contractKeysOfRows,
                                         lockSuppliersOfContracts};
    return account;
}

void markPurchaseContracts(Db& db, const QStringList& contracts)
{
    common::markAccounts(db, purchaseContractAccount(), contracts);
}

void markPurchaseContractsOf(Db& db, const platform::Rows& rows)
{
    markPurchaseContracts(db, contractKeysOfRows(QString(), rows));
}

void markPurchaseContractsOfDelivery(Db& db, const QString& table, const QString& number)
{
    // Reads what is stored at the moment of the call, so it has to run while the rows still name
    // the contract concerned. A table name cannot be bound as a parameter, hence
    // checkedIdentifier.
    markPurchaseContracts(db, db.query(QStringLiteral("SELECT DISTINCT 合同编号 FROM %1 WHERE 编号 = ?")
                                           .arg(Db::checkedIdentifier(table)),
                                       {platform::trimmedText(number)})
                                  .texts(0));
}

ContractAccountFigures purchaseContractFigures(Db& db, const QString& contract, const QString& exceptPayment,
                                               PaymentsCounted counted)
{
    const std::map<QString, Figures> read = readFigures(db, {platform::trimmedText(contract)}, exceptPayment, counted);
    return read.empty() ? ContractAccountFigures{} : read.begin()->second.shown;
}

std::map<QString, ContractAccountFigures> purchaseContractFigures(Db& db, const QStringList& contracts)
{
    std::map<QString, ContractAccountFigures> figures;
    if (contracts.isEmpty())
        return figures;
    for (const auto& [contract, f] : readFigures(db, contracts, QString()))
        figures.emplace(contract, f.shown);
    QVariantList params;
    // settlementLeftSql adds its own values to params, and its text stands in the SELECT list
    // ahead of the IN list, so it has to run before the contract numbers are appended.
    const QString left = settlementLeftSql(PaymentsCounted::Effective, params);
    for (const QString& contract : contracts)
        params << platform::trimmedText(contract);
    const platform::Rows owed = db.query(
        QStringLiteral("SELECT s.合同编号, SUM(%1) FROM 供应商结算表 s WHERE s.合同编号 IN (%2) AND %3 "
                       "GROUP BY s.合同编号 ORDER BY s.合同编号")
            .arg(left, platform::placeholders(contracts.size()), settlementOwingCondition()),
        params);
    for (int i = 0; i < owed.size(); ++i)
        if (const auto found = figures.find(platform::trimmedText(platform::textOf(owed.at(i, 0))));
            found != figures.end())
            found->second.settlementsOwed = common::roundSignificant15(owed.at(i, 1).toDouble());
    return figures;
}

} // namespace materials
