#include "platform/xlsx.h"

#include "common/import_store.h"
#include "platform/docx.h"

#include "crafted_workbook.h"
#include "file_mode.h"
#include "program_share.h"
#include "test_registry.h"
#include "thread_cpu_time.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QRegularExpression>
#include <QScopeGuard>
#include <QTemporaryDir>
#include <QTest>

#include <algorithm>
#include <cmath>
#include <functional>
#include <sys/stat.h>
#include <zip.h>

using platform::xlsx::dateFromSerial;
using platform::xlsx::ReadFailure;
using platform::xlsx::readSheet;
using platform::xlsx::readWorkbook;
using platform::xlsx::Sheet;
using platform::xlsx::writeStreamedWorkbook;
using platform::xlsx::writeWorkbook;

using Rows = std::vector<QVariantList>;
Q_DECLARE_METATYPE(Rows)

namespace {

using Parts = QList<QPair<QString, QByteArray>>;

// A package put together part by part, for shapes our writer never makes;
// the parts named in `stored` kept as they are, not compressed.
void writeZip(const QString& path, const Parts& parts, const QStringList& stored = {})
{
    int code = 0;
    zip_t* archive = zip_open(QFile::encodeName(path).constData(), ZIP_CREATE | ZIP_TRUNCATE, &code);
    QVERIFY(archive);
    for (const auto& [name, bytes] : parts) {
        zip_source_t* source = zip_source_buffer(archive, bytes.constData(), static_cast<zip_uint64_t>(bytes.size()), 0);
        QVERIFY(source);
        const zip_int64_t index = zip_file_add(archive, name.toUtf8().constData(), source, ZIP_FL_ENC_UTF_8);
        QVERIFY(index >= 0);
        if (stored.contains(name))
            QCOMPARE(zip_set_file_compression(archive, zip_uint64_t(index), ZIP_CM_STORE, 0), 0);
    }
    QCOMPARE(zip_close(archive), 0);
}

// Gives the part a checksum its bytes do not have, in its local header and
// in the archive's directory alike, as a damaged or forged file would.
void lieAboutChecksum(const QString& path, const QByteArray& part)
{
    QFile file(path);
    QVERIFY(file.open(QIODevice::ReadWrite));
    QByteArray bytes = file.readAll();
    const auto flip = [&](qsizetype at) {
        for (qsizetype i = at; i < at + 4; ++i)
            bytes[i] = char(~bytes[i]);
    };
    const auto u16 = [&](qsizetype at) { return int(quint8(bytes[at])) | int(quint8(bytes[at + 1])) << 8; };
    int flipped = 0;
    for (qsizetype at = bytes.indexOf("PK\x03\x04"); at >= 0; at = bytes.indexOf("PK\x03\x04", at + 4)) {
        if (bytes.mid(at + 30, u16(at + 26)) == part) {
            flip(at + 14);
            ++flipped;
        }
    }
    for (qsizetype at = bytes.indexOf("PK\x01\x02"); at >= 0; at = bytes.indexOf("PK\x01\x02", at + 4)) {
        if (bytes.mid(at + 46, u16(at + 28)) == part) {
            flip(at + 16);
            ++flipped;
        }
    }
    QCOMPARE(flipped, 2);
    QVERIFY(file.seek(0));
    QCOMPARE(file.write(bytes), bytes.size());
}

// The program's own words about the file at `path`: no phrase of a
// library's English ("Not a zip archive", "CRC error").
bool inTheProgramsWords(QString message, const QString& path)
{
    static const QRegularExpression english(QStringLiteral("[A-Za-z]{2,} +[A-Za-z]{2,}"));
    message.remove(path);
    return !message.isEmpty() && !english.match(message).hasMatch();
}

const QByteArray kMain = "xmlns=\"http://schemas.openxmlformats.org/spreadsheetml/2006/main\"";
const QByteArray kRel = "xmlns:r=\"http://schemas.openxmlformats.org/officeDocument/2006/relationships\"";

QByteArray workbookXml(const QByteArray& sheets, const QByteArray& properties = {})
{
    return "<?xml version=\"1.0\" encoding=\"UTF-8\"?><workbook " + kMain + " " + kRel + ">" + properties
         + "<sheets>" + sheets + "</sheets></workbook>";
}

QByteArray relationshipsXml(const QByteArray& relationships)
{
    return "<?xml version=\"1.0\" encoding=\"UTF-8\"?>"
           "<Relationships xmlns=\"http://schemas.openxmlformats.org/package/2006/relationships\">"
         + relationships + "</Relationships>";
}

QByteArray relationship(const QByteArray& id, const QByteArray& kind, const QByteArray& target)
{
    return "<Relationship Id=\"" + id + "\" Type=\"http://schemas.openxmlformats.org/officeDocument/2006/relationships/"
         + kind + "\" Target=\"" + target + "\"/>";
}

QByteArray sheetXml(const QByteArray& rows)
{
    return "<?xml version=\"1.0\" encoding=\"UTF-8\"?><worksheet " + kMain + "><sheetData>" + rows
         + "</sheetData></worksheet>";
}

// A one-sheet package "数据" around the given sheet data and shared strings.
Parts onePackage(const QByteArray& rows, const QByteArray& sharedStrings = {}, const QByteArray& properties = {})
{
    QByteArray workbookRels = relationship("rId1", "worksheet", "worksheets/sheet1.xml");
    Parts parts{
        {"_rels/.rels", relationshipsXml(relationship("rId1", "officeDocument", "xl/workbook.xml"))},
        {"xl/workbook.xml", workbookXml("<sheet name=\"数据\" sheetId=\"1\" r:id=\"rId1\"/>", properties)},
        {"xl/worksheets/sheet1.xml", sheetXml(rows)},
    };
    if (!sharedStrings.isEmpty()) {
        workbookRels += relationship("rId9", "sharedStrings", "sharedStrings.xml");
        parts.append({"xl/sharedStrings.xml", "<sst " + kMain + ">" + sharedStrings + "</sst>"});
    }
    parts.append({"xl/_rels/workbook.xml.rels", relationshipsXml(workbookRels)});
    return parts;
}

// Rows that each hold one cell in Excel's last column: a few bytes apiece,
// each padded to 16384 cells.
QByteArray farCellRows(int count)
{
    QByteArray rows;
    for (int r = 1; r <= count; ++r)
        rows += "<row r=\"" + QByteArray::number(r) + "\"><c r=\"XFD" + QByteArray::number(r) + "\"><v>1</v></c></row>";
    return rows;
}

// A package of `sheets` entries "表1", "表2", ... that all name one part.
Parts aliasedSheets(int sheets, const QByteArray& rows)
{
    Parts parts = onePackage(rows);
    QByteArray entries;
    for (int i = 1; i <= sheets; ++i)
        entries += "<sheet name=\"表" + QByteArray::number(i) + "\" sheetId=\"" + QByteArray::number(i) + "\" r:id=\"rId1\"/>";
    for (auto& [name, bytes] : parts) {
        if (name == "xl/workbook.xml")
            bytes = workbookXml(entries);
    }
    return parts;
}

// Distinct short names: "aa", "ab", ... (676 of them).
QByteArray twoLetters(int i)
{
    return QByteArray().append(char('a' + i / 26 % 26)).append(char('a' + i % 26));
}

// Distinct namespace prefixes: "a" to "z", "A" to "Z", then "za", "zb", ...
QByteArray prefixName(int i)
{
    if (i < 26)
        return QByteArray(1, char('a' + i));
    if (i < 52)
        return QByteArray(1, char('A' + i - 26));
    return "z" + QByteArray(1, char('a' + i - 52));
}

// How far the resident memory rose above its level at the start while
// `work` ran, in MB; -1 where the peak cannot be reset.
qint64 peakGrowthMb(const std::function<void()>& work)
{
    const auto status = [](const char* field) {
        QFile file("/proc/self/status");
        if (!file.open(QIODevice::ReadOnly))
            return qint64(-1);
        for (const QByteArray& line : file.readAll().split('\n')) {
            if (line.startsWith(field))
                return line.mid(qstrlen(field)).trimmed().split(' ').first().toLongLong() / 1024;
        }
        return qint64(-1);
    };
    QFile reset("/proc/self/clear_refs");
    if (!reset.open(QIODevice::WriteOnly) || reset.write("5") != 1)
        return -1;
    reset.close();
    const qint64 start = status("VmRSS:");
    work();
    return status("VmHWM:") - start;
}

// One part of a written package, as its bytes.
QByteArray partOf(const QString& path, const char* name)
{
    int code = 0;
    zip_t* archive = zip_open(QFile::encodeName(path).constData(), ZIP_RDONLY, &code);
    if (!archive)
        return {};
    QByteArray bytes;
    zip_stat_t stat;
    if (zip_stat(archive, name, 0, &stat) == 0) {
        if (zip_file_t* file = zip_fopen(archive, name, 0)) {
            bytes.resize(qsizetype(stat.size));
            zip_fread(file, bytes.data(), stat.size);
            zip_fclose(file);
        }
    }
    zip_close(archive);
    return bytes;
}

} // namespace

