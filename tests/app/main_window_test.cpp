/*
 * Exercises the main window in process, checking how a session's permission strings turn into
 * visible controls, open windows and query tree nodes. A typical case builds a test database, a
 * scripted prompter and a window registry, passes them to a MainWindow, logs in a made-up session
 * and then runs commands, triggers actions or emits tree clicks. Recording factories in the
 * registry log the profile a window was opened with, while the prompter holds the expected
 * messages and dialogs, which have to be queued before the step that raises them. Further cases
 * cover locking and unlocking, the periodic check for unread notices, modeless windows and the
 * files of the share folder.
 */
#include "app/main_window.h"
#include "app/main_window_commands.h"
#include "common/names.h"
#include "common/permissions.h"
#include "app/query_tree.h"
#include "app/version.h"
#include "admin/maintenance_windows.h"
#include "ui/window_registry.h"
#include "platform/secret.h"
#include "scripted_prompter.h"
#include "test_db.h"
#include "test_registry.h"

#include <QAction>
#include <QApplication>
#include <QComboBox>
#include <QDialog>
#include <QImage>
#include <QLabel>
#include <QLineEdit>
#include <QPointer>
#include <QPushButton>
#include <QSet>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QCloseEvent>
#include <QTest>
#include <QTreeWidget>

using app::MainWindow;
using app::WindowProfile;
using app::WindowRegistry;

namespace {

// Permission strings are read by position counted from 1, so ones(60) grants ids 1 to 60 and says
// nothing about the rest.
QString ones(int n)
{
    return QString(n, u'1');
}

// A string that grants exactly the given function ids.
QString granting(std::initializer_list<int> ids)
{
    // Starts with every function refused, then switches single positions on. Ids count from 1
    // while the string counts from 0, so id 13 sets index 12; an id has to lie between 1 and
    // app::kFunctionCount, since the index is used unchecked.
    QString list(app::kFunctionCount, u'0');
    for (int id : ids)
        list[id - 1] = u'1';
    return list;
}

// Builds a session directly, without a login dialog or a user row. The default query list "No"
// contains no '1' and so grants no query, which lets a test vary the functions alone.
common::Session sessionWith(const QString& functions, const QString& queries = QStringLiteral("No"),
                            const QString& id = QStringLiteral("010001"),
                            const QString& name = QStringLiteral("张三"))
{
    common::Session s;
    s.personId = id;
    s.personName = name;
    s.functionList = functions;
    s.queryList = queries;
    return s;
}

// Pictures and the sound in a share folder of the test's own.
class ShareRootGuard {
public:
    // The old value is read in the initialiser list, before the body overwrites the variable. The
    // tests create this guard ahead of their main window, so the folder is filled and the variable
    // set before any window code runs.
    ShareRootGuard() : old_(qgetenv("QUARROW_SHARE_ROOT"))
    {
        qputenv("QUARROW_SHARE_ROOT", dir_.path().toUtf8());
        // QImage::save and QFile::open do not create missing folders, so both subfolders have to
        // exist before the files below are written.
        QDir(dir_.path()).mkpath(QStringLiteral("LcPic"));
        QDir(dir_.path()).mkpath(QStringLiteral("Sound"));
        // Writes a real, decodable JPEG for each diagram path, so code that loads the picture
        // succeeds. A test that wants a diagram to be missing removes its file afterwards.
        for (const QString& diagram : app::workflowDiagrams()) {
            QImage image(40, 30, QImage::Format_RGB32);
            image.fill(Qt::blue);
            image.save(dir_.filePath(diagram), "JPG");
        }
        // Four bytes are enough because the file has to exist but is not played: the test that
        // uses it installs its own sound player and compares paths. The file is closed when the
        // constructor ends.
        QFile sound(dir_.filePath(QStringLiteral("Sound/Sent.wav")));
        sound.open(QIODevice::WriteOnly);
        sound.write("RIFF");
    }
    // Runs before the members are destroyed, so the variable has stopped pointing at the temporary
    // folder by the time dir_ deletes it.
    ~ShareRootGuard() { qputenv("QUARROW_SHARE_ROOT", old_); }
    QString file(const QString& relative) const { return dir_.filePath(relative); }

private:
    // Removes the folder with its contents on destruction, including files a test has added or
    // left behind.
    QTemporaryDir dir_;
    QByteArray old_;
};

// What the registry was asked to open.
struct Opened {
    QString name;
    // Held by value, so a test can inspect the profile after the command that opened the window
    // has returned.
    WindowProfile profile;
};

// Registers a factory that logs the request and returns an empty dialog in place of the real
// window. The log is captured by reference and has to outlive every use of the registry; the name
// is copied because the caller's string may be a temporary or a loop variable.
void addRecorder(WindowRegistry& registry, const QString& name, QList<Opened>& log)
{
    registry.add(name, [&log, name](app::WindowContext&, const WindowProfile& profile) {
        log << Opened{name, profile};
        auto* dialog = new QDialog;
        dialog->setObjectName(name);
        return dialog;
    });
}

// The answer that tests hand to expectDialog: the dialog counts as accepted without a look at its
// contents.
int accept(QDialog&)
{
    return QDialog::Accepted;
}

// A modeless window that notes when it is closed.
class ClosingProbe : public QWidget {
public:
    // The list is shared by all probes of a test, so its order is the order of closing across
    // windows. It is kept by reference and has to outlive the probes.
    ClosingProbe(const QString& name, QStringList& closed) : QWidget(nullptr, Qt::Window), closed_(closed)
    {
        setObjectName(name);
        // Lets the window count as visible and take close and minimise requests without being
        // drawn on a screen.
        setAttribute(Qt::WA_DontShowOnScreen);
    }

protected:
    void closeEvent(QCloseEvent* event) override
    {
        // Noted before the base class handles the event, so the entry records that a close was
        // requested.
        closed_ << objectName();
        QWidget::closeEvent(event);
    }

private:
    QStringList& closed_;
};

// Collects the object names of the visible actions. QAction keeps a visible flag of its own, so
// this works although the main window is not shown, and an action counts even if the menu holding
// it is closed. Actions without a name, such as separators, are left out because a test could not
// refer to them.
QSet<QString> visibleActions(const MainWindow& window)
{
    QSet<QString> out;
    for (QAction* action : window.findChildren<QAction*>())
        if (!action->objectName().isEmpty() && action->isVisible())
            out.insert(action->objectName());
    return out;
}

// Looks an action up by object name and ends the whole test program if there is none, so callers
// can use the result without a null check and a misspelt name is reported as such.
QAction* action(MainWindow& window, const QString& name)
{
    QAction* found = window.findChild<QAction*>(name);
    if (!found)
        qFatal("no action %s", qPrintable(name));
    return found;
}

// Flattens the two-level tree in display order, so comparing the result checks the order of the
// nodes as well as their presence. A query appears as key and text, for example "Cl2=原材料库存查询"; a
// group adds its bare key just ahead of its queries, and only on request.
QStringList treeKeys(MainWindow& window, bool withGroups = false)
{
    QStringList keys;
    auto* tree = window.findChild<QTreeWidget*>(QStringLiteral("Tree"));
    for (int g = 0; g < tree->topLevelItemCount(); ++g) {
        QTreeWidgetItem* group = tree->topLevelItem(g);
        if (withGroups)
            keys << app::queryNodeKey(*group);
        for (int c = 0; c < group->childCount(); ++c)
            keys << app::queryNodeKey(*group->child(c)) + u'=' + group->child(c)->text(0);
    }
    return keys;
}

// Stores a user who can log in through the unlock dialog. The password is hashed here, so tests
// pass the plain text and later type the same text into the dialog. The query string goes into
// Findlist; the other two lists stay empty.
void addUser(platform::Db& db, const QString& id, const QString& name, const QString& group, const QString& password,
             const QString& functions, const QString& queries)
{
    db.exec("INSERT INTO 用户表(PersonID, PersonName, PersonPassword, GroupID, FunctionList, GdList, KfList, Findlist) "
            "VALUES (?, ?, ?, ?, ?, '', '', ?)",
            {id, name, platform::hashPassword(password), group, functions, queries});
}

// Stores a notice and the reading record of one recipient, tied together by the notice number. The
// state belongs to the notice, the read flag to the recipient: 0 is unread, 1 is read.
void addNotice(platform::Db& db, const QString& number, const QString& state, const QString& recipientId,
               const QString& recipientName, int readFlag)
{
    // The recipients column takes names, with a comma after the name even when there is one
    // recipient. The user id is stored in the reading record below.
    db.exec("INSERT INTO 信息发布表(编号, 信息名称, 内容, 被发布人, 信息状态, 发布人, 登记日期) "
            "VALUES (?, '通知', '内容', ?, ?, 'Velkan', ?)",
            {number, recipientName + u',', state, QDate(2024, 5, 6)});
    db.exec("INSERT INTO 信息阅读表(接收人, 接收人ID, 信息编号, 阅读标志) VALUES (?, ?, ?, ?)",
            {recipientName, recipientId, number, readFlag});
}

} // namespace

