#include "platform/xlsx.h"
#include "platform/archive_words.h"

#include "platform/paths.h"
#include "platform/user_files.h"

#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QHash>
#include <QRegularExpression>
#include <QUrl>
#include <QXmlStreamReader>

#include <xlsxwriter.h>
#include <zip.h>

#include <cctype>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <memory>
#include <string>
#include <string_view>
#include <utility>

namespace platform::xlsx {

namespace {

// Excel's own limits.
constexpr int kMaxRows = 1048576;
constexpr int kMaxColumns = 16384;
constexpr int kMaxTextLength = 32767;
constexpr int kMaxSheetNameLength = 31;

void setError(QString* error, const QString& message)
{
    if (error)
        *error = message;
}

QString columnName(int column)
{
    QString name;
    for (int n = column + 1; n > 0; n = (n - 1) / 26)
        name.prepend(QChar(u'A' + (n - 1) % 26));
    return name;
}

QString cellName(int row, int column)
{
    return columnName(column) + QString::number(row + 1);
}

// ---------------------------------------------------------------- writing

QString sheetNameProblem(const QString& name)
{
    if (name.trimmed().isEmpty())
        return QStringLiteral("工作表名称不能为空");
    if (name.size() > kMaxSheetNameLength)
        return QStringLiteral("工作表名称“%1”超过31个字符").arg(name);
    static const QRegularExpression forbidden(QStringLiteral("[\\[\\]:*?/\\\\]"));
    if (name.contains(forbidden))
        return QStringLiteral("工作表名称“%1”含有不允许的字符 [ ] : * ? / \\").arg(name);
    if (name.startsWith(u'\'') || name.endsWith(u'\''))
        return QStringLiteral("工作表名称“%1”不能以单引号开头或结尾").arg(name);
    return {};
}

bool isNumber(const QVariant& value)
{
    switch (value.typeId()) {
    case QMetaType::Int:
    case QMetaType::UInt:
    case QMetaType::LongLong:
    case QMetaType::ULongLong:
    case QMetaType::Short:
    case QMetaType::UShort:
    case QMetaType::Long:
    case QMetaType::ULong:
    case QMetaType::Double:
    case QMetaType::Float:
        return true;
    default:
        return false;
    }
}

QString textOf(const QVariant& value)
{
    if (value.typeId() == QMetaType::QDateTime)
        return value.toDateTime().toString(QStringLiteral("yyyy-MM-dd HH:mm:ss"));
    if (value.typeId() == QMetaType::QDate)
        return value.toDate().toString(Qt::ISODate);
    return value.toString();
}

// Excel reads _xHHHH_ in a text as an escaped character; a text that holds
// such a sequence literally must escape its underscore (as _x005F_).
// libxlsxwriter escapes control characters itself, but not this.
QString escapeText(const QString& text)
{
    if (!text.contains(QStringLiteral("_x")))
        return text;
    static const QRegularExpression escapeLike(QStringLiteral("_(?=x[0-9A-Fa-f]{4}_)"));
    QString escaped = text;
    return escaped.replace(escapeLike, QStringLiteral("_x005F_"));
}

// How a workbook keeps its cells until it is written. InMemory keeps every
// cell, and a text once however often it stands (shared strings);
// RowByRow keeps the current row only, the rows before it having gone to a
// temporary file in the workbook's own folder, and writes each text in its
// cell (no shared strings): the rows must come in order.
enum class Holding { InMemory, RowByRow };

class WorkbookWriter {
public:
    WorkbookWriter(const QString& file, Holding holding) : scratchFolder_(scratchFolder())
    {
        lxw_workbook_options options{};
        options.constant_memory = holding == Holding::RowByRow ? LXW_TRUE : LXW_FALSE;
        options.tmpdir = scratchFolder_.isEmpty() ? nullptr : scratchFolder_.data();
        workbook_ = workbook_new_opt(QFile::encodeName(file).constData(), &options);
        if (workbook_) {
            dateFormat_ = workbook_add_format(workbook_);
            format_set_num_format(dateFormat_, "yyyy-mm-dd");
            timeFormat_ = workbook_add_format(workbook_);
            format_set_num_format(timeFormat_, "yyyy-mm-dd hh:mm:ss");
            centredFormat_ = workbook_add_format(workbook_);
            format_set_align(centredFormat_, LXW_ALIGN_CENTER);
            centredDateFormat_ = workbook_add_format(workbook_);
            format_set_num_format(centredDateFormat_, "yyyy-mm-dd");
            format_set_align(centredDateFormat_, LXW_ALIGN_CENTER);
            centredTimeFormat_ = workbook_add_format(workbook_);
            format_set_num_format(centredTimeFormat_, "yyyy-mm-dd hh:mm:ss");
            format_set_align(centredTimeFormat_, LXW_ALIGN_CENTER);
        }
    }
    ~WorkbookWriter()
    {
        if (workbook_)
            workbook_close(workbook_);
    }
    WorkbookWriter(const WorkbookWriter&) = delete;
    WorkbookWriter& operator=(const WorkbookWriter&) = delete;

    bool opened() const { return workbook_ != nullptr; }

    QString addSheet(const Sheet& sheet)
    {
        lxw_worksheet* worksheet = workbook_add_worksheet(workbook_, sheet.name.toUtf8().constData());
        if (!worksheet)
            return QStringLiteral("无法添加工作表“%1”").arg(sheet.name);
        if (sheet.rows.size() > static_cast<size_t>(kMaxRows))
            return tooManyRows(sheet.name);
        for (size_t r = 0; r < sheet.rows.size(); ++r) {
            const QString problem = writeRow(worksheet, sheet.name, static_cast<int>(r), sheet.rows[r], sheet.centred);
            if (!problem.isEmpty())
                return problem;
        }
        if (sheet.fittedColumns)
            fitColumns(worksheet, sheet.rows);
        return {};
    }

    // A sheet of the header row (none when it is empty), then the rows of
    // `next` as they come.
    QString addStreamedSheet(const QString& name, const QVariantList& header, const RowSource& next)
    {
        lxw_worksheet* worksheet = workbook_add_worksheet(workbook_, name.toUtf8().constData());
        if (!worksheet)
            return QStringLiteral("无法添加工作表“%1”").arg(name);
        int r = 0;
        if (!header.isEmpty()) {
            if (QString problem = writeRow(worksheet, name, r++, header, false); !problem.isEmpty())
                return problem;
        }
        QVariantList row;
        QString problem;
        while (next(row, problem)) {
            if (r >= kMaxRows)
                return tooManyRows(name);
            if (problem = writeRow(worksheet, name, r++, row, false); !problem.isEmpty())
                return problem;
        }
        return problem;
    }

