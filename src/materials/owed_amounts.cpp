#include "materials/owed_amounts.h"

#include "common/names.h"
#include "common/outcome.h"
#include "common/rounding.h"
#include "review/review_kinds.h"

#include <map>

namespace materials {

using platform::Db;

bool hasKind(const QString& kinds, SupplierKind kind)
{
    const QString text = kinds.trimmed();
    const int position = int(kind);
    return position < text.size() && text.at(position) == QLatin1Char('1');
}

QString supplierKinds(Db& db, const QString& supplier)
{
    return platform::textOf(
        db.scalar(QStringLiteral("SELECT 类别 FROM 原材料供应商 WHERE 供应商名称 = ?"), {supplier.trimmed()}));
}

namespace {

const QString kPayablesLock = QStringLiteral("供应商帐目明细");

QString payablesKey(const QString& supplier, const QString& site)
{
    return supplier.trimmed() + QLatin1Char('|') + site.trimmed();
}

} // namespace

void lockSupplierPayables(Db& db, const QString& supplier, const QString& site)
{
    db.lockDocument(kPayablesLock, payablesKey(supplier, site));
}

namespace {

void refuseNaming(const QStringList& payments)
{
    if (!payments.isEmpty())
        throw common::Refused(kPaymentsOverOwed.arg(payments.join(QStringLiteral("、"))));
}

} // namespace

void refusePaymentsOverOwed(Db& db, const QString& supplier, const QString& site)
{
    refuseNaming(OwedCalculator(db, db.serverToday()).paymentsOverOwed(supplier, site));
}

double OwedAmounts::total() const
{
    return common::roundDecimals(bulk + sundry + fixedAssets + rent + haulage, 3);
}

namespace {

const QString kNoContract = QStringLiteral(" AND (合同编号 IS NULL OR 合同编号 = '')");

// " AND 日期 >= ? AND 日期 < ?" for a period, with its values appended.
QString periodCondition(const std::optional<Period>& period, QVariantList& params)
{
    if (!period)
        return {};
    params << period->start << period->end.addDays(1);
    return QStringLiteral(" AND 日期 >= ? AND 日期 < ?");
}

} // namespace

double OwedCalculator::sum(const QString& sql, const QVariantList& params)
{
    const QVariant value = db_.scalar(sql, params);
    return value.isNull() ? 0 : value.toDouble();
}

QString OwedCalculator::kindsOf(const QString& supplier)
{
    return supplierKinds(db_, supplier);
}

OwedAmounts OwedCalculator::unpaid(const QString& supplier, const QString& site, const QString& kinds,
                                   const std::optional<Period>& period)
{
    const QString who = supplier.trimmed();
    const QString where = site.trimmed();
    // Only effective deliveries are owed: a pending or rejected one may
    // still change or go.
    const auto goods = [&](const char* table, const QString& kind) {
        QVariantList params{who, where};
        const QString condition = periodCondition(period, params);
        return sum(QStringLiteral("SELECT SUM(金额) FROM %1 WHERE 姓名 = ? AND 工地名称 = ? AND 付款标志 = '未付' "
                                  "AND 金额 <> 0 AND ")
                           .arg(QString::fromUtf8(table))
                       + review::effectiveCondition(kind) + kNoContract + condition,
                   params);
    };
    namespace K = names::review_kind;
    using enum SupplierKind;
    OwedAmounts owed;
    if (hasKind(kinds, Bulk))
        owed.bulk = goods("材料入库表", K::kBulkReceipt) + goods("大材直进直出表", K::kBulkDirectDelivery);
    if (hasKind(kinds, Sundry))
        owed.sundry = goods("零星材料入库表", K::kSundryReceipt) + goods("零星材料直进直出表", K::kSundryDirectDelivery);
    if (hasKind(kinds, Machinery)) {
        QVariantList params{who, where};
        const QString condition = periodCondition(period, params);
        owed.fixedAssets = sum(QStringLiteral("SELECT SUM(金额) FROM 固定资产管理表 WHERE 供应商名称 = ? AND 工地名称 = ? "
                                              "AND 付款标志 = '未付'")
                                   + condition,
                               params);
    }
    if (hasKind(kinds, Rental))
        owed.rent = rent(who, where, period);
    if (hasKind(kinds, Haulage)) {
        QVariantList params{who, where};
        const QString condition = periodCondition(period, params);
        owed.haulage = sum(
            QStringLiteral("SELECT SUM(金额) FROM 运力明细表 WHERE 姓名 = ? AND 工地名称 = ? AND 付款标志 = 0") + condition,
            params);
    }
    return owed;
}

// A quantity taken on day a and given back on day b adds 总量 × 日租金 ×
// (b − a): its "租" line runs to today, its "还" line takes back the days
// after b. The stored 天数 and 总额 are left alone.
double OwedCalculator::rent(const QString& supplier, const QString& site, const std::optional<Period>& period)
{
    QVariantList machineryParams{supplier.trimmed(), site.trimmed()};
    const QString machineryPeriod = periodCondition(period, machineryParams);
    const double machinery = sum(QStringLiteral("SELECT SUM(金额) FROM 设备租赁表 WHERE 供应商名称 = ? AND 工地名称 = ? "
                                                "AND 付款标志 = '未付'")
                                     + machineryPeriod,
                                 machineryParams);
    QVariantList params{supplier.trimmed(), site.trimmed()};
    const QString linePeriod = periodCondition(period, params);
    const platform::Rows lines = db_.query(
        QStringLiteral("SELECT 日期, 业务类型, 总量, 日租金 FROM 租赁明细表 WHERE 姓名 = ? AND 工地名称 = ?") + linePeriod
            + QStringLiteral(" ORDER BY 行ID"),
        params);
    double rent = 0;
    for (int i = 0; i < lines.size(); ++i)
        rent += rentOfLine(lines.row(i), today_);
    return common::roundSignificant15(machinery + rent);
}

double OwedCalculator::rentOfLine(const QVariantList& line, QDate today)
{
    const double days = line.value(0).toDate().daysTo(today);
    const double amount = common::roundSignificant15(line.value(2).toDouble() * line.value(3).toDouble() * days);
    const QString type = platform::textOf(line.value(1)).trimmed();
    return type == QStringLiteral("租") ? amount : type == QStringLiteral("还") ? -amount : 0;
}

double OwedCalculator::openPayments(const QString& supplier, const QString& site)
{
    return sum(QStringLiteral("SELECT SUM(支取金额) FROM 供应商帐目明细 WHERE 姓名 = ? AND 工地名称 = ? "
                              "AND COALESCE(结算标志, 0) = 0 AND ")
                   + review::effectiveCondition(names::review_kind::kSupplierPayment) + kNoContract,
               {supplier.trimmed(), site.trimmed()});
}

double OwedCalculator::owedWithinLimit(const QString& supplier, const QString& site)
{
    const QString kinds = kindsOf(supplier);
    const double owed = unpaid(supplier, site, kinds).total();
    const QVariant limit =
        db_.scalar(QStringLiteral("SELECT 付款限额 FROM 原材料供应商 WHERE 供应商名称 = ?"), {supplier.trimmed()});
    return limit.isValid() && !limit.isNull() ? owed * limit.toDouble() / 100 : owed;
}

double OwedCalculator::payable(const QString& supplier, const QString& site)
{
    return common::roundSignificant15(owedWithinLimit(supplier, site) - openPayments(supplier, site));
}

QStringList OwedCalculator::paymentsOverOwed(const QString& supplier, const QString& site)
{
    const platform::Rows payments = db_.query(
        QStringLiteral("SELECT 工资编号, 支取金额 FROM 供应商帐目明细 WHERE 姓名 = ? AND 工地名称 = ? "
                       "AND COALESCE(结算标志, 0) = 0 AND COALESCE(付款类别, '') <> '预付' AND ")
            + review::effectiveCondition(names::review_kind::kSupplierPayment) + kNoContract
            + QStringLiteral(" ORDER BY 工资编号"),
        {supplier.trimmed(), site.trimmed()});
    if (payments.isEmpty())
        return {};
    double paid = 0;
    for (int i = 0; i < payments.size(); ++i)
        paid += payments.at(i, 1).toDouble();
    if (qRound64(paid * 100) <= qRound64(owedWithinLimit(supplier, site) * 100))
        return {};
    return payments.texts(0);
}

// ------------------------------------------------------------ shares

namespace {

// Where a source keeps what it counts, as unpaid() reads it.
struct SourceTable {
    QString table;
    QString supplierColumn;
    QString unpaidCondition;   // empty: rent lines, counted by rentOfLine
    SupplierKind kind;
};

SourceTable sourceTable(OwedSource source)
{
    switch (source) {
    case OwedSource::FixedAsset:
        return {QStringLiteral("固定资产管理表"), QStringLiteral("供应商名称"), QStringLiteral("付款标志 = '未付'"),
                SupplierKind::Machinery};
    case OwedSource::MachineryRental:
        return {QStringLiteral("设备租赁表"), QStringLiteral("供应商名称"), QStringLiteral("付款标志 = '未付'"),
                SupplierKind::Rental};
    case OwedSource::RentalNote:
        return {QStringLiteral("租赁明细表"), QStringLiteral("姓名"), QString(), SupplierKind::Rental};
    case OwedSource::Haulage:
        break;
    }
    return {QStringLiteral("运力明细表"), QStringLiteral("姓名"), QStringLiteral("付款标志 = 0"), SupplierKind::Haulage};
}

qint64 cents(double amount)
{
    return qRound64(amount * 100);
}

} // namespace

OwedShareGuard::OwedShareGuard(Db& db, OwedSource source, const QStringList& numbers) : db_(db), source_(source)
{
    for (const QString& number : numbers)
        if (!number.trimmed().isEmpty() && !numbers_.contains(number.trimmed()))
            numbers_ << number.trimmed();
    if (numbers_.isEmpty())
        return;
    before_ = read();
    QStringList keys;
    for (const Share& share : before_)
        keys << payablesKey(share.supplier, share.site);
    db_.lockDocuments(kPayablesLock, keys);
}

void OwedShareGuard::refuseOverPaid()
{
    if (before_.empty())
        return;
    std::map<QString, double> after;
    for (const Share& share : read())
        after[payablesKey(share.supplier, share.site)] = share.amount;
    const SupplierKind kind = sourceTable(source_).kind;
    for (const Share& share : before_) {
        const auto now = after.find(payablesKey(share.supplier, share.site));
        if (cents(now == after.end() ? 0 : now->second) >= cents(share.amount))
            continue;
        const QStringList over = OwedCalculator(db_, db_.serverToday()).paymentsOverOwed(share.supplier, share.site);
        // What the supplier is not registered for was never owed to him:
        // his payments passed what he is owed before this change too.
        if (!over.isEmpty() && hasKind(supplierKinds(db_, share.supplier), kind))
            refuseNaming(over);
    }
}

std::vector<OwedShareGuard::Share> OwedShareGuard::read()
{
    const SourceTable source = sourceTable(source_);
    const QVariantList params(numbers_.begin(), numbers_.end());
    const QString where = QStringLiteral(" FROM %1 WHERE 编号 IN (%2)").arg(source.table, platform::placeholders(params.size()));
    // Supplier and site as the owed sums compare them (trimmed), each pair
    // once, in key order: the order their locks are taken in.
    std::map<QString, Share> shares;
    const auto add = [&](const QVariant& supplier, const QVariant& site, double amount) {
        const QString who = platform::textOf(supplier).trimmed();
        const QString place = platform::textOf(site).trimmed();
        if (who.isEmpty() || place.isEmpty())
            return;
        Share& share = shares.try_emplace(payablesKey(who, place), Share{who, place, 0}).first->second;
        share.amount += amount;
    };
    if (source.unpaidCondition.isEmpty()) {
        const QDate today = db_.serverToday();
        const platform::Rows lines = db_.query(
            QStringLiteral("SELECT 姓名, 工地名称, 日期, 业务类型, 总量, 日租金") + where + QStringLiteral(" ORDER BY 行ID"),
            params);
        for (int i = 0; i < lines.size(); ++i)
            add(lines.at(i, 0), lines.at(i, 1), OwedCalculator::rentOfLine(lines.row(i).mid(2), today));
    } else {
        const platform::Rows sums =
            db_.query(QStringLiteral("SELECT %1, 工地名称, SUM(CASE WHEN %2 THEN 金额 ELSE 0 END)")
                              .arg(source.supplierColumn, source.unpaidCondition)
                          + where + QStringLiteral(" GROUP BY %1, 工地名称 ORDER BY 1, 2").arg(source.supplierColumn),
                      params);
        for (int i = 0; i < sums.size(); ++i)
            add(sums.at(i, 0), sums.at(i, 1), sums.at(i, 2).toDouble());
    }
    std::vector<Share> result;
    for (const auto& [key, share] : shares)
        result.push_back(share);
    return result;
}

} // namespace materials
