/*
 * Checks CatalogueStore against a real test database: saving stock items, names and stores,
 * deleting, listing by the user's stores, importing workbooks, and merging stored name copies by a
 * schema migration. Most tests fill a new TestDb with addCatalogue, act as the keeper() session,
 * and then compare two things: the outcome, flattened to text by describe, and the tables,
 * flattened by snapshot. The refusal tests read the tables as well, because a refused write must
 * leave them as they were. Expected row counts and numbers throughout rest on the four stock rows
 * and one name row of addCatalogue, so a change there reaches nearly every test.
 */
#include "admin/operation_password.h"
#include "common/messages.h"
#include "common/session.h"
#include "masterdata/catalogue_store.h"
#include "platform/db/schema.h"
#include "platform/xlsx.h"
#include "test_db.h"
#include "common/import_store.h"
#include "crafted_workbook.h"
#include "test_registry.h"

#include <QTemporaryDir>
#include <QElapsedTimer>
#include <QFileInfo>
#include <QTest>

using masterdata::CatalogueStore;
using masterdata::CatalogueEditMode;

namespace {

// Stores 1 and 2 are the user's, store 3 another keeper's. Store 1 holds
// 钢筋 Φ12 (大材) and 钉子 2寸 (零星材料), store 2 钢筋 Φ12, store 3 水泥.
void addCatalogue(platform::Db& db)
{
    // The list of stores is stored as text with a comma after each number. It has to agree with
    // the stores that keeper() puts in the session.
    db.exec("INSERT INTO 用户表(PersonID, PersonName, KfList) VALUES ('000001', '李四', '1,2,')");
    // The first element is spelled as std::pair to fix the type of the list; the braces after it
    // could not be deduced on their own.
    for (const auto& [number, name] : {std::pair{1, "一号库"}, {2, "二号库"}, {3, "外库"}})
        db.exec("INSERT INTO 库房信息表(编号, 名称) VALUES (?, ?)", {number, QString::fromUtf8(name)});
    // Only 钢筋 gets a name row. 钉子 and 水泥 exist as stock without one, which is why nameSaves can
    // still add 水泥, and why the next free name number is 2.
    db.exec("INSERT INTO 材料品名表(编号, 类别, 品名, 类别2) VALUES (1, '大材', '钢筋', '')");
    const char* rows[][7] = {
        {"1", "大材", "", "钢筋", "Φ12", "吨", "1"},
        {"2", "零星材料", "五金", "钉子", "2寸", "斤", "1"},
        {"3", "大材", "", "钢筋", "Φ12", "吨", "2"},
        {"4", "大材", "", "水泥", "P42.5", "吨", "3"},
    };
    // Every stock row starts with quantity 10, price 2 and amount 20. Tests of refused changes
    // look for that 10 to show that nothing was written.
    for (const auto& r : rows)
        db.exec("INSERT INTO 材料规格表(编号, 类别, 类别2, 品名, 规格, 单位, 库房编号, 数量, 单位平均价格, 金额) "
                "VALUES (?, ?, ?, ?, ?, ?, ?, 10, 2, 20)",
                {QString(r[0]).toInt(), QString::fromUtf8(r[1]), QString::fromUtf8(r[2]), QString::fromUtf8(r[3]),
                 QString::fromUtf8(r[4]), QString::fromUtf8(r[5]), QString(r[6]).toInt()});
}

common::Session keeper()
{
    common::Session session;
    session.personId = "000001";
    session.personName = "李四";
    session.functionList = "01";   // 原材料参数设置
    session.stores = {1, 2};
    return session;
}

// Joins cells with | and rows with ;, so two rows of two cells read "1|一号库;2|二号库". A query without
// rows gives an empty text. The order is the query's own, so a query that returns several rows
// needs an ORDER BY to compare reliably.
QString snapshot(platform::Db& db, const QString& sql)
{
    const platform::Rows rows = db.query(sql);
    QStringList lines;
    for (int r = 0; r < rows.size(); ++r) {
        QStringList cells;
        for (int c = 0; c < rows.columnCount(); ++c)
            cells << masterdata::shownNumber(rows.at(r, c));
        lines << cells.join(u'|');
    }
    return lines.join(u';');
}

// Writes an import workbook: a heading row, then the given rows.
QString workbook(const QString& folder, const std::vector<QVariantList>& rows, const QString& sheet = "材料库表")
{
    // The heading takes sheet row 1, so the first given row is row 2 and the second row 3, as the
    // import's messages count them. The order of the headings also fixes the column letters there:
    // 编号 is A, 数量 is G, 库房编号 is H.
    std::vector<QVariantList> all{{"编号", "类别", "类别2", "品名", "规格", "单位", "数量", "库房编号", "单位平均价格", "金额"}};
    all.insert(all.end(), rows.begin(), rows.end());
    const QString path = folder + "/材料库.xlsx";
    QString error;
    // The helper returns a path and cannot fail a single test, so an unwritable workbook ends the
    // whole run with the writer's message.
    if (!platform::xlsx::writeWorkbook(path, sheet, all, &error))
        qFatal("%s", qPrintable(error));
    return path;
}

// Gives "message/follow-up@field", leaving out the slash when there is no follow-up. The @ stays
// even without a field, so an expected text ending in "@" also asserts that the refusal names no
// field.
QString describe(const common::Refusal& refusal)
{
    QStringList messages{refusal.message};
    if (!refusal.followUp.isEmpty())
        messages << refusal.followUp;
    return messages.join(u'/') + u'@' + refusal.field;
}

// No refusal reads as "saved", the same word the overloads below use, so one outcome column can
// serve every kind of result.
QString describe(const std::optional<common::Refusal>& refusal)
{
    return refusal ? describe(*refusal) : QStringLiteral("saved");
}

QString describe(const common::SaveOutcome& outcome)
{
    return outcome.saved() ? QStringLiteral("saved") : describe(outcome.refusal);
}

// Looks at ok alone. An outcome with failed set would print its refusal like any other, so the
// import tests check failed themselves. Deletions return this type too, hence "saved" for a row
// that was deleted.
QString describe(const common::WriteOutcome& outcome)
{
    return outcome.ok ? QStringLiteral("saved") : describe(outcome.refusal);
}

} // namespace

