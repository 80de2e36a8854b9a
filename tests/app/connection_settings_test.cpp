/*
 * Drives the connection settings window, the settings file behind it and the start-up loop that
 * opens the database, mostly through the real widgets. Helpers above the test class find widgets
 * by object name and fill in the form. A ScriptedPrompter stands in for the user: messages,
 * questions and nested windows are queued as expectations before the code that raises them runs,
 * and done() then tells whether the script was used up. A DataRootGuard gives a test an empty
 * folder, so the settings and key files do not exist until the test or the window writes them.
 * Slots ending in _data supply rows of input and expected result to the slot of the same name.
 */
#include "admin/operation_password.h"
#include "app/application.h"
#include "app/connection_opener.h"
#include "app/connection_settings_dialog.h"
#include "app_fixtures.h"
#include "common/names.h"
#include "common/session.h"
#include "platform/paths.h"
#include "ui/window_registry.h"
#include "postgres_stand_in.h"
#include "scripted_prompter.h"
#include "test_db.h"
#include "test_registry.h"
#include "user_input.h"

#include <QCheckBox>
#include <QComboBox>
#include <QFile>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QTcpServer>
#include <QTemporaryDir>
#include <QTest>

using app::ConnectionSettingsDialog;
using app::ServerSettings;

// Lets ServerSettings travel in a QVariant, which is how a test table stores its cells;
// printedHostLineKeepsItsPort has a column of this type. The macro has to stand outside any
// namespace.
Q_DECLARE_METATYPE(app::ServerSettings)

namespace {

// Finds a child widget at any depth by object name. A missing one stops the whole test program
// through qFatal, so callers use the pointer without a check; renaming a widget in the window
// therefore shows up here first.
template <typename T>
T* field(QWidget& dialog, const char* name)
{
    // The type is part of the search: a widget with the right name but of another class counts as
    // missing.
    T* widget = dialog.findChild<T*>(QString::fromLatin1(name));
    if (!widget)
        qFatal("no field %s", name);
    return widget;
}

// Fills the server fields and confirms; what a user does in the window.
int enterServer(QDialog& dialog, const QString& name, const QString& host, const QString& port)
{
    // The values are set directly, without key events, so whatever the window does on key presses
    // is not exercised here; typeServerLines covers typing.
    field<QRadioButton>(dialog, "OptServer")->setChecked(true);
    field<QComboBox>(dialog, "cmb1")->setEditText(name);
    field<QComboBox>(dialog, "cmb2")->setEditText(QStringLiteral("postgres"));
    field<QComboBox>(dialog, "cmb4")->setEditText(host);
    // The tick goes before the port text, because ticking fills in 5432 and unticking clears the
    // box; the other way round, a port of 5433 would be overwritten. An empty port leaves the box
    // unticked, but a port of blanks is not empty and ticks it.
    field<QCheckBox>(dialog, "Check1")->setChecked(!port.isEmpty());
    field<QLineEdit>(dialog, "TxtDKH")->setText(port);
    field<QPushButton>(dialog, "Command1")->click();
    // A dialog's result is Rejected until something accepts it, so a confirmation that the window
    // refuses also comes back as Rejected, with no exec() needed.
    return dialog.result();
}

// A free port on this machine that nothing listens on.
int closedPort()
{
    // With no port given, listen() lets the system choose a free one. The probe closes when it
    // goes out of scope, so by the time the caller has the number the listener is gone.
    QTcpServer probe;
    probe.listen(QHostAddress::LocalHost);
    return probe.serverPort();
}

// The four lines as a user types them, then a click on 确定.
void typeServerLines(QDialog& dialog, const QString& name, const QString& login, const QString& password,
                     const QString& host)
{
    clickOption(field<QRadioButton>(dialog, "OptServer"));
    for (const auto& [box, text] : {std::pair{"cmb1", name}, std::pair{"cmb2", login}, std::pair{"cmb4", host}}) {
        QLineEdit* edit = field<QComboBox>(dialog, box)->lineEdit();
        edit->selectAll();
        QTest::keyClicks(edit, text);
    }
    // Nothing needs selecting here: the password box starts empty even when a password is stored.
    QTest::keyClicks(field<QLineEdit>(dialog, "TxtPassword"), password);
    QTest::mouseClick(field<QPushButton>(dialog, "Command1"), Qt::LeftButton);
}

// Takes a bare path, so callers holding a settings line cut off kSqlitePrefix first. Returns
// Rejected when the window does not accept the file, as enterServer does.
int enterSqliteFile(QDialog& dialog, const QString& path)
{
    field<QRadioButton>(dialog, "OptSqlite")->setChecked(true);
    field<QLineEdit>(dialog, "TxtFile")->setText(path);
    field<QPushButton>(dialog, "Command1")->click();
    return dialog.result();
}

} // namespace

// Qt Test runs each private slot as a test and feeds it the table of its _data slot. The tests
// keep their state in local variables, so one does not build on what another left behind.
class ConnectionSettingsTest : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void loadsServerAndPort_data();
    void loadsServerAndPort();
    void portCheckBoxSetsDefault();
    void forcedPortWithoutNumberSavesNothing();
    void fieldsReachFileAsEnteredButMemoryTrimmed();
    void portFieldRefusesLetters();
    void storedPasswordIsNeverShown();
    void passwordNoteShowsWhole();
    void keptPasswordStaysWithItsServer_data();
    void keptPasswordStaysWithItsServer();
    void startUpWindowSendsTheKeptPasswordNowhereElse();
    void sessionChangeTakesSuperuserOrOperationPassword_data();
    void sessionChangeTakesSuperuserOrOperationPassword();
    void printedHostLineKeepsItsPort_data();
    void printedHostLineKeepsItsPort();
    void threeFailedAttemptsEndTheProgram_data();
    void threeFailedAttemptsEndTheProgram();
    void successOnSecondAttemptResetsTheCount();
    void startUpTriesWhatAWindowSavesAfterTheThirdFailure_data();
    void startUpTriesWhatAWindowSavesAfterTheThirdFailure();
    void failureTextNamesTheCause_data();
    void failureTextNamesTheCause();
    void incompleteSettingsAskOnce();
    void noSettingsFileUsesEmbeddedDatabase();
};