    // Writes the file; the workbook is gone afterwards whatever the result.
    bool close()
    {
        const lxw_error result = workbook_close(workbook_);
        workbook_ = nullptr;
        return result == LXW_NO_ERROR;
    }

private:
    // The parts and the rows written so far wait in the data root, not in
    // the system's temporary folder (often held in memory) nor in the
    // export's folder (which others may write).
    static QByteArray scratchFolder()
    {
        const QString folder = AppPaths::dataFile(QStringLiteral("Scratch"));
        return AppPaths::makeDataFolder(folder) ? QFile::encodeName(folder) : QByteArray();
    }

    static QString tooManyRows(const QString& sheetName)
    {
        return QStringLiteral("工作表“%1”超过Excel的%2行").arg(sheetName).arg(kMaxRows);
    }

    QString writeRow(lxw_worksheet* worksheet, const QString& sheetName, int r, const QVariantList& row, bool centred)
    {
        if (row.size() > kMaxColumns)
            return QStringLiteral("工作表“%1”第%2行超过Excel的%3列").arg(sheetName).arg(r + 1).arg(kMaxColumns);
        for (int c = 0; c < row.size(); ++c) {
            const QString problem = writeCell(worksheet, r, c, row.at(c), centred);
            if (!problem.isEmpty())
                return QStringLiteral("工作表“%1”单元格%2：%3").arg(sheetName, cellName(r, c), problem);
        }
        return {};
    }

    // Excel measures a column in widths of a digit; a Chinese character
    // takes two.
    static double shownWidth(const QVariant& value)
    {
        QString text;
        if (value.typeId() == QMetaType::QDate)
            text = QStringLiteral("yyyy-mm-dd");
        else if (value.typeId() == QMetaType::QDateTime)
            text = QStringLiteral("yyyy-mm-dd hh:mm:ss");
        else if (isNumber(value))
            text = QString::number(value.toDouble(), 'g', 15);
        else
            text = textOf(value);
        double width = 0;
        for (const QChar ch : text)
            width += ch.unicode() >= 0x2E80 ? 2 : 1;
        return width;
    }

    static void fitColumns(lxw_worksheet* worksheet, const std::vector<QVariantList>& rows)
    {
        std::vector<double> widths;
        for (const QVariantList& row : rows) {
            if (widths.size() < size_t(row.size()))
                widths.resize(size_t(row.size()), 0);
            for (int c = 0; c < row.size(); ++c)
                widths[size_t(c)] = std::max(widths[size_t(c)], shownWidth(row.at(c)));
        }
        for (size_t c = 0; c < widths.size(); ++c) {
            const auto column = static_cast<lxw_col_t>(c);
            worksheet_set_column(worksheet, column, column, std::max(widths[c] + 2, 8.43), nullptr);
        }
    }

    QString writeCell(lxw_worksheet* worksheet, int row, int column, const QVariant& value, bool centred)
    {
        lxw_format* plain = centred ? centredFormat_ : nullptr;
        lxw_format* dayFormat = centred ? centredDateFormat_ : dateFormat_;
        lxw_format* momentFormat = centred ? centredTimeFormat_ : timeFormat_;
        const auto r = static_cast<lxw_row_t>(row);
        const auto c = static_cast<lxw_col_t>(column);
        lxw_error result = LXW_NO_ERROR;
        if (!value.isValid() || value.isNull())
            return {};
        if (value.typeId() == QMetaType::Bool) {
            result = worksheet_write_boolean(worksheet, r, c, value.toBool(), plain);
        } else if (isNumber(value) && std::isfinite(value.toDouble())) {
            result = worksheet_write_number(worksheet, r, c, value.toDouble(), plain);
        } else if (value.typeId() == QMetaType::QDate && value.toDate() >= QDate(1900, 3, 1)) {
            const QDate date = value.toDate();
            lxw_datetime day = {date.year(), date.month(), date.day(), 0, 0, 0.0};
            result = worksheet_write_datetime(worksheet, r, c, &day, dayFormat);
        } else if (value.typeId() == QMetaType::QDateTime && value.toDateTime().isValid() &&
                   value.toDateTime().date() >= QDate(1900, 3, 1)) {
            const QDate date = value.toDateTime().date();
            const QTime time = value.toDateTime().time();
            lxw_datetime moment = {date.year(), date.month(), date.day(), time.hour(), time.minute(),
                                   time.second() + time.msec() / 1000.0};
            result = worksheet_write_datetime(worksheet, r, c, &moment, momentFormat);
        } else {
            const QString text = textOf(value);
            if (text.isEmpty())
                return {};
            if (text.size() > kMaxTextLength)
                return QStringLiteral("文字超过Excel允许的%1个字符").arg(kMaxTextLength);
            result = worksheet_write_string(worksheet, r, c, escapeText(text).toUtf8().constData(), plain);
        }
        if (result != LXW_NO_ERROR)
            return QString::fromUtf8(lxw_strerror(result));
        return {};
    }

    QByteArray scratchFolder_;
    lxw_workbook* workbook_ = nullptr;
    lxw_format* dateFormat_ = nullptr;
    lxw_format* timeFormat_ = nullptr;
    lxw_format* centredFormat_ = nullptr;
    lxw_format* centredDateFormat_ = nullptr;
    lxw_format* centredTimeFormat_ = nullptr;
};

// ---------------------------------------------------------------- reading

// What one read of a workbook may take, whatever the file claims about
// itself: a few kilobytes of zip can expand to gigabytes of XML, and a cell
// far down and to the right pads its row and the rows above it.
struct ReadBudget {
    qint64 bytesLeft = kMaxExpandedBytes;
    qint64 cellsLeft = kMaxCells;
    qint64 attributeWorkLeft = kMaxAttributeWork;
    bool exceeded = false;
    const ReadProgress* progress = nullptr;
    bool cancelled = false;
    qint64 toldAt = kMaxExpandedBytes;

    bool stopped() const { return exceeded || cancelled; }

    // Takes `count` expanded bytes; past the budget it is exceeded. Tells
    // the progress each megabyte, which may stop the read.
    bool takeBytes(qint64 count)
    {
        if (count > bytesLeft) {
            exceeded = true;
            return false;
        }
        bytesLeft -= count;
        if (progress && *progress && toldAt - bytesLeft >= kProgressStep) {
            toldAt = bytesLeft;
            cancelled = !(*progress)(int((kMaxExpandedBytes - bytesLeft) / 1024), int(kMaxExpandedBytes / 1024));
        }
        return !cancelled;
    }
    static constexpr qint64 kProgressStep = 1024 * 1024;