// Makes the enum known to Qt's meta-type system, so that it can be a column type in the data
// tables and be read back with QFETCH. The macro belongs outside any namespace and ahead of the
// first use.
Q_DECLARE_METATYPE(CatalogueEditMode)

class CatalogueStoreTest : public QObject {
    Q_OBJECT
private Q_SLOTS:
    // QtTest runs a slot ending in _data first and then calls the slot of the same name once for
    // each row it added. Each call builds its own TestDb, so no row sees what another has stored.
    void stockItemSaves_data();
    void stockItemSaves();
    void nameSaves_data();
    void nameSaves();
    void storeSaves_data();
    void storeSaves();
    void newStoreJoinsTheUsersStores();
    void deletingAStoreTakesItsStockRows();
    void storesOfOthersAreRefused();
    void treeAndListsShowOnlyTheUsersStores();
    void goodWorkbookImportsEveryNewRow();
    void badCellImportsNothing_data();
    void badCellImportsNothing();
    void importRefusesTextsNoFieldHolds_data();
    void importRefusesTextsNoFieldHolds();
    void cancelWhileWritingStoresNothing();
    void workbookWithoutTheSheetIsRefused();
    void storedNameCopiesAreMerged();
};

// Each row gives the form's texts, the expected outcome, and one or two queries with the text
// their results must flatten to. Refused rows mostly check that the count of stock rows is still
// 4.
void CatalogueStoreTest::stockItemSaves_data()
{
    QTest::addColumn<CatalogueEditMode>("mode");
    // The texts go into StockItemFields by position, and amount stands before price: "3", "7.5",
    // "2.5" is a quantity of 3 at 2.5, making 7.5.
    QTest::addColumn<QStringList>("fields");   // number, spec, qty, amount, price, class, name, store, sub, unit
    QTest::addColumn<QString>("outcome");
    QTest::addColumn<QString>("check");
    QTest::addColumn<QString>("expected");

    // Number 5 is the first one free after the four rows of addCatalogue. The columns come in
    // another order than the form's fields, so "3|斤|1|2.5|7.5" is quantity, unit, store, price and
    // amount.
    const QString row5 = "SELECT 类别, 类别2, 品名, 规格, 数量, 单位, 库房编号, 单位平均价格, 金额 FROM 材料规格表 WHERE 编号 = 5";
    const QString names = "SELECT 编号, 类别, 类别2, 品名 FROM 材料品名表 ORDER BY 编号";
    const auto add = CatalogueEditMode::Add;
    const auto change = CatalogueEditMode::Change;
    // The blanks around 2寸 and 铁丝 must be gone from both tables. 铁丝 has no name row yet, so saving
    // the stock item also adds one, with number 2 and the item's class and sub-class.
    QTest::newRow("add with a new name adds the name row")
        << add << QStringList{"5", " 2寸 ", "3", "7.5", "2.5", "零星材料", " 铁丝 ", "一号库", "五金", "斤"} << "saved"
        << row5 + ";" + names << "零星材料|五金|铁丝|2寸|3|斤|1|2.5|7.5;1|大材||钢筋;2|零星材料|五金|铁丝";
    // Pasted with characters that show nothing at their ends: stored, and
    // found, as the texts the keeper sees.
    const QString bom(QChar(0xFEFF)), zeroWidth(QChar(0x200B));
    QTest::newRow("add pasted with U+FEFF and a zero-width space")
        << add
        << QStringList{"5", zeroWidth + "2寸", "3", "7.5", "2.5", "零星材料", bom + "铁丝" + zeroWidth, "一号库",
                       "五金" + bom, "斤"}
        << "saved" << row5 + ";" + names << "零星材料|五金|铁丝|2寸|3|斤|1|2.5|7.5;1|大材||钢筋;2|零星材料|五金|铁丝";
    QTest::newRow("a known name pasted with U+FEFF adds none")
        << add << QStringList{"5", "Φ16", "0", "0", "0", "大材", bom + "钢筋", "一号库", "", "吨"} << "saved" << names
        << "1|大材||钢筋";
    // Cleaned of the invisible characters, this is 钢筋 Φ12 in store 1, which row 1 already holds.
    // Compared as pasted, it would pass as a new material.
    QTest::newRow("the store's own material pasted with a zero-width space")
        << add << QStringList{"5", "Φ12" + zeroWidth, "1", "0", "0", "大材", zeroWidth + "钢筋", "一号库", "", "吨"}
        << CatalogueStore::kStockDuplicateOnAdd + "@" << "SELECT COUNT(*) FROM 材料规格表" << "4";
    QTest::newRow("add with a known name adds none")
        << add << QStringList{"5", "Φ16", "0", "0", "0", "大材", "钢筋", "一号库", "", "吨"} << "saved" << names
        << "1|大材||钢筋";
    // Name and spec need to be unique only within one store. Row 2 holds 钉子 2寸 in store 1, so
    // store 2 may take the same pair and the count becomes 2.
    QTest::newRow("same name and spec in another store")
        << add << QStringList{"5", "2寸", "1", "0", "0", "零星材料", "钉子", "二号库", "五金", "斤"} << "saved"
        << "SELECT COUNT(*) FROM 材料规格表 WHERE 品名 = '钉子'" << "2";
    // The class and unit play no part in the comparison: 钢筋 Φ12 collides with row 1 although it is
    // entered as 租赁材料.
    QTest::newRow("same name and spec in the store, other class")
        << add << QStringList{"5", "Φ12", "1", "0", "0", "租赁材料", "钢筋", "一号库", "", "根"}
        << CatalogueStore::kStockDuplicateOnAdd + "@" << "SELECT COUNT(*) FROM 材料规格表" << "4";
    // Number 4 belongs to a row in another keeper's store. Numbers are unique over all stores,
    // including those the user cannot see.
    QTest::newRow("number taken") << add << QStringList{"4", "Φ20", "1", "0", "0", "大材", "钢筋", "一号库", "", "吨"}
                                  << CatalogueStore::kNumberTaken + "@TxtSL0" << "SELECT COUNT(*) FROM 材料规格表"
                                  << "4";
    // The form gives the store by name. A name that no store has is told apart from the next case,
    // where the store exists but is not the user's, and it carries a follow-up message as well.
    QTest::newRow("store not registered")
        << add << QStringList{"5", "Φ20", "1", "0", "0", "大材", "钢筋", "三号库", "", "吨"}
        << CatalogueStore::kNoSuchRecord + "/" + CatalogueStore::kStoreNotRegistered + "@CmbSL2"
        << "SELECT COUNT(*) FROM 材料规格表" << "4";
    QTest::newRow("another keeper's store")
        << add << QStringList{"5", "Φ20", "1", "0", "0", "大材", "钢筋", "外库", "", "吨"}
        << CatalogueStore::kStoreOutOfScope + "@CmbSL2" << "SELECT COUNT(*) FROM 材料规格表" << "4";
    QTest::newRow("quantity of letters") << add
                                         << QStringList{"5", "Φ20", "abc", "0", "0", "大材", "钢筋", "一号库", "", "吨"}
                                         << "初始数量必须是数字！@TxtSL2" << "SELECT COUNT(*) FROM 材料规格表" << "4";
    // Zero is allowed, as the Φ16 rows above show; only values below it are refused.
    QTest::newRow("negative opening quantity")
        << add << QStringList{"5", "Φ20", "-3", "0", "0", "大材", "钢筋", "一号库", "", "吨"}
        << "初始数量不能为负数！@TxtSL2" << "SELECT COUNT(*) FROM 材料规格表" << "4";
    // The amount is checked in its own right: quantity 3 and price 2.5 are valid here, and the
    // focus goes to the amount's field.
    QTest::newRow("negative opening amount")
        << add << QStringList{"5", "Φ20", "3", "-7.5", "2.5", "大材", "钢筋", "一号库", "", "吨"}
        << "金额不能为负数！@TxtSL3" << "SELECT COUNT(*) FROM 材料规格表" << "4";
    QTest::newRow("change to a negative quantity")
        << change << QStringList{"1", "Φ12", "-8", "0", "3", "大材", "钢筋", "一号库", "", "吨"}
        << "初始数量不能为负数！@TxtSL2" << "SELECT 数量 FROM 材料规格表 WHERE 编号 = 1" << "10";
    // Name and store are both empty. Only the name is reported, because one refusal carries one
    // field.
    QTest::newRow("first empty field gets the focus")
        << add << QStringList{"5", "Φ20", "1", "0", "0", "大材", "", "", "", "吨"} << common::emptyFieldMessage("品名") + "@CmbSL1"
        << "SELECT COUNT(*) FROM 材料规格表" << "4";
    QTest::newRow("unit missing") << add << QStringList{"5", "Φ20", "1", "0", "0", "大材", "钢筋", "一号库", "", " "}
                                  << CatalogueStore::kUnitMissing + "@CmbSL4" << "SELECT COUNT(*) FROM 材料规格表"
                                  << "4";
    // Row 1 already has this name, spec and store, so the search for duplicates must leave out the
    // row being changed. Otherwise no quantity or price could be corrected without renaming the
    // item.
    QTest::newRow("change keeping name, spec and store")
        << change << QStringList{"1", "Φ12", "8", "24", "3", "大材", "钢筋", "一号库", "", "吨"} << "saved"
        << "SELECT 数量, 单位平均价格, 金额 FROM 材料规格表 WHERE 编号 = 1" << "8|3|24";
    // Row 2 would become 钢筋 Φ12 in store 1, the same as row 1. The message differs from the one
    // for an add, and the row keeps its old name.
    QTest::newRow("change onto another row's name and spec")
        << change << QStringList{"2", "Φ12", "8", "0", "0", "零星材料", "钢筋", "一号库", "五金", "斤"}
        << CatalogueStore::kStockDuplicateOnChange + "@" << "SELECT 品名 FROM 材料规格表 WHERE 编号 = 2" << "钉子";
    QTest::newRow("change moves the row to the user's other store")
        << change << QStringList{"2", "2寸", "10", "20", "2", "零星材料", "钉子", "二号库", "五金", "斤"} << "saved"
        << "SELECT 库房编号 FROM 材料规格表 WHERE 编号 = 2" << "2";
    // The form names 一号库, which the user does manage, but row 4 is stored in store 3. The stored
    // row's store has to be checked as well as the one entered, or a change could pull another
    // keeper's stock into one's own store.
    QTest::newRow("change of another keeper's row")
        << change << QStringList{"4", "P42.5", "1", "0", "0", "大材", "水泥", "一号库", "", "吨"}
        << CatalogueStore::kStoreOutOfScope + "@" << "SELECT 库房编号, 数量 FROM 材料规格表 WHERE 编号 = 4" << "3|10";
    // A change never turns into an insert: with no row 9 the save is refused and the count stays
    // at 4.
    QTest::newRow("change of a row gone meanwhile")
        << change << QStringList{"9", "Φ30", "1", "0", "0", "大材", "钢筋", "一号库", "", "吨"}
        << CatalogueStore::kRowGone + "@" << "SELECT COUNT(*) FROM 材料规格表" << "4";
}

