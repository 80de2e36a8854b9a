/*
 * Checks the queries behind the contract overview directly on the store, without a window. Each
 * test builds its own database, fills it with the shared scenario and opens a store for the
 * overview user, so no test depends on another's rows. The checks read cells by position, which
 * means the column order of the store's results is part of what they pin down. Two tests are data
 * driven: their _data slot supplies the rows that the slot of the same name runs through.
 */
#include "contract_overview_fixtures.h"
#include "common/messages.h"
#include "contracts/contract_overview_store.h"
#include "test_db.h"
#include "test_registry.h"

#include <QTest>

namespace of = contract_overview_fixtures;
using contracts::ContractOverviewFilter;
using contracts::ContractOverviewStore;
using contracts::ContractTab;

namespace {

// Cell 0 holds the contract number. The order is kept, so comparing with a list also checks how
// the store sorts.
QStringList overviewNumbers(const std::vector<contracts::ContractOverviewRow>& rows)
{
    QStringList list;
    for (const auto& row : rows)
        list << row.value(0);
    return list;
}

} // namespace

class ContractOverviewStoreTest : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void filters_data();
    void filters();
    void defaultListShowsEffectiveContractsOfTheUsersProjects();
    void partiesAndLinesAreNullSafe();
    void settlementOfASettledContract();
    void tabsListEffectiveDocuments_data();
    void tabsListEffectiveDocuments();
    void contractOutsideTheProjectsReadsAsNone();
    void linesWorkTable();
};

// An empty string leaves its criterion out. The criteria that are given are combined, and the
// user's sites narrow the result in every case.
void ContractOverviewStoreTest::filters_data()
{
    QTest::addColumn<QString>("type");
    QTest::addColumn<QString>("project");
    QTest::addColumn<QString>("site");
    QTest::addColumn<QString>("party");
    QTest::addColumn<QStringList>("found");
    const QString sub = QStringLiteral("分包合同");
    // kMain is still waiting but is found here: a filter does not look at the state, whereas the
    // default list shows effective contracts only.
    QTest::newRow("nothing: every state in scope") << "" << "" << "" << "" << QStringList{of::kFirst, of::kMain, of::kSecond};
    QTest::newRow("type") << sub << "" << "" << "" << QStringList{of::kFirst, of::kSecond};
    QTest::newRow("main contracts") << QString("总包合同") << "" << "" << "" << QStringList{of::kMain};
    QTest::newRow("project") << "" << of::kProject << "" << "" << QStringList{of::kFirst, of::kMain, of::kSecond};
    QTest::newRow("project outside scope") << "" << QString("城东项目") << "" << "" << QStringList{};
    QTest::newRow("site") << "" << "" << of::kSecondSite << "" << QStringList{of::kMain};
    QTest::newRow("site outside scope") << "" << "" << of::kThirdSite << "" << QStringList{};
    QTest::newRow("two parties of one name") << "" << "" << "" << contract_fixtures::kBuilder << QStringList{of::kFirst, of::kMain};
    // The leading space must be trimmed before the name is compared. The name alone gives kFirst
    // and kMain; the type then drops kMain.
    QTest::newRow("party and type") << sub << "" << "" << " " + contract_fixtures::kBuilder << QStringList{of::kFirst};
    QTest::newRow("a name that is nobody") << "" << "" << "" << QString("无名") << QStringList{};
    // Spliced into the SQL text, this would turn the condition true for every contract; bound as a
    // value, it is just a site name that matches nothing.
    QTest::newRow("a typed quote stays a value") << "" << "" << "' OR 1=1 --" << "" << QStringList{};
}

void ContractOverviewStoreTest::filters()
{
    QFETCH(QString, type);
    QFETCH(QString, project);
    QFETCH(QString, site);
    QFETCH(QString, party);
    QFETCH(QStringList, found);
    TestDb t;
    of::addOverviewData(t.db());
    const common::Session session = of::overviewUser();
    ContractOverviewStore store(t.db(), session);
    // The braces fill the filter by position, so type, project, site and party must keep this
    // order.
    QCOMPARE(overviewNumbers(store.filteredList({type, project, site, party})), found);
}

