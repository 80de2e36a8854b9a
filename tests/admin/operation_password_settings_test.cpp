/*
 * Checks how operation passwords are set, replaced and removed, first through the settings store
 * and then through the window, with a new TestDb in each test run. Store tests save or remove
 * under a session whose function list and person name decide what is permitted, then read the
 * result back with operationPasswordMatches. Window tests queue the expected prompts before the
 * press that raises them, and ask the prompter afterwards whether the script is used up.
 */
#include "admin/operation_password.h"
#include "admin/operation_password_settings_store.h"
#include "admin/operation_password_window.h"
#include "ui/window_registry.h"
#include "common/session.h"
#include "scripted_prompter.h"
#include "test_db.h"
#include "test_registry.h"
#include "window_driving.h"

#include <QAction>
#include <QApplication>
#include <QToolBar>
#include <QComboBox>
#include <QLineEdit>
#include <QTableWidget>
#include <QTest>

using admin::OperationPasswordSettingsStore;
namespace guarded = admin::guarded;

namespace {

// By default the session has every function flag set. Tests that need another user change
// personName alone, and that is enough to lose the superuser's privileges.
common::Session administrator(const QString& functions = QString(166, '1'))
{
    common::Session session;
    session.personId = "010001";
    session.personName = "Velkan";
    session.functionList = functions;
    return session;
}

// Ends the run with the missing name instead of returning null, so callers use the result
// unchecked.
template <typename T>
T* child(QWidget& window, const QString& name)
{
    T* widget = window.findChild<T*>(name);
    if (!widget)
        qFatal("no child %s", qPrintable(name));
    return widget;
}

// Triggers the action itself, so the window need not be shown. In these tests button 1 starts
// adding, 2 removes the shown row, 3 saves and 4 closes the open entry.
void press(QWidget& window, int button)
{
    child<QAction>(window, QString("TobarYG_%1").arg(button))->trigger();
}

} // namespace

// Qt Test runs each private slot as a test. A slot ending in _data supplies the rows for the slot
// of the same name, which then runs once per row.
class OperationPasswordSettingsTest : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void refusalsChangeNothing_data();
    void refusalsChangeNothing();
    void setReplaceAndRemove();
    void connectionPasswordIsTheSuperusersToSet();
    void windowNeverShowsAPassword();
    void passwordTakesTypingOnlyWithAnEntryOpen();
};

void OperationPasswordSettingsTest::refusalsChangeNothing_data()
{
    QTest::addColumn<QString>("functions");
    QTest::addColumn<QString>("action");
    QTest::addColumn<QString>("password");
    QTest::addColumn<bool>("adding");
    QTest::addColumn<QString>("message");

    const QString all(166, '1');
    // Action and password are both valid here, which leaves the missing right as the one reason to
    // refuse.
    QTest::newRow("no right") << "11110" << guarded::kDeleteSite << "new" << false
                              << app::WindowRegistry::kNotPermitted;
    QTest::newRow("empty password") << all << guarded::kDeleteSite << "" << false
                                    << OperationPasswordSettingsStore::kNoPassword;
    // Blanks alone would store an empty password that an empty entry opens.
    QTest::newRow("blank password") << all << guarded::kDeleteSite << "   " << false
                                    << OperationPasswordSettingsStore::kNoPassword;
    // Action and password are both empty, so two refusals would fit; expecting kNoPassword fixes
    // the order of the checks.
    QTest::newRow("password checked before the action") << all << "" << "" << true
                                                        << OperationPasswordSettingsStore::kNoPassword;
    // A single blank counts as no action, not as an unknown one.
    QTest::newRow("no action") << all << " " << "new" << true << OperationPasswordSettingsStore::kNoAction;
    QTest::newRow("action of our own") << all << "删除一切" << "new" << true
                                       << OperationPasswordSettingsStore::kUnknownAction;
    // The test has already set a password for this action, so the same values with adding false
    // would be a replacement instead of a duplicate.
    QTest::newRow("second row for an action") << all << guarded::kDeleteSite << "new" << true
                                              << OperationPasswordSettingsStore::kAlreadySet;
}

void OperationPasswordSettingsTest::refusalsChangeNothing()
{
    QFETCH(QString, functions);
    QFETCH(QString, action);
    QFETCH(QString, password);
    QFETCH(bool, adding);
    TestDb t;
    // This row must survive each refusal unchanged, and it is also what makes the last data row a
    // duplicate.
    admin::setOperationPassword(t.db(), guarded::kDeleteSite, "old");
    common::Session session = administrator(functions);
    // The superuser holds every function: a missing one is another user's.
    if (functions != QString(166, '1'))
        session.personName = "李四";
    OperationPasswordSettingsStore store(t.db(), session);

    const common::SaveOutcome outcome = store.save(action, password, adding);
    QCOMPARE(int(outcome.status), int(common::SaveOutcome::Status::Refused));
    QTEST(outcome.refusal.message, "message");
    // A refusal must not leave a transaction open on the connection that later work shares.
    QVERIFY(!t->inTransaction());
    QCOMPARE(store.setActions(), QStringList{guarded::kDeleteSite});
    QVERIFY(admin::operationPasswordMatches(t.db(), guarded::kDeleteSite, "old"));
    // Removing needs the same right as saving. The other rows skip this because their session may
    // remove the password.
    if (functions != QString(166, '1'))
        QCOMPARE(store.remove(guarded::kDeleteSite).refusal.message, app::WindowRegistry::kNotPermitted);
}

