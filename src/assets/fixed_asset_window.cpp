#include "assets/fixed_asset_window.h"

#include "assets/depreciation.h"
#include "common/fund_ledger.h"
#include "common/names.h"
#include "common/number_format.h"
#include "common/read_or.h"
#include "platform/prompter.h"
#include "ui/enter_walk.h"
#include "ui/entry_layout.h"
#include "ui/grid_helper.h"
#include "ui/payment_fields.h"
#include "ui/widgets.h"
#include "ui/window_registry.h"

#include <QComboBox>
#include <QDateEdit>
#include <QFormLayout>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTabWidget>
#include <QTableWidget>
#include <QToolBar>
#include <QTreeWidget>
#include <QVBoxLayout>

namespace assets {

namespace AF = asset_field;

namespace {

const QStringList kTools{"添加", "修改", "删除", "保存", "查询", "打印", "刷新"};
// Toolbar states by position 1..7 (添加 ... 刷新).
const QList<int> kAll{1, 2, 3, 4, 5, 6, 7};
const QList<int> kIdleOn{1, 5, 7};
const QList<int> kIdleOff{2, 3, 4, 6};
const QList<int> kNewOn{4, 5, 7};
const QList<int> kNewOff{1, 2, 3, 6};

const QStringList kPurchaseHeaders{"编号", "购置日期", "票据号码", "资产名称", "规格型号", "供应商名称",
                                   "单位", "数量", "单价",     "金额",     "付款标志", "付款方式",
                                   "已提折旧", "备注", "状态", "银行", "银行帐号", "工地名称"};
const QList<int> kPurchaseWidths{1200, 1500, 1600, 1500, 1500, 2000, 2000, 800, 2000,
                                 1000, 2000, 1000, 1000, 2000, 1000, 2000, 2000, 2000};
const QStringList kAssetHeaders{"编号", "资产名称", "规格型号", "购置日期", "票据号码", "供应商名称",
                                "单位", "数量",     "单价",     "金额",     "付款标志", "付款方式",
                                "已提折旧", "备注", "状态", "银行", "银行帐号", "工地名称"};
const QList<int> kAssetWidths{1200, 2000, 2000, 2000, 2000, 2000, 2000, 800, 2000,
                              1000, 2000, 1000, 1000, 2000, 1000, 2000, 2000, 2000};
const QStringList kStayHeaders{"编号", "工地名称", "固定资产编号", "资产名称", "规格型号", "单位",
                               "数量", "日折旧额", "进场日期",   "出场日期", "折旧额",   "备注"};
const QList<int> kStayWidths{1500, 2000, 1000, 1600, 1800, 800, 1000, 1200, 2000, 2000, 2000, 2000};
const QStringList kFigureHeaders{"序号", "资产编号", "购置日期", "资产名称", "规格型号", "单位", "数量", "采购金额",
                                 "累计折旧额"};
const QList<int> kFigureWidths{800, 1400, 1300, 1500, 1300, 800, 800, 1500, 1500};
const QStringList kLineHeaders{"序号", "折旧编号", "工地名称", "资产编号", "资产名称", "进场日期", "出场日期", "数量",
                               "日折旧额", "折旧额"};
const QList<int> kLineWidths{700, 1300, 1300, 1100, 1200, 1200, 1200, 800, 900, 1500};
const QStringList kAssetNames{"塔吊", "搅拌机", "水泵", "振动泵", "卷扬机", "井子架", "沙浆机", "压土机",
                              "挖掘机", "小方车", "粉墙机", "对讲机", "电焊机", "电钻", "切割机", "大夯机",
                              "水平仪", "经纬仪", "电脑", "打印机", "复印机", "空调", "铁床"};

// A row of a list: its cells, and the key it opens by in column 0's data.
void appendRow(QTableWidget* grid, const QStringList& cells, const QString& key = {}, bool red = false)
{
    const int row = grid->rowCount();
    grid->insertRow(row);
    for (int c = 0; c < cells.size(); ++c) {
        auto* item = new QTableWidgetItem(cells[c]);
        item->setTextAlignment(Qt::AlignCenter);
        grid->setItem(row, c, item);
    }
    if (!key.isNull() && grid->item(row, 0))
        grid->item(row, 0)->setData(Qt::UserRole, key);
    if (red)
        common::HighlightGridRow(row, grid);
}

void emptyGrid(QTableWidget* grid)
{
    grid->clearContents();
    grid->setRowCount(0);
}

QString keyOf(const QTableWidget* grid, int row)
{
    const QTableWidgetItem* item = grid->item(row, 0);
    return item ? item->data(Qt::UserRole).toString() : QString();
}

QString cellText(const QTableWidget* grid, int row, int column)
{
    const QTableWidgetItem* item = grid->item(row, column);
    return item ? item->text().trimmed() : QString();
}

QComboBox* editableCombo(const QString& name, const QStringList& items = {})
{
    auto* combo = new QComboBox;
    combo->setObjectName(name);
    combo->setEditable(true);
    combo->setInsertPolicy(QComboBox::NoInsert);
    combo->addItems(items);
    combo->setCurrentIndex(-1);
    combo->setEditText(QString());
    return combo;
}

void setComboText(QComboBox* combo, const QString& text)
{
    if (combo->isEditable())
        combo->setEditText(text);
    else {
        combo->clear();
        if (!text.isEmpty())
            combo->addItem(text);
    }
}

QString comboText(const QComboBox* combo)
{
    return combo->currentText().trimmed();
}

QString dateText(const QDate& date)
{
    return date.isValid() ? date.toString(Qt::ISODate) : QString();
}

} // namespace

FixedAssetWindow::FixedAssetWindow(platform::Db& db, platform::Prompter& prompter, const common::Session& session,
                                   AssetLinks links, QWidget* parent)
    : QDialog(parent)
    , db_(db)
    , prompter_(prompter)
    , session_(session)
    , links_(std::move(links))
    , store_(db, session)
    , statistics_(db, session)
{
    setObjectName(names::window::kFixedAssets);
    setWindowTitle(QStringLiteral("固定资产管理"));
    buildFrame();
    common::installEnterWalk(this);
    setUp();
    resize(1280, 820);
    common::keepCentredOnScreen(*this);
}

void FixedAssetWindow::applyProfile(const app::WindowProfile& profile)
{
    if (!profile.caption.isEmpty())
        setWindowTitle(profile.caption);
    for (int page = 0; page < tabs_->count(); ++page)
        tabs_->setTabEnabled(page, profile.visiblePages.isEmpty() || profile.visiblePages.contains(page));
    int page = profile.selectedPage < 0 ? PurchasePage : profile.selectedPage;
    if (!tabs_->isTabEnabled(page))
        for (page = 0; page < tabs_->count() && !tabs_->isTabEnabled(page); ++page) {
        }
    if (page < tabs_->count())
        tabs_->setCurrentIndex(page);
}

void FixedAssetWindow::buildFrame()
{
    // 查询 brings the statistics page, where the window's query is; 退出 closes.
    auto* top = common::makeToolbar(QStringLiteral("Toolbar1"), {QStringLiteral("查询"), QStringLiteral("退出")},
                                    [this](const QString& caption) {
                                        if (caption != QStringLiteral("查询"))
                                            reject();
                                        else if (tabs_->isTabEnabled(StatisticsPage))
                                            tabs_->setCurrentIndex(StatisticsPage);
                                    });
    tree_ = new QTreeWidget;
    tree_->setObjectName(QStringLiteral("Tree"));
    tree_->setHeaderHidden(true);
    auto* root = new QTreeWidgetItem(tree_, {QStringLiteral("固定资产管理")});
    root->setData(0, Qt::UserRole, QStringLiteral("bh"));
    const char* children[][2] = {{"bh01", "固定资产登记"}, {"bh02", "固定资产折旧"}, {"bh03", "固定资产统计"}};
    for (const auto& child : children) {
        auto* item = new QTreeWidgetItem(root, {QString::fromUtf8(child[1])});
        item->setData(0, Qt::UserRole, QString::fromLatin1(child[0]));
    }
    root->setExpanded(true);
    connect(tree_, &QTreeWidget::itemClicked, this, [this](QTreeWidgetItem* item) { nodeClicked(item); });
    assetList_ = common::makeListGrid(QStringLiteral("MSF"), kAssetHeaders, kAssetWidths);
    common::attachGridBehaviour(assetList_, common::GridBehaviours(common::GridBehaviour::SortOnHeaderClick)
                                                | common::GridBehaviour::WheelByRow);
    connect(assetList_, &QTableWidget::cellClicked, this, [this](int row, int) { assetListClicked(row); });

    auto* left = new QVBoxLayout;
    left->addWidget(new QLabel(QStringLiteral("功能选择区")));
    left->addWidget(tree_, 1);
    left->addWidget(new QLabel(QStringLiteral("固定资产列表：")));
    left->addWidget(assetList_, 2);

    tabs_ = new QTabWidget;
    tabs_->setObjectName(QStringLiteral("SSTab1"));
    tabs_->addTab(buildPurchasePage(), QStringLiteral("固定资产登记管理"));
    tabs_->addTab(buildStayPage(), QStringLiteral("固定资产折旧管理"));
    tabs_->addTab(buildStatisticsPage(), QStringLiteral("固定资产统计"));

    auto* body = new QHBoxLayout;
    body->addLayout(left, 1);
    body->addWidget(tabs_, 3);
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(top);
    layout->addLayout(body, 1);
}

void FixedAssetWindow::watch(QWidget* field)
{
    field->installEventFilter(this);
}

QWidget* FixedAssetWindow::buildPurchasePage()
{
    auto* page = new QWidget;
    purchaseBar_ = common::makeToolbar(QStringLiteral("TobarZC"), kTools, [this](const QString& c) { purchaseTool(c); });
    for (int i = 0; i < 7; ++i)
        watch(zc_[i] = common::makeTextBox(QStringLiteral("TxtZC%1").arg(i)));
    zc_[0]->setReadOnly(true);   // the save draws the number
    zcCombo_[0] = editableCombo(QStringLiteral("CmbZC0"));
    zcCombo_[1] = editableCombo(QStringLiteral("CmbZC1"), kAssetNames);
    zcCombo_[2] = editableCombo(QStringLiteral("CmbZC2"), {"台", "辆", "根", "把", "张", "组"});
    zcCombo_[3] = editableCombo(QStringLiteral("CmbZC3"), {kPaid, kUnpaid});
    zcCombo_[4] = editableCombo(QStringLiteral("CmbZC4"), {"现金", "支票", "汇票"});
    zcCombo_[5] = new QComboBox;
    zcCombo_[5]->setObjectName(QStringLiteral("CmbZC5"));
    zcCombo_[5]->setEnabled(false);
    for (QComboBox* combo : zcCombo_)
        watch(combo);
    common::refillOnEntry(zcCombo_[0], [this] {
        return common::readOr([&] { return store_.machinerySuppliers(); }, QStringList());
    });
    connect(zcCombo_[4], qOverload<int>(&QComboBox::activated), this, [this](int) {
        common::enableBankFields(comboText(zcCombo_[4]), {bank_, account_, findBank_});
    });
    purchaseDate_ = common::makeDatePicker(QStringLiteral("DTPZC"));
    purchaseDate_->setDate(db_.serverToday());
    watch(bank_ = common::makeTextBox(QStringLiteral("TxtBank")));
    watch(account_ = common::makeTextBox(QStringLiteral("TxtBankNo")));
    auto* find = common::makeButton(QStringLiteral("CmdFind"), QStringLiteral("..."));
    findBank_ = find;
    connect(find, &QPushButton::clicked, this, [this] {
        if (!links_.pickBankAccount)
            return;
        const auto picked = links_.pickBankAccount(*this);
        bank_->setText(picked ? picked->first : QString());
        account_->setText(picked ? picked->second : QString());
    });
    auto* pickSite = common::makeButton(QStringLiteral("cmdgd0"), QStringLiteral("..."));
    connect(pickSite, &QPushButton::clicked, this, [this] {
        if (links_.pickSite)
            links_.pickSite(*this, names::check_list::kFixedAssetPurchaseSite);
    });

    auto* form = new QFormLayout;
    form->addRow(QStringLiteral("固定资产编号："), zc_[0]);
    form->addRow(QStringLiteral("购置日期："), purchaseDate_);
    form->addRow(QStringLiteral("发票号码："), zc_[1]);
    form->addRow(QStringLiteral("供应商："), zcCombo_[0]);
    form->addRow(QStringLiteral("资产名称："), zcCombo_[1]);
    form->addRow(QStringLiteral("规格："), zc_[2]);
    form->addRow(QStringLiteral("单位："), zcCombo_[2]);
    form->addRow(QStringLiteral("数量："), zc_[3]);
    form->addRow(QStringLiteral("单价："), zc_[4]);
    form->addRow(QStringLiteral("金额："), zc_[5]);
    form->addRow(QStringLiteral("付款标志："), zcCombo_[3]);
    form->addRow(QStringLiteral("付款方式："), zcCombo_[4]);
    auto* bankRow = new QHBoxLayout;
    bankRow->addWidget(bank_);
    bankRow->addWidget(find);
    form->addRow(QStringLiteral("银行："), bankRow);
    form->addRow(QStringLiteral("银行帐号："), account_);
    auto* siteRow = new QHBoxLayout;
    siteRow->addWidget(zcCombo_[5], 1);
    siteRow->addWidget(pickSite);
    siteRow->addWidget(new QLabel(QStringLiteral("如果不是新购置的工地可以不用填写")));
    form->addRow(QStringLiteral("工地名称"), siteRow);
    form->addRow(QStringLiteral("备注："), zc_[6]);

    purchaseList_ = common::makeListGrid(QStringLiteral("MSFZC"), kPurchaseHeaders, kPurchaseWidths);
    common::attachGridBehaviour(purchaseList_, common::GridBehaviours(common::GridBehaviour::SortOnHeaderClick)
                                                   | common::GridBehaviour::WheelByRow);
    connect(purchaseList_, &QTableWidget::cellClicked, this, [this](int row, int) { showPurchase(row); });

    auto* layout = new QVBoxLayout(page);
    layout->addWidget(purchaseBar_);
    layout->addWidget(new QLabel(QStringLiteral("固定资产(机械设备)登记")));
    layout->addLayout(form);
    layout->addWidget(new QLabel(QStringLiteral("固定资产列表：(列表中红色表示该固定资产已经使用不能进行删除操作)")));
    layout->addWidget(purchaseList_, 1);
    return page;
}

QWidget* FixedAssetWindow::buildStayPage()
{
    auto* page = new QWidget;
    stayBar_ = common::makeToolbar(QStringLiteral("TobarZJ"), kTools, [this](const QString& c) { stayTool(c); });
    for (int i = 0; i < 7; ++i)
        watch(zj_[i] = common::makeTextBox(QStringLiteral("TxtZJ%1").arg(i)));
    zj_[0]->setReadOnly(true);
    zjCombo_[0] = new QComboBox;
    zjCombo_[0]->setObjectName(QStringLiteral("CmbZJ0"));
    zjCombo_[0]->setEnabled(false);
    zjCombo_[1] = editableCombo(QStringLiteral("CmbZJ1"));
    zjCombo_[2] = editableCombo(QStringLiteral("CmbZJ2"));
    for (QComboBox* combo : zjCombo_)
        watch(combo);
    common::refillOnEntry(zjCombo_[1], [this] {
        return common::readOr([&] { return store_.assetNumbers(); }, QStringList());
    });
    connect(zjCombo_[1], qOverload<int>(&QComboBox::activated), this, [this](int) { assetChosen(); });
    entryDate_ = common::makeDatePicker(QStringLiteral("DTP1"));
    entryDate_->setDate(db_.serverToday());
    watch(exitDate_ = common::makeTextBox(QStringLiteral("dtptxt")));
    auto* exitPicker = common::makeDatePicker(QStringLiteral("DTP2"), exitDate_);
    connect(exitDate_, &QLineEdit::textChanged, this, [this] { proposeDepreciation(); });
    auto* pickSite = common::makeButton(QStringLiteral("cmdgd1"), QStringLiteral("..."));
    connect(pickSite, &QPushButton::clicked, this, [this] {
        if (links_.pickSite)
            links_.pickSite(*this, names::check_list::kFixedAssetDepreciationSite);
        common::shadeForFocus(zjCombo_[0], false);
    });

    auto* form = new QFormLayout;
    form->addRow(QStringLiteral("编号："), zj_[0]);
    auto* siteRow = new QHBoxLayout;
    siteRow->addWidget(zjCombo_[0], 1);
    siteRow->addWidget(pickSite);
    form->addRow(QStringLiteral("工地名称："), siteRow);
    form->addRow(QStringLiteral("资产编号："), zjCombo_[1]);
    form->addRow(QStringLiteral("资产名称："), zjCombo_[2]);
    form->addRow(QStringLiteral("规格："), zj_[1]);
    form->addRow(QStringLiteral("单位："), zj_[2]);
    form->addRow(QStringLiteral("数量："), zj_[3]);
    form->addRow(QStringLiteral("日折旧额："), zj_[4]);
    form->addRow(QStringLiteral("进场日期："), entryDate_);
    auto* exitRow = new QHBoxLayout;
    exitRow->addWidget(exitDate_, 1);
    exitRow->addWidget(exitPicker);
    form->addRow(QStringLiteral("出场日期："), exitRow);
    form->addRow(QStringLiteral("折旧额："), zj_[5]);
    form->addRow(QStringLiteral("备注："), zj_[6]);

    stayList_ = common::makeListGrid(QStringLiteral("MSFZJ"), kStayHeaders, kStayWidths);
    common::attachGridBehaviour(stayList_, common::GridBehaviours(common::GridBehaviour::SortOnHeaderClick)
                                               | common::GridBehaviour::WheelByRow);
    connect(stayList_, &QTableWidget::cellClicked, this, [this](int row, int) { showStay(row); });

    auto* layout = new QVBoxLayout(page);
    layout->addWidget(stayBar_);
    layout->addWidget(new QLabel(QStringLiteral("固定资产(机械设备)折旧登记")));
    layout->addLayout(form);
    layout->addWidget(new QLabel(QStringLiteral("固定资产折旧列表：")));
    layout->addWidget(stayList_, 1);
    return page;
}

QWidget* FixedAssetWindow::buildStatisticsPage()
{
    auto* page = new QWidget;
    tjCombo_[0] = new QComboBox;
    tjCombo_[0]->setObjectName(QStringLiteral("CmbTj0"));
    tjCombo_[0]->setEnabled(false);
    tjCombo_[1] = editableCombo(QStringLiteral("CmbTj1"));
    tjCombo_[2] = editableCombo(QStringLiteral("CmbTj2"));
    watch(tjCombo_[1]);
    common::refillOnEntry(tjCombo_[1], [this] {
        return common::readOr([&] { return store_.assetNumbers(); }, QStringList());
    });
    watch(tjCombo_[2]);
    watch(tjSpec_ = common::makeTextBox(QStringLiteral("TxtTj")));
    connect(tjCombo_[1], qOverload<int>(&QComboBox::activated), this, [this](int) {
        const QString number = comboText(tjCombo_[1]);
        if (number.isEmpty()) {
            prompter_.tell(kChooseAsset);
            tjCombo_[1]->setFocus();
            return;
        }
        if (const std::optional<FreeUnits> asset = common::readOr([&] {
                return store_.freeUnits(number);
            }, std::optional<FreeUnits>())) {
            tjCombo_[2]->setEditText(asset->name);
            tjSpec_->setText(asset->spec);
        }
    });
    auto* pickSite = common::makeButton(QStringLiteral("cmdgd2"), QStringLiteral("..."));
    connect(pickSite, &QPushButton::clicked, this, [this] {
        if (links_.pickSite)
            links_.pickSite(*this, names::check_list::kFixedAssetStatisticsSite);
    });
    auto* run = common::makeButton(QStringLiteral("CmdTj"), QStringLiteral("统计"));
    connect(run, &QPushButton::clicked, this, [this] { runStatistics(); });
    auto* clear = common::makeButton(QStringLiteral("CmdClear"), QStringLiteral("重置"));
    connect(clear, &QPushButton::clicked, this, [this] { clearStatistics(); });
    auto* print = common::makeButton(QStringLiteral("CmdPrint"), QStringLiteral("打印"));
    connect(print, &QPushButton::clicked, this, [this] { printStatistics(); });

    auto* form = new QFormLayout;
    auto* siteRow = new QHBoxLayout;
    siteRow->addWidget(tjCombo_[0], 1);
    siteRow->addWidget(pickSite);
    form->addRow(QStringLiteral("工地名称\n(或项目名称)："), siteRow);
    form->addRow(QStringLiteral("固定资产编号："), tjCombo_[1]);
    form->addRow(QStringLiteral("固定资产名称："), tjCombo_[2]);
    form->addRow(QStringLiteral("规格型号："), tjSpec_);
    auto* buttons = new QHBoxLayout;
    buttons->addWidget(run);
    buttons->addWidget(clear);
    form->addRow(buttons);
    form->addRow(new QLabel(QStringLiteral("注：在资产折旧管理中未填出场日期的均以当前日期为统计截止日期")));

    assetFigures_ = common::makeListGrid(QStringLiteral("MSFMX1"), kFigureHeaders, kFigureWidths);
    stayLines_ = common::makeListGrid(QStringLiteral("MSFMX2"), kLineHeaders, kLineWidths);
    for (QTableWidget* grid : {assetFigures_, stayLines_})
        common::attachGridBehaviour(grid, common::GridBehaviours(common::GridBehaviour::SortOnHeaderClick)
                                              | common::GridBehaviour::WheelByRow);
    auto* linesHeading = new QHBoxLayout;
    linesHeading->addWidget(new QLabel(QStringLiteral("固定资产折旧明细")));
    linesHeading->addStretch();
    linesHeading->addWidget(print);

    auto* layout = new QVBoxLayout(page);
    layout->addWidget(new QLabel(QStringLiteral("固定资产统计明细")));
    layout->addLayout(form);
    layout->addWidget(new QLabel(QStringLiteral("固定资产明细")));
    layout->addWidget(assetFigures_, 1);
    layout->addLayout(linesHeading);
    layout->addWidget(stayLines_, 1);
    return page;
}

bool FixedAssetWindow::eventFilter(QObject* watched, QEvent* event)
{
    auto* field = qobject_cast<QWidget*>(watched);
    if (field && (event->type() == QEvent::FocusIn || event->type() == QEvent::FocusOut))
        common::shadeForFocus(field, event->type() == QEvent::FocusIn);
    if (field && event->type() == QEvent::FocusIn && common::isUsersFocusMove(*event)) {
        if (watched == zc_[5]) {
            const QString proposal = proposedAmount(zc_[3]->text(), zc_[4]->text());
            if (!proposal.isEmpty())
                zc_[5]->setText(proposal);
        } else if (watched == zcCombo_[4]) {
            common::enableBankFields(comboText(zcCombo_[4]), {bank_, account_, findBank_});
        } else if (watched == zj_[5]) {
            proposeDepreciation();
        }
    }
    // A typed asset number fills the asset's fields as a chosen one does.
    if (watched == zjCombo_[1] && event->type() == QEvent::FocusOut && common::isUsersFocusMove(*event)
        && !comboText(zjCombo_[1]).isEmpty() && comboText(zjCombo_[1]) != chosenAsset_)
        assetChosen();
    if (event->type() == QEvent::KeyPress) {
        const bool numberBox = watched == zc_[3] || watched == zc_[4] || watched == zc_[5] || watched == zj_[3]
                               || watched == zj_[4] || watched == zj_[5];
        if (numberBox && common::isNonNumberKey(*static_cast<QKeyEvent*>(event))) {
            prompter_.tell(kNumbersOnly);
            return true;
        }
    }
    return QDialog::eventFilter(watched, event);
}

// The window as it opens: both lists read, every field and the statistics
// emptied, both toolbars idle.
void FixedAssetWindow::setUp()
{
    purchaseMode_ = 0;
    stayMode_ = 0;
    resetPurchasePage(true);
    resetStayPage(true);
    common::enableActions(purchaseBar_, kIdleOn, kIdleOff);
    common::enableActions(stayBar_, kIdleOn, kIdleOff);
    purchaseDate_->setDate(db_.serverToday());
    entryDate_->setDate(db_.serverToday());
    clearStatistics();
}

void FixedAssetWindow::resetPurchasePage(bool reload)
{
    for (QLineEdit* box : zc_)
        box->clear();
    for (QComboBox* combo : zcCombo_)
        setComboText(combo, QString());
    bank_->clear();
    account_->clear();
    shownPurchaseVersion_.clear();
    if (reload)
        loadPurchases();
}

void FixedAssetWindow::resetStayPage(bool reload)
{
    for (QLineEdit* box : zj_)
        box->clear();
    for (QComboBox* combo : zjCombo_)
        setComboText(combo, QString());
    exitDate_->clear();
    chosenAsset_.clear();
    shownStayVersion_.clear();
    if (reload)
        loadStays();
}

void FixedAssetWindow::loadPurchases()
{
    emptyGrid(purchaseList_);
    emptyGrid(assetList_);
    listedPurchases_.clear();
    const std::vector<ListedPurchase> listed =
        common::readOr([&] { return store_.purchases(); }, std::vector<ListedPurchase>());
    for (const ListedPurchase& l : listed) {
        const Purchase& p = l.purchase;
        const QString booked = common::plainNumber(l.booked);
        const QString state = l.inUse ? QStringLiteral("1") : QStringLiteral("0");
        appendRow(purchaseList_,
                  {p.number, dateText(p.date), p.invoice, p.name, p.spec, p.supplier, p.unit, p.quantity, p.price,
                   p.amount, p.paidFlag, p.way, booked, p.remark, state, p.bank, p.account, p.site},
                  p.number, l.inUse);
        appendRow(assetList_,
                  {p.number, p.name, p.spec, dateText(p.date), p.invoice, p.supplier, p.unit, p.quantity, p.price,
                   p.amount, p.paidFlag, p.way, booked, p.remark, state, p.bank, p.account, p.site},
                  p.number, l.inUse);
        listedPurchases_[p.number] = l;
    }
}

void FixedAssetWindow::loadStays()
{
    emptyGrid(stayList_);
    listedStays_.clear();
    for (const Stay& s : common::readOr([&] { return store_.stays(); }, std::vector<Stay>())) {
        appendRow(stayList_,
                  {s.number, s.site, s.asset, s.name, s.spec, s.unit, s.quantity, s.dailyRate, dateText(s.entry),
                   s.exit, s.depreciation, s.remark},
                  s.number);
        listedStays_[s.number] = s;
    }
}

void FixedAssetWindow::showPurchase(int row)
{
    const auto found = listedPurchases_.find(keyOf(purchaseList_, row));
    if (found == listedPurchases_.end())
        return;
    const Purchase& p = found->second.purchase;
    zc_[0]->setText(p.number);
    purchaseDate_->setDate(p.date);
    zc_[1]->setText(p.invoice);
    zcCombo_[1]->setEditText(p.name);
    zc_[2]->setText(p.spec);
    zcCombo_[0]->setEditText(p.supplier);
    zcCombo_[2]->setEditText(p.unit);
    zc_[3]->setText(p.quantity);
    zc_[4]->setText(p.price);
    zc_[5]->setText(p.amount);
    zcCombo_[3]->setEditText(p.paidFlag);
    zcCombo_[4]->setEditText(p.way);
    zc_[6]->setText(p.remark);
    bank_->setText(p.bank);
    account_->setText(p.account);
    setComboText(zcCombo_[5], p.site);
    shownPurchaseVersion_ = p.version;
    common::enableActions(purchaseBar_, kAll, {});
    // A purchase in use at a site is changed, not deleted.
    common::enableActions(purchaseBar_, {}, found->second.inUse ? QList<int>{3} : QList<int>{});
    purchaseMode_ = 2;
}

void FixedAssetWindow::showStay(int row)
{
    const auto found = listedStays_.find(keyOf(stayList_, row));
    if (found == listedStays_.end())
        return;
    const Stay& s = found->second;
    zj_[0]->setText(s.number);
    setComboText(zjCombo_[0], s.site);
    zjCombo_[1]->setEditText(s.asset);
    chosenAsset_ = s.asset;
    zjCombo_[2]->setEditText(s.name);
    zj_[1]->setText(s.spec);
    zj_[2]->setText(s.unit);
    zj_[3]->setText(s.quantity);
    zj_[4]->setText(s.dailyRate);
    entryDate_->setDate(s.entry);
    exitDate_->setText(s.exit);
    zj_[5]->setText(s.depreciation);
    zj_[6]->setText(s.remark);
    shownStayVersion_ = s.version;
    common::enableActions(stayBar_, kAll, {});
    stayMode_ = 2;
}

Purchase FixedAssetWindow::enteredPurchase() const
{
    Purchase p;
    p.number = purchaseMode_ == 2 ? zc_[0]->text().trimmed() : QString();
    p.version = purchaseMode_ == 2 ? shownPurchaseVersion_ : QString();
    p.date = purchaseDate_->date();
    p.invoice = zc_[1]->text();
    p.supplier = zcCombo_[0]->currentText();
    p.name = zcCombo_[1]->currentText();
    p.spec = zc_[2]->text();
    p.unit = zcCombo_[2]->currentText();
    p.quantity = zc_[3]->text();
    p.price = zc_[4]->text();
    p.amount = zc_[5]->text();
    p.paidFlag = zcCombo_[3]->currentText();
    p.way = zcCombo_[4]->currentText();
    p.bank = bank_->text();
    p.account = account_->text();
    p.site = zcCombo_[5]->currentText();
    p.remark = zc_[6]->text();
    return p;
}

Stay FixedAssetWindow::enteredStay() const
{
    Stay s;
    s.number = stayMode_ == 2 ? zj_[0]->text().trimmed() : QString();
    s.version = stayMode_ == 2 ? shownStayVersion_ : QString();
    s.site = zjCombo_[0]->currentText();
    s.asset = zjCombo_[1]->currentText();
    s.name = zjCombo_[2]->currentText();
    s.spec = zj_[1]->text();
    s.unit = zj_[2]->text();
    s.quantity = zj_[3]->text();
    s.dailyRate = zj_[4]->text();
    s.entry = entryDate_->date();
    s.exit = exitDate_->text();
    s.depreciation = zj_[5]->text();
    s.remark = zj_[6]->text();
    return s;
}

void FixedAssetWindow::focusField(const common::Refusal& refusal)
{
    prompter_.tell(refusal.message);
    const std::map<QString, QWidget*> fields{
        {AF::kDate, purchaseDate_},    {AF::kInvoice, zc_[1]},     {AF::kSupplier, zcCombo_[0]},
        {AF::kName, zcCombo_[1]},      {AF::kSpec, zc_[2]},        {AF::kUnit, zcCombo_[2]},
        {AF::kQuantity, zc_[3]},       {AF::kPrice, zc_[4]},       {AF::kAmount, zc_[5]},
        {AF::kPaidFlag, zcCombo_[3]},  {AF::kWay, zcCombo_[4]},    {AF::kBank, bank_},
        {AF::kAccount, account_},      {AF::kRemark, zc_[6]}};
    const std::map<QString, QWidget*> stayFields{
        {AF::kSite, zjCombo_[0]}, {AF::kAsset, zjCombo_[1]},  {AF::kName, zjCombo_[2]}, {AF::kSpec, zj_[1]},
        {AF::kUnit, zj_[2]},      {AF::kQuantity, zj_[3]},    {AF::kDailyRate, zj_[4]}, {AF::kEntry, entryDate_},
        {AF::kExit, exitDate_},   {AF::kDepreciation, zj_[5]}, {AF::kRemark, zj_[6]}};
    const auto& map = tabs_->currentIndex() == StayPage ? stayFields : fields;
    const auto found = map.find(refusal.field);
    if (found == map.end())
        return;
    if (found->second->isEnabled()) {
        found->second->setFocus();
        return;
    }
    // The site takes no focus: it shows the shade and its picker takes the focus.
    common::shadeForFocus(found->second, true);
    if (found->second == zjCombo_[0])
        if (auto* picker = findChild<QWidget*>(QStringLiteral("cmdgd1")))
            picker->setFocus();
}

void FixedAssetWindow::startPurchase()
{
    purchaseMode_ = 1;
    resetPurchasePage(false);
    purchaseDate_->setDate(db_.serverToday());
    zc_[0]->setText(common::readOr([&] { return store_.previewPurchaseNumber(); }, QString()));
    common::enableActions(purchaseBar_, kNewOn, kNewOff);
    zc_[1]->setFocus();
}

void FixedAssetWindow::purchaseTool(const QString& caption)
{
    if (caption == QStringLiteral("添加")) {
        startPurchase();
    } else if (caption == QStringLiteral("删除")) {
        if (purchaseMode_ != 2 || !prompter_.confirm(kAskDeletePurchase))
            return;
        const common::WriteOutcome outcome = store_.removePurchase(zc_[0]->text(), shownPurchaseVersion_);
        if (!outcome.ok) {
            prompter_.tell(outcome.refusal.message);
            return;
        }
        purchaseMode_ = 0;
        resetPurchasePage(true);
        common::enableActions(purchaseBar_, kIdleOn, kIdleOff);
    } else if (caption == QStringLiteral("保存")) {
        savePurchase();
    } else if (caption == QStringLiteral("打印")) {
        if (purchaseMode_ == 2)
            printVoucher([&] { return store_.fillPurchaseVoucher(zc_[0]->text()); },
                         QStringLiteral("gdzcdj"));
    } else if (caption == QStringLiteral("刷新")) {
        purchaseMode_ = 0;
        resetPurchasePage(true);
        // Nothing is entered: 保存 would save nothing.
        common::enableActions(purchaseBar_, kIdleOn, kIdleOff);
    }
}

void FixedAssetWindow::savePurchase()
{
    if (purchaseMode_ != 1 && purchaseMode_ != 2)
        return;
    const common::SaveOutcome outcome = store_.savePurchase(enteredPurchase());
    if (!outcome.saved()) {
        focusField(outcome.refusal);
        return;
    }
    purchaseMode_ = 0;
    resetPurchasePage(true);
    common::enableActions(purchaseBar_, kIdleOn, kIdleOff);
    if (prompter_.confirm(kAskNext)) {
        startPurchase();
        return;
    }
    if (prompter_.confirm(kAskPurchaseVoucher))
        printVoucher([&] { return store_.fillPurchaseVoucher(outcome.number); },
                     QStringLiteral("gdzcdj"));
}

void FixedAssetWindow::stayTool(const QString& caption)
{
    if (caption == QStringLiteral("添加")) {
        stayMode_ = 1;
        resetStayPage(false);
        entryDate_->setDate(db_.serverToday());
        zj_[0]->setText(common::readOr([&] { return store_.previewStayNumber(); }, QString()));
        common::enableActions(stayBar_, kNewOn, kNewOff);
        if (links_.pickSite)
            links_.pickSite(*this, names::check_list::kFixedAssetDepreciationSite);
        zjCombo_[1]->setFocus();
    } else if (caption == QStringLiteral("删除")) {
        if (stayMode_ != 2 || !prompter_.confirm(kAskDeleteStay))
            return;
        const common::WriteOutcome outcome = store_.removeStay(zj_[0]->text(), shownStayVersion_);
        if (!outcome.ok) {
            prompter_.tell(outcome.refusal.message);
            return;
        }
        setUp();
    } else if (caption == QStringLiteral("保存")) {
        saveStay();
    } else if (caption == QStringLiteral("打印")) {
        if (stayMode_ == 2)
            printVoucher([&] { return store_.fillStayVoucher(zj_[0]->text()); },
                         QStringLiteral("Zjdj"));
    } else if (caption == QStringLiteral("刷新")) {
        stayMode_ = 0;
        resetStayPage(true);
        common::enableActions(stayBar_, kIdleOn, kIdleOff);
    }
}

void FixedAssetWindow::saveStay()
{
    if (stayMode_ != 1 && stayMode_ != 2)
        return;
    const common::SaveOutcome outcome = store_.saveStay(enteredStay());
    if (!outcome.saved()) {
        focusField(outcome.refusal);
        return;
    }
    if (prompter_.confirm(kAskStayVoucher))
        printVoucher([&] { return store_.fillStayVoucher(outcome.number); },
                     QStringLiteral("Zjdj"));
    setUp();
}

void FixedAssetWindow::chooseAsset(const QString& number, double quantityFree)
{
    if (quantityFree <= 1e-9) {
        prompter_.tell(FixedAssetStore::kAllInUse);
        return;
    }
    const std::optional<FreeUnits> asset =
        common::readOr([&] { return store_.freeUnits(number); }, std::optional<FreeUnits>());
    if (!asset)
        return;
    zjCombo_[1]->setEditText(number);
    chosenAsset_ = number;
    zjCombo_[2]->setEditText(asset->name);
    zj_[1]->setText(asset->spec);
    zj_[2]->setText(asset->unit);
    zj_[3]->setText(common::plainNumber(quantityFree));
}

void FixedAssetWindow::assetChosen()
{
    const QString number = comboText(zjCombo_[1]);
    chosenAsset_ = number;
    if (number.isEmpty()) {
        prompter_.tell(kChooseAsset);
        zjCombo_[1]->setFocus();
        return;
    }
    const std::optional<FreeUnits> asset =
        common::readOr([&] { return store_.freeUnits(number); }, std::optional<FreeUnits>());
    if (asset)
        chooseAsset(number, asset->free);
}

void FixedAssetWindow::assetListClicked(int row)
{
    const QString number = keyOf(assetList_, row);
    if (number.isEmpty())
        return;
    if (tabs_->currentIndex() == StatisticsPage) {
        tjCombo_[1]->setEditText(number);
        tjCombo_[2]->setEditText(cellText(assetList_, row, 1));
        tjSpec_->setText(cellText(assetList_, row, 2));
    } else if (tabs_->currentIndex() == StayPage) {
        const std::optional<FreeUnits> asset =
            common::readOr([&] { return store_.freeUnits(number); }, std::optional<FreeUnits>());
        if (asset)
            chooseAsset(number, asset->free);
    }
}

void FixedAssetWindow::proposeDepreciation()
{
    const QDate exit = QDate::fromString(exitDate_->text().trimmed(), Qt::ISODate);
    if (zj_[3]->text().trimmed().isEmpty() || zj_[4]->text().trimmed().isEmpty() || !exit.isValid())
        return;
    zj_[5]->setText(common::plainNumber(closedStayDepreciation(common::leadingNumber(zj_[3]->text()),
                                                               common::leadingNumber(zj_[4]->text()),
                                                               entryDate_->date(), exit)));
}

void FixedAssetWindow::runStatistics()
{
    emptyGrid(assetFigures_);
    emptyGrid(stayLines_);
    const AssetStatistics s = common::readOr([&] {
        return statistics_.statistics(tjCombo_[0]->currentText(), comboText(tjCombo_[1]));
    }, AssetStatistics());
    if (!s.refusal.isEmpty()) {
        prompter_.tell(s.refusal.message);
        return;
    }
    int n = 0;
    for (const AssetFigures& a : s.assets)
        appendRow(assetFigures_,
                  {QString::number(++n), a.number, dateText(a.date), a.name, a.spec, a.unit,
                   common::plainNumber(a.quantity), common::plainNumber(a.amount), common::plainNumber(a.accumulated)});
    if (n)
        appendRow(assetFigures_, {QStringLiteral("合计:"), {}, {}, {}, {}, {}, {}, {}, common::plainNumber(s.assetTotal)});
    shownStays_ = s.stays;
    for (size_t i = 0; i < s.stays.size(); ++i) {
        const StayLine& l = s.stays[i];
        appendRow(stayLines_,
                  {QString::number(i + 1), l.number, l.site, l.asset, l.name, dateText(l.entry), dateText(l.exit),
                   common::plainNumber(l.quantity), common::plainNumber(l.dailyRate), common::plainNumber(l.depreciation)},
                  QString::number(i));
    }
    if (!s.stays.empty())
        appendRow(stayLines_, {QStringLiteral("合计:"), {}, {}, {}, {}, {}, {}, {}, {}, common::plainNumber(s.stayTotal)});
}

void FixedAssetWindow::clearStatistics()
{
    setComboText(tjCombo_[0], QString());
    tjCombo_[1]->setEditText(QString());
    tjCombo_[2]->setEditText(QString());
    tjSpec_->clear();
    emptyGrid(assetFigures_);
    emptyGrid(stayLines_);
    shownStays_.clear();
}

void FixedAssetWindow::printStatistics()
{
    // The rows as the grid shows them now, sorted or not; the totals row carries no key.
    std::vector<StayLine> rows;
    for (int r = 0; r < stayLines_->rowCount(); ++r) {
        bool isLine = false;
        const size_t index = size_t(keyOf(stayLines_, r).toInt(&isLine));
        if (isLine && index < shownStays_.size())
            rows.push_back(shownStays_[index]);
    }
    if (rows.empty()) {
        prompter_.tell(AssetStatisticsStore::kNothingToPrint);
        return;
    }
    QString table;
    if (!common::tryDb([&] { table = statistics_.fillStatisticsTable(rows); }))
        return;
    QDate first;
    for (const StayLine& l : rows)
        if (l.entry.isValid() && (!first.isValid() || l.entry < first))
            first = l.entry;
    common::PrintRequest request;
    request.workTable = table;
    request.reportFile = QStringLiteral("gdzczjmx.rpt");
    request.formulas.insert(QStringLiteral("Tjrq"), common::periodText(first, db_.serverToday()));
    request.output = links_.output;
    common::PrintDocumentReport(db_, prompter_, request, common::systemHasPrinter, this);
}

void FixedAssetWindow::printVoucher(const std::function<QString()>& fill, const QString& base)
{
    QString table;
    try {
        table = fill();
    } catch (const common::Refused& refused) {
        prompter_.tell(refused.text());
        return;
    } catch (const platform::DbError& error) {
        common::logDbFailure(error);
        prompter_.tell(common::kPrintDataError);
        return;
    }
    common::PrintRequest request;
    request.workTable = table;
    request.reportFile = common::reportFileFor(base, common::PaperChoice::DotMatrix241);
    request.output = links_.output;
    if (!common::PrintDocumentReport(db_, prompter_, request, common::systemHasPrinter, this))
        prompter_.tell(common::kPrintFailed);
}

void FixedAssetWindow::nodeClicked(QTreeWidgetItem* item)
{
    const QString key = item ? item->data(0, Qt::UserRole).toString().mid(2) : QString();
    const int page = key == QStringLiteral("01") ? 0 : key == QStringLiteral("02") ? 1 : key == QStringLiteral("03") ? 2 : -1;
    if (page >= 0 && tabs_->isTabEnabled(page))
        tabs_->setCurrentIndex(page);
}

} // namespace assets
