/*
 * Checks making, opening, uploading and downloading a contract's .docx text against a test
 * database, a temporary root folder and, where bytes really travel, an FTP server on this machine.
 * The user's own text lies in CGContract below the root and a fetched copy in CGContractDown, both
 * named after the contract number, so the tests plant files there first and read them back
 * afterwards. Prompts and opened documents are scripted: an expectation is set before the call
 * that triggers it, and done() at the end shows that none is left over.
 */
#include "common/session.h"
#include "purchasing/purchase_contract_text.h"

#include "local_ftp_server.h"
#include "scripted_prompter.h"
#include "test_db.h"
#include "test_registry.h"

#include <QElapsedTimer>
#include <QFile>
#include <QHostAddress>
#include <QTcpServer>
#include <QTest>

using purchasing::PurchaseContractText;

namespace {

// Serves both as the signed-in user and as the stored maker, so upload passes the maker check
// unless a test deliberately makes the two differ.
const QString kMaker = QStringLiteral("张三");
const QString kNumber = QStringLiteral("GXHT240305001");

// The id is the same for every name, so two sessions made here differ in personName alone.
common::Session user(const QString& name)
{
    common::Session s;
    s.personId = QStringLiteral("7");
    s.personName = name;
    return s;
}

// Clears the table first, so the given host is the only row however often this is called on one
// database.
void setHost(platform::Db& db, const QString& host, int port)
{
    db.exec(QStringLiteral("DELETE FROM Ftp"));
    // The local host speaks plain FTP only.
    db.exec(QStringLiteral("INSERT INTO Ftp(FtpHost, FtpUrl, FtpName, FtpPassword, FtpPort, FtpAllowPlain) "
                           "VALUES (?, '', ?, ?, ?, 1)"),
            {host, QStringLiteral("contract"), QStringLiteral("pass 1"), QString::number(port)});
}

// The number is fixed to kNumber; only the maker varies, because that is what the upload check
// compares.
void addContract(platform::Db& db, const QString& maker)
{
    db.exec(QStringLiteral("INSERT INTO 供销合同表(编号, 工地名称, 制单人, 结算标志) VALUES (?, '一号工地', ?, 0)"),
            {kNumber, maker});
}

// A file that cannot be opened reads as empty, so comparing the result with non-empty content also
// proves that the file exists.
QByteArray readFile(const QString& path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

// Makes the parent folder first, since QFile creates a file but no folders. The bytes are flushed
// when the local QFile is destroyed on return, so the caller can read them at once.
void writeFile(const QString& path, const QByteArray& bytes)
{
    QDir().mkpath(QFileInfo(path).absolutePath());
    QFile file(path);
    // QVERIFY returns from this helper only; the failure is recorded, but the calling test runs
    // on.
    QVERIFY(file.open(QIODevice::WriteOnly));
    file.write(bytes);
}

} // namespace

class PurchaseContractTextTest : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void newTextIsMadeThenOpened();
    void textGoesToTheHostAndComesBack();
    void fetchedCopyIsOfferedAgainAndTheStagesFollow();
    // Qt Test pairs this slot with the next by the _data suffix and runs the test once for each
    // row added here.
    void uploadIsRefusedBeforeAnyTransfer_data();
    void uploadIsRefusedBeforeAnyTransfer();
    void silentHostTimesOut();
};

void PurchaseContractTextTest::newTextIsMadeThenOpened()
{
    TestDb t;
    QTemporaryDir root;
    const common::Session session = user(kMaker);
    ScriptedPrompter prompter;
    PurchaseContractText text(t.db(), prompter, session, root.path());
    const QString path = root.path() + "/CGContract/" + kNumber + ".docx";

    // Only the tail of the location is given, because the temporary root differs from run to run.
    prompter.expectOpenUrl("CGContract/" + kNumber + ".docx");
    // The leading blank must not reach the file name: the text is looked for under the bare
    // number.
    QVERIFY(text.open(" " + kNumber));
    const QByteArray made = readFile(path);
    // A .docx is a zip archive, which starts with these four bytes. Entry names stand uncompressed
    // in the archive, so a plain byte search finds the document part.
    QVERIFY(made.startsWith("PK\x03\x04"));
    QVERIFY(made.contains("word/document.xml"));

    // The second time the user's own text is opened, not made again.
    writeFile(path, "written by the user");
    prompter.expectOpenUrl(kNumber + ".docx");
    QVERIFY(text.open(kNumber));
    // The planted bytes are no valid .docx, so a text made afresh could not match them.
    QCOMPARE(readFile(path), QByteArray("written by the user"));

    // A number of blanks only counts as no contract: the user is told and nothing is opened.
    prompter.expectInform(PurchaseContractText::kNoContract);
    QVERIFY(!text.open("  "));
    QVERIFY2(prompter.done(), qPrintable(prompter.pending()));
}

