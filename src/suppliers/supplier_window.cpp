/*
 * Builds the supplier window's frame and its supplier page, and routes events for the whole
 * window. The tree picks a page, and the list on the left loads one supplier's rows into the grids
 * of the first three pages. On the supplier page, a clicked grid row or 添加 fills the fields and
 * sets editMode_, which decides whether a save adds, changes or does nothing. The version read
 * when a row is shown goes with a later change or delete. After a successful write the lists are
 * read again and the page is reset to mode 0, so the next edit starts from stored data.
 */
#include "suppliers/supplier_window.h"

#include "common/save_protocol.h"

#include "common/names.h"
#include "common/number_format.h"
#include "common/read_or.h"
#include "common/unsettled_write.h"
#include "platform/db/db.h"
#include "platform/prompter.h"
#include "suppliers/supplier_reports.h"
#include "ui/entry_layout.h"
#include "ui/enter_walk.h"
#include "ui/figure_boxes.h"
#include "ui/grid_helper.h"
#include "ui/search_box.h"
#include "ui/widgets.h"
#include "ui/window_registry.h"

#include <QCheckBox>
#include <QComboBox>
#include <QFormLayout>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QSplitter>
#include <QTabWidget>
#include <QTableWidget>
#include <QToolBar>
#include <QTreeWidget>
#include <QVBoxLayout>
#include <array>
#include <utility>