    bool takeAttributeWork(qint64 work)
    {
        attributeWorkLeft -= work;
        exceeded = exceeded || attributeWorkLeft < 0;
        return !exceeded;
    }

    // Takes `count` cells (or strings) from the budget; false, marking it
    // exceeded, when they are not there.
    bool take(qint64 count)
    {
        if (count > cellsLeft) {
            exceeded = true;
            return false;
        }
        cellsLeft -= count;
        return true;
    }
};

// What no part of a real workbook holds, found in its bytes before the
// parser sees them. QXmlStreamReader expands the entities a part declares
// in its own DOCTYPE, keeps a frame for every element still open, and once
// a start tag is whole checks each of its attributes against all before
// it, all before it hands over a token: by the time a parse loop could
// count, the memory or the time is spent. A workbook's parts carry no
// DOCTYPE, nest about ten levels deep, give an element a few dozen
// attributes at most and declare a dozen namespaces or so, nearly all on
// the root (the parser looks each prefix up among every declaration in
// scope). They are UTF-8 too, the one encoding in which the guard sees
// the markup the parser sees: in UTF-16 or UTF-7, say, a DTD would pass it
// unseen.
class MarkupGuard {
public:
    // False, for good, once the bytes so far hold a declaration (a DTD and
    // its entities), an element nested past kMaxDepth, a start tag with
    // more than kMaxAttributes, more than kMaxNamespaces namespace
    // declarations in scope, or what is not UTF-8: a byte no UTF-8 text
    // holds (NUL, and the byte order marks of UTF-16 and UTF-32) or an XML
    // declaration naming another encoding.
    bool accepts(const char* data, qint64 size)
    {
        for (const int foreign : {0x00, 0xFE, 0xFF}) {
            if (std::memchr(data, foreign, size_t(size)))
                refused_ = true;
        }
        const char* at = data;
        const char* const end = data + size;
        while (at < end && !refused_) {
            // Texts and attribute values are most of a part: skipped whole.
            if (state_ == State::Text || state_ == State::Quoted) {
                const auto* next = static_cast<const char*>(
                    std::memchr(at, state_ == State::Text ? '<' : quote_, size_t(end - at)));
                if (state_ == State::Text) {
                    textRun_ += (next ? next : end) - at;
                    refused_ = textRun_ > kMaxTextRunBytes;
                }
                if (!next)
                    break;
                at = next;
            }
            step(*at++);
        }
        return !refused_;
    }

    // The parser's work on the attributes of the tags seen since the last
    // call, in comparisons of two names or so.
    qint64 takeWork() { return std::exchange(work_, 0); }

private:
    enum class State { Text, Opened, Declaration, StartTag, Quoted, EndTag, Instruction, Comment, CData };

    void step(char c)
    {
        switch (state_) {
        case State::Text:
            if (c == '<') {
                state_ = State::Opened;
                textRun_ = 0;
            }
            break;
        case State::Opened:
            opened(c);
            break;
        case State::Declaration:
            declaration(c);
            break;
        case State::StartTag:
            startTag(c);
            break;
        case State::Quoted:
            if (c == quote_) {
                state_ = State::StartTag;
                nameEnded_ = true;
            }
            break;
        case State::EndTag:
            if (c == '>') {
                depth_ = std::max(0, depth_ - 1);
                closeScope();
                state_ = State::Text;
            }
            break;
        case State::Instruction:
            instruction(c);
            break;
        case State::Comment:
            endsAfter(c, '-');
            break;
        case State::CData:
            endsAfter(c, ']');
            break;
        }
        last_ = c;
    }

    void opened(char c)
    {
        attributes_ = 0;
        declaredHere_ = 0;
        name_.clear();
        nameEnded_ = false;
        marker_.clear();
        if (c == '/')
            state_ = State::EndTag;
        else if (c == '?')
            state_ = State::Instruction;
        else if (c == '!')
            state_ = State::Declaration;
        else
            state_ = State::StartTag;
    }

    // After "<!": a comment or a CDATA section; anything else belongs in a
    // DTD.
    void declaration(char c)
    {
        static constexpr std::string_view comment = "--";
        static constexpr std::string_view cdata = "[CDATA[";
        marker_ += c;
        if (marker_ == comment || marker_ == cdata) {
            state_ = marker_ == comment ? State::Comment : State::CData;
            closers_ = 0;
        } else if (!comment.starts_with(marker_) && !cdata.starts_with(marker_)) {
            refused_ = true;
        }
    }

    // Inside "<?...?>": the one that starts with "xml" is the XML
    // declaration, which may name the encoding; no real one is long.
    void instruction(char c)
    {
        if (c == '>' && last_ == '?') {
            state_ = State::Text;
            refused_ = isDeclaration() && (marker_.size() > kMaxDeclaration || !namesOnlyUtf8());
        } else if (marker_.size() <= kMaxDeclaration) {
            marker_ += c;
        }
    }

    bool isDeclaration() const
    {
        return marker_.size() >= 4 && QByteArrayView(marker_.data(), 3).compare("xml", Qt::CaseInsensitive) == 0
            && (std::isspace(static_cast<unsigned char>(marker_[3])) || marker_[3] == '?');
    }

    // Every encoding="..." of the declaration says UTF-8.
    bool namesOnlyUtf8() const
    {
        const std::string_view text = marker_;
        for (size_t at = text.find("encoding"); at != std::string_view::npos; at = text.find("encoding", at + 1)) {
            size_t i = at + 8;
            const auto skipSpace = [&] {
                while (i < text.size() && std::isspace(static_cast<unsigned char>(text[i])))
                    ++i;
            };
            skipSpace();
            if (i >= text.size() || text[i] != '=')
                continue;
            ++i;
            skipSpace();
            if (i >= text.size() || (text[i] != '"' && text[i] != '\''))
                return false;
            const size_t end = text.find(text[i], i + 1);
            if (end == std::string_view::npos)
                return false;
            const std::string_view name = text.substr(i + 1, end - i - 1);
            if (QByteArrayView(name.data(), qsizetype(name.size())).compare("UTF-8", Qt::CaseInsensitive) != 0)
                return false;
        }
        return true;
    }