class XlsxTest : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void init();
    void writtenCellsReadBack();
    void centredSheetFitsItsColumns();
    void streamedSheetReadsBackAsWritten();
    void failedStreamKeepsTheOldFile_data();
    void failedStreamKeepsTheOldFile();
    void keepsSheetsByNameAndOrder();
    void readsSparseSharedAndInlineCells();
    void refusesWhatIsNotAWorkbook_data();
    void refusesWhatIsNotAWorkbook();
    void hostileFilesAreRefusedInTheProgramsWords_data();
    void hostileFilesAreRefusedInTheProgramsWords();
    void failedWriteKeepsTheOldFile();
    void exportsFollowTheUmask_data();
    void exportsFollowTheUmask();
    void craftedWorkbooksAreRefusedWithinBounds_data();
    void craftedWorkbooksAreRefusedWithinBounds();
    void oversizedTemplateIsRefusedWithinBounds();
    void templateWhoseTextIsLastIsFilledAgainAndAgain();
    void readTellsItsProgressAndStopsWhenTold();
    void markupIsJudgedAsTheParserReadsIt_data();
    void markupIsJudgedAsTheParserReadsIt();
    void importReadsOnlyItsSheet();
    void dateSerials_data();
    void dateSerials();

private:
    QString file(const QString& name) const { return dir_->filePath(name); }
    std::unique_ptr<QTemporaryDir> dir_;
};

void XlsxTest::init()
{
    dir_ = std::make_unique<QTemporaryDir>();
    QVERIFY(dir_->isValid());
}

void XlsxTest::writtenCellsReadBack()
{
    const std::vector<QVariantList> rows{
        {"编号", "名称", "数量", "日期"},
        {"DR160201001", "水泥 42.5# “特级”", 12.5, QDate(2016, 2, 1)},
        {QVariant(), "", 0, -1234.5678, true},
        {},
        {"=SUM(A1:A2)", "001", QVariant(7), QDateTime(QDate(2016, 2, 1), QTime(8, 30)), " 前后空格 ", "a\tb\nc", "_x0041_\x01"},
    };
    const QString path = file("round.xlsx");
    QString error;
    QVERIFY2(writeWorkbook(path, "结果", rows, &error), qPrintable(error));

    const std::optional<Sheet> sheet = readSheet(path, "结果", &error);
    QVERIFY2(sheet, qPrintable(error));
    QCOMPARE(sheet->rows.size(), size_t(5));
    QCOMPARE(sheet->rows[0], rows[0]);
    const QVariantList& line = sheet->rows[1];
    QCOMPARE(line.at(0).toString(), "DR160201001");
    QCOMPARE(line.at(1).toString(), "水泥 42.5# “特级”");
    QCOMPARE(line.at(2).typeId(), QMetaType::Double);
    QCOMPARE(line.at(2).toDouble(), 12.5);
    // A date is a number with a date style; the importer turns it back.
    QCOMPARE(line.at(3).typeId(), QMetaType::Double);
    QCOMPARE(dateFromSerial(line.at(3).toDouble(), sheet->date1904), QDate(2016, 2, 1));

    // Empty cells hold their places; trailing ones do not make the row longer.
    const QVariantList& sparse = sheet->rows[2];
    QCOMPARE(sparse.size(), 5);
    QVERIFY(!sparse.at(0).isValid());
    QVERIFY(!sparse.at(1).isValid());
    QCOMPARE(sparse.at(2).toDouble(), 0.0);
    QCOMPARE(sparse.at(3).toDouble(), -1234.5678);
    QCOMPARE(sparse.at(4), QVariant(true));
    QVERIFY(sheet->rows[3].isEmpty());

    // Texts stay texts: no formula, leading zeros kept, blanks and control
    // characters untouched.
    const QVariantList& texts = sheet->rows[4];
    QCOMPARE(texts.at(0).toString(), "=SUM(A1:A2)");
    QCOMPARE(texts.at(1).toString(), "001");
    QCOMPARE(texts.at(2).toDouble(), 7.0);
    // A date with its time is a serial too, the time its fraction.
    QCOMPARE(texts.at(3).typeId(), QMetaType::Double);
    QCOMPARE(dateFromSerial(texts.at(3).toDouble(), sheet->date1904), QDate(2016, 2, 1));
    QCOMPARE(qRound((texts.at(3).toDouble() - std::floor(texts.at(3).toDouble())) * 24 * 60), 8 * 60 + 30);
    QCOMPARE(texts.at(4).toString(), " 前后空格 ");
    QCOMPARE(texts.at(5).toString(), "a\tb\nc");
    QCOMPARE(texts.at(6).toString(), "_x0041_\x01");
}

