/*
 * Reads and writes the materials catalogue: material names, stores and stock items, together with
 * the import of opening stock from a sheet. The lists come back as display text, and those about
 * stores and stock are narrowed to the user's stores through the session. A save, a deletion or an
 * import asks for the user's right inside the same transaction that writes, and a refusal can name
 * the field to return to. Stock items depend on the other two kinds: they carry a store number,
 * and saving or importing one also lists its material name.
 */
#include "masterdata/catalogue_store.h"

#include "admin/operation_password.h"
#include "common/store_rights.h"
#include "common/import_store.h"
#include "common/text_checks.h"

#include "common/catalogue_lookups.h"
#include "common/db_routines.h"
#include "common/messages.h"
#include "common/number_format.h"
#include "common/row_ids.h"
#include "common/session.h"
#include "common/store_transaction.h"
#include "platform/db/db.h"
#include "platform/xlsx.h"

#include <QLocale>
#include <cmath>
#include <tuple>

using common::Refusal;
using common::SaveOutcome;
using common::WriteOutcome;
using platform::Db;
using platform::Rows;

namespace masterdata {

namespace {

// Turns a database value into the text a page shows. Null becomes an empty text, numbers go
// through shownNumber, and other values use their own text form.
QString cellText(const Rows& rows, int row, int column)
{
    const QVariant value = rows.at(row, column);
    if (value.isNull())
        return {};
    switch (value.typeId()) {
    case QMetaType::Double:
    case QMetaType::Float:
    case QMetaType::Int:
    case QMetaType::LongLong:
        return shownNumber(value);
    default:
        return value.toString();
    }
}

// A text longer than its column (PostgreSQL would refuse it, SQLite keep
// it) or holding what no column can: the shared check.
std::optional<Refusal> tooLong(const QString& caption, const QString& text, int width, const QString& field)
{
    return common::textProblem(text, caption, width, field);
}

Refusal problem(const QString& message, const QString& field = {})
{
    return Refusal(message, field);
}

// Works because the queries passed in select a constant 1: a row gives a valid value, no row an
// invalid one.
bool exists(Db& db, const QString& sql, const QVariantList& params)
{
    return db.scalar(sql, params).isValid();
}

int highestPlusOne(Db& db, const QString& table)
{
    // Only a proposal, as two workstations can be offered the same number; saveName, checkStore
    // and checkStockItem test again that it is free. The table name cannot be a bound parameter,
    // so it passes through checkedIdentifier.
    return int(common::QueryScalar(db, QStringLiteral("SELECT MAX(编号) FROM ") + Db::checkedIdentifier(table))) + 1;
}

// ------------------------------------------------------------ import

struct ImportColumn {
    const char* caption;
    int width;   // texts only
};

// The sheet's columns by position.
const ImportColumn kImportColumns[] = {
    {"编号", 0},   {"类别", 30}, {"类别2", 50},        {"品名", 80}, {"规格", 80},
    {"单位", 30},  {"数量", 0},  {"库房编号", 0}, {"单位平均价格", 0}, {"金额", 0},
};

// A bad cell refuses the whole file: thrown out of the import's
// transaction, which rolls back and answers Refused.
common::Refused importRefusal(int sheetRow, int column, const QString& what)
{
    // For sheet row 3 and column 6 the message begins 第3行第G列（数量）. The last two texts are filled in
    // by one call, so a percent sign inside them is not taken for a placeholder.
    return common::Refused(QStringLiteral("第%1行第%2列（%3）%4，本文件的数据均未导入！")
                               .arg(sheetRow)
                               .arg(QChar(u'A' + column))
                               .arg(QString::fromUtf8(kImportColumns[column].caption), what));
}

// One line of the sheet; cells past the row's end are empty.
class SheetLine {
public:
    // The row number is carried for the messages of importRefusal and counts from 1, as the sheet
    // itself does.
    SheetLine(const QVariantList& cells, int sheetRow) : cells_(cells), sheetRow_(sheetRow) {}

    // Only the sheet's own columns: what stands after them is never read.
    bool isEmpty() const
    {
        for (int column = 0; column < int(std::size(kImportColumns)); ++column) {
            const QVariant cell = at(column);
            if (cell.isValid() && !common::isBlank(cell.toString()))
                return false;
        }
        return true;
    }

    // A number cell is written out as text, so a spec entered as the number 12 becomes the text
    // 12. The numeric columns have width 0 in kImportColumns and would be refused here for any
    // content, so this is for the text columns alone.
    QString text(int column) const
    {
        const QVariant cell = at(column);
        QString value;
        if (cell.typeId() == QMetaType::Double)
            value = common::plainNumber(cell.toDouble());
        else if (cell.isValid())
            value = platform::trimmedText(cell.toString());
        const int width = kImportColumns[column].width;
        if (value.size() > width)
            throw importRefusal(sheetRow_, column, QStringLiteral("超过%1个字符").arg(width));
        return value;
    }

