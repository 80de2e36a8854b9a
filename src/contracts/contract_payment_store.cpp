/*
 * Keeps the payments of contracts and what may still be paid on them. A save checks the entry,
 * locks the contract, measures the amount against the payable sum, writes the row and, at review
 * level 0, its ledger row at once; at a higher level the ledger row comes through
 * contractPaymentEffects when a review makes the payment effective. Saves, removals and passes
 * also hand the contract to an account whose check recomputes the limits from effective documents.
 * The settlement's paid state is refreshed after a save or removal, so the contract lock has to
 * come before these steps.
 */
#include "contracts/contract_payment_store.h"

#include "common/store_rights.h"
#include "common/accounts.h"
#include "common/document_versions.h"
#include "common/single_row_document.h"
#include "common/chinese_amount.h"
#include "common/fund_ledger.h"
#include "common/messages.h"
#include "common/names.h"
#include "common/number_format.h"
#include "common/rounding.h"
#include "common/session.h"
#include "common/store_transaction.h"
#include "common/text_checks.h"
#include "common/work_table.h"
#include "common/write_scope.h"
#include "contracts/adjustment_store.h"
#include "contracts/contract_numbers.h"
#include "contracts/contract_seam.h"
#include "contracts/works_settlement_store.h"
#include "platform/db/db.h"
#include "review/review_service.h"

#include <map>