    void startTag(char c)
    {
        if (c == '"' || c == '\'') {
            quote_ = c;
            state_ = State::Quoted;
        } else if (c == '=') {
            refused_ = ++attributes_ > kMaxAttributes;
            if (declaresNamespace() && inScope_ + ++declaredHere_ > kMaxNamespaces)
                refused_ = true;
        } else if (c == '>') {
            // What the parser does with the tag: each attribute against
            // all before it, each name's prefix among the declarations in
            // scope.
            work_ += qint64(attributes_) * (attributes_ + inScope_ + declaredHere_) + inScope_;
            if (last_ != '/') {
                refused_ = refused_ || ++depth_ > kMaxDepth;
                openScope();
            }
            state_ = State::Text;
        } else if (std::isspace(static_cast<unsigned char>(c))) {
            nameEnded_ = true;
        } else {
            if (nameEnded_) {
                name_.clear();
                nameEnded_ = false;
            }
            if (name_.size() < 6)
                name_ += c;
        }
    }

    // The attribute just named is "xmlns" or "xmlns:...".
    bool declaresNamespace() const
    {
        return name_.starts_with("xmlns") && (name_.size() == 5 || name_[5] == ':');
    }

    // The declarations of an element stay in scope until its end tag.
    void openScope()
    {
        declaredAt_.push_back(declaredHere_);
        inScope_ += declaredHere_;
    }

    void closeScope()
    {
        if (declaredAt_.empty())
            return;
        inScope_ -= declaredAt_.back();
        declaredAt_.pop_back();
    }

    // A comment ends at "-->", a CDATA section at "]]>".
    void endsAfter(char c, char closer)
    {
        if (c == '>' && closers_ >= 2)
            state_ = State::Text;
        closers_ = c == closer ? closers_ + 1 : 0;
    }

    static constexpr size_t kMaxDeclaration = 256;
    // Bytes of one text between two tags: the longest text a cell can
    // hold (kMaxTextLength characters), each written as a character
    // reference of ten bytes, stays well below it.
    static constexpr qint64 kMaxTextRunBytes = 1024 * 1024;

    State state_ = State::Text;
    std::string marker_;  // what follows "<!" or "<?"
    char quote_ = 0;
    char last_ = 0;
    int closers_ = 0;
    int attributes_ = 0;
    int depth_ = 0;
    std::string name_;      // the first letters of the name in a start tag
    bool nameEnded_ = false;
    int declaredHere_ = 0;  // namespace declarations of the start tag
    int inScope_ = 0;
    std::vector<int> declaredAt_;  // each open element's declarations
    qint64 textRun_ = 0;
    qint64 work_ = 0;
    bool refused_ = false;
};

// One part of the package, read as it inflates: the parser never holds more
// than a small buffer of it, every byte counts against the budget, and none
// reaches the parser before the guard has seen it.
class ZipPart : public QIODevice {
public:
    ZipPart(zip_file_t* file, QString name, ReadBudget& budget)
        : file_(file), name_(std::move(name)), budget_(budget)
    {
        QIODevice::open(QIODevice::ReadOnly | QIODevice::Unbuffered);
    }
    ~ZipPart() override { zip_fclose(file_); }
    ZipPart(const ZipPart&) = delete;
    ZipPart& operator=(const ZipPart&) = delete;

    bool isSequential() const override { return true; }
    // Also after a failure: the parser asks more of a device that is not
    // at its end for ever.
    bool atEnd() const override { return finished_ || failed_ || budget_.stopped(); }

    // Reads what the parser left (the archive checks a part's checksum at
    // its end); the reason when the part was damaged.
    QString finish()
    {
        char buffer[16 * 1024];
        while (!finished_ && !failed_ && !budget_.stopped() && readData(buffer, sizeof buffer) >= 0) {
        }
        return failed_ ? QStringLiteral("%1 已损坏：%2").arg(name_, damage_) : QString();
    }

protected:
    qint64 readData(char* data, qint64 maxSize) override
    {
        if (finished_ || failed_ || budget_.stopped())
            return -1;
        const zip_int64_t got = zip_fread(file_, data, static_cast<zip_uint64_t>(maxSize));
        if (got < 0) {
            failed_ = true;
            damage_ = zipProblemText(zip_error_code_zip(zip_file_get_error(file_)));
            qWarning("%s: %s", qPrintable(name_), zip_file_strerror(file_));
            return -1;
        }
        if (got == 0) {
            finished_ = true;
            return -1;
        }
        if (!guard_.accepts(data, got) || !budget_.takeAttributeWork(guard_.takeWork())) {
            budget_.exceeded = true;
            return -1;
        }
        return budget_.takeBytes(got) ? got : -1;
    }
    qint64 writeData(const char*, qint64) override { return -1; }

private:
    zip_file_t* file_;
    QString name_;
    ReadBudget& budget_;
    MarkupGuard guard_;
    bool finished_ = false;
    bool failed_ = false;
    QString damage_;
};

class ZipArchive {
public:
    ~ZipArchive()
    {
        if (archive_)
            zip_discard(archive_);
    }

    QString open(const QString& path)
    {
        int code = 0;
        archive_ = zip_open(QFile::encodeName(path).constData(), ZIP_RDONLY, &code);
        if (archive_)
            return {};
        zip_error_t zipError;
        zip_error_init_with_code(&zipError, code);
        qWarning("%s: %s", qPrintable(path), zip_error_strerror(&zipError));
        zip_error_fini(&zipError);
        return zipProblemText(code);
    }

    bool contains(const QString& name) const { return locate(name) >= 0; }
    // A part the archive holds twice, told; empty when none is.
    QString partHeldTwice() const { return partHeldTwiceText(archive_); }

    // The part, to be read once; nothing, with the reason in problem, when
    // it is missing or cannot be opened.
    std::unique_ptr<ZipPart> part(const QString& name, ReadBudget& budget, QString& problem) const
    {
        const zip_int64_t index = locate(name);
        if (index < 0) {
            problem = QStringLiteral("缺少 %1").arg(name);
            return nullptr;
        }
        zip_file_t* file = zip_fopen_index(archive_, static_cast<zip_uint64_t>(index), 0);
        if (!file) {
            qWarning("%s: %s", qPrintable(name), zip_strerror(archive_));
            problem = QStringLiteral("无法打开 %1：%2").arg(name, zipProblemText(zip_error_code_zip(zip_get_error(archive_))));
            return nullptr;
        }
        return std::make_unique<ZipPart>(file, name, budget);
    }

private:
    zip_int64_t locate(const QString& name) const
    {
        const QByteArray utf8 = name.toUtf8();
        const zip_int64_t exact = zip_name_locate(archive_, utf8.constData(), 0);
        // Some writers differ from their own relationships in letter case.
        return exact >= 0 ? exact : zip_name_locate(archive_, utf8.constData(), ZIP_FL_NOCASE);
    }

