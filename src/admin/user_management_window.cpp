/*
 * Shows departments and users in a tree and lets the operator add, change and delete them, with
 * four tick lists for a user's permissions. Clicking a node fills the fields and lists and opens
 * the entry for a change; the add buttons open an empty one. One edit mode, shared by both pages,
 * decides whether the fields take typing and whether a save inserts or updates. Saves and deletes
 * go through a UserManagementStore made for the occasion, whose outcome becomes a message, a focus
 * change or a reload. Toolbars, fields and lists must exist before anything is loaded.
 */
#include "admin/user_management_window.h"

#include "common/names.h"
#include "admin/user_management_store.h"
#include "common/read_or.h"
#include "ui/enter_walk.h"
#include "common/session.h"
#include "ui/widgets.h"
#include "platform/db/db.h"
#include "platform/prompter.h"
#include "common/text_checks.h"

#include <QAction>
#include <QApplication>
#include <QButtonGroup>
#include <QFormLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QScrollBar>
#include <QStyle>
#include <QRadioButton>
#include <QSplitter>
#include <QTabWidget>
#include <QToolBar>
#include <QTreeWidget>
#include <algorithm>
#include <QVBoxLayout>

namespace admin {

namespace {

// Two characters like the node prefix, so cutting the prefix off the root's key leaves an empty
// id.
const QString kRootKey = QStringLiteral("Bh");
// Tree keys are this prefix plus the id: "bh01" for a department, "bh010003" for a user.
const QString kNodePrefix = QStringLiteral("bh");
const QString kSaveFailed = QStringLiteral("网络中断，请稍后在试！");
const QString kDeleteFailed = QStringLiteral("操作数据库失败或网络中断,请稍后再试！");
const QString kGroupDeleteFailed = QStringLiteral("删除失败!");
const QString kChooseGroupFirst = QStringLiteral("请先选择所在组!");
const QString kGoOnAdding = QStringLiteral("保存成功，是否继续添加下一条记录?");
const QString kDeleteGroupQuestion = QStringLiteral("删除该用户组将删除该用户下面的所有用户,您确定要删除吗?");

QString appTitle()
{
    return QApplication::applicationDisplayName();
}

// The item has no parent yet; it belongs to the tree once the caller adds it there.
QTreeWidgetItem* node(const QString& key, const QString& text)
{
    auto* item = new QTreeWidgetItem(QStringList{text});
    item->setData(0, Qt::UserRole, key);
    return item;
}

// Returns the key with its prefix; callers take mid(2) to get the id.
QString keyOf(const QTreeWidgetItem* item)
{
    return item->data(0, Qt::UserRole).toString();
}

} // namespace

UserManagementWindow::UserManagementWindow(platform::Db& db, platform::Prompter& prompter,
                                           const common::Session& session, QWidget* parent)
    : QDialog(parent)
    , db_(db)
    , prompter_(prompter)
    , session_(session)
{
    setObjectName(names::window::kUserManagement);
    setWindowTitle(QStringLiteral("用户及权限设置"));
    // Has to come first: the enter walk and load both work on widgets created here.
    buildLayout();
    common::installEnterWalk(this);
    load();
}

// Builds one page's toolbar and fills the caller's array with its actions. The order of the
// captions must match the Add, Delete, Save and Refresh indices used on that array.
QToolBar* UserManagementWindow::makeToolbar(const QString& name, QAction* (&buttons)[4])
{
    auto* bar = new QToolBar;
    bar->setObjectName(name);
    bar->setToolButtonStyle(Qt::ToolButtonTextOnly);
    const QString captions[] = {QStringLiteral("添加"), QStringLiteral("删除"), QStringLiteral("保存"),
                                QStringLiteral("刷新")};
    for (int i = 0; i < 4; ++i) {
        buttons[i] = bar->addAction(captions[i]);
        // Names count from 1, so the first action of "TolbarYH" is "TolbarYH_1".
        buttons[i]->setObjectName(QStringLiteral("%1_%2").arg(name).arg(i + 1));
    }
    return bar;
}

// Builds one tick list with its two options for ticking or clearing all, and stores the list in
// lists_. The hint is left out when empty.
QWidget* UserManagementWindow::makeListPanel(List list, const QString& title, const QString& hint)
{
    // Indexed by the List value, so both must keep the same order.
    static const char* const kNames[] = {"List", "ListFind", "ListGd", "ListKf"};
    auto* box = new QGroupBox(title);
    auto* layout = new QVBoxLayout(box);
    auto* options = new QHBoxLayout;
    auto* group = new QButtonGroup(box);
    const QString captions[] = {QStringLiteral("全选"), QStringLiteral("清除")};
    for (int i = 0; i < 2; ++i) {
        auto* option = new QRadioButton(captions[i]);
        // Two numbers per list: the list at index 2 gets Opt_4 for all and Opt_5 for none.
        option->setObjectName(QStringLiteral("Opt_%1").arg(int(list) * 2 + i));
        group->addButton(option);
        options->addWidget(option);
        const bool tickAllEntries = i == 0;
        // Clicked, not toggled: choosing the option already chosen acts again.
        connect(option, &QRadioButton::clicked, this, [this, list, tickAllEntries](bool selected) {
            if (selected)
                tickAll(list, tickAllEntries);
        });
    }
    options->addStretch();
    layout->addLayout(options);
    lists_[list] = new QListWidget;
    lists_[list]->setObjectName(QString::fromLatin1(kNames[list]));
    layout->addWidget(lists_[list]);
    if (!hint.isEmpty())
        layout->addWidget(new QLabel(hint));
    return box;
}

// Creates the widgets and connects the toolbars last, because the action arrays are only filled
// while the pages are built.
void UserManagementWindow::buildLayout()
{
    auto* exitBar = new QToolBar;
    exitBar->setObjectName(QStringLiteral("Toolbar1"));
    QAction* quit = exitBar->addAction(QStringLiteral("退出"));
    quit->setObjectName(QStringLiteral("Toolbar1_1"));
    connect(quit, &QAction::triggered, this, &QDialog::reject);

    tree_ = new QTreeWidget;
    tree_->setObjectName(QStringLiteral("Tree"));
    tree_->setHeaderLabel(QStringLiteral("用户列表"));
    common::declareRecordList(*tree_);
    connect(tree_, &QTreeWidget::itemClicked, this, [this](QTreeWidgetItem* item) { nodeClicked(item); });

    // Page "用户组设置".
    groupId_ = new QLineEdit;
    groupId_->setObjectName(QStringLiteral("Txt1_0"));
    // Ids come from the tree or are proposed by the database, never typed.
    groupId_->setReadOnly(true);
    groupName_ = new QLineEdit;
    groupName_->setObjectName(QStringLiteral("Txt1_1"));
    auto* groupPage = new QWidget;
    auto* groupForm = new QFormLayout;
    groupForm->addRow(QStringLiteral("组编号"), groupId_);
    groupForm->addRow(QStringLiteral("组名称"), groupName_);
    auto* groupLayout = new QVBoxLayout(groupPage);
    groupLayout->addLayout(groupForm);
    groupLayout->addWidget(makeToolbar(QStringLiteral("TolbarYHZ"), groupButtons_));
    groupLayout->addStretch();

    // Page "用户设置".
    personId_ = new QLineEdit;
    personId_->setObjectName(QStringLiteral("Txt2_0"));
    personId_->setReadOnly(true);
    personName_ = new QLineEdit;
    personName_->setObjectName(QStringLiteral("Txt2_1"));
    password_ = new QLineEdit;
    password_->setObjectName(QStringLiteral("Txt2_2"));
    password_->setEchoMode(QLineEdit::Password);
    // Matches the store's rule that a blank password on a change keeps the old one.
    password_->setPlaceholderText(QStringLiteral("不修改密码请留空"));
    auto* userPage = new QWidget;
    auto* userForm = new QFormLayout;
    userForm->addRow(QStringLiteral("用户编号"), personId_);
    userForm->addRow(QStringLiteral("用户姓名"), personName_);
    userForm->addRow(QStringLiteral("用户密码"), password_);
    auto* userLayout = new QVBoxLayout(userPage);
    userLayout->addLayout(userForm);
    userLayout->addWidget(new QLabel(QStringLiteral("注：除特殊用户外,用户请采用实名制")));
    userLayout->addWidget(makeToolbar(QStringLiteral("TolbarYH"), userButtons_));
    userLayout->addStretch();

    tabs_ = new QTabWidget;
    tabs_->setObjectName(QStringLiteral("STab"));
    tabs_->addTab(groupPage, QStringLiteral("用户组设置"));
    tabs_->addTab(userPage, QStringLiteral("用户设置"));

    auto* lists = new QHBoxLayout;
    lists->addWidget(makeListPanel(Functions, QStringLiteral("权限列表"), {}));
    lists->addWidget(makeListPanel(Queries, QStringLiteral("综合查询明细"), {}));
    lists->addWidget(makeListPanel(Sites, QStringLiteral("该用户可以管理的工地"),
                                   QStringLiteral("如果这里显示为空，则请在工地参数中设置")));
    lists->addWidget(makeListPanel(Stores, QStringLiteral("该用户可以管理的库房物资"),
                                   QStringLiteral("如果这里显示为空，则请在材料参数中设置")));

    auto* right = new QWidget;
    auto* rightLayout = new QVBoxLayout(right);
    rightLayout->addWidget(tabs_);
    // The stretch gives spare height to the lists, while the tab pages keep to their own.
    rightLayout->addLayout(lists, 1);

    auto* splitter = new QSplitter;
    splitter->addWidget(tree_);
    splitter->addWidget(right);
    // Extra width goes to the right side; the tree keeps its own.
    splitter->setStretchFactor(1, 1);

    auto* layout = new QVBoxLayout(this);
    layout->addWidget(exitBar);
    layout->addWidget(splitter, 1);
    setStyleSheet(common::kEntryFieldStyle);
    resize(1380, 840);

    connect(userButtons_[Add], &QAction::triggered, this, &UserManagementWindow::addUser);
    connect(userButtons_[Delete], &QAction::triggered, this, &UserManagementWindow::deleteUser);
    connect(userButtons_[Save], &QAction::triggered, this, &UserManagementWindow::saveUser);
    connect(userButtons_[Refresh], &QAction::triggered, this, &UserManagementWindow::load);
    connect(groupButtons_[Add], &QAction::triggered, this, &UserManagementWindow::addGroup);
    connect(groupButtons_[Delete], &QAction::triggered, this, &UserManagementWindow::deleteGroup);
    connect(groupButtons_[Save], &QAction::triggered, this, &UserManagementWindow::saveGroup);
    connect(groupButtons_[Refresh], &QAction::triggered, this, &UserManagementWindow::load);
}

void UserManagementWindow::resizeEvent(QResizeEvent* event)
{
    // The base class handles the new size first, then the window is centred by it.
    QDialog::resizeEvent(event);
    common::centreOnScreen(*this);
}


// ------------------------------------------------------------- lists, tree

void UserManagementWindow::load()
{
    // Closes any open entry and rebuilds the tree. The texts in the fields and the ticks stay as
    // they are.
    resetToolbars();
    refreshTree();
}

void UserManagementWindow::resetToolbars()
{
    // Both pages go back together: adding and refreshing are possible, deleting and saving wait
    // for a node or a new entry.
    for (QAction** buttons : {userButtons_, groupButtons_}) {
        buttons[Add]->setEnabled(true);
        buttons[Refresh]->setEnabled(true);
        buttons[Delete]->setEnabled(false);
        buttons[Save]->setEnabled(false);
    }
    setEditMode(0);
}

// The group and user fields take typing only while an entry is open (added,
// or a node shown for a change): otherwise the next "添加" would drop it.
void UserManagementWindow::setEditMode(int mode)
{
    // 1 is adding and 2 is changing; 0 is idle, and 3, set when a deletion ends, keeps the fields
    // closed just as 0 does. The save methods refuse to run outside 1 and 2.
    editMode_ = mode;
    const bool open = mode == 1 || mode == 2;
    for (QLineEdit* field : {groupName_, personName_, password_})
        field->setEnabled(open);
}

// Rebuilds the tree from the database. Clearing it deletes the items, so no item pointer may be
// kept across this call.
void UserManagementWindow::refreshTree()
{
    tree_->clear();
    QTreeWidgetItem* root = node(kRootKey, QStringLiteral("所有用户组"));
    tree_->addTopLevelItem(root);
    // A tree that cannot be read shows its root alone.
    for (const DepartmentNode& department : common::readOr([&] { return departmentTree(db_); }, {})) {
        // The ids go into the keys, and their length later tells a department from a user.
        QTreeWidgetItem* group = node(kNodePrefix + department.groupId, department.groupName);
        root->addChild(group);
        for (const UserNode& user : department.users)
            group->addChild(node(kNodePrefix + user.personId, user.personName));
    }
    tree_->expandAll();
}

// Reloads the entries of the four lists, which also clears their ticks. If a read fails partway,
// the lists already filled stay filled and the others keep their old entries.
void UserManagementWindow::refillLists()
{
    common::tryDb([&] {
        // Kept in a member because nodeClicked needs the same catalogue to turn stored permissions
        // into ticks by row.
        catalogue_ = LoadFunctionChoices(db_);
        fillList(Functions, catalogue_.functions);
        fillList(Queries, catalogue_.queries);
        fillList(Sites, LoadSiteChoices(db_));
        fillList(Stores, LoadWarehouseChoices(db_));
    });
}

// Replaces a list's entries, all unticked, and makes the list wide enough for the longest one.
void UserManagementWindow::fillList(List list, const QStringList& entries)
{
    QListWidget* shown = lists_[list];
    shown->clear();
    int widest = 0;
    for (const QString& text : entries) {
        auto* item = new QListWidgetItem(text, shown);
        // The checkable flag lets the user tick the row; no editable flag is set, so the text
        // cannot be changed.
        item->setFlags(Qt::ItemIsUserCheckable | Qt::ItemIsEnabled | Qt::ItemIsSelectable);
        item->setCheckState(Qt::Unchecked);
        widest = std::max(widest, shown->fontMetrics().horizontalAdvance(text));
    }
    // Every name is read whole, beside its tick and above the scroll bar.
    const int tick = shown->style()->pixelMetric(QStyle::PM_IndicatorWidth) + 12;
    // Adds up the widest text, the tick box with its margin, both frame edges and the scroll bar.
    shown->setMinimumWidth(widest + tick + 2 * shown->frameWidth() + shown->verticalScrollBar()->sizeHint().width());
}

// Only sets ticks and never removes one, so the list must have been refilled before.
void UserManagementWindow::tickList(List list, const QList<bool>& ticks)
{
    // Stops at the shorter of the two: five ticks for three rows use the first three.
    for (int i = 0; i < ticks.size() && i < lists_[list]->count(); ++i) {
        if (ticks.at(i))
            lists_[list]->item(i)->setCheckState(Qt::Checked);
    }
}

void UserManagementWindow::tickAll(List list, bool ticked)
{
    for (int i = 0; i < lists_[list]->count(); ++i)
        lists_[list]->item(i)->setCheckState(ticked ? Qt::Checked : Qt::Unchecked);
}

// Gives one value per row in list order. The store receives positions here, not texts, so the rows
// must stay in the order they were loaded.
QList<bool> UserManagementWindow::ticks(List list) const
{
    QList<bool> out;
    for (int i = 0; i < lists_[list]->count(); ++i)
        out << (lists_[list]->item(i)->checkState() == Qt::Checked);
    return out;
}

// Used for sites and stores, which the store takes by name.
QStringList UserManagementWindow::tickedTexts(List list) const
{
    QStringList out;
    for (int i = 0; i < lists_[list]->count(); ++i) {
        if (lists_[list]->item(i)->checkState() == Qt::Checked)
            out << lists_[list]->item(i)->text();
    }
    return out;
}

void UserManagementWindow::setListsEnabled(bool enabled)
{
    for (QListWidget* list : lists_)
        list->setEnabled(enabled);
}

// Gathers the page as it stands, untrimmed, since the store does the trimming. The values are
// matched by position, so their order must follow the members of UserEntry.
UserEntry UserManagementWindow::userEntry() const
{
    return UserEntry{personId_->text(),    personName_->text(),   password_->text(),
                     groupId_->text(),     groupName_->text(),    ticks(Functions),
                     ticks(Queries),       tickedTexts(Sites),    tickedTexts(Stores)};
}

void UserManagementWindow::tell(const common::Refusal& refusal)
{
    // This one message carries the application's own title.
    if (refusal.message == UserManagementStore::kNoNameToDelete)
        prompter_.inform(appTitle(), refusal.message);
    else
        prompter_.tell(refusal.message);
    // Moves the focus to the field the refusal names; one without a field leaves the focus alone.
    if (refusal.field == user_field::kGroupName)
        groupName_->setFocus();
    else if (refusal.field == user_field::kUserName)
        personName_->setFocus();
    else if (refusal.field == user_field::kPassword)
        password_->setFocus();
}

// Returns true only for a saved entry. Otherwise it has already told the user, so the callers
// simply return.
bool UserManagementWindow::tellUnsaved(const common::SaveOutcome& outcome)
{
    if (outcome.saved())
        return true;
    if (outcome.status == common::SaveOutcome::Status::Failed) {
        prompter_.tell(kSaveFailed);
        // After a database failure the entry is closed and the tree read again; a refusal leaves
        // it open so that the user can correct it.
        load();
    } else {
        tell(outcome.refusal);
    }
    return false;
}

// Shows the clicked department or user and opens it for a change. The order matters: fields, then
// fresh lists, then ticks, then buttons and edit mode, then focus.
void UserManagementWindow::nodeClicked(QTreeWidgetItem* item)
{
    if (!item)
        return;
    for (QLineEdit* field : {groupId_, groupName_, personId_, personName_, password_})
        field->clear();
    // What is left after the prefix tells the kind of node: "01" is a department, "010003" a user,
    // and the root gives an empty string.
    selectedKey_ = keyOf(item).mid(2);
    QLineEdit* focus = nullptr;   // focused once the entry is open for a change
    if (selectedKey_.size() == 2) {
        // Permissions belong to users, so the lists cannot be changed while a department is shown.
        setListsEnabled(false);
        groupId_->setText(selectedKey_);
        groupName_->setText(item->text(0));
        focus = groupName_;
        // A department also shows its first user's id and name on the other page; an empty one
        // leaves them blank.
        if (item->childCount() > 0) {
            personId_->setText(keyOf(item->child(0)).mid(2));
            personName_->setText(item->child(0)->text(0));
        }
        tabs_->setCurrentIndex(0);
    } else if (selectedKey_.size() == 6) {
        setListsEnabled(true);
        personId_->setText(selectedKey_);
        personName_->setText(item->text(0));
        if (QTreeWidgetItem* parent = item->parent()) {
            groupId_->setText(keyOf(parent).mid(2));
            groupName_->setText(parent->text(0));
        }
        focus = personName_;
        tabs_->setCurrentIndex(1);
    } else {
        tabs_->setCurrentIndex(0);
    }

    // Clears the ticks of the node shown before; without it they would add up, as tickList removes
    // none.
    refillLists();
    const bool ticked = common::tryDb([&] {
        // The sites and stores come from the same loaders that filled the lists, because ticks are
        // matched to rows by position.
        const UserPermissionTicks stored = LoadUserTicks(db_, selectedKey_, catalogue_,
                                                         LoadSiteChoices(db_), LoadWarehouseChoices(db_));
        tickList(Functions, stored.functions);
        tickList(Sites, stored.sites);
        tickList(Stores, stored.stores);
        tickList(Queries, stored.queries);
    });
    // When the ticks cannot be read, the buttons and the edit mode stay as they were before the
    // click.
    if (!ticked)
        return;
    for (QAction** buttons : {userButtons_, groupButtons_}) {
        for (int i = 0; i < 4; ++i)
            buttons[i]->setEnabled(true);
    }
    setEditMode(2);
    // Comes after setEditMode because a disabled field cannot take the focus. The root has no
    // field to focus.
    if (focus)
        focus->setFocus();
}

// ------------------------------------------------------------------- users

void UserManagementWindow::addUser()
{
    // Opens the fields first, so that the name can take the focus below.
    setEditMode(1);
    setListsEnabled(true);
    password_->clear();
    personName_->setFocus();
    // The group comes from a clicked node or a department just added; without one there is no id
    // to propose.
    if (common::isBlank(groupId_->text())) {
        prompter_.tell(kChooseGroupFirst);
        return;
    }
    userButtons_[Add]->setEnabled(false);
    userButtons_[Delete]->setEnabled(false);
    userButtons_[Save]->setEnabled(true);
    userButtons_[Refresh]->setEnabled(true);
    // Refilling drops the ticks of the user shown before, so a new user starts with none.
    refillLists();
    // Only a proposal, blank when the database cannot be read; the store draws the final id when
    // saving.
    personId_->setText(
        common::readOr([&] { return nextPersonId(db_, platform::trimmedText(groupId_->text())); }, QString()));
    personName_->clear();
    personName_->setFocus();
}

void UserManagementWindow::deleteUser()
{
    // Passes the whole entry, since the store checks the group and the ticked sites and stores
    // before a deletion too.
    const common::WriteOutcome outcome = UserManagementStore(db_, session_).deleteUser(userEntry());
    if (outcome.failed) {
        prompter_.tell(kDeleteFailed);
        load();
    } else if (!outcome.ok) {
        tell(outcome.refusal);
        // A refusal changes nothing on screen, so the user can correct the entry and try again.
        return;
    }
    setEditMode(3);
    resetToolbars();
    // The group fields are left filled, so the next user can be added to the same department
    // straight away.
    for (QLineEdit* field : {personId_, personName_, password_})
        field->clear();
    refreshTree();
}

void UserManagementWindow::saveUser()
{
    // Ignores a save when no entry is open, for instance after a deletion.
    if (editMode_ != 1 && editMode_ != 2)
        return;
    // Mode 1 inserts and mode 2 updates; the entry is read from the fields when the save actually
    // runs.
    const common::SaveOutcome outcome = common::saveEntry(
        *this, prompter_, [&] { return UserManagementStore(db_, session_).saveUser(userEntry(), editMode_ == 1); });
    if (!tellUnsaved(outcome))
        return;
    // Shows the id really written, which for a new user may differ from the one proposed.
    personId_->setText(outcome.number);
    // Emptied so that the password just saved is not taken over into the next entry.
    password_->clear();
    // Yes opens another entry in the same department, whose id is still in its field. The tree is
    // rebuilt only on no.
    if (prompter_.ask(appTitle(), kGoOnAdding)) {
        addUser();
        return;
    }
    resetToolbars();
    refreshTree();
}

// ------------------------------------------------------------------ groups

void UserManagementWindow::addGroup()
{
    // Opens an entry for a new department. The lists are closed and refilled without ticks, as a
    // department carries no permissions.
    setEditMode(1);
    setListsEnabled(false);
    groupButtons_[Add]->setEnabled(false);
    groupButtons_[Delete]->setEnabled(false);
    groupButtons_[Save]->setEnabled(true);
    groupButtons_[Refresh]->setEnabled(true);
    // A proposal as well: saveDepartment draws the id again, and a failed read leaves the field
    // blank.
    groupId_->setText(common::readOr([&] { return nextGroupId(db_); }, QString()));
    groupName_->clear();
    groupName_->setFocus();
    refillLists();
}

void UserManagementWindow::deleteGroup()
{
    UserManagementStore store(db_, session_);
    // Copied once, so that the check, the question and the deletion all concern the same
    // department.
    const QString groupId = groupId_->text();
    const QString groupName = groupName_->text();
    std::optional<common::Refusal> refusal;
    // This check reads the database and may throw, hence tryDb; the deletion below reports a
    // failure through its outcome instead.
    if (!common::tryDb([&] { refusal = store.checkDepartmentDeletion(groupId, groupName); })) {
        prompter_.tell(kGroupDeleteFailed);
        return;
    }
    if (refusal) {
        tell(*refusal);
        // The user's own department also closes the entry and rebuilds the tree; other refusals
        // leave the window as it is.
        if (refusal->message == UserManagementStore::kOwnGroup) {
            refreshTree();
            setEditMode(3);
            groupButtons_[Save]->setEnabled(false);
        }
        return;
    }
    if (!prompter_.confirm(kDeleteGroupQuestion))
        return;
    // The store repeats its checks here, so a refusal is still possible after the user has agreed.
    const common::WriteOutcome outcome = store.deleteDepartment(groupId, groupName);
    if (outcome.failed)
        prompter_.tell(kGroupDeleteFailed);   // one transaction: the group and its users are all still there
    else if (!outcome.ok)
        tell(outcome.refusal);
    // Reached after success, refusal and failure alike, so the tree shows what the database now
    // holds.
    refreshTree();
    setEditMode(3);
    // A deleted group has nothing left to save.
    groupButtons_[Save]->setEnabled(false);
}

void UserManagementWindow::saveGroup()
{
    // The same guard as for users, since both pages share one edit mode.
    if (editMode_ != 1 && editMode_ != 2)
        return;
    const common::SaveOutcome outcome = common::saveEntry(*this, prompter_, [&] {
        return UserManagementStore(db_, session_).saveDepartment(groupId_->text(), groupName_->text(), editMode_ == 1);
    });
    if (!tellUnsaved(outcome))
        return;
    // Shows the id written, so that users can be added to a new department without clicking its
    // node first.
    groupId_->setText(outcome.number);
    resetToolbars();
    refreshTree();
}

} // namespace admin