// The class holds no data, so the tests do not depend on their order. Where a main window is
// needed, the database, prompter and registry are declared ahead of it in the test and are
// therefore destroyed after it. Qt Test runs a slot ending in _data first and then its namesake
// once per row.
class MainWindowTest : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void permissionStringShowsExactlyItsControls_data();
    void permissionStringShowsExactlyItsControls();
    void grantedPagesAndFixedItemsFollowTheLatestLogin();
    void commandTableAgreesWithThePermissionTable();
    void pageCommandsOfferTheGrantedPages_data();
    void pageCommandsOfferTheGrantedPages();
    void commandsHandTheirWindowItsProfile();
    void unregisteredWindowSaysSoOnce();
    void commandOfAMissingFunctionIsRefused_data();
    void commandOfAMissingFunctionIsRefused();
    void queryTreeFollowsTheQueryPermissions_data();
    void queryTreeFollowsTheQueryPermissions();
    void clickingAQueryNodeOpensItsQuery();
    void loanQueryNodeOpensItsWindowAsTheMenuDoes();
    void registerQueryNodesOpenTheirRegisterReadOnly();
    void lockThenUnlockAsAnotherUserRebuildsEverything();
    void lockTakesTheRestoreWindowUntilItsUserUnlocks_data();
    void lockTakesTheRestoreWindowUntilItsUserUnlocks();
    void unreadNoticeIsMatchedByUserId_data();
    void unreadNoticeIsMatchedByUserId();
    void indicatorAnnouncesAndOpensTheNotices();
    void noticeCheckSurvivesALostConnection();
    void noticeCheckRunsOnThe302ndTickAndRestartsAfterACommand();
    void exitClosesWindowsLastOpenedFirst();
    void modelessWindowOpensOnceAndComesToTheFront();
    void workflowButtonsMarkTheDiagramShown();
    void visaTemplateMissingSaysSo();
};

void MainWindowTest::permissionStringShowsExactlyItsControls_data()
{
    QTest::addColumn<QString>("functions");
    QTest::addColumn<QStringList>("shown");   // beyond what every user sees

    // An empty string and "No" are both valid and grant nothing, since neither contains a '1'.
    QTest::newRow("empty") << QString() << QStringList();
    QTest::newRow("No") << QStringLiteral("No") << QStringList();
    // One function id can show several controls at once: here a menu entry, its drop-down twin and
    // the toolbar button.
    QTest::newRow("only the sundry receipt") << granting({35})
                                             << QStringList{"lxDj", "mnuTh", "Toolbar1_9", "lxrk"};
    QTest::newRow("only attendance deletion") << granting({13}) << QStringList{"mnu_YgkqDel", "Toolbar1_6"};
    QTest::newRow("only the supplier tools page") << granting({23}) << QStringList{"GYSGJ", "Toolbar1_13"};
    // An id may exist without showing any control; granting it has to leave the window as it was.
    QTest::newRow("function 119 gates nothing") << granting({119}) << QStringList();
    QTest::newRow("a review and a site record") << granting({120, 166}) << QStringList{"jh1", "AZGd"};
    // Positions past the end of a short string count as refused, so "1" grants function 1 alone.
    QTest::newRow("short string") << QStringLiteral("1") << QStringList{"mnuGdCsh"};
    // Positions 2 and 5 hold '1' and grant their functions; the letters and the space at positions
    // 1, 3 and 4 grant nothing.
    QTest::newRow("only 1 grants") << QStringLiteral("x1Y 1") << QStringList{"clsz", "mnu_CzMm"};
    // The four ones sit at positions 167 to 170, past the last function, and have to be ignored
    // without reading beyond the control table.
    QTest::newRow("beyond the 166th") << QString(166, u'0') + ones(4) << QStringList();
    // The sub-group holding the item has to appear along with it, or the item could not be
    // reached.
    QTest::newRow("a sub-group item") << granting({43}) << QStringList{"mnu_ghdj", "mnu_jjgl"};
}

