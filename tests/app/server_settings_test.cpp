#include "app/server_settings.h"
#include "app_fixtures.h"
#include "platform/db/connection_failure.h"
#include "platform/db/db.h"
#include "postgres_stand_in.h"
#include "test_registry.h"

#include <QFile>
#include <QNetworkInterface>
#include <QProcess>
#include <QSslSocket>
#include <QTemporaryDir>
#include <QTest>

using app::ServerSettings;

namespace {

// Given to target() where the certificate is not what the test is about.
const QString kNoCertificate = QStringLiteral("/nonexistent/server.crt");

// A self-signed certificate for 127.0.0.1 and the address given, made with
// the openssl command as the server's set-up makes its own.
bool makeCertificate(const QString& folder, const QString& address)
{
    QProcess openssl;
    openssl.setProcessChannelMode(QProcess::MergedChannels);
    openssl.start(QStringLiteral("openssl"),
                  {"req", "-x509", "-newkey", "ec", "-pkeyopt", "ec_paramgen_curve:prime256v1", "-nodes", "-days", "2",
                   "-subj", "/CN=stand-in", "-addext", "subjectAltName=IP:127.0.0.1,IP:" + address, "-keyout",
                   folder + "/key.pem", "-out", folder + "/cert.pem"});
    // waitForFinished is also false when the program could not be started, so a machine without
    // openssl gives false just as a failed run or one longer than 30 seconds does.
    return openssl.waitForFinished(30000) && openssl.exitCode() == 0;
}

// An address of this machine that is not a loopback one: how a workstation
// names a server on the network. Empty when the machine has none.
QString networkAddress()
{
    // Takes the first match in the order Qt reports them; IPv6 addresses are passed over.
    for (const QHostAddress& address : QNetworkInterface::allAddresses())
        if (address.protocol() == QAbstractSocket::IPv4Protocol && !address.isLoopback())
            return address.toString();
    return {};
}

} // namespace

class ServerSettingsTest : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void passwordLineIsSealedAndReadBack();
    void plainPasswordLineStillWorks();
    void linesBeyondFourAreIgnoredAndMissingOnesKept();
    void splitsServerAtLastComma_data();
    void splitsServerAtLastComma();
    void serverLineChoosesBackend();
    void networkHostMustProveItself_data();
    void networkHostMustProveItself();
    void impostorGetsNoPassword_data();
    void impostorGetsNoPassword();
};