    zip_t* archive_ = nullptr;
};

// Parses one part with `parse`, which reads it through the reader it is
// given and says whether it understood it; the damage of the part, its
// XML's faults and a spent budget all end in nothing.
template <typename Result, typename Parse>
std::optional<Result> readPart(const ZipArchive& archive, const QString& name, ReadBudget& budget, QString& problem,
                               Parse parse)
{
    const std::unique_ptr<ZipPart> part = archive.part(name, budget, problem);
    if (!part)
        return std::nullopt;
    QXmlStreamReader xml(part.get());
    std::optional<Result> result = parse(xml);
    const QString damage = part->finish();
    if (!damage.isEmpty()) {
        problem = damage;
        return std::nullopt;
    }
    if (budget.stopped())
        return std::nullopt;
    return result;
}

struct Relationship {
    QString target;  // the part's name inside the package
    QString type;
};

QString partFolder(const QString& part)
{
    const int slash = part.lastIndexOf(u'/');
    return slash < 0 ? QString() : part.left(slash);
}

// The relationships part that belongs to a part: xl/workbook.xml has
// xl/_rels/workbook.xml.rels.
QString relationshipsPartOf(const QString& part)
{
    const QString folder = partFolder(part);
    const QString file = part.mid(part.lastIndexOf(u'/') + 1);
    return (folder.isEmpty() ? QString() : folder + u'/') + QStringLiteral("_rels/") + file + QStringLiteral(".rels");
}

QString resolveTarget(const QString& sourceFolder, const QString& target)
{
    const QString decoded = QUrl::fromPercentEncoding(target.toUtf8());
    if (decoded.startsWith(u'/'))
        return QDir::cleanPath(decoded.mid(1));
    return QDir::cleanPath(sourceFolder.isEmpty() ? decoded : sourceFolder + u'/' + decoded);
}

QString xmlProblem(const QString& part, const QXmlStreamReader& xml)
{
    qWarning("%s, line %lld: %s", qPrintable(part), xml.lineNumber(), qPrintable(xml.errorString()));
    return QStringLiteral("%1 的内容有误（第%2行）：%3").arg(part).arg(xml.lineNumber()).arg(xmlProblemText(xml));
}

// Attribute by local name, whatever its namespace prefix.
QString attribute(const QXmlStreamReader& xml, QStringView localName)
{
    for (const QXmlStreamAttribute& a : xml.attributes()) {
        if (a.name() == localName)
            return a.value().toString();
    }
    return {};
}

// The relationship id of a <sheet>: r:id, in the transitional or the strict
// relationships namespace.
QString relationshipId(const QXmlStreamReader& xml)
{
    for (const QXmlStreamAttribute& a : xml.attributes()) {
        if (a.name() == u"id" && a.namespaceUri().endsWith(u"relationships"))
            return a.value().toString();
    }
    return {};
}

std::optional<QHash<QString, Relationship>> parseRelationships(QXmlStreamReader& xml, const QString& part,
                                                                const QString& sourceFolder, ReadBudget& budget,
                                                                QString& problem)
{
    QHash<QString, Relationship> relationships;
    while (!xml.atEnd()) {
        xml.readNext();
        if (!xml.isStartElement() || xml.name() != u"Relationship")
            continue;
        if (attribute(xml, u"TargetMode").compare(u"External", Qt::CaseInsensitive) == 0)
            continue;
        if (!budget.take(1))
            return std::nullopt;
        relationships.insert(attribute(xml, u"Id"),
                             {resolveTarget(sourceFolder, attribute(xml, u"Target")), attribute(xml, u"Type")});
    }
    if (xml.hasError()) {
        problem = xmlProblem(part, xml);
        return std::nullopt;
    }
    return relationships;
}

// Excel writes characters XML cannot carry as _xHHHH_, and a literal
// "_x" sequence as _x005F_x.
QString unescapeText(const QString& text)
{
    if (!text.contains(QStringLiteral("_x")))
        return text;
    static const QRegularExpression escaped(QStringLiteral("_x([0-9A-Fa-f]{4})_"));
    QString result;
    qsizetype last = 0;
    for (auto it = escaped.globalMatch(text); it.hasNext();) {
        const QRegularExpressionMatch match = it.next();
        result += QStringView(text).mid(last, match.capturedStart() - last);
        result += QChar(static_cast<char16_t>(match.captured(1).toUInt(nullptr, 16)));
        last = match.capturedEnd();
    }
    result += QStringView(text).mid(last);
    return result;
}

// The text of a <si> or <is> element: its <t>, or the <t> of its runs,
// leaving out phonetic guides (<rPh>).
QString readRichText(QXmlStreamReader& xml)
{
    const QString element = xml.name().toString();
    QString text;
    while (xml.readNext() != QXmlStreamReader::Invalid) {
        if (xml.isEndElement() && xml.name() == element)
            break;
        if (!xml.isStartElement())
            continue;
        if (xml.name() == u"rPh")
            xml.skipCurrentElement();
        else if (xml.name() == u"t")
            text += xml.readElementText();
        // Runs each within bounds can still add up past what Excel holds;
        // no escape shrinks a text to less than a seventh.
        if (text.size() > 7 * qsizetype(kMaxTextLength))
            break;
    }
    return unescapeText(text);
}

std::optional<QStringList> parseSharedStrings(QXmlStreamReader& xml, const QString& part, ReadBudget& budget,
                                              QString& problem)
{
    QStringList strings;
    while (!xml.atEnd()) {
        xml.readNext();
        if (!xml.isStartElement() || xml.name() != u"si")
            continue;
        // A string of its own takes about twice what a cell does.
        if (!budget.take(2))
            return std::nullopt;
        strings.append(readRichText(xml));
        if (strings.back().size() > kMaxTextLength) {
            budget.exceeded = true;
            return std::nullopt;
        }
    }
    if (xml.hasError()) {
        problem = xmlProblem(part, xml);
        return std::nullopt;
    }
    return strings;
}

struct SheetEntry {
    QString name;
    QString relationshipId;
};

struct WorkbookPart {
    std::vector<SheetEntry> sheets;
    bool date1904 = false;
};

bool isTrue(const QString& flag)
{
    return flag == u"1" || flag.compare(u"true", Qt::CaseInsensitive) == 0;
}

std::optional<WorkbookPart> parseWorkbook(QXmlStreamReader& xml, const QString& part, ReadBudget& budget,
                                          QString& problem)
{
    WorkbookPart workbook;
    while (!xml.atEnd()) {
        xml.readNext();
        if (!xml.isStartElement())
            continue;
        if (xml.name() == u"workbookPr") {
            workbook.date1904 = isTrue(attribute(xml, u"date1904"));
        } else if (xml.name() == u"sheet") {
            if (!budget.take(1))
                return std::nullopt;
            workbook.sheets.push_back({attribute(xml, u"name"), relationshipId(xml)});
        }
    }
    if (xml.hasError()) {
        problem = xmlProblem(part, xml);
        return std::nullopt;
    }
    return workbook;
}

// "C5" → row 4, column 2; false when it is not a cell reference.
bool parseCellReference(const QString& reference, int& row, int& column)
{
    qsizetype i = 0;
    int col = 0;
    while (i < reference.size() && reference.at(i).isLetter() && reference.at(i).unicode() < 128) {
        col = col * 26 + (reference.at(i).toUpper().unicode() - u'A' + 1);
        if (col > kMaxColumns)
            return false;
        ++i;
    }
    if (i == 0 || i == reference.size())
        return false;
    bool ok = false;
    const int r = reference.mid(i).toInt(&ok);
    if (!ok || r < 1 || r > kMaxRows || !reference.at(i).isDigit())
        return false;
    row = r - 1;
    column = col - 1;
    return true;
}

struct CellRead {
    QString type;
    QString value;       // text of <v>
    QString inlineText;  // text of <is>
    bool hasInline = false;
};

// Reads the children of a <c> element up to its end.
CellRead readCellContent(QXmlStreamReader& xml)
{
    CellRead cell;
    cell.type = attribute(xml, u"t");
    while (xml.readNext() != QXmlStreamReader::Invalid) {
        if (xml.isEndElement() && xml.name() == u"c")
            break;
        if (!xml.isStartElement())
            continue;
        if (xml.name() == u"v") {
            cell.value = xml.readElementText();
        } else if (xml.name() == u"is") {
            cell.inlineText = readRichText(xml);
            cell.hasInline = true;
        } else {
            xml.skipCurrentElement();  // formula, extensions
        }
    }
    return cell;
}

// The value of a cell; an invalid QVariant for a cell without one. problem is
// set when the cell cannot be understood.
QVariant cellValue(const CellRead& cell, const QStringList& sharedStrings, QString& problem)
{
    const QString& type = cell.type;
    if (type == u"inlineStr")
        return cell.hasInline ? QVariant(cell.inlineText) : QVariant();
    if (cell.value.isEmpty())
        return {};
    if (type == u"s") {
        bool ok = false;
        const int index = cell.value.trimmed().toInt(&ok);
        if (!ok || index < 0 || index >= sharedStrings.size()) {
            problem = QStringLiteral("共享字符串编号“%1”不存在").arg(cell.value);
            return {};
        }
        return sharedStrings.at(index);
    }
    if (type == u"str" || type == u"e")
        return unescapeText(cell.value);
    if (type == u"b")
        return isTrue(cell.value.trimmed());
    if (type == u"d") {
        const QString text = cell.value.trimmed();
        const QDateTime moment = QDateTime::fromString(text, Qt::ISODate);
        if (!text.contains(u'T') || (moment.isValid() && moment.time() == QTime(0, 0))) {
            const QDate day = QDate::fromString(text.left(10), Qt::ISODate);
            if (day.isValid())
                return day;
        }
        if (moment.isValid())
            return moment;
        problem = QStringLiteral("日期“%1”无效").arg(cell.value);
        return {};
    }
    bool ok = false;
    const double number = cell.value.trimmed().toDouble(&ok);
    if (!ok) {
        problem = QStringLiteral("数值“%1”无效").arg(cell.value);
        return {};
    }
    return number;
}

// Puts the value in its place; false, putting nothing, when the rows above
// it or the empty cells before it would take more cells than the budget has.
bool putCell(std::vector<QVariantList>& rows, int row, int column, const QVariant& value, ReadBudget& budget)
{
    const auto newRows = std::max<qint64>(0, qint64(row) + 1 - qint64(rows.size()));
    const qint64 rowWidth = newRows > 0 ? 0 : rows[static_cast<size_t>(row)].size();
    if (!budget.take(newRows + std::max<qint64>(0, qint64(column) + 1 - rowWidth)))
        return false;
    if (newRows > 0)
        rows.resize(static_cast<size_t>(row) + 1);
    QVariantList& cells = rows[static_cast<size_t>(row)];
    if (cells.size() <= column)
        cells.resize(column + 1);
    cells[column] = value;
    return true;
}

std::optional<std::vector<QVariantList>> parseWorksheet(QXmlStreamReader& xml, const QString& sheetName,
                                                        const QStringList& sharedStrings, ReadBudget& budget,
                                                        QString& problem)
{
    std::vector<QVariantList> rows;
    int row = -1;
    int column = -1;
    while (!xml.atEnd()) {
        xml.readNext();
        if (!xml.isStartElement())
            continue;
        if (xml.name() == u"row") {
            const QString number = attribute(xml, u"r");
            bool ok = true;
            row = number.isEmpty() ? row + 1 : number.toInt(&ok) - 1;
            if (!ok || row < 0 || row >= kMaxRows) {
                problem = QStringLiteral("工作表“%1”中的行号“%2”无效").arg(sheetName, number);
                return std::nullopt;
            }
            column = -1;
        } else if (xml.name() == u"c") {
            const QString reference = attribute(xml, u"r");
            int cellRow = row < 0 ? 0 : row;
            int cellColumn = column + 1;
            if (!reference.isEmpty() && !parseCellReference(reference, cellRow, cellColumn)) {
                problem = QStringLiteral("工作表“%1”中的单元格位置“%2”无效").arg(sheetName, reference);
                return std::nullopt;
            }
            if (cellColumn >= kMaxColumns) {
                problem = QStringLiteral("工作表“%1”第%2行的列超过Excel的%3列").arg(sheetName).arg(cellRow + 1).arg(kMaxColumns);
                return std::nullopt;
            }
            column = cellColumn;
            const CellRead cell = readCellContent(xml);
            QString cellProblem;
            const QVariant value = cellValue(cell, sharedStrings, cellProblem);
            if (!cellProblem.isEmpty()) {
                problem = QStringLiteral("工作表“%1”单元格%2：%3").arg(sheetName, cellName(cellRow, cellColumn), cellProblem);
                return std::nullopt;
            }
            if (value.typeId() == QMetaType::QString && value.toString().size() > kMaxTextLength) {
                budget.exceeded = true;
                return std::nullopt;
            }
            if (value.isValid() && !putCell(rows, cellRow, cellColumn, value, budget))
                return std::nullopt;
        }
    }
    if (xml.hasError()) {
        qWarning("sheet %s, line %lld: %s", qPrintable(sheetName), xml.lineNumber(), qPrintable(xml.errorString()));
        problem = QStringLiteral("工作表“%1”的内容有误（第%2行）：%3").arg(sheetName).arg(xml.lineNumber()).arg(xmlProblemText(xml));
        return std::nullopt;
    }
    return rows;
}

bool looksLikeOldExcelFile(const QString& path)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return false;
    static const QByteArray compoundFileSignature("\xD0\xCF\x11\xE0\xA1\xB1\x1A\xE1", 8);
    return file.read(8) == compoundFileSignature;
}

// The main part the package's relationships name, or where Excel puts it
// when the package has none. Relationships that cannot be read refuse the
// file: a damaged part is never passed over as a missing one.
std::optional<QString> officeDocumentPart(const ZipArchive& archive, ReadBudget& budget, QString& problem)
{
    const QString fallback = QStringLiteral("xl/workbook.xml");
    const QString name = QStringLiteral("_rels/.rels");
    if (!archive.contains(name))
        return fallback;
    const auto relationships = readPart<QHash<QString, Relationship>>(
        archive, name, budget, problem,
        [&](QXmlStreamReader& xml) { return parseRelationships(xml, name, QString(), budget, problem); });
    if (!relationships)
        return std::nullopt;
    for (const Relationship& r : *relationships) {
        if (r.type.endsWith(u"/officeDocument"))
            return r.target;
    }
    return fallback;
}

// What every sheet of a workbook is read with.
struct Package {
    WorkbookPart workbook;
    QHash<QString, Relationship> relationships;
    QStringList sharedStrings;
};

std::optional<Package> openPackage(const ZipArchive& archive, ReadBudget& budget, QString& problem)
{
    const std::optional<QString> mainPart = officeDocumentPart(archive, budget, problem);
    if (!mainPart || budget.stopped())
        return std::nullopt;
    const QString& workbookName = *mainPart;
    if (!archive.contains(workbookName)) {
        problem = QStringLiteral("不是Excel工作簿：缺少 %1").arg(workbookName);
        return std::nullopt;
    }
    Package package;
    std::optional<WorkbookPart> workbook = readPart<WorkbookPart>(
        archive, workbookName, budget, problem,
        [&](QXmlStreamReader& xml) { return parseWorkbook(xml, workbookName, budget, problem); });
    if (!workbook)
        return std::nullopt;
    package.workbook = std::move(*workbook);

    const QString relsName = relationshipsPartOf(workbookName);
    auto relationships = readPart<QHash<QString, Relationship>>(
        archive, relsName, budget, problem, [&](QXmlStreamReader& xml) {
            return parseRelationships(xml, relsName, partFolder(workbookName), budget, problem);
        });
    if (!relationships)
        return std::nullopt;
    package.relationships = std::move(*relationships);

    for (const Relationship& r : std::as_const(package.relationships)) {
        if (!r.type.endsWith(u"/sharedStrings"))
            continue;
        std::optional<QStringList> strings = readPart<QStringList>(
            archive, r.target, budget, problem,
            [&](QXmlStreamReader& xml) { return parseSharedStrings(xml, r.target, budget, problem); });
        if (!strings)
            return std::nullopt;
        package.sharedStrings = std::move(*strings);
    }
    return package;
}

// The sheet of one <sheet> entry of the workbook. Each entry reads its
// part anew, against the same budget: entries that all name one part cost
// what as many parts would.
std::optional<Sheet> readEntry(const ZipArchive& archive, const Package& package, const SheetEntry& entry,
                               ReadBudget& budget, QString& problem)
{
    Sheet sheet{entry.name, {}, package.workbook.date1904};
    const auto found = package.relationships.constFind(entry.relationshipId);
    if (found == package.relationships.cend()) {
        problem = QStringLiteral("工作簿中找不到工作表“%1”的内容").arg(entry.name);
        return std::nullopt;
    }
    // Chart sheets and dialog sheets hold no cells.
    if (!found->type.endsWith(u"/worksheet"))
        return sheet;
    // The sheet's own faults name it already; a part that is missing or
    // damaged is told as the sheet's.
    QString partProblem;
    auto rows = readPart<std::vector<QVariantList>>(archive, found->target, budget, partProblem,
                                                    [&](QXmlStreamReader& xml) {
        return parseWorksheet(xml, entry.name, package.sharedStrings, budget, problem);
    });
    if (!partProblem.isEmpty())
        problem = QStringLiteral("工作表“%1”无法读取：%2").arg(entry.name, partProblem);
    if (!rows)
        return std::nullopt;
    sheet.rows = std::move(*rows);
    return sheet;
}

QString tooLargeMessage(const QString& path)
{
    return QStringLiteral("“%1”过大或已损坏（超过%2万个单元格、解压后超过%3MB、单元格文字超过%4个字符，"
                          "或含有工作簿不会有的结构），不能读取")
        .arg(path)
        .arg(kMaxCells / 10000)
        .arg(kMaxExpandedBytes / (1024 * 1024))
        .arg(kMaxTextLength);
}

// Opens the workbook at path and hands it to `read`; the message for the
// user, naming the file, when either fails. Whatever the file holds, what
// reading it takes stays within the budget: past it the file is refused.
template <typename Result, typename Read>
std::optional<Result> readFile(const QString& path, QString* error, ReadFailure* failure, const ReadProgress& progress,
                               Read read)
{
    const auto fail = [&](ReadFailure kind, const QString& message) -> std::optional<Result> {
        setError(error, message);
        if (failure)
            *failure = kind;
        return std::nullopt;
    };
    const QFileInfo info(path);
    if (!info.exists() || info.isDir())
        return fail(ReadFailure::Unreadable, QStringLiteral("文件“%1”不存在").arg(path));
    if (looksLikeOldExcelFile(path))
        return fail(ReadFailure::Unreadable,
                    QStringLiteral("“%1”是旧版Excel（.xls）文件或加了密码，请在Excel中另存为.xlsx后再导入").arg(path));
    ZipArchive archive;
    const QString reason = archive.open(path);
    if (!reason.isEmpty())
        return fail(ReadFailure::Unreadable, QStringLiteral("“%1”不是Excel工作簿（.xlsx）：%2").arg(path, reason));
    if (const QString twice = archive.partHeldTwice(); !twice.isEmpty())
        return fail(ReadFailure::Unreadable, QStringLiteral("“%1”无法读取：%2").arg(path, twice));
    ReadBudget budget;
    budget.progress = &progress;
    QString problem;
    ReadFailure kind = ReadFailure::Unreadable;
    std::optional<Result> result;
    try {
        result = read(archive, budget, problem, kind);
    } catch (const std::bad_alloc&) {
        // The budget keeps far below what a machine has; should memory
        // still run out, it is this file's doing.
        budget.exceeded = true;
    }
    if (budget.exceeded)
        return fail(ReadFailure::TooLarge, tooLargeMessage(path));
    if (budget.cancelled)
        return fail(ReadFailure::Cancelled, QStringLiteral("已取消读取“%1”").arg(path));
    if (!result)
        return fail(kind, kind == ReadFailure::NoSuchSheet ? problem
                                                           : QStringLiteral("“%1”无法读取：%2").arg(path, problem));
    if (failure)
        *failure = ReadFailure::None;
    return result;
}

} // namespace

