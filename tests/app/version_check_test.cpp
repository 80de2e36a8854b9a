/*
 * Exercises the client version check against a test database, an announced version read from a
 * URL, and a scripted user. The main test is table-driven: each row gives the recorded build, the
 * announced text, the download address, the dialogs expected in order and the verdict. The check
 * must return that verdict and use up the whole script. Separate tests cover a server that never
 * answers, the loading of settings, and reading the build number when the tables are missing.
 */
#include "app/version_check.h"
#include "platform/db/schema.h"
#include "scripted_prompter.h"
#include "test_db.h"
#include "test_registry.h"

#include <QElapsedTimer>
#include <QFile>
#include <QRegularExpression>
#include <QTcpServer>
#include <QTcpSocket>
#include <QTemporaryDir>
#include <QTest>

#include "app_fixtures.h"

using app::VersionVerdict;

namespace {

// The data rows are chosen around this number: 20150101 is older, 20170101 is newer.
constexpr int kBuild = 20160201;
const QString kMismatch = "系统检测到您的软件版本与服务器版本不一致,请通知管理员！";
const QString kAskAdmin = "未连接到Internet,请向管理员索取最新的升级包";
const QString kNewer = "系统检测到有最新版本";
const QString kDownload = "https://updates.example.com/quarrow/setup";

// Leaves at most one row in MyVersion. A null version leaves the table empty, which is how a row
// tests a database with no recorded build.
void recordVersion(platform::Db& db, const QVariant& version)
{
    db.exec("DELETE FROM MyVersion");
    if (!version.isNull())
        db.exec("INSERT INTO MyVersion(Version) VALUES (?)", {version});
}

// A script step as "inform:<text part>", "ask-yes:<part>", "ask-no:<part>"
// or "url:<part>".
void expect(ScriptedPrompter& prompter, const QStringList& script)
{
    for (const QString& step : script) {
        const QString kind = step.section(u':', 0, 0);
        const QString text = step.section(u':', 1);
        // Any kind other than "inform" and "url" ends up as a question, and only "ask-yes" answers
        // Yes, so a misspelt kind becomes a question answered No.
        if (kind == "inform")
            prompter.expectInform(text, platform::kPromptTitle);
        else if (kind == "url")
            prompter.expectOpenUrl(text);
        else
            prompter.expectAsk(text, kind == "ask-yes");
    }
}

} // namespace

class VersionCheckTest : public QObject {
    Q_OBJECT
private Q_SLOTS:
    // Qt Test pairs this slot with the next by the _data suffix and runs the test once per row.
    void comparesTheBuildWithTheDatabase_data();
    void comparesTheBuildWithTheDatabase();
    void silentAnnouncementTimesOut();
    void settingsComeFromTheDataRoot();
    void aNewDatabaseIsAskedNotFailed();
};

// Before the schema is built its tables are missing: the build number
// reads 0 without a failed statement in the log.
void VersionCheckTest::aNewDatabaseIsAskedNotFailed()
{
    TestDb t;
    recordVersion(t.db(), kBuild);
    QCOMPARE(app::recordedBuildNumber(t.db(), platform::appliedSchemaFiles(t.db())), kBuild);
    t->exec("DROP TABLE MyVersion");
    t->exec("DROP TABLE SchemaMigrations");
    // Set only after the drops, so it guards just the read below. The pattern matches any warning
    // with at least one character.
    QTest::failOnWarning(QRegularExpression(QStringLiteral(".")));
    QCOMPARE(app::recordedBuildNumber(t.db(), platform::appliedSchemaFiles(t.db())), 0);
}