void MainWindowTest::permissionStringShowsExactlyItsControls()
{
    QFETCH(QString, functions);
    QFETCH(QStringList, shown);
    TestDb t(TestDb::Content::Seeded);
    ScriptedPrompter prompter;
    WindowRegistry registry;
    MainWindow window(t.db(), prompter, registry, {});

    window.logIn(sessionWith(QStringLiteral("No")));
    // What a user without any function sees. The rows list additions to this set, so they need not
    // repeat the common controls.
    const QSet<QString> base = visibleActions(window);
    // The base set is itself checked by name: a gated control that was visible to everyone would
    // be subtracted away below and go unnoticed.
    for (const char* always : {"file", "bb", "mnuHelp", "mnu_DJSH", "tuichu", "ftpsz", "mnuinit", "fileDataSouce",
                               "mnu_Help", "Toolbar1_1", "Toolbar1_2", "Toolbar1_3", "Toolbar1_4", "Toolbar1_17",
                               "Toolbar1_18"})
        QVERIFY2(base.contains(always), always);
    for (const char* never : {"Toolbar1_7", "mnu_bankQ", "lxDj", "Toolbar1_9", "jh1", "mnu_jjgl"})
        QVERIFY2(!base.contains(never), never);

    // Each login sets every control afresh, whatever the one before granted.
    window.logIn(sessionWith(ones(166)));
    window.logIn(sessionWith(functions));
    const QSet<QString> granted = visibleActions(window) - base;
    // Compared as sets, so the result has to match exactly: an extra control fails the row just as
    // a missing one does.
    QCOMPARE(granted, QSet<QString>(shown.begin(), shown.end()));
    QVERIFY(!visibleActions(window).contains("Toolbar1_7"));
}

void MainWindowTest::grantedPagesAndFixedItemsFollowTheLatestLogin()
{
    TestDb t(TestDb::Content::Seeded);
    ScriptedPrompter prompter;
    WindowRegistry registry;
    MainWindow window(t.db(), prompter, registry, {});

    window.logIn(sessionWith(ones(166)));
    // The entries that can be granted at all. With every function on, such an entry holds its own
    // index, for example entry 23 holds 23, and the others, such as 12 or 19 to 22, stay 0.
    const QList<int> paged = {9, 10, 11, 14, 15, 16, 17, 18, 23, 24, 25, 26, 27, 28, 29, 30, 31};
    for (int k = 1; k <= app::kGrantedPageCount; ++k)
        QCOMPARE(window.grantedPages()[k], paged.contains(k) ? k : 0);
    // Unlike the pages above, no fixed query item is left at 0 once every function is granted.
    for (int k = 1; k <= app::kFixedQueryItemCount; ++k)
        QCOMPARE(window.fixedQueryItems()[k], k);
    // Every granted control is there: 116 menu items, 11 gated buttons, 55
    // drop-down entries and the five sub-groups they fill.
    window.logIn(sessionWith(QStringLiteral("No")));
    const QSet<QString> base = visibleActions(window);
    window.logIn(sessionWith(ones(166)));
    // Subtracting the base leaves 116 + 11 + 55 + 5 = 187 gated controls. Showing one more or one
    // fewer control through the permission table changes this sum.
    QCOMPARE((visibleActions(window) - base).size(), 116 + 11 + 55 + 5);

    // Of entries 29 to 31 only 31 is earned by these two ids. The others were filled by the login
    // before, so the zeros show that a login clears the arrays and does not merely add to them.
    window.logIn(sessionWith(granting({13, 49})));
    QCOMPARE(window.grantedPages()[29], 0);
    QCOMPARE(window.grantedPages()[30], 0);
    QCOMPARE(window.grantedPages()[31], 31);
    QCOMPARE(window.grantedPages()[9], 0);
    QCOMPARE(window.fixedQueryItems()[2], 2);
    QCOMPARE(window.fixedQueryItems()[1], 0);
}

void MainWindowTest::commandTableAgreesWithThePermissionTable()
{
    // A command whose own function ids differ from the ids that show its
    // control would open for the wrong users.
    QSet<QString> gated;
    // Gathers the names of all gated menu items and drop-down entries. Several functions may show
    // the same control; the set keeps it once, and functionsShowing then returns all its ids.
    // Either pointer may be null, as a function need not have both kinds of control.
    for (const app::FunctionControls& f : app::functionControls()) {
        if (f.menuItem)
            gated.insert(QString::fromLatin1(f.menuItem));
        if (f.dropDownKey)
            gated.insert(QString::fromLatin1(f.dropDownKey));
    }
    for (const QString& control : gated) {
        const app::MainCommand* command = app::findCommand(control);
        // Has to come before the comparison: a failed QVERIFY2 returns from the test, so a control
        // without a command is named in the message and the null pointer is not used.
        QVERIFY2(command, qPrintable(control));
        QCOMPARE(command->functions, app::functionsShowing(control));
    }
    // Toolbar buttons are not among the names gathered above, so these are looked up by number.
    for (int button : {5, 6, 8, 13, 14, 15, 16}) {
        const QString name = app::toolbarButtonName(button);
        QVERIFY2(app::findCommand(name), qPrintable(name));
        QCOMPARE(app::findCommand(name)->functions, app::functionsShowing(name));
    }
}

void MainWindowTest::pageCommandsOfferTheGrantedPages_data()
{
    QTest::addColumn<QString>("command");
    QTest::addColumn<QString>("functions");
    QTest::addColumn<QString>("window");
    // Page indexes count from 0. The selected page is one of them, or -1 when the command leaves
    // the choice open.
    QTest::addColumn<QList<int>>("pages");
    QTest::addColumn<int>("selected");
    QTest::addColumn<bool>("maximised");

    QTest::newRow("supplier tools alone") << "GYSGJ" << granting({23}) << "供应商管理" << QList<int>{1} << 1 << false;
    // With all three pages granted, the menu command selects the first one it offers.
    QTest::newRow("all supplier pages") << "GYSDJ" << granting({22, 23, 24}) << "供应商管理" << QList<int>{0, 1, 2} << 0
                                        << false;
    // Functions 22 and 24 give pages 0 and 2 and skip 1. The toolbar button picks the last page
    // offered, 2, and asks for a maximised window, unlike the menu command for the same window.
    QTest::newRow("toolbar selects the last offered") << "Toolbar1_13" << granting({22, 24}) << "供应商管理"
                                                      << QList<int>{0, 2} << 2 << true;
    // A command can narrow the pages itself: even with every function granted, this one offers
    // page 2 alone.
    QTest::newRow("loan query has one page only") << "mnu_JkHkFind" << ones(166) << "借款还款管理" << QList<int>{2} << 2
                                                  << false;
    QTest::newRow("attendance toolbar selects none") << "Toolbar1_6" << granting({13}) << "员工考勤管理"
                                                     << QList<int>{2} << -1 << false;
}

void MainWindowTest::pageCommandsOfferTheGrantedPages()
{
    QFETCH(QString, command);
    QFETCH(QString, functions);
    QFETCH(QString, window);
    QFETCH(QList<int>, pages);
    QFETCH(int, selected);
    TestDb t(TestDb::Content::Seeded);
    ScriptedPrompter prompter;
    WindowRegistry registry;
    QList<Opened> opened;
    addRecorder(registry, window, opened);
    // Queued before runCommand, because the answer has to be ready at the moment the command shows
    // its window.
    prompter.expectDialog(window, accept);
    MainWindow main(t.db(), prompter, registry, {});
    main.logIn(sessionWith(functions));

    main.runCommand(command);
    // Checked before first() is used, which requires a non-empty list. It also shows that the
    // command opened its window once.
    QCOMPARE(opened.size(), 1);
    QCOMPARE(opened.first().profile.visiblePages, pages);
    QCOMPARE(opened.first().profile.selectedPage, selected);
    QFETCH(bool, maximised);
    QCOMPARE(opened.first().profile.windowState == Qt::WindowMaximized, maximised);
    // Fails if an expected prompt did not come up, and prints what is still outstanding.
    QVERIFY2(prompter.done(), qPrintable(prompter.pending()));
}

