#include "platform/report/report.h"

#include "platform/db/collation.h"
#include "platform/paths.h"
#include "platform/db/sql_dialect.h"
#include "platform/user_files.h"

#include <QCollator>
#include <QFile>
#include <QFontMetricsF>
#include <QHash>
#include <QLocale>
#include <QPainter>
#include <QPdfWriter>
#include <QPrinter>
#include <QSqlField>
#include <QSqlRecord>
#include <QStaticText>
#include <QVarLengthArray>
#include <algorithm>
#include <cmath>
#include <iterator>
#include <limits>
#include <numeric>

namespace platform::report {

namespace {

// The one face of every report: installed with the program, so a report
// breaks into the same pages on every workstation.
const QString kFontFamily = QStringLiteral("WenQuanYi Micro Hei");
const QString kMonoFontFamily = QStringLiteral("WenQuanYi Micro Hei Mono");
const QString kTwinFolder = QStringLiteral("针式打印机单据模板");

constexpr double kCellPaddingMm = 1.0;
constexpr double kCellPaddingVMm = 0.6;
constexpr double kGapMm = 2.0;
// Texts wrap where a line may break: between Chinese characters, at blanks
// and after punctuation, never inside a run of digits or Latin letters (a
// phone number, a document number, "Φ25×12000"). A run wider than its box
// shrinks the whole text until it fits, as numbers do.
constexpr int kTextFlags = Qt::TextWordWrap;
// What numbers and dates are written in.
const QString kFigureCharacters = QStringLiteral("0123456789,.-+: ");

// Plain digits, never an exponent: the value taken to the 15 significant
// digits the program reads its doubles at, then written in full.
QString plainNumber(double value)
{
    const double rounded = QString::number(value, 'g', 15).toDouble();
    if (rounded == 0)
        return QStringLiteral("0");
    return QString::number(rounded, 'f', QLocale::FloatingPointShortest);
}

const QLocale& numberLocale(bool thousands)
{
    // The C locale leaves the group separator out unless told otherwise.
    const auto withOptions = [](QLocale::NumberOptions options) {
        QLocale locale(QLocale::C);
        locale.setNumberOptions(options);
        return locale;
    };
    static const QLocale grouped = withOptions(QLocale::NumberOptions());
    static const QLocale plain = withOptions(QLocale::OmitGroupSeparator);
    return thousands ? grouped : plain;
}

// "-0.00", "-0,000.0": a minus sign before nothing but zeros and separators.
bool isNegativeZero(QStringView text)
{
    if (text.size() < 2 || text.front() != u'-')
        return false;
    for (const QChar c : text.mid(1))
        if (c != u'0' && c != u',' && c != u'.')
            return false;
    return true;
}

QString fixedNumber(double value, int decimals, bool thousands)
{
    QString text = numberLocale(thousands).toString(value, 'f', decimals);
    // A negative amount that rounds to nothing shows as nothing negative.
    if (isNegativeZero(text))
        text.remove(0, 1);
    return text;
}

bool isNumberType(const QVariant& value)
{
    return platform::isNumberType(value.typeId());
}

// yyyy-MM-dd, then " hh:mm" and ":ss" if any; a digit is any decimal digit
// and one line break may end the text. Checked by hand: every text cell of
// a long report asks.
bool isDateText(QStringView text)
{
    if (text.endsWith(u'\n'))
        text.chop(1);
    const auto digits = [&](qsizetype from, qsizetype count) {
        for (qsizetype i = from; i < from + count; ++i)
            if (!text[i].isDigit())
                return false;
        return true;
    };
    if (text.size() != 10 && text.size() != 16 && text.size() != 19)
        return false;
    if (!digits(0, 4) || text[4] != u'-' || !digits(5, 2) || text[7] != u'-' || !digits(8, 2))
        return false;
    if (text.size() == 10)
        return true;
    if (text[10] != u' ' || !digits(11, 2) || text[13] != u':' || !digits(14, 2))
        return false;
    return text.size() == 16 || (text[16] == u':' && digits(17, 2));
}

// The text a value holds, read in place: a long report asks every cell.
const QString* textIn(const QVariant& value)
{
    return value.typeId() == QMetaType::QString ? static_cast<const QString*>(value.constData()) : nullptr;
}

// Numbers and dates are read whole: they never wrap, they shrink to fit
// their cell. Only texts wrap. For a value known not to be NULL: every
// cell of a long report asks, its type once.
bool readWholeValue(const QVariant& value, const Column& column)
{
    const int type = value.typeId();
    if (type == QMetaType::QDate || type == QMetaType::QDateTime || platform::isNumberType(type))
        return true;
    bool ok = false;
    if (column.decimals >= 0 && std::isfinite(value.toDouble(&ok)) && ok)
        return true;
    // SQLite hands dates back as their text.
    return type == QMetaType::QString && isDateText(*static_cast<const QString*>(value.constData()));
}

bool readWhole(const QVariant& value, const Column& column)
{
    return !value.isNull() && readWholeValue(value, column);
}

// One column's sort keys for every row, each value replaced by its rank
// among the column's distinct values (texts in pinyin order, ties by code
// point): rows then compare by numbers only, and the collator runs once per
// distinct text rather than once per comparison. A column of few distinct
// values keeps its ranks alone, four bytes a row; one of many (行ID, an
// amount) keeps each value's kind and number, nine.
class SortColumn {
public:
    SortColumn() = default;
    SortColumn(std::vector<quint32> ranks, bool descending) : ranks_(std::move(ranks)), descending_(descending) {}
    SortColumn(std::vector<quint8> kinds, std::vector<double> values, bool descending)
        : kinds_(std::move(kinds)), values_(std::move(values)), descending_(descending)
    {
    }

    // Below zero when row a comes first in the report's order.
    int compare(size_t a, size_t b) const
    {
        int order = 0;
        if (kinds_.empty()) {
            order = ranks_[a] < ranks_[b] ? -1 : (ranks_[b] < ranks_[a] ? 1 : 0);
        } else if (kinds_[a] != kinds_[b]) {
            order = kinds_[a] < kinds_[b] ? -1 : 1;
        } else {
            order = values_[a] < values_[b] ? -1 : (values_[b] < values_[a] ? 1 : 0);
        }
        return descending_ ? -order : order;
    }

private:
    std::vector<quint32> ranks_;
    std::vector<quint8> kinds_;   // platform::SortKind
    std::vector<double> values_;  // the number, the seconds, or the text's rank
    bool descending_ = false;
};

int codePointCompare(const QString& a, const QString& b)
{
    return QStringView(a).compare(QStringView(b), Qt::CaseSensitive);
}

// Dense ranks of distinct keys as the grids order them: by kind, then
// numbers and dates by value, texts in pinyin and ties by code point; keys
// that compare the same share a rank.
std::vector<quint32> ranksOf(const std::vector<platform::SortKey>& distinct)
{
    const QCollator collator = platform::pinyinCollator();
    std::vector<QCollatorSortKey> collated;
    std::vector<int> collatedAt(distinct.size(), -1);
    for (size_t i = 0; i < distinct.size(); ++i)
        if (distinct[i].kind == platform::SortKind::Text) {
            collatedAt[i] = int(collated.size());
            collated.push_back(collator.sortKey(distinct[i].text));
        }
    const auto compare = [&](int a, int b) {
        const platform::SortKey& x = distinct[size_t(a)];
        const platform::SortKey& y = distinct[size_t(b)];
        if (x.kind != y.kind)
            return x.kind < y.kind ? -1 : 1;
        if (x.kind != platform::SortKind::Text)
            return x.value < y.value ? -1 : (y.value < x.value ? 1 : 0);
        const int byPinyin = collated[size_t(collatedAt[size_t(a)])].compare(collated[size_t(collatedAt[size_t(b)])]);
        return byPinyin != 0 ? byPinyin : codePointCompare(x.text, y.text);
    };
    std::vector<int> order(distinct.size());
    std::iota(order.begin(), order.end(), 0);
    std::sort(order.begin(), order.end(), [&](int a, int b) { return compare(a, b) < 0; });
    std::vector<quint32> ranks(distinct.size(), 0);
    quint32 rank = 0;
    for (size_t i = 0; i < order.size(); ++i) {
        if (i > 0 && compare(order[i - 1], order[i]) != 0)
            ++rank;
        ranks[size_t(order[i])] = rank;
    }
    return ranks;
}

// One column's sort keys built a row at a time, in row order. Every value
// is keyed once per distinct value (a long report repeats its names and
// dates), and no text is kept but the distinct ones. Past kMostDistinct
// distinct values the column keeps numbers as they come, texts still by
// their distinct entry.
class SortColumnBuilder {
public:
    void reserve(size_t rows)
    {
        if (!raw_) {
            codes_.reserve(rows);
            return;
        }
        kinds_.reserve(rows);
        values_.reserve(rows);
    }

    void add(const QVariant& value)
    {
        const QString* text = textIn(value);
        const platform::SortKey key = text ? platform::SortKey{} : platform::sortKeyOf(value);
        const bool textual = text || key.kind == platform::SortKind::Text;
        if (raw_ && !textual) {
            kinds_.push_back(quint8(key.kind));
            values_.push_back(key.value);
            return;
        }
        const quint32 entry = textual ? textEntry(text ? *text : key.text) : valueEntry(key);
        if (raw_) {
            kinds_.push_back(kEntry);
            values_.push_back(entry);
            return;
        }
        codes_.push_back(entry);
        if (distinct_.size() > kMostDistinct)
            becomeRaw();
    }

    // What the column holds so far, in bytes.
    size_t bytes() const
    {
        return codes_.capacity() * sizeof(quint32) + kinds_.capacity() + values_.capacity() * sizeof(double)
               + distinct_.size() * kBytesPerDistinct;
    }

    SortColumn finish(bool descending)
    {
        const std::vector<quint32> ranks = ranksOf(distinct_);
        if (!raw_) {
            for (quint32& code : codes_)
                code = ranks[code];
            return SortColumn(std::move(codes_), descending);
        }
        for (size_t r = 0; r < kinds_.size(); ++r) {
            if (kinds_[r] != kEntry)
                continue;
            const size_t i = size_t(values_[r]);
            kinds_[r] = quint8(distinct_[i].kind);
            values_[r] = distinct_[i].kind == platform::SortKind::Text ? double(ranks[i]) : distinct_[i].value;
        }
        return SortColumn(std::move(kinds_), std::move(values_), descending);
    }

private:
    // A value kept as its place among distinct_, its key found at finish.
    static constexpr quint8 kEntry = 0xff;
    static constexpr size_t kMostDistinct = 65536;
    // A distinct value with its text and its place in the lookups.
    static constexpr size_t kBytesPerDistinct = 96;

    quint32 textEntry(const QString& shown)
    {
        // Neighbours often hold the same text (the table was filled in some
        // order): compared before it is looked up.
        if (lastText_ < 0 || shown != lastShown_) {
            auto known = textEntries_.constFind(shown);
            if (known == textEntries_.cend()) {
                known = textEntries_.insert(shown, quint32(distinct_.size()));
                distinct_.push_back(platform::sortKeyOf(shown));
            }
            lastText_ = qint64(*known);
            lastShown_ = shown;
        }
        return quint32(lastText_);
    }

    quint32 valueEntry(const platform::SortKey& key)
    {
        const QPair<int, double> value(int(key.kind), key.value == 0 ? 0.0 : key.value);
        auto known = valueEntries_.constFind(value);
        if (known == valueEntries_.cend()) {
            known = valueEntries_.insert(value, quint32(distinct_.size()));
            distinct_.push_back(key);
        }
        return *known;
    }

    // Many distinct values: numbers from here on are kept as they are.
    void becomeRaw()
    {
        raw_ = true;
        kinds_.assign(codes_.size(), kEntry);
        kinds_.reserve(codes_.capacity());
        values_.reserve(codes_.capacity());
        for (const quint32 code : codes_)
            values_.push_back(code);
        codes_ = std::vector<quint32>();
        valueEntries_.clear();
    }

    bool raw_ = false;
    std::vector<quint32> codes_;
    std::vector<quint8> kinds_;
    std::vector<double> values_;
    std::vector<platform::SortKey> distinct_;
    QHash<QString, quint32> textEntries_;
    QHash<QPair<int, double>, quint32> valueEntries_;
    QString lastShown_;
    qint64 lastText_ = -1;
};

// The keys of the template's order among `names`, each with whether it
// descends: its group field, its sort keys, then 行ID where there is one;
// without any of them every column in turn.
std::vector<std::pair<int, bool>> orderKeys(const QStringList& names, const Template& layout)
{
    std::vector<std::pair<int, bool>> keys;
    const auto add = [&](const QString& field, bool descending) {
        for (int i = 0; i < names.size(); ++i)
            if (names.at(i).compare(field, Qt::CaseInsensitive) == 0) {
                keys.emplace_back(i, descending);
                return;
            }
    };
    if (!layout.groupField.isEmpty())
        add(layout.groupField, false);
    for (const SortField& key : layout.sort)
        add(key.field, key.descending);
    add(QStringLiteral("行ID"), false);
    if (keys.empty())
        for (int c = 0; c < names.size(); ++c)
            keys.emplace_back(c, false);
    return keys;
}

// The order of the rows by their keys, as the grids sort (see
// platform::SortKey), in memory: the same order on both backends, whatever
// collation the server has. Rows equal on every key keep the order they
// came in.
std::vector<int> rowOrder(const std::vector<SortColumn>& columns, size_t count)
{
    std::vector<int> order(count);
    std::iota(order.begin(), order.end(), 0);
    std::sort(order.begin(), order.end(), [&](int a, int b) {
        for (const SortColumn& column : columns)
            if (const int c = column.compare(size_t(a), size_t(b)); c != 0)
                return c < 0;
        return a < b;
    });
    return order;
}

// The order of rows held whole, by the keys `orderKeys` names among their columns.
std::vector<int> rowOrder(const Rows& rows, const std::vector<std::pair<int, bool>>& keys)
{
    std::vector<SortColumn> columns;
    for (const auto& [column, descending] : keys) {
        SortColumnBuilder builder;
        builder.reserve(size_t(rows.size()));
        for (int r = 0; r < rows.size(); ++r)
            builder.add(rows.at(r, column));
        columns.push_back(builder.finish(descending));
    }
    return rowOrder(columns, size_t(rows.size()));
}

// The rows in the template's order.
Rows sortedRows(Rows rows, const Template& layout)
{
    const std::vector<int> order = rowOrder(rows, orderKeys(rows.columns(), layout));
    if (std::is_sorted(order.begin(), order.end()))
        return rows;
    std::vector<QVariantList> lines;
    lines.reserve(order.size());
    for (const int r : order)
        lines.push_back(rows.row(r));
    return Rows(rows.columns(), std::move(lines));
}

void requireFields(const QStringList& columns, const Template& layout)
{
    for (const QString& field : layout.fields()) {
        bool found = false;
        for (const QString& column : columns)
            found = found || column.compare(field, Qt::CaseInsensitive) == 0;
        if (!found)
            throw ReportError(QStringLiteral("报表模板 %1 的字段 \"%2\" 在打印数据中不存在").arg(layout.name, field));
    }
}

// One line of the table body as it is painted.
struct Line {
    enum class Kind { Data, GroupHeader, Subtotal, GrandTotal, Signatures };
    Kind kind = Kind::Data;
    QStringList cells;
    QList<bool> whole;   // per cell: a number or date, kept on one line

