#include "review/review_kinds.h"

namespace review {

namespace {

ReviewKind kind(const char* name, const char* table, QStringList keys, int maxLevel,
                SettledBy settled = SettledBy::Nothing, const char* site = "工地名称")
{
    ReviewKind k;
    k.name = QString::fromUtf8(name);
    k.table = QString::fromUtf8(table);
    k.keyColumns = std::move(keys);
    k.siteColumn = QString::fromUtf8(site);
    k.maxLevel = maxLevel;
    k.twoColumnSets = maxLevel > 1;
    k.settled = settled;
    return k;
}

ReviewKind planKind(const char* name, const char* table)
{
    ReviewKind k = kind(name, table, {QStringLiteral("编号")}, 2);
    k.storage = ReviewStorage::PlanReviewTable;
    return k;
}

ReviewKind withoutEffectiveFlag(ReviewKind k)
{
    k.effectiveFlag = false;
    return k;
}

std::vector<ReviewKind> buildKinds()
{
    const QStringList number = {QStringLiteral("编号")};
    const QStringList wageNumber = {QStringLiteral("工资编号")};
    const QStringList contract = {QStringLiteral("合同编号")};
    const QStringList contractSerial = {QStringLiteral("合同编号"), QStringLiteral("机器编号")};
    using S = SettledBy;
    return {
        planKind("采购计划", "采购计划表"),
        planKind("材料预算", "材料预算表"),
        kind("总(分)包合同", "合同表", number, 2, S::Contract, "工程名称"),
        kind("总(分)包合同变更", "合同变更表", contractSerial, 1, S::Contract),
        withoutEffectiveFlag(kind("总(分)包合同奖励", "合同奖励表", contractSerial, 1, S::Contract)),
        withoutEffectiveFlag(kind("总(分)包合同索赔", "合同索赔表", contractSerial, 1, S::Contract)),
        kind("总(分)包合同付款", "合同付款表", contractSerial, 2, S::Contract),
        // The settlement itself closes its contract; its reverse hook reopens it.
        kind("总(分)包合同结算", "合同结算表", contract, 2),
        kind("供销(采购)合同", "供销合同表", number, 2, S::PurchaseContract),
        kind("供销(采购)合同付款", "供应商帐目明细", wageNumber, 2, S::SupplierAccount),
        kind("供销(采购)合同结算", "供应商结算表", number, 2),
        kind("供应商付款", "供应商帐目明细", wageNumber, 2, S::SupplierAccount),
        kind("供应商结算", "供应商结算表", number, 2),
        kind("大材入库", "材料入库表", number, 1, S::OwnFlag),
        kind("大材直进直出", "大材直进直出表", number, 1),
        kind("零星材料入库", "零星材料入库表", number, 1),
        kind("零星材料直进直出", "零星材料直进直出表", number, 1),
        kind("借款", "借款表", number, 2),
        kind("还款", "还款表", number, 2),
        kind("罚款", "罚款表", number, 2),
        kind("其它支出", "其它支出表", number, 2),
        kind("员工工资", "工资表", wageNumber, 2),
        kind("员工工资结算", "员工工资结算表", number, 2),
        kind("收款", "入帐表", number, 2),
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

QStringList reviewKindNames()
{
    QStringList names;
    for (const ReviewKind& k : reviewKinds())
        names << k.name;
    return names;
}

} // namespace review
