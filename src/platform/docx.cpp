/*
 * Creates an empty Word document, returns the XML of a document's main part, and fills a
 * template's bookmarks with texts and one table. Both writing paths build the whole archive as
 * bytes in editedArchive and hand them to writeUserFile last, so a failure before that leaves
 * nothing at the target path. Filling first reads the main part and then the other parts to their
 * ends, edits the XML as a plain string, and swaps that one part into a copy of the template's
 * bytes. No state is kept between calls. The writers report failure as false with a text in the
 * optional error pointer; documentXml returns an empty string instead.
 */
#include "platform/docx.h"

#include "platform/archive_words.h"
#include "platform/user_files.h"

#include <QFile>
#include <QFileInfo>
#include <QRegularExpression>

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <functional>
#include <optional>

#include <zip.h>

namespace platform {

namespace {

// The part name here, the target in kPackageRelations and the entry name in writeEmptyDocument
// must agree, or a reader cannot find the text. Here the name starts with a slash, in the other
// two it does not.
const char kContentTypes[] =
    R"(<?xml version="1.0" encoding="UTF-8" standalone="yes"?>)"
    R"(<Types xmlns="http://schemas.openxmlformats.org/package/2006/content-types">)"
    R"(<Default Extension="rels" ContentType="application/vnd.openxmlformats-package.relationships+xml"/>)"
    R"(<Default Extension="xml" ContentType="application/xml"/>)"
    R"(<Override PartName="/word/document.xml" )"
    R"(ContentType="application/vnd.openxmlformats-officedocument.wordprocessingml.document.main+xml"/>)"
    R"(</Types>)";

const char kPackageRelations[] =
    R"(<?xml version="1.0" encoding="UTF-8" standalone="yes"?>)"
    R"(<Relationships xmlns="http://schemas.openxmlformats.org/package/2006/relationships">)"
    R"(<Relationship Id="rId1" )"
    R"(Type="http://schemas.openxmlformats.org/officeDocument/2006/relationships/officeDocument" )"
    R"(Target="word/document.xml"/>)"
    R"(</Relationships>)";

// Page measures are in twentieths of a point: 11906 by 16838 is 595.3 by 841.9 points, an A4 page,
// and a margin of 1440 is 72 points, one inch.
const char kEmptyBody[] =
    R"(<?xml version="1.0" encoding="UTF-8" standalone="yes"?>)"
    R"(<w:document xmlns:w="http://schemas.openxmlformats.org/wordprocessingml/2006/main">)"
    R"(<w:body><w:p/><w:sectPr><w:pgSz w:w="11906" w:h="16838"/>)"
    R"(<w:pgMar w:top="1440" w:right="1800" w:bottom="1440" w:left="1800" w:header="851" w:footer="992" w:gutter="0"/>)"
    R"(</w:sectPr></w:body></w:document>)";

// Every buffer handed to libzip is a copy of its own to free: a buffer
// source may free what it was given, also when told it does not own it
// (libzip 1.7 does, writing an archive back into the buffer it was read
// from while keeping its first entries in place).
void* ownedCopy(const char* bytes, size_t size)
{
    // At least one byte is asked for, because malloc(0) may return null and the callers take null
    // to mean that memory ran out.
    void* copy = std::malloc(size > 0 ? size : 1);
    if (copy && size > 0)
        std::memcpy(copy, bytes, size);
    return copy;
}

zip_source_t* bufferOf(zip_t* archive, const char* bytes, size_t size)
{
    void* copy = ownedCopy(bytes, size);
    // The last argument hands the copy to the source, which frees it. When no source is made the
    // copy still belongs to this function, hence the free below; freeing null does nothing.
    zip_source_t* source = copy ? zip_source_buffer(archive, copy, size, 1) : nullptr;
    if (!source)
        std::free(copy);
    return source;
}

bool addPart(zip_t* archive, const char* name, const char* text, size_t size)
{
    zip_source_t* source = bufferOf(archive, text, size);
    if (!source)
        return false;
    // libzip takes over the source only when the add succeeds, so it is freed here on failure and
    // must not be touched after success. The data itself is read later, at zip_close, which is why
    // the source holds its own copy.
    if (zip_file_add(archive, name, source, ZIP_FL_ENC_UTF_8) < 0) {
        zip_source_free(source);
        return false;
    }
    return true;
}

// Returns false whatever happens, so that a caller can set the reason and leave in one statement;
// a null error drops the reason.
bool fail(QString* error, const QString& reason)
{
    if (error)
        *error = reason;
    return false;
}

// The bytes of an archive made in memory: the one at `from` (none for a
// new one) changed by `edit`. The file is then written through a UserFile,
// never by libzip under a name of its own beside the chosen one.
std::optional<QByteArray> editedArchive(const QByteArray& from, const std::function<bool(zip_t*)>& edit)
{
    zip_error_t zipError;
    zip_error_init_with_code(&zipError, ZIP_ER_OK);
    // An empty `from` is valid and means a new archive: copy stays null and the source starts with
    // no bytes. For a non-empty one a null copy means the allocation failed, and no source is made
    // from it.
    void* copy = from.isEmpty() ? nullptr : ownedCopy(from.constData(), size_t(from.size()));
    zip_source_t* source =
        from.isEmpty() || copy ? zip_source_buffer_create(copy, zip_uint64_t(from.size()), 1, &zipError) : nullptr;
    zip_error_fini(&zipError);
    if (!source) {
        std::free(copy);
        return std::nullopt;
    }
    // The archive takes one reference to the source and gives it up when closed. This second one
    // keeps the buffer alive past zip_close, as the finished bytes are read back from it below.
    zip_source_keep(source);
    std::optional<QByteArray> bytes;
    zip_error_init_with_code(&zipError, ZIP_ER_OK);
    zip_t* archive = zip_open_from_source(source, from.isEmpty() ? ZIP_TRUNCATE : 0, &zipError);
    zip_error_fini(&zipError);
    // zip_close is what writes the changes into the source, so it runs only after the edit
    // succeeded. When it fails the archive is still open and has to be discarded, just as after a
    // refused edit.
    if (archive && (!edit(archive) || zip_close(archive) != 0)) {
        zip_discard(archive);
        archive = nullptr;
    } else if (archive) {
        zip_stat_t stat{};
        // Asked after the close, so the size is that of the new archive. Unless a size is given
        // and exactly that many bytes are read, the result stays empty and the caller reports a
        // failed write.
        if (zip_source_stat(source, &stat) == 0 && (stat.valid & ZIP_STAT_SIZE) && zip_source_open(source) == 0) {
            QByteArray read(qsizetype(stat.size), Qt::Uninitialized);
            if (zip_source_read(source, read.data(), stat.size) == zip_int64_t(stat.size))
                bytes = std::move(read);
            zip_source_close(source);
        }
    }
    zip_source_free(source);
    return bytes;
}

} // namespace

bool writeEmptyDocument(const QString& path, QString* error)
{
    // Checked first to give a clear message before any work; the refusal is asked for again at the
    // write, since a file may appear in between.
    if (QFileInfo::exists(path))
        return fail(error, QStringLiteral("文件已经存在：%1").arg(path));
    const std::optional<QByteArray> bytes = editedArchive({}, [](zip_t* archive) {
        // sizeof counts the terminating zero of each literal; the minus one keeps it out of the
        // part, where it would make the XML invalid.
        return addPart(archive, "[Content_Types].xml", kContentTypes, sizeof kContentTypes - 1)
            && addPart(archive, "_rels/.rels", kPackageRelations, sizeof kPackageRelations - 1)
            && addPart(archive, "word/document.xml", kEmptyBody, sizeof kEmptyBody - 1);
    });
    if (!bytes)
        return fail(error, QStringLiteral("无法写入文件：%1").arg(path));
    QString problem;
    if (!writeUserFile(path, *bytes, FileAccess::User, ExistingFile::Refuse, &problem))
        return fail(error, problem);
    return true;
}

} // namespace platform

