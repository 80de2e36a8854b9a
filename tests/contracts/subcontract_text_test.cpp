/*
 * Checks how ContractText makes, opens, uploads and downloads the text of a contract, with a
 * temporary folder as data root. Generated documents are examined through their XML: regular
 * expressions pick out the text behind a bookmark and the cells of the item table. Texts are kept
 * as Contract/<number>.docx below the root, and downloads go to ContractDown. Transfers run
 * against a local FTP server whose address is read from the Ftp table, so that row has to be
 * written before an upload.
 */
#include "common/session.h"
#include "contracts/contract_text.h"
#include "platform/docx.h"

#include "contract_fixtures.h"
#include "local_ftp_server.h"
#include "program_share.h"
#include "scripted_prompter.h"
#include "test_db.h"
#include "test_registry.h"

#include <QFile>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <QTest>

using contracts::ContractText;
using contracts::ContractTextFields;
using namespace contract_fixtures;

namespace {

const QString kNumber = QStringLiteral("FBHT240305001");

// A file that cannot be opened reads as empty, so comparing it with a real text fails instead of
// passing unnoticed.
QByteArray readFile(const QString& path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

// Creates the folder on the way and replaces an existing file. A failed open returns from this
// helper only, not from the test; the file is closed when the function ends.
void writeFile(const QString& path, const QByteArray& bytes)
{
    QDir().mkpath(QFileInfo(path).absolutePath());
    QFile file(path);
    QVERIFY(file.open(QIODevice::WriteOnly));
    file.write(bytes);
}

// The values are positional, in the order of the struct. The lines copy a grid of 19 rows in which
// items 1 to 3 are filled, row 4 has only its number, and item 5 stands below that gap.
ContractTextFields fields()
{
    ContractTextFields f{kNumber,        "本公司",   "杭州文一路", "310000",   "0571-1", "李法人", "总经理",
                         "宏达劳务",     "宁波",     "315000",     "0574-2",   "王法人", "经理",   "一号工地",
                         "滨江区江南大道", "2024-03-05", "2024-12-31", "5000",   "按月付款", "2024-03-01"};
    f.titles = {"序号", "合同分项(子项)名称", "工作量", "单价", "单位", "合同金额(元)", "备注"};
    for (int i = 1; i <= 19; ++i)
        f.lines << QStringList{QString::number(i), {}, {}, {}, {}, {}, {}};
    f.lines[0] = {"1", "瓦工", "10", "25", "平方米", "250", "外墙"};
    f.lines[1] = {"2", "木工", "4", "12.5", "米", "50", ""};
    f.lines[2] = {"3", "油漆工", "1", "1", "套", "1", ""};
    f.lines[4] = {"5", "架子工", "9", "9", "个", "81", "below the gap"};
    return f;
}

// The text of the run right after a bookmark's start.
QString bookmarkText(const QString& xml, const QString& name)
{
    // Matches only when the run follows the bookmark's start directly. A bookmark that is missing
    // or placed elsewhere gives an empty string.
    const QRegularExpression text(QStringLiteral("w:name=\"%1\"/><w:r><w:t xml:space=\"preserve\">([^<]*)</w:t>").arg(name));
    return text.match(xml).captured(1);
}

QList<QStringList> tableRows(const QString& xml)
{
    QList<QStringList> rows;
    static const QRegularExpression row(QStringLiteral("<w:tr>(.*?)</w:tr>"));
    // The run inside a cell is optional, so an empty cell still yields an empty string and the
    // cells after it keep their column.
    static const QRegularExpression cell(QStringLiteral("<w:tc><w:p>(?:<w:r><w:t xml:space=\"preserve\">([^<]*)</w:t></w:r>)?</w:p></w:tc>"));
    for (auto r = row.globalMatch(xml); r.hasNext();) {
        QStringList cells;
        const QString inner = r.next().captured(1);
        for (auto c = cell.globalMatch(inner); c.hasNext();)
            cells << c.next().captured(1);
        rows << cells;
    }
    return rows;
}

void setHost(platform::Db& db, int port)
{
    // Clears the table first, so the local server is the only host that can be found.
    db.exec(QStringLiteral("DELETE FROM Ftp"));
    // The local host speaks plain FTP only.
    db.exec(QStringLiteral("INSERT INTO Ftp(FtpHost, FtpUrl, FtpName, FtpPassword, FtpPort, FtpAllowPlain) VALUES "
                           "('127.0.0.1', '', 'contract', 'pass 1', ?, 1)"),
            {QString::number(port)});
}

} // namespace

class SubcontractTextTest : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void textCarriesTheFieldsAndItems();
    void failedGenerationKeepsThePreviousText();
    void mainContractStartsEmpty();
    void uploadIsRefusedBeforeAnyTransfer_data();
    void uploadIsRefusedBeforeAnyTransfer();
    void textGoesToTheHostAndComesBack();
};


