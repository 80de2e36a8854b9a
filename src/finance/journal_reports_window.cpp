/*
 * Describes the three reports as plain data for the report frame; no query runs here. The cash and
 * bank reports start from one shared ledger declaration and differ in layout, boxes and the
 * condition on 交易方式, while the deposit report reads its own table. The window's pick functions are
 * copied into the boxes, so the links object need not outlive the call.
 */
#include "finance/journal_reports_window.h"

#include "common/names.h"

namespace finance {

using common::ReportBox;

namespace {

const QString kNothingFound = QStringLiteral("对不起，没有您要查找的记录！");
// Both ledger reports select these columns, so a change here reaches both layouts.
const QString kLedgerColumns =
    // A bank row's key ends in a colon (common::shownDocumentNumber): the report shows the number.
    QStringLiteral("SELECT 日期, 摘要, 借方金额, 贷方金额, 交易方式, RTRIM(单据编号, ':') AS 单据编号, 银行帐号, 工地名称 "
                   "FROM 资金流水表");

// With List::None the box gets a pick button; with any other list it has none. The picker writes
// the chosen site into the window itself, so the combo box passed to it goes unused.
ReportBox siteBox(const JournalReportLinks& links, ReportBox::List list)
{
    ReportBox box;
    box.objectName = QStringLiteral("Cmb0");
    box.caption = QStringLiteral("工地名称");
    box.column = QStringLiteral("工地名称");
    box.list = list;
    if (list == ReportBox::List::None) {
        box.pickerName = QStringLiteral("cmdgd");
        // Without a link, `pick` stays empty and is not set to a function that would call nothing.
        if (links.pickSite)
            box.pick = [pick = links.pickSite](QWidget& window, QComboBox&) { pick(window); };
    }
    return box;
}

// A pick list closed without a choice empties the box.
ReportBox accountBox(const JournalReportLinks& links, const QString& name, const QString& pickerName)
{
    ReportBox box;
    box.objectName = name;
    // The caption writes 账号 but the table's column is spelled 帐号; the column must keep the table's
    // character or the query fails.
    box.caption = QStringLiteral("银行账号");
    box.column = QStringLiteral("银行帐号");
    box.pickerName = pickerName;
    if (links.pickAccount)
        box.pick = [pick = links.pickAccount](QWidget& window, QComboBox& target) {
            // Only the second text of the picked pair goes into the box.
            const auto picked = pick(window);
            target.setEditText(picked ? picked->second : QString());
        };
    return box;
}

// Leaves the boxes and the condition for the caller to fill in; without a condition, cash and bank
// rows would appear together.
common::ReportDeclaration ledgerReport(const QString& name, const QString& reportBase)
{
    common::ReportDeclaration d;
    d.name = name;
    d.title = name;
    d.layouts = {{QStringLiteral("明细"), reportBase, QString()}};
    d.source.select = kLedgerColumns;
    // 行ID settles the order of movements on the same day, which the date alone leaves open.
    d.source.order = QStringLiteral("日期, 行ID");
    d.source.emptyIsNothingFound = true;
    d.userFormula = QStringLiteral("CreatePerson");
    d.nothingFoundMessage = kNothingFound;
    d.nothingFoundIcon = platform::MessageIcon::Warning;
    return d;
}

} // namespace

common::ReportDeclaration depositReport(const JournalReportLinks& links)
{
    common::ReportDeclaration d;
    d.name = names::window::kBankDepositReport;
    d.title = names::window::kBankDepositReport;
    d.boxes = {siteBox(links, ReportBox::List::Sites), accountBox(links, QStringLiteral("Txtzh"), QStringLiteral("CmdJsGys"))};
    // 全部 carries an empty value, while the other two carry the word to look for in 类别.
    d.choices = {{QStringLiteral("Opt"), QStringLiteral("类别"),
                  {{QStringLiteral("全部"), QString()}, {QStringLiteral("取款"), QStringLiteral("取款")},
                   {QStringLiteral("存款"), QStringLiteral("存款")}}}};
    d.layouts = {{QStringLiteral("明细"), QStringLiteral("BankBB"), QString()}};
    d.source.select = QStringLiteral("SELECT 编号, 类别, 金额, 日期, 银行帐号, 银行名称, 备注1, 备注, 工地名称 FROM 银行存款表");
    d.source.order = QStringLiteral("日期, 编号");
    d.source.emptyIsNothingFound = true;
    d.userFormula = QStringLiteral("CreatePerson");
    d.nothingFoundMessage = kNothingFound;
    d.nothingFoundIcon = platform::MessageIcon::Warning;
    return d;
}

common::ReportDeclaration cashJournalReport(const JournalReportLinks& links)
{
    common::ReportDeclaration d = ledgerReport(names::window::kCashJournalReport, QStringLiteral("XjrjzMx"));
    d.boxes = {siteBox(links, ReportBox::List::None)};
    d.source.condition = QStringLiteral("交易方式 = '现金'");
    return d;
}

common::ReportDeclaration bankJournalReport(const JournalReportLinks& links)
{
    common::ReportDeclaration d = ledgerReport(names::window::kBankJournalReport, QStringLiteral("YhrjzMx"));
    d.boxes = {siteBox(links, ReportBox::List::None), accountBox(links, QStringLiteral("TxtZh"), QStringLiteral("Cmdyhzh"))};
    // The counterpart of the cash report's condition. SQL comparisons with NULL are not true, so a
    // row without 交易方式 appears in neither report.
    d.source.condition = QStringLiteral("交易方式 <> '现金'");
    return d;
}

} // namespace finance