    // A number cell is taken as it is; a text cell or a missing one goes through typedNumber,
    // which gives its empty value for blanks. Other kinds of cell, and texts that are no number,
    // refuse the file.
    double number(int column) const
    {
        const QVariant cell = at(column);
        if (cell.typeId() == QMetaType::Double && std::isfinite(cell.toDouble()))
            return cell.toDouble();
        if (cell.typeId() == QMetaType::QString || !cell.isValid()) {
            if (const auto typed = typedNumber(cell.toString()))
                return *typed;
        }
        throw importRefusal(sheetRow_, column, QStringLiteral("不是数字"));
    }

    // Opening stock: quantity, price and amount are never below zero.
    double amountOrQuantity(int column) const
    {
        const double value = number(column);
        if (value < 0)
            throw importRefusal(sheetRow_, column, QStringLiteral("不能为负数"));
        return value;
    }

    int wholeNumber(int column) const
    {
        const double value = number(column);
        // The range is tested before the conversion, because turning a double beyond the range of
        // int into an int has no defined result. So 0, 2.5 and 2147483648 are refused, and 7.0
        // gives 7.
        if (value < 1 || value > 2147483647.0 || value != std::floor(value))
            throw importRefusal(sheetRow_, column, QStringLiteral("不是大于0的整数"));
        return int(value);
    }

    int sheetRow() const { return sheetRow_; }

private:
    // A row can be shorter than the table of columns. A missing cell comes back as an invalid
    // variant, which isEmpty, text and number each treat as blank.
    QVariant at(int column) const { return column < cells_.size() ? cells_.at(column) : QVariant(); }