void MainWindowTest::commandsHandTheirWindowItsProfile()
{
    TestDb t(TestDb::Content::Seeded);
    ScriptedPrompter prompter;
    WindowRegistry registry;
    QList<Opened> opened;
    addRecorder(registry, "数据库备份与恢复", opened);
    addRecorder(registry, "其它支出明细报表", opened);
    MainWindow main(t.db(), prompter, registry, {});
    main.logIn(sessionWith(ones(166)));

    // The backup asks first; "No" opens nothing.
    prompter.expectAsk("一定要在服务器电脑上做", false);
    main.runCommand("fileCopy");
    // A refused question has to stop the command before the registry is asked for the window.
    QVERIFY(opened.isEmpty());
    prompter.expectAsk("一定要在服务器电脑上做", true).expectDialog("数据库备份与恢复", accept);
    main.runCommand("fileCopy");
    QCOMPARE(opened.last().profile.callerCode, app::caller::kBackup);
    // The window name covers both backup and restore; the profile hides the restore button when it
    // is opened for a backup.
    QCOMPARE(opened.last().profile.hiddenButtons, QStringList{"CmdResume"});
    QVERIFY(!opened.last().profile.modeless);

    prompter.expectDialog("其它支出明细报表", accept);
    main.runCommand("mnu_RzMx");
    // The window registered as 其它支出明细报表 serves this command under another caption. The caller code
    // and function id in the profile carry the difference, so all three have to be set together.
    QCOMPARE(opened.last().profile.caption, QString("收款明细报表"));
    QCOMPARE(opened.last().profile.callerCode, app::caller::kReceipts);
    QCOMPARE(opened.last().profile.functionId, 107);
    QVERIFY2(prompter.done(), qPrintable(prompter.pending()));
}

void MainWindowTest::unregisteredWindowSaysSoOnce()
{
    TestDb t(TestDb::Content::Seeded);
    ScriptedPrompter prompter;
    // Left empty on purpose: the command is permitted and visible, but no factory exists for its
    // window.
    WindowRegistry registry;
    MainWindow main(t.db(), prompter, registry, {});
    main.logIn(sessionWith(granting({32})));
    QVERIFY(action(main, "munfileJCnew")->isVisible());

    prompter.expectInform(WindowRegistry::kNotAvailable);
    action(main, "munfileJCnew")->trigger();
    QVERIFY2(prompter.done(), qPrintable(prompter.pending()));
    // One entry in the transcript means that the user was told a single time and that nothing else
    // was shown.
    QCOMPARE(prompter.transcript().size(), 1);
}

void MainWindowTest::commandOfAMissingFunctionIsRefused_data()
{
    QTest::addColumn<QString>("command");
    QTest::addColumn<QString>("window");
    QTest::newRow("menu item") << "munfileJCnew" << "建材入库登记";
    QTest::newRow("drop-down entry") << "dcrk" << "建材入库登记";
    QTest::newRow("shared toolbar button") << "Toolbar1_13" << "供应商管理";
    QTest::newRow("page command") << "mnu_bankCK" << "银行帐管理";
    // This command opens no registered window, so the name is blank and the test registers nothing
    // for it.
    QTest::newRow("visa template") << "Toolbar1_16" << "";
}

void MainWindowTest::commandOfAMissingFunctionIsRefused()
{
    QFETCH(QString, command);
    QFETCH(QString, window);
    TestDb t(TestDb::Content::Seeded);
    ScriptedPrompter prompter;
    WindowRegistry registry;
    QList<Opened> opened;
    if (!window.isEmpty())
        addRecorder(registry, window, opened);
    MainWindow main(t.db(), prompter, registry, {});
    // Everything but the command's own functions.
    QString functions = ones(166);
    // Takes the ids from the command table, so the row stays right if a command gains another
    // function. A shared button such as Toolbar1_13 has several ids and all of them are switched
    // off; what remains shows that no other permission lets the command through.
    for (int id : app::findCommand(command)->functions)
        functions[id - 1] = u'0';
    main.logIn(sessionWith(functions));

    prompter.expectInform(WindowRegistry::kNotPermitted);
    // Called directly, since the control itself is hidden from this user. The refusal therefore
    // has to come from the command and not from the missing menu item.
    main.runCommand(command);
    QVERIFY(opened.isEmpty());
    QVERIFY2(prompter.done(), qPrintable(prompter.pending()));
}

void MainWindowTest::queryTreeFollowsTheQueryPermissions_data()
{
    QTest::addColumn<QString>("queries");
    QTest::addColumn<QString>("functions");
    QTest::addColumn<QStringList>("nodes");

    QStringList allCatalogued;
    const QStringList groups = {"Ry", "Cl", "Cw", "Qt"};
    // Numbers run through all four groups without restarting: 1 to 4 are Ry, 5 to 14 Cl, 15 to 22
    // Cw and 23 to 27 Qt. Number 14 gives "Cl14" and 15 gives "Cw15".
    for (int m = 1; m <= 27; ++m)
        allCatalogued << (m <= 4 ? "Ry" : m <= 14 ? "Cl" : m <= 22 ? "Cw" : "Qt") + QString::number(m);

    QTest::newRow("No") << "No" << "No" << QStringList();
    // Fixed items depend on the function string, not on the query string: with 27 refused queries,
    // function 49 still brings in its node.
    QTest::newRow("stock query by function only") << QString(27, u'0') << granting({49})
                                                  << QStringList{"Cl2=原材料库存查询"};
    // Fifteen zeros put the '1' at position 16, which falls into the Cw group.
    QTest::newRow("position 16") << QString(15, u'0') + "1" << "No" << QStringList{"Cw16=员工结算查询"};
    // Position 5 gives the catalogued Cl5, which stands ahead of the fixed Cl1 although its number
    // is higher. The fixed items are numbered separately, so a lower number does not mean an
    // earlier place.
    QTest::newRow("catalogued before fixed in a group")
        << "00001" << granting({96, 104, 26}) << QStringList{"Cl5=大材入库查询", "Cl1=原材料调拨查询",
                                                             "Cw6=银行存取款查询", "Qt14=供销合同综合查询"};
    // Positions 28 to 30 have no catalogue entry and have to add nothing.
    QTest::newRow("beyond 27 nothing") << ones(30) << "No" << allCatalogued;
    // Sixty characters leave every function above 60 refused, so seven of the fourteen fixed items
    // remain.
    QTest::newRow("short function string drops fixed items") << "No" << ones(60)
                                                              << QStringList{"Cl2=原材料库存查询",
                                                                             "Cl3=工地材料综合查询",
                                                                             "Qt10=采购计划执行情况查询",
                                                                             "Qt11=采购计划综合查询",
                                                                             "Qt12=预算执行情况查询",
                                                                             "Qt13=固定资产统计",
                                                                             "Qt14=供销合同综合查询"};
}