    bool isWhole(int cell) const { return cell < whole.size() && whole.at(cell); }
};

// Where the walk through the report's lines stands: before the lines of
// row `row` (past the last row, before the closing lines), `step` of them
// done. A page keeps the one it starts at, and is walked again from there
// when it is painted. A group's sums are the layout's, kept by the group's
// place: a page may begin inside a run of rows counted together.
struct Cursor {
    int row = 0;
    int step = 0;
    bool inGroup = false;
    QString group;    // the open group's text
    int groups = 0;   // the groups opened so far
};

// A line as the walk gives it: what it is, the row of a data line, the text
// of a group heading, the group a subtotal closes.
struct WalkedLine {
    Line::Kind kind = Line::Kind::Data;
    const QVariantList* values = nullptr;
    QString text;
    int group = -1;
    double height = 0;   // of a data line
};

// What the walk reads of a data row: its height, its group's text (when
// grouped), its summed values.
struct RowFacts {
    double height = 0;
    const QString* group = nullptr;
    const double* amounts = nullptr;
};

struct Page {
    Cursor start;
    int lineCount = 0;
};

struct RowScratch {
    QString group;
    std::vector<double> amounts;
};

// What laying out keeps of each row while rows that come out of order are
// put in order: its height, its group and the values of the summed columns.
struct RowFigures {
    std::vector<double> heights;
    std::vector<double> amounts;   // row by row, the summed columns side by side
    std::vector<int> groups;       // into texts
    QStringList texts;
    QHash<QString, int> textIds;
};

// A line of the page being filled, as a page break sees it.
struct OpenLine {
    Line::Kind kind = Line::Kind::Data;
    double height = 0;
    Cursor before;
};

// A text fitted to its box: wrapped at the box's width, shrunk by `scale`
// where a run that may not break is wider than the box. The height holds
// the cell's padding.
struct Fit {
    double scale = 1;
    double height = 0;
};

// A text measured in one font (one of the layout's own) at one width.
struct HeightKey {
    const QFont* font = nullptr;
    double width = 0;
    QString text;
    bool operator==(const HeightKey& other) const = default;
};

size_t qHash(const HeightKey& key, size_t seed = 0)
{
    return qHashMulti(seed, quintptr(key.font), key.width, key.text);
}

// Bounded: a report of all-different values must not hold them all.
constexpr qsizetype kRemembered = 50000;

// Lays a report out for one device and paints it there, a page at a time.
// Laying out measures every line's height (the page breaks and the page
// count need no more) and sums the totals; a line's texts are made when its
// page is painted. All lengths are in device pixels.
class PageLayout {
public:
    PageLayout(const Report& report, const Formulas& formulas, QPagedPaintDevice& device)
        : report_(report), t_(report.layout()), formulas_(formulas), device_(device)
    {
        mm_ = device.logicalDpiY() / 25.4;
        width_ = device.width();
        height_ = device.height();
        body_ = QFont(t_.monospace ? kMonoFontFamily : kFontFamily);
        body_.setStyleHint(t_.monospace ? QFont::TypeWriter : QFont::SansSerif);
        body_.setPointSizeF(t_.fontSize);
        bold_ = body_;
        bold_.setBold(true);
        titleFont_ = bold_;
        titleFont_.setPointSizeF(t_.fontSize * 1.6);
        bodyLine_ = lineHeight(body_);
        widestFigure_ = {widestFigure(body_), widestFigure(bold_)};
        textHeights_ = {QFontMetricsF(body_, &device_).height(), QFontMetricsF(bold_, &device_).height()};
        placeColumns();
        startLines();
    }

    // The pages laid out so far: every one once complete.
    int pageCount() const { return int(pages_.size()); }
    bool complete() const { return complete_; }

    // The next part of the rows measured and placed; at the end the
    // closing lines and the last page. Once the first page is laid out
    // (at once, where it could not come before every row is written), the
    // rows are counted by runs where they can be, and every page laid out
    // from the runs at once. False once complete.
    bool layOutMore()
    {
        if (complete_)
            return false;
        if (!counted_ && (!pages_.empty() || report_.rows().countedFirst())) {
            counted_ = true;
            if (const std::optional<std::vector<RowRun>> runs = report_.rows().countRuns(runCounting())) {
                layOutRuns(*runs);
                return false;
            }
        }
        if (report_.rows().visitNext(placeEach_, restartEach_))
            return true;
        finishLines();
        return false;
    }

    void layOutPages(int count)
    {
        while (pageCount() < count && layOutMore()) {
        }
    }

    void layOutAll() { layOutPages(std::numeric_limits<int>::max()); }

    // Every page, laid out, in one pass over the rows in the report's
    // order: each row read once, as it comes, a page begun where its count
    // of lines says.
    void paint(QPainter& painter) const
    {
        int page = 0;
        int line = 0;
        double y = 0;
        const auto beginPage = [&] {
            y = beginPainting(painter);
            line = 0;
        };
        const auto endPage = [&] {
            paintFooter(painter, page + 1);
            painter.restore();
        };
        const auto paintWalked = [&](const WalkedLine& walked) {
            if (line >= pages_.at(size_t(page)).lineCount && size_t(page) + 1 < pages_.size()) {
                endPage();
                device_.newPage();
                ++page;
                beginPage();
            }
            const double height = heightOf(walked);
            paintLine(painter, lineOf(walked), y, height);
            y += height;
            ++line;
        };
        beginPage();
        Cursor at;
        WalkedLine walked;
        RowScratch scratch;
        report_.rows().visitInOrder([&](int, const QVariantList& values) {
            const RowFacts facts = factsOf(values, scratch);
            do {
                walkRow(at, facts, &values, walked);
                paintWalked(walked);
            } while (walked.kind != Line::Kind::Data);
        });
        while (walkClosing(at, walked))
            paintWalked(walked);
        endPage();
    }

    // The page's rows are read in one go: its data lines come from
    // consecutive rows, no more of them than it has lines.
    void paintPage(QPainter& painter, int index) const
    {
        const Page& page = pages_.at(size_t(index));
        const int size = report_.rows().size();
        const std::vector<QVariantList> rows =
            page.start.row < size ? report_.rows().read(page.start.row, page.lineCount) : std::vector<QVariantList>();
        static const QVariantList missing;
        double y = beginPainting(painter);
        Cursor at = page.start;
        WalkedLine line;
        RowScratch scratch;
        for (int l = 0; l < page.lineCount; ++l) {
            if (at.row < size) {
                const size_t r = size_t(at.row - page.start.row);
                const QVariantList& values = r < rows.size() ? rows[r] : missing;
                walkRow(at, factsOf(values, scratch), &values, line);
            } else if (!walkClosing(at, line)) {
                break;
            }
            const double height = heightOf(line);
            paintLine(painter, lineOf(line), y, height);
            y += height;
        }
        paintFooter(painter, index + 1);
        painter.restore();
    }

private:
    double pad() const { return kCellPaddingMm * mm_; }
    double vpad() const { return kCellPaddingVMm * mm_; }

    double lineHeight(const QFont& font) const
    {
        return QFontMetricsF(font, &device_).height() + 2 * vpad();
    }

    Fit measureFit(const QFont& font, const QString& text, double boxWidth) const
    {
        const QFontMetricsF metrics(font, &device_);
        const double line = metrics.height();
        if (text.isEmpty())
            return {1, line + 2 * vpad()};
        const double inner = qMax(1.0, boxWidth - 2 * pad());
        const QRectF natural = metrics.boundingRect(QRectF(0, 0, inner, 1e9), kTextFlags, text);
        if (natural.width() <= inner)
            return {1, qMax(natural.height(), line) + 2 * vpad()};
        // Laid out again at the widest run's width, then scaled to the box.
        const double wide = natural.width();
        const double scale = inner / wide;
        const QRectF shrunk = metrics.boundingRect(QRectF(0, 0, wide, 1e9), kTextFlags, text);
        return {scale, qMax(shrunk.height() * scale, line) + 2 * vpad()};
    }

    // Remembered per font, width and text: a report repeats its captions,
    // names and labels, and laying out text is what costs.
    Fit fit(const QFont& font, const QString& text, double boxWidth) const
    {
        const HeightKey key{&font, boxWidth, text};
        const auto known = fits_.constFind(key);
        if (known != fits_.constEnd())
            return *known;
        const Fit fitted = measureFit(font, text, boxWidth);
        if (fits_.size() >= kRemembered)
            fits_.clear();
        fits_.insert(key, fitted);
        return fitted;
    }

    // The text in its box (padding already taken off), shrunk as fitted.
    void drawFitted(QPainter& painter, const QRectF& box, int flags, const QString& text, const Fit& fitted) const
    {
        if (fitted.scale >= 1) {
            painter.drawText(box, flags | kTextFlags, text);
            return;
        }
        const double s = fitted.scale;
        painter.save();
        painter.translate(box.topLeft());
        painter.scale(s, s);
        painter.drawText(QRectF(0, 0, box.width() / s, box.height() / s), flags | kTextFlags, text);
        painter.restore();
    }

    // A text on one line in its box, aligned: laid out once per face and
    // text, and kept, as a report repeats its names, units and figures.
    void drawLine(QPainter& painter, const QFont& font, const QRectF& box, Qt::Alignment align,
                  const QString& text) const
    {
        const HeightKey key{&font, 0, text};
        auto known = lines_.find(key);
        if (known == lines_.end()) {
            if (lines_.size() >= kRemembered)
                lines_.clear();
            KnownLine line{QStaticText(text), QFontMetricsF(font, &device_).horizontalAdvance(text)};
            line.text.setTextFormat(Qt::PlainText);
            known = lines_.insert(key, line);
        }
        double x = box.left();
        if (align & Qt::AlignRight)
            x = box.right() - known->width;
        else if (align & Qt::AlignHCenter)
            x = box.left() + (box.width() - known->width) / 2;
        const double height = &font == &bold_ ? textHeights_.second : textHeights_.first;
        painter.drawStaticText(QPointF(x, box.top() + (box.height() - height) / 2), known->text);
    }

    // Each column's place, and how many characters of a text surely lie on
    // one line of its cell: each no wider than twice the widest of the face
    // (a character another face lends it included), none a line break.
    void placeColumns()
    {
        double sum = 0;
        for (const Column& column : t_.columns)
            sum += column.width;
        const QFontMetricsF metrics(body_, &device_);
        const double widest = 2 * std::max(metrics.maxWidth(), metrics.height());
        double x = 0;
        for (const Column& column : t_.columns) {
            const double w = width_ * column.width / sum;
            columnX_ << x;
            columnW_ << w;
            oneLine_ << int(std::floor((w - 2 * pad()) / widest));
            x += w;
        }
    }

    QString headerText(const HeaderItem& item) const
    {
        QString value;
        if (!item.formula.isEmpty())
            value = formulaValue(formulas_, item.formula);
        else if (!item.field.isEmpty())
            value = Report::cellText(report_.firstValue(item.field), Column{});
        return expandFormulas(item.label, formulas_) + value;
    }

    // ---- measuring: every line's height, every total

    // The value of a layout column in a row as read; NULL where the row
    // was not there to read.
    const QVariant& cellValue(const QVariantList& values, int column) const
    {
        static const QVariant missing;
        const int field = fields_.at(column);
        return field < values.size() ? values.at(field) : missing;
    }

    // The tallest wrapped text of the row; numbers, dates and empty cells
    // take one line. Heights are remembered per column and text.
    double dataHeight(const QVariantList& values) const
    {
        double h = bodyLine_;
        for (int c = 0; c < t_.columns.size(); ++c) {
            const QVariant& value = cellValue(values, c);
            const Column& column = t_.columns.at(c);
            if (value.isNull() || readWholeValue(value, column))
                continue;
            // A text shows as it is; anything else as the column formats it.
            const QString* text = textIn(value);
            const QString formatted = text ? QString() : Report::cellText(value, column);
            const QString& shown = text ? *text : formatted;
            if (surelyOneLine(shown, c))
                continue;
            KnownHeights& known = cellHeights_[size_t(c)];
            if (shown != known.lastText) {
                auto it = known.byText.constFind(shown);
                if (it == known.byText.cend()) {
                    if (known.byText.size() >= kRemembered)
                        known.byText.clear();
                    it = known.byText.insert(shown, measureFit(body_, shown, columnW_.at(c)).height);
                }
                known.lastText = shown;
                known.lastHeight = *it;
            }
            h = qMax(h, known.lastHeight);
        }
        return h;
    }

    double cellsHeight(const QFont& font, const Line& line) const
    {
        double h = lineHeight(font);
        for (int c = 0; c < line.cells.size(); ++c)
            if (!line.isWhole(c))
                h = qMax(h, fit(font, line.cells.at(c), columnW_.at(c)).height);
        return h;
    }

    // ---- the walk through the lines, shared by laying out and painting

    QString groupText(const QVariantList& values) const
    {
        const QVariant& value = groupIndex_ < values.size() ? values.at(groupIndex_) : QVariant();
        // Equal values print equal texts: only a new value is formatted.
        if (value != lastGroupValue_ || value.typeId() != lastGroupValue_.typeId()) {
            lastGroupValue_ = value;
            lastGroupText_ = Report::cellText(value, Column{});
        }
        return lastGroupText_;
    }

    // The next line of a row: the subtotal of the group it closes, the
    // heading of the group it opens, then the row itself.
    void walkRow(Cursor& at, const RowFacts& row, const QVariantList* values, WalkedLine& line) const
    {
        QString text;
        bool opens = false;
        if (groupIndex_ >= 0 && at.step < 2) {
            text = *row.group;
            opens = !at.inGroup || text != at.group;
        }
        if (at.step == 0) {
            at.step = 1;
            if (opens && at.inGroup && t_.hasTotals()) {
                line = WalkedLine{Line::Kind::Subtotal, nullptr, {}, at.groups - 1};
                return;
            }
        }
        if (at.step == 1) {
            at.step = 2;
            if (opens) {
                at.inGroup = true;
                at.group = text;
                ++at.groups;
                line = WalkedLine{Line::Kind::GroupHeader, nullptr, text, -1};
                return;
            }
        }
        line = WalkedLine{Line::Kind::Data, values, {}, -1, row.height};
        ++at.row;
        at.step = 0;
    }