namespace suppliers {

namespace {

// The order is relied on by position: column 0 is the number, 1 the kinds, 2 to 10 feed txt_[1] to
// txt_[9], and 11 is the costing flag. Moving a caption means changing fillSupplierList and
// showSupplierRow too.
const QStringList kSupplierHeaders = {QStringLiteral("编号"), QStringLiteral("类别"), QStringLiteral("供应商名称"),
                                      QStringLiteral("法人代表"), QStringLiteral("法人职务"), QStringLiteral("邮政编号"),
                                      QStringLiteral("联系电话"), QStringLiteral("地址"), QStringLiteral("付款限额"),
                                      QStringLiteral("银行名称"), QStringLiteral("帐号"), QStringLiteral("核算标志")};

// Item role under which the kinds cell keeps its stored code, beside the names it displays.
constexpr int kKindCodeRole = Qt::UserRole + 1;

} // namespace

// ---- shared by the pages ----

void fillGrid(QTableWidget* grid, const platform::Rows& rows, const std::function<QString(int, int)>& text)
{
    // Without the blocker, emptying the grid and clearing the current cell would raise
    // currentCellChanged and run the row handlers halfway through the refill.
    const QSignalBlocker quiet(grid);
    // With sorting on, a row could move as soon as its sort cell is set, and the rest of its cells
    // would land in another row.
    grid->setSortingEnabled(false);
    // Going through zero rows deletes the old items. Otherwise, when the rows have fewer columns
    // than the grid, the surplus columns would keep text from the previous fill.
    grid->setRowCount(0);
    grid->setRowCount(rows.size());
    for (int r = 0; r < rows.size(); ++r)
        for (int c = 0; c < grid->columnCount() && c < rows.columnCount(); ++c)
            grid->setItem(r, c, new QTableWidgetItem(text ? text(r, c) : common::fieldText(rows.at(r, c))));
    // With no current cell, the next click on any row, row 0 included, counts as a change and
    // raises currentCellChanged.
    grid->setCurrentCell(-1, -1);
    common::StripeGridRows(grid);
}

// New items under the text the user typed.
void refillCombo(QComboBox* combo, const QStringList& items)
{
    // Taken before clear(), which empties the edit text; adding items to an empty combo may also
    // select the first one. The blocker keeps listeners from seeing these passing values.
    const QString typed = combo->currentText();
    const QSignalBlocker quiet(combo);
    combo->clear();
    combo->addItems(items);
    combo->setEditText(typed);
}

// The order matters: buildFrame creates the widgets that the load and reset calls write to, and
// the page and mode are set last so that the window opens on the supplier page with nothing being
// edited. The callbacks given to UnsettledWrite touch those widgets as well, but only when they
// are called.
SupplierWindow::SupplierWindow(platform::Db& db, platform::Prompter& prompter, const common::Session& session,
                               SupplierLinks links, QWidget* parent)
    : QDialog(parent)
    , db_(db)
    , prompter_(prompter)
    , session_(session)
    , links_(std::move(links))
{
    setObjectName(names::window::kSuppliers);
    setWindowTitle(QStringLiteral("供应商管理"));
    // A price found stored after all: the page goes on as after its save.
    unsettledPrice_ = new common::UnsettledWrite(*this, prompter_, [this](const QString&) { showPriceSaved(); },
                                                 kPriceEntry);
    auto* unsettledSupplier = new common::UnsettledWrite(
        *this, prompter_, [this](const QString& number) { showStoredSupplier(number); }, kSupplierEntry);
    common::UnsettledWrite::TypedEntry supplierTyped = common::typedEntryOf(*this);
    // asSaved is the counterpart of showStoredSupplier: that one opens the stored supplier for
    // change, this one closes it again as after a normal save.
    supplierTyped.asSaved = [this] { holdSupplierAsSaved(); };
    unsettledSupplier->keepsTyping(std::move(supplierTyped));
    auto* unsettledPayment = new common::UnsettledWrite(
        *this, prompter_, [this](const QString& number) { showStoredPayment(number); }, kPaymentEntry);
    common::UnsettledWrite::TypedEntry paymentTyped = common::typedEntryOf(*this);
    paymentTyped.asSaved = [this] { holdPaymentAsSaved(); };
    unsettledPayment->keepsTyping(std::move(paymentTyped));
    buildFrame();
    common::installEnterWalk(this);
    loadSupplierList();
    resetSupplierPage();
    resetToolPage();
    resetPricePage();
    resetPaymentPage();
    clearSettlementPage();
    tabs_->setCurrentIndex(SupplierPage);
    editMode_ = 0;
    resize(1280, 840);
    common::centreOnScreen(*this);
}

// Without a selected page nothing is restricted. Otherwise a page is enabled only if it is listed
// and comes no later than PricePage: with visible pages 0, 2 and 3, pages 0 and 2 are enabled and
// 3 is not.
void SupplierWindow::applyProfile(const app::WindowProfile& profile)
{
    if (!profile.caption.isEmpty())
        setWindowTitle(profile.caption);
    // Opened from a pick list: every page, as laid out.
    if (profile.selectedPage < 0)
        return;
    for (int page = 0; page < tabs_->count(); ++page)
        tabs_->setTabEnabled(page, profile.visiblePages.contains(page) && page <= PricePage);
    // A selected page that was not enabled above is not forced to the front.
    if (tabs_->isTabEnabled(profile.selectedPage))
        tabs_->setCurrentIndex(profile.selectedPage);
}

void SupplierWindow::buildFrame()
{
    auto* top = common::makeToolbar(QStringLiteral("Toolbar1"), {QStringLiteral("查询"), QStringLiteral("退出")},
                                    [this](const QString&) { reject(); });
    tree_ = new QTreeWidget;
    tree_->setObjectName(QStringLiteral("Tree"));
    tree_->setHeaderHidden(true);
    auto* root = new QTreeWidgetItem(tree_, {QStringLiteral("供应商管理")});
    // The root's key leaves "01" after its two-letter prefix, which matches no page in
    // treeClicked, so clicking the root changes nothing.
    root->setData(0, Qt::UserRole, QStringLiteral("bh01"));
    // Pairs of key and caption. The three digits of the key are what treeClicked matches, so a new
    // entry needs a case there too.
    const char* children[][2] = {{"bh001", "供应商信息登记"}, {"bh002", "供应商运输工具登记"}, {"bh003", "供应商原材料价格设置"}};
    for (const auto& child : children) {
        auto* item = new QTreeWidgetItem(root, {QString::fromUtf8(child[1])});
        item->setData(0, Qt::UserRole, QString::fromUtf8(child[0]));
    }
    root->setExpanded(true);
    connect(tree_, &QTreeWidget::itemClicked, this,
            [this](QTreeWidgetItem* item, int) { treeClicked(item->data(0, Qt::UserRole).toString()); });

    supplierList_ = common::makeListGrid(QStringLiteral("MSF"), {QStringLiteral("编号"), QStringLiteral("供应商类别"),
                                                                 QStringLiteral("供应商名称")},
                                         {800, 1200, 2500});
    // A click on another row raises currentCellChanged first and cellClicked after it. Going from
    // row 1 to row 3, the first handler stores 3 and loads; this one finds 3, skips the load and
    // puts back -1. A further click on row 3 finds -1 and reads the records again.
    connect(supplierList_, &QTableWidget::cellClicked, this, [this](int row, int) {
        if (std::exchange(rowMadeCurrent_, -1) != row)
            showSupplierRecords(row);
    });
    connect(supplierList_, &QTableWidget::currentCellChanged, this, [this](int row, int) {
        rowMadeCurrent_ = row;
        showSupplierRecords(row);
    });

    auto* left = new QWidget;
    auto* leftLayout = new QVBoxLayout(left);
    leftLayout->addWidget(new QLabel(QStringLiteral("功能选择区")));
    leftLayout->addWidget(tree_, 1);
    leftLayout->addWidget(new QLabel(QStringLiteral("供应商列表：")));
    leftLayout->addWidget(supplierList_, 2);

    tabs_ = new QTabWidget;
    tabs_->setObjectName(QStringLiteral("SSTab"));
    // Tabs are added in the order of the Page enum, because its values are used directly as tab
    // indexes.
    tabs_->addTab(buildSupplierPage(), QStringLiteral("供应商登记"));
    tabs_->addTab(buildToolPage(), QStringLiteral("供应商运输工具设置"));
    tabs_->addTab(buildPricePage(), QStringLiteral("供应商原材料价格设置"));
    tabs_->addTab(buildPaymentPage(), QStringLiteral("_"));
    tabs_->addTab(buildSettlementPage(), QStringLiteral("_"));
    // The money pages work behind the others and have no tab of their own.
    tabs_->setTabVisible(PaymentPage, false);
    // Hiding keeps the tab in place, so the indexes of all five pages still match the enum.
    tabs_->setTabVisible(SettlementPage, false);

    auto* splitter = new QSplitter;
    splitter->addWidget(left);
    splitter->addWidget(tabs_);
    splitter->setStretchFactor(1, 3);
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(top);
    layout->addWidget(splitter, 1);
    setStyleSheet(common::kEntryFieldStyle);
}

// On a failed read the user is told and the list keeps its former rows. The loading_ flag makes
// showSupplierRecords ignore row changes during the fill.
void SupplierWindow::loadSupplierList()
{
    const std::optional<platform::Rows> read =
        common::readListOrTell(prompter_, [&] { return SupplierStore(db_).supplierList(); });
    if (!read)
        return;
    const platform::Rows& rows = *read;
    loading_ = true;
    // The kinds by name, as the register's own list shows them.
    fillGrid(supplierList_, rows, [&rows](int r, int c) {
        return c == 1 ? kindNames(common::fieldText(rows.at(r, c))) : common::fieldText(rows.at(r, c));
    });
    loading_ = false;
}

// The supplier's own rows on the first three pages; the page shown stays.
void SupplierWindow::showSupplierRecords(int row)
{
    // Row -1 arrives when the grid loses its current cell; a row without a number item has no
    // supplier to look up.
    if (loading_ || row < 0 || !supplierList_->item(row, 0))
        return;
    const int number = platform::trimmedText(common::cellText(supplierList_, row, 0)).toInt();
    // One failed read is told once: the pages keep what they showed.
    const auto read = common::readListOrTell(prompter_, [&] {
        // All three reads share one guarded call, so a failure in any of them discards the others
        // and no page changes. The three pages therefore never show rows of different suppliers
        // because of a half-finished load.
        return std::array{SupplierStore(db_).record(number), ToolStore(db_).list(number), PriceStore(db_).list(number)};
    });
    if (!read)
        return;
    // Only the grids are refilled here. The supplier fields and editMode_ stay as they are until a
    // row of supplierGrid_ is chosen.
    fillSupplierList((*read)[0]);
    fillToolList((*read)[1]);
    fillPriceList((*read)[2]);
}

void SupplierWindow::treeClicked(const QString& key)
{
    // The part after the two-letter prefix decides: "bh002" gives "002" and so ToolPage. An
    // unknown key gives -1, and a page that applyProfile disabled is not opened.
    const int page = key.mid(2) == QStringLiteral("001")   ? SupplierPage
                     : key.mid(2) == QStringLiteral("002") ? ToolPage
                     : key.mid(2) == QStringLiteral("003") ? PricePage
                                                           : -1;
    if (page >= 0 && tabs_->isTabEnabled(page))
        tabs_->setCurrentIndex(page);
}

// Called after the page has been reset; declining leaves it in that state, accepting starts a
// fresh entry through the callback.
void SupplierWindow::askSaveAnother(const std::function<void()>& add)
{
    if (prompter_.confirm(kSaveAnother))
        add();
}

void SupplierWindow::focusField(QWidget* field)
{
    if (field)
        field->setFocus();
}

void SupplierWindow::tellNotAvailable()
{
    prompter_.tell(app::WindowRegistry::kNotAvailable);
}

// Handles key presses and focus moves for fields of several pages. The focus branches form one
// chain, so at most one runs per event, and the pointer comparisons tie each branch to a
// particular box.
bool SupplierWindow::eventFilter(QObject* watched, QEvent* event)
{
    const bool numberField = watched == txt_[7] || watched == txtGj_[4] || watched == txtJg_[1] || watched == txtFk_[1];
    if (numberField && event->type() == QEvent::KeyPress) {
        // Returning true swallows the refused key, so the character never reaches the box. An
        // accepted key goes on to the normal handling below.
        if (common::refuseFigureKey(prompter_, *static_cast<QLineEdit*>(watched), *static_cast<QKeyEvent*>(event), kDigitsOnly)) {
            return true;
        }
    }
    // A list is filled when the user enters it, not when the focus comes
    // back from its own popup: refilling then would drop the choice just
    // made, or close the list as it opens.
    const bool usersEntry = event->type() == QEvent::FocusIn && common::isUsersFocusMove(*event);
    if (watched == txtFk_[1] && event->type() == QEvent::FocusIn)
        enterAmount();
    else if (watched == txtFk_[1] && event->type() == QEvent::FocusOut)
        leaveAmount();
    else if (watched == txtFk_[2] && event->type() == QEvent::FocusIn)
        enterCapitals();
    else if (watched == txt_[7] && event->type() == QEvent::FocusOut && txt_[7]->text().size() > 4 && !refocusing_) {
        // The limit may have four characters: "12.5" passes, "100.5" has five and is sent back.
        // The flag must cover both the message and setFocus, since both can move the focus and
        // bring this filter in again.
        refocusing_ = true;
        prompter_.tell(SupplierStore::kLimitTooLong);
        txt_[7]->setFocus();
        refocusing_ = false;
    } else if ((watched == period_[0] || watched == period_[1]) && event->type() == QEvent::FocusOut
               && common::isUsersFocusMove(*event, *watched))
        // The window going behind a preview, or a period's calendar
        // opening, leaves no period.
        periodLeft(watched == period_[0] ? 0 : 1);
    else if (watched == toolSupplier_ && usersEntry)
        refillCombo(toolSupplier_, common::readOr([&] { return SupplierStore(db_).supplierList().texts(2); }, QStringList()));
    else if (usersEntry && (watched == cmbJg_[1] || watched == cmbJg_[2] || watched == cmbJg_[3]))
        fillPriceCombo(watched == cmbJg_[1] ? 1 : watched == cmbJg_[2] ? 2 : 3);
    // Focus events are passed on even when handled above, because the widgets need them for their
    // own cursor and selection.
    return QDialog::eventFilter(watched, event);
}

// ---- suppliers ----

QWidget* SupplierWindow::buildSupplierPage()
{
    auto* page = new QWidget;
    supplierBar_ = common::makeToolbar(QStringLiteral("TobarGYSH"),
                                       {QStringLiteral("添加"), QStringLiteral("修改"), QStringLiteral("删除"),
                                        QStringLiteral("保存"), QStringLiteral("查询"), QStringLiteral("刷新"),
                                        QStringLiteral("打印")},
                                       [this](const QString& caption) { supplierToolbar(caption); });
    const char* labels[] = {"编号：", "供应商名称：", "法人(联系人)：", "法人(联系人)职务：", "邮政编号：",
                            "联系电话：", "地    址：", "付款限额：", "银行名称：", "帐   号："};
    // Greatest text length for each box, by the same index as the labels; 0 sets no limit here.
    const int lengths[] = {0, 25, 30, 30, 0, 30, 0, 0, 30, 30};
    auto* form = new QFormLayout;
    for (int i = 0; i < 10; ++i) {
        // The index i ties together the label, the length, the object name and the box, and
        // saveSupplier and showSupplierRow use the same numbering.
        txt_[size_t(i)] = common::makeTextBox(QStringLiteral("Txt%1").arg(i));
        if (lengths[i] > 0)
            txt_[size_t(i)]->setMaxLength(lengths[i]);
        // The limit shares its row with a percent note, so the box goes into a layout of its own
        // first.
        if (i == 7) {
            auto* row = new QHBoxLayout;
            row->addWidget(txt_[7]);
            row->addWidget(new QLabel(QStringLiteral("%（占材料价款的百分比）")));
            form->addRow(QString::fromUtf8(labels[i]), row);
        } else {
            form->addRow(QString::fromUtf8(labels[i]), txt_[size_t(i)]);
        }
    }
    // The number is shown but not typed: addSupplier fills in a preview and showSupplierRow the
    // listed number. Saving and deleting read it back from this box.
    txt_[0]->setEnabled(false);
    txt_[7]->installEventFilter(this);
    common::declareFigure(*txt_[7], {QStringLiteral("付款限额"), supplier_field::kLimit, false, SupplierStore::kLimitNotNumber});
    kinds_ = new QListWidget;
    kinds_->setObjectName(QStringLiteral("List1"));
    // The position of a line is the index of the kind: kindTicks results and SupplierRecord::kinds
    // are matched to these items by number, so the captions' order must agree with them.
    for (const QString& caption : kKindCaptions) {
        auto* item = new QListWidgetItem(caption, kinds_);
        item->setFlags(item->flags() | Qt::ItemIsUserCheckable);
        item->setCheckState(Qt::Unchecked);
    }
    // The kinds take the room of their five lines, the list below the rest.
    kinds_->setFixedHeight(kinds_->sizeHintForRow(0) * kinds_->count() + 2 * kinds_->frameWidth() + 4);
    form->addRow(QStringLiteral("供应商提供："), kinds_);
    costed_ = new QCheckBox(QStringLiteral("参与成本核算"));
    costed_->setObjectName(QStringLiteral("Check"));
    form->addRow(QString(), costed_);
    form->addRow(QString(), new QLabel(QStringLiteral("2.法人代表一定要填写，可以与供应商名称相同。")));

    search_ = new common::SearchBox(QStringLiteral("TxtGys"));
    // The matches replace the grid rows until the next refill; a failed search leaves the grid as
    // it was. The fields are not touched.
    connect(search_, &common::SearchBox::searchRequested, this, [this] {
        if (const auto found = common::readListOrTell(prompter_, [&] { return SupplierStore(db_).search(search_->text()); }))
            fillSupplierList(*found);
    });
    supplierGrid_ = common::makeListGrid(QStringLiteral("MSFGYSH"), kSupplierHeaders,
                                         {900, 1200, 2500, 1500, 1500, 1500, 2000, 2000, 1000, 2000, 2000, 900});
    common::declareRecordList(*supplierGrid_);
    // Both signals are needed: cellClicked reopens the row that is already current, which raises
    // no change, and currentCellChanged follows the keyboard.
    connect(supplierGrid_, &QTableWidget::cellClicked, this, [this](int row, int) { showSupplierRow(row); });
    connect(supplierGrid_, &QTableWidget::currentCellChanged, this, [this](int row, int) { showSupplierRow(row); });

    auto* searchRow = new QHBoxLayout;
    searchRow->addWidget(new QLabel(QStringLiteral("供应名称模糊查询")));
    searchRow->addWidget(search_);
    supplierFields_ = common::makeEntryFields(form);
    auto* layout = new QVBoxLayout(page);
    layout->addWidget(supplierBar_);
    layout->addWidget(new QLabel(QStringLiteral("供应商信息登记")));
    layout->addWidget(supplierFields_);
    layout->addLayout(searchRow);
    layout->addWidget(new QLabel(QStringLiteral("供应商信息列表（在列表中选择供应商）")));
    layout->addWidget(supplierGrid_, 1);
    return page;
}

void SupplierWindow::fillSupplierList(const platform::Rows& rows)
{
    loading_ = true;
    fillGrid(supplierGrid_, rows, [&rows](int r, int c) {
        if (c == 1)
            return kindNames(common::fieldText(rows.at(r, c)));
        // A null flag becomes an empty cell, zero "False" and any other number "True".
        // showSupplierRow compares against exactly these words.
        if (c == 11)
            return rows.at(r, c).isNull() ? QString() : rows.at(r, c).toInt() != 0 ? QStringLiteral("True") : QStringLiteral("False");
        return common::fieldText(rows.at(r, c));
    });
    // The list shows the kinds by name; the row keeps their code for the
    // ticks it shows when clicked.
    for (int r = 0; r < rows.size() && r < supplierGrid_->rowCount(); ++r)
        if (QTableWidgetItem* item = supplierGrid_->item(r, 1))
            item->setData(kKindCodeRole, common::fieldText(rows.at(r, 1)));
    loading_ = false;
}

// Dispatches on the button's caption, so these strings must stay equal to the ones given to
// makeToolbar in buildSupplierPage.
void SupplierWindow::supplierToolbar(const QString& caption)
{
    if (caption == QStringLiteral("添加"))
        addSupplier();
    else if (caption == QStringLiteral("删除"))
        deleteSupplier();
    else if (caption == QStringLiteral("保存"))
        saveSupplier();
    else if (caption == QStringLiteral("刷新")) {
        loadSupplierList();
        resetSupplierPage();
    } else if (caption == QStringLiteral("打印"))
        printSuppliers();
    // 修改: a listed supplier is already open for change; 查询: the search box filters.
}

// Empties the fields, lists every supplier again, which also ends a search or a single-supplier
// view, and leaves mode 0, in which a save writes nothing. If the list can't be read, the old rows
// stay but the rest of the reset still happens.
void SupplierWindow::resetSupplierPage()
{
    for (QLineEdit* field : txt_)
        field->clear();
    for (int i = 0; i < kinds_->count(); ++i)
        kinds_->item(i)->setCheckState(Qt::Unchecked);
    costed_->setChecked(false);
    if (const auto records = common::readListOrTell(prompter_, [&] { return SupplierStore(db_).records(); }))
        fillSupplierList(*records);
    // The buttons are counted from 1 in toolbar order: 添加, 查询 and 刷新 go on, while 修改, 删除 and 保存 go
    // off until there is an entry to act on.
    common::enableActions(supplierBar_, {1, 5, 6}, {2, 3, 4});
    common::openEntryFields(*supplierFields_, false);
    editMode_ = 0;
}

void SupplierWindow::addSupplier()
{
    editMode_ = 1;
    for (QLineEdit* field : txt_)
        field->clear();
    // Needed because showSupplierRow turns the name box off for a listed supplier.
    txt_[1]->setEnabled(true);
    txt_[0]->setText(common::previewNumberOrTell(prompter_, [&] { return QString::number(SupplierStore(db_).previewNumber()); }));
    common::enableActions(supplierBar_, {4, 5, 6}, {1, 2, 3});
    costed_->setChecked(true);
    common::openEntryFields(*supplierFields_, true);
    txt_[1]->setFocus();
}

// Opens a listed supplier for change from the grid's cells; only the version is read from the
// database. Does nothing while the grid is being filled or when no row is current.
void SupplierWindow::showSupplierRow(int row)
{
    if (loading_ || row < 0 || !supplierGrid_->item(row, 0))
        return;
    txt_[0]->setText(common::cellText(supplierGrid_, row, 0));
    const QTableWidgetItem* kindCell = supplierGrid_->item(row, 1);
    // The ticks come from the code kept under kKindCodeRole, since the cell's text holds the names
    // instead.
    const std::array<bool, 5> ticks = kindTicks(kindCell ? kindCell->data(kKindCodeRole).toString() : QString());
    for (int i = 0; i < 5; ++i)
        kinds_->item(i)->setCheckState(ticks[size_t(i)] ? Qt::Checked : Qt::Unchecked);
    txt_[1]->setEnabled(false);
    // Column 1 holds the kinds, so the boxes run one behind the columns: txt_[1] takes the name
    // from column 2, txt_[7] the limit from column 8 and txt_[9] the account from column 10.
    for (int i = 1; i < 10; ++i)
        txt_[size_t(i)]->setText(common::cellText(supplierGrid_, row, i + 1));
    const QString flag = common::cellText(supplierGrid_, row, 11);
    if (flag == QStringLiteral("True") || flag == QStringLiteral("False"))
        costed_->setChecked(flag == QStringLiteral("True"));
    // Must follow the filling of txt_[0], whose number it looks up. The version marks the state
    // the user is looking at and is handed to change and remove; a failed read leaves it empty.
    supplierVersion_ = common::readOr(
        [&] { return SupplierStore(db_).version(platform::trimmedText(txt_[0]->text()).toInt()); }, QString());
    common::enableActions(supplierBar_, {1, 2, 3, 4, 5, 6}, {});
    common::openEntryFields(*supplierFields_, true);
    editMode_ = 2;
}

void SupplierWindow::saveSupplier()
{
    // Figures are checked before the record is collected, and only when there is an entry to save.
    if ((editMode_ == 1 || editMode_ == 2) && !common::figuresRead(prompter_, *this))
        return;
    SupplierRecord record;
    record.number = platform::trimmedText(txt_[0]->text()).toInt();
    for (int i = 0; i < 5; ++i)
        record.kinds[size_t(i)] = kinds_->item(i)->checkState() == Qt::Checked;
    // Listed in the order of txt_[1] to txt_[9]; the loop pairs them by position, so texts[6], the
    // limit, takes txt_[7]. A new field has to go in at the matching place in both.
    QString* texts[] = {&record.name, &record.contact, &record.position, &record.postcode, &record.phone,
                        &record.address, &record.limit, &record.bank, &record.account};
    for (int i = 0; i < 9; ++i)
        *texts[i] = txt_[size_t(i + 1)]->text();
    record.costed = costed_->isChecked();
    record.version = supplierVersion_;
    // Modes 0 and 3, nothing open or a delete under way, end here without a write.
    if (editMode_ != 1 && editMode_ != 2)
        return;
    // Writes are made through a store that has the session, while the page's reads build one from
    // the database alone.
    SupplierStore store(db_, session_);
    const common::SaveOutcome outcome = common::runSave(*this, prompter_, {{}, [&](const common::Answers&) {
        return editMode_ == 1 ? store.add(record) : store.change(record);
    }, {}, kSupplierEntry, [this] { return common::entryPrint(*this); }});
    if (!outcome.saved()) {
        // The refusal names the field at fault, and the focus goes there. The fields and editMode_
        // stay as they were, so the user can correct the entry and save again.
        if (outcome.refusal.field == supplier_field::kName)
            focusField(txt_[1]);
        else if (outcome.refusal.field == supplier_field::kLimit)
            focusField(txt_[7]);
        else if (outcome.refusal.field == supplier_field::kKinds)
            focusField(kinds_);
        return;
    }
    loadSupplierList();
    resetSupplierPage();
    // Asked last: addSupplier sets mode 1 and opens the fields, which a reset after it would undo.
    askSaveAnother([this] { addSupplier(); });
}

// Resetting first brings back the full list, so the supplier is found even if a search had
// filtered it out. The number is compared as text with column 0; without a match the page stays
// reset, in mode 0.
void SupplierWindow::showStoredSupplier(const QString& number)
{
    loadSupplierList();
    resetSupplierPage();
    tabs_->setCurrentIndex(SupplierPage);
    for (int row = 0; row < supplierGrid_->rowCount(); ++row)
        if (common::cellText(supplierGrid_, row, 0) == number) {
            supplierGrid_->setCurrentCell(row, 0);
            showSupplierRow(row);
            return;
        }
}

// Shown, nothing typed put back over it: the supplier stays on the page
// as a save leaves it, the fields closed and 添加 on.
void SupplierWindow::holdSupplierAsSaved()
{
    // Mode 2 means that a supplier is open on the page; in any other mode there is nothing to
    // close.
    if (editMode_ != 2)
        return;
    editMode_ = 0;
    common::openEntryFields(*supplierFields_, false);
    common::enableActions(supplierBar_, {1, 5, 6}, {2, 3, 4});
    // Comes after the other changes, so that the page as it now stands counts as unchanged.
    common::markEntryUnchanged(*this);
}

void SupplierWindow::deleteSupplier()
{
    // Mode 3 lasts while the question and the delete run, and saveSupplier writes nothing in it.
    // Declining or a refusal goes back to mode 2 with the supplier still open; success ends in the
    // reset's mode 0.
    editMode_ = 3;
    const QString number = platform::trimmedText(txt_[0]->text());
    const common::WriteOutcome outcome = common::runDelete(*this, prompter_, number, kConfirmSupplierDelete, [&] {
        // The version sent is the one read when the row was shown, not a fresh one, so the store
        // can compare it with what is stored now.
        return SupplierStore(db_, session_).remove(number.toInt(), supplierVersion_);
    });
    if (!outcome.ok) {
        editMode_ = 2;   // declined or refused, told there
        return;
    }
    loadSupplierList();
    resetSupplierPage();
}

void SupplierWindow::printSuppliers()
{
    QString table;
    // The list is first written to a work table, whose name is then handed to the report. If that
    // fails, nothing is printed.
    if (!common::tryDb([&] { table = fillSupplierListTable(db_, session_); }))
        return;
    // The window may be opened without a print link, and calling an empty std::function would
    // throw.
    if (links_.print)
        links_.print(table, kSupplierListReport);
}

} // namespace suppliers
