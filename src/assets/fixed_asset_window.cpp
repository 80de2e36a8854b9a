/*
 * Builds the three-tab window for fixed asset purchases, their stays at sites and the statistics,
 * and moves data between the stores and the fields. For purchases and stays, a table of field
 * descriptions ties the boxes to a struct, and a BookPage runs the toolbar through hooks that
 * read, show, save, remove and print. The lists read last are kept by number, so showing a row
 * needs no new database read and a write carries the version that was listed. The purchase read
 * also fills the asset list beside the tabs, whose clicks feed the stay and statistics pages.
 * After a stay is saved or removed the whole window is read again through setUp, which needs all
 * three pages and the asset list to be built first.
 */
#include "assets/fixed_asset_window.h"

#include "assets/depreciation.h"
#include "common/names.h"
#include "common/number_format.h"
#include "common/read_or.h"
#include "common/save_protocol.h"
#include "platform/prompter.h"
#include "ui/book_frame.h"
#include "ui/entry_layout.h"
#include "ui/figure_boxes.h"
#include "ui/grid_helper.h"
#include "ui/payment_fields.h"
#include "ui/widgets.h"
#include "ui/window_registry.h"
#include "platform/db/db.h"

#include <QComboBox>
#include <QDateEdit>
#include <QFormLayout>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTabWidget>
#include <QTableWidget>
#include <QVBoxLayout>

