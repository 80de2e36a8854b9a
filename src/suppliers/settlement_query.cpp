/*
 * Lists the stored settlements of the user's sites and decides what a chosen row may be used for.
 * listSettlements builds one SQL statement from the filter and turns each record into text cells
 * ordered as settlement_cell numbers them. pickToPay, loadRefusal and loadedReview then judge such
 * a row by its cells, without reading the settlement again. For a payment the same conditions work
 * twice: payableBy narrows the list, and pickToPay checks the row picked.
 */
#include "suppliers/settlement_query.h"

#include "materials/owed_amounts.h"

#include "common/document_lines.h"
#include "common/flat_document.h"
#include "common/names.h"
#include "common/number_format.h"
#include "common/rounding.h"
#include "review/review_kinds.h"
#include "common/text_checks.h"
#include "platform/db/db.h"

namespace suppliers {

namespace {

namespace C = settlement_cell;
namespace M = names::settle_query_mode;

// payableBy spells this same text inside its SQL, so the two have to change together.
const QString kPaid = QStringLiteral("已付");

} // namespace

// The captions are also the column names listSettlements reads by, so their order must match
// settlement_cell: index 1 is 编号 (Number) and index 26 is 级别 (Level). Index 0 is a running number
// and is not read from the table.
const QStringList& settlementListHeaders()
{
    static const QStringList headers = {
        QStringLiteral("序号"),     QStringLiteral("编号"),     QStringLiteral("工地名称"), QStringLiteral("姓名"),
        QStringLiteral("入库未付款金额"), QStringLiteral("已付款金额"), QStringLiteral("结算金额"), QStringLiteral("付款方式"),
        QStringLiteral("银行"),     QStringLiteral("银行帐号"), QStringLiteral("备注"),     QStringLiteral("结算日期"),
        QStringLiteral("付款标志"), QStringLiteral("开始日期"), QStringLiteral("结束日期"), QStringLiteral("合同编号"),
        QStringLiteral("经办人"),   QStringLiteral("审核状态"), QStringLiteral("审核人"),   QStringLiteral("审核日期"),
        QStringLiteral("审核意见"), QStringLiteral("审核状态2"), QStringLiteral("审核人2"), QStringLiteral("审核日期2"),
        QStringLiteral("审核意见2"), QStringLiteral("状态"),    QStringLiteral("级别"),
    };
    return headers;
}

namespace {

// What a pick for the payment would take (pickToPay) and its save accept:
// the payer's own, on his contract or on none as the payment is, effective
// and not paid off. The names are compared as the pick compares them.
QString payableBy(const PayingFor& paying, QVariantList& params)
{
    namespace K = names::review_kind;
    const bool onContract = paying.mode == M::kContractPayment;
    // Values are bound to the question marks in order, so the supplier goes in before the
    // contract. Both are bound untrimmed, just as pickToPay compares them.
    params << paying.caller.supplier;
    QString sql = QStringLiteral(" AND 姓名 = ? AND COALESCE(付款标志, '') <> '已付' AND ")
                  + review::effectiveCondition(onContract ? K::kPurchaseContractSettlement : K::kSupplierSettlement);
    // COALESCE lets a null contract count as none, like an empty one.
    if (!onContract)
        return sql + QStringLiteral(" AND COALESCE(合同编号, '') = ''");
    params << paying.caller.contract;
    return sql + QStringLiteral(" AND 合同编号 = ?");
}

} // namespace

// A cell that is blank or not a number reads as 0, so a blank 状态 counts as not effective and a
// blank 级别 as not two-level.
double ListedSettlement::number(int column) const
{
    return common::typedNumber(cell(column)).value_or(0);
}

std::vector<ListedSettlement> listSettlements(platform::Db& db, const common::Session& session,
                                              const SettlementFilter& filter)
{
    // The site scope opens the WHERE, which is why each later condition can begin with AND. Its
    // parameters go in first for the same reason.
    const common::SqlFragment scope = session.siteScope();
    QString sql = QStringLiteral("SELECT * FROM 供应商结算表 WHERE") + scope.sql;
    QVariantList params = scope.params;
    const auto equals = [&](const char* column, const QString& value) {
        // A blank filter value sets no condition; it does not look for blank columns.
        if (common::isBlank(value))
            return;
        sql += QStringLiteral(" AND %1 = ?").arg(QString::fromUtf8(column));
        params << platform::trimmedText(value);
    };
    equals("工地名称", filter.site);
    equals("姓名", filter.supplier);
    equals("合同编号", filter.contract);
    if (filter.from.isValid()) {
        sql += QStringLiteral(" AND 结算日期 >= ?");
        params << filter.from;
    }
    if (filter.to.isValid()) {
        sql += QStringLiteral(" AND 结算日期 < ?");
        // The end day is included whole: with 31 March as the limit the condition is before 1
        // April, so a settlement stored with a time on 31 March is still listed.
        params << filter.to.addDays(1);
    }
    if (filter.paying)
        sql += payableBy(*filter.paying, params);
    const platform::Rows rows = db.query(sql + QStringLiteral(" ORDER BY 行ID"), params);
    std::vector<ListedSettlement> listed;
    listed.reserve(size_t(rows.size()));
    const QStringList& headers = settlementListHeaders();
    for (int r = 0; r < rows.size(); ++r) {
        ListedSettlement s;
        // An empty cell holds the place of the running number, so that cells can be indexed by
        // settlement_cell directly.
        s.cells << QString();
        for (int c = C::Number; c < C::Count; ++c)
            s.cells << common::fieldText(rows.value(r, headers.at(c)));
        // The version is taken from the full record, with columns the list does not show, so
        // narrowing the SELECT * would change it.
        s.version = common::documentVersion(platform::Rows(rows.columns(), {rows.row(r)}));
        s.rentTo = common::readDate(rows.value(r, QStringLiteral("租金截止日期")));
        s.kind = platform::trimmedText(platform::textOf(rows.value(r, QStringLiteral("类别"))));
        listed.push_back(std::move(s));
    }
    return listed;
}

// The first check that fails gives the refusal, so a contract settlement that is not effective is
// reported as such even when it also belongs to another supplier. Any mode other than
// kSupplierPayment is treated as a contract payment. A refused pick carries only its message, with
// number and amounts left at their defaults.
SettlementToPay pickToPay(platform::Db& db, int mode, const ListedSettlement& row, const PaymentCaller& caller)
{
    SettlementToPay pick;
    const auto refused = [&pick](const QString& message) {
        pick.refusal = message;
        return pick;
    };
    if (mode == M::kSupplierPayment) {
        if (row.cell(C::PaidFlag) == kPaid)
            return refused(kSettlementPaidOff);
        if (caller.supplier != row.cell(C::Supplier))
            return refused(kOtherSupplier);
    } else {
        if (row.number(C::Effective) != 1)
            return refused(kNotEffective);
        if (row.cell(C::Contract).isEmpty())
            return refused(kNotContractSettlement);
        if (row.cell(C::PaidFlag) == kPaid)
            return refused(kSettlementPaidOff);
        if (caller.supplier != row.cell(C::Supplier) || caller.contract != row.cell(C::Contract))
            return refused(kOtherContract);
    }
    pick.number = row.cell(C::Number);
    pick.amount = row.number(C::Amount);
    // What is left is what a new payment on it may be: the payments waiting
    // for their review take their part, as their reviews count them first.
    const double rest = materials::settlementLeft(db, pick.number, materials::PaymentsCounted::AtEntry);
    // Paid is derived from what is left: an amount of 1000 with 350 left gives 650. Rounding to 15
    // significant digits drops binary noise, so 0.3 less 0.1 gives 0.2 and not
    // 0.19999999999999998. A rest of 0 is not refused here; nothingLeftRefusal supplies the words
    // for that case.
    pick.paid = common::roundSignificant15(pick.amount - rest);
    pick.rest = common::plainNumber(rest);
    return pick;
}

QString nothingLeftRefusal(platform::Db& db, const QString& settlement)
{
    const QStringList waiting = materials::paymentsWaitingOn(db, settlement);
    return waiting.isEmpty() ? kSettlementPaidOff : kSettlementPaidByWaiting.arg(waiting.join(QStringLiteral("、")));
}

std::optional<QString> loadRefusal(int mode, const ListedSettlement& row)
{
    // The row's kind is told by its contract number alone, blank meaning a plain supplier
    // settlement. A mode named in neither test accepts both kinds.
    const bool contract = !row.cell(C::Contract).isEmpty();
    if ((mode == M::kContractSettlement || mode == M::kContractReviewCentre) && !contract)
        return kNotContractSettlementToLoad;
    if ((mode == M::kSupplierPage || mode == M::kSettlementWindow || mode == M::kReviewCentre) && contract)
        return kContractSettlementToLoad;
    return std::nullopt;
}

LoadedReview loadedReview(const ListedSettlement& row, const common::Session& session)
{
    LoadedReview shown;
    const QString state1 = row.cell(C::State1);
    const QString state2 = row.cell(C::State2);
    // Relies on reviewer, date and opinion following their state directly in settlement_cell, for
    // both levels.
    const auto level = [&row](const QString& state, int first) {
        return QStringList{state, row.cell(first + 1), row.cell(first + 2), row.cell(first + 3)};
    };
    shown.texts = level(state1, C::State1);
    if (row.number(C::Level) == 2) {
        // With two levels, the first level's result is shown while the second has not been
        // reviewed: 通过 at the first reads 一级审核通过. Once the second is reviewed, or while neither
        // is, the second level's cells are shown.
        if (state2 == review::kNotReviewed && state1 != review::kNotReviewed)
            shown.texts = level(QStringLiteral("一级审核") + state1, C::State1);
        else
            shown.texts = level(QStringLiteral("二级审核") + state2, C::State2);
    }
    // The prefixed texts match two-level settlements and kPassed single-level ones. A pass at the
    // first of two levels therefore locks already, and a pass locks for superusers too; otherwise
    // only the maker or a superuser finds it unlocked.
    static const QStringList passed = {QStringLiteral("二级审核通过"), QStringLiteral("一级审核通过"), review::kPassed};
    shown.locked = (!session.isSuperuser() && session.personName != row.cell(C::Maker)) || passed.contains(shown.texts.at(0));
    // Depends on 状态 alone, so a locked settlement can still be printed.
    shown.printable = row.number(C::Effective) == 1;
    return shown;
}

// A text that is not a number counts as 0, and the result may be negative: 500 and 120.5 give
// 379.5, 100 and 150 give -50.
QString unpaidRest(const QString& unpaid, const QString& paid)
{
    return common::plainNumber(common::roundSignificant15(common::typedNumber(unpaid).value_or(0) - common::typedNumber(paid).value_or(0)));
}

} // namespace suppliers
