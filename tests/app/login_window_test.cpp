/*
 * Exercises the login window and the first-run dialog that makes the initial superuser, against a
 * seeded test database. Most tests fill in the user, the password and the ticked sites, press the
 * confirm button, and then read the window's result and the session it built. Messages and nested
 * dialogs go to a scripted prompter, so they have to be announced before the action that raises
 * them. The keyboard and focus tests need the window shown and active first, since focus and key
 * delivery depend on it.
 */
#include "app/first_run_dialog.h"
#include "app/login_window.h"
#include "scripted_prompter.h"
#include "platform/secret.h"
#include "test_db.h"
#include "test_registry.h"

#include <QAbstractItemView>
#include <QApplication>
#include <QComboBox>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QRadioButton>
#include <QScreen>
#include <QTest>
#include <QWindow>

using app::LoginWindow;

namespace {

// Two departments, a superuser and a storekeeper with three sites (one of
// them finished, one without a site row) and two stores plus a bad entry.
void addUsers(platform::Db& db)
{
    // The first two digits of each PersonID below match its GroupID, and the department filter is
    // checked against these two groups.
    db.exec("INSERT INTO 部门表(GroupID, GroupName) VALUES ('01', '管理员'), ('02', '材料部')");
    const QString insert = "INSERT INTO 用户表(PersonID, PersonName, PersonPassword, GroupID, FunctionList, GdList, "
                           "KfList, Findlist) VALUES (?, ?, ?, ?, ?, ?, ?, ?)";
    db.exec(insert, {"010001", "Velkan", platform::hashPassword("root pw"), "01", "111", "", "", "11"});
    // The null function and query lists, the trailing commas and the "abc" among the stores are
    // deliberate: the session has to cope with all of them.
    db.exec(insert, {"020001", "张三", platform::hashPassword("pw"), "02", QVariant(QMetaType(QMetaType::QString)),
                     "一号工地,已完工地,O'Neil工地,", "3,abc,5,", QVariant(QMetaType(QMetaType::QString))});
    // 完结标志 1 marks a site still open and 0 a finished one. O'Neil工地 gets no row here, to see how a
    // site known only from the user's list is treated.
    db.exec("INSERT INTO 工地名称(工地编号, 工地名称, 完结标志) VALUES (1, '一号工地', 1), (2, '已完工地', 0)");
}

// Looks a control up by object name and type. A miss ends the whole test program through qFatal,
// so callers use the result without checking it for null.
template <typename T>
T* child(QWidget& window, const char* name)
{
    T* widget = window.findChild<T*>(QString::fromLatin1(name));
    if (!widget)
        qFatal("no child %s", name);
    return widget;
}

// A site that is not in the list is passed over silently. The list depends on the picked user, so
// call enter() first.
void tick(LoginWindow& window, const QString& site)
{
    auto* list = child<QListWidget>(window, "ListGd");
    for (int i = 0; i < list->count(); ++i)
        if (list->item(i)->text() == site)
            list->item(i)->setCheckState(Qt::Checked);
}

// Setting the edit text, rather than an index, takes the same path as typing, and it is what makes
// the window pick the user and offer his sites.
void enter(LoginWindow& window, const QString& user, const QString& password)
{
    child<QComboBox>(window, "Cmb")->setEditText(user);
    child<QLineEdit>(window, "Text2")->setText(password);
}

} // namespace

class LoginWindowTest : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void listsUsersAndDepartments();
    void offersOpenSitesOfThePickedUser();
    void wrongPasswordIsRefusedAndKeepsTicks();
    void rightPasswordBuildsTheSession();
    void noTickedSiteFallsBackToTestSite();
    void anotherVersionClosesTheLoginOnceShown();
    void wholeWindowFitsNearTheBottomRightCorner();
    void firstRunCreatesTheSuperuser();
    void firstRunRefusesEmptyOrMismatchedPasswords();
    void enterInThePasswordWalksOnToTheSites();
    void departmentListOpensOnAClickInItsText();
    void firstRunDialogStandsAlone();
    void enterInTheSecondPasswordMakesTheSuperuser();
};

