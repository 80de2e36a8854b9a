/*
 * Runs the material picker's queries against real tables and compares what they list. Each test
 * fills a fresh TestDb from the fixtures, builds a MaterialPickerStore for a session with given
 * stores, and takes one of three ways in: tree for stores and classes, nodeRows for the rows under
 * a tree node, queryRows for a statement the caller supplies. The last two also take a code's
 * hand-back entry, which shapes the rows. Rows are mostly compared by their numbers in order, so
 * scope, filter and sorting are checked at once.
 */
#include "dialogs/material_picker_store.h"

#include "material_fixtures.h"
#include "test_db.h"
#include "test_registry.h"

#include <QTemporaryDir>
#include <QTest>

using dialogs::MaterialClasses;
using dialogs::MaterialNode;
using dialogs::MaterialPickerStore;
using dialogs::PickerKind;

namespace {

// "store:class(sub,sub);class|store:..." in tree order.
QString treeText(const std::vector<dialogs::MaterialTreeStore>& tree)
{
    // A store without classes still shows as its name and a colon. The text is compared whole and
    // not split again, so the comma in 一号,库 does no harm.
    QStringList stores;
    for (const auto& store : tree) {
        QStringList classes;
        for (const auto& category : store.classes)
            classes << category.category + u'(' + category.subclasses.join(u',') + u')';
        stores << store.name + u':' + classes.join(u';');
    }
    return stores.join(u'|');
}

const dialogs::MaterialHandBack& code(int number, PickerKind picker)
{
    // A code without an entry stops the whole test program instead of going on with a null
    // pointer. The tests call this as ::code, because their fetched local named code hides it.
    const dialogs::MaterialHandBack* row = dialogs::materialHandBack(number, picker);
    if (!row)
        qFatal("no row for code %d", number);
    return *row;
}

} // namespace

// Lets MaterialClasses travel in a test data column; the macro has to stand outside every
// namespace.
Q_DECLARE_METATYPE(MaterialClasses)

class MaterialPickerStoreTest : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void nodeListsItsRows_data();
    void nodeListsItsRows();
    void rowsShowTheCodesPositions_data();
    void rowsShowTheCodesPositions();
    void treeHoldsTheUsersStoresAndClasses_data();
    void treeHoldsTheUsersStoresAndClasses();
    void treeNamesComeFromTheLocalCopy_data();
    void treeNamesComeFromTheLocalCopy();
    void callersStatementsListTheirRows_data();
    void callersStatementsListTheirRows();
};

