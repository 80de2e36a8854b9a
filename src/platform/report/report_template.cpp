/*
 * Turns a report template's JSON text into a Template and answers what the rest of the report code
 * asks of one: the fields it reads, the order of its rows and the text of a formula placeholder.
 * Template::load reads the file and hands its bytes to Template::parse, which goes through the
 * top-level object with a single Reader. Where the Reader meets a wrong key, type or range it
 * throws ReportError with the template's name and the place, so a caller gets a Template read to
 * its end or none. An optional key left out keeps a default or gives an empty value.
 */
#include "platform/report/report_template.h"

#include <QFile>
#include <QFileInfo>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QRegularExpression>
#include <QSet>
#include <QSizeF>

namespace platform::report {

namespace {

// Reads one template file. Unknown keys are refused: a misspelt key would
// otherwise drop a column or a total without a word.
class Reader {
public:
    explicit Reader(QString name) : name_(std::move(name)) {}

    // Doesn't return, so the checks below need no else: after a failed check the value is not
    // used.
    [[noreturn]] void fail(const QString& what) const
    {
        // Both texts go in with one arg call; chained calls would take a "%2" inside the
        // template's name for a place to fill.
        throw ReportError(QStringLiteral("报表模板 %1：%2").arg(name_, what));
    }

    // Called before an object's keys are read. A key added to the format has to be put in this
    // list as well as read, or templates that use it are refused.
    void onlyKeys(const QJsonObject& object, const QString& where, std::initializer_list<const char*> allowed) const
    {
        QSet<QString> known;
        for (const char* key : allowed)
            known.insert(QString::fromLatin1(key));
        for (auto it = object.begin(); it != object.end(); ++it)
            if (!known.contains(it.key()))
                fail(QStringLiteral("%1 中有不认识的项 \"%2\"").arg(where, it.key()));
    }

    // A missing key gives an empty text unless it is required. A key set to null is not missing:
    // it fails the type check.
    QString text(const QJsonObject& object, const char* key, const QString& where, bool required = false) const
    {
        const QJsonValue value = object.value(QLatin1String(key));
        if (value.isUndefined()) {
            if (required)
                fail(QStringLiteral("%1 缺少 \"%2\"").arg(where, QLatin1String(key)));
            return {};
        }
        if (!value.isString())
            fail(QStringLiteral("%1 的 \"%2\" 应为文字").arg(where, QLatin1String(key)));
        return value.toString();
    }

    double number(const QJsonObject& object, const char* key, const QString& where, double fallback) const
    {
        const QJsonValue value = object.value(QLatin1String(key));
        if (value.isUndefined())
            return fallback;
        if (!value.isDouble())
            fail(QStringLiteral("%1 的 \"%2\" 应为数字").arg(where, QLatin1String(key)));
        return value.toDouble();
    }

    bool flag(const QJsonObject& object, const char* key, const QString& where) const
    {
        const QJsonValue value = object.value(QLatin1String(key));
        if (value.isUndefined())
            return false;
        if (!value.isBool())
            fail(QStringLiteral("%1 的 \"%2\" 应为 true 或 false").arg(where, QLatin1String(key)));
        return value.toBool();
    }

    // A missing value fails here too, so callers with an optional object look for its key first.
    QJsonObject object(const QJsonValue& value, const QString& where) const
    {
        if (!value.isObject())
            fail(QStringLiteral("%1 应为对象").arg(where));
        return value.toObject();
    }

    // A missing list comes back empty and the caller's loop does nothing; whether a list may be
    // empty is for the caller to say.
    QJsonArray array(const QJsonObject& object, const char* key) const
    {
        const QJsonValue value = object.value(QLatin1String(key));
        if (value.isUndefined())
            return {};
        if (!value.isArray())
            fail(QStringLiteral("\"%1\" 应为列表").arg(QLatin1String(key)));
        return value.toArray();
    }

    PageSetup page(const QJsonValue& value) const
    {
        PageSetup page;
        if (value.isUndefined())
            return page;
        const QString where = QStringLiteral("page");
        const QJsonObject o = object(value, where);
        onlyKeys(o, where, {"size", "widthMm", "heightMm", "orientation", "margins"});
        const QString size = text(o, "size", where);
        // Measures win over a named size, which is then not looked up. Both have to be given: with
        // widthMm 241 alone the height falls back to 0 and is refused.
        if (o.contains(QStringLiteral("widthMm")) || o.contains(QStringLiteral("heightMm"))) {
            const double width = number(o, "widthMm", where, 0);
            const double height = number(o, "heightMm", where, 0);
            if (width <= 0 || height <= 0)
                fail(QStringLiteral("page 的 widthMm 和 heightMm 应为正数"));
            // ExactMatch keeps the measures as given; a fuzzy match would turn paper almost the
            // size of a standard one into that standard size.
            page.size = QPageSize(QSizeF(width, height), QPageSize::Millimeter, {}, QPageSize::ExactMatch);
        } else if (!size.isEmpty()) {
            page.size = namedSize(size);
        }
        const QString orientation = text(o, "orientation", where);
        if (orientation == QLatin1String("landscape"))
            page.orientation = QPageLayout::Landscape;
        else if (!orientation.isEmpty() && orientation != QLatin1String("portrait"))
            fail(QStringLiteral("page 的 orientation 应为 portrait 或 landscape"));
        const QJsonValue margins = o.value(QStringLiteral("margins"));
        if (!margins.isUndefined()) {
            // A value that is no list becomes an empty array here, so it can be converted before
            // its type is checked.
            const QJsonArray m = margins.toArray();
            if (!margins.isArray() || m.size() != 4)
                fail(QStringLiteral("page 的 margins 应为四个数字（左、上、右、下，毫米）"));
            page.marginsMm = QMarginsF(m.at(0).toDouble(), m.at(1).toDouble(), m.at(2).toDouble(), m.at(3).toDouble());
        }
        return page;
    }