// The line is split at its last comma, and the port is read as a number: "a,b,7" gives host "a,b"
// and port 7, and "db,05433" gives port 5433. Without a comma the tick is off and the port box is
// both empty and disabled.
void ConnectionSettingsTest::loadsServerAndPort_data()
{
    QTest::addColumn<QString>("server");
    QTest::addColumn<QString>("host");
    QTest::addColumn<bool>("ticked");
    QTest::addColumn<QString>("port");
    QTest::addColumn<bool>("portEnabled");
    QTest::newRow("port") << "10.1.1.1,5433" << "10.1.1.1" << true << "5433" << true;
    QTest::newRow("leading zeros") << "db,05433" << "db" << true << "5433" << true;
    QTest::newRow("two commas") << "a,b,7" << "a,b" << true << "7" << true;
    QTest::newRow("no comma") << "db.local" << "db.local" << false << "" << false;
}

// Checks the constructor alone: the fields must be filled before the window is ever shown.
void ConnectionSettingsTest::loadsServerAndPort()
{
    // Just the input is fetched by hand; QTEST looks up the expected value itself, by the column
    // name in its last argument.
    QFETCH(QString, server);
    DataRootGuard root;
    ScriptedPrompter prompter;
    ConnectionSettingsDialog dialog({"q", "u", "p", server}, root.file("SQLServer.txt"), root.file("k"), prompter);
    QTEST(field<QComboBox>(dialog, "cmb4")->currentText(), "host");
    QTEST(field<QCheckBox>(dialog, "Check1")->isChecked(), "ticked");
    QTEST(field<QLineEdit>(dialog, "TxtDKH")->text(), "port");
    QTEST(field<QLineEdit>(dialog, "TxtDKH")->isEnabled(), "portEnabled");
    QVERIFY(prompter.done());
}

// Starts from a server line without a port, so the box is unticked at first and the first
// setChecked is a real change that fires the toggle.
void ConnectionSettingsTest::portCheckBoxSetsDefault()
{
    DataRootGuard root;
    ScriptedPrompter prompter;
    ConnectionSettingsDialog dialog({"q", "u", "p", "db"}, root.file("SQLServer.txt"), root.file("k"), prompter);
    auto* check = field<QCheckBox>(dialog, "Check1");
    auto* port = field<QLineEdit>(dialog, "TxtDKH");
    check->setChecked(true);
    QCOMPARE(port->text(), QString("5432"));
    QVERIFY(port->isEnabled());
    // Unticking has to clear the number as well as disable the box, so that a port no longer
    // forced is not left standing in the field.
    check->setChecked(false);
    QCOMPARE(port->text(), QString());
    QVERIFY(!port->isEnabled());
}

// The port is three blanks: enough for enterServer to tick the box, yet no number. The window must
// give its notice, stay unaccepted and leave the settings file uncreated.
void ConnectionSettingsTest::forcedPortWithoutNumberSavesNothing()
{
    DataRootGuard root;
    ScriptedPrompter prompter;
    prompter.expectInform("您选择强制端口号，请输入服务器数据库端口号！", "Velkan提示");
    ConnectionSettingsDialog dialog({}, root.file("SQLServer.txt"), root.file("k"), prompter);
    QCOMPARE(enterServer(dialog, "q", "db", "   "), int(QDialog::Rejected));
    QVERIFY(!QFile::exists(root.file("SQLServer.txt")));
    QVERIFY2(prompter.done(), qPrintable(prompter.pending()));
}

// Two forms of one entry are compared. In memory the name " quarrow " and password " pw " lose
// their blanks, while the file keeps them. The server line keeps its leading blank in both, with
// the port joined on by a comma: " db.local,5433".
void ConnectionSettingsTest::fieldsReachFileAsEnteredButMemoryTrimmed()
{
    DataRootGuard root;
    ScriptedPrompter prompter;
    const QString path = root.file("SQLServer.txt");
    ConnectionSettingsDialog dialog({}, path, root.file("k"), prompter);
    // Set before enterServer, because that helper ends by clicking the confirm button and does not
    // touch the password.
    field<QLineEdit>(dialog, "TxtPassword")->setText(" pw ");
    QCOMPARE(enterServer(dialog, " quarrow ", " db.local", "5433"), int(QDialog::Accepted));
    QCOMPARE(dialog.settings().dbName, QString("quarrow"));
    QCOMPARE(dialog.settings().dbPassword, QString("pw"));
    QCOMPARE(dialog.settings().dbServer, QString(" db.local,5433"));

    // Read back through the same key file the window wrote with, so this also checks that the
    // stored password can be recovered.
    ServerSettings stored;
    QVERIFY(app::readServerSettings(path, root.file("k"), stored));
    QCOMPARE(stored.dbName, QString(" quarrow "));
    QCOMPARE(stored.dbPassword, QString(" pw "));
    QCOMPARE(stored.dbServer, QString(" db.local,5433"));
}

void ConnectionSettingsTest::portFieldRefusesLetters()
{
    DataRootGuard root;
    ScriptedPrompter prompter;
    // One notice is expected for the four keys "5a4.": the letter is refused with a message, while
    // the digits and the full stop go in, leaving "54.".
    prompter.expectInform("必须为数字!");
    ConnectionSettingsDialog dialog({"q", "u", "p", "db,1"}, root.file("SQLServer.txt"), root.file("k"), prompter);
    auto* port = field<QLineEdit>(dialog, "TxtDKH");
    // The constructor has put 1 in the box, from "db,1"; it is cleared so that the result holds
    // the typed keys alone.
    port->clear();
    QTest::keyClicks(port, "5a4.");
    QCOMPARE(port->text(), QString("54."));
    QVERIFY2(prompter.done(), qPrintable(prompter.pending()));
    // Shortcuts are no letters: select all, copy, and paste over it.
    QTest::keyClick(port, Qt::Key_A, Qt::ControlModifier);
    QTest::keyClick(port, Qt::Key_C, Qt::ControlModifier);
    // The whole text is still selected, so pasting the copy over it gives "54." again rather than
    // "54.54.".
    QTest::keyClick(port, Qt::Key_V, Qt::ControlModifier);
    QVERIFY2(prompter.done(), qPrintable(prompter.pending()));
    QCOMPARE(port->text(), QString("54."));
}

