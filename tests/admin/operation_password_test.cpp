/*
 * Checks the prompt that guards an operation, the stored form of its password and the outcome when
 * that password cannot be read. Prompt tests hand the ScriptedPrompter a function that types into
 * the dialog, queue the messages each try should raise, and then call askOperationPasswordText,
 * whose empty result means not granted. The last test also runs operationPasswordStops on the same
 * input and requires both to agree.
 */
#include "admin/operation_password.h"
#include "admin/operation_password_dialog.h"
#include "scripted_prompter.h"
#include "test_db.h"
#include "test_registry.h"

#include <QLineEdit>
#include <QPushButton>
#include <QTest>

namespace {

// One try per typed password; the dialog's result says whether it closed granted.
std::function<int(QDialog&)> typeInTurn(const QStringList& passwords, bool quitAfter)
{
    // Captures by value because the function runs after typeInTurn has returned, when its
    // reference parameter may be gone.
    return [=](QDialog& dialog) {
        auto* entry = dialog.findChild<QLineEdit*>("TxtPassword");
        // A right password closes the dialog, so it has to come last in the list.
        for (const QString& password : passwords) {
            entry->setText(password);
            dialog.findChild<QPushButton*>("Command1")->click();
        }
        // A wrong try leaves the dialog open, so lists that end with one need quitAfter to close
        // it.
        if (quitAfter)
            dialog.findChild<QPushButton*>("Command2")->click();
        return dialog.result();
    };
}

} // namespace

class OperationPasswordTest : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void promptGrantsOnlyTheRightPassword_data();
    void promptGrantsOnlyTheRightPassword();
    void passwordIsStoredAsAHash();
    void unreadablePasswordIsTheDatabasesFailure_data();
    void unreadablePasswordIsTheDatabasesFailure();
};

void OperationPasswordTest::promptGrantsOnlyTheRightPassword_data()
{
    QTest::addColumn<bool>("passwordSet");
    QTest::addColumn<QStringList>("typed");
    QTest::addColumn<bool>("quitAfter");
    QTest::addColumn<int>("refusals");
    QTest::addColumn<bool>("granted");
    QTest::newRow("right") << true << QStringList{"删站 123"} << false << 0 << true;
    QTest::newRow("blanks around are ignored") << true << QStringList{"  删站 123 "} << false << 0 << true;
    // The "x" is the real password of project deletion, set in the test, so the first try also
    // proves that passwords are kept apart by action. It costs one message, and the second try is
    // granted.
    QTest::newRow("wrong then right") << true << QStringList{"x", "删站 123"} << false << 1 << true;
    QTest::newRow("wrong then quit") << true << QStringList{"x"} << true << 1 << false;
    // Quitting without a try is no wrong password, so no message is expected.
    QTest::newRow("cancelled at once") << true << QStringList{} << true << 0 << false;
    // Nobody could confirm it: the user is told where the password is set, and no prompt appears.
    QTest::newRow("no password set") << false << QStringList{} << true << 0 << false;
}

void OperationPasswordTest::promptGrantsOnlyTheRightPassword()
{
    QFETCH(bool, passwordSet);
    QFETCH(QStringList, typed);
    QFETCH(bool, quitAfter);
    QFETCH(int, refusals);
    TestDb t;
    if (passwordSet)
        admin::setOperationPassword(t.db(), admin::guarded::kDeleteSite, "删站 123");
    // Another action's password never opens this one.
    admin::setOperationPassword(t.db(), admin::guarded::kDeleteProject, "x");
    ScriptedPrompter prompter;
    if (passwordSet)
        prompter.expectDialog("FrmCzmm", typeInTurn(typed, quitAfter));
    else
        prompter.expectInform("“删除工地”的操作密码尚未设置", "Velkan提示");
    // Queued after the dialog because the messages appear while it is open, one for each wrong
    // try.
    for (int i = 0; i < refusals; ++i)
        prompter.expectInform("操作密码不正确,请检查！", "Velkan提示");
    // A value means granted, and QTEST compares that with the row's "granted" column.
    QTEST(admin::askOperationPasswordText(t.db(), prompter, admin::guarded::kDeleteSite).has_value(), "granted");
    QVERIFY2(prompter.done(), qPrintable(prompter.pending()));
    QVERIFY(passwordSet || prompter.transcript().constLast().contains("重要功能操作密码设置"));
}

