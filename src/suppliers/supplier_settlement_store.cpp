#include "suppliers/supplier_settlement_store.h"

#include "admin/operation_password.h"
#include "common/document_numbers.h"
#include "common/number_format.h"
#include "common/rounding.h"
#include "common/store_transaction.h"
#include "common/text_checks.h"
#include "common/document_lines.h"
#include "common/fund_ledger.h"
#include "common/flat_document.h"
#include "common/write_scope.h"
#include "common/names.h"
#include "materials/purchase_contract_account.h"
#include "review/review_service.h"
#include "platform/db/db.h"

#include <algorithm>
#include <map>
#include <stdexcept>
#include <tuple>

namespace suppliers {

using common::Refusal;
using common::SaveOutcome;
using common::WriteOutcome;

struct MarkedTable {
    const char* table;
    const char* supplierColumn;
    const char* key;             // 行ID, or the unique 编号
    enum Paid { TextFlag, NumberFlag, NoFlag } paid;
    const char* bankAccountColumn;  // empty: no payment details
    bool byPeriod;
    const char* condition;          // what makes a row open
    // The review kind whose effective documents alone are marked; none for
    // a table whose rows take effect when written.
    const char* reviewKind;
    bool contractFree;              // rows under a purchase contract are settled per contract
    enum Counts { Owed, Rent, Paid } counts;
};

namespace {

const QString kTable = QStringLiteral("供应商结算表");
const QString kPaid = QStringLiteral("已付");


const MarkedTable kMarkedTables[] = {
    {"材料入库表", "姓名", "行ID", MarkedTable::TextFlag, "银行帐号", true, "付款标志 = '未付'", "大材入库", true,
     MarkedTable::Owed},
    {"大材直进直出表", "姓名", "行ID", MarkedTable::TextFlag, "银行帐号", true, "付款标志 = '未付'", "大材直进直出", true,
     MarkedTable::Owed},
    {"零星材料入库表", "姓名", "行ID", MarkedTable::TextFlag, "银行帐号", true, "付款标志 = '未付'", "零星材料入库", true,
     MarkedTable::Owed},
    {"零星材料直进直出表", "姓名", "行ID", MarkedTable::TextFlag, "银行帐号", true, "付款标志 = '未付'", "零星材料直进直出",
     true, MarkedTable::Owed},
    {"运力明细表", "姓名", "编号", MarkedTable::NumberFlag, "", true, "付款标志 = 0", nullptr, false, MarkedTable::Owed},
    {"固定资产管理表", "供应商名称", "行ID", MarkedTable::TextFlag, "银行帐号", true, "付款标志 = '未付'", nullptr, false,
     MarkedTable::Owed},
    {"设备租赁表", "供应商名称", "行ID", MarkedTable::TextFlag, "银行账号", true, "付款标志 = '未付'", nullptr, false,
     MarkedTable::Owed},
    // Every line with rent to the settlement's day no settlement took,
    // whatever its date: materials::rentLinesTakenCondition.
    {"租赁明细表", "姓名", "行ID", MarkedTable::NoFlag, "", true, "1 = 1", nullptr, false, MarkedTable::Rent},
    {"供应商帐目明细", "姓名", "行ID", MarkedTable::NoFlag, "", false, "COALESCE(结算标志, 0) = 0", "供应商付款", true,
     MarkedTable::Paid},
};

QString q(const char* text)
{
    return QString::fromUtf8(text);
}

const MarkedTable* markedTable(const QString& name)
{
    for (const MarkedTable& t : kMarkedTables)
        if (q(t.table) == name)
            return &t;
    return nullptr;
}

bool hasDetails(const MarkedTable& t)
{
    return *t.bankAccountColumn != '\0';
}

// The columns a mark keeps, in the order of 供应商结算标记表's 原 columns.
QString priorColumns(const MarkedTable& t)
{
    const QString flag = t.paid == MarkedTable::NoFlag ? QStringLiteral("NULL")
                         : t.paid == MarkedTable::NumberFlag ? QStringLiteral("CAST(付款标志 AS VARCHAR(10))")
                                                              : QStringLiteral("付款标志");
    const QString details = hasDetails(t) ? QStringLiteral("付款方式, 银行, %1").arg(q(t.bankAccountColumn))
                                          : QStringLiteral("NULL, NULL, NULL");
    return flag + QStringLiteral(", ") + details + QStringLiteral(", 结算标志, 结算日期");
}

// The columns after the prior ones that give a marked row's money.
QString amountColumns(const MarkedTable& t)
{
    switch (t.counts) {
    case MarkedTable::Rent:
        return materials::rentLineColumns();
    case MarkedTable::Paid:
        // The day and number name a payment a refusal tells of.
        return QStringLiteral("支取金额, 日期, 工资编号");
    case MarkedTable::Owed:
        break;
    }
    return QStringLiteral("金额, 日期");
}

// Where a row's money starts: after the key and the six prior columns.
constexpr int kFirstAmountColumn = 7;
// Where a rental line's day it was settled to stands among its money
// columns (materials::rentLineColumns).
constexpr int kSettledToColumn = kFirstAmountColumn + 5;

// A row's money columns: what rentOwedOnLine reads of a rental line.
QVariantList amountsOfRow(const platform::Rows& rows, int i)
{
    return rows.row(i).mid(kFirstAmountColumn);
}

// The open-row condition of a table: its own, the contract and the review.
QString openCondition(const MarkedTable& t)
{
    QString condition = q(t.condition);
    if (t.contractFree)
        condition += QStringLiteral(" AND (合同编号 IS NULL OR 合同编号 = '')");
    if (t.reviewKind)
        condition += QStringLiteral(" AND ") + review::effectiveCondition(q(t.reviewKind));
    return condition;
}

QVariant keyValue(const MarkedTable& t, const QString& key)
{
    return q(t.key) == QStringLiteral("行ID") ? QVariant(key.toLongLong()) : QVariant(key);
}

QVariant nullDate()
{
    return QVariant(QMetaType(QMetaType::QDate));
}

} // namespace

QString openForSettlement(const QString& table)
{
    const MarkedTable* marked = markedTable(table);
    if (!marked)
        throw std::logic_error("no settlement marks the rows of this table");
    return openCondition(*marked);
}

double SettlementFigures::difference() const
{
    return common::roundSignificant15(unpaid - paid);
}

std::optional<Refusal> SupplierSettlementStore::check(SupplierSettlement& s) const
{
    if (common::isBlank(s.supplier))
        return Refusal(kNoSupplier, settlement_field::kSupplier);
    if (common::isBlank(s.paidFlag))
        return Refusal(kNoPaidFlag, settlement_field::kPaidFlag);
    if (common::isBlank(s.site))
        return Refusal(kNoSite, settlement_field::kSite);
    if (!s.period.start.isValid() || !s.period.end.isValid())
        return Refusal(kNoPeriod, settlement_field::kPeriod);
    // A reversed period marks nothing, yet would be stored as a settlement.
    if (s.period.end < s.period.start)
        return Refusal(kPeriodReversed, settlement_field::kPeriod);
    // Money paid at once leaves the books by a way: the ledger row needs it.
    if (platform::trimmedText(s.paidFlag) == kPaidFlags.first() && common::isBlank(s.way))
        return Refusal(kNoWay, settlement_field::kWay);
    // Left unpaid, nothing was paid by any way: a way or bank typed before
    // the choice is not stored, nor written into what it settles.
    if (platform::trimmedText(s.paidFlag) == kPaidFlags.last()) {
        s.way.clear();
        s.bank.clear();
        s.account.clear();
    }
    if (!s.settledOn.isValid())
        s.settledOn = db_.serverToday();
    if (common::characterCount(s.remark) > 100)
        return Refusal(kRemarkTooLong, settlement_field::kRemark);
    if (auto problem = common::missingBankProblem(s.way, platform::trimmedText(s.paidFlag) == kPaidFlags.first(),
                                                  s.bank, s.account, QStringLiteral("bank"), QStringLiteral("account")))
        return problem;
    using common::TextField;
    return common::firstTextProblem({TextField{s.bank, "银行", 50, "bank"}, TextField{s.account, "银行帐号", 50, "account"},
                                     TextField{s.remark, "备注", 100, "remark"},
                                     TextField{s.supplier, "供应商", 50, "supplier"},
                                     TextField{s.site, "工地名称", 50, "site"},
                                     TextField{s.way, "付款方式", 10, "way"}});
}

std::optional<QString> pendingSettlementDocument(platform::Db& db, const QString& paymentKind,
                                                 const QString& rowsCondition, const QVariantList& params)
{
    struct Pending {
        const char* table;
        const char* kind;      // null: the settlement's own payment kind
        const char* condition;
        const char* message;
    };
    static const Pending pending[] = {
        {"供应商帐目明细", nullptr, "1 = 1", "该供应商在付款记录中有未审核的付款单,不能进行结算！"},
        {"材料入库表", "大材入库", "付款标志 = '未付'", "该供应商大材入库单中有未审核通过的单据,不能进行结算！"},
        {"大材直进直出表", "大材直进直出", "付款标志 = '未付'", "该供应商大材直进直出单中有未审核通过的单据,不能进行结算！"},
        {"零星材料入库表", "零星材料入库", "付款标志 = '未付'", "该供应商零星材料入库单中有未审核通过的单据,不能进行结算！"},
        {"零星材料直进直出表", "零星材料直进直出", "付款标志 = '未付'",
         "该供应商零星材料直进直出单中有未审核通过的单据,不能进行结算！"},
    };
    for (const Pending& p : pending) {
        const QString kind = p.kind ? q(p.kind) : paymentKind;
        if (db.scalar(QStringLiteral("SELECT 1 FROM %1 WHERE %2 AND NOT %3 AND %4 LIMIT 1")
                          .arg(q(p.table), rowsCondition, review::effectiveCondition(kind), q(p.condition)),
                      params)
                .isValid())
            return q(p.message);
    }
    return std::nullopt;
}

// A document of the supplier at the site outside contracts that is not
// effective yet (waiting for review, or rejected and not changed since).
std::optional<QString> SupplierSettlementStore::pendingDocumentRefusal(const QString& supplier, const QString& site)
{
    return pendingSettlementDocument(db_, QStringLiteral("供应商付款"),
                                     QStringLiteral("姓名 = ? AND 工地名称 = ? AND (合同编号 IS NULL OR 合同编号 = '')"),
                                     {platform::trimmedText(supplier), platform::trimmedText(site)});
}

bool SupplierSettlementStore::namedByPayment(const QString& number)
{
    return db_
        .scalar(QStringLiteral("SELECT 1 FROM 供应商帐目明细 WHERE 结算编号 = ? LIMIT 1"),
                {platform::trimmedText(number)})
        .isValid();
}

SettlementFigures SupplierSettlementStore::figures(const QString& supplier, const QString& site, const Period& period,
                                                   QDate rentDay)
{
    rentDay = materials::rentDayOf(rentDay, db_.serverToday());
    const std::vector<OpenRows> open =
        openRows(supplier, site, period, rentDay, materials::supplierClosings(db_, supplier, site), false);
    SettlementFigures f = amountsOf(open, rentDay);
    f.openRows = shownRowsKey(open, rentDay);
    return f;
}

// The rows and, where rental lines are among them, the day their rent is
// counted to: figures read for another settlement date are not what a
// settle on this one takes.
QString SupplierSettlementStore::shownRowsKey(const std::vector<OpenRows>& open, QDate rentDay) const
{
    const bool rent = std::any_of(open.begin(), open.end(), [](const OpenRows& o) {
        return o.table->counts == MarkedTable::Rent && !o.rows.isEmpty();
    });
    return openRowsVersion(open) + (rent ? QLatin1Char('@') + rentDay.toString(Qt::ISODate) : QString());
}

// The rows a settle of the supplier at the site over the period marks, read
// the way the settle reads them (locked when it is the settle).
std::vector<SupplierSettlementStore::OpenRows> SupplierSettlementStore::openRows(const QString& supplier, const QString& site,
                                                                              const Period& period, QDate rentDay,
                                                                              const materials::SupplierClosings& closings,
                                                                              bool locking)
{
    return readOpenRows(supplier, site, period, rentDay, closings.documents, QString(), locking);
}

std::vector<SupplierSettlementStore::OpenRows> SupplierSettlementStore::openRowsOfContract(const QString& supplier,
                                                                                        const QString& contract,
                                                                                        bool locking)
{
    return readOpenRows(supplier, QString(), Period{}, QDate(), std::nullopt, contract, locking);
}

namespace {

// A line settled to the day already owes nothing more to it, unless the
// delete of a settlement before gave its part back: the rest are taken.
platform::Rows withRentToTake(const platform::Rows& lines, QDate rentDay)
{
    std::vector<QVariantList> taken;
    for (int i = 0; i < lines.size(); ++i)
        if (common::readDate(lines.at(i, kSettledToColumn)) != rentDay
            || materials::OwedCalculator::rentOwedOnLine(amountsOfRow(lines, i), rentDay) != 0)
            taken.push_back(lines.row(i));
    return platform::Rows(lines.columns(), std::move(taken));
}

} // namespace

std::vector<SupplierSettlementStore::OpenRows> SupplierSettlementStore::readOpenRows(const QString& supplier,
                                                                                  const QString& site,
                                                                                  const Period& period, QDate rentDay,
                                                                                  const std::optional<materials::Closing>& documentsClosed,
                                                                                  const QString& contract, bool locking)
{
    const bool ofContract = !common::isBlank(contract);
    std::vector<OpenRows> open;
    for (const MarkedTable& t : kMarkedTables) {
        QVariantList params;
        QString where;
        if (ofContract) {
            // Only the documents a purchase contract can name; deliveries
            // count whoever delivered, payments only the supplier's.
            if (!t.reviewKind || !t.contractFree)
                continue;
            QString condition = q(t.condition) + QStringLiteral(" AND ") + review::effectiveCondition(q(t.reviewKind));
            where = QStringLiteral(" WHERE 合同编号 = ? AND %1").arg(condition);
            params << platform::trimmedText(contract);
            if (t.counts == MarkedTable::Paid) {
                where += QStringLiteral(" AND %1 = ?").arg(q(t.supplierColumn));
                params << platform::trimmedText(supplier);
            }
        } else {
            params << platform::trimmedText(supplier) << platform::trimmedText(site);
            where = QStringLiteral(" WHERE %1 = ? AND 工地名称 = ? AND %2").arg(q(t.supplierColumn), openCondition(t));
            if (t.counts == MarkedTable::Rent)
                where += QStringLiteral(" AND ") + materials::rentLinesTakenCondition(rentDay, params);
            else if (t.byPeriod)
                where += QStringLiteral(" AND ") + materials::documentsTakenCondition(period, documentsClosed, params);
        }
        const platform::Rows rows = db_.query(QStringLiteral("SELECT %1, %2, %3 FROM %4")
                                                  .arg(q(t.key), priorColumns(t), amountColumns(t), q(t.table))
                                                  + where + QStringLiteral(" ORDER BY %1").arg(q(t.key))
                                                  + (locking ? db_.lockingClause() : QString()),
                                              params);
        open.push_back({&t, t.counts == MarkedTable::Rent ? withRentToTake(rows, rentDay) : rows});
    }
    return open;
}

QString SupplierSettlementStore::openRowsVersion(const std::vector<OpenRows>& open) const
{
    std::vector<QVariantList> all;
    for (const OpenRows& o : open)
        for (int i = 0; i < o.rows.size(); ++i)
            all.push_back(QVariantList{q(o.table->table)} + o.rows.row(i));
    return common::documentVersion(platform::Rows(QStringList{QStringLiteral("表名")}, std::move(all)));
}

SettlementFigures SupplierSettlementStore::amountsOf(const std::vector<OpenRows>& open)
{
    return amountsOf(open, db_.serverToday());
}

// The settlement's figures from the rows it marks: what they owe (each
// rental line's rent to `rentDay` that no settlement took yet) and what
// the open payments among them paid.
SettlementFigures SupplierSettlementStore::amountsOf(const std::vector<OpenRows>& open, QDate rentDay)
{
    double owed = 0;
    bool rent = false;
    double paid = 0;
    for (const OpenRows& o : open) {
        for (int i = 0; i < o.rows.size(); ++i) {
            const QVariantList row = o.rows.row(i).mid(kFirstAmountColumn);
            switch (o.table->counts) {
            case MarkedTable::Owed:
                owed += row.value(0).toDouble();
                break;
            case MarkedTable::Rent:
                owed += materials::OwedCalculator::rentOwedOnLine(row, rentDay);
                rent = true;
                break;
            case MarkedTable::Paid:
                paid += row.value(0).toDouble();
                break;
            }
        }
    }
    SettlementFigures f;
    f.unpaid = common::roundDecimals(owed, 3);
    f.paid = common::roundSignificant15(paid);
    if (rent)
        f.rentTo = rentDay;
    return f;
}

namespace {

const QStringList kMarkColumns{QStringLiteral("结算编号"), QStringLiteral("表名"), QStringLiteral("行键"),
                               QStringLiteral("原付款标志"), QStringLiteral("原付款方式"), QStringLiteral("原银行"),
                               QStringLiteral("原银行帐号"), QStringLiteral("原结算标志"), QStringLiteral("原结算日期"),
                               QStringLiteral("原租金截止日期"), QStringLiteral("所结租金")};

QVariant nullAmount()
{
    return QVariant(QMetaType(QMetaType::Double));
}

} // namespace

void SupplierSettlementStore::markDocuments(const QString& number, const PaymentDetails& s,
                                            const std::vector<OpenRows>& open)
{
    for (const OpenRows& o : open) {
        const MarkedTable& t = *o.table;
        const platform::Rows& rows = o.rows;
        if (rows.isEmpty())
            continue;
        if (t.counts == MarkedTable::Rent) {
            markRentLines(number, s, rows);
            continue;
        }
        QString set = QStringLiteral("结算标志 = 1, 结算日期 = ?");
        QVariantList setValues{s.settledOn};
        if (t.paid == MarkedTable::TextFlag)
            set += QStringLiteral(", 付款标志 = '已付'");
        else if (t.paid == MarkedTable::NumberFlag)
            set += QStringLiteral(", 付款标志 = 1");
        if (hasDetails(t)) {
            set += QStringLiteral(", 付款方式 = ?, 银行 = ?, %1 = ?").arg(q(t.bankAccountColumn));
            setValues << platform::trimmedText(s.way) << platform::trimmedText(s.bank)
                      << platform::trimmedText(s.account);
        }
        // Every row of the table recorded in one insert and marked in one
        // update, however many the settlement covers.
        std::vector<QVariantList> marks;
        QVariantList keys;
        for (int i = 0; i < rows.size(); ++i) {
            const QString key = platform::textOf(rows.at(i, 0));
            marks.push_back({number, q(t.table), key, rows.at(i, 1), rows.at(i, 2), rows.at(i, 3), rows.at(i, 4),
                             rows.at(i, 5).isNull() ? QVariant(0) : rows.at(i, 5),
                             rows.at(i, 6).isNull() ? nullDate() : rows.at(i, 6), nullDate(), nullAmount()});
            keys << keyValue(t, key);
        }
        common::insertRows(db_, QStringLiteral("供应商结算标记表"), kMarkColumns, marks);
        constexpr qsizetype kKeysPerUpdate = 1000;   // well under both backends' limits on bound values
        for (qsizetype first = 0; first < keys.size(); first += kKeysPerUpdate) {
            const QVariantList some = keys.mid(first, kKeysPerUpdate);
            db_.exec(QStringLiteral("UPDATE %1 SET %2 WHERE %3 IN (%4)")
                         .arg(q(t.table), set, q(t.key), platform::placeholders(some.size())),
                     setValues + some);
        }
    }
}

namespace {

const std::vector<common::UpdatedColumn>& rentLineStateColumns()
{
    static const std::vector<common::UpdatedColumn> columns{{QStringLiteral("结算标志"), QStringLiteral("INTEGER")},
                                                            {QStringLiteral("结算日期"), QStringLiteral("DATE")},
                                                            {QStringLiteral("租金截止日期"), QStringLiteral("DATE")},
                                                            {QStringLiteral("已结租金"), QStringLiteral("DOUBLE PRECISION")}};
    return columns;
}

} // namespace

// Each line's mark keeps the day it was settled to before and what this
// settlement takes of its rent; the line then stands settled to the day
// with its rent to that day taken, whatever part earlier ones took.
void SupplierSettlementStore::markRentLines(const QString& number, const PaymentDetails& s, const platform::Rows& lines)
{
    std::vector<QVariantList> marks;
    std::vector<QVariantList> settled;
    for (int i = 0; i < lines.size(); ++i) {
        const QVariantList line = amountsOfRow(lines, i);
        const QVariant key = lines.at(i, 0);
        const QVariant settledTo = lines.at(i, kSettledToColumn).isNull() ? nullDate() : lines.at(i, kSettledToColumn);
        marks.push_back({number, QStringLiteral("租赁明细表"), platform::textOf(key), lines.at(i, 1), lines.at(i, 2),
                         lines.at(i, 3), lines.at(i, 4), lines.at(i, 5).isNull() ? QVariant(0) : lines.at(i, 5),
                         lines.at(i, 6).isNull() ? nullDate() : lines.at(i, 6), settledTo,
                         materials::OwedCalculator::rentOwedOnLine(line, s.rentDay)});
        settled.push_back({key.toLongLong(), 1, s.settledOn, s.rentDay, materials::OwedCalculator::rentOfLine(line, s.rentDay)});
    }
    common::insertRows(db_, QStringLiteral("供应商结算标记表"), kMarkColumns, marks);
    common::updateRows(db_, QStringLiteral("租赁明细表"), {QStringLiteral("行ID"), QStringLiteral("BIGINT")},
                       rentLineStateColumns(), settled);
}

// Each marked row gets back what it had, unless a later settlement marked
// it again: that settlement then inherits what it is to give back. A
// rental line gives back what this settlement took of its rent whichever
// settlement marked it last.
void SupplierSettlementStore::restoreDocuments(const QString& number)
{
    // Each mark with the later settlement's mark of the same row, if any, in
    // one read; then one update per table, whatever the number of rows.
    const platform::Rows marks = db_.query(
        QStringLiteral("SELECT m.行ID, m.表名, m.行键, m.原付款标志, m.原付款方式, m.原银行, m.原银行帐号, m.原结算标志, "
                       "m.原结算日期, (SELECT MIN(l.行ID) FROM 供应商结算标记表 l WHERE l.表名 = m.表名 AND "
                       "l.行键 = m.行键 AND l.行ID > m.行ID AND l.结算编号 <> ?), m.原租金截止日期, m.所结租金, "
                       "(SELECT j.租金截止日期 FROM 供应商结算表 j WHERE j.编号 = m.结算编号) "
                       "FROM 供应商结算标记表 m WHERE m.结算编号 = ? ORDER BY m.行ID"),
        {number, number});
    std::vector<QVariantList> inherited;
    std::vector<const MarkedTable*> tables;
    std::map<const MarkedTable*, std::vector<QVariantList>> restored;
    bool rentLines = false;
    for (int i = 0; i < marks.size(); ++i) {
        const MarkedTable* t = markedTable(platform::textOf(marks.at(i, 1)));
        if (!t)
            continue;
        const QVariant date = marks.at(i, 8).isNull() ? nullDate() : marks.at(i, 8);
        if (const QVariant later = marks.at(i, 9); !later.isNull()) {
            inherited.push_back({later, marks.at(i, 3), marks.at(i, 4), marks.at(i, 5), marks.at(i, 6), marks.at(i, 7), date,
                                 marks.at(i, 10).isNull() ? nullDate() : marks.at(i, 10)});
            rentLines = rentLines || t->counts == MarkedTable::Rent;
            continue;
        }
        if (t->counts == MarkedTable::Rent) {
            rentLines = true;
            continue;
        }
        QVariantList values{keyValue(*t, platform::textOf(marks.at(i, 2))), marks.at(i, 7), date};
        if (t->paid == MarkedTable::TextFlag)
            values << marks.at(i, 3);
        else if (t->paid == MarkedTable::NumberFlag)
            values << (marks.at(i, 3).isNull() ? QVariant(QMetaType(QMetaType::Int)) : QVariant(marks.at(i, 3).toInt()));
        if (hasDetails(*t))
            values << marks.at(i, 4) << marks.at(i, 5) << marks.at(i, 6);
        if (!restored.count(t))
            tables.push_back(t);
        restored[t].push_back(values);
    }
    const QString text = QStringLiteral("TEXT");
    common::updateRows(db_, QStringLiteral("供应商结算标记表"), {QStringLiteral("行ID"), QStringLiteral("BIGINT")},
                       {{QStringLiteral("原付款标志"), text},
                        {QStringLiteral("原付款方式"), text},
                        {QStringLiteral("原银行"), text},
                        {QStringLiteral("原银行帐号"), text},
                        {QStringLiteral("原结算标志"), QStringLiteral("INTEGER")},
                        {QStringLiteral("原结算日期"), QStringLiteral("DATE")},
                        {QStringLiteral("原租金截止日期"), QStringLiteral("DATE")}},
                       inherited);
    for (const MarkedTable* t : tables) {
        std::vector<common::UpdatedColumn> columns = {{QStringLiteral("结算标志"), QStringLiteral("INTEGER")},
                                                      {QStringLiteral("结算日期"), QStringLiteral("DATE")}};
        if (t->paid == MarkedTable::TextFlag)
            columns.push_back({QStringLiteral("付款标志"), text});
        else if (t->paid == MarkedTable::NumberFlag)
            columns.push_back({QStringLiteral("付款标志"), QStringLiteral("INTEGER")});
        if (hasDetails(*t))
            for (const QString& column : {QStringLiteral("付款方式"), QStringLiteral("银行"), q(t->bankAccountColumn)})
                columns.push_back({column, text});
        const QString key = q(t->key);
        common::updateRows(db_, q(t->table), {key, key == QStringLiteral("行ID") ? QStringLiteral("BIGINT") : text},
                           columns, restored[t]);
    }
    if (rentLines)
        restoreRentLines(number, marks);
    db_.exec(QStringLiteral("DELETE FROM 供应商结算标记表 WHERE 结算编号 = ?"), {number});
}

// `marks` as restoreDocuments read them. Each line the settlement took
// gives back what it took of its rent; the line it marked last also gets
// back its flag, dates and the day it was settled to before. A mark stored
// before settlements kept their part took an open line's rent to the
// settlement's day.
void SupplierSettlementStore::restoreRentLines(const QString& number, const platform::Rows& marks)
{
    const platform::Rows lines = db_.query(
        QStringLiteral("SELECT 行ID, %1, 结算标志, 结算日期, 租金截止日期 FROM 租赁明细表 WHERE 行ID IN "
                       "(SELECT CAST(行键 AS BIGINT) FROM 供应商结算标记表 WHERE 结算编号 = ? AND 表名 = '租赁明细表') "
                       "ORDER BY 行ID")
            .arg(materials::rentLineColumns()),
        {number});
    std::map<qint64, int> lineAt;
    for (int i = 0; i < lines.size(); ++i)
        lineAt[lines.at(i, 0).toLongLong()] = i;
    constexpr int kStateColumn = 1 + 6;   // after 行ID and the rent columns
    std::vector<QVariantList> restored;
    for (int i = 0; i < marks.size(); ++i) {
        const auto found = lineAt.find(platform::textOf(marks.at(i, 2)).toLongLong());
        if (platform::textOf(marks.at(i, 1)) != QStringLiteral("租赁明细表") || found == lineAt.end())
            continue;
        const QVariantList line = lines.row(found->second).mid(1, 6);
        const double taken = marks.at(i, 11).isNull()
                                 ? materials::OwedCalculator::rentOnceCountedTo(line, common::readDate(marks.at(i, 12)))
                                 : marks.at(i, 11).toDouble();
        const double left = common::roundCents(materials::OwedCalculator::settledRentOf(line) - taken);
        const auto orNullDate = [](const QVariant& v) { return v.isNull() ? nullDate() : v; };
        if (!marks.at(i, 9).isNull()) {
            const int at = found->second;
            restored.push_back({lines.at(at, 0), lines.at(at, kStateColumn), orNullDate(lines.at(at, kStateColumn + 1)),
                                orNullDate(lines.at(at, kStateColumn + 2)), left});
            continue;
        }
        const bool open = marks.at(i, 7).toInt() == 0;
        restored.push_back({lines.at(found->second, 0), marks.at(i, 7).isNull() ? QVariant(0) : marks.at(i, 7),
                            orNullDate(marks.at(i, 8)), orNullDate(marks.at(i, 10)), open ? nullAmount() : QVariant(left)});
    }
    common::updateRows(db_, QStringLiteral("租赁明细表"), {QStringLiteral("行ID"), QStringLiteral("BIGINT")},
                       rentLineStateColumns(), restored);
}

static const review::ReviewKind& settlementKind()
{
    return review::kindNamed(names::review_kind::kSupplierSettlement);
}

namespace {

// A settlement paid at once books what it leaves unpaid, from its stored
// row, while it is effective; one that settlement payments pay off books
// nothing itself (each payment books its own row).
review::ReviewEffects settlementLedgerEffects()
{
    review::ReviewEffects effects;
    effects.apply = [](platform::Db& db, const review::DocumentKey& key) {
        const QString number = key.value(0).toString();
        const platform::Rows row = db.query(
            QStringLiteral("SELECT 付款标志, 结算日期, 入库未付款金额, 已付款金额, 姓名, 付款方式, 银行帐号, 工地名称 "
                           "FROM 供应商结算表 WHERE 编号 = ?"),
            {number});
        if (row.isEmpty() || platform::trimmedText(platform::textOf(row.at(0, 0))) != kPaid)
            return;
        if (db.scalar(QStringLiteral("SELECT 1 FROM 供应商帐目明细 WHERE 结算编号 = ? LIMIT 1"), {number}).isValid())
            return;
        const common::LedgerFields fields{
            {QStringLiteral("姓名"), platform::textOf(row.at(0, 4))},     {QStringLiteral("付款方式"), platform::textOf(row.at(0, 5))},
            {QStringLiteral("银行帐号"), platform::textOf(row.at(0, 6))}, {QStringLiteral("编号"), number},
            {QStringLiteral("工地名称"), platform::textOf(row.at(0, 7))}};
        const double amount = common::roundSignificant15(row.at(0, 2).toDouble() - row.at(0, 3).toDouble());
        common::replaceLedgerRows(db, number, {*common::writerRow(common::ledger_writer::kSupplierSettlement,
                                                                  common::readDate(row.at(0, 1)), amount, fields)});
    };
    effects.reverse = [](platform::Db& db, const review::DocumentKey& key) {
        common::removeLedgerRows(db, key.value(0).toString());
    };
    return effects;
}

} // namespace

namespace {

// Where the rent a rental line (its money columns) still owes begins: its
// date, or the day a settlement took it to when nothing before that day is
// owed.
QDate rentOwedFrom(const QVariantList& line)
{
    const QDate settledTo = common::readDate(line.value(5));
    const bool owesBefore = !settledTo.isValid() || materials::OwedCalculator::rentOwedOnLine(line, settledTo) != 0;
    return owesBefore ? line.value(0).toDate() : settledTo;
}

// The days the settlement settled, as its paper says them beside the day
// it counted rent to: from the first of the documents it took to the
// last, and at least the period shown (a late one may lie before it, or,
// dated inside what a later settlement closed, after it). Where it took
// rent and no document, the days of that rent: from where the earliest
// line's rent not taken yet begins to the day before its rent day. Where
// it took neither, the period shown.
Period settledSpan(const std::vector<SupplierSettlementStore::OpenRows>& open, const Period& shown, QDate rentDay)
{
    std::optional<QDate> firstDocument;
    std::optional<QDate> lastDocument;
    std::optional<QDate> firstRent;
    const auto keep = [](std::optional<QDate>& kept, QDate day, bool later) {
        if (day.isValid() && (!kept || (later ? day > *kept : day < *kept)))
            kept = day;
    };
    for (const auto& o : open) {
        for (int i = 0; i < o.rows.size(); ++i) {
            const QVariantList row = amountsOfRow(o.rows, i);
            if (o.table->counts == MarkedTable::Owed) {
                keep(firstDocument, row.value(1).toDate(), false);
                keep(lastDocument, row.value(1).toDate(), true);
            } else if (o.table->counts == MarkedTable::Rent) {
                keep(firstRent, rentOwedFrom(row), false);
            }
        }
    }
    if (firstDocument || !firstRent)
        return {std::min(firstDocument.value_or(shown.start), shown.start),
                std::max(lastDocument.value_or(shown.end), shown.end)};
    const QDate lastRentDay = rentDay.addDays(-1);
    return {std::min(*firstRent, lastRentDay), lastRentDay};
}

qint64 fen(double amount)
{
    return qRound64(amount * 100);
}

// Something the supplier is owed, open at the site: a document or a rental
// line's rent, and whether the settlement takes it.
struct OwedItem {
    QDate date;
    qint64 amount;   // fen
    bool taken;
};

struct OpenPayment {
    QDate date;
    QString number;
    double amount;
};

QString namedPayment(const OpenPayment& p)
{
    return QStringLiteral("%1（%2）").arg(p.number, common::plainNumber(p.amount));
}

// The open payments the settlement takes, in the order they were paid.
std::vector<OpenPayment> openPaymentsOf(const std::vector<SupplierSettlementStore::OpenRows>& open)
{
    std::vector<OpenPayment> payments;
    for (const auto& o : open)
        for (int i = 0; o.table->counts == MarkedTable::Paid && i < o.rows.size(); ++i) {
            const QVariantList row = amountsOfRow(o.rows, i);
            payments.push_back({common::readDate(row.value(1)), platform::trimmedText(platform::textOf(row.value(2))),
                                row.value(0).toDouble()});
        }
    std::sort(payments.begin(), payments.end(), [](const OpenPayment& a, const OpenPayment& b) {
        return std::tie(a.date, a.number) < std::tie(b.date, b.number);
    });
    return payments;
}

// Every open document and rental line's rent the settlement takes, then
// the open documents it leaves (`untaken`: 日期, 金额), oldest first.
std::vector<OwedItem> owedItems(const std::vector<SupplierSettlementStore::OpenRows>& open, const platform::Rows& untaken,
                                QDate rentDay)
{
    std::vector<OwedItem> items;
    for (const auto& o : open)
        for (int i = 0; i < o.rows.size(); ++i) {
            const QVariantList row = amountsOfRow(o.rows, i);
            if (o.table->counts == MarkedTable::Owed)
                items.push_back({row.value(1).toDate(), fen(row.value(0).toDouble()), true});
            else if (o.table->counts == MarkedTable::Rent)
                items.push_back({rentOwedFrom(row), fen(materials::OwedCalculator::rentOwedOnLine(row, rentDay)), true});
        }
    for (int i = 0; i < untaken.size(); ++i)
        items.push_back({untaken.at(i, 0).toDate(), fen(untaken.at(i, 1).toDouble()), false});
    // Of one day, what the settlement takes is paid first.
    std::stable_sort(items.begin(), items.end(), [](const OwedItem& a, const OwedItem& b) { return a.date < b.date; });
    return items;
}

// The open payments the settlement takes whose money went beyond the goods
// it takes, as "编号（金额）": each payment pays what is owed oldest first,
// the oldest payment first, so one that paid a document the settlement
// leaves, or paid beyond everything owed, is named. Where credits leave
// that naming none, the payments from the one with which what was paid
// passes `owed`.
QStringList paymentsBeyond(const std::vector<OpenPayment>& payments, std::vector<OwedItem> owed, double takenOwed)
{
    QStringList beyond;
    size_t next = 0;
    for (const OpenPayment& p : payments) {
        qint64 left = fen(p.amount);
        bool outside = false;
        while (left > 0) {
            while (next < owed.size() && owed[next].amount <= 0)
                ++next;
            if (next == owed.size()) {
                outside = true;
                break;
            }
            const qint64 paid = std::min(left, owed[next].amount);
            outside = outside || !owed[next].taken;
            left -= paid;
            owed[next].amount -= paid;
        }
        if (outside)
            beyond << namedPayment(p);
    }
    if (!beyond.isEmpty())
        return beyond;
    qint64 paid = 0;
    for (const OpenPayment& p : payments) {
        paid += fen(p.amount);
        if (!beyond.isEmpty() || paid > fen(takenOwed))
            beyond << namedPayment(p);
    }
    return beyond;
}

} // namespace

// A rent day before one a settlement already counted his rent to would
// take no day of it and leave the lines as that settlement left them. A
// figure below nothing would be a credit no later settlement, offer or
// rule counts: the payments beyond its goods would leave the goods they
// paid for payable again.
std::optional<Refusal> SupplierSettlementStore::takingRefusal(const SupplierSettlement& s, QDate rentDay,
                                                              const materials::SupplierClosings& closings,
                                                              const std::vector<OpenRows>& open)
{
    if (const auto& rent = closings.rent; rent && rentDay < rent->day)
        return Refusal(kRentSettledBeyond.arg(rent->settlement, rent->day.toString(Qt::ISODate)),
                       settlement_field::kSettledOn);
    if (std::all_of(open.begin(), open.end(), [](const OpenRows& o) { return o.rows.isEmpty(); }))
        return Refusal(kNothingToSettle, settlement_field::kPeriod);
    if (const SettlementFigures f = amountsOf(open, rentDay); qRound64(f.difference() * 100) < 0) {
        const platform::Rows untaken = untakenDocuments(s.supplier, s.site, s.period, closings.documents);
        const QStringList beyond = paymentsBeyond(openPaymentsOf(open), owedItems(open, untaken, rentDay), f.unpaid);
        return Refusal(kPaidBeyondGoods.arg(common::plainNumber(f.difference()), beyond.join(QStringLiteral("、"))),
                       settlement_field::kPeriod);
    }
    return std::nullopt;
}

// The open dated documents of the supplier at the site that a settlement
// over the period leaves (materials::documentsTakenCondition), as 日期,
// 金额: what his open payments may have paid instead. One read.
platform::Rows SupplierSettlementStore::untakenDocuments(const QString& supplier, const QString& site, const Period& period,
                                                         const std::optional<materials::Closing>& closed)
{
    QStringList parts;
    QVariantList params;
    for (const MarkedTable& t : kMarkedTables) {
        if (t.counts != MarkedTable::Owed || !t.byPeriod)
            continue;
        params << platform::trimmedText(supplier) << platform::trimmedText(site);
        const QString taken = materials::documentsTakenCondition(period, closed, params);
        parts << QStringLiteral("SELECT 日期, 金额 FROM %1 WHERE %2 = ? AND 工地名称 = ? AND %3 AND NOT %4")
                     .arg(q(t.table), q(t.supplierColumn), openCondition(t), taken);
    }
    return db_.query(QStringLiteral("SELECT * FROM (") + parts.join(QStringLiteral(" UNION ALL "))
                         + QStringLiteral(") AS x ORDER BY 日期, 金额"),
                     params);
}

std::optional<Refusal> SupplierSettlementStore::takingRefusal(const SupplierSettlement& s)
{
    const QDate rentDay = materials::rentDayOf(s.settledOn, db_.serverToday());
    const materials::SupplierClosings closings = materials::supplierClosings(db_, s.supplier, s.site);
    return takingRefusal(s, rentDay, closings, openRows(s.supplier, s.site, s.period, rentDay, closings, false));
}

void SupplierSettlementStore::insertSettlement(const SupplierSettlement& s, const Period& settled,
                                               const SettlementFigures& figures, int level)
{
    const review::ReviewColumns columns = review::ReviewService::columnsAtSave(settlementKind(), level);
    db_.exec(QStringLiteral(
                 "INSERT INTO 供应商结算表(编号, 类别, 姓名, 入库未付款金额, 已付款金额, 结算金额, 付款方式, 银行, "
                 "银行帐号, 备注, 结算日期, 工地名称, 付款标志, 开始日期, 结束日期, 经办人, 审核状态, 审核状态2, "
                 "状态, 级别, 租金截止日期, 选定开始日期, 选定结束日期) "
                 "VALUES (?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?)"),
             {s.number,
              platform::trimmedText(s.kind),
              platform::trimmedText(s.supplier),
              figures.unpaid,
              figures.paid,
              figures.difference(),
              platform::trimmedText(s.way),
              s.bank,
              s.account,
              s.remark,
              s.settledOn,
              platform::trimmedText(s.site),
              platform::trimmedText(s.paidFlag),
              settled.start,
              settled.end,
              common::newDocumentMaker(session_),
              columns.state1,
              columns.state2,
              columns.effective,
              columns.level,
              figures.rentTo.isValid() ? QVariant(figures.rentTo) : nullDate(),
              s.period.start,
              s.period.end});
}

std::optional<Refusal> SupplierSettlementStore::missingRight(common::StoreAction action) const
{
    return common::rightRefusal(db_, session_, common::rights::kSupplierSettlement, action);
}

SaveOutcome SupplierSettlementStore::settle(SupplierSettlement s)
{
    if (auto refusal = missingRight(common::StoreAction::Register))
        return SaveOutcome::refused(*refusal);
    if (auto refusal = check(s))
        return SaveOutcome::refused(*refusal);
    if (auto problem = common::paidFlagProblem(s.paidFlag, settlement_field::kPaidFlag))
        return SaveOutcome::refused(*problem);
    return common::saveInTransaction(db_, [&] {
        // One settle of the supplier at the site at a time: the second
        // finds the rows the first marked gone from what it showed. A
        // payment or delivery of his re-saved meanwhile holds its row until
        // it commits, and the settle reads it as committed. His payables
        // account, which the settle changes, is locked only at COMMIT, as
        // every other writer of it locks it: the two never wait on each
        // other crosswise, and whichever commits second is checked against
        // the other's rows.
        db_.lockDocument(kTable, platform::trimmedText(s.supplier) + QLatin1Char('|') + platform::trimmedText(s.site));
        materials::markSupplierPayables(db_, s.supplier, s.site);
        // It takes no row on a purchase contract: those settle per contract.
        materials::markPurchaseContracts(db_, {});
        common::ensureWriteScope(db_, session_,
                                 common::WriteScope{platform::trimmedText(s.site), settlement_field::kSite});
        if (const std::optional<QString> pending = pendingDocumentRefusal(s.supplier, s.site))
            throw common::Refused(*pending, settlement_field::kSite);
        review::ReviewService reviews(db_, session_);
        const int level = reviews.levelAtSave(settlementKind(), platform::trimmedText(s.site));
        // Its rent runs to the day it names, its 结算日期, but never past
        // today, and the lines it takes say so: the day the figures shown
        // were read to.
        const QDate rentDay = materials::rentDayOf(s.settledOn, db_.serverToday());
        const materials::SupplierClosings closings = materials::supplierClosings(db_, s.supplier, s.site);
        const std::vector<OpenRows> open = openRows(s.supplier, s.site, s.period, rentDay, closings, true);
        if (s.shownOpenRows && *s.shownOpenRows != shownRowsKey(open, rentDay))
            throw common::Refused(common::kStaleDocument, settlement_field::kPeriod);
        if (const std::optional<Refusal> refusal = takingRefusal(s, rentDay, closings, open))
            throw common::Refused(*refusal);
        s.number = common::drawNumbers(db_, common::NewDocumentNumber(kTable, QStringLiteral("GJS")), db_.serverToday(), 1,
                                       common::numbersUsedUp(QStringLiteral("结算")))
                       .constFirst();
        markDocuments(s.number, PaymentDetails{s.settledOn, s.way, s.bank, s.account, rentDay}, open);
        insertSettlement(s, settledSpan(open, s.period, rentDay), amountsOf(open, rentDay), level);
        reviews.afterSave(settlementKind(), {s.number}, level, settlementLedgerEffects());
        return SaveOutcome::done(s.number, level);
    });
}

WriteOutcome SupplierSettlementStore::remove(const QString& number, const QString& shownVersion, const DeleteGuard& guard)
{
    if (auto refusal = missingRight(common::StoreAction::Delete))
        return WriteOutcome::refused(*refusal);
    const QString settlement = platform::trimmedText(number);
    if (settlement.isEmpty())
        return WriteOutcome::refused(Refusal(kNothingLoaded, settlement_field::kNumber));
    return common::writeInTransaction(db_, [&]() -> WriteOutcome {
        common::FlatDocumentTable table{kTable, common::NewDocumentNumber(kTable, QStringLiteral("GJS")), {}, kNotMaker,
                                        QStringLiteral("编号"), guard.makerOnly ? QStringLiteral("经办人") : QString()};
        table.rights = &common::rights::kSupplierSettlement;
        const auto guardAndRestore = [&](platform::Db& db, const QString& n) {
            if (db.scalar(QStringLiteral("SELECT 1 FROM 供应商结算表 WHERE 编号 = ? AND 合同编号 IS NOT NULL AND 合同编号 <> ''"), {n})
                    .isValid())
                throw common::Refused(kContractSettlement, settlement_field::kNumber);
            if (db.scalar(QStringLiteral("SELECT 1 FROM 供应商帐目明细 WHERE 结算编号 = ?"), {n}).isValid())
                throw common::Refused(kPaidAgainst, settlement_field::kNumber);
            review::ReviewService(db, session_).ensureChangeable(settlementKind(), {n});
            if (guard.password && !admin::operationPasswordMatches(db, admin::guarded::kDeleteSupplierSettlement, *guard.password))
                throw common::Refused(kWrongPassword, settlement_field::kPassword);
            // What it gives back is open again at the supplier's site, under
            // his terms as they are now: his account checks it at COMMIT.
            const platform::Rows owner =
                db.query(QStringLiteral("SELECT 姓名, 工地名称 FROM 供应商结算表 WHERE 编号 = ?"), {n});
            materials::markSupplierPayables(db, owner, QStringLiteral("姓名"));
            materials::markPurchaseContracts(db, {});
            restoreDocuments(n);
        };
        // A delete is checked against the stored settlement's own site.
        common::FlatDocuments(db_, session_, table).open(settlement, shownVersion, common::WriteScope{},
                                                          guardAndRestore, common::FlatDocuments::Purpose::Delete);
        common::removeLedgerRows(db_, settlement);
        return WriteOutcome::done();
    });
}

QString SupplierSettlementStore::versionOf(const QString& number)
{
    common::FlatDocumentTable table{kTable, common::NewDocumentNumber(kTable, QStringLiteral("GJS")), {}, kNotMaker};
    return common::FlatDocuments(db_, session_, table).versionOf(number);
}

WriteOutcome SupplierSettlementStore::decide(const QString& number, int step, review::ReviewDecision decision,
                                             const QString& opinion)
{
    if (auto refusal = missingRight(step == 2 ? common::StoreAction::Review2 : common::StoreAction::Review1))
        return WriteOutcome::refused(*refusal);
    return common::writeInTransaction(db_, [&] {
        review::DecisionRules rules;
        rules.effects = settlementLedgerEffects();
        // Its settlement payments were made on it being effective, as a
        // contract's settlement's are: while one names it, it is neither
        // undone nor rejected.
        rules.effects.checkDependents = [](platform::Db& db, const review::DocumentKey& key) {
            if (db.scalar(QStringLiteral("SELECT 1 FROM 供应商帐目明细 WHERE 结算编号 = ? LIMIT 1"), {key.value(0)}).isValid())
                throw common::Refused(kPaidAgainstUndo);
        };
        rules.secondLevelPassed = kSecondLevelPassed;
        review::ReviewService(db_, session_)
            .decide(settlementKind(), {platform::trimmedText(number)}, step, decision, opinion, rules);
        return QStringList();
    });
}

std::optional<SupplierSettlement> SupplierSettlementStore::load(const QString& number)
{
    const platform::Rows row = db_.query(
        QStringLiteral("SELECT 编号, 类别, 姓名, 工地名称, 开始日期, 结束日期, 入库未付款金额, 已付款金额, 结算金额, 付款标志, "
                       "付款方式, 银行, 银行帐号, 备注, 经办人, 结算日期, 合同编号, 租金截止日期 FROM 供应商结算表 WHERE 编号 = ?"),
        {platform::trimmedText(number)});
    if (row.isEmpty() || !common::isBlank(platform::textOf(row.at(0, 16))))
        return std::nullopt;
    SupplierSettlement s;
    s.number = platform::textOf(row.at(0, 0));
    s.kind = platform::textOf(row.at(0, 1));
    s.supplier = platform::textOf(row.at(0, 2));
    s.site = platform::textOf(row.at(0, 3));
    s.period = {row.at(0, 4).toDate(), row.at(0, 5).toDate()};
    s.unpaid = common::fieldText(row.at(0, 6));
    s.paid = common::fieldText(row.at(0, 7));
    s.amount = common::fieldText(row.at(0, 8));
    s.paidFlag = platform::textOf(row.at(0, 9));
    s.way = platform::textOf(row.at(0, 10));
    s.bank = platform::textOf(row.at(0, 11));
    s.account = platform::textOf(row.at(0, 12));
    s.remark = platform::textOf(row.at(0, 13));
    s.handler = platform::textOf(row.at(0, 14));
    s.settledOn = row.at(0, 15).toDate();
    s.rentTo = common::readDate(row.at(0, 17));
    return s;
}

} // namespace suppliers
