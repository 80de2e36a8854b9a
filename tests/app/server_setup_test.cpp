#include "app/connection_opener.h"
#include "app/server_settings.h"
#include "app_fixtures.h"
#include "platform/db/db.h"
#include "platform/db/schema.h"
#include "scripted_prompter.h"
#include "test_db.h"
#include "test_registry.h"

#include <QFile>
#include <QProcess>
#include <QTest>

namespace {

const QString kDatabase = QStringLiteral("quarrow_shared");
const QString kLogin = QStringLiteral("site_clerk");
const QString kPassword = QStringLiteral("s3cr$t \"pa'ss\" 密码");

struct Run {
    int exitCode = -1;
    QString output;   // stdout and stderr together
};

// tools/setup-server as an administrator runs it, on the cluster the
// environment names (the test cluster), leaving its configuration alone.
Run setupServer(const QStringList& arguments)
{
    QProcess process;
    process.setProcessChannelMode(QProcess::MergedChannels);
    process.start(QFINDTESTDATA("../../tools/setup-server"), arguments);
    process.closeWriteChannel();
    if (!process.waitForFinished(60000))
        return {};
    return {process.exitCode(), QString::fromUtf8(process.readAll())};
}

QStringList standardArguments(const QString& passwordFile)
{
    return {"--leave-system-alone", "--database", kDatabase, "--login", kLogin, "--network", "10.1.0.0/24",
            "--password-file", passwordFile};
}

// The value after "caption: " on the printed line of that caption.
QString printed(const QString& output, const QString& caption)
{
    for (const QString& line : output.split(u'\n'))
        if (line.startsWith(caption + QStringLiteral(": ")))
            return line.mid(caption.size() + 2).trimmed();
    return {};
}

} // namespace

class ServerSetupTest : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void refusesWhatItCannotUse_data();
    void refusesWhatItCannotUse();
    void theNewLoginOpensItsOwnDatabase();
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
}

// Nothing is run on a server for arguments that cannot be used, and the
// message says which.
void ServerSetupTest::refusesWhatItCannotUse()
{
    QFETCH(QStringList, arguments);
    QFETCH(QString, message);
    const Run run = setupServer(arguments);
    QCOMPARE(run.exitCode == 0, false);
    QVERIFY2(run.output.contains(message), qPrintable(run.output));
}

// The script run twice against the test cluster: the login gets a
// scram-sha-256 password and owns the database; the four printed lines,
// typed into the settings, open it through the program's own connection
// code as that login, which builds the schema there. The password shows
// nowhere in the output.
void ServerSetupTest::theNewLoginOpensItsOwnDatabase()
{
    if (TestDb::backend() != platform::Backend::PostgreSQL)
        QSKIP("runs against the PostgreSQL test cluster (ServerSetupTest_pg)");
    DataRootGuard root;
    const QString passwordFile = root.file("password");
    {
        QFile file(passwordFile);
        QVERIFY(file.open(QIODevice::WriteOnly));
        file.write(kPassword.toUtf8() + "\n");
    }
    Run run;
    for (int i = 0; i < 2; ++i) {
        run = setupServer(standardArguments(passwordFile));
        QVERIFY2(run.exitCode == 0, qPrintable(run.output));
    }
    QVERIFY2(!run.output.contains(QStringLiteral("s3cr$t")), qPrintable(run.output));

    TestDb admin;   // the cluster's superuser
    QVERIFY(admin->scalar("SELECT rolpassword FROM pg_authid WHERE rolname = ?", {kLogin})
                .toString()
                .startsWith(QStringLiteral("SCRAM-SHA-256$")));
    QCOMPARE(admin->scalar("SELECT pg_get_userbyid(datdba) FROM pg_database WHERE datname = ?", {kDatabase}).toString(),
             kLogin);

    const QString settingsFile = root.file("SQLServer.txt");
    QVERIFY(app::writeServerSettings(settingsFile, root.file("k"),
                                     {printed(run.output, QStringLiteral("服务器数据库名称")),
                                      printed(run.output, QStringLiteral("服务器数据库用户名称")), kPassword,
                                      printed(run.output, QStringLiteral("服务器的IP地址或域名"))}));
    ScriptedPrompter prompter;
    bool ended = false;
    app::ConnectionOpener opener(prompter, settingsFile, root.file("k"), [&] { ended = true; });
    opener.readSettings();
    {
        std::unique_ptr<platform::Db> db = opener.open();
        QVERIFY2(db && !ended, qPrintable(prompter.transcript().join('\n')));
        QCOMPARE(db->scalar("SELECT current_user").toString(), kLogin);
        platform::migrateSchema(*db);
        QVERIFY(db->tableExists(QStringLiteral("用户表")));
    }
    QVERIFY2(prompter.done(), qPrintable(prompter.pending()));
    admin->exec(QStringLiteral("DROP DATABASE %1").arg(kDatabase));
    admin->exec(QStringLiteral("DROP ROLE %1").arg(kLogin));
}

QUARROW_TEST(ServerSetupTest)
#include "server_setup_test.moc"