// The password box starts empty whatever is stored; left empty it keeps
// the stored password, typed into it replaces it.
void ConnectionSettingsTest::storedPasswordIsNeverShown()
{
    DataRootGuard root;
    ScriptedPrompter prompter;
    const QString path = root.file("SQLServer.txt");
    const ServerSettings stored{"quarrow", "site_clerk", "s3cret", "db.local"};
    // Both passes start from the same stored settings but write to the same file: the first must
    // leave s3cret there, the second must replace it with n3w.
    for (const QString& typed : {QString(), QString("n3w")}) {
        ConnectionSettingsDialog dialog(stored, path, root.file("k"), prompter);
        dialog.show();
        QVERIFY(QTest::qWaitForWindowExposed(&dialog));
        auto* password = field<QLineEdit>(dialog, "TxtPassword");
        QCOMPARE(password->text(), QString());
        QCOMPARE(password->echoMode(), QLineEdit::Password);
        // The note in the empty box may say that a password is stored, but must not contain it.
        QVERIFY(!password->placeholderText().contains("s3cret"));
        QTest::keyClicks(password, typed);
        QTest::mouseClick(field<QPushButton>(dialog, "Command1"), Qt::LeftButton);
        QCOMPARE(dialog.result(), int(QDialog::Accepted));
        ServerSettings read;
        QVERIFY(app::readServerSettings(path, root.file("k"), read));
        // The file is compared with what was typed, or with the old password when nothing was; the
        // next check holds the settings in memory to the same value, since those are what a
        // connection would use.
        QCOMPARE(read.dbPassword, typed.isEmpty() ? QString("s3cret") : typed);
        QCOMPARE(dialog.settings().dbPassword, read.dbPassword);
    }
    QVERIFY2(prompter.done(), qPrintable(prompter.pending()));
}

// The note in the password box of stored settings is read whole.
void ConnectionSettingsTest::passwordNoteShowsWhole()
{
    DataRootGuard root;
    ScriptedPrompter prompter;
    const ServerSettings stored{"quarrow", "site_clerk", "s3cret", "db.local"};
    ConnectionSettingsDialog dialog(stored, root.file("SQLServer.txt"), root.file("k"), prompter);
    // The window is shown first because the layout gives the box its real width only then.
    dialog.show();
    QVERIFY(QTest::qWaitForWindowExposed(&dialog));
    auto* password = field<QLineEdit>(dialog, "TxtPassword");
    QVERIFY(!password->placeholderText().isEmpty());
    // Measures the note in the box's own font and asks for two average characters more, as room
    // for the frame and margins. With a note of 150 pixels and an average character of 7, the box
    // must be at least 164 wide.
    const int note = password->fontMetrics().horizontalAdvance(password->placeholderText());
    QVERIFY2(password->width() >= note + 2 * password->fontMetrics().averageCharWidth(),
             qPrintable(QStringLiteral("%1 for a note of %2").arg(password->width()).arg(note)));
    QVERIFY2(prompter.done(), qPrintable(prompter.pending()));
}

// Each row changes at most one field by adding a character at its end: the login becomes
// "site_clerkx", the port 54321. A row with an empty "asked" must save without any question and
// keep s3cret.
void ConnectionSettingsTest::keptPasswordStaysWithItsServer_data()
{
    QTest::addColumn<QString>("box");     // the field typed into; "" none
    QTest::addColumn<QString>("typed");
    QTest::addColumn<QString>("note");    // the password box's once typed
    QTest::addColumn<QString>("asked");   // before saving no password; "": the password kept
    const QString kept = QStringLiteral("已保存（不修改请留空）");
    const QString otherServer = ConnectionSettingsDialog::kRetypePassword;
    QTest::newRow("nothing changed") << "" << "" << kept << "";
    QTest::newRow("the database") << "cmb1" << "x" << kept << "";
    // Login and server have notes and questions of their own, so the user learns which change
    // parted him from the stored password.
    QTest::newRow("the login") << "cmb2" << "x" << ConnectionSettingsDialog::kRetypeForLogin << "不会用于新的用户";
    QTest::newRow("the host") << "cmb4" << "x" << otherServer << "不会发往新的服务器";
    QTest::newRow("the port") << "TxtDKH" << "1" << otherServer << "不会发往新的服务器";
}

