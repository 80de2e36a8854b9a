/*
 * Checks that a password change reaches exactly one account, first through PasswordChangeStore and
 * then through the window's fields. initTestCase() hashes the passwords of kAccounts once, and
 * addAccounts() writes the accounts with those hashes into the fresh database of each test.
 * Success is judged by admin::CheckLogin with the old and the new password, not by the store's own
 * answer alone.
 */
#include "admin/user_records.h"
#include "app/password_change_store.h"
#include "app/password_change_window.h"
#include "common/session.h"
#include "platform/secret.h"
#include "scripted_prompter.h"
#include "test_db.h"
#include "test_registry.h"

#include <QLineEdit>
#include <QPushButton>
#include <QTest>
#include <map>

using app::PasswordChangeStore;

namespace {

// Users of several departments, one whose name is another user's id (with
// the same password), and a name with a quote in it. Names are unique.
struct Account {
    // Also the source of the group: addAccounts() stores the first two characters as GroupID.
    const char* id;
    const char* name;
    const char* password;
};
// 张三 is the beginning of 张三丰, so a lookup by part of a name would hit two accounts. 030002 is the
// id of 王六 and at the same time the name of 050001.
const Account kAccounts[] = {
    {"010002", "张三", "a pw"},
    {"020001", "张三丰", "b pw"},
    {"030001", "王五", "same"},
    {"030002", "王六", "shared"},
    {"050001", "030002", "shared"},
    {"040001", "O'Neil", "it's \"q\""},
};

// Finds a child by type and object name. A missing one ends the whole run through qFatal(), so
// callers may use the pointer without a check.
template <typename T>
T* child(QWidget& window, const char* name)
{
    T* widget = window.findChild<T*>(QString::fromLatin1(name));
    if (!widget)
        qFatal("no child %s", name);
    return widget;
}

} // namespace

class PasswordChangeTest : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void initTestCase();
    void changesOnlyTheAccountWhosePasswordWasTyped_data();
    void changesOnlyTheAccountWhosePasswordWasTyped();
    void windowEmptiesTheFieldToTypeAgain();
    void windowOfALoggedInUserChangesOnlyHisOwn();

private:
    void addAccounts(platform::Db& db) const;
    std::map<QString, QString> hashes_;  // hashing is slow on purpose: once per run
};

// Qt Test calls this once before the first test. addAccounts() reads hashes_ with at(), which
// throws for an id that was not hashed here.
void PasswordChangeTest::initTestCase()
{
    for (const Account& account : kAccounts)
        hashes_[account.id] = platform::hashPassword(QString::fromUtf8(account.password));
}

void PasswordChangeTest::addAccounts(platform::Db& db) const
{
    // The values are bound as parameters, so the quote in O'Neil stays data. The group is cut from
    // the id: "020001" goes into "02".
    for (const Account& account : kAccounts)
        db.exec("INSERT INTO 用户表(PersonID, PersonName, PersonPassword, GroupID) VALUES (?, ?, ?, ?)",
                {account.id, QString::fromUtf8(account.name), hashes_.at(account.id), QString(account.id).left(2)});
}

// An empty refusal means the change is expected to succeed, and an empty changedId means that no
// account may change.
void PasswordChangeTest::changesOnlyTheAccountWhosePasswordWasTyped_data()
{
    QTest::addColumn<QString>("user");
    QTest::addColumn<QString>("fixedId");
    QTest::addColumn<QString>("oldPassword");
    QTest::addColumn<QString>("newPassword");
    QTest::addColumn<QString>("repeated");
    QTest::addColumn<QString>("refusal");
    QTest::addColumn<QString>("changedId");

    const QString ok;
    // The blanks around the typed name and old password must not count: the row expects 020001 to
    // be found and changed.
    QTest::newRow("another department's user") << " 张三丰 " << "" << " b pw " << "new" << "new" << ok << "020001";
    QTest::newRow("user id typed") << "030001" << "" << "same" << "new" << "new" << ok << "030001";
    QTest::newRow("quotes are data") << "O'Neil" << "" << "it's \"q\"" << "n'\"" << "n'\"" << ok << "040001";
    QTest::newRow("blanks around the new one are dropped") << "张三" << "" << "a pw" << " new " << " new " << ok
                                                           << "010002";
    QTest::newRow("logged-in user") << "" << "010002" << "a pw" << "new" << "new" << ok << "010002";
    QTest::newRow("wrong old password") << "张三" << "" << "c pw" << "new" << "new"
                                        << PasswordChangeStore::kWrongPassword << "";
    QTest::newRow("unknown user") << "李四" << "" << "a pw" << "new" << "new" << PasswordChangeStore::kWrongPassword
                                  << "";
    // The password is right for 020001, but the fixed id 010002 confines the change to that
    // account, so it is a wrong password.
    QTest::newRow("logged-in user gives another's password")
        << "张三" << "010002" << "b pw" << "new" << "new" << PasswordChangeStore::kWrongPassword << "";
    // The two entries differ only by a trailing blank, so they must be compared before trimming.
    // The user does not exist either, which shows that this check comes before the lookup.
    QTest::newRow("differing new told first") << "李四" << "" << "x" << "new" << "new " << PasswordChangeStore::kDiffer
                                              << "";
    QTest::newRow("empty new") << "张三" << "" << "a pw" << "" << "" << PasswordChangeStore::kEmpty << "";
    QTest::newRow("blank new") << "张三" << "" << "a pw" << "  " << "  " << PasswordChangeStore::kEmpty
                               << "";
    QTest::newRow("an id that is also a name, same password") << "030002" << "" << "shared" << "new" << "new"
                                                              << PasswordChangeStore::kAmbiguous << "";
}