void MainWindowTest::queryTreeFollowsTheQueryPermissions()
{
    QFETCH(QString, queries);
    QFETCH(QString, functions);
    QFETCH(QStringList, nodes);
    TestDb t(TestDb::Content::Seeded);
    ScriptedPrompter prompter;
    WindowRegistry registry;
    MainWindow main(t.db(), prompter, registry, {});
    // An earlier login granted everything; the tree shows only the latest.
    main.logIn(sessionWith(ones(166), ones(27)));
    main.logIn(sessionWith(functions, queries));

    QStringList keys = treeKeys(main);
    // The row of 27 nodes was built from keys without texts, so the text after '=' is cut off
    // before comparing. No other row has that many nodes.
    if (nodes.size() == 27) {   // the whole catalogue: compare the keys only
        for (QString& key : keys)
            key = key.section(u'=', 0, 0);
    }
    QCOMPARE(keys, nodes);
    // The group nodes stay in the tree even when no query beneath them is granted; the row "No"
    // depends on this.
    QCOMPARE(treeKeys(main, true).mid(0, 1), QStringList{"Ry"});
}

void MainWindowTest::clickingAQueryNodeOpensItsQuery()
{
    TestDb t(TestDb::Content::Seeded);
    ScriptedPrompter prompter;
    WindowRegistry registry;
    QList<Opened> opened;
    addRecorder(registry, names::window::kStockQuery, opened);
    MainWindow main(t.db(), prompter, registry, {});
    main.logIn(sessionWith(granting({49})));
    auto* tree = main.findChild<QTreeWidget*>("Tree");
    auto* panel = main.findChild<QWidget*>("FrmFind");
    QVERIFY(panel->isHidden());
    // Leaves an old condition in the search panel, so that the reset by the next click can be
    // seen.
    main.findChild<QLineEdit*>("Text10")->setText("旧条件");

    // Emitting the signal stands for a click and needs no shown window or item coordinates. The
    // groups come in the order Ry, Cl, Cw, Qt, so index 1 is Cl.
    Q_EMIT tree->itemClicked(tree->topLevelItem(1), 0);   // a group: the panel is reset, no query
    QVERIFY(opened.isEmpty());
    QVERIFY(!panel->isHidden());
    QVERIFY(main.findChild<QLineEdit*>("Text10")->text().isEmpty());
    QVERIFY(!main.findChild<QPushButton*>("Command10")->isEnabled());

    prompter.expectDialog(names::window::kStockQuery, accept);
    // Function 49 and an empty query list leave one child in this group, the stock query, so child
    // 0 is certain to be it.
    Q_EMIT tree->itemClicked(tree->topLevelItem(1)->child(0), 0);
    QCOMPARE(opened.size(), 1);
    QCOMPARE(opened.first().name, names::window::kStockQuery);
    QVERIFY2(prompter.done(), qPrintable(prompter.pending()));
}

// The tree's 借款还款查询 is the menu's: the combined window on its query tab.
void MainWindowTest::loanQueryNodeOpensItsWindowAsTheMenuDoes()
{
    TestDb t(TestDb::Content::Seeded);
    ScriptedPrompter prompter;
    WindowRegistry registry;
    QList<Opened> opened;
    addRecorder(registry, names::window::kLoanRepaymentQuery, opened);
    MainWindow main(t.db(), prompter, registry, {});
    main.logIn(sessionWith(granting({68})));
    auto* tree = main.findChild<QTreeWidget*>("Tree");
    // Without Qt::MatchRecursive the search would cover the group nodes alone. Finding exactly one
    // match also shows that the query is not listed twice.
    const QList<QTreeWidgetItem*> found = tree->findItems("借款还款查询", Qt::MatchRecursive);
    QCOMPARE(found.size(), 1);
    prompter.expectDialog(names::window::kLoanRepaymentQuery, accept);
    Q_EMIT tree->itemClicked(found.first(), 0);
    QVERIFY2(prompter.done(), qPrintable(prompter.pending()));
    QCOMPARE(opened.size(), 1);
    // The same profile that the menu command mnu_JkHkFind gets: page 2 alone, and selected.
    QCOMPARE(opened.first().profile.visiblePages, QList<int>{2});
    QCOMPARE(opened.first().profile.selectedPage, 2);
}

// The claim, reward and change queries of the tree are their registers,
// opened to list, show and print only.
void MainWindowTest::registerQueryNodesOpenTheirRegisterReadOnly()
{
    TestDb t(TestDb::Content::Seeded);
    ScriptedPrompter prompter;
    WindowRegistry registry;
    QList<Opened> opened;
    // In the order of their tree nodes, because the loops below pair register c with child c.
    const QStringList registers = {names::window::kContractChanges, names::window::kContractClaims,
                                   names::window::kContractRewards};
    for (const QString& name : registers)
        addRecorder(registry, name, opened);
    MainWindow main(t.db(), prompter, registry, {});
    // Twenty-four zeros and "111" grant queries 25 to 27. The function string is "No", so the
    // registers have to open on the query permission alone.
    main.logIn(sessionWith("No", QString(24, u'0') + "111"));
    auto* tree = main.findChild<QTreeWidget*>("Tree");
    // Index 3 is the Qt group. With no functions granted it holds no fixed items, which leaves
    // exactly the three queries.
    QTreeWidgetItem* others = tree->topLevelItem(3);
    QCOMPARE(others->childCount(), 3);
    for (int c = 0; c < 3; ++c) {
        prompter.expectDialog(registers.at(c), accept);
        Q_EMIT tree->itemClicked(others->child(c), 0);
    }
    QVERIFY2(prompter.done(), qPrintable(prompter.pending()));
    QCOMPARE(opened.size(), 3);
    for (int c = 0; c < 3; ++c) {
        QCOMPARE(opened.at(c).name, registers.at(c));
        // Read-only is what separates this route from the register's own menu command: a query
        // permission must not allow editing.
        QVERIFY(opened.at(c).profile.readOnly);
    }
}

