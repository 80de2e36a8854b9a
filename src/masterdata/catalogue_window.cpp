/*
 * Runs a dialog for stores, material names and stock items, with a store tree beside three tabbed
 * pages. A toolbar button sends its caption to its page's command method, which works through
 * store_ and reports the outcome through prompter_. Choosing a grid row copies its cells into the
 * entry fields and sets the page's mode to Change; adding sets it to Add, and saving hands fields
 * and mode to store_ together. The pages share loading_, which keeps the row loaders quiet while
 * grids are refilled. Once code has filled a page it is marked unchanged, so that its own text
 * does not pass for typing.
 */
#include "masterdata/catalogue_window.h"

#include "admin/operation_password_dialog.h"
#include "ui/entry_layout.h"
#include "ui/figure_boxes.h"
#include "ui/window_registry.h"
#include "ui/enter_walk.h"
#include "ui/grid_helper.h"
#include "common/number_format.h"
#include "common/read_or.h"
#include "common/save_protocol.h"
#include "common/session.h"
#include "ui/symbol_dialog.h"
#include "ui/walk_progress.h"
#include "ui/widgets.h"
#include "masterdata/store_copy_window.h"
#include "platform/db/db.h"
#include "platform/paths.h"
#include "platform/prompter.h"
#include "common/text_checks.h"

#include <QAction>
#include <QComboBox>
#include <QFocusEvent>
#include <QGridLayout>
#include <QGuiApplication>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QScreen>
#include <QSplitter>
#include <QTabWidget>
#include <QTableWidget>
#include <QTimer>
#include <QToolBar>
#include <QTreeWidget>
#include <QVBoxLayout>