// The stored password was typed for one login on one server. Another
// database there keeps it, and the window says so; another login, host or
// port does not get it: the window says it must be typed again, and an
// empty box is not saved as no password without a question.
void ConnectionSettingsTest::keptPasswordStaysWithItsServer()
{
    QFETCH(QString, box);
    QFETCH(QString, typed);
    QFETCH(QString, note);
    QFETCH(QString, asked);
    DataRootGuard root;
    ScriptedPrompter prompter;
    const QString path = root.file("SQLServer.txt");
    ConnectionSettingsDialog dialog({"quarrow", "site_clerk", "s3cret", "db.local,5432"}, path, root.file("k"),
                                    prompter);
    dialog.show();
    QVERIFY(QTest::qWaitForWindowExposed(&dialog));
    auto* password = field<QLineEdit>(dialog, "TxtPassword");
    QCOMPARE(password->placeholderText(), QString("已保存（不修改请留空）"));
    if (!box.isEmpty()) {
        // The name may belong to a combo box or to a plain line edit such as TxtDKH, so the widget
        // is looked up by its base class and the line edit then taken from whichever it is.
        QWidget* widget = dialog.findChild<QWidget*>(box);
        auto* combo = qobject_cast<QComboBox*>(widget);
        QLineEdit* edit = combo ? combo->lineEdit() : qobject_cast<QLineEdit*>(widget);
        edit->setFocus();
        // Puts the cursor at the end with nothing selected, so the key is added to the stored
        // value instead of replacing it.
        edit->end(false);
        QTest::keyClicks(edit, typed);
    }
    QCOMPARE(password->placeholderText(), note);
    if (!asked.isEmpty()) {
        // Answering no must bring the user back to the open window with nothing written. The
        // password typed afterwards then makes the second click save without another question, as
        // no second one is queued.
        prompter.expectAsk(asked, false);
        QTest::mouseClick(field<QPushButton>(dialog, "Command1"), Qt::LeftButton);
        QVERIFY(dialog.isVisible());
        QVERIFY(!QFile::exists(path));
        QTest::keyClicks(password, "n3w");
    }
    // For rows without a question this is the first and only click; for the others it is the
    // second, after n3w was typed.
    QTest::mouseClick(field<QPushButton>(dialog, "Command1"), Qt::LeftButton);
    QCOMPARE(dialog.result(), int(QDialog::Accepted));
    ServerSettings stored;
    QVERIFY(app::readServerSettings(path, root.file("k"), stored));
    QCOMPARE(stored.dbPassword, asked.isEmpty() ? QString("s3cret") : QString("n3w"));
    QCOMPARE(dialog.settings().dbPassword, stored.dbPassword);
    QVERIFY2(prompter.done(), qPrintable(prompter.pending()));
}

// At start-up the window after a failed connection is where a clerk can
// type a server of his own: the stored password does not go there with
// the empty password box.
void ConnectionSettingsTest::startUpWindowSendsTheKeptPasswordNowhereElse()
{
    DataRootGuard root;
    QTemporaryDir own;
    // PostgreSQL clients take a host that starts with a slash as a socket folder. The port is then
    // just part of the socket's file name, so 5432 in this private folder cannot collide with a
    // real server on the machine.
    PostgresStandIn::Options options;
    options.address = own.path();
    options.port = 5432;
    PostgresStandIn standIn(options);
    QVERIFY(standIn.port() > 0);
    const QString path = root.file("SQLServer.txt");
    QVERIFY(app::writeServerSettings(path, root.file("k"),
                                     {"quarrow", "site_clerk", "s3cret", "/nonexistent/folder,5432"}));
    ScriptedPrompter prompter;
    prompter.expectDialog("数据库参数设置", [&](QDialog& dialog) {
        dialog.show();
        QLineEdit* host = field<QComboBox>(dialog, "cmb4")->lineEdit();
        host->setFocus();
        host->selectAll();
        QTest::keyClicks(host, own.path());
        QTest::mouseClick(field<QPushButton>(dialog, "Command1"), Qt::LeftButton);
        return dialog.result();
    });
    // Told the stored password stays behind; saved without one.
    prompter.expectAsk("不会发往新的服务器", true);
    for (int i = 1; i < app::ConnectionOpener::kMaxAttempts; ++i)
        prompter.expectDialog("数据库参数设置", [](QDialog&) { return int(QDialog::Rejected); });
    prompter.expectInform("请检查IP地址或域名输入是否准确;服务器是否开启！", "Velkan提示");
    app::ConnectionOpener opener(prompter, path, root.file("k"), [] {});
    opener.readSettings();
    QVERIFY(!opener.open());
    standIn.finish();
    QVERIFY2(prompter.done(), qPrintable(prompter.pending()));
    QVERIFY(standIn.startupArrived());
    QVERIFY(!standIn.passwordArrived());
}

// The rows cover both ways in and both refusals. With no operation password set, a clerk is turned
// away with a notice and sees no prompt; with one set, the prompt decides.
void ConnectionSettingsTest::sessionChangeTakesSuperuserOrOperationPassword_data()
{
    QTest::addColumn<QString>("user");
    QTest::addColumn<QString>("operationPassword");   // "": none set
    QTest::addColumn<QString>("typed");               // into the prompt; "": the prompt is not reached
    QTest::addColumn<bool>("saved");
    QTest::newRow("the superuser") << common::Session::kSuperuserName << "" << "" << true;
    QTest::newRow("a clerk, no operation password set") << "张三" << "" << "" << false;
    QTest::newRow("a clerk who knows the operation password") << "张三" << "link 1" << "link 1" << true;
    QTest::newRow("a clerk who does not") << "张三" << "link 1" << "guess" << false;
}