    // Names are matched with their case: "A4" is found, "a4" is refused.
    QPageSize namedSize(const QString& size) const
    {
        static const QMap<QString, QPageSize::PageSizeId> sizes{
            {QStringLiteral("A3"), QPageSize::A3},
            {QStringLiteral("A4"), QPageSize::A4},
            {QStringLiteral("A5"), QPageSize::A5},
            {QStringLiteral("B5"), QPageSize::B5},
            {QStringLiteral("Letter"), QPageSize::Letter},
        };
        const auto it = sizes.find(size);
        if (it == sizes.end())
            fail(QStringLiteral("不认识的纸张 \"%1\"").arg(size));
        return QPageSize(*it);
    }

    Column column(const QJsonValue& value, int index) const
    {
        const QString where = QStringLiteral("columns[%1]").arg(index);
        const QJsonObject o = object(value, where);
        onlyKeys(o, where, {"field", "caption", "width", "align", "decimals", "thousands", "total"});
        Column column;
        column.field = text(o, "field", where, true);
        // Asks whether the key is there, not whether its text is empty: a caption of "" gives a
        // column without a heading, a missing one shows the field's name.
        column.caption = o.contains(QStringLiteral("caption")) ? text(o, "caption", where) : column.field;
        column.width = number(o, "width", where, column.width);
        if (column.width <= 0)
            fail(QStringLiteral("%1 的 width 应为正数").arg(where));
        // -1 marks decimals that were not given, apart from a given 0. A fraction is cut off: 2.7
        // becomes 2.
        column.decimals = int(number(o, "decimals", where, -1));
        column.thousands = flag(o, "thousands", where);
        column.total = flag(o, "total", where);
        const QString align = text(o, "align", where);
        if (align == QLatin1String("right"))
            column.align = Qt::AlignRight;
        else if (align == QLatin1String("center"))
            column.align = Qt::AlignHCenter;
        else if (!align.isEmpty() && align != QLatin1String("left"))
            fail(QStringLiteral("%1 的 align 应为 left、center 或 right").arg(where));
        return column;
    }

    HeaderItem headerItem(const QJsonValue& value, int index) const
    {
        // Counted from 0 as in the JSON list: a mistake in the third item is reported at
        // header[2].
        const QString where = QStringLiteral("header[%1]").arg(index);
        const QJsonObject o = object(value, where);
        onlyKeys(o, where, {"label", "field", "formula"});
        HeaderItem item{text(o, "label", where), text(o, "field", where), text(o, "formula", where)};
        if (!item.field.isEmpty() && !item.formula.isEmpty())
            fail(QStringLiteral("%1 只能有 field 或 formula 之一").arg(where));
        return item;
    }