void LoginWindowTest::listsUsersAndDepartments()
{
    TestDb t(TestDb::Content::Seeded);
    addUsers(t.db());
    ScriptedPrompter prompter;
    LoginWindow window(t.db(), prompter, "企业版V2016.02.01");
    auto* users = child<QComboBox>(window, "Cmb");
    QCOMPARE(users->count(), 2);
    QCOMPARE(users->itemText(1), QString("020001  张三"));
    auto* departments = child<QComboBox>(window, "Cmbz");
    QCOMPARE(departments->count(), 2);
    departments->setCurrentIndex(1);
    // setCurrentIndex does not emit textActivated, which Qt keeps for choices made by the user.
    // The test emits it itself so that the window filters its users.
    Q_EMIT departments->textActivated(departments->currentText());
    QCOMPARE(users->count(), 1);
    // Only 020001 belongs to department 02, so the superuser drops out of the list.
    QCOMPARE(users->itemText(0), QString("020001  张三"));
    QVERIFY(prompter.done());
}

void LoginWindowTest::offersOpenSitesOfThePickedUser()
{
    TestDb t(TestDb::Content::Seeded);
    addUsers(t.db());
    ScriptedPrompter prompter;
    LoginWindow window(t.db(), prompter, {});
    // Typing the id is enough: its first six characters pick the user.
    child<QComboBox>(window, "Cmb")->setEditText("020001");
    // 已完工地 is left out because its flag is 0. O'Neil工地 has no row and is still offered: only a
    // site known to be finished is withheld.
    QCOMPARE(window.offeredSites(), QStringList({"一号工地", "O'Neil工地"}));
}

void LoginWindowTest::wrongPasswordIsRefusedAndKeepsTicks()
{
    TestDb t(TestDb::Content::Seeded);
    addUsers(t.db());
    ScriptedPrompter prompter;
    prompter.expectInform("用户名或密码不正确，请重新输入！", "Velkan提示");
    LoginWindow window(t.db(), prompter, {});
    enter(window, "020001  张三", "wrong");
    tick(window, "一号工地");
    child<QPushButton>(window, "Command1")->click();
    // A dialog that has not finished also has the result Rejected, so the empty session is checked
    // as well.
    QCOMPARE(window.result(), int(QDialog::Rejected));
    QVERIFY(!window.session().isLoggedIn());
    // Item 0 is 一号工地, ticked above. A refusal must not rebuild the list, or the user would have to
    // tick his sites again.
    QCOMPARE(child<QListWidget>(window, "ListGd")->item(0)->checkState(), Qt::Checked);
    QVERIFY2(prompter.done(), qPrintable(prompter.pending()));
}