void OperationPasswordSettingsTest::setReplaceAndRemove()
{
    TestDb t;
    const common::Session session = administrator();
    OperationPasswordSettingsStore store(t.db(), session);

    // Blanks around both values are dropped: the action is listed without them below, and the
    // password matches as typed without them.
    QVERIFY(store.save(" " + guarded::kSetReviewLevels + " ", " 审核 1 ", true).saved());
    // Saved second but expected first in the list, so the order of saving cannot pass for the
    // right one.
    QVERIFY(store.save(guarded::kDeleteProject, "p", true).saved());
    // Listed in the order the window offers the actions.
    QCOMPARE(store.setActions(), (QStringList{guarded::kDeleteProject, guarded::kSetReviewLevels}));
    // Reads the column directly, since the store itself gives back no password to compare.
    const QString hash =
        t->scalar("SELECT 操作密码 FROM 功能操作密码表 WHERE 操作类型 = ?", {guarded::kSetReviewLevels}).toString();
    QVERIFY(!hash.contains("审核"));
    QVERIFY(admin::operationPasswordMatches(t.db(), guarded::kSetReviewLevels, "审核 1"));

    // With adding false the existing row is replaced: the new password matches and the previous
    // one stops matching.
    QVERIFY(store.save(guarded::kSetReviewLevels, "审核 2", false).saved());
    QVERIFY(admin::operationPasswordMatches(t.db(), guarded::kSetReviewLevels, "审核 2"));
    QVERIFY(!admin::operationPasswordMatches(t.db(), guarded::kSetReviewLevels, "审核 1"));

    QVERIFY(store.remove(guarded::kSetReviewLevels).ok);
    QCOMPARE(store.setActions(), QStringList{guarded::kDeleteProject});
    // Once the row is gone even the last valid password matches nothing.
    QVERIFY(!admin::operationPasswordMatches(t.db(), guarded::kSetReviewLevels, "审核 2"));
}

// The holder of this right (which the holder of the users' rights can give
// himself) would otherwise set the password that opens the connection
// settings, and with them the login that owns the database.
void OperationPasswordSettingsTest::connectionPasswordIsTheSuperusersToSet()
{
    TestDb t;
    // Holds every function and differs from the superuser by name alone, so the refusals below
    // cannot come from a missing right.
    common::Session clerk = administrator();
    clerk.personName = "李四";
    OperationPasswordSettingsStore byClerk(t.db(), clerk);
    // Neither adding nor replacing gets through while no password is set. The leading blank shows
    // that the action is trimmed before it is compared with the reserved one.
    for (const bool adding : {true, false}) {
        const common::SaveOutcome outcome = byClerk.save(" " + guarded::kChangeConnection, "mine", adding);
        QCOMPARE(outcome.refusal.message, OperationPasswordSettingsStore::kSuperuserOnly);
        QCOMPARE(outcome.refusal.field, admin::operation_password_field::kAction);
    }
    QVERIFY(!admin::operationPasswordSet(t.db(), guarded::kChangeConnection));
    // The restriction covers the connection action alone; the same user may still set other
    // passwords.
    QVERIFY(byClerk.save(guarded::kDeleteSite, "site", true).saved());

    const common::Session superuser = administrator();
    QVERIFY(OperationPasswordSettingsStore(t.db(), superuser).save(guarded::kChangeConnection, "link", true).saved());
    // Now that a row exists, replacing and removing it are refused too, and the superuser's "link"
    // keeps matching.
    QCOMPARE(byClerk.save(guarded::kChangeConnection, "mine", false).refusal.message,
             OperationPasswordSettingsStore::kSuperuserOnly);
    QCOMPARE(byClerk.remove(guarded::kChangeConnection).refusal.message, OperationPasswordSettingsStore::kSuperuserOnly);
    QVERIFY(admin::operationPasswordMatches(t.db(), guarded::kChangeConnection, "link"));
}