// Upload makes the host's folder; a download replaces the earlier copy and
// opens it; a text the host lacks gets its own message and opens nothing.
void PurchaseContractTextTest::textGoesToTheHostAndComesBack()
{
    TestDb t;
    LocalFtpServer server(false);
    // The blanks around the address are deliberate; the transfers below succeed only if they are
    // dropped before connecting.
    setHost(t.db(), QStringLiteral(" 127.0.0.1 "), server.port());
    addContract(t.db(), kMaker);
    QTemporaryDir root;
    const common::Session session = user(kMaker);
    ScriptedPrompter prompter;
    PurchaseContractText text(t.db(), prompter, session, root.path());
    writeFile(root.path() + "/CGContract/" + kNumber + ".docx", "the contract text");

    // Without the folder beforehand, the upload can succeed only by creating it.
    QVERIFY(!QFileInfo::exists(server.home() + "/CGContract"));
    QVERIFY(text.upload(kNumber, kMaker));
    QCOMPARE(readFile(server.home() + "/CGContract/" + kNumber + ".docx"), QByteArray("the contract text"));

    // Downloads have a folder of their own, so fetching never overwrites the text the user is
    // working on in CGContract.
    const QString copy = root.path() + "/CGContractDown/" + kNumber + ".docx";
    writeFile(copy, "an older copy");
    prompter.expectOpenUrl("CGContractDown/" + kNumber + ".docx");
    QVERIFY(text.download(kNumber));
    QCOMPARE(readFile(copy), QByteArray("the contract text"));

    prompter.expectInform(PurchaseContractText::kRemoteMissing);
    QVERIFY(!text.download(QStringLiteral("GXHT240305009")));
    // A failed download must not leave an empty or partial file, which would later pass for a
    // fetched copy.
    QVERIFY(!QFileInfo::exists(root.path() + "/CGContractDown/GXHT240305009.docx"));
    QVERIFY2(prompter.done(), qPrintable(prompter.pending()));
}

// 查看合同文本 offers a copy fetched earlier to be fetched again: kept, it
// opens as it is; fetched, the host's newer text replaces it. Each transfer
// tells its stages in order, and the last hides the strip.
void PurchaseContractTextTest::fetchedCopyIsOfferedAgainAndTheStagesFollow()
{
    TestDb t;
    LocalFtpServer server(false);
    setHost(t.db(), QStringLiteral("127.0.0.1"), server.port());
    addContract(t.db(), kMaker);
    QTemporaryDir root;
    const common::Session session = user(kMaker);
    ScriptedPrompter prompter;
    PurchaseContractText text(t.db(), prompter, session, root.path());
    std::vector<platform::FtpStage> stages;
    // One list collects the stages of both calls below, so it must still be empty after the first
    // to show that no transfer ran.
    text.setStatus([&](platform::FtpStage stage) { stages.push_back(stage); });
    // Planted straight in the server's folder rather than uploaded, so the recorded stages come
    // from the download alone.
    writeFile(server.home() + "/CGContract/" + kNumber + ".docx", "the newer text");
    const QString copy = root.path() + "/CGContractDown/" + kNumber + ".docx";
    writeFile(copy, "an older copy");

    prompter.expectAsk(admin::kFetchAgain, false);
    prompter.expectOpenUrl("CGContractDown/" + kNumber + ".docx");
    QVERIFY(text.openFetched(kNumber));
    QCOMPARE(readFile(copy), QByteArray("an older copy"));
    QVERIFY(stages.empty());

    prompter.expectAsk(admin::kFetchAgain, true);
    prompter.expectOpenUrl("CGContractDown/" + kNumber + ".docx");
    QVERIFY(text.openFetched(kNumber));
    QCOMPARE(readFile(copy), QByteArray("the newer text"));
    using platform::FtpStage;
    // The whole sequence is compared, so a missing, repeated or swapped stage fails the test.
    const std::vector<FtpStage> expected{FtpStage::LookingUp,        FtpStage::HostFound,     FtpStage::Connecting,
                                         FtpStage::Connected,        FtpStage::SendingRequest, FtpStage::RequestSent,
                                         FtpStage::ReceivingResponse, FtpStage::ResponseReceived, FtpStage::Disconnecting,
                                         FtpStage::Disconnected,     FtpStage::Completed};
    QVERIFY(stages == expected);
    QStringList captions;
    // Captions are built from the recorded stages in order; the third, Connecting, must give the
    // third caption, 正在连接。。。。
    for (FtpStage stage : stages)
        captions << admin::transferStageCaption(stage);
    QCOMPARE(captions, QStringList({"正在查找", "已找到IP地址", "正在连接。。。。", "连接成功", "正在发送请求。。。。",
                                    "发送请求成功", "正在接受 主机的响应", "已经接受主机的响应",
                                    "正在解除与主机的连接。。。", "已解除与主机的连接。", ""}));
    QVERIFY2(prompter.done(), qPrintable(prompter.pending()));
}

