/*
 * Builds the main window from layout tables, shows or hides its commands by the session's function
 * list, and opens the windows behind them. Clicks on menu items, toolbar buttons and tree nodes
 * lead to runCommand() or openWindow(), which hands session and database to the registry and
 * tracks what stays open. Until logIn() brings a session the lockable controls are disabled, and
 * locking reuses that same switch. A one-second timer drives the clock and the periodic notice
 * check. Exit goes through unloadAllWindows(), which ends the program once the windows have
 * closed.
 */
#include "app/main_window.h"

#include "common/names.h"
#include "admin/local_db.h"
#include "app/main_window_commands.h"
#include "app/notice_check.h"
#include "app/find_panel.h"
#include "app/query_tree.h"
#include "app/splash_windows.h"
#include "app/version.h"
#include "common/outcome_book.h"
#include "common/read_or.h"
#include "common/unsettled_write.h"
#include "platform/db/db.h"
#include "platform/paths.h"
#include "platform/prompter.h"

#include <QAction>
#include <QApplication>
#include <QCloseEvent>
#include <QComboBox>
#include <QFileInfo>
#include <QFrame>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QMenuBar>
#include <QMouseEvent>
#include <QProcess>
#include <QPushButton>
#include <QShortcut>
#include <QStandardPaths>
#include <QStatusBar>
#include <QTableWidget>
#include <QTimer>
#include <QToolBar>
#include <QToolButton>
#include <QTreeWidget>
#include <QUrl>
#include <QVBoxLayout>
#include <optional>

