/*
 * Runs the modal dialog in which a user ticks material rows and sends them to the window that
 * opened it. The constructor builds the widgets, then load() fills the store tree or lists the
 * caller's rows at once. A chosen node, a searched keyword and a reload of the plain picker lead
 * to refill(), which reads through store_ and passes the rows to showRows(). 确定 maps the ticked
 * view rows to model rows, gives their cells to handBackMaterials() and unticks those that went
 * in. The table row in code_ decides the columns; while it is null, nothing is listed.
 */
#include "dialogs/material_picker_dialog.h"

#include "common/permissions.h"
#include "common/read_or.h"
#include "ui/window_registry.h"
#include "ui/grid_helper.h"
#include "common/save_protocol.h"
#include "dialogs/caller_window.h"
#include "dialogs/list_rows_model.h"
#include "dialogs/material_hand_back.h"
#include "platform/db/db.h"
#include "platform/prompter.h"
#include "ui/search_box.h"

#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QPushButton>
#include <QSplitter>
#include <QTableView>
#include <QTreeWidget>
#include <QVBoxLayout>

namespace dialogs {

namespace {

constexpr int kColumnWidth = 1440;   // twips, every column

// What a tree node carries: its store, class and sub-class, never its text.
constexpr int kStoreRole = Qt::UserRole + 1;
constexpr int kClassRole = Qt::UserRole + 2;
constexpr int kSubclassRole = Qt::UserRole + 3;

// The menu item that opens the catalogue: 增加 needs its right.
const QString kCatalogueMenuItem = QStringLiteral("clsz");

const QString kHint =
    QStringLiteral("在□里打上√,为了更方便的找到您需要的记录,可以用鼠标点击列表头中任意一列进行排序");

// The parent item owns the new node. The filled roles tell its level: under store 7 the store node
// holds (7, empty, empty), a class node (7, 大材, empty) and a sub-class node all three values.
// nodeRows() takes an empty value as no single class or sub-class chosen.
QTreeWidgetItem* node(QTreeWidgetItem* parent, const QString& text, int storeId, const QString& category = {},
                      const QString& subclass = {})
{
    auto* item = new QTreeWidgetItem(parent, {text});
    item->setData(0, kStoreRole, storeId);
    item->setData(0, kClassRole, category);
    item->setData(0, kSubclassRole, subclass);
    return item;
}

QPushButton* button(const char* name, const char* caption)
{
    auto* b = new QPushButton(QString::fromUtf8(caption));
    b->setObjectName(QString::fromLatin1(name));
    // A QDialog makes its push buttons auto-default, so without this Enter in the keyword box
    // could press one of them.
    b->setAutoDefault(false);
    return b;
}

} // namespace

// code_ is looked up from request_, not from the moved-from parameter, so request_ must stay
// declared before it in the class. The context is kept by reference and the opener, registry and
// local copy by pointer: all must outlive the dialog.
MaterialPickerDialog::MaterialPickerDialog(app::WindowContext& context, MaterialPickRequest request,
                                           CallerWindow* opener, const app::WindowRegistry* registry,
                                           platform::Db* localCopy)
    : QDialog(context.parent)
    , context_(context)
    , request_(std::move(request))
    , code_(materialHandBack(request_.callerCode, request_.picker))
    , opener_(opener)
    , registry_(registry)
    , store_(context.db, context.session, localCopy)
{
    const QString name = request_.picker == PickerKind::Tree ? kTreeName : kPlainName;
    setObjectName(name);
    // Both pickers are titled as the buttons that open them: the tree
    // picker's own name is no caption a user should read.
    setWindowTitle(request_.caption.isEmpty() ? kPlainName : request_.caption);
    build();
    load();
}

MaterialPickerDialog::~MaterialPickerDialog() = default;

// The dialog lives on the stack for this one run. Nothing is returned: what the user picked has
// already been written into the opener by each press of 确定.
void MaterialPickerDialog::pick(app::WindowContext& context, const MaterialPickRequest& request, CallerWindow* opener,
                                const app::WindowRegistry* registry, platform::Db* localCopy)
{
    MaterialPickerDialog dialog(context, request, opener, registry, localCopy);
    context.prompter.runDialog(dialog);
}

void MaterialPickerDialog::build()
{
    const bool withTree = request_.picker == PickerKind::Tree;
    model_ = new ListRowsModel(this);
    model_->setCheckable(true);
    proxy_ = new common::GridSortProxy(this);
    proxy_->setSourceModel(model_);
    // Changes in the model, such as a tick being cleared, do not re-sort the list, so rows keep
    // their place under the user's hand.
    proxy_->setDynamicSortFilter(false);
    list_ = new QTableView;
    list_->setObjectName(QStringLiteral("List"));
    list_->setModel(proxy_);
    list_->setSelectionBehavior(QAbstractItemView::SelectRows);
    list_->setEditTriggers(QAbstractItemView::NoEditTriggers);
    list_->verticalHeader()->hide();
    common::attachGridBehaviour(list_);

    auto* keywordLabel = new QLabel(withTree ? QStringLiteral("材料编号或二级类或品名关键字快速搜索")
                                             : QStringLiteral("二级类别或材料编号或品名关键字快速搜索"));
    keywordLabel->setObjectName(QStringLiteral("LabPm"));
    keyword_ = new common::SearchBox(QStringLiteral("TxtPm"));
    connect(keyword_, &common::SearchBox::searchRequested, this, &MaterialPickerDialog::refill);
    // code_ is null for a code this picker does not serve, so it is tested before its fields are
    // read; the keyword box and 增加 then stay visible.
    const bool keywordShown = !code_ || code_->keywordBox;
    keywordLabel->setVisible(keywordShown);
    keyword_->setVisible(keywordShown);

    auto* hint = new QLabel(kHint);
    hint->setObjectName(QStringLiteral("Label1"));
    hint->setWordWrap(true);
    QPushButton* ok = button("Cmd0", "确定");
    connect(ok, &QPushButton::clicked, this, &MaterialPickerDialog::handBackTickedRows);
    QPushButton* quit = button("Cmd1", "退出");
    connect(quit, &QPushButton::clicked, this, &QDialog::reject);
    add_ = button("CmdAdd", "增加");
    connect(add_, &QPushButton::clicked, this, &MaterialPickerDialog::addMaterials);
    // The catalogue's names list is opened from the catalogue itself.
    add_->setVisible(!code_ || !code_->namesList);

    status_ = new QLabel;
    status_->setObjectName(QStringLiteral("LabStatus"));
    status_->setWordWrap(true);

    auto* top = new QHBoxLayout;
    top->addWidget(keywordLabel);
    top->addWidget(keyword_, 1);
    auto* bottom = new QHBoxLayout;
    bottom->addWidget(hint, 1);
    bottom->addWidget(add_);
    bottom->addWidget(ok);
    bottom->addWidget(quit);
    auto* right = new QWidget;
    auto* rightLayout = new QVBoxLayout(right);
    rightLayout->setContentsMargins(0, 0, 0, 0);
    rightLayout->addLayout(top);
    rightLayout->addWidget(list_, 1);
    rightLayout->addWidget(status_);
    rightLayout->addLayout(bottom);

    auto* layout = new QVBoxLayout(this);
    if (withTree) {
        tree_ = new QTreeWidget;
        tree_->setObjectName(QStringLiteral("Tree"));
        tree_->setHeaderHidden(true);
        connect(tree_, &QTreeWidget::currentItemChanged, this,
                [this](QTreeWidgetItem* current) { nodeChosen(current); });
        auto* split = new QSplitter;
        split->addWidget(tree_);
        split->addWidget(right);
        split->setStretchFactor(1, 3);
        layout->addWidget(split);
    } else {
        layout->addWidget(right);
    }
    resize(withTree ? 900 : 760, 520);
}

// The tree afresh with nothing listed, or the caller's rows.
void MaterialPickerDialog::load()
{
    if (request_.picker == PickerKind::Plain) {
        refill();
        return;
    }
    // The listed rows belong to a node of the old tree, so node and rows are dropped together.
    // Until another node is chosen, refill() finds node_ empty and queries nothing.
    node_.reset();
    model_->clear();
    keyword_->setEnabled(false);   // it narrows a node's rows: none yet
    fillTree();
}

void MaterialPickerDialog::fillTree()
{
    // Signals stay blocked until the function returns, so clearing and filling the tree cannot
    // start nodeChosen() and a query halfway.
    const QSignalBlocker quiet(tree_);
    tree_->clear();
    auto* root = new QTreeWidgetItem(tree_, {QStringLiteral("所有库房")});
    // The whole tree is read before the first store node is made, so a failed read leaves just the
    // root. The root is not made by node() and has no store role, by which nodeChosen() knows it.
    const bool read = common::tryDb([&] {
        for (const MaterialTreeStore& store : store_.tree(request_.classes, request_.onlyStore)) {
            QTreeWidgetItem* storeNode = node(root, store.name, store.id);
            for (const MaterialTreeClass& category : store.classes) {
                QTreeWidgetItem* classNode = node(storeNode, category.category, store.id, category.category);
                for (const QString& subclass : category.subclasses)
                    node(classNode, subclass, store.id, category.category, subclass);
            }
        }
    });
    if (!read)
        tellReadFailed();
    root->setExpanded(true);
}

void MaterialPickerDialog::nodeChosen(QTreeWidgetItem* item)
{
    // The root selects nothing: the list stays as it is.
    if (!item || !item->data(0, kStoreRole).isValid())
        return;
    // A later move to the root does not reset node_, so a keyword typed then still narrows the
    // store, class or sub-class chosen last.
    node_ = MaterialNode{item->data(0, kStoreRole).toInt(), item->data(0, kClassRole).toString(),
                         item->data(0, kSubclassRole).toString()};
    keyword_->setEnabled(true);
    refill();
}

void MaterialPickerDialog::refill()
{
    keyword_->cancelPending();
    if (!code_)
        return;
    // In the tree picker with no node chosen neither branch runs; that counts as a successful read
    // and leaves the list untouched.
    const bool read = common::tryDb([&] {
        if (request_.picker == PickerKind::Plain)
            showRows(store_.queryRows(*code_, request_.query, keyword_->text()));
        else if (node_)
            showRows(store_.nodeRows(*code_, request_.classes, *node_, keyword_->text()));
    });
    // The old rows go too, so that those of the former node or keyword do not stand as the answer
    // to the new one.
    if (!read) {
        model_->clear();
        tellReadFailed();
    }
}

void MaterialPickerDialog::showRows(std::vector<QStringList> rows)
{
    // A refill shows the database's order again, without sort marks.
    proxy_->sort(-1);
    // Headers here and cells in the store's listed() both follow the table row in code_, which
    // keeps them aligned by position. refill() has already checked that code_ is not null.
    QList<ListRowsModel::Column> columns;
    for (const QString& header : materialListHeaders(*code_))
        columns << ListRowsModel::Column{header};
    model_->setColumns(columns);
    for (int c = 0; c < columns.size(); ++c)
        list_->setColumnWidth(c, twipsToPixels(kColumnWidth));
    model_->setRows(std::move(rows));
}

void MaterialPickerDialog::tellReadFailed()
{
    context_.prompter.tell(common::kReadFailed, platform::MessageIcon::Warning);
}

// Every ticked row in the list's present order; what went in loses its tick.
void MaterialPickerDialog::handBackTickedRows()
{
    // The two vectors run in parallel, and handedBack holds indexes into them, not row numbers.
    // With ticks on model rows 4, 1 and 7 in view order, sources is {4, 1, 7}; a handedBack of {0,
    // 2} unticks rows 4 and 7 and leaves row 1 ticked.
    std::vector<int> sources;
    std::vector<QStringList> ticked;
    for (int row = 0; row < proxy_->rowCount(); ++row) {
        // Ticks and cells are addressed by model row; after a header sort the view's row number
        // would point at another material.
        const int source = proxy_->mapToSource(proxy_->index(row, 0)).row();
        if (!model_->isChecked(source))
            continue;
        sources.push_back(source);
        ticked.push_back(model_->rowCells(source));
    }
    const MaterialHandBackOutcome outcome =
        handBackMaterials(request_.callerCode, request_.picker, ticked, {request_.lines, opener_});
    using Kind = MaterialHandBackOutcome::Kind;
    switch (outcome.kind) {
    case Kind::Written:
        for (int index : outcome.handedBack)
            model_->setChecked(sources[size_t(index)], false);
        tellWhatWentIn(ticked, outcome.handedBack);
        if (const QString left = materialsLeftTicked(request_.callerCode, request_.picker, outcome); !left.isEmpty())
            context_.prompter.tell(left);
        break;
    case Kind::NothingTicked:
        break;
    case Kind::WindowNotBuilt:
        context_.prompter.tell(app::WindowRegistry::notAvailable(code_->window));
        break;
    case Kind::UnknownCode:
    case Kind::ControlMissing:
        // The code and window name go to the log, while the user gets the general message. The
        // opener may be null.
        qWarning("material picker: code %d cannot hand back into %s", request_.callerCode,
                 qPrintable(opener_ ? opener_->windowName() : QString()));
        context_.prompter.tell(app::WindowRegistry::kNotAvailable);
        break;
    }
}

// The ticks clear and the picker stays open: its status line says which
// materials went into the window, by 品名 and 规格.
void MaterialPickerDialog::tellWhatWentIn(const std::vector<QStringList>& ticked, const std::vector<int>& handedBack)
{
    // Looked up by header because lists differ: the names list of code 31 has no 规格, so spec is -1
    // and the name stands alone.
    const QStringList headers = materialListHeaders(*code_);
    const qsizetype name = headers.indexOf(QStringLiteral("品名"));
    const qsizetype spec = headers.indexOf(QStringLiteral("规格"));
    QStringList materials;
    for (int index : handedBack) {
        const QStringList& row = ticked[size_t(index)];
        QString material = row.value(name).trimmed();
        if (spec >= 0 && !row.value(spec).trimmed().isEmpty())
            material += u' ' + row.value(spec).trimmed();
        materials << material;
    }
    // The joined names are filled in last, so a percent sign in a material name is not taken for a
    // placeholder. Two materials read 已添加2项：A 10、B when B has no 规格.
    status_->setText(materials.isEmpty() ? QString()
                                         : QStringLiteral("已添加%1项：%2")
                                               .arg(materials.size())
                                               .arg(materials.join(QStringLiteral("、"))));
}

// The catalogue's stock-item page, for a user who may use it; then the
// tree (or the list) read again, as the catalogue may have changed it.
void MaterialPickerDialog::addMaterials()
{
    if (registry_) {
        app::WindowContext here{context_.session, context_.db, context_.prompter, this};
        app::WindowProfile profile;
        profile.hiddenButtons = {QStringLiteral("CmdLoad")};
        // The first function that shows the menu item, or 0 when there is none.
        profile.functionId = app::functionsShowing(kCatalogueMenuItem).value(0, 0);
        registry_->open(kCatalogueName, here, profile);
    } else {
        context_.prompter.tell(app::WindowRegistry::kNotAvailable);
    }
    // This runs even when no catalogue could be opened. In the tree picker it drops the chosen
    // node and the ticks, so the user chooses a node again.
    load();
}

} // namespace dialogs