void CatalogueStoreTest::stockItemSaves()
{
    QFETCH(CatalogueEditMode, mode);
    QFETCH(QStringList, fields);
    QFETCH(QString, outcome);
    QFETCH(QString, check);
    QFETCH(QString, expected);
    TestDb t;
    addCatalogue(t.db());
    common::Session session = keeper();
    const masterdata::StockItemFields f{fields[0], fields[1], fields[2], fields[3], fields[4],
                                        fields[5], fields[6], fields[7], fields[8], fields[9]};
    QCOMPARE(describe(CatalogueStore(t.db(), session).saveStockItem(f, mode)), outcome);
    QStringList got;
    // The check column is split at each semicolon, so a query must not contain one. The results
    // are joined with the same sign that snapshot puts between rows, so the expected text runs on
    // from the stock row to the name rows.
    for (const QString& sql : check.split(';'))
        got << snapshot(t.db(), sql);
    QCOMPARE(got.join(';'), expected);
}

void CatalogueStoreTest::nameSaves_data()
{
    QTest::addColumn<CatalogueEditMode>("mode");
    QTest::addColumn<QStringList>("fields");   // number, name, class, sub-class
    QTest::addColumn<QString>("outcome");
    QTest::addColumn<QString>("names");

    // 水泥 is known as stock in store 3 but has no name row, so it is new here. It is stored without
    // its blanks.
    QTest::newRow("add") << CatalogueEditMode::Add << QStringList{"2", " 水泥 ", "大材", ""} << "saved"
                         << "1|大材||钢筋;2|大材||水泥";
    // A name is refused whatever class it is entered under. This is stricter than the table
    // itself, which can hold one name under two classes, as storedNameCopiesAreMerged shows.
    QTest::newRow("name known in another class")
        << CatalogueEditMode::Add << QStringList{"2", "钢筋", "租赁材料", ""} << CatalogueStore::kNameDuplicate + "@TxtPm1"
        << "1|大材||钢筋";
    // The row's own name does not count as a duplicate, so class and sub-class can change alone.
    // Stores behave differently: see "rename to its own name" in storeSaves_data.
    QTest::newRow("class changed, name kept")
        << CatalogueEditMode::Change << QStringList{"1", "钢筋", "租赁材料", "周转"} << "saved" << "1|租赁材料|周转|钢筋";
    // A single blank counts as missing, since the texts are trimmed before they are checked.
    QTest::newRow("class missing") << CatalogueEditMode::Add << QStringList{"2", "水泥", " ", ""}
                                   << CatalogueStore::kCategoryMissing + "@CmbPM0" << "1|大材||钢筋";
    QTest::newRow("name missing") << CatalogueEditMode::Add << QStringList{"2", "", "大材", ""}
                                  << CatalogueStore::kNameMissing + "@TxtPm1" << "1|大材||钢筋";
    QTest::newRow("number taken") << CatalogueEditMode::Add << QStringList{"1", "水泥", "大材", ""}
                                  << CatalogueStore::kNumberTaken + "@TxtPm0" << "1|大材||钢筋";
}

