#pragma once

#include <QList>
#include <QMap>
#include <QMarginsF>
#include <QPageLayout>
#include <QPageSize>
#include <QString>
#include <QStringList>
#include <stdexcept>

namespace platform::report {

// A template that cannot be read, or that does not fit the rows it is laid
// over (a field the work table lacks).
class ReportError : public std::runtime_error {
public:
    explicit ReportError(const QString& message) : std::runtime_error(message.toStdString()), text_(message) {}
    const QString& text() const { return text_; }

private:
    QString text_;
};

// Values the printing window hands to a report beside its rows: the period
// line (Tjrq), the user, the title. Templates name them in braces, "{Tjrq}",
// matched without regard to case; a name the caller did not give is empty.
using Formulas = QMap<QString, QString>;

QString formulaValue(const Formulas& formulas, const QString& name);
// Replaces every "{name}" in text by its formula's value.
QString expandFormulas(const QString& text, const Formulas& formulas);

struct Column {
    QString field;
    QString caption;
    double width = 20;                        // share of the line, in millimetres before scaling
    Qt::Alignment align = Qt::AlignLeft;
    int decimals = -1;                        // fixed decimals; -1: the value as it is
    bool thousands = false;                   // group the whole part with ","
    bool total = false;                       // summed in subtotals and the grand total
};

// One entry above the table: a label followed by a field of the first row, a
// formula, or nothing (the label alone).
struct HeaderItem {
    QString label;
    QString field;
    QString formula;
};

struct SortField {
    QString field;
    bool descending = false;
};

struct PageSetup {
    QPageSize size = QPageSize(QPageSize::A4);
    QPageLayout::Orientation orientation = QPageLayout::Portrait;
    QMarginsF marginsMm = QMarginsF(10, 10, 10, 10);

    QPageLayout layout() const { return QPageLayout(size, orientation, marginsMm, QPageLayout::Millimeter); }
};

// A report's layout: page, title, header items, columns, order, grouping,
// totals and signature lines. Its data is whatever work table it is laid over.
struct Template {
    QString name;                 // base name, for messages
    QString title;
    PageSetup page;
    double fontSize = 9;          // points
    bool monospace = false;       // dot-matrix twins
    int headerPerLine = 3;
    QList<HeaderItem> header;
    QList<Column> columns;
    QList<SortField> sort;
    QString groupField;           // empty: no grouping
    QString groupLabel;           // shown before the group's value
    QString subtotalCaption = QStringLiteral("小计");
    QString grandTotalCaption;    // empty: no grand total line
    QStringList signatures;
    // The field that holds the document's number: a PDF saved from the
    // preview is named after its value in the first row. Empty: the title.
    QString numberField;

    bool hasTotals() const;
    // The keys the report's order reads in turn: its group field, then its
    // sort keys.
    QList<SortField> order() const;
    // Every field the template reads from the rows.
    QStringList fields() const;

    // Reads the JSON form; throws ReportError naming what is wrong.
    static Template parse(const QByteArray& json, const QString& name = {});
    static Template load(const QString& path);
};

} // namespace platform::report
