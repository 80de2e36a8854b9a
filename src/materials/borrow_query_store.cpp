/*
 * Builds the parameterised SELECT statements behind the loan query and its drop-down lists. Reads
 * of the loan table start from the session's site scope and append further conditions with AND, so
 * a filter narrows that scope and cannot widen it. Typed text travels as a bound parameter, while
 * the column names come from constants in the code. Placeholders and parameters must therefore be
 * added in the same order.
 */
#include "materials/borrow_query_store.h"

#include "common/number_format.h"
#include "common/session.h"
#include "common/site_people.h"
#include "platform/db/db.h"
#include "common/text_checks.h"

#include <QDate>

namespace materials {

using platform::Db;

BorrowQueryResult BorrowQueryStore::find(const BorrowQueryConditions& c)
{
    BorrowQueryResult result;
    const common::SqlFragment scope = session_.siteScope();
    // The scope's text follows WHERE directly, so it has to be a complete condition with its own
    // leading space; the AND parts below depend on that.
    QString where = scope.sql;
    QVariantList params = scope.params;
    for (const auto& [column, text] : {std::pair{"工地名称", c.site}, std::pair{"承包商名称", c.department},
                                       std::pair{"编号", c.number}, std::pair{"品名", c.name}, std::pair{"规格", c.spec},
                                       std::pair{"经手人", c.person}, std::pair{"归还人", c.returnedBy},
                                       std::pair{"归还标志", c.flag}}) {
        // A box holding only blanks asks for nothing: no line is stored blank.
        if (common::isBlank(text))
            continue;
        where += QStringLiteral(" AND %1 = ?").arg(QString::fromUtf8(column));
        // With site and flag filled in, the condition reads scope AND 工地名称 = ? AND 归还标志 = ?, and
        // the parameters are the scope's own, then the site, then the flag.
        params << platform::trimmedText(text);
    }
    for (const auto& [column, text, caption, field] :
         {std::tuple{"日期", c.loanDate, "借用日期", "loanDate"}, std::tuple{"归还日期", c.returnDate, "归还日期", "returnDate"}}) {
        // A box of blanks is no condition.
        if (common::isBlank(text))
            continue;
        const std::optional<QDate> day = common::recognisedDate(text);
        if (!day) {
            // The first unreadable date ends the search before any statement runs; the loan date
            // is tested before the return date. The field name tells the window which box to
            // focus.
            result.refusal = common::Refusal{
                QStringLiteral("%1格式输入不正确，正确格式应为( ####-##-##)。").arg(QString::fromUtf8(caption)),
                QString::fromUtf8(field)};
            return result;
        }
        where += QStringLiteral(" AND %1 = ?").arg(QString::fromUtf8(column));
        params << day->toString(Qt::ISODate);
    }
    // 行ID settles the order of lines with the same date, so the numbering below does not vary
    // between runs.
    const platform::Rows rows =
        db_.query(QStringLiteral("SELECT * FROM 借用表 WHERE") + where + QStringLiteral(" ORDER BY 日期, 行ID"), params);
    for (int r = 0; r < rows.size(); ++r) {
        const auto cell = [&](const char* column) { return common::fieldText(rows.value(r, QString::fromUtf8(column))); };
        // The window shows these thirteen texts by position, so their order must match its
        // headers. The first is the running number: r = 0 gives "1".
        result.rows.push_back({QString::number(r + 1), cell("编号"), cell("日期"), cell("品名"), cell("规格"), cell("数量"),
                               cell("已还数量"), cell("经手人"), cell("归还人"), cell("归还标志"), cell("工地名称"),
                               cell("承包商名称"), cell("制单人")});
    }
    return result;
}

QStringList BorrowQueryStore::sites()
{
    const common::SqlFragment scope = session_.siteScope();
    return db_.query(QStringLiteral("SELECT 工地名称 FROM 工地名称 WHERE") + scope.sql + QStringLiteral(" ORDER BY 工地编号"),
                     scope.params)
        .texts();
}

QStringList BorrowQueryStore::departments(const QString& site)
{
    // A given site limits the units to its own, in the order of their numbers. Otherwise the
    // distinct units of all sites come first and the trades follow; a name present in both tables
    // appears twice.
    if (!common::isBlank(site))
        return db_.query(QStringLiteral("SELECT 承包商名称 FROM 承包商 WHERE 工地编号 IN "
                                        "(SELECT 工地编号 FROM 工地名称 WHERE 工地名称 = ?) ORDER BY 承包商编号"),
                         {platform::trimmedText(site)})
            .texts();
    QStringList names =
        db_.query(QStringLiteral("SELECT DISTINCT 承包商名称 FROM 承包商 ORDER BY 承包商名称")).texts();
    names += db_.query(QStringLiteral("SELECT 名称 FROM 工种 ORDER BY 名称")).texts();
    return names;
}

QStringList BorrowQueryStore::numbers(const QString& site, const QString& department)
{
    // Blank arguments add no condition; with both blank, the numbers of the whole scope are
    // returned.
    const common::SqlFragment scope = session_.siteScope();
    QString where = scope.sql;
    QVariantList params = scope.params;
    for (const auto& [column, text] : {std::pair{"工地名称", site}, std::pair{"承包商名称", department}}) {
        if (common::isBlank(text))
            continue;
        where += QStringLiteral(" AND %1 = ?").arg(QString::fromUtf8(column));
        params << platform::trimmedText(text);
    }
    return db_.query(QStringLiteral("SELECT 编号 FROM 借用表 WHERE") + where + QStringLiteral(" ORDER BY 编号"), params).texts();
}

QStringList BorrowQueryStore::numbersStartingWith(const QString& typed)
{
    // Blank text would otherwise match every number.
    if (common::isBlank(typed))
        return {};
    const common::SqlFragment scope = session_.siteScope();
    QVariantList params = scope.params;
    // Numbers carry their prefix in capitals; "jy" finds them on either backend.
    params << platform::likeStartsWith(platform::trimmedText(typed).toUpper()) << kCompletions;
    return db_.query(QStringLiteral("SELECT DISTINCT 编号 FROM 借用表 WHERE") + scope.sql
                         + QStringLiteral(" AND UPPER(编号) LIKE ? ESCAPE '!' ORDER BY 编号 LIMIT ?"),
                     params)
        .texts();
}

QStringList BorrowQueryStore::materialNames()
{
    return db_.query(QStringLiteral("SELECT DISTINCT 品名 FROM 材料品名表 WHERE 类别 = '零星材料' ORDER BY 品名")).texts();
}

QStringList BorrowQueryStore::people()
{
    return db_.query(QStringLiteral("SELECT DISTINCT 提货人姓名 FROM 提货人 ORDER BY 提货人姓名")).texts();
}

} // namespace materials