void CatalogueStoreTest::nameSaves()
{
    QFETCH(CatalogueEditMode, mode);
    QFETCH(QStringList, fields);
    QFETCH(QString, outcome);
    QFETCH(QString, names);
    TestDb t;
    addCatalogue(t.db());
    common::Session session = keeper();
    CatalogueStore store(t.db(), session);
    QCOMPARE(describe(store.saveName({fields[0], fields[1], fields[2], fields[3]}, mode)), outcome);
    QCOMPARE(snapshot(t.db(), "SELECT 编号, 类别, 类别2, 品名 FROM 材料品名表 ORDER BY 编号"), names);
    // Stock rows never follow their name row.
    QCOMPARE(snapshot(t.db(), "SELECT COUNT(*) FROM 材料规格表 WHERE 品名 = '钢筋' AND 类别 = '大材'"), QString("2"));
}

void CatalogueStoreTest::storeSaves_data()
{
    QTest::addColumn<CatalogueEditMode>("mode");
    QTest::addColumn<QString>("number");
    QTest::addColumn<QString>("name");
    QTest::addColumn<QString>("outcome");
    QTest::addColumn<QString>("stores");

    // The table as addCatalogue leaves it, which every refused row expects to find again.
    const QString before = "1|一号库;2|二号库;3|外库";
    QTest::newRow("add") << CatalogueEditMode::Add << "4" << " 四号库 " << "saved" << before + ";4|四号库";
    QTest::newRow("rename keeps the stock rows") << CatalogueEditMode::Change << "1" << "东库" << "saved"
                                                 << "1|东库;2|二号库;3|外库";
    // Here the store's own row does count: saving a store under the name it already has is refused
    // as a duplicate.
    QTest::newRow("rename to its own name") << CatalogueEditMode::Change << "1" << "一号库"
                                            << CatalogueStore::kStoreDuplicate + "@TxtKF1" << before;
    // 外库 is store 3, outside the user's list. Store names are unique over all stores, so the
    // search for duplicates must not be narrowed to the user's own.
    QTest::newRow("add under a name in use elsewhere") << CatalogueEditMode::Add << "4" << "外库"
                                                       << CatalogueStore::kStoreDuplicate + "@TxtKF1" << before;
    QTest::newRow("name missing") << CatalogueEditMode::Add << "4" << "  " << CatalogueStore::kStoreNameMissing + "@TxtKF1"
                                  << before;
    QTest::newRow("number not a number") << CatalogueEditMode::Add << "四" << "四号库" << CatalogueStore::kNumberInvalid + "@TxtKF0"
                                         << before;
    QTest::newRow("rename another keeper's store") << CatalogueEditMode::Change << "3" << "西库"
                                                   << CatalogueStore::kStoreOutOfScope + "@" << before;
}