void PasswordChangeTest::changesOnlyTheAccountWhosePasswordWasTyped()
{
    QFETCH(QString, user);
    QFETCH(QString, fixedId);
    QFETCH(QString, oldPassword);
    QFETCH(QString, newPassword);
    QFETCH(QString, repeated);
    QFETCH(QString, refusal);
    QFETCH(QString, changedId);
    TestDb t;
    addAccounts(t.db());

    // A fixed account is the logged-in user's, as the main window opens it.
    common::Session session;
    // Empty in the rows where nobody is logged in; the account is then found by the typed user.
    session.personId = fixedId;
    const common::SaveOutcome outcome =
        PasswordChangeStore(t.db(), session).change({user, fixedId, oldPassword, newPassword, repeated});
    QCOMPARE(outcome.saved() ? QString() : outcome.refusal.message, refusal);

    // The login is the judge: the changed account takes the new password
    // (as the login reads it, trimmed) and no longer the old one; every
    // other account keeps its own.
    for (const Account& account : kAccounts) {
        const bool changed = changedId == account.id;
        // The old password must work exactly when the account was not changed. This needs rows
        // whose new password differs from the old one.
        QCOMPARE(admin::CheckLogin(t.db(), account.id, QString::fromUtf8(account.password)).has_value(), !changed);
        if (changed)
            QVERIFY(admin::CheckLogin(t.db(), account.id, newPassword.trimmed()).has_value());
    }
    if (!changedId.isEmpty()) {
        const QString stored =
            t->scalar("SELECT PersonPassword FROM 用户表 WHERE PersonID = ?", {changedId}).toString();
        // Stored as a password hash, never the text: the hash's salt and
        // digest are random letters, which may hold a short password by chance.
        QVERIFY2(stored.startsWith(QStringLiteral("$argon2")), qPrintable(stored));
        QVERIFY(stored != newPassword.trimmed());
    }
}

void PasswordChangeTest::windowEmptiesTheFieldToTypeAgain()
{
    TestDb t;
    addAccounts(t.db());
    const common::Session nobody;
    ScriptedPrompter prompter;
    // Scripted in the order of the three clicks below: differing entries, wrong old password,
    // success.
    prompter.expectInform(PasswordChangeStore::kDiffer, platform::kPromptTitle)
        .expectInform(PasswordChangeStore::kWrongPassword, platform::kPromptTitle)
        .expectInform(PasswordChangeStore::kChanged, platform::kPromptTitle);
    app::PasswordChangeWindow window(t.db(), prompter, nobody);
    for (const char* name : {"Text1", "Text2", "Text3"})
        QCOMPARE(child<QLineEdit>(window, name)->echoMode(), QLineEdit::Password);
    auto* user = child<QLineEdit>(window, "Text4");
    auto* old = child<QLineEdit>(window, "Text1");
    auto* fresh = child<QLineEdit>(window, "Text2");
    auto* again = child<QLineEdit>(window, "Text3");
    auto* ok = child<QPushButton>(window, "Command1");

    // First try: the old password is wrong and the new ones differ. Only the difference is told,
    // so the two new fields are emptied and the old password stays.
    user->setText("张三");
    old->setText("wrong");
    fresh->setText("one");
    again->setText("two");
    ok->click();
    QVERIFY(fresh->text().isEmpty() && again->text().isEmpty());
    QCOMPARE(old->text(), QString("wrong"));

    // Second try: the new ones agree, but the old field still holds "wrong". Now that field alone
    // is emptied.
    fresh->setText("new");
    again->setText("new");
    ok->click();
    QVERIFY(old->text().isEmpty());
    QCOMPARE(fresh->text(), QString("new"));

    // Third try: only the old password is typed again; the user and both new entries are still in
    // place from before.
    old->setText("a pw");
    ok->click();
    QVERIFY(admin::CheckLogin(t.db(), "010002", "new").has_value());
    QVERIFY2(prompter.done(), qPrintable(prompter.pending()));
}

void PasswordChangeTest::windowOfALoggedInUserChangesOnlyHisOwn()
{
    TestDb t;
    addAccounts(t.db());
    common::Session session;
    session.personId = "020001";
    // The session's name deliberately differs from the stored name of 020001: 张三 is the name of
    // 010002. A window that went by the name instead of the id would aim at the wrong account,
    // which the last login check would show.
    session.personName = "张三";
    ScriptedPrompter prompter;
    prompter.expectInform(PasswordChangeStore::kChanged);
    app::PasswordChangeWindow window(t.db(), prompter, session);
    auto* user = child<QLineEdit>(window, "Text4");
    QCOMPARE(user->text(), QString("张三"));
    QVERIFY(user->isReadOnly());
    child<QLineEdit>(window, "Text1")->setText("b pw");
    child<QLineEdit>(window, "Text2")->setText("new");
    child<QLineEdit>(window, "Text3")->setText("new");
    child<QPushButton>(window, "Command1")->click();
    QVERIFY(admin::CheckLogin(t.db(), "020001", "new").has_value());
    QVERIFY(admin::CheckLogin(t.db(), "010002", "a pw").has_value());
    QVERIFY2(prompter.done(), qPrintable(prompter.pending()));
}

QUARROW_TEST(PasswordChangeTest)
#include "password_change_test.moc"