    SortField sortField(const QJsonValue& value, int index) const
    {
        // The short form, a bare field name, sorts ascending; descending needs the object form.
        if (value.isString())
            return SortField{value.toString(), false};
        const QString where = QStringLiteral("sort[%1]").arg(index);
        const QJsonObject o = object(value, where);
        onlyKeys(o, where, {"field", "descending"});
        return SortField{text(o, "field", where, true), flag(o, "descending", where)};
    }

private:
    QString name_;
};

} // namespace

// Goes through the entries one by one because names match whatever their case, which a lookup by
// key would not do. An unknown name gives an empty text.
QString formulaValue(const Formulas& formulas, const QString& name)
{
    for (auto it = formulas.begin(); it != formulas.end(); ++it)
        if (it.key().compare(name, Qt::CaseInsensitive) == 0)
            return it.value();
    return {};
}

QString expandFormulas(const QString& text, const Formulas& formulas)
{
    // Braces are kept out of the name, so "{a{b}" has the one placeholder "{b}", and "{}" stays in
    // the text as it is.
    static const QRegularExpression placeholder(QStringLiteral("\\{([^{}]+)\\}"));
    QString result;
    qsizetype from = 0;
    // Copies the text between placeholders and puts values in their place. With a = 7 and no b,
    // "No {a}/{b}" gives "No ", 7, "/" and nothing: "No 7/". Values go straight to the result and
    // are not searched again, so braces in a value stay.
    for (auto it = placeholder.globalMatch(text); it.hasNext();) {
        const QRegularExpressionMatch match = it.next();
        result += text.mid(from, match.capturedStart() - from);
        result += formulaValue(formulas, match.captured(1).trimmed());
        from = match.capturedEnd();
    }
    result += text.mid(from);
    return result;
}

bool Template::hasTotals() const
{
    for (const Column& column : columns)
        if (column.total)
            return true;
    return false;
}

// The group field comes first so that a group's rows follow one another; the sort keys order the
// rows inside it. Group "dept" with sort "date" gives dept, date.
QList<SortField> Template::order() const
{
    QList<SortField> keys;
    if (!groupField.isEmpty())
        keys << SortField{groupField};
    return keys + sort;
}

QStringList Template::fields() const
{
    QStringList fields;
    for (const Column& column : columns)
        fields << column.field;
    for (const HeaderItem& item : header)
        if (!item.field.isEmpty())
            fields << item.field;
    for (const SortField& key : sort)
        fields << key.field;
    if (!groupField.isEmpty())
        fields << groupField;
    if (!numberField.isEmpty())
        fields << numberField;
    // Keeps the first of equal names. Names that differ in case both stay, which does no harm to
    // requireFields, as it ignores case.
    fields.removeDuplicates();
    return fields;
}

Template Template::parse(const QByteArray& json, const QString& name)
{
    const Reader reader(name);
    QJsonParseError error;
    const QJsonDocument document = QJsonDocument::fromJson(json, &error);
    if (error.error != QJsonParseError::NoError)
        reader.fail(QStringLiteral("第 %1 个字符处格式错误（%2）").arg(error.offset).arg(error.errorString()));
    // A list is valid JSON as well, so a text that parsed may still hold no object.
    if (!document.isObject())
        reader.fail(QStringLiteral("应为一个对象"));
    const QJsonObject o = document.object();
    const QString top = QStringLiteral("模板");
    reader.onlyKeys(o, top, {"title", "page", "font", "headerPerLine", "header", "columns", "sort", "group",
                             "grandTotal", "signatures", "numberField"});

    Template t;
    t.name = name;
    t.title = reader.text(o, "title", top);
    t.page = reader.page(o.value(QStringLiteral("page")));
    if (o.contains(QStringLiteral("font"))) {
        const QJsonObject font = reader.object(o.value(QStringLiteral("font")), QStringLiteral("font"));
        reader.onlyKeys(font, QStringLiteral("font"), {"size", "monospace"});
        t.fontSize = reader.number(font, "size", QStringLiteral("font"), t.fontSize);
        t.monospace = reader.flag(font, "monospace", QStringLiteral("font"));
        if (t.fontSize <= 0)
            reader.fail(QStringLiteral("font 的 size 应为正数"));
    }
    // Raised to 1 rather than refused: 0 or -3 gives one item a line.
    t.headerPerLine = qMax(1, int(reader.number(o, "headerPerLine", top, t.headerPerLine)));

    const QJsonArray header = reader.array(o, "header");
    for (int i = 0; i < header.size(); ++i)
        t.header << reader.headerItem(header.at(i), i);
    const QJsonArray columns = reader.array(o, "columns");
    for (int i = 0; i < columns.size(); ++i)
        t.columns << reader.column(columns.at(i), i);
    // The one top-level key a template cannot do without; a missing list and an empty one end here
    // alike.
    if (t.columns.isEmpty())
        reader.fail(QStringLiteral("没有列"));
    const QJsonArray sort = reader.array(o, "sort");
    for (int i = 0; i < sort.size(); ++i)
        t.sort << reader.sortField(sort.at(i), i);

    if (o.contains(QStringLiteral("group"))) {
        const QString where = QStringLiteral("group");
        const QJsonObject group = reader.object(o.value(where), where);
        reader.onlyKeys(group, where, {"field", "label", "subtotal"});
        t.groupField = reader.text(group, "field", where, true);
        t.groupLabel = reader.text(group, "label", where);
        // Read only when given, so that a group without it keeps the Template's own subtotal
        // caption, while "" replaces that caption with an empty one.
        if (group.contains(QStringLiteral("subtotal")))
            t.subtotalCaption = reader.text(group, "subtotal", where);
    }
    t.grandTotalCaption = reader.text(o, "grandTotal", top);
    for (const QJsonValue& line : reader.array(o, "signatures")) {
        // Checked first because toString would turn a number into an empty signature without a
        // word.
        if (!line.isString())
            reader.fail(QStringLiteral("signatures 应为文字的列表"));
        t.signatures << line.toString();
    }
    t.numberField = reader.text(o, "numberField", top);
    return t;
}

Template Template::load(const QString& path)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        throw ReportError(QStringLiteral("找不到报表模板 %1").arg(path));
    // The template is named after its file without the last suffix: "sales.month.json" becomes
    // "sales.month", the name its error messages show.
    return parse(file.readAll(), QFileInfo(path).completeBaseName());
}

} // namespace platform::report
