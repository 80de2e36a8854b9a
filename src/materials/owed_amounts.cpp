#include "materials/owed_amounts.h"

#include "common/names.h"
#include "common/rounding.h"
#include "review/review_kinds.h"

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

void lockSupplierPayables(Db& db, const QString& supplier, const QString& site)
{
    db.lockDocument(QStringLiteral("供应商帐目明细"), supplier.trimmed() + QLatin1Char('|') + site.trimmed());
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

} // namespace materials