void XlsxTest::keepsSheetsByNameAndOrder()
{
    const std::vector<Sheet> written{
        {"员工", {{"姓名", "工种"}, {"张三", "木工"}}},
        {"考勤", {{"日期"}, {QDate(2016, 2, 29)}}},
        {"空表", {}},
    };
    const QString path = file("sheets.xlsx");
    QString error;
    QVERIFY2(writeWorkbook(path, written, &error), qPrintable(error));

    const auto sheets = readWorkbook(path, &error);
    QVERIFY2(sheets, qPrintable(error));
    QCOMPARE(sheets->size(), size_t(3));
    QCOMPARE(sheets->at(0).name, "员工");
    QCOMPARE(sheets->at(0).rows, written[0].rows);
    QCOMPARE(sheets->at(1).name, "考勤");
    QCOMPARE(dateFromSerial(sheets->at(1).rows.at(1).at(0).toDouble()), QDate(2016, 2, 29));
    QCOMPARE(sheets->at(2).name, "空表");
    QVERIFY(sheets->at(2).rows.empty());

    QVERIFY(readSheet(path, "考勤"));
    QVERIFY(!readSheet(path, "工资", &error));
    QVERIFY2(error.contains("工资"), qPrintable(error));

    // Excel refuses these sheet names; so do we, before touching the file.
    QVERIFY(!writeWorkbook(file("bad.xlsx"), "a/b", {}, &error));
    QVERIFY(!writeWorkbook(file("bad.xlsx"), std::vector<Sheet>{{"表", {}}, {"表", {}}}, &error));
    QVERIFY(!QFile::exists(file("bad.xlsx")));
}

void XlsxTest::readsSparseSharedAndInlineCells()
{
    const QByteArray shared =
        "<si><t>品名</t></si>"
        "<si><r><t>水泥</t></r><r><rPr><b/></rPr><t xml:space=\"preserve\"> 42.5</t></r>"
        "<rPh sb=\"0\" eb=\"1\"><t>shuini</t></rPh></si>"
        "<si><t>A_x000D_B</t></si>";
    const QByteArray rows =
        "<row r=\"2\"><c r=\"A2\" t=\"s\"><v>0</v></c><c r=\"C2\" t=\"s\"><v>1</v></c></row>"
        // Rows and cells without a position follow the one before.
        "<row><c t=\"inlineStr\"><is><t>内联</t></is></c><c><v>1.5E3</v></c><c s=\"1\"/><c t=\"b\"><v>0</v></c></row>"
        "<row r=\"5\"><c r=\"B5\" t=\"str\"><f>A2&amp;C2</f><v>品名水泥</v></c><c r=\"D5\" t=\"e\"><v>#DIV/0!</v></c>"
        "<c r=\"E5\" t=\"s\"><v>2</v></c><c r=\"F5\" t=\"d\"><v>2016-02-01</v></c></row>";
    const QString path = file("sparse.xlsx");
    writeZip(path, onePackage(rows, shared, "<workbookPr date1904=\"1\"/>"));

    QString error;
    const std::optional<Sheet> sheet = readSheet(path, "数据", &error);
    QVERIFY2(sheet, qPrintable(error));
    QVERIFY(sheet->date1904);
    QCOMPARE(sheet->rows.size(), size_t(5));
    QVERIFY(sheet->rows[0].isEmpty());
    QCOMPARE(sheet->rows[1], (QVariantList{"品名", QVariant(), "水泥 42.5"}));
    QCOMPARE(sheet->rows[2], (QVariantList{"内联", 1500.0, QVariant(), false}));
    QVERIFY(sheet->rows[3].isEmpty());
    QCOMPARE(sheet->rows[4], (QVariantList{QVariant(), "品名水泥", QVariant(), "#DIV/0!", "A\rB", QDate(2016, 2, 1)}));
}

void XlsxTest::refusesWhatIsNotAWorkbook_data()
{
    QTest::addColumn<QString>("shape");
    QTest::addColumn<QString>("expected");

    QTest::newRow("missing file") << "missing" << "不存在";
    QTest::newRow("plain text") << "text" << "不是Excel工作簿";
    QTest::newRow("old .xls or encrypted") << "ole" << ".xls";
    QTest::newRow("zip without a workbook") << "no workbook" << "xl/workbook.xml";
    QTest::newRow("sheet part missing") << "no sheet" << "工作表“数据”无法读取";
    QTest::newRow("sheet without relationship") << "no relationship" << "找不到工作表“其它”";
    QTest::newRow("bad cell position") << "bad reference" << "“1A”";
    QTest::newRow("shared string out of range") << "bad shared index" << "单元格B1";
    QTest::newRow("bad number") << "bad number" << "“12,5”";
    QTest::newRow("broken sheet xml") << "broken xml" << "工作表“数据”的内容有误";
}

void XlsxTest::refusesWhatIsNotAWorkbook()
{
    QFETCH(QString, shape);
    QFETCH(QString, expected);
    const QString path = file("bad.xlsx");
    if (shape == "text" || shape == "ole") {
        QFile out(path);
        QVERIFY(out.open(QIODevice::WriteOnly));
        out.write(shape == "ole" ? QByteArray("\xD0\xCF\x11\xE0\xA1\xB1\x1A\xE1 rest", 13) : QByteArray("编号,名称\n1,水泥\n"));
    } else if (shape == "no workbook") {
        writeZip(path, {{"readme.txt", "hello"}});
    } else if (shape != "missing") {
        Parts parts = onePackage("<row r=\"1\"><c r=\"A1\"><v>1</v></c></row>", "<si><t>x</t></si>");
        for (auto& [name, bytes] : parts) {
            if (shape == "no sheet" && name == "xl/worksheets/sheet1.xml")
                name = "xl/worksheets/other.xml";
            if (shape == "no relationship" && name == "xl/workbook.xml")
                bytes = workbookXml("<sheet name=\"数据\" sheetId=\"1\" r:id=\"rId1\"/>"
                                    "<sheet name=\"其它\" sheetId=\"2\" r:id=\"rId7\"/>");
            if (name != "xl/worksheets/sheet1.xml")
                continue;
            if (shape == "bad reference")
                bytes = sheetXml("<row r=\"1\"><c r=\"1A\"><v>1</v></c></row>");
            else if (shape == "bad shared index")
                bytes = sheetXml("<row r=\"1\"><c r=\"B1\" t=\"s\"><v>5</v></c></row>");
            else if (shape == "bad number")
                bytes = sheetXml("<row r=\"1\"><c r=\"A1\"><v>12,5</v></c></row>");
            else if (shape == "broken xml")
                bytes = sheetXml("<row r=\"1\"><c r=\"A1\"><v>1</c></row>");
        }
        writeZip(path, parts);
    }

    QString error;
    QVERIFY(!readWorkbook(path, &error));
    QVERIFY2(error.contains(expected), qPrintable(error));
}

void XlsxTest::hostileFilesAreRefusedInTheProgramsWords_data()
{
    QTest::addColumn<QString>("shape");
    QTest::addColumn<QString>("expected");
    QTest::newRow("not a zip archive") << "not zip" << "不是zip压缩文件";
    QTest::newRow("zip cut short") << "cut short" << "不是zip压缩文件";
    QTest::newRow("stored part whose checksum lies") << "stored crc" << "校验";
    QTest::newRow("compressed part whose checksum lies") << "deflated crc" << "校验";
    // Read first, to find the workbook: not passed over as if missing.
    QTest::newRow("package relationships whose checksum lies") << "rels crc" << "校验";
    QTest::newRow("invalid character reference") << "character reference" << "XML";
    QTest::newRow("tag left open") << "tag open" << "XML";
    QTest::newRow("template whose checksum lies") << "docx crc" << "校验";
    // Copied as it is into the filled document, which Word then calls damaged.
    QTest::newRow("template whose part beside the text lies about its checksum") << "docx part crc" << "校验";
    // Which of the two a reader takes is its own: the second lies.
    QTest::newRow("template holding its text twice") << "docx twice" << "两次";
    // Excel would show one of the two sheets and the import read the other.
    QTest::newRow("workbook holding a sheet twice") << "sheet twice" << "xl/worksheets/sheet1.xml 在文件中出现了两次";
}

