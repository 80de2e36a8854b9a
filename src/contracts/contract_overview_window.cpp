/*
 * Builds the contract query window: a filter and list at the left, the chosen contract and its
 * tabs at the right. A click on a list row clears the view, writes the contract's number into box
 * 0 and fills the rest from the list row and the store. Box 0 then tells which contract is shown:
 * the lines, settlement, tabs, prints and contract text take the number from it. Boxes are found
 * by index, so the label arrays, kListToView and the store's column order have to agree. The
 * window's own reads run inside tryDb or readOr.
 */
#include "contracts/contract_overview_window.h"

#include "admin/contract_text_transfer.h"
#include "admin/transfer_strip.h"
#include "common/messages.h"
#include "common/names.h"
#include "common/number_format.h"
#include "common/read_or.h"
#include "contracts/contract_overview_store.h"
#include "contracts/contract_seam.h"
#include "contracts/contract_text.h"
#include "platform/prompter.h"
#include "ui/enter_walk.h"
#include "ui/grid_helper.h"
#include "ui/widgets.h"
#include "platform/db/db.h"

#include <QButtonGroup>
#include <QFileInfo>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QSignalBlocker>
#include <QTabWidget>
#include <QTableWidget>
#include <QToolBar>
#include <QUrl>
#include <QVBoxLayout>