void MaterialPickerStoreTest::nodeListsItsRows_data()
{
    QTest::addColumn<int>("code");
    QTest::addColumn<MaterialClasses>("classes");
    QTest::addColumn<int>("store");
    QTest::addColumn<QString>("category");
    QTest::addColumn<QString>("subclass");
    QTest::addColumn<QString>("keyword");
    QTest::addColumn<QList<int>>("userStores");
    QTest::addColumn<QStringList>("numbers");

    const QList<int> mine{1, 2};
    // The sort order shows here: row 3 has no sub-class and comes first, row 6 has no name and
    // leads 钢材, then 钢筋 comes before 盘条. That is pinyin order; by code point 盘 (U+76D8) would
    // precede 钢 (U+94A2). Rows 4 and 5 are of other classes, and row 10 is in store 3.
    QTest::newRow("store within the tree's class") << 2 << MaterialClasses::Bulk << 1 << "" << "" << "" << mine
                                                   << QStringList{"3", "6", "1", "2"};
    QTest::newRow("store with every class") << 2 << MaterialClasses::All << 1 << "" << "" << "" << mine
                                            << QStringList{"3", "6", "1", "2", "5", "4"};
    QTest::newRow("class") << 2 << MaterialClasses::All << 1 << "大材" << "" << "" << mine
                           << QStringList{"3", "6", "1", "2"};
    QTest::newRow("sub-class") << 2 << MaterialClasses::All << 1 << "大材" << "钢材" << "" << mine
                               << QStringList{"6", "1", "2"};
    // Code 36 leaves out row 2 with quantity 0 and row 3 with -2; rows 6 and 1, with 3 and 10,
    // remain.
    QTest::newRow("bulk 出库: only what is in stock") << 36 << MaterialClasses::Bulk << 1 << "" << "" << "" << mine
                                                       << QStringList{"6", "1"};
    QTest::newRow("sundry 出库") << 37 << MaterialClasses::Sundry << 1 << "" << "" << "" << mine
                                  << QStringList{"4"};
    // The keyword is looked for in the sub-class as well: rows 6 and 2 have no 钢 in their names,
    // but both are 钢材.
    QTest::newRow("keyword in a sub-class") << 2 << MaterialClasses::Bulk << 1 << "" << "" << "钢" << mine
                                            << QStringList{"6", "1", "2"};
    QTest::newRow("keyword in a number") << 2 << MaterialClasses::Bulk << 1 << "" << "" << "1" << mine
                                         << QStringList{"1"};
    QTest::newRow("blank keyword") << 2 << MaterialClasses::Bulk << 1 << "" << "" << "  " << mine
                                   << QStringList{"3", "6", "1", "2"};
    // As a wildcard, % would match rows 7, 8 and 9 of store 2, but just row 7 has the character in
    // its name. The same holds for _ below, and the quote must not end the SQL text early.
    QTest::newRow("percent taken literally") << 2 << MaterialClasses::Bulk << 2 << "" << "" << "%" << mine
                                             << QStringList{"7"};
    QTest::newRow("underscore taken literally") << 2 << MaterialClasses::Bulk << 2 << "" << "" << "_" << mine
                                                << QStringList{"7"};
    QTest::newRow("quote taken literally") << 2 << MaterialClasses::Bulk << 2 << "" << "" << "'" << mine
                                           << QStringList{"7"};
    // Row 10 is in store 3, but the user has 1 and 2: asking for a node does not widen his scope.
    QTest::newRow("store outside the scope") << 2 << MaterialClasses::Bulk << 3 << "" << "" << "" << mine
                                             << QStringList{};
    // An empty list of stores means no store, not no restriction; store 1 does have rows.
    QTest::newRow("user without a store") << 2 << MaterialClasses::Bulk << 1 << "" << "" << "" << QList<int>{}
                                          << QStringList{};
}

// Codes × node levels on the real tables: the rows a node lists, in the
// order of 类别2 and 品名.
void MaterialPickerStoreTest::nodeListsItsRows()
{
    QFETCH(int, code);
    QFETCH(MaterialClasses, classes);
    QFETCH(int, store);
    QFETCH(QString, category);
    QFETCH(QString, subclass);
    QFETCH(QString, keyword);
    QFETCH(QList<int>, userStores);
    TestDb t;
    fixtures::addMaterialStock(t.db());
    const common::Session session = fixtures::storekeeper(userStores);
    MaterialPickerStore pickers(t.db(), session);
    const auto rows = pickers.nodeRows(::code(code, PickerKind::Tree), classes, MaterialNode{store, category, subclass},
                                       keyword);
    QTEST(fixtures::numbersOf(rows), "numbers");
}

// Cells keep nine fixed positions whatever the code: number, sub-class, name, specification, unit,
// price, quantity, store, class. A position the code does not show is an empty text and is not
// dropped, so those after it do not move.
void MaterialPickerStoreTest::rowsShowTheCodesPositions_data()
{
    QTest::addColumn<int>("code");
    QTest::addColumn<int>("number");
    QTest::addColumn<QStringList>("cells");

    // 出库 takes each row's own store; no 类别.
    QTest::newRow("出库") << 36 << 1 << QStringList{"1", "钢材", "钢筋", "Φ12", "吨", "2.5", "10", "一号,库", ""};
    // A receipt shows no store and no class; NULL price reads 0.
    QTest::newRow("receipt, no price") << 2 << 2 << QStringList{"2", "钢材", "盘条", "Φ6", "吨", "0", "0", "", ""};
    // NULL is treated by column: a missing sub-class gives an empty cell, a missing price gives 0.
    // The negative quantity is shown as it is.
    QTest::newRow("receipt, no sub-class") << 2 << 3
                                           << QStringList{"3", "", "水泥", "P42.5", "吨", "300", "-2", "", ""};
    // A NULL name is an empty cell, and the rows after it are still there.
    QTest::newRow("no name") << 2 << 6 << QStringList{"6", "钢材", "", "Φ8", "吨", "2", "3", "", ""};
    QTest::newRow("stock query") << 30 << 1 << QStringList{"1", "钢材", "钢筋", "Φ12", "吨", "2.5", "", "一号,库", "大材"};
    QTest::newRow("rented, no quantity, its store") << 39 << 5
                                         << QStringList{"5", "模板", "钢模板", "1m", "块", "0", "0", "一号,库", "租赁材料"};
    // The sub-class cell is empty although row 4 has 五金, because this code does not show it; the
    // empty cell of row 3 above comes from a NULL.
    QTest::newRow("transfer") << 34 << 4 << QStringList{"4", "", "钉子", "2寸", "斤", "12", "5", "", "零星材料"};
}

