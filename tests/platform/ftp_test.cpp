/*
 * Sends files to an FTP server started on this machine and fetches them back, then compares bytes
 * on both sides, or the error text when a transfer has to fail. Some tests drive FtpClient
 * directly with an FtpTarget; the others go through the admin upload and download functions, which
 * take stored settings, a data root and a prompter. Server, folders and prompter are local to each
 * test, so no state passes from one to the next. The target is filled in before a client is built
 * from it, and expected prompts are queued before the call that raises them.
 */
#include "admin/contract_text_transfer.h"
#include "common/ftp_settings.h"
#include "platform/ftp.h"
#include "local_ftp_server.h"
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

// Bytes no text conversion would leave alone: NULs, CR LF, high bytes.
QByteArray contractBytes()
{
    // The length is given because the seventh byte is NUL: taken as a C string, the literal would
    // end after CR LF with 6 bytes instead of 8.
    QByteArray bytes("PK\x03\x04\r\n\0\x1a", 8);
    // bounded(256) yields 0 to 255, so the whole byte range turns up. The content differs on each
    // call, so a test calls this once and compares against that same array.
    for (int i = 0; i < 300000; ++i)
        bytes.append(char(QRandomGenerator::global()->bounded(256)));
    return bytes;
}

// Parent folders are made first, so a test can plant a file under a server's home or a data root
// that has no subfolders yet. A failed open marks the running test as failed but returns from this
// helper only.
void writeFile(const QString& path, const QByteArray& bytes)
{
    QDir().mkpath(QFileInfo(path).absolutePath());
    QFile file(path);
    QVERIFY(file.open(QIODevice::WriteOnly));
    file.write(bytes);
}

// A file that can't be opened reads as empty, so comparing it with non-empty content fails the
// test without a separate check that it exists.
QByteArray readFile(const QString& path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

} // namespace

// Qt Test runs the private slots in the order declared and calls a test once for each row of its
// _data slot.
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
    void plainHostOnlyWhereTheSettingsAllowIt();
};

void FtpTest::fileComesBackByteForByte_data()
{
    QTest::addColumn<bool>("tls");
    QTest::addColumn<FtpTarget::Tls>("mode");
    // Try against a host without TLS goes through in plain; Required against such a host is
    // covered by plainHostOnlyWhereTheSettingsAllowIt.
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
    // Counts the calls and returns true each time, since returning false cancels the transfer, as
    // the "cancelled" row below relies on.
    client.setProgressHandler([&] { return ++progressCalls > 0; });

    QTemporaryDir local;
    const QByteArray bytes = contractBytes();
    // The blank and the Chinese characters in the name have to survive the way to the host and
    // back, as well as the content.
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
    // "change" is the keyword the test branches on, not text for a user; "error" need only be a
    // part of the message.
    QTest::addColumn<QString>("change");
    QTest::addColumn<QString>("error");
    QTest::newRow("missing remote file") << "missing" << "FTP主机上没有该文件";
    QTest::newRow("wrong password") << "password" << "FTP主机拒绝登录";
    // Offered TLS is taken, so a certificate nobody vouches for stops it.
    QTest::newRow("self-signed without its CA") << "no ca" << "证书未通过验证";
    // Contract goes one level down and the two ".." go two up, so the path ends one level above
    // the login folder.
    QTest::newRow("path leaving the folder") << "dotdot" << "路径不正确";
    // CR LF ends a command on the FTP control connection, so the rest of this name would arrive as
    // a command of its own, deleting old.docx.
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
    // Each row departs in one point from a setup that would work, so the failure can be put down
    // to that point. "cancel" matches no branch here because its handler is set on the client,
    // which is built afterwards.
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
    // Our words for the user; the library's own text is kept for the log.
    QVERIFY2(!result.error.contains(u'（'), qPrintable(result.error));
    // The detail is checked too, because a password written to a log is as exposed as one shown on
    // screen.
    QVERIFY(!result.error.contains("pass 1") && !result.detail.contains("pass 1"));
    // A failed download leaves the local file as it was.
    QCOMPARE(readFile(local.path() + "/kept.docx"), QByteArray("the older copy"));
    // Still there and unchanged in the "newline" row means the DELE within the name was never
    // carried out.
    QCOMPARE(readFile(server.home() + "/Contract/old.docx"), QByteArray("on the host"));
}

void FtpTest::silentHostTimesOut()
{
    // Takes the connection, never greets.
    QTcpServer silent;
    // With no port given the system picks a free one, so serverPort() is read only after listen().
    // The system completes the connection by itself, though the test never accepts it.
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
    // Ten times the stall limit of 2 seconds: enough for a slow machine, yet a client that went on
    // waiting would fail here.
    QVERIFY(clock.elapsed() < 20000);
}