// 报表数据源配置 in a running session: the settings hold the shared login,
// so only the superuser or the operation password changes them; a change
// says when it takes effect. Nothing is written otherwise.
void ConnectionSettingsTest::sessionChangeTakesSuperuserOrOperationPassword()
{
    QFETCH(QString, user);
    QFETCH(QString, operationPassword);
    QFETCH(QString, typed);
    QFETCH(bool, saved);
    TestDb t;
    DataRootGuard root;
    // The window is made by the registry, which is handed no path, so the test has to write where
    // AppPaths points. The guard above must already exist by then, as it sets the data root.
    const QString path = platform::AppPaths::settingsFile();
    const ServerSettings before{"quarrow", "site_clerk", "s3cret", "10.1.0.5,5432"};
    QVERIFY(app::writeServerSettings(path, platform::AppPaths::keyFile(), before));
    if (!operationPassword.isEmpty())
        admin::setOperationPassword(t.db(), admin::guarded::kChangeConnection, operationPassword);
    common::Session session;
    session.personId = "7";
    session.personName = user;
    // The same for all rows, so the outcome turns on the user's name and the operation password
    // alone.
    session.functionList = QString(200, u'1');
    ScriptedPrompter prompter;
    // The expectations are queued in the order the program raises them. For "guess" that is the
    // prompt and then the notice of a wrong password; for "link 1" the prompt, the question about
    // the password and the word on when the change takes effect.
    if (operationPassword.isEmpty() && !saved)
        prompter.expectInform("操作密码尚未设置");
    if (!typed.isEmpty())
        prompter.expectDialog(names::window::kOperationPasswordPrompt, [&](QDialog& prompt) {
            prompt.show();
            QTest::keyClicks(field<QLineEdit>(prompt, "TxtPassword"), typed);
            QTest::mouseClick(field<QPushButton>(prompt, "Command1"), Qt::LeftButton);
            // A wrong password leaves the prompt open and unaccepted, so the second button is
            // clicked to leave it, as a user who gives up would.
            if (prompt.result() != QDialog::Accepted)
                QTest::mouseClick(field<QPushButton>(prompt, "Command2"), Qt::LeftButton);
            return prompt.result();
        });
    if (!typed.isEmpty() && !saved)
        prompter.expectInform("操作密码不正确");
    // The question comes up because the test changes the host. Answering yes saves without a
    // password, which the last check relies on.
    if (saved)
        prompter.expectAsk("不会发往新的服务器", true).expectInform("下次启动程序时生效");

    app::WindowRegistry registry;
    app::registerAllWindows(registry, prompter);
    app::WindowContext context{session, t.db(), prompter, nullptr};
    // Declared after the registry, the context and the database, so the window is destroyed before
    // the things it was made with.
    std::unique_ptr<QWidget> window(registry.create(names::window::kConnectionSettings, context));
    auto& dialog = *qobject_cast<QDialog*>(window.get());
    dialog.show();
    QVERIFY(QTest::qWaitForWindowExposed(&dialog));
    QTest::keyClicks(field<QComboBox>(dialog, "cmb4")->lineEdit(), "x");
    QTest::mouseClick(field<QPushButton>(dialog, "Command1"), Qt::LeftButton);
    QVERIFY2(prompter.done(), qPrintable(prompter.pending() + prompter.transcript().join(u'\n')));
    QCOMPARE(dialog.result(), saved ? int(QDialog::Accepted) : int(QDialog::Rejected));
    // The file is read in refused rows too: it must still hold the old server and password, which
    // shows that a refusal writes nothing.
    ServerSettings after;
    QVERIFY(app::readServerSettings(path, platform::AppPaths::keyFile(), after));
    QCOMPARE(after.dbServer, saved ? QString("10.1.0.5x,5432") : before.dbServer);
    // Another host: the stored password does not go with it.
    QCOMPARE(after.dbPassword, saved ? QString() : before.dbPassword);
}

// The rows start the port box in different states: from a database file, ticked with 5432, and
// unticked. The result must be the same for all of them.
void ConnectionSettingsTest::printedHostLineKeepsItsPort_data()
{
    QTest::addColumn<ServerSettings>("current");
    QTest::newRow("the window over the program's own database") << app::embeddedSettings();
    QTest::newRow("a server with a forced port") << ServerSettings{"q", "u", "", "db.local,5432"};
    QTest::newRow("a server without port") << ServerSettings{"q", "u", "", "db.local"};
}

// The host line as the server's set-up prints it ("host,port") is stored as
// it is, whatever the port box held; the box then shows the line's port.
void ConnectionSettingsTest::printedHostLineKeepsItsPort()
{
    QFETCH(ServerSettings, current);
    DataRootGuard root;
    ScriptedPrompter prompter;
    const QString path = root.file("SQLServer.txt");
    ConnectionSettingsDialog dialog(current, path, root.file("k"), prompter);
    dialog.show();
    QVERIFY(QTest::qWaitForWindowExposed(&dialog));
    typeServerLines(dialog, "quarrow", "site_clerk", "pw", "127.0.0.1,5433");
    QCOMPARE(dialog.result(), int(QDialog::Accepted));
    ServerSettings stored;
    QVERIFY(app::readServerSettings(path, root.file("k"), stored));
    QCOMPARE(stored.dbServer, QString("127.0.0.1,5433"));
    // The window stays in step with what it saved: the host box loses the port, and the tick and
    // port box take it over.
    QCOMPARE(field<QComboBox>(dialog, "cmb4")->currentText(), QString("127.0.0.1"));
    QVERIFY(field<QCheckBox>(dialog, "Check1")->isChecked());
    QCOMPARE(field<QLineEdit>(dialog, "TxtDKH")->text(), QString("5433"));
    QVERIFY2(prompter.done(), qPrintable(prompter.pending()));
}

// Each row pairs settings that cannot work with a piece of the text that must explain why. An
// empty server is filled in by the test with the cluster's address, so those rows fail on the
// login or the database name and not on the way there.
void ConnectionSettingsTest::threeFailedAttemptsEndTheProgram_data()
{
    QTest::addColumn<bool>("onServer");   // needs the test cluster
    QTest::addColumn<QString>("name");
    QTest::addColumn<QString>("login");
    QTest::addColumn<QString>("server");   // "" : the test cluster
    QTest::addColumn<QString>("because");
    QTest::newRow("nothing listens there") << false << "q" << "postgres" << "/nonexistent/folder,5432"
                                           << "连接不到数据库服务器";
    // Nothing listens on this port either, yet the expected text is about the certificate, so that
    // cause has to come before an unreachable server.
    QTest::newRow("this machine without its certificate") << false << "q" << "postgres"
                                                          << QString("127.0.0.1,%1").arg(closedPort())
                                                          << "本工作站没有数据库服务器的证书";
    QTest::newRow("a file that cannot be opened") << false << "" << "" << "sqlite:/nonexistent/folder/q.db"
                                                  << "无法打开数据库文件 /nonexistent/folder/q.db";
    QTest::newRow("an unknown login") << true << "postgres" << "nobody_here" << "" << "拒绝了用户 nobody_here 的登录";
    QTest::newRow("no such database") << true << "no_such_database" << "postgres" << ""
                                      << "没有名为 no_such_database 的数据库";
}