namespace {

// Writes a workbook by `fill` into a file of its own without a name and
// puts it at path once it is complete: a failed export never leaves a
// half-written file or destroys the old one, and nothing is ever written
// through a name another account could have pointed elsewhere.
bool writeThroughUserFile(const QString& path, Holding holding, QString* error,
                          const std::function<QString(WorkbookWriter&)>& fill)
{
    UserFile file(path);
    if (!file.isOpen()) {
        setError(error, file.problem());
        return false;
    }
    QString problem;
    {
        // libxlsxwriter opens its file by name, when it closes: the name of
        // the open file itself.
        WorkbookWriter writer(file.openName(), holding);
        problem = writer.opened() ? fill(writer) : QStringLiteral("无法创建工作簿");
        // The library's own words for a file it could not write tell the
        // user nothing: the disk says why.
        if (problem.isEmpty() && !writer.close()) {
            file.writerFailed();
            problem = file.problem();
        }
    }
    if (problem.isEmpty() && !file.commit())
        problem = file.problem();
    if (!problem.isEmpty()) {
        setError(error, problem);
        return false;
    }
    return true;
}

} // namespace

bool writeWorkbook(const QString& path, const std::vector<Sheet>& sheets, QString* error)
{
    if (sheets.empty()) {
        setError(error, QStringLiteral("没有要写入的工作表"));
        return false;
    }
    for (size_t i = 0; i < sheets.size(); ++i) {
        const QString problem = sheetNameProblem(sheets[i].name);
        if (!problem.isEmpty()) {
            setError(error, problem);
            return false;
        }
        for (size_t j = 0; j < i; ++j) {
            if (sheets[j].name.compare(sheets[i].name, Qt::CaseInsensitive) == 0) {
                setError(error, QStringLiteral("工作表名称“%1”重复").arg(sheets[i].name));
                return false;
            }
        }
    }
    return writeThroughUserFile(path, Holding::InMemory, error, [&](WorkbookWriter& writer) {
        QString problem;
        for (size_t i = 0; problem.isEmpty() && i < sheets.size(); ++i)
            problem = writer.addSheet(sheets[i]);
        return problem;
    });
}