void MainWindowTest::lockThenUnlockAsAnotherUserRebuildsEverything()
{
    TestDb t(TestDb::Content::Seeded);
    t->exec("INSERT INTO 部门表(GroupID, GroupName) VALUES ('01', '管理员'), ('02', '材料部')");
    addUser(t.db(), "010001", "Velkan", "01", "root pw", ones(166), ones(27));
    // Differs from the first user in everything checked below: function 35 alone, and a query
    // string of one character that grants query 1.
    addUser(t.db(), "020001", "李四", "02", "pw", granting({35}), "1");
    ScriptedPrompter prompter;
    WindowRegistry registry;
    MainWindow main(t.db(), prompter, registry, {});
    main.logIn(sessionWith(ones(166), ones(27), "010001", "Velkan"));
    // All 27 catalogued queries and all 14 fixed items, 41 in total, so that the single node left
    // at the end proves a rebuild.
    QCOMPARE(treeKeys(main).size(), 27 + 14);

    action(main, "Toolbar1_1")->trigger();
    QVERIFY(main.isLocked());
    for (const char* off : {"file", "ycl", "mnu_ysgl", "mnu_DJSH", "Toolbar1_4", "Toolbar1_18"})
        QVERIFY2(!action(main, off)->isEnabled(), off);
    // These have to stay enabled while locked; Toolbar1_2 opens the unlock dialog, and triggering
    // a disabled action does nothing.
    for (const char* on : {"mnuHelp", "Toolbar1_1", "Toolbar1_2", "Toolbar1_3"})
        QVERIFY2(action(main, on)->isEnabled(), on);
    QVERIFY(!main.findChild<QWidget*>("Frame1")->isEnabled());

    action(main, "Toolbar1_2")->trigger();
    // The dialog is modeless, so the trigger has returned and the test can operate the dialog
    // itself. QPointer turns null once the dialog has been deleted, which the last check of this
    // test waits for.
    QPointer<QDialog> unlock = main.findChild<QDialog*>("登陆");
    QVERIFY(unlock);
    QCOMPARE(unlock->windowTitle(), QString("解琐"));
    QVERIFY(!unlock->isModal());
    // The locked user is preselected, written as id, two spaces and name. The entries typed
    // further down follow the same form.
    QCOMPARE(unlock->findChild<QComboBox*>("Cmb")->currentText(), QString("010001  Velkan"));

    // A wrong password leaves the window locked.
    prompter.expectInform("用户名或密码不正确");
    unlock->findChild<QLineEdit*>("Text2")->setText("wrong");
    unlock->findChild<QPushButton*>("Command1")->click();
    QVERIFY(main.isLocked());

    // A correct password leads to a loading dialog, which has to be expected before the button is
    // clicked.
    prompter.expectDialog("加载", accept);
    unlock->findChild<QComboBox*>("Cmb")->setEditText("020001  李四");
    unlock->findChild<QLineEdit*>("Text2")->setText("pw");
    unlock->findChild<QPushButton*>("Command1")->click();
    QVERIFY2(prompter.done(), qPrintable(prompter.pending()));

    QVERIFY(!main.isLocked());
    // From here on the state has to be the second user's: his session, his name in the operator
    // text, and the controls, pages and tree from his own strings.
    QCOMPARE(main.session().personId, QString("020001"));
    QCOMPARE(main.operatorText(), QString("操作员：李四"));
    QVERIFY(action(main, "file")->isEnabled());
    QVERIFY(action(main, "lxDj")->isVisible());
    QVERIFY(!action(main, "munfileJCnew")->isVisible());
    QVERIFY(!action(main, "mnu_News")->isVisible());
    QCOMPARE(main.grantedPages()[9], 0);
    QCOMPARE(treeKeys(main), QStringList{"Ry1=员工信息查询"});
    // Deletion may wait for the event loop, so this keeps processing events until the pointer is
    // null.
    QTRY_VERIFY(!unlock);
}

void MainWindowTest::lockTakesTheRestoreWindowUntilItsUserUnlocks_data()
{
    QTest::addColumn<QString>("user");
    QTest::addColumn<QString>("password");
    QTest::addColumn<bool>("getsItBack");
    QTest::newRow("the same user") << "010001  Velkan" << "root pw" << true;
    QTest::newRow("another user") << "020001  李四" << "pw" << false;
}

// The restore window stays open beside the main window; locked, a
// passer-by must not restore a backup of his own through it.
void MainWindowTest::lockTakesTheRestoreWindowUntilItsUserUnlocks()
{
    QFETCH(QString, user);
    QFETCH(QString, password);
    QFETCH(bool, getsItBack);
    TestDb t(TestDb::Content::Seeded);
    t->exec("INSERT INTO 部门表(GroupID, GroupName) VALUES ('01', '管理员'), ('02', '材料部')");
    addUser(t.db(), "010001", "Velkan", "01", "root pw", ones(166), ones(27));
    // Both users hold every permission, so the outcome can depend only on who unlocks and not on
    // what he may do.
    addUser(t.db(), "020001", "李四", "02", "pw", ones(166), ones(27));
    ScriptedPrompter prompter;
    WindowRegistry registry;
    // Registers the real maintenance windows, because the test needs the actual restore button and
    // the window's reaction to a close request.
    admin::registerMaintenanceWindows(registry);
    MainWindow main(t.db(), prompter, registry, {});
    main.logIn(sessionWith(ones(166), ones(27), "010001", "Velkan"));
    action(main, "fileReCopy")->trigger();
    QPointer<QWidget> restore;
    // The window opens as a separate top-level window, so it is searched for among all of them.
    // Requiring it to be visible skips a closed one that has not been deleted yet.
    for (QWidget* window : QApplication::topLevelWidgets())
        if (window->objectName() == names::window::kBackupRestore && window->isVisible())
            restore = window;
    QVERIFY(restore);
    auto* resume = restore->findChild<QPushButton*>("CmdResume");
    QVERIFY(resume->isEnabled());

    action(main, "Toolbar1_1")->trigger();
    QVERIFY(!restore->isEnabled());
    // Qt disables child widgets along with their window, so disabling the window is enough to
    // disable its buttons.
    QVERIFY(!resume->isEnabled());
    // Checks the effect and not just the flag: a mouse click on the disabled button must not emit
    // clicked.
    QSignalSpy pressed(resume, &QPushButton::clicked);
    QTest::mouseClick(resume, Qt::LeftButton);
    QCOMPARE(pressed.count(), 0);
    // Nor is it closed from its title bar, as the window manager asks.
    QCloseEvent fromTitleBar;
    QApplication::sendEvent(restore.data(), &fromTitleBar);
    QVERIFY(!fromTitleBar.isAccepted());
    QVERIFY(restore && restore->isVisible());
    // Nor do the status bar's labels open the locked user's messages.
    QTest::mouseClick(main.findChild<QLabel*>("PicMynews"), Qt::LeftButton);
    // Looks through all top-level windows, since an opened message window need not be a child of
    // the main window.
    for (QWidget* window : QApplication::topLevelWidgets())
        QVERIFY(window->objectName() != names::window::kMyMessages || !window->isVisible());

    action(main, "Toolbar1_2")->trigger();
    QPointer<QDialog> unlock = main.findChild<QDialog*>("登陆");
    QVERIFY(unlock);
    // A wrong password gives nothing back.
    prompter.expectInform("用户名或密码不正确");
    unlock->findChild<QLineEdit*>("Text2")->setText("wrong");
    unlock->findChild<QPushButton*>("Command1")->click();
    // Follows a failed attempt, so the window must not be handed back before the password has been
    // accepted.
    QVERIFY(!restore->isEnabled());

    prompter.expectDialog("加载", accept);
    unlock->findChild<QComboBox*>("Cmb")->setEditText(user);
    unlock->findChild<QLineEdit*>("Text2")->setText(password);
    unlock->findChild<QPushButton*>("Command1")->click();
    QVERIFY2(prompter.done(), qPrintable(prompter.pending()));
    QVERIFY(!main.isLocked());
    if (getsItBack) {
        // The same window has come through the lock and works again; it was not closed and opened
        // anew.
        QVERIFY(restore && restore->isVisible());
        QVERIFY(resume->isEnabled());
    } else {
        // Closing may or may not delete the window, so a null pointer and a hidden window both
        // count as gone.
        QVERIFY(!restore || !restore->isVisible());
    }
    // Closes the window so that it does not stay visible into the next row, where the search among
    // top-level windows could pick it up.
    if (restore)
        restore->close();
}