void LoginWindowTest::rightPasswordBuildsTheSession()
{
    TestDb t(TestDb::Content::Seeded);
    addUsers(t.db());
    ScriptedPrompter prompter;
    LoginWindow window(t.db(), prompter, {});
    // The stored password is "pw"; blanks around the typed one are dropped before it is compared.
    enter(window, "020001  张三", "  pw ");
    // This one click replaces ticking by hand: afterwards both offered sites are in the session.
    child<QRadioButton>(window, "Opt0")->click();
    child<QPushButton>(window, "Command1")->click();
    QCOMPARE(window.result(), int(QDialog::Accepted));

    const common::Session& session = window.session();
    QCOMPARE(session.personId, QString("020001"));
    QCOMPARE(session.personName, QString("张三"));
    QCOMPARE(session.groupId, QString("02"));
    // A null list in the user's row becomes the text "No", which grants nothing, as hasFunction(1)
    // shows.
    QCOMPARE(session.functionList, QString("No"));
    QCOMPARE(session.queryList, QString("No"));
    QVERIFY(!session.hasFunction(1));
    // Behind the user's id, the tag of the connection's own names (none on SQLite).
    QCOMPARE(session.ownNameTag, t->ownNameTag());
    // With an empty tag the name is just "find020001"; otherwise the tag follows after an
    // underscore, keeping the name distinct per connection.
    QCOMPARE(session.userTempTable(),
             session.ownNameTag.isEmpty() ? QString("find020001") : "find020001_" + session.ownNameTag);
    QCOMPARE(session.sites, QStringList({"一号工地", "O'Neil工地"}));
    // "3,abc,5," yields 3 and 5: the entry that is not a number and the empty one after the last
    // comma are skipped.
    QCOMPARE(session.stores, QList<int>({3, 5}));

    // The scope reaches a real query with the apostrophe as data.
    t->exec("INSERT INTO 工地名称(工地编号, 工地名称, 完结标志) VALUES (3, 'O''Neil工地', 1)");
    // The fragment is appended directly to WHERE, so it has to bring its own leading separator.
    // Its params must be passed along with its sql.
    const common::SqlFragment scope = session.siteScope();
    // Two of the three rows match, 一号工地 and the O'Neil工地 just added; 已完工地 is outside the session's
    // scope.
    QCOMPARE(t->scalar("SELECT COUNT(*) FROM 工地名称 WHERE" + scope.sql, scope.params).toInt(), 2);
    QVERIFY(prompter.done());
}

void LoginWindowTest::noTickedSiteFallsBackToTestSite()
{
    TestDb t(TestDb::Content::Seeded);
    addUsers(t.db());
    ScriptedPrompter prompter;
    LoginWindow window(t.db(), prompter, {});
    // This user's site and store lists are both empty, so there is nothing to tick.
    enter(window, "010001  Velkan", "root pw");
    child<QPushButton>(window, "Command1")->click();
    QCOMPARE(window.result(), int(QDialog::Accepted));
    QVERIFY(window.session().isSuperuser());
    QCOMPARE(window.session().scopeSites(), QStringList({"测试工地"}));
    // With no stores the condition is false for every row, so a query using it finds nothing. The
    // leading blank lets it follow WHERE directly.
    QCOMPARE(window.session().storeScope().sql, QString(" 1 = 0"));
}

void LoginWindowTest::anotherVersionClosesTheLoginOnceShown()
{
    TestDb t(TestDb::Content::Seeded);
    ScriptedPrompter prompter;
    LoginWindow window(t.db(), prompter, {});
    int checks = 0;
    // The counter shows when the check runs: not while the window is built or the callback set,
    // and once after it is shown.
    window.setVersionCheck([&checks] {
        ++checks;
        return app::VersionVerdict::EndProgram;
    });
    QCOMPARE(checks, 0);
    window.show();
    // The check and the closing may come through the event loop after show() returns, so both are
    // polled for.
    QTRY_COMPARE(checks, 1);
    QTRY_VERIFY(!window.isVisible());
    QCOMPARE(window.result(), int(QDialog::Rejected));
}

void LoginWindowTest::wholeWindowFitsNearTheBottomRightCorner()
{
    TestDb t(TestDb::Content::Seeded);
    ScriptedPrompter prompter;
    LoginWindow window(t.db(), prompter, {});
    window.show();
    QVERIFY(QTest::qWaitForWindowExposed(&window));
    // availableGeometry leaves out space the desktop reserves, such as a task bar, so fitting
    // inside it means that nothing is covered.
    const QRect area = window.screen()->availableGeometry();
    // Title bar and borders included: the buttons' edge stays on the screen.
    QTRY_VERIFY2(area.contains(window.frameGeometry()), qPrintable(QString("%1,%2 %3x%4")
                                                                      .arg(window.frameGeometry().x())
                                                                      .arg(window.frameGeometry().y())
                                                                      .arg(window.frameGeometry().width())
                                                                      .arg(window.frameGeometry().height())));
    // The gap to each edge may be at most a twentieth of the free area: with a height of 1040 that
    // is 52 pixels.
    QVERIFY(area.bottom() - window.frameGeometry().bottom() <= area.height() / 20);
    QVERIFY(area.right() - window.frameGeometry().right() <= area.width() / 20);
}