// A file damaged or made to mislead is refused, and why is told in the
// program's words, naming the file and the part; the library's own English
// goes to the log.
void XlsxTest::hostileFilesAreRefusedInTheProgramsWords()
{
    QFETCH(QString, shape);
    QFETCH(QString, expected);
    const bool docx = shape.startsWith("docx");
    const QString path = file(docx ? "模板.docx" : "bad.xlsx");
    const QString sheetPart = "xl/worksheets/sheet1.xml";
    Parts parts = onePackage("<row r=\"1\"><c r=\"A1\" t=\"inlineStr\"><is><t>水泥</t></is></c></row>");
    if (shape == "not zip") {
        QFile out(path);
        QVERIFY(out.open(QIODevice::WriteOnly));
        out.write("PK\x05\x06 not really");
    } else if (shape == "cut short") {
        writeZip(path, parts);
        QVERIFY(QFile::resize(path, QFileInfo(path).size() - 30));
    } else if (shape == "stored crc" || shape == "deflated crc") {
        writeZip(path, parts, shape == "stored crc" ? QStringList{sheetPart} : QStringList{});
        lieAboutChecksum(path, sheetPart.toUtf8());
    } else if (shape == "sheet twice") {
        const QByteArray twin = "xl/worksheets/sheetX.xml";
        parts.append({QString::fromUtf8(twin), sheetXml("<row r=\"1\"><c r=\"A1\"><v>9</v></c></row>")});
        writeZip(path, parts);
        QFile zipped(path);
        QVERIFY(zipped.open(QIODevice::ReadWrite));
        const QByteArray renamed = zipped.readAll().replace(twin, sheetPart.toUtf8());
        QVERIFY(zipped.seek(0) && zipped.write(renamed) == renamed.size());
    } else if (shape == "rels crc") {
        writeZip(path, parts, {"_rels/.rels"});
        lieAboutChecksum(path, "_rels/.rels");
    } else if (docx) {
        const QByteArray body = "<?xml version=\"1.0\" encoding=\"UTF-8\"?><w:document "
                                "xmlns:w=\"http://schemas.openxmlformats.org/wordprocessingml/2006/main\"><w:body>"
                                "<w:p><w:r><w:t>工程</w:t></w:r></w:p></w:body></w:document>";
        const QByteArray lying = shape == "docx crc"    ? "word/document.xml"
                                 : shape == "docx twice" ? "word/documenX.xml"
                                                         : "word/styles.xml";
        Parts package{{"word/document.xml", body}, {"word/styles.xml", "<w:styles/>"}};
        if (shape == "docx twice")
            package.append({QString::fromUtf8(lying), QByteArray(body).replace("工程", "假的")});
        writeZip(path, package, {QString::fromUtf8(lying)});
        lieAboutChecksum(path, lying);
        if (shape == "docx twice") {
            QFile file(path);
            QVERIFY(file.open(QIODevice::ReadWrite));
            const QByteArray renamed = file.readAll().replace(lying, "word/document.xml");
            QVERIFY(file.seek(0) && file.write(renamed) == renamed.size());
        }
    } else {
        for (auto& [name, bytes] : parts)
            if (name == sheetPart)
                bytes = sheetXml(shape == "character reference" ? "<row r=\"1\"><c r=\"A1\"><v>&#0;</v></c></row>"
                                                                : "<row r=\"1\"><c r=\"A1\"><v>1</v></c>");
        writeZip(path, parts);
    }

    QString error;
    if (docx) {
        QCOMPARE(platform::documentXml(path).isEmpty(), shape == "docx crc" || shape == "docx twice");
        QVERIFY(!platform::fillTemplate(path, file("日志.docx"), {}, {}, {}, &error));
        QVERIFY(!QFile::exists(file("日志.docx")));
    } else {
        QVERIFY(!readWorkbook(path, &error));
    }
    QVERIFY2(error.contains(path) && error.contains(expected), qPrintable(error));
    QVERIFY2(inTheProgramsWords(error, path), qPrintable(error));
}

void XlsxTest::failedWriteKeepsTheOldFile()
{
    const QString path = file("kept.xlsx");
    QVERIFY(writeWorkbook(path, "结果", {{"旧内容"}}));

    QString error;
    QVERIFY(!writeWorkbook(path, "结果", {{"新内容", QString(40000, u'长')}}, &error));
    QVERIFY2(error.contains("B1"), qPrintable(error));
    const auto sheet = readSheet(path, "结果");
    QVERIFY(sheet);
    QCOMPARE(sheet->rows.at(0).at(0).toString(), "旧内容");
    // Nothing of the failed attempt is left beside it.
    QCOMPARE(QDir(dir_->path()).entryList(QDir::Files | QDir::Hidden), QStringList{"kept.xlsx"});

    QVERIFY(!writeWorkbook(file("no/such/folder/x.xlsx"), "结果", {{"a"}}, &error));
    QVERIFY2(error.contains("不存在"), qPrintable(error));
}

void XlsxTest::exportsFollowTheUmask_data()
{
    QTest::addColumn<int>("mask");
    QTest::addColumn<int>("mode");

    QTest::newRow("owner only") << 077 << 0600;
    QTest::newRow("the usual") << 022 << 0644;
    QTest::newRow("shared with the group") << 002 << 0664;
}

// A workbook or Word file handed to the user is made as his other files
// are: whoever his umask keeps out cannot read it, the template's own mode
// (read-only where it is installed) notwithstanding.
void XlsxTest::exportsFollowTheUmask()
{
    QFETCH(int, mask);
    QFETCH(int, mode);
    const QString installed = file("模板.docx");
    QVERIFY(QFile::copy(checkoutFile(QStringLiteral("Module/施工日志.docx")), installed));
    QVERIFY(QFile::setPermissions(installed, QFile::ReadOwner | QFile::ReadGroup | QFile::ReadOther));
    const QString workbook = file("导出.xlsx");
    QVERIFY(writeWorkbook(workbook, "结果", {{"旧"}}));

    const mode_t before = ::umask(mode_t(mask));
    const auto restore = qScopeGuard([&] { ::umask(before); });
    QString error;
    QVERIFY2(writeWorkbook(workbook, "结果", {{"新"}}, &error), qPrintable(error));
    QVERIFY2(platform::writeEmptyDocument(file("空.docx"), &error), qPrintable(error));
    QVERIFY2(platform::fillTemplate(installed, file("日志.docx"), {}, {}, {}, &error), qPrintable(error));
    for (const QString& name : {"导出.xlsx", "空.docx", "日志.docx"})
        QCOMPARE(QString::number(modeOf(file(name)), 8), QString::number(mode, 8));
}

