#include "app/application.h"
#include "app/server_settings.h"
#include "app_fixtures.h"
#include "first_start_script.h"
#include "common/names.h"
#include "platform/db/db.h"
#include "platform/paths.h"
#include "scripted_prompter.h"
#include "server_setup.h"
#include "test_db.h"
#include "test_registry.h"
#include "window_driving.h"

#include <QFile>
#include <QProcess>
#include <QRadioButton>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QTest>

namespace {

const QString kDatabase = QStringLiteral("quarrow_shared");
const QString kLogin = QStringLiteral("site_clerk");
const QString kPassword = QStringLiteral("s3cr$t \"pa'ss\" 密码");

QStringList standardArguments(const QString& passwordFile)
{
    return {"--leave-system-alone", "--database", kDatabase, "--login", kLogin, "--network", "10.1.0.0/24",
            "--password-file", passwordFile};
}

// Key by key; what has no key (Chinese) as the input method commits it.
void typeInto(QWidget* box, const QString& text)
{
    for (const QChar c : text) {
        if (c.unicode() < 0x80)
            QTest::keyClicks(box, QString(c));
        else
            typeCommitted(box, QString(c));
    }
}

} // namespace

class ServerSetupTest : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void refusesWhatItCannotUse_data();
    void refusesWhatItCannotUse();
    void refusesAServerTooOld();
    void aWorkstationJoinsOverTlsOnItsFirstStart();
    void checksTlsWhereTheWorkstationsConnect_data();
    void checksTlsWhereTheWorkstationsConnect();
};

void ServerSetupTest::refusesWhatItCannotUse_data()
{
    QTest::addColumn<QStringList>("arguments");
    QTest::addColumn<QString>("message");
    const QStringList base{"--leave-system-alone", "--database", "q", "--login", "clerk", "--network", "10.0.0.0/8"};
    QTest::newRow("password on the command line") << base + QStringList{"--password", "x"} << "unknown argument";
    QTest::newRow("no terminal, no file") << base << "--password-file";
    QTest::newRow("missing file") << base + QStringList{"--password-file", "/nonexistent/pw"} << "cannot read";
    QTest::newRow("name to quote") << QStringList{"--leave-system-alone", "--database", "q; drop", "--login", "clerk",
                                                  "--network", "10.0.0.0/8"}
                                   << "--database";
    QTest::newRow("no network") << QStringList{"--leave-system-alone", "--database", "q", "--login", "clerk"}
                                << "--network";
    QTest::newRow("a certificate without its key") << base + QStringList{"--certificate", "/etc/hostname"}
                                                   << "--key";
}

// Nothing is run on a server for arguments that cannot be used, and the
// message says which.
void ServerSetupTest::refusesWhatItCannotUse()
{
    QFETCH(QStringList, arguments);
    QFETCH(QString, message);
    const SetupServerRun run = runSetupServer(arguments);
    QCOMPARE(run.exitCode == 0, false);
    QVERIFY2(run.output.contains(message), qPrintable(run.output));
}

// A server that says it runs PostgreSQL 13 (the test cluster, its psql
// answering the version as 13 would): refused, saying which version is
// needed and why, before the login or the database is made.
void ServerSetupTest::refusesAServerTooOld()
{
    if (TestDb::backend() != platform::Backend::PostgreSQL)
        QSKIP("runs against the PostgreSQL test cluster (ServerSetupTest_pg)");
    QTemporaryDir dir;
    const QString psql = QStandardPaths::findExecutable("psql");
    QVERIFY(!psql.isEmpty());
    {
        QFile older(dir.filePath("psql"));
        QVERIFY(older.open(QIODevice::WriteOnly));
        older.write(QStringLiteral("#!/bin/sh\ncase \"$*\" in\n"
                                   "  *\"SHOW server_version_num\"*) echo 130011 ;;\n"
                                   "  *\"SHOW server_version\"*) echo 13.11 ;;\n"
                                   "  *) exec %1 \"$@\" ;;\nesac\n")
                        .arg(psql)
                        .toUtf8());
        QVERIFY(older.setPermissions(QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner));
    }
    const QString passwordFile = dir.filePath("password");
    {
        QFile file(passwordFile);
        QVERIFY(file.open(QIODevice::WriteOnly));
        file.write(kPassword.toUtf8() + "\n");
    }
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    environment.insert("PATH", dir.path() + u':' + environment.value("PATH"));
    const SetupServerRun run = runSetupServer(standardArguments(passwordFile), environment);
    QVERIFY2(run.exitCode != 0, qPrintable(run.output));
    QVERIFY2(run.output.contains("PostgreSQL 13.11") && run.output.contains("PostgreSQL 14 or later"),
             qPrintable(run.output));
    TestDb admin;
    const int made = admin->scalar(QStringLiteral("SELECT COUNT(*) FROM pg_roles WHERE rolname = ?"), {kLogin}).toInt()
                   + admin->scalar(QStringLiteral("SELECT COUNT(*) FROM pg_database WHERE datname = ?"), {kDatabase}).toInt();
    admin->exec(QStringLiteral("DROP DATABASE IF EXISTS %1 WITH (FORCE)").arg(kDatabase));
    admin->exec(QStringLiteral("DROP ROLE IF EXISTS %1").arg(kLogin));
    QCOMPARE(made, 0);
}

