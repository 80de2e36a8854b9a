/*
 * Describes wage settlement review and reporting as data: one function fills the configuration
 * that the shared review window runs, the other the declaration behind the settlement report.
 * Neither queries settlements itself. The review configuration hands its pass, reject and undo
 * callbacks to a settlement store, while the report carries the SQL text, filter boxes and
 * ordering for its frame to use.
 */
#include "employees/wage_settlement_review_window.h"

#include "common/lookups.h"
#include "common/names.h"
#include "dialogs/pickers.h"
#include "employees/wage_settlement_store.h"
#include "ui/window_registry.h"

#include <QComboBox>
#include <memory>

namespace employees {

review::ReviewWindowConfig wageSettlementReview(platform::Db& db, const common::Session& session, int step)
{
    using Box = review::ReviewBox;
    review::ReviewWindowConfig c;
    // Any step other than 2 gets the first-level name, caption and columns, yet c.step and the
    // store receive the value unchanged, so callers must pass 1 or 2.
    c.name = step == 2 ? names::window::kWageSettlementReview2 : names::window::kWageSettlementReview1;
    c.caption = step == 2 ? QStringLiteral("员工工资结算二级审核") : QStringLiteral("员工工资结算一级审核");
    c.kind = wageSettlementKind();
    c.documentTitle = QStringLiteral("员工工资结算单");
    // The caption and the column read can differ: "工资编号：" shows 编号, and "经办制单人" shows 经办人.
    c.boxes = {
        {"TxtFK1", "工地名称", "工地名称"},   {"TxtFK0", "工资编号：", "编号"},     {"TxtFK2", "部门", "部门"},
        {"TxtFK3", "姓名", "姓名"},           {"TxtFK4", "基本工资", "基本工资"}, {"TxtFK5", "欠款金额", "欠款金额"},
        {"TxtFK6", "出勤天数", "出勤天数"},   {"TxtFK7", "应付金额", "应付金额"}, {"TxtFK8", "已付金额", "已付金额"},
        {"TxtFK9", "结算扣款", "结算扣款"},   {"TxtFK10", "结算奖励", "结算奖励"}, {"TxtFK11", "结算金额", "结算金额"},
        {"TxtFK12", "大写", "大写"},          {"TxtFK13", "付款方式", "付款方式"}, {"TxtFK14", "银行", "银行"},
        {"TxtFK15", "银行帐号", "银行帐号"},  {"TxtFK16", "票据号码", "票据号码"}, {"TxtFK18", "经办制单人", "经办人"},
        {"TxtFK19", "结算日期：", "结算日期", Box::Show::Date},
        {"TxtFK17", "备注：", "备注", Box::Show::Value, true},
    };
    c.boxesPerRow = 4;
    // Both lists show the review set of the window's own level.
    const QString set = step == 2 ? QStringLiteral("2") : QString();
    // Headers and widths pair by position, 26 of each. The first three, 序号, 编号 and 工地名称, precede
    // the 23 entries of listExtraColumns, so a column added or moved must change in all three
    // lists.
    c.listHeaders = {"序号",     "编号",     "工地名称", "部门",     "姓名",     "基本工资", "欠款金额",
                     "出勤天数", "应付金额", "已付金额", "结算扣款", "结算奖励", "结算金额", "大写",
                     "付款方式", "银行",     "银行帐号", "票据号码", "备注",     "经办人",   "结算日期",
                     "审核状态", "审核人",   "审核日期", "审核意见", "级别 "};
    c.listTwips = {500,  1800, 1900, 1500, 1500, 1500, 2000, 2500, 2000, 2000, 1100, 1900, 1500,
                   1500, 1500, 2000, 2500, 2000, 2000, 1100, 1200, 1200, 1200, 1200, 1200, 1200};
    // Counted from 0: 序号 is 0, 编号 is 1, 工地名称 is 2.
    c.listSiteColumn = 2;
    // The suffix selects the stored review set: step 2 reads 审核状态2 and 审核人2, step 1 reads 审核状态 and
    // 审核人. 级别 is a single column shared by both levels.
    c.listExtraColumns = {"部门",     "姓名",     "基本工资", "欠款金额", "出勤天数", "应付金额",
                          "已付金额", "结算扣款", "结算奖励", "结算金额", "大写",     "付款方式",
                          "银行",     "银行帐号", "票据号码", "备注",     "经办人",   "结算日期",
                          "审核状态" + set, "审核人" + set, "审核日期" + set, "审核意见" + set, "级别"};
    c.listFilterColumns = {"姓名", "编号"};
    c.listFilterLabels = {QStringLiteral("员工姓名或结算编号模糊查询："), QStringLiteral("员工姓名或结算编号模糊查询：")};
    if (step == 2)
        c.listNotes = {QStringLiteral("注：待审核显示本用户有权限审核的员工工资结算单;已经结算过的员工工资结算单不显示在此列表中"),
                       QStringLiteral("注：已审核的显示本用户审核过的员工工资结算单;已经结算过的员工工资结算单不显示在此列表中")};
    else
        c.listNotes = {};
    c.listCentred = true;
    c.chooseDocument = kChooseSettlementToReview;
    c.askUndo = kAskUndoSettlementReview;
    c.undoWithoutDocument = review::ReviewWindowConfig::UndoWithoutDocument::TellChoose;
    c.step = step;
    // Shared ownership keeps the store alive after this function returns, for as long as a
    // callback still holds it.
    auto store = std::make_shared<WageSettlementStore>(db, session);
    // Fixes the step and the decision so that the window supplies just a number and an opinion. At
    // step 2, c.reject(number, opinion) becomes store->review(number, 2, Reject, opinion), which
    // decides within one transaction.
    const auto decision = [store, step](review::ReviewDecision d) {
        return [store, step, d](const QString& number, const QString& opinion) {
            return store->review(number, step, d, opinion);
        };
    };
    c.pass = decision(review::ReviewDecision::Pass);
    c.reject = decision(review::ReviewDecision::Reject);
    c.undo = decision(review::ReviewDecision::Undo);
    return c;
}

common::ReportDeclaration wageSettlementReport(const app::WindowContext& context)
{
    using common::ReportBox;
    common::ReportDeclaration d;
    d.name = names::window::kWageSettlementReport;
    d.title = QStringLiteral("员工工资结算报表");
    const auto box = [](const char* name, const char* caption, const char* column, ReportBox::List list) {
        ReportBox b;
        b.objectName = QString::fromUtf8(name);
        b.caption = QString::fromUtf8(caption);
        b.column = QString::fromUtf8(column);
        b.list = list;
        return b;
    };
    // The site has no drop-down list of its own; it is filled through the check list opened by
    // Cmd0.
    ReportBox site = box("Cmb0", "工地名称", "工地名称", ReportBox::List::None);
    site.pickerName = QStringLiteral("Cmd0");
    // The picker is created once, when the report is declared, and kept inside the callback. It
    // works on the whole window, so the combo box argument goes unused.
    site.pick = [pick = dialogs::checkListPicker(context, names::check_list::kWageSettlementReportSite)](QWidget& window,
                                                                                                        QComboBox&) {
        pick(window);
    };
    ReportBox department = box("Cmb1", "部门", "部门", ReportBox::List::OnFocus);
    department.listSql = QStringLiteral("SELECT DISTINCT 名称 FROM 工种 WHERE 名称 IS NOT NULL ORDER BY 名称");
    // The employees of the department (of every one while it is empty), a
    // namesake among them by number; so chosen, his settlements are found
    // by it.
    ReportBox person = box("Cmb2", "姓名", "姓名", ReportBox::List::OnFocus);
    // An employee's department is stored in 员工表.工种, hence the comparison with that column. An
    // empty department makes the first half true and lets everyone through.
    person.listSql = common::PersonEntriesSql(
        [](const QString& e) { return QStringLiteral("(CAST(? AS VARCHAR(30)) = '' OR %1.工种 = ?)").arg(e); });
    // Each use of the condition above takes the department twice, for the empty test and for the
    // match, so four entries serve two uses. Changing its placeholders means changing this list
    // too.
    person.listParams = {QStringLiteral("Cmb1"), QStringLiteral("Cmb1"), QStringLiteral("Cmb1"), QStringLiteral("Cmb1")};
    person.condition = common::RowsOfPersonEntry(QStringLiteral("员工工资结算表"), QStringLiteral("姓名"));
    d.boxes = {site, department, person};
    d.layouts = {{QString(), QStringLiteral("yggzjsmx"), QString()}};
    // 多付转欠款 explains a 结算金额 of 0: with 3000 payable and 3500 already drawn, 500 becomes debt and
    // 3000 - 3500 + 500 pays out 0.
    d.source.select = QStringLiteral("SELECT 编号, 工地名称, 部门, 姓名, 员工编号, 基本工资, 欠款金额, 出勤天数, 应付金额, "
                                     "已付金额, 结算扣款, 结算奖励, 多付转欠款, 结算金额, 大写, 付款方式, 银行, 银行帐号, "
                                     "票据号码, 备注, 结算日期, 经办人, 审核状态, 审核人, 审核日期, 审核意见, 审核状态2, "
                                     "审核人2, 审核日期2, 审核意见2, 状态, 级别 FROM 员工工资结算表");
    // Keeps settlements still waiting at either level out of the report.
    d.source.condition = review::effectiveCondition(names::review_kind::kWageSettlement);
    d.source.dateColumn = QStringLiteral("结算日期");
    // 编号 comes last to give one person's settlements of the same day a fixed order.
    d.source.order = QStringLiteral("工地名称, 部门, 姓名, 结算日期, 编号");
    d.userFormula = QStringLiteral("CreatePerson");
    d.saysNoRecordOrFailure();
    return d;
}

} // namespace employees