namespace masterdata {

namespace {

// Offered on both the names page and the stock page. The chosen text itself goes to namesOf and
// subclassesOf as the search key, so rewording an entry here changes what those lookups ask for.
const QStringList kCategories = {QStringLiteral("大材"), QStringLiteral("零星材料"), QStringLiteral("租赁材料")};
// Role under which a tree node keeps its path as a string list of one to three parts: store,
// category, subclass. The root carries none, which is how selectTreeNode recognises it.
constexpr int kNodeRole = Qt::UserRole + 1;
// These indices must match the order of the addTab calls in the constructor, because settle and
// setCurrentIndex address the pages by number.
constexpr int kStoresPage = 0;
constexpr int kNamesPage = 1;
constexpr int kStockPage = 2;
// Told before the plain message of a failed write.
const QString kSaveFailed = QStringLiteral("保存失败：");
const QString kDeleteFailed = QStringLiteral("删除失败：");
const QString kImportFailed = QStringLiteral("导入失败：");

// What the page shows now (just started, loaded or stored) is no entry of
// the user's.
void settle(QTabWidget& tabs, int page)
{
    common::markEntryUnchanged(*tabs.widget(page));
}

QString appTitle()
{
    return QGuiApplication::applicationDisplayName();
}

QTableWidget* grid(const QString& name, const QStringList& headers, const QList<int>& twips)
{
    QTableWidget* table = common::makeListGrid(name, headers, twips);
    // The row loaders work from currentRow(), one row at a time, so a wider selection would show
    // more rows as chosen than the fields and the delete command deal with.
    table->setSelectionMode(QAbstractItemView::SingleSelection);
    return table;
}

// Cells are given in column order. The row count read before the insertion is the index of the new
// last row: with 3 rows present, the new one is row 3. The table takes ownership of the items.
void appendRow(QTableWidget* table, const QStringList& cells)
{
    const int row = table->rowCount();
    table->insertRow(row);
    for (int c = 0; c < cells.size(); ++c) {
        auto* item = new QTableWidgetItem(cells[c]);
        item->setTextAlignment(Qt::AlignCenter);
        table->setItem(row, c, item);
    }
}

QLabel* label(const QString& text)
{
    return new QLabel(text);
}

} // namespace

// A fixed list handed to the unit box once, when the stock page is built. The name, store and
// subclass boxes differ: they are refilled from the database when the user enters them.
QStringList CatalogueWindow::units()
{
    return {QStringLiteral("吨"),   QStringLiteral("斤"),     QStringLiteral("公斤"),   QStringLiteral("块"),
            QStringLiteral("千块"), QStringLiteral("平方米"), QStringLiteral("立方米"), QStringLiteral("米"),
            QStringLiteral("㎡"),   QStringLiteral("m3 "),    QStringLiteral("Kg"),     QStringLiteral("桶"),
            QStringLiteral("只"),   QStringLiteral("个"),     QStringLiteral("把"),     QStringLiteral("樘"),
            QStringLiteral("扇"),   QStringLiteral("台"),     QStringLiteral("本"),     QStringLiteral("瓶"),
            QStringLiteral("捆"),   QStringLiteral("顶"),     QStringLiteral("箱"),     QStringLiteral("卷"),
            QStringLiteral("套"),   QStringLiteral("张"),     QStringLiteral("盒"),     QStringLiteral("根"),
            QStringLiteral("支"),   QStringLiteral("付"),     QStringLiteral("件"),     QStringLiteral("条"),
            QStringLiteral("颗")};
}

CatalogueWindow::CatalogueWindow(platform::Db& db, platform::Prompter& prompter, common::Session& session,
                                 CatalogueLinks links, QWidget* parent)
    : QDialog(parent)
    , db_(db)
    , prompter_(prompter)
    , session_(session)
    , links_(std::move(links))
    , store_(db, session)
{
    setObjectName(kName);
    setWindowTitle(kName);
    resize(1100, 700);

    auto* toolbar = new QToolBar(this);
    toolbar->setObjectName(QStringLiteral("Toolbar1"));
    QAction* quit = toolbar->addAction(QStringLiteral("退出"));
    quit->setObjectName(QStringLiteral("退出"));
    connect(quit, &QAction::triggered, this, &QDialog::reject);

    tree_ = new QTreeWidget;
    tree_->setObjectName(QStringLiteral("Tree"));
    tree_->setHeaderHidden(true);
    common::declareRecordList(*tree_);
    connect(tree_, &QTreeWidget::itemClicked, this, [this](QTreeWidgetItem* node) { selectTreeNode(node); });

    tabs_ = new QTabWidget;
    tabs_->setObjectName(QStringLiteral("SSTab1"));
    tabs_->addTab(buildStoresPage(), QStringLiteral("库房设置"));
    tabs_->addTab(buildNamesPage(), QStringLiteral("材料品名设置"));
    tabs_->addTab(buildStockPage(), QStringLiteral("材料库信息维护"));
    tabs_->setCurrentIndex(kStockPage);

    auto* splitter = new QSplitter;
    splitter->addWidget(tree_);
    splitter->addWidget(tabs_);
    splitter->setStretchFactor(1, 4);
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(toolbar);
    layout->addWidget(splitter);

    // Comes after all three pages are built, since it reaches into their toolbars, grids, boxes
    // and field containers through member pointers that the build methods set.
    InitCatalogueWindow();
    common::installEnterWalk(this);
    common::centreOnScreen(*this);
}

// ------------------------------------------------------------ building

QToolBar* CatalogueWindow::pageToolbar(const QString& name, const QStringList& captions,
                                       void (CatalogueWindow::*handler)(const QString&))
{
    // The caption is the only link between a button and its action. The command methods compare it
    // literally and do nothing for a caption they do not know, so a button's text must be changed
    // in the build method and in the command method together.
    return common::makeToolbar(name, captions, [this, handler](const QString& caption) { (this->*handler)(caption); });
}

// The object name is more than a label: focusField looks a field up by it when a refusal names the
// field to correct. The event filter brings focus shading, selection on entry and the refilling
// done in enteredField.
QLineEdit* CatalogueWindow::lineEdit(const QString& name)
{
    auto* edit = new QLineEdit;
    edit->setObjectName(name);
    edit->installEventFilter(this);
    return edit;
}

// Boxes made without items start empty and get their lists later, from enteredField or
// fillStoreCombo.
QComboBox* CatalogueWindow::comboBox(const QString& name, const QStringList& items)
{
    QComboBox* combo = common::makeComboBox(name, items);
    combo->installEventFilter(this);
    return combo;
}

QWidget* CatalogueWindow::buildStoresPage()
{
    auto* page = new QWidget;
    storesBar_ = pageToolbar(QStringLiteral("TobarKF"),
                             {QStringLiteral("添加"), QStringLiteral("删除"), QStringLiteral("保存"), QStringLiteral("刷新")},
                             &CatalogueWindow::storesPageCommand);
    txtKF_[0] = lineEdit(QStringLiteral("TxtKF0"));
    txtKF_[1] = lineEdit(QStringLiteral("TxtKF1"));
    storesGrid_ = grid(QStringLiteral("MSFKF"), {QStringLiteral("库房编号"), QStringLiteral("库房名称")}, {900, 2600});
    common::attachGridBehaviour(storesGrid_, common::GridBehaviour::WheelByRow);
    // Both signals are needed. Moving with the keyboard changes the current cell without a click,
    // while clicking the cell that is already current emits only cellClicked, for example to get
    // back to a row after 添加 has replaced the fields.
    connect(storesGrid_, &QTableWidget::cellClicked, this, [this] { loadStoreRow(); });
    connect(storesGrid_, &QTableWidget::currentCellChanged, this, [this] { loadStoreRow(); });

    auto* form = new QGridLayout;
    form->addWidget(label(QStringLiteral("编号：")), 0, 0);
    form->addWidget(txtKF_[0], 0, 1);
    form->addWidget(label(QStringLiteral("库房名称：")), 1, 0);
    form->addWidget(txtKF_[1], 1, 1);
    auto* layout = new QVBoxLayout(page);
    layout->addWidget(storesBar_);
    layout->addWidget(label(QStringLiteral("库房设置")));
    // The form gets a container of its own so that the fields can be opened and closed in one
    // call. The warning text and the grid stay outside it and remain usable.
    storesFields_ = common::makeEntryFields(form);
    layout->addWidget(storesFields_);
    layout->addWidget(label(
        QStringLiteral("说明：库房一旦设置，请不要轻易改动，特别是已经有该库房进出物资的情况下一定不能更改或删除库房")));
    layout->addWidget(storesGrid_);
    return page;
}

QWidget* CatalogueWindow::buildNamesPage()
{
    auto* page = new QWidget;
    namesBar_ = pageToolbar(QStringLiteral("TobarPM"),
                            {QStringLiteral("添加"), QStringLiteral("删除"), QStringLiteral("保存"), QStringLiteral("刷新")},
                            &CatalogueWindow::namesPageCommand);
    txtPm_[0] = lineEdit(QStringLiteral("TxtPm0"));
    txtPm_[1] = lineEdit(QStringLiteral("TxtPm1"));
    cmbPM_[0] = comboBox(QStringLiteral("CmbPM0"), kCategories);
    cmbPM_[1] = comboBox(QStringLiteral("CmbPM1"));
    namesGrid_ = grid(QStringLiteral("MSFPM"),
                      {QStringLiteral("编号"), QStringLiteral("类别"), QStringLiteral("二级类"), QStringLiteral("品名")},
                      {900, 1400, 1400, 1000});
    // Sorting by header does not upset loadNameRow, because it reads the values back from the
    // cells of the current row rather than from a list kept beside the grid.
    common::attachGridBehaviour(namesGrid_,
                                common::GridBehaviours(common::GridBehaviour::SortOnHeaderClick) |
                                    common::GridBehaviour::WheelByRow);
    connect(namesGrid_, &QTableWidget::cellClicked, this, [this] { loadNameRow(); });
    connect(namesGrid_, &QTableWidget::currentCellChanged, this, [this] { loadNameRow(); });

    auto* form = new QGridLayout;
    form->addWidget(label(QStringLiteral("编号：")), 0, 0);
    form->addWidget(txtPm_[0], 0, 1);
    form->addWidget(label(QStringLiteral("类别：")), 1, 0);
    form->addWidget(cmbPM_[0], 1, 1);
    form->addWidget(label(QStringLiteral("二级类别：")), 2, 0);
    form->addWidget(cmbPM_[1], 2, 1);
    form->addWidget(label(QStringLiteral("可自定义手工输入")), 2, 2);
    form->addWidget(label(QStringLiteral("品名：")), 3, 0);
    form->addWidget(txtPm_[1], 3, 1);
    auto* layout = new QVBoxLayout(page);
    layout->addWidget(namesBar_);
    layout->addWidget(label(QStringLiteral("原材料品名登记")));
    namesFields_ = common::makeEntryFields(form);
    layout->addWidget(namesFields_);
    layout->addWidget(label(QStringLiteral("二级类别说明：如果该材料没有二级类别，可以不用输入")));
    layout->addWidget(label(QStringLiteral("这里也可不用登记，直接在材料库信息维护里登记")));
    layout->addWidget(namesGrid_);
    return page;
}

QWidget* CatalogueWindow::buildStockPage()
{
    auto* page = new QWidget;
    stockBar_ = pageToolbar(QStringLiteral("TobarSL"),
                            {QStringLiteral("添加"), QStringLiteral("导入"), QStringLiteral("删除"), QStringLiteral("保存"),
                             QStringLiteral("查询"), QStringLiteral("复制"), QStringLiteral("刷新"), QStringLiteral("清空")},
                            &CatalogueWindow::stockPageCommand);
    for (int i = 0; i < 5; ++i)
        txtSL_[i] = lineEdit(QStringLiteral("TxtSL%1").arg(i));
    cmbSL_[0] = comboBox(QStringLiteral("CmbSL0"), kCategories);
    cmbSL_[1] = comboBox(QStringLiteral("CmbSL1"));
    cmbSL_[2] = comboBox(QStringLiteral("CmbSL2"));
    cmbSL_[3] = comboBox(QStringLiteral("CmbSL3"));
    cmbSL_[4] = comboBox(QStringLiteral("CmbSL4"), units());
    // In txtSL_ the price is box 4 and the amount box 3, the reverse of their order in the grid,
    // where price is column 8 and amount column 9. Declaring the three as figures ties each to its
    // caption for the message about text that is no number.
    for (const auto& [i, caption] : {std::pair{2, "初始数量"}, std::pair{4, "平均单价"}, std::pair{3, "金额"}}) {
        const QString name = QString::fromUtf8(caption);
        common::declareFigure(*txtSL_[size_t(i)], {name, QStringLiteral("TxtSL%1").arg(i), false,
                                                   CatalogueStore::kNotANumber.arg(name)});
    }
    // Quantity and price both feed the amount, so a change in either one recomputes it. This also
    // fires when code sets the text, which is why loadStockRow minds its order.
    connect(txtSL_[2], &QLineEdit::textChanged, this, [this] { updateAmount(); });
    connect(txtSL_[4], &QLineEdit::textChanged, this, [this] { updateAmount(); });

    auto* storeButton = new QPushButton(QStringLiteral("…"));
    storeButton->setObjectName(QStringLiteral("Cmdkf"));
    connect(storeButton, &QPushButton::clicked, this, &CatalogueWindow::pickStore);
    auto* nameButton = new QPushButton(QStringLiteral("…"));
    nameButton->setObjectName(QStringLiteral("CmdLoad"));
    connect(nameButton, &QPushButton::clicked, this, &CatalogueWindow::pickName);
    symbolButton_ = new QPushButton(QStringLiteral("符号"));
    symbolButton_->setObjectName(QStringLiteral("Command1"));
    connect(symbolButton_, &QPushButton::clicked, this, &CatalogueWindow::pickSymbol);
    // Push buttons in a QDialog are auto-default unless told otherwise, so Enter pressed in a
    // field could open one of these pickers instead of moving on.
    for (QPushButton* b : {storeButton, nameButton, symbolButton_})
        b->setAutoDefault(false);

    auto withButton = [](QWidget* field, QWidget* button) {
        auto* row = new QHBoxLayout;
        row->addWidget(field, 1);
        row->addWidget(button);
        return row;
    };
    auto* form = new QGridLayout;
    form->addWidget(label(QStringLiteral("编号：")), 0, 0);
    form->addWidget(txtSL_[0], 0, 1);
    form->addWidget(label(QStringLiteral("类别：")), 0, 2);
    form->addWidget(cmbSL_[0], 0, 3);
    form->addWidget(label(QStringLiteral("二级类")), 0, 4);
    form->addWidget(cmbSL_[3], 0, 5);
    form->addWidget(label(QStringLiteral("品名：")), 1, 0);
    form->addLayout(withButton(cmbSL_[1], nameButton), 1, 1);
    form->addWidget(label(QStringLiteral("规格")), 1, 2);
    form->addLayout(withButton(txtSL_[1], symbolButton_), 1, 3);
    form->addWidget(label(QStringLiteral("初始数量")), 1, 4);
    form->addWidget(txtSL_[2], 1, 5);
    form->addWidget(label(QStringLiteral("单位")), 2, 0);
    form->addWidget(cmbSL_[4], 2, 1);
    form->addWidget(label(QStringLiteral("所属库房")), 2, 2);
    form->addLayout(withButton(cmbSL_[2], storeButton), 2, 3);
    form->addWidget(label(QStringLiteral("平均单价")), 2, 4);
    form->addWidget(txtSL_[4], 2, 5);
    form->addWidget(label(QStringLiteral("金额")), 3, 4);
    form->addWidget(txtSL_[3], 3, 5);

    stockGrid_ = grid(QStringLiteral("MSFSL"),
                      {QStringLiteral("编号"), QStringLiteral("类别"), QStringLiteral("二级类"), QStringLiteral("品名"),
                       QStringLiteral("规格"), QStringLiteral("数量"), QStringLiteral("单位"), QStringLiteral("所属库房"),
                       QStringLiteral("单位平均价格"), QStringLiteral("金额")},
                      {1000, 1200, 1600, 1600, 1500, 1000, 1600, 1600, 1600, 1600});
    common::attachGridBehaviour(stockGrid_,
                                common::GridBehaviours(common::GridBehaviour::SortOnHeaderClick) |
                                    common::GridBehaviour::WheelByRow);
    connect(stockGrid_, &QTableWidget::cellClicked, this, [this] { loadStockRow(); });
    connect(stockGrid_, &QTableWidget::currentCellChanged, this, [this] { loadStockRow(); });

    auto* layout = new QVBoxLayout(page);
    layout->addWidget(stockBar_);
    // Laid out directly, without the container the other two pages use: the store and name pickers
    // sit inside this form and must stay enabled while the fields around them are closed.
    // openStockFields therefore switches the widgets one by one.
    layout->addLayout(form);
    layout->addWidget(label(QStringLiteral(
        "注：您还可以在材料入库时直接在入库单中填写，系统会自动保存到物资库中,但最好在此功能中设置")));
    layout->addWidget(label(QStringLiteral("库房物资信息列表：")));
    layout->addWidget(stockGrid_);
    return page;
}

// ------------------------------------------------------------ window

void CatalogueWindow::resizeEvent(QResizeEvent* event)
{
    // Growing or shrinking keeps the top-left corner in place, so the window is centred again
    // after each change of size.
    QDialog::resizeEvent(event);
    common::centreOnScreen(*this);
}

// Sees the events of the fields made by lineEdit and comboBox. It only reacts to focus changes and
// passes the event on to the base class, so the field still handles it normally.
bool CatalogueWindow::eventFilter(QObject* watched, QEvent* event)
{
    auto* field = qobject_cast<QWidget*>(watched);
    if (field && (event->type() == QEvent::FocusIn || event->type() == QEvent::FocusOut))
        common::shadeForFocus(field, event->type() == QEvent::FocusIn);
    if (field && event->type() == QEvent::FocusIn) {
        // Selecting is put off until the event loop runs again, because a mouse press that gives
        // focus goes on to place the cursor and would drop a selection made now. With the edit as
        // context object, the call lapses if the edit is destroyed first.
        if (auto* edit = qobject_cast<QLineEdit*>(field))
            QTimer::singleShot(0, edit, &QLineEdit::selectAll);
        // Refilling lists and prompting for a category belong to the user's own moves between
        // fields. The setFocus calls in this class pass OtherFocusReason.
        if (common::isUsersFocusMove(*event))
            enteredField(field);
    }
    return QDialog::eventFilter(watched, event);
}

// Refreshes what a field offers at the moment it is entered, so that the list reflects the
// category and subclass chosen just before. Fields not named here need nothing.
void CatalogueWindow::enteredField(QWidget* field)
{
    // A list that cannot be read stays as it was.
    common::tryDb([&] {
        if (field == cmbSL_[1] || field == cmbSL_[3]) {
            const QString category = platform::trimmedText(cmbSL_[0]->currentText());
            // Without a category there is nothing to look names or subclasses up by. The return
            // leaves only the lambda, and the box keeps the list it had.
            if (category.isEmpty()) {
                prompter_.tell(kChooseCategory);
                return;
            }
            if (field == cmbSL_[1])
                common::replaceItems(cmbSL_[1], store_.namesOf(category, cmbSL_[3]->currentText()));
            else
                common::replaceItems(cmbSL_[3], store_.subclassesOf(category));
        } else if (field == cmbSL_[2]) {
            fillStoreCombo();
        } else if (field == txtSL_[3]) {
            // Entering the amount offers the product again; an amount the
            // user typed there stays.
            common::offerFigure(*txtSL_[3], amountProduct());
            common::selectForTyping(*txtSL_[3]);
        } else if (field == cmbPM_[1]) {
            common::replaceItems(cmbPM_[1], store_.subclassesOf(cmbPM_[0]->currentText()));
        }
    });
}

// Takes the object name given in a refusal; an empty or unknown name moves nothing. The search
// covers the whole dialog, so field names have to be unique across the pages.
void CatalogueWindow::focusField(const QString& name)
{
    if (name.isEmpty())
        return;
    if (auto* field = findChild<QWidget*>(name)) {
        // A field on a hidden page cannot take the focus, so the tab that contains it is brought
        // to the front first. If the field is already on the current page, the tabs are left
        // alone.
        if (QWidget* page = tabs_->widget(tabs_->currentIndex()); page && !page->isAncestorOf(field)) {
            for (int i = 0; i < tabs_->count(); ++i)
                if (tabs_->widget(i)->isAncestorOf(field))
                    tabs_->setCurrentIndex(i);
        }
        field->setFocus(Qt::OtherFocusReason);
    }
}

void CatalogueWindow::showProblem(const common::Refusal& problem)
{
    prompter_.tell(problem.message);
    if (!problem.followUp.isEmpty())
        prompter_.tell(problem.followUp);
    // Comes last, so that the messages are closed before the cursor lands in the field to correct.
    focusField(problem.field);
}

// Separates two ways of not writing. A failure gets the prefix and a warning icon and leaves the
// focus where it is; a refusal is about the input, so it is told without the prefix and leads the
// user to the field.
void CatalogueWindow::tellUnwritten(const common::Refusal& refusal, bool failed, const QString& failedPrefix)
{
    if (failed)
        prompter_.tell(failedPrefix + refusal.message, platform::MessageIcon::Warning);
    else
        showProblem(refusal);
}

// Tells the user about an unsuccessful save and returns whether it succeeded, so callers can
// simply stop on false. The overload below does the same for the outcome type of deletions and
// imports.
bool CatalogueWindow::written(const common::SaveOutcome& outcome, const QString& failedPrefix)
{
    if (!outcome.saved())
        tellUnwritten(outcome.refusal, outcome.status == common::SaveOutcome::Status::Failed, failedPrefix);
    return outcome.saved();
}

bool CatalogueWindow::written(const common::WriteOutcome& outcome, const QString& failedPrefix)
{
    if (!outcome.ok)
        tellUnwritten(outcome.refusal, outcome.failed, failedPrefix);
    return outcome.ok;
}

// Brings the whole window back to its starting state. It serves the constructor, 刷新 on the stores
// and stock pages, and the aftermath of a stored or deleted store, since a store shows up in the
// tree, the stores grid and the store box alike.
void CatalogueWindow::InitCatalogueWindow()
{
    // Emptying and filling a grid can move its current cell, and the row loaders would answer by
    // opening fields and switching to Change. The flag has to stay up until the last grid is done.
    loading_ = true;
    common::tryDb([&] { fillTree(); });
    // The numbers are button positions counted from 1, first those to enable, then those to
    // disable. Here 添加 (1) and 刷新 (4) come on, while 删除 (2) and 保存 (3) wait for a row or a new
    // entry.
    common::enableActions(storesBar_, {1, 4}, {2, 3});
    common::enableActions(namesBar_, {1, 4}, {2, 3});
    common::enableActions(stockBar_, {1, 2, 5, 6, 7}, {3, 4});
    if (!common::tryDb([&] { fillNamesGrid(); }))
        namesGrid_->setRowCount(0);
    // Stock rows are not read at start or on refresh; they appear once a store, category or
    // subclass is clicked in the tree.
    stockGrid_->setRowCount(0);
    if (!common::tryDb([&] { fillStoresGrid(); }))
        storesGrid_->setRowCount(0);
    common::tryDb([&] { fillStoreCombo(); });
    for (QLineEdit* edit : {txtPm_[0], txtPm_[1], txtKF_[0], txtKF_[1]})
        edit->clear();
    // setEditText empties only the typed text. QComboBox::clear would also throw away the
    // drop-down items, including the fixed categories.
    for (QComboBox* combo : {cmbPM_[0], cmbPM_[1]})
        combo->setEditText(QString());
    clearStockFields();
    for (QWidget* fields : {storesFields_, namesFields_})
        fields->setEnabled(false);
    openStockFields(false);
    if (tree_->topLevelItemCount() > 0)
        tree_->topLevelItem(0)->setExpanded(true);
    loading_ = false;
    // Covers the whole window instead of one page, because all three pages were just reset.
    common::markEntryUnchanged(*this);
}

// The root is added before the database is read, so a failed read leaves a tree with just the
// root. Each level stores the full path from the store down, for example store, 大材, subclass, so a
// click needs no walk up through the parents.
void CatalogueWindow::fillTree()
{
    tree_->clear();
    auto* root = new QTreeWidgetItem(tree_, {QStringLiteral("所有库房")});
    for (const TreeStore& store : store_.storeTree()) {
        auto* storeNode = new QTreeWidgetItem(root, {store.name});
        storeNode->setData(0, kNodeRole, QStringList{store.name});
        for (const TreeClass& category : store.classes) {
            auto* classNode = new QTreeWidgetItem(storeNode, {category.category});
            classNode->setData(0, kNodeRole, QStringList{store.name, category.category});
            for (const QString& subclass : category.subclasses) {
                auto* subNode = new QTreeWidgetItem(classNode, {subclass});
                subNode->setData(0, kNodeRole, QStringList{store.name, category.category, subclass});
            }
        }
    }
}

// The grid is emptied before the read, so an error midway cannot leave old rows mixed with new
// ones. Callers hold loading_ up around this call.
void CatalogueWindow::fillNamesGrid()
{
    namesGrid_->setRowCount(0);
    for (const NameRow& row : store_.names())
        appendRow(namesGrid_, {row.number, row.category, row.subclass, row.name});
}

void CatalogueWindow::fillStoresGrid()
{
    storesGrid_->setRowCount(0);
    for (const StoreRow& row : store_.stores())
        appendRow(storesGrid_, {row.number, row.name});
}

void CatalogueWindow::fillStoreCombo()
{
    common::replaceItems(cmbSL_[2], store_.storeNames());
}

// Touches the text only. Edit mode, enabled state and toolbar stay as they are and are the
// caller's business.
void CatalogueWindow::clearStockFields()
{
    for (QLineEdit* edit : txtSL_)
        edit->clear();
    for (QComboBox* combo : cmbSL_)
        combo->setEditText(QString());
}

// Lists the stock under a clicked node. The length of the path sets how narrow the list is: one
// part selects a whole store, two add the category, three the subclass. Parts that are missing
// stay nullopt in the selection.
void CatalogueWindow::selectTreeNode(QTreeWidgetItem* node)
{
    tabs_->setCurrentIndex(kStockPage);
    clearStockFields();
    const QStringList path = node ? node->data(0, kNodeRole).toStringList() : QStringList();
    if (path.isEmpty())
        return;   // the root: the list keeps what it shows
    StockSelection selection{path.at(0), std::nullopt, std::nullopt};
    if (path.size() > 1)
        selection.category = path.at(1);
    if (path.size() > 2)
        selection.subclass = path.at(2);
    // The rows are read before FillStockItemsGrid is entered, so when the read fails the grid
    // still shows its earlier rows.
    common::tryDb([&] { FillStockItemsGrid(store_.stockItems(selection)); });
    settle(*tabs_, kStockPage);
}

void CatalogueWindow::FillStockItemsGrid(const std::vector<StockItemRow>& rows)
{
    // Keeps loadStockRow from running for rows that are only passing through. The flag is set to
    // false at the end rather than put back to its earlier value, so a call from within another
    // guarded stretch would end that guard early.
    loading_ = true;
    stockGrid_->setRowCount(0);
    for (const StockItemRow& r : rows)
        appendRow(stockGrid_,
                  {r.number, r.category, r.subclass, r.name, r.spec, r.quantity, r.unit, r.storeName, r.price, r.amount});
    loading_ = false;
}

// ------------------------------------------------------------ stock page

void CatalogueWindow::stockPageCommand(const QString& caption)
{
    if (caption == QStringLiteral("添加"))
        addStockItem();
    else if (caption == QStringLiteral("导入"))
        importStockItems();
    else if (caption == QStringLiteral("删除"))
        deleteStockItem();
    else if (caption == QStringLiteral("保存"))
        saveStockItem();
    else if (caption == QStringLiteral("查询"))
        queryStockItems();
    else if (caption == QStringLiteral("复制"))
        openStoreCopy(false);
    else if (caption == QStringLiteral("刷新"))
        InitCatalogueWindow();
    else if (caption == QStringLiteral("清空"))
        openStoreCopy(true);
}

// The stock row's fields take typing only while a row is added or shown.
// The store and name pickers stay usable: what they fill, 添加 keeps.
void CatalogueWindow::openStockFields(bool open)
{
    // Works on single widgets, unlike openEntryFields on the other pages. The symbol button
    // follows the fields because it writes into the specification box.
    for (QLineEdit* edit : txtSL_)
        edit->setEnabled(open);
    for (QComboBox* combo : cmbSL_)
        combo->setEnabled(open);
    symbolButton_->setEnabled(open);
}

QString CatalogueWindow::amountProduct() const
{
    // An empty factor counts 0; one that is no number leaves no product.
    const double product = common::typedFigure(txtSL_[2]->text()) * common::typedFigure(txtSL_[4]->text());
    // For example, quantity 12 at price 2.5 gives 30. The finiteness test also catches a product
    // too large for a double, and the empty string tells the callers that there is no figure to
    // put forward.
    return std::isfinite(product) ? common::plainNumber(product) : QString();
}

void CatalogueWindow::updateAmount()
{
    common::proposeFigure(*txtSL_[3], amountProduct());
}

// The values are matched to StockItemFields purely by position. They are all strings, so two
// swapped entries would still compile and would file a value under the wrong heading. Among the
// boxes, 0 is category, 1 name, 2 store, 3 subclass and 4 unit.
StockItemFields CatalogueWindow::stockFields() const
{
    return {txtSL_[0]->text(),         txtSL_[1]->text(),         txtSL_[2]->text(),         txtSL_[3]->text(),
            txtSL_[4]->text(),         cmbSL_[0]->currentText(),  cmbSL_[1]->currentText(),  cmbSL_[2]->currentText(),
            cmbSL_[3]->currentText(), cmbSL_[4]->currentText()};
}

// Copies the current row into the fields and opens it for changing. Setting quantity and price
// triggers updateAmount on the way: a row with quantity 10, price 2.5 and a stored amount of 24
// has the product 25, and the final setText puts 24 back. A row index of -1 means that no cell is
// current.
void CatalogueWindow::loadStockRow()
{
    const int row = stockGrid_->currentRow();
    if (loading_ || row < 0)
        return;
    txtSL_[0]->setText(common::cellText(stockGrid_, row, 0));
    cmbSL_[0]->setEditText(common::cellText(stockGrid_, row, 1));
    cmbSL_[3]->setEditText(common::cellText(stockGrid_, row, 2));
    cmbSL_[1]->setEditText(common::cellText(stockGrid_, row, 3));
    txtSL_[1]->setText(common::cellText(stockGrid_, row, 4));
    txtSL_[2]->setText(common::cellText(stockGrid_, row, 5));
    cmbSL_[4]->setEditText(common::cellText(stockGrid_, row, 6));
    cmbSL_[2]->setEditText(common::cellText(stockGrid_, row, 7));
    txtSL_[4]->setText(common::cellText(stockGrid_, row, 8));
    // Last: the amount field shows what is stored, not quantity × price.
    txtSL_[3]->setText(common::cellText(stockGrid_, row, 9));
    common::enableActions(stockBar_, {1, 2, 3, 4, 5, 6}, {});
    // The number stays fixed while an existing row is edited; addStockItem makes the box writable
    // again.
    txtSL_[0]->setReadOnly(true);
    openStockFields(true);
    stockMode_ = CatalogueEditMode::Change;
    settle(*tabs_, kStockPage);
}

// Prepares a new entry while keeping category, subclass, name and store, so several similar items
// can be entered in a row. Specification, quantity, amount, price and unit start empty.
void CatalogueWindow::addStockItem()
{
    stockMode_ = CatalogueEditMode::Add;
    for (int i : {1, 2, 3, 4})
        txtSL_[i]->clear();
    cmbSL_[4]->setEditText(QString());
    txtSL_[0]->setReadOnly(false);
    // The proposed number is a convenience the user can overwrite. If it cannot be read, the box
    // is emptied so the number of the previously shown row does not linger in the new entry.
    if (!common::tryDb([&] { txtSL_[0]->setText(QString::number(store_.proposedStockNumber())); }))
        txtSL_[0]->clear();
    common::enableActions(stockBar_, {4, 5, 6}, {1, 2, 3});
    openStockFields(true);
    // Has to follow openStockFields(true), since a disabled widget does not accept the focus.
    txtSL_[0]->setFocus(Qt::OtherFocusReason);
    settle(*tabs_, kStockPage);
}

void CatalogueWindow::saveStockItem()
{
    // Stops before anything is filled in or stored when a figure box holds text that is no number.
    if (!common::figuresRead(prompter_, *this))
        return;
    // The defaults are written into the boxes themselves, where the user sees them and stockFields
    // picks them up. A blank quantity is stored as 0 and a blank specification as 标准.
    if (common::isBlank(txtSL_[2]->text()))
        txtSL_[2]->setText(QStringLiteral("0"));
    if (common::isBlank(txtSL_[1]->text()))
        txtSL_[1]->setText(QStringLiteral("标准"));
    const common::SaveOutcome outcome = common::saveEntry(*this, prompter_, [&] { return store_.saveStockItem(stockFields(), stockMode_); });
    if (!written(outcome, kSaveFailed))
        return;
    // Yes goes straight into addStockItem, which does its own clearing. The lines below run only
    // on no; they also empty the number and the store, yet leave category, subclass and name
    // standing.
    if (prompter_.ask(appTitle(), kGoOnAdding)) {
        addStockItem();
        return;
    }
    for (int i : {0, 1, 2, 3, 4})
        txtSL_[i]->clear();
    cmbSL_[4]->setEditText(QString());
    cmbSL_[2]->setEditText(QString());
    common::enableActions(stockBar_, {1, 4, 5, 6}, {2, 3});
    openStockFields(false);
    settle(*tabs_, kStockPage);
}

// Number and store together tell store_ which item to delete. Afterwards the row is taken out of
// the grid without a new read, and a neighbouring row is loaded in its place.
void CatalogueWindow::deleteStockItem()
{
    stockMode_ = CatalogueEditMode::Delete;
    const common::WriteOutcome outcome = store_.deleteStockItem(txtSL_[0]->text(), cmbSL_[2]->currentText());
    if (!written(outcome, kDeleteFailed)) {
        // The row is still in the fields, so the mode returns to Change and a following save
        // treats it as an existing item.
        stockMode_ = CatalogueEditMode::Change;
        return;
    }
    const int row = stockGrid_->currentRow();
    // Removing the current row moves the current cell, which would load a neighbour in the middle
    // of the removal.
    loading_ = true;
    if (row >= 0)
        stockGrid_->removeRow(row);
    loading_ = false;
    if (stockGrid_->rowCount() > 0) {
        // The row that moved up has the same index, except when the last one was deleted: removing
        // index 4 of five rows leaves four, and min(4, 3) picks index 3.
        stockGrid_->setCurrentCell(std::min(row, stockGrid_->rowCount() - 1), 0);
        // Called explicitly because setCurrentCell emits no change when removeRow has already made
        // that cell current; the signal for that move was ignored under loading_.
        loadStockRow();
    } else {
        clearStockFields();
        stockMode_ = CatalogueEditMode::None;
        openStockFields(false);
        common::enableActions(stockBar_, {1, 2, 5, 6}, {3, 4});
        settle(*tabs_, kStockPage);
    }
}

void CatalogueWindow::importStockItems()
{
    // An absent chooser gives the same empty path as a cancelled one, so either way nothing is
    // imported.
    const QString path = links_.chooseImportFile ? links_.chooseImportFile(*this) : QString();
    if (path.isEmpty())
        return;   // closing the chooser cancels the import
    common::WriteOutcome imported;
    // The result is meaningful only if the progress run returns true; otherwise imported still
    // holds its default value and must not be reported.
    if (!common::readWithProgress(this, [&](const common::Progress& progress) {
            imported = store_.importStockItems(path, progress).written;
        }))
        return;
    if (!written(imported, kImportFailed))
        return;
    prompter_.inform(appTitle(), kImported);
}

void CatalogueWindow::queryStockItems()
{
    if (!links_.queryStockItems) {
        prompter_.tell(app::WindowRegistry::kNotAvailable);
        return;
    }
    links_.queryStockItems(*this);
    common::enableActions(stockBar_, {4, 5, 6}, {1, 2, 3});
    // The link receives this window and may fill it, so the page is marked unchanged after the
    // call rather than before.
    settle(*tabs_, kStockPage);
}

// 复制 and 清空 share one window; clearing only switches it to its other panel before it is run.
void CatalogueWindow::openStoreCopy(bool clearing)
{
    StoreCopyWindow dialog(db_, prompter_, session_, this);
    if (clearing)
        dialog.showClearPanel();
    prompter_.runDialog(dialog);
}

// The links are callbacks given to the constructor and may be empty. Calling an empty
// std::function would throw, hence the test and the message here and in pickName.
void CatalogueWindow::pickStore()
{
    if (!links_.pickStore) {
        prompter_.tell(app::WindowRegistry::kNotAvailable);
        return;
    }
    links_.pickStore(*this);
}

void CatalogueWindow::pickName()
{
    if (!links_.pickName) {
        prompter_.tell(app::WindowRegistry::kNotAvailable);
        return;
    }
    links_.pickName(*this);
}

void CatalogueWindow::pickSymbol()
{
    common::SymbolDialog dialog(this);
    // Symbols are appended to the specification while the dialog is still open, so several can be
    // clicked in one go. The connection ends with the local dialog object.
    connect(&dialog, &common::SymbolDialog::symbolClicked, this,
            [this](const QString& symbol) { common::SymbolDialog::appendSymbol(*txtSL_[1], symbol); });
    prompter_.runDialog(dialog);
}

// ------------------------------------------------------------ names page

void CatalogueWindow::namesPageCommand(const QString& caption)
{
    if (caption == QStringLiteral("添加")) {
        addName();
    } else if (caption == QStringLiteral("删除")) {
        namesMode_ = CatalogueEditMode::Delete;
        const common::WriteOutcome outcome = store_.deleteName(txtPm_[0]->text());
        if (!written(outcome, kDeleteFailed))
            return;
        // Rereads the grid and closes the fields, so the deleted name can no longer be saved from
        // them.
        refreshNamesPage();
    } else if (caption == QStringLiteral("保存")) {
        saveName();
    } else if (caption == QStringLiteral("刷新")) {
        refreshNamesPage();
    }
}

// Matched by position to NameFields: number and name from the line edits first, then category and
// subclass from the boxes.
NameFields CatalogueWindow::nameFields() const
{
    return {txtPm_[0]->text(), txtPm_[1]->text(), cmbPM_[0]->currentText(), cmbPM_[1]->currentText()};
}

// Fills the fields from the current row. The column order differs from the array order: column 3,
// the name, belongs in txtPm_[1], and columns 1 and 2 go to the boxes.
void CatalogueWindow::loadNameRow()
{
    const int row = namesGrid_->currentRow();
    if (loading_ || row < 0)
        return;
    txtPm_[0]->setText(common::cellText(namesGrid_, row, 0));
    cmbPM_[0]->setEditText(common::cellText(namesGrid_, row, 1));
    cmbPM_[1]->setEditText(common::cellText(namesGrid_, row, 2));
    txtPm_[1]->setText(common::cellText(namesGrid_, row, 3));
    txtPm_[0]->setReadOnly(true);
    common::openEntryFields(*namesFields_, true);
    common::enableActions(namesBar_, {1, 2, 3, 4}, {});
    namesMode_ = CatalogueEditMode::Change;
    settle(*tabs_, kNamesPage);
}

// Category and subclass are left as they were, which suits entering several names of one kind. The
// cursor goes to the name, as the number is already proposed.
void CatalogueWindow::addName()
{
    namesMode_ = CatalogueEditMode::Add;
    txtPm_[1]->clear();
    txtPm_[0]->setReadOnly(false);
    if (!common::tryDb([&] { txtPm_[0]->setText(QString::number(store_.proposedNameNumber())); }))
        txtPm_[0]->clear();
    common::enableActions(namesBar_, {3, 4}, {1, 2});
    common::openEntryFields(*namesFields_, true);
    txtPm_[1]->setFocus(Qt::OtherFocusReason);
    settle(*tabs_, kNamesPage);
}

void CatalogueWindow::saveName()
{
    const common::SaveOutcome outcome = common::saveEntry(*this, prompter_, [&] { return store_.saveName(nameFields(), namesMode_); });
    if (!written(outcome, kSaveFailed))
        return;
    // Must precede addName: the refresh closes the fields and resets the mode to None, which would
    // undo a new entry that had already been started.
    refreshNamesPage();
    if (prompter_.ask(appTitle(), kGoOnAdding))
        addName();
}

// Returns only the names page to rest, leaving the other two pages and their entries alone. The
// text in the closed fields is kept; addName later reuses the category and subclass from it.
void CatalogueWindow::refreshNamesPage()
{
    loading_ = true;
    if (!common::tryDb([&] { fillNamesGrid(); }))
        namesGrid_->setRowCount(0);
    loading_ = false;
    common::enableActions(namesBar_, {1, 4}, {2, 3});
    common::openEntryFields(*namesFields_, false);
    namesMode_ = CatalogueEditMode::None;
    settle(*tabs_, kNamesPage);
}

// ------------------------------------------------------------ stores page

void CatalogueWindow::storesPageCommand(const QString& caption)
{
    if (caption == QStringLiteral("添加"))
        addStore();
    else if (caption == QStringLiteral("删除"))
        deleteStore();
    else if (caption == QStringLiteral("保存"))
        saveStore();
    else if (caption == QStringLiteral("刷新"))
        InitCatalogueWindow();
}

StoreFields CatalogueWindow::storeFields() const
{
    return {txtKF_[0]->text(), txtKF_[1]->text()};
}

// Opens the chosen store for changing. Its number becomes read-only, because deleteStore takes the
// number to delete from this box.
void CatalogueWindow::loadStoreRow()
{
    const int row = storesGrid_->currentRow();
    if (loading_ || row < 0)
        return;
    txtKF_[0]->setText(common::cellText(storesGrid_, row, 0));
    txtKF_[1]->setText(common::cellText(storesGrid_, row, 1));
    txtKF_[0]->setReadOnly(true);
    common::openEntryFields(*storesFields_, true);
    common::enableActions(storesBar_, {1, 2, 3, 4}, {});
    storesMode_ = CatalogueEditMode::Change;
    settle(*tabs_, kStoresPage);
}

// Starts a store entry with a proposed number and an empty name. The number is made writable again
// here after loadStoreRow locked it.
void CatalogueWindow::addStore()
{
    storesMode_ = CatalogueEditMode::Add;
    txtKF_[1]->clear();
    txtKF_[0]->setReadOnly(false);
    if (!common::tryDb([&] { txtKF_[0]->setText(QString::number(store_.proposedStoreNumber())); }))
        txtKF_[0]->clear();
    common::enableActions(storesBar_, {3, 4}, {1, 2});
    common::openEntryFields(*storesFields_, true);
    txtKF_[1]->setFocus(Qt::OtherFocusReason);
    settle(*tabs_, kStoresPage);
}

void CatalogueWindow::saveStore()
{
    // Taken once, so that the check and the write work on the same values even though a question
    // to the user lies between them.
    const StoreFields fields = storeFields();
    std::optional<common::Refusal> refusal;
    // Runs ahead of the save so that bad input is refused before the user is asked about managing
    // the store. A check that could not be read counts as a failed save, not as a pass.
    if (!common::tryDb([&] { refusal = store_.checkStore(fields, storesMode_); })) {
        prompter_.tell(kSaveFailed + common::kReadFailed, platform::MessageIcon::Warning);
        return;
    }
    if (refusal) {
        showProblem(*refusal);
        return;
    }
    // Asked before anything is written: no transaction waits on the user.
    const bool manage = storesMode_ == CatalogueEditMode::Add && prompter_.ask(appTitle(), kManageNewStore);
    // A no to the question does not cancel the save; it only passes manage as false. When an
    // existing store is changed the question is skipped and manage is false as well.
    const common::SaveOutcome outcome = common::saveEntry(*this, prompter_, [&] { return store_.saveStore(fields, storesMode_, manage); });
    if (!written(outcome, kSaveFailed))
        return;
    // Reloads the whole window, because the store's name also appears in the tree and in the stock
    // page's store box. addStore has to come after it, since the reset clears and closes the
    // fields.
    InitCatalogueWindow();
    if (prompter_.ask(appTitle(), kGoOnAdding))
        addStore();
}

// Goes through check, confirmation and password in that order, so the user is not asked to confirm
// or type a password for a store that would be refused anyway. Stopping at any of these steps
// returns before store_.deleteStore is called.
void CatalogueWindow::deleteStore()
{
    storesMode_ = CatalogueEditMode::Delete;
    // Read once at the start, so the number that was checked is the one deleted after the dialogs
    // have closed.
    const QString number = txtKF_[0]->text();
    std::optional<common::Refusal> refusal;
    if (!common::tryDb([&] { refusal = store_.checkStoreDeletion(number); })) {
        prompter_.tell(kDeleteFailed + common::kReadFailed, platform::MessageIcon::Warning);
        return;
    }
    if (refusal) {
        showProblem(*refusal);
        return;
    }
    if (!prompter_.confirm(kConfirmStoreDeletion))
        return;
    // A cancelled or wrong password deletes nothing and writes nothing.
    const std::optional<QString> password =
        admin::askOperationPasswordText(db_, prompter_, admin::guarded::kDeleteStore, this);
    if (!password)
        return;
    const common::WriteOutcome outcome = store_.deleteStore(number, *password);
    if (!written(outcome, kDeleteFailed))
        return;
    // Resets all pages, not just this one, so the deleted store also leaves the tree and the stock
    // page's store box.
    InitCatalogueWindow();
}

} // namespace masterdata