void SubcontractTextTest::textCarriesTheFieldsAndItems()
{
    TestDb t;
    QTemporaryDir root;
    const common::Session session = user(kMaker);
    ScriptedPrompter prompter;
    ContractText text(t.db(), prompter, session, root.path(), checkoutFolder());
    QVERIFY(text.generate(fields()));
    const QString xml = platform::documentXml(root.path() + "/Contract/" + kNumber + ".docx");
    QCOMPARE(bookmarkText(xml, "Htbh"), kNumber);
    QCOMPARE(bookmarkText(xml, "Jf"), QStringLiteral("本公司"));
    QCOMPARE(bookmarkText(xml, "Zw2"), QStringLiteral("经理"));
    QCOMPARE(bookmarkText(xml, "Sgdz"), QStringLiteral("滨江区江南大道"));
    QCOMPARE(bookmarkText(xml, "Zbj"), QStringLiteral("5000"));
    QCOMPARE(bookmarkText(xml, "Qdrq"), QStringLiteral("2024-03-01"));
    // The bookmark FbMx is gone once the item table has been put in.
    QVERIFY(!xml.contains(QStringLiteral("w:name=\"FbMx\"")));
    // As many rows as the grid: titles, the items to the first gap, empty rows.
    const QList<QStringList> rows = tableRows(xml);
    // One row of titles and the 19 lines of the grid.
    QCOMPARE(rows.size(), 20);
    QCOMPARE(rows.at(0).value(1), QStringLiteral("合同分项(子项)名称"));
    QCOMPARE(rows.at(1), QStringList({"1", "瓦工", "10", "25", "平方米", "250", "外墙"}));
    QCOMPARE(rows.at(3).value(1), QStringLiteral("油漆工"));
    // Row 5 is where the item below the gap stood. All seven cells are empty, its number included.
    QCOMPARE(rows.at(5), QStringList(7, QString()));
    QVERIFY(!xml.contains(QStringLiteral("below the gap")));

    // The template is used from the data root; the repair removes that copy.
    const QString used = root.path() + "/Module/合同.docx";
    QVERIFY(QFileInfo::exists(used));
    QVERIFY(text.repairTemplate());
    QVERIFY(!QFileInfo::exists(used));
}

void SubcontractTextTest::failedGenerationKeepsThePreviousText()
{
    TestDb t;
    QTemporaryDir root;
    const common::Session session = user(kMaker);
    ScriptedPrompter prompter;
    ContractText text(t.db(), prompter, session, root.path(), checkoutFolder());
    const QString path = root.path() + "/Contract/" + kNumber + ".docx";
    // Stands for a text made earlier, which a failed generation must leave as it was.
    writeFile(path, "the previous text");
    // A template without the bookmarks.
    QDir().mkpath(root.path() + "/Module");
    // A template in the data root's Module folder is the one used, so this empty document makes
    // the generation fail.
    QVERIFY(platform::writeEmptyDocument(root.path() + "/Module/合同.docx"));
    QString error;
    QVERIFY(!text.generate(fields(), &error));
    // The error names the bookmark that was not found.
    QVERIFY2(error.contains(QStringLiteral("Htbh")), qPrintable(error));
    QCOMPARE(readFile(path), QByteArray("the previous text"));
    // The folder holds the old text and nothing else, so the failed attempt left no partial file
    // behind.
    QCOMPARE(QDir(root.path() + "/Contract").entryList(QDir::Files), QStringList({kNumber + ".docx"}));

    // Repaired, the installed template makes it.
    QVERIFY(text.repairTemplate());
    QVERIFY(text.generate(fields()));
    // A .docx is a zip archive, and those begin with PK; the plain text written above is thus
    // replaced.
    QVERIFY(readFile(path).startsWith("PK"));
}