void CatalogueStoreTest::storeSaves()
{
    QFETCH(CatalogueEditMode, mode);
    QFETCH(QString, number);
    QFETCH(QString, name);
    QFETCH(QString, outcome);
    QFETCH(QString, stores);
    TestDb t;
    addCatalogue(t.db());
    common::Session session = keeper();
    // The last argument says whether an added store joins the user's stores. It is false
    // throughout this test, so the session's list must still be 1 and 2 at the end, even after a
    // successful add.
    QCOMPARE(describe(CatalogueStore(t.db(), session).saveStore({number, name}, mode, false)), outcome);
    QCOMPARE(snapshot(t.db(), "SELECT 编号, 名称 FROM 库房信息表 ORDER BY 编号"), stores);
    // Stock rows refer to their store by number, so a rename leaves both rows of store 1 attached
    // to it.
    QCOMPARE(snapshot(t.db(), "SELECT COUNT(*) FROM 材料规格表 WHERE 库房编号 = 1"), QString("2"));
    QCOMPARE(session.stores, QList<int>({1, 2}));
}

void CatalogueStoreTest::newStoreJoinsTheUsersStores()
{
    TestDb t;
    addCatalogue(t.db());
    // KfList is left out, so this user starts without any store, matching the empty list in the
    // session.
    t->exec("INSERT INTO 用户表(PersonID, PersonName) VALUES ('000002', '王五')");
    common::Session newcomer;
    newcomer.personId = "000002";
    newcomer.functionList = "01";
    // The store works on this very session object: saving changes newcomer.stores, which is read
    // directly further down. The session must therefore outlive the store.
    CatalogueStore store(t.db(), newcomer);
    QVERIFY(store.stores().empty());

    // Stores 4 and 6 are added with the joining flag and 5 without it. The expected lists are thus
    // 4 and 6, which also shows that a later store is appended and does not replace the earlier
    // one.
    QVERIFY(store.saveStore({"4", "四号库"}, CatalogueEditMode::Add, true).saved());
    QVERIFY(store.saveStore({"5", "五号库"}, CatalogueEditMode::Add, false).saved());
    QVERIFY(store.saveStore({"6", "六号库"}, CatalogueEditMode::Add, true).saved());
    // The user's row and the running session have to change together. With only the row changed,
    // the new store would stay out of storeNames until the session was built anew.
    QCOMPARE(snapshot(t.db(), "SELECT KfList FROM 用户表 WHERE PersonID = '000002'"), QString("4,6,"));
    QCOMPARE(newcomer.stores, QList<int>({4, 6}));
    QCOMPARE(store.storeNames(), QStringList({"四号库", "六号库"}));
    QCOMPARE(snapshot(t.db(), "SELECT KfList FROM 用户表 WHERE PersonID = '000001'"), QString("1,2,"));
}

void CatalogueStoreTest::deletingAStoreTakesItsStockRows()
{
    TestDb t;
    addCatalogue(t.db());
    common::Session session = keeper();
    admin::setOperationPassword(t.db(), admin::guarded::kDeleteStore, "删库 1");
    // The store asks the password itself: no caller gets past it.
    const QString before = snapshot(t.db(), "SELECT 编号 FROM 材料规格表 ORDER BY 编号");
    // Tries no password, the beginning of the right one, and one that differs in its last
    // character, so a comparison by prefix would be noticed.
    for (const QString wrong : {"", "删库", "删库 2"})
        QCOMPARE(describe(CatalogueStore(t.db(), session).deleteStore("1", wrong)), admin::kWrongOperationPassword + "@");
    QCOMPARE(snapshot(t.db(), "SELECT 编号 FROM 库房信息表 ORDER BY 编号"), QString("1;2;3"));
    QCOMPARE(snapshot(t.db(), "SELECT 编号 FROM 材料规格表 ORDER BY 编号"), before);

    // Blanks around the password are ignored, while the one inside it counts, as the shortened
    // attempt above was refused.
    QVERIFY(CatalogueStore(t.db(), session).deleteStore("1", " 删库 1 ").ok);
    QCOMPARE(snapshot(t.db(), "SELECT 编号 FROM 库房信息表 ORDER BY 编号"), QString("2;3"));
    // Stock rows 1 and 2 lay in store 1 and go with it; rows 3 and 4 belong to the other stores.
    QCOMPARE(snapshot(t.db(), "SELECT 编号 FROM 材料规格表 ORDER BY 编号"), QString("3;4"));
    // The name rows stay for the other stores and documents.
    QCOMPARE(snapshot(t.db(), "SELECT COUNT(*) FROM 材料品名表"), QString("1"));
}