namespace assets {

namespace AF = asset_field;

namespace {

using common::FieldAccess;
using common::FieldKind;

// The order here is the order of the cells purchaseRows puts into its first row list, and of the
// widths below: 18 entries in each. A new column has to go into all three at the same position.
const QStringList kPurchaseHeaders{"编号", "购置日期", "票据号码", "资产名称", "规格型号", "供应商名称",
                                   "单位", "数量", "单价",     "金额",     "付款标志", "付款方式",
                                   "已提折旧", "备注", "状态", "银行", "银行帐号", "工地名称"};
const QList<int> kPurchaseWidths{1200, 1500, 1600, 1500, 1500, 2000, 2000, 800, 2000,
                                 1000, 2000, 1000, 1000, 2000, 1000, 2000, 2000, 2000};
// The same 18 columns as the purchase list in another order. 资产名称 and 规格型号 must stay at positions
// 1 and 2, because assetListClicked reads those cells by index.
const QStringList kAssetHeaders{"编号", "资产名称", "规格型号", "购置日期", "票据号码", "供应商名称",
                                "单位", "数量",     "单价",     "金额",     "付款标志", "付款方式",
                                "已提折旧", "备注", "状态", "银行", "银行帐号", "工地名称"};
const QList<int> kAssetWidths{1200, 2000, 2000, 2000, 2000, 2000, 2000, 800, 2000,
                              1000, 2000, 1000, 1000, 2000, 1000, 2000, 2000, 2000};
// Matches, cell for cell, the rows stayRows builds.
const QStringList kStayHeaders{"编号", "工地名称", "固定资产编号", "资产名称", "规格型号", "单位",
                               "数量", "日折旧额", "进场日期",   "出场日期", "折旧额",   "备注"};
const QList<int> kStayWidths{1500, 2000, 1000, 1600, 1800, 800, 1000, 1200, 2000, 2000, 2000, 2000};
// runStatistics fills these columns by position. Its totals row leaves six cells empty after the
// caption so that the two sums land under 采购金额 (7) and 累计折旧额 (8).
const QStringList kFigureHeaders{"序号", "资产编号", "购置日期", "资产名称", "规格型号", "单位", "数量", "采购金额",
                                 "累计折旧额"};
const QList<int> kFigureWidths{800, 1400, 1300, 1500, 1300, 800, 800, 1500, 1500};
// The totals row for these lines has eight empty cells after its caption, which puts the sum under
// 折旧额 (9). Adding or moving a column means changing that row too.
const QStringList kLineHeaders{"序号", "折旧编号", "工地名称", "资产编号", "资产名称", "进场日期", "出场日期", "数量",
                               "日折旧额", "折旧额"};
const QList<int> kLineWidths{700, 1300, 1300, 1100, 1200, 1200, 1200, 800, 900, 1500};
const QStringList kAssetNames{"塔吊", "搅拌机", "水泵", "振动泵", "卷扬机", "井子架", "沙浆机", "压土机",
                              "挖掘机", "小方车", "粉墙机", "对讲机", "电焊机", "电钻", "切割机", "大夯机",
                              "水平仪", "经纬仪", "电脑", "打印机", "复印机", "空调", "铁床"};
// The ways this page offers: no 网银 here.
const QStringList kPurchaseWays{common::kCashWay, QStringLiteral("支票"), QStringLiteral("汇票")};

// The figures typed on both pages, refused as the store words it.
constexpr common::FigureEntry kFigure = common::FigureEntry::Unsigned;
// Puts the caption into the store's wording, so "数量" gives "数量必须为数字!" and a refusal reads the same
// whether the page or the store raises it. The caption is a UTF-8 literal, hence fromUtf8.
QString notANumber(const char* caption)
{
    return FixedAssetStore::kNotANumber.arg(QString::fromUtf8(caption));
}

// The purchase page's fields, one a row in the entry order.
std::vector<common::HeaderField<Purchase>> purchaseFields()
{
    using P = Purchase;
    // Each entry pairs the description of a box with the struct member it is read into and filled
    // from. The member name is also the key used by text, control and button and by a refusal's
    // field, so a field that is renamed must change in all those places. The row numbers place the
    // fields in the grid, and buildPurchasePage relies on the site being in row 14.
    return {
        {{.objectName = "TxtZC0", .caption = "固定资产编号：", .member = AF::kNumber, .access = FieldAccess::ReadOnly,
          .row = 0}, &P::number},
        {{.objectName = "DTPZC", .caption = "购置日期：", .kind = FieldKind::Day, .member = AF::kDate, .row = 1},
         &P::date},
        {{.objectName = "TxtZC1", .caption = "发票号码：", .member = AF::kInvoice, .row = 2}, &P::invoice},
        {{.objectName = "CmbZC0", .caption = "供应商：", .kind = FieldKind::List, .member = AF::kSupplier, .row = 3},
         &P::supplier},
        {{.objectName = "CmbZC1", .caption = "资产名称：", .kind = FieldKind::List, .member = AF::kName,
          .items = kAssetNames, .row = 4}, &P::name},
        {{.objectName = "TxtZC2", .caption = "规格：", .member = AF::kSpec, .row = 5}, &P::spec},
        {{.objectName = "CmbZC2", .caption = "单位：", .kind = FieldKind::List, .member = AF::kUnit,
          .items = {"台", "辆", "根", "把", "张", "组"}, .row = 6}, &P::unit},
        {{.objectName = "TxtZC3", .caption = "数量：", .member = AF::kQuantity, .row = 7, .figure = kFigure,
          .figureRefusal = notANumber("数量")},
         &P::quantity},
        {{.objectName = "TxtZC4", .caption = "单价：", .member = AF::kPrice, .row = 8, .figure = kFigure,
          .figureRefusal = notANumber("单价")},
         &P::price},
        {{.objectName = "TxtZC5", .caption = "金额：", .member = AF::kAmount, .row = 9, .figure = kFigure,
          .figureRefusal = notANumber("金额"), .money = true},
         &P::amount},
        {{.objectName = "CmbZC3", .caption = "付款标志：", .kind = FieldKind::List, .member = AF::kPaidFlag,
          .items = {kPaid, kUnpaid}, .row = 10}, &P::paidFlag},
        {{.objectName = "CmbZC4", .caption = "付款方式：", .kind = FieldKind::List, .member = AF::kWay,
          .items = kPurchaseWays, .row = 11}, &P::way},
        {{.objectName = "TxtBank", .caption = "银行：", .member = AF::kBank, .button = "CmdFind", .row = 12},
         &P::bank},
        {{.objectName = "TxtBankNo", .caption = "银行帐号：", .member = AF::kAccount, .row = 13}, &P::account},
        {{.objectName = "CmbZC5", .caption = "工地名称", .kind = FieldKind::List, .member = AF::kSite,
          .access = FieldAccess::Picked, .button = "cmdgd0", .row = 14}, &P::site},
        {{.objectName = "TxtZC6", .caption = "备注：", .member = AF::kRemark, .row = 15}, &P::remark},
    };
}

// Built like purchaseFields, for the stay page.
std::vector<common::HeaderField<Stay>> stayFields()
{
    using S = Stay;
    // 进场日期 is a Day field bound to a QDate, while 出场日期 is a Date field bound to text. The text
    // form is what lets an open stay have no exit date and lets the store judge what was typed.
    return {
        {{.objectName = "TxtZJ0", .caption = "编号：", .member = AF::kNumber, .access = FieldAccess::ReadOnly,
          .row = 0}, &S::number},
        {{.objectName = "CmbZJ0", .caption = "工地名称：", .kind = FieldKind::List, .member = AF::kSite,
          .access = FieldAccess::Picked, .button = "cmdgd1", .row = 1}, &S::site},
        {{.objectName = "CmbZJ1", .caption = "资产编号：", .kind = FieldKind::List, .member = AF::kAsset, .row = 2},
         &S::asset},
        {{.objectName = "CmbZJ2", .caption = "资产名称：", .kind = FieldKind::List, .member = AF::kName, .row = 3},
         &S::name},
        {{.objectName = "TxtZJ1", .caption = "规格：", .member = AF::kSpec, .row = 4}, &S::spec},
        {{.objectName = "TxtZJ2", .caption = "单位：", .member = AF::kUnit, .row = 5}, &S::unit},
        {{.objectName = "TxtZJ3", .caption = "数量：", .member = AF::kQuantity, .row = 6, .figure = kFigure,
          .figureRefusal = notANumber("数量")},
         &S::quantity},
        {{.objectName = "TxtZJ4", .caption = "日折旧额：", .member = AF::kDailyRate, .row = 7, .figure = kFigure,
          .figureRefusal = notANumber("日折旧额")},
         &S::dailyRate},
        {{.objectName = "DTP1", .caption = "进场日期：", .kind = FieldKind::Day, .member = AF::kEntry, .row = 8},
         &S::entry},
        {{.objectName = "dtptxt", .caption = "出场日期：", .kind = FieldKind::Date, .member = AF::kExit,
          .pickerName = "DTP2", .row = 9}, &S::exit},
        {{.objectName = "TxtZJ5", .caption = "折旧额：", .member = AF::kDepreciation, .row = 10, .figure = kFigure,
          .figureRefusal = notANumber("折旧额")},
         &S::depreciation},
        {{.objectName = "TxtZJ6", .caption = "备注：", .member = AF::kRemark, .row = 11}, &S::remark},
    };
}

// The entry on screen, under the number and version the page acts on
// (none for a new one: the save draws the number).
template <class Doc>
Doc onScreen(const common::HeaderFields<Doc>& fields, const common::BookEntry& entry)
{
    // The document is read from the boxes first and given its identity afterwards.
    Doc doc;
    fields.read(doc);
    // This must follow read: for a new entry the number box shows a preview, and the empty entry
    // number has to replace it so that the save draws the real one. The version below is the one
    // the page was shown with, which is how the store notices a newer stored row.
    doc.number = entry.number;
    doc.version = entry.version;
    return doc;
}

QString dateText(const QDate& date)
{
    // An invalid date becomes an empty cell. A valid one is written as 2024-03-05, a form that
    // also sorts by date when it is compared as text.
    return date.isValid() ? date.toString(Qt::ISODate) : QString();
}

QString trimmedText(const QComboBox* combo)
{
    // Reads the edit text rather than the selected item, so a typed value counts as much as a
    // chosen one.
    return platform::trimmedText(combo->currentText());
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
    // The order of the addTab calls fixes the tab indexes that PurchasePage, StayPage and
    // StatisticsPage are compared with, here and in assetListClicked.
    tabs_ = new QTabWidget;
    tabs_->addTab(buildPurchasePage(), QStringLiteral("固定资产登记管理"));
    tabs_->addTab(buildStayPage(), QStringLiteral("固定资产折旧管理"));
    tabs_->addTab(buildStatisticsPage(), QStringLiteral("固定资产统计"));
    // 查询 brings the statistics page, where the window's query is.
    common::layOutBookFrame(*this, QStringLiteral("功能选择区"), QStringLiteral("bh"), QStringLiteral("固定资产管理"),
                            {{QStringLiteral("bh01"), QStringLiteral("固定资产登记")},
                             {QStringLiteral("bh02"), QStringLiteral("固定资产折旧")},
                             {QStringLiteral("bh03"), QStringLiteral("固定资产统计")}},
                            tabs_,
                            [this](const QString& code) {
                                // Codes count from 1 and tabs from 0, so code 02 opens tab 1, the
                                // stay page. Text that is not a number converts to 0 and gives -1,
                                // which the range check drops.
                                const int page = code.toInt() - 1;
                                if (page >= PurchasePage && page <= StatisticsPage)
                                    common::showPageIfAvailable(tabs_, page);
                            },
                            StatisticsPage, buildAssetList());
    // Has to come last: it reloads both pages, which also fills the asset list, and clears the
    // statistics widgets, so all of them must exist by now.
    setUp();
    resize(1280, 820);
}

FixedAssetWindow::~FixedAssetWindow() = default;

void FixedAssetWindow::applyProfile(const app::WindowProfile& profile)
{
    // A profile without a caption keeps the title set in the constructor.
    if (!profile.caption.isEmpty())
        setWindowTitle(profile.caption);
    common::applyPages(tabs_, profile);
}

// Builds the list empty and loads nothing itself. Its rows come from purchaseRows, so they are
// renewed whenever the purchase page reloads.
QWidget* FixedAssetWindow::buildAssetList()
{
    assetList_ = common::makeListGrid(QStringLiteral("MSF"), kAssetHeaders, kAssetWidths);
    common::attachGridBehaviour(assetList_, common::GridBehaviours(common::GridBehaviour::SortOnHeaderClick)
                                                | common::GridBehaviour::WheelByRow);
    // The click is handled according to the tab that is open; see assetListClicked.
    connect(assetList_, &QTableWidget::cellClicked, this, [this](int row, int) { assetListClicked(row); });
    auto* panel = new QWidget;
    auto* layout = new QVBoxLayout(panel);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(new QLabel(QStringLiteral("固定资产列表：")));
    layout->addWidget(assetList_, 1);
    return panel;
}

// Opens the site picker supplied through the links, with a code that tells which field is asking.
// Nothing comes back to the caller here, and without a picker the call does nothing.
void FixedAssetWindow::pickSite(int callerCode)
{
    if (links_.pickSite)
        links_.pickSite(*this, callerCode);
}

QWidget* FixedAssetWindow::buildPurchasePage()
{
    // Created before anything else on the page, because the connections and hooks below reach the
    // fields through purchase_ whenever they run.
    purchase_ = std::make_unique<common::HeaderFields<Purchase>>(purchaseFields());
    common::HeaderFields<Purchase>& f = *purchase_;
    // Sends the events of these boxes to eventFilter. The names are the values of the asset_field
    // constants, and a box that needs handling there must be listed here.
    f.watch(this, {"quantity", "price", "amount", "way"});
    // The supplier names are read when the user enters the list, so newly added suppliers turn up
    // without reopening the window. A failed read gives an empty list.
    common::refillOnEntry(f.list(AF::kSupplier), [this] {
        return common::readOr([&] { return store_.machinerySuppliers(); }, QStringList());
    });
    // activated is sent for a choice by the user and not when code changes the selection, so
    // showing a stored purchase does not come through here. eventFilter makes the same call when
    // the user moves into 付款方式.
    connect(f.list(AF::kWay), qOverload<int>(&QComboBox::activated), this, [this](int) {
        common::enableBankFields(purchase_->text(AF::kWay),
                                 {purchase_->control(AF::kBank), purchase_->control(AF::kAccount),
                                  purchase_->button(AF::kBank)});
    });
    // A list closed without a choice empties both fields.
    connect(f.button(AF::kBank), &QPushButton::clicked, this, [this] {
        // Without a picker both fields keep their text; they are emptied when a picker ran and
        // returned nothing.
        if (!links_.pickBankAccount)
            return;
        const auto picked = links_.pickBankAccount(*this);
        purchase_->setText(AF::kBank, picked ? picked->first : QString());
        purchase_->setText(AF::kAccount, picked ? picked->second : QString());
    });
    connect(f.button(AF::kSite), &QPushButton::clicked, this,
            [this] { pickSite(names::check_list::kFixedAssetPurchaseSite); });
    // 金额 follows 数量 × 单价 as they are typed, as in the other documents;
    // a figure typed into 金额 afterwards stays until they change again.
    for (const QString& member : {AF::kQuantity, AF::kPrice})
        connect(f.textBox(member), &QLineEdit::textEdited, this, [this] { proposeAmount(); });
    // Row 14 is the row of the site field in purchaseFields, and the note sits to the right of it.
    // If that field moves, this number has to move too.
    QGridLayout* grid = f.layout();
    grid->addWidget(new QLabel(QStringLiteral("如果不是新购置的工地可以不用填写")), 14, 2);

    common::BookPageHooks hooks;
    hooks.rows = [this] { return purchaseRows(); };
    hooks.clear = [this] { purchase_->clear(); };
    hooks.start = [this] {
        // The date comes from the database server, so a wrong clock on the workstation does not
        // get into a new purchase.
        purchase_->setDate(AF::kDate, db_.serverToday());
        // This number is for display. onScreen replaces it with the empty number of a new entry,
        // and the save draws its own, which may differ if someone else saved in the meantime.
        purchase_->setText(AF::kNumber, common::previewNumberOrTell(prompter_, [&] { return store_.previewPurchaseNumber(); }));
        purchase_->control(AF::kInvoice)->setFocus();
    };
    hooks.show = [this](const QString& key) -> std::optional<common::BookShown> {
        // Looks in the rows of the last list read, not in the database. A number that is no longer
        // among them gives nothing to show.
        const auto found = listedPurchases_.find(key);
        if (found == listedPurchases_.end())
            return std::nullopt;
        purchase_->fill(found->second.purchase);
        // A purchase in use at a site is changed, not deleted.
        return common::BookShown{found->second.purchase.version, !found->second.inUse};
    };
    // The boxes are read at the moment of saving, together with the number and version the page
    // holds for the entry.
    hooks.save = [this](const common::BookEntry& entry) { return store_.savePurchase(onScreen(*purchase_, entry)); };
    hooks.remove = [this](const common::BookEntry& entry) { return store_.removePurchase(entry.number, entry.version); };
    hooks.print = [this](const QString& number) {
        printVoucher([&] { return store_.fillPurchaseVoucher(number); }, QStringLiteral("gdzcdj"));
    };
    hooks.focus = [this](const common::Refusal& refusal) { purchase_->focus(refusal.field); };
    hooks.afterSave = [this](const common::SaveOutcome& saved) { afterPurchaseSaved(saved.number); };
    // The hooks are moved into the page, so every one of them must be set above this point.
    purchasePage_ = new common::BookPage(
        prompter_,
        {.code = QStringLiteral("ZC"), .title = QStringLiteral("固定资产(机械设备)登记"),
         .listCaption = QStringLiteral("固定资产列表：(列表中红色表示该固定资产已经使用不能进行删除操作)"),
         .listHeaders = kPurchaseHeaders, .listWidths = kPurchaseWidths, .askDelete = kAskDeletePurchase,
         .loadOnRowChange = true},
        std::move(hooks), grid);
    return purchasePage_;
}

// Asked while the page still shows the purchase as it was stored, its
// amount to the fen; the page is reset after the answers.
void FixedAssetWindow::afterPurchaseSaved(const QString& number)
{
    // Answering yes here skips the voucher question, so the voucher is offered when the user is
    // not going on to another purchase.
    const bool another = prompter_.confirm(kAskNext);
    if (!another && prompter_.confirm(kAskPurchaseVoucher))
        printVoucher([&] { return store_.fillPurchaseVoucher(number); }, QStringLiteral("gdzcdj"));
    // Reload comes before startEntry because it resets the page; the other way round it would wipe
    // the entry just started.
    purchasePage_->reload();
    if (another)
        purchasePage_->startEntry();
}

// Both lists fill in one pass: the page's list and the asset list under the tree.
std::optional<std::vector<common::BookRow>> FixedAssetWindow::purchaseRows()
{
    // A failed read returns before anything is cleared, so listedPurchases_ and the asset list
    // keep matching what is still on screen.
    const auto read = common::readListOrTell(prompter_, [&] { return store_.purchases(); });
    if (!read)
        return std::nullopt;
    // Cleared only once new rows are in hand, so that purchases deleted since the last read cannot
    // be shown from old data.
    listedPurchases_.clear();
    std::vector<common::BookRow> purchases;
    std::vector<common::BookRow> assets;
    for (const ListedPurchase& l : *read) {
        const Purchase& p = l.purchase;
        const QString booked = common::plainNumber(l.booked);
        const QString state = l.inUse ? QStringLiteral("1") : QStringLiteral("0");
        // Cells in the order of kPurchaseHeaders, then the row's key, then the in-use mark that
        // the list caption explains as red.
        purchases.push_back({{p.number, dateText(p.date), p.invoice, p.name, p.spec, p.supplier, p.unit, p.quantity,
                              p.price, p.amount, p.paidFlag, p.way, booked, p.remark, state, p.bank, p.account, p.site},
                             p.number, l.inUse});
        // The same values in the order of kAssetHeaders, under the same key, so that a click on
        // this list finds the purchase by number even after the list is sorted.
        assets.push_back({{p.number, p.name, p.spec, dateText(p.date), p.invoice, p.supplier, p.unit, p.quantity,
                           p.price, p.amount, p.paidFlag, p.way, booked, p.remark, state, p.bank, p.account, p.site},
                          p.number, l.inUse});
        // Keeps the whole row, including inUse, which the show hook needs to decide whether
        // deleting is offered.
        listedPurchases_[p.number] = l;
    }
    common::fillBookList(assetList_, assets);
    return purchases;
}

QWidget* FixedAssetWindow::buildStayPage()
{
    stay_ = std::make_unique<common::HeaderFields<Stay>>(stayFields());
    common::HeaderFields<Stay>& f = *stay_;
    // The stay page's boxes go through the same eventFilter: the asset number for its lookup on
    // leaving, the figures for their key check, and 折旧额 for its proposal on entry as well.
    f.watch(this, {"asset", "quantity", "dailyRate", "depreciation"});
    common::refillOnEntry(f.list(AF::kAsset), [this] {
        return common::readOr([&] { return store_.assetNumbers(); }, QStringList());
    });
    connect(f.list(AF::kAsset), qOverload<int>(&QComboBox::activated), this, [this](int) { assetChosen(); });
    // textChanged, unlike textEdited, is also sent when code sets the text, so an exit date that
    // was not typed gets a proposal too. It fires on each keystroke as well, which is why
    // proposeDepreciation has to put up with half a date.
    connect(f.textBox(AF::kExit), &QLineEdit::textChanged, this, [this] { proposeDepreciation(); });
    connect(f.button(AF::kSite), &QPushButton::clicked, this, [this] {
        pickSite(names::check_list::kFixedAssetDepreciationSite);
        // Takes off the shade focusStayField gives the site field after a refusal.
        common::shadeForFocus(stay_->control(AF::kSite), false);
    });

    common::BookPageHooks hooks;
    hooks.rows = [this] { return stayRows(); };
    hooks.clear = [this] {
        stay_->clear();
        // Forgotten along with the fields. Otherwise typing the same asset number in the next
        // entry would look unchanged to eventFilter, and name, unit and quantity would stay empty.
        chosenAsset_.clear();
    };
    hooks.start = [this] {
        stay_->setDate(AF::kEntry, db_.serverToday());
        stay_->setText(AF::kNumber, common::previewNumberOrTell(prompter_, [&] { return store_.previewStayNumber(); }));
    };
    // A new stay starts with its site, then goes on to the asset number, from which the name,
    // specification, unit and quantity are filled.
    hooks.pickOnStart = [this] {
        pickSite(names::check_list::kFixedAssetDepreciationSite);
        stay_->control(AF::kAsset)->setFocus();
    };
    hooks.show = [this](const QString& key) -> std::optional<common::BookShown> {
        const auto found = listedStays_.find(key);
        if (found == listedStays_.end())
            return std::nullopt;
        stay_->fill(found->second);
        // Marks the shown number as already looked up. Without this, leaving the asset box would
        // replace stored values with a proposal: for a stay of 2 out of 3 units bought, with 1
        // still free, the quantity would turn from 2 into 1.
        chosenAsset_ = found->second.asset;
        return common::BookShown{found->second.version};
    };
    hooks.save = [this](const common::BookEntry& entry) { return store_.saveStay(onScreen(*stay_, entry)); };
    hooks.remove = [this](const common::BookEntry& entry) { return store_.removeStay(entry.number, entry.version); };
    hooks.print = [this](const QString& number) {
        printVoucher([&] { return store_.fillStayVoucher(number); }, QStringLiteral("Zjdj"));
    };
    hooks.focus = [this](const common::Refusal& refusal) { focusStayField(refusal); };
    // A stay moves its purchase's state: the whole window is read again.
    hooks.afterSave = [this](const common::SaveOutcome& saved) {
        // Asked before setUp, while the page still shows the stay. The voucher is filled from the
        // stored row under the number the save returned, since a new stay had no number until
        // then.
        if (prompter_.confirm(kAskStayVoucher))
            printVoucher([&] { return store_.fillStayVoucher(saved.number); }, QStringLiteral("Zjdj"));
        setUp();
    };
    // Removing a stay also changes its purchase's 状态 and 已提折旧, which the purchase list and the
    // asset list both show.
    hooks.afterRemove = [this] { setUp(); };
    stayPage_ = new common::BookPage(prompter_,
                                     {.code = QStringLiteral("ZJ"), .title = QStringLiteral("固定资产(机械设备)折旧登记"),
                                      .listCaption = QStringLiteral("固定资产折旧列表："), .listHeaders = kStayHeaders,
                                      .listWidths = kStayWidths, .askDelete = kAskDeleteStay,
                                      .loadOnRowChange = true},
                                     std::move(hooks), f.layout());
    return stayPage_;
}

std::optional<std::vector<common::BookRow>> FixedAssetWindow::stayRows()
{
    // As in purchaseRows, a failed read leaves the rows kept from the last one untouched.
    const auto read = common::readListOrTell(prompter_, [&] { return store_.stays(); });
    if (!read)
        return std::nullopt;
    listedStays_.clear();
    std::vector<common::BookRow> rows;
    for (const Stay& s : *read) {
        // The entry date is a QDate and goes through dateText; the exit is already text and goes
        // in as it is, empty for an open stay.
        rows.push_back({{s.number, s.site, s.asset, s.name, s.spec, s.unit, s.quantity, s.dailyRate, dateText(s.entry),
                         s.exit, s.depreciation, s.remark},
                        s.number});
        listedStays_[s.number] = s;
    }
    return rows;
}

// The site takes no focus: it shows the shade and its picker takes the focus.
void FixedAssetWindow::focusStayField(const common::Refusal& refusal)
{
    // Stops here if the field could not be found or handled by focus, so nothing is shaded for it.
    if (!stay_->focus(refusal.field))
        return;
    QWidget* field = stay_->control(refusal.field);
    // A disabled widget cannot take the focus in Qt, so its shade has to be set by hand. It stays
    // until the site picker has been used.
    if (field && !field->isEnabled())
        common::shadeForFocus(field, true);
}

QWidget* FixedAssetWindow::buildStatisticsPage()
{
    auto* page = new QWidget;
    tjCombo_[0] = common::makeEditableCombo(QStringLiteral("CmbTj0"));
    // Disabled so that the site can be set through the picker but not typed.
    tjCombo_[0]->setEnabled(false);
    tjCombo_[1] = common::makeEditableCombo(QStringLiteral("CmbTj1"));
    tjCombo_[2] = common::makeEditableCombo(QStringLiteral("CmbTj2"));
    tjSpec_ = common::makeTextBox(QStringLiteral("TxtTj"));
    for (QWidget* field : {static_cast<QWidget*>(tjCombo_[1]), static_cast<QWidget*>(tjCombo_[2]),
                           static_cast<QWidget*>(tjSpec_)})
        common::installFocusShade(field);
    common::refillOnEntry(tjCombo_[1], [this] {
        return common::readOr([&] { return store_.assetNumbers(); }, QStringList());
    });
    connect(tjCombo_[1], qOverload<int>(&QComboBox::activated), this, [this](int) {
        const QString number = trimmedText(tjCombo_[1]);
        if (number.isEmpty()) {
            prompter_.tell(kChooseAsset);
            tjCombo_[1]->setFocus();
            return;
        }
        // freeUnits is used here for the name and specification alone. Its free count is ignored,
        // because an asset with every unit at a site can still be asked about, whereas chooseAsset
        // turns it away.
        if (const std::optional<FreeUnits> asset = common::readOr([&] {
                return store_.freeUnits(number);
            }, std::optional<FreeUnits>())) {
            tjCombo_[2]->setEditText(asset->name);
            tjSpec_->setText(asset->spec);
        }
    });
    // This local button hides the member function of the same name, which is why the lambda below
    // has to write this->pickSite.
    auto* pickSite = common::makeButton(QStringLiteral("cmdgd2"), QStringLiteral("…"));
    connect(pickSite, &QPushButton::clicked, this,
            [this] { this->pickSite(names::check_list::kFixedAssetStatisticsSite); });
    auto* run = common::makeButton(QStringLiteral("CmdTj"), QStringLiteral("统计"));
    connect(run, &QPushButton::clicked, this, [this] { runStatistics(); });
    auto* clear = common::makeButton(QStringLiteral("CmdClear"), QStringLiteral("重置"));
    connect(clear, &QPushButton::clicked, this, [this] { clearStatistics(); });
    auto* print = common::makeButton(QStringLiteral("CmdPrint"), QStringLiteral("打印"));
    connect(print, &QPushButton::clicked, this, [this] { printStatistics(); });

    auto* form = new QFormLayout;
    form->addRow(QStringLiteral("工地名称\n(或项目名称)："), common::besideButton(tjCombo_[0], pickSite));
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
    // Both grids can be sorted by the user, so the position of a row says nothing about its
    // origin. printStatistics therefore goes by the row keys.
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
    if (!purchase_ || !stay_)   // a page's fields are watched before the other page is built
        return QDialog::eventFilter(watched, event);
    QWidget* amount = purchase_->control(AF::kAmount);
    // Proposals are made on focus moves that count as the user's own, so that focus changes from
    // other causes do not touch the figures.
    if (event->type() == QEvent::FocusIn && common::isUsersFocusMove(*event)) {
        if (watched == amount) {
            proposeAmount();
        } else if (watched == purchase_->control(AF::kWay)) {
            common::enableBankFields(purchase_->text(AF::kWay),
                                     {purchase_->control(AF::kBank), purchase_->control(AF::kAccount),
                                      purchase_->button(AF::kBank)});
        } else if (watched == stay_->control(AF::kDepreciation)) {
            proposeDepreciation();
        }
    }
    // A typed asset number fills the asset's fields as a chosen one does.
    if (watched == stay_->control(AF::kAsset) && event->type() == QEvent::FocusOut && common::isUsersFocusMove(*event)
        && !stay_->text(AF::kAsset).isEmpty() && stay_->text(AF::kAsset) != chosenAsset_)
        assetChosen();
    if (event->type() == QEvent::KeyPress) {
        // The boxes named here are cast to QLineEdit below without a check, so only text boxes may
        // be added to this list.
        const bool numberBox = watched == purchase_->control(AF::kQuantity) || watched == purchase_->control(AF::kPrice)
                               || watched == amount || watched == stay_->control(AF::kQuantity)
                               || watched == stay_->control(AF::kDailyRate)
                               || watched == stay_->control(AF::kDepreciation);
        // Returning true swallows the refused key, so the character never reaches the box.
        if (numberBox && common::refuseFigureKey(prompter_, *static_cast<QLineEdit*>(watched), *static_cast<QKeyEvent*>(event), kNumbersOnly)) {
            return true;
        }
    }
    return QDialog::eventFilter(watched, event);
}

// The window as it opens: both lists read, every field and the statistics
// emptied, both toolbars idle.
void FixedAssetWindow::setUp()
{
    // The reloads come first because they reset the pages; the dates are then set on the emptied
    // fields. This runs when the window opens and again after each saved or removed stay, so
    // statistics worked out before such a change are cleared as well.
    purchasePage_->reload();
    stayPage_->reload();
    purchase_->setDate(AF::kDate, db_.serverToday());
    stay_->setDate(AF::kEntry, db_.serverToday());
    clearStatistics();
}

// The asset's fields with its free units; none free is told.
void FixedAssetWindow::chooseAsset(const QString& number)
{
    // An unknown number and a failed read both end up as no asset, and the fields are then left as
    // they are.
    const std::optional<FreeUnits> asset =
        common::readOr([&] { return store_.freeUnits(number); }, std::optional<FreeUnits>());
    if (!asset)
        return;
    // The tolerance covers rounding in double arithmetic: 1.1 - 1 - 0.1 gives about 8e-17 instead
    // of 0, and that must not count as a free unit.
    if (asset->free <= 1e-9) {
        prompter_.tell(FixedAssetStore::kAllInUse);
        return;
    }
    // Needed here as well as in assetChosen, because a click on the asset list comes straight to
    // this method. Leaving the asset box afterwards then starts no second lookup.
    chosenAsset_ = number;
    stay_->setText(AF::kAsset, number);
    stay_->setText(AF::kName, asset->name);
    stay_->setText(AF::kSpec, asset->spec);
    stay_->setText(AF::kUnit, asset->unit);
    // Proposes all the units left: with 5 bought and 2 in open stays, the box gets 3, which the
    // user may lower.
    stay_->setText(AF::kQuantity, common::plainNumber(asset->free));
}

void FixedAssetWindow::assetChosen()
{
    const QString number = stay_->text(AF::kAsset);
    // Set before the lookup, whatever its result. When the lookup ends in a message and the focus
    // leaves the box, eventFilter finds the number unchanged and does not repeat the message.
    chosenAsset_ = number;
    // Reached by choosing an empty item; eventFilter does not call this for an empty box.
    if (number.isEmpty()) {
        prompter_.tell(kChooseAsset);
        stay_->control(AF::kAsset)->setFocus();
        return;
    }
    chooseAsset(number);
}

void FixedAssetWindow::assetListClicked(int row)
{
    // A row without a key is not a purchase, and clicking it does nothing.
    const QString number = common::bookRowKey(assetList_, row);
    if (number.isEmpty())
        return;
    // On the statistics page the number, name and specification are copied from the row without a
    // database read. On the stay page the free units matter, so chooseAsset looks them up. On the
    // purchase page a click changes nothing.
    if (tabs_->currentIndex() == StatisticsPage) {
        tjCombo_[1]->setEditText(number);
        tjCombo_[2]->setEditText(common::cellText(assetList_, row, 1));
        tjSpec_->setText(common::cellText(assetList_, row, 2));
    } else if (tabs_->currentIndex() == StayPage) {
        chooseAsset(number);
    }
}

// 数量 × 单价 into 金额 while both are filled in.
void FixedAssetWindow::proposeAmount()
{
    // Called on typing in 数量 or 单价 and when the user enters 金额. With 3 and 1.1 the proposal is
    // "3.3"; if either is empty there is no proposal and the amount is left alone.
    const QString proposal = proposedAmount(purchase_->text(AF::kQuantity), purchase_->text(AF::kPrice));
    if (!proposal.isEmpty())
        common::offerFigure(*purchase_->textBox(AF::kAmount), proposal);
}

void FixedAssetWindow::proposeDepreciation()
{
    // Text that is not yet a full ISO date, such as "2024-03-", parses to an invalid QDate, and
    // the check below then leaves 折旧额 untouched. An empty exit, meaning an open stay, ends the
    // same way.
    const QDate exit = QDate::fromString(stay_->text(AF::kExit), Qt::ISODate);
    const std::optional<double> quantity = common::typedNumber(stay_->text(AF::kQuantity));
    const std::optional<double> rate = common::typedNumber(stay_->text(AF::kDailyRate));
    const QDate entry = stay_->picker(AF::kEntry)->date();
    if (!quantity || !rate || !exit.isValid())
        return;
    // The rule lives in closedStayDepreciation; this method only supplies the typed figures and
    // both dates.
    common::proposeFigure(*stay_->textBox(AF::kDepreciation),
                          common::plainNumber(closedStayDepreciation(*quantity, *rate, entry, exit)));
}

void FixedAssetWindow::runStatistics()
{
    // Emptied before the query, so that a refusal or a failed read leaves empty grids rather than
    // the figures of an earlier query. printStatistics then finds no rows, even though shownStays_
    // still holds the old ones.
    common::fillBookList(assetFigures_, {});
    common::fillBookList(stayLines_, {});
    // A failed read gives a result with nothing filled in. It carries no refusal and no rows, so
    // the code below runs through without adding lines or totals.
    const AssetStatistics s = common::readOr([&] {
        return statistics_.statistics(tjCombo_[0]->currentText(), trimmedText(tjCombo_[1]));
    }, AssetStatistics());
    if (!s.refusal.isEmpty()) {
        prompter_.tell(s.refusal.message);
        return;
    }
    int n = 0;
    for (const AssetFigures& a : s.assets)
        common::appendBookRow(assetFigures_,
                              {{QString::number(++n), a.number, dateText(a.date), a.name, a.spec, a.unit,
                                common::plainNumber(a.quantity), common::plainNumber(a.amount),
                                common::plainNumber(a.accumulated)}});
    // No totals row for an empty result. The row gets no key.
    if (n)
        common::appendBookRow(assetFigures_, {{QStringLiteral("合计:"), {}, {}, {}, {}, {}, {},
                                               common::plainNumber(s.purchaseTotal), common::plainNumber(s.assetTotal)}});
    // Kept because the grid holds only text, while printing needs the full lines. The keys given
    // below are positions in this vector, so the two must be replaced together.
    shownStays_ = s.stays;
    for (size_t i = 0; i < s.stays.size(); ++i) {
        const StayLine& l = s.stays[i];
        // The first cell counts from 1 for the reader and the key counts from 0 for the lookup:
        // the third line shows 3 and has the key 2.
        common::appendBookRow(stayLines_,
                              {{QString::number(i + 1), l.number, l.site, l.asset, l.name, dateText(l.entry),
                                dateText(l.exit), common::plainNumber(l.quantity), common::plainNumber(l.dailyRate),
                                common::plainNumber(l.depreciation)},
                               QString::number(i)});
    }
    if (!s.stays.empty())
        common::appendBookRow(stayLines_, {{QStringLiteral("合计:"), {}, {}, {}, {}, {}, {}, {}, {},
                                            common::plainNumber(s.stayTotal)}});
}

void FixedAssetWindow::clearStatistics()
{
    for (QComboBox* combo : tjCombo_)
        combo->setEditText(QString());
    tjSpec_->clear();
    common::fillBookList(assetFigures_, {});
    common::fillBookList(stayLines_, {});
    // Dropped together with the grid rows whose keys point into it.
    shownStays_.clear();
}

void FixedAssetWindow::printStatistics()
{
    // The rows as the grid shows them now, sorted or not; the totals row carries no key.
    std::vector<StayLine> rows;
    for (int r = 0; r < stayLines_->rowCount(); ++r) {
        // The flag tells a real key 0 from a failed conversion, which also gives 0. Without it,
        // the totals row with its empty key would print the first line a second time.
        bool isLine = false;
        const size_t index = size_t(common::bookRowKey(stayLines_, r).toInt(&isLine));
        if (isLine && index < shownStays_.size())
            rows.push_back(shownStays_[index]);
    }
    // True before any query, after 重置 and after a query that found no stays.
    if (rows.empty()) {
        prompter_.tell(AssetStatisticsStore::kNothingToPrint);
        return;
    }
    QString table;
    // The work table is filled from exactly the rows gathered above, in their order on screen. If
    // that fails, no report is started.
    if (!common::tryDb([&] { table = statistics_.fillStatisticsTable(rows); }))
        return;
    // Finds the earliest valid entry date among the printed lines: from 2024-03-05 and 2024-01-10
    // it takes the second. If no line has a valid date, it stays invalid and is passed on like
    // that.
    QDate first;
    for (const StayLine& l : rows)
        if (l.entry.isValid() && (!first.isValid() || l.entry < first))
            first = l.entry;
    common::PrintRequest request;
    request.workTable = table;
    request.reportFile = QStringLiteral("gdzczjmx.rpt");
    // The period ends on the server's current day, in line with the note on the page that stays
    // without an exit date are counted up to today.
    request.formulas.insert(QStringLiteral("Tjrq"), common::periodText(first, db_.serverToday()));
    request.output = links_.output;
    common::PrintDocumentReport(db_, prompter_, request, common::systemHasPrinter, this);
}

// Shared by both vouchers: fill copies the stored row into the user's work table and returns the
// table's name, and base picks the report layout. It runs inside the try block, so its errors are
// told here and callers need no handling of their own.
void FixedAssetWindow::printVoucher(const std::function<QString()>& fill, const QString& base)
{
    QString table;
    try {
        table = fill();
    } catch (const common::Refused& refused) {
        // A refusal, such as a number that is not stored, carries its own text for the user. A
        // database error is logged instead, and the user gets a general message.
        prompter_.tell(refused.text());
        return;
    } catch (const platform::DbError& error) {
        common::logDbFailure(error);
        common::tellReadFailure(prompter_, db_, common::kPrintDataError);
        return;
    }
    common::PrintRequest request;
    request.workTable = table;
    // The report file depends on the paper as well as on the voucher, so it is derived from the
    // base name and not written out.
    request.reportFile = common::reportFileFor(base, common::PaperChoice::DotMatrix241);
    request.output = links_.output;
    if (!common::PrintDocumentReport(db_, prompter_, request, common::systemHasPrinter, this))
        prompter_.tell(common::kPrintFailed);
}

} // namespace assets