void SubcontractTextTest::mainContractStartsEmpty()
{
    TestDb t;
    QTemporaryDir root;
    const common::Session session = user(kMaker);
    ScriptedPrompter prompter;
    ContractText text(t.db(), prompter, session, root.path(), checkoutFolder());
    const QString path = root.path() + "/Contract/" + kNumber + ".docx";
    QVERIFY(text.makeEmpty(kNumber));
    // The body starts with one empty paragraph.
    QVERIFY(platform::documentXml(path).contains(QStringLiteral("<w:body><w:p/>")));
    writeFile(path, "filled by the user");
    // The second call succeeds but leaves the file alone, so making the text again cannot wipe out
    // what the user wrote.
    QVERIFY(text.makeEmpty(kNumber));
    QCOMPARE(readFile(path), QByteArray("filled by the user"));
    prompter.expectOpenUrl("Contract/" + kNumber + ".docx");
    QVERIFY(text.open(kNumber));
    // A number that would lead out of the Contract folder is refused.
    QVERIFY(!text.makeEmpty(QStringLiteral("../x")));
    QVERIFY2(prompter.done(), qPrintable(prompter.pending()));
}

void SubcontractTextTest::uploadIsRefusedBeforeAnyTransfer_data()
{
    QTest::addColumn<QString>("user");
    QTest::addColumn<QString>("number");
    QTest::addColumn<bool>("localText");
    QTest::addColumn<QString>("message");
    const QString superuser = common::Session::kSuperuserName;
    // The rows follow the order of the checks: maker, contract number, local text, host. Each one
    // satisfies the checks before its own; the superuser passes the first without being the maker.
    QTest::newRow("another user") << QStringLiteral("王五") << kNumber << true << ContractText::kNotMaker;
    QTest::newRow("superuser, no contract") << superuser << QString() << false << ContractText::kNoContract;
    QTest::newRow("no local text") << kMaker << kNumber << false << ContractText::kNoLocalText;
    QTest::newRow("superuser, no host") << superuser << kNumber << true << ContractText::kNoFtpHost;
}

void SubcontractTextTest::uploadIsRefusedBeforeAnyTransfer()
{
    QFETCH(QString, user);
    QFETCH(QString, number);
    QFETCH(bool, localText);
    QFETCH(QString, message);
    TestDb t;
    t->exec(QStringLiteral("INSERT INTO 合同表(编号, 工程名称, 制单人, 结算标志) VALUES (?, '一号工地', ?, -1)"), QVariantList{kNumber, kMaker});
    QTemporaryDir root;
    if (localText)
        writeFile(root.path() + "/Contract/" + kNumber + ".docx", "text");
    // Written with its namespace because the fetched string user hides the function of that name
    // here.
    const common::Session session = contract_fixtures::user(user);
    ScriptedPrompter prompter;
    prompter.expectInform(message);
    // The Ftp table is not filled in this test, so the last row gets past the maker, number and
    // text checks and stops at the missing host.
    QVERIFY(!ContractText(t.db(), prompter, session, root.path(), checkoutFolder()).upload(number, kMaker));
    QVERIFY2(prompter.done(), qPrintable(prompter.pending()));
}

void SubcontractTextTest::textGoesToTheHostAndComesBack()
{
    TestDb t;
    LocalFtpServer server(false);
    // The port is known only once the server exists, so the host row is written after it.
    setHost(t.db(), server.port());
    QTemporaryDir root;
    const common::Session session = user(kMaker);
    ScriptedPrompter prompter;
    ContractText text(t.db(), prompter, session, root.path(), checkoutFolder());
    writeFile(root.path() + "/Contract/" + kNumber + ".docx", "the contract text");
    QVERIFY(text.upload(kNumber, kMaker));
    QCOMPARE(readFile(server.home() + "/Contract/" + kNumber + ".docx"), QByteArray("the contract text"));

    // The copy lands in ContractDown, so a download does not overwrite the user's own text in
    // Contract.
    prompter.expectOpenUrl("ContractDown/" + kNumber + ".docx");
    QVERIFY(text.download(kNumber));
    QCOMPARE(readFile(root.path() + "/ContractDown/" + kNumber + ".docx"), QByteArray("the contract text"));

    prompter.expectInform(ContractText::kRemoteMissing);
    // No text was uploaded under this number, so the user is told that the host has none and
    // nothing is opened.
    QVERIFY(!text.download(QStringLiteral("FBHT240305009")));
    QVERIFY2(prompter.done(), qPrintable(prompter.pending()));
}

QUARROW_TEST(SubcontractTextTest)
#include "subcontract_text_test.moc"
