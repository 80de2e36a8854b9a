/*
 * Tests the stored FTP account along its path: FtpSettingsWindow edits it, FtpSettingsStore trims,
 * checks and saves it as one row of Ftp, and ReadFtpSettings and admin::ftpTarget read that row
 * back. The superuser may edit; a clerk is refused by the store and by the window registry alike.
 * Except for the empty-table test, a row is first written straight to the table, so a refused save
 * shows by what is left there. Message boxes are scripted: expected ones are queued in the
 * ScriptedPrompter before the window acts, and done() then shows that they were used up.
 */
#include "admin/contract_text_transfer.h"
#include "app/app_windows.h"
#include "app/ftp_settings_store.h"
#include "app/ftp_settings_window.h"
#include "ui/window_registry.h"
#include "common/ftp_settings.h"
#include "common/session.h"
#include "scripted_prompter.h"
#include "test_db.h"
#include "test_registry.h"

#include <QCheckBox>
#include <QLineEdit>
#include <QPushButton>
#include <QTest>

using app::FtpSettingsStore;
using common::FtpSettings;

namespace {

common::Session superuser()
{
    common::Session session;
    session.personId = "010001";
    session.personName = common::Session::kSuperuserName;
    return session;
}

common::Session clerk()
{
    common::Session session;
    session.personId = "020001";
    session.personName = "张三";
    session.functionList = QString(200, u'1');
    return session;
}

// The URL stays empty because save makes it from the host.
FtpSettings entered(const QString& host, const QString& name, const QString& password, const QString& port)
{
    return {host, {}, name, password, port};
}

// Writes past the store, with no trimming or check, and names no column for the plain connection,
// so the row looks like one from before that choice.
void storeRow(platform::Db& db, const FtpSettings& s)
{
    db.exec("INSERT INTO Ftp(FtpHost, FtpUrl, FtpName, FtpPassword, FtpPort) VALUES (?, ?, ?, ?, ?)",
            {s.host, s.url, s.name, s.password, s.port});
}

const FtpSettings kStored{"old.host", "Ftp://old.host", "olduser", "old secret", "2121"};

// Looks through nested children too. A wrong name ends the run with that name instead of handing
// back a null pointer to crash on.
template <typename T>
T* child(QWidget& window, const QString& name)
{
    T* widget = window.findChild<T*>(name);
    if (!widget)
        qFatal("no child %s", qPrintable(name));
    return widget;
}

} // namespace

class FtpSettingsTest : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void savesOneTrimmedRowAndReadsItBack();
    void refusesAFieldAndKeepsTheOldRow_data();
    void refusesAFieldAndKeepsTheOldRow();
    void onlyTheSuperuserReadsOrSaves();
    void windowShowsThePasswordMaskedAndSaves();
    void windowOffersPort21OnAnEmptyTable();
    void plainConnectionOnlyWhereTicked();
    void registryRefusesTheClerkWithoutLoadingTheAccount();
};

void FtpSettingsTest::savesOneTrimmedRowAndReadsItBack()
{
    TestDb t;
    storeRow(t.db(), kStored);
    const common::Session session = superuser();
    FtpSettingsStore store(t.db(), session);

    QVERIFY(store.save(entered(" first.host ", "u", "p", "21")).saved());
    // Outer blanks go, but the apostrophe and the double quote inside stay. The port is checked
    // for being empty or too long, not for being a number, so abc is accepted.
    const common::SaveOutcome result = store.save(entered("  ftp.example.com ", " O'Neil ", " p\"w'd ", " abc "));
    QVERIFY(result.saved());

    const FtpSettings expected{"ftp.example.com", "Ftp://ftp.example.com", "O'Neil", "p\"w'd", "abc"};
    QCOMPARE(result.number, expected.host);
    for (const FtpSettings& got : {common::ReadFtpSettings(t.db())}) {
        QCOMPARE(got.host, expected.host);
        QCOMPARE(got.url, expected.url);
        QCOMPARE(got.name, expected.name);
        QCOMPARE(got.password, expected.password);
        QCOMPARE(got.port, expected.port);
    }
    // A stored row and two saves still leave a single row, so a save replaces and does not add.
    QCOMPARE(t->scalar("SELECT COUNT(*) FROM Ftp").toInt(), 1);
}