    // The closing lines: the last group's subtotal, the grand total, the
    // signatures. False once they are all given.
    bool walkClosing(Cursor& at, WalkedLine& line) const
    {
        while (at.step < 3) {
            const int step = at.step++;
            if (step == 0 && at.inGroup && t_.hasTotals()) {
                line = WalkedLine{Line::Kind::Subtotal, nullptr, {}, at.groups - 1};
                return true;
            }
            if (step == 1 && !t_.grandTotalCaption.isEmpty()) {
                line = WalkedLine{Line::Kind::GrandTotal, nullptr, {}, -1};
                return true;
            }
            if (step == 2 && !t_.signatures.isEmpty()) {
                line = WalkedLine{Line::Kind::Signatures, nullptr, {}, -1};
                return true;
            }
        }
        return false;
    }

    // A row's facts from its values; they hold on to `scratch` until the
    // next call.
    RowFacts factsOf(const QVariantList& values, RowScratch& scratch) const
    {
        scratch.amounts.resize(summed_.size());
        for (size_t i = 0; i < summed_.size(); ++i)
            scratch.amounts[i] = cellValue(values, summed_[i]).toDouble();
        if (groupIndex_ >= 0)
            scratch.group = groupText(values);
        return RowFacts{dataHeight(values), &scratch.group, scratch.amounts.data()};
    }

    // Sums of the summed columns, placed by column.
    QList<double> byColumn(const std::vector<double>& sums) const
    {
        QList<double> all(t_.columns.size(), 0.0);
        for (size_t i = 0; i < summed_.size() && i < sums.size(); ++i)
            all[summed_[i]] = sums[i];
        return all;
    }

    double heightOf(const WalkedLine& line) const
    {
        switch (line.kind) {
        case Line::Kind::Data:
            return line.height;
        case Line::Kind::GroupHeader:
            return fit(bold_, t_.groupLabel + line.text, width_).height;
        case Line::Kind::Subtotal:
            return cellsHeight(bold_, totalsLine(t_.subtotalCaption, byColumn(groupSums(line.group))));
        case Line::Kind::GrandTotal:
            return cellsHeight(bold_, totalsLine(t_.grandTotalCaption, byColumn(grandSums_)));
        case Line::Kind::Signatures:
            break;
        }
        double h = 0;
        for (const QString& signature : t_.signatures)
            h = qMax(h, fit(body_, expandFormulas(signature, formulas_), width_ / t_.signatures.size()).height);
        return h + 3 * kGapMm * mm_;
    }

    // ---- laying out by runs: the rows counted, not read

    RunCounting runCounting() const
    {
        RunCounting counting;
        for (const Column& column : t_.columns) {
            counting.shown << column.field;
            if (column.total)
                counting.summed << column.field;
        }
        counting.oneLineUpTo = [this](int at) { return oneLineUpTo(at); };
        counting.apart = [this](int at, const QVariant& value) { return laysOutApart(at, value); };
        return counting;
    }

    // How many characters of a text of column c surely lie on one line of
    // its cell (see oneLine_); a summed column's every text is asked after.
    int oneLineUpTo(int c) const { return t_.columns.at(c).total ? -1 : oneLine_.at(c); }

    // A text of column c that lies on one line whatever its characters:
    // laid out and painted as one, not measured.
    bool surelyOneLine(const QString& text, int c) const
    {
        return text.size() <= oneLine_.at(c) && !text.contains(u'\n');
    }

    // A value that makes its line taller than one, as dataHeight measures
    // it; in a summed column, also a text that does not read as a number
    // (a grouped read would sum what the line sums as 0).
    bool laysOutApart(int c, const QVariant& value) const
    {
        if (value.isNull())
            return false;
        const Column& column = t_.columns.at(c);
        if (column.total) {
            bool number = false;
            value.toDouble(&number);
            if (!number && !value.toString().trimmed().isEmpty())
                return true;
        }
        if (readWholeValue(value, column))
            return false;
        const QString* text = textIn(value);
        return measureFit(body_, text ? *text : Report::cellText(value, column), columnW_.at(c)).height > bodyLine_;
    }

    // Every page from the runs: each run's rows placed as its one line,
    // its sums added once.
    void layOutRuns(const std::vector<RowRun>& runs)
    {
        startLayout();
        RowScratch scratch;
        for (const RowRun& run : runs) {
            const RowFacts facts = factsOf(run.values, scratch);
            for (int i = 0; i < run.count; ++i)
                placeRow(facts);
            for (size_t i = 0; i < summed_.size() && i < run.sums.size(); ++i) {
                openSums_[i] += run.sums[i];
                grandSums_[i] += run.sums[i];
            }
        }
        finishLines();
    }

    // ---- laying out: one pass over the rows in the report's order, each
    // line measured and placed, each page kept as where it starts

    void startLines()
    {
        const ReportRows& rows = report_.rows();
        const int columns = int(t_.columns.size());
        for (int c = 0; c < columns; ++c) {
            fields_ << rows.columnIndex(t_.columns.at(c).field);
            if (t_.columns.at(c).total)
                summed_.push_back(c);
        }
        groupIndex_ = t_.groupField.isEmpty() ? -1 : rows.columnIndex(t_.groupField);
        cellHeights_.resize(size_t(columns));
        startLayout();
        if (!rows.visitsInOrder())
            reserveFigures(figures_, rows.size());
        placeEach_ = [this](int, const QVariantList& values) {
            if (report_.rows().visitsInOrder())
                placeRow(factsOf(values, scratch_));
            else
                keepFigures(figures_, factsOf(values, scratch_));
        };
        restartEach_ = [this] {
            startLayout();
            figures_ = RowFigures();
        };
    }

    void finishLines()
    {
        if (!report_.rows().visitsInOrder())
            placeInOrder(figures_);
        figures_ = RowFigures();
        WalkedLine line;
        Cursor before = walk_;
        while (walkClosing(walk_, line)) {
            if (line.kind == Line::Kind::Subtotal)
                closeGroupSums();
            place(line.kind, heightOf(line), std::move(before));
            before = walk_;
        }
        pages_.push_back(Page{open_.empty() ? walk_ : open_.front().before, int(open_.size())});
        open_.clear();
        complete_ = true;
    }

    void startLayout()
    {
        room_ = qMax(1.0, height_ - pageHeaderHeight() - footerHeight());
        walk_ = Cursor{};
        openSums_.assign(summed_.size(), 0.0);
        grandSums_.assign(summed_.size(), 0.0);
        groupTotals_.clear();
        pages_.clear();
        open_.clear();
        used_ = 0;
    }

    void placeRow(const RowFacts& row)
    {
        WalkedLine line;
        do {
            Cursor before = walk_;
            walkRow(walk_, row, nullptr, line);
            if (line.kind == Line::Kind::Subtotal)
                closeGroupSums();
            place(line.kind, heightOf(line), std::move(before));
        } while (line.kind != Line::Kind::Data);
        for (size_t i = 0; i < summed_.size(); ++i) {
            openSums_[i] += row.amounts[i];
            grandSums_[i] += row.amounts[i];
        }
    }

    // The open group's sums kept as its totals, by its place among the
    // groups, before its subtotal is placed.
    void closeGroupSums()
    {
        groupTotals_.push_back(openSums_);
        std::fill(openSums_.begin(), openSums_.end(), 0.0);
    }

    const std::vector<double>& groupSums(int group) const
    {
        static const std::vector<double> none;
        return group >= 0 && size_t(group) < groupTotals_.size() ? groupTotals_[size_t(group)] : none;
    }

    // Room for every row at once: grown a row at a time, a vector holds
    // up to twice its rows and, while it moves, three times.
    void reserveFigures(RowFigures& figures, int rows) const
    {
        figures.heights.reserve(size_t(rows));
        figures.amounts.reserve(size_t(rows) * summed_.size());
        if (groupIndex_ >= 0)
            figures.groups.reserve(size_t(rows));
    }

    void keepFigures(RowFigures& figures, const RowFacts& row) const
    {
        figures.heights.push_back(row.height);
        figures.amounts.insert(figures.amounts.end(), row.amounts, row.amounts + summed_.size());
        if (groupIndex_ < 0)
            return;
        auto known = figures.textIds.constFind(*row.group);
        if (known == figures.textIds.cend()) {
            known = figures.textIds.insert(*row.group, int(figures.texts.size()));
            figures.texts << *row.group;
        }
        figures.groups.push_back(*known);
    }

    // The rows kept as they came, placed in the report's order.
    void placeInOrder(const RowFigures& figures)
    {
        const ReportRows& rows = report_.rows();
        static const QString none;
        for (int position = 0; position < int(figures.heights.size()); ++position) {
            const size_t k = size_t(rows.visitedAt(position));
            if (k >= figures.heights.size())
                continue;
            placeRow(RowFacts{figures.heights[k], groupIndex_ >= 0 ? &figures.texts.at(figures.groups[k]) : &none,
                              figures.amounts.data() + k * summed_.size()});
        }
    }

    // ---- a line's texts, made for the page that shows it

    Line totalsLine(const QString& caption, const QList<double>& sums) const
    {
        Line line;
        bool captionPlaced = false;
        for (int c = 0; c < t_.columns.size(); ++c) {
            const Column& column = t_.columns.at(c);
            line.whole << column.total;
            if (column.total) {
                line.cells << (column.decimals >= 0 ? fixedNumber(sums.at(c), column.decimals, column.thousands)
                                                    : plainNumber(sums.at(c)));
            } else if (!captionPlaced) {
                line.cells << caption;
                captionPlaced = true;
            } else {
                line.cells << QString();
            }
        }
        return line;
    }

    Line lineOf(const WalkedLine& walked) const
    {
        Line line;
        switch (walked.kind) {
        case Line::Kind::Data:
            for (int c = 0; c < t_.columns.size(); ++c) {
                const QVariant& value = cellValue(*walked.values, c);
                line.cells << Report::cellText(value, t_.columns.at(c));
                line.whole << readWhole(value, t_.columns.at(c));
            }
            break;
        case Line::Kind::GroupHeader:
            line.cells << t_.groupLabel + walked.text;
            break;
        case Line::Kind::Subtotal:
            line = totalsLine(t_.subtotalCaption, byColumn(groupSums(walked.group)));
            break;
        case Line::Kind::GrandTotal:
            line = totalsLine(t_.grandTotalCaption, byColumn(grandSums_));
            break;
        case Line::Kind::Signatures:
            for (const QString& signature : t_.signatures)
                line.cells << expandFormulas(signature, formulas_);
            break;
        }
        line.kind = walked.kind;
        return line;
    }

    // ---- pages

    double pageHeaderHeight() const
    {
        double h = 0;
        const QString title = report_.title();
        if (!title.isEmpty())
            h += fit(titleFont_, title, width_).height + kGapMm * mm_;
        const double cellWidth = width_ / t_.headerPerLine;
        for (int i = 0; i < t_.header.size(); i += t_.headerPerLine) {
            double line = 0;
            for (int j = i; j < qMin(int(t_.header.size()), i + t_.headerPerLine); ++j)
                line = qMax(line, fit(body_, headerText(t_.header.at(j)), cellWidth).height);
            h += line;
        }
        if (!t_.header.isEmpty())
            h += kGapMm * mm_ / 2;
        return h + captionsHeight();
    }

    double captionsHeight() const
    {
        double h = 0;
        for (int c = 0; c < t_.columns.size(); ++c)
            h = qMax(h, fit(bold_, t_.columns.at(c).caption, columnW_.at(c)).height);
        return h;
    }

    double footerHeight() const
    {
        return QFontMetricsF(body_, &device_).height() + kGapMm * mm_;
    }

    // Totals and signatures go with the line above them, and a group's
    // first line with its heading: a page never starts with them. `line`
    // counts in the page being filled; `next` is the line after it.
    bool bindsToPrevious(int line, Line::Kind next) const
    {
        const auto kindAt = [&](int l) { return l < int(open_.size()) ? open_[size_t(l)].kind : next; };
        switch (kindAt(line)) {
        case Line::Kind::Subtotal:
        case Line::Kind::GrandTotal:
        case Line::Kind::Signatures:
            return true;
        default:
            return line > 0 && kindAt(line - 1) == Line::Kind::GroupHeader;
        }
    }

    // Where the page that the next line overflows ends: before the block of
    // lines bound to it, unless that block would not fit on a page of its
    // own, or fills the page.
    int breakBefore(Line::Kind kind, double height) const
    {
        const int next = int(open_.size());
        int start = next;
        double block = height;
        while (start > 0 && bindsToPrevious(start, kind)) {
            --start;
            block += open_[size_t(start)].height;
        }
        return start == 0 || block > room_ ? next : start;
    }

    void place(Line::Kind kind, double height, Cursor before)
    {
        if (!open_.empty() && used_ + height > room_) {
            const int start = breakBefore(kind, height);
            pages_.push_back(Page{open_.front().before, start});
            open_.erase(open_.begin(), open_.begin() + start);
            used_ = 0;
            for (const OpenLine& line : open_)
                used_ += line.height;
        }
        open_.push_back(OpenLine{kind, height, std::move(before)});
        used_ += height;
    }

    // ---- painting

    // A page begun: thin lines, 0.2 mm, on whatever device the painter
    // draws, each falling on whole pixels of a preview (sharp, and drawn at
    // a fraction of the cost), then its heading. Returns where its lines
    // begin; the painter is restored once the page ends.
    double beginPainting(QPainter& painter) const
    {
        painter.save();
        QPen pen(Qt::black);
        pen.setWidthF(0.2 * mm_);
        painter.setPen(pen);
        painter.setRenderHint(QPainter::Antialiasing, false);
        return paintPageHeader(painter);
    }

    double paintPageHeader(QPainter& painter) const
    {
        double y = 0;
        const QString title = report_.title();
        if (!title.isEmpty()) {
            const Fit fitted = fit(titleFont_, title, width_);
            painter.setFont(titleFont_);
            drawFitted(painter, QRectF(pad(), y + vpad(), width_ - 2 * pad(), fitted.height - 2 * vpad()),
                       Qt::AlignCenter, title, fitted);
            y += fitted.height + kGapMm * mm_;
        }
        painter.setFont(body_);
        const double cellWidth = width_ / t_.headerPerLine;
        for (int i = 0; i < t_.header.size(); i += t_.headerPerLine) {
            double line = 0;
            for (int j = i; j < qMin(int(t_.header.size()), i + t_.headerPerLine); ++j) {
                const QString text = headerText(t_.header.at(j));
                const Fit fitted = fit(body_, text, cellWidth);
                drawFitted(painter,
                           QRectF((j - i) * cellWidth + pad(), y + vpad(), cellWidth - 2 * pad(),
                                  fitted.height - 2 * vpad()),
                           Qt::AlignLeft | Qt::AlignVCenter, text, fitted);
                line = qMax(line, fitted.height);
            }
            y += line;
        }
        if (!t_.header.isEmpty())
            y += kGapMm * mm_ / 2;
        const double h = captionsHeight();
        painter.setFont(bold_);
        for (int c = 0; c < t_.columns.size(); ++c)
            paintCell(painter, bold_, c, y, h, t_.columns.at(c).caption, Qt::AlignHCenter, false);
        paintBoxes(painter, y, h);
        return y + h;
    }

