#include "app/server_settings.h"
#include "app_fixtures.h"
#include "test_registry.h"

#include <QFile>
#include <QTest>

using app::ServerSettings;

class ServerSettingsTest : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void passwordLineIsSealedAndReadBack();
    void plainPasswordLineStillWorks();
    void linesBeyondFourAreIgnoredAndMissingOnesKept();
    void splitsServerAtLastComma_data();
    void splitsServerAtLastComma();
    void serverLineChoosesBackend();
};

void ServerSettingsTest::passwordLineIsSealedAndReadBack()
{
    DataRootGuard root;
    const QString path = root.file("SQLServer.txt");
    const QString key = root.file("installation.key");
    QVERIFY(app::writeServerSettings(path, key, {" quarrow ", "clerk", "s3cret 密码", "db.local,5433"}));

    QFile file(path);
    QVERIFY(file.open(QIODevice::ReadOnly));
    const QByteArray raw = file.readAll();
    QVERIFY(!raw.contains("s3cret"));
    QVERIFY(raw.startsWith(" quarrow \r\nclerk\r\n"));
    QVERIFY(raw.endsWith("db.local,5433\r\n"));
    QCOMPARE(QFile::permissions(key) & (QFile::ReadGroup | QFile::ReadOther), QFile::Permissions());

    ServerSettings read;
    QVERIFY(app::readServerSettings(path, key, read));
    QCOMPARE(read.dbName, QString(" quarrow "));
    QCOMPARE(read.dbPassword, QString("s3cret 密码"));
    QCOMPARE(read.dbServer, QString("db.local,5433"));
}

// A password line written by hand is used, and sealed the first time it is
// read; the other lines stay as they were written.
void ServerSettingsTest::plainPasswordLineStillWorks()
{
    DataRootGuard root;
    const QString path = root.file("SQLServer.txt");
    const QString key = root.file("installation.key");
    QFile file(path);
    QVERIFY(file.open(QIODevice::WriteOnly));
    file.write(" quarrow\r\nclerk\r\nplain-password\r\nhost,5433\r\n");
    file.close();
    for (int i = 0; i < 2; ++i) {
        ServerSettings read;
        QVERIFY(app::readServerSettings(path, key, read));
        QCOMPARE(read.dbName, QString(" quarrow"));
        QCOMPARE(read.dbPassword, QString("plain-password"));
        QCOMPARE(read.dbServer, QString("host,5433"));
        QVERIFY(file.open(QIODevice::ReadOnly));
        const QByteArray raw = file.readAll();
        file.close();
        QVERIFY2(!raw.contains("plain-password"), raw.constData());
        QVERIFY(raw.startsWith(" quarrow\r\nclerk\r\n"));
        QVERIFY(raw.endsWith("\r\nhost,5433\r\n"));
        QCOMPARE(raw.count("\r\n"), 4);
    }
}

void ServerSettingsTest::linesBeyondFourAreIgnoredAndMissingOnesKept()
{
    DataRootGuard root;
    const QString six = root.file("six.txt");
    QFile f6(six);
    QVERIFY(f6.open(QIODevice::WriteOnly));
    f6.write("a\r\nb\r\nc\r\nd\r\ne\r\nf\r\n");
    f6.close();
    ServerSettings read;
    QVERIFY(app::readServerSettings(six, root.file("k"), read));
    QCOMPARE(read.dbServer, QString("d"));

    const QString two = root.file("two.txt");
    QFile f2(two);
    QVERIFY(f2.open(QIODevice::WriteOnly));
    f2.write("x\r\ny\r\n");
    f2.close();
    QVERIFY(app::readServerSettings(two, root.file("k"), read));
    QCOMPARE(read.dbName, QString("x"));
    QCOMPARE(read.dbUser, QString("y"));
    QCOMPARE(read.dbPassword, QString("c"));
    QCOMPARE(read.dbServer, QString("d"));

    QVERIFY(!app::readServerSettings(root.file("missing.txt"), root.file("k"), read));
}

void ServerSettingsTest::splitsServerAtLastComma_data()
{
    QTest::addColumn<QString>("server");
    QTest::addColumn<QString>("host");
    QTest::addColumn<bool>("hasPort");
    QTest::addColumn<int>("port");
    QTest::newRow("no port") << "db.local" << "db.local" << false << -1;
    QTest::newRow("port") << "10.0.0.5,5433" << "10.0.0.5" << true << 5433;
    QTest::newRow("two commas") << "a,b,05432" << "a,b" << true << 5432;
    QTest::newRow("not a number") << "host,abc" << "host" << true << -1;
}

void ServerSettingsTest::splitsServerAtLastComma()
{
    QFETCH(QString, server);
    const app::ServerAddress address = app::splitServerAddress(server);
    QTEST(address.host, "host");
    QTEST(address.hasPort, "hasPort");
    QTEST(address.port, "port");
}

void ServerSettingsTest::serverLineChoosesBackend()
{
    const ServerSettings file{{}, {}, {}, "sqlite:/data/quarrow.db"};
    QCOMPARE(file.target().backend, platform::Backend::SQLite);
    QCOMPARE(file.target().sqlitePath, QString("/data/quarrow.db"));
    QVERIFY(!file.isIncomplete());

    const ServerSettings server{"quarrow", "clerk", "pw", "db.local,5433"};
    QCOMPARE(server.target().backend, platform::Backend::PostgreSQL);
    QCOMPARE(server.target().host, QString("db.local"));
    QCOMPARE(server.target().port, 5433);
    QCOMPARE(ServerSettings({"quarrow", "clerk", "pw", "db.local"}).target().port, 5432);

    QVERIFY(ServerSettings({"", "clerk", "pw", "db"}).isIncomplete());
    QVERIFY(ServerSettings({"q", "", "pw", "db"}).isIncomplete());
    QVERIFY(ServerSettings({"q", "clerk", "pw", ""}).isIncomplete());
    QVERIFY(!ServerSettings({"q", "clerk", "", "db"}).isIncomplete());
}

QUARROW_TEST(ServerSettingsTest)
#include "server_settings_test.moc"
