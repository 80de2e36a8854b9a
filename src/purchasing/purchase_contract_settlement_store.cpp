/*
 * Settles a purchase contract: it compares what was delivered with what was paid and stores the
 * difference as a settlement document. figures supplies the numbers beforehand, and settle reads
 * them again under the contract's lock and refuses when they differ from what was shown. settle
 * records the old values of the contract and its lines in 供应商结算标记表 before it overwrites them, and
 * remove uses those marks to put them back. settle, remove and decide all take the contract's lock
 * before they write, so they run one after another on the same contract.
 */
#include "purchasing/purchase_contract_settlement_store.h"

#include "common/chinese_amount.h"
#include "common/document_numbers.h"
#include "common/flat_document.h"
#include "common/fund_ledger.h"
#include "common/names.h"
#include "common/number_format.h"
#include "common/rounding.h"
#include "common/store_transaction.h"
#include "common/text_checks.h"
#include "common/write_scope.h"
#include "materials/contract_actuals.h"
#include "materials/owed_amounts.h"
#include "materials/purchase_contract_account.h"
#include "materials/purchase_contract_lock.h"
#include "suppliers/supplier_settlement_store.h"
#include "platform/db/db.h"

#include <cmath>

namespace purchasing {

using suppliers::SettlementFigures;
using suppliers::SupplierSettlementStore;
using suppliers::pendingSettlementDocument;

using common::Refusal;
using common::Refused;
using common::SaveOutcome;
using common::WriteOutcome;
namespace F = purchase_contract_settlement_field;

namespace {

const QString kSettlementTable = QStringLiteral("供应商结算表");
const QString kContractTable = QStringLiteral("供销合同表");
const QString kLineTable = QStringLiteral("供销合同明细表");

const review::ReviewKind& contractSettlementKind()
{
    return review::kindNamed(names::review_kind::kPurchaseContractSettlement);
}

// Money is compared in whole cents so that binary noise in a double does not count as a
// difference. Halves round away from zero: 0.125 gives 13 and -0.125 gives -13.
qint64 settledCents(double value)
{
    return std::llround(value * 100);
}

// A shown 100.004 matches a stored 100, as both are 10000 cents; 100.01 does not.
bool sameMoney(const QString& shown, double stored)
{
    return settledCents(common::typedFigure(shown)) == settledCents(stored);
}

// The price is the average over the deliveries, to two decimals: an amount of 100 for a quantity
// of 3 gives 33.33. Amount and quantity are set first because priced() judges the line as it
// stands; when it says no, the price is 0 and nothing is divided.
void takeDelivered(PurchaseContractSettlementLine& line, const materials::MaterialActual& delivered)
{
    line.actualAmount = delivered.amount;
    line.actualQuantity = delivered.quantity;
    line.actualPrice = line.priced() ? common::roundDecimals(line.actualAmount / line.actualQuantity, 2) : 0;
}

// Reads by position, so indexes 0 to 8 must match the SELECT in contractLineRows. The actual
// figures at 9 to 11 are left out, because readContractLines computes them afresh and settledLines
// takes the stored ones. A NULL quantity, price or amount reads as 0.
PurchaseContractSettlementLine contractLineOf(const platform::Rows& rows, int i)
{
    PurchaseContractSettlementLine line;
    line.rowId = rows.at(i, 0).toLongLong();
    line.category = platform::textOf(rows.at(i, 1));
    line.category2 = platform::textOf(rows.at(i, 2));
    line.name = platform::textOf(rows.at(i, 3));
    line.spec = platform::textOf(rows.at(i, 4));
    line.unit = platform::textOf(rows.at(i, 5));
    line.contractQuantity = rows.at(i, 6).toDouble();
    line.contractPrice = rows.at(i, 7).toDouble();
    line.contractAmount = rows.at(i, 8).toDouble();
    return line;
}

platform::Rows contractLineRows(platform::Db& db, const QString& contract)
{
    return db.query(QStringLiteral("SELECT 行ID, 材料类别, 类别2, 品名, 规格, 单位, 合同数量, 合同单价, 合同金额, 实际数量, "
                                   "实际单价, 实际金额 FROM 供销合同明细表 WHERE 合同编号 = ? ORDER BY 行ID"),
                    {contract});
}

QVariant settledNullDate()
{
    return QVariant(QMetaType(QMetaType::QDate));
}

QVariant settledNullNumber()
{
    return QVariant(QMetaType(QMetaType::Double));
}

} // namespace

// Negative when more was paid than delivered: 100 delivered and 130 paid gives -30. The rounding
// removes binary noise, as 0.3 - 0.1 is 0.19999999999999998 in doubles and becomes 0.2.
double PurchaseContractSettlementFigures::amount() const
{
    return common::roundSignificant15(actual - paid);
}

// Tries the form with dashes, then the one with slashes. Text in neither form, or a day that does
// not exist such as 30 February, gives an invalid date, which check turns into kBadDate.
QDate settlementDate(const QString& text)
{
    const QString t = platform::trimmedText(text);
    for (const char* format : {"yyyy-M-d", "yyyy/M/d"}) {
        const QDate date = QDate::fromString(t, QString::fromLatin1(format));
        if (date.isValid())
            return date;
    }
    return {};
}

// Works in two passes: the first collects the lines and their materials in the same order, the
// second joins delivered.perLine[i] to lines[i]. paid and openRows are not filled here; figures
// adds them, and amount() needs paid.
PurchaseContractSettlementFigures readContractLines(platform::Db& db, const QString& contract)
{
    PurchaseContractSettlementFigures figures;
    const QString number = platform::trimmedText(contract);
    const platform::Rows rows = contractLineRows(db, number);
    std::vector<materials::ContractMaterial> lineMaterials;
    for (int i = 0; i < rows.size(); ++i) {
        figures.lines.push_back(contractLineOf(rows, i));
        const PurchaseContractSettlementLine& line = figures.lines.back();
        lineMaterials.push_back({line.category, line.name, line.spec});
    }
    const materials::ContractActuals delivered =
        materials::readContractActuals(db, number, lineMaterials, materials::ActualsScope::UnpaidEffective);
    double contractTotal = 0;
    double actual = 0;
    for (size_t i = 0; i < figures.lines.size(); ++i) {
        PurchaseContractSettlementLine& line = figures.lines[i];
        takeDelivered(line, delivered.perLine[i]);
        contractTotal += line.contractAmount;
        actual += line.actualAmount;
    }
    // Deliveries that match no contract line follow after the contract's own lines and count in
    // actual but not in contractTotal. With a line of 100, 80 delivered on it and 30 outside it,
    // contractTotal is 100 and actual is 110. Their rowId is not set, and settle and markContract
    // treat a rowId of 0 as no row in the table.
    for (const materials::MaterialActual& d : delivered.unmatched) {
        PurchaseContractSettlementLine line;
        line.category = d.material.category;
        line.name = d.material.name;
        line.spec = d.material.spec;
        line.unit = d.unit;
        takeDelivered(line, d);
        actual += line.actualAmount;
        figures.lines.push_back(line);
    }
    figures.contractTotal = common::roundSignificant15(contractTotal);
    figures.actual = common::roundSignificant15(actual);
    return figures;
}

// Gives one row per contract line, with the settlement's values repeated on each. A contract
// without lines still gives one row through the LEFT JOIN, its line values null; an unknown
// settlement number gives an empty result.
std::vector<QVariantList> reviewedSettlementRows(platform::Db& db, const QString& number, const QStringList& columns)
{
    // The amount in capitals is no column: it is written from the amount
    // read last.
    QStringList read;
    for (const QString& column : columns)
        if (column != kSettlementAmountInCapitals)
            read << platform::Db::checkedIdentifier(column);
    // Added last, even if the caller asked for it too, so that the amount sits at index
    // read.size() - 1 whatever the columns are.
    read << QStringLiteral("结算金额");
    // The join is wrapped as table d because both tables have a 合同编号; outside it each name is
    // unique and can be requested without a prefix.
    const QString joined = QStringLiteral(
        "SELECT s.编号, s.合同编号, s.姓名, s.工地名称, s.入库未付款金额, s.已付款金额, s.结算金额, s.付款标志, s.付款方式, "
        "s.银行, s.银行帐号, s.备注, s.结算日期, s.经办人, l.材料类别, l.类别2, l.品名, l.规格, l.单位, l.合同数量, "
        "l.合同单价, l.合同金额, l.实际数量, l.实际单价, l.实际金额, l.行ID AS 明细行ID FROM 供应商结算表 s "
        "LEFT JOIN 供销合同明细表 l ON l.合同编号 = s.合同编号");
    const platform::Rows rows = db.query(
        QStringLiteral("SELECT %1 FROM (%2) d WHERE 编号 = ? ORDER BY 明细行ID").arg(read.join(u','), joined),
        {platform::trimmedText(number)});
    std::vector<QVariantList> result;
    result.reserve(size_t(rows.size()));
    for (int r = 0; r < rows.size(); ++r) {
        const QVariant amount = rows.at(r, int(read.size()) - 1);
        const QString capitals =
            amount.isNull() ? QStringLiteral("元整") : common::storedAmountInCapitals(amount.toDouble());
        QVariantList values;
        // at advances only for real columns. Asked for 编号, the capitals and 备注, the query reads
        // 编号, 备注 and 结算金额, and the loop takes index 0, the computed text, then index 1.
        int at = 0;
        for (const QString& column : columns)
            values << (column == kSettlementAmountInCapitals ? QVariant(capitals) : rows.at(r, at++));
        result.push_back(values);
    }
    return result;
}

std::pair<QString, QString> settlementContract(platform::Db& db, const QString& number)
{
    const platform::Rows row =
        db.query(QStringLiteral("SELECT 姓名, 合同编号 FROM 供应商结算表 WHERE 编号 = ?"), {platform::trimmedText(number)});
    if (row.isEmpty())
        return {};
    return {platform::textOf(row.at(0, 0)), platform::textOf(row.at(0, 1))};
}

// Reports the first failure only, in this order: missing fields, the date, the length of the
// remark, the paid flag, then the general input rules. It looks at the input alone; whether the
// figures agree with the database is left to settle.
std::optional<Refusal> PurchaseContractSettlementStore::check(PurchaseContractSettlement& s) const
{
    if (s.supplier.isEmpty())
        return Refusal(kNoSupplier, F::kSupplier);
    if (s.contract.isEmpty())
        return Refusal(kNoContract, F::kContract);
    if (s.paidFlag.isEmpty())
        return Refusal(kNoPaidFlag, F::kPaidFlag);
    if (s.paidFlag == kPaidFlags.first() && s.way.isEmpty())
        return Refusal(kNoWay, F::kWay);
    if (s.actual.isEmpty())
        return Refusal(kNoActual, F::kActual);
    if (s.paid.isEmpty())
        return Refusal(kNoPaid, F::kPaid);
    if (s.amount.isEmpty())
        return Refusal(kNoAmount, F::kAmount);
    if (s.settledOn.isEmpty())
        return Refusal(kNoDate, F::kDate);
    if (!settlementDate(s.settledOn).isValid())
        return Refusal(kBadDate, F::kDate);
    if (common::characterCount(s.remark) > 100)
        return Refusal(kRemarkTooLong, F::kRemark);
    if (!kPaidFlags.contains(platform::trimmedText(s.paidFlag)))
        return Refusal(kNoPaidFlag, F::kPaidFlag);
    using common::typedNumberField;
    using common::typedText;
    // The three amounts may be negative, since a contract paid beyond its deliveries settles below
    // zero.
    const common::NumberRule signed_{.negativeAllowed = true};
    return common::typedInputProblem({typedText(s.supplier, "供应商名称", F::kSupplier, 50),
                                      typedText(s.contract, "合同编号", F::kContract, 50),
                                      typedNumberField(s.actual, "实际金额", F::kActual, signed_),
                                      typedNumberField(s.paid, "已付金额", F::kPaid, signed_),
                                      typedNumberField(s.amount, "结算金额", F::kAmount, signed_),
                                      typedText(s.way, "付款方式", F::kWay, 10), typedText(s.bank, "银行名称", F::kBank, 50),
                                      typedText(s.account, "银行帐号", F::kAccount, 50),
                                      typedText(s.remark, "备注", F::kRemark, 100)});
}

// Lists contracts whose 乙方 is the supplier and which are effective, not yet settled and within the
// session's site scope. A NULL 结算标志 counts as not settled. The scope's parameters are appended
// after the supplier because its placeholders come last in the statement.
QStringList PurchaseContractSettlementStore::openContracts(const QString& supplier)
{
    const common::SqlFragment scope = session_.siteScope();
    const platform::Rows rows = db_.query(
        QStringLiteral("SELECT 编号 FROM 供销合同表 WHERE 乙方 = ? AND COALESCE(结算标志, 0) = 0 AND ")
            + review::effectiveCondition(names::review_kind::kPurchaseContract) + QStringLiteral(" AND") + scope.sql
            + QStringLiteral(" ORDER BY 编号"),
        QVariantList{platform::trimmedText(supplier)} + scope.params);
    QStringList numbers;
    for (int i = 0; i < rows.size(); ++i)
        numbers << platform::textOf(rows.at(i, 0));
    return numbers;
}

// scalar returns an invalid value when no row is found, so isValid serves as the test for
// existence. Only a blank or a settled contract is refused here; an unknown number passes and is
// caught by settle.
std::optional<QString> PurchaseContractSettlementStore::choiceRefusal(const QString& contract)
{
    if (common::isBlank(contract))
        return kChooseContract;
    if (db_.scalar(QStringLiteral("SELECT 1 FROM 供销合同表 WHERE 编号 = ? AND COALESCE(结算标志, 0) <> 0"),
                   {platform::trimmedText(contract)})
            .isValid())
        return kSettled;
    return std::nullopt;
}

QString PurchaseContractSettlementStore::siteOf(const QString& contract)
{
    return platform::textOf(db_.scalar(QStringLiteral("SELECT 工地名称 FROM 供销合同表 WHERE 编号 = ?"),
                                       {platform::trimmedText(contract)}));
}

std::optional<QString> PurchaseContractSettlementStore::pendingPaymentRefusal(const QString& contract)
{
    if (db_.scalar(QStringLiteral("SELECT 1 FROM 供应商帐目明细 WHERE 合同编号 = ? AND COALESCE(结算标志, 0) = 0 AND NOT ")
                       + review::effectiveCondition(names::review_kind::kPurchaseContractPayment) + QStringLiteral(" LIMIT 1"),
                   {platform::trimmedText(contract)})
            .isValid())
        return kPendingPayment;
    return std::nullopt;
}

std::optional<QString> PurchaseContractSettlementStore::pendingDocumentRefusal(const QString& contract)
{
    return pendingSettlementDocument(db_, QStringLiteral("供销(采购)合同付款"), QStringLiteral("合同编号 = ?"),
                                     {platform::trimmedText(contract)});
}

// The deliveries come from readContractLines and the payments from the open account rows. openRows
// is a version of those rows: settle compares shownOpenRows with a fresh one to notice that they
// changed after they were shown.
PurchaseContractSettlementFigures PurchaseContractSettlementStore::figures(const QString& supplier, const QString& contract)
{
    PurchaseContractSettlementFigures f = readContractLines(db_, contract);
    SupplierSettlementStore marks(db_, session_);
    const auto open = marks.openRowsOfContract(supplier, contract, false);
    f.paid = marks.amountsOf(open).paid;
    f.openRows = marks.openRowsVersion(open);
    return f;
}

// Takes the actual figures as stored on the lines, where readContractLines would work them out
// from unpaid deliveries. actual and paid are left unset in the result.
PurchaseContractSettlementFigures PurchaseContractSettlementStore::settledLines(const QString& contract)
{
    PurchaseContractSettlementFigures f;
    const platform::Rows rows = contractLineRows(db_, platform::trimmedText(contract));
    double total = 0;
    for (int i = 0; i < rows.size(); ++i) {
        PurchaseContractSettlementLine line = contractLineOf(rows, i);
        line.actualQuantity = rows.at(i, 9).toDouble();
        line.actualPrice = rows.at(i, 10).toDouble();
        line.actualAmount = rows.at(i, 11).toDouble();
        total += line.contractAmount;
        f.lines.push_back(line);
    }
    f.contractTotal = common::roundSignificant15(total);
    return f;
}

// settle, remove and decide ask this before they open a transaction, so a user without the right
// takes no lock.
std::optional<Refusal> PurchaseContractSettlementStore::missingRight(common::StoreAction action) const
{
    return common::rightRefusal(db_, session_, common::rights::kContractSettlement, action);
}

SaveOutcome PurchaseContractSettlementStore::settle(PurchaseContractSettlement s)
{
    if (auto refusal = missingRight(common::StoreAction::Register))
        return SaveOutcome::refused(*refusal);
    if (auto refusal = check(s))
        return SaveOutcome::refused(*refusal);
    const QDate date = settlementDate(s.settledOn);
    return common::saveInTransaction(db_, [&] {
        // The contract's row first, as every payment on it: one settle of a
        // contract at a time, and no payment on it while it is settled.
        const QString contract = platform::trimmedText(s.contract);
        materials::lockPurchaseContract(db_, contract);
        const platform::Rows row = db_.query(
            QStringLiteral("SELECT 乙方, 工地名称, COALESCE(结算标志, 0), CASE WHEN ")
                + review::effectiveCondition(names::review_kind::kPurchaseContract)
                + QStringLiteral(" THEN 1 ELSE 0 END FROM 供销合同表 WHERE 编号 = ?"),
            {contract});
        // One refusal covers three cases: no such contract, another supplier's contract, and a
        // contract that is not effective.
        if (row.isEmpty() || platform::trimmedText(platform::textOf(row.at(0, 0))) != platform::trimmedText(s.supplier)
            || row.at(0, 3).toInt() == 0)
            throw Refused(kUnknownContract, F::kContract);
        if (row.at(0, 2).toInt() != 0)
            throw Refused(kSettled, F::kContract);
        // The site is taken from the contract's row, not from the caller's input, as the write
        // scope and the review level both depend on it.
        s.site = platform::trimmedText(platform::textOf(row.at(0, 1)));
        common::ensureWriteScope(db_, session_, common::WriteScope{s.site, F::kContract});
        if (const auto pending = pendingDocumentRefusal(contract))
            throw Refused(*pending, F::kContract);
        review::ReviewService reviews(db_, session_);
        const int level = reviews.levelAtSave(contractSettlementKind(), s.site);

        SupplierSettlementStore marks(db_, session_);
        const auto open = marks.openRowsOfContract(s.supplier, contract, true);
        // The version catches changes that leave the totals alone, such as one payment of 100
        // replaced by two of 50. Without shownOpenRows only the amounts below are compared.
        if (s.shownOpenRows && *s.shownOpenRows != marks.openRowsVersion(open))
            throw Refused(kFiguresChanged, F::kContract);
        const SettlementFigures amounts = marks.amountsOf(open);
        if (!sameMoney(s.actual, amounts.unpaid) || !sameMoney(s.paid, amounts.paid))
            throw Refused(kFiguresChanged, F::kContract);
        const double amount = amounts.difference();
        if (!sameMoney(s.amount, amount))
            throw Refused(kAmountNotFigures, F::kAmount);
        // The first paid flag is accepted only when the difference is 0 cents: 0.004 passes, 0.01
        // is refused.
        if (platform::trimmedText(s.paidFlag) == kPaidFlags.first() && settledCents(amount) != 0)
            throw Refused(kPaidNeedsNothingLeft, F::kPaidFlag);
        // Read before markDocuments touches the open rows, because it counts unpaid deliveries
        // only.
        const PurchaseContractSettlementFigures lines = readContractLines(db_, contract);
        // Contract lines come before unmatched deliveries, so a first rowId of 0 means that the
        // contract has no line of its own.
        if (lines.lines.empty() || lines.lines.front().rowId == 0)
            throw Refused(kNoLines, F::kContract);

        s.number = common::drawNumbers(db_, common::NewDocumentNumber(kSettlementTable, QStringLiteral("GJS")), db_.serverToday(), 1,
                                       common::numbersUsedUp(QStringLiteral("结算")))
                       .constFirst();
        marks.markDocuments(s.number, {date, s.way, s.bank, s.account}, open);
        const review::ReviewColumns columns = review::ReviewService::columnsAtSave(contractSettlementKind(), level);
        // The amounts stored are the ones computed under the lock, not the typed texts. 类别 is a
        // literal NULL, so 19 columns take 18 bound values, and a new column has to be added to
        // both lists.
        db_.exec(
            QStringLiteral("INSERT INTO 供应商结算表(编号, 合同编号, 类别, 姓名, 入库未付款金额, 已付款金额, 结算金额, "
                           "付款方式, 银行, 银行帐号, 备注, 结算日期, 工地名称, 付款标志, 经办人, 审核状态, 审核状态2, "
                           "状态, 级别) VALUES (?, ?, NULL, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?)"),
            {s.number, contract, platform::trimmedText(s.supplier), amounts.unpaid, amounts.paid, amount,
             platform::trimmedText(s.way), platform::trimmedText(s.bank), platform::trimmedText(s.account), s.remark,
             date, s.site, platform::trimmedText(s.paidFlag), common::newDocumentMaker(session_), columns.state1,
             columns.state2, columns.effective, columns.level});
        markContract(s.number, s, date, lines);
        // What it takes into the settlement leaves the contract's account;
        // rows on a contract are of no payables account outside contracts.
        materials::markPurchaseContracts(db_, {contract});
        common::markAccounts(db_, materials::supplierPayables(), {});
        // Settled at save whatever the level: a review changes the row only.
        // A settlement paid at once has nothing left to pay, so no money
        // moves and no ledger row is written.
        reviews.afterSave(contractSettlementKind(), {s.number}, level, {});
        return SaveOutcome::done(s.number, level);
    });
}

namespace {

// A contract line's actual figures, as the settlement sets and gives back.
std::vector<common::UpdatedColumn> actualColumns()
{
    // The order of the three columns is the order of the values after 行ID in the rows that
    // markContract and restoreContract pass to updateRows.
    const QString number = QStringLiteral("DOUBLE PRECISION");
    return {{QStringLiteral("实际数量"), number}, {QStringLiteral("实际单价"), number}, {QStringLiteral("实际金额"), number}};
}

} // namespace

// The contract and its lines, each recorded with what it had.
void PurchaseContractSettlementStore::markContract(const QString& number, const PurchaseContractSettlement& s, const QDate& date,
                                           const PurchaseContractSettlementFigures& figures)
{
    const QString contract = platform::trimmedText(s.contract);
    // The old flag and date are copied from the row before the update overwrites them. 行键 holds 编号
    // for the contract and 行ID as text for a line; 表名 tells restoreContract which it is.
    db_.exec(QStringLiteral("INSERT INTO 供应商结算标记表(结算编号, 表名, 行键, 原结算标志, 原结算日期) "
                            "SELECT CAST(? AS VARCHAR(20)), CAST(? AS VARCHAR(30)), 编号, COALESCE(结算标志, 0), 结算日期 FROM 供销合同表 "
                            "WHERE 编号 = ?"),
             {number, kContractTable, contract});
    // The conditions repeat those of settle, so exactly one affected row proves that this call
    // settled the contract.
    const int settled = db_.exec(QStringLiteral("UPDATE 供销合同表 SET 结算标志 = 1, 结算日期 = ? WHERE 编号 = ? AND 乙方 = ? "
                                                "AND COALESCE(结算标志, 0) = 0"),
                                 {date, contract, platform::trimmedText(s.supplier)})
                            .numRowsAffected();
    if (settled != 1)
        throw Refused(kSettled, F::kContract);
    // Every line in one mark and one update, whatever their number.
    QVariantList rowIds;
    std::vector<QVariantList> actuals;
    for (const PurchaseContractSettlementLine& line : figures.lines) {
        // Unmatched deliveries have no row in 供销合同明细表 to write to.
        if (line.rowId == 0)
            continue;
        rowIds << line.rowId;
        actuals.push_back({line.rowId, line.actualQuantity, line.actualPrice, line.actualAmount});
    }
    // An IN with no placeholders would not be valid SQL.
    if (actuals.empty())
        return;
    // Must run before updateRows, which replaces the figures saved here. The bound values are the
    // number, the table name and then one 行ID per placeholder.
    db_.exec(QStringLiteral("INSERT INTO 供应商结算标记表(结算编号, 表名, 行键, 原实际数量, 原实际单价, 原实际金额) "
                            "SELECT CAST(? AS VARCHAR(20)), CAST(? AS VARCHAR(30)), CAST(行ID AS VARCHAR(50)), 实际数量, "
                            "实际单价, 实际金额 FROM 供销合同明细表 WHERE 行ID IN (%1) ORDER BY 行ID")
                 .arg(platform::placeholders(rowIds.size())),
             QVariantList{number, kLineTable} + rowIds);
    common::updateRows(db_, kLineTable, {QStringLiteral("行ID"), QStringLiteral("BIGINT")}, actualColumns(), actuals);
}

// Puts back what markContract recorded: the contract at once, the lines gathered for one update.
// With no marks it changes nothing.
void PurchaseContractSettlementStore::restoreContract(const QString& number)
{
    const platform::Rows marks = db_.query(
        QStringLiteral("SELECT 表名, 行键, 原结算标志, 原结算日期, 原实际数量, 原实际单价, 原实际金额 FROM 供应商结算标记表 "
                       "WHERE 结算编号 = ? AND 表名 IN (?, ?) ORDER BY 行ID"),
        {number, kContractTable, kLineTable});
    // A figure that was NULL before the settlement goes back to NULL, not to 0. The contract's
    // flag was saved through COALESCE, so a former NULL comes back as 0.
    const auto numberOrNull = [](const QVariant& v) { return v.isNull() ? settledNullNumber() : QVariant(v.toDouble()); };
    std::vector<QVariantList> lines;
    for (int i = 0; i < marks.size(); ++i) {
        const QString key = platform::textOf(marks.at(i, 1));
        if (platform::textOf(marks.at(i, 0)) == kContractTable)
            db_.exec(QStringLiteral("UPDATE 供销合同表 SET 结算标志 = ?, 结算日期 = ? WHERE 编号 = ?"),
                     {marks.at(i, 2).toInt(), marks.at(i, 3).isNull() ? settledNullDate() : marks.at(i, 3), key});
        else
            lines.push_back({key.toLongLong(), numberOrNull(marks.at(i, 4)), numberOrNull(marks.at(i, 5)),
                             numberOrNull(marks.at(i, 6))});
    }
    if (!lines.empty())
        common::updateRows(db_, kLineTable, {QStringLiteral("行ID"), QStringLiteral("BIGINT")}, actualColumns(), lines);
}

// The settlement's contract row first, in the order every payment on the
// contract and the settle take it.
QString PurchaseContractSettlementStore::lockContractOf(const QString& number)
{
    // The number is needed to know what to lock, so this one read precedes the lock. Both callers
    // pass a trimmed number and have checked that the row exists, so an empty result means a
    // settlement without a contract.
    const QString contract = platform::trimmedText(
        platform::textOf(db_.scalar(QStringLiteral("SELECT 合同编号 FROM 供应商结算表 WHERE 编号 = ?"), {number})));
    if (contract.isEmpty())
        throw Refused(kNotContractSettlement, F::kNumber);
    materials::lockPurchaseContract(db_, contract);
    return contract;
}

WriteOutcome PurchaseContractSettlementStore::remove(const QString& number, const QString& shownVersion)
{
    if (auto refusal = missingRight(common::StoreAction::Delete))
        return WriteOutcome::refused(*refusal);
    const QString settlement = platform::trimmedText(number);
    if (settlement.isEmpty())
        return WriteOutcome::refused(Refusal(kNothingLoaded, F::kNumber));
    return common::writeInTransaction(db_, [&]() -> WriteOutcome {
        // Tested before lockContractOf, which would report a missing row as not a contract
        // settlement.
        if (!db_.scalar(QStringLiteral("SELECT 1 FROM 供应商结算表 WHERE 编号 = ?"), {settlement}).isValid())
            throw Refused(common::kStaleDocument, F::kNumber);
        // Its deliveries and payments come back into the contract's account.
        materials::markPurchaseContracts(db_, {lockContractOf(settlement)});
        common::markAccounts(db_, materials::supplierPayables(), {});
        // Both guards come before both restores: a payment recorded against the settlement or a
        // refusal by the review service stops the deletion while nothing has been put back.
        const auto guardAndRestore = [&](platform::Db& db, const QString& n) {
            if (db.scalar(QStringLiteral("SELECT 1 FROM 供应商帐目明细 WHERE 结算编号 = ?"), {n}).isValid())
                throw Refused(kPaidAgainst, F::kNumber);
            review::ReviewService(db, session_).ensureChangeable(contractSettlementKind(), {n});
            restoreContract(n);
            SupplierSettlementStore(db, session_).restoreDocuments(n);
        };
        common::FlatDocumentTable table{kSettlementTable, common::NewDocumentNumber(kSettlementTable, QStringLiteral("GJS")),
                                        {}, kNotMaker, QStringLiteral("编号"), QStringLiteral("经办人")};
        table.rights = &common::rights::kContractSettlement;
        common::FlatDocuments(db_, session_, table).open(settlement, shownVersion, common::WriteScope{}, guardAndRestore,
                                                          common::FlatDocuments::Purpose::Delete);
        common::removeLedgerRows(db_, settlement);
        return WriteOutcome::done();
    });
}

bool PurchaseContractSettlementStore::isEffective(const QString& number)
{
    return db_.scalar(QStringLiteral("SELECT COUNT(*) FROM 供应商结算表 WHERE 编号 = ? AND ")
                          + review::effectiveCondition(names::review_kind::kPurchaseContractSettlement),
                      {platform::trimmedText(number)})
               .toInt()
        > 0;
}

// Describes the table with the same name and number rule as remove, whose shownVersion is meant to
// be this value.
QString PurchaseContractSettlementStore::versionOf(const QString& number)
{
    common::FlatDocumentTable table{kSettlementTable, common::NewDocumentNumber(kSettlementTable, QStringLiteral("GJS")), {},
                                    kNotMaker};
    return common::FlatDocuments(db_, session_, table).versionOf(platform::trimmedText(number));
}

WriteOutcome PurchaseContractSettlementStore::decide(const QString& number, int step, review::ReviewDecision decision,
                                             const QString& opinion)
{
    if (auto refusal = missingRight(step == 2 ? common::StoreAction::Review2 : common::StoreAction::Review1))
        return WriteOutcome::refused(*refusal);
    return common::writeInTransaction(db_, [&] {
        const QString settlement = platform::trimmedText(number);
        if (!db_.scalar(QStringLiteral("SELECT 1 FROM 供应商结算表 WHERE 编号 = ?"), {settlement}).isValid())
            throw Refused(review::kNotFoundRefusal);
        // Called for the lock and for its refusal of settlements without a contract; the returned
        // number is not needed.
        lockContractOf(settlement);
        review::ReviewService reviews(db_, session_);
        const review::DocumentKey key{settlement};
        review::DecisionRules rules;
        // The payments on it stand on it being effective: they were saved
        // only on an effective settlement.
        rules.effects.checkDependents = [](platform::Db& db, const review::DocumentKey& k) {
            if (db.scalar(QStringLiteral("SELECT 1 FROM 供应商帐目明细 WHERE 结算编号 = ?"), {k.value(0)}).isValid())
                throw Refused(kPaidAgainstUndo);
        };
        // Levels are undone from the top: a first-level undo is refused while state2 is passed,
        // and a second-level undo is not held back by this rule.
        rules.refuseUndo = [&] {
            if (step == 1 && reviews.state(contractSettlementKind(), key).state2 == review::kPassed)
                throw Refused(kSecondLevelPassed);
        };
        reviews.decide(contractSettlementKind(), key, step, decision, opinion, rules);
        return QStringList();
    });
}

} // namespace purchasing