void ContractOverviewStoreTest::defaultListShowsEffectiveContractsOfTheUsersProjects()
{
    TestDb t;
    of::addOverviewData(t.db());
    const common::Session session = of::overviewUser();
    ContractOverviewStore store(t.db(), session);
    const auto rows = store.defaultList();
    QCOMPARE(overviewNumbers(rows), QStringList({of::kFirst, of::kSecond}));
    // Cells 1 to 4 are the kind, the site, party A and party B, the parties by number and not by
    // name.
    QCOMPARE(rows.at(0).mid(1, 4), QStringList({"分包合同", contract_fixtures::kSite, "FBS001", "FBS002"}));
    QCOMPARE(rows.at(0).value(7), QString("2024-03-01"));
    QCOMPARE(rows.at(0).value(8), QString());   // no end date
    // The stored 结算标志 is shown as text: -1 reads as True for the unsettled contract, 0 as False
    // for the settled one.
    QCOMPARE(rows.at(0).value(17), QString("True"));
    QCOMPARE(rows.at(1).value(17), QString("False"));
    common::Session without = session;
    // The rights are a string with one character per function, numbered from 1, hence the - 1.
    // Without this right the list comes back empty, and missingRight carries the message that
    // explains it.
    without.functionList[ContractOverviewStore::kFunction - 1] = u'0';
    QVERIFY(ContractOverviewStore(t.db(), without).defaultList().empty());
    QCOMPARE(ContractOverviewStore(t.db(), without).missingRight()->message, common::kNotPermitted);
}

void ContractOverviewStoreTest::partiesAndLinesAreNullSafe()
{
    TestDb t;
    of::addOverviewData(t.db());
    // Only the number and name are given, so the party's other five cells must read as empty
    // strings. The lookup below also has to trim the trailing space of its argument.
    t->exec("INSERT INTO 分包商(编号, 分包商名称) VALUES ('FBS009', '空白单位')");
    const common::Session session = of::overviewUser();
    ContractOverviewStore store(t.db(), session);
    QCOMPARE(*store.party("FBS009 "), QStringList({"空白单位", "", "", "", "", ""}));
    // An unknown number gives no party at all, which differs from a party with empty cells.
    QVERIFY(!store.party("FBS404"));
    const contracts::ContractOverviewLines lines = store.lines(" " + of::kFirst);
    QCOMPARE(lines.rows.size(), size_t(3));
    // From cell 5 on: the amount, the three settled figures and the remark. The settled figures
    // were left empty for this line and read as 0.
    QCOMPARE(lines.rows.at(0).mid(5), QStringList({"250", "0", "0", "0", "备"}));
    QCOMPARE(lines.rows.at(1).mid(6), QStringList({"4", "12", "48", "备"}));
    // An empty amount stays an empty cell, while empty settled figures show 0. The total of 250 +
    // 50 is not disturbed by it.
    QCOMPARE(lines.rows.at(2).mid(5), QStringList({"", "0", "0", "0", ""}));
    QCOMPARE(lines.total, 300.0);   // the empty amount counts 0
    QCOMPARE(store.lines(of::kSecond).total, 0.0);
}

void ContractOverviewStoreTest::settlementOfASettledContract()
{
    TestDb t;
    of::addOverviewData(t.db());
    const common::Session session = of::overviewUser();
    ContractOverviewStore store(t.db(), session);
    const std::optional<QStringList> fields = store.settlement(of::kSecond);
    QVERIFY(fields);
    // The cells do not follow the column order of the table: both 50s, retention and paid, come
    // after the zeros, and the payment state precedes the settlement kind.
    QCOMPARE(fields->mid(0, 10), QStringList({"900", "0", "0", "0", "0", "50", "50", "800", "未付", "现金"}));
    QCOMPARE(fields->value(10), QString());   // no bank
    // A contract without a settlement row gives no value, rather than a list of zeros.
    QVERIFY(!store.settlement(of::kFirst));
}