void LoginWindowTest::firstRunCreatesTheSuperuser()
{
    TestDb t(TestDb::Content::Seeded);
    ScriptedPrompter prompter;
    // The handler runs in place of the user while ensureFirstUser waits for the dialog, and the
    // value it returns becomes the dialog's answer. The message announced next has to name the new
    // user's id.
    prompter.expectDialog("首次运行", [](QDialog& dialog) {
        child<QLineEdit>(dialog, "TxtPassword")->setText("secret");
        child<QLineEdit>(dialog, "TxtRepeat")->setText("secret");
        child<QPushButton>(dialog, "CmdOk")->click();
        return dialog.result();
    });
    prompter.expectInform("010001");
    QVERIFY(app::ensureFirstUser(t.db(), prompter));
    QVERIFY2(prompter.done(), qPrintable(prompter.pending()));

    // From now on the login lets him in, and only with that password.
    ScriptedPrompter loginPrompter;
    loginPrompter.expectInform("用户名或密码不正确");
    LoginWindow window(t.db(), loginPrompter, {});
    // "Secret" differs from the chosen password only in the case of one letter, so this also shows
    // that case counts.
    enter(window, "010001  Velkan", "Secret");
    child<QPushButton>(window, "Command1")->click();
    QCOMPARE(window.result(), int(QDialog::Rejected));
    enter(window, "010001  Velkan", "secret");
    child<QPushButton>(window, "Command1")->click();
    QCOMPARE(window.result(), int(QDialog::Accepted));
    // The login is built from the stored row, so these two checks show that the new superuser was
    // saved with function and query rights, not just with a name.
    QVERIFY(window.session().hasFunction(166));
    QVERIFY(window.session().hasQuery(27));
    // A user now exists, so the call returns true at once. No dialog is announced to this
    // prompter, so none may be raised.
    QVERIFY(app::ensureFirstUser(t.db(), loginPrompter));
}

void LoginWindowTest::firstRunRefusesEmptyOrMismatchedPasswords()
{
    TestDb t(TestDb::Content::Seeded);
    ScriptedPrompter prompter;
    // One dialog goes through three clicks: OK with both fields empty, OK with "one" against
    // "two", then Cancel. The dialog must survive both refusals for the later steps to work.
    prompter.expectDialog("首次运行", [](QDialog& dialog) {
        child<QPushButton>(dialog, "CmdOk")->click();
        child<QLineEdit>(dialog, "TxtPassword")->setText("one");
        child<QLineEdit>(dialog, "TxtRepeat")->setText("two");
        child<QPushButton>(dialog, "CmdOk")->click();
        child<QPushButton>(dialog, "CmdCancel")->click();
        return dialog.result();
    });
    // Both messages are raised while the dialog handler is still running, in this order, which is
    // why they are announced after the dialog.
    prompter.expectInform("密码不能为空！");
    prompter.expectInform("两次输入的密码不一致");
    QVERIFY(!app::ensureFirstUser(t.db(), prompter));
    // Cancelling leaves the user table empty, so the next start would ask again.
    QCOMPARE(t->scalar("SELECT COUNT(*) FROM 用户表").toInt(), 0);
    QVERIFY2(prompter.done(), qPrintable(prompter.pending()));
}