void XlsxTest::craftedWorkbooksAreRefusedWithinBounds_data()
{
    QTest::addColumn<QString>("shape");
    QTest::addColumn<QString>("sheet");  // empty: the whole workbook is read
    // What the refusal may cost the reader's thread: up to the bound of cells
    // for a file that holds them, a moment for one refused before the parser
    // sees its markup (where today's parser takes half a minute or more).
    // Processor time, not the wall's: a machine that runs three tests a core
    // stretches the one threefold, not the other.
    QTest::addColumn<int>("secondsAllowed");

    // 2,000 rows of one far cell each: 32 million cells once padded.
    QTest::newRow("rows padded to the last column") << "padded" << "数据" << 60;
    QTest::newRow("the same, all sheets") << "padded" << "" << 60;
    // Two thousand entries for one sheet of one padded row, each read anew.
    QTest::newRow("one sheet under many names") << "aliased" << "" << 60;
    QTest::newRow("more shared strings than cells") << "strings" << "数据" << 60;
    // 80 MB of blanks that compress to a few kilobytes.
    QTest::newRow("part that inflates past the bound") << "inflating" << "数据" << 60;
    // A cell that names, 100,000 times, an entity of 4,000 characters that
    // the part declares itself: 400 million characters from 300 KB of XML.
    QTest::newRow("entity declared in the part") << "entity" << "数据" << 2;
    // 20 million elements opened and never closed: 60 MB of XML, each level
    // a frame on the parser's stack.
    QTest::newRow("elements nested without end") << "nested" << "数据" << 2;
    // One cell with 100,000 attributes, each checked against all before it.
    QTest::newRow("cell with many attributes") << "attributes" << "数据" << 2;
    // 62 levels that each declare 256 prefixes, then 15 million empty
    // elements: the parser would look each up among 15,872 declarations.
    QTest::newRow("namespaces declared level on level") << "namespaces" << "数据" << 1;
    // One shared string of 30 MiB of blanks, every cell of 127,581 rows of
    // twelve pointing at it: no cell can hold it.
    QTest::newRow("shared text no cell holds") << "sharedText" << "数据" << 2;
    // Within every other bound: 42,215 elements of 256 attributes each,
    // every attribute checked against all before it.
    QTest::newRow("many elements of many attributes") << "wideTags" << "数据" << 5;
    // 63 prefixes in scope, then elements of 255 prefixed attributes, each
    // looked up among them.
    QTest::newRow("prefixed attributes under many namespaces") << "prefixedTags" << "数据" << 5;
}

// Small files made to take all memory: each is refused, naming the file,
// long before it takes much of it.
void XlsxTest::craftedWorkbooksAreRefusedWithinBounds()
{
    QFETCH(QString, shape);
    QFETCH(QString, sheet);
    QFETCH(int, secondsAllowed);
    const QString path = file("crafted.xlsx");
    if (shape == "padded") {
        writeZip(path, onePackage(farCellRows(2000)));
    } else if (shape == "aliased") {
        writeZip(path, aliasedSheets(2000, farCellRows(1)));
    } else if (shape == "strings") {
        QByteArray strings;
        strings.reserve(qsizetype(platform::xlsx::kMaxCells + 1) * 16);
        for (qint64 i = 0; i <= platform::xlsx::kMaxCells; ++i)
            strings += "<si><t>a</t></si>";
        writeZip(path, onePackage("<row r=\"1\"><c r=\"A1\" t=\"s\"><v>0</v></c></row>", strings));
    } else if (shape == "entity") {
        Parts parts = onePackage("<row r=\"1\"><c r=\"A1\" t=\"inlineStr\"><is><t>" + QByteArray("&a;").repeated(100000)
                                 + "</t></is></c></row>");
        for (auto& [name, bytes] : parts) {
            if (name == "xl/worksheets/sheet1.xml")
                bytes.insert(bytes.indexOf("?>") + 2, "<!DOCTYPE worksheet [<!ENTITY a \"" + QByteArray(4000, 'a') + "\">]>");
        }
        writeZip(path, parts);
    } else if (shape == "nested") {
        writeZip(path, onePackage(QByteArray("<a>").repeated(20'000'000)));
    } else if (shape == "namespaces") {
        QByteArray levels;
        for (int level = 0; level < 62; ++level) {
            levels += "<x";
            for (int i = 0; i < platform::xlsx::kMaxAttributes; ++i)
                levels += " xmlns:p" + QByteArray::number(level) + "_" + QByteArray::number(i) + "=\"u\"";
            levels += ">";
        }
        writeZip(path, onePackage(levels + QByteArray("<a/>").repeated(15'000'000)));
    } else if (shape == "sharedText") {
        QVERIFY(writeSharedTextWorkbook(path, "数据", QByteArray(30 << 20, ' '), 127581, 12));
    } else if (shape == "wideTags") {
        QByteArray tag = "<x";
        for (int i = 0; i < platform::xlsx::kMaxAttributes; ++i)
            tag += " " + twoLetters(i) + "=\"\"";
        writeZip(path, onePackage("<row r=\"1\"><c r=\"A1\"><v>1</v></c></row>" + (tag + "/>").repeated(42215)));
    } else if (shape == "prefixedTags") {
        QByteArray scope = "<s";
        for (int p = 0; p < 63; ++p)
            scope += " xmlns:" + prefixName(p) + "=\"u" + QByteArray::number(p) + "\"";
        QByteArray tag = "<x";
        for (int i = 0; i < 255; ++i)
            tag += " " + prefixName(i % 63) + ":" + twoLetters(i) + "=\"\"";
        writeZip(path, onePackage("<row r=\"1\"><c r=\"A1\"><v>1</v></c></row>" + scope + ">"
                                  + (tag + "/>").repeated(28000) + "</s>"));
    } else if (shape == "attributes") {
        QByteArray cell = "<row r=\"1\"><c r=\"A1\"";
        for (int i = 0; i < 100000; ++i)
            cell += " a" + QByteArray::number(i) + "=\"\"";
        writeZip(path, onePackage(cell + "><v>1</v></c></row>"));
    } else {
        writeZip(path, onePackage("<row r=\"1\"><c r=\"A1\"><v>1</v></c></row>" + QByteArray(80 << 20, ' ')));
    }
    QVERIFY(QFileInfo(path).size() < 400 * 1024);

    QString error;
    ReadFailure failure = ReadFailure::None;
    bool read = true;
    qint64 took = 0;
    const qint64 peak = peakGrowthMb([&] {
        took = threadCpuMsOf([&] {
            read = sheet.isEmpty() ? readWorkbook(path, &error, &failure).has_value()
                                   : readSheet(path, sheet, &error, &failure).has_value();
        });
    });
    QVERIFY(!read);
    QCOMPARE(failure, ReadFailure::TooLarge);
    QVERIFY2(error.contains(path) && error.contains("过大"), qPrintable(error));
    // The bound holds 2 million cells of 32 bytes; the rest is the reader's
    // (and, in a sanitized build, the sanitizer's) own.
    if (peak >= 0)
        QVERIFY2(peak < 256, qPrintable(QString("%1 MB").arg(peak)));
    QVERIFY2(took < secondsAllowed * 1000, qPrintable(QString("%1 ms").arg(took)));
}

