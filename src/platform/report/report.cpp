#include "platform/report/report.h"

#include "platform/paths.h"
#include "platform/prompter.h"
#include "platform/report/report_preview.h"

#include <QFontMetricsF>
#include <QHash>
#include <QLocale>
#include <QPainter>
#include <QPdfWriter>
#include <QPrinter>
#include <cmath>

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
// Texts wrap between any two characters: Chinese has no blanks to break at.
constexpr int kTextFlags = Qt::TextWrapAnywhere;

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
    switch (value.typeId()) {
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

// Numbers and dates are read whole: they never wrap, they shrink to fit
// their cell. Only texts wrap.
bool readWhole(const QVariant& value, const Column& column)
{
    if (value.isNull())
        return false;
    switch (value.typeId()) {
    case QMetaType::QDate:
    case QMetaType::QDateTime:
        return true;
    default:
        break;
    }
    if (isNumberType(value))
        return true;
    bool ok = false;
    if (column.decimals >= 0 && std::isfinite(value.toDouble(&ok)) && ok)
        return true;
    // SQLite hands dates back as their text.
    return value.typeId() == QMetaType::QString && isDateText(value.toString());
}

QString orderTerm(const QString& field, bool descending)
{
    // SQL Server sorted NULLs first; both our backends are told so.
    const QString name = Db::checkedIdentifier(field);
    const QString direction = descending ? QStringLiteral(" DESC") : QString();
    return QStringLiteral("CASE WHEN %1 IS NULL THEN 0 ELSE 1 END%2, %1%2").arg(name, direction);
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

// One line of the table body.
struct Line {
    enum class Kind { Data, GroupHeader, Subtotal, GrandTotal, Signatures };
    Kind kind = Kind::Data;
    QStringList cells;
    QList<bool> whole;   // per cell: a number or date, kept on one line
    double height = 0;

    bool isWhole(int cell) const { return cell < whole.size() && whole.at(cell); }
};

struct Page {
    int firstLine = 0;
    int lineCount = 0;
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

// Lays a report out for one device and paints it there. All lengths are in
// device pixels.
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
        placeColumns();
        buildLines();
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
        painter.save();
        QPen pen(Qt::black);
        pen.setWidthF(0.2 * mm_);
        painter.setPen(pen);
        double y = paintPageHeader(painter);
        const Page& page = pages_.at(size_t(index));
        for (int l = page.firstLine; l < page.firstLine + page.lineCount; ++l) {
            paintLine(painter, lines_.at(size_t(l)), y);
            y += lines_.at(size_t(l)).height;
        }
        paintFooter(painter, index + 1);
        painter.restore();
    }

private:
    double pad() const { return kCellPaddingMm * mm_; }
    double vpad() const { return kCellPaddingVMm * mm_; }

    // Remembered per font, width and text: a long report repeats its dates,
    // names and numbers, and laying out text is what costs.
    double textHeight(const QFont& font, const QString& text, double width) const
    {
        const HeightKey key{&font, width, text};
        const auto known = heights_.constFind(key);
        if (known != heights_.constEnd())
            return *known;
        const QFontMetricsF metrics(font, &device_);
        const double inner = qMax(1.0, width - 2 * pad());
        const double h = text.isEmpty() ? metrics.height()
                                        : metrics.boundingRect(QRectF(0, 0, inner, 1e9), kTextFlags, text).height();
        const double height = qMax(h, metrics.height()) + 2 * vpad();
        // Bounded: a report of all-different values must not hold them all.
        constexpr qsizetype kRemembered = 50000;
        if (heights_.size() >= kRemembered)
            heights_.clear();
        heights_.insert(key, height);
        return height;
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
        else if (!item.field.isEmpty() && !report_.rows().isEmpty())
            value = Report::cellText(report_.rows().value(0, item.field), Column{});
        return expandFormulas(item.label, formulas_) + value;
    }

    void totalsLine(Line::Kind kind, const QString& caption, const QList<double>& sums)
    {
        Line line;
        line.kind = kind;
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
        line.height = cellsHeight(bold_, line);
        lines_.push_back(line);
    }

    double lineHeight(const QFont& font) const
    {
        return QFontMetricsF(font, &device_).height() + 2 * vpad();
    }

    double cellsHeight(const QFont& font, const Line& line) const
    {
        double h = lineHeight(font);
        for (int c = 0; c < line.cells.size(); ++c)
            if (!line.isWhole(c))
                h = qMax(h, textHeight(font, line.cells.at(c), columnW_.at(c)));
        return h;
    }

    // Where each column's field sits in the rows, looked up once for all rows.
    QList<int> fieldIndexes() const
    {
        QList<int> indexes;
        for (const Column& column : t_.columns)
            indexes << report_.rows().columnIndex(column.field);
        return indexes;
    }

    QVariant fieldValue(int row, int index, const QString& field) const
    {
        return index >= 0 ? report_.rows().at(row, index) : report_.rows().value(row, field);
    }

    void buildLines()
    {
        const Rows& rows = report_.rows();
        const int columns = int(t_.columns.size());
        const QList<int> fields = fieldIndexes();
        const int groupIndex = t_.groupField.isEmpty() ? -1 : rows.columnIndex(t_.groupField);
        lines_.reserve(size_t(rows.size()) + 2);
        QList<double> groupSums(columns, 0.0), grandSums(columns, 0.0);
        QString currentGroup;
        bool inGroup = false;
        for (int r = 0; r < rows.size(); ++r) {
            if (!t_.groupField.isEmpty()) {
                const QString group = Report::cellText(fieldValue(r, groupIndex, t_.groupField), Column{});
                if (!inGroup || group != currentGroup) {
                    if (inGroup && t_.hasTotals())
                        totalsLine(Line::Kind::Subtotal, t_.subtotalCaption, groupSums);
                    groupSums.fill(0.0);
                    currentGroup = group;
                    inGroup = true;
                    Line header;
                    header.kind = Line::Kind::GroupHeader;
                    header.cells << t_.groupLabel + group;
                    header.height = textHeight(bold_, header.cells.first(), width_);
                    lines_.push_back(header);
                }
            }
            Line line;
            line.cells.reserve(columns);
            line.whole.reserve(columns);
            for (int c = 0; c < columns; ++c) {
                const Column& column = t_.columns.at(c);
                const QVariant value = fieldValue(r, fields.at(c), column.field);
                line.cells << Report::cellText(value, column);
                line.whole << readWhole(value, column);
                if (column.total) {
                    const double v = value.toDouble();
                    groupSums[c] += v;
                    grandSums[c] += v;
                }
            }
            line.height = cellsHeight(body_, line);
            lines_.push_back(std::move(line));
        }
        if (inGroup && t_.hasTotals())
            totalsLine(Line::Kind::Subtotal, t_.subtotalCaption, groupSums);
        if (!t_.grandTotalCaption.isEmpty())
            totalsLine(Line::Kind::GrandTotal, t_.grandTotalCaption, grandSums);
        if (!t_.signatures.isEmpty()) {
            Line line;
            line.kind = Line::Kind::Signatures;
            double h = 0;
            for (const QString& signature : t_.signatures) {
                line.cells << expandFormulas(signature, formulas_);
                h = qMax(h, textHeight(body_, line.cells.last(), width_ / t_.signatures.size()));
            }
            line.height = h + 3 * kGapMm * mm_;
            lines_.push_back(line);
        }
    }

    double pageHeaderHeight() const
    {
        double h = 0;
        const QString title = report_.title();
        if (!title.isEmpty())
            h += textHeight(titleFont_, title, width_) + kGapMm * mm_;
        const double cellWidth = width_ / t_.headerPerLine;
        for (int i = 0; i < t_.header.size(); i += t_.headerPerLine) {
            double line = 0;
            for (int j = i; j < qMin(int(t_.header.size()), i + t_.headerPerLine); ++j)
                line = qMax(line, textHeight(body_, headerText(t_.header.at(j)), cellWidth));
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
            h = qMax(h, textHeight(bold_, t_.columns.at(c).caption, columnW_.at(c)));
        return h;
    }

    double footerHeight() const
    {
        return QFontMetricsF(body_, &device_).height() + kGapMm * mm_;
    }

    void paginate()
    {
        const double room = qMax(1.0, height_ - pageHeaderHeight() - footerHeight());
        Page page;
        double used = 0;
        for (int i = 0; i < int(lines_.size()); ++i) {
            const double h = lines_.at(size_t(i)).height;
            if (page.lineCount > 0 && used + h > room) {
                pages_.push_back(page);
                page = Page{i, 0};
                used = 0;
            }
            ++page.lineCount;
            used += h;
        }
        pages_.push_back(page);
    }

    double paintPageHeader(QPainter& painter) const
    {
        double y = 0;
        const QString title = report_.title();
        if (!title.isEmpty()) {
            const double h = textHeight(titleFont_, title, width_);
            painter.setFont(titleFont_);
            painter.drawText(QRectF(0, y, width_, h), Qt::AlignCenter | kTextFlags, title);
            y += h + kGapMm * mm_;
        }
        painter.setFont(body_);
        const double cellWidth = width_ / t_.headerPerLine;
        for (int i = 0; i < t_.header.size(); i += t_.headerPerLine) {
            double line = 0;
            for (int j = i; j < qMin(int(t_.header.size()), i + t_.headerPerLine); ++j) {
                const QString text = headerText(t_.header.at(j));
                const double h = textHeight(body_, text, cellWidth);
                painter.drawText(QRectF((j - i) * cellWidth + pad(), y + vpad(), cellWidth - 2 * pad(), h - 2 * vpad()),
                                 Qt::AlignLeft | Qt::AlignVCenter | kTextFlags, text);
                line = qMax(line, h);
            }
            y += line;
        }
        if (!t_.header.isEmpty())
            y += kGapMm * mm_ / 2;
        const double h = captionsHeight();
        painter.setFont(bold_);
        for (int c = 0; c < t_.columns.size(); ++c)
            paintCell(painter, c, y, h, t_.columns.at(c).caption, Qt::AlignHCenter, false);
        return y + h;
    }

    void paintCell(QPainter& painter, int c, double y, double h, const QString& text, Qt::Alignment align,
                   bool whole) const
    {
        const QRectF cell(columnX_.at(c), y, columnW_.at(c), h);
        painter.drawRect(cell);
        const QRectF inner = cell.adjusted(pad(), vpad(), -pad(), -vpad());
        if (!whole) {
            painter.drawText(inner, align | Qt::AlignVCenter | kTextFlags, text);
            return;
        }
        // Measured on the layout's device, as the painter may be scaled onto
        // a preview sheet.
        const double advance = QFontMetricsF(painter.font(), &device_).horizontalAdvance(text);
        const double scale = advance > inner.width() && advance > 0 ? inner.width() / advance : 1.0;
        painter.save();
        painter.translate(inner.topLeft());
        painter.scale(scale, scale);
        painter.drawText(QRectF(0, 0, inner.width() / scale, inner.height() / scale),
                         align | Qt::AlignVCenter | Qt::TextSingleLine, text);
        painter.restore();
    }

    void paintLine(QPainter& painter, const Line& line, double y) const
    {
        switch (line.kind) {
        case Line::Kind::Data:
            painter.setFont(body_);
            for (int c = 0; c < line.cells.size(); ++c)
                paintCell(painter, c, y, line.height, line.cells.at(c), t_.columns.at(c).align, line.isWhole(c));
            break;
        case Line::Kind::GroupHeader: {
            painter.setFont(bold_);
            const QRectF cell(0, y, width_, line.height);
            painter.drawRect(cell);
            painter.drawText(cell.adjusted(pad(), vpad(), -pad(), -vpad()), Qt::AlignLeft | Qt::AlignVCenter | kTextFlags,
                             line.cells.first());
            break;
        }
        case Line::Kind::Subtotal:
        case Line::Kind::GrandTotal:
            painter.setFont(bold_);
            for (int c = 0; c < line.cells.size(); ++c) {
                const Column& column = t_.columns.at(c);
                paintCell(painter, c, y, line.height, line.cells.at(c), column.total ? column.align : Qt::AlignLeft,
                          line.isWhole(c));
            }
            break;
        case Line::Kind::Signatures: {
            painter.setFont(body_);
            const double w = width_ / line.cells.size();
            const double top = y + 3 * kGapMm * mm_;
            for (int i = 0; i < line.cells.size(); ++i)
                painter.drawText(QRectF(i * w + pad(), top, w - 2 * pad(), line.height - 3 * kGapMm * mm_),
                                 Qt::AlignLeft | Qt::AlignTop | kTextFlags, line.cells.at(i));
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
    QFont body_, bold_, titleFont_;
    QList<double> columnX_, columnW_;
    std::vector<Line> lines_;
    std::vector<Page> pages_;
    mutable QHash<HeightKey, double> heights_;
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

Rows readWorkTable(Db& db, const QString& workTable, const Template& layout)
{
    const QString table = Db::checkedIdentifier(workTable);
    const QStringList columns = db.query(QStringLiteral("SELECT * FROM %1 WHERE 1 = 0").arg(table)).columns();
    requireFields(columns, layout);

    QStringList order;
    if (!layout.groupField.isEmpty())
        order << orderTerm(layout.groupField, false);
    for (const SortKey& key : layout.sort)
        order << orderTerm(key.field, key.descending);
    for (const QString& column : columns)
        if (column.compare(QStringLiteral("行ID"), Qt::CaseInsensitive) == 0)
            order << Db::checkedIdentifier(column);
    // Without any key the rows still come in one fixed order.
    if (order.isEmpty())
        for (int i = 1; i <= columns.size(); ++i)
            order << QString::number(i);
    return db.query(QStringLiteral("SELECT * FROM %1 ORDER BY %2").arg(table, order.join(QStringLiteral(", "))));
}

Report::Report(Template layout, Rows rows, Formulas formulas)
    : layout_(std::move(layout)), rows_(std::move(rows)), formulas_(std::move(formulas))
{
    requireFields(rows_.columns(), layout_);
}

QString Report::title() const
{
    return expandFormulas(layout_.title, formulas_);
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
    }
    return true;
}

void print(const Report& report, QPrinter& printer)
{
    printer.setPageLayout(report.layout().page.layout());
    printer.setDocName(report.title());
    report.paint(printer);
}

void showPreview(const Report& report, Prompter& prompter, QWidget* parent, PrintCheck mayPrint)
{
    ReportPreview preview(report, prompter, parent, std::move(mayPrint));
    prompter.runDialog(preview);
}

} // namespace platform::report