    // The boxes of a line of cells: its top and bottom, and the lines at
    // either end and between each two cells, in one call.
    void paintBoxes(QPainter& painter, double y, double h) const
    {
        QVarLengthArray<QLineF, 40> lines;
        const double left = columnX_.front();
        const double right = columnX_.back() + columnW_.back();
        lines.append(QLineF(left, y, right, y));
        lines.append(QLineF(left, y + h, right, y + h));
        for (const double x : columnX_)
            lines.append(QLineF(x, y, x, y + h));
        lines.append(QLineF(right, y, right, y + h));
        painter.drawLines(lines.data(), int(lines.size()));
    }

    // A cell's text, in the painter's font, which is `font`, one of the
    // layout's own; its box is the line's.
    void paintCell(QPainter& painter, const QFont& font, int c, double y, double h, const QString& text,
                   Qt::Alignment align, bool whole) const
    {
        const QRectF cell(columnX_.at(c), y, columnW_.at(c), h);
        const QRectF inner = cell.adjusted(pad(), vpad(), -pad(), -vpad());
        if (!whole && &font == &body_ && surelyOneLine(text, c)) {
            drawLine(painter, font, inner, align, text);
            return;
        }
        if (!whole) {
            drawFitted(painter, inner, align | Qt::AlignVCenter, text, fit(font, text, columnW_.at(c)));
            return;
        }
        if (surelyFits(font, text, inner.width())) {
            drawLine(painter, font, inner, align, text);
            return;
        }
        // Measured on the layout's device, as the painter may be scaled onto
        // a preview sheet.
        const double advance = QFontMetricsF(font, &device_).horizontalAdvance(text);
        const double scale = advance > inner.width() && advance > 0 ? inner.width() / advance : 1.0;
        if (scale >= 1) {
            drawLine(painter, font, inner, align, text);
            return;
        }
        painter.save();
        painter.translate(inner.topLeft());
        painter.scale(scale, scale);
        painter.drawText(QRectF(0, 0, inner.width() / scale, inner.height() / scale),
                         align | Qt::AlignVCenter | Qt::TextSingleLine, text);
        painter.restore();
    }

    // The widest of the characters a number or a date is written in, in
    // one of the layout's faces on its device.
    double widestFigure(const QFont& font) const
    {
        const QFontMetricsF metrics(font, &device_);
        double widest = 0;
        for (const QChar c : kFigureCharacters)
            widest = std::max(widest, metrics.horizontalAdvance(c));
        return widest;
    }

    // A number or a date no wider than its box at the widest of its
    // characters: drawn as it is, not measured first.
    bool surelyFits(const QFont& font, const QString& text, double width) const
    {
        for (const QChar c : text)
            if (!kFigureCharacters.contains(c))
                return false;
        const double widest = &font == &bold_ ? widestFigure_.second : widestFigure_.first;
        return text.size() * widest <= width;
    }

    void paintLine(QPainter& painter, const Line& line, double y, double height) const
    {
        switch (line.kind) {
        case Line::Kind::Data:
            painter.setFont(body_);
            for (int c = 0; c < line.cells.size(); ++c)
                paintCell(painter, body_, c, y, height, line.cells.at(c), t_.columns.at(c).align, line.isWhole(c));
            paintBoxes(painter, y, height);
            break;
        case Line::Kind::GroupHeader: {
            painter.setFont(bold_);
            const QRectF cell(0, y, width_, height);
            painter.drawRect(cell);
            const QString& text = line.cells.first();
            drawFitted(painter, cell.adjusted(pad(), vpad(), -pad(), -vpad()), Qt::AlignLeft | Qt::AlignVCenter, text,
                       fit(bold_, text, width_));
            break;
        }
        case Line::Kind::Subtotal:
        case Line::Kind::GrandTotal:
            painter.setFont(bold_);
            for (int c = 0; c < line.cells.size(); ++c) {
                const Column& column = t_.columns.at(c);
                paintCell(painter, bold_, c, y, height, line.cells.at(c), column.total ? column.align : Qt::AlignLeft,
                          line.isWhole(c));
            }
            paintBoxes(painter, y, height);
            break;
        case Line::Kind::Signatures: {
            painter.setFont(body_);
            const double w = width_ / line.cells.size();
            const double top = y + 3 * kGapMm * mm_;
            for (int i = 0; i < line.cells.size(); ++i)
                drawFitted(painter, QRectF(i * w + pad(), top, w - 2 * pad(), height - 3 * kGapMm * mm_),
                           Qt::AlignLeft | Qt::AlignTop, line.cells.at(i), fit(body_, line.cells.at(i), w));
            break;
        }
        }
    }

    void paintFooter(QPainter& painter, int page) const
    {
        painter.setFont(body_);
        const double h = QFontMetricsF(body_, &device_).height();
        // The count once it is known: a preview shows its first pages before.
        const QString text = complete_ ? QStringLiteral("第 %1 页 共 %2 页").arg(page).arg(pageCount())
                                       : QStringLiteral("第 %1 页").arg(page);
        painter.drawText(QRectF(0, height_ - h, width_, h), Qt::AlignCenter, text);
    }

    const Report& report_;
    const Template& t_;
    const Formulas& formulas_;
    QPagedPaintDevice& device_;
    double mm_ = 1;
    double width_ = 0;
    double height_ = 0;
    double bodyLine_ = 0;
    std::pair<double, double> widestFigure_;   // in the body's face and the bold one
    std::pair<double, double> textHeights_;    // a line of text of each
    QFont body_, bold_, titleFont_;
    QList<double> columnX_, columnW_;
    QList<int> oneLine_;   // per column, the characters that surely lie on one line
    QList<int> fields_;   // where each column's field sits in the rows
    std::vector<int> summed_;   // the columns summed in totals
    int groupIndex_ = -1;
    mutable QVariant lastGroupValue_;
    mutable QString lastGroupText_;
    double room_ = 1;   // the height a page has for lines
    std::vector<double> grandSums_;
    std::vector<double> openSums_;                  // of the group being laid out
    std::vector<std::vector<double>> groupTotals_;  // of each group laid out, in order
    std::vector<Page> pages_;
    // While laying out: where the walk stands, and the page being filled.
    Cursor walk_;
    std::vector<OpenLine> open_;
    double used_ = 0;
    bool complete_ = false;
    bool counted_ = false;   // counting by runs was tried
    // What laying out keeps from one part of the rows to the next.
    RowScratch scratch_;
    RowFigures figures_;
    ReportRows::Visit placeEach_;
    std::function<void()> restartEach_;
    // Per column: the heights of its texts, and the last one asked, which
    // the next row often repeats.
    struct KnownHeights {
        QHash<QString, double> byText;
        QString lastText;
        double lastHeight = 0;
    };
    mutable std::vector<KnownHeights> cellHeights_;
    mutable QHash<HeightKey, Fit> fits_;
    struct KnownLine {
        QStaticText text;
        double width = 0;
    };
    mutable QHash<HeightKey, KnownLine> lines_;   // texts drawn on one line, by face and text
};

} // namespace

QString reportFolder()
{
    return AppPaths::shareFile(QStringLiteral("report"));
}

QString templateFile(const QString& reportFile)
{
    QString relative = reportFile.trimmed();
    relative.replace(u'\\', u'/');
    if (relative.endsWith(QStringLiteral(".rpt"), Qt::CaseInsensitive))
        relative.chop(4);
    if (!relative.endsWith(QStringLiteral(".json"), Qt::CaseInsensitive))
        relative += QStringLiteral(".json");
    const QStringList parts = relative.split(u'/');
    for (const QString& part : parts)
        if (part.isEmpty() || part == QLatin1String("..") || part == QLatin1String("."))
            throw ReportError(QStringLiteral("报表模板名不正确：%1").arg(reportFile));
    if (parts.size() > 2 || (parts.size() == 2 && parts.first() != kTwinFolder))
        throw ReportError(QStringLiteral("报表模板名不正确：%1").arg(reportFile));
    return reportFolder() + u'/' + relative;
}

int ReportRows::columnIndex(const QString& name) const
{
    const QStringList& names = columns();
    for (int i = 0; i < names.size(); ++i)
        if (names.at(i).compare(name, Qt::CaseInsensitive) == 0)
            return i;
    return -1;
}

void HeldRows::visit(const Visit& each, const std::function<void()>&) const
{
    for (int r = 0; r < rows_.size(); ++r)
        each(r, rows_.row(r));
}

std::vector<QVariantList> HeldRows::read(int first, int count) const
{
    std::vector<QVariantList> lines;
    for (int r = std::max(first, 0); r < std::min(first + count, rows_.size()); ++r)
        lines.push_back(rows_.row(r));
    return lines;
}

QVariantList HeldRows::first() const
{
    return rows_.isEmpty() ? QVariantList() : rows_.row(0);
}

void ReportRows::visitInOrder(const Visit& each) const
{
    int visited = 0;
    for (int first = 0; first < size(); first += kHeldReportRows)
        for (const QVariantList& values : read(first, kHeldReportRows))
            each(visited++, values);
}

namespace {

const QString kLocatorColumn = QStringLiteral("报表行位");
const QString kSequenceColumn = QStringLiteral("报表序");
// A pass over a long table reads this many rows at a time, one statement
// each: no more than a report holds whole.
constexpr int kRowsPerRead = kHeldReportRows;
// The rows a pass hands on first are kept: the first pages are painted
// from them as soon as they are laid out, with no read of their own.
constexpr size_t kRowsKeptFromPass = 200;
// A long report counted by runs holds its runs while it lays them out, some
// hundred bytes each: where they are more, its lines are not alike enough
// to count, and it is laid out row by row.
constexpr size_t kMostRuns = 100000;
// Above every locator either backend gives: PostgreSQL's last block and
// item, a rowid SQLite reaches only after trillions of rows.
constexpr qint64 kLastLocator = (qint64(1) << 48) - 1;

// The table's own names of the fields the template reads.
QStringList tableNames(const QStringList& columns, const QStringList& fields)
{
    QStringList names;
    for (const QString& field : fields)
        for (const QString& column : columns)
            if (column.compare(field, Qt::CaseInsensitive) == 0) {
                names << column;
                break;
            }
    return names;
}

// The columns the template's order reads (group, sort keys, 行ID), or all
// of them where it names none.
QStringList orderColumns(const QStringList& columns, const Template& layout)
{
    QStringList fields;
    if (!layout.groupField.isEmpty())
        fields << layout.groupField;
    for (const SortField& key : layout.sort)
        fields << key.field;
    fields << QStringLiteral("行ID");
    QStringList names = tableNames(columns, fields);
    names.removeDuplicates();
    return names.isEmpty() ? columns : names;
}

// What a long report reads of each row: the template's fields, then what
// its order reads besides.
QStringList readColumns(const QStringList& tableColumns, const Template& layout)
{
    QStringList names = tableNames(tableColumns, layout.fields());
    for (const QString& name : orderColumns(tableColumns, layout))
        if (!names.contains(name))
            names << name;
    return names;
}

// The template's order keys (orderKeys among the columns the order reads)
// as places among `columns`.
std::vector<std::pair<int, bool>> keysAmong(const QStringList& columns, const QStringList& orderNames,
                                            const Template& layout)
{
    std::vector<std::pair<int, bool>> keys;
    for (const auto& [at, descending] : orderKeys(orderNames, layout))
        keys.emplace_back(int(columns.indexOf(orderNames.at(at))), descending);
    return keys;
}

std::vector<QVariantList> rowsOf(const Rows& rows)
{
    std::vector<QVariantList> lines;
    lines.reserve(size_t(rows.size()));
    for (int r = 0; r < rows.size(); ++r)
        lines.push_back(rows.row(r));
    return lines;
}

// Rows read again from the work table: the first one, which headings and
// the file name ask for, read once.
class TableRows : public ReportRows {
public:
    QVariantList first() const override
    {
        if (!first_) {
            const std::vector<QVariantList> rows = read(0, 1);
            first_ = rows.empty() ? QVariantList() : rows.front();
        }
        return *first_;
    }

protected:
    void forgetFirst() const { first_.reset(); }

private:
    mutable std::optional<QVariantList> first_;
};

// Where the rows of a long table are, in some order: kept in 32 bits while
// every one fits (a temporary table's rowid, a page and place of a small
// one), else in 64.
class Locators {
public:
    void reserve(size_t count) { narrow_.reserve(count); }
    void push(qint64 locator)
    {
        if (wide_.empty() && locator >= 0 && locator <= qint64(std::numeric_limits<quint32>::max())) {
            narrow_.push_back(quint32(locator));
            return;
        }
        if (wide_.empty()) {
            wide_.reserve(narrow_.capacity());
            wide_.assign(narrow_.begin(), narrow_.end());
            narrow_ = std::vector<quint32>();
        }
        wide_.push_back(locator);
    }
    qint64 at(size_t i) const { return wide_.empty() ? qint64(narrow_[i]) : wide_[i]; }
    size_t size() const { return wide_.empty() ? narrow_.size() : wide_.size(); }
    size_t bytes() const { return narrow_.capacity() * sizeof(quint32) + wide_.capacity() * sizeof(qint64); }
    // The locators placed in `order`: the first is the one at order[0].
    void arrange(const std::vector<int>& order)
    {
        const auto arranged = [&order](const auto& from) {
            std::remove_cvref_t<decltype(from)> to;
            to.reserve(order.size());
            for (const int i : order)
                to.push_back(from[size_t(i)]);
            return to;
        };
        if (wide_.empty())
            narrow_ = arranged(narrow_);
        else
            wide_ = arranged(wide_);
    }

private:
    std::vector<quint32> narrow_;
    std::vector<qint64> wide_;
};

// A report's order keys as the grids compare them, a row at a time, as
// rowOrder compares them (texts in pinyin, ties by code point), each
// descending key turned.
class GridKeys {
public:
    explicit GridKeys(std::vector<std::pair<int, bool>> keys)
        : keys_(std::move(keys)), collator_(platform::pinyinCollator()), known_(keys_.size()), last_(keys_.size())
    {
    }

    size_t size() const { return keys_.size(); }
    // The keys of a row's values, into `keys`.
    void keysOf(const QVariantList& values, std::vector<platform::SortKey>& keys)
    {
        keys.resize(keys_.size());
        for (size_t k = 0; k < keys_.size(); ++k) {
            const int at = keys_[k].first;
            keys[k] = keyOf(k, at < values.size() ? values.at(at) : QVariant());
        }
    }
    // Below zero when keys a come first in the report's order, from key `from` on.
    int compare(const std::vector<platform::SortKey>& a, const std::vector<platform::SortKey>& b, size_t from) const
    {
        for (size_t k = from; k < keys_.size(); ++k)
            if (const int order = compareAt(k, a[k], b[k]); order != 0)
                return order;
        return 0;
    }
    // The same for key `k` alone.
    int compareAt(size_t k, const platform::SortKey& a, const platform::SortKey& b) const
    {
        const int order = compareKey(a, b);
        return keys_[k].second ? -order : order;
    }

private:
    // Keyed once per distinct value while they are few: a long report
    // repeats its names and dates.
    const platform::SortKey& keyOf(size_t k, const QVariant& value)
    {
        const QString* text = textIn(value);
        if (!text) {
            scratch_ = platform::sortKeyOf(value);
            return scratch_;
        }
        // Neighbours often hold the same text (a day's rows): compared
        // before it is looked up.
        LastText& last = last_[k];
        if (last.known && *text == last.text)
            return last.key;
        QHash<QString, platform::SortKey>& known = known_[k];
        auto found = known.constFind(*text);
        if (found == known.cend()) {
            if (known.size() >= 4096)
                known.clear();
            found = known.insert(*text, platform::sortKeyOf(*text));
        }
        last = {*text, *found, true};
        return last.key;
    }

