/*
 * Checks how a contract's number becomes remote and local file names, how stored FTP settings
 * become a connection target, and how a transfer behaves while it runs and when it fails. The
 * first two are table-driven, with an empty path or port 0 marking rows that must be refused. The
 * last test plays the FTP host itself on a local socket in the same thread, so the transfer can
 * end early only if it lets the event loop run.
 */
#include "admin/contract_text_transfer.h"
#include "common/ftp_settings.h"
#include "event_loop_stalls.h"
#include "scripted_prompter.h"
#include "test_registry.h"

#include <QElapsedTimer>
#include <QFile>
#include <QTcpServer>
#include <QTcpSocket>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>

using admin::ContractKind;

class ContractTextTest : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void numberNamesAFileInsideItsFolder_data();
    void numberNamesAFileInsideItsFolder();
    void hostSettingsAreChecked_data();
    void hostSettingsAreChecked();
    void refusedNumberReachesNoHost();
    void transferLeavesTheWindowsAliveAndSaysItsErrorInOurWords();
};

// Blanks around a number are dropped and blanks inside it kept. Two dots are fine within a longer
// name such as HT..1, but not as the whole name; separators and line breaks are refused wherever
// they stand.
void ContractTextTest::numberNamesAFileInsideItsFolder_data()
{
    QTest::addColumn<int>("kind");
    QTest::addColumn<QString>("number");
    QTest::addColumn<QString>("remote");  // empty: refused

    QTest::newRow("main contract") << int(ContractKind::Main) << " HT240506001 " << "Contract/HT240506001.docx";
    QTest::newRow("purchase contract") << int(ContractKind::Purchase) << "CG-2024 甲" << "CGContract/CG-2024 甲.docx";
    QTest::newRow("dots inside") << int(ContractKind::Main) << "HT..1" << "Contract/HT..1.docx";
    QTest::newRow("parent folder") << int(ContractKind::Main) << "../../etc/x" << "";
    QTest::newRow("slash") << int(ContractKind::Main) << "HT/1" << "";
    QTest::newRow("backslash") << int(ContractKind::Purchase) << "..\\HT1" << "";
    QTest::newRow("two dots") << int(ContractKind::Main) << ".." << "";
    QTest::newRow("line break") << int(ContractKind::Main) << "HT1\r\nDELE x" << "";
    QTest::newRow("empty") << int(ContractKind::Main) << "  " << "";
}

void ContractTextTest::numberNamesAFileInsideItsFolder()
{
    QFETCH(int, kind);
    QFETCH(QString, number);
    QFETCH(QString, remote);
    const QString root = "/data/root";
    const auto paths = admin::contractTextPaths(ContractKind(kind), number, root);
    // Works both ways: a row with an empty remote path must give no result, and the others must
    // give one.
    QCOMPARE(paths.has_value(), !remote.isEmpty());
    if (!paths)
        return;
    QCOMPARE(paths->remoteFile, remote);
    QCOMPARE(paths->uploadFile, root + "/" + remote);
    const QString folder = remote.section('/', 0, 0);
    QCOMPARE(paths->remoteFolder, folder);
    // Number HT240506001 uploads from /data/root/Contract/HT240506001.docx but downloads to
    // /data/root/ContractDown/HT240506001.docx, so a download does not overwrite the copy kept for
    // upload.
    QCOMPARE(paths->downloadFile, root + "/" + folder + "Down/" + remote.section('/', 1));
}

void ContractTextTest::hostSettingsAreChecked_data()
{
    QTest::addColumn<QString>("host");
    QTest::addColumn<QString>("port");
    QTest::addColumn<int>("expectedPort");  // 0: refused
    QTest::addColumn<QString>("reason");
    QTest::newRow("blanks around") << " ftp.example.com " << " 2121 " << 2121 << "";
    QTest::newRow("no host") << "  " << "21" << 0 << admin::kFtpNoHost;
    // The port is the digit 2 followed by the letter l; a partly numeric text must not be read as
    // port 2.
    QTest::newRow("port no number") << "h" << "2l" << 0 << admin::kFtpBadPort;
    QTest::newRow("empty port") << "h" << "" << 0 << admin::kFtpBadPort;
    QTest::newRow("port past 65535") << "h" << "70000" << 0 << admin::kFtpBadPort;
}

