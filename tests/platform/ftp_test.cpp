#include "admin/contract_text_transfer.h"
#include "common/ftp_settings.h"
#include "platform/ftp.h"
#include "scripted_prompter.h"
#include "test_registry.h"

#include <QDir>
#include <QElapsedTimer>
#include <QHostAddress>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QRandomGenerator>
#include <QStandardPaths>
#include <QTcpServer>
#include <QTemporaryDir>
#include <QTest>

using platform::FtpClient;
using platform::FtpTarget;

namespace {

const char* const kServerScript = R"(
import sys
from pyftpdlib.authorizers import DummyAuthorizer
from pyftpdlib.handlers import FTPHandler, TLS_FTPHandler, TLS_DTPHandler
from pyftpdlib.servers import FTPServer
# pyftpdlib drops a data connection that is not yet expecting a transfer,
# also while its TLS handshake runs: curl (like most clients) secures the
# data channel before it sends STOR or RETR.
class DataHandler(TLS_DTPHandler):
    def readable(self):
        return True if self._ssl_accepting else super().readable()
home, cert, key = sys.argv[1], sys.argv[2], sys.argv[3]
authorizer = DummyAuthorizer()
authorizer.add_user('contract', 'pass 1', home, perm='elradfmwMT')
handler = TLS_FTPHandler if cert else FTPHandler
if cert:
    handler.dtp_handler = DataHandler
    handler.certfile = cert
    handler.keyfile = key
handler.authorizer = authorizer
server = FTPServer(('127.0.0.1', 0), handler)
print(server.address[1], flush=True)
server.serve_forever()
)";

QString python()
{
    // The Debian package installs pyftpdlib for the system's interpreter.
    return QFileInfo::exists("/usr/bin/python3") ? QString("/usr/bin/python3")
                                                 : QStandardPaths::findExecutable("python3");
}

// A throwaway FTP server on 127.0.0.1 with one account and a home folder of
// its own; FTPS (AUTH TLS offered, plain still allowed) with a self-signed
// certificate for 127.0.0.1 when asked.
class LocalFtpServer {
public:
    explicit LocalFtpServer(bool tls)
    {
        QDir(dir_.path()).mkdir("home");
        QStringList args{"-c", kServerScript, home(), "", ""};
        if (tls) {
            QProcess openssl;
            openssl.start("openssl", {"req", "-x509", "-newkey", "rsa:2048", "-nodes", "-days", "1", "-subj",
                                      "/CN=127.0.0.1", "-addext", "subjectAltName=IP:127.0.0.1", "-keyout",
                                      keyFile(), "-out", certFile()});
            if (!openssl.waitForFinished(60000) || openssl.exitCode() != 0)
                qFatal("openssl could not make a certificate: %s", openssl.readAllStandardError().constData());
            args[3] = certFile();
            args[4] = keyFile();
        }
        process_.start(python(), args);
        if (!process_.waitForStarted(10000))
            qFatal("the FTP server did not start");
        while (!process_.canReadLine()) {
            if (!process_.waitForReadyRead(15000))
                qFatal("the FTP server said nothing: %s", process_.readAllStandardError().constData());
        }
        port_ = process_.readLine().trimmed().toInt();
    }
    ~LocalFtpServer() { stop(); }

    void stop()
    {
        if (process_.state() != QProcess::NotRunning) {
            process_.kill();
            process_.waitForFinished(5000);
        }
    }

    int port() const { return port_; }
    QString home() const { return dir_.path() + "/home"; }
    QString certFile() const { return dir_.path() + "/cert.pem"; }
    QString keyFile() const { return dir_.path() + "/key.pem"; }

    FtpTarget target() const
    {
        FtpTarget target;
        target.host = "127.0.0.1";
        target.port = port_;
        target.user = "contract";
        target.password = "pass 1";
        // Generous: the local server is a script that a loaded test machine
        // may keep waiting for seconds; the timeouts have tests of their own.
        target.connectTimeoutSeconds = 30;
        target.stallTimeoutSeconds = 30;
        return target;
    }

private:
    QTemporaryDir dir_;
    QProcess process_;
    int port_ = 0;
};