void CatalogueStoreTest::storesOfOthersAreRefused()
{
    TestDb t;
    addCatalogue(t.db());
    common::Session session = keeper();
    CatalogueStore store(t.db(), session);
    admin::setOperationPassword(t.db(), admin::guarded::kDeleteStore, "删库 1");
    // The check that comes ahead of a deletion takes no password and refuses a foreign store by
    // itself.
    QCOMPARE(describe(store.checkStoreDeletion("3")), CatalogueStore::kStoreOutOfScope + "@");
    // The password is the right one here, so the refusal comes from the store's owner alone:
    // knowing the password does not widen the user's stores.
    QCOMPARE(describe(store.deleteStore("3", "删库 1")), CatalogueStore::kStoreOutOfScope + "@");
    // A stock row is judged by the store it lies in. Row 4 is in store 3, so it stays.
    QCOMPARE(describe(store.deleteStockItem("4", "")), CatalogueStore::kStoreOutOfScope + "@");
    QCOMPARE(snapshot(t.db(), "SELECT COUNT(*) FROM 材料规格表 WHERE 库房编号 = 3"), QString("1"));
    QCOMPARE(describe(store.deleteStockItem("2", "一号库")), QString("saved"));
    QCOMPARE(snapshot(t.db(), "SELECT 编号 FROM 材料规格表 ORDER BY 编号"), QString("1;3;4"));
}

void CatalogueStoreTest::treeAndListsShowOnlyTheUsersStores()
{
    TestDb t;
    addCatalogue(t.db());
    // A store without stock rows must still appear in the tree, with no classes below it. It is
    // added to the session as well, since the tree follows the session's list.
    t->exec("INSERT INTO 库房信息表(编号, 名称) VALUES (5, '空库')");
    common::Session session = keeper();
    session.stores << 5;
    CatalogueStore store(t.db(), session);

    QStringList tree;
    // Flattens each store to "name:class(sub-classes)". 大材 has only an empty sub-class, so nothing
    // stands between its brackets, and 外库 is missing because the session does not list store 3.
    for (const masterdata::TreeStore& s : store.storeTree()) {
        QStringList classes;
        for (const masterdata::TreeClass& c : s.classes)
            classes << c.category + "(" + c.subclasses.join(',') + ")";
        tree << s.name + ":" + classes.join(',');
    }
    QCOMPARE(tree, QStringList({"一号库:大材(),零星材料(五金)", "二号库:大材()", "空库:"}));

    // Lists the stock numbers found for a selection of store, class and sub-class. An absent class
    // or sub-class does not narrow the result: 一号库 alone gives rows 1 and 2, and adding 零星材料
    // leaves row 2.
    const auto numbers = [&](const masterdata::StockSelection& selection) {
        QStringList list;
        for (const masterdata::StockItemRow& row : store.stockItems(selection))
            list << row.number + ":" + row.storeName;
        return list.join(',');
    };
    QCOMPARE(numbers({"一号库", std::nullopt, std::nullopt}), QString("1:一号库,2:一号库"));
    QCOMPARE(numbers({"一号库", QString("零星材料"), std::nullopt}), QString("2:一号库"));
    QCOMPARE(numbers({"一号库", QString("零星材料"), QString("五金")}), QString("2:一号库"));
    // A foreign store gives an empty list and no refusal, although row 4 lies in it.
    QCOMPARE(numbers({"外库", std::nullopt, std::nullopt}), QString());
}

void CatalogueStoreTest::goodWorkbookImportsEveryNewRow()
{
    TestDb t;
    addCatalogue(t.db());
    common::Session session = keeper();
    QTemporaryDir folder;
    // Cells come in mixed types on purpose. The number 8 is stored as the spec "8", the text "100"
    // as a quantity of 100, the blanks around 零星材料 are dropped, and the missing price and amount
    // of row 12 become 0.
    const QString path = workbook(folder.path(), {
        {10, "大材", QVariant(), "角钢", "L50", "吨", 2, 1, 3000, 6000},
        {11, "零星材料", "五金", "钉子", "2寸", "斤", 1, 1, 1, 1},   // already in store 1: skipped
        {},                                                          // an empty line is no row
        {12, " 零星材料 ", "五金", "螺丝", 8, "个", "100", 2, QVariant(), QVariant()},
    });
    const auto result = CatalogueStore(t.db(), session).importStockItems(path);
    QVERIFY(result.written.ok);
    // Rows 10 and 12 go in and row 11 is skipped. The empty line appears in neither count.
    QCOMPARE(result.imported, 2);
    QCOMPARE(result.skipped, 1);
    QCOMPARE(snapshot(t.db(), "SELECT 编号, 类别, 类别2, 品名, 规格, 单位, 数量, 库房编号, 单位平均价格, 金额 FROM 材料规格表 "
                              "WHERE 编号 >= 10 ORDER BY 编号"),
             QString("10|大材||角钢|L50|吨|2|1|3000|6000;12|零星材料|五金|螺丝|8|个|100|2|0|0"));
    // Imported items bring their name rows along, as a saved item does. The skipped 钉子 adds none,
    // even though it has no name row in the catalogue.
    QCOMPARE(snapshot(t.db(), "SELECT 类别, 类别2, 品名 FROM 材料品名表 WHERE 编号 > 1 ORDER BY 编号"),
             QString("大材||角钢;零星材料|五金|螺丝"));
}