void MaterialPickerStoreTest::rowsShowTheCodesPositions()
{
    QFETCH(int, code);
    QFETCH(int, number);
    QFETCH(QStringList, cells);
    TestDb t;
    fixtures::addMaterialStock(t.db());
    const common::Session session = fixtures::storekeeper();
    MaterialPickerStore pickers(t.db(), session);
    // Empty category and sub-class select the whole store, and All keeps the class from hiding a
    // row, so one call serves every code in the data.
    const auto rows = pickers.nodeRows(::code(code, PickerKind::Tree), MaterialClasses::All, MaterialNode{1, {}, {}});
    const auto row = std::find_if(rows.begin(), rows.end(),
                                  [&](const QStringList& r) { return r.value(0) == QString::number(number); });
    QVERIFY(row != rows.end());
    QCOMPARE(*row, cells);
}

void MaterialPickerStoreTest::treeHoldsTheUsersStoresAndClasses_data()
{
    QTest::addColumn<MaterialClasses>("classes");
    QTest::addColumn<QString>("onlyStore");
    QTest::addColumn<QList<int>>("userStores");
    QTest::addColumn<QString>("tree");

    // 二号库 comes before 一号,库 as er comes before yi in pinyin, and the classes follow da, ling, zu.
    // Row 3 has no sub-class and adds no entry of its own under 大材.
    QTest::newRow("every class") << MaterialClasses::All << "" << QList<int>{1, 2}
                                 << "二号库:大材(木材,特种)|一号,库:大材(钢材);零星材料(五金);租赁材料(模板)";
    QTest::newRow("bulk") << MaterialClasses::Bulk << "" << QList<int>{1, 2}
                          << "二号库:大材(木材,特种)|一号,库:大材(钢材)";
    // 二号库 has no rented material and stays in the tree with an empty list, so a store node can be
    // without children.
    QTest::newRow("a store without the class") << MaterialClasses::Rented << "" << QList<int>{1, 2}
                                               << "二号库:|一号,库:租赁材料(模板)";
    // The fixed store is given by name and taken as one name; split at its comma it would match no
    // store.
    QTest::newRow("fixed store") << MaterialClasses::All << "一号,库" << QList<int>{1, 2}
                                 << "一号,库:大材(钢材);零星材料(五金);租赁材料(模板)";
    QTest::newRow("fixed store not his") << MaterialClasses::All << "外地库" << QList<int>{1, 2} << "";
    QTest::newRow("user without a store") << MaterialClasses::All << "" << QList<int>{} << "";
}

void MaterialPickerStoreTest::treeHoldsTheUsersStoresAndClasses()
{
    QFETCH(MaterialClasses, classes);
    QFETCH(QString, onlyStore);
    QFETCH(QList<int>, userStores);
    TestDb t;
    fixtures::addMaterialStock(t.db());
    const common::Session session = fixtures::storekeeper(userStores);
    MaterialPickerStore pickers(t.db(), session);
    QTEST(treeText(pickers.tree(classes, onlyStore)), "tree");
}

// The store names come from this workstation's copy, the classes and rows
// from the database by the store's number; a store of the user's that the
// copy does not know yet (added since its last refresh) has the database's
// list read instead.
void MaterialPickerStoreTest::treeNamesComeFromTheLocalCopy_data()
{
    QTest::addColumn<QString>("copied");
    QTest::addColumn<QString>("tree");
    // The suffix (本机) is in the copy alone, so the expected text tells which source the name came
    // from. Store 3 is in the copy too and must not appear, since it is not the user's.
    QTest::newRow("the copy knows his stores") << "(1, '一号,库'), (2, '二号库(本机)'), (3, '外地库')"
                                               << "二号库(本机):大材(木材,特种)|一号,库:大材(钢材)";
    QTest::newRow("a store added since the copy") << "(1, '一号,库'), (3, '外地库')"
                                                  << "二号库:大材(木材,特种)|一号,库:大材(钢材)";
}