void FtpSettingsTest::refusesAFieldAndKeepsTheOldRow_data()
{
    QTest::addColumn<FtpSettings>("input");
    QTest::addColumn<int>("field");
    QTest::addColumn<QString>("message");

    QTest::newRow("empty host") << entered("", "u", "p", "21") << 1 << "FTP主机地址不能为空！";
    QTest::newRow("blank user") << entered("h", "  ", "p", "21") << 2 << "FTP主机用户名不能为空！";
    QTest::newRow("blank password") << entered("h", "u", "   ", "21") << 3 << "FTP主机密码不能为空！";
    QTest::newRow("empty port") << entered("h", "u", "p", "") << 4 << "FTP主机端口号不能为空！";
    // Three fields are empty, and the refusal names the user, which comes ahead of password and
    // port.
    QTest::newRow("first empty field wins") << entered("h", "", "", "") << 2 << "FTP主机用户名不能为空！";
    // 11 characters against a limit of 10; the host below has 101 against 100, so both are one
    // over the limit.
    QTest::newRow("port wider than its column") << entered("h", "u", "p", "12345678901") << 4
                                                << "FTP主机端口号不能超过10个字符！";
    QTest::newRow("host wider than its column") << entered(QString(101, u'h'), "u", "p", "21") << 1
                                                << "FTP主机地址不能超过100个字符！";
}

void FtpSettingsTest::refusesAFieldAndKeepsTheOldRow()
{
    QFETCH(FtpSettings, input);
    QFETCH(int, field);
    QFETCH(QString, message);
    TestDb t;
    storeRow(t.db(), kStored);
    const common::Session session = superuser();

    const common::SaveOutcome result = FtpSettingsStore(t.db(), session).save(input);
    // Entry 0 is a filler, because the data rows count the fields from 1.
    const QString fieldNames[] = {{}, app::ftp_field::kHost, app::ftp_field::kName, app::ftp_field::kPassword,
                                  app::ftp_field::kPort};
    QCOMPARE(int(result.status), int(common::SaveOutcome::Status::Refused));
    QCOMPARE(result.refusal.field, fieldNames[field]);
    QCOMPARE(result.refusal.message, message);
    // The old row must survive: a save that deleted it before checking would leave no account.
    QCOMPARE(common::ReadFtpSettings(t.db()).password, kStored.password);
    QCOMPARE(t->scalar("SELECT COUNT(*) FROM Ftp").toInt(), 1);
}

void FtpSettingsTest::onlyTheSuperuserReadsOrSaves()
{
    TestDb t;
    storeRow(t.db(), kStored);
    // Every function granted is not enough: the account is the superuser's.
    const common::Session session = clerk();
    FtpSettingsStore store(t.db(), session);
    QVERIFY(!store.mayEdit());
    // For a clerk the store hands out no password, though the row holds one.
    QVERIFY(store.current().password.isEmpty());

    // The values are valid, so the refusal can come from the user's rights alone.
    const common::SaveOutcome result = store.save(entered("evil.host", "u", "p", "21"));
    QVERIFY(!result.saved());
    QCOMPARE(result.refusal.message, app::WindowRegistry::kNotPermitted);
    QCOMPARE(common::ReadFtpSettings(t.db()).host, kStored.host);
}

void FtpSettingsTest::windowShowsThePasswordMaskedAndSaves()
{
    TestDb t;
    storeRow(t.db(), kStored);
    const common::Session session = superuser();
    ScriptedPrompter prompter;
    // The messages are expected in this order: the refusal of the blank user, then the
    // confirmation of the second click.
    prompter.expectInform("FTP主机用户名不能为空！", platform::kPromptTitle)
        .expectInform(FtpSettingsStore::kSaved, platform::kPromptTitle);
    app::FtpSettingsWindow window(t.db(), prompter, session);
    auto* password = child<QLineEdit>(window, "Txt3");
    QCOMPARE(password->echoMode(), QLineEdit::Password);
    QCOMPARE(password->text(), kStored.password);
    QCOMPARE(child<QLineEdit>(window, "Txt1")->text(), kStored.host);
    QCOMPARE(child<QLineEdit>(window, "Txt4")->text(), kStored.port);

    auto* user = child<QLineEdit>(window, "Txt2");
    user->setText(" ");
    child<QPushButton>(window, "Command1")->click();
    QCOMPARE(common::ReadFtpSettings(t.db()).name, kStored.name);
    // ftpTarget reads from the database, so the refused name has not reached the next transfer
    // either.
    QCOMPARE(admin::ftpTarget(t.db())->user, kStored.name);

    // The other fields still hold what was loaded, password included, so a save with one changed
    // field passes the checks.
    user->setText("newuser");
    child<QPushButton>(window, "Command1")->click();
    QCOMPARE(common::ReadFtpSettings(t.db()).name, QString("newuser"));
    // The running program's next transfer logs in with the saved settings.
    QCOMPARE(admin::ftpTarget(t.db())->user, QString("newuser"));
    QCOMPARE(admin::ftpTarget(t.db())->host, kStored.host);
    QVERIFY2(prompter.done(), qPrintable(prompter.pending()));
}

