/*
 * Runs the write-off dialog: an entry page that adds, changes and deletes, and a query page that
 * finds, prints and hands a hit over to the entry page. mode_ and shownVersion_ tell what the
 * entry fields stand for, and they decide whether a save writes a new document or replaces a
 * loaded one. Loading goes from a grid row through openLoss to the fields; saving goes back
 * through lossOnScreen to the store and ends in refresh, which returns the page to idle. guard_
 * and unsettled_ stand before the steps that would drop typed or unconfirmed work, so whatever
 * fills the fields must mark them unchanged afterwards.
 */
#include "materials/loss_window.h"

#include "common/line_amounts.h"
#include "common/number_format.h"
#include "common/read_or.h"
#include "common/save_protocol.h"
#include "common/session.h"
#include "common/unsettled_write.h"
#include "platform/db/db.h"
#include "platform/prompter.h"
#include "ui/entry_layout.h"
#include "ui/document_frame.h"
#include "ui/enter_walk.h"
#include "ui/figure_boxes.h"
#include "ui/grid_helper.h"
#include "ui/header_fields.h"
#include "ui/paper_choice_dialog.h"
#include "ui/widgets.h"
#include "ui/window_registry.h"
#include "common/text_checks.h"

#include <QComboBox>
#include <QDateEdit>
#include <QFocusEvent>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTabWidget>
#include <QTableWidget>
#include <QToolBar>
#include <QTreeWidget>
#include <QVBoxLayout>