void CatalogueStoreTest::badCellImportsNothing_data()
{
    QTest::addColumn<QVariantList>("badRow");
    QTest::addColumn<QString>("message");

    // The bad row follows the heading and a good row, so it is sheet row 3. The column letter has
    // to be that of the faulty cell: 数量 is the seventh column, G.
    QTest::newRow("text quantity") << QVariantList{21, "大材", "", "圆钢", "Φ8", "吨", "两吨", 1, 0, 0}
                                   << "第3行第G列（数量）不是数字";
    QTest::newRow("negative quantity") << QVariantList{21, "大材", "", "圆钢", "Φ8", "吨", -2, 1, 0, 0}
                                       << "第3行第G列（数量）不能为负数";
    // Number 4 is taken by a row in store 3, so the whole table is searched here too, as for a
    // single add.
    QTest::newRow("number taken") << QVariantList{4, "大材", "", "圆钢", "Φ8", "吨", 1, 1, 0, 0}
                                  << "第3行第A列（编号）已经被使用";
    QTest::newRow("another keeper's store") << QVariantList{21, "大材", "", "圆钢", "Φ8", "吨", 1, 3, 0, 0}
                                            << "第3行第H列（库房编号）不是您管理的库房的编号";
    // 21.5 must not be cut down to 21, which would be a free number and pass unnoticed.
    QTest::newRow("fractional number") << QVariantList{21.5, "大材", "", "圆钢", "Φ8", "吨", 1, 1, 0, 0}
                                       << "第3行第A列（编号）不是大于0的整数";
    QTest::newRow("name missing") << QVariantList{21, "大材", "", "", "Φ8", "吨", 1, 1, 0, 0} << "第3行第D列（品名）为空";
    // The limit for a unit is 30 characters, so 31 is the shortest text that is refused.
    QTest::newRow("unit too long") << QVariantList{21, "大材", "", "圆钢", "Φ8", QString(31, 'x'), 1, 1, 0, 0}
                                   << "第3行第F列（单位）超过30个字符";
}

void CatalogueStoreTest::badCellImportsNothing()
{
    QFETCH(QVariantList, badRow);
    QFETCH(QString, message);
    TestDb t;
    addCatalogue(t.db());
    common::Session session = keeper();
    QTemporaryDir folder;
    // The good row stands first on purpose. An import that wrote rows as it checked them would
    // already have stored 20 when it met the bad one.
    const QString path = workbook(folder.path(), {{20, "大材", "", "角钢", "L50", "吨", 2, 1, 3000, 6000}, badRow});
    const auto result = CatalogueStore(t.db(), session).importStockItems(path);
    // Neither ok nor failed: the outcome is a refusal the user can act on, and not an error while
    // writing.
    QVERIFY(!result.written.ok && !result.written.failed);
    QCOMPARE(describe(result.written), message + "，本文件的数据均未导入！@");
    QCOMPARE(snapshot(t.db(), "SELECT COUNT(*) FROM 材料规格表"), QString("4"));
    // The name row for 角钢 must not stay behind either; both tables are covered by the same
    // all-or-nothing rule.
    QCOMPARE(snapshot(t.db(), "SELECT COUNT(*) FROM 材料品名表"), QString("1"));
}

// One shared text, every cell of 127,581 rows pointing at it: refused
// within the reader's time, before the import's transaction trims a cell.
void CatalogueStoreTest::importRefusesTextsNoFieldHolds_data()
{
    QTest::addColumn<int>("length");
    QTest::addColumn<int>("rows");
    // Holds a part of the refusal, not its whole text. The second row expects kImportTextTooLong
    // filled in with row 2, column A and 80 characters: the first data row under the heading, and
    // its first cell.
    QTest::addColumn<QString>("message");
    // Past what Excel lets a cell hold: the reader refuses the file.
    QTest::newRow("30 MiB of blanks") << (30 << 20) << 127581 << "过大";
    // Within Excel's limit, past the longest field (品名 and 规格, 80); fewer rows, the
    // reader's own time for a million cells being no point here.
    QTest::newRow("32,000 blanks") << 32000 << 1000 << common::kImportTextTooLong.arg(2).arg("A").arg(80);
}

void CatalogueStoreTest::importRefusesTextsNoFieldHolds()
{
    QFETCH(int, length);
    QFETCH(int, rows);
    QFETCH(QString, message);
    TestDb t;
    addCatalogue(t.db());
    common::Session session = keeper();
    QTemporaryDir folder;
    const QString path = folder.filePath("材料库.xlsx");
    // Fills ten columns of every row with references to one text of the given length, so the first
    // case has 1,275,810 cells on a text of 31,457,280 bytes.
    QVERIFY(writeSharedTextWorkbook(path, CatalogueStore::kImportSheet, QByteArray(length, ' '), rows, 10));
    // Shows that the size of the file says little about its contents: the 30 MiB text packs into
    // less than 409,600 bytes. A limit on the file's size alone would let it through.
    QVERIFY(QFileInfo(path).size() < 400 * 1024);
    QElapsedTimer clock;
    // The clock starts after the workbook is written, so the 15 seconds cover the import alone.
    clock.start();
    const auto result = CatalogueStore(t.db(), session).importStockItems(path);
    QVERIFY2(clock.elapsed() < 15000, qPrintable(QString("%1 ms").arg(clock.elapsed())));
    QVERIFY(!result.written.ok && !result.written.failed);
    const QString refusal = result.written.refusal.message;
    QVERIFY2(refusal.startsWith("导入失败：") && refusal.contains(message), qPrintable(refusal));
    QCOMPARE(snapshot(t.db(), "SELECT COUNT(*) FROM 材料规格表"), QString("4"));
}