void FtpSettingsTest::windowOffersPort21OnAnEmptyTable()
{
    TestDb t;
    const common::Session session = superuser();
    ScriptedPrompter prompter;
    app::FtpSettingsWindow window(t.db(), prompter, session);
    for (const char* name : {"Txt1", "Txt2", "Txt3"})
        QVERIFY(child<QLineEdit>(window, name)->text().isEmpty());
    // 21 is offered when no row exists; a stored port such as 2121 is shown instead.
    QCOMPARE(child<QLineEdit>(window, "Txt4")->text(), QString("21"));
}

// A row stored before the choice existed allows no plain connection either.
void FtpSettingsTest::plainConnectionOnlyWhereTicked()
{
    TestDb t;
    storeRow(t.db(), kStored);
    QVERIFY(!common::ReadFtpSettings(t.db()).allowPlain);
    // Without the tick TLS is required; ticking turns that into Try.
    QCOMPARE(admin::ftpTarget(t.db())->tls, platform::FtpTarget::Tls::Required);

    const common::Session session = superuser();
    ScriptedPrompter prompter;
    prompter.expectInform(FtpSettingsStore::kSaved).expectInform(FtpSettingsStore::kSaved);
    app::FtpSettingsWindow window(t.db(), prompter, session);
    // Shown before the clicks, since mouse events are meant for widgets that are laid out and
    // visible.
    window.show();
    auto* allowPlain = child<QCheckBox>(window, "ChkPlain");
    QVERIFY(!allowPlain->isChecked());
    QTest::mouseClick(allowPlain, Qt::LeftButton, {}, allowPlain->rect().center());
    QTest::mouseClick(child<QPushButton>(window, "Command1"), Qt::LeftButton);
    QVERIFY(common::ReadFtpSettings(t.db()).allowPlain);
    QCOMPARE(admin::ftpTarget(t.db())->tls, platform::FtpTarget::Tls::Try);
    // Saving the tick writes the whole form, so the password has to come through unchanged.
    QCOMPARE(common::ReadFtpSettings(t.db()).password, kStored.password);

    // Shown as stored, and taken back the same way.
    app::FtpSettingsWindow again(t.db(), prompter, session);
    again.show();
    auto* shown = child<QCheckBox>(again, "ChkPlain");
    QVERIFY(shown->isChecked());
    QTest::mouseClick(shown, Qt::LeftButton, {}, shown->rect().center());
    QTest::mouseClick(child<QPushButton>(again, "Command1"), Qt::LeftButton);
    QVERIFY(!common::ReadFtpSettings(t.db()).allowPlain);
    QVERIFY2(prompter.done(), qPrintable(prompter.pending()));

    // Nobody else sees or changes it.
    const common::Session other = clerk();
    // A clerk's window can be built directly, without the registry, so the box itself must be
    // disabled.
    app::FtpSettingsWindow closed(t.db(), prompter, other);
    QVERIFY(!child<QCheckBox>(closed, "ChkPlain")->isEnabled());
}

void FtpSettingsTest::registryRefusesTheClerkWithoutLoadingTheAccount()
{
    TestDb t;
    storeRow(t.db(), kStored);
    common::Session session = clerk();
    ScriptedPrompter prompter;
    prompter.expectInform(app::WindowRegistry::kNotPermitted);
    app::WindowRegistry registry;
    // The real windows are registered, so FrmFTP is refused by its own entry and not by one made
    // for the test.
    app::registerAppWindows(registry);
    app::WindowContext context{session, t.db(), prompter};
    // The window is never built, so the stored account is never loaded.
    QCOMPARE(registry.open("FrmFTP", context), app::WindowRegistry::OpenResult::NotPermitted);
    QVERIFY2(prompter.done(), qPrintable(prompter.pending()));
}

QUARROW_TEST(FtpSettingsTest)
#include "ftp_settings_test.moc"