// After each failed attempt the settings window comes back saying why, in
// words a user can act on, never in the driver's; the third failure in a
// row ends the program.
void ConnectionSettingsTest::threeFailedAttemptsEndTheProgram()
{
    QFETCH(bool, onServer);
    QFETCH(QString, name);
    QFETCH(QString, login);
    QFETCH(QString, server);
    QFETCH(QString, because);
    if (onServer && TestDb::backend() != platform::Backend::PostgreSQL)
        QSKIP("needs the PostgreSQL test cluster (ConnectionSettingsTest_pg)");
    // Just the address is taken from the cluster's target; name and login stay those of the row,
    // since they are what should fail.
    if (server.isEmpty())
        server = settingsFor(TestDb::serverTarget(name)).dbServer;
    DataRootGuard root;
    const QString path = root.file("SQLServer.txt");
    QVERIFY(app::writeServerSettings(path, root.file("k"), {name, login, {}, server}));
    ScriptedPrompter prompter;
    // The texts are gathered here and checked after open() returns, because QVERIFY leaves its
    // function with a plain return, which a lambda returning int cannot have.
    QStringList shown;
    for (int i = 0; i < app::ConnectionOpener::kMaxAttempts; ++i)
        prompter.expectDialog("数据库参数设置", [&](QDialog& dialog) {
            auto* why = field<QLabel>(dialog, "LblFailure");
            // The dialog is never shown here, so isVisible() would be false for any label;
            // isVisibleTo() asks whether it would appear with the dialog. A hidden label is
            // recorded as empty text and fails the check below.
            shown << (why->isVisibleTo(&dialog) ? why->text() : QString());
            return int(QDialog::Rejected);
        });
    prompter.expectInform("请检查IP地址或域名输入是否准确;服务器是否开启！", "Velkan提示");
    bool ended = false;
    app::ConnectionOpener opener(prompter, path, root.file("k"), [&] { ended = true; });
    opener.readSettings();
    QVERIFY(!opener.open());
    QVERIFY(ended);
    QVERIFY2(prompter.done(), qPrintable(prompter.pending()));
    // Every window must name the cause, not just the last. The driver's words are looked for
    // regardless of case, and "sqlite" also catches a settings line shown with its prefix.
    for (const QString& text : shown) {
        QVERIFY2(text.contains(because), qPrintable(text));
        for (const char* driver : {"FATAL", "failed", "connect", "QPSQL", "Unable", "sqlite"})
            QVERIFY2(!text.contains(QLatin1String(driver), Qt::CaseInsensitive), qPrintable(text));
    }
}

// The stored settings fail once, the window then supplies the test database, and the second
// attempt opens it. The failure counted before must be gone afterwards.
void ConnectionSettingsTest::successOnSecondAttemptResetsTheCount()
{
    TestDb database;
    DataRootGuard root;
    const QString path = root.file("SQLServer.txt");
    QVERIFY(app::writeServerSettings(path, root.file("k"), {{}, {}, {}, "sqlite:/nonexistent/folder/q.db"}));
    const ServerSettings good = settingsFor(database.target());
    ScriptedPrompter prompter;
    prompter.expectDialog("数据库参数设置", [&](QDialog& dialog) {
        // The test runs on either backend, so the window is filled in the way that fits the test
        // database: a path without its prefix, or a host and port split from the settings line.
        if (good.usesSqliteFile())
            return enterSqliteFile(dialog, good.dbServer.mid(ServerSettings::kSqlitePrefix.size()));
        const app::ServerAddress address = app::splitServerAddress(good.dbServer);
        return enterServer(dialog, good.dbName, address.host, QString::number(address.port));
    });
    bool ended = false;
    app::ConnectionOpener opener(prompter, path, root.file("k"), [&] { ended = true; });
    opener.readSettings();
    std::unique_ptr<platform::Db> db = opener.open();
    QVERIFY(db);
    QVERIFY(!ended);
    QCOMPARE(opener.attempts(), 0);
    QCOMPARE(db->backend(), TestDb::backend());
    // SQLite can open a path by creating an empty file, so an open connection alone does not show
    // that the right database was reached; a table of the program does.
    QVERIFY(db->tableExists("用户表"));
    QVERIFY2(prompter.done(), qPrintable(prompter.pending()));
}

void ConnectionSettingsTest::startUpTriesWhatAWindowSavesAfterTheThirdFailure_data()
{
    // What the user does in each window that comes: r cancels it, b saves
    // settings that fail again, g saves the test database's.
    QTest::addColumn<QString>("answers");
    QTest::addColumn<bool>("opened");
    // Traced: the stored settings fail and the window is cancelled, the same settings fail twice
    // more with one cancel between, and the third window saves good ones, which open.
    QTest::newRow("the third window's settings") << "rrg" << true;
    QTest::newRow("a fourth window after the third's failed too") << "rbbg" << true;
    // Saving in the third window buys one more attempt. It fails, a fourth window comes, and
    // cancelling that one ends the program.
    QTest::newRow("cancelled after the third failure") << "rrbr" << false;
}

// At start-up the window after the third failure in a row is no farewell:
// what the user saves there is tried, and the program ends only when he
// cancels a window that came after the third failure.
void ConnectionSettingsTest::startUpTriesWhatAWindowSavesAfterTheThirdFailure()
{
    QFETCH(QString, answers);
    QFETCH(bool, opened);
    TestDb database;
    DataRootGuard root;
    const QString path = root.file("SQLServer.txt");
    const QString missing = QStringLiteral("/nonexistent/folder/q.db");
    QVERIFY(app::writeServerSettings(path, root.file("k"), {{}, {}, {}, ServerSettings::kSqlitePrefix + missing}));
    const ServerSettings good = settingsFor(database.target());
    ScriptedPrompter prompter;
    // The answer is captured by value because the lambdas run later, inside open(), when the loop
    // variable is gone; the other captures outlive that call.
    for (const QChar answer : answers)
        prompter.expectDialog("数据库参数设置", [&, answer](QDialog& dialog) {
            if (answer == u'r')
                return int(QDialog::Rejected);
            // Bad settings are entered as a missing database file on either backend, so this
            // failure needs no server.
            if (answer == u'b' || good.usesSqliteFile())
                return enterSqliteFile(dialog, answer == u'b' ? missing : good.dbServer.mid(ServerSettings::kSqlitePrefix.size()));
            const app::ServerAddress address = app::splitServerAddress(good.dbServer);
            return enterServer(dialog, good.dbName, address.host, QString::number(address.port));
        });
    // The closing notice belongs to the ending alone: a run that opens the database must not raise
    // it.
    if (!opened)
        prompter.expectInform("请检查IP地址或域名输入是否准确;服务器是否开启！", "Velkan提示");
    bool ended = false;
    app::ConnectionOpener opener(prompter, path, root.file("k"), [&] { ended = true; });
    opener.readSettings();
    std::unique_ptr<platform::Db> db = opener.open();
    // Checked before the results, so that a window too few is reported with the expectations left
    // over rather than as a bare true or false.
    QVERIFY2(prompter.done(), qPrintable(prompter.pending()));
    QCOMPARE(bool(db), opened);
    QCOMPARE(ended, !opened);
    if (db)
        QVERIFY(db->tableExists("用户表"));
}