// Enter in 密码 moves on as Tab does, to the sites still to be ticked;
// Enter there is the window's 进入.
void LoginWindowTest::enterInThePasswordWalksOnToTheSites()
{
    TestDb t(TestDb::Content::Seeded);
    addUsers(t.db());
    ScriptedPrompter prompter;
    LoginWindow window(t.db(), prompter, {});
    window.show();
    // Without an active window, focusWidget() and the key presses below would not reflect what a
    // user sees.
    QVERIFY(QTest::qWaitForWindowActive(&window));
    child<QComboBox>(window, "Cmb")->setEditText("020001  张三");
    auto* password = child<QLineEdit>(window, "Text2");
    password->setFocus();
    QTest::keyClicks(password, "pw");
    QTest::keyClick(password, Qt::Key_Return);
    auto* sites = child<QListWidget>(window, "ListGd");
    // Return in the password field must only move the focus; the window still being visible shows
    // that it did not submit the login.
    QCOMPARE(QApplication::focusWidget(), sites);
    QVERIFY(window.isVisible());
    // Space toggles the current row, so a row has to be made current first. Row 0 is 一号工地, the
    // only site the session then holds.
    sites->setCurrentRow(0);
    QTest::keyClick(sites, Qt::Key_Space);
    QTest::keyClick(sites, Qt::Key_Return);
    QCOMPARE(window.result(), int(QDialog::Accepted));
    QCOMPARE(window.session().sites, QStringList({"一号工地"}));
    QVERIFY2(prompter.done(), qPrintable(prompter.pending()));
}

// 用户组 is chosen from its list: a click on its text drops it down.
void LoginWindowTest::departmentListOpensOnAClickInItsText()
{
    TestDb t(TestDb::Content::Seeded);
    addUsers(t.db());
    ScriptedPrompter prompter;
    LoginWindow window(t.db(), prompter, {});
    window.show();
    QVERIFY(QTest::qWaitForWindowActive(&window));
    auto* departments = child<QComboBox>(window, "Cmbz");
    // Press and release go through the window as the desktop sends them:
    // once the list is up, the release is the list's.
    const QPoint inText = departments->lineEdit()->mapTo(&window, departments->lineEdit()->rect().center());
    QTest::mousePress(window.windowHandle(), Qt::LeftButton, {}, inText);
    QVERIFY(departments->view()->isVisible());
    // The release comes 50 ms after the press. The list must still be open afterwards: a release
    // taken as a choice or as a click outside would close it at once.
    QTest::mouseRelease(window.windowHandle(), Qt::LeftButton, {}, inText, 50);
    QVERIFY(departments->view()->isVisible());
    QVERIFY(QApplication::activePopupWidget());
    // Choosing by key inside the open list counts as the user's own choice, so the user list is
    // filtered without the signal being emitted by hand.
    QTest::keyClick(departments->view(), Qt::Key_Down);
    QTest::keyClick(departments->view(), Qt::Key_Return);
    QCOMPARE(departments->currentText(), QString("材料部"));
    QCOMPARE(child<QComboBox>(window, "Cmb")->count(), 1);
    QVERIFY2(prompter.done(), qPrintable(prompter.pending()));
}

