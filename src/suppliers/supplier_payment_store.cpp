#include "suppliers/supplier_payment_store.h"

#include "suppliers/settlement_query.h"

#include "common/chinese_amount.h"
#include "common/document_lines.h"
#include "common/document_numbers.h"
#include "common/find_conditions.h"
#include "common/flat_document.h"
#include "common/fund_ledger.h"
#include "common/lookups.h"
#include "common/names.h"
#include "common/number_format.h"
#include "common/rounding.h"
#include "common/store_transaction.h"
#include "common/text_checks.h"
#include "materials/owed_amounts.h"
#include "materials/purchase_contract_account.h"
#include "materials/purchase_contract_lock.h"
#include "review/review_service.h"
#include "platform/db/db.h"

#include <memory>
#include <utility>

namespace suppliers {

using common::Refusal;
using common::Refused;
using common::SaveOutcome;
using common::WriteOutcome;
using platform::Db;
using platform::textOf;

namespace {

const QString kTable = QStringLiteral("供应商帐目明细");
const QString kWithoutContract = QStringLiteral("(合同编号 IS NULL OR 合同编号 = '')");
const QString kOnContract = QStringLiteral("合同编号 <> ''");

QString windowColumns(PaymentBook book)
{
    return QStringLiteral("工资编号, 姓名, ") + (book == PaymentBook::OnContract ? QStringLiteral("合同编号, ") : QString())
           + QStringLiteral("工地名称, 付款类别, 结算编号, 类别, 支取金额, 大写, 银行, 银行帐号, 票据号码, 备注, "
                            "经办人, 日期, 审核状态, 审核人, 审核日期, 审核意见, 审核状态2, 审核人2, 审核日期2, 审核意见2, "
                            "状态, 级别");
}

QString kindNameOf(PaymentBook book)
{
    return book == PaymentBook::OnContract ? names::review_kind::kPurchaseContractPayment
                                           : names::review_kind::kSupplierPayment;
}

common::NumberSeries series()
{
    return common::NewWageNumber(kTable, QStringLiteral("FK"));
}

// Its maker alone (or the superuser) changes a payment, at his own sites.
common::FlatDocumentTable paymentTable(PaymentBook book = PaymentBook::WithoutContract)
{
    common::FlatDocumentTable table;
    table.table = kTable;
    table.series = series();
    table.numbersUsedUp = SupplierPaymentStore::kNumbersUsedUp;
    table.notMaker = SupplierPaymentStore::kNotMaker;
    table.numberColumn = QStringLiteral("工资编号");
    table.makerColumn = QStringLiteral("经办人");
    table.rights = book == PaymentBook::OnContract ? &common::rights::kContractPayment : &common::rights::kSupplierPayment;
    return table;
}

// The version of one listed payment: its row as the list read it (every
// column, as FlatDocuments reads the stored document).
QString rowVersion(const platform::Rows& rows, int row)
{
    return common::documentVersion(platform::Rows(rows.columns(), {rows.row(row)}));
}

qint64 cents(double amount)
{
    return qRound64(amount * 100);
}

bool isSettlementPayment(const SupplierPayment& p)
{
    return platform::trimmedText(p.paymentClass) == kSettlementPayment;
}

double amountOf(const SupplierPayment& p)
{
    return common::roundCents(common::typedFigure(p.amount));
}

common::FundFlowRow ledgerRow(const SupplierPayment& p, double amount)
{
    const common::LedgerFields fields{{QStringLiteral("姓名"), p.supplier},    {QStringLiteral("类别"), p.way},
                                      {QStringLiteral("付款类别"), p.paymentClass}, {QStringLiteral("结算编号"), p.settlement},
                                      {QStringLiteral("银行帐号"), p.account},  {QStringLiteral("工资编号"), p.number},
                                      {QStringLiteral("工地名称"), p.site}};
    return *common::writerRow(common::ledger_writer::kSupplierPayment, p.date, amount, fields);
}

// The ledger row a payment books: from the stored row, so it carries what
// is stored, never what a window still shows.
common::FundFlowRow storedLedgerRow(Db& db, const QString& number)
{
    const platform::Rows rows =
        db.query(QStringLiteral("SELECT 日期, 姓名, 类别, 支取金额, 银行帐号, 工地名称, 付款类别, 结算编号 "
                                "FROM 供应商帐目明细 WHERE 工资编号 = ?"),
                 {number});
    if (rows.isEmpty())
        throw Refused(common::kStaleDocument);
    SupplierPayment p;
    p.number = number;
    p.date = common::readDate(rows.at(0, 0));
    p.supplier = textOf(rows.at(0, 1));
    p.way = textOf(rows.at(0, 2));
    p.account = textOf(rows.at(0, 4));
    p.site = textOf(rows.at(0, 5));
    p.paymentClass = textOf(rows.at(0, 6));
    p.settlement = textOf(rows.at(0, 7));
    return ledgerRow(p, common::roundSignificant15(rows.at(0, 3).toDouble()));
}

const review::ReviewKind& paymentKind(PaymentBook book)
{
    return review::kindNamed(kindNameOf(book));
}

// What the save keeps of the stored payment: its class and settlement never change.
struct StoredPayment {
    double amount = 0;
    QString paymentClass;
    QString settlement;
    bool settled = false;
};

StoredPayment storedPayment(const platform::Rows& rows)
{
    return {rows.value(0, QStringLiteral("支取金额")).toDouble(),
            platform::trimmedText(textOf(rows.value(0, QStringLiteral("付款类别")))),
            platform::trimmedText(textOf(rows.value(0, QStringLiteral("结算编号")))),
            rows.value(0, QStringLiteral("结算标志")).toInt() != 0};
}

// The class decides the limit a payment is held to: one outside the list
// would be limited as none of them.
bool isPaymentClass(const QString& paymentClass)
{
    const QString c = platform::trimmedText(paymentClass);
    return c == kPayable || c == kPrepayment || c == kSettlementPayment;
}

bool hasContract(const platform::Rows& rows)
{
    return !common::isBlank(textOf(rows.value(0, QStringLiteral("合同编号"))));
}

std::optional<Refusal> contractEntryProblem(const SupplierPayment& p)
{
    using S = SupplierPaymentStore;
    if (p.supplier.isEmpty())
        return Refusal(S::kNoSupplier, payment_field::kSupplier);
    if (p.contract.isEmpty())
        return Refusal(S::kNoContract, payment_field::kContract);
    if (p.paymentClass.isEmpty())
        return Refusal(S::kNoClass, payment_field::kClass);
    if (!isPaymentClass(p.paymentClass))
        return Refusal(S::kUnknownClass, payment_field::kClass);
    if (p.way.isEmpty())
        return Refusal(S::kNoWay, payment_field::kWay);
    if (p.amount.isEmpty())
        return Refusal(S::kNoContractAmount, payment_field::kAmount);
    if (common::characterCount(p.remark) > 150)
        return Refusal(S::kRemarkTooLong, payment_field::kRemark);
    if (!p.date.isValid())
        return Refusal(S::kNoDate, payment_field::kDate);
    if (isSettlementPayment(p) && common::isBlank(p.settlement))
        return Refusal(S::kNoSettlement, payment_field::kSettlement);
    // What is no number is no amount above 0, as the message says.
    if (!common::typedNumber(p.amount))
        return Refusal(S::kAmountNotPositive, payment_field::kAmount);
    if (auto problem = common::numberProblem(amountOf(p), QStringLiteral("付款金额"), payment_field::kAmount))
        return problem;
    if (cents(amountOf(p)) <= 0)
        return Refusal(S::kAmountNotPositive, payment_field::kAmount);
    return std::nullopt;
}

std::optional<Refusal> entryProblemWithoutContract(SupplierPayment& p)
{
    using S = SupplierPaymentStore;
    const std::pair<const QString*, const QString*> first[] = {
        {&p.supplier, &payment_field::kSupplier}, {&p.way, &payment_field::kWay}, {&p.paymentClass, &payment_field::kClass}};
    for (int i = 0; i < 3; ++i)
        if (common::isBlank(*first[i].first))
            return Refusal(S::emptyFirstField(i), *first[i].second);
    if (!isPaymentClass(p.paymentClass))
        return Refusal(S::kUnknownClass, payment_field::kClass);
    if (p.amount.isEmpty())
        return Refusal(S::kNoAmount, payment_field::kAmount);
    if (!p.date.isValid())
        return Refusal(S::kNoDate, payment_field::kDate);
    if (common::isBlank(p.site))
        return Refusal(S::kNoSite, payment_field::kSite);
    if (common::isBlank(p.remark))
        p.remark = QStringLiteral("无");
    if (common::characterCount(p.remark) > 150)
        return Refusal(S::kRemarkTooLong, payment_field::kRemark);
    if (isSettlementPayment(p) && common::isBlank(p.settlement))
        return Refusal(S::kNoSettlement, payment_field::kSettlement);
    return common::numberProblem(amountOf(p), QStringLiteral("支取金额"), payment_field::kAmount);
}

QString isoDate(const QVariant& value)
{
    const QDate date = common::readDate(value);
    return date.isValid() ? date.toString(Qt::ISODate) : platform::trimmedText(textOf(value));
}

// What the payment window types, from 日期 to 备注 in the table's order,
// as stored.
QVariantList windowFields(const SupplierPayment& p)
{
    return {p.date,
            platform::trimmedText(p.supplier),
            platform::trimmedText(p.way),
            amountOf(p),
            common::storedAmountInCapitals(amountOf(p)),
            platform::trimmedText(p.bank),
            platform::trimmedText(p.account),
            platform::trimmedText(p.bill),
            platform::trimmedText(p.remark)};
}

} // namespace

ShownReview shownReview(const ShownPayment& s)
{
    ShownReview r;
    if (s.level != 1 && s.level != 2)
        return r;
    r.shown = true;
    const bool firstActed = s.level == 2 && s.state2 == review::kNotReviewed && s.state1 != review::kNotReviewed;
    const bool second = s.level == 2 && !firstActed;
    r.state = s.level == 1 ? s.state1
                           : (firstActed ? QStringLiteral("一级审核") + s.state1 : QStringLiteral("二级审核") + s.state2);
    r.reviewer = second ? s.reviewer2 : s.reviewer1;
    r.date = second ? s.date2 : s.date1;
    r.opinion = second ? s.opinion2 : s.opinion1;
    r.stamp = r.state == review::kPassed ? QStringLiteral("已审核")
              : r.state == review::kRejected ? QStringLiteral("未通过审核")
                                             : r.state;
    r.passed = r.state == review::kPassed || r.state == QStringLiteral("一级审核通过")
               || r.state == QStringLiteral("二级审核通过");
    return r;
}

bool mayChange(const ShownPayment& s, const common::Session& session)
{
    const bool maker = s.maker == session.personName || session.isSuperuser();
    return maker && !shownReview(s).passed && !s.settled;
}

QString paymentMemo(const SupplierPayment& p)
{
    return ledgerRow(p, amountOf(p)).memo;
}

QString SupplierPaymentStore::bookRows() const
{
    return book_ == PaymentBook::OnContract ? kOnContract : kWithoutContract;
}

std::optional<Refusal> SupplierPaymentStore::check(SupplierPayment& p, PaymentBook book)
{
    if (auto problem = book == PaymentBook::OnContract ? contractEntryProblem(p) : entryProblemWithoutContract(p))
        return problem;
    namespace PF = payment_field;
    using common::typedText;
    const char* amountCaption = book == PaymentBook::OnContract ? "付款金额" : "支取金额";
    if (auto problem = common::typedInputProblem({common::typedNumberField(p.amount, amountCaption, PF::kAmount),
                                                  typedText(p.supplier, "供应商", PF::kSupplier, 50),
                                                  typedText(p.site, "工地名称", PF::kSite, 50),
                                                  typedText(p.remark, "备注", PF::kRemark, 150),
                                                  typedText(p.settlement, "结算编号", PF::kSettlement, 50),
                                                  typedText(p.contract, "合同编号", PF::kContract, 50)}))
        return problem;
    if (auto problem = common::missingBankProblem(p.way, true, p.bank, p.account, PF::kBank, PF::kAccount))
        return problem;
    using common::TextField;
    return common::firstTextProblem({TextField{common::storedAmountInCapitals(amountOf(p)), "大写", 80, "capitals"},
                                     TextField{p.bank, "银行", 50, "bank"},
                                     TextField{p.account, "银行帐号", 50, "account"},
                                     TextField{p.bill, "票据号码", 50, "bill"}});
}

platform::Rows SupplierPaymentStore::list()
{
    const common::SqlFragment scope = session_.siteScope();
    const platform::Rows stored = db_.query(QStringLiteral("SELECT * FROM 供应商帐目明细 WHERE (合同编号 IS NULL OR 合同编号 = '') AND")
                                                + scope.sql + QStringLiteral(" ORDER BY 工地名称, 工资编号"),
                                            scope.params);
    static const QStringList kListed = {"工资编号", "日期", "姓名", "类别", "支取金额", "大写", "银行", "银行帐号",
                                        "票据号码", "备注", "付款类别", "工地名称", "结算编号", "结算标志"};
    std::vector<QVariantList> rows;
    rows.reserve(size_t(stored.size()));
    for (int r = 0; r < stored.size(); ++r) {
        QVariantList row;
        for (const QString& column : kListed)
            row << stored.value(r, column);
        rows.push_back(row << rowVersion(stored, r));
    }
    return platform::Rows(kListed + QStringList{kListVersionColumn}, std::move(rows));
}

platform::Rows SupplierPaymentStore::payment(const QString& number)
{
    return db_.query(QStringLiteral("SELECT 工资编号, 日期, 姓名, 类别, 支取金额, 大写, 银行, 银行帐号, 票据号码, 备注, "
                                    "付款类别, 工地名称, 结算编号, 结算标志, 供应商类别 FROM 供应商帐目明细 WHERE 工资编号 = ?"),
                     {platform::trimmedText(number)});
}

QString SupplierPaymentStore::version(const QString& number)
{
    return common::FlatDocuments(db_, session_, paymentTable()).versionOf(number);
}

QString SupplierPaymentStore::previewNumber()
{
    return common::nextNumber(db_, series(), db_.serverToday());
}

double SupplierPaymentStore::payable(const QString& supplier, const QString& site, const QString& exceptNumber)
{
    return materials::OwedCalculator(db_, db_.serverToday()).payable(supplier, site, exceptNumber);
}

double SupplierPaymentStore::settlementLeft(const QString& settlement)
{
    // Only effective payments use it up: a pending one may still be
    // rejected, a rejected one pays nothing.
    return materials::settlementLeft(db_, settlement, materials::PaymentsCounted::Effective);
}

double SupplierPaymentStore::settlementLeftAtEntry(const QString& settlement, const QString& exceptNumber)
{
    return materials::settlementLeft(db_, settlement, materials::PaymentsCounted::AtEntry, exceptNumber);
}

// The stored payment's own amount where the limit it is checked against
// already counts it: effective, and of the same supplier and site (or
// settlement).
double SupplierPaymentStore::countedAmount(const SupplierPayment& p)
{
    if (common::isBlank(p.number))
        return 0;
    const platform::Rows row = db_.query(
        QStringLiteral("SELECT 支取金额, 姓名, 工地名称, 结算编号, CASE WHEN ") + review::effectiveCondition(paymentKind(book_))
            + QStringLiteral(" THEN 1 ELSE 0 END FROM 供应商帐目明细 WHERE 工资编号 = ? AND ") + bookRows(),
        {platform::trimmedText(p.number)});
    if (row.isEmpty() || row.at(0, 4).toInt() == 0)
        return 0;
    const bool counted = isSettlementPayment(p)
                             ? platform::trimmedText(textOf(row.at(0, 3))) == platform::trimmedText(p.settlement)
                             : platform::trimmedText(textOf(row.at(0, 1))) == platform::trimmedText(p.supplier)
                                   && platform::trimmedText(textOf(row.at(0, 2))) == platform::trimmedText(p.site);
    return counted ? row.at(0, 0).toDouble() : 0;
}

std::optional<double> SupplierPaymentStore::allowedAmount(const SupplierPayment& p)
{
    if (platform::trimmedText(p.paymentClass) == kPrepayment)
        return std::nullopt;
    // A payment entered while another waits for its review leaves room for
    // that one: its review counts it first.
    if (isSettlementPayment(p))
        return settlementLeftAtEntry(p.settlement, p.number);
    return book_ == PaymentBook::OnContract ? contractPayable(p.supplier, p.contract, p.number)
                                            : payable(p.supplier, p.site, p.number);
}

double SupplierPaymentStore::allowedAtReview(const SupplierPayment& p)
{
    return common::roundSignificant15(settlementLeft(p.settlement) + countedAmount(p));
}

QStringList SupplierPaymentStore::contractsOf(const QString& supplier)
{
    return db_
        .query(QStringLiteral("SELECT 编号 FROM 供销合同表 WHERE 乙方 = ? ORDER BY 编号"),
               {platform::trimmedText(supplier)})
        .texts(0);
}

QStringList SupplierPaymentStore::payableContractsOf(const QString& supplier)
{
    return db_
        .query(QStringLiteral("SELECT 编号 FROM 供销合同表 WHERE 乙方 = ? AND COALESCE(审核状态, '') <> ? "
                              "AND COALESCE(审核状态2, '') <> ? ORDER BY 编号"),
               {platform::trimmedText(supplier), review::kRejected, review::kRejected})
        .texts(0);
}

QString SupplierPaymentStore::contractSite(const QString& contract)
{
    return platform::trimmedText(
        textOf(db_.scalar(QStringLiteral("SELECT 工地名称 FROM 供销合同表 WHERE 编号 = ?"), {platform::trimmedText(contract)})));
}

bool SupplierPaymentStore::contractSettled(const QString& contract)
{
    return common::PurchaseContractSettled(db_, platform::trimmedText(contract));
}

// The figures of the contract's account: what an "应付" payment may still
// reach is what its deliveries allow less its open payments, those waiting
// for their review counted (their reviews count them first); the rule then
// holds the effective ones under the account's lock at every commit.
double SupplierPaymentStore::contractPayable(const QString&, const QString& contract, const QString& exceptNumber)
{
    // A contract without a limit figure allows what was delivered, less
    // what was paid on it as with one.
    const materials::ContractAccountFigures f =
        materials::purchaseContractFigures(db_, contract, exceptNumber, materials::PaymentsCounted::AtEntry);
    // In cents, as every money limit is compared: the message shows 40.44,
    // not the float's 40.4400000000001.
    return common::roundDecimals(f.allowed - f.paid, 2);
}

// Every payment on the contract counts, settled or not, whatever its review
// state: the contract's amount is what all of them together may reach.
double SupplierPaymentStore::contractPrepayable(const QString& supplier, const QString& contract,
                                                const QString& exceptNumber)
{
    const QString number = platform::trimmedText(contract);
    const platform::Rows terms =
        db_.query(QStringLiteral("SELECT 合同金额, 付款限额 FROM 供销合同表 WHERE 编号 = ?"), {number});
    if (terms.isEmpty())
        return 0;
    QString paidSql = QStringLiteral("SELECT SUM(支取金额) FROM 供应商帐目明细 WHERE 姓名 = ? AND 合同编号 = ?");
    QVariantList params{platform::trimmedText(supplier), number};
    if (!common::isBlank(exceptNumber)) {
        paidSql += QStringLiteral(" AND 工资编号 <> ?");
        params << platform::trimmedText(exceptNumber);
    }
    const double paid = db_.scalar(paidSql, params).toDouble();
    // A contract without a limit figure may be paid in full.
    const double limit = terms.at(0, 1).isNull() ? 100 : terms.at(0, 1).toDouble();
    return common::roundDecimals((terms.at(0, 0).toDouble() - paid) * limit / 100, 2);
}

// Money limits are compared in cents: the limit of 850.0085 that the
// window proposes as 850.01 takes 850.01.
bool SupplierPaymentStore::exceeds(double amount, double allowed)
{
    return cents(amount) > cents(allowed);
}

// An ordinary payment ("应付", or no class) against the supplier's payable
// amount.
void SupplierPaymentStore::refuseOverLimit(const SupplierPayment& p)
{
    if (platform::trimmedText(p.paymentClass) == kPrepayment || isSettlementPayment(p))
        return;
    const double limit = *allowedAmount(p);
    if (exceeds(amountOf(p), limit))
        throw Refused(kOverLimit.arg(common::plainNumber(limit)), payment_field::kAmount);
}

void SupplierPaymentStore::refuseUnpayableSettlement(const SupplierPayment& p, bool adding, bool atEntry)
{
    if (!isSettlementPayment(p))
        return;
    const QString settlement = platform::trimmedText(p.settlement);
    // A payment stands only on a settlement that is effective, as on a
    // contract's: one still waiting for its review may yet be rejected.
    const platform::Rows row = db_.query(
        QStringLiteral("SELECT 姓名, 付款标志, 合同编号, CASE WHEN ")
            + review::effectiveCondition(names::review_kind::kSupplierSettlement)
            + QStringLiteral(" THEN 1 ELSE 0 END FROM 供应商结算表 WHERE 编号 = ?"),
        {settlement});
    if (row.isEmpty() || !common::isBlank(textOf(row.at(0, 2))))
        throw Refused(kNoSettlement, payment_field::kSettlement);
    if (row.at(0, 3).toInt() == 0)
        throw Refused(kSettlementNotEffective, payment_field::kSettlement);
    if (adding && platform::trimmedText(textOf(row.at(0, 1))) == QStringLiteral("已付"))
        throw Refused(kSettlementPaid, payment_field::kSettlement);
    if (platform::trimmedText(textOf(row.at(0, 0))) != platform::trimmedText(p.supplier))
        throw Refused(kOtherSupplier, payment_field::kSettlement);
    const double limit = atEntry ? *allowedAmount(p) : allowedAtReview(p);
    if (exceeds(amountOf(p), limit))
        throw Refused(kOverLimit.arg(common::plainNumber(limit)), payment_field::kAmount);
}

// Paid once its effective payments reach the settled amount, open again
// when they no longer do (a payment rejected, undone, changed or deleted).
void SupplierPaymentStore::refreshSettlementPaidState(const QString& settlement)
{
    if (common::isBlank(settlement))
        return;
    const bool paid = cents(settlementLeft(settlement)) <= 0;
    // Paid off, it reads as paid the way its last payment paid it; open
    // again, it names no way, as a settlement left unpaid does.
    const platform::Rows way =
        paid ? db_.query(QStringLiteral("SELECT 类别, 银行, 银行帐号 FROM 供应商帐目明细 WHERE 结算编号 = ? AND ")
                             + review::effectiveCondition(paymentKind(book_))
                             + QStringLiteral(" ORDER BY 日期 DESC, 工资编号 DESC LIMIT 1"),
                         {platform::trimmedText(settlement)})
             : platform::Rows();
    const auto text = [&way](int column) {
        return way.isEmpty() ? QString() : platform::trimmedText(textOf(way.at(0, column)));
    };
    db_.exec(
        QStringLiteral("UPDATE 供应商结算表 SET 付款标志 = ?, 付款方式 = ?, 银行 = ?, 银行帐号 = ? WHERE 编号 = ?"),
        {paid ? QStringLiteral("已付") : QStringLiteral("未付"), text(0), text(1), text(2),
         platform::trimmedText(settlement)});
    db_.exec(QStringLiteral("UPDATE 供应商帐目明细 SET 付款状态 = ? WHERE 结算编号 = ?"),
             {paid ? 1 : 0, platform::trimmedText(settlement)});
}

// The contract a payment pays on, under its lock (lockCountedAgainst): it
// exists, names the supplier as 乙方 and was not turned down by its
// reviewer. Its site is the payment's.
QString SupplierPaymentStore::payableContractSite(const SupplierPayment& p)
{
    const QString contract = platform::trimmedText(p.contract);
    const platform::Rows row = db_.query(
        QStringLiteral("SELECT 乙方, 工地名称, 审核状态, 审核状态2 FROM 供销合同表 WHERE 编号 = ?"), {contract});
    if (row.isEmpty())
        throw Refused(kUnknownContract, payment_field::kContract);
    if (platform::trimmedText(textOf(row.at(0, 0))) != platform::trimmedText(p.supplier))
        throw Refused(kContractOfOther, payment_field::kContract);
    // A contract still waiting for its review may be paid; one its reviewer
    // turned down binds nobody to pay on it.
    if (platform::trimmedText(textOf(row.at(0, 2))) == review::kRejected
        || platform::trimmedText(textOf(row.at(0, 3))) == review::kRejected)
        throw Refused(kRejectedContract.arg(contract), payment_field::kContract);
    return platform::trimmedText(textOf(row.at(0, 1)));
}

// An "应付" payment on a contract is made on what the contract's
// deliveries allow: its account is checked before the write commits.
// A prepayment stands whatever was delivered (the rule counts it against
// the "应付" ones, which the save offers less it); a payment outside
// contracts is of no contract's account.
void SupplierPaymentStore::markContractAccount(const SupplierPayment& p)
{
    const QString paymentClass = platform::trimmedText(p.paymentClass);
    const bool onContract =
        book_ == PaymentBook::OnContract && paymentClass != kPrepayment && paymentClass != kSettlementPayment;
    materials::markPurchaseContracts(db_, onContract ? QStringList{platform::trimmedText(p.contract)} : QStringList{});
}

// A prepayment is never limited, but a settled contract is not paid ahead.
void SupplierPaymentStore::refuseSettledPrepayment(const SupplierPayment& p)
{
    if (platform::trimmedText(p.paymentClass) == kPrepayment && contractSettled(p.contract))
        throw Refused(kSettledNoPrepayment, payment_field::kClass);
}

void SupplierPaymentStore::refuseOverContractLimit(const SupplierPayment& p, bool adding)
{
    const QString paymentClass = platform::trimmedText(p.paymentClass);
    refuseSettledPrepayment(p);
    if (paymentClass == kPrepayment || paymentClass == kSettlementPayment)
        return;
    const double limit = contractPayable(p.supplier, p.contract, adding ? QString() : p.number);
    if (exceeds(amountOf(p), limit))
        throw Refused(kOverLimit.arg(common::plainNumber(limit)), payment_field::kAmount);
}

void SupplierPaymentStore::refuseUnpayableContractSettlement(const SupplierPayment& p, bool adding, bool atEntry)
{
    if (!isSettlementPayment(p))
        return;
    const QString settlement = platform::trimmedText(p.settlement);
    const platform::Rows row = db_.query(
        QStringLiteral("SELECT 姓名, 付款标志, 合同编号, CASE WHEN ")
            + review::effectiveCondition(names::review_kind::kPurchaseContractSettlement)
            + QStringLiteral(" THEN 1 ELSE 0 END FROM 供应商结算表 WHERE 编号 = ?"),
        {settlement});
    if (row.isEmpty())
        throw Refused(kNoSettlement, payment_field::kSettlement);
    if (row.at(0, 3).toInt() == 0)
        throw Refused(kSettlementNotEffective, payment_field::kSettlement);
    if (adding && platform::trimmedText(textOf(row.at(0, 1))) == QStringLiteral("已付"))
        throw Refused(kSettlementPaid, payment_field::kSettlement);
    if (platform::trimmedText(textOf(row.at(0, 0))) != platform::trimmedText(p.supplier)
        || platform::trimmedText(textOf(row.at(0, 2))) != platform::trimmedText(p.contract))
        throw Refused(kOtherContract, payment_field::kSettlement);
    const double limit = atEntry ? *allowedAmount(p) : allowedAtReview(p);
    if (exceeds(amountOf(p), limit))
        throw Refused(kOverLimit.arg(common::plainNumber(limit)), payment_field::kAmount);
}

// Under the locks of what the payment counts against (lockCountedAgainst):
// two payments at once, saved or passed, cannot both pass what may still be
// paid. The save checks a new payment (`adding`) or a change; a pass checks
// the stored one again, itself counted as effective.
void SupplierPaymentStore::checkLimits(const SupplierPayment& p, bool adding)
{
    if (book_ == PaymentBook::OnContract) {
        refuseOverContractLimit(p, adding);
        refuseUnpayableContractSettlement(p, adding, true);
        return;
    }
    refuseOverLimit(p);
    refuseUnpayableSettlement(p, adding, true);
}

// ---------------------------------------------------------------- FrmGysfk

platform::Rows SupplierPaymentStore::query(const PaymentQuery& q)
{
    QString sql = QStringLiteral("SELECT ") + windowColumns(book_) + QStringLiteral(" FROM 供应商帐目明细 WHERE ") + bookRows();
    QVariantList params;
    const auto equal = [&](const QString& column, const QString& value) {
        if (common::isBlank(value))
            return;
        sql += QStringLiteral(" AND ") + column + QStringLiteral(" = ?");
        params << platform::trimmedText(value);
    };
    equal(QStringLiteral("姓名"), q.supplier);
    equal(QStringLiteral("工资编号"), q.number);
    equal(QStringLiteral("付款类别"), q.paymentClass);
    equal(QStringLiteral("类别"), q.way);
    equal(QStringLiteral("经办人"), q.maker);
    equal(QStringLiteral("合同编号"), q.contract);
    // Waiting and rejected are told apart: a payment rejected at either
    // level waits for no reviewer.
    const QString state = platform::trimmedText(q.reviewState);
    const QString rejected = QStringLiteral("(COALESCE(审核状态, '') = '未通过' OR COALESCE(审核状态2, '') = '未通过')");
    if (state == review::kNotReviewed)
        sql += QStringLiteral(" AND COALESCE(状态, 0) = 0 AND NOT ") + rejected;
    else if (state == review::kRejected)
        sql += QStringLiteral(" AND COALESCE(状态, 0) = 0 AND ") + rejected;
    else if (state == review::kPassed)
        sql += QStringLiteral(" AND 状态 = 1");
    common::addDateRange(sql, params, q.from, q.to);
    const common::SqlFragment scope = session_.siteScope();
    sql += QStringLiteral(" AND") + scope.sql + QStringLiteral(" ORDER BY 日期, 行ID");
    params << scope.params;
    return db_.query(sql, params);
}

// The values and the version from one read: a change saved between two
// reads would otherwise be shown old and then overwritten by the next save.
std::optional<ShownPayment> SupplierPaymentStore::shown(const QString& number)
{
    const platform::Rows rows = db_.query(
        QStringLiteral("SELECT * FROM 供应商帐目明细 WHERE 工资编号 = ? AND ") + bookRows() + QStringLiteral(" ORDER BY 行ID"),
        {platform::trimmedText(number)});
    if (rows.isEmpty())
        return std::nullopt;
    const auto value = [&rows](const char* column) { return rows.value(0, QString::fromUtf8(column)); };
    const auto text = [&value](const char* column) { return platform::trimmedText(textOf(value(column))); };
    ShownPayment s;
    SupplierPayment& p = s.payment;
    p.number = text("工资编号");
    p.supplier = text("姓名");
    p.site = text("工地名称");
    p.paymentClass = text("付款类别");
    p.settlement = text("结算编号");
    p.way = text("类别");
    p.amount = common::plainNumber(value("支取金额").toDouble());
    p.capitals = text("大写");
    p.bank = text("银行");
    p.account = text("银行帐号");
    p.bill = text("票据号码");
    p.remark = text("备注");
    p.kind = text("供应商类别");
    p.contract = text("合同编号");
    s.maker = text("经办人");
    p.date = common::readDate(value("日期"));
    s.state1 = text("审核状态");
    s.reviewer1 = text("审核人");
    s.date1 = isoDate(value("审核日期"));
    s.opinion1 = text("审核意见");
    s.state2 = text("审核状态2");
    s.reviewer2 = text("审核人2");
    s.date2 = isoDate(value("审核日期2"));
    s.opinion2 = text("审核意见2");
    s.effective = value("状态").toInt() == 1;
    s.level = value("级别").toInt();
    s.settled = value("结算标志").toInt() != 0 && p.paymentClass != kSettlementPayment;
    p.version = common::documentVersion(rows);
    return s;
}

QStringList SupplierPaymentStore::numbersOf(const QString& supplier)
{
    return db_.query(QStringLiteral("SELECT 工资编号 FROM 供应商帐目明细 WHERE 姓名 = ? AND ") + bookRows() +
                         QStringLiteral(" ORDER BY 工资编号"),
                     {platform::trimmedText(supplier)})
        .texts(0);
}

QStringList SupplierPaymentStore::userNames()
{
    return db_.query(QStringLiteral("SELECT DISTINCT PersonName FROM 用户表 ORDER BY PersonName"))
        .texts(0);
}

SupplierPaymentStore::SettlementChoice SupplierPaymentStore::settlementChoice(const QString& settlement,
                                                                              const QString& supplier)
{
    const platform::Rows row = db_.query(
        QStringLiteral("SELECT 姓名, 付款标志 FROM 供应商结算表 WHERE 编号 = ?"), {platform::trimmedText(settlement)});
    if (row.isEmpty())
        return {kNoSettlement};
    if (platform::trimmedText(textOf(row.at(0, 1))) == QStringLiteral("已付"))
        return {kSettlementPaid};
    if (platform::trimmedText(textOf(row.at(0, 0))) != platform::trimmedText(supplier))
        return {kOtherSupplier};
    const double left = settlementLeftAtEntry(settlement);
    if (cents(left) <= 0)
        return {nothingLeftRefusal(db_, settlement)};
    return {QString(), left};
}

void SupplierPaymentStore::insertWindowPayment(const SupplierPayment& p, const QString& maker, int level)
{
    const review::ReviewColumns columns = review::ReviewService::columnsAtSave(paymentKind(book_), level);
    // Two review states wait at either level; at level 0 none is written.
    const QVariant waiting = columns.level > 0 ? QVariant(review::kNotReviewed) : QVariant(QMetaType(QMetaType::QString));
    const bool settlement = isSettlementPayment(p);
    // A contract's settlement payment carries the settled flag from its
    // first save: it pays a settlement rather than being covered by one.
    const int settledFlag = !settlement ? 0 : book_ == PaymentBook::OnContract ? 1 : -1;
    const QVariant contract = book_ == PaymentBook::OnContract ? QVariant(platform::trimmedText(p.contract))
                                                               : QVariant(QMetaType(QMetaType::QString));
    db_.exec(QStringLiteral(
                 "INSERT INTO 供应商帐目明细(工资编号, 日期, 姓名, 类别, 支取金额, 大写, 银行, 银行帐号, 票据号码, "
                 "备注, 付款类别, 工地名称, 结算编号, 结算标志, 经办人, 审核状态, 审核状态2, 状态, 级别, 供应商类别, "
                 "合同编号) VALUES (?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?)"),
             QVariantList{p.number} + windowFields(p)
                 + QVariantList{platform::trimmedText(p.paymentClass),
                                platform::trimmedText(p.site),
                                settlement ? QVariant(platform::trimmedText(p.settlement))
                                           : QVariant(QMetaType(QMetaType::QString)),
                                settledFlag,
                                maker,
                                waiting,
                                waiting,
                                columns.effective,
                                columns.level,
                                platform::trimmedText(p.kind),
                                contract});
}

// The reviewers' names, dates and opinions stay: a payment sent back to
// review keeps those of its earlier review.
void SupplierPaymentStore::updateWindowPayment(const SupplierPayment& p, int level)
{
    const review::ReviewColumns columns = review::ReviewService::columnsAtSave(paymentKind(book_), level);
    const QVariant waiting = columns.level > 0 ? QVariant(review::kNotReviewed) : QVariant(QMetaType(QMetaType::QString));
    QString reviewSet = columns.level > 0 ? QStringLiteral("审核状态 = ?, 审核状态2 = ?, ") : QString();
    QVariantList values = windowFields(p);
    if (columns.level > 0)
        values << waiting << waiting;
    // The payment window has no supplier class: it keeps the stored one.
    values << columns.effective << columns.level << platform::trimmedText(p.site);
    QString contractSet;
    if (book_ == PaymentBook::OnContract) {
        contractSet = QStringLiteral("合同编号 = ?, ");
        values << platform::trimmedText(p.contract);
    }
    values << platform::trimmedText(p.kind) << p.number;
    db_.exec(QStringLiteral("UPDATE 供应商帐目明细 SET 日期 = ?, 姓名 = ?, 类别 = ?, 支取金额 = ?, 大写 = ?, 银行 = ?, "
                            "银行帐号 = ?, 票据号码 = ?, 备注 = ?, ") +
                 reviewSet + QStringLiteral("状态 = ?, 级别 = ?, 工地名称 = ?, ") + contractSet +
                 QStringLiteral("供应商类别 = COALESCE(NULLIF(?, ''), 供应商类别) WHERE 工资编号 = ?"),
             values);
}

std::optional<Refusal> SupplierPaymentStore::missingRight(common::StoreAction action) const
{
    const common::StoreRights& rights =
        book_ == PaymentBook::OnContract ? common::rights::kContractPayment : common::rights::kSupplierPayment;
    return common::rightRefusal(db_, session_, rights, action);
}

SaveOutcome SupplierPaymentStore::save(SupplierPayment p)
{
    if (auto refusal = missingRight(common::StoreAction::Register))
        return SaveOutcome::refused(*refusal);
    if (auto refusal = check(p, book_))
        return SaveOutcome::refused(*refusal);
    return common::saveInTransaction(db_, [&] {
        review::ReviewService reviews(db_, session_);
        const review::ReviewKind& kind = paymentKind(book_);
        const review::ReviewEffects effects = this->effects();
        // What the stored payment counted against, then what it will count
        // against now, before its own lock. A payment moved to another
        // contract locks both in one sorted step: two moved crosswise take
        // them in the same order.
        if (book_ == PaymentBook::OnContract && !common::isBlank(p.number))
            materials::lockPurchaseContracts(
                db_, {platform::textOf(db_.scalar(QStringLiteral("SELECT 合同编号 FROM 供应商帐目明细 WHERE 工资编号 = ?"),
                                                  {platform::trimmedText(p.number)})),
                      p.contract});
        reviews.lockForChange(kind, {platform::trimmedText(p.number)}, effects);
        lockCountedAgainst(p);
        if (book_ == PaymentBook::OnContract)
            p.site = payableContractSite(p);
        common::FlatDocuments documents(db_, session_, paymentTable(book_));
        // A passed or settled payment stays; an effective one's row goes
        // and comes back only if it is still effective at the new level.
        const common::StoredDocument stored = documents.open(
            p.number, p.version, common::WriteScope{platform::trimmedText(p.site), payment_field::kSite},
            [&](Db& db, const QString& number) {
                reviews.beforeResave(kind, {number}, effects);
                // A row left from a save at another level (or from the
                // supplier window's page) goes too.
                common::removeLedgerRows(db, number);
            },
            common::FlatDocuments::Purpose::Update);
        if (!stored.isNew() && hasContract(stored.rows) != (book_ == PaymentBook::OnContract))
            throw Refused(common::kStaleDocument);
        const StoredPayment old = stored.isNew() ? StoredPayment{} : storedPayment(stored.rows);
        p.number = stored.number;
        if (!stored.isNew()) {
            p.paymentClass = old.paymentClass;
            p.settlement = old.settlement;
        }
        checkLimits(p, stored.isNew());
        markContractAccount(p);
        materials::markPurchaseContractsOf(db_, stored.rows);
        const int level = reviews.levelAtSave(kind, platform::trimmedText(p.site));
        if (stored.isNew())
            insertWindowPayment(p, stored.maker, level);
        else
            updateWindowPayment(p, level);
        reviews.afterSave(kind, {p.number}, level, effects);
        // A payment moved to another supplier or site leaves the one it was
        // counted in and joins the other: both are checked at COMMIT.
        materials::markSupplierPayables(db_, stored.rows, QStringLiteral("姓名"));
        if (book_ != PaymentBook::OnContract && materials::limitedByWhatIsOwed(p.paymentClass))
            materials::markSupplierPayables(db_, p.supplier, p.site);
        if (isSettlementPayment(p))
            refreshSettlementPaidState(p.settlement);
        return SaveOutcome::done(p.number, review::ReviewService::columnsAtSave(kind, level).level);
    });
}

WriteOutcome SupplierPaymentStore::removePayment(const QString& number, const QString& version)
{
    if (auto refusal = missingRight(common::StoreAction::Delete))
        return WriteOutcome::refused(*refusal);
    return common::writeInTransaction(db_, [&]() -> WriteOutcome {
        const review::ReviewKind& kind = paymentKind(book_);
        review::ReviewService(db_, session_).lockForChange(kind, {platform::trimmedText(number)}, effects());
        common::FlatDocuments documents(db_, session_, paymentTable(book_));
        // A delete is checked against the stored payment's own site.
        const common::StoredDocument stored = documents.open(
            number, version, common::WriteScope{},
            [&](Db& db, const QString& n) { review::ReviewService(db, session_).ensureChangeable(kind, {n}); },
            common::FlatDocuments::Purpose::Delete);
        if (hasContract(stored.rows) != (book_ == PaymentBook::OnContract))
            throw Refused(common::kStaleDocument);
        common::removeLedgerRows(db_, stored.number);
        materials::markSupplierPayables(db_, stored.rows, QStringLiteral("姓名"));
        materials::markPurchaseContractsOf(db_, stored.rows);
        const StoredPayment old = storedPayment(stored.rows);
        if (old.paymentClass == kSettlementPayment)
            refreshSettlementPaidState(old.settlement);
        return WriteOutcome::done();
    });
}

// What a payment counts against, locked before the payment itself: on a
// contract the contract (as the settlement and the contract's reviews take
// it: an undo of a payment cannot take back a ledger row a settlement is
// counting); then the settlement it pays. Two payments passed at once so
// take turns, and the second finds what the first paid. Outside contracts
// the supplier's payables are an account: the payment marks it from its
// stored row and the account's lock comes at COMMIT, in the one order of
// every account, whichever supplier the payment names by then.
void SupplierPaymentStore::lockCountedAgainst(const SupplierPayment& p)
{
    if (book_ == PaymentBook::OnContract)
        materials::lockPurchaseContract(db_, p.contract);
    if (isSettlementPayment(p) && !common::isBlank(p.settlement))
        db_.lockRow(QStringLiteral("供应商结算表"), QStringLiteral("编号"), platform::trimmedText(p.settlement));
}

// The ledger row while the payment is effective; what it counts against
// locked first, from the stored row (read before the lock: the payment's
// version, or the state the review service reads, refuses a payment moved
// meanwhile), once a step; and the save's own limits again when a review
// makes it effective.
review::ReviewEffects SupplierPaymentStore::effects()
{
    review::ReviewEffects effects;
    effects.apply = [](Db& db, const review::DocumentKey& key) {
        const QString number = key.value(0).toString();
        common::replaceLedgerRows(db, number, {storedLedgerRow(db, number)});
    };
    effects.reverse = [](Db& db, const review::DocumentKey& key) { common::removeLedgerRows(db, key.value(0).toString()); };
    const auto locked = std::make_shared<bool>(false);
    effects.lockCountedAgainst = [this, locked](Db&, const review::DocumentKey& key) {
        if (std::exchange(*locked, true))
            return;
        if (const std::optional<ShownPayment> stored = shown(key.value(0).toString()))
            lockCountedAgainst(stored->payment);
    };
    effects.checkLimits = [this](Db&, const review::DocumentKey& key) { checkStoredLimits(key.value(0).toString()); };
    return effects;
}

// A pass finds the payment as the save would: on a contract still payable
// and within every limit, the payment itself counted as effective; on a
// contract, what its deliveries allow is the contract's account's, outside
// contracts what an "应付" payment may reach is the supplier's payables
// account's, marked from the row the pass holds.
void SupplierPaymentStore::checkStoredLimits(const QString& number)
{
    std::optional<ShownPayment> stored = shown(number);
    if (!stored)
        throw Refused(review::kNotFoundRefusal);
    SupplierPayment& p = stored->payment;
    if (book_ == PaymentBook::OnContract) {
        payableContractSite(p);
        refuseSettledPrepayment(p);
        refuseUnpayableContractSettlement(p, false, false);
        markContractAccount(p);
        return;
    }
    refuseUnpayableSettlement(p, false, false);
    if (materials::limitedByWhatIsOwed(p.paymentClass))
        materials::markSupplierPayables(db_, p.supplier, p.site);
}

// The payment's own rules before the review service undoes a level: not
// once the second level passed (from the first), not once a settlement
// covers it, unless it is itself a settlement's payment.
void SupplierPaymentStore::refuseUndo(const QString& number, int step)
{
    const platform::Rows row = db_.query(
        QStringLiteral("SELECT 审核状态2, 付款类别, 结算标志 FROM 供应商帐目明细 WHERE 工资编号 = ?"), {number});
    if (row.isEmpty())
        throw Refused(review::kNotFoundRefusal);
    const bool onContract = book_ == PaymentBook::OnContract;
    if (step == 1 && platform::trimmedText(textOf(row.at(0, 0))) == review::kPassed)
        throw Refused(onContract ? kContractSecondLevelPassed : kSecondLevelPassed);
    if (row.at(0, 2).toInt() != 0 && platform::trimmedText(textOf(row.at(0, 1))) != kSettlementPayment)
        throw Refused(step == 1 && !onContract ? kSettledNoUndo1 : kSettledNoUndo2);
}

void SupplierPaymentStore::decide(const QString& number, int step, ReviewDecision decision, const QString& opinion)
{
    review::ReviewService reviews(db_, session_);
    const review::ReviewKind& kind = paymentKind(book_);
    review::DecisionRules rules;
    rules.effects = effects();
    // The locks the review service takes, taken first: a rejected payment
    // waits again before the service reads its state.
    reviews.lockForChange(kind, {number}, rules.effects);
    db_.lockDocument(kTable, number);
    const platform::Rows row = db_.query(QStringLiteral("SELECT 付款类别, 结算编号 FROM 供应商帐目明细 WHERE 工资编号 = ? AND ") +
                                             bookRows(),
                                         {number});
    if (row.isEmpty())
        throw Refused(review::kNotFoundRefusal);
    if (step == 1 && decision != ReviewDecision::Undo)
        reopenRejected(number);
    rules.refuseUndo = [&] { refuseUndo(number, step); };
    rules.afterDecision = [&] {
        if (step == 2)
            sendBackAfterSecondLevel(number, decision);
        // Only an effective settlement payment pays: the settlement is paid
        // or open again by what its effective payments now add up to.
        if (platform::trimmedText(textOf(row.at(0, 0))) == kSettlementPayment) {
            refreshSettlementPaidState(platform::trimmedText(textOf(row.at(0, 1))));
        }
    };
    reviews.decide(kind, {number}, step, decision, opinion, rules);
}

// A payment on a contract rejected at the first level (or sent back by the
// second) is decided again at the first level as a pending one: under its
// lock it waits again at both levels, then the decision runs as usual.
void SupplierPaymentStore::reopenRejected(const QString& number)
{
    if (book_ != PaymentBook::OnContract)
        return;
    db_.exec(QStringLiteral("UPDATE 供应商帐目明细 SET 审核状态 = ?, 审核状态2 = CASE WHEN 审核状态2 = ? THEN ? ELSE 审核状态2 END "
                            "WHERE 工资编号 = ? AND 审核状态 = ? AND 级别 > 0"),
             {review::kNotReviewed, review::kRejected, review::kNotReviewed, number, review::kRejected});
}

// Rejected at the second level, the payment goes back to its maker from the
// start: both levels read 未通过 with the last reviewer. Undoing the second
// level sends it back before the first.
void SupplierPaymentStore::sendBackAfterSecondLevel(const QString& number, ReviewDecision decision)
{
    if (decision == ReviewDecision::Reject)
        db_.exec(QStringLiteral("UPDATE 供应商帐目明细 SET 审核状态 = 审核状态2, 审核人 = 审核人2, 审核日期 = 审核日期2, "
                                "审核意见 = 审核意见2 WHERE 工资编号 = ?"),
                 {number});
    else if (decision == ReviewDecision::Undo)
        db_.exec(QStringLiteral("UPDATE 供应商帐目明细 SET 审核状态 = ?, 审核人 = '', 审核日期 = NULL, 审核意见 = '' "
                                "WHERE 工资编号 = ?"),
                 {review::kNotReviewed, number});
}

WriteOutcome SupplierPaymentStore::reviewPayment(const QString& numberText, int step, ReviewDecision decision,
                                          const QString& opinion)
{
    if (auto refusal = missingRight(step == 2 ? common::StoreAction::Review2 : common::StoreAction::Review1))
        return WriteOutcome::refused(*refusal);
    const QString number = platform::trimmedText(numberText);
    return common::writeInTransaction(db_, [&] {
        decide(number, step, decision, opinion);
        return QStringList();
    });
}

} // namespace suppliers
