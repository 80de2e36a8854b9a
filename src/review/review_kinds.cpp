#include "review/review_kinds.h"

#include "common/names.h"
#include "platform/db/db.h"

#include <stdexcept>

namespace review {

namespace {

ReviewKind kind(const QString& name, const char* table, QStringList keys, int maxLevel,
                SettledBy settled = SettledBy::Nothing, const char* site = "工地名称")
{
    ReviewKind k;
    k.name = name;
    k.table = QString::fromUtf8(table);
    k.keyColumns = std::move(keys);
    k.siteColumn = QString::fromUtf8(site);
    k.maxLevel = maxLevel;
    k.twoColumnSets = maxLevel > 1;
    k.settled = settled;
    return k;
}

ReviewKind decidedBy(const common::StoreRights& rights, ReviewKind k)
{
    k.rights = &rights;
    return k;
}

ReviewKind secondLevelCoversFirst(ReviewKind k)
{
    k.secondLevelCoversFirst = true;
    return k;
}

// A table of one row per document has no entry order of its rows.
ReviewKind oneRowPerDocument(ReviewKind k)
{
    k.rowOrderColumn.clear();
    return k;
}

ReviewKind planKind(const QString& name, const char* table)
{
    ReviewKind k = secondLevelCoversFirst(kind(name, table, {QStringLiteral("编号")}, 2));
    k.storage = ReviewStorage::PlanReviewTable;
    return k;
}

std::vector<ReviewKind> buildKinds()
{
    const QStringList number = {QStringLiteral("编号")};
    const QStringList wageNumber = {QStringLiteral("工资编号")};
    const QStringList contract = {QStringLiteral("合同编号")};
    const QStringList contractSerial = {QStringLiteral("合同编号"), QStringLiteral("机器编号")};
    using S = SettledBy;
    namespace R = common::rights;
    namespace K = names::review_kind;
    return {
        decidedBy(R::kPurchasePlan, planKind(K::kPurchasePlan, "采购计划表")),
        decidedBy(R::kBudget, planKind(K::kBudget, "材料预算表")),
        // A second-level rejection or undo sends the contract back to its maker
        // or to the first level: both sets go.
        decidedBy(R::kWorksContract, secondLevelCoversFirst(kind(K::kContract, "合同表", number, 2, S::Contract, "工程名称"))),
        decidedBy(R::kContractChange, oneRowPerDocument(kind(K::kContractChange, "合同变更表", contractSerial, 1, S::Contract))),
        decidedBy(R::kContractReward, oneRowPerDocument(kind(K::kContractReward, "合同奖励表", contractSerial, 1, S::Contract))),
        decidedBy(R::kContractClaim, oneRowPerDocument(kind(K::kContractClaim, "合同索赔表", contractSerial, 1, S::Contract))),
        // A second-level rejection or undo sends a payment back through the
        // first level too. Its undo guards are the payment store's own: a
        // settlement payment of a settled contract may still be undone.
        decidedBy(R::kWorksPayment, secondLevelCoversFirst(oneRowPerDocument(kind(K::kContractPayment, "合同付款表", contractSerial, 2)))),
        // The settlement's save closes its contract and only its delete
        // reopens it: a review writes the settlement row alone. A
        // second-level rejection or undo sends it back through the first level.
        decidedBy(R::kWorksSettlement, secondLevelCoversFirst(oneRowPerDocument(kind(K::kContractSettlement, "合同结算表", contract, 2)))),
        decidedBy(R::kPurchaseContract, secondLevelCoversFirst(kind(K::kPurchaseContract, "供销合同表", number, 2, S::PurchaseContract))),
        decidedBy(R::kContractPayment, kind(K::kPurchaseContractPayment, "供应商帐目明细", wageNumber, 2, S::SupplierAccount)),
        // A second-level rejection or undo sends the settlement back whole.
        decidedBy(R::kContractSettlement, secondLevelCoversFirst(kind(K::kPurchaseContractSettlement, "供应商结算表", number, 2))),
        decidedBy(R::kSupplierPayment, kind(K::kSupplierPayment, "供应商帐目明细", wageNumber, 2, S::SupplierAccount)),
        decidedBy(R::kSupplierSettlement, secondLevelCoversFirst(kind(K::kSupplierSettlement, "供应商结算表", number, 2))),
        decidedBy(R::kBulkReceipt, kind(K::kBulkReceipt, "材料入库表", number, 1, S::OwnFlag)),
        decidedBy(R::kBulkDirectDelivery, kind(K::kBulkDirectDelivery, "大材直进直出表", number, 1, S::OwnFlag)),
        decidedBy(R::kSundryReceipt, kind(K::kSundryReceipt, "零星材料入库表", number, 1, S::OwnFlag)),
        decidedBy(R::kSundryDirectDelivery, kind(K::kSundryDirectDelivery, "零星材料直进直出表", number, 1, S::OwnFlag)),
        // A second-level rejection marks both levels, and its undo sends the
        // loan or repayment back to the first level.
        decidedBy(R::kLoan, secondLevelCoversFirst(kind(K::kLoan, "借款表", number, 2))),
        decidedBy(R::kRepayment, secondLevelCoversFirst(kind(K::kRepayment, "还款表", number, 2))),
        // A second-level rejection or undo sends a fine back to its maker
        // from the start: both levels read alike. One row per fine.
        decidedBy(R::kFine, secondLevelCoversFirst(oneRowPerDocument(kind(K::kFine, "罚款表", number, 2)))),
        decidedBy(R::kOtherExpense, secondLevelCoversFirst(kind(K::kOtherExpense, "其它支出表", number, 2))),
        // A second-level rejection sends a slip or sheet back to its maker
        // whole: the maker may change it again.
        decidedBy(R::kWageSheet, secondLevelCoversFirst(kind(K::kWageSheet, "工资表", wageNumber, 2))),
        // One row per settlement. A second-level rejection marks both sets,
        // and a second-level undo sends the settlement back to the first level.
        decidedBy(R::kWageSettlement, secondLevelCoversFirst(oneRowPerDocument(kind(K::kWageSettlement, "员工工资结算表", number, 2)))),
        decidedBy(R::kReceipt, secondLevelCoversFirst(kind(K::kReceipt, "入帐表", number, 2))),
    };
}

} // namespace

const std::vector<ReviewKind>& reviewKinds()
{
    static const std::vector<ReviewKind> kinds = buildKinds();
    return kinds;
}

const ReviewKind* findKind(const QString& name)
{
    for (const ReviewKind& k : reviewKinds())
        if (k.name == name)
            return &k;
    return nullptr;
}

const ReviewKind& kindNamed(const QString& name)
{
    const ReviewKind* kind = findKind(name);
    if (!kind)
        throw platform::DbError(QStringLiteral("缺少%1的审核设置。").arg(name));
    return *kind;
}

QString keyCondition(const ReviewKind& kind)
{
    QStringList parts;
    for (const QString& column : kind.keyColumns)
        parts << platform::Db::checkedIdentifier(column) + QStringLiteral(" = ?");
    return parts.join(QStringLiteral(" AND "));
}

QString documentRowOrder(const ReviewKind& kind)
{
    if (!kind.rowOrderColumn.isEmpty())
        return platform::Db::checkedIdentifier(kind.rowOrderColumn);
    QStringList key;
    for (const QString& column : kind.keyColumns)
        key << platform::Db::checkedIdentifier(column);
    return key.join(QStringLiteral(", "));
}

QString effectiveCondition(const ReviewKind& kind, const QString& alias)
{
    const QString prefix = alias.isEmpty() ? QString() : alias + u'.';
    if (kind.storage == ReviewStorage::PlanReviewTable)
        return QStringLiteral("EXISTS (SELECT 1 FROM 采购计划审核表 eff WHERE eff.计划编号 = %1编号"
                              " AND COALESCE(eff.状态, 0) <> 0)")
            .arg(prefix);
    if (kind.effectiveFlag)
        return QStringLiteral("COALESCE(%1状态, 0) <> 0").arg(prefix);
    // Kinds without a 状态 column: level 0, or passed at the stored level.
    QString condition = QStringLiteral("(COALESCE(%1级别, 0) = 0 OR (%1级别 = 1 AND %1审核状态 = '%2')").arg(prefix, kPassed);
    if (kind.twoColumnSets)
        condition += QStringLiteral(" OR (%1级别 >= 2 AND %1审核状态2 = '%2')").arg(prefix, kPassed);
    return condition + u')';
}

QString effectiveCondition(const QString& kindName, const QString& alias)
{
    return effectiveCondition(kindNamed(kindName), alias);
}

QString notRejectedCondition(const ReviewKind& kind, const QString& alias)
{
    if (kind.storage != ReviewStorage::DocumentColumns)
        throw std::logic_error("notRejectedCondition: the kind's states are not on its document table");
    const QString prefix = alias.isEmpty() ? QString() : alias + u'.';
    QString condition = QStringLiteral("COALESCE(%1审核状态, '') <> '%2'").arg(prefix, kRejected);
    if (kind.twoColumnSets)
        condition += QStringLiteral(" AND COALESCE(%1审核状态2, '') <> '%2'").arg(prefix, kRejected);
    return condition;
}

QString notRejectedCondition(const QString& kindName, const QString& alias)
{
    return notRejectedCondition(kindNamed(kindName), alias);
}

QStringList reviewKindNames()
{
    QStringList names;
    for (const ReviewKind& k : reviewKinds())
        names << k.name;
    return names;
}

} // namespace review