// The login window, with nobody to list yet, is off the screen while the
// first superuser is made, and stays off until its modal loop shows it:
// shown once more, never shown, hidden and shown again within
// milliseconds, which a window manager may leave unmapped. Then the desktop
// sees it shown, in no minimised or other state, whole within the screen's
// free area.
void LoginWindowTest::firstRunDialogStandsAlone()
{
    TestDb t(TestDb::Content::Seeded);
    ScriptedPrompter prompter;
    // This constructor takes no database, as at a start where there is no user to show yet.
    LoginWindow login(prompter, {});
    login.show();
    QVERIFY(QTest::qWaitForWindowExposed(&login));
    // Counts the Show events that reach the login window. Returning false lets each event go on to
    // the window, so the counting changes nothing.
    struct ShowCount : QObject {
        int shows = 0;
        bool eventFilter(QObject*, QEvent* event) override
        {
            shows += event->type() == QEvent::Show;
            return false;
        }
    } count;
    // Installed after the first show(), so that one is not counted and the count starts at 0.
    login.installEventFilter(&count);
    // Starts as true so that the check below also fails if the handler never runs.
    bool loginOnScreen = true;
    prompter.expectDialog("首次运行", [&](QDialog& dialog) {
        // Both the native window and the widget are asked, because one may still be visible when
        // the other says hidden.
        loginOnScreen = login.windowHandle()->isVisible() || login.isVisible();
        child<QLineEdit>(dialog, "TxtPassword")->setText("secret");
        child<QLineEdit>(dialog, "TxtRepeat")->setText("secret");
        child<QPushButton>(dialog, "CmdOk")->click();
        return dialog.result();
    });
    prompter.expectInform("010001");
    QCOMPARE(app::ensureFirstUser(t.db(), prompter, {}, &login), app::FirstUser::Ready);
    QVERIFY2(prompter.done(), qPrintable(prompter.pending()));
    QVERIFY(!loginOnScreen);
    // Lets any show that was queued during the first run happen now, so that it would be counted
    // before the check for 0.
    QCoreApplication::processEvents();
    QVERIFY(!login.isVisible());
    QCOMPARE(count.shows, 0);
    login.hide();   // as the start-up does before the login's modal loop
    login.show();
    // Exactly one Show since the filter was installed: the one requested just above, with none
    // left over from the first run.
    QCOMPARE(count.shows, 1);
    QVERIFY(QTest::qWaitForWindowExposed(&login));
    QCoreApplication::processEvents();
    QWindow* shown = login.windowHandle();
    QVERIFY(shown->isVisible());
    QCOMPARE(shown->windowStates(), Qt::WindowNoState);
    const QRect area = shown->screen()->availableGeometry();
    QVERIFY2(area.contains(shown->frameGeometry()),
             qPrintable(QString("%1,%2 %3x%4").arg(shown->frameGeometry().x()).arg(shown->frameGeometry().y())
                            .arg(shown->frameGeometry().width()).arg(shown->frameGeometry().height())));
}

// Typed by keys on a workstation that could also join a server: Enter in
// 密码 walks on, Enter in the second password is 确定, never the settings
// button below it.
void LoginWindowTest::enterInTheSecondPasswordMakesTheSuperuser()
{
    TestDb t(TestDb::Content::Seeded);
    ScriptedPrompter prompter;
    bool settingsOpened = false;
    prompter.expectDialog("首次运行", [](QDialog& dialog) {
        // The handler shows the dialog itself, since typed keys and focus need it on the screen
        // and active.
        dialog.show();
        (void)QTest::qWaitForWindowActive(&dialog);
        auto* password = child<QLineEdit>(dialog, "TxtPassword");
        password->setFocus();
        QTest::keyClicks(password, "secret");
        QTest::keyClick(password, Qt::Key_Return);
        QWidget* second = QApplication::focusWidget();
        // If Return did not move the focus to the second field, -1 is answered. That is neither
        // Accepted nor Rejected, so the failure is not mistaken for a user's choice.
        if (second != child<QLineEdit>(dialog, "TxtRepeat"))
            return -1;
        QTest::keyClicks(second, "secret");
        QTest::keyClick(second, Qt::Key_Return);
        return dialog.result();
    });
    prompter.expectInform("010001");
    // Records whether the connection settings were asked for. Returning false reports no change of
    // connection, and a Return key caught by that button would show up in the flag.
    const app::ChangeConnection settings = [&settingsOpened] {
        settingsOpened = true;
        return false;
    };
    QCOMPARE(app::ensureFirstUser(t.db(), prompter, settings), app::FirstUser::Ready);
    QVERIFY2(prompter.done(), qPrintable(prompter.pending() + prompter.transcript().join(u'\n')));
    QVERIFY(!settingsOpened);
    // One row shows that the superuser was made once, although Return was pressed twice in the
    // dialog.
    QCOMPARE(t->scalar("SELECT COUNT(*) FROM 用户表").toInt(), 1);
}

QUARROW_TEST(LoginWindowTest)
#include "login_window_test.moc"