void VersionCheckTest::comparesTheBuildWithTheDatabase_data()
{
    QTest::addColumn<QVariant>("recorded");     // null: MyVersion empty
    QTest::addColumn<QString>("announcement");  // null: no such file
    QTest::addColumn<QString>("download");
    QTest::addColumn<QStringList>("script");
    QTest::addColumn<VersionVerdict>("verdict");

    const auto go = VersionVerdict::Continue;
    const auto end = VersionVerdict::EndProgram;
    QTest::newRow("equal, same announced") << QVariant(kBuild) << QString::number(kBuild) << kDownload
                                           << QStringList() << go;
    QTest::newRow("equal, older announced") << QVariant(kBuild) << "20150101" << kDownload << QStringList() << go;
    QTest::newRow("equal, announcement unreadable") << QVariant(kBuild) << QString() << kDownload << QStringList()
                                                    << go;
    // The digits inside the markup exceed kBuild, so picking them out of the text would raise a
    // question that the empty script does not expect.
    QTest::newRow("equal, announcement not a number") << QVariant(kBuild) << "<html>99999999</html>" << kDownload
                                                      << QStringList() << go;
    // A mismatch ends the program whether the database is older, as here, or newer, as in the next
    // row. The newer announcement brings no update question.
    QTest::newRow("mismatch shows where the update is")
        << QVariant(20150101) << "20170101" << kDownload
        << QStringList{"inform:" + kMismatch, "inform:" + kDownload} << end;
    QTest::newRow("mismatch without a download address")
        << QVariant(20170101) << QString() << QString() << QStringList{"inform:" + kMismatch, "inform:" + kAskAdmin}
        << end;
    // The announced build equals kBuild, so the verdict comes from the empty table alone.
    QTest::newRow("empty MyVersion is a mismatch") << QVariant() << QString::number(kBuild) << kDownload
                                                   << QStringList{"inform:" + kMismatch, "inform:" + kDownload} << end;
    // The blank and newline around the number must not stop it from being read. Declining the
    // update still lets the program continue.
    QTest::newRow("newer announced, No") << QVariant(kBuild) << " 20170101\n" << kDownload
                                         << QStringList{"ask-no:" + kNewer} << go;
    QTest::newRow("newer announced, Yes opens the web page")
        << QVariant(kBuild) << "20170101" << kDownload
        << QStringList{"ask-yes:" + kNewer, "inform:" + kDownload, "url:" + kDownload} << go;
    QTest::newRow("newer announced, Yes without a download address")
        << QVariant(kBuild) << "20170101" << QString() << QStringList{"ask-yes:" + kNewer, "inform:" + kAskAdmin + "！"}
        << go;
    // The desktop would start whatever a local address names: only told.
    QTest::newRow("newer announced, Yes never opens a local file")
        << QVariant(kBuild) << "20170101" << "file:///opt/updates/setup.sh"
        << QStringList{"ask-yes:" + kNewer, "inform:/opt/updates/setup.sh"} << go;
}

void VersionCheckTest::comparesTheBuildWithTheDatabase()
{
    QFETCH(QVariant, recorded);
    QFETCH(QString, announcement);
    QFETCH(QString, download);
    QFETCH(QStringList, script);
    QFETCH(VersionVerdict, verdict);
    TestDb t;
    recordVersion(t.db(), recorded);
    QTemporaryDir dir;
    const QString versionFile = dir.filePath("version.txt");
    // A null announcement writes no file, so the URL below points at nothing. The inner scope
    // matters: the QFile destructor flushes and closes the file before the check reads it.
    if (!announcement.isNull()) {
        QFile file(versionFile);
        QVERIFY(file.open(QIODevice::WriteOnly));
        file.write(announcement.toUtf8());
    }
    app::UpdateSettings settings;
    settings.versionFileUrl = QUrl::fromLocalFile(versionFile);
    settings.downloadUrl = QUrl(download);
    ScriptedPrompter prompter;
    expect(prompter, script);

    QCOMPARE(app::CheckClientVersion(t.db(), prompter, settings, kBuild), verdict);
    // A matching verdict is not enough: a scripted dialog that never appeared also fails the row,
    // and the pending steps go into the message.
    QVERIFY2(prompter.done(), qPrintable(prompter.pending()));
}

void VersionCheckTest::silentAnnouncementTimesOut()
{
    // A host that takes the connection and never answers.
    QTcpServer server;
    // No port is given, so the system picks a free one, and serverPort() puts it into the URL.
    QVERIFY(server.listen(QHostAddress::LocalHost));
    TestDb t;
    recordVersion(t.db(), kBuild);
    app::UpdateSettings settings;
    settings.versionFileUrl = QUrl(QString("http://127.0.0.1:%1/version.txt").arg(server.serverPort()));
    settings.timeoutMs = 300;
    ScriptedPrompter prompter;
    QElapsedTimer clock;
    clock.start();
    QCOMPARE(app::CheckClientVersion(t.db(), prompter, settings, kBuild), VersionVerdict::Continue);
    // The bound is far above the 300 ms set here, to allow for slow machines, yet equals the
    // default timeout of 5000 ms, so a check that ignored timeoutMs and waited the default would
    // fail.
    QVERIFY(clock.elapsed() < 5000);
    QVERIFY(prompter.done());
}

void VersionCheckTest::settingsComeFromTheDataRoot()
{
    DataRootGuard root;
    // With no settings.ini written yet, load() must fall back to the default.
    QCOMPARE(app::UpdateSettings::load().timeoutMs, 5000);
    QFile file(root.file("settings.ini"));
    QVERIFY(file.open(QIODevice::WriteOnly));
    file.write("[update]\nversionFileUrl=https://updates.example.com/version.txt\n"
               "downloadUrl=https://updates.example.com/setup\ntimeoutMs=2000\n");
    // Closing flushes the buffered text, so the next load() sees the complete file. Its 2000
    // differs from the default 5000, which shows the value was really read.
    file.close();
    const app::UpdateSettings settings = app::UpdateSettings::load();
    QCOMPARE(settings.versionFileUrl, QUrl("https://updates.example.com/version.txt"));
    QCOMPARE(settings.downloadUrl, QUrl("https://updates.example.com/setup"));
    QCOMPARE(settings.timeoutMs, 2000);
}

// The class with Q_OBJECT is defined in a source file, so the generated moc code has to be
// included after it.
QUARROW_TEST(VersionCheckTest)
#include "version_check_test.moc"