void ContractTextTest::hostSettingsAreChecked()
{
    QFETCH(QString, host);
    QFETCH(QString, port);
    QFETCH(int, expectedPort);
    QFETCH(QString, reason);
    QTemporaryDir root;
    // User and password carry outer blanks, which are dropped; the blank inside "p w" has to
    // survive.
    const common::FtpSettings settings{host, "", " u ", " p w ", port};
    QString why;
    const auto target = admin::ftpTarget(settings, root.path(), &why);
    QCOMPARE(target.has_value(), expectedPort != 0);
    QCOMPARE(why, reason);
    if (!target)
        return;
    QCOMPARE(target->host, host.trimmed());
    QCOMPARE(target->port, expectedPort);
    QCOMPARE(target->user, QString("u"));
    QCOMPARE(target->password, QString("p w"));
    // Verification stays on even when no CA file is found in the data root.
    QVERIFY(target->verifyPeer);
    QVERIFY(target->caFile.isEmpty());

    // An administrator's CA file in the data root is the one checked against.
    QFile ca(root.path() + "/" + admin::kFtpCaFile);
    // Left empty on purpose of the test: ftpTarget picks the file up by its presence and does not
    // judge its content.
    QVERIFY(ca.open(QIODevice::WriteOnly));
    ca.close();
    QCOMPARE(admin::ftpTarget(settings, root.path())->caFile, ca.fileName());
}

void ContractTextTest::refusedNumberReachesNoHost()
{
    ScriptedPrompter prompter;
    const common::FtpSettings settings{"127.0.0.1", "", "u", "p", "1"};
    // The only message is about the number; a connection attempt would have ended in a transfer
    // error instead.
    prompter.expectInform("合同编号不能用作文件名：../x");
    QVERIFY(!admin::uploadContractText(settings, prompter, ContractKind::Main, "../x", "/tmp"));
    prompter.expectInform(admin::kFtpNoHost);
    QVERIFY(!admin::downloadContractText({}, prompter, ContractKind::Main, "HT1", "/tmp"));
    QVERIFY2(prompter.done(), qPrintable(prompter.pending()));
}

// A host that turns every connection away after a while, answering only
// through this thread's event loop: a transfer that held that loop up would
// never hear it.
void ContractTextTest::transferLeavesTheWindowsAliveAndSaysItsErrorInOurWords()
{
    QTcpServer host;
    QVERIFY(host.listen(QHostAddress::LocalHost));
    // Counts what reaches the host, so that a nested transfer could not slip through unseen.
    int connections = 0;
    connect(&host, &QTcpServer::newConnection, &host, [&] {
        while (QTcpSocket* socket = host.nextPendingConnection()) {
            ++connections;
            // The socket is the timer's context: if it is deleted first, the answer is dropped
            // rather than written to a dead object.
            QTimer::singleShot(1000, socket, [socket] {
                // 421 is FTP's reply for a service that is closing the connection. The odd words
                // make any leak of the host's text easy to find below.
                socket->write("421 Weird busy host\r\n");
                socket->disconnectFromHost();
            });
        }
    });
    QTemporaryDir root;
    QDir(root.path()).mkpath("CGContract");
    QFile text(root.path() + "/CGContract/CG1.docx");
    QVERIFY(text.open(QIODevice::WriteOnly));
    text.write("text");
    text.close();
    const common::FtpSettings settings{"127.0.0.1", "", "u", "p", QString::number(host.serverPort())};
    ScriptedPrompter prompter;
    // The window's event loop never stands still while the transfer runs
    // (two seconds of the host's); a second transfer asked for meanwhile does
    // not start inside the first.
    int nested = -1;
    // 50 ms falls well inside the first wait, as the host answers no sooner than 1000 ms after a
    // connection.
    QTimer::singleShot(50, &host, [&] {
        nested = admin::uploadContractText(settings, prompter, ContractKind::Purchase, "CG1", root.path()) ? 1 : 0;
    });
    prompter.expectInform(admin::kUploadFailed.arg(QString()));
    QElapsedTimer clock;
    clock.start();
    EventLoopStalls stalls;
    QVERIFY(!admin::uploadContractText(settings, prompter, ContractKind::Purchase, "CG1", root.path()));
    stalls.stop();
    // Long before the transfer's own stall bound: it heard the host.
    QVERIFY(clock.elapsed() < 20000);
    QVERIFY2(stalls.longestMs() < noticeableStallMs(), qPrintable(QString::number(stalls.longestMs())));
    QCOMPARE(nested, 0);
    // Both belong to the outer transfer, so the nested one opened none.
    QCOMPARE(connections, 2);   // the folder, then the file
    QVERIFY2(prompter.done(), qPrintable(prompter.pending()));
    // The full-width bracket is searched for too, since details added in brackets would also count
    // as foreign text.
    const QString told = prompter.transcript().join(u'\n');
    QVERIFY2(!told.contains("421") && !told.contains("Weird") && !told.contains("Timeout") && !told.contains("（"),
             qPrintable(told));
}

QUARROW_TEST(ContractTextTest)
#include "contract_text_test.moc"