// A long read says how far it got, and stops at once when told to; the
// stop is no refusal of the file.
void XlsxTest::readTellsItsProgressAndStopsWhenTold()
{
    const QString path = file("long.xlsx");
    // 60 MB of elements no cell reader looks at: many seconds to parse.
    writeZip(path, onePackage("<row r=\"1\"><c r=\"A1\"><v>1</v></c></row>" + QByteArray("<a/>").repeated(15'000'000)));
    QList<int> told;
    QString error;
    ReadFailure failure = ReadFailure::None;
    const auto stopped = readSheet(path, "数据", &error, &failure, [&](int done, int total) {
        told << done;
        return done < 2048 && total == platform::xlsx::kMaxExpandedBytes / 1024;
    });
    QVERIFY(!stopped);
    QCOMPARE(failure, ReadFailure::Cancelled);
    // Told to stop at 2 MB, it read no further megabyte.
    QCOMPARE(told.size(), 2);
    QVERIFY(told.at(0) >= 1024 && told.at(1) >= 2048);

    writeZip(path, onePackage("<row r=\"1\"><c r=\"A1\"><v>1</v></c></row>" + QByteArray("<a/>").repeated(1'000'000)));
    told.clear();
    const auto sheet = readSheet(path, "数据", &error, &failure, [&](int done, int) {
        told << done;
        return true;
    });
    QVERIFY2(sheet, qPrintable(error));
    QCOMPARE(sheet->rows.at(0).value(0), QVariant(1.0));
    QVERIFY(told.size() >= 3);
    QVERIFY(std::is_sorted(told.cbegin(), told.cend()));
}

// A Word template of a few hundred kilobytes whose text inflates to 200 MB:
// refused, naming it, before it takes that memory (and its UTF-16 copy).
void XlsxTest::oversizedTemplateIsRefusedWithinBounds()
{
    const QString path = file("模板.docx");
    {
        const QByteArray body = "<?xml version=\"1.0\" encoding=\"UTF-8\"?><w:document "
                                "xmlns:w=\"http://schemas.openxmlformats.org/wordprocessingml/2006/main\"><w:body>"
                              + QByteArray(200 << 20, ' ') + "<w:p/></w:body></w:document>";
        writeZip(path, {{"word/document.xml", body}});
    }
    QVERIFY(QFileInfo(path).size() < 1024 * 1024);
    QString error;
    bool filled = true;
    const qint64 peak = peakGrowthMb([&] {
        filled = platform::fillTemplate(path, file("日志.docx"), {}, {}, {}, &error);
    });
    QVERIFY(!filled);
    QVERIFY2(error.contains(path) && error.contains("过大"), qPrintable(error));
    QVERIFY(!QFile::exists(file("日志.docx")));
    if (peak >= 0)
        QVERIFY2(peak < 100, qPrintable(QString("%1 MB").arg(peak)));
    QVERIFY(platform::documentXml(path).isEmpty());
}

// A template whose text is the archive's last part, as an empty document of
// the program's own is: the fill copies the other parts as they are and
// writes the text anew, and its output serves as the next fill's template.
void XlsxTest::templateWhoseTextIsLastIsFilledAgainAndAgain()
{
    QString error;
    QVERIFY2(platform::writeEmptyDocument(file("空.docx"), &error), qPrintable(error));
    const QByteArray body = "<?xml version=\"1.0\" encoding=\"UTF-8\"?><w:document "
                            "xmlns:w=\"http://schemas.openxmlformats.org/wordprocessingml/2006/main\"><w:body>"
                            "<w:p><w:bookmarkStart w:id=\"0\" w:name=\"姓名\"/><w:bookmarkEnd w:id=\"0\"/></w:p>"
                            "</w:body></w:document>";
    writeZip(file("书签.docx"), {{"[Content_Types].xml", "<Types/>"}, {"_rels/.rels", relationshipsXml({})},
                                 {"word/document.xml", body}});
    for (const auto& [from, text] : {std::pair{QString("空.docx"), QString()}, std::pair{QString("书签.docx"), QString("张三")}}) {
        QString template_ = file(from);
        for (int fill = 1; fill <= 3; ++fill) {
            const QString filled = file(QString("%1次%2").arg(fill).arg(from));
            const QList<platform::BookmarkText> texts =
                text.isEmpty() ? QList<platform::BookmarkText>{} : QList<platform::BookmarkText>{{"姓名", text}};
            QVERIFY2(platform::fillTemplate(template_, filled, texts, {}, {}, &error), qPrintable(error));
            const QString xml = platform::documentXml(filled);
            QVERIFY2(xml.contains(text) && xml.contains("</w:body>"), qPrintable(xml));
            template_ = filled;
        }
    }
}