// Each row gives the raw error, pieces the user's text must contain and one it must not, mostly
// the advice for a neighbouring cause. The same cause comes in several forms: English, Chinese, or
// the server's five-character code with words in another language. That keeps the recognition from
// resting on English wording alone.
void ConnectionSettingsTest::failureTextNamesTheCause_data()
{
    QTest::addColumn<QString>("driver");   // what the client library said
    QTest::addColumn<int>("port");         // 0: the server's usual port
    QTest::addColumn<QStringList>("said");
    QTest::addColumn<QString>("notSaid");
    const QString refused = QStringLiteral("拒绝了用户");
    QTest::newRow("a wrong password")
        << "connection to server at \"10.0.0.5\", port 5432 failed: FATAL:  password authentication failed for user \"clerk\""
        << 0 << QStringList{"拒绝了用户 clerk 的登录", "登陆密码"} << "数据库 quarow";
    QTest::newRow("a database the server does not have")
        << "connection to server at \"10.0.0.5\", port 5432 failed: FATAL:  database \"quarow\" does not exist" << 0
        << QStringList{"没有名为 quarow 的数据库"} << refused;
    QTest::newRow("a database the access list does not open to this workstation")
        << "connection to server at \"10.0.0.5\", port 5432 failed: FATAL:  no pg_hba.conf entry for host \"10.0.0.9\", "
           "user \"clerk\", database \"quarow\", SSL encryption"
        << 0 << QStringList{"数据库 quarow", "可能服务器上没有这个数据库", "没有对本工作站或这个用户开放"} << refused;
    QTest::newRow("the same in the server's Chinese")
        << "致命错误:  没有用于主机 \"10.0.0.9\", 用户 \"clerk\", 数据库 \"quarow\", SSL 加密 的 pg_hba.conf 记录" << 0
        << QStringList{"数据库 quarow", "可能服务器上没有这个数据库"} << refused;
    // The words speak of SSL, but the far end simply closed the connection, so the user must hear
    // that the server is not reached and not that it failed to prove its identity.
    QTest::newRow("a relay ending TLS before a stopped server")
        << "connection to server at \"10.0.0.5\", port 5432 failed: SSL SYSCALL error: EOF detected" << 0
        << QStringList{"连接不到数据库服务器 10.0.0.5"} << QStringLiteral("证明自己的身份");
    const QString full = QStringLiteral("的连接已满");
    QTest::newRow("a server whose every connection is taken")
        << "connection to server at \"10.0.0.5\", port 5432 failed: FATAL:  sorry, too many clients already" << 0
        << QStringList{"数据库服务器 10.0.0.5（端口 5432）的连接已满", "max_connections"} << QStringLiteral("各项设置");
    QTest::newRow("a server whose last connections are the superuser's")
        << "connection to server at \"10.0.0.5\", port 5432 failed: FATAL:  remaining connection slots are reserved "
           "for non-replication superuser connections"
        << 0 << QStringList{full} << QStringLiteral("各项设置");
    QTest::newRow("a full server in its Chinese")
        << "致命错误:  已保留的连接位置为执行非复制请求的超级用户预留" << 0 << QStringList{full} << QStringLiteral("各项设置");
    // A limit on one database is told apart from a full server: the remedy is that database's own
    // limit, so max_connections must not be mentioned.
    QTest::newRow("a database at its own limit")
        << "connection to server at \"10.0.0.5\", port 5432 failed: FATAL:  too many connections for database \"quarow\""
        << 0 << QStringList{"数据库 quarow 的连接已达到", "ALTER DATABASE quarow CONNECTION LIMIT"}
        << QStringLiteral("max_connections");
    // The server's code, in whatever language its words: the client
    // library's messages in full.
    QTest::newRow("a login at its own limit, by the server's code")
        << "connection to server at \"10.0.0.5\", port 5432 failed: SCHWERWIEGEND:  53300: zu viele Verbindungen "
           "von Rolle \u00bbclerk\u00ab\nLOCATION:  InitializeSessionUserId, miscinit.c:842"
        << 0 << QStringList{"用户 clerk 的连接已达到", "ALTER ROLE clerk CONNECTION LIMIT"} << QStringLiteral("max_connections");
    // Login and database are both "clerk" and the message has no useful words, so the quoted name
    // cannot settle whose limit it is. The function named after LOCATION does: CheckMyDatabase
    // here, InitializeSessionUserId in the row above.
    QTest::newRow("a login and a database of one name, the database's limit")
        << "connection to server at \"10.0.0.5\", port 5432 failed: FATAL:  53300: x \"clerk\"\n"
           "LOCATION:  CheckMyDatabase, postinit.c:384"
        << -2 << QStringList{"数据库 clerk 的连接已达到"} << QStringLiteral("max_connections");
    // The code 53300 alone, with no login, database or location to narrow it, has to be read as
    // the whole server being full.
    QTest::newRow("a server full, by its code") << "致命错误:  53300: 对不起, 已经有太多的客户" << 0
                                                << QStringList{full, "max_connections"} << QStringLiteral("各项设置");
    QTest::newRow("a wrong password, by its code") << "FATAL:  28P01: Passwort-Authentifizierung fehlgeschlagen" << 0
                                                   << QStringList{"拒绝了用户 clerk 的登录"} << QStringLiteral("各项设置");
    // The refusal comes from a pooler in front of the server, so advice to raise the server's
    // max_connections would send the user to the wrong place.
    QTest::newRow("a pooler at its max_client_conn")
        << "connection to server at \"10.0.0.5\", port 6432 failed: FATAL:  no more connections allowed (max_client_conn)"
        << 0 << QStringList{"连接池", "max_client_conn"} << QStringLiteral("max_connections");
    QTest::newRow("a pooler giving up its wait") << "connection to server at \"10.0.0.5\", port 6432 failed: "
                                                    "FATAL:  query_wait_timeout"
                                                 << 0 << QStringList{"连接池", "query_wait_timeout"} << QStringLiteral("版本太旧");
    // This state passes by itself, so the text should tell the user to try again later and not to
    // check his settings.
    QTest::newRow("a server starting up")
        << "connection to server at \"10.0.0.5\", port 5432 failed: FATAL:  the database system is starting up" << 0
        << QStringList{"正在启动、恢复或停止", "稍后再试"} << QStringLiteral("各项设置");
    QTest::newRow("a server shutting down, in its Chinese") << "致命错误:  数据库系统停止中" << 0
                                                          << QStringList{"正在启动、恢复或停止"} << QStringLiteral("各项设置");
    // -1: a port that takes the connection and answers nothing.
    QTest::newRow("a server that answers nothing")
        << "connection to server at \"127.0.0.1\", port 1 failed: timeout expired" << -1
        << QStringList{"127.0.0.1（端口 ", "秒内没有让本工作站登录", "连接池"} << QStringLiteral("各项设置");
    // The port comes from closedPort() when the table is built, so the target is an address on
    // this machine where nothing answers.
    QTest::newRow("no server at the address")
        << "connection to server at \"127.0.0.1\", port 1 failed: Connection refused" << closedPort()
        << QStringList{"连接不到数据库服务器 127.0.0.1"} << refused;
}