    int compareKey(const platform::SortKey& a, const platform::SortKey& b) const
    {
        if (a.kind != b.kind)
            return a.kind < b.kind ? -1 : 1;
        switch (a.kind) {
        case platform::SortKind::Empty:
            return 0;
        case platform::SortKind::Number:
        case platform::SortKind::Date:
            return a.value < b.value ? -1 : (b.value < a.value ? 1 : 0);
        case platform::SortKind::Text:
            break;
        }
        if (a.text == b.text)
            return 0;
        const int byPinyin = collator_.compare(a.text, b.text);
        return byPinyin != 0 ? byPinyin : codePointCompare(a.text, b.text);
    }

    std::vector<std::pair<int, bool>> keys_;
    QCollator collator_;
    std::vector<QHash<QString, platform::SortKey>> known_;
    struct LastText {
        QString text;
        platform::SortKey key;
        bool known = false;
    };
    std::vector<LastText> last_;
    platform::SortKey scratch_;
};

// One row of the table as a pass reads it, and where it came.
struct PassedRow {
    QVariantList values;
    std::vector<platform::SortKey> keys;
    qint64 locator = 0;
};

// Rows in the table's order whose first key never goes against the
// report's (the rows of one group of it, or of whole groups one after
// another) put in the report's order, ties in the table's, each handed on;
// `rows` is left empty. Their keys from `fromKey` on decide: 1 for the rows
// of one group.
void handOnInOrder(std::vector<PassedRow>& rows, const GridKeys& keys, size_t fromKey,
                   const std::function<void(PassedRow&)>& on)
{
    std::vector<size_t> order(rows.size());
    std::iota(order.begin(), order.end(), size_t(0));
    std::stable_sort(order.begin(), order.end(),
                     [&](size_t a, size_t b) { return keys.compare(rows[a].keys, rows[b].keys, fromKey) < 0; });
    for (const size_t i : order)
        on(rows[i]);
    rows.clear();
}

// The rows at the wanted locators, each wanted with its place among the
// `count` lines returned (a line none wants stays empty), read by one
// statement of `select`, whose last column is the row's locator as
// `locatorOf` reads it. Rows that lie close together in the table (one
// filled in nearly the report's order) are read as the range their
// locators span, one range scan of at most twice their count; scattered
// ones by their list of locators, each looked up by itself.
std::vector<QVariantList> readAtLocators(Db& db, const QString& select, std::vector<std::pair<qint64, int>> wanted,
                                         int count, bool together,
                                         const std::function<qint64(const QVariant&)>& locatorOf)
{
    std::vector<QVariantList> lines(static_cast<size_t>(count));
    if (wanted.empty())
        return lines;
    std::sort(wanted.begin(), wanted.end());
    const SqlDialect& dialect = db.dialect();
    Rows rows;
    if (together) {
        rows = db.query(select + QStringLiteral(" WHERE ") + dialect.rowLocatorRangeCondition(),
                        {dialect.rowLocatorValue(wanted.front().first), dialect.rowLocatorValue(wanted.back().first)});
    } else {
        std::vector<qint64> locators;
        locators.reserve(wanted.size());
        for (const auto& [locator, place] : wanted)
            locators.push_back(locator);
        rows = db.query(select + QStringLiteral(" WHERE ") + dialect.rowLocatorCondition(),
                        {dialect.rowLocatorList(locators)});
    }
    const int width = int(rows.columns().size()) - 1;
    for (int r = 0; r < rows.size(); ++r) {
        const qint64 locator = locatorOf(rows.at(r, width));
        const auto found = std::lower_bound(wanted.begin(), wanted.end(), std::make_pair(locator, 0));
        if (found == wanted.end() || found->first != locator)
            continue;
        QVariantList values = rows.row(r);
        values.removeLast();
        lines[size_t(found->second)] = std::move(values);
    }
    return lines;
}

// The rows of a long work table sorted here, as readWorkTable sorts: every
// row's locator in the report's order (ties in the order the table gives
// them), the rows read again by their locators a page at a time. The order
// is found on the report's first pass, from the rows as the table gives
// them, or, for a table whose rows' figures would take too much room while
// they wait for it, before: then the rows come in order, a page at a time.
// Holds eight bytes a row (its locator and its place in the table's order),
// and while it sorts four or nine more for each key.
class SortedHereRows : public TableRows {
public:
    SortedHereRows(Db& db, const QString& table, QStringList columns, QStringList orderNames, const Template& layout,
                   int size)
        : db_(db)
        , layout_(layout)
        , columns_(std::move(columns))
        , orderNames_(std::move(orderNames))
        , select_(QStringLiteral("SELECT %1, %2 AS %3 FROM %4")
                      .arg(columns_.join(u','), db.dialect().rowLocator(), kLocatorColumn, table))
        , orderSelect_(QStringLiteral("SELECT %1, %2 AS %3 FROM %4")
                           .arg(orderNames_.join(u','), db.dialect().rowLocator(), kLocatorColumn, table))
        , size_(size)
    {
    }

    // Puts the rows in order before any pass, in one pass over what the
    // order reads; false, holding nothing, where that would take more than
    // `budget` bytes.
    bool orderFirst(qint64 budget)
    {
        if (!orderWithin(budget))
            return false;
        inOrder_ = true;
        return true;
    }

    int size() const override { return size_; }
    const QStringList& columns() const override { return columns_; }

    // In the table's order, read straight through, the report's order found
    // on the way from the keys of the rows as they pass; or, ordered first,
    // in that order a page at a time.
    void visit(const Visit& each, const std::function<void()>& restart) const override
    {
        if (inOrder_) {
            int visited = 0;
            for (int first = 0; first < size_; first += kRowsPerRead)
                for (const QVariantList& values : read(first, kRowsPerRead))
                    each(visited++, values);
            return;
        }
        const int width = int(columns_.size());
        const std::vector<std::pair<int, bool>> keys =
            ordered_ ? std::vector<std::pair<int, bool>>() : keysAmong(columns_, orderNames_, layout_);
        Ordering ordering(keys.size(), size_);
        QVariantList values;
        int visited = 0;
        db_.scan(select_, {}, [&](const QSqlQuery& q) {
            values.clear();
            for (int c = 0; c < width; ++c)
                values << q.value(c);
            if (!ordered_)
                ordering.add(values, keys, q.value(width).toLongLong());
            each(visited++, values);
        });
        if (!ordered_)
            placeInOrder(ordering, keys);
    }

    bool visitsInOrder() const override { return inOrder_; }
    int visitedAt(int position) const override
    {
        ensureOrdered();
        if (inOrder_)
            return position;
        return position >= 0 && size_t(position) < visitedAt_.size() ? visitedAt_[size_t(position)] : -1;
    }

    std::vector<QVariantList> read(int first, int count) const override
    {
        ensureOrdered();
        first = std::max(first, 0);
        count = std::min(count, int(order_.size()) - first);
        if (count <= 0)
            return {};
        std::vector<std::pair<qint64, int>> wanted;
        wanted.reserve(size_t(count));
        for (int i = 0; i < count; ++i)
            wanted.emplace_back(order_.at(size_t(first + i)), i);
        return readAtLocators(db_, select_, std::move(wanted), count, liesTogether(first, count),
                              [](const QVariant& locator) { return locator.toLongLong(); });
    }

private:
    // Whether the rows from `first` of the report's order lie within twice
    // `count` rows of the table: known where the table gave its rows in the
    // order of their locators, so that a row's place in the pass is its place
    // among the locators.
    bool liesTogether(int first, int count) const
    {
        if (!passInLocatorOrder_ || size_t(first) + size_t(count) > visitedAt_.size())
            return false;
        const auto page = visitedAt_.begin() + first;
        const auto [low, high] = std::minmax_element(page, page + count);
        return qint64(*high) - *low < 2 * qint64(count);
    }

    // The keys and locators of the rows as they pass, and what they hold.
    class Ordering {
    public:
        Ordering(size_t keys, int size) : builders_(keys), size_(size_t(std::max(size, 0)))
        {
            locators_.reserve(size_);
            for (SortColumnBuilder& builder : builders_)
                builder.reserve(size_);
        }
        // A row's values as a statement or a list gives them.
        template <typename Values>
        void add(const Values& values, const std::vector<std::pair<int, bool>>& keys, qint64 locator)
        {
            for (size_t k = 0; k < keys.size(); ++k)
                builders_[k].add(values.value(keys[k].first));
            inLocatorOrder_ = inLocatorOrder_ && (locators_.size() == 0 || locator > last_);
            last_ = locator;
            locators_.push(locator);
        }
        size_t rows() const { return locators_.size(); }
        // Whether every row came after the one before it by locator.
        bool inLocatorOrder() const { return inLocatorOrder_; }
        // With the order's own four bytes a row.
        qint64 bytes() const
        {
            size_t bytes = locators_.bytes() + size_ * sizeof(int);
            for (const SortColumnBuilder& builder : builders_)
                bytes += builder.bytes();
            return qint64(bytes);
        }
        std::vector<SortColumnBuilder>& builders() { return builders_; }
        Locators& locators() { return locators_; }

    private:
        std::vector<SortColumnBuilder> builders_;
        Locators locators_;
        size_t size_ = 0;
        qint64 last_ = 0;
        bool inLocatorOrder_ = true;
    };

    // Rows asked for before any visit: one pass over what the order reads,
    // or over the groups.
    void ensureOrdered() const
    {
        if (ordered_)
            return;
        orderWithin(std::numeric_limits<qint64>::max());
    }

    // The order from one pass over what it reads; false, holding nothing,
    // where it would take more than `budget` bytes.
    bool orderWithin(qint64 budget) const
    {
        const std::vector<std::pair<int, bool>> keys = orderKeys(orderNames_, layout_);
        Ordering ordering(keys.size(), size_);
        bool over = ordering.bytes() > budget;
        const int at = int(orderNames_.size());
        if (!over)
            db_.scan(orderSelect_, {}, [&](const QSqlQuery& q) {
                // The rest of the table passes unread: only a statement read
                // to its end leaves the connection as it was.
                if (over)
                    return;
                ordering.add(q, keys, q.value(at).toLongLong());
                over = ordering.rows() % 4096 == 0 && ordering.bytes() > budget;
            });
        if (over || ordering.bytes() > budget)
            return false;
        placeInOrder(ordering, keys);
        return true;
    }

    void placeInOrder(Ordering& ordering, const std::vector<std::pair<int, bool>>& keys) const
    {
        std::vector<SortColumn> columns;
        for (size_t k = 0; k < keys.size(); ++k)
            columns.push_back(ordering.builders()[k].finish(keys[k].second));
        ordering.builders().clear();
        std::vector<int> order = rowOrder(columns, ordering.rows());
        columns.clear();
        ordering.locators().arrange(order);
        order_ = std::move(ordering.locators());
        visitedAt_ = std::move(order);
        passInLocatorOrder_ = ordering.inLocatorOrder();
        ordered_ = true;
    }

    Db& db_;
    Template layout_;
    QStringList columns_;
    QStringList orderNames_;   // what the order reads
    QString select_;
    QString orderSelect_;
    int size_ = 0;
    bool inOrder_ = false;   // ordered before any pass
    mutable bool ordered_ = false;
    mutable Locators order_;             // the rows' locators in the report's order
    mutable std::vector<int> visitedAt_;  // the rows as the last pass numbered them, in that order
    mutable bool passInLocatorOrder_ = false;  // that pass gave them in the order of their locators
};

// Whether rows come in the order rowOrder gives: each row's keys against
// the last row's, compared as rowOrder compares them. Rows equal on every
// key may come in any order among themselves: both orders put them in the
// table's.
class OrderCheck {
public:
    explicit OrderCheck(std::vector<std::pair<int, bool>> keys) : keys_(std::move(keys)) {}

    // False when the row belongs before the one checked last.
    bool follows(const QVariantList& values)
    {
        keys_.keysOf(values, current_);
        if (!first_ && keys_.compare(last_, current_, 0) > 0)
            return false;
        std::swap(last_, current_);
        first_ = false;
        return true;
    }

private:
    GridKeys keys_;
    std::vector<platform::SortKey> last_, current_;
    bool first_ = true;
};

// The rows of a long work table in the report's order as the database
// puts them: a temporary copy of what the report reads, numbered in that
// order, read a range of numbers at a time. Texts are ranked first (their
// distinct values, in pinyin), so the long sort compares numbers only.
// Each pass checks the order against rowOrder's; should they differ on
// some odd value, the rows are sorted here instead.
class DatabaseOrderedRows : public TableRows {
public:
    DatabaseOrderedRows(Db& db, const QString& table, const QStringList& tableColumns, const Template& layout,
                        int size)
        : db_(db)
        , columns_(readColumns(tableColumns, layout))
        , orderNames_(orderColumns(tableColumns, layout))
        , keys_(keysAmong(columns_, orderNames_, layout))
        , copy_(Db::checkedIdentifier(table + QStringLiteral("_rs")))
        , size_(size)
        , sortedHere_(std::make_unique<SortedHereRows>(db, table, columns_, orderNames_, layout, size))
    {
        build(table);
    }

    // The copy goes with the report: a million lines take room on disk.
    ~DatabaseOrderedRows() override
    {
        try {
            db_.exec(QStringLiteral("DROP TABLE IF EXISTS %1").arg(copy_));
        } catch (const DbError& e) {
            qWarning("report rows: %s", qPrintable(e.logText()));
        }
    }
    DatabaseOrderedRows(const DatabaseOrderedRows&) = delete;
    DatabaseOrderedRows& operator=(const DatabaseOrderedRows&) = delete;

    int size() const override { return size_; }
    const QStringList& columns() const override { return columns_; }

    void visit(const Visit& each, const std::function<void()>& restart) const override
    {
        if (sortHere_) {
            sortedHere_->visit(each, restart);
            return;
        }
        OrderCheck check(keys_);
        int visited = 0;
        for (int first = 0; first < size_; first += kRowsPerRead)
            for (const QVariantList& values : read(first, kRowsPerRead)) {
                if (!check.follows(values)) {
                    qWarning("report rows: the database's order differs from the grids' order; sorting in memory");
                    sortHere_ = true;
                    forgetFirst();
                    restart();
                    sortedHere_->visit(each, restart);
                    return;
                }
                each(visited++, values);
            }
    }