void OperationPasswordTest::passwordIsStoredAsAHash()
{
    TestDb t;
    admin::setOperationPassword(t.db(), admin::guarded::kDeleteStore, "secret");
    // The second call replaces the first password, which is why one row is expected and "secret"
    // must no longer match.
    admin::setOperationPassword(t.db(), admin::guarded::kDeleteStore, "newer");
    // The action is written out instead of using the constant, so the row is found only while
    // kDeleteStore is stored under exactly this text.
    const platform::Rows rows = t->query("SELECT 操作密码 FROM 功能操作密码表 WHERE 操作类型 = ?", {"删除库房"});
    QCOMPARE(rows.size(), 1);
    QVERIFY(!rows.at(0, 0).toString().contains("newer"));
    QVERIFY(admin::operationPasswordMatches(t.db(), admin::guarded::kDeleteStore, "newer"));
    QVERIFY(!admin::operationPasswordMatches(t.db(), admin::guarded::kDeleteStore, "secret"));
}

void OperationPasswordTest::unreadablePasswordIsTheDatabasesFailure_data()
{
    QTest::addColumn<QString>("typed");
    QTest::addColumn<bool>("readable");
    QTest::addColumn<bool>("stopped");   // the guarded write does not go on
    QTest::addColumn<bool>("failed");    // ... because the database failed
    QTest::addColumn<QString>("told");   // what the prompt says to the typed password
    // An empty message means that the prompt says nothing and the dialog closes granted.
    QTest::newRow("right") << "删站 123" << true << false << false << QString();
    QTest::newRow("wrong") << "x" << true << true << false << admin::kWrongOperationPassword;
    // The typed password is the right one, so the failed read is the one thing that can stop the
    // write.
    QTest::newRow("right, but not to be read") << "删站 123" << false << true << true << admin::kOperationPasswordUnread;
}

// A password that cannot be read (the database failed, the server went
// away) is no wrong password: the write fails as the database's failure
// and the prompt says so, for the guarded deletes and the review levels alike.
void OperationPasswordTest::unreadablePasswordIsTheDatabasesFailure()
{
    QFETCH(QString, typed);
    QFETCH(bool, readable);
    TestDb t;
    admin::setOperationPassword(t.db(), admin::guarded::kDeleteSite, "删站 123");
    // Dropped after the password was set, so that reading fails instead of finding no password.
    if (!readable)
        dropTable(t.db(), "功能操作密码表");
    // No value lets the guarded write go on; a value carries the reason it was stopped.
    const std::optional<common::WriteOutcome> stopped =
        admin::operationPasswordStops(t.db(), admin::guarded::kDeleteSite, typed);
    QTEST(stopped.has_value(), "stopped");
    QFETCH(QString, told);
    // Without an outcome there is no failed flag or message to compare, as in the "right" row.
    if (stopped) {
        QTEST(stopped->failed, "failed");
        QCOMPARE(stopped->refusal.message, told);
    }

    ScriptedPrompter prompter;
    // The dialog is expected even with the table gone: a password that cannot be read is not
    // reported as one that was never set. A stopped try leaves the dialog open, so it is then
    // quit.
    prompter.expectDialog("FrmCzmm", typeInTurn({typed}, stopped.has_value()));
    if (!told.isEmpty())
        prompter.expectInform(told, "Velkan提示");
    QCOMPARE(admin::askOperationPasswordText(t.db(), prompter, admin::guarded::kDeleteSite).has_value(), !stopped);
    QVERIFY2(prompter.done(), qPrintable(prompter.pending()));
}

QUARROW_TEST(OperationPasswordTest)
#include "operation_password_test.moc"