bool writeStreamedWorkbook(const QString& path, const QString& sheetName, const QVariantList& header,
                           const RowSource& next, QString* error)
{
    if (const QString problem = sheetNameProblem(sheetName); !problem.isEmpty()) {
        setError(error, problem);
        return false;
    }
    return writeThroughUserFile(path, Holding::RowByRow, error, [&](WorkbookWriter& writer) {
        return writer.addStreamedSheet(sheetName, header, next);
    });
}

bool writeWorkbook(const QString& path, const QString& sheetName, const std::vector<QVariantList>& rows, QString* error)
{
    return writeWorkbook(path, std::vector<Sheet>{Sheet{sheetName, rows}}, error);
}

std::optional<std::vector<Sheet>> readWorkbook(const QString& path, QString* error, ReadFailure* failure,
                                               const ReadProgress& progress)
{
    return readFile<std::vector<Sheet>>(
        path, error, failure, progress, [](const ZipArchive& archive, ReadBudget& budget, QString& problem, ReadFailure&) {
            const std::optional<Package> package = openPackage(archive, budget, problem);
            if (!package)
                return std::optional<std::vector<Sheet>>();
            std::vector<Sheet> sheets;
            for (const SheetEntry& entry : package->workbook.sheets) {
                std::optional<Sheet> sheet = readEntry(archive, *package, entry, budget, problem);
                if (!sheet)
                    return std::optional<std::vector<Sheet>>();
                sheets.push_back(std::move(*sheet));
            }
            return std::optional<std::vector<Sheet>>(std::move(sheets));
        });
}

