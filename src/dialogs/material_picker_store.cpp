/*
 * Reads what the material pickers show: the stores with their classes and sub-classes, and the
 * rows of a node or of a caller's statement. Statements are put together from text with ? marks
 * and a parameter list beside it, so each added condition must append its values in the same order
 * as its marks. The session's scope limits the tree, the node rows and stockRowsQuery() to the
 * user's stores. Both row readers end in listed(), which lays the cells out as the picker code's
 * table row says.
 */
#include "dialogs/material_picker_store.h"

#include "common/number_format.h"
#include "common/session.h"
#include "platform/db/db.h"
#include "platform/paths.h"

#include <QFile>
#include <QSet>
#include <algorithm>

namespace dialogs {

namespace {

// The order is tied to MaterialClasses: classesOf() uses the enum value minus one as index, so
// value 2 gives 零星材料. Reordering either one alone would list the wrong class.
const QStringList kClassNames = {QStringLiteral("大材"), QStringLiteral("零星材料"), QStringLiteral("租赁材料")};

QStringList classesOf(MaterialClasses classes)
{
    if (classes == MaterialClasses::All)
        return kClassNames;
    return {kClassNames.value(int(classes) - 1)};
}

// " IN (?,...)" over the classes.
QString inList(qsizetype count)
{
    return QStringLiteral(" IN (") + platform::placeholders(count) + u')';
}

// One more condition: any keyword column contains the trimmed keyword,
// taken literally. Columns are compared as text, so 编号 57 matches "5".
QString keywordCondition(const QStringList& columns, const QString& keyword, QVariantList& params)
{
    // One copy of the keyword is bound per column. At least one column is required, as none would
    // leave empty brackets, which is not valid SQL; queryRows() checks this before calling.
    QStringList any;
    for (const QString& column : columns) {
        any << QStringLiteral("CAST(") + column + QStringLiteral(" AS TEXT) LIKE ? ESCAPE '!'");
        params << platform::likeContains(keyword.trimmed());
    }
    return u'(' + any.join(QStringLiteral(" OR ")) + u')';
}

bool isQuantity(const QString& field)
{
    return field == QStringLiteral("单位平均价格") || field == QStringLiteral("数量");
}

// Cells are found by column name, so a statement must return its columns under the names
// materialListFields() gives. A position without a field still gets a cell, or the later cells
// would slide under the wrong headers. A NULL price or quantity shows as 0.
std::vector<QStringList> listed(const platform::Rows& rows, const MaterialHandBack& code)
{
    const QStringList fields = materialListFields(code);
    std::vector<QStringList> result;
    result.reserve(size_t(rows.size()));
    for (int r = 0; r < rows.size(); ++r) {
        QStringList cells;
        for (const QString& field : fields) {
            const QVariant value = field.isEmpty() ? QVariant() : rows.value(r, field);
            cells << (value.isNull() && isQuantity(field) ? QStringLiteral("0") : common::fieldText(value));
        }
        result.push_back(std::move(cells));
    }
    return result;
}

// How many stores a tree lists: each of the user's, or the one named.
qsizetype storesExpected(const common::Session& session, const QString& onlyStore)
{
    if (!onlyStore.trimmed().isEmpty())
        return 1;
    // The set drops repeated store numbers: 3, 3, 8 counts as two. Counting three would make the
    // local copy look short every time.
    return QSet<int>(session.stores.begin(), session.stores.end()).size();
}

} // namespace

std::vector<MaterialTreeStore> MaterialPickerStore::tree(MaterialClasses classes, const QString& onlyStore)
{
    // The scope's text must bring its own leading space and a complete condition, since it
    // directly follows WHERE and further conditions are joined with AND.
    const common::SqlFragment scope = session_.storeScope(QStringLiteral("编号"));
    QString sql = QStringLiteral("SELECT 编号, 名称 FROM 库房信息表 WHERE") + scope.sql;
    QVariantList params = scope.params;
    if (!onlyStore.trimmed().isEmpty()) {
        sql += QStringLiteral(" AND 名称 = ?");
        params << onlyStore.trimmed();
    }
    sql += QStringLiteral(" ORDER BY 名称 COLLATE pinyin, 编号");
    platform::Rows stores = (localCopy_ ? *localCopy_ : db_).query(sql, params);
    // The copy is as old as its last refresh: a store added since then (one
    // the user took into his care in this session among them) is not in it
    // yet, and the database's list is read instead.
    if (localCopy_ && stores.size() < storesExpected(session_, onlyStore))
        stores = db_.query(sql, params);
    std::vector<MaterialTreeStore> tree;
    for (int r = 0; r < stores.size(); ++r)
        tree.push_back({stores.at(r, 0).toInt(), platform::textOf(stores.at(r, 1)), {}});
    if (tree.empty())
        return tree;

    // One query for the classes of every store, merged in memory.
    const QStringList names = classesOf(classes);
    const common::SqlFragment stock = session_.storeNoScope();
    QVariantList classParams = stock.params;
    for (const QString& name : names)
        classParams << name;
    const platform::Rows rows = db_.query(
        QStringLiteral("SELECT 库房编号, 类别, 类别2 FROM 材料规格表 WHERE") + stock.sql + QStringLiteral(" AND 类别") +
            inList(names.size()) +
            QStringLiteral(" GROUP BY 库房编号, 类别, 类别2 ORDER BY 库房编号, 类别 COLLATE pinyin, 类别2 COLLATE pinyin"),
        classParams);
    for (int r = 0; r < rows.size(); ++r) {
        const int storeId = rows.at(r, 0).toInt();
        auto store = std::find_if(tree.begin(), tree.end(), [&](const MaterialTreeStore& s) { return s.id == storeId; });
        // The class query covers all the user's stores even when onlyStore names one, so rows of
        // stores outside the tree are passed over here.
        if (store == tree.end())
            continue;
        const QString category = platform::textOf(rows.at(r, 1));
        // Comparing with the last class is enough because the rows come sorted by store and class.
        // The rows (大材, A), (大材, B), (零星材料, C) give two classes, the first with two sub-classes.
        if (store->classes.empty() || store->classes.back().category != category)
            store->classes.push_back({category, {}});
        const QString subclass = platform::textOf(rows.at(r, 2));
        // Stock without a sub-class gets no node of its own; it is still listed under its class,
        // where nodeRows() sets no 类别2 condition.
        if (!subclass.trimmed().isEmpty())
            store->classes.back().subclasses << subclass;
    }
    return tree;
}

std::vector<QStringList> MaterialPickerStore::nodeRows(const MaterialHandBack& code, MaterialClasses classes,
                                                       const MaterialNode& node, const QString& keyword)
{
    // Only 编号 is in both tables; the scope names its column plainly.
    const common::SqlFragment scope = session_.storeNoScope();
    // The LEFT JOIN keeps stock rows whose store has no entry in 库房信息表. The aliases give listed()
    // the names it looks for.
    QString sql = QStringLiteral(
        "SELECT 材料规格表.编号 AS 编号, 类别, 类别2, 品名, 规格, 单位, 单位平均价格, 数量, k.名称 AS 库房名称 "
        "FROM 材料规格表 LEFT JOIN 库房信息表 k ON k.编号 = 库房编号 WHERE 库房编号 = ? AND") + scope.sql;
    QVariantList params{node.storeId};
    params += scope.params;
    // A store node has no category, so its rows are held to the classes the tree was asked to
    // show; otherwise it would list materials that appear under none of its class nodes.
    if (!node.category.isEmpty()) {
        sql += QStringLiteral(" AND 类别 = ?");
        params << node.category;
    } else {
        const QStringList names = classesOf(classes);
        sql += QStringLiteral(" AND 类别") + inList(names.size());
        for (const QString& name : names)
            params << name;
    }
    if (!node.subclass.isEmpty()) {
        sql += QStringLiteral(" AND 类别2 = ?");
        params << node.subclass;
    }
    if (code.inStockOnly)
        sql += QStringLiteral(" AND 数量 > 0");
    if (!keyword.trimmed().isEmpty())
        sql += QStringLiteral(" AND ") +
               keywordCondition({QStringLiteral("品名"), QStringLiteral("材料规格表.编号"), QStringLiteral("类别2")},
                                keyword, params);
    sql += QStringLiteral(
        " ORDER BY COALESCE(类别2, '') COLLATE pinyin, COALESCE(品名, '') COLLATE pinyin, 材料规格表.编号");
    db_.ensureConnection();
    return listed(db_.query(sql, params), code);
}

std::vector<QStringList> MaterialPickerStore::queryRows(const MaterialHandBack& code, const PickerQuery& query,
                                                        const QString& keyword)
{
    QStringList conditions;
    // The brackets keep an OR in the caller's condition together. Without them, a OR b AND keyword
    // would let the keyword narrow b alone.
    if (!query.where.trimmed().isEmpty())
        conditions << u'(' + query.where + u')';
    QVariantList params = query.params;
    if (!keyword.trimmed().isEmpty() && !query.keywordColumns.isEmpty())
        conditions << keywordCondition(query.keywordColumns, keyword, params);
    QString sql = query.select;
    if (!conditions.isEmpty())
        sql += QStringLiteral(" WHERE ") + conditions.join(QStringLiteral(" AND "));
    if (!query.orderBy.isEmpty())
        sql += QStringLiteral(" ORDER BY ") + query.orderBy;
    db_.ensureConnection();
    return listed(db_.query(sql, params), code);
}

// The scope always opens the condition, so each later part can start with AND. Blank arguments add
// nothing. The keyword columns are left to the caller, and without them queryRows() ignores the
// keyword.
PickerQuery stockRowsQuery(const common::Session& session, const QString& category, const QString& subclass,
                           const QString& storeName)
{
    const common::SqlFragment scope = session.storeNoScope();
    PickerQuery query;
    query.select = QStringLiteral("SELECT 编号, 类别, 类别2, 品名, 规格, 单位, 单位平均价格, 数量 FROM 材料规格表");
    query.where = scope.sql;
    query.params = scope.params;
    if (!category.trimmed().isEmpty()) {
        query.where += QStringLiteral(" AND 类别 = ?");
        query.params << category.trimmed();
    }
    if (!subclass.trimmed().isEmpty()) {
        query.where += QStringLiteral(" AND 类别2 = ?");
        query.params << subclass.trimmed();
    }
    if (!storeName.trimmed().isEmpty()) {
        query.where += QStringLiteral(" AND 库房编号 IN (SELECT 编号 FROM 库房信息表 WHERE 名称 = ?)");
        query.params << storeName.trimmed();
    }
    query.orderBy = QStringLiteral("COALESCE(类别2, '') COLLATE pinyin, COALESCE(品名, '') COLLATE pinyin, 编号");
    return query;
}

// With no condition set, queryRows() adds a WHERE only for a keyword.
PickerQuery materialNamesQuery()
{
    PickerQuery query;
    query.select = QStringLiteral("SELECT 编号, 类别, 类别2, 品名 FROM 材料品名表");
    query.orderBy = QStringLiteral(
        "COALESCE(类别, '') COLLATE pinyin, COALESCE(类别2, '') COLLATE pinyin, COALESCE(品名, '') COLLATE pinyin, 编号");
    return query;
}

// Null means there is no usable copy, and tree() then reads the database alone. The caller owns
// the result and must keep it alive as long as a picker that was given it.
std::unique_ptr<platform::Db> openLocalCopy()
{
    platform::DbTarget target;
    target.sqlitePath = platform::AppPaths::localCopyFile();
    // Opening a missing file would create an empty one.
    if (!QFile::exists(target.sqlitePath))
        return nullptr;
    auto local = std::make_unique<platform::Db>(target);
    if (!local->open())
        return nullptr;
    return local;
}

} // namespace dialogs