    bool visitsInOrder() const override { return !sortHere_ || sortedHere_->visitsInOrder(); }
    int visitedAt(int position) const override { return sortHere_ ? sortedHere_->visitedAt(position) : position; }

    std::vector<QVariantList> read(int first, int count) const override
    {
        if (sortHere_)
            return sortedHere_->read(first, count);
        return rowsOf(db_.query(QStringLiteral("SELECT %1 FROM %2 WHERE %3 > ? AND %3 <= ? ORDER BY %3")
                                    .arg(columns_.join(u','), copy_, kSequenceColumn),
                                {first, qint64(first) + count}));
    }

private:
    // The key table first: each distinct text of the order's columns read
    // once for its kind, number and rank; then the copy, numbered in the
    // order of the keys its rows look up there.
    void build(const QString& table)
    {
        const SqlDialect& dialect = db_.dialect();
        const QString keys = Db::checkedIdentifier(table + QStringLiteral("_rk"));
        const QSqlRecord record =
            db_.exec(QStringLiteral("SELECT %1 FROM %2 WHERE 1 = 0").arg(columns_.join(u','), table)).record();
        QStringList order;
        QStringList values;
        QStringList joins;
        for (const auto& [at, descending] : keys_) {
            const QString alias = QStringLiteral("k%1").arg(joins.size());
            const SqlDialect::SortKeyPlan plan =
                dialect.sortKeyPlan(QStringLiteral("w.") + columns_.at(at), record.field(at).metaType().id());
            const QString direction = descending ? QStringLiteral(" DESC") : QString();
            for (QString term : {plan.kind, plan.number, plan.rank})
                if (!term.isEmpty())
                    order << term.replace(QStringLiteral("%1"), alias) + direction;
            if (plan.value.isEmpty())
                continue;
            values << QStringLiteral("SELECT DISTINCT %1 AS 值 FROM %2 w").arg(plan.value, table);
            joins << QStringLiteral(" LEFT JOIN %1 %2 ON %2.值 = %3").arg(keys, alias, plan.value);
        }
        order << QStringLiteral("w.") + kLocatorColumn;
        db_.exec(QStringLiteral("DROP TABLE IF EXISTS %1").arg(copy_));
        db_.exec(QStringLiteral("DROP TABLE IF EXISTS %1").arg(keys));
        if (!values.isEmpty()) {
            const SqlDialect::SortKeyTerms terms = dialect.sortKeyTerms(QStringLiteral("值"));
            db_.exec(QStringLiteral("CREATE TEMP TABLE %1 AS SELECT 值, 类, 数, CASE WHEN 类 >= 2 THEN DENSE_RANK() OVER "
                                    "(ORDER BY 类, 数, 日, 文 COLLATE pinyin) END AS 名次 FROM (SELECT 值, %2 AS 类, "
                                    "%3 AS 数, %4 AS 日, %5 AS 文 FROM (%6) v WHERE 值 IS NOT NULL) d")
                         .arg(keys, terms.kind, terms.number, terms.date, terms.text,
                              values.join(QStringLiteral(" UNION "))));
            db_.exec(QStringLiteral("CREATE INDEX %1_i ON %1 (值)").arg(keys));
        }
        QStringList selected;
        for (const QString& column : columns_)
            selected << QStringLiteral("w.") + column;
        db_.exec(QStringLiteral("CREATE TEMP TABLE %1 AS SELECT ROW_NUMBER() OVER (ORDER BY %2) AS %3, %4 "
                                "FROM (SELECT %5, %6 AS %7 FROM %8) w%9")
                     .arg(copy_, order.join(u','), kSequenceColumn, selected.join(u','), columns_.join(u','),
                          dialect.rowLocator(), kLocatorColumn, table, joins.join(QString())));
        db_.exec(QStringLiteral("CREATE INDEX %1_i ON %1 (%2)").arg(copy_, kSequenceColumn));
        if (!values.isEmpty())
            db_.exec(QStringLiteral("DROP TABLE %1").arg(keys));
    }

    Db& db_;
    QStringList columns_;
    QStringList orderNames_;
    std::vector<std::pair<int, bool>> keys_;   // the order's keys among columns_
    QString copy_;
    int size_ = 0;
    std::unique_ptr<SortedHereRows> sortedHere_;
    mutable bool sortHere_ = false;
};

// The rows of a long work table that gives them grouped by the order's
// first key, the groups in the report's order and none longer than
// `longestGroup` (a table filled by date for a report by date): one pass
// reads the table straight through, as a plain select of it would, each
// group put in order as it ends. It keeps where its spans begin, and
// nothing a row: a span is a run of whole groups no longer than a read, or
// one group longer than that, known by its place in the report and the
// locators of its first and last rows. Rows of short spans are read as the
// range of their spans' locators, put in order again; those of a long one
// by their locators in its order, found when a page first asks for it and
// kept while the pages after it ask. Where the pass finds the table
// otherwise, the order is found as `orderElse` finds it and the rows come
// again from the first. A table written a part at a time by its order's
// first key is read by that key: its first part laid out and shown first;
// then every row written and counted by its keys in grouped reads (see
// countRuns), its spans found from the counts; or, where its lines are not
// alike enough to count, passed a part at a time, each the rows past the
// key the parts before it ended with, through the table's index on it. Its
// spans are read by their keys. One visit at a time: a second begun before
// the first has ended would take over its pass.
class GroupedRows : public TableRows {
public:
    // The order found otherwise, for the table of `size` rows.
    using OrderElse = std::function<std::shared_ptr<const ReportRows>(int size)>;

    GroupedRows(Db& db, const QString& table, QStringList columns, const QStringList& orderNames,
                const Template& layout, int size, int longestGroup, int partRows, OrderElse orderElse,
                std::shared_ptr<TableRest> rest)
        : db_(db)
        , table_(table)
        , columns_(std::move(columns))
        , keys_(keysAmong(columns_, orderNames, layout))
        , orderKeys_(orderKeys(orderNames, layout))
        , select_(locatedSelect(db, columns_, table))
        , orderSelect_(locatedSelect(db, orderNames, table))
        , size_(size)
        , longestGroup_(std::max(longestGroup, 1))
        , partRows_(std::max(partRows, 1))
        , orderElse_(std::move(orderElse))
        , rest_(std::move(rest))
        , partsEndGroups_(rest_ && !keys_.empty() && keys_.front().first >= 0
                          && columns_.at(keys_.front().first).compare(rest_->partColumn(), Qt::CaseInsensitive) == 0)
    {
    }

    // While a pass goes on, the rows it has handed on.
    int size() const override { return other_ ? other_->size() : size_; }
    const QStringList& columns() const override { return columns_; }

    void visit(const Visit& each, const std::function<void()>& restart) const override
    {
        pass_.reset();
        while (visitNext(each, restart)) {
        }
    }

    // A part. A table read by its first key: the next slice of it, the rest
    // written first once every row written is read. Another: the rows the
    // table holds past the last part's, the next part written first where
    // the table is still being written.
    bool visitNext(const Visit& each, const std::function<void()>& restart) const override
    {
        if (other_) {
            other_->visit(each, restart);
            return false;
        }
        if (!pass_) {
            beginPass();
        } else if (!pass_->byParts && (!rest_ || !rest_->writeNext())) {
            endPass(each, restart);
            return false;
        }
        if (!passPart(each)) {
            visitOtherwise(each, restart);
            return false;
        }
        if (pass_->byParts) {
            // A slice ends its last group.
            if (!pass_->group.empty())
                endGroup(each);
            if (!pass_->atEnd || (rest_ && !rest_->whole()))
                return true;
        } else if (rest_ && !rest_->whole()) {
            return true;
        }
        endPass(each, restart);
        return false;
    }

    // Every row written first; then the table's rows counted by its keys in
    // grouped reads, and its spans found from the counts, no row read. A
    // table written by another key than the order's first (by date for a
    // report by supplier) is read by the values of its first key, through
    // an index on it made here; the order of its runs is the grids', not
    // the database's, so it may descend.
    std::optional<std::vector<RowRun>> countRuns(const RunCounting& counting) const override
    {
        if (!rest_ || other_ || (partsEndGroups_ && keys_.front().second))
            return std::nullopt;
        while (rest_->writeNext()) {
        }
        if (!partsEndGroups_ && !keyIndexed_) {
            const QString& key = columns_.at(keys_.front().first);
            db_.exec(QStringLiteral("CREATE INDEX %1 ON %2 (%3)")
                         .arg(Db::checkedIdentifier(table_ + QStringLiteral("_k")), table_, key));
            keyIndexed_ = true;
        }
        std::vector<int> longest;
        std::optional<std::vector<RowRun>> runs = runsBy(1, counting, &longest);
        const std::optional<int> keys = runs ? runKeys(counting, longest, *runs) : std::nullopt;
        if (keys && *keys > 1)
            runs = runsBy(*keys, counting, nullptr);
        if (!keys || !runs || !putInOrder(*runs))
            return std::nullopt;
        spansOfRuns(*runs);
        return runs;
    }

    // Span by span, a long one a read at a time: each row read once.
    void visitInOrder(const Visit& each) const override
    {
        ensurePassed();
        if (other_) {
            other_->visitInOrder(each);
            return;
        }
        int visited = 0;
        for (size_t span = 0; span < spans_.size(); ++span)
            for (int first = spans_[span].start, end = spanEnd(span); first < end; first += kRowsPerRead)
                for (const QVariantList& values : read(first, std::min(kRowsPerRead, end - first)))
                    each(visited++, values);
    }

    bool visitsInOrder() const override { return !other_ || other_->visitsInOrder(); }
    int visitedAt(int position) const override { return other_ ? other_->visitedAt(position) : position; }
    // A table written by another key than the order's first gives no first
    // page before it is whole.
    bool countedFirst() const override { return rest_ && !partsEndGroups_; }

    // A long span by itself, each run of short ones as one range; the
    // first pages from the rows the pass kept.
    std::vector<QVariantList> read(int first, int count) const override
    {
        ensurePassed();
        if (other_)
            return other_->read(first, count);
        first = std::max(first, 0);
        if (count > 0 && size_t(first) + size_t(count) <= keptFromPass_.size())
            return {keptFromPass_.begin() + first, keptFromPass_.begin() + first + count};
        const int end = first + std::max(std::min(count, size_ - first), 0);
        const size_t wanted = size_t(end - first);
        std::vector<QVariantList> lines;
        lines.reserve(wanted);
        for (size_t span = spans_.empty() ? 0 : spanIndexAt(first); first < end && span < spans_.size();) {
            size_t last = span;
            while (!isLong(span) && last + 1 < spans_.size() && spans_[last + 1].start < end && !isLong(last + 1))
                ++last;
            const int upTo = std::min(end, spanEnd(last));
            std::vector<QVariantList> part =
                isLong(span) ? readLongSpan(span, first, upTo) : readShortSpans(span, last, first, upTo);
            std::move(part.begin(), part.end(), std::back_inserter(lines));
            first = upTo;
            span = last + 1;
        }
        lines.resize(wanted);
        return lines;
    }

    // Its first row needs the pass, or its first group: a row further on
    // may come before it.
    QVariantList first() const override
    {
        if (pass_ && spans_.empty())
            return {};
        ensurePassed();
        return other_ ? other_->first() : TableRows::first();
    }

private:
    // Its rows lie between two locators, among none of another span where
    // the table holds its rows in order. A table written a part at a time
    // may put a row where an earlier part left room (PostgreSQL): its spans
    // are read by their first keys.
    struct Span {
        int start = 0;   // its first row's place in the report's order
        qint64 firstLocator = 0;
        qint64 lastLocator = 0;
        platform::SortKey firstKey;   // of its first and last groups
        platform::SortKey lastKey;
        QVariant firstValue;   // the same as the table holds them
        QVariant lastValue;
        // Read by the first key's values (see byValues_): each of them.
        QVariantList values;
    };

    // The report's order of one long span's rows: its locators in the
    // table's order, and for each of its rows in the report's order, the
    // place of its locator among them.
    struct SpanOrder {
        size_t span = std::numeric_limits<size_t>::max();
        std::vector<qint64> inTable;
        std::vector<int> places;
    };

    static QString locatedSelect(Db& db, const QStringList& columns, const QString& table)
    {
        return QStringLiteral("SELECT %1, %2 AS %3 FROM %4")
            .arg(columns.join(u','), db.dialect().rowLocatorColumn(), kLocatorColumn, table);
    }

    size_t spanIndexAt(int position) const
    {
        const auto after = std::upper_bound(spans_.begin(), spans_.end(), position,
                                            [](int p, const Span& span) { return p < span.start; });
        return size_t(std::prev(after) - spans_.begin());
    }

    int spanEnd(size_t span) const { return span + 1 < spans_.size() ? spans_[span + 1].start : size_; }
    bool isLong(size_t span) const { return spanEnd(span) - spans_[span].start > kRowsPerRead; }

    // The rows whose first key is one of the values of spans `from` to
    // `to`, read by the table's index on it.
    std::pair<QString, QVariantList> keyValues(size_t from, size_t to) const
    {
        const QString& key = columns_.at(keys_.front().first);
        QVariantList values;
        bool none = false;
        for (size_t span = from; span <= to; ++span)
            for (const QVariant& value : spans_[span].values) {
                if (value.isNull())
                    none = true;
                else
                    values << value;
            }
        QStringList marks;
        for (qsizetype i = 0; i < values.size(); ++i)
            marks << QStringLiteral("?");
        QStringList conditions;
        if (!values.isEmpty())
            conditions << QStringLiteral("%1 IN (%2)").arg(key, marks.join(u','));
        if (none)
            conditions << QStringLiteral("%1 IS NULL").arg(key);
        return {QStringLiteral(" WHERE ") + conditions.join(QStringLiteral(" OR ")), values};
    }

    // The rows whose first key lies from `first` to `last` (the first
    // part's NULL first), read by the table's index on it.
    std::pair<QString, QVariantList> keyRange(const QVariant& first, const QVariant& last) const
    {
        const QString& key = columns_.at(keys_.front().first);
        if (last.isNull())
            return {QStringLiteral(" WHERE %1 IS NULL").arg(key), {}};
        if (first.isNull())
            return {QStringLiteral(" WHERE (%1 IS NULL OR %1 <= ?)").arg(key), {last}};
        return {QStringLiteral(" WHERE %1 >= ? AND %1 <= ?").arg(key), {first, last}};
    }

