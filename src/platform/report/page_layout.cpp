#include "platform/report/page_layout.h"

#include "platform/report/cell_texts.h"
#include "platform/report/report.h"

#include <QFontMetricsF>
#include <QHash>
#include <QPagedPaintDevice>
#include <QPainter>
#include <QStaticText>
#include <QVarLengthArray>
#include <algorithm>
#include <cmath>
#include <limits>

namespace platform::report {

namespace {

// The one face of every report: installed with the program, so a report
// breaks into the same pages on every workstation.
const QString kFontFamily = QStringLiteral("WenQuanYi Micro Hei");
const QString kMonoFontFamily = QStringLiteral("WenQuanYi Micro Hei Mono");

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
class DeviceLayout : public PageLayout {
public:
    DeviceLayout(const Report& report, const Formulas& formulas, QPagedPaintDevice& device)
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

    int pageCount() const override { return int(pages_.size()); }
    bool complete() const override { return complete_; }

    bool layOutMore() override
    {
        if (complete_)
            return false;
        if (!counted_ && (!pages_.empty() || report_.rows().countedFirst())) {
            const std::optional<CountedRuns> counted = report_.rows().countRuns(runCounting());
            counted_ = !counted || counted->whole;
            if (counted) {
                layOutRuns(counted->runs, counted->whole);
                return !counted->whole;
            }
        }
        if (report_.rows().visitNext(placeEach_, restartEach_))
            return true;
        finishLines();
        return false;
    }

    void layOutPages(int count) override
    {
        while (pageCount() < count && layOutMore()) {
        }
    }

    void layOutAll() override { layOutPages(std::numeric_limits<int>::max()); }

    void paint(QPainter& painter, const Progress& progress) const override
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
            stepDone(progress, page + 1, pageCount());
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
    void paintPage(QPainter& painter, int index) const override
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

    // The pages of the runs, every page where they are every row's: each
    // run's rows placed as its one line, its sums added once.
    void layOutRuns(const std::vector<RowRun>& runs, bool whole)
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
        if (whole)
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

std::unique_ptr<PageLayout> layOutFor(const Report& report, const Formulas& formulas, QPagedPaintDevice& device)
{
    return std::make_unique<DeviceLayout>(report, formulas, device);
}

} // namespace platform::report