void MainWindowTest::unreadNoticeIsMatchedByUserId_data()
{
    QTest::addColumn<QString>("state");
    QTest::addColumn<int>("readFlag");
    QTest::addColumn<QString>("reader");   // whose session checks
    QTest::addColumn<bool>("found");

    // A notice is found when it is published, unread and addressed to the user's id. Each of the
    // other rows changes just one of these.
    QTest::newRow("published, unread, his") << "发布" << 0 << "010001" << true;
    QTest::newRow("already read") << "发布" << 1 << "010001" << false;
    QTest::newRow("still pending") << "待发布" << 0 << "010001" << false;
    // Another department's user of the same name gets nothing of it.
    QTest::newRow("namesake elsewhere") << "发布" << 0 << "020001" << false;
}

void MainWindowTest::unreadNoticeIsMatchedByUserId()
{
    QFETCH(QString, state);
    QFETCH(int, readFlag);
    QFETCH(QString, reader);
    QFETCH(bool, found);
    TestDb t(TestDb::Content::Seeded);
    addNotice(t.db(), "NEWS240506001", state, "010001", "张三", readFlag);
    ScriptedPrompter prompter;
    WindowRegistry registry;
    MainWindow main(t.db(), prompter, registry, {});
    // Installed before the check, so that a notice found by it plays nothing on the machine
    // running the tests.
    main.setSoundPlayer([](const QString&) {});
    // The name is the same in every row and only the id differs, so a match by name would wrongly
    // find the notice in the last row.
    main.logIn(sessionWith("No", "No", reader, "张三"));

    // Has to exist before the check, as a spy records only what is emitted after its creation. The
    // signal carries whether a notice was found.
    QSignalSpy ran(&main, &MainWindow::noticeCheckRan);
    main.checkUnreadNotices();
    QCOMPARE(ran.size(), 1);
    QCOMPARE(ran.first().first().toBool(), found);
    QCOMPARE(main.noticeIndicatorShown(), found);
}

void MainWindowTest::indicatorAnnouncesAndOpensTheNotices()
{
    ShareRootGuard share;
    TestDb t(TestDb::Content::Seeded);
    addNotice(t.db(), "NEWS240506001", "发布", "010001", "张三", 0);
    ScriptedPrompter prompter;
    WindowRegistry registry;
    QList<Opened> opened;
    addRecorder(registry, names::window::kUnreadNotices, opened);
    MainWindow main(t.db(), prompter, registry, {});
    QStringList played;
    main.setSoundPlayer([&played](const QString& path) { played << path; });
    main.logIn(sessionWith("No"));

    main.checkUnreadNotices();
    QVERIFY(main.noticeIndicatorShown());
    // The first sound is played within the check itself, before control returns to the event loop.
    QCOMPARE(played, QStringList{share.file("Sound/Sent.wav")});
    // The second time about a second later, without blocking the window.
    QTRY_COMPARE_WITH_TIMEOUT(played.size(), 2, 3000);

    prompter.expectDialog(names::window::kUnreadNotices, accept);
    main.openUnreadNotices();
    // Opening the notices takes the indicator away; nothing in the test marks the notice as read.
    QVERIFY(!main.noticeIndicatorShown());
    QCOMPARE(opened.size(), 1);
    QVERIFY2(prompter.done(), qPrintable(prompter.pending()));
}

void MainWindowTest::noticeCheckSurvivesALostConnection()
{
    TestDb t(TestDb::Content::Seeded);
    addNotice(t.db(), "NEWS240506001", "发布", "010001", "张三", 0);
    ScriptedPrompter prompter;
    WindowRegistry registry;
    MainWindow main(t.db(), prompter, registry, {});
    main.setSoundPlayer([](const QString&) {});
    main.logIn(sessionWith("No"));
    QSignalSpy ran(&main, &MainWindow::noticeCheckRan);

    // The server is gone and stays gone: the quiet reopen fails too, and the
    // user is never asked for new settings by a timer.
    platform::DbTarget gone;
    // The folder does not exist, so SQLite cannot create the file and opening fails each time.
    gone.sqlitePath = "/nonexistent/folder/gone.db";
    t->retarget(gone);
    // Reports a failure if the check ever turns to the handler; returning false declines the
    // reopening.
    t->setReopenHandler([](platform::Db&) {
        QTest::qFail("a background check asked for new settings", __FILE__, __LINE__);
        return false;
    });
    main.checkUnreadNotices();
    // A failed check still announces itself, with false, and leaves neither an open transaction
    // nor an indicator behind.
    QCOMPARE(ran.size(), 1);
    QVERIFY(!ran.last().first().toBool());
    QVERIFY(!t->inTransaction());
    QVERIFY(!main.noticeIndicatorShown());

    // Inside a save's transaction the check waits for a later tick.
    t->setReopenHandler({});
    // Points back at the test's own database, which still holds the unread notice, and reopens it
    // without a handler.
    t->retarget(t.target());
    QVERIFY(t->open());
    {
        // Open during the check, so no further signal may be emitted and the count stays at 1. The
        // inner scope ends the transaction before the next check.
        platform::Transaction tx(t.db());
        main.checkUnreadNotices();
        QCOMPARE(ran.size(), 1);
    }
    // Once the server answers again the next check finds the notice.
    main.checkUnreadNotices();
    QCOMPARE(ran.size(), 2);
    QVERIFY(main.noticeIndicatorShown());
    QVERIFY(!t->inTransaction());
}