    // The rows of spans `from` to `to` as the pass met them, in the table's
    // order, each with its keys: those between their locators (in a table
    // written by parts, between their first keys) whose first key lies
    // between theirs.
    std::vector<PassedRow> rowsBetween(const QString& select, GridKeys& keys, size_t from, size_t to,
                                       bool withValues) const
    {
        const SqlDialect& dialect = db_.dialect();
        std::pair<QString, QVariantList> range{QStringLiteral(" WHERE ") + dialect.rowLocatorRangeCondition(),
                                               {dialect.rowLocatorValue(spans_[from].firstLocator),
                                                dialect.rowLocatorValue(spans_[to].lastLocator)}};
        if (byValues_)
            range = keyValues(from, to);
        else if (partsEndGroups_)
            range = keyRange(spans_[from].firstValue, spans_[to].lastValue);
        const Rows rows = db_.query(select + range.first, range.second);
        std::vector<PassedRow> passed;
        passed.reserve(size_t(rows.size()));
        for (int r = 0; r < rows.size(); ++r) {
            PassedRow row;
            QVariantList values = rows.row(r);
            row.locator = dialect.rowLocatorOf(values.takeLast());
            keys.keysOf(values, row.keys);
            if (keys.compareAt(0, spans_[from].firstKey, row.keys.front()) > 0
                || keys.compareAt(0, row.keys.front(), spans_[to].lastKey) > 0)
                continue;
            if (withValues)
                row.values = std::move(values);
            passed.push_back(std::move(row));
        }
        std::sort(passed.begin(), passed.end(), [](const PassedRow& a, const PassedRow& b) { return a.locator < b.locator; });
        return passed;
    }

    // The rows from `first` up to `end` of the short spans `from` to `to`:
    // their whole range read and put in order again.
    std::vector<QVariantList> readShortSpans(size_t from, size_t to, int first, int end) const
    {
        GridKeys keys(keys_);
        std::vector<PassedRow> passed =
            rowsBetween(select_, keys, from, to, true);
        std::vector<QVariantList> lines;
        lines.reserve(size_t(end - first));
        int at = spans_[from].start;
        handOnInOrder(passed, keys, 0, [&](PassedRow& row) {
            if (at >= first && at < end)
                lines.push_back(std::move(row.values));
            ++at;
        });
        lines.resize(size_t(end - first));
        return lines;
    }

    // The rows from `first` up to `end` of long span `span`, read by their
    // locators in its order: as the range they span where they lie
    // together in the table, within twice their count.
    std::vector<QVariantList> readLongSpan(size_t span, int first, int end) const
    {
        const SpanOrder& order = orderOf(span);
        std::vector<std::pair<qint64, int>> wanted;
        wanted.reserve(size_t(end - first));
        int low = std::numeric_limits<int>::max();
        int high = -1;
        for (int at = first; at < end; ++at) {
            // Rows the table no longer holds are left empty.
            const size_t position = size_t(at - spans_[span].start);
            if (position >= order.places.size())
                break;
            const int place = order.places[position];
            wanted.emplace_back(order.inTable[size_t(place)], at - first);
            low = std::min(low, place);
            high = std::max(high, place);
        }
        const bool together = qint64(high) - low < 2 * qint64(end - first);
        const SqlDialect& dialect = db_.dialect();
        return readAtLocators(db_, select_, std::move(wanted), end - first, together,
                              [&dialect](const QVariant& locator) { return dialect.rowLocatorOf(locator); });
    }

    // The order of a long span's rows, from what the order reads of them,
    // ties in the table's order as the pass put them.
    const SpanOrder& orderOf(size_t span) const
    {
        if (spanOrder_.span == span)
            return spanOrder_;
        spanOrder_ = SpanOrder();
        GridKeys keys(orderKeys_);
        std::vector<PassedRow> passed =
            rowsBetween(orderSelect_, keys, span, span, false);
        SpanOrder order;
        order.span = span;
        order.inTable.reserve(passed.size());
        for (const PassedRow& row : passed)
            order.inTable.push_back(row.locator);
        order.places.reserve(passed.size());
        const PassedRow* const base = passed.data();
        handOnInOrder(passed, keys, 0, [&](PassedRow& row) { order.places.push_back(int(&row - base)); });
        spanOrder_ = std::move(order);
        return spanOrder_;
    }

    // Reads while a pass goes on find the groups it has ended.
    void ensurePassed() const
    {
        if (passed_ || other_ || pass_)
            return;
        const auto none = [](int, const QVariantList&) {};
        visit(none, [] {});
    }

    // The rest of the table written, its rows in the order found otherwise
    // and visited from the first.
    void visitOtherwise(const Visit& each, const std::function<void()>& restart) const
    {
        pass_.reset();
        keptFromPass_.clear();
        spans_.clear();
        if (rest_)
            while (rest_->writeNext()) {
            }
        const int size = db_.scalar(QStringLiteral("SELECT COUNT(*) FROM %1").arg(table_)).toInt();
        other_ = orderElse_(size);
        forgetFirst();
        restart();
        other_->visit(each, restart);
    }

    // Where a pass over the table stands between its parts.
    struct Pass {
        explicit Pass(const std::vector<std::pair<int, bool>>& keys) : keys(keys) {}
        GridKeys keys;
        std::vector<PassedRow> group;   // the open group's rows
        std::optional<platform::SortKey> lastGroup;   // the first key of the group ended last
        // Read a slice at a time by the first key, through the table's
        // index on it; a table without one is read straight through.
        bool byParts = false;
        bool sliced = false;   // the first slice, the rows without a key among them, is read
        QVariant after;        // the first key's value the slices read end with
        bool atEnd = false;    // the last slice held every row written past them
        int visited = 0;
        qint64 lastLocator = -1;   // of the last row read
    };

    void beginPass() const
    {
        pass_.emplace(keys_);
        pass_->byParts = partsEndGroups_;
        keptFromPass_.clear();
        spans_.clear();
        passed_ = false;
        size_ = 0;
    }

    // The rows past the slices read: after the first key's value they end
    // with (the first slice: every row with a key).
    std::pair<QString, QVariantList> pastSlices() const
    {
        const QString& key = columns_.at(keys_.front().first);
        if (pass_->after.isValid())
            return {QStringLiteral(" WHERE %1 > ?").arg(key), {pass_->after}};
        return {QStringLiteral(" WHERE %1 IS NOT NULL").arg(key), {}};
    }

    // The first key's value of the row `rows` on past the slices read, in
    // the order of the key's index; invalid where none is that far on.
    QVariant keyOfRowOn(int rows) const
    {
        const QString& key = columns_.at(keys_.front().first);
        const auto [past, params] = pastSlices();
        return db_.scalar(QStringLiteral("SELECT %1 FROM %2%3 ORDER BY %1 LIMIT 1 OFFSET %4").arg(key, table_, past).arg(rows),
                          params);
    }

    // The next slice: the rows past those read up to the day (the key's
    // value) of the row a part on, that day whole; the rest of what is
    // written where fewer are left. Once every row written is read, the
    // rest is written first.
    std::pair<QString, QVariantList> nextSlice() const
    {
        Pass& pass = *pass_;
        // The first part, written for the first pages, is read whole.
        if (!pass.sliced && rest_ && !rest_->whole()) {
            pass.sliced = true;
            pass.atEnd = true;
            return {};
        }
        QVariant upTo = keyOfRowOn(partRows_);
        if (!upTo.isValid() && rest_ && !rest_->whole() && pass.sliced && !keyOfRowOn(0).isValid()) {
            rest_->writeNext();
            upTo = keyOfRowOn(partRows_);
        }
        pass.atEnd = !upTo.isValid();
        const QString& key = columns_.at(keys_.front().first);
        if (!pass.sliced) {
            pass.sliced = true;
            if (pass.atEnd)
                return {};
            return {QStringLiteral(" WHERE %1 IS NULL OR %1 <= ?").arg(key), {upTo}};
        }
        auto [past, params] = pastSlices();
        if (!pass.atEnd) {
            past += QStringLiteral(" AND %1 <= ?").arg(key);
            params << upTo;
        }
        return {past, params};
    }

    // The open group put in order and handed on, its span kept: a run
    // that would grow past a read starts anew, so a long group is always a
    // run of its own, and the run after it too.
    void endGroup(const Visit& each) const
    {
        Pass& pass = *pass_;
        std::vector<PassedRow>& group = pass.group;
        const auto [low, high] = std::minmax_element(group.begin(), group.end(), [](const PassedRow& a, const PassedRow& b) {
            return a.locator < b.locator;
        });
        const platform::SortKey& key = group.front().keys.front();
        const QVariant& value = group.front().values.value(keys_.front().first);
        if (spans_.empty() || pass.visited + int(group.size()) - spans_.back().start > kRowsPerRead) {
            spans_.push_back({pass.visited, low->locator, high->locator, key, key, value, value, {}});
        } else {
            Span& span = spans_.back();
            span.firstLocator = std::min(span.firstLocator, low->locator);
            span.lastLocator = std::max(span.lastLocator, high->locator);
            span.lastKey = key;
            span.lastValue = value;
        }
        pass.lastGroup = key;
        handOnInOrder(group, pass.keys, 1, [&](PassedRow& row) {
            if (pass.visited < kRowsKeptFromPass)
                keptFromPass_.push_back(row.values);
            each(pass.visited++, row.values);
        });
    }

    // The rows of the next part (see visitNext), handed on in the report's
    // order a group at a time, the open group kept for the next part. A
    // part cut by the order's first key is put in order of that key first:
    // PostgreSQL puts a row where it has room, not always after the one
    // written before it. False where the table does not give its rows so;
    // rows handed on till then are to be forgotten.
    bool passPart(const Visit& each) const
    {
        const SqlDialect& dialect = db_.dialect();
        const int width = int(columns_.size());
        Pass& pass = *pass_;
        bool grouped = true;
        const auto take = [&](PassedRow&& row) {
            if (!grouped)
                return;
            // A group ended with its part has no rows in the next.
            if (pass.group.empty() && pass.lastGroup)
                grouped = pass.keys.compareAt(0, *pass.lastGroup, row.keys.front()) < 0;
            if (grouped && !pass.group.empty()) {
                const PassedRow& last = pass.group.back();
                const int byFirst = pass.keys.compareAt(0, last.keys.front(), row.keys.front());
                grouped = byFirst <= 0 && (byFirst < 0 || pass.group.size() < size_t(longestGroup_));
                // A group read again by its key holds one value of it.
                if (grouped && byFirst == 0 && partsEndGroups_)
                    grouped = sameValue(last, row);
                if (grouped && byFirst < 0)
                    endGroup(each);
            }
            if (grouped)
                pass.group.push_back(std::move(row));
        };
        QString select = select_;
        QVariantList bounds;
        if (pass.byParts) {
            const auto [slice, params] = nextSlice();
            select += slice;
            bounds = params;
        } else if (pass.lastLocator >= 0) {
            select += QStringLiteral(" WHERE ") + dialect.rowLocatorRangeCondition();
            bounds = {dialect.rowLocatorValue(pass.lastLocator + 1), dialect.rowLocatorValue(kLastLocator)};
        }
        std::vector<PassedRow> part;
        db_.scan(select, bounds, [&](const QSqlQuery& q) {
            // The rest of the table passes unread: only a statement read to
            // its end leaves the connection as it was.
            if (!grouped)
                return;
            PassedRow row;
            row.values.reserve(width);
            for (int c = 0; c < width; ++c)
                row.values << q.value(c);
            row.locator = dialect.rowLocatorOf(q.value(width));
            pass.keys.keysOf(row.values, row.keys);
            if (pass.byParts) {
                part.push_back(std::move(row));
                return;
            }
            grouped = row.locator > pass.lastLocator;
            pass.lastLocator = row.locator;
            take(std::move(row));
        });
        // By its first key, ties in the table's order.
        std::sort(part.begin(), part.end(), [&](const PassedRow& a, const PassedRow& b) {
            const int byKey = pass.keys.compareAt(0, a.keys.front(), b.keys.front());
            return byKey != 0 ? byKey < 0 : a.locator < b.locator;
        });
        // The slices after it begin past the last key read.
        if (!part.empty() && !part.back().values.value(keys_.front().first).isNull())
            pass.after = part.back().values.value(keys_.front().first);
        for (PassedRow& row : part)
            take(std::move(row));
        size_ = pass.visited;
        return grouped;
    }

    // The place of a field among the order's keys; -1 where it is none.
    int keyPlaceOf(const QString& field) const
    {
        for (size_t k = 0; k < keys_.size(); ++k)
            if (columns_.at(keys_[k].first).compare(field, Qt::CaseInsensitive) == 0)
                return int(k);
        return -1;
    }

    int columnOf(const QString& field) const
    {
        for (int c = 0; c < columns_.size(); ++c)
            if (columns_.at(c).compare(field, Qt::CaseInsensitive) == 0)
                return c;
        return -1;
    }

    // How far a report may wrap each shown field, as the table's own
    // column holds it; empty where it never wraps, and for the first key,
    // whose every value a run holds.
    QStringList wrappableLengths(const RunCounting& counting) const
    {
        if (lengths_.isEmpty()) {
            const SqlDialect& dialect = db_.dialect();
            const QSqlRecord record =
                db_.exec(QStringLiteral("SELECT %1 FROM %2 WHERE 1 = 0").arg(columns_.join(u','), table_)).record();
            for (const QString& field : counting.shown) {
                const int c = columnOf(field);
                lengths_ << (c < 0 || c == keys_.front().first
                                 ? QString()
                                 : dialect.wrappableLength(columns_.at(c), record.field(c).metaType().id()));
            }
        }
        return lengths_;
    }

    // How many of the order's first keys a run of rows shares: the first,
    // and on up to the last key a value of which lays a line out apart.
    // Only the texts of a field longer than surely fit on one line are read,
    // each distinct one once, in one statement. None where a field outside
    // the keys, or a summed one, lays a line out apart: the lines are then
    // not alike.
    std::optional<int> runKeys(const RunCounting& counting, const std::vector<int>& longest,
                               const std::vector<RowRun>& firstKeys) const
    {
        bool alike = true;
        const auto apart = [&](int at) {
            const QString& field = counting.shown.at(at);
            const int key = keyPlaceOf(field);
            alike = alike && key >= 0 && !counting.summed.contains(field, Qt::CaseInsensitive);
            return key;
        };
        int keys = 1;
        for (int at = 0; at < counting.shown.size(); ++at)
            if (columnOf(counting.shown.at(at)) == keys_.front().first)
                for (const RowRun& run : firstKeys)
                    if (alike && counting.apart(at, run.values.at(keys_.front().first)))
                        apart(at);
        const QStringList lengths = wrappableLengths(counting);
        QStringList texts;
        QVariantList bounds;
        for (int at = 0; at < counting.shown.size(); ++at) {
            const int oneLine = counting.oneLineUpTo(at);
            if (lengths.at(at).isEmpty() || longest.at(size_t(at)) <= oneLine)
                continue;
            texts << QStringLiteral("SELECT %1 AS 列, %2 AS 值 FROM %3 WHERE %4 > ? GROUP BY %2")
                         .arg(at)
                         .arg(columns_.at(columnOf(counting.shown.at(at))), table_, lengths.at(at));
            bounds << oneLine;
        }
        if (alike && !texts.isEmpty())
            db_.scan(texts.join(QStringLiteral(" UNION ALL ")), bounds, [&](const QSqlQuery& q) {
                // Read to its end all the same: only then is the connection as it was.
                const int at = q.value(0).toInt();
                if (alike && counting.apart(at, q.value(1)))
                    keys = std::max(keys, apart(at) + 1);
            });
        if (!alike)
            return std::nullopt;
        return keys;
    }