void FtpTest::contractTextThroughTheHost()
{
    LocalFtpServer server(true);
    QTemporaryDir dataRoot;
    // The administrator's CA file for the host's certificate.
    QVERIFY(QFile::copy(server.certFile(), dataRoot.path() + "/" + admin::kFtpCaFile));
    // Blanks around the host, user and port, as a hand-filled form may leave them, must not stop
    // the transfer.
    const common::FtpSettings settings{" 127.0.0.1 ", "Ftp://127.0.0.1", " contract ", "pass 1",
                                       QString(" %1 ").arg(server.port())};
    const QByteArray bytes = contractBytes();
    // Uploads read from Contract and downloads land in ContractDown, so fetching a text back
    // doesn't overwrite the local original. Purchase contracts use CGContract and CGContractDown
    // in the same way.
    writeFile(dataRoot.path() + "/Contract/HT240506001.docx", bytes);

    ScriptedPrompter prompter;
    QVERIFY(admin::uploadContractText(settings, prompter, admin::ContractKind::Main, "HT240506001", dataRoot.path()));
    QCOMPARE(readFile(server.home() + "/Contract/HT240506001.docx"), bytes);

    // The number passed below starts with a blank, yet the file fetched and opened carries the
    // name without it.
    prompter.expectOpenUrl("ContractDown/HT240506001.docx");
    QVERIFY(admin::downloadContractText(settings, prompter, admin::ContractKind::Main, " HT240506001",
                                        dataRoot.path()));
    QCOMPARE(readFile(dataRoot.path() + "/ContractDown/HT240506001.docx"), bytes);

    // Nothing arrives for a contract without a text, and nothing is opened.
    prompter.expectInform("合同文本下载失败：FTP主机上没有该文件");
    QVERIFY(!admin::downloadContractText(settings, prompter, admin::ContractKind::Purchase, "CG1", dataRoot.path()));
    QVERIFY(!QFileInfo::exists(dataRoot.path() + "/CGContractDown/CG1.docx"));
    // Catches an expected prompt that never came, which the return values alone would not show.
    QVERIFY2(prompter.done(), qPrintable(prompter.pending()));
}

void FtpTest::stoppedHostIsAnError()
{
    LocalFtpServer server(false);
    // Read while the server still runs. Once it has stopped, nothing listens on that port and the
    // connection is refused.
    const int port = server.port();
    server.stop();
    QTemporaryDir dataRoot;
    // The text to upload exists, so the unreachable host is the only reason left for the failure.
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

// A host that offers no TLS would be sent the shared password in clear, and
// so would whoever sits between and strips the offer: only where the
// superuser allowed a plain connection in the settings.
void FtpTest::plainHostOnlyWhereTheSettingsAllowIt()
{
    LocalFtpServer server(false);
    QTemporaryDir dataRoot;
    // Each direction has its source file in place, so a missing result further down comes from the
    // refusal and not from a missing source.
    writeFile(dataRoot.path() + "/Contract/HT1.docx", "text");
    writeFile(server.home() + "/Contract/HT2.docx", "on the host");
    common::FtpSettings settings{"127.0.0.1", "", "contract", "pass 1", QString::number(server.port())};
    // allowPlain has not been set at this point, and the settings then demand TLS.
    QCOMPARE(admin::ftpTarget(settings)->tls, FtpTarget::Tls::Required);

    ScriptedPrompter prompter;
    prompter.expectInform("合同文本上传失败：FTP主机不支持加密连接，FTP主机参数设置中未允许不加密的连接")
        .expectInform("合同文本下载失败：FTP主机不支持加密连接");
    QVERIFY(!admin::uploadContractText(settings, prompter, admin::ContractKind::Main, "HT1", dataRoot.path()));
    QVERIFY(!admin::downloadContractText(settings, prompter, admin::ContractKind::Main, "HT2", dataRoot.path()));
    QVERIFY(!QFileInfo::exists(server.home() + "/Contract/HT1.docx"));
    QVERIFY(!QFileInfo::exists(dataRoot.path() + "/ContractDown/HT2.docx"));
    QVERIFY2(prompter.done(), qPrintable(prompter.pending()));

    // Only this flag changes; host, file and prompter stay the same. With no prompt left in the
    // script, the upload has to succeed without a message.
    settings.allowPlain = true;
    QCOMPARE(admin::ftpTarget(settings)->tls, FtpTarget::Tls::Try);
    QVERIFY(admin::uploadContractText(settings, prompter, admin::ContractKind::Main, "HT1", dataRoot.path()));
    // The file was absent after the refused upload, so it can only have come from the second one.
    QCOMPARE(readFile(server.home() + "/Contract/HT1.docx"), QByteArray("text"));
}

// The class with Q_OBJECT is defined in this source file and not in a header, so the moc output
// has to be included after it; without that its meta-object code would be missing at link time.
QUARROW_TEST(FtpTest)
#include "ftp_test.moc"
