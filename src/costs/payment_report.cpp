#include "costs/payment_report.h"

#include "common/lookups.h"
#include "common/names.h"
#include "review/review_kinds.h"

#include <QBoxLayout>
#include <QHBoxLayout>
#include <QRadioButton>

namespace costs {

namespace {

using common::BlankBox;
using common::ReportBox;

ReportBox box(const char* objectName, const char* caption, const char* column, ReportBox::List list,
              BlankBox blanks = BlankBox::AsksForEmpty)
{
    ReportBox b;
    b.objectName = QString::fromUtf8(objectName);
    b.caption = QString::fromUtf8(caption);
    b.column = QString::fromUtf8(column);
    b.list = list;
    b.blanks = blanks;
    return b;
}

QList<ReportBox> boxesOf(PaymentMode mode, const SitePick& pickSite)
{
    const bool wages = mode == PaymentMode::Wages;
    // A name of blanks sets no condition; every other box of blanks asks
    // for the empty value.
    ReportBox name = box("Cmbxm", wages ? "姓名" : "供应商名称", "姓名", ReportBox::List::OnFocus, BlankBox::SetsNothing);
    if (wages) {
        // Every employee, a namesake by his number; so chosen, his own
        // slips are found by it, a plain name finds every slip so named.
        name.listSql = common::PersonEntriesSql([](const QString&) { return QStringLiteral("1 = 1"); });
        name.condition = common::RowsOfPersonEntry(QStringLiteral("工资表"), QStringLiteral("姓名"));
    } else {
        name.listSql = QStringLiteral("SELECT 供应商名称 FROM 原材料供应商 WHERE 供应商名称 IS NOT NULL "
                                      "ORDER BY 供应商名称");
    }
    ReportBox department = box("Combo1", "部门", wages ? "类别" : "", ReportBox::List::OnFocus);
    department.listSql = QStringLiteral("SELECT DISTINCT 名称 FROM 工种 WHERE 名称 IS NOT NULL ORDER BY 名称");
    department.enabled = wages;
    // The site comes from the chooser only; left empty, the user's sites.
    ReportBox site = box("Combo2", "工地名称", "工地名称", ReportBox::List::None);
    site.enabled = false;
    site.pickerName = QStringLiteral("cmdgd");
    site.pick = pickSite;
    ReportBox contract = box("CmbHtbh", "合同编号", "合同编号", ReportBox::List::OnFocus);
    contract.listSql = QStringLiteral("SELECT 编号 FROM 供销合同表 WHERE%1 "
                                      "AND (CAST(? AS VARCHAR(50)) = '' OR 乙方 = CAST(? AS VARCHAR(50))) "
                                      "AND (CAST(? AS VARCHAR(50)) = '' OR 工地名称 = CAST(? AS VARCHAR(50))) "
                                      "ORDER BY 编号");
    contract.listParams = {common::kSitesParams, QStringLiteral("Cmbxm"), QStringLiteral("Cmbxm"),
                           QStringLiteral("Combo2"), QStringLiteral("Combo2")};
    contract.enabled = !wages;
    return {name, department, site, contract};
}

} // namespace

common::ReportDeclaration paymentReport(PaymentMode mode, const SitePick& pickSite)
{
    namespace K = names::review_kind;
    const bool wages = mode == PaymentMode::Wages;
    common::ReportDeclaration d;
    d.name = names::window::kPaymentRecordReport;
    d.title = wages ? QStringLiteral("员工工资明细报表") : QStringLiteral("供应商付款明细报表");
    d.boxes = boxesOf(mode, pickSite);
    if (wages) {
        d.layouts = {{QStringLiteral("明细"), QStringLiteral("gzmx"), QString()},
                     {QStringLiteral("按姓名合计"), QStringLiteral("gzmx2"), QString()}};
        // Each row says whose it is by number too, and the totals by name
        // are a man's (人员: his name, and his number where the row kept
        // one), never two namesakes' added.
        d.source.select = QStringLiteral("SELECT 工资编号, 姓名, 类别, 付款方式, 日期, 借款归还, 基本工资, 奖金, 扣款, "
                                         "支取金额, 工地名称, 员工编号, %1 AS 人员 FROM 工资表")
                              .arg(common::NumberedPersonSql(QStringLiteral("姓名")));
        d.source.condition = review::effectiveCondition(K::kWageSheet);
        d.source.order = QStringLiteral("日期, 工资编号, 行ID");
    } else {
        d.layouts = {{QString(), QStringLiteral("gysfkmx01"), QString()}};
        d.source.select = QStringLiteral("SELECT 工资编号, 姓名, 类别, 付款类别, 结算编号, 银行, 银行帐号, 日期, 支取金额, "
                                         "工地名称, 合同编号 FROM 供应商帐目明细");
        d.source.condition = review::effectiveCondition(K::kSupplierPayment);
        d.source.order = QStringLiteral("日期, 工资编号, 行ID");
    }
    d.source.emptyIsNothingFound = true;
    d.nothingFoundMessage = QStringLiteral("没有符合条件的数据！！");
    return d;
}

// The mode's own option, chosen; the other one is hidden, so the mode
// stays what the menu opened.
void addModeOptions(common::ReportFrame& frame, PaymentMode mode)
{
    auto* row = new QHBoxLayout;
    const std::pair<const char*, const char*> options[] = {{"Option1", "员工"}, {"Option2", "供应商"}};
    for (int i = 0; i < 2; ++i) {
        auto* option = new QRadioButton(QString::fromUtf8(options[i].second));
        option->setObjectName(QString::fromUtf8(options[i].first));
        const bool own = (i == 0) == (mode == PaymentMode::Wages);
        option->setChecked(own);
        option->setVisible(own);
        row->addWidget(option);
    }
    row->addStretch();
    if (auto* layout = qobject_cast<QBoxLayout*>(frame.layout()))
        layout->insertLayout(0, row);
}

} // namespace costs