namespace platform {

namespace {

// The text is looked up under this fixed name, not through the package's relationships: a document
// that keeps its main part elsewhere is reported as lacking it.
const char kDocumentPart[] = "word/document.xml";
// A template is copied in memory; no real one comes near this.
constexpr qint64 kMaxTemplateBytes = 64ll * 1024 * 1024;

// TooLarge stands apart from Unreadable because the readers set no problem text for it:
// fillTemplate words it with the limit that was passed.
enum class PartRead { Read, Unreadable, TooLarge };

// Why a part could not be read, in the program's words (archive_words.h);
// the library's own to the log.
QString zipProblem(zip_error_t* error, const char* englishText)
{
    qWarning("Word document: %s", englishText);
    return zipProblemText(error ? zip_error_code_zip(error) : ZIP_ER_INTERNAL);
}

// Counts the bytes the part inflates to, not the size the archive claims
// for it: a few hundred kilobytes of zip can claim or hold gigabytes. Read
// to its end, where the archive checks the part against its checksum.
PartRead readPart(zip_t* archive, const char* name, QByteArray& data, QString& problem)
{
    zip_file_t* file = zip_fopen(archive, name, 0);
    if (!file) {
        // The name is looked up again only to tell a part that is absent from one that is there
        // but cannot be opened.
        problem = zip_name_locate(archive, name, 0) < 0 ? QStringLiteral("缺少 %1").arg(QLatin1String(name))
                                                        : zipProblem(zip_get_error(archive), zip_strerror(archive));
        return PartRead::Unreadable;
    }
    PartRead result = PartRead::Read;
    char buffer[64 * 1024];
    for (;;) {
        // Zero is the end of the part and a negative count an error, which includes a checksum
        // that does not match at the end.
        const zip_int64_t got = zip_fread(file, buffer, sizeof buffer);
        if (got <= 0) {
            if (got < 0) {
                result = PartRead::Unreadable;
                problem = QStringLiteral("%1：%2").arg(QLatin1String(name),
                                                      zipProblem(zip_file_get_error(file), zip_file_strerror(file)));
            }
            break;
        }
        // Tested before appending, so data never grows past the limit; a part of exactly
        // kMaxDocumentBytes is still accepted.
        if (data.size() + got > kMaxDocumentBytes) {
            result = PartRead::TooLarge;
            break;
        }
        data.append(buffer, qsizetype(got));
    }
    zip_fclose(file);
    // What was read before a failure is dropped, so a caller cannot mistake the beginning of a
    // part for the whole.
    if (result != PartRead::Read)
        data.clear();
    return result;
}

// The template's archive open to read, or null with what stopped it.
zip_t* openTemplate(const QString& path, QString& problem)
{
    int code = 0;
    zip_t* archive = zip_open(QFile::encodeName(path).constData(), ZIP_RDONLY, &code);
    if (!archive) {
        // A failed zip_open leaves no archive to ask for its error, only a code, so an error
        // object is built from it for zipProblem.
        zip_error_t error;
        zip_error_init_with_code(&error, code);
        problem = zipProblem(&error, zip_error_strerror(&error));
        zip_error_fini(&error);
        return nullptr;
    }
    // Any text returned here refuses the template. Both readers open it through this function, so
    // neither goes on with such an archive. On success the caller owns the archive and must
    // discard it.
    if (const QString twice = partHeldTwiceText(archive); !twice.isEmpty()) {
        problem = twice;
        zip_discard(archive);
        return nullptr;
    }
    return archive;
}

PartRead readDocument(const QString& path, QString& xml, QString& problem)
{
    zip_t* archive = openTemplate(path, problem);
    if (!archive)
        return PartRead::Unreadable;
    QByteArray data;
    const PartRead result = readPart(archive, kDocumentPart, data, problem);
    zip_discard(archive);
    xml = QString::fromUtf8(data);
    // A part that reads well but holds nothing counts as unreadable, so after Read the caller has
    // some XML to work on.
    if (result == PartRead::Read && xml.isEmpty()) {
        problem = QStringLiteral("%1 是空的").arg(QLatin1String(kDocumentPart));
        return PartRead::Unreadable;
    }
    return result;
}

// Every part of the template but its text (read by itself) read to its
// end, where the archive checks each against its checksum: a part that
// lies would go into the filled document as it is. Within a bound on what
// they inflate to, as the text is.
PartRead readOtherParts(const QString& path, QString& problem)
{
    zip_t* archive = openTemplate(path, problem);
    if (!archive)
        return PartRead::Unreadable;
    PartRead result = PartRead::Read;
    qint64 inflated = 0;
    char buffer[64 * 1024];
    const zip_int64_t count = zip_get_num_entries(archive, 0);
    for (zip_int64_t index = 0; index < count && result == PartRead::Read; ++index) {
        const char* name = zip_get_name(archive, zip_uint64_t(index), 0);
        if (name && qstrcmp(name, kDocumentPart) == 0)
            continue;
        // An entry whose name cannot be had is called by its index in messages, such as #3, and is
        // still read, as entries are opened by index here.
        const QString part = name ? QString::fromUtf8(name) : QStringLiteral("#%1").arg(index);
        zip_file_t* file = zip_fopen_index(archive, zip_uint64_t(index), 0);
        if (!file) {
            problem = QStringLiteral("%1：%2").arg(part, zipProblem(zip_get_error(archive), zip_strerror(archive)));
            result = PartRead::Unreadable;
            break;
        }
        for (zip_int64_t got; (got = zip_fread(file, buffer, sizeof buffer)) != 0;) {
            if (got < 0) {
                problem = QStringLiteral("%1：%2").arg(part, zipProblem(zip_file_get_error(file), zip_file_strerror(file)));
                result = PartRead::Unreadable;
                break;
            }
            // The sum runs over all these parts, not each alone: two parts of 40 MB pass singly,
            // but the second is stopped once the total goes over 64 MB. The bytes themselves are
            // thrown away.
            inflated += got;
            if (inflated > kMaxTemplateBytes) {
                result = PartRead::TooLarge;
                break;
            }
        }
        zip_fclose(file);
    }
    zip_discard(archive);
    return result;
}

// The entities this HTML escaping produces, for the ampersand, the angle brackets and the double
// quote, are all predefined in XML too, so the result is valid inside a text element.
QString escaped(const QString& text)
{
    return text.toHtmlEscaped();
}

// The preserve attribute keeps spaces at the start and end of the text, which Word would otherwise
// drop.
QString run(const QString& text)
{
    return QStringLiteral("<w:r><w:t xml:space=\"preserve\">%1</w:t></w:r>").arg(escaped(text));
}

// Offsets into the XML as it was when searched. Any replacement before them makes them stale, so
// each fill searches anew.
struct BookmarkSpan {
    qsizetype startEnd = -1;   // just after <w:bookmarkStart .../>
    qsizetype endStart = -1;   // at <w:bookmarkEnd .../>
};

// Word ties the end of a bookmark to its start by id, not by name, so the id is taken from the
// start tag and then looked for. With a start tag ending at 150 and six characters before the end
// tag, the span is 150 to 156. The name must match whole and is escaped, so its characters are not
// read as a pattern.
std::optional<BookmarkSpan> findBookmark(const QString& xml, const QString& name)
{
    const QRegularExpression start(QStringLiteral("<w:bookmarkStart\\b[^>]*\\bw:name=\"%1\"[^>]*/>")
                                       .arg(QRegularExpression::escape(name)));
    const QRegularExpressionMatch startMatch = start.match(xml);
    if (!startMatch.hasMatch())
        return std::nullopt;
    const QRegularExpression id(QStringLiteral("\\bw:id=\"([^\"]*)\""));
    const QString idValue = id.match(startMatch.captured(0)).captured(1);
    const QRegularExpression end(QStringLiteral("<w:bookmarkEnd\\b[^>]*\\bw:id=\"%1\"[^>]*/>")
                                     .arg(QRegularExpression::escape(idValue)));
    // Searching from the end of the start tag passes over an earlier end tag with the same id and
    // keeps endStart from falling before startEnd.
    const QRegularExpressionMatch endMatch = end.match(xml, startMatch.capturedEnd());
    if (!endMatch.hasMatch())
        return std::nullopt;
    return BookmarkSpan{startMatch.capturedEnd(), endMatch.capturedStart()};
}

QString tableXml(const QList<QStringList>& rows)
{
    QString xml = QStringLiteral("<w:tbl><w:tblPr><w:tblStyle w:val=\"TableGrid\"/><w:tblW w:w=\"0\" w:type=\"auto\"/>"
                                 "<w:tblBorders><w:top w:val=\"single\" w:sz=\"4\"/><w:left w:val=\"single\" w:sz=\"4\"/>"
                                 "<w:bottom w:val=\"single\" w:sz=\"4\"/><w:right w:val=\"single\" w:sz=\"4\"/>"
                                 "<w:insideH w:val=\"single\" w:sz=\"4\"/><w:insideV w:val=\"single\" w:sz=\"4\"/>"
                                 "</w:tblBorders></w:tblPr>");
    for (const QStringList& row : rows) {
        xml += QStringLiteral("<w:tr>");
        // An empty cell still gets its paragraph, without a run: Word requires a table cell to
        // hold at least one and may call the file damaged otherwise.
        for (const QString& cell : row)
            xml += QStringLiteral("<w:tc><w:p>%1</w:p></w:tc>").arg(cell.isEmpty() ? QString() : run(cell));
        xml += QStringLiteral("</w:tr>");
    }
    return xml + QStringLiteral("</w:tbl>");
}

bool fillText(QString& xml, const BookmarkText& text, QString* error)
{
    const std::optional<BookmarkSpan> span = findBookmark(xml, text.bookmark);
    const QStringView between = span ? QStringView(xml).mid(span->startEnd, span->endStart - span->startEnd) : QStringView();
    // A bookmark that reaches across paragraphs is refused like a missing one: replacing its
    // content with a single run would remove paragraph tags on one side and leave the XML
    // unbalanced.
    if (!span || between.contains(u"<w:p") || between.contains(u"</w:p>"))
        return fail(error, QStringLiteral("模板缺少书签：%1").arg(text.bookmark));
    // Only what lies between the two tags is replaced, so the bookmark stays in the filled
    // document. An empty bookmark has a span of length zero, and the run is simply inserted.
    xml.replace(span->startEnd, span->endStart - span->startEnd, run(text.text));
    return true;
}

bool fillTable(QString& xml, const QString& bookmark, const QList<QStringList>& rows, QString* error)
{
    const std::optional<BookmarkSpan> span = findBookmark(xml, bookmark);
    if (!span)
        return fail(error, QStringLiteral("模板缺少书签：%1").arg(bookmark));
    // A table cannot stand inside a paragraph, so the enclosing one is looked for backwards from
    // the bookmark. The opening tag is searched with and without attributes, as a search for its
    // bare beginning would also hit paragraph properties. The later of the two hits is the nearer;
    // if neither exists both are -1 and the fill fails.
    const qsizetype open = std::max(xml.lastIndexOf(QStringLiteral("<w:p>"), span->startEnd),
                                    xml.lastIndexOf(QStringLiteral("<w:p "), span->startEnd));
    // The replacement below adds 6, the length of the closing tag: with open at 100 and close at
    // 180, 86 characters go. Where the bookmark spans several paragraphs, all of them go with it.
    const qsizetype close = xml.indexOf(QStringLiteral("</w:p>"), span->endStart);
    if (open < 0 || close < 0)
        return fail(error, QStringLiteral("模板缺少书签：%1").arg(bookmark));
    // The paragraph goes, bookmark and all: Word keeps a paragraph after a table.
    xml.replace(open, close + 6 - open, tableXml(rows) + QStringLiteral("<w:p/>"));
    return true;
}

} // namespace

QString documentXml(const QString& path)
{
    QString xml;
    QString problem;
    // An empty result stands for both kinds of failure, as xml is left empty in each; the log gets
    // a line only when the part was unreadable, since only then is there a problem text.
    if (readDocument(path, xml, problem) == PartRead::Unreadable)
        qWarning("%s not read: %s", qPrintable(path), qPrintable(problem));
    return xml;
}

bool fillTemplate(const QString& templatePath, const QString& path, const QList<BookmarkText>& texts,
                  const QString& tableBookmark, const QList<QStringList>& tableRows, QString* error)
{
    if (QFileInfo::exists(path))
        return fail(error, QStringLiteral("文件已经存在：%1").arg(path));
    QString xml;
    QString problem;
    const PartRead read = readDocument(templatePath, xml, problem);
    if (read == PartRead::TooLarge)
        return fail(error, QStringLiteral("模板“%1”过大或已损坏（正文解压后超过%2MB），不能读取")
                               .arg(templatePath)
                               .arg(kMaxDocumentBytes / (1024 * 1024)));
    if (read != PartRead::Read)
        return fail(error, QStringLiteral("无法读取模板“%1”：%2").arg(templatePath, problem));
    // Done before any bookmark is filled, because these parts are copied into the result without
    // being looked at again.
    const PartRead others = readOtherParts(templatePath, problem);
    if (others == PartRead::TooLarge)
        return fail(error, QStringLiteral("模板“%1”过大或已损坏（解压后超过%2MB），不能读取")
                               .arg(templatePath)
                               .arg(kMaxTemplateBytes / (1024 * 1024)));
    if (others != PartRead::Read)
        return fail(error, QStringLiteral("无法读取模板“%1”：%2").arg(templatePath, problem));
    // Texts come before the table, since fillTable removes its whole paragraph and a text bookmark
    // inside it could no longer be found. The first bookmark that fails ends the call with nothing
    // written.
    for (const BookmarkText& text : texts)
        if (!fillText(xml, text, error))
            return false;
    if (!tableBookmark.isEmpty() && !fillTable(xml, tableBookmark, tableRows, error))
        return false;
    // Each part of the template but the text is copied as it is.
    QFile source(templatePath);
    // Here the limit is on the packed file, which is about to be held in memory whole;
    // readOtherParts applied the same number to the inflated parts.
    if (!source.open(QIODevice::ReadOnly) || source.size() > kMaxTemplateBytes)
        return fail(error, QStringLiteral("无法读取模板：%1").arg(templatePath));
    const QByteArray original = source.readAll();
    const QByteArray data = xml.toUtf8();
    const std::optional<QByteArray> bytes = editedArchive(original, [&](zip_t* archive) {
        zip_source_t* text = bufferOf(archive, data.constData(), size_t(data.size()));
        const zip_int64_t index = zip_name_locate(archive, kDocumentPart, 0);
        // A successful replace hands the source to the archive, so the free below is reached only
        // when the part was not found or the replace failed. Returning false makes editedArchive
        // discard everything.
        if (text && index >= 0 && zip_file_replace(archive, zip_uint64_t(index), text, 0) == 0)
            return true;
        if (text)
            zip_source_free(text);
        return false;
    });
    if (!bytes)
        return fail(error, QStringLiteral("无法写入文件：%1").arg(path));
    if (!writeUserFile(path, *bytes, FileAccess::User, ExistingFile::Refuse, &problem))
        return fail(error, problem);
    return true;
}

} // namespace platform
