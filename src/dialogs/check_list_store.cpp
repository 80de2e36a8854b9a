/*
 * Builds and runs the SELECT behind each check list layout. load and search both go through read,
 * which joins the layout's columns, the user's scope, an optional name condition and the sort
 * order. Every cell is turned into text before it is returned.
 */
#include "dialogs/check_list_store.h"

#include "common/number_format.h"
#include "common/session.h"
#include "platform/db/db.h"

namespace dialogs {

namespace {

// The name is the last column of each select, which the dialog relies on when it filters offered
// rows by their last cell.
struct ListQuery {
    QString select;      // the columns and table
    QString nameColumn;  // what the keyword is compared with
    QString orderBy;
};

ListQuery listQuery(CheckListLayout layout)
{
    switch (layout) {
    case CheckListLayout::Employees:
        return {QStringLiteral("SELECT 编号, 工种, 姓名 FROM 员工表"), QStringLiteral("姓名"), QStringLiteral("编号")};
    case CheckListLayout::Stores:
        return {QStringLiteral("SELECT 编号, 名称 FROM 库房信息表"), QStringLiteral("名称"), QStringLiteral("编号")};
    case CheckListLayout::Sites:
        break;
    }
    return {QStringLiteral("SELECT 工地编号, 工地名称 FROM 工地名称"), QStringLiteral("工地名称"),
            QStringLiteral("工地编号")};
}

common::SqlFragment scope(const common::Session& session, CheckListLayout layout)
{
    if (layout == CheckListLayout::Stores)
        return session.storeScope(QStringLiteral("编号"));
    // Employees are limited by the site name stored in their own table, so they share this branch
    // with the sites.
    return session.siteScope(QStringLiteral("工地名称"));
}

} // namespace

std::vector<QStringList> CheckListStore::load(CheckListLayout layout)
{
    return read(layout, nullptr);
}

std::vector<QStringList> CheckListStore::search(CheckListLayout layout, const QString& keyword)
{
    return read(layout, &keyword);
}

// A null keyword means no name condition. An empty one still adds the LIKE, which drops rows with
// a NULL name that load would return.
std::vector<QStringList> CheckListStore::read(CheckListLayout layout, const QString* keyword)
{
    const ListQuery list = listQuery(layout);
    const common::SqlFragment within = scope(session_, layout);
    // No blank follows WHERE, so the scope's SQL has to bring its own separator, and it must not
    // be empty, because AND or ORDER BY comes next.
    QString sql = list.select + QStringLiteral(" WHERE") + within.sql;
    QVariantList params = within.params;
    if (keyword) {
        sql += QStringLiteral(" AND ") + list.nameColumn + QStringLiteral(" LIKE ? ESCAPE '!'");
        // Appended after the scope's values, since placeholders are bound in the order they stand
        // in the statement.
        params << platform::likeContains(keyword->trimmed());
    }
    sql += QStringLiteral(" ORDER BY ") + list.orderBy;

    db_.ensureConnection();
    const platform::Rows rows = db_.query(sql, params);
    std::vector<QStringList> result;
    result.reserve(size_t(rows.size()));
    for (int r = 0; r < rows.size(); ++r) {
        // Number 12 becomes " 12"; code that compares the first cell has to allow for the blank.
        QStringList cells{QStringLiteral(" ") + common::fieldText(rows.at(r, 0))};
        for (int c = 1; c < rows.columnCount(); ++c)
            cells << common::fieldText(rows.at(r, c));
        result.push_back(std::move(cells));
    }
    return result;
}

} // namespace dialogs
