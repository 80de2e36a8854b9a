#include "platform/report/report.h"

#include "platform/db/collation.h"
#include "platform/paths.h"
#include "platform/db/sql_dialect.h"

#include <QCollator>
#include <QFontMetricsF>
#include <QHash>
#include <QLocale>
#include <QPainter>
#include <QPdfWriter>
#include <QPrinter>
#include <algorithm>
#include <cmath>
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

bool isNumberType(int type)
{
    switch (type) {
    case QMetaType::Double:
    case QMetaType::Float:
    case QMetaType::Int:
    case QMetaType::UInt:
    case QMetaType::LongLong:
    case QMetaType::ULongLong:
        return true;
    default:
        return false;
    }
}

bool isNumberType(const QVariant& value)
{
    return isNumberType(value.typeId());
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
    if (type == QMetaType::QDate || type == QMetaType::QDateTime || isNumberType(type))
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

// One column's sort keys for every row, texts replaced by their rank in
// pinyin order: rows then compare by numbers only, and the collator runs
// once per distinct text rather than once per comparison.
struct RankedKey {
    platform::SortKind kind = platform::SortKind::Empty;
    double value = 0;

    bool operator==(const RankedKey&) const = default;
    bool operator<(const RankedKey& other) const
    {
        return kind != other.kind ? kind < other.kind : value < other.value;
    }
};

struct SortColumn {
    std::vector<RankedKey> keys;
    bool descending = false;
};

int codePointCompare(const QString& a, const QString& b)
{
    return QStringView(a).compare(QStringView(b), Qt::CaseSensitive);
}

// Ranks of the distinct texts: pinyin order, ties by code point, one rank
// for texts that read the same.
std::vector<double> pinyinRanks(const std::vector<platform::SortKey>& distinct)
{
    const QCollator collator = platform::pinyinCollator();
    std::vector<int> texts;
    std::vector<QCollatorSortKey> collated;
    for (int i = 0; i < int(distinct.size()); ++i) {
        if (distinct[size_t(i)].kind == platform::SortKind::Text) {
            texts.push_back(i);
            collated.push_back(collator.sortKey(distinct[size_t(i)].text));
        }
    }
    std::vector<int> order(texts.size());
    std::iota(order.begin(), order.end(), 0);
    const auto compare = [&](int a, int b) {
        const int byPinyin = collated[size_t(a)].compare(collated[size_t(b)]);
        return byPinyin != 0 ? byPinyin
                             : codePointCompare(distinct[size_t(texts[size_t(a)])].text,
                                                distinct[size_t(texts[size_t(b)])].text);
    };
    std::sort(order.begin(), order.end(), [&](int a, int b) { return compare(a, b) < 0; });
    std::vector<double> ranks(distinct.size(), 0);
    double rank = 0;
    for (size_t i = 0; i < order.size(); ++i) {
        if (i > 0 && compare(order[i - 1], order[i]) != 0)
            ++rank;
        ranks[size_t(texts[size_t(order[i])])] = rank;
    }
    return ranks;
}

// One column's sort keys built a row at a time, in row order. Every value
// is keyed once per distinct text (a long report repeats its names and
// dates), and no text is kept but the distinct ones.
class SortColumnBuilder {
public:
    void add(const QVariant& value)
    {
        const QString* text = textIn(value);
        const platform::SortKey key = text ? platform::SortKey{} : platform::sortKeyOf(value);
        if (!text && key.kind != platform::SortKind::Text) {
            keys_.push_back({key.kind, key.value});
            textIndex_.push_back(-1);
            return;
        }
        keys_.push_back({});
        const QString& shown = text ? *text : key.text;
        // Neighbours often hold the same text (the table was filled in some
        // order): compared before it is looked up.
        if (!textIndex_.empty() && textIndex_.back() >= 0 && shown == lastShown_) {
            textIndex_.push_back(textIndex_.back());
            return;
        }
        auto known = indexOf_.constFind(shown);
        if (known == indexOf_.cend()) {
            known = indexOf_.insert(shown, int(distinct_.size()));
            distinct_.push_back(platform::sortKeyOf(shown));
        }
        textIndex_.push_back(*known);
        lastShown_ = shown;
    }

    // Texts replaced by their rank in pinyin order.
    SortColumn finish(bool descending)
    {
        const std::vector<double> ranks = pinyinRanks(distinct_);
        for (size_t r = 0; r < keys_.size(); ++r) {
            const int i = textIndex_[r];
            if (i < 0)
                continue;
            const platform::SortKey& key = distinct_[size_t(i)];
            keys_[r] = {key.kind, key.kind == platform::SortKind::Text ? ranks[size_t(i)] : key.value};
        }
        return {std::move(keys_), descending};
    }

private:
    std::vector<RankedKey> keys_;
    std::vector<int> textIndex_;   // into distinct_; -1: keyed already
    std::vector<platform::SortKey> distinct_;
    QHash<QString, int> indexOf_;
    QString lastShown_;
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
std::vector<int> rowOrder(std::vector<SortColumn> columns)
{
    // Each row's keys side by side: a comparison reads one place.
    const size_t width = columns.size();
    const size_t count = columns.empty() ? 0 : columns.front().keys.size();
    std::vector<RankedKey> ranked(count * width);
    std::vector<bool> descending;
    for (size_t c = 0; c < width; ++c) {
        for (size_t r = 0; r < count; ++r)
            ranked[r * width + c] = columns[c].keys[r];
        descending.push_back(columns[c].descending);
        columns[c].keys = {};
    }
    std::vector<int> order(count);
    std::iota(order.begin(), order.end(), 0);
    std::stable_sort(order.begin(), order.end(), [&](int a, int b) {
        const RankedKey* x = &ranked[size_t(a) * width];
        const RankedKey* y = &ranked[size_t(b) * width];
        for (size_t c = 0; c < width; ++c)
            if (!(x[c] == y[c]))
                return descending[c] ? y[c] < x[c] : x[c] < y[c];
        return false;
    });
    return order;
}

// The order of rows held whole, by the keys `orderKeys` names among their columns.
std::vector<int> rowOrder(const Rows& rows, const std::vector<std::pair<int, bool>>& keys)
{
    std::vector<SortColumn> columns;
    for (const auto& [column, descending] : keys) {
        SortColumnBuilder builder;
        for (int r = 0; r < rows.size(); ++r)
            builder.add(rows.at(r, column));
        columns.push_back(builder.finish(descending));
    }
    return rowOrder(std::move(columns));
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

// A line of the body as a page break sees it: where it comes from and how
// tall it is. Its texts are made when its page is painted.
struct LineSlot {
    Line::Kind kind = Line::Kind::Data;
    int source = 0;   // data: the row; group header: its text; subtotal: the group
    double height = 0;
};

struct Page {
    int firstLine = 0;
    int lineCount = 0;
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
        placeColumns();
        measureLines();
        paginate();
    }

    int pageCount() const { return int(pages_.size()); }

    void paint(QPainter& painter) const
    {
        for (int i = 0; i < pageCount(); ++i) {
            if (i > 0)
                device_.newPage();
            paintPage(painter, i);
        }
    }

    // Lines are thin, 0.2 mm, on whatever device the painter draws.
    void paintPage(QPainter& painter, int index) const
    {
        const Page& page = pages_.at(size_t(index));
        const PageRows rows = pageRows(page);
        painter.save();
        QPen pen(Qt::black);
        pen.setWidthF(0.2 * mm_);
        painter.setPen(pen);
        double y = paintPageHeader(painter);
        for (int l = page.firstLine; l < page.firstLine + page.lineCount; ++l) {
            const LineSlot& slot = slots_.at(size_t(l));
            paintLine(painter, lineOf(slot, rows), y, slot.height);
            y += slot.height;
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

    void placeColumns()
    {
        double sum = 0;
        for (const Column& column : t_.columns)
            sum += column.width;
        double x = 0;
        for (const Column& column : t_.columns) {
            const double w = width_ * column.width / sum;
            columnX_ << x;
            columnW_ << w;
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
    double dataHeight(const QVariantList& values)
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

    void addSlot(Line::Kind kind, int source, double height) { slots_.push_back(LineSlot{kind, source, height}); }

    void addSubtotal(const QList<double>& sums)
    {
        subtotals_.push_back(sums);
        const int group = int(subtotals_.size()) - 1;
        addSlot(Line::Kind::Subtotal, group, cellsHeight(bold_, totalsLine(t_.subtotalCaption, sums)));
    }

    // What laying out keeps of each row: its height, the values of the
    // summed columns and its group. Its texts are read again for its page.
    struct RowFigures {
        std::vector<double> heights;
        std::vector<double> amounts;   // row by row, the summed columns side by side
        std::vector<int> groups;       // into groupTexts_
    };

    // One pass over the rows in whatever order they come, then each row's
    // figures put in its place in the report's order.
    RowFigures rowFigures(const QList<int>& summed)
    {
        const ReportRows& rows = report_.rows();
        const size_t width = size_t(summed.size());
        const bool grouped = groupIndex_ >= 0;
        RowFigures visited;
        QHash<QString, int> groupOf;
        QVariant lastValue;
        int lastGroup = -1;
        rows.visit([&](int, const QVariantList& values) {
            visited.heights.push_back(dataHeight(values));
            for (size_t i = 0; i < width; ++i)
                visited.amounts.push_back(cellValue(values, summed.at(qsizetype(i))).toDouble());
            if (!grouped)
                return;
            const QVariant& value = groupIndex_ < values.size() ? values.at(groupIndex_) : QVariant();
            // Equal values print equal texts: only a new value is formatted.
            if (lastGroup < 0 || value != lastValue) {
                const QString text = Report::cellText(value, Column{});
                auto known = groupOf.constFind(text);
                if (known == groupOf.cend()) {
                    known = groupOf.insert(text, int(groupTexts_.size()));
                    groupTexts_ << text;
                }
                lastGroup = *known;
                lastValue = value;
            }
            visited.groups.push_back(lastGroup);
        });
        const size_t n = size_t(rows.size());
        RowFigures figures{std::vector<double>(n), std::vector<double>(n * width),
                           std::vector<int>(grouped ? n : 0)};
        for (size_t k = 0; k < visited.heights.size(); ++k) {
            const int at = rows.positionOfVisited(int(k));
            if (at < 0 || size_t(at) >= n)
                continue;
            const size_t row = size_t(at);
            figures.heights[row] = visited.heights[k];
            std::copy_n(visited.amounts.begin() + qsizetype(k * width), width,
                        figures.amounts.begin() + qsizetype(row * width));
            if (grouped)
                figures.groups[row] = visited.groups[k];
        }
        return figures;
    }

    void measureLines()
    {
        const ReportRows& rows = report_.rows();
        const int columns = int(t_.columns.size());
        QList<int> summed;
        for (int c = 0; c < columns; ++c) {
            fields_ << rows.columnIndex(t_.columns.at(c).field);
            if (t_.columns.at(c).total)
                summed << c;
        }
        groupIndex_ = t_.groupField.isEmpty() ? -1 : rows.columnIndex(t_.groupField);
        cellHeights_.resize(size_t(columns));
        const RowFigures figures = rowFigures(summed);
        const size_t n = figures.heights.size();
        slots_.reserve(n + 2);
        QList<double> groupSums(columns, 0.0);
        grandSums_ = QList<double>(columns, 0.0);
        int currentGroup = -1;
        for (size_t r = 0; r < n; ++r) {
            if (groupIndex_ >= 0 && figures.groups[r] != currentGroup) {
                if (currentGroup >= 0 && t_.hasTotals())
                    addSubtotal(groupSums);
                groupSums.fill(0.0);
                currentGroup = figures.groups[r];
                addSlot(Line::Kind::GroupHeader, currentGroup,
                        fit(bold_, t_.groupLabel + groupTexts_.at(currentGroup), width_).height);
            }
            for (qsizetype i = 0; i < summed.size(); ++i) {
                const double v = figures.amounts[r * size_t(summed.size()) + size_t(i)];
                groupSums[summed.at(i)] += v;
                grandSums_[summed.at(i)] += v;
            }
            addSlot(Line::Kind::Data, int(r), figures.heights[r]);
        }
        if (currentGroup >= 0 && t_.hasTotals())
            addSubtotal(groupSums);
        if (!t_.grandTotalCaption.isEmpty())
            addSlot(Line::Kind::GrandTotal, 0, cellsHeight(bold_, totalsLine(t_.grandTotalCaption, grandSums_)));
        if (!t_.signatures.isEmpty()) {
            double h = 0;
            for (const QString& signature : t_.signatures)
                h = qMax(h, fit(body_, expandFormulas(signature, formulas_), width_ / t_.signatures.size()).height);
            addSlot(Line::Kind::Signatures, 0, h + 3 * kGapMm * mm_);
        }
    }

    // The data rows of a page, read in one go: its data lines come from
    // consecutive rows.
    struct PageRows {
        int first = 0;
        std::vector<QVariantList> values;
    };

    PageRows pageRows(const Page& page) const
    {
        int first = -1;
        int last = -1;
        for (int l = page.firstLine; l < page.firstLine + page.lineCount; ++l) {
            const LineSlot& slot = slots_.at(size_t(l));
            if (slot.kind != Line::Kind::Data)
                continue;
            if (first < 0)
                first = slot.source;
            last = slot.source;
        }
        if (first < 0)
            return {};
        return {first, report_.rows().read(first, last - first + 1)};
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

    Line lineOf(const LineSlot& slot, const PageRows& rows) const
    {
        Line line;
        switch (slot.kind) {
        case Line::Kind::Data: {
            static const QVariantList missing;
            const size_t at = size_t(slot.source - rows.first);
            const QVariantList& values = at < rows.values.size() ? rows.values[at] : missing;
            for (int c = 0; c < t_.columns.size(); ++c) {
                const QVariant& value = cellValue(values, c);
                line.cells << Report::cellText(value, t_.columns.at(c));
                line.whole << readWhole(value, t_.columns.at(c));
            }
            break;
        }
        case Line::Kind::GroupHeader:
            line.cells << t_.groupLabel + groupTexts_.at(slot.source);
            break;
        case Line::Kind::Subtotal:
            line = totalsLine(t_.subtotalCaption, subtotals_.at(size_t(slot.source)));
            break;
        case Line::Kind::GrandTotal:
            line = totalsLine(t_.grandTotalCaption, grandSums_);
            break;
        case Line::Kind::Signatures:
            for (const QString& signature : t_.signatures)
                line.cells << expandFormulas(signature, formulas_);
            break;
        }
        line.kind = slot.kind;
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
    // first line with its heading: a page never starts with them.
    bool bindsToPrevious(int line) const
    {
        switch (slots_.at(size_t(line)).kind) {
        case Line::Kind::Subtotal:
        case Line::Kind::GrandTotal:
        case Line::Kind::Signatures:
            return true;
        default:
            return line > 0 && slots_.at(size_t(line - 1)).kind == Line::Kind::GroupHeader;
        }
    }

    // Where the page that line `next` overflows ends: before the block of
    // lines bound to `next`, unless that block would not fit on a page of
    // its own, or fills the page.
    int breakBefore(const Page& page, int next, double room) const
    {
        int start = next;
        double block = slots_.at(size_t(next)).height;
        while (start > page.firstLine && bindsToPrevious(start)) {
            --start;
            block += slots_.at(size_t(start)).height;
        }
        return start == page.firstLine || block > room ? next : start;
    }

    void paginate()
    {
        const double room = qMax(1.0, height_ - pageHeaderHeight() - footerHeight());
        Page page;
        double used = 0;
        for (int i = 0; i < int(slots_.size()); ++i) {
            const double h = slots_.at(size_t(i)).height;
            if (page.lineCount > 0 && used + h > room) {
                const int start = breakBefore(page, i, room);
                page.lineCount = start - page.firstLine;
                pages_.push_back(page);
                page = Page{start, 0};
                used = 0;
                for (int j = start; j < i; ++j) {
                    ++page.lineCount;
                    used += slots_.at(size_t(j)).height;
                }
            }
            ++page.lineCount;
            used += h;
        }
        pages_.push_back(page);
    }

    // ---- painting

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
        return y + h;
    }

    // In the painter's font, which is `font`, one of the layout's own.
    void paintCell(QPainter& painter, const QFont& font, int c, double y, double h, const QString& text,
                   Qt::Alignment align, bool whole) const
    {
        const QRectF cell(columnX_.at(c), y, columnW_.at(c), h);
        painter.drawRect(cell);
        const QRectF inner = cell.adjusted(pad(), vpad(), -pad(), -vpad());
        if (!whole) {
            drawFitted(painter, inner, align | Qt::AlignVCenter, text, fit(font, text, columnW_.at(c)));
            return;
        }
        // Measured on the layout's device, as the painter may be scaled onto
        // a preview sheet.
        const double advance = QFontMetricsF(font, &device_).horizontalAdvance(text);
        const double scale = advance > inner.width() && advance > 0 ? inner.width() / advance : 1.0;
        painter.save();
        painter.translate(inner.topLeft());
        painter.scale(scale, scale);
        painter.drawText(QRectF(0, 0, inner.width() / scale, inner.height() / scale),
                         align | Qt::AlignVCenter | Qt::TextSingleLine, text);
        painter.restore();
    }

    void paintLine(QPainter& painter, const Line& line, double y, double height) const
    {
        switch (line.kind) {
        case Line::Kind::Data:
            painter.setFont(body_);
            for (int c = 0; c < line.cells.size(); ++c)
                paintCell(painter, body_, c, y, height, line.cells.at(c), t_.columns.at(c).align, line.isWhole(c));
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
        painter.drawText(QRectF(0, height_ - h, width_, h), Qt::AlignCenter,
                         QStringLiteral("第 %1 页 共 %2 页").arg(page).arg(pageCount()));
    }

    const Report& report_;
    const Template& t_;
    const Formulas& formulas_;
    QPagedPaintDevice& device_;
    double mm_ = 1;
    double width_ = 0;
    double height_ = 0;
    double bodyLine_ = 0;
    QFont body_, bold_, titleFont_;
    QList<double> columnX_, columnW_;
    QList<int> fields_;   // where each column's field sits in the rows
    int groupIndex_ = -1;
    QStringList groupTexts_;   // each group's text, as first met
    std::vector<LineSlot> slots_;
    std::vector<QList<double>> subtotals_;
    QList<double> grandSums_;
    std::vector<Page> pages_;
    // Per column: the heights of its texts, and the last one asked, which
    // the next row often repeats.
    struct KnownHeights {
        QHash<QString, double> byText;
        QString lastText;
        double lastHeight = 0;
    };
    std::vector<KnownHeights> cellHeights_;
    mutable QHash<HeightKey, Fit> fits_;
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

void HeldRows::visit(const Visit& each) const
{
    for (int r = 0; r < rows_.size(); ++r)
        each(r, rows_.row(r));
}

int HeldRows::positionOfVisited(int visited) const
{
    return visited >= 0 && visited < rows_.size() ? visited : -1;
}

std::vector<QVariantList> HeldRows::read(int first, int count) const
{
    std::vector<QVariantList> lines;
    for (int r = std::max(first, 0); r < std::min(first + count, rows_.size()); ++r)
        lines.push_back(rows_.row(r));
    return lines;
}

namespace {

const QString kLocatorColumn = QStringLiteral("报表行位");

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

// The rows of a long work table, none of them held: each row's locator in
// the report's order, the rows read again by their locators. The order
// comes from the first pass over the rows (what the order reads is kept
// until it is sorted, as readWorkTable sorts, ties in the order the table
// gives them), or from a read of its own when rows are asked for first.
class WorkTableRows : public ReportRows {
public:
    WorkTableRows(Db& db, const QString& table, const QStringList& tableColumns, const Template& layout, int size)
        : db_(db)
        , table_(table)
        , layout_(layout)
        , columns_(tableNames(tableColumns, layout.fields()))
        , orderColumns_(orderColumns(tableColumns, layout))
        , select_(QStringLiteral("SELECT %1, %2 AS %3 FROM %4")
                      .arg(columns_.join(u','), db.dialect().rowLocator(), kLocatorColumn, table))
        , size_(size)
    {
        for (const QString& name : orderColumns_)
            orderAt_ << int(columns_.indexOf(name));
    }

    int size() const override { return size_; }
    const QStringList& columns() const override { return columns_; }

    void visit(const Visit& each) const override
    {
        const int width = int(columns_.size());
        // The order's keys ride along the first pass when it reads them all.
        const bool keysAlong = order_.empty() && !orderAt_.contains(-1);
        const std::vector<std::pair<int, bool>> keys = keysAlong ? orderKeys(orderColumns_, layout_)
                                                                 : std::vector<std::pair<int, bool>>();
        std::vector<SortColumnBuilder> builders(keys.size());
        visited_.clear();
        QVariantList values;
        db_.scan(select_, {}, [&](const QSqlQuery& q) {
            values.clear();
            for (int c = 0; c < width; ++c)
                values << q.value(c);
            for (size_t k = 0; k < keys.size(); ++k)
                builders[k].add(values.at(orderAt_.at(keys[k].first)));
            visited_.push_back(q.value(width).toLongLong());
            each(int(visited_.size()) - 1, values);
        });
        if (!keysAlong)
            return;
        std::vector<SortColumn> columns;
        for (size_t k = 0; k < keys.size(); ++k)
            columns.push_back(builders[k].finish(keys[k].second));
        setOrder(rowOrder(std::move(columns)), visited_);
    }

    int positionOfVisited(int visited) const override
    {
        ensureOrdered();
        return visited >= 0 && size_t(visited) < visited_.size() ? positionOf(visited_[size_t(visited)]) : -1;
    }

    std::vector<QVariantList> read(int first, int count) const override
    {
        ensureOrdered();
        first = std::max(first, 0);
        count = std::min(count, size() - first);
        std::vector<QVariantList> lines(size_t(std::max(count, 0)));
        if (count <= 0)
            return lines;
        const std::vector<qint64> wanted(order_.begin() + first, order_.begin() + first + count);
        const Rows rows = db_.query(select_ + QStringLiteral(" WHERE ") + db_.dialect().rowLocatorCondition(),
                                    {db_.dialect().rowLocatorList(wanted)});
        const int width = int(columns_.size());
        for (int r = 0; r < rows.size(); ++r) {
            const int row = positionOf(rows.at(r, width).toLongLong()) - first;
            if (row < 0 || row >= count)
                continue;
            QVariantList values = rows.row(r);
            values.removeLast();
            lines[size_t(row)] = std::move(values);
        }
        return lines;
    }

private:
    void ensureOrdered() const
    {
        if (!order_.empty() || size_ == 0)
            return;
        const Rows keys = db_.query(QStringLiteral("SELECT %1, %2 AS %3 FROM %4")
                                        .arg(orderColumns_.join(u','), db_.dialect().rowLocator(), kLocatorColumn,
                                             table_));
        const int at = keys.columnCount() - 1;
        std::vector<qint64> locators;
        locators.reserve(size_t(keys.size()));
        for (int r = 0; r < keys.size(); ++r)
            locators.push_back(keys.at(r, at).toLongLong());
        setOrder(rowOrder(keys, orderKeys(orderColumns_, layout_)), locators);
    }

    // The rows' order, as places among `locators`.
    void setOrder(const std::vector<int>& order, const std::vector<qint64>& locators) const
    {
        order_.clear();
        order_.reserve(order.size());
        for (const int r : order)
            order_.push_back(locators[size_t(r)]);
        byLocator_.clear();
        byLocator_.reserve(order_.size());
        for (size_t i = 0; i < order_.size(); ++i)
            byLocator_.emplace_back(order_[i], int(i));
        std::sort(byLocator_.begin(), byLocator_.end());
    }

    int positionOf(qint64 locator) const
    {
        const auto found = std::lower_bound(byLocator_.begin(), byLocator_.end(), std::make_pair(locator, 0));
        return found != byLocator_.end() && found->first == locator ? found->second : -1;
    }

    Db& db_;
    QString table_;
    Template layout_;
    QStringList columns_;        // the fields the template reads
    QStringList orderColumns_;   // what its order reads
    QList<int> orderAt_;         // where those are among columns_ (-1: not there)
    QString select_;
    int size_ = 0;
    mutable std::vector<qint64> order_;                      // the report's order
    mutable std::vector<std::pair<qint64, int>> byLocator_;  // locator -> place in that order
    mutable std::vector<qint64> visited_;                    // the last pass's rows, as they came
};

QStringList workTableColumns(Db& db, const QString& table, const Template& layout)
{
    const QStringList columns = db.query(QStringLiteral("SELECT * FROM %1 WHERE 1 = 0").arg(table)).columns();
    requireFields(columns, layout);
    return columns;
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

std::shared_ptr<const ReportRows> openWorkTable(Db& db, const QString& workTable, const Template& layout)
{
    const QString table = Db::checkedIdentifier(workTable);
    const QStringList columns = workTableColumns(db, table, layout);
    Rows head = db.query(QStringLiteral("SELECT * FROM %1 LIMIT %2").arg(table).arg(kHeldReportRows + 1));
    if (head.size() <= kHeldReportRows)
        return std::make_shared<HeldRows>(sortedRows(std::move(head), layout));
    head = Rows();
    const int size = db.scalar(QStringLiteral("SELECT COUNT(*) FROM %1").arg(table)).toInt();
    return std::make_shared<WorkTableRows>(db, table, columns, layout, size);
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

// Read when first asked: rows left in the table know their order only
// after the pass that lays them out.
QVariant Report::firstValue(const QString& field) const
{
    if (!first_) {
        first_ = QVariantList();
        try {
            const std::vector<QVariantList> first = rows_->read(0, 1);
            if (!first.empty())
                first_ = first.front();
        } catch (const DbError& e) {
            // The pages that cannot be read say so; a heading goes without.
            qWarning("%s: %s", qPrintable(layout_.name), qPrintable(e.logText()));
        }
    }
    const int index = rows_->columnIndex(field);
    return index >= 0 && index < first_->size() ? first_->at(index) : QVariant();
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
}

PagedReport::~PagedReport() = default;

int PagedReport::pageCount() const
{
    return layout_->pageCount();
}

void PagedReport::paintPage(QPainter& painter, int page) const
{
    layout_->paintPage(painter, page);
}

bool writePdf(const Report& report, const QString& path, QString* error)
{
    QPdfWriter writer(path);
    writer.setResolution(600);
    writer.setTitle(report.title());
    writer.setCreator(QStringLiteral("Quarrow"));
    writer.setPageLayout(report.layout().page.layout());
    try {
        report.paint(writer);
    } catch (const ReportError&) {
        // The painter does not start when the file cannot be opened.
        if (error)
            *error = QStringLiteral("不能写入文件 %1").arg(path);
        return false;
    } catch (const DbError& e) {
        qWarning("%s: %s", qPrintable(report.layout().name), qPrintable(e.logText()));
        if (error)
            *error = kReportRowsUnread;
        return false;
    }
    return true;
}

void print(const Report& report, QPrinter& printer)
{
    printer.setPageLayout(report.layout().page.layout());
    printer.setDocName(report.title());
    report.paint(printer);
}

} // namespace platform::report