void ContractOverviewStoreTest::tabsListEffectiveDocuments_data()
{
    QTest::addColumn<int>("tab");
    QTest::addColumn<QStringList>("firstCells");   // of each row, the cells that identify it
    QTest::newRow("claims") << 0 << QStringList{"1|300"};
    QTest::newRow("increases") << 1 << QStringList{"1|增加|2000"};
    QTest::newRow("decreases") << 2 << QStringList{"2|减少|500"};
    QTest::newRow("rewards") << 3 << QStringList{"1|100"};
    // The first cell is a running number and the second the payment's own number. Payment 3 is
    // pending, so two rows remain.
    QTest::newRow("payments numbered") << 4 << QStringList{"1|1|1000", "2|2|2000"};
    // The settlement tab is made of single fields, read through settlement(), so tabRows returns
    // nothing for it.
    QTest::newRow("settlement has no rows") << 5 << QStringList{};
}

void ContractOverviewStoreTest::tabsListEffectiveDocuments()
{
    QFETCH(int, tab);
    QFETCH(QStringList, firstCells);
    TestDb t;
    of::addOverviewData(t.db());
    const common::Session session = of::overviewUser();
    ContractOverviewStore store(t.db(), session);
    QStringList shown;
    // The spaces around the number must be trimmed, or no document would match.
    for (const QStringList& row : store.tabRows(ContractTab(tab), " " + of::kFirst + " ")) {
        // Each tab has its own column layout, so the identifying cells sit at different positions;
        // only increases and decreases share one.
        switch (tab) {
        case 0: shown << row.value(0) + "|" + row.value(5); break;
        case 1:
        case 2: shown << row.value(2) + "|" + row.value(3) + "|" + row.value(8); break;
        case 3: shown << row.value(2) + "|" + row.value(3); break;
        default: shown << row.value(0) + "|" + row.value(3) + "|" + row.value(6); break;
        }
    }
    QCOMPARE(shown, firstCells);
}

void ContractOverviewStoreTest::contractOutsideTheProjectsReadsAsNone()
{
    TestDb t;
    of::addOverviewData(t.db());
    // Puts an effective claim on the contract outside the user's sites. Without it the empty
    // result below would prove nothing about the scope.
    works_settlement_fixtures::addContractDocument(t.db(), "合同索赔表", 1, 300, 1, {}, of::kOutside);
    const common::Session session = of::overviewUser();
    ContractOverviewStore store(t.db(), session);
    QVERIFY(store.tabRows(ContractTab::Claims, of::kOutside).empty());
    QVERIFY(store.tabRows(ContractTab::Claims, QString()).empty());
    // An empty table name tells the caller that nothing was filled.
    QVERIFY(store.fillLinesTable(of::kOutside).isEmpty());
}

void ContractOverviewStoreTest::linesWorkTable()
{
    TestDb t;
    of::addOverviewData(t.db());
    const common::Session session = of::overviewUser();
    ContractOverviewStore store(t.db(), session);
    const QString table = store.fillLinesTable(of::kFirst);
    QCOMPARE(table, session.userTempTable());
    // A table name cannot be bound as a parameter, so it is put into the SQL text.
    const platform::Rows rows = t->query(QStringLiteral("SELECT * FROM %1").arg(table));
    QCOMPARE(rows.size(), 3);
    QCOMPARE(rows.columnCount(), 12);
    QCOMPARE(rows.columns().at(1).toLower(), QString("工程名称"));
    QCOMPARE(rows.value(0, "工程名称").toString(), contract_fixtures::kSite);
    // The same table is used again and must be emptied first: kSecond has no lines, so the three
    // rows of kFirst would otherwise remain.
    QCOMPARE(store.fillLinesTable(of::kSecond), table);
    QCOMPARE(t->scalar(QStringLiteral("SELECT COUNT(*) FROM %1").arg(table)).toInt(), 0);
}

QUARROW_TEST(ContractOverviewStoreTest)
#include "contract_overview_store_test.moc"