void XlsxTest::markupIsJudgedAsTheParserReadsIt_data()
{
    QTest::addColumn<QByteArray>("part");    // the sheet's
    QTest::addColumn<QVariant>("expected");  // A1, or invalid: refused as too large

    const auto nested = [](int levels) {
        // worksheet, sheetData, row, c and f are five levels already.
        return sheetXml("<row r=\"1\"><c r=\"A1\"><f>" + QByteArray("<x>").repeated(levels - 5)
                        + QByteArray("</x>").repeated(levels - 5) + "</f><v>1</v></c></row>");
    };
    const auto attributes = [](int count) {
        QByteArray cell = "<row r=\"1\"><c r=\"A1\"";
        for (int i = 1; i < count; ++i)
            cell += " a" + QByteArray::number(i) + "='1'";
        return sheetXml(cell + "><v>1</v></c></row>");
    };
    // Declarations on an element inside the formula, beside the root's one.
    const auto declaring = [](int count, int elements) {
        QByteArray inside;
        for (int e = 0; e < elements; ++e) {
            inside += "<x";
            for (int i = 0; i < count; ++i)
                inside += " xmlns:p" + QByteArray::number(i) + "='u'";
            inside += (e % 2 ? "/>" : "></x>");
        }
        return sheetXml("<row r=\"1\"><c r=\"A1\"><f>" + inside + "</f><v>1</v></c></row>");
    };
    const QByteArray oneCell = "<row r=\"1\"><c r=\"A1\"><v>1</v></c></row>";
    QTest::newRow("as many namespaces in scope as allowed")
        << declaring(platform::xlsx::kMaxNamespaces - 1, 1) << QVariant(1.0);
    QTest::newRow("one namespace more") << declaring(platform::xlsx::kMaxNamespaces, 1) << QVariant();
    // Declarations leave the scope with their element.
    QTest::newRow("many siblings declaring")
        << declaring(platform::xlsx::kMaxNamespaces - 1, 200) << QVariant(1.0);
    // Attributes whose names only begin with the letters declare nothing.
    QByteArray lookalikes = "<y note='xmlns:a=\"b\"'";
    for (int i = 0; i < platform::xlsx::kMaxNamespaces; ++i)
        lookalikes += " xmlnsa" + QByteArray::number(i) + "='1'";
    QTest::newRow("names that only look like declarations")
        << sheetXml("<row r=\"1\"><c r=\"A1\"><f>" + lookalikes + "/></f><v>1</v></c></row>") << QVariant(1.0);
    QTest::newRow("nested as deep as allowed") << nested(platform::xlsx::kMaxDepth) << QVariant(1.0);
    QTest::newRow("one level deeper") << nested(platform::xlsx::kMaxDepth + 1) << QVariant();
    QTest::newRow("as many attributes as allowed") << attributes(platform::xlsx::kMaxAttributes) << QVariant(1.0);
    QTest::newRow("one attribute more") << attributes(platform::xlsx::kMaxAttributes + 1) << QVariant();
    // Empty elements and closed siblings take no depth, however many.
    QByteArray siblings;
    for (int r = 1; r <= 2000; ++r)
        siblings += "<row r=\"" + QByteArray::number(r) + "\"><c r=\"A" + QByteArray::number(r) + "\"><v>1</v></c><c s=\"1\"/></row>";
    QTest::newRow("many rows and empty cells") << sheetXml(siblings) << QVariant(1.0);
    // What a comment, a CDATA section or an attribute value holds is no markup.
    QTest::newRow("declaration in a comment")
        << sheetXml("<!-- <!DOCTYPE x [<!ENTITY a \"b\">]> -->" + oneCell) << QVariant(1.0);
    QTest::newRow("markup in CDATA")
        << sheetXml("<row r=\"1\"><c r=\"A1\" t=\"inlineStr\"><is><t><![CDATA[<!DOCTYPE <a b=c> ]] ]]></t></is></c></row>")
        << QVariant("<!DOCTYPE <a b=c> ]] ");
    QTest::newRow("markup in an attribute value")
        << sheetXml("<row r=\"1\"><c r=\"A1\" note='a>b=\"c\"/'><v>1</v></c></row>") << QVariant(1.0);
    // Bytes the guard would read otherwise than the parser: markup in
    // another encoding hides from it.
    QByteArray body = sheetXml(oneCell);
    body.remove(0, body.indexOf("?>") + 2);
    QTest::newRow("declared UTF-8 in other letters")
        << "<?xml version='1.0' encoding = 'utf-8' standalone='yes'?>" + body << QVariant(1.0);
    QTest::newRow("UTF-8 byte order mark") << "\xEF\xBB\xBF" + sheetXml(oneCell) << QVariant(1.0);
    const QString sixteen = QStringLiteral("<?xml version=\"1.0\" encoding=\"UTF-16\"?>") + QString::fromUtf8(body);
    QTest::newRow("UTF-16") << QByteArray("\xFF\xFE")
                                   + QByteArray(reinterpret_cast<const char*>(sixteen.utf16()), sixteen.size() * 2)
                            << QVariant();
    // "+ADwAIQ-" is "<!" in UTF-7.
    QTest::newRow("UTF-7 hiding a DTD")
        << "<?xml version=\"1.0\" encoding=\"UTF-7\"?>+ADwAIQ-DOCTYPE worksheet +AFsAPAAh-ENTITY a +ACI-b+ACIAPgBd-+AD4-"
               + body
        << QVariant();
    QTest::newRow("declared Latin-1") << "<?xml version=\"1.0\" encoding=\"ISO-8859-1\"?>" + body << QVariant();
}

// Real parts come through the guard whole; a part one step past a bound,
// or in bytes it cannot read as the parser does, does not.
void XlsxTest::markupIsJudgedAsTheParserReadsIt()
{
    QFETCH(QByteArray, part);
    QFETCH(QVariant, expected);
    const QString path = file("markup.xlsx");
    Parts parts = onePackage({});
    for (auto& [name, bytes] : parts) {
        if (name == "xl/worksheets/sheet1.xml")
            bytes = part;
    }
    writeZip(path, parts);
    QString error;
    ReadFailure failure = ReadFailure::None;
    const std::optional<Sheet> sheet = readSheet(path, "数据", &error, &failure);
    if (!expected.isValid()) {
        QVERIFY(!sheet);
        QCOMPARE(failure, ReadFailure::TooLarge);
        return;
    }
    QVERIFY2(sheet, qPrintable(error));
    QCOMPARE(sheet->rows.at(0).value(0), expected);
}

// The import reads the one sheet it needs: the workbook's other sheets, or
// the other names of the same one, cost nothing. Past the bound the user is
// told which file it was.
void XlsxTest::importReadsOnlyItsSheet()
{
    const QString aliased = file("aliased.xlsx");
    writeZip(aliased, aliasedSheets(2000, farCellRows(1)));
    QString problem;
    std::optional<Sheet> sheet;
    const qint64 peak = peakGrowthMb([&] { sheet = common::readImportSheet(aliased, "表7", {20, 100}, &problem); });
    QVERIFY2(sheet, qPrintable(problem));
    // Its 16384 cells, not the 2000 sheets' 32 million.
    if (peak >= 0)
        QVERIFY2(peak < 100, qPrintable(QString("%1 MB").arg(peak)));
    QCOMPARE(sheet->rows.size(), size_t(1));
    QCOMPARE(sheet->rows[0].size(), 16384);
    QCOMPARE(sheet->rows[0].constLast(), QVariant(1.0));
    QVERIFY(!common::readImportSheet(aliased, "工资", {20, 100}, &problem));
    QCOMPARE(problem, common::kImportSheetMissing.arg("工资"));

    const QString padded = file("员工导入.xlsx");
    writeZip(padded, onePackage(farCellRows(2000)));
    QVERIFY(!common::readImportSheet(padded, "数据", {20, 100}, &problem));
    QCOMPARE(problem, common::kImportFileTooLarge.arg("员工导入.xlsx"));
}

void XlsxTest::dateSerials_data()
{
    QTest::addColumn<double>("serial");
    QTest::addColumn<bool>("date1904");
    QTest::addColumn<QDate>("expected");

    QTest::newRow("first day") << 1.0 << false << QDate(1900, 1, 1);
    QTest::newRow("before the false leap day") << 59.0 << false << QDate(1900, 2, 28);
    QTest::newRow("29 Feb 1900 never was") << 60.0 << false << QDate();
    QTest::newRow("after the false leap day") << 61.0 << false << QDate(1900, 3, 1);
    QTest::newRow("a working day") << 42401.0 << false << QDate(2016, 2, 1);
    QTest::newRow("time of day dropped") << 42401.75 << false << QDate(2016, 2, 1);
    QTest::newRow("day zero") << 0.0 << false << QDate();
    QTest::newRow("negative") << -3.0 << false << QDate();
    QTest::newRow("last day") << 2958465.0 << false << QDate(9999, 12, 31);
    QTest::newRow("past the last day") << 2958466.0 << false << QDate();
    QTest::newRow("1904 day zero") << 0.0 << true << QDate(1904, 1, 1);
    QTest::newRow("1904 working day") << 40939.0 << true << QDate(2016, 2, 1);
}

void XlsxTest::dateSerials()
{
    QFETCH(double, serial);
    QFETCH(bool, date1904);
    QFETCH(QDate, expected);
    QCOMPARE(dateFromSerial(serial, date1904), expected);
}

