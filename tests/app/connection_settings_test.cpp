#include "app/connection_opener.h"
#include "app/connection_settings_dialog.h"
#include "app_fixtures.h"
#include "scripted_prompter.h"
#include "test_db.h"
#include "test_registry.h"

#include <QCheckBox>
#include <QComboBox>
#include <QFile>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QTest>

using app::ConnectionSettingsDialog;
using app::ServerSettings;

namespace {

template <typename T>
T* field(QWidget& dialog, const char* name)
{
    T* widget = dialog.findChild<T*>(QString::fromLatin1(name));
    if (!widget)
        qFatal("no field %s", name);
    return widget;
}

// Fills the server fields and confirms; what a user does in the window.
int enterServer(QDialog& dialog, const QString& name, const QString& host, const QString& port)
{
    field<QRadioButton>(dialog, "OptServer")->setChecked(true);
    field<QComboBox>(dialog, "cmb1")->setEditText(name);
    field<QComboBox>(dialog, "cmb2")->setEditText(QStringLiteral("postgres"));
    field<QComboBox>(dialog, "cmb4")->setEditText(host);
    field<QCheckBox>(dialog, "Check1")->setChecked(!port.isEmpty());
    field<QLineEdit>(dialog, "TxtDKH")->setText(port);
    field<QPushButton>(dialog, "Command1")->click();
    return dialog.result();
}

int enterSqliteFile(QDialog& dialog, const QString& path)
{
    field<QRadioButton>(dialog, "OptSqlite")->setChecked(true);
    field<QLineEdit>(dialog, "TxtFile")->setText(path);
    field<QPushButton>(dialog, "Command1")->click();
    return dialog.result();
}

} // namespace

class ConnectionSettingsTest : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void loadsServerAndPort_data();
    void loadsServerAndPort();
    void portCheckBoxSetsDefault();
    void forcedPortWithoutNumberSavesNothing();
    void fieldsReachFileAsEnteredButMemoryTrimmed();
    void portFieldRefusesLetters();
    void threeFailedAttemptsEndTheProgram();
    void successOnSecondAttemptResetsTheCount();
    void incompleteSettingsAskOnce();
    void noSettingsFileUsesEmbeddedDatabase();
};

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

void ConnectionSettingsTest::loadsServerAndPort()
{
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
    check->setChecked(false);
    QCOMPARE(port->text(), QString());
    QVERIFY(!port->isEnabled());
}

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

void ConnectionSettingsTest::fieldsReachFileAsEnteredButMemoryTrimmed()
{
    DataRootGuard root;
    ScriptedPrompter prompter;
    const QString path = root.file("SQLServer.txt");
    ConnectionSettingsDialog dialog({}, path, root.file("k"), prompter);
    field<QLineEdit>(dialog, "TxtPassword")->setText(" pw ");
    QCOMPARE(enterServer(dialog, " quarrow ", " db.local", "5433"), int(QDialog::Accepted));
    QCOMPARE(dialog.settings().dbName, QString("quarrow"));
    QCOMPARE(dialog.settings().dbPassword, QString("pw"));
    QCOMPARE(dialog.settings().dbServer, QString(" db.local,5433"));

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
    prompter.expectInform("必须为数字!");
    ConnectionSettingsDialog dialog({"q", "u", "p", "db,1"}, root.file("SQLServer.txt"), root.file("k"), prompter);
    auto* port = field<QLineEdit>(dialog, "TxtDKH");
    port->clear();
    QTest::keyClicks(port, "5a4.");
    QCOMPARE(port->text(), QString("54."));
    QVERIFY2(prompter.done(), qPrintable(prompter.pending()));
}

void ConnectionSettingsTest::threeFailedAttemptsEndTheProgram()
{
    DataRootGuard root;
    const QString path = root.file("SQLServer.txt");
    QVERIFY(app::writeServerSettings(path, root.file("k"), {{}, {}, {}, "sqlite:/nonexistent/folder/q.db"}));
    ScriptedPrompter prompter;
    for (int i = 0; i < 3; ++i)
        prompter.expectDialog("数据库参数设置", [](QDialog&) { return int(QDialog::Rejected); });
    prompter.expectInform("请检查IP地址或域名输入是否准确;服务器是否开启！", "Velkan提示");
    bool ended = false;
    app::ConnectionOpener opener(prompter, path, root.file("k"), [&] { ended = true; });
    opener.readSettings();
    QVERIFY(!opener.open());
    QVERIFY(ended);
    QVERIFY2(prompter.done(), qPrintable(prompter.pending()));
}

void ConnectionSettingsTest::successOnSecondAttemptResetsTheCount()
{
    TestDb database;
    DataRootGuard root;
    const QString path = root.file("SQLServer.txt");
    QVERIFY(app::writeServerSettings(path, root.file("k"), {{}, {}, {}, "sqlite:/nonexistent/folder/q.db"}));
    const ServerSettings good = settingsFor(database.target());
    ScriptedPrompter prompter;
    prompter.expectDialog("数据库参数设置", [&](QDialog& dialog) {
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
    QVERIFY(db->tableExists("用户表"));
    QVERIFY2(prompter.done(), qPrintable(prompter.pending()));
}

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

void ConnectionSettingsTest::noSettingsFileUsesEmbeddedDatabase()
{
    DataRootGuard root;
    ScriptedPrompter prompter;
    app::ConnectionOpener opener(prompter, root.file("SQLServer.txt"), root.file("k"), [] {});
    opener.readSettings();
    QVERIFY(opener.settings().usesSqliteFile());
    QVERIFY(opener.settings().dbServer.endsWith(root.file("quarrow.db")));
    QVERIFY(prompter.done());
}

QUARROW_TEST(ConnectionSettingsTest)
#include "connection_settings_test.moc"