// The script run twice against the test cluster: the login gets a
// scram-sha-256 password and owns the database, the server takes TLS with a
// certificate of its own. A workstation on the first start of an empty data
// root, given that certificate, opens the connection window from the first
// superuser's dialog and types the four printed lines as they stand; the
// program connects at once, over TLS, as that login, builds the schema there
// and makes the superuser. The password shows nowhere in the output.
void ServerSetupTest::aWorkstationJoinsOverTlsOnItsFirstStart()
{
    if (TestDb::backend() != platform::Backend::PostgreSQL)
        QSKIP("runs against the PostgreSQL test cluster (ServerSetupTest_pg)");
    using namespace driving;
    DataRootGuard root;
    const QString passwordFile = root.file("password");
    {
        QFile file(passwordFile);
        QVERIFY(file.open(QIODevice::WriteOnly));
        file.write(kPassword.toUtf8() + "\n");
    }
    SetupServerRun run;
    for (int i = 0; i < 2; ++i) {
        run = runSetupServer(standardArguments(passwordFile));
        QVERIFY2(run.exitCode == 0, qPrintable(run.output));
    }
    QFile::remove(passwordFile);
    QVERIFY2(!run.output.contains(QStringLiteral("s3cr$t")), qPrintable(run.output));
    QVERIFY2(!run.output.contains(QStringLiteral("A new certificate")), qPrintable(run.output));   // kept

    TestDb admin;   // the cluster's superuser
    QVERIFY(admin->scalar("SELECT rolpassword FROM pg_authid WHERE rolname = ?", {kLogin})
                .toString()
                .startsWith(QStringLiteral("SCRAM-SHA-256$")));
    QCOMPARE(admin->scalar("SELECT pg_get_userbyid(datdba) FROM pg_database WHERE datname = ?", {kDatabase}).toString(),
             kLogin);
    // The server itself lets go of a vanished workstation's locks within
    // seconds, whatever the client that joins it sets for its session.
    const platform::Rows waits = admin->query(
        "SELECT name, setting FROM pg_file_settings WHERE applied AND name IN ('idle_in_transaction_session_timeout', "
        "'tcp_keepalives_idle', 'tcp_keepalives_interval', 'tcp_keepalives_count', 'client_connection_check_interval') "
        "ORDER BY name");
    QStringList set;
    for (int row = 0; row < waits.size(); ++row)
        set << waits.at(row, 0).toString() + u'=' + waits.at(row, 1).toString();
    QCOMPARE(set, QStringList({"client_connection_check_interval=5s", "idle_in_transaction_session_timeout=15s",
                               "tcp_keepalives_count=3", "tcp_keepalives_idle=10", "tcp_keepalives_interval=5"}));

    const QString name = printedValue(run.output, QStringLiteral("服务器数据库名称"));
    const QString login = printedValue(run.output, QStringLiteral("服务器数据库用户名称"));
    const QString server = printedValue(run.output, QStringLiteral("服务器的IP地址或域名"));
    const QString certificate = printedCertificate(run.output);
    QVERIFY2(!certificate.isEmpty(), qPrintable(run.output));
    {
        QFile file(root.file("server.crt"));
        QVERIFY(file.open(QIODevice::WriteOnly));
        file.write(certificate.toUtf8());
    }

    ScriptedPrompter prompter;
    expectFirstStartJoining(prompter, [&](QDialog& dialog) {
        clickOption(child<QRadioButton>(dialog, "OptServer"));
        typeInto(child<QComboBox>(dialog, "cmb1")->lineEdit(), name);
        typeInto(child<QComboBox>(dialog, "cmb2")->lineEdit(), login);
        typeInto(child<QLineEdit>(dialog, "TxtPassword"), kPassword);
        typeInto(child<QComboBox>(dialog, "cmb4")->lineEdit(), server);
    });
    {
        app::StartedDatabase started = app::startUntilLogin(prompter);
        QVERIFY2(prompter.done(), qPrintable(prompter.pending() + prompter.transcript().join(u'\n')));
        QVERIFY(started.db);
        platform::Db& db = *started.db;
        QCOMPARE(db.scalar("SELECT current_user").toString(), kLogin);
        QCOMPARE(db.scalar("SELECT current_database()").toString(), kDatabase);
        QVERIFY(db.scalar("SELECT ssl FROM pg_stat_ssl WHERE pid = pg_backend_pid()").toBool());
        QCOMPARE(db.target().serverCertificate, root.file("server.crt"));
        QCOMPARE(db.scalar("SELECT COUNT(*) FROM 用户表").toInt(), 1);
    }
    app::ServerSettings stored;
    QVERIFY(app::readServerSettings(platform::AppPaths::settingsFile(), platform::AppPaths::keyFile(), stored));
    QCOMPARE(stored.dbServer, server);
    QFile file(platform::AppPaths::settingsFile());
    QVERIFY(file.open(QIODevice::ReadOnly));
    QVERIFY(!file.readAll().contains("s3cr$t"));
    admin->exec(QStringLiteral("DROP DATABASE %1").arg(kDatabase));
    admin->exec(QStringLiteral("DROP ROLE %1").arg(kLogin));
}