namespace contracts {

namespace {

// The place in this array is the box number used throughout the window: 0 is the contract's
// number, 3 to 8 party A, 9 to 14 party B, 21 the total, 25 to 28 the review. Inserting a label
// shifts the boxes after it.
const char* const kViewLabels[29] = {
    "合同编号：", "工地名称：", "合同类型：", "甲方(发包方)：", "甲方地址：", "甲方邮编：", "甲方电话：", "甲方法人：",
    "法人职务：", "乙方(承包方)：", "乙方地址：", "乙方邮编：", "乙方电话：", "乙方法人：", "法人职务：", "工程概述：",
    "施工地址：", "质量保证金：", "付款限额：", "计划施工开始时间：", "计划施工结束时间：", "总金额：", "其它约束条款",
    "经办制单人：", "合同签订日期：", "审核状态：", "审核人:", "审核日期:", "审核意见：",
};

const char* const kSettlementLabels[20] = {
    "合同金额：", "合同实际金额：", "合同变更增项金额：", "合同变更减项金额：", "合同索赔金额：", "合同奖励金额：", "已付款金额：",
    "质量保证金：", "结算金额：", "结算金额付款状态：", "付款方式：", "银行：", "银行帐号：", "经办制单人：", "结算日期：",
    "备注：", "审核状态：", "审核人:", "审核日期:", "审核意见：",
};

// The list row's fields (after 序号) that fill the view's boxes, in the
// order they are copied: field index, box.
const std::pair<int, int> kListToView[] = {{5, 15}, {6, 16}, {11, 17}, {12, 18}, {7, 19}, {8, 20}, {10, 22},
                                           {18, 23}, {9, 24}, {13, 25}, {16, 26}, {15, 27}, {14, 28}};

struct TabLayout {
    const char* caption;
    QStringList titles;
    QList<int> widths;
};

QStringList utf8Titles(std::initializer_list<const char*> texts)
{
    QStringList list;
    for (const char* text : texts)
        list << QString::fromUtf8(text);
    return list;
}

// tab must be 0 to 4, as nothing here checks it and the settlement page has no layout. The layouts
// are built once, at the first call, and the returned reference stays valid.
const TabLayout& tabLayout(int tab)
{
    // Lends its titles and widths to both change tabs, so it has no caption of its own; it must
    // stand before layouts, which copies from it.
    static const TabLayout changes{nullptr,
                                   utf8Titles({"工地名称", "合同编号", "序号", "变更性质", "变更内容", "数量", "单位", "单价", "金额",
                                               "备注", "经办人", "登记日期", "审核状态", "审核人", "审核日期"}),
                                   {2000, 1800, 500, 2000, 900, 1500, 1500, 2000, 2000, 1800, 1500, 1800, 1800, 1500, 1800}};
    static const TabLayout layouts[5] = {
        {"索赔明细",
         utf8Titles({"序号", "索赔项目名称", "计量单位", "成本单价", "索赔数量", "索赔金额", "经办人", "登记日期", "备注", "工地名称",
                     "审核状态", "审核人", "审核日期"}),
         {1000, 1800, 1900, 1500, 1500, 1500, 3500, 2500, 2000, 2000, 1500, 1500, 1500}},
        {"变更增项明细", changes.titles, changes.widths},
        {"变更减项明细", changes.titles, changes.widths},
        {"奖励明细",
         utf8Titles({"工地名称", "合同编号", "序号", "金额", "奖励原因", "备注", "经办人", "登记日期", "审核状态", "审核人", "审核日期",
                     "审核意见"}),
         {2000, 1800, 500, 2000, 900, 1500, 1500, 2000, 2000, 1800, 1500, 1800}},
        {"付款明细",
         utf8Titles({"序号", "工地名称", "合同编号", "序号", "分包商", "付款类别", "支取金额", "大写", "付款方式", "银行", "银行帐号",
                     "票据编号", "备注", "经办人", "登记日期", "审核状态", "审核人", "审核日期", "审核意见"}),
         {500, 1800, 1900, 1500, 1500, 1500, 2000, 2500, 2000, 2000, 1100, 1900, 1500, 1500, 1500, 2000, 2500, 2000, 2000}},
    };
    return layouts[tab];
}

constexpr int kClearedTab = 2;
constexpr int kSettlementTab = 5;

QLineEdit* readOnlyBox(const QString& objectName)
{
    QLineEdit* box = common::makeTextBox(objectName);
    box->setReadOnly(true);
    return box;
}

// Writes no more cells than the row and the grid both have. A cell missing from a row is not
// touched, so callers empty the grid first, or old text would stay. The grid owns the new items
// and deletes them with their rows.
void fillGrid(QTableWidget* grid, const std::vector<QStringList>& rows)
{
    grid->setRowCount(int(rows.size()));
    for (int r = 0; r < int(rows.size()); ++r)
        for (int c = 0; c < rows.at(size_t(r)).size() && c < grid->columnCount(); ++c)
            grid->setItem(r, c, new QTableWidgetItem(rows.at(size_t(r)).at(c)));
}

} // namespace

ContractOverviewWindow::ContractOverviewWindow(platform::Db& db, platform::Prompter& prompter,
                                               const common::Session& session, ContractOverviewLinks links,
                                               QString dataRoot, QWidget* parent, common::PrinterProbe printerProbe)
    : QDialog(parent)
    , db_(db)
    , prompter_(prompter)
    , session_(session)
    , links_(std::move(links))
    , dataRoot_(std::move(dataRoot))
    , printerProbe_(std::move(printerProbe))
    , store_(std::make_unique<ContractOverviewStore>(db, session))
{
    setObjectName(names::window::kContractQuery);
    setWindowTitle(QStringLiteral("合同综合查询"));
    // The widgets must exist before the calls below touch them: ClearContractView empties boxes,
    // grids and tabs, and showList fills the list grid.
    build();
    resize(1100, 720);
    common::keepCentredOnScreen(*this);
    ClearContractView();
    showList(common::readOr([&] { return store_->defaultList(); }, std::vector<QStringList>{}));
    common::installEnterWalk(this);
}

// Defaulted here, where ContractOverviewStore is a complete type, which the unique_ptr needs in
// order to delete it.
ContractOverviewWindow::~ContractOverviewWindow() = default;

void ContractOverviewWindow::build()
{
    toolbar1_ = common::makeToolbar(QStringLiteral("Toolbar1"), {QStringLiteral("重置"), QStringLiteral("退出")},
                                    [this](const QString& caption) { command(caption); });
    status_ = new QLabel;
    status_->setObjectName(QStringLiteral("Cd"));
    auto* top = new QHBoxLayout;
    top->addWidget(toolbar1_);
    top->addWidget(status_, 1);
    auto* right = new QVBoxLayout;
    right->addWidget(buildView(), 1);
    right->addWidget(buildTabs(), 1);
    auto* body = new QHBoxLayout;
    body->addWidget(buildFilter());
    body->addLayout(right, 1);
    auto* layout = new QVBoxLayout(this);
    layout->addLayout(top);
    layout->addLayout(body, 1);
}

QWidget* ContractOverviewWindow::buildFilter()
{
    auto* panel = new QWidget;
    panel->setMaximumWidth(3375 / 15 + 40);
    auto* layout = new QVBoxLayout(panel);
    layout->setContentsMargins(0, 0, 0, 0);
    auto* boxes = new QGridLayout;
    const char* const captions[] = {"工程项目名称", "工地名称", "合同乙方"};
    for (int i = 0; i < 3; ++i) {
        filters_[i] = common::makeTextBox(QStringLiteral("Txtfind%1").arg(i));
        auto* button = common::makeButton(QStringLiteral("CmdLoad%1").arg(i), QStringLiteral("…"));
        button->setMaximumWidth(28);
        connect(button, &QPushButton::clicked, this, [this, i] { pick(i); });
        boxes->addWidget(new QLabel(QString::fromUtf8(captions[i])), i, 0);
        boxes->addWidget(filters_[i], i, 1);
        boxes->addWidget(button, i, 2);
    }
    layout->addLayout(boxes);
    auto* frame = new QGroupBox(QStringLiteral("合同类型"));
    frame->setObjectName(QStringLiteral("Frm0"));
    auto* typeRow = new QHBoxLayout(frame);
    auto* group = new QButtonGroup(this);
    // None is chosen at opening and after a click on a contract.
    group->setExclusive(false);
    const QString types[] = {kMainContract, kSubcontract, QStringLiteral("所有合同")};
    for (int i = 0; i < 3; ++i) {
        types_[i] = new QRadioButton(types[i]);
        types_[i]->setObjectName(QStringLiteral("Opt%1").arg(i));
        group->addButton(types_[i], i);
        typeRow->addWidget(types_[i]);
    }
    // With the group not exclusive, a second click on a chosen option would switch it off, so this
    // sets the clicked one on and the others off. setChecked sends no click, so the handler does
    // not call itself.
    connect(group, &QButtonGroup::idClicked, this, [this](int chosen) {
        for (int i = 0; i < 3; ++i)
            types_[i]->setChecked(i == chosen);
    });
    layout->addWidget(frame);
    auto* run = common::makeButton(QStringLiteral("VsNetBut10"), QStringLiteral("查询"));
    connect(run, &QPushButton::clicked, this, &ContractOverviewWindow::runFilter);
    layout->addWidget(run);
    layout->addWidget(new QLabel(QStringLiteral("合同列表：")));
    list_ = common::makeListGrid(QStringLiteral("MSF0"),
                                 utf8Titles({"序号", "编号", "合同类型", "工地名称", "甲方编号", "乙方编号", "工程概述", "施工地址",
                                             "开始日期", "结束日期", "签订日期", "备注", "质保金", "付款限额", "审核状态", "审核意见",
                                             "审核日期", "审核人", "结算标志", "制单人"}),
                                 {400, 1300, 1000, 1500});
    common::attachGridBehaviour(list_, common::GridBehaviours(common::GridBehaviour::WheelByRow));
    connect(list_, &QTableWidget::cellClicked, this, [this](int row, int) { showContract(row); });
    layout->addWidget(list_, 1);
    return panel;
}

QWidget* ContractOverviewWindow::buildView()
{
    auto* view = new QWidget;
    auto* grid = new QGridLayout(view);
    grid->setContentsMargins(0, 0, 0, 0);
    auto* title = new QLabel(QStringLiteral("<b>工程合同</b>"));
    title->setAlignment(Qt::AlignCenter);
    grid->addWidget(title, 0, 0, 1, 8);
    auto* review = new QGroupBox;
    review->setObjectName(QStringLiteral("FrmSh"));
    auto* reviewRow = new QHBoxLayout(review);
    // Boxes 0 to 24 go four to a row, each label left of its box: box 21 lands in row 1 + 21 / 4 =
    // 6, columns 2 and 3. From 25 on they go into the review frame.
    for (int i = 0; i < 29; ++i) {
        fields_[i] = readOnlyBox(QStringLiteral("Txt%1").arg(i));
        auto* label = new QLabel(QString::fromUtf8(kViewLabels[i]));
        if (i >= 25) {
            reviewRow->addWidget(label);
            reviewRow->addWidget(fields_[i]);
            continue;
        }
        const int place = i;
        grid->addWidget(label, 1 + place / 4, (place % 4) * 2);
        grid->addWidget(fields_[i], 1 + place / 4, (place % 4) * 2 + 1);
    }
    grid->addWidget(new QLabel(QStringLiteral("%（占合同价款的百分比）")), 9, 0, 1, 2);
    auto* settledFrame = new QGroupBox(QStringLiteral("结算状态"));
    settledFrame->setObjectName(QStringLiteral("FrmJSzt"));
    auto* settledRow = new QHBoxLayout(settledFrame);
    const QString states[] = {QStringLiteral("已结算"), QStringLiteral("未结算")};
    for (int i = 0; i < 2; ++i) {
        settledOptions_[i] = new QRadioButton(states[i]);
        settledOptions_[i]->setObjectName(QStringLiteral("OptJSzt%1").arg(i));
        // Radio buttons under one parent exclude each other by default, and a checked one then
        // cannot be unchecked by code. Both must be able to be off, after clearing or when the
        // flag is empty.
        settledOptions_[i]->setAutoExclusive(false);
        // The state of the contract shown, not a choice of the user.
        settledOptions_[i]->setAttribute(Qt::WA_TransparentForMouseEvents);
        settledOptions_[i]->setFocusPolicy(Qt::NoFocus);
        settledRow->addWidget(settledOptions_[i]);
    }
    auto* printLines = common::makeButton(QStringLiteral("cmdhtmx"), QStringLiteral("打印合同明细"));
    connect(printLines, &QPushButton::clicked, this, &ContractOverviewWindow::printLines);
    findFile_ = common::makeButton(QStringLiteral("CmdFindFile"), QStringLiteral("查看合同文本"));
    connect(findFile_, &QPushButton::clicked, this, &ContractOverviewWindow::openContractText);
    auto* actions = new QHBoxLayout;
    actions->addWidget(settledFrame);
    actions->addWidget(review, 1);
    actions->addWidget(printLines);
    actions->addWidget(findFile_);
    grid->addLayout(actions, 10, 0, 1, 8);
    grid->addWidget(new QLabel(QStringLiteral("合同明细：")), 11, 0, 1, 8);
    lines_ = common::makeListGrid(QStringLiteral("MSH"),
                                  utf8Titles({"序号", "合同分项(子项)名称", "工作量", "单价", "单位", "合同金额(元)", "实际工作量",
                                              "实际单价", "实际金额", "备注"}),
                                  {500, 2500, 1200, 1200, 1000, 1600, 1200, 1200, 1600, 1200});
    grid->addWidget(lines_, 12, 0, 1, 8);
    grid->setRowStretch(12, 1);
    return view;
}

QWidget* ContractOverviewWindow::buildTabs()
{
    tabs_ = new QTabWidget;
    tabs_->setObjectName(QStringLiteral("SSTab1"));
    for (int tab = 0; tab < 5; ++tab) {
        const TabLayout& layout = tabLayout(tab);
        tabGrids_[tab] = common::makeListGrid(QStringLiteral("MSF%1").arg(tab + 1), layout.titles, layout.widths);
        common::attachGridBehaviour(tabGrids_[tab], common::GridBehaviours(common::GridBehaviour::WheelByRow));
        auto* page = new QWidget;
        auto* column = new QVBoxLayout(page);
        column->addWidget(tabGrids_[tab], 1);
        auto* print = common::makeButton(QStringLiteral("CmdJS%1").arg(tab + 1), QStringLiteral("打印查看明细"));
        // The buttons pass 1 to 5 while the tabs count from 0, so the payments at place 4 print as
        // 5.
        connect(print, &QPushButton::clicked, this, [this, tab] { printTab(tab + 1); });
        column->addWidget(print, 0, Qt::AlignRight);
        tabs_->addTab(page, QString::fromUtf8(layout.caption));
    }
    auto* settlement = new QWidget;
    auto* grid = new QGridLayout(settlement);
    for (int i = 0; i < 20; ++i) {
        settlement_[i] = readOnlyBox(QStringLiteral("TxtJS%1").arg(i));
        grid->addWidget(new QLabel(QString::fromUtf8(kSettlementLabels[i])), i / 4, (i % 4) * 2);
        grid->addWidget(settlement_[i], i / 4, (i % 4) * 2 + 1);
    }
    grid->addWidget(new QLabel(QStringLiteral("审核只显示一级审核信息")), 5, 0, 1, 8);
    tabs_->addTab(settlement, QStringLiteral("合同结算明细"));
    // Connected after the pages are added, because adding the first one makes it current and would
    // already call loadTab.
    connect(tabs_, &QTabWidget::currentChanged, this, &ContractOverviewWindow::loadTab);
    return tabs_;
}

void ContractOverviewWindow::command(const QString& caption)
{
    if (caption == QStringLiteral("退出")) {
        QDialog::reject();
        return;
    }
    // 重置: the filter emptied, the view cleared, the list as at opening.
    for (QLineEdit* box : filters_)
        box->clear();
    ClearContractView();
    showList(common::readOr([&] { return store_->defaultList(); }, std::vector<QStringList>{}));
}

void ContractOverviewWindow::pick(int box)
{
    // The order follows the filter boxes: 0 project, 1 site, 2 party. Pointers keep the links from
    // being copied, and an unset link is answered with a message, as calling an empty
    // std::function would throw.
    const std::function<std::optional<QString>(QWidget&)>* pickers[] = {&links_.pickProject, &links_.pickSite,
                                                                        &links_.pickParty};
    const auto& picker = *pickers[box];
    if (!picker) {
        prompter_.tell(common::kNotAvailable);
        return;
    }
    // A list closed without a choice empties the box.
    filters_[box]->setText(picker(*this).value_or(QString()));
}

void ContractOverviewWindow::runFilter()
{
    ContractOverviewFilter filter;
    // The loop stops before option 2, 所有合同, so that option and no option at all both leave the
    // type empty, which sets no condition. The button's text is itself the value looked for in
    // 合同名称.
    for (int i = 0; i < 2; ++i)
        if (types_[i]->isChecked())
            filter.type = types_[i]->text();
    filter.project = filters_[0]->text();
    filter.site = filters_[1]->text();
    filter.partyB = filters_[2]->text();
    list_->setRowCount(0);
    showList(common::readOr([&] { return store_->filteredList(filter); }, std::vector<QStringList>{}));
}

void ContractOverviewWindow::showList(const std::vector<QStringList>& rows)
{
    std::vector<QStringList> numbered;
    // numbered still lacks the new row when the number is made, so the first gets 1. The number
    // takes column 0, and field n of the store's row stands in column n + 1.
    for (const QStringList& row : rows)
        numbered.push_back(QStringList{QString::number(numbered.size() + 1)} + row);
    list_->setRowCount(0);
    fillGrid(list_, numbered);
}

QString ContractOverviewWindow::contractNumber() const
{
    return platform::trimmedText(fields_[0]->text());
}

// Every box, grid and tab of the shown contract emptied; the type options
// cleared; the change-reduction tab chosen, as a new contract starts.
void ContractOverviewWindow::ClearContractView()
{
    for (QLineEdit* box : fields_)
        box->clear();
    for (QLineEdit* box : settlement_)
        box->clear();
    for (QRadioButton* option : settledOptions_)
        option->setChecked(false);
    for (QRadioButton* option : types_)
        option->setChecked(false);
    common::enableActions(toolbar1_, {1, 2}, {});
    lines_->setRowCount(0);
    for (QTableWidget* grid : tabGrids_)
        grid->setRowCount(0);
    // showContract loads the tab itself after filling the boxes; without the blocker, a change of
    // index would call loadTab from here.
    const QSignalBlocker quiet(tabs_);
    tabs_->setCurrentIndex(kClearedTab);
}

void ContractOverviewWindow::showContract(int row)
{
    ClearContractView();
    if (row < 0 || row >= list_->rowCount())
        return;
    const auto cell = [&](int column) {
        const QTableWidgetItem* item = list_->item(row, column);
        return item ? item->text() : QString();
    };
    fields_[0]->setText(cell(1));
    fields_[2]->setText(cell(2));
    fields_[1]->setText(cell(3));
    // Both parties share one attempt: if the first read throws, the second is skipped. The result
    // is only looked at after the list's own fields are shown, which need no database.
    const bool read = common::tryDb([&] {
        ShowContractParty(3, cell(4));
        ShowContractParty(9, cell(5));
    });
    // The + 1 steps over 序号: 质保金 is field 11, stands in column 12 and goes to box 17.
    for (const auto& [field, box] : kListToView)
        fields_[box]->setText(cell(field + 1));
    const QString flag = platform::trimmedText(cell(18));
    // "False" means settled and "True" open, as the store writes them; any other text leaves both
    // options off.
    settledOptions_[0]->setChecked(flag == QStringLiteral("False"));
    settledOptions_[1]->setChecked(flag == QStringLiteral("True"));
    if (!read)
        return;
    const bool linesRead = common::tryDb([&] {
        const ContractOverviewLines lines = store_->lines(contractNumber());
        fillGrid(lines_, lines.rows);
        fields_[21]->setText(common::plainNumber(lines.total));
    });
    // The summary copies the total from box 21, so it is loaded only once the lines were read, and
    // only for a contract marked settled.
    if (linesRead && settledOptions_[0]->isChecked())
        LoadSettlementSummary();
    // Needed because the clearing changed the tab silently; it loads the tab now current, also
    // when the lines could not be read.
    loadTab(tabs_->currentIndex());
}

// The six boxes follow the columns of party(): the phone is field 3, so box 6 for party A and box
// 12 for party B. An unknown party empties them. A database error passes to the caller's tryDb.
void ContractOverviewWindow::ShowContractParty(int firstBox, const QString& partyNumber)
{
    const std::optional<QStringList> party = store_->party(partyNumber);
    for (int i = 0; i < 6; ++i)
        fields_[firstBox + i]->setText(party ? party->value(i) : QString());
}

// The result tells whether the database could be read, not whether a settlement exists: without
// one the boxes stay empty and the attempt still counts as done.
bool ContractOverviewWindow::LoadSettlementSummary()
{
    return common::tryDb([&] {
        const std::optional<QStringList> fields = store_->settlement(contractNumber());
        if (!fields)
            return;
        // Box 0 shows the lines' total, not a field of the settlement, so box i takes field i - 1:
        // box 7, for example, takes field 6, 质保金.
        settlement_[0]->setText(fields_[21]->text());
        for (int i = 1; i < 20; ++i)
            settlement_[i]->setText(fields->value(i - 1));
    });
}

// A tab reads its grid afresh each time it is chosen; without a contract
// it shows its titles only.
void ContractOverviewWindow::loadTab(int tab)
{
    // The index can be -1 when no tab is current, and the settlement page is filled by
    // showContract, not here.
    if (tab < 0 || tab >= kSettlementTab)
        return;
    QTableWidget* grid = tabGrids_[tab];
    grid->setRowCount(0);
    const QString number = contractNumber();
    if (number.isEmpty())
        return;
    // The rows are read before fillGrid starts, so a failed read leaves the grid empty rather than
    // half filled.
    common::tryDb([&] { fillGrid(grid, store_->tabRows(ContractTab(tab), number)); });
}

void ContractOverviewWindow::printLines()
{
    const QString number = contractNumber();
    if (number.isEmpty()) {
        prompter_.tell(kChooseToPrint, platform::MessageIcon::None);
        return;
    }
    QString table;
    // An empty name means the store found the contract outside the user's projects or the right
    // missing; it is reported like a failed read, and no report starts.
    if (!common::tryDb([&] { table = store_->fillLinesTable(number); }) || table.isEmpty()) {
        common::tellReadFailure(prompter_, db_, common::kPrintDataError);
        return;
    }
    common::PrintRequest request;
    request.workTable = table;
    request.reportFile = common::reportFileFor(ContractOverviewStore::kLinesReport, common::PaperChoice::StandardA4);
    request.output = printOutput_;
    common::PrintDocumentReport(db_, prompter_, request, printerProbe_, this);
}

void ContractOverviewWindow::printTab(int tab)
{
    // The number is tested before the link, so without a contract the user is asked to choose one
    // even where printing is not available.
    const QString number = contractNumber();
    if (number.isEmpty()) {
        prompter_.tell(kChooseToPrint, platform::MessageIcon::None);
        return;
    }
    if (!links_.printTab) {
        prompter_.tell(common::kNotAvailable);
        return;
    }
    links_.printTab(*this, tab, number, printOutput_);
}

// The button rests while a transfer runs; the strip follows it.
void ContractOverviewWindow::openContractText()
{
    const QString number = contractNumber();
    if (number.isEmpty()) {
        prompter_.tell(kChooseForText, platform::MessageIcon::None);
        return;
    }
    ContractText text(db_, prompter_, session_, dataRoot_);
    // The status target is set before openFetched so that it is in place for the whole transfer;
    // text itself lives only until this method returns.
    text.setStatus(admin::statusOn(status_));
    findFile_->setEnabled(false);
    text.openFetched(number);
    findFile_->setEnabled(true);
}

} // namespace contracts