void PurchaseContractTextTest::uploadIsRefusedBeforeAnyTransfer_data()
{
    // Values in each row below are streamed in the order of these columns.
    QTest::addColumn<QString>("user");
    QTest::addColumn<QString>("storedMaker");   // empty: the contract is not saved yet
    QTest::addColumn<QString>("makerOnScreen");
    QTest::addColumn<bool>("localText");
    QTest::addColumn<bool>("host");
    QTest::addColumn<QString>("message");
    const QString other = QStringLiteral("王五");
    const QString superuser = common::Session::kSuperuserName;
    QTest::newRow("another user") << other << kMaker << kMaker << true << true
                                  << PurchaseContractText::kNotMaker;
    // The stored maker counts, not what the screen says.
    QTest::newRow("maker box typed over") << other << kMaker << other << true << true
                                          << PurchaseContractText::kNotMaker;
    QTest::newRow("no local text") << kMaker << kMaker << kMaker << false << true
                                   << PurchaseContractText::kNoLocalText;
    // The superuser is not the maker, yet the expected message is about the host, so the maker
    // check lets this name through.
    QTest::newRow("no host") << superuser << kMaker << kMaker << true << false << PurchaseContractText::kNoFtpHost;
    // With no stored row there is no stored maker to hold against the user, so the upload gets as
    // far as the host check.
    QTest::newRow("unsaved contract, no host") << kMaker << "" << kMaker << true << false
                                               << PurchaseContractText::kNoFtpHost;
}

void PurchaseContractTextTest::uploadIsRefusedBeforeAnyTransfer()
{
    QFETCH(QString, user);
    QFETCH(QString, storedMaker);
    QFETCH(QString, makerOnScreen);
    QFETCH(bool, localText);
    QFETCH(bool, host);
    QFETCH(QString, message);
    TestDb t;
    if (!storedMaker.isEmpty())
        addContract(t.db(), storedMaker);
    // Nothing is started on port 1, because the rows with a host are refused before a connection
    // is made.
    if (host)
        setHost(t.db(), QStringLiteral("127.0.0.1"), 1);
    QTemporaryDir root;
    if (localText)
        writeFile(root.path() + "/CGContract/" + kNumber + ".docx", "text");
    // The fetched variable user hides the helper of the same name, hence the leading ::.
    const common::Session session = ::user(user);
    ScriptedPrompter prompter;
    prompter.expectInform(message);
    QVERIFY(!PurchaseContractText(t.db(), prompter, session, root.path()).upload(kNumber, makerOnScreen));
    QVERIFY2(prompter.done(), qPrintable(prompter.pending()));
}

void PurchaseContractTextTest::silentHostTimesOut()
{
    // Takes the connection, never greets.
    QTcpServer silent;
    // Without a port argument listen() takes a free one, which setHost then stores. An FTP client
    // must wait for the server's greeting, so this connection stalls right after it is made.
    QVERIFY(silent.listen(QHostAddress::LocalHost));
    TestDb t;
    setHost(t.db(), QStringLiteral("127.0.0.1"), silent.serverPort());
    QTemporaryDir root;
    writeFile(root.path() + "/CGContract/" + kNumber + ".docx", "text");
    const common::Session session = user(kMaker);
    ScriptedPrompter prompter;
    prompter.expectInform("长时间没有响应");
    QElapsedTimer clock;
    clock.start();
    QVERIFY(!PurchaseContractText(t.db(), prompter, session, root.path()).upload(kNumber, kMaker));
    // Two minutes is only an upper bound that catches an endless wait; the time-out itself may be
    // shorter.
    QVERIFY(clock.elapsed() < 120000);
    QVERIFY2(prompter.done(), qPrintable(prompter.pending()));
}

// The class carries Q_OBJECT inside a .cpp, so its moc file has to be included after the class
// definition.
QUARROW_TEST(PurchaseContractTextTest)
#include "purchase_contract_text_test.moc"