namespace app {

using platform::AppPaths;

namespace {

// Colours as the windows of the system store them (blue, green, red from the
// high byte down).
constexpr int kMarkedColour = 255;            // red: the diagram shown
constexpr int kUnmarkedColour = 0xFFFFFF;     // white

// Red sits in the lowest byte, so the bytes are taken from the low end up: 255 gives QColor(255,
// 0, 0) and the text "background-color: #ff0000".
QString styleOf(int colour)
{
    const QColor c(colour & 0xFF, (colour >> 8) & 0xFF, (colour >> 16) & 0xFF);
    return QStringLiteral("background-color: %1").arg(c.name());
}

void setColour(QWidget* widget, int colour)
{
    // The number also stays on the widget as a property, so the colour can be read back without
    // parsing the style sheet.
    widget->setProperty("colour", colour);
    widget->setStyleSheet(styleOf(colour));
}

// The wave file plays beside the program; a machine without aplay stays
// silent.
void playWithAplay(const QString& path)
{
    const QString aplay = QStandardPaths::findExecutable(QStringLiteral("aplay"));
    if (!aplay.isEmpty())
        QProcess::startDetached(aplay, {QStringLiteral("-q"), path});
}

// noticeTick() counts up while the count is at most this value. Starting from 0 it takes 301 ticks
// to reach 301, and the 302nd runs the check: about five minutes at one tick a second.
constexpr int kNoticeCheckTicks = 300;
// Locking disables the toolbar buttons with index 4 to 18, both ends included. Those below 4 keep
// their state while the window is locked.
constexpr int kFirstLockableButton = 4;
constexpr int kLastToolbarButton = 18;

} // namespace

MainWindow::MainWindow(platform::Db& db, platform::Prompter& prompter, const WindowRegistry& registry,
                       EndProgram endProgram, QWidget* parent)
    : QMainWindow(parent)
    , db_(db)
    , prompter_(prompter)
    , registry_(registry)
    , endProgram_(std::move(endProgram))
    , localCopyPath_(AppPaths::localCopyFile())
    , soundPlayer_(playWithAplay)
{
    // The build order matters: the menus and the toolbar fill actions_, and the work area creates
    // frame1_ and findPanel_. The panel reset and the permission step further down use all of
    // these.
    setObjectName(names::window::kMainWindow);
    setWindowTitle(kMainCaption + kEditionText);
    buildMenus();
    buildToolbar();
    buildWorkArea();
    buildStatusBar();

    auto* help = new QShortcut(QKeySequence::HelpContents, this);
    // The application-wide context makes the help key work from the program's other windows too,
    // not just while this one has the focus.
    help->setContext(Qt::ApplicationShortcut);
    connect(help, &QShortcut::activated, this, &MainWindow::openHelp);

    resetQueryPanel();
    noticeTimer_ = new QTimer(this);
    noticeTimer_->setInterval(1000);
    connect(noticeTimer_, &QTimer::timeout, this, &MainWindow::noticeTick);
    noticeTimer_->start();
    noticeTicks_ = 1;
    blinkTimer_ = new QTimer(this);
    blinkTimer_->setInterval(1000);
    connect(blinkTimer_, &QTimer::timeout, this, &MainWindow::blink);
    findPanel_->hide();
    // Makes the first activation of the window after a login run the notice check at once, without
    // waiting for the timer. An activation before the login leaves the flag set.
    noticeCheckPending_ = true;

    // Nothing is granted and nothing works until a user has logged in.
    applyFunctionPermissions();
    // Must come after applyFunctionPermissions(), which begins by enabling the same controls; in
    // the other order the window would start unlocked.
    setLockableEnabled(false);
    resize(1024, 720);
}

// ---------------------------------------------------------------- building

void MainWindow::buildMenus()
{
    QMap<QString, QMenu*> menus;
    for (const MenuEntry& entry : menuLayout()) {
        // The layout has to list a group before its members. A parent name not yet in the map
        // gives null, and the entry would then land on the menu bar itself, or be dropped if it is
        // a separator.
        QMenu* parent = entry.parent.isEmpty() ? nullptr : menus.value(entry.parent);
        switch (entry.kind) {
        case MenuEntryKind::Group:
        case MenuEntryKind::SubGroup: {
            QMenu* menu = parent ? parent->addMenu(entry.caption) : menuBar()->addMenu(entry.caption);
            menu->setObjectName(entry.name);
            menu->menuAction()->setObjectName(entry.name);
            menus.insert(entry.name, menu);
            actions_.insert(entry.name, menu->menuAction());
            // Sub-groups are also kept apart because hideEmptySubGroups() hides them when nothing
            // in them is visible; top-level groups are not treated that way.
            if (entry.kind == MenuEntryKind::SubGroup)
                subGroups_.insert(entry.name, menu);
            break;
        }
        case MenuEntryKind::Separator:
            if (parent)
                parent->addSeparator()->setObjectName(entry.name);
            break;
        case MenuEntryKind::Item: {
            QAction* action = parent ? parent->addAction(entry.caption) : menuBar()->addAction(entry.caption);
            action->setObjectName(entry.name);
            actions_.insert(entry.name, action);
            // Such an item stays in actions_ under its name but gets no connection, so triggering
            // it would run no command.
            if (entry.hiddenByDesign) {
                action->setVisible(false);
                action->setEnabled(false);
            } else {
                // The lambda holds its own copy of the name, because it runs long after the loop's
                // reference to the entry has ended.
                const QString name = entry.name;
                connect(action, &QAction::triggered, this, [this, name] { runCommand(name); });
            }
            break;
        }
        }
    }
}

void MainWindow::buildToolbar()
{
    QToolBar* bar = addToolBar(QStringLiteral("Toolbar1"));
    bar->setObjectName(QStringLiteral("Toolbar1"));
    bar->setMovable(false);
    bar->setToolButtonStyle(Qt::ToolButtonTextOnly);
    for (const ToolbarButton& button : toolbarLayout()) {
        // Buttons are registered by a name made from their index. setLockableEnabled() makes the
        // same name again to find them, so both must use toolbarButtonName().
        const QString name = toolbarButtonName(button.index);
        auto* action = new QAction(button.caption, bar);
        action->setObjectName(name);
        action->setToolTip(button.toolTip.isEmpty() ? button.caption : button.toolTip);
        actions_.insert(name, action);
        QMenu* menu = nullptr;
        if (!button.entries.isEmpty()) {
            // A drop-down: its entries run the commands, its face nothing.
            menu = new QMenu(bar);
            menu->setObjectName(name + QStringLiteral("Menu"));
            for (const DropDownEntry& entry : button.entries) {
                QAction* item = menu->addAction(entry.caption);
                item->setObjectName(entry.key);
                item->setData(entry.tag);
                actions_.insert(entry.key, item);
                const QString key = entry.key;
                connect(item, &QAction::triggered, this, [this, key] { runCommand(key); });
            }
            action->setMenu(menu);
        } else {
            connect(action, &QAction::triggered, this, [this, name] { runCommand(name); });
        }
        bar->addAction(action);
        // widgetForAction() finds a button only after addAction() has created it. InstantPopup
        // opens the menu on a click anywhere on the button, which suits a face that has no command
        // of its own.
        if (menu)
            if (auto* tool = qobject_cast<QToolButton*>(bar->widgetForAction(action)))
                tool->setPopupMode(QToolButton::InstantPopup);
        if (button.hiddenByDesign)
            action->setVisible(false);
    }
}

void MainWindow::buildWorkArea()
{
    auto* picture1 = new QWidget;
    picture1->setObjectName(QStringLiteral("Picture1"));
    auto* pictureLayout = new QVBoxLayout(picture1);
    pictureLayout->setContentsMargins(0, 0, 0, 0);
    frame1_ = new QWidget;
    frame1_->setObjectName(QStringLiteral("Frame1"));
    pictureLayout->addWidget(frame1_);

    tree_ = new QTreeWidget;
    tree_->setObjectName(QStringLiteral("Tree"));
    tree_->setHeaderHidden(true);
    tree_->setFixedWidth(220);
    connect(tree_, &QTreeWidget::itemClicked, this, &MainWindow::queryNodeClicked);

    // The background picture with the workflow buttons and the diagram.
    auto* img = new QLabel;
    img->setObjectName(QStringLiteral("Img"));
    img->setScaledContents(true);
    img->setPixmap(QPixmap(AppPaths::shareFile(QStringLiteral("LcPic/背景2.jpg"))));
    // An explicit minimum takes the place of the one Qt would derive from the picture and the
    // layout, so the window can be made smaller than the picture.
    img->setMinimumSize(1, 1);
    auto* links = new QHBoxLayout;
    links->addStretch(3);
    const QStringList linkCaptions = {QStringLiteral("帮助"), QStringLiteral("官方网站"), QStringLiteral("视频教程下载")};
    for (int i = 0; i < linkCaptions.size(); ++i) {
        auto* label = new QLabel(linkCaptions.at(i));
        label->setObjectName(QStringLiteral("Lab%1").arg(i));
        label->setCursor(Qt::PointingHandCursor);
        // QLabel has no click signal, so eventFilter() catches the mouse release and finds the
        // label's position in linkLabels_. labelClicked() depends on this order: 0 is help, 1 the
        // website, 2 the tutorials.
        label->installEventFilter(this);
        linkLabels_ << label;
        links->addWidget(label);
    }
    links->addStretch(1);
    auto* buttons = new QVBoxLayout;
    const QStringList diagrams = workflowDiagrams();
    for (int i = 0; i < diagrams.size(); ++i) {
        auto* button = new QPushButton(QFileInfo(diagrams.at(i)).completeBaseName());
        button->setObjectName(QStringLiteral("Pc%1").arg(i));
        // The button's position doubles as the index into workflowDiagrams(), which showDiagram()
        // reads again at the click; both must keep the same order.
        connect(button, &QPushButton::clicked, this, [this, i] { showDiagram(i); });
        workflowButtons_ << button;
        buttons->addWidget(button);
    }
    buttons->addStretch();
    diagram_ = new QLabel;
    diagram_->setObjectName(QStringLiteral("ImgLoad"));
    diagram_->setAlignment(Qt::AlignLeft | Qt::AlignTop);
    auto* flow = new QHBoxLayout;
    flow->addLayout(buttons);
    flow->addSpacing(40);
    flow->addWidget(diagram_, 1);
    auto* imgLayout = new QVBoxLayout(img);
    imgLayout->addLayout(links);
    imgLayout->addStretch(1);
    imgLayout->addLayout(flow, 5);

    findPanel_ = new FindPanel(db_, session_, prompter_);

    // The query panel lies over the background picture while it is open.
    auto* right = new QWidget;
    auto* stack = new QGridLayout(right);
    // Both widgets go into cell (0, 0). The find panel is added second and so is stacked above the
    // picture; showing or hiding it moves nothing else.
    stack->setContentsMargins(0, 0, 0, 0);
    stack->addWidget(img, 0, 0);
    stack->addWidget(findPanel_, 0, 0);

    auto* frameLayout = new QHBoxLayout(frame1_);
    frameLayout->setContentsMargins(0, 0, 0, 0);
    frameLayout->addWidget(tree_);
    frameLayout->addWidget(right, 1);
    setCentralWidget(picture1);
}

void MainWindow::buildStatusBar()
{
    operator_ = new QLabel;
    operator_->setObjectName(QStringLiteral("StatusOperator"));
    statusBar()->addWidget(operator_, 1);
    myNews_ = new QLabel(QStringLiteral("我的消息"));
    myNews_->setObjectName(QStringLiteral("PicMynews"));
    myNews_->setToolTip(QStringLiteral("我的消息"));
    myNews_->setCursor(Qt::PointingHandCursor);
    myNews_->installEventFilter(this);
    noticeIndicator_ = new QLabel(QStringLiteral("新消息"));
    noticeIndicator_->setObjectName(QStringLiteral("PicSound"));
    noticeIndicator_->setCursor(Qt::PointingHandCursor);
    noticeIndicator_->installEventFilter(this);
    noticeIndicator_->hide();
    date_ = new QLabel;
    date_->setObjectName(QStringLiteral("StatusDate"));
    time_ = new QLabel;
    time_->setObjectName(QStringLiteral("StatusTime"));
    statusBar()->addPermanentWidget(noticeIndicator_);
    statusBar()->addPermanentWidget(myNews_);
    statusBar()->addPermanentWidget(date_);
    statusBar()->addPermanentWidget(time_);
    // Fills the date and time labels at once instead of a second later. It has to follow their
    // creation, since showClock() writes to both.
    showClock();
}

// --------------------------------------------------------------- the login

void MainWindow::logIn(const common::Session& session)
{
    // The session goes in first because the next two steps read it. The permissions come before
    // the tree, as they set fixedQueryItems_, from which the tree is built.
    session_ = session;
    applyFunctionPermissions();
    fillQueryTree();
    noticeTicks_ = 0;
    showOperator(session_);
}

void MainWindow::showOperator(const common::Session& session)
{
    operator_->setText(QStringLiteral("操作员：") + session.personName);
}

QString MainWindow::operatorText() const
{
    return operator_->text();
}

void MainWindow::applyFunctionPermissions()
{
    // This also undoes a lock: controls are enabled and locked_ is cleared before visibility is
    // set. Locking works on the enabled state and permissions on visibility, so a lock and unlock
    // by itself cannot reveal a command the user lacks.
    setLockableEnabled(true);
    locked_ = false;
    const PermissionView view = functionPermissions(session_.functionList);
    for (const QMap<QString, bool>* shown : {&view.menuItems, &view.toolbarButtons, &view.dropDownEntries})
        for (auto it = shown->cbegin(); it != shown->cend(); ++it)
            if (QAction* action = actions_.value(it.key()))
                action->setVisible(it.value());
    // Kept for later: openCommandWindow() works out a window's pages from grantedPages_, and
    // fillQueryTree() passes on the fixed items.
    grantedPages_ = view.grantedPages;
    fixedQueryItems_ = view.fixedQueryItems;
    // Runs last, since it judges each sub-group by the item visibility just set.
    hideEmptySubGroups();
}

// A sub-group none of whose items the user may use would open empty.
void MainWindow::hideEmptySubGroups()
{
    for (auto it = subGroups_.cbegin(); it != subGroups_.cend(); ++it) {
        bool any = false;
        for (QAction* action : it.value()->actions())
            any = any || (!action->isSeparator() && action->isVisible());
        it.value()->menuAction()->setVisible(any);
    }
}

void MainWindow::fillQueryTree()
{
    app::fillQueryTree(*tree_, queryTreeNodes(db_, session_.queryList, fixedQueryItems_));
}

void MainWindow::setLockableEnabled(bool enabled)
{
    // A listed name without an action is skipped. Disabling frame1_ also disables everything
    // inside it: the tree, the workflow buttons and the find panel.
    for (const QString& name : lockableMenuEntries())
        if (QAction* action = actions_.value(name))
            action->setEnabled(enabled);
    frame1_->setEnabled(enabled);
    for (int index = kFirstLockableButton; index <= kLastToolbarButton; ++index)
        if (QAction* action = actions_.value(toolbarButtonName(index)))
            action->setEnabled(enabled);
}

// ---------------------------------------------------------------- commands

int MainWindow::grantingFunction(const QList<int>& functions) const
{
    // Returns the first granted function. With {12, 30} and only 30 granted the result is 30; with
    // neither granted it is 12, which then fails the caller's own check. An empty list gives 0,
    // meaning that the command is tied to no function.
    for (int id : functions)
        if (functionGranted(session_.functionList, id))
            return id;
    return functions.isEmpty() ? 0 : functions.first();
}

void MainWindow::runCommand(const QString& name)
{
    const MainCommand* command = findCommand(name);
    if (!command)
        return;
    // Window commands leave here, ahead of the check below. openCommandWindow() puts their
    // function id into the profile that goes to WindowRegistry::open().
    if (command->action == CommandAction::Open) {
        openCommandWindow(*command);
        return;
    }
    const int function = grantingFunction(command->functions);
    // A function of 0 skips the check, so a command without functions runs for everyone. Otherwise
    // a refusal is told to the user and nothing runs.
    if (function && !functionGranted(session_.functionList, function)) {
        prompter_.tell(WindowRegistry::kNotPermitted, platform::MessageIcon::Warning);
        return;
    }
    switch (command->action) {
    case CommandAction::Lock:
        lockMainWindow();
        break;
    case CommandAction::Unlock:
        showUnlockPrompt();
        break;
    case CommandAction::Exit:
        unloadAllWindows();
        break;
    case CommandAction::ShowQueryArea:
        frame1_->setVisible(true);
        break;
    case CommandAction::VisaTemplate:
        openVisaTemplate();
        break;
    case CommandAction::Help:
        openHelp();
        break;
    case CommandAction::Link:
        openLink(command->link);
        break;
    case CommandAction::Open:
    case CommandAction::Nothing:
        break;
    }
}

void MainWindow::openCommandWindow(const MainCommand& command)
{
    // The question comes before any change, so a No leaves the query panel and the page state as
    // they were.
    if (!command.question.isEmpty() && !prompter_.confirm(command.question))
        return;
    if (command.resetQueryPanel)
        resetQueryPanel();
    // A copy, since the function, pages and state filled in below hold for this one opening and
    // must not alter the command's own entry.
    WindowProfile profile = command.profile;
    profile.functionId = grantingFunction(command.functions);
    // A last entry of 0 means the command sets no pages, and the profile keeps its own. Otherwise,
    // if offeredPages() returns {2, 5}, lastGrantedPage_ becomes 5 and LastOffered selects page 5;
    // an empty list gives 0.
    if (command.lastPageEntry > 0) {
        const QList<int> offered = offeredPages(grantedPages_, command.firstPageEntry, command.lastPageEntry);
        lastGrantedPage_ = offered.isEmpty() ? 0 : offered.last();
        profile.visiblePages = offered;
        switch (command.selection) {
        case PageSelection::Fixed:
            profile.selectedPage = command.selectedPage;
            break;
        case PageSelection::LastOffered:
            profile.selectedPage = lastGrantedPage_;
            break;
        case PageSelection::None:
            break;
        }
    }
    // Any state other than these two leaves the profile's own window state in place.
    if (command.state == WindowState::Normal)
        profile.windowState = Qt::WindowNoState;
    else if (command.state == WindowState::Maximised)
        profile.windowState = Qt::WindowMaximized;
    // A modal window has closed when open() returns: the notice count
    // starts afresh from then.
    if (openWindow(command.window, profile) && command.resetsNoticeTicks && !profile.modeless)
        noticeTicks_ = 0;
}

bool MainWindow::openWindow(const QString& name, const WindowProfile& profile)
{
    // A modeless window that is already open is brought to the front instead of being opened a
    // second time. Modal ones skip this step.
    if (profile.modeless && raiseOpenWindow(name))
        return true;
    // The list must be taken before open(): trackNewWindows() finds the new windows by comparing
    // with it. A modal window has already gone by then and so is not tracked.
    const QList<QWidget*> before = QApplication::topLevelWidgets();
    WindowContext context{session_, db_, prompter_, this};
    if (registry_.open(name, context, profile) != WindowRegistry::OpenResult::Shown)
        return false;
    const QList<QWidget*> opened = trackNewWindows(before);
    if (profile.modeless && !opened.isEmpty())
        modelessWindows_[name] = opened.constFirst();
    return true;
}

bool MainWindow::raiseOpenWindow(const QString& name)
{
    // The entry may outlive its window. A destroyed window reads as null and a closed one as not
    // visible; in both cases the caller opens a new one and replaces the entry.
    const QPointer<QWidget> window = modelessWindows_.value(name);
    if (!window || !window->isVisible())
        return false;
    if (window->isMinimized())
        window->showNormal();
    window->raise();
    window->activateWindow();
    return true;
}

// Windows still open after open() returned are modeless: exit closes them,
// the last opened first.
QList<QWidget*> MainWindow::trackNewWindows(const QList<QWidget*>& before)
{
    // Entries of destroyed windows are dropped here, at each tracked opening, so the list does not
    // grow for as long as the program runs.
    openedWindows_.removeIf([](const QPointer<QWidget>& window) { return window.isNull(); });
    QList<QWidget*> opened;
    for (QWidget* widget : QApplication::topLevelWidgets())
        if (widget != this && widget->isVisible() && !before.contains(widget))
            opened << widget;
    for (QWidget* widget : opened)
        openedWindows_ << widget;
    return opened;
}

void MainWindow::queryNodeClicked(QTreeWidgetItem* item)
{
    if (!item)
        return;
    // Every click starts from a clean panel; a group node does no more.
    resetQueryPanel();
    findPanel_->show();
    // The node's text is the key for three lookups, tried in this order: a query for the find
    // panel, a command, a window of its own. The first match wins, and a text that matches none
    // leaves just the reset panel.
    if (const find::FindItem* query = find::findItem(item->text(0))) {
        findPanel_->prepare(*query);
        return;
    }
    if (const QString command = queryTreeCommand(item->text(0)); !command.isEmpty()) {
        runCommand(command);
        return;
    }
    if (const std::optional<QueryTreeWindow> own = queryTreeWindow(item->text(0))) {
        if (find::hidesRunAfterOpening(item->text(0)))
            findPanel_->hideRunButtons();
        openWindow(own->window, own->profile);
    }
}

void MainWindow::openVisaTemplate()
{
    prompter_.tell(QStringLiteral("填写完签证后，请选择另存为选项以免破坏签证模板！"), platform::MessageIcon::None);
    // The user fills the template itself and saves his visa under another name.
    const QString path = AppPaths::shareFile(QStringLiteral("Module/签证.docx"));
    if (!QFileInfo(path).isFile()) {
        prompter_.tell(QStringLiteral("签证模板丢失，请联系软件开发者！"), platform::MessageIcon::None);
        return;
    }
    prompter_.openUrl(QUrl::fromLocalFile(path));
}

void MainWindow::openHelp()
{
    const QString path = helpFile();
    if (!QFileInfo(path).isFile()) {
        prompter_.tell(QStringLiteral("未找到帮助文件！"));
        return;
    }
    prompter_.openUrl(QUrl::fromLocalFile(path));
}

void MainWindow::openLink(const QString& key)
{
    const QString address = linkAddress(key);
    if (address.isEmpty()) {
        prompter_.tell(QStringLiteral("未设置该网页的地址！"));
        return;
    }
    prompter_.openUrl(QUrl(address));
}

void MainWindow::labelClicked(int index)
{
    // value() gives null for an index outside the list, so a bad index ends here.
    QLabel* label = linkLabels_.value(index);
    if (!label)
        return;
    label->setFrameShape(QFrame::Box);
    if (index == 0)
        openHelp();
    else
        openLink(index == 1 ? QStringLiteral("website") : QStringLiteral("tutorials"));
    // The box around the label is a short sign of the click. With the label as the timer's
    // context, the call is dropped if the label is destroyed within the 200 ms.
    QTimer::singleShot(200, label, [label] { label->setFrameShape(QFrame::NoFrame); });
}

void MainWindow::showDiagram(int index)
{
    const QStringList diagrams = workflowDiagrams();
    if (index < 0 || index >= diagrams.size())
        return;
    const QPixmap picture(AppPaths::shareFile(diagrams.at(index)));
    // A picture that cannot be loaded changes nothing: the diagram shown before and its red button
    // stay as they are, still matching each other.
    if (picture.isNull())
        return;
    // The picture is fitted into 720 by 540 with its proportions kept: one of 1440 by 540 is shown
    // as 720 by 270.
    diagram_->setPixmap(picture.scaled(QSize(720, 540), Qt::KeepAspectRatio, Qt::SmoothTransformation));
    diagram_->setProperty("diagram", diagrams.at(index));
    for (int i = 0; i < workflowButtons_.size(); ++i)
        setColour(workflowButtons_.at(i), i == index ? kMarkedColour : kUnmarkedColour);
}

void MainWindow::resetQueryPanel()
{
    findPanel_->reset();
}

// ------------------------------------------------------------ lock, unlock

void MainWindow::lockMainWindow()
{
    setLockableEnabled(false);
    locked_ = true;
    // The windows open beside it (a restore, the message list) act for the
    // user who locked as much as the menus do.
    for (QWidget* window : otherWindows()) {
        window->setEnabled(false);
        // Nor is one closed from its title bar meanwhile (a disabled window
        // still takes the window manager's close).
        window->installEventFilter(this);
        lockedWindows_ << window;
    }
}

QList<QWidget*> MainWindow::otherWindows() const
{
    QList<QWidget*> windows;
    for (QWidget* widget : QApplication::topLevelWidgets()) {
        const Qt::WindowType type = widget->windowType();
        // The unlock prompt is left out, because it must stay usable while everything else is
        // locked. Menus and tool tips are top-level widgets too, but not windows to lock or close.
        if (widget != this && widget != unlockPrompt_ && widget->isVisible() && type != Qt::Popup
            && type != Qt::ToolTip)
            windows << widget;
    }
    return windows;
}

// The user who locked gets his windows back; anyone else gets none of
// them: they close, and one that will not (a restore still running) stays
// disabled.
void MainWindow::releaseLockedWindows(bool sameUser)
{
    // The filters go first because locked_ is still true at this point: it is cleared later, in
    // logIn(). With a filter still in place eventFilter() would swallow the close below, and
    // another user's login would not close the windows.
    for (QWidget* window : std::as_const(lockedWindows_))
        if (window)
            window->removeEventFilter(this);
    if (sameUser) {
        for (QWidget* window : std::as_const(lockedWindows_))
            if (window)
                window->setEnabled(true);
    } else {
        for (QWidget* window : otherWindows()) {
            window->setEnabled(false);
            window->close();
        }
    }
    lockedWindows_.clear();
}

void MainWindow::showUnlockPrompt()
{
    // A second request brings the waiting prompt forward, so two logins never compete for one
    // lock.
    if (unlockPrompt_) {
        unlockPrompt_->raise();
        unlockPrompt_->activateWindow();
        return;
    }
    auto* login = new LoginWindow(db_, prompter_, kEditionText, this);
    login->setAttribute(Qt::WA_DeleteOnClose);
    login->setWindowTitle(QStringLiteral("解琐"));
    login->setVersionCheck(loginVersionCheck_);
    // The id has to come first: LoginWindow takes the first six characters of an entry as the user
    // id, so "000123  Name" stands for user 000123.
    login->pickUser(session_.personId + QStringLiteral("  ") + session_.personName);
    connect(login, &LoginWindow::passwordChangeRequested, this,
            [this] { openWindow(names::window::kPasswordChange, WindowProfile{}); });
    connect(login, &QDialog::finished, this, [this, login](int result) {
        if (result == QDialog::Accepted)
            completeUnlock(login->session());
        else
            unloadAllWindows();   // its 退出 ends the program here too
    });
    unlockPrompt_ = login;
    // The prompt is created here and not through openWindow(), so it is entered by hand into the
    // list that exit closes.
    openedWindows_ << login;
    login->setModal(false);
    login->show();
}

void MainWindow::completeUnlock(const common::Session& session)
{
    // The comparison must run before logIn() replaces session_, which until then still names the
    // user who locked. Afterwards the two ids would always be equal.
    releaseLockedWindows(session.personId == session_.personId);
    LoadingWindow loading(this);
    prompter_.runDialog(loading);
    logIn(session);
}

// ----------------------------------------------------------------- notices

bool MainWindow::event(QEvent* event)
{
    // The base class handles the event first; the check is an addition and does not change the
    // result returned.
    const bool handled = QMainWindow::event(event);
    if (event->type() == QEvent::WindowActivate && noticeCheckPending_)
        checkUnreadNotices();
    return handled;
}

void MainWindow::checkUnreadNotices()
{
    // Not before a login, not twice at once, and never inside a save's
    // transaction: a failed statement there would spoil the save.
    if (checking_ || !session_.isLoggedIn() || db_.inTransaction())
        return;
    checking_ = true;
    // When the connection is gone the next periodic check tries again.
    const bool found = common::readOr(
        [&] {
            db_.ensureConnection(platform::Db::Reopen::Quietly);
            return hasUnreadNotices(db_, session_.personId);
        },
        false);
    if (found) {
        noticeIndicator_->show();
        blinkTimer_->start();
        playWavFile(AppPaths::shareFile(QStringLiteral("Sound/Sent.wav")), 2, 800);
    }
    // Cleared after a failed read as well, so a broken connection is tried again by the timer and
    // not at each activation. The early return above leaves it set.
    noticeCheckPending_ = false;
    // The copy reads every stock row: it runs beside the window, on a
    // connection of its own, and skips a tick while the last one still runs.
    localCopy_.start(db_.target(), localCopyPath_);
    checking_ = false;
    Q_EMIT noticeCheckRan(found);
}

void MainWindow::noticeTick()
{
    showClock();
    if (noticeTicks_ <= kNoticeCheckTicks) {
        ++noticeTicks_;
        return;
    }
    checkUnreadNotices();
    noticeTicks_ = 0;
}

bool MainWindow::noticeIndicatorShown() const
{
    return !noticeIndicator_->isHidden();
}

void MainWindow::blink()
{
    // One call per second from blinkTimer_ switches the frame on or off, so a full blink takes two
    // seconds.
    noticeIndicator_->setFrameShape(noticeIndicator_->frameShape() == QFrame::NoFrame ? QFrame::Box
                                                                                       : QFrame::NoFrame);
}

void MainWindow::openUnreadNotices()
{
    noticeIndicator_->hide();
    // The timer is stopped before the frame is cleared, as the label could otherwise be left with
    // its box drawn from the last blink.
    blinkTimer_->stop();
    noticeIndicator_->setFrameShape(QFrame::NoFrame);
    openWindow(names::window::kUnreadNotices, WindowProfile{});
}

void MainWindow::openMyMessages()
{
    WindowProfile profile;
    profile.modeless = true;
    openWindow(names::window::kMyMessages, profile);
}

// The second play waits on a timer, not in a loop: the window stays live.
void MainWindow::playWavFile(const QString& path, int times, int delayMs)
{
    if (times <= 0 || !QFileInfo(path).isFile())
        return;
    // The gap is at least a second, so the 800 passed by the notice check becomes 1000. With two
    // plays the first sounds at once and the second a second later, with times at 1, which ends
    // the chain.
    const int delay = std::max(delayMs, 1000);
    soundPlayer_(path);
    if (times > 1)
        QTimer::singleShot(delay, this, [this, path, times, delay] { playWavFile(path, times - 1, delay); });
}

void MainWindow::showClock()
{
    // One reading serves both labels, so the date and time cannot come from different sides of
    // midnight.
    const QDateTime now = db_.serverNow();
    date_->setText(now.date().toString(QStringLiteral("yyyy-MM-dd")));
    time_->setText(now.time().toString(QStringLiteral("HH:mm:ss")));
}

bool MainWindow::eventFilter(QObject* watched, QEvent* event)
{
    // Closing is refused only for the windows the lock disabled. Exit sets unloading_ first, which
    // lets the same close through.
    if (event->type() == QEvent::Close && locked_ && !unloading_
        && lockedWindows_.contains(qobject_cast<QWidget*>(watched))) {
        event->ignore();
        return true;
    }
    if (event->type() == QEvent::MouseButtonRelease && static_cast<QMouseEvent*>(event)->button() == Qt::LeftButton) {
        // The user's notices and messages stay shut while the window is locked.
        if (locked_ && (watched == noticeIndicator_ || watched == myNews_))
            return true;
        if (watched == noticeIndicator_) {
            openUnreadNotices();
            return true;
        }
        if (watched == myNews_) {
            openMyMessages();
            return true;
        }
        const int link = linkLabels_.indexOf(qobject_cast<QLabel*>(watched));
        if (link >= 0) {
            labelClicked(link);
            return true;
        }
    }
    return QMainWindow::eventFilter(watched, event);
}

// -------------------------------------------------------------------- exit

void MainWindow::unloadAllWindows()
{
    // Closing windows can lead back here: the unlock prompt's finished signal calls this method
    // when it is rejected. The flag makes such an inner call do nothing.
    if (unloading_)
        return;
    unloading_ = true;
    // False when the window kept itself: its user said No to dropping
    // what it holds. Closing asks as its close button does, once; a
    // dialog's close is its reject(), and a modal one leaves its loop.
    // What stays not known is asked about once, by the book, after the
    // windows went: a window's own question about it would be a second.
    common::OutcomeBook* outcomes = registry_.outcomes();
    const auto closeOne = [this, outcomes](QWidget* window) {
        const QPointer<QWidget> target(window);
        // A window already destroyed or hidden counts as closed, and so does the main window,
        // which is hidden at the very end.
        if (!target || target == this || !target->isVisible())
            return true;
        std::optional<common::UnsettledWrite::ProgramEnds> ending;
        if (outcomes)
            ending.emplace(*target);
        target->close();
        return !target || !target->isVisible();
    };
    // The program ends only when every window went: one refused keeps the
    // program, the main window and that window's entry.
    bool allClosed = true;
    for (qsizetype i = openedWindows_.size() - 1; i >= 0 && allClosed; --i)
        allClosed = closeOne(openedWindows_.at(i));
    // Windows that business windows opened themselves, and modal ones.
    const QList<QWidget*> rest = QApplication::topLevelWidgets();
    for (auto it = rest.crbegin(); it != rest.crend() && allClosed; ++it)
        allClosed = closeOne(*it);
    // The book is asked only once all windows have closed. Clearing the flag lets the user try the
    // exit again and tells closeEvent() to refuse.
    if (!allClosed || (outcomes && !outcomes->mayEndProgram())) {
        unloading_ = false;
        return;
    }
    // From here on unloading_ stays true, and closeEvent() reads that as leave to close.
    openedWindows_.clear();
    // Stopped before the end so that no further tick asks the database for the time or for
    // notices.
    noticeTimer_->stop();
    blinkTimer_->stop();
    hide();
    if (endProgram_)
        endProgram_();
}

void MainWindow::tellWhatTheLastRunLeft()
{
    // A registry without an outcome book is allowed, and then there is nothing to take over.
    if (common::OutcomeBook* outcomes = registry_.outcomes())
        outcomes->takeFromLastRun();
}

void MainWindow::closeEvent(QCloseEvent* event)
{
    unloadAllWindows();
    // A window that kept its entry keeps the program.
    if (unloading_)
        event->accept();
    else
        event->ignore();
}

} // namespace app