void MaterialPickerStoreTest::treeNamesComeFromTheLocalCopy()
{
    QFETCH(QString, copied);
    TestDb t;
    fixtures::addMaterialStock(t.db());
    // Declared before local, so local is destroyed before the folder and its file are removed.
    QTemporaryDir folder;
    platform::DbTarget target;
    target.sqlitePath = folder.filePath("LocalDb.db");
    platform::Db local(target);
    QVERIFY(local.open());
    local.exec("CREATE TABLE 库房信息表 (编号 INTEGER PRIMARY KEY, 名称 VARCHAR(50))");
    local.exec("INSERT INTO 库房信息表 (编号, 名称) VALUES " + copied);
    const common::Session session = fixtures::storekeeper();
    // The third argument is the copy. The other tests leave it out, so their store names come from
    // the test database.
    MaterialPickerStore pickers(t.db(), session, &local);
    QTEST(treeText(pickers.tree(MaterialClasses::Bulk)), "tree");
}

void MaterialPickerStoreTest::callersStatementsListTheirRows_data()
{
    QTest::addColumn<int>("code");
    QTest::addColumn<QString>("category");
    QTest::addColumn<QString>("subclass");
    QTest::addColumn<QString>("store");
    QTest::addColumn<QString>("keyword");
    QTest::addColumn<QStringList>("numbers");

    // Rows of both stores come in one list sorted by sub-class, not by store: 3 without one, then
    // 钢材 with 6, 1 and 2, 木材 with 9 and 8, and 特种 with 7.
    QTest::newRow("class in the user's stores") << 15 << "大材" << "" << "" << ""
                                                << QStringList{"3", "6", "1", "2", "9", "8", "7"};
    QTest::newRow("keyword") << 15 << "大材" << "" << "" << "钢%" << QStringList{"7"};
    QTest::newRow("sub-class of a store") << 42 << "大材" << "钢材" << "一号,库" << "" << QStringList{"6", "1", "2"};
    QTest::newRow("store not his") << 42 << "大材" << "" << "外地库" << "" << QStringList{};
    // A sub-class may be given without a class; the empty class then sets no limit.
    QTest::newRow("budget execution: no class, a sub-class") << 33 << "" << "钢材" << "" << ""
                                                             << QStringList{"6", "1", "2"};
    QTest::newRow("budget execution: class and sub-class") << 33 << "大材" << "木材" << "" << ""
                                                           << QStringList{"9", "8"};
    QTest::newRow("names") << 31 << "" << "" << "" << "" << QStringList{"1", "2"};
    QTest::newRow("names by keyword") << 31 << "" << "" << "" << "钉" << QStringList{"2"};
}

// 批量选取 lists the caller's statement, narrowed by the keyword.
void MaterialPickerStoreTest::callersStatementsListTheirRows()
{
    QFETCH(int, code);
    QFETCH(QString, category);
    QFETCH(QString, subclass);
    QFETCH(QString, store);
    QFETCH(QString, keyword);
    TestDb t;
    fixtures::addMaterialStock(t.db());
    const common::Session session = fixtures::storekeeper();
    MaterialPickerStore pickers(t.db(), session);
    // The names statement takes no filters, so the category, sub-class and store columns are blank
    // for code 31. The keyword is part of neither statement: queryRows applies it.
    const dialogs::PickerQuery query = code == 31 ? dialogs::materialNamesQuery()
                                                  : dialogs::stockRowsQuery(session, category, subclass, store);
    const auto rows = pickers.queryRows(::code(code, PickerKind::Plain), query, keyword);
    QTEST(fixtures::numbersOf(rows), "numbers");
    // Both name cases end with row 2, so one check serves them: four cells, number, class,
    // sub-class and name, with the NULL sub-class as an empty text.
    if (code == 31 && !rows.empty())
        QCOMPARE(rows.back(), (QStringList{"2", "零星材料", "", "钉子"}));
}

QUARROW_TEST(MaterialPickerStoreTest)
#include "material_picker_store_test.moc"