void MainWindowTest::noticeCheckRunsOnThe302ndTickAndRestartsAfterACommand()
{
    TestDb t(TestDb::Content::Seeded);
    ScriptedPrompter prompter;
    WindowRegistry registry;
    QList<Opened> opened;
    addRecorder(registry, "采购计划管理", opened);
    addRecorder(registry, "工资结算", opened);
    MainWindow main(t.db(), prompter, registry, {});
    main.logIn(sessionWith(ones(166)));
    QCOMPARE(main.noticeTicks(), 0);
    QSignalSpy ran(&main, &MainWindow::noticeCheckRan);

    // Calls the tick directly instead of waiting for a timer. The first 301 calls only count; call
    // 302 runs the check and sets the count back to 0.
    for (int tick = 1; tick <= 301; ++tick)
        main.noticeTick();
    QCOMPARE(ran.size(), 0);
    main.noticeTick();
    QCOMPARE(ran.size(), 1);
    QCOMPARE(main.noticeTicks(), 0);

    // A count other than 0 is needed to tell a command that restarts it from one that does not.
    for (int tick = 0; tick < 100; ++tick)
        main.noticeTick();
    prompter.expectDialog("工资结算", accept);
    main.runCommand("mnu_Gzjs");   // leaves the count running
    QCOMPARE(main.noticeTicks(), 100);
    prompter.expectDialog("采购计划管理", accept);
    // Restarts the count from 100 to 0, unlike the command before it, so restarting is a property
    // of the single command.
    main.runCommand("Toolbar1_8");
    QCOMPARE(main.noticeTicks(), 0);
    QVERIFY2(prompter.done(), qPrintable(prompter.pending()));
}

void MainWindowTest::exitClosesWindowsLastOpenedFirst()
{
    TestDb t(TestDb::Content::Seeded);
    ScriptedPrompter prompter;
    WindowRegistry registry;
    QStringList closed;
    // Probes take the place of both windows, so that closing is recorded in one common list.
    for (const QString& name : {names::window::kMyMessages, QString("数据库备份与恢复")})
        registry.add(name, [&closed, name](app::WindowContext&, const WindowProfile&) {
            return new ClosingProbe(name, closed);
        });
    // Counts the calls of the callback handed to the main window. It is declared ahead of the
    // window because the callback refers to it.
    int ended = 0;
    MainWindow main(t.db(), prompter, registry, [&ended] { ++ended; });
    main.logIn(sessionWith(ones(166)));

    main.openMyMessages();
    // Opened second and therefore closed first; the list below reverses the order of opening.
    main.runCommand("fileReCopy");   // the restore window opens without waiting
    QCOMPARE(closed, QStringList());
    action(main, "tuichu")->trigger();
    QCOMPARE(closed, (QStringList{"数据库备份与恢复", names::window::kMyMessages}));
    QCOMPARE(ended, 1);
    QVERIFY(main.isHidden());
    // The window has already ended once through the menu. A further close must not run the
    // callback again.
    main.close();
    QCOMPARE(ended, 1);
}

void MainWindowTest::modelessWindowOpensOnceAndComesToTheFront()
{
    TestDb t(TestDb::Content::Seeded);
    ScriptedPrompter prompter;
    WindowRegistry registry;
    QStringList closed;
    QMap<QString, int> built;
    // Guarded pointers to the newest window of each name, as a closed window may be deleted.
    QMap<QString, QPointer<QWidget>> last;
    for (const QString& name : {names::window::kMyMessages, QString("数据库备份与恢复")})
        registry.add(name, [&, name](app::WindowContext&, const WindowProfile&) {
            ++built[name];
            auto* window = new ClosingProbe(name, closed);
            last[name] = window;
            return window;
        });
    MainWindow main(t.db(), prompter, registry, {});
    main.logIn(sessionWith(ones(166)));
    auto* myMessages = main.findChild<QLabel*>("PicMynews");

    // Two rounds through two routes, a menu action and a click on a status bar label. The second
    // round has to find the open window instead of calling the factory again.
    for (int i = 0; i < 2; ++i) {
        action(main, "fileReCopy")->trigger();
        QTest::mouseClick(myMessages, Qt::LeftButton);
    }
    QCOMPARE(built.value("数据库备份与恢复"), 1);
    QCOMPARE(built.value(names::window::kMyMessages), 1);
    // The first copy went behind another window and is brought back.
    last["数据库备份与恢复"]->showMinimized();
    action(main, "fileReCopy")->trigger();
    QVERIFY(!last["数据库备份与恢复"]->isMinimized());
    QCOMPARE(built.value("数据库备份与恢复"), 1);

    // Once closed, the command opens it anew.
    last["数据库备份与恢复"]->close();
    action(main, "fileReCopy")->trigger();
    // The closed window must not be reused or block the command, so the factory runs a second
    // time.
    QCOMPARE(built.value("数据库备份与恢复"), 2);
    QVERIFY2(prompter.done(), qPrintable(prompter.pending()));
}

void MainWindowTest::workflowButtonsMarkTheDiagramShown()
{
    ShareRootGuard share;
    TestDb t;
    ScriptedPrompter prompter;
    WindowRegistry registry;
    MainWindow main(t.db(), prompter, registry, {});
    main.logIn(sessionWith("No"));
    auto* diagram = main.findChild<QLabel*>("ImgLoad");
    auto* pc3 = main.findChild<QPushButton*>("Pc3");
    auto* pc5 = main.findChild<QPushButton*>("Pc5");

    // Two clicks in a row show that the mark moves: 255 is set on the button pressed last, and the
    // earlier one goes back to 0xFFFFFF.
    pc3->click();
    pc5->click();
    QCOMPARE(diagram->property("diagram").toString(), QString("LcPic/总分包合同流程.jpg"));
    QCOMPARE(pc5->property("colour").toInt(), 255);
    QCOMPARE(pc3->property("colour").toInt(), 0xFFFFFF);

    // A missing diagram changes nothing.
    QFile::remove(share.file("LcPic/固定资产流程.jpg"));
    main.findChild<QPushButton*>("Pc7")->click();
    QCOMPARE(diagram->property("diagram").toString(), QString("LcPic/总分包合同流程.jpg"));
    QCOMPARE(pc5->property("colour").toInt(), 255);
}

void MainWindowTest::visaTemplateMissingSaysSo()
{
    ShareRootGuard share;
    TestDb t;
    ScriptedPrompter prompter;
    WindowRegistry registry;
    MainWindow main(t.db(), prompter, registry, {});
    main.logIn(sessionWith(granting({118})));
    // Two messages in this order: the advice on saving comes first, then the report of the missing
    // template. The share folder of the test holds only diagrams and the sound, so the template
    // cannot be found.
    prompter.expectInform("填写完签证后，请选择另存为选项以免破坏签证模板！")
        .expectInform("签证模板丢失，请联系软件开发者！");
    action(main, "Toolbar1_16")->trigger();
    QVERIFY2(prompter.done(), qPrintable(prompter.pending()));
}

// The class with Q_OBJECT is defined in a source file and not in a header, so its generated moc
// code has to be included after it; without that the meta-object would be missing when linking.
QUARROW_TEST(MainWindowTest)
#include "main_window_test.moc"
