#include "suppliers/supplier_payment_store.h"

#include "common/document_numbers.h"
#include "common/number_format.h"
#include "common/rounding.h"
#include "common/store_transaction.h"
#include "common/text_checks.h"
#include "common/fund_ledger.h"
#include "suppliers/owed_amounts.h"

namespace suppliers {

using common::Refusal;
using common::Refused;
using common::SaveOutcome;
using common::WriteOutcome;

namespace {

const QString kTable = QStringLiteral("供应商帐目明细");

common::NumberSeries series()
{
    return common::NewWageNumber(kTable, QStringLiteral("FK"));
}

qint64 cents(double amount)
{
    return qRound64(amount * 100);
}

bool isSettlementPayment(const SupplierPayment& p)
{
    return p.paymentClass.trimmed() == kSettlementPayment;
}

double amountOf(const SupplierPayment& p)
{
    return common::roundSignificant15(common::leadingNumber(p.amount.trimmed()));
}

common::FundFlowRow ledgerRow(const SupplierPayment& p)
{
    const common::LedgerFields fields{{QStringLiteral("姓名"), p.supplier},    {QStringLiteral("类别"), p.way},
                                      {QStringLiteral("付款类别"), p.paymentClass}, {QStringLiteral("结算编号"), p.settlement},
                                      {QStringLiteral("银行帐号"), p.account},  {QStringLiteral("工资编号"), p.number},
                                      {QStringLiteral("工地名称"), p.site}};
    return *common::writerRow(common::ledger_writer::kSupplierPayment, p.date, amountOf(p), fields);
}

QVariantList rowValues(const SupplierPayment& p)
{
    return {p.date,          p.kind.trimmed(),    p.supplier.trimmed(), p.way.trimmed(), amountOf(p),
            p.capitals.trimmed(), p.bank.trimmed(), p.account.trimmed(), p.bill.trimmed(), p.remark.trimmed(),
            p.site.trimmed()};
}

} // namespace

QString paymentMemo(const SupplierPayment& p)
{
    return ledgerRow(p).memo;
}

std::optional<Refusal> SupplierPaymentStore::check(SupplierPayment& p)
{
    if (p.supplier.trimmed().isEmpty())
        return Refusal(kIncomplete, payment_field::kSupplier);
    if (p.way.trimmed().isEmpty())
        return Refusal(kIncomplete, payment_field::kWay);
    if (p.amount.isEmpty())
        return Refusal(kNoAmount, payment_field::kAmount);
    if (!p.date.isValid())
        return Refusal(kNoDate, payment_field::kDate);
    if (p.site.trimmed().isEmpty())
        return Refusal(kNoSite, payment_field::kSite);
    if (p.remark.trimmed().isEmpty())
        p.remark = QStringLiteral("无");
    if (common::characterCount(p.remark) > 150)
        return Refusal(kRemarkTooLong, payment_field::kRemark);
    if (isSettlementPayment(p) && p.settlement.trimmed().isEmpty())
        return Refusal(kNoSettlement, payment_field::kSettlement);
    if (auto problem = common::numberProblem(amountOf(p), QStringLiteral("支取金额"), payment_field::kAmount))
        return problem;
    using common::TextField;
    return common::firstTextProblem({TextField{p.capitals, "大写", 80, "capitals"},
                                     TextField{p.bank, "银行", 50, "bank"},
                                     TextField{p.account, "银行帐号", 50, "account"},
                                     TextField{p.bill, "票据号码", 50, "bill"}});
}

platform::Rows SupplierPaymentStore::list()
{
    const common::SqlFragment scope = session_.siteScope();
    return db_.query(QStringLiteral("SELECT 工资编号, 日期, 姓名, 类别, 支取金额, 大写, 银行, 银行帐号, 票据号码, 备注, "
                                    "付款类别, 工地名称, 结算编号, 结算标志 FROM 供应商帐目明细 "
                                    "WHERE (合同编号 IS NULL OR 合同编号 = '') AND")
                         + scope.sql + QStringLiteral(" ORDER BY 工地名称, 工资编号"),
                     scope.params);
}

platform::Rows SupplierPaymentStore::payment(const QString& number)
{
    return db_.query(QStringLiteral("SELECT 工资编号, 日期, 姓名, 类别, 支取金额, 大写, 银行, 银行帐号, 票据号码, 备注, "
                                    "付款类别, 工地名称, 结算编号, 结算标志, 供应商类别 FROM 供应商帐目明细 WHERE 工资编号 = ?"),
                     {number.trimmed()});
}

QString SupplierPaymentStore::previewNumber()
{
    return common::previewNumber(db_, series(), db_.serverToday());
}

double SupplierPaymentStore::payable(const QString& supplier, const QString& site)
{
    return OwedCalculator(db_, db_.serverToday()).payable(supplier, site);
}

double SupplierPaymentStore::settlementLeft(const QString& settlement)
{
    const QVariant amount =
        db_.scalar(QStringLiteral("SELECT 结算金额 FROM 供应商结算表 WHERE 编号 = ?"), {settlement.trimmed()});
    const QVariant paid =
        db_.scalar(QStringLiteral("SELECT SUM(支取金额) FROM 供应商帐目明细 WHERE 结算编号 = ?"), {settlement.trimmed()});
    return common::roundSignificant15((amount.isNull() ? 0 : amount.toDouble()) - (paid.isNull() ? 0 : paid.toDouble()));
}

// An ordinary payment ("应付", or no class) against the supplier's payable
// amount; `alreadyCounted` is the payment's own stored amount on a change.
void SupplierPaymentStore::refuseOverLimit(const SupplierPayment& p, double alreadyCounted)
{
    if (p.paymentClass.trimmed() == kPrepayment || isSettlementPayment(p))
        return;
    const double limit = common::roundSignificant15(payable(p.supplier, p.site) + alreadyCounted);
    if (cents(amountOf(p)) > cents(limit))
        throw Refused(kOverLimit.arg(common::plainNumber(limit)), payment_field::kAmount);
}

void SupplierPaymentStore::refuseUnpayableSettlement(const SupplierPayment& p, double alreadyCounted, bool adding)
{
    if (!isSettlementPayment(p))
        return;
    const QString settlement = p.settlement.trimmed();
    db_.lockRow(QStringLiteral("供应商结算表"), QStringLiteral("编号"), settlement);
    const platform::Rows row = db_.query(
        QStringLiteral("SELECT 姓名, 付款标志, 合同编号 FROM 供应商结算表 WHERE 编号 = ?"), {settlement});
    if (row.isEmpty() || !platform::textOf(row.at(0, 2)).trimmed().isEmpty())
        throw Refused(kNoSettlement, payment_field::kSettlement);
    if (adding && platform::textOf(row.at(0, 1)).trimmed() == QStringLiteral("已付"))
        throw Refused(kSettlementPaid, payment_field::kSettlement);
    if (platform::textOf(row.at(0, 0)).trimmed() != p.supplier.trimmed())
        throw Refused(kOtherSupplier, payment_field::kSettlement);
    const double limit = common::roundSignificant15(settlementLeft(settlement) + alreadyCounted);
    if (cents(amountOf(p)) > cents(limit))
        throw Refused(kOverLimit.arg(common::plainNumber(limit)), payment_field::kAmount);
}

// Paid once the payments reach the settled amount; an add may make it so,
// a change or delete only undo it.
void SupplierPaymentStore::markSettlementPaidState(const QString& settlement, bool mayBecomePaid,
                                                   bool resetPaymentStates)
{
    const double left = settlementLeft(settlement);
    if (cents(left) <= 0 && mayBecomePaid) {
        db_.exec(QStringLiteral("UPDATE 供应商结算表 SET 付款标志 = '已付' WHERE 编号 = ?"), {settlement});
        db_.exec(QStringLiteral("UPDATE 供应商帐目明细 SET 付款状态 = 1 WHERE 结算编号 = ?"), {settlement});
    } else if (cents(left) > 0 && !mayBecomePaid) {
        db_.exec(QStringLiteral("UPDATE 供应商结算表 SET 付款标志 = '未付' WHERE 编号 = ?"), {settlement});
        if (resetPaymentStates)
            db_.exec(QStringLiteral("UPDATE 供应商帐目明细 SET 付款状态 = 0 WHERE 结算编号 = ?"), {settlement});
    }
}

SaveOutcome SupplierPaymentStore::add(SupplierPayment p)
{
    if (auto refusal = check(p))
        return SaveOutcome::refused(*refusal);
    return common::saveInTransaction(db_, [&] {
        db_.lockDocument(kTable, p.supplier.trimmed() + QLatin1Char('|') + p.site.trimmed());
        refuseOverLimit(p, 0);
        refuseUnpayableSettlement(p, 0, true);
        p.number = common::drawNumbers(db_, series(), db_.serverToday()).constFirst();
        QVariantList values{p.number};
        values += rowValues(p);
        values << p.paymentClass.trimmed();
        if (isSettlementPayment(p)) {
            values << p.settlement.trimmed() << 1;
            db_.exec(QStringLiteral("INSERT INTO 供应商帐目明细(工资编号, 日期, 供应商类别, 姓名, 类别, 支取金额, 大写, 银行, "
                                    "银行帐号, 票据号码, 备注, 工地名称, 付款类别, 结算编号, 结算标志) "
                                    "VALUES (?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?)"),
                     values);
            markSettlementPaidState(p.settlement.trimmed(), true, false);
        } else {
            db_.exec(QStringLiteral("INSERT INTO 供应商帐目明细(工资编号, 日期, 供应商类别, 姓名, 类别, 支取金额, 大写, 银行, "
                                    "银行帐号, 票据号码, 备注, 工地名称, 付款类别) "
                                    "VALUES (?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?)"),
                     values);
        }
        common::postLedgerRow(db_, ledgerRow(p));
        return SaveOutcome::done(p.number);
    });
}

namespace {

struct StoredPayment {
    double amount = 0;
    QString paymentClass;
    QString settlement;
    bool settled = false;
};

std::optional<StoredPayment> storedPayment(platform::Db& db, const QString& number)
{
    db.lockDocument(kTable, number);
    const platform::Rows row = db.query(QStringLiteral("SELECT 支取金额, 付款类别, 结算编号, 结算标志 FROM 供应商帐目明细 "
                                                       "WHERE 工资编号 = ? AND (合同编号 IS NULL OR 合同编号 = '')"),
                                        {number});
    if (row.isEmpty())
        return std::nullopt;
    StoredPayment stored{row.at(0, 0).toDouble(), platform::textOf(row.at(0, 1)).trimmed(),
                         platform::textOf(row.at(0, 2)).trimmed(), row.at(0, 3).toInt() != 0};
    // A settlement took an ordinary payment in: it stays as settled.
    if (stored.settled && stored.paymentClass != kSettlementPayment)
        throw Refused(SupplierPaymentStore::kSettled);
    return stored;
}

} // namespace

SaveOutcome SupplierPaymentStore::change(SupplierPayment p)
{
    if (auto refusal = check(p))
        return SaveOutcome::refused(*refusal);
    return common::saveInTransaction(db_, [&] {
        const std::optional<StoredPayment> stored = storedPayment(db_, p.number.trimmed());
        if (!stored)
            return SaveOutcome::refused(Refusal(common::kStaleDocument));
        p.paymentClass = stored->paymentClass;
        p.settlement = stored->settlement;
        db_.lockDocument(kTable, p.supplier.trimmed() + QLatin1Char('|') + p.site.trimmed());
        refuseOverLimit(p, stored->amount);
        refuseUnpayableSettlement(p, stored->amount, false);
        QVariantList values = rowValues(p);
        values << p.number.trimmed();
        db_.exec(QStringLiteral("UPDATE 供应商帐目明细 SET 日期 = ?, 供应商类别 = ?, 姓名 = ?, 类别 = ?, 支取金额 = ?, 大写 = ?, "
                                "银行 = ?, 银行帐号 = ?, 票据号码 = ?, 备注 = ?, 工地名称 = ? WHERE 工资编号 = ?"),
                 values);
        if (isSettlementPayment(p))
            markSettlementPaidState(p.settlement, false, true);
        // A payment whose ledger row was removed gets none back.
        if (!common::ledgerRows(db_, p.number.trimmed()).empty())
            common::replaceLedgerRows(db_, p.number.trimmed(), {ledgerRow(p)});
        return SaveOutcome::done(p.number.trimmed());
    });
}

WriteOutcome SupplierPaymentStore::remove(const QString& number)
{
    return common::writeInTransaction(db_, [&]() -> WriteOutcome {
        const std::optional<StoredPayment> stored = storedPayment(db_, number.trimmed());
        if (!stored)
            return WriteOutcome::refused(Refusal(common::kStaleDocument));
        db_.exec(QStringLiteral("DELETE FROM 供应商帐目明细 WHERE 工资编号 = ?"), {number.trimmed()});
        if (stored->paymentClass == kSettlementPayment && !stored->settlement.isEmpty())
            markSettlementPaidState(stored->settlement, false, false);
        common::removeLedgerRows(db_, number.trimmed());
        return WriteOutcome::done();
    });
}

} // namespace suppliers