// Bytes no text conversion would leave alone: NULs, CR LF, high bytes.
QByteArray contractBytes()
{
    QByteArray bytes("PK\x03\x04\r\n\0\x1a", 8);
    for (int i = 0; i < 300000; ++i)
        bytes.append(char(QRandomGenerator::global()->bounded(256)));
    return bytes;
}

void writeFile(const QString& path, const QByteArray& bytes)
{
    QDir().mkpath(QFileInfo(path).absolutePath());
    QFile file(path);
    QVERIFY(file.open(QIODevice::WriteOnly));
    file.write(bytes);
}

QByteArray readFile(const QString& path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

} // namespace

class FtpTest : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void fileComesBackByteForByte_data();
    void fileComesBackByteForByte();
    void refusedTransfersSayWhy_data();
    void refusedTransfersSayWhy();
    void silentHostTimesOut();
    void contractTextThroughTheHost();
    void stoppedHostIsAnError();
};

void FtpTest::fileComesBackByteForByte_data()
{
    QTest::addColumn<bool>("tls");
    QTest::addColumn<FtpTarget::Tls>("mode");
    QTest::newRow("plain host") << false << FtpTarget::Tls::Try;
    QTest::newRow("FTPS host, certificate checked") << true << FtpTarget::Tls::Try;
    QTest::newRow("FTPS required") << true << FtpTarget::Tls::Required;
}

void FtpTest::fileComesBackByteForByte()
{
    QFETCH(bool, tls);
    QFETCH(FtpTarget::Tls, mode);
    LocalFtpServer server(tls);
    FtpTarget target = server.target();
    target.tls = mode;
    if (tls)
        target.caFile = server.certFile();
    int progressCalls = 0;
    FtpClient client(target);
    client.setProgressHandler([&] { return ++progressCalls > 0; });

    QTemporaryDir local;
    const QByteArray bytes = contractBytes();
    writeFile(local.path() + "/HT 合同001.docx", bytes);

    QVERIFY(client.makeDirectory("Contract").ok);
    const platform::FtpResult again = client.makeDirectory("Contract");
    QVERIFY2(again.ok, qPrintable(again.error));  // a folder already there is fine
    const platform::FtpResult sent = client.upload(local.path() + "/HT 合同001.docx", "Contract/HT 合同001.docx");
    QVERIFY2(sent.ok, qPrintable(sent.error));
    QCOMPARE(readFile(server.home() + "/Contract/HT 合同001.docx"), bytes);
    // Missing folders on the way are made by the upload itself.
    QVERIFY(client.upload(local.path() + "/HT 合同001.docx", "CGContract/2024/x.docx").ok);

    const platform::FtpResult fetched = client.download("Contract/HT 合同001.docx", local.path() + "/down.docx");
    QVERIFY2(fetched.ok, qPrintable(fetched.error));
    QCOMPARE(readFile(local.path() + "/down.docx"), bytes);
    QVERIFY(progressCalls > 0);
}

void FtpTest::refusedTransfersSayWhy_data()
{
    QTest::addColumn<QString>("change");
    QTest::addColumn<QString>("error");
    QTest::newRow("missing remote file") << "missing" << "FTP主机上没有该文件";
    QTest::newRow("wrong password") << "password" << "FTP主机拒绝登录";
    // Offered TLS is taken, so a certificate nobody vouches for stops it.
    QTest::newRow("self-signed without its CA") << "no ca" << "证书未通过验证";
    QTest::newRow("path leaving the folder") << "dotdot" << "路径不正确";
    QTest::newRow("command smuggled in a name") << "newline" << "路径不正确";
    QTest::newRow("cancelled") << "cancel" << "传输已取消";
}