    QVariantList cells_;
    int sheetRow_;
};

} // namespace

// ------------------------------------------------------------ values

QString shownNumber(const QVariant& value)
{
    if (value.isNull() || !value.isValid())
        return {};
    // A value that does not read as a number is shown as its own text, not as 0.
    bool ok = false;
    const double number = value.toDouble(&ok);
    return ok ? common::plainNumber(number) : value.toString();
}

std::optional<double> typedNumber(const QString& text, double emptyValue)
{
    const QString trimmed = platform::trimmedText(text);
    if (trimmed.isEmpty())
        return emptyValue;
    bool ok = false;
    // The C locale keeps the decimal point independent of the workstation's settings. It accepts
    // grouped digits, so 1,000 reads as 1000, and it also reads inf and nan, hence the test for a
    // finite value.
    const double value = QLocale::c().toDouble(trimmed, &ok);
    if (!ok || !std::isfinite(value))
        return std::nullopt;
    return value;
}

std::optional<int> typedRecordNumber(const QString& text)
{
    // toInt refuses fractions and values beyond int as well as letters, so 12 is taken while 12.5
    // and 3000000000 are not; 0 falls to the test below.
    bool ok = false;
    const int value = platform::trimmedText(text).toInt(&ok);
    if (!ok || value < 1)
        return std::nullopt;
    return value;
}

// The scope is the session's list in memory, not a query, which is why saveStore has to add a new
// store to it.
bool storeInScope(const common::Session& session, int storeNumber)
{
    return session.stores.contains(storeNumber);
}

std::optional<int> storeNumberByName(Db& db, const QString& name)
{
    // If several stores bear the name, the lowest number answers, so the result does not depend on
    // the order of the rows.
    const QVariant number =
        db.scalar(QStringLiteral("SELECT 编号 FROM 库房信息表 WHERE 名称 = ? ORDER BY 编号 LIMIT 1"),
                  {platform::trimmedText(name)});
    if (!number.isValid() || number.isNull())
        return std::nullopt;
    return number.toInt();
}

// The free form of this step, which the import calls inside its transaction; the member
// ensureMaterialName forwards to it.
void EnsureMaterialName(Db& db, const QString& category, const QString& subclass, const QString& name)
{
    common::listMaterialName(db, category, subclass, name);
}

// ------------------------------------------------------------ lists

std::vector<NameRow> CatalogueStore::names()
{
    const Rows rows = db_.query(QStringLiteral("SELECT 编号, 类别, 类别2, 品名 FROM 材料品名表 ORDER BY 编号"));
    std::vector<NameRow> list;
    for (int i = 0; i < rows.size(); ++i)
        list.push_back({cellText(rows, i, 0), cellText(rows, i, 1), cellText(rows, i, 2), cellText(rows, i, 3)});
    return list;
}

std::vector<StoreRow> CatalogueStore::stores()
{
    // The scope's text is attached straight behind WHERE, so it has to begin with its own
    // separator, and its parameters must follow the order of its placeholders.
    const common::SqlFragment scope = session_.storeScope();
    const Rows rows =
        db_.query(QStringLiteral("SELECT 编号, 名称 FROM 库房信息表 WHERE") + scope.sql + QStringLiteral(" ORDER BY 编号"),
                  scope.params);
    std::vector<StoreRow> list;
    for (int i = 0; i < rows.size(); ++i)
        list.push_back({cellText(rows, i, 0), cellText(rows, i, 1)});
    return list;
}

QStringList CatalogueStore::storeNames()
{
    QStringList list;
    // Stores that share a name appear once, and those without a name not at all.
    for (const StoreRow& store : stores())
        if (!store.name.isEmpty() && !list.contains(store.name))
            list << store.name;
    return list;
}

std::vector<TreeStore> CatalogueStore::storeTree()
{
    // Seeded from the store names, so a store without stock still shows up, as an empty branch.
    std::vector<TreeStore> tree;
    for (const QString& name : storeNames())
        tree.push_back({name, {}});
    if (tree.empty())
        return tree;

    // One query for the classes of every store, merged in memory.
    const common::SqlFragment scope = session_.storeNoScope();
    // The database sorts in pinyin order and the loop keeps the order of arrival, so the branches
    // need no sort of their own. For example, the rows (甲库, 钢材, 角钢) and (甲库, 钢材, 圆钢) make one
    // class with two subclasses under 甲库.
    const Rows rows = db_.query(
        QStringLiteral("SELECT k.名称, s.类别, s.类别2 FROM 材料规格表 s JOIN 库房信息表 k ON k.编号 = s.库房编号 "
                       "WHERE s.类别 IS NOT NULL AND") +
            scope.sql +
            QStringLiteral(" GROUP BY k.名称, s.类别, s.类别2 "
                           "ORDER BY k.名称 COLLATE pinyin, s.类别 COLLATE pinyin, s.类别2 COLLATE pinyin"),
        scope.params);
    for (int i = 0; i < rows.size(); ++i) {
        const QString storeName = cellText(rows, i, 0);
        const QString category = cellText(rows, i, 1);
        const QString subclass = cellText(rows, i, 2);
        auto store = std::find_if(tree.begin(), tree.end(), [&](const TreeStore& t) { return t.name == storeName; });
        // A name that was not among the seeded stores, such as one changed between the two
        // queries, is passed over.
        if (store == tree.end())
            continue;
        auto node = std::find_if(store->classes.begin(), store->classes.end(),
                                 [&](const TreeClass& c) { return c.category == category; });
        if (node == store->classes.end()) {
            store->classes.push_back({category, {}});
            // Adding to the vector can move its elements, so node is set afresh and the earlier
            // iterator is not used again.
            node = store->classes.end() - 1;
        }
        if (!subclass.isEmpty() && !node->subclasses.contains(subclass))
            node->subclasses << subclass;
    }
    return tree;
}

std::vector<StockItemRow> CatalogueStore::stockItems(const StockSelection& selection)
{
    const common::SqlFragment scope = session_.storeScope();
    QString sql = QStringLiteral(
        "SELECT s.编号, s.类别, s.类别2, s.品名, s.规格, s.数量, s.单位, k.名称, s.单位平均价格, s.金额 "
        "FROM 材料规格表 s LEFT JOIN 库房信息表 k ON k.编号 = s.库房编号 "
        "WHERE s.库房编号 IN (SELECT 编号 FROM 库房信息表 WHERE 名称 = ? AND") + scope.sql + u')';
    // The parameters follow the question marks from left to right: store name, scope, category,
    // subclass. Each filter therefore adds its text and its value together. An unset category or
    // subclass leaves its condition out and widens the list.
    QVariantList params{selection.storeName};
    params += scope.params;
    if (selection.category) {
        sql += QStringLiteral(" AND s.类别 = ?");
        params << *selection.category;
    }
    if (selection.subclass) {
        sql += QStringLiteral(" AND s.类别2 = ?");
        params << *selection.subclass;
    }
    const Rows rows = db_.query(sql + QStringLiteral(" ORDER BY s.编号"), params);
    std::vector<StockItemRow> list;
    for (int i = 0; i < rows.size(); ++i) {
        StockItemRow row{cellText(rows, i, 0), cellText(rows, i, 1), cellText(rows, i, 2), cellText(rows, i, 3),
                         cellText(rows, i, 4), cellText(rows, i, 5), cellText(rows, i, 6), cellText(rows, i, 7),
                         cellText(rows, i, 8), cellText(rows, i, 9)};
        // A missing quantity shows as 0, while a missing price or amount stays blank.
        if (row.quantity.isEmpty())
            row.quantity = QStringLiteral("0");
        list.push_back(row);
    }
    return list;
}

QStringList CatalogueStore::namesOf(const QString& category, const QString& subclass)
{
    QString sql = QStringLiteral("SELECT 品名 FROM 材料品名表 WHERE 类别 = ?");
    QVariantList params{platform::trimmedText(category)};
    // A blank subclass drops the condition, so the names of the whole category come back, with or
    // without a subclass.
    if (!common::isBlank(subclass)) {
        sql += QStringLiteral(" AND 类别2 = ?");
        params << platform::trimmedText(subclass);
    }
    return db_.query(sql + QStringLiteral(" ORDER BY 编号"), params).texts();
}

QStringList CatalogueStore::subclassesOf(const QString& category)
{
    return db_.query(QStringLiteral("SELECT 类别2 FROM 材料品名表 WHERE 类别 = ? AND 类别2 IS NOT NULL "
                                                "AND 类别2 <> '' GROUP BY 类别2 ORDER BY 类别2 COLLATE pinyin"),
                                 {platform::trimmedText(category)}).texts();
}

int CatalogueStore::proposedNameNumber()
{
    return highestPlusOne(db_, QStringLiteral("材料品名表"));
}

int CatalogueStore::proposedStoreNumber()
{
    return highestPlusOne(db_, QStringLiteral("库房信息表"));
}

int CatalogueStore::proposedStockNumber()
{
    return highestPlusOne(db_, QStringLiteral("材料规格表"));
}

// ------------------------------------------------------------ names page

SaveOutcome CatalogueStore::saveName(const NameFields& fields, CatalogueEditMode mode)
{
    const QString category = platform::trimmedText(fields.category);
    const QString subclass = platform::trimmedText(fields.subclass);
    const QString name = platform::trimmedText(fields.name);
    // These checks need no database, so they come before the transaction. Their order decides
    // which problem the user hears of first when there are several.
    if (category.isEmpty())
        return SaveOutcome::refused(problem(kCategoryMissing, QStringLiteral("CmbPM0")));
    if (name.isEmpty())
        return SaveOutcome::refused(problem(kNameMissing, QStringLiteral("TxtPm1")));
    if (auto p = tooLong(QStringLiteral("类别"), category, 30, QStringLiteral("CmbPM0")))
        return SaveOutcome::refused(*p);
    if (auto p = tooLong(QStringLiteral("二级类别"), subclass, 50, QStringLiteral("CmbPM1")))
        return SaveOutcome::refused(*p);
    if (auto p = tooLong(QStringLiteral("品名"), name, 80, QStringLiteral("TxtPm1")))
        return SaveOutcome::refused(*p);
    const std::optional<int> number = typedRecordNumber(fields.number);
    if (!number)
        return SaveOutcome::refused(problem(kNumberInvalid, QStringLiteral("TxtPm0")));
    if (mode != CatalogueEditMode::Add && mode != CatalogueEditMode::Change)
        return SaveOutcome::refused(problem(kRowGone));

    return common::saveInTransaction(db_, [&] {
        common::ensureRight(db_, session_, common::rights::kCatalogue, common::StoreAction::Register);
        if (mode == CatalogueEditMode::Add) {
            // A changed row keeps its name, so only a new one is tested.
            if (exists(db_, QStringLiteral("SELECT 1 FROM 材料品名表 WHERE 品名 = ? LIMIT 1"), {name}))
                return SaveOutcome::refused(problem(kNameDuplicate, QStringLiteral("TxtPm1")));
            if (exists(db_, QStringLiteral("SELECT 1 FROM 材料品名表 WHERE 编号 = ?"), {*number}))
                return SaveOutcome::refused(problem(kNumberTaken, QStringLiteral("TxtPm0")));
            db_.exec(QStringLiteral("INSERT INTO 材料品名表(编号, 类别, 品名, 类别2) VALUES (?, ?, ?, ?)"),
                     {*number, category, name, common::storedSubclass(subclass)});
        } else {
            // The count of rows tells whether the material is still there: 0 means that no row has
            // this number any more, which saves a separate lookup.
            const int changed =
                db_.exec(QStringLiteral("UPDATE 材料品名表 SET 类别 = ?, 类别2 = ?, 品名 = ? WHERE 编号 = ?"),
                         {category, common::storedSubclass(subclass), name, *number})
                    .numRowsAffected();
            if (changed == 0)
                return SaveOutcome::refused(problem(kRowGone));
        }
        return SaveOutcome::done(QString::number(*number));
    });
}

WriteOutcome CatalogueStore::deleteName(const QString& number)
{
    return common::writeInTransaction(db_, [&] {
        common::ensureRight(db_, session_, common::rights::kCatalogue, common::StoreAction::Delete);
        // An unreadable number turns into 0, which typedRecordNumber never returns, so it matches
        // none of the rows numbered from 1. Deleting a row that is already gone counts as done.
        db_.exec(QStringLiteral("DELETE FROM 材料品名表 WHERE 编号 = ?"), {typedRecordNumber(number).value_or(0)});
        return QStringList();
    });
}

// ------------------------------------------------------------ stores page

std::optional<Refusal> CatalogueStore::checkStore(const StoreFields& fields, CatalogueEditMode mode)
{
    const QString name = platform::trimmedText(fields.name);
    if (name.isEmpty())
        return problem(kStoreNameMissing, QStringLiteral("TxtKF1"));
    if (auto p = tooLong(QStringLiteral("库房名称"), name, 50, QStringLiteral("TxtKF1")))
        return p;
    const std::optional<int> number = typedRecordNumber(fields.number);
    if (!number)
        return problem(kNumberInvalid, QStringLiteral("TxtKF0"));
    // Store names are unique: the documents name their store by it. A
    // chosen store saved under its own name is refused as well.
    if (exists(db_, QStringLiteral("SELECT 1 FROM 库房信息表 WHERE 名称 = ? LIMIT 1"), {name}))
        return problem(kStoreDuplicate, QStringLiteral("TxtKF1"));
    // An added store needs a number that is free; a changed one needs a number that exists and
    // lies in the user's scope.
    if (mode == CatalogueEditMode::Add) {
        if (exists(db_, QStringLiteral("SELECT 1 FROM 库房信息表 WHERE 编号 = ?"), {*number}))
            return problem(kNumberTaken, QStringLiteral("TxtKF0"));
        return std::nullopt;
    }
    if (!exists(db_, QStringLiteral("SELECT 1 FROM 库房信息表 WHERE 编号 = ?"), {*number}))
        return problem(kRowGone);
    if (!storeInScope(session_, *number))
        return problem(kStoreOutOfScope);
    return std::nullopt;
}

SaveOutcome CatalogueStore::saveStore(const StoreFields& fields, CatalogueEditMode mode, bool manage)
{
    if (mode != CatalogueEditMode::Add && mode != CatalogueEditMode::Change)
        return SaveOutcome::refused(problem(kRowGone));
    const SaveOutcome outcome = common::saveInTransaction(db_, [&] {
        common::ensureRight(db_, session_, common::rights::kCatalogue, common::StoreAction::Register);
        if (auto p = checkStore(fields, mode))
            return SaveOutcome::refused(*p);
        // checkStore has already refused an unreadable number, so the optional holds a value here.
        const int number = *typedRecordNumber(fields.number);
        const QString name = platform::trimmedText(fields.name);
        if (mode == CatalogueEditMode::Add) {
            db_.exec(QStringLiteral("INSERT INTO 库房信息表(编号, 名称) VALUES (?, ?)"), {number, name});
            if (manage) {
                // Appended where it stands: another workstation may be adding
                // a store to the same user's list.
                db_.exec(QStringLiteral("UPDATE 用户表 SET KfList = COALESCE(KfList, '') || ? WHERE PersonID = ?"),
                         {QString::number(number) + u',', session_.personId});
            }
        } else {
            db_.exec(QStringLiteral("UPDATE 库房信息表 SET 名称 = ? WHERE 编号 = ?"), {name, number});
        }
        return SaveOutcome::done(QString::number(number));
    });
    // The running scope follows only what was committed.
    if (outcome.saved() && mode == CatalogueEditMode::Add && manage)
        session_.addStore(outcome.number.toInt());
    return outcome;
}

std::optional<Refusal> CatalogueStore::checkStoreDeletion(const QString& number)
{
    // An unreadable number and a store that has already been deleted get the same answer.
    const std::optional<int> store = typedRecordNumber(number);
    if (!store || !exists(db_, QStringLiteral("SELECT 1 FROM 库房信息表 WHERE 编号 = ?"), {*store}))
        return problem(kRowGone);
    if (!storeInScope(session_, *store))
        return problem(kStoreOutOfScope);
    return std::nullopt;
}

WriteOutcome CatalogueStore::deleteStore(const QString& number, const QString& password)
{
    // Checked before the transaction: hashing is slow on purpose, and no
    // write lock should wait on it.
    if (auto stopped = admin::operationPasswordStops(db_, admin::guarded::kDeleteStore, password))
        return *stopped;
    return common::writeInTransaction(db_, [&] {
        common::ensureRight(db_, session_, common::rights::kCatalogue, common::StoreAction::Delete);
        if (auto p = checkStoreDeletion(number))
            return WriteOutcome::refused(*p);
        const int store = *typedRecordNumber(number);
        // The store's stock goes first, so no stock row is left pointing at a store that is gone.
        // The material names stay in their own table.
        db_.exec(QStringLiteral("DELETE FROM 材料规格表 WHERE 库房编号 = ?"), {store});
        db_.exec(QStringLiteral("DELETE FROM 库房信息表 WHERE 编号 = ?"), {store});
        return WriteOutcome::done();
    });
}

// ------------------------------------------------------------ stock page

std::optional<Refusal> CatalogueStore::storeOfStockItem(const QString& storeText, int& storeNumber)
{
    // Tells two cases apart: no store has this name, or the store is outside the user's scope.
    // storeNumber is written only on success, so after a refusal the caller's variable keeps its
    // value.
    const std::optional<int> store = storeNumberByName(db_, storeText);
    if (!store)
        return Refusal(kNoSuchRecord, QStringLiteral("CmbSL2"), 0, true, kStoreNotRegistered);
    if (!storeInScope(session_, *store))
        return problem(kStoreOutOfScope, QStringLiteral("CmbSL2"));
    storeNumber = *store;
    return std::nullopt;
}

// Name, spec and store together identify an item, so the same name and spec may stand in two
// stores.
bool CatalogueStore::stockItemExists(const QString& name, const QString& spec, int store, std::optional<int> except)
{
    QString sql = QStringLiteral("SELECT 1 FROM 材料规格表 WHERE 品名 = ? AND 规格 = ? AND 库房编号 = ?");
    QVariantList params{name, spec, store};
    // A row being changed would find itself, so its own number is left out: row 12 saved with just
    // a new quantity is no duplicate of row 12.
    if (except) {
        sql += QStringLiteral(" AND 编号 <> ?");
        params << *except;
    }
    return exists(db_, sql + QStringLiteral(" LIMIT 1"), params);
}

std::optional<Refusal> CatalogueStore::firstEmptyStockField(const StockItemFields& f)
{
    // The first empty field of the upper row, then of the lower one, by
    // the caption the page shows beside it.
    const std::tuple<const QString*, const char*, const char*> required[] = {
        {&f.number, "TxtSL0", "编号"},   {&f.spec, "TxtSL1", "规格"}, {&f.quantity, "TxtSL2", "初始数量"},
        {&f.category, "CmbSL0", "类别"}, {&f.name, "CmbSL1", "品名"}, {&f.store, "CmbSL2", "所属库房"},
    };
    // Subclass, price and amount are not asked for, so they may stay blank; the unit has a message
    // of its own in checkStockItem.
    for (const auto& [text, field, caption] : required)
        if (common::isBlank(*text))
            return problem(common::emptyFieldMessage(QString::fromUtf8(caption)), QString::fromLatin1(field));
    return std::nullopt;
}

std::optional<Refusal> CatalogueStore::checkStockItem(const StockItemFields& f, CatalogueEditMode mode, int& storeNumber)
{
    // The checks go from the form's own texts to the database. storeNumber is filled on the way,
    // ahead of the duplicate test that needs it, and the caller uses it for the write.
    if (auto empty = firstEmptyStockField(f))
        return empty;
    if (common::isBlank(f.unit))
        return problem(kUnitMissing, QStringLiteral("CmbSL4"));

    const std::optional<int> number = typedRecordNumber(f.number);
    if (!number)
        return problem(kNumberInvalid, QStringLiteral("TxtSL0"));
    // The opening stock: a negative one would start the average price wrong.
    const std::tuple<const QString*, const char*, const char*> numbers[] = {
        {&f.quantity, "初始数量", "TxtSL2"}, {&f.price, "平均单价", "TxtSL4"}, {&f.amount, "金额", "TxtSL3"}};
    // A blank text counts as 0. That can only concern price and amount, since a blank quantity has
    // been refused above. 0 is allowed, -1 is not.
    for (const auto& [text, caption, field] : numbers) {
        // Typed, not imported: the whole text is the number ("1,000" is none).
        const std::optional<double> value = common::isBlank(*text) ? 0.0 : common::typedNumber(*text);
        if (!value)
            return problem(kNotANumber.arg(QString::fromUtf8(caption)), QString::fromLatin1(field));
        if (*value < 0)
            return problem(QString::fromUtf8(caption) + QStringLiteral("不能为负数！"), QString::fromLatin1(field));
    }
    const std::tuple<QString, QString, int, const char*> widths[] = {
        {QStringLiteral("类别"), platform::trimmedText(f.category), 30, "CmbSL0"},
        {QStringLiteral("二级类"), platform::trimmedText(f.subclass), 50, "CmbSL3"},
        {QStringLiteral("品名"), platform::trimmedText(f.name), 80, "CmbSL1"},
        {QStringLiteral("规格"), platform::trimmedText(f.spec), 80, "TxtSL1"},
        {QStringLiteral("单位"), platform::trimmedText(f.unit), 30, "CmbSL4"},
    };
    // The trimmed texts are measured, the same form that saveStockItem writes, so blanks around a
    // text do not count towards its width.
    for (const auto& [caption, text, width, field] : widths)
        if (auto p = tooLong(caption, text, width, QString::fromLatin1(field)))
            return p;

    if (auto p = storeOfStockItem(f.store, storeNumber))
        return p;
    const std::optional<int> except = mode == CatalogueEditMode::Add ? std::nullopt : number;
    if (stockItemExists(platform::trimmedText(f.name), platform::trimmedText(f.spec), storeNumber, except))
        return problem(mode == CatalogueEditMode::Add ? kStockDuplicateOnAdd : kStockDuplicateOnChange);

    // COALESCE turns the missing store of a row into 0, so an invalid value can mean one thing
    // only: no row has this number.
    const QVariant current = db_.scalar(QStringLiteral("SELECT COALESCE(库房编号, 0) FROM 材料规格表 WHERE 编号 = ?"),
                                        {*number});
    // The same lookup serves both modes: for Add a row found means that the number is taken, for
    // Change there has to be one.
    if (mode == CatalogueEditMode::Add)
        return current.isValid() ? std::optional<Refusal>(problem(kNumberTaken, QStringLiteral("TxtSL0")))
                                 : std::nullopt;
    if (!current.isValid())
        return problem(kRowGone);
    // A row may move between the user's stores, never out of another's.
    if (current.toInt() != 0 && !storeInScope(session_, current.toInt()))
        return problem(kStoreOutOfScope);
    return std::nullopt;
}

SaveOutcome CatalogueStore::saveStockItem(const StockItemFields& f, CatalogueEditMode mode)
{
    if (mode != CatalogueEditMode::Add && mode != CatalogueEditMode::Change)
        return SaveOutcome::refused(problem(kRowGone));
    return common::saveInTransaction(db_, [&] {
        common::ensureRight(db_, session_, common::rights::kCatalogue, common::StoreAction::Register);
        int store = 0;
        // The check also fills store, so it has to run before the list of values is built.
        if (auto p = checkStockItem(f, mode, store))
            return SaveOutcome::refused(*p);
        const QString category = platform::trimmedText(f.category);
        const QString subclass = platform::trimmedText(f.subclass);
        const QString name = platform::trimmedText(f.name);
        // One list serves both statements, because INSERT and UPDATE name the columns in the same
        // order. The number stands last, where the UPDATE has its WHERE condition. Moving a value
        // here means changing both statements.
        const QVariantList values{category,
                                  name,
                                  platform::trimmedText(f.spec),
                                  *typedNumber(f.quantity),
                                  platform::trimmedText(f.unit),
                                  store,
                                  *typedNumber(f.price),
                                  subclass,
                                  *typedNumber(f.amount),
                                  *typedRecordNumber(f.number)};
        if (mode == CatalogueEditMode::Add) {
            // The name is listed in the same transaction as the stock row, so neither is kept
            // without the other.
            ensureMaterialName(category, subclass, name);
            db_.exec(QStringLiteral("INSERT INTO 材料规格表(类别, 品名, 规格, 数量, 单位, 库房编号, 单位平均价格, 类别2, 金额, 编号) "
                                    "VALUES (?, ?, ?, ?, ?, ?, ?, ?, ?, ?)"),
                     values);
        } else {
            db_.exec(QStringLiteral("UPDATE 材料规格表 SET 类别 = ?, 品名 = ?, 规格 = ?, 数量 = ?, 单位 = ?, 库房编号 = ?, "
                                    "单位平均价格 = ?, 类别2 = ?, 金额 = ? WHERE 编号 = ?"),
                     values);
            ensureMaterialName(category, subclass, name);
        }
        return SaveOutcome::done(platform::trimmedText(f.number));
    });
}

WriteOutcome CatalogueStore::deleteStockItem(const QString& number, const QString& storeText)
{
    return common::writeInTransaction(db_, [&] {
        common::ensureRight(db_, session_, common::rights::kCatalogue, common::StoreAction::Delete);
        // The store text is tested only when one is given. The store that decides is the row's
        // own, read below, and a row whose store is missing or 0 passes that test for any user who
        // holds the right.
        if (!common::isBlank(storeText)) {
            int store = 0;
            if (auto p = storeOfStockItem(storeText, store))
                return WriteOutcome::refused(*p);
        }
        const QVariant current =
            db_.scalar(QStringLiteral("SELECT COALESCE(库房编号, 0) FROM 材料规格表 WHERE 编号 = ?"),
                       {typedRecordNumber(number).value_or(0)});
        if (!current.isValid())
            return WriteOutcome::refused(problem(kRowGone));
        if (current.toInt() != 0 && !storeInScope(session_, current.toInt()))
            return WriteOutcome::refused(problem(kStoreOutOfScope));
        db_.exec(QStringLiteral("DELETE FROM 材料规格表 WHERE 编号 = ?"), {*typedRecordNumber(number)});
        return WriteOutcome::done();
    });
}

void CatalogueStore::ensureMaterialName(const QString& category, const QString& subclass, const QString& name)
{
    EnsureMaterialName(db_, category, subclass, name);
}

// ------------------------------------------------------------ import

ImportOutcome CatalogueStore::importStockItems(const QString& path, const common::Progress& progress)
{
    QString error;
    platform::xlsx::ReadFailure failure = platform::xlsx::ReadFailure::None;
    const std::optional<platform::xlsx::Sheet> sheet =
        platform::xlsx::readSheet(path, kImportSheet, &error, &failure, progress);
    // A cancelled reading leaves as an exception, while a sheet that could not be read becomes a
    // refusal with the reader's own text.
    if (failure == platform::xlsx::ReadFailure::Cancelled)
        throw common::Cancelled();
    if (!sheet)
        return {WriteOutcome::refused(QStringLiteral("导入失败：") + error), 0, 0};
    // 品名 and 规格 are the longest texts of a stock item.
    if (const auto tooLong = common::importTextProblem(*sheet, {int(std::size(kImportColumns)), 80}))
        return {WriteOutcome::refused(QStringLiteral("导入失败：") + *tooLong), 0, 0};

    ImportOutcome outcome;
    // The body counts into outcome, which lives outside it. The counts are therefore set to 0 at
    // its start, and again after a failed import, because the rollback takes back the rows that
    // had been counted.
    outcome.written = common::writeInTransaction(db_, [&] {
        common::ensureRight(db_, session_, common::rights::kCatalogue, common::StoreAction::Register);
        outcome.imported = outcome.skipped = 0;
        // Row 1 is the heading.
        for (size_t r = 1; r < sheet->rows.size(); ++r) {
            // 取消 while the rows go in rolls them all back.
            common::stepEvery(progress, r, sheet->rows.size());
            // Index 0 is row 1 of the sheet, so r = 1 gives row 2, the number the user sees there.
            const SheetLine line(sheet->rows[r], int(r) + 1);
            if (line.isEmpty())
                continue;
            // The cells are read from left to right, so the first unreadable one in a line is the
            // one reported.
            const int number = line.wholeNumber(0);
            const QString category = line.text(1);
            const QString subclass = line.text(2);
            const QString name = line.text(3);
            const QString spec = line.text(4);
            const QString unit = line.text(5);
            const double quantity = line.amountOrQuantity(6);
            const int store = line.wholeNumber(7);
            const double price = line.amountOrQuantity(8);
            const double amount = line.amountOrQuantity(9);
            if (name.isEmpty())
                throw importRefusal(line.sheetRow(), 3, QStringLiteral("为空"));
            // The scope comes from memory and may still hold a store that has been deleted, so the
            // table is asked as well.
            if (!storeInScope(session_, store) ||
                !exists(db_, QStringLiteral("SELECT 1 FROM 库房信息表 WHERE 编号 = ?"), {store}))
                throw importRefusal(line.sheetRow(), 7, QStringLiteral("不是您管理的库房的编号"));
            // Comes before the test of the number, so importing a file a second time skips its
            // lines and does not stop at numbers in use. Rows inserted earlier in the same run
            // count too: a repeated item is skipped, while a different item with a repeated number
            // refuses the file.
            if (stockItemExists(name, spec, store, std::nullopt)) {
                ++outcome.skipped;
                continue;
            }
            if (exists(db_, QStringLiteral("SELECT 1 FROM 材料规格表 WHERE 编号 = ?"), {number}))
                throw importRefusal(line.sheetRow(), 0, QStringLiteral("已经被使用"));
            db_.exec(QStringLiteral("INSERT INTO 材料规格表(编号, 类别, 类别2, 品名, 规格, 单位, 数量, 库房编号, 单位平均价格, 金额) "
                                    "VALUES (?, ?, ?, ?, ?, ?, ?, ?, ?, ?)"),
                     {number, category, subclass, name, spec, unit, quantity, store, price, amount});
            EnsureMaterialName(db_, category, subclass, name);
            ++outcome.imported;
        }
        return QStringList();
    });
    if (!outcome.written.ok)
        outcome.imported = outcome.skipped = 0;
    return outcome;
}

} // namespace masterdata