    // The runs of rows alike on the first `keys` keys, as the table's
    // grouped read gives them, with their counts and sums and, where
    // `longest` is asked for, the longest wrappable text of each shown
    // field. None where they are too many to hold.
    std::optional<std::vector<RowRun>> runsBy(int keys, const RunCounting& counting, std::vector<int>* longest) const
    {
        QStringList grouped;
        for (int k = 0; k < keys; ++k)
            grouped << columns_.at(keys_[size_t(k)].first);
        QStringList figures{QStringLiteral("COUNT(*)")};
        for (const QString& field : counting.summed) {
            const int c = columnOf(field);
            figures << (c < 0 ? QStringLiteral("0") : QStringLiteral("SUM(%1)").arg(columns_.at(c)));
        }
        const int sums = int(counting.summed.size());
        const QStringList lengths = longest ? wrappableLengths(counting) : QStringList();
        for (const QString& length : lengths)
            figures << (length.isEmpty() ? QStringLiteral("NULL") : QStringLiteral("MAX(%1)").arg(length));
        if (longest)
            longest->assign(size_t(lengths.size()), -1);
        std::vector<RowRun> runs;
        bool held = true;
        db_.scan(QStringLiteral("SELECT %1, %2 FROM %3 GROUP BY %1").arg(grouped.join(u','), figures.join(u','), table_), {},
                 [&](const QSqlQuery& q) {
                     held = held && runs.size() < kMostRuns;
                     if (!held)
                         return;
                     RowRun run;
                     run.values = QVariantList(columns_.size());
                     for (int k = 0; k < keys; ++k)
                         run.values[keys_[size_t(k)].first] = q.value(k);
                     run.count = q.value(keys).toInt();
                     for (int i = 0; i < sums; ++i)
                         run.sums.push_back(q.value(keys + 1 + i).toDouble());
                     for (int i = 0; i < lengths.size(); ++i) {
                         const QVariant length = q.value(keys + 1 + sums + i);
                         int& most = (*longest)[size_t(i)];
                         if (!length.isNull())
                             most = std::max(most, length.toInt());
                     }
                     runs.push_back(std::move(run));
                 });
        if (!held)
            return std::nullopt;
        return runs;
    }

    // The runs in the report's order; false where two of them tie in the
    // grids' order (their rows would mix), or where a first key the grids
    // take for another's holds rows of both.
    bool putInOrder(std::vector<RowRun>& runs) const
    {
        GridKeys grid(keys_);
        std::vector<std::vector<platform::SortKey>> sortKeys(runs.size());
        for (size_t r = 0; r < runs.size(); ++r)
            grid.keysOf(runs[r].values, sortKeys[r]);
        std::vector<size_t> order(runs.size());
        std::iota(order.begin(), order.end(), size_t(0));
        std::sort(order.begin(), order.end(),
                  [&](size_t a, size_t b) { return grid.compare(sortKeys[a], sortKeys[b], 0) < 0; });
        for (size_t i = 1; i < order.size(); ++i) {
            const std::vector<platform::SortKey>& last = sortKeys[order[i - 1]];
            const std::vector<platform::SortKey>& next = sortKeys[order[i]];
            const bool firstTies = grid.compareAt(0, last.front(), next.front()) == 0
                                   && !sameKeyValue(runs[order[i - 1]], runs[order[i]]);
            if (firstTies || grid.compare(last, next, 0) == 0)
                return false;
        }
        std::vector<RowRun> inOrder;
        inOrder.reserve(runs.size());
        for (const size_t r : order)
            inOrder.push_back(std::move(runs[r]));
        runs = std::move(inOrder);
        return true;
    }

    // The spans of the report, found from its runs as a pass would find
    // them, each first key's rows a group; of a table not written by that
    // key, read by its values.
    void spansOfRuns(const std::vector<RowRun>& runs) const
    {
        byValues_ = !partsEndGroups_;
        GridKeys grid(keys_);
        std::vector<platform::SortKey> keys;
        std::vector<Span> spans;
        int visited = 0;
        for (size_t r = 0; r < runs.size();) {
            size_t next = r;
            int rows = 0;
            while (next < runs.size() && (next == r || sameKeyValue(runs[r], runs[next])))
                rows += runs[next++].count;
            grid.keysOf(runs[r].values, keys);
            const QVariant& value = runs[r].values.at(keys_.front().first);
            if (spans.empty() || visited + rows - spans.back().start > kRowsPerRead) {
                spans.push_back({visited, 0, 0, keys.front(), keys.front(), value, value, {}});
            } else {
                spans.back().lastKey = keys.front();
                spans.back().lastValue = value;
            }
            if (byValues_)
                spans.back().values << value;
            visited += rows;
            r = next;
        }
        pass_.reset();
        // Lines written since the pass may come before those it kept.
        keptFromPass_.clear();
        spans_ = std::move(spans);
        spanOrder_ = SpanOrder();
        size_ = visited;
        passed_ = true;
        forgetFirst();
    }

    // Whether two rows hold one value of the first key, as the table holds it.
    bool sameKeyValue(const RowRun& a, const RowRun& b) const
    {
        const int at = keys_.front().first;
        const QVariant& x = a.values.at(at);
        const QVariant& y = b.values.at(at);
        return x.isNull() == y.isNull() && (x.isNull() || x == y);
    }

    bool sameValue(const PassedRow& a, const PassedRow& b) const
    {
        const int at = keys_.front().first;
        const QVariant& x = a.values.value(at);
        const QVariant& y = b.values.value(at);
        return x.isNull() == y.isNull() && (x.isNull() || x == y);
    }

    // The last group handed on. A table written a part at a time is
    // counted: a row written where a part before it was read is one the
    // pass missed, and the order is then found otherwise.
    void endPass(const Visit& each, const std::function<void()>& restart) const
    {
        if (!pass_->group.empty())
            endGroup(each);
        size_ = pass_->visited;
        if (rest_ && db_.scalar(QStringLiteral("SELECT COUNT(*) FROM %1").arg(table_)).toInt() != size_) {
            visitOtherwise(each, restart);
            return;
        }
        pass_.reset();
        passed_ = true;
    }

    Db& db_;
    QString table_;
    QStringList columns_;
    std::vector<std::pair<int, bool>> keys_;        // the order's keys among columns_
    std::vector<std::pair<int, bool>> orderKeys_;   // the same among what the order reads
    QString select_;
    QString orderSelect_;
    mutable int size_ = 0;
    int longestGroup_ = 1;
    int partRows_ = 1;   // of a pass by the first key
    OrderElse orderElse_;
    std::shared_ptr<TableRest> rest_;
    bool partsEndGroups_ = false;   // the rest is written cut by the order's first key
    mutable QStringList lengths_;   // wrappableLengths, once asked
    mutable bool keyIndexed_ = false;   // the first key has its index (made for a count by its values)
    mutable bool byValues_ = false;     // spans read by their first key's values
    mutable std::vector<QVariantList> keptFromPass_;   // the first rows the last pass handed on
    mutable std::optional<Pass> pass_;   // a pass that goes on
    mutable bool passed_ = false;
    mutable std::vector<Span> spans_;
    mutable SpanOrder spanOrder_;   // of the long span a page read last
    mutable std::shared_ptr<const ReportRows> other_;   // the order found otherwise
};

QStringList workTableColumns(Db& db, const QString& table, const Template& layout)
{
    const QStringList columns = db.query(QStringLiteral("SELECT * FROM %1 WHERE 1 = 0").arg(table)).columns();
    requireFields(columns, layout);
    return columns;
}

// The order of a long table that does not give its rows grouped, as
// `limits` says how to find it.
std::shared_ptr<const ReportRows> orderedElse(Db& db, const QString& table, const QStringList& columns,
                                              const Template& layout, int size, const LongReportLimits& limits)
{
    auto here = std::make_shared<SortedHereRows>(db, table, readColumns(columns, layout), orderColumns(columns, layout),
                                                 layout, size);
    if (size <= limits.sortedOnThePassUpTo || here->orderFirst(limits.orderedFirstUpTo))
        return here;
    here.reset();
    return std::make_shared<DatabaseOrderedRows>(db, table, columns, layout, size);
}

} // namespace

Rows readWorkTable(Db& db, const QString& workTable, const Template& layout)
{
    const QString table = Db::checkedIdentifier(workTable);
    workTableColumns(db, table, layout);
    // Read in the order the table was filled, then put in the template's
    // order here: pinyin as the grids sort, which a server's ORDER BY would
    // give at the cost of a collation call per comparison.
    return sortedRows(db.query(QStringLiteral("SELECT * FROM %1").arg(table)), layout);
}

std::shared_ptr<const ReportRows> openWorkTable(Db& db, const QString& workTable, const Template& layout,
                                                const LongReportLimits& limits, std::shared_ptr<TableRest> rest)
{
    const QString table = Db::checkedIdentifier(workTable);
    const QStringList columns = workTableColumns(db, table, layout);
    if (rest && rest->whole())
        rest.reset();
    // A table still being written is long: its first part holds its first
    // pages, and its rows are counted as its pass reads them.
    if (!rest) {
        Rows head = db.query(QStringLiteral("SELECT * FROM %1 LIMIT %2").arg(table).arg(kHeldReportRows + 1));
        if (head.size() <= kHeldReportRows)
            return std::make_shared<HeldRows>(sortedRows(std::move(head), layout));
    }
    const int size = rest ? 0 : db.scalar(QStringLiteral("SELECT COUNT(*) FROM %1").arg(table)).toInt();
    return std::make_shared<GroupedRows>(
        db, table, readColumns(columns, layout), orderColumns(columns, layout), layout, size,
        limits.groupedOnThePassUpTo, limits.passedInPartsOf,
        [&db, table, columns, layout, limits](int rows) { return orderedElse(db, table, columns, layout, rows, limits); },
        std::move(rest));
}

Report::Report(Template layout, Rows rows, Formulas formulas)
    : Report(std::move(layout), std::make_shared<HeldRows>(std::move(rows)), std::move(formulas))
{
}

Report::Report(Template layout, std::shared_ptr<const ReportRows> rows, Formulas formulas)
    : layout_(std::move(layout)), rows_(std::move(rows)), formulas_(std::move(formulas))
{
    requireFields(rows_->columns(), layout_);
}

QVariant Report::firstValue(const QString& field) const
{
    QVariantList first;
    try {
        first = rows_->first();
    } catch (const DbError& e) {
        // The pages that cannot be read say so; a heading goes without.
        qWarning("%s: %s", qPrintable(layout_.name), qPrintable(e.logText()));
    }
    const int index = rows_->columnIndex(field);
    return index >= 0 && index < first.size() ? first.at(index) : QVariant();
}

QString Report::title() const
{
    return expandFormulas(layout_.title, formulas_);
}

QString Report::pdfFileName() const
{
    QString name;
    if (!layout_.numberField.isEmpty())
        name = cellText(firstValue(layout_.numberField), Column{}).trimmed();
    if (name.isEmpty())
        name = title().trimmed();
    if (name.isEmpty())
        name = QStringLiteral("报表");
    // A number or title from the data names a file in the chosen folder,
    // never a path.
    for (QChar& c : name)
        if (c.category() == QChar::Other_Control || QStringLiteral("/\\:*?\"<>|").contains(c))
            c = u'_';
    if (name.startsWith(u'.'))
        name.prepend(u'_');
    return name + QStringLiteral(".pdf");
}

QString Report::cellText(const QVariant& value, const Column& column)
{
    if (value.isNull())
        return {};
    switch (value.typeId()) {
    case QMetaType::QDate:
        return value.toDate().toString(Qt::ISODate);
    case QMetaType::QDateTime:
        return value.toDateTime().toString(QStringLiteral("yyyy-MM-dd HH:mm:ss"));
    default:
        break;
    }
    if (isNumberType(value) || column.decimals >= 0) {
        bool ok = false;
        const double number = value.toDouble(&ok);
        if (ok && std::isfinite(number))
            return column.decimals >= 0 ? fixedNumber(number, column.decimals, column.thousands) : plainNumber(number);
    }
    return value.toString();
}

int Report::paint(QPagedPaintDevice& device) const
{
    PageLayout layout(*this, formulas_, device);
    layout.layOutAll();
    QPainter painter;
    if (!painter.begin(&device))
        throw ReportError(QStringLiteral("报表 %1 不能输出").arg(layout_.name));
    layout.paint(painter);
    painter.end();
    return layout.pageCount();
}

struct PagedReport::Layout : PageLayout {
    using PageLayout::PageLayout;
};

PagedReport::PagedReport(const Report& report, QPagedPaintDevice& device)
    : layout_(std::make_unique<Layout>(report, report.formulas(), device))
{
    layout_->layOutPages(1);
}

PagedReport::~PagedReport() = default;

bool PagedReport::complete() const
{
    return layout_->complete();
}

int PagedReport::pageCount() const
{
    return layout_->pageCount();
}

bool PagedReport::layOutMore()
{
    return layout_->layOutMore();
}

void PagedReport::layOutPages(int count)
{
    layout_->layOutPages(count);
}

void PagedReport::paintPage(QPainter& painter, int page) const
{
    layout_->paintPage(painter, page);
}

bool writePdf(const Report& report, const QString& path, QString* error)
{
    const auto failWith = [&](const QString& reason) {
        if (error)
            *error = reason;
        return false;
    };
    UserFile file(path);
    QFile device;
    if (!file.isOpen())
        return failWith(file.problem());
    const auto cannotWrite = [&] {
        file.writerFailed();
        return failWith(file.problem());
    };
    if (!device.open(file.descriptor(), QIODevice::WriteOnly, QFileDevice::DontCloseHandle))
        return cannotWrite();
    {
        QPdfWriter writer(&device);
        writer.setResolution(600);
        writer.setTitle(report.title());
        writer.setCreator(QStringLiteral("Quarrow"));
        writer.setPageLayout(report.layout().page.layout());
        try {
            report.paint(writer);
        } catch (const ReportError&) {
            // The painter does not start when the file cannot be written.
            return cannotWrite();
        } catch (const DbError& e) {
            qWarning("%s: %s", qPrintable(report.layout().name), qPrintable(e.logText()));
            return failWith(kReportRowsUnread);
        }
    }
    if (!device.flush() || device.error() != QFileDevice::NoError)
        return cannotWrite();
    device.close();
    if (!file.commit())
        return failWith(file.problem());
    return true;
}

void print(const Report& report, QPrinter& printer)
{
    printer.setPageLayout(report.layout().page.layout());
    printer.setDocName(report.title());
    report.paint(printer);
}

} // namespace platform::report