void FtpTest::refusedTransfersSayWhy()
{
    QFETCH(QString, change);
    QFETCH(QString, error);
    LocalFtpServer server(true);
    writeFile(server.home() + "/Contract/old.docx", "on the host");
    FtpTarget target = server.target();
    target.caFile = server.certFile();
    QString remote = "Contract/old.docx";
    if (change == "missing")
        remote = "Contract/none.docx";
    else if (change == "password")
        target.password = "pass 2";
    else if (change == "no ca")
        target.caFile.clear();
    else if (change == "dotdot")
        remote = "Contract/../../etc/passwd";
    else if (change == "newline")
        remote = "Contract/a\r\nDELE old.docx";
    FtpClient client(target);
    if (change == "cancel")
        client.setProgressHandler([] { return false; });

    QTemporaryDir local;
    writeFile(local.path() + "/kept.docx", "the older copy");
    const platform::FtpResult result = client.download(remote, local.path() + "/kept.docx");
    QVERIFY(!result.ok);
    QVERIFY2(result.error.contains(error), qPrintable(result.error));
    QVERIFY(!result.error.contains("pass 1"));
    // A failed download leaves the local file as it was.
    QCOMPARE(readFile(local.path() + "/kept.docx"), QByteArray("the older copy"));
    QCOMPARE(readFile(server.home() + "/Contract/old.docx"), QByteArray("on the host"));
}

void FtpTest::silentHostTimesOut()
{
    // Takes the connection, never greets.
    QTcpServer silent;
    QVERIFY(silent.listen(QHostAddress::LocalHost));
    FtpTarget target;
    target.host = "127.0.0.1";
    target.port = silent.serverPort();
    target.user = "u";
    target.password = "p";
    target.stallTimeoutSeconds = 2;
    QElapsedTimer clock;
    clock.start();
    const platform::FtpResult result = FtpClient(target).makeDirectory("Contract");
    QVERIFY(!result.ok);
    QVERIFY2(result.error.contains("长时间没有响应"), qPrintable(result.error));
    QVERIFY(clock.elapsed() < 20000);
}

void FtpTest::contractTextThroughTheHost()
{
    LocalFtpServer server(true);
    QTemporaryDir dataRoot;
    // The administrator's CA file for the host's certificate.
    QVERIFY(QFile::copy(server.certFile(), dataRoot.path() + "/" + admin::kFtpCaFile));
    const common::FtpSettings settings{" 127.0.0.1 ", "Ftp://127.0.0.1", " contract ", "pass 1",
                                       QString(" %1 ").arg(server.port())};
    const QByteArray bytes = contractBytes();
    writeFile(dataRoot.path() + "/Contract/HT240506001.docx", bytes);

    ScriptedPrompter prompter;
    QVERIFY(admin::uploadContractText(settings, prompter, admin::ContractKind::Main, "HT240506001", dataRoot.path()));
    QCOMPARE(readFile(server.home() + "/Contract/HT240506001.docx"), bytes);

    prompter.expectOpenUrl("ContractDown/HT240506001.docx");
    QVERIFY(admin::downloadContractText(settings, prompter, admin::ContractKind::Main, " HT240506001",
                                        dataRoot.path()));
    QCOMPARE(readFile(dataRoot.path() + "/ContractDown/HT240506001.docx"), bytes);

    // Nothing arrives for a contract without a text, and nothing is opened.
    prompter.expectInform("合同文本下载失败：FTP主机上没有该文件");
    QVERIFY(!admin::downloadContractText(settings, prompter, admin::ContractKind::Purchase, "CG1", dataRoot.path()));
    QVERIFY(!QFileInfo::exists(dataRoot.path() + "/CGContractDown/CG1.docx"));
    QVERIFY2(prompter.done(), qPrintable(prompter.pending()));
}

void FtpTest::stoppedHostIsAnError()
{
    LocalFtpServer server(false);
    const int port = server.port();
    server.stop();
    QTemporaryDir dataRoot;
    writeFile(dataRoot.path() + "/CGContract/CG001.docx", "text");
    const common::FtpSettings settings{"127.0.0.1", "", "contract", "pass 1", QString::number(port)};

    ScriptedPrompter prompter;
    prompter.expectInform("合同文本上传失败：无法连接FTP主机");
    QVERIFY(!admin::uploadContractText(settings, prompter, admin::ContractKind::Purchase, "CG001", dataRoot.path()));
    prompter.expectInform("合同文本下载失败：无法连接FTP主机");
    QVERIFY(!admin::downloadContractText(settings, prompter, admin::ContractKind::Purchase, "CG001",
                                         dataRoot.path()));
    QVERIFY2(prompter.done(), qPrintable(prompter.pending()));
}

QUARROW_TEST(FtpTest)
#include "ftp_test.moc"