void OperationPasswordSettingsTest::windowNeverShowsAPassword()
{
    TestDb t;
    // Set before the window is built, so that the grid has a row as it opens.
    admin::setOperationPassword(t.db(), guarded::kDeleteStore, "old");
    const common::Session session = administrator();
    ScriptedPrompter prompter;
    admin::OperationPasswordWindow window(t.db(), prompter, session);
    auto* grid = child<QTableWidget>(window, "MSF");
    auto* action = child<QComboBox>(window, "Cmb");
    auto* password = child<QLineEdit>(window, "Txt");

    QCOMPARE(grid->rowCount(), 1);
    QCOMPARE(grid->item(0, 1)->text(), guarded::kDeleteStore);
    QCOMPARE(grid->item(0, 2)->text(), OperationPasswordSettingsStore::kMask);
    // With no entry open there is nothing to save, so the save button is disabled.
    QVERIFY(!child<QAction>(window, "TobarYG_3")->isEnabled());

    Q_EMIT grid->cellClicked(0, 1);
    // Edit mode 2 is a set row opened for replacement, 1 is adding and 0 is no open entry.
    QCOMPARE(window.editMode(), 2);
    QCOMPARE(action->currentText(), guarded::kDeleteStore);
    // The action is locked because it identifies the row being replaced. The password box stays
    // empty and does not even carry the mask.
    QVERIFY(!action->isEnabled());
    QVERIFY(password->text().isEmpty());
    // The refused save leaves the entry open, so typing a password and pressing save again is
    // enough.
    prompter.expectInform(OperationPasswordSettingsStore::kNoPassword, "Velkan提示");
    press(window, 3);
    password->setText("newer");
    prompter.expectAsk("保存成功，是否继续添加下一条记录?", false);
    press(window, 3);
    QVERIFY2(prompter.done(), qPrintable(prompter.pending()));
    QCOMPARE(window.editMode(), 0);
    QVERIFY(admin::operationPasswordMatches(t.db(), guarded::kDeleteStore, "newer"));

    // Adding the same action again is refused; Yes goes on adding.
    press(window, 1);
    QCOMPARE(window.editMode(), 1);
    action->setCurrentText(guarded::kDeleteStore);
    password->setText("x");
    prompter.expectInform(OperationPasswordSettingsStore::kAlreadySet);
    press(window, 3);
    // The password is not typed again: the refusal kept "x" in the box, and changing the action
    // alone lets the save through.
    action->setCurrentText(guarded::kClearStore);
    prompter.expectAsk("保存成功", true);
    press(window, 3);
    QVERIFY2(prompter.done(), qPrintable(prompter.pending()));
    QCOMPARE(window.editMode(), 1);
    QCOMPARE(grid->rowCount(), 2);

    // Row 1 is the store deletion although it was set first, as the last check proves: the
    // cleared-store action saved later is listed above it.
    Q_EMIT grid->cellClicked(1, 1);
    press(window, 2);
    QCOMPARE(window.editMode(), 0);
    QCOMPARE(grid->rowCount(), 1);
    QVERIFY(!admin::operationPasswordMatches(t.db(), guarded::kDeleteStore, "newer"));
}

// Typed with no entry added or set row shown, a password would go nowhere:
// the box takes none as the window opens, after a save answered 否 to the
// next and after 刷新.
void OperationPasswordSettingsTest::passwordTakesTypingOnlyWithAnEntryOpen()
{
    TestDb t;
    const common::Session session = administrator();
    ScriptedPrompter prompter;
    admin::OperationPasswordWindow window(t.db(), prompter, session);
    driving::showDialog(window);
    // Key events and focus need an active window, which a shown window does not reliably become by
    // itself in a test run.
    QApplication::setActiveWindow(&window);
    auto* bar = child<QToolBar>(window, "TobarYG");
    // Clicks the real toolbar button, unlike press(), so the window gets the mouse events a user
    // would cause.
    const auto click = [&](int button) {
        QTest::mouseClick(bar->widgetForAction(child<QAction>(window, QString("TobarYG_%1").arg(button))), Qt::LeftButton);
    };
    auto* password = child<QLineEdit>(window, "Txt");
    // Reports whether typed keys reach the box. setText() would fill even a locked box, so real
    // key events are needed; the box is cleared afterwards to leave nothing for the next step.
    const auto takesTyping = [&] {
        password->setFocus(Qt::MouseFocusReason);
        QTest::keyClicks(password, "pw");
        const bool took = !password->text().isEmpty();
        password->clear();
        return took;
    };
    QVERIFY(!takesTyping());
    click(1);
    QVERIFY(takesTyping());
    auto* action = child<QComboBox>(window, "Cmb");
    action->setFocus(Qt::TabFocusReason);
    // Picks an action from the keyboard, since a save without one would be refused.
    QTest::keyClick(action, Qt::Key_Down);
    password->setFocus(Qt::MouseFocusReason);
    QTest::keyClicks(password, "secret");
    prompter.expectAsk("保存成功，是否继续添加下一条记录?", false);
    click(3);
    QVERIFY2(prompter.done(), qPrintable(prompter.pending()));
    QVERIFY(!takesTyping());

    auto* grid = child<QTableWidget>(window, "MSF");
    QCOMPARE(grid->rowCount(), 1);
    // Opening a set row unlocks the box just as adding does, and button 4 locks it again.
    driving::clickCell(grid, 0, 1);
    QVERIFY(takesTyping());
    click(4);
    QVERIFY(!takesTyping());
}

// The .moc include that follows is needed because the Q_OBJECT class is defined in this source
// file.
QUARROW_TEST(OperationPasswordSettingsTest)
#include "operation_password_settings_test.moc"