// Each cause in words the user can act on, told apart: a refused password
// is not a database that is missing or closed to this workstation, and
// neither is a server nobody reaches.
void ConnectionSettingsTest::failureTextNamesTheCause()
{
    QFETCH(QString, driver);
    QFETCH(int, port);
    // It listens but is never asked for its connections: the system still completes them from the
    // queue, and the caller waits for a reply that does not come. It stays open until the test
    // ends.
    QTcpServer silent;
    if (port == -1) {
        QVERIFY(silent.listen(QHostAddress::LocalHost));
        port = silent.serverPort();
        // Puts the real port into the driver's text, so that "port 1 failed" becomes, say, "port
        // 40123 failed" and agrees with the target. QFETCH makes local copies, so the table itself
        // is untouched.
        driver.replace(QStringLiteral("port 1 "), QStringLiteral("port %1 ").arg(port));
    }
    QFETCH(QStringList, said);
    // The port is known only now, so the table could hold just the start of this phrase; the full
    // one is added here.
    if (silent.isListening())
        said << QStringLiteral("（端口 %1）").arg(port);
    platform::DbTarget target;
    target.backend = platform::Backend::PostgreSQL;
    // -2: a database named as the login.
    target.databaseName = port == -2 ? QStringLiteral("clerk") : QStringLiteral("quarow");
    if (port == -2)
        port = 0;
    target.user = QStringLiteral("clerk");
    target.host = port ? QStringLiteral("127.0.0.1") : QStringLiteral("10.0.0.5");
    target.port = port ? port : 5432;
    const QString text = app::connectionFailureText(target, driver);
    for (const QString& part : said)
        QVERIFY2(text.contains(part), qPrintable(text));
    QFETCH(QString, notSaid);
    QVERIFY2(!text.contains(notSaid), qPrintable(text));
    // Holds for all rows: neither the server's severity word nor the name of its access file may
    // reach the user.
    QVERIFY2(!text.contains(QLatin1String("FATAL")) && !text.contains(QLatin1String("pg_hba")), qPrintable(text));
}

// The database name is empty while user and host are filled, which is enough to count as
// incomplete. One notice and one window follow, and cancelling that window does not make
// readSettings() ask again.
void ConnectionSettingsTest::incompleteSettingsAskOnce()
{
    DataRootGuard root;
    const QString path = root.file("SQLServer.txt");
    QVERIFY(app::writeServerSettings(path, root.file("k"), {"", "clerk", "", "db.local"}));
    ScriptedPrompter prompter;
    prompter.expectInform("服务器地址不能为空！请检查！！", "提示");
    prompter.expectDialog("数据库参数设置", [](QDialog&) { return int(QDialog::Rejected); });
    app::ConnectionOpener opener(prompter, path, root.file("k"), [] {});
    opener.readSettings();
    // Whatever the file holds now goes on to the connection attempt.
    QCOMPARE(opener.settings().dbUser, QString("clerk"));
    QVERIFY2(prompter.done(), qPrintable(prompter.pending()));
}

// The data root is empty, so readSettings() has no file to read. It must fall back to a database
// file in that folder, without a message or a window.
void ConnectionSettingsTest::noSettingsFileUsesEmbeddedDatabase()
{
    DataRootGuard root;
    ScriptedPrompter prompter;
    app::ConnectionOpener opener(prompter, root.file("SQLServer.txt"), root.file("k"), [] {});
    opener.readSettings();
    QVERIFY(opener.settings().usesSqliteFile());
    // Compared by its end, because the line starts with the prefix that marks a database file.
    QVERIFY(opener.settings().dbServer.endsWith(root.file("quarrow.db")));
    QVERIFY(prompter.done());
}

// The .moc include has to stay below the class: with Q_OBJECT in a source file, the generated code
// is compiled here and needs the full class definition.
QUARROW_TEST(ConnectionSettingsTest)
#include "connection_settings_test.moc"