void ServerSetupTest::checksTlsWhereTheWorkstationsConnect_data()
{
    QTest::addColumn<QStringList>("host");
    QTest::addColumn<bool>("succeeds");
    QTest::addColumn<QString>("printed");   // the host line before its port, or the message
    QTest::newRow("no address given: this machine over TCP") << QStringList{} << true << "localhost";
    QTest::newRow("an address where the server does not listen")
        << QStringList{"--host", "127.0.0.2"} << false << "does not answer over TLS";
}

// Run from the server's socket folder, the script checks TLS where the
// workstations will connect (the address it prints) and never prints the
// folder for them to type.
void ServerSetupTest::checksTlsWhereTheWorkstationsConnect()
{
    QFETCH(QStringList, host);
    QFETCH(bool, succeeds);
    QFETCH(QString, printed);
    if (TestDb::backend() != platform::Backend::PostgreSQL)
        QSKIP("runs against the PostgreSQL test cluster (ServerSetupTest_pg)");
    DataRootGuard root;
    const QString passwordFile = root.file("password");
    {
        QFile file(passwordFile);
        QVERIFY(file.open(QIODevice::WriteOnly));
        file.write(kPassword.toUtf8() + "\n");
    }
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    environment.insert("PGHOST", TestDb::serverSocketFolder());
    const SetupServerRun run = runSetupServer(standardArguments(passwordFile) + host, environment);
    TestDb admin;
    admin->exec(QStringLiteral("DROP DATABASE IF EXISTS %1 WITH (FORCE)").arg(kDatabase));
    admin->exec(QStringLiteral("DROP ROLE IF EXISTS %1").arg(kLogin));
    QVERIFY2((run.exitCode == 0) == succeeds, qPrintable(run.output));
    if (succeeds)
        QCOMPARE(printedValue(run.output, QStringLiteral("服务器的IP地址或域名")).section(u',', 0, 0), printed);
    else
        QVERIFY2(run.output.contains(printed), qPrintable(run.output));
}

QUARROW_TEST(ServerSetupTest)
#include "server_setup_test.moc"