namespace contracts {

using common::Refusal;
using common::Refused;
using platform::Db;
namespace F = contract_payment_field;

namespace {

const QString kPaymentKey = QStringLiteral("合同编号 = ? AND 机器编号 = ?");
// paymentOfRow reads these columns by position, from 0 for 合同编号 to 23 for 级别. A column added or
// moved here has to be moved there as well; the count below follows by itself from the commas.
const QString kPaymentColumns = QStringLiteral(
    "合同编号, 机器编号, 姓名, 付款类别, 金额, 大写, 付款方式, 银行, 银行帐号, 票据编号, 备注, 制单人, 发生日期, "
    "工地名称, 审核状态, 审核人, 审核日期, 审核意见, 审核状态2, 审核人2, 审核日期2, 审核意见2, 状态, 级别");

// The columns a list shows, before the whole row the version is taken from.
const int kPaymentColumnCount = int(kPaymentColumns.count(u',')) + 1;

// A payment is one row named by its contract and its serial on it.
common::SingleRowDocuments paymentDocuments(Db& db, const common::Session& session)
{
    // The key columns are given in the order in which save and remove pass their values to
    // openStored: contract, then serial.
    common::SingleRowTable t;
    t.table = QStringLiteral("合同付款表");
    t.notMaker = ContractPaymentStore::kNotMaker;
    t.makerColumn = QStringLiteral("制单人");
    t.keyColumns = {QStringLiteral("合同编号"), QStringLiteral("机器编号")};
    return common::SingleRowDocuments(db, session, t);
}

const review::ReviewKind& paymentReviewKind()
{
    return review::kindNamed(names::review_kind::kContractPayment);
}

qint64 paymentCents(double amount)
{
    return qRound64(amount * 100);
}

// Sums are rounded to three decimals to drop the noise of adding doubles, one digit finer than the
// cents they are later compared in.
double paymentRound3(double value)
{
    return common::roundDecimals(value, 3);
}

// The amount as the other contract documents read a typed number: the whole
// text a plain number, or refused at the check.
double typedAmount(const ContractPayment& p)
{
    return common::roundCents(strictNumberOf(p.amount));
}

// A null review date gives an empty text instead of a formatted invalid date.
QString paymentDateText(const QVariant& value)
{
    return value.isNull() ? QString() : value.toDate().toString(QStringLiteral("yyyy-MM-dd"));
}

StoredContractPayment paymentOfRow(const platform::Rows& rows, int r)
{
    // Texts are trimmed here, so later comparisons with the kinds and review states need no
    // trimming of their own.
    const auto text = [&](int c) { return platform::trimmedText(platform::textOf(rows.at(r, c))); };
    StoredContractPayment s;
    ContractPayment& p = s.payment;
    p.contract = text(0);
    p.serial = rows.at(r, 1).toInt();
    p.party = text(2);
    p.kind = text(3);
    // A null amount stays an empty text and is not shown as 0.
    p.amount = rows.at(r, 4).isNull() ? QString() : common::plainNumber(rows.at(r, 4).toDouble());
    p.capitals = text(5);
    p.way = text(6);
    p.bank = text(7);
    p.account = text(8);
    p.bill = text(9);
    p.remark = text(10);
    s.maker = text(11);
    p.date = rows.at(r, 12).toDate();
    p.site = text(13);
    s.state1 = text(14);
    s.reviewer1 = text(15);
    s.date1 = paymentDateText(rows.at(r, 16));
    s.opinion1 = text(17);
    s.state2 = text(18);
    s.reviewer2 = text(19);
    s.date2 = paymentDateText(rows.at(r, 20));
    s.opinion2 = text(21);
    s.effective = rows.at(r, 22).toInt() != 0;
    s.level = rows.at(r, 23).toInt();
    // The version is taken from the columns after the named ones, the t.* part of
    // selectedPayments, so a column that is not shown counts in it too.
    p.version = common::rowVersion(rows, r, kPaymentColumnCount);
    return s;
}

// The shown columns, then the whole row for the version: one read.
QString selectedPayments()
{
    return QStringLiteral("SELECT %1, t.* FROM 合同付款表 t WHERE ").arg(kPaymentColumns);
}

// An empty kind sums every payment of the contract. No review state is tested, so a payment still
// waiting for review already uses up its share, and two pending payments cannot both claim the
// same remainder.
double paidOnContract(Db& db, const QString& contract, const QString& kind = {})
{
    QString sql = QStringLiteral("SELECT COALESCE(SUM(金额), 0) FROM 合同付款表 WHERE 合同编号 = ?");
    QVariantList params = {contract};
    if (!kind.isEmpty()) {
        sql += QStringLiteral(" AND 付款类别 = ?");
        params << kind;
    }
    return db.scalar(sql, params).toDouble();
}

// What may be paid of the kind on the contract, every payment of the
// contract counted whatever its state, adjustments only while effective.
// A kind that does not fit the contract's settled state is refused; the
// kinds of a settled contract pay nothing without an effective settlement.
double payableOf(Db& db, const ContractRow& contract, const QString& kind)
{
    // An advance may reach the contract's share less retention, earlier payments and deductions,
    // plus the additions. With amount 100000, limit 80, retention 5000, paid 30000, decreases
    // 2000, claims 1000, increases 4000 and rewards 500, that is 80000 - 5000 - 30000 - 2000 -
    // 1000 + 4000 + 500 = 46500.
    if (kind == kAdvance) {
        if (!contract.open)
            throw Refused(ContractPaymentStore::kAdvanceOnSettled, F::kKind);
        const ContractAdjustmentSums sums = effectiveAdjustmentSums(db, contract.number);
        // Dividing by 100.0 keeps the fraction; an integer division would turn a limit of 80 into
        // 0.
        const double limitShare = contract.paymentLimit / 100.0;
        return paymentRound3(contract.amount * limitShare - contract.retention - paidOnContract(db, contract.number)
                      - sums.decreases - sums.claims + sums.increases + sums.rewards);
    }
    if (kind != kSettlementPayment && kind != kRetentionReturn)
        throw Refused(ContractPaymentStore::kUnknownKind, F::kKind);
    if (contract.open)
        throw Refused(ContractPaymentStore::kSettledKindOnOpen, F::kKind);
    // Without an effective settlement the answer is 0, not a refusal, so the screen can show it
    // while a save of a positive amount still fails at the limit.
    const std::optional<double> settlement = effectiveWorksSettlementAmount(db, contract.number);
    if (!settlement)
        return 0;
    // The two kinds draw on separate sums: settlement payments on the settled amount, retention
    // returns on the retention. Only payments of the same kind are taken off.
    const double base = kind == kSettlementPayment ? *settlement : contract.retention;
    return paymentRound3(base - paidOnContract(db, contract.number, kind));
}

// The save's limit: `amount` within what may be paid of the kind, `counted`
// of it already among the contract's payments (a change).
void ensureWithinPayable(Db& db, const ContractRow& contract, const QString& kind, double amount, double counted)
{
    // On a change the stored amount is already among the payments summed, so it is added back.
    // With 100 left and a stored 300 the limit is 400: a new amount of 400 is accepted and 400.01
    // refused.
    const double limit = paymentRound3(payableOf(db, contract, kind) + counted);
    if (paymentCents(amount) > paymentCents(limit))
        throw Refused(ContractPaymentStore::kOverLimit.arg(common::plainNumber(limit)), F::kAmount);
}

// What the save checks of what the payment stands on, again when a
// decision makes the stored payment effective: its contract effective, a
// settlement's payment on an effective settlement. What it may reach is
// the contract's account's.
void checkPassedPayment(Db& db, const review::DocumentKey& key)
{
    // The contract is read anew by the key's number, because its state may have changed between
    // the save and the decision.
    const std::optional<ContractRow> contract = readContract(db, key.value(0).toString());
    if (!contract || !contract->effective)
        throw Refused(ContractPaymentStore::kContractMissingAtPass.arg(platform::trimmedText(key.value(0).toString())),
                      F::kContract);
    const QVariant kindRead = db.scalar(QStringLiteral("SELECT 付款类别 FROM 合同付款表 WHERE ") + kPaymentKey,
                                        {contract->number, key.value(1).toInt()});
    // An invalid result is taken to mean that the payment row is no longer there.
    if (!kindRead.isValid())
        throw Refused(review::kNotFoundRefusal);
    const QString kind = platform::trimmedText(platform::textOf(kindRead));
    // Without one the kind's payable reads nothing rather than a debt.
    if ((kind == kSettlementPayment || kind == kRetentionReturn) && !effectiveWorksSettlementAmount(db, contract->number))
        throw Refused(ContractPaymentStore::kSettlementNotEffective);
    // No amount is compared here. The contract is handed to the account, whose check,
    // refuseWorksPaymentsBeyond, does that.
    markWorksContracts(db, {contract->number});
}

// Contract number, site, party, serial and maker come from the arguments and not from the entry,
// so the screen cannot put a payment under another party or site. The amount and its capitals are
// both derived from typedAmount and therefore agree. Level 0 stores 状态 as 1, a higher level as 0.
void insertPayment(Db& db, const ContractPayment& p, const ContractRow& contract, const QString& party, int serial,
                   const QString& maker, int level)
{
    db.exec(QStringLiteral(
                "INSERT INTO 合同付款表(合同编号, 机器编号, 姓名, 付款类别, 金额, 大写, 付款方式, 银行, 银行帐号, "
                "票据编号, 备注, 制单人, 发生日期, 工地名称, 审核状态, 审核状态2, 状态, 级别) "
                "VALUES (?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?)"),
            {contract.number, serial, party, platform::trimmedText(p.kind), typedAmount(p),
             common::storedAmountInCapitals(typedAmount(p)), platform::trimmedText(p.way),
             platform::trimmedText(p.bank), platform::trimmedText(p.account), platform::trimmedText(p.bill),
             platform::trimmedText(p.remark), maker, p.date, contract.site, review::kNotReviewed, review::kNotReviewed,
             level == 0 ? 1 : 0, level});
}

// A change writes what the register lets the user change and starts the
// review afresh: at a level above 0 it waits for the first level again, at
// level 0 it is effective at once; either way no earlier "未通过" stays.
void updatePayment(Db& db, const ContractPayment& p, const QString& contract, int level)
{
    // Contract, serial, party, kind, site and maker are not in the SET list, so a change leaves
    // them as first saved.
    const QString sql = QStringLiteral("UPDATE 合同付款表 SET 付款方式 = ?, 金额 = ?, 大写 = ?, 银行 = ?, 银行帐号 = ?, 票据编号 = ?, "
                                       "发生日期 = ?, 备注 = ?, 状态 = ?, 级别 = ?, 审核状态 = ?, 审核状态2 = ? WHERE ")
        + kPaymentKey;
    const QVariantList values = {platform::trimmedText(p.way),
                                 typedAmount(p),
                                 common::storedAmountInCapitals(typedAmount(p)),
                                 platform::trimmedText(p.bank),
                                 platform::trimmedText(p.account),
                                 platform::trimmedText(p.bill),
                                 p.date,
                                 platform::trimmedText(p.remark),
                                 level == 0 ? 1 : 0,
                                 level,
                                 review::kNotReviewed,
                                 review::kNotReviewed,
                                 contract,
                                 p.serial};
    // The key names one payment, so a count other than 1 means the row went away, and the
    // exception ends the save.
    if (db.exec(sql, values).numRowsAffected() != 1)
        throw Refused(common::kStaleDocument);
}

} // namespace

// The number ties a ledger row to its payment: contract HT01 with serial 3 gives GbsFk:HT01:3.
// Writing and removing both go through here; a changed format would no longer find the rows
// already stored. Trimming makes a padded contract number give the same result.
QString paymentLedgerNumber(const QString& contract, int serial)
{
    return QStringLiteral("GbsFk:%1:%2").arg(platform::trimmedText(contract)).arg(serial);
}

// Both texts are put in by one arg call, so a percent sign followed by a digit in the party's name
// is not taken for a placeholder.
QString paymentLedgerMemo(const QString& party, const QString& way)
{
    return QStringLiteral("合同乙方%1付款(%2)").arg(platform::trimmedText(party), platform::trimmedText(way));
}

// Builds the ledger row from the stored payment, so it has to run after the insert or update.
void writePaymentLedgerRow(Db& db, const QString& contract, int serial)
{
    // The left join keeps the payment when no contract matches; the contract name is then empty.
    const platform::Rows rows = db.query(
        QStringLiteral("SELECT p.发生日期, p.金额, p.姓名, p.付款方式, p.银行帐号, p.工地名称, h.合同名称 "
                       "FROM 合同付款表 p LEFT JOIN 合同表 h ON h.编号 = p.合同编号 WHERE p.合同编号 = ? AND p.机器编号 = ?"),
        {platform::trimmedText(contract), serial});
    if (rows.isEmpty())
        throw Refused(common::kStaleDocument);
    const auto text = [&](int c) { return platform::trimmedText(platform::textOf(rows.at(0, c))); };
    const common::LedgerFields fields{{QStringLiteral("姓名"), text(2)},
                                      {QStringLiteral("付款方式"), text(3)},
                                      {QStringLiteral("银行帐号"), text(4)},
                                      {QStringLiteral("工地名称"), text(5)},
                                      {QStringLiteral("合同名称"), text(6)},
                                      {QStringLiteral("合同编号"), platform::trimmedText(contract)},
                                      {QStringLiteral("机器编号"), QString::number(serial)}};
    const std::optional<common::FundFlowRow> row =
        common::writerRow(names::window::kContractPayments, rows.at(0, 0).toDate(), rows.at(0, 1).toDouble(), fields);
    // The rows under this number are replaced and not added to, so writing the same payment twice
    // leaves one ledger row.
    common::replaceLedgerRows(db, paymentLedgerNumber(contract, serial), {*row});
}

// Returns the name of the filled work table, or an empty text when the payment does not exist, is
// not effective or has no amount. A caller has to test for the empty name before printing.
QString fillPaymentVoucherTable(Db& db, const common::Session& session, const QString& contract, int serial)
{
    const QVariant amount =
        db.scalar(QStringLiteral("SELECT 金额 FROM 合同付款表 WHERE %1 AND %2")
                      .arg(kPaymentKey, review::effectiveCondition(names::review_kind::kContractPayment)),
                  {platform::trimmedText(contract), serial});
    if (!amount.isValid() || amount.isNull())
        return {};
    common::WorkTable table(db, session);
    table.createAsSelect(QStringLiteral("SELECT 合同编号, 机器编号, 姓名, 付款类别, 金额, 大写, 付款方式, 银行, 银行帐号, 票据编号, "
                                        "备注, 制单人, 发生日期, 工地名称, 审核状态, 审核人, 审核日期 FROM 合同付款表 WHERE %1")
                             .arg(kPaymentKey),
                         {platform::trimmedText(contract), serial});
    // The capitals are worked out again from the amount, so the voucher's words match its figure
    // whatever the row has stored. A table name cannot be a bound parameter, hence the identifier
    // check.
    db.exec(QStringLiteral("UPDATE %1 SET 大写 = ?").arg(Db::checkedIdentifier(table.name())), {common::storedAmountInCapitals(amount.toDouble())});
    return table.name();
}

void removePaymentLedgerRow(Db& db, const QString& contract, int serial)
{
    common::removeLedgerRows(db, paymentLedgerNumber(contract, serial));
}

// Recomputes the state from the stored rows instead of adjusting it, so calling it again does no
// harm. It has to follow the write or decision whose result it should reflect.
void refreshSettlementPaidState(Db& db, const QString& contract)
{
    namespace K = names::review_kind;
    const QString number = platform::trimmedText(contract);
    // The first parameter belongs to the inner sum's kind, the second to the settlement's
    // contract, in the order of the question marks.
    const platform::Rows rows = db.query(
        QStringLiteral("SELECT s.合同结算金额, (SELECT COALESCE(SUM(p.金额), 0) FROM 合同付款表 p "
                       "WHERE p.合同编号 = s.合同编号 AND p.付款类别 = ? AND %1) "
                       "FROM 合同结算表 s WHERE s.合同编号 = ? AND %2")
            .arg(review::effectiveCondition(K::kContractPayment, QStringLiteral("p")),
                 review::effectiveCondition(K::kContractSettlement, QStringLiteral("s"))),
        {kSettlementPayment, number});
    // Paid means that no cent is left: a settlement of 50000 with 50000 paid is 已付, with 49999.99
    // paid it is 未付. No effective settlement gives no row and so 未付, while a settlement of 0
    // counts as paid.
    const bool paid = !rows.isEmpty() && paymentCents(rows.at(0, 0).toDouble() - rows.at(0, 1).toDouble()) <= 0;
    db.exec(QStringLiteral("UPDATE 合同结算表 SET 付款状态 = ? WHERE 合同编号 = ?"),
            {paid ? QStringLiteral("已付") : QStringLiteral("未付"), number});
}

// The hooks the review service gets for a payment: apply writes the ledger row, reverse removes
// it. They find the payment by the document key, value 0 being the contract and value 1 the
// serial.
review::ReviewEffects contractPaymentEffects()
{
    review::ReviewEffects effects;
    effects.apply = [](Db& db, const review::DocumentKey& key) {
        writePaymentLedgerRow(db, key.value(0).toString(), key.value(1).toInt());
    };
    effects.reverse = [](Db& db, const review::DocumentKey& key) {
        removePaymentLedgerRow(db, key.value(0).toString(), key.value(1).toInt());
    };
    // Takes the same contract lock as save and remove, so the limits are not checked while a save
    // changes them.
    effects.lockCountedAgainst = [](Db& db, const review::DocumentKey& key) { lockContract(db, key.value(0).toString()); };
    effects.checkLimits = checkPassedPayment;
    return effects;
}

namespace {

const QString kWorksAccountName = QStringLiteral("工程合同可付款");

// What one contract's account reads, in the order of its grouped read.
struct WorksAccount {
    bool effective = false;
    bool open = false;
    double amount = 0;
    // A percentage of the contract amount: 80 stands for a share of 0.8.
    int paymentLimit = 0;
    double retention = 0;
    ContractAdjustmentSums sums;
    double paid = 0;              // every effective payment
    double settlementPaid = 0;    // the effective "结算付款"
    double retentionPaid = 0;     // the effective "退质保金"
    std::optional<double> settlement;   // the effective settlement's amount
};

QString effectiveSum(const char* table, const QString& kindName, const QString& condition = {})
{
    return QStringLiteral("(SELECT SUM(x.金额) FROM %1 x WHERE x.合同编号 = h.编号 %2 AND %3)")
        .arg(QString::fromUtf8(table), condition, review::effectiveCondition(kindName, QStringLiteral("x")));
}

// Every contract of `contracts` in one statement.
std::map<QString, WorksAccount> readWorksAccounts(Db& db, const QStringList& contracts)
{
    namespace K = names::review_kind;
    // The first arg call fills places 1 to 7 and the second takes the remaining 8 and 9. The order
    // of the sums fixes the column numbers read below, 6 to 12, with the settlement at 13.
    const QString sql =
        QStringLiteral("SELECT h.编号, h.状态, h.结算标志, h.合同金额, h.付款限额, h.质保金, %1, %2, %3, %4, %5, %6, %7, "
                       "(SELECT MIN(s.合同结算金额) FROM 合同结算表 s WHERE s.合同编号 = h.编号 AND %8) "
                       "FROM 合同表 h WHERE h.编号 IN (%9) ORDER BY h.编号")
            .arg(effectiveSum("合同变更表", K::kContractChange, QStringLiteral("AND x.变更性质 = ?")),
                 effectiveSum("合同变更表", K::kContractChange, QStringLiteral("AND x.变更性质 = ?")),
                 effectiveSum("合同索赔表", K::kContractClaim), effectiveSum("合同奖励表", K::kContractReward),
                 effectiveSum("合同付款表", K::kContractPayment),
                 effectiveSum("合同付款表", K::kContractPayment, QStringLiteral("AND x.付款类别 = ?")),
                 effectiveSum("合同付款表", K::kContractPayment, QStringLiteral("AND x.付款类别 = ?")))
            .arg(review::effectiveCondition(K::kContractSettlement, QStringLiteral("s")),
                 platform::placeholders(contracts.size()));
    // These four values match the question marks in the sums: the two change kinds, then the two
    // payment kinds. The contract numbers of the IN list follow them.
    QVariantList params{kIncrease, kDecrease, kSettlementPayment, kRetentionReturn};
    for (const QString& contract : contracts)
        params << platform::trimmedText(contract);
    const platform::Rows rows = db.query(sql, params);
    std::map<QString, WorksAccount> accounts;
    for (int i = 0; i < rows.size(); ++i) {
        WorksAccount a;
        a.effective = rows.at(i, 1).toInt() != 0;
        a.open = openFlag(rows.at(i, 2));
        a.amount = rows.at(i, 3).toDouble();
        a.paymentLimit = rows.at(i, 4).toInt();
        a.retention = rows.at(i, 5).toDouble();
        // The order is increases, decreases, claims, rewards, as the subqueries are placed.
        a.sums = {rows.at(i, 6).toDouble(), rows.at(i, 7).toDouble(), rows.at(i, 8).toDouble(), rows.at(i, 9).toDouble()};
        a.paid = rows.at(i, 10).toDouble();
        a.settlementPaid = rows.at(i, 11).toDouble();
        a.retentionPaid = rows.at(i, 12).toDouble();
        // A null here means no effective settlement, which has to stay apart from a settlement of
        // 0.
        if (!rows.at(i, 13).isNull())
            a.settlement = rows.at(i, 13).toDouble();
        // A contract that was asked for but not found has no entry, so the check below passes over
        // it.
        accounts.emplace(platform::trimmedText(platform::textOf(rows.at(i, 0))), a);
    }
    return accounts;
}

// The serials of the contract's effective payments, of the kind when one is given.
QString effectivePaymentSerials(Db& db, const QString& contract, const QString& kind = {})
{
    // Gives the serials for a refusal's message, sorted and joined, such as 1、3、4, so the user can
    // see which payments stand in the way.
    QString sql = QStringLiteral("SELECT 机器编号 FROM 合同付款表 WHERE 合同编号 = ? AND ")
                  + review::effectiveCondition(names::review_kind::kContractPayment);
    QVariantList params{contract};
    if (!kind.isEmpty()) {
        sql += QStringLiteral(" AND 付款类别 = ?");
        params << kind;
    }
    return db.query(sql + QStringLiteral(" ORDER BY 机器编号"), params).texts().join(QStringLiteral("、"));
}

// Nothing paid stands beyond anything.
void refuseBeyond(Db& db, const QString& contract, double paid, double left, const QString& kind = {})
{
    // Both tests are needed: 500 paid with -20 left is refused and the message names 20, but with
    // nothing paid a negative remainder, say after a large claim, is allowed.
    if (paymentCents(paid) > 0 && paymentCents(left) < 0)
        throw Refused(ContractPaymentStore::kPaymentsOverLimit.arg(effectivePaymentSerials(db, contract, kind),
                                                                   common::plainNumber(-left)));
}

// A contract that is not effective carries no payment; an open one its
// advances within what may be paid in advance (the save's formula, with
// the effective payments); a settled one its settlement's payments within
// its effective settlement and its retention returns within the retention.
void refuseWorksPaymentsBeyond(Db& db, const QStringList& contracts)
{
    // The map is ordered by contract number, so with several contracts over their limit the
    // refusal names the first in that order.
    for (const auto& [contract, a] : readWorksAccounts(db, contracts)) {
        if (!a.effective) {
            // Any effective payment is enough to refuse here, whatever its kind; no limit is
            // worked out for such a contract.
            if (paymentCents(a.paid) > 0)
                throw Refused(ContractPaymentStore::kPaidOnContract.arg(effectivePaymentSerials(db, contract)));
            continue;
        }
        if (a.open) {
            // The same terms as payableOf, but a.paid holds effective payments only, so a pending
            // one does not block a change to another document.
            const double limitShare = a.paymentLimit / 100.0;
            refuseBeyond(db, contract, a.paid,
                         paymentRound3(a.amount * limitShare - a.retention - a.paid - a.sums.decreases - a.sums.claims
                                       + a.sums.increases + a.sums.rewards));
            continue;
        }
        // A missing settlement reads as 0, so an effective settlement payment of 500 leaves -500
        // and is refused. Losing the settlement is therefore refused while its payments stand.
        refuseBeyond(db, contract, a.settlementPaid, paymentRound3(a.settlement.value_or(0) - a.settlementPaid),
                     kSettlementPayment);
        refuseBeyond(db, contract, a.retentionPaid, paymentRound3(a.retention - a.retentionPaid), kRetentionReturn);
    }
}

// The contract's terms and every document that moves what may be paid on
// it, by the columns readWorksAccounts reads.
std::vector<common::AccountRead> worksAccountReads()
{
    // The review columns are listed for each table because a decision changes whether a document
    // counts, even when its amount stays the same.
    const QStringList review{QStringLiteral("级别"), QStringLiteral("审核状态"), QStringLiteral("审核状态2"),
                             QStringLiteral("状态")};
    const QStringList amounts = QStringList{QStringLiteral("合同编号"), QStringLiteral("金额")} + review;
    const QStringList byContract{QStringLiteral("合同编号")};
    // An entry names a table, its columns and the column that holds the contract: 编号 in the
    // contract table, 合同编号 in the others. worksKeysOfRows makes the same distinction.
    return {
        {QStringLiteral("合同表"),
         QStringList{QStringLiteral("编号"), QStringLiteral("结算标志"), QStringLiteral("合同金额"), QStringLiteral("付款限额"),
                     QStringLiteral("质保金")}
             + review,
         {QStringLiteral("编号")}},
        {QStringLiteral("合同变更表"), amounts + QStringList{QStringLiteral("变更性质")}, byContract},
        {QStringLiteral("合同索赔表"), amounts, byContract},
        {QStringLiteral("合同奖励表"), amounts, byContract},
        {QStringLiteral("合同付款表"), amounts + QStringList{QStringLiteral("付款类别"), QStringLiteral("机器编号")}, byContract},
        {QStringLiteral("合同结算表"), QStringList{QStringLiteral("合同编号"), QStringLiteral("合同结算金额")} + review,
         byContract},
    };
}

// Finds the contracts that rows of a watched table belong to. If the key column is not among the
// columns, the loop does not run and the list is empty; duplicates are kept.
QStringList worksKeysOfRows(const QString& table, const platform::Rows& rows)
{
    const int column = rows.columnIndex(table == QStringLiteral("合同表") ? QStringLiteral("编号") : QStringLiteral("合同编号"));
    QStringList keys;
    for (int i = 0; column >= 0 && i < rows.size(); ++i)
        keys << platform::trimmedText(platform::textOf(rows.at(i, column)));
    return keys;
}

} // namespace

const common::Account& worksContractAccount()
{
    // Built on the first call and kept for the whole run, so the returned reference stays valid
    // and callers share one account object.
    static const common::Account account{kWorksAccountName, refuseWorksPaymentsBeyond, worksAccountReads(), worksKeysOfRows};
    return account;
}

void markWorksContracts(Db& db, const QStringList& contracts)
{
    // Called after a payment is written or removed, or from the check of a pass; the numbers are
    // the keys readWorksAccounts looks up.
    common::markAccounts(db, worksContractAccount(), contracts);
}

// Chooses which level's review a payment shows. At level 0 no review applies and the result stays
// as constructed.
ShownPaymentReview shownPaymentReview(const StoredContractPayment& s)
{
    ShownPaymentReview shown;
    if (s.level != 1 && s.level != 2)
        return shown;
    shown.shown = true;
    // With two levels the second is shown, unless it has not acted and the first has. A pass at
    // level 1 still waiting for level 2 thus shows as 一级审核 followed by the first state.
    const bool firstActedLast = s.level == 2 && s.state2 == review::kNotReviewed && s.state1 != review::kNotReviewed;
    if (s.level == 1 || firstActedLast) {
        shown.state = (s.level == 2 ? QStringLiteral("一级审核") : QString()) + s.state1;
        shown.reviewer = s.reviewer1;
        shown.date = s.date1;
        shown.opinion = s.opinion1;
    } else {
        shown.state = QStringLiteral("二级审核") + s.state2;
        shown.reviewer = s.reviewer2;
        shown.date = s.date2;
        shown.opinion = s.opinion2;
    }
    // These two comparisons can match for a one-level payment only, since the state of a two-level
    // one carries a prefix; that one becomes its own label.
    if (shown.state == review::kPassed)
        shown.label = QStringLiteral("已审核");
    else if (shown.state == review::kRejected)
        shown.label = QStringLiteral("未通过审核");
    else
        shown.label = shown.state;
    return shown;
}

// The maker or a superuser may change a payment until either level has passed it. A rejected
// payment stays open to change. The settled state of the contract is not looked at here;
// refuseUnchangeable tests it when saving or removing.
bool mayChangePayment(const StoredContractPayment& s, const common::Session& session)
{
    const bool passed = s.state1 == review::kPassed || s.state2 == review::kPassed;
    return (s.maker == session.personName || session.isSuperuser()) && !passed;
}

ContractPaymentStore::ContractPaymentStore(Db& db, const common::Session& session) : db_(db), session_(session) {}

std::optional<Refusal> ContractPaymentStore::missingRight() const
{
    return common::functionRefusal(db_, session_, kFunction);
}

QStringList ContractPaymentStore::contractsOfSite(const QString& site)
{
    // The namespace has to be written out: inside the class the bare name finds this method and
    // not the free function.
    return contracts::contractsOfSite(db_, session_, site);
}

// The number is a forecast for the screen. Another user may take it first, so save asks again
// under the contract lock and reports the serial it used.
int ContractPaymentStore::previewSerial(const QString& contract)
{
    return nextContractSerial(db_, QStringLiteral("合同付款表"), contract);
}

// Prepares the screen after a contract is chosen. An unknown contract and one without a party B
// give the same answer, an empty party, and nothing else is filled in.
ContractPick ContractPaymentStore::pickContract(const QString& contract, const QString& kind)
{
    ContractPick pick;
    const std::optional<ContractRow> row = readContract(db_, contract);
    if (row)
        pick.party = partyBName(db_, row->number);
    if (pick.party.isEmpty())
        return pick;
    pick.nextSerial = previewSerial(contract);
    pick.open = row->open;
    const QString k = platform::trimmedText(kind);
    // These are warnings and do not stop the choice. The save refuses the same pairings of kind
    // and contract state through payableOf.
    if (pick.open && (k == kSettlementPayment || k == kRetentionReturn))
        pick.warning = kSettledKindOnOpen;
    else if (!pick.open && k == kAdvance)
        pick.warning = kAdvanceOnSettled;
    else if (!pick.open && !effectiveWorksSettlementAmount(db_, row->number))
        pick.warning = kSettlementNotEffective;
    return pick;
}

// Gives the screen the figure the save will measure against, turning payableOf's exceptions into a
// refusal in the result.
PayableAmount ContractPaymentStore::payable(const QString& kind, const QString& contract, int serial)
{
    PayableAmount result;
    const std::optional<ContractRow> row = readContract(db_, contract);
    if (!row) {
        result.refusal = Refusal(kContractMissing, F::kContract);
        return result;
    }
    try {
        result.amount = payableOf(db_, *row, platform::trimmedText(kind));
    } catch (const Refused& refused) {
        result.refusal = refused.refusal();
        return result;
    }
    // For a stored payment its own amount is added back, as the save does: 100 left and 300 stored
    // show 400. If the row is gone the figure stays as it is.
    if (serial > 0)
        if (const std::optional<StoredContractPayment> stored = load(row->number, serial))
            result.amount = paymentRound3(result.amount + stored->payment.amount.toDouble());
    return result;
}

std::vector<StoredContractPayment> ContractPaymentStore::query(const ContractPaymentQuery& q)
{
    // The scope's condition comes first, right after WHERE, so the filters that follow can all
    // begin with AND.
    const common::SqlFragment scope = session_.siteScope();
    QString sql = selectedPayments() + scope.sql;
    QVariantList params = scope.params;
    // An empty filter adds neither condition nor parameter, which keeps the question marks and the
    // values in step.
    const auto equal = [&](const char* column, const QString& value) {
        if (value.isEmpty())
            return;
        sql += QStringLiteral(" AND %1 = ?").arg(QString::fromUtf8(column));
        params << platform::trimmedText(value);
    };
    equal("姓名", q.party);
    equal("合同编号", q.contract);
    equal("付款类别", q.kind);
    equal("付款方式", q.way);
    equal("工地名称", q.site);
    equal("制单人", q.maker);
    if (q.from.isValid()) {
        sql += QStringLiteral(" AND 发生日期 >= ?");
        params << q.from;
    }
    // The end day is included by asking for less than the next day: an end of 31 March becomes
    // before 1 April, so a time later on the 31st still matches.
    if (q.to.isValid()) {
        sql += QStringLiteral(" AND 发生日期 < ?");
        params << q.to.addDays(1);
    }
    const platform::Rows rows = db_.query(sql + QStringLiteral(" ORDER BY 发生日期, 合同编号, 机器编号"), params);
    std::vector<StoredContractPayment> payments;
    for (int r = 0; r < rows.size(); ++r)
        payments.push_back(paymentOfRow(rows, r));
    return payments;
}

// Finds one payment by contract and serial, or nothing. save and remove treat nothing as a stale
// document.
std::optional<StoredContractPayment> ContractPaymentStore::load(const QString& contract, int serial)
{
    const platform::Rows rows = db_.query(selectedPayments() + kPaymentKey, {platform::trimmedText(contract), serial});
    if (rows.isEmpty())
        return std::nullopt;
    return paymentOfRow(rows, 0);
}

QStringList ContractPaymentStore::makerNames()
{
    return db_.query(QStringLiteral("SELECT DISTINCT PersonName FROM 用户表 ORDER BY PersonName")).texts(0);
}

QStringList ContractPaymentStore::contractsFor(const QString& site, const QString& partyName)
{
    // Both filters are optional; with neither, the list holds all contracts within the user's
    // project scope.
    const common::SqlFragment scope = session_.projectScope();
    QString sql = QStringLiteral("SELECT 编号 FROM 合同表 WHERE") + scope.sql;
    QVariantList params = scope.params;
    if (!common::isBlank(site)) {
        sql += QStringLiteral(" AND 工程名称 = ?");
        params << platform::trimmedText(site);
    }
    if (!common::isBlank(partyName)) {
        // The contract stores the party's number, so the name is looked up first; when several
        // parties share the name, the contracts of all of them are listed.
        sql += QStringLiteral(" AND 乙方编号 IN (SELECT 编号 FROM 分包商 WHERE 分包商名称 = ?)");
        params << platform::trimmedText(partyName);
    }
    return db_.query(sql + QStringLiteral(" ORDER BY 编号"), params).texts();
}

// Returns the first problem found, with the field it belongs to, or nothing. It reads the entry
// alone and runs before the transaction; what depends on stored rows is checked in save.
std::optional<Refusal> ContractPaymentStore::checkEntry(const ContractPayment& p)
{
    // The order of this table is the order in which missing fields are reported: a form with
    // neither site nor amount hears about the site.
    const std::pair<const QString*, std::pair<QString, QString>> required[] = {
        {&p.site, {kNoSite, F::kSite}},       {&p.kind, {kNoKind, F::kKind}},       {&p.contract, {kNoContract, F::kContract}},
        {&p.way, {kNoWay, F::kWay}},          {&p.amount, {kNoAmount, F::kAmount}}, {&p.party, {kNoParty, F::kParty}}};
    for (const auto& [text, refusal] : required)
        if (common::isBlank(*text))
            return Refusal(refusal.first, refusal.second);
    const QString kind = platform::trimmedText(p.kind);
    if (kind != kAdvance && kind != kSettlementPayment && kind != kRetentionReturn)
        return Refusal(kUnknownKind, F::kKind);
    if (common::characterCount(platform::trimmedText(p.remark)) > 50)
        return Refusal(kRemarkTooLong, F::kRemark);
    // A number below zero is a number, and what is wrong is its sign.
    if (const std::optional<double> signedAmount = common::typedNumber(p.amount, true); signedAmount && *signedAmount < 0)
        return Refusal(kAmountNotPositive, F::kAmount);
    // Has to stand before typedAmount is used, which expects a text that is a plain number.
    if (auto problem = strictNumberProblem(p.amount, "支取金额", F::kAmount))
        return problem;
    // Below a cent nothing is paid: no ledger row of 0.00 stands for it.
    if (paymentCents(typedAmount(p)) <= 0)
        return Refusal(kAmountNotPositive, F::kAmount);
    if (auto problem = common::missingBankProblem(p.way, true, p.bank, p.account, QStringLiteral("bank"),
                                                  QStringLiteral("account")))
        return problem;
    // Length limits in characters for the texts of the entry; the first text that is too long is
    // the one reported.
    if (auto problem = common::firstTextProblem({{p.site, "工地名称", 50, "site"},
                                                 {p.contract, "合同编号", 13, "contract"},
                                                 {p.party, "合同乙方", 50, "party"},
                                                 {p.capitals, "大写", 100, "capitals"},
                                                 {p.way, "付款方式", 10, "way"},
                                                 {p.bank, "银行", 50, "bank"},
                                                 {p.account, "银行帐号", 50, "account"},
                                                 {p.bill, "票据编号", 30, "bill"},
                                                 {p.remark, "备注", 50, "remark"}}))
        return problem;
    if (!p.date.isValid())
        return Refusal(QStringLiteral("登记日期不能为空！"), F::kDate);
    return common::dateProblem(p.date, QStringLiteral("登记日期"), F::kDate);
}

// Shared by save and remove, and called after the contract is locked, so the open flag cannot
// change before the write.
void ContractPaymentStore::refuseUnchangeable(const StoredContractPayment& stored, bool contractOpen) const
{
    // A pass at either level freezes the payment, even when the other level has not acted.
    if (stored.state1 == review::kPassed || stored.state2 == review::kPassed)
        throw Refused(review::kFrozenRefusal);
    // The settlement counted the advances the contract had.
    if (!contractOpen && stored.payment.kind == kAdvance)
        throw Refused(kAdvanceOfSettledContract);
}

// Serial 0 makes a new payment, any other serial changes a stored one. A refusal thrown inside the
// block ends the transaction, so row, ledger and paid state are written together or not at all.
common::SaveOutcome ContractPaymentStore::save(const ContractPayment& p)
{
    if (auto refusal = missingRight())
        return common::SaveOutcome::refused(*refusal);
    if (auto problem = checkEntry(p))
        return common::SaveOutcome::refused(*problem);
    return common::saveInTransaction(db_, [&] {
        // The lock comes before every other read, so the payable sum and the next serial cannot be
        // changed by another save on the contract.
        const std::optional<ContractRow> contract = lockContract(db_, p.contract);
        if (!contract || !contract->effective)
            throw Refused(kContractMissing, F::kContract);
        // The site is the contract's own and not the one typed, so the scope is tested on where
        // the payment will really be stored.
        common::ensureWriteScope(db_, session_, common::WriteScope{contract->site, F::kSite});
        std::optional<StoredContractPayment> stored;
        QString kind = platform::trimmedText(p.kind);
        QString party;
        double countedBefore = 0;
        if (p.serial != 0) {
            // Compares the version the user had loaded before anything is read for the change; the
            // row is then loaded again for its stored kind, state and amount.
            paymentDocuments(db_, session_).openStored({contract->number, p.serial}, p.version);
            stored = load(contract->number, p.serial);
            if (!stored)
                throw Refused(common::kStaleDocument);
            refuseUnchangeable(*stored, contract->open);
            // The kind of a stored payment stays fixed, so the limit is measured for that kind
            // even if the entry names another.
            kind = stored->payment.kind;
            countedBefore = stored->payment.amount.toDouble();
        } else {
            // The party is read from the contract; a contract without one takes no new payment.
            party = partyBName(db_, contract->number);
            if (party.isEmpty())
                throw Refused(kPartyMissing, F::kContract);
        }
        ensureWithinPayable(db_, *contract, kind, typedAmount(p), countedBefore);
        // The level is worked out anew at each save, so a changed payment follows the review
        // setting in force now and not the one it was first saved under.
        const int level = review::ReviewService(db_, session_).levelAtSave(paymentReviewKind(), contract->site);
        int serial = p.serial;
        if (stored) {
            // The old ledger row goes first, since the changed payment may now need review and
            // must not keep an entry in the ledger meanwhile.
            removePaymentLedgerRow(db_, contract->number, serial);
            updatePayment(db_, p, contract->number, level);
        } else {
            // Taken under the lock, so two saves cannot get the same number; it may differ from
            // the one previewed on the screen.
            serial = previewSerial(contract->number);
            ContractPayment fresh = p;
            fresh.kind = kind;
            insertPayment(db_, fresh, *contract, party, serial, session_.personName, level);
        }
        // At level 0 no review will follow, so the ledger row is written now, from the row just
        // stored.
        if (level == 0)
            writePaymentLedgerRow(db_, contract->number, serial);
        // Both steps read what was just written: the account gets the contract for its check, and
        // the paid state is recomputed even for an advance.
        markWorksContracts(db_, {contract->number});
        refreshSettlementPaidState(db_, contract->number);
        // Typed capitals are never stored; the notice is based on the typed text and the text
        // derived from the amount.
        const QString notice = capitalsReplacedNotice(p.capitals, common::storedAmountInCapitals(typedAmount(p)));
        return common::SaveOutcome::done(QString::number(serial), level,
                                         notice.isEmpty() ? QStringList() : QStringList{notice})
            .toldBy(serialToldAs(contract->number, serial));
    });
}

// Follows the order of save: right, lock, version, then the rules against changing. The version
// keeps a user from deleting a payment that was altered since it was loaded.
common::WriteOutcome ContractPaymentStore::remove(const QString& contract, int serial, const QString& version)
{
    if (auto refusal = missingRight())
        return common::WriteOutcome::refused(*refusal);
    return common::writeInTransaction(db_, [&]() -> common::WriteOutcome {
        const std::optional<ContractRow> row = lockContract(db_, contract);
        if (!row)
            throw Refused(common::kStaleDocument);
        paymentDocuments(db_, session_).openStored({row->number, serial}, version);
        const std::optional<StoredContractPayment> stored = load(row->number, serial);
        if (!stored)
            throw Refused(common::kStaleDocument);
        refuseUnchangeable(*stored, row->open);
        // A payment still waiting for review may have no ledger row, but the removal is asked for
        // in either case, so no entry outlives its payment.
        removePaymentLedgerRow(db_, row->number, serial);
        if (db_.exec(QStringLiteral("DELETE FROM 合同付款表 WHERE ") + kPaymentKey, {row->number, serial}).numRowsAffected() != 1)
            throw Refused(common::kStaleDocument);
        // With the row gone, a settlement that counted as paid can fall back to 未付, which the
        // refresh below works out from the remaining payments.
        markWorksContracts(db_, {row->number});
        refreshSettlementPaidState(db_, row->number);
        return common::WriteOutcome::done();
    });
}

} // namespace contracts