void ServerSettingsTest::passwordLineIsSealedAndReadBack()
{
    DataRootGuard root;
    const QString path = root.file("SQLServer.txt");
    const QString key = root.file("installation.key");
    // The blanks around the name and the non-ASCII characters in the password must survive the
    // round trip: the first shows that lines are not trimmed, the second that the text encoding
    // holds.
    QVERIFY(app::writeServerSettings(path, key, {" quarrow ", "clerk", "s3cret 密码", "db.local,5433"}));

    QFile file(path);
    QVERIFY(file.open(QIODevice::ReadOnly));
    const QByteArray raw = file.readAll();
    // Looks at the raw bytes: the password must not be readable, while the other three lines stand
    // as given, each ended by a carriage return and line feed.
    QVERIFY(!raw.contains("s3cret"));
    QVERIFY(raw.startsWith(" quarrow \r\nclerk\r\n"));
    QVERIFY(raw.endsWith("db.local,5433\r\n"));
    // The mask keeps two bits, reading by the group and reading by others. Comparing with empty
    // flags requires both to be off.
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
    // The first pass meets the handwritten password, the second the sealed line the first pass
    // left in the file. Both must yield the same values.
    for (int i = 0; i < 2; ++i) {
        ServerSettings read;
        QVERIFY(app::readServerSettings(path, key, read));
        QCOMPARE(read.dbName, QString(" quarrow"));
        QCOMPARE(read.dbPassword, QString("plain-password"));
        QCOMPARE(read.dbServer, QString("host,5433"));
        QVERIFY(file.open(QIODevice::ReadOnly));
        const QByteArray raw = file.readAll();
        // Closed in each pass, because a QFile that is still open cannot be opened again by the
        // next one.
        file.close();
        QVERIFY2(!raw.contains("plain-password"), raw.constData());
        QVERIFY(raw.startsWith(" quarrow\r\nclerk\r\n"));
        QVERIFY(raw.endsWith("\r\nhost,5433\r\n"));
        // Four line ends as before: sealing replaces the third line in place and neither adds nor
        // drops one.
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
    // Reads into the same object again. The file has two lines, so x and y replace a and b, while
    // password and server keep c and d from the six-line file.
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
    // A port of -1 stands for none given as well as for one that is not a number; hasPort tells
    // the two apart, as the last row shows.
    QTest::newRow("no port") << "db.local" << "db.local" << false << -1;
    QTest::newRow("port") << "10.0.0.5,5433" << "10.0.0.5" << true << 5433;
    // Only the last comma separates the port, so "a,b" stays together as the host. "05432" is read
    // as decimal despite its leading zero and gives 5432.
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
    // The values follow the order of the file's lines: name, user, password, server. After the
    // sqlite: prefix the rest of the server line is the path of the database file, and the
    // settings count as complete with the other three left empty.
    const ServerSettings file{{}, {}, {}, "sqlite:/data/quarrow.db"};
    QCOMPARE(file.target(kNoCertificate).backend, platform::Backend::SQLite);
    QCOMPARE(file.target(kNoCertificate).sqlitePath, QString("/data/quarrow.db"));
    QVERIFY(!file.isIncomplete());

    const ServerSettings server{"quarrow", "clerk", "pw", "db.local,5433"};
    QCOMPARE(server.target(kNoCertificate).backend, platform::Backend::PostgreSQL);
    QCOMPARE(server.target(kNoCertificate).host, QString("db.local"));
    QCOMPARE(server.target(kNoCertificate).port, 5433);
    // A server line without a port falls back to 5432.
    QCOMPARE(ServerSettings({"quarrow", "clerk", "pw", "db.local"}).target(kNoCertificate).port, 5432);

    // For a server, the name, user and host are each required. An empty password still counts as
    // complete.
    QVERIFY(ServerSettings({"", "clerk", "pw", "db"}).isIncomplete());
    QVERIFY(ServerSettings({"q", "", "pw", "db"}).isIncomplete());
    QVERIFY(ServerSettings({"q", "clerk", "pw", ""}).isIncomplete());
    QVERIFY(!ServerSettings({"q", "clerk", "", "db"}).isIncomplete());
}

void ServerSettingsTest::networkHostMustProveItself_data()
{
    QTest::addColumn<QString>("server");
    QTest::addColumn<bool>("certificateGiven");
    QTest::addColumn<bool>("mustProve");
    QTest::newRow("a server on the network") << "192.168.1.10,5432" << false << true;
    QTest::newRow("a server by name") << "db.local" << true << true;
    // Any account of this machine can take a loopback port while the
    // server is down.
    QTest::newRow("this machine") << "127.0.0.1,5433" << false << true;
    QTest::newRow("this machine by name") << "localhost" << false << true;
    QTest::newRow("this machine, its certificate given") << "127.0.0.1,5433" << true << true;
    // A host that is a path means a local socket. It is exempt even when a certificate file is
    // present.
    QTest::newRow("a local socket") << "/var/run/postgresql" << true << false;
    // The last comma splits off 5432, which leaves two folders as hosts. The exemption holds
    // because both of them are sockets.
    QTest::newRow("two socket folders") << "/var/run/postgresql,/tmp,5432" << false << false;
    // libpq reads the host as a list and goes on to the next one.
    QTest::newRow("a socket folder, then a network host") << "/nonexistent,192.0.2.2,5432" << false << true;
    // The position in the list makes no difference: one host that is not a socket folder is enough
    // to require the proof.
    QTest::newRow("a network host, then a socket folder") << "192.0.2.2,/var/run/postgresql" << true << true;
    QTest::newRow("a socket folder, then this machine") << "/nonexistent,127.0.0.1,5432" << false << true;
}

// Which connections must prove the server (TLS against the certificate,
// SCRAM with channel binding) before the password goes out.
void ServerSettingsTest::networkHostMustProveItself()
{
    QFETCH(QString, server);
    QFETCH(bool, certificateGiven);
    DataRootGuard root;
    const QString settingsFile = root.file("SQLServer.txt");
    const QString certificate = app::serverCertificateFile(settingsFile);
    QCOMPARE(certificate, root.file("server.crt"));
    if (certificateGiven) {
        QFile file(certificate);
        // Opening for writing creates the file and leaves it empty. The rows vary whether the file
        // is there, not what it contains.
        QVERIFY(file.open(QIODevice::WriteOnly));
    }
    const platform::DbTarget target = ServerSettings{"q", "clerk", "pw", server}.target(certificate);
    // A certificate path in the target is the sign that the server must prove itself. It is set
    // even when no such file exists, as the rows with false and then true show, so a missing
    // certificate does not lift the demand.
    QTEST(!target.serverCertificate.isEmpty(), "mustProve");
    if (!target.serverCertificate.isEmpty())
        QCOMPARE(target.serverCertificate, certificate);
}

void ServerSettingsTest::impostorGetsNoPassword_data()
{
    QTest::addColumn<bool>("network");       // the stand-in listens on a network address, else on loopback
    QTest::addColumn<QString>("before");     // hosts of the list before the stand-in's
    QTest::addColumn<bool>("givenCertificate");  // the workstation holds the stand-in's certificate
    QTest::addColumn<bool>("offersTls");
    QTest::addColumn<bool>("asked");         // the stand-in got as far as asking for it
    QTest::addColumn<int>("failure");
    using F = platform::ConnectionFailure;
    QTest::newRow("a network host, no certificate on the workstation") << true << "" << false << true << false
                                                                       << int(F::CertificateMissing);
    // Here the certificate matches and TLS comes up, so the startup message arrives. The refusal
    // comes at the next step, when the password is asked for in clear.
    QTest::newRow("its certificate, but the password asked in clear") << false << "" << true << true << true
                                                                      << int(F::ServerNotProven);
    QTest::newRow("a network host with its certificate, password asked in clear") << true << "" << true << true
                                                                                  << true
                                                                                  << int(F::ServerNotProven);
    // With no TLS on offer the connection is given up before the startup message, so "asked" is
    // false although the certificate is in place.
    QTest::newRow("the certificate given, no TLS offered") << false << "" << true << false << false
                                                           << int(F::ServerNotProven);
    QTest::newRow("this machine, no certificate") << false << "" << false << false << false
                                                  << int(F::CertificateMissing);
    QTest::newRow("a socket folder before a network host, no TLS offered")
        << true << "/nonexistent," << true << false << false << int(F::ServerNotProven);
}

// The program's own connection pointed at a stand-in server that asks for
// the password in clear: wherever the server must prove itself, the
// connection is refused and the password never sent.
void ServerSettingsTest::impostorGetsNoPassword()
{
    QFETCH(bool, network);
    QFETCH(QString, before);
    QFETCH(bool, givenCertificate);
    QFETCH(bool, offersTls);
    if (offersTls && !QSslSocket::supportsSsl())
        QSKIP("Qt has no TLS here");
    const QString host = network ? networkAddress() : QStringLiteral("127.0.0.1");
    if (host.isEmpty())
        QSKIP("this machine has no network address");
    DataRootGuard root;
    QTemporaryDir stand;
    QVERIFY(makeCertificate(stand.path(), network ? host : QStringLiteral("127.0.0.1")));
    const QString settingsFile = root.file("SQLServer.txt");
    if (givenCertificate)
        QVERIFY(QFile::copy(stand.filePath("cert.pem"), app::serverCertificateFile(settingsFile)));

    PostgresStandIn::Options options;
    options.address = host;
    options.offersTls = offersTls;
    options.certificate = stand.filePath("cert.pem");
    options.key = stand.filePath("key.pem");
    PostgresStandIn server(options);
    QVERIFY(server.port() > 0);
    const ServerSettings settings{"quarrow", "clerk", "s3cret", before + host + u',' + QString::number(server.port())};
    const platform::DbTarget target = settings.target(app::serverCertificateFile(settingsFile));
    platform::Db db(target);
    // The connection must fail in every row; the rows differ in how far it gets and in the reason
    // reported.
    QVERIFY(!db.open());
    server.finish();
    QTEST(server.startupArrived(), "asked");
    QVERIFY(!server.passwordArrived());
    // The kind of failure is worked out from the target together with the connection's last error.
    // It is compared as an int because the column holds ints.
    QTEST(int(platform::connectionFailure(target, db.lastError())), "failure");
}

QUARROW_TEST(ServerSettingsTest)
#include "server_settings_test.moc"