std::optional<Sheet> readSheet(const QString& path, const QString& sheetName, QString* error, ReadFailure* failure,
                               const ReadProgress& progress)
{
    return readFile<Sheet>(
        path, error, failure, progress, [&](const ZipArchive& archive, ReadBudget& budget, QString& problem, ReadFailure& kind) {
            const std::optional<Package> package = openPackage(archive, budget, problem);
            if (!package)
                return std::optional<Sheet>();
            // Only the sheet asked for is read: the others cost nothing.
            for (const SheetEntry& entry : package->workbook.sheets) {
                if (entry.name.compare(sheetName, Qt::CaseInsensitive) == 0)
                    return readEntry(archive, *package, entry, budget, problem);
            }
            problem = QStringLiteral("“%1”中没有工作表“%2”").arg(path, sheetName);
            kind = ReadFailure::NoSuchSheet;
            return std::optional<Sheet>();
        });
}

QDate dateFromSerial(double serial, bool date1904)
{
    // 2958465 is 9999-12-31 in the 1900 system; beyond it no date exists.
    if (!std::isfinite(serial) || serial < 0 || serial >= 2958466.0)
        return {};
    const auto day = static_cast<qint64>(std::floor(serial));
    QDate date;
    if (date1904)
        date = QDate(1904, 1, 1).addDays(day);
    else if (day < 1 || day == 60)
        return {};
    else if (day < 60)
        date = QDate(1899, 12, 31).addDays(day);
    else
        date = QDate(1899, 12, 30).addDays(day);
    return date <= QDate(9999, 12, 31) ? date : QDate();
}

} // namespace platform::xlsx