namespace materials {

namespace {

// Headers, widths and cellsOf share one column order across thirteen columns; showLoss also picks
// figures from it by position.
const QStringList kGridHeaders = {"报损编号", "报损日期", "工地名称", "材料类别", "品名", "规格", "单位",
                                  "报损数量", "报损单价", "报损金额", "报损人", "备注", "库房名称"};
const QList<int> kGridWidths = {1500, 1500, 1600, 1500, 1500, 2000, 2000, 800, 2000, 1000, 2000, 1000, 1200};
// The voucher is a base name that reportFileFor completes for the chosen paper, while the detail
// report is a full file name.
const QString kVoucherReport = QStringLiteral("BSD");
const QString kDetailReport = QStringLiteral("BSMX.rpt");

// TobarBS, by position.
enum EntryButton { kAdd = 1, kChange, kDelete, kSave, kQuery, kRefresh };

// The order must follow kGridHeaders. An invalid date becomes an empty cell, and the figures get
// the same plain text here as in the entry boxes.
QStringList cellsOf(const Loss& loss)
{
    return {loss.number,
            loss.date.isValid() ? loss.date.toString(Qt::ISODate) : QString(),
            loss.site,
            loss.category,
            loss.name,
            loss.spec,
            loss.unit,
            common::plainNumber(loss.quantity),
            common::plainNumber(loss.price),
            common::plainNumber(loss.amount),
            loss.reporter,
            loss.remark,
            loss.storeName};
}

// Where a row keeps the number of its write-off: on the row itself, so a
// sort by a header never points a row at another write-off.
constexpr int kNumberRole = Qt::UserRole + 1;

void fillGrid(QTableWidget* grid, const std::vector<Loss>& losses)
{
    // Going down to no rows first discards the old items, so nothing of an earlier list survives
    // in the new one.
    grid->setRowCount(0);
    grid->setRowCount(int(losses.size()));
    for (int r = 0; r < int(losses.size()); ++r) {
        const QStringList cells = cellsOf(losses[size_t(r)]);
        for (int c = 0; c < cells.size(); ++c)
            grid->setItem(r, c, new QTableWidgetItem(cells[c]));
        // Column 0 alone carries the number, and numberAt reads it from there.
        grid->item(r, 0)->setData(kNumberRole, losses[size_t(r)].number);
    }
}

// The write-off of a row as it stands now; empty off the rows.
QString numberAt(const QTableWidget* grid, int row)
{
    // Qt reports row -1 when there is no current cell, and a row may lack its item; both give an
    // empty number, which the callers take as nothing to open.
    const QTableWidgetItem* item = row >= 0 ? grid->item(row, 0) : nullptr;
    return item ? item->data(kNumberRole).toString() : QString();
}

QLabel* label(const char* text)
{
    return new QLabel(QString::fromUtf8(text));
}

// The leading number of a box's text; an empty box is not a number.
bool blank(const QLineEdit* box)
{
    return common::isBlank(box->text());
}

} // namespace

// The order matters: the pages are built first, because the guard needs the entry panel and
// refresh needs the list, the toolbar and the fields. The entries of pages are tab positions, 0
// for entry and 1 for query. The database, prompter and session are used throughout the window's
// life.
LossWindow::LossWindow(platform::Db& db, platform::Prompter& prompter, const common::Session& session,
                       LossLinks links, QList<int> pages, int selectedPage, QWidget* parent,
                       common::PrinterProbe printerProbe)
    : QDialog(parent)
    , db_(db)
    , prompter_(prompter)
    , session_(session)
    , links_(std::move(links))
    , printerProbe_(std::move(printerProbe))
    , store_(db, session)
    , pages_(std::move(pages))
{
    setObjectName(kName);
    setWindowTitle(kCaption);
    resize(975, 635);

    QToolBar* bar = common::makeToolbar(QStringLiteral("Toolbar1"), {QStringLiteral("查询"), QStringLiteral("退出")},
                                        [this](const QString&) { reject(); });
    tree_ = new QTreeWidget;
    tree_->setObjectName(QStringLiteral("Tree"));
    tree_->setHeaderHidden(true);
    auto* root = new QTreeWidgetItem(tree_, {QStringLiteral("材料报损管理")});
    // The part of the key after "bh" selects the page in switchPage; the root has none, so a click
    // on it changes nothing.
    root->setData(0, Qt::UserRole, QStringLiteral("bh"));
    for (const auto& [key, text] : {std::pair{"bh01", "材料报损登记"}, std::pair{"bh02", "材料报损查询"}}) {
        auto* node = new QTreeWidgetItem(root, {QString::fromUtf8(text)});
        node->setData(0, Qt::UserRole, QString::fromLatin1(key));
    }
    tree_->expandAll();
    connect(tree_, &QTreeWidget::itemClicked, this, &LossWindow::switchPage);
    auto* panel = new QGroupBox(QStringLiteral("功能选择区"));
    panel->setObjectName(QStringLiteral("Pic1"));
    panel->setFixedWidth(230);
    (new QVBoxLayout(panel))->addWidget(tree_);

    tabs_ = new QTabWidget;
    tabs_->setObjectName(QStringLiteral("SSTab1"));
    entryPage_ = buildEntryPage();
    tabs_->addTab(entryPage_, QStringLiteral("材料报损登记"));
    tabs_->addTab(buildQueryPage(), QStringLiteral("材料报损查询"));
    // A page the user's functions do not grant stays greyed: neither its
    // tab nor the tree opens it.
    for (int page = 0; page < tabs_->count(); ++page)
        tabs_->setTabEnabled(page, pages_.contains(page));
    // A requested page that is not granted is passed over, and the tab widget keeps the one it
    // has.
    if (pages_.contains(selectedPage))
        tabs_->setCurrentIndex(selectedPage);

    auto* body = new QHBoxLayout;
    body->addWidget(panel);
    body->addWidget(tabs_, 1);
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(bar);
    layout->addLayout(body, 1);
    common::installEnterWalk(this);
    // A write-off being added, or a stored one loaded to change, is asked
    // about when it differs from how it was started or loaded.
    common::declareEntryPanel(*this, *entryPage_);
    guard_ = new common::EntryGuard(*this, prompter_, common::DocumentWindow::kAskDiscard);
    // When a save whose outcome was unknown turns out to be stored, this callback puts that
    // write-off on screen.
    unsettled_ = new common::UnsettledWrite(*this, prompter_, [this](const QString& number) { showStored(number); });
    common::UnsettledWrite::TypedEntry typed = common::typedEntryOf(*this);
    // Used when the stored write-off is what was typed, so that it is held as a finished save
    // instead of an open edit.
    typed.asSaved = [this] { holdStoredAsSaved(); };
    unsettled_->keepsTyping(std::move(typed));
    // Editing alone does not prove that something is loaded: 查询 sets that mode as well. The
    // version, which openLoss fills, tells the two apart.
    guard_->setHoldsEntry([this] {
        return mode_ == Mode::Adding || (mode_ == Mode::Editing && !shownVersion_.isEmpty());
    });
    guard_->marksItself();

    // Starts the window idle, with empty closed fields and a freshly read list.
    refresh();
    common::enableActions(entryBar_, {kAdd, kQuery, kRefresh}, {kChange, kDelete, kSave});
    clearQuery();
    common::centreOnScreen(*this);
}

LossWindow::~LossWindow() = default;

// The boxes are addressed by index everywhere else. txt_: 0 number, 1 unit, 2 quantity, 3 price, 4
// amount. cmb_: 0 site, 1 category, 2 name, 3 spec, 4 reporter, 5 store. Inserting a box in the
// middle shifts the meaning in eventFilter, lossOnScreen, showLoss and focusProblem.
QWidget* LossWindow::buildEntryPage()
{
    auto* page = new QWidget;
    page->setObjectName(QStringLiteral("Picture1"));
    for (int i = 0; i < 5; ++i) {
        txt_[i] = common::makeTextBox(QStringLiteral("TxtBs%1").arg(i));
        // Through this filter a box gets its focus shading, its list on entry and its check of
        // typed keys.
        txt_[i]->installEventFilter(this);
    }
    // The number comes from the store and is not typed.
    txt_[0]->setEnabled(false);
    // The second word of each pair is the field key that LossStore::checkEntry uses for the same
    // box.
    common::declareFigure(*txt_[2], {QStringLiteral("数量"), QStringLiteral("quantity")});
    common::declareFigure(*txt_[3], {QStringLiteral("单价"), QStringLiteral("price")});
    common::declareFigure(*txt_[4], {QStringLiteral("报损金额"), QStringLiteral("amount")});
    remark_ = new QPlainTextEdit;
    remark_->setObjectName(QStringLiteral("TxtBs5"));
    // Tab moves on to the next field instead of writing a tab character into the remark.
    remark_->setTabChangesFocus(true);
    remark_->setFixedHeight(48);
    remark_->installEventFilter(this);
    for (int i = 0; i < 6; ++i) {
        cmb_[i] = common::makeComboBox(QStringLiteral("CmbBS%1").arg(i));
        cmb_[i]->installEventFilter(this);
    }
    // The site and the store are not typed either; their buttons open a picker.
    cmb_[0]->setEnabled(false);
    cmb_[5]->setEnabled(false);
    common::replaceItems(cmb_[1], kCategories);
    date_ = common::makeDatePicker(QStringLiteral("DTPBS"));
    QPushButton* site = common::makeButton(QStringLiteral("cmdgd0"), QStringLiteral("..."));
    storeButton_ = common::makeButton(QStringLiteral("Cmdkf"), QStringLiteral("..."));
    QPushButton* material = common::makeButton(QStringLiteral("CmdLoad0"), QStringLiteral("..."));
    connect(site, &QPushButton::clicked, this, [this] {
        // A link may be unset; the user is told so, as an empty function must not be called.
        if (!links_.pickSite)
            return prompter_.tell(app::WindowRegistry::kNotAvailable);
        links_.pickSite(*this);
    });
    connect(storeButton_, &QPushButton::clicked, this, [this] {
        // The picker gets the window itself, as the site picker does, so the choice comes back
        // through the window.
        if (!links_.pickStore)
            return prompter_.tell(app::WindowRegistry::kNotAvailable);
        links_.pickStore(*this);
    });
    connect(material, &QPushButton::clicked, this, &LossWindow::pickMaterial);
    // activated reports a choice made by the user and stays silent when code sets the text, so
    // loading a stored write-off does not replace its quantity with what the store holds.
    connect(cmb_[3], qOverload<int>(&QComboBox::activated), this, &LossWindow::specChosen);
    // A changed quantity or price takes the amount with it: entering the
    // amount box computes it again.
    for (int i : {2, 3})
        connect(txt_[i], &QLineEdit::textEdited, this, [this] { txt_[4]->clear(); });

    const auto withButton = [](QWidget* field, QPushButton* button) {
        auto* row = new QHBoxLayout;
        row->setContentsMargins(0, 0, 0, 0);
        row->addWidget(field, 1);
        row->addWidget(button);
        return row;
    };
    auto* fields = new QGridLayout;
    // A field takes two grid columns, caption and box: column 2 puts its caption in 4 and its box
    // in 5.
    const auto put = [&](int row, int column, const char* caption, QWidget* field, QPushButton* button = nullptr) {
        fields->addWidget(label(caption), row, column * 2);
        if (button)
            fields->addLayout(withButton(field, button), row, column * 2 + 1);
        else
            fields->addWidget(field, row, column * 2 + 1);
    };
    put(0, 0, "报损编号编号：", txt_[0]);
    put(0, 1, "工地名称", cmb_[0], site);
    put(0, 2, "报损日期：", date_);
    put(1, 0, "库房名称", cmb_[5], storeButton_);
    put(1, 1, "材料类别：", cmb_[1]);
    put(1, 2, "品名：", cmb_[2], material);
    put(2, 0, "规格：", cmb_[3]);
    put(2, 1, "单位：", txt_[1]);
    put(2, 2, "数量：", txt_[2]);
    put(3, 0, "单价：", txt_[3]);
    put(3, 1, "报损金额：", txt_[4]);
    put(3, 2, "报损人：", cmb_[4]);
    fields->addWidget(label("备注："), 4, 0);
    // Spans columns 1 to 5, the rest of the six columns that three fields fill.
    fields->addWidget(remark_, 4, 1, 1, 5);

    list_ = common::makeListGrid(QStringLiteral("MSFBS"), kGridHeaders, kGridWidths);
    common::attachGridBehaviour(list_);
    // Asks before loading: the click opens a write-off only if the row has one and an unsettled
    // save does not hold the entry back.
    connect(list_, &QTableWidget::cellClicked, this, [this](int row) {
        if (const QString number = numberAt(list_, row); !number.isEmpty() && mayOpenAnother(number))
            openLoss(number);
    });
    // The positions are those of EntryButton, counted from 1, and the captions are the words
    // entryCommand compares. Reordering or renaming a button means changing the matching place
    // too.
    entryBar_ = common::makeToolbar(QStringLiteral("TobarBS"),
                                    {QStringLiteral("添加"), QStringLiteral("修改"), QStringLiteral("删除"),
                                     QStringLiteral("保存"), QStringLiteral("查询"), QStringLiteral("刷新")},
                                    [this](const QString& caption) { entryCommand(caption); });

    auto* title = new QLabel(QStringLiteral("<b>材料报损单</b>"));
    title->setAlignment(Qt::AlignCenter);
    auto* note = new QLabel(QStringLiteral("说明:如果报损材料不分摊到工地,则工地名称可以不用填写.2、这里的报损数量针对材料库中的物资，"
                                           "不针对已出库的物资。"));
    note->setStyleSheet(QStringLiteral("color: red"));
    note->setWordWrap(true);
    auto* layout = new QVBoxLayout(page);
    layout->addWidget(title);
    // Puts the fields under one parent, so openEntryFields can open or close them in a single
    // step.
    fields_ = common::makeEntryFields(fields);
    layout->addWidget(fields_);
    layout->addWidget(label("材料报损列表:"));
    layout->addWidget(list_, 1);
    layout->addWidget(note);
    layout->addWidget(entryBar_);
    return page;
}

// The conditions are addressed by index too: 0 site, 1 number, 2 category, 3 name, 4 spec, 5
// reporter. Date box 0 is the start and 1 the end.
QWidget* LossWindow::buildQueryPage()
{
    auto* page = new QWidget;
    page->setObjectName(QStringLiteral("Picture2"));
    for (int i = 0; i < 6; ++i) {
        conditions_[i] = common::makeComboBox(QStringLiteral("CmbTj%1").arg(i));
        conditions_[i]->installEventFilter(this);
    }
    common::replaceItems(conditions_[2], kCategories);
    QDate today = db_.serverToday();
    for (int i = 0; i < 2; ++i) {
        // The text box holds the condition and the picker merely writes into it, which lets a date
        // be left empty.
        dates_[i] = common::makeTextBox(QStringLiteral("KSRQ%1").arg(i));
        datePickers_[i] = common::makeDatePicker(QStringLiteral("DTPTJ%1").arg(i), dates_[i]);
        // Set before the signal is connected, so today's date does not land in the text box as a
        // condition.
        datePickers_[i]->setDate(today);
        connect(datePickers_[i], &QDateEdit::dateChanged, this,
                [this, i](const QDate& day) { dates_[i]->setText(day.toString(Qt::ISODate)); });
    }
    QPushButton* site = common::makeButton(QStringLiteral("cmdgd1"), QStringLiteral("..."));
    QPushButton* material = common::makeButton(QStringLiteral("CmdLoad1"), QStringLiteral("..."));
    QPushButton* query = common::makeButton(QStringLiteral("CmdTj"), QStringLiteral("查询"));
    QPushButton* clear = common::makeButton(QStringLiteral("CmdClear"), QStringLiteral("重置"));
    QPushButton* print = common::makeButton(QStringLiteral("CmdPrint"), QStringLiteral("打印"));
    connect(site, &QPushButton::clicked, this, [this] {
        if (!links_.pickQuerySite)
            return prompter_.tell(app::WindowRegistry::kNotAvailable);
        links_.pickQuerySite(*this);
    });
    connect(material, &QPushButton::clicked, this, &LossWindow::pickQueryMaterial);
    connect(query, &QPushButton::clicked, this, &LossWindow::runQuery);
    connect(clear, &QPushButton::clicked, this, &LossWindow::clearQuery);
    connect(print, &QPushButton::clicked, this, &LossWindow::printQuery);

    auto* frame = new QGroupBox(QStringLiteral("查询条件"));
    frame->setObjectName(QStringLiteral("Frm"));
    auto* grid = new QGridLayout(frame);
    // A field takes three grid columns here, the third for a button or picker, so three fields
    // fill the nine columns that the button row spans.
    const auto put = [&](int row, int column, const char* caption, QWidget* field, QWidget* extra = nullptr) {
        grid->addWidget(label(caption), row, column * 3);
        grid->addWidget(field, row, column * 3 + 1);
        if (extra)
            grid->addWidget(extra, row, column * 3 + 2);
    };
    put(0, 0, "工地名称(或项目名称)：", conditions_[0], site);
    put(0, 1, "报损编号：", conditions_[1]);
    put(0, 2, "材料大类：", conditions_[2]);
    put(1, 0, "品名：", conditions_[3], material);
    put(1, 1, "规格：", conditions_[4]);
    put(1, 2, "报损人：", conditions_[5]);
    put(2, 0, "开始日期：", dates_[0], datePickers_[0]);
    put(2, 1, "结束日期：", dates_[1], datePickers_[1]);
    auto* buttons = new QHBoxLayout;
    buttons->addWidget(label("注：任意选择条件或组合条件查询"));
    buttons->addStretch();
    for (QPushButton* button : {query, clear, print})
        buttons->addWidget(button);
    grid->addLayout(buttons, 3, 0, 1, 9);

    results_ = common::makeListGrid(QStringLiteral("MSFMX"), kGridHeaders, kGridWidths);
    connect(results_, &QTableWidget::cellDoubleClicked, this, [this](int row) { openQueryRow(row); });
    // Moving to another row opens it just as a double click does, which is why code that refills
    // this grid has to silence its signals.
    connect(results_, &QTableWidget::currentCellChanged, this, [this](int row, int, int previous) {
        if (row != previous)
            openQueryRow(row);
    });
    auto* layout = new QVBoxLayout(page);
    layout->addWidget(frame);
    layout->addWidget(label("材料报损查询明细"));
    layout->addWidget(results_, 1);
    layout->addWidget(label("注：鼠标双击要操作的记录，则进入操作界面"));
    return page;
}

void LossWindow::resizeEvent(QResizeEvent* event)
{
    QDialog::resizeEvent(event);
    // A changed size would otherwise leave the window off centre.
    common::centreOnScreen(*this);
}

// ------------------------------------------------------------ frame

void LossWindow::switchPage(QTreeWidgetItem* node)
{
    // "bh02" leaves "02" and so opens page 1; the root's "bh" leaves nothing and matches neither
    // case.
    const QString key = node->data(0, Qt::UserRole).toString().mid(2);
    if (key == QStringLiteral("01"))
        showPage(0);
    else if (key == QStringLiteral("02"))
        showPage(1);
}

void LossWindow::showPage(int page)
{
    // The tree nodes themselves are not greyed, so the grant is tested here, for openQueryRow as
    // well.
    if (pages_.contains(page))
        tabs_->setCurrentIndex(page);
}

bool LossWindow::eventFilter(QObject* watched, QEvent* event)
{
    // Several steps may act on one event: shading, the proposed amount, then the lists. With a
    // quantity of 3 and a price of 2.5, entering an empty amount box proposes 7.5. Except for a
    // refused key, the event goes on to the base class, so the box still handles it.
    auto* field = qobject_cast<QWidget*>(watched);
    if (field && (event->type() == QEvent::FocusIn || event->type() == QEvent::FocusOut))
        common::shadeForFocus(field, event->type() == QEvent::FocusIn);
    // The amount box offers quantity × price whenever the user enters it,
    // over an empty box or its own untouched proposal: a figure he typed
    // stays. The focus coming back from a message leaves what he typed.
    if (event->type() == QEvent::FocusIn && watched == txt_[4] && common::isUsersFocusMove(*event))
        if (const std::optional<QString> product = common::proposedAmountText(txt_[2]->text(), txt_[3]->text()))
            common::offerFigure(*txt_[4], *product);
    if (event->type() == QEvent::FocusIn) {
        // When a message closes, the focus returns to the field. Without this test that return
        // would run the list step again, and with it possibly the same message.
        if (common::isUsersFocusMove(*event)) {
            // Both are called for whatever field was entered; each acts on the boxes of its own
            // page.
            fillEntryList(watched);
            fillQueryList(watched);
        }
    }
    if (event->type() == QEvent::KeyPress && (watched == txt_[2] || watched == txt_[3] || watched == txt_[4]) &&
        common::refuseFigureKey(prompter_, *static_cast<QLineEdit*>(watched), *static_cast<QKeyEvent*>(event), kDigitsOnly)) {
        // Returning true ends the event here, so the refused character never reaches the box.
        return true;
    }
    return QDialog::eventFilter(watched, event);
}

// ------------------------------------------------------------ entry toolbar

void LossWindow::entryCommand(const QString& caption)
{
    // A save not known yet stays the entry's: the steps that leave it ask.
    if ((caption == QStringLiteral("添加") || caption == QStringLiteral("刷新")) && !unsettled_->mayLeave(caption))
        return;
    // The caption is the button's identity; one that matches no branch does nothing.
    if (caption == QStringLiteral("添加"))
        add();
    else if (caption == QStringLiteral("删除"))
        remove();
    else if (caption == QStringLiteral("保存"))
        save();
    else if (caption == QStringLiteral("查询")) {
        showPage(1);
        mode_ = Mode::Editing;
    } else if (caption == QStringLiteral("刷新")) {
        refresh();
        // refresh ends with 保存 greyed, so this has to follow it to turn the button on.
        common::enableActions(entryBar_, {kAdd, kSave, kQuery, kRefresh}, {kChange, kDelete});
    }
    // 修改: a write-off becomes editable by a click in the list.
}

void LossWindow::add()
{
    // Set before resetEntry, which in idle mode would read the list again and set the idle
    // buttons.
    mode_ = Mode::Adding;
    // A version left from a loaded write-off must not go along with a new one.
    shownVersion_.clear();
    resetEntry();
    date_->setDate(db_.serverToday());
    // The number is a preview for the eye: lossOnScreen leaves it out while adding, and the save
    // draws the real one.
    txt_[0]->setText(common::previewNumberOrTell(prompter_, [&] { return store_.previewNumber(); }));
    common::enableActions(entryBar_, {kSave, kQuery, kRefresh}, {kAdd, kChange, kDelete});
    // openLoss switches this button off for a stored write-off, so a new one has to switch it on
    // again.
    storeButton_->setEnabled(true);
    common::openEntryFields(*fields_, true);
    // The started form is where the entry begins: the site picked next is
    // the user's.
    guard_->markUnchanged();
    // Comes after the mark, so a picked site counts as a change the user would lose.
    if (links_.pickSite)
        links_.pickSite(*this);
}

void LossWindow::refresh()
{
    // Idle must be set first: it makes resetEntry read the list again and set the buttons.
    mode_ = Mode::Idle;
    shownVersion_.clear();
    resetEntry();
    common::openEntryFields(*fields_, false);
}

// Empties the fields (the store stays, for the next write-off from it); idle,
// it lists the write-offs again.
void LossWindow::resetEntry()
{
    // Clearing from code does not emit textEdited, so the link from quantity and price to the
    // amount stays quiet.
    for (QLineEdit* box : txt_)
        box->clear();
    remark_->clear();
    for (int i = 0; i < 5; ++i)
        cmb_[i]->setEditText(QString());
    // While adding, the list stays as it is and add sets its own buttons.
    if (mode_ != Mode::Idle)
        return;
    fillList();
    common::enableActions(entryBar_, {kAdd, kQuery, kRefresh}, {kChange, kDelete, kSave});
}

void LossWindow::fillList()
{
    // A failed read is told to the user and leaves the list empty instead of showing stale rows.
    fillGrid(list_, common::readListOrTell(prompter_, [&] { return store_.list(); }).value_or(std::vector<Loss>()));
}

std::optional<common::Refusal> LossWindow::entryProblem() const
{
    // No number means that nothing was started or loaded, so this comes before the tests of single
    // fields.
    if (common::isBlank(txt_[0]->text()))
        return common::Refusal{kNumberRequired, QStringLiteral("number")};
    // Blanks are tested on the text, because once lossOnScreen has made numbers of the boxes, an
    // empty price could not be told from a typed 0.
    for (const auto& [box, caption, field] : {std::tuple{txt_[1], "单位", "unit"}, std::tuple{txt_[2], "数量", "quantity"},
                                              std::tuple{txt_[3], "单价", "price"},
                                              std::tuple{txt_[4], "报损金额", "amount"}})
        if (blank(box))
            return common::Refusal{kFieldRequired.arg(QString::fromUtf8(caption)), QString::fromUtf8(field)};
    // The store runs the same check again in save; running it here gives the message before any
    // write begins.
    return LossStore::checkEntry(lossOnScreen());
}

void LossWindow::focusProblem(const common::Refusal& problem)
{
    // The keys are those used in refusals by entryProblem and by the store. An unknown or empty
    // key finds nothing, and a disabled box is passed over, as it could not take the focus.
    const std::map<QString, QWidget*> fields = {{"number", txt_[0]},   {"remark", remark_},   {"date", date_},
                                                 {"quantity", txt_[2]}, {"price", txt_[3]},    {"amount", txt_[4]},
                                                 {"site", cmb_[0]},     {"category", cmb_[1]}, {"name", cmb_[2]},
                                                 {"spec", cmb_[3]},     {"unit", txt_[1]},     {"reporter", cmb_[4]},
                                                 {"store", cmb_[5]}};
    if (auto at = fields.find(problem.field); at != fields.end() && at->second->isEnabled())
        at->second->setFocus(Qt::OtherFocusReason);
}

void LossWindow::save()
{
    if (mode_ == Mode::Deleting) {
        remove();
        return;
    }
    common::SaveSteps steps;
    // The steps are functions, so they read the screen when runSave calls them, not when they are
    // set up here.
    steps.check = common::figuresFirst(*entryPage_, [this] { return entryProblem(); });
    // Nothing is being entered: the fields are only emptied again.
    steps.save = [this](const common::Answers&) {
        return mode_ == Mode::Idle ? common::SaveOutcome::done() : store_.save(lossOnScreen());
    };
    steps.fields = [this] { return common::entryPrint(*this); };
    // Read now because the box is overwritten with the stored number below. finishSave receives
    // both and can compare them: a preview ending in 03 may have been stored as 04 if someone
    // saved in between.
    const QString previewed = mode_ == Mode::Adding ? platform::trimmedText(txt_[0]->text()) : QString();
    const common::SaveOutcome outcome = common::runSave(*this, prompter_, steps);
    // A save that did not go through leaves mode, version and typed text untouched, so the user
    // can correct and try again.
    if (!outcome.saved()) {
        focusProblem(outcome.refusal);
        return;
    }
    if (mode_ == Mode::Idle) {
        refresh();
        return;
    }
    // The stored number stands in the box while the printing question is asked; refresh clears it
    // afterwards.
    txt_[0]->setText(outcome.number);
    // The voucher is printed from the callback by the number stored, not from the fields.
    common::finishSave(prompter_, outcome,
                       {kAskPrint, [this](const QString& number) { printVoucher(number); }, {}, previewed});
    // Last, because it empties the fields and closes the entry.
    refresh();
}

// A save whose answer was lost, found stored: as after a save the list
// shows it, and the write-off typed is that stored one now, loaded to be
// changed as a listed one is. Unread, it goes as after any save.
void LossWindow::showStored(const QString& number)
{
    // Applies to a new write-off alone; in other modes the fields already belong to something
    // else.
    if (mode_ != Mode::Adding)
        return;
    fillList();
    // openLoss switches to editing with the stored version, so the next save replaces this
    // write-off and does not add a second one. If it cannot be loaded, the page returns to idle.
    if (number.isEmpty() || !openLoss(number))
        refresh();
}

// Shown, nothing typed put back over it: the write-off stays on screen as
// a save leaves the window, its fields closed and 添加 on.
void LossWindow::holdStoredAsSaved()
{
    // Continues from showStored: without a loaded version there is nothing on screen to hold.
    if (mode_ != Mode::Editing || shownVersion_.isEmpty())
        return;
    mode_ = Mode::Idle;
    // With idle mode and no version the guard no longer regards the fields as an entry and lets
    // the user leave without a question.
    shownVersion_.clear();
    common::openEntryFields(*fields_, false);
    common::enableActions(entryBar_, {kAdd, kQuery, kRefresh}, {kChange, kDelete, kSave});
    // The fields are still filled, so the present content becomes the state that later changes are
    // measured against.
    guard_->markUnchanged();
}

void LossWindow::remove()
{
    mode_ = Mode::Deleting;
    const QString number = txt_[0]->text();
    // The shown version goes along, so the store can refuse a write-off that changed since it was
    // loaded. If the outcome is not ok, the write-off stays on screen.
    const common::WriteOutcome outcome =
        common::runDelete(*this, prompter_, number, {}, [&] { return store_.remove(number, shownVersion_); });
    if (outcome.ok)
        refresh();
}

// The one way from the fields to a Loss, used by the check and by the save. Texts are passed as
// typed; the store trims them.
Loss LossWindow::lossOnScreen() const
{
    Loss loss;
    // A new write-off shows only a preview: the save draws its number.
    loss.number = mode_ == Mode::Adding ? QString() : platform::trimmedText(txt_[0]->text());
    // An empty number and an empty version together make this a new write-off to the store.
    loss.version = mode_ == Mode::Adding ? QString() : shownVersion_;
    loss.date = date_->date();
    loss.site = cmb_[0]->currentText();
    loss.category = cmb_[1]->currentText();
    loss.name = cmb_[2]->currentText();
    loss.spec = cmb_[3]->currentText();
    loss.unit = txt_[1]->text();
    // The figures must have passed the blank test in entryProblem, since a double cannot say that
    // its box was empty.
    loss.quantity = common::typedFigure(txt_[2]->text());
    loss.price = common::typedFigure(txt_[3]->text());
    loss.amount = common::typedFigure(txt_[4]->text());
    loss.reporter = cmb_[4]->currentText();
    loss.remark = remark_->toPlainText();
    loss.storeName = cmb_[5]->currentText();
    return loss;
}

void LossWindow::showLoss(const Loss& loss)
{
    // Positions 7, 8 and 9 are quantity, price and amount, so the boxes show the figures exactly
    // as the list does.
    const QStringList cells = cellsOf(loss);
    txt_[0]->setText(loss.number);
    date_->setDate(loss.date);
    cmb_[0]->setEditText(loss.site);
    cmb_[1]->setEditText(loss.category);
    cmb_[2]->setEditText(loss.name);
    cmb_[3]->setEditText(loss.spec);
    txt_[1]->setText(loss.unit);
    // setText does not emit textEdited, so filling quantity and price does not wipe the stored
    // amount.
    txt_[2]->setText(cells[7]);
    txt_[3]->setText(cells[8]);
    txt_[4]->setText(cells[9]);
    cmb_[4]->setEditText(loss.reporter);
    remark_->setPlainText(loss.remark);
    cmb_[5]->setEditText(loss.storeName);
}

// Loads the stored write-off into the entry page for editing; false (after
// saying why) when it is gone or its store is.
bool LossWindow::openLoss(const QString& number)
{
    // A failed read and a write-off that is gone both arrive as nullopt and are answered with the
    // same message.
    const std::optional<Loss> loss = common::readOr([&] { return store_.load(number); }, std::optional<Loss>());
    if (!loss) {
        prompter_.tell(common::kStaleDocument);
        return false;
    }
    showLoss(*loss);
    // Kept beyond this method: the spec list and the stock offer use the store's name only while
    // an id is known.
    storeId_ = common::readOr([&] { return store_.storeId(loss->storeName); }, std::optional<int>());
    if (!storeId_) {
        prompter_.tell(kNoSuchStore);
        return false;
    }
    // Taken once the store is found; lossOnScreen returns it on save, where it decides whether
    // someone else changed the write-off in the meantime.
    shownVersion_ = loss->version;
    common::enableActions(entryBar_, {kAdd, kChange, kDelete, kSave, kQuery, kRefresh}, {});
    // A loaded write-off keeps its store: the picker is closed for it.
    storeButton_->setEnabled(false);
    common::openEntryFields(*fields_, true);
    mode_ = Mode::Editing;
    // Follows the filling of the fields, or the loaded text itself would count as a change.
    guard_->markUnchanged();
    return true;
}

// Another write-off opened over the entry: a save of it not known yet is asked about.
bool LossWindow::mayOpenAnother(const QString& number)
{
    // Reopening the write-off already on screen skips the question, as the second test runs only
    // for a different number.
    return number == platform::trimmedText(txt_[0]->text()) || unsettled_->mayLeave(common::kOpenAnotherEntryStep);
}

void LossWindow::reject()
{
    // Escape and the window's close button also end in reject for a QDialog, so this one test
    // covers them together with 退出.
    if (!guard_->mayLeave())
        return;
    QDialog::reject();
}

void LossWindow::printVoucher(const QString& number)
{
    // The choice is kept in paper_ and offered again for the next voucher.
    paper_ = common::ChoosePaper(prompter_, paper_, this);
    // Covers a failed database step and a write-off that no longer exists; in both cases nothing
    // is printed.
    if (!common::readOr([&] { return store_.fillVoucherTable(number); }, false))
        return;
    common::PrintRequest request;
    // The report reads the user's work table, which the call above has just filled, so the fill
    // must come first.
    request.workTable = session_.userTempTable();
    request.reportFile = common::reportFileFor(kVoucherReport, paper_);
    request.output = printOutput_;
    common::PrintDocumentReport(db_, prompter_, request, printerProbe_, this);
}

// ------------------------------------------------------------ entry fields

void LossWindow::fillEntryList(QObject* field)
{
    const auto fill = [](QComboBox* combo, const std::function<QStringList()>& read) {
        // The list is read before replaceItems begins, so a read that fails leaves the old items
        // in place.
        common::tryDb([&] { common::replaceItems(combo, read()); });
    };
    const QString category = platform::trimmedText(cmb_[1]->currentText());
    // Names depend on the category. Without one the user is told and sent to the box that is
    // missing, and the method ends before any query.
    if (field == cmb_[2]) {
        if (category.isEmpty()) {
            prompter_.tell(kChooseCategory);
            cmb_[1]->setFocus();
            return;
        }
        fill(cmb_[2], [&] { return store_.names(category); });
    } else if (field == cmb_[3]) {
        if (common::isBlank(cmb_[2]->currentText())) {
            prompter_.tell(kChooseName);
            cmb_[2]->setFocus();
            return;
        }
        // Without a known store id a blank name is sent, so text left in the store box does not
        // count as a choice.
        const QString store = storeId_ ? cmb_[5]->currentText() : QString();
        fill(cmb_[3], [&] { return store_.specs(category, cmb_[2]->currentText(), store); });
    } else if (field == cmb_[4]) {
        fill(cmb_[4], [&] { return store_.reporters(); });
    }
    // Takes effect for plain line boxes, such as the amount; a combo box is no QLineEdit and
    // passes by.
    if (auto* box = qobject_cast<QLineEdit*>(field))
        common::selectForTyping(*box);
}

// A 规格 chosen from its list proposes what the store holds of it.
void LossWindow::specChosen()
{
    // The stock row is found by category, name, spec and store together, so those boxes must be
    // filled before the spec is chosen.
    const std::optional<LossStockOffer> offer = common::readOr(
        [&] {
            return store_.stockOffer(cmb_[1]->currentText(), cmb_[2]->currentText(), cmb_[3]->currentText(),
                                     storeId_ ? cmb_[5]->currentText() : QString());
        },
        std::optional<LossStockOffer>());
    // The quantity proposed is the whole stock of the spec. With no matching row or a failed read,
    // unit, quantity and price are emptied, so the figures of the spec chosen before do not
    // remain.
    txt_[1]->setText(offer ? offer->unit : QString());
    txt_[2]->setText(offer ? common::plainNumber(offer->quantity) : QString());
    txt_[3]->setText(offer ? common::plainNumber(offer->price) : QString());
}

void LossWindow::pickMaterial()
{
    // The picker needs category and store, so both are settled before the link is tried, and the
    // first one missing gives the message.
    if (common::isBlank(cmb_[1]->currentText())) {
        prompter_.tell(kChooseCategory);
        cmb_[1]->setFocus();
        return;
    }
    // Looked up again from the box's present text, as a picker may have changed the store since
    // the id was last read.
    storeId_ = common::readOr([&] { return store_.storeId(cmb_[5]->currentText()); }, std::optional<int>());
    if (!storeId_) {
        prompter_.tell(kNoSuchStore);
        return;
    }
    if (!links_.pickMaterial)
        return prompter_.tell(app::WindowRegistry::kNotAvailable);
    links_.pickMaterial(*this, platform::trimmedText(cmb_[1]->currentText()),
                        platform::trimmedText(cmb_[5]->currentText()));
}

// ------------------------------------------------------------ query page

void LossWindow::fillQueryList(QObject* field)
{
    const auto fill = [](QComboBox* combo, const std::function<QStringList()>& read) {
        // A failed read keeps the old items, as on the entry page.
        common::tryDb([&] { common::replaceItems(combo, read()); });
    };
    const QString category = platform::trimmedText(conditions_[2]->currentText());
    if (field == conditions_[0]) {
        fill(conditions_[0], [&] { return store_.allSites(); });
    } else if (field == conditions_[1]) {
        // Follows the site condition: with a site chosen only its numbers are offered.
        fill(conditions_[1], [&] { return store_.numbers(conditions_[0]->currentText()); });
    } else if (field == conditions_[3]) {
        if (category.isEmpty()) {
            prompter_.tell(kChooseCategory);
            conditions_[2]->setFocus();
            return;
        }
        fill(conditions_[3], [&] { return store_.names(category); });
    } else if (field == conditions_[4]) {
        // The spec list needs a name first, and the focus moves there, just as the name list needs
        // a category.
        if (common::isBlank(conditions_[3]->currentText())) {
            prompter_.tell(kChooseName);
            conditions_[3]->setFocus();
            return;
        }
        // This page has no store condition, so the specs of any store are offered.
        fill(conditions_[4], [&] { return store_.specsInAnyStore(category, conditions_[3]->currentText()); });
    } else if (field == conditions_[5]) {
        fill(conditions_[5], [&] { return store_.reporters(); });
    }
}

void LossWindow::pickQueryMaterial()
{
    // The category narrows what the picker shows, so it is required before the link is tried.
    if (common::isBlank(conditions_[2]->currentText())) {
        prompter_.tell(kChooseCategory);
        conditions_[2]->setFocus();
        return;
    }
    if (!links_.pickQueryMaterial)
        return prompter_.tell(app::WindowRegistry::kNotAvailable);
    links_.pickQueryMaterial(*this, platform::trimmedText(conditions_[2]->currentText()));
}

void LossWindow::runQuery()
{
    LossConditions c;
    // Blank texts are passed on as they are; the store leaves out a condition that is blank.
    c.site = conditions_[0]->currentText();
    c.number = conditions_[1]->currentText();
    c.category = conditions_[2]->currentText();
    c.name = conditions_[3]->currentText();
    c.spec = conditions_[4]->currentText();
    c.reporter = conditions_[5]->currentText();
    // A date that is no day is said so, not sent to the server.
    for (int i = 0; i < 2; ++i) {
        // An empty box and a wrong date both give an invalid day, and the text tells them apart:
        // empty means no limit, while 2024-02-30 is refused.
        const QString text = platform::trimmedText(dates_[i]->text());
        const QDate day = common::dateFromText(text);
        if (!text.isEmpty() && !day.isValid()) {
            // The old hits go as well, so neither the grid nor a later print shows rows from an
            // earlier query.
            found_.clear();
            fillGrid(results_, found_);
            prompter_.tell(i == 0 ? kStartDate : kEndDate);
            dates_[i]->setFocus();
            return;
        }
        (i == 0 ? c.from : c.to) = day;
    }
    // Kept as a member because printQuery prints these very rows. A failed read leaves them empty.
    found_ = common::readListOrTell(prompter_, [&] { return store_.find(c); }).value_or(std::vector<Loss>());
    // Filling the grid may move its current cell, and that signal would open a write-off the user
    // did not choose.
    const QSignalBlocker quiet(results_);
    fillGrid(results_, found_);
}

void LossWindow::clearQuery()
{
    for (QComboBox* combo : conditions_)
        combo->setEditText(QString());
    for (int i = 0; i < 2; ++i) {
        // An empty box means no limit, so a reset removes the dates from the conditions although
        // the pickers show today.
        dates_[i]->clear();
        // Without this the picker's dateChanged would write today's date into the box just
        // cleared.
        const QSignalBlocker quiet(datePickers_[i]);
        datePickers_[i]->setDate(db_.serverToday());
    }
    found_.clear();
    // Keeps the emptied grid from reporting a change of row.
    const QSignalBlocker quiet(results_);
    fillGrid(results_, found_);
}

void LossWindow::printQuery()
{
    // Prints what the last query found, even if the conditions were edited since; with nothing
    // found there is nothing to do.
    if (found_.empty())
        return;
    // If the work table cannot be filled, no report is started on a partial list.
    if (!common::tryDb([&] { store_.fillReportTable(found_); }))
        return;
    common::PrintRequest request;
    request.workTable = session_.userTempTable();
    request.reportFile = kDetailReport;
    request.output = printOutput_;
    common::PrintDocumentReport(db_, prompter_, request, printerProbe_, this);
}

// A write-off opened from the results is edited on the entry page; it
// arrives with 保存 greyed until it is clicked in the entry list.
void LossWindow::openQueryRow(int row)
{
    // The row may be -1 when the grid loses its current cell; the number is then empty and the
    // method ends.
    const QString number = numberAt(results_, row);
    // The order saves work and questions: first whether there is a number, then whether the entry
    // may be left, and only then the load.
    if (number.isEmpty() || !mayOpenAnother(number) || !openLoss(number))
        return;
    // Must follow openLoss, which turns the whole toolbar on, 保存 included.
    common::enableActions(entryBar_, {kAdd, kChange, kDelete, kQuery, kRefresh}, {kSave});
    showPage(0);
}

} // namespace materials