// A sheet asked centred gets a centred style on every cell, and each column
// the width of its longest text (a Chinese character counting two).
void XlsxTest::centredSheetFitsItsColumns()
{
    QTemporaryDir dir;
    const QString path = dir.filePath("centred.xlsx");
    Sheet sheet{QStringLiteral("结果"), {{QStringLiteral("序号"), QStringLiteral("一二三四五六七八九十")}, {1, 2.5}}};
    sheet.centred = true;
    sheet.fittedColumns = true;
    QString error;
    QVERIFY2(writeWorkbook(path, {sheet}, &error), qPrintable(error));
    QVERIFY(partOf(path, "xl/styles.xml").contains("horizontal=\"center\""));
    const QByteArray xml = partOf(path, "xl/worksheets/sheet1.xml");
    QVERIFY(xml.contains("<col min=\"2\" max=\"2\" width=\"22"));
    QVERIFY(!xml.contains("<c r=\"A1\" t=\"s\">"));   // every cell carries the style
    const auto back = readSheet(path, QStringLiteral("结果"));
    QVERIFY(back);
    QCOMPARE(back->rows.at(1).at(1).toDouble(), 2.5);

    Sheet plain{QStringLiteral("结果"), {{QStringLiteral("序号")}}};
    QVERIFY(writeWorkbook(path, {plain}));
    QVERIFY(!partOf(path, "xl/styles.xml").contains("horizontal=\"center\""));
    QVERIFY(!partOf(path, "xl/worksheets/sheet1.xml").contains("<cols>"));
}

namespace {

// The rows one by one, as a streamed sheet asks for them; after `failAfter`
// rows the source fails.
platform::xlsx::RowSource rowsOf(const std::vector<QVariantList>& rows, size_t failAfter = size_t(-1))
{
    return [&rows, failAfter, next = size_t(0)](QVariantList& row, QString& problem) mutable {
        if (next == failAfter) {
            problem = QStringLiteral("第%1行读不出").arg(next + 1);
            return false;
        }
        if (next >= rows.size())
            return false;
        row = rows[next++];
        return true;
    };
}

int openFiles()
{
    return int(QDir(QStringLiteral("/proc/self/fd")).entryList(QDir::Files | QDir::System).size());
}

} // namespace

// A sheet written row by row reads back cell for cell as the same sheet
// written whole, its texts held in their cells rather than shared.
void XlsxTest::streamedSheetReadsBackAsWritten()
{
    const QVariantList header{"序号", "名称", "数量", "日期", "备注"};
    const std::vector<QVariantList> rows{
        {1, "水泥 42.5# “特级”", 12.5, QDate(2016, 2, 1), "=SUM(A1:A2)"},
        {QVariant(), "", 0, QDate(1899, 12, 30), -1234.5678, true},
        {},
        {"001", QDateTime(QDate(2016, 2, 1), QTime(8, 30, 15)), " 前后空格 ", "a\tb\nc", "_x0041_\x01", false},
        {QString(), QVariant(QMetaType::fromType<QString>()), 1e15, QString(300, u'长')},
    };
    std::vector<QVariantList> whole{header};
    whole.insert(whole.end(), rows.begin(), rows.end());
    QString error;
    QVERIFY2(writeWorkbook(file("whole.xlsx"), "结果", whole, &error), qPrintable(error));
    QVERIFY2(writeStreamedWorkbook(file("streamed.xlsx"), "结果", header, rowsOf(rows), &error), qPrintable(error));

    const auto expected = readSheet(file("whole.xlsx"), "结果", &error);
    QVERIFY2(expected, qPrintable(error));
    const auto streamed = readSheet(file("streamed.xlsx"), "结果", &error);
    QVERIFY2(streamed, qPrintable(error));
    QCOMPARE(streamed->rows.size(), whole.size());
    for (size_t r = 0; r < whole.size(); ++r) {
        QCOMPARE(streamed->rows[r].size(), expected->rows[r].size());
        for (int c = 0; c < streamed->rows[r].size(); ++c) {
            const QVariant& got = streamed->rows[r].at(c);
            const QVariant& want = expected->rows[r].at(c);
            QVERIFY2(got == want && got.typeId() == want.typeId(),
                     qPrintable(QStringLiteral("%1%2: %3 / %4").arg(QChar(u'A' + c)).arg(r + 1)
                                    .arg(got.toString(), want.toString())));
        }
    }
    QCOMPARE(expected->rows[4].at(4).toString(), "_x0041_\x01");
    const QByteArray xml = partOf(file("streamed.xlsx"), "xl/worksheets/sheet1.xml");
    QVERIFY(xml.contains("t=\"inlineStr\""));
    QVERIFY(!xml.contains("t=\"s\""));
    // The same date and time styles as the sheet written whole.
    QCOMPARE(partOf(file("streamed.xlsx"), "xl/styles.xml"), partOf(file("whole.xlsx"), "xl/styles.xml"));

    // No header and no rows: a sheet with nothing in it.
    const std::vector<QVariantList> none;
    QVERIFY2(writeStreamedWorkbook(file("empty.xlsx"), "结果", {}, rowsOf(none), &error), qPrintable(error));
    const auto empty = readSheet(file("empty.xlsx"), "结果", &error);
    QVERIFY2(empty, qPrintable(error));
    QVERIFY(empty->rows.empty());
}

void XlsxTest::failedStreamKeepsTheOldFile_data()
{
    QTest::addColumn<Rows>("rows");
    QTest::addColumn<int>("failAfter");
    QTest::addColumn<QString>("reason");

    const Rows good{{"新一"}, {"新二"}, {"新三"}};
    QTest::newRow("the source fails") << good << 2 << "第3行读不出";
    QTest::newRow("a cell Excel cannot hold") << Rows{{"新一"}, {"新二", QString(40000, u'长')}}
                                              << -1 << "B3";
    QTest::newRow("a sheet name Excel refuses") << good << -1 << "工作表名称";
}

// A stream that fails part way, whether its source or a cell, leaves the
// file that was there, nothing beside it and no file held open.
void XlsxTest::failedStreamKeepsTheOldFile()
{
    QFETCH(Rows, rows);
    QFETCH(int, failAfter);
    QFETCH(QString, reason);
    const QString path = file("kept.xlsx");
    QVERIFY(writeWorkbook(path, "结果", {{"旧内容"}}));
    const int filesBefore = openFiles();

    const QString sheetName = reason == "工作表名称" ? QStringLiteral("a/b") : QStringLiteral("结果");
    QString error;
    QVERIFY(!writeStreamedWorkbook(path, sheetName, {"表头"}, rowsOf(rows, size_t(failAfter)), &error));
    QVERIFY2(error.contains(reason), qPrintable(error));
    const auto sheet = readSheet(path, "结果");
    QVERIFY(sheet);
    QCOMPARE(sheet->rows, std::vector<QVariantList>{{"旧内容"}});
    QCOMPARE(QDir(dir_->path()).entryList(QDir::Files | QDir::Hidden | QDir::System), QStringList{"kept.xlsx"});
    QCOMPARE(openFiles(), filesBefore);
}

QUARROW_TEST(XlsxTest)
#include "xlsx_test.moc"