// 取消 taken while the rows go in: the import stops there and none of them
// is stored.
void CatalogueStoreTest::cancelWhileWritingStoresNothing()
{
    TestDb t;
    addCatalogue(t.db());
    common::Session session = keeper();
    QTemporaryDir folder;
    std::vector<QVariantList> rows;
    // Numbers 100 to 699 are free and every name is different, so no row is refused or skipped and
    // the import surely reaches its writing.
    for (int i = 0; i < 600; ++i)
        rows.push_back({100 + i, "大材", "", QStringLiteral("角钢%1").arg(i), "L50", "吨", 2, 1, 3000, 6000});
    const QString path = workbook(folder.path(), rows);
    // Counts over the import's own database object, so rows inserted in a transaction that is
    // still open are seen too. That is how the callback below can tell that writing has begun.
    const auto stored = [&] { return t->scalar("SELECT COUNT(*) FROM 材料规格表").toInt(); };
    bool writing = false;
    // The callback returns true to go on and false to cancel. While the count is still 4 it lets
    // the import run; once it finds more rows it answers false, and writing stays true for any
    // later call. The cancel reaches the caller as the exception common::Cancelled, not as an
    // outcome.
    QVERIFY_THROWS_EXCEPTION(common::Cancelled, CatalogueStore(t.db(), session).importStockItems(path, [&](int, int) {
        writing = writing || stored() > 4;
        return !writing;
    }));
    // Proves that rows had gone in before the cancel. Without this, a cancel taken ahead of the
    // first insert would pass the checks below with nothing to undo.
    QVERIFY(writing);
    // The exception must not leave the transaction open: the count below would then be read inside
    // it, and later work on this database would join it.
    QVERIFY(!t->inTransaction());
    QCOMPARE(stored(), 4);
    QCOMPARE(snapshot(t.db(), "SELECT COUNT(*) FROM 材料品名表"), QString("1"));
}

void CatalogueStoreTest::workbookWithoutTheSheetIsRefused()
{
    TestDb t;
    addCatalogue(t.db());
    common::Session session = keeper();
    QTemporaryDir folder;
    // The row itself is valid and only the sheet's name is wrong, so nothing but the name can
    // cause the refusal.
    const QString path = workbook(folder.path(), {{20, "大材", "", "角钢", "L50", "吨", 2, 1, 3000, 6000}}, "Sheet1");
    const auto result = CatalogueStore(t.db(), session).importStockItems(path);
    QVERIFY(!result.written.ok && !result.written.failed);
    const QString message = result.written.refusal.message;
    // The message has to name the sheet that is looked for, so the user knows what to call it.
    QVERIFY2(message.startsWith("导入失败：") && message.contains(CatalogueStore::kImportSheet), qPrintable(message));
    QCOMPARE(snapshot(t.db(), "SELECT COUNT(*) FROM 材料规格表"), QString("4"));
}

// Names stored twice, once under a NULL and once under an empty sub-class
// (blank or not), become one row each when the schema is brought up to
// date, with NULL as their sub-class. Names that differ by sub-class or
// class stay apart, and so do the seeding's own two rows of one name.
void CatalogueStoreTest::storedNameCopiesAreMerged()
{
    TestDb t;
    // Clears the rows the table already holds, so that the numbers below are free and the result
    // shows nothing else. addCatalogue is not used here for the same reason.
    t->exec("DELETE FROM 材料品名表");
    // The groups show which copy is kept. A row with NULL wins over one with an empty text,
    // whatever its number: 132 stays and 26 goes. With no NULL among them the lowest number stays:
    // 27, not 133. Rows 51 and 85 are both NULL already and are left as two. Of the twelve rows,
    // 130, 131, 26 and 133 disappear.
    t->exec("INSERT INTO 材料品名表(编号, 类别, 品名, 类别2) VALUES "
            "(3, '大材', '水泥', NULL), (130, '大材', '水泥', ''), (131, '大材', '水泥', ' '), "
            "(26, '零星材料', '元钉', ''), (132, '零星材料', '元钉', NULL), "
            "(27, '零星材料', '铁丝', ''), (133, '零星材料', '铁丝', ''), "
            "(51, '零星材料', '手套', NULL), (85, '零星材料', '手套', NULL), "
            "(1, '大材', '钢材', '圆钢'), (134, '大材', '钢材', '罗纹'), (135, '零星材料', '钢材', NULL)");
    // Makes the database forget that this migration has run, so the next call applies it again,
    // now to the rows above. The size of 1 confirms that no other migration was pending.
    t->exec("DELETE FROM SchemaMigrations WHERE 文件 LIKE '0037%'");
    QCOMPARE(platform::migrateSchema(t.db()).size(), 1);
    QStringList rows;
    // NULL and an empty text would look alike once turned into strings, so NULL is given a visible
    // mark. Row 27 depends on it: its sub-class was an empty text and must have become NULL.
    const platform::Rows stored = t->query("SELECT 编号, 类别, 品名, COALESCE(类别2, '<null>') FROM 材料品名表 ORDER BY 编号");
    // The three texts go into a single arg call, which replaces their places in one pass, so a
    // percent sign within a name could not be taken for a place marker.
    for (int r = 0; r < stored.size(); ++r)
        rows << QStringLiteral("%1 %2 %3 %4").arg(stored.at(r, 0).toInt()).arg(stored.at(r, 1).toString(),
                                                                             stored.at(r, 2).toString(),
                                                                             stored.at(r, 3).toString());
    // The extra parentheses keep the commas of the braced list from being read as further
    // arguments of the macro.
    QCOMPARE(rows, (QStringList{"1 大材 钢材 圆钢", "3 大材 水泥 <null>", "27 零星材料 铁丝 <null>",
                                "51 零星材料 手套 <null>", "85 零星材料 手套 <null>", "132 零星材料 元钉 <null>",
                                "134 大材 钢材 罗纹", "135 零星材料 钢材 <null>"}));
}

QUARROW_TEST(CatalogueStoreTest)
#include "catalogue_store_test.moc"
