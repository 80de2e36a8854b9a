/*
 * Checks the list of sites, stores or employees that a numeric code opens, and what its ticked
 * rows write into the window that called it. Data flows from a freshly filled database, through a
 * session limited to two sites and two stores, into the dialog's model; ticks set on that model
 * are handed back to a recording caller or to real widgets. The box tables near the top are the
 * expected results for the run over codes 6 to 135. Rows are addressed as the list shows them, so
 * a sort made before a tick changes which record is meant.
 */
#include "ui/window_registry.h"
#include "dialogs/check_list_dialog.h"
#include "dialogs/check_list_store.h"
#include "dialogs/list_rows_model.h"

#include "dialog_fixtures.h"
#include "scripted_prompter.h"
#include "test_db.h"
#include "test_registry.h"

#include <QComboBox>
#include <QLineEdit>
#include <QPushButton>
#include <QTableView>
#include <QTest>

using dialogs::CheckListDialog;
using dialogs::CheckListLayout;
using fixtures::kOtherSite;
using fixtures::kSiteOne;
using fixtures::kSiteTwo;

namespace {

// Two employees at the user's sites, one elsewhere and one without a name.
void addEmployees(platform::Db& db)
{
    const QString insert = "INSERT INTO 员工表 (编号, 工种, 姓名, 工地名称) VALUES (?, ?, ?, ?)";
    // The trade and the name come back in the grid row expected for code 6, so changing either
    // here means changing that row as well.
    db.exec(insert, {"YG001", "木工", "张三", kSiteOne});
    db.exec(insert, {"YG002", "钢筋工", "李四", kSiteTwo});
    // Nothing but the site keeps this one out of the lists, as the name is filled in.
    db.exec(insert, {"YG003", "杂工", "王五", kOtherSite});
    // The name is NULL and not empty text. The plain employee list still shows this row, while a
    // keyword search drops it, even with an empty keyword.
    db.exec(insert, {"YG004", "杂工", fixtures::nullText(), kSiteOne});
}

void addFixture(platform::Db& db)
{
    fixtures::addSitesAndStores(db);
    addEmployees(db);
}

// Reads the model the view holds at that moment, so the titles are the ones a user sees even when
// the list has no rows.
QStringList headers(const QTableView* list)
{
    QStringList titles;
    for (int c = 0; c < list->model()->columnCount(); ++c)
        titles << list->model()->headerData(c, Qt::Horizontal).toString();
    return titles;
}

// Returns the cells in display order, which is what lets a test see the effect of a sort. The
// numbers carry a leading blank, as in " YG001", and expected values must include it.
QStringList firstColumn(const QTableView* list)
{
    QStringList cells;
    for (int r = 0; r < list->model()->rowCount(); ++r)
        cells << list->model()->index(r, 0).data().toString();
    return cells;
}

// Ticks the row the list shows at `row`, as a click in its box would.
void tick(CheckListDialog& dialog, int row)
{
    // Uses the view's own model, so after a descending sort row 0 is the last record of the
    // ascending order.
    QAbstractItemModel* model = dialog.list()->model();
    // A failing QVERIFY by default leaves only this helper: the failure is recorded, but the
    // calling test runs on to its next line.
    QVERIFY(model->setData(model->index(row, 0), Qt::Checked, Qt::CheckStateRole));
}

// Where each code puts the topmost ticked site or store.
const QMap<int, QString> kSiteBoxes{
    {35, "CmbKq0"},   {36, "CmbHz0"},    {37, "CmbDel0"},   {38, "CmbDel4"},   {40, "Cmb0"},      {41, "Cmb0"},
    {42, "Cmb2"},     {43, "Cmb0"},      {44, "Cmbgd"},     {45, "Cmbgd"},     {46, "Combo2"},    {47, "Cmb0"},
    {48, "Cmb9"},     {50, "CmbZC5"},    {51, "CmbZJ0"},    {52, "CmbTj0"},    {53, "CmbFK4"},    {54, "CmbJS3"},
    {55, "Cmb3"},     {56, "Cmb0"},      {57, "Cmbgd"},     {58, "Cmbgd"},     {60, "Cmb0"},      {61, "Cmb0"},
    {62, "CmbJK4"},   {63, "CmbJK4"},    {64, "CmbTj4"},    {65, "Cmb0"},      {66, "Cmb3"},      {67, "Combo12"},
    {68, "Combo12"},  {69, "Cmb3"},      {70, "Combo12"},   {71, "Combo12"},   {73, "Cmb"},       {74, "Cmb0"},
    {75, "Cmb"},      {76, "Cmbgd"},     {77, "CmbGdName"}, {78, "Cmbgd"},     {79, "CmbCQK2"},   {81, "Cmb2"},
    {82, "Cmb0"},     {83, "Cmb0"},      {84, "Cmb0"},      {85, "Cmb0"},      {86, "Cmb3"},      {87, "CmbBS0"},
    {88, "CmbTj0"},   {99, "Txt3"},      {100, "Txt7"},     {101, "Cmb2"},     {102, "Cmb6"},     {106, "Cmbgd"},
    {107, "CmbRz0"},  {108, "Cmb0"},     {109, "Cmbgd"},    {110, "Cmb0"},     {111, "Cmb0"},     {112, "Cmb0"},
    {113, "Cmbfind0"}, {114, "Cmb0"},    {115, "Cmb0"},     {116, "CmbTj2"},   {117, "Cmb0"},     {118, "Cmb0"},
    {119, "Cmb1"},    {120, "Cmb1"},     {121, "Cmb0"},     {122, "Cmb0"},     {123, "Cmb0"},     {124, "Cmb0"},
    {125, "Txt5"},    {126, "Cmbgd"},    {127, "Cmbfind0"}, {128, "Cmbfind0"}, {129, "TxtYG9"},   {130, "TxtAq1"},
    {131, "TxtAq1"},  {132, "TxtAq1"},   {133, "Cmb1"},
    {134, "CmbJK4"},  {135, "CmbHK4"},
};
// Being a key here also decides that a code lists stores: the data function looks a code up in
// this map and in the list below, and takes it for a site code when neither has it.
const QMap<int, QString> kStoreBoxes{
    {34, "CmbSL2"}, {49, "Cmb8"}, {80, "Cmb4"}, {90, "Cmb7"},  {92, "Cmb7"},  {94, "Cmb7"},
    {95, "CmbBS5"}, {96, "CmbPD2"}, {97, "Txt2"}, {98, "Txt6"}, {103, "Cmb1"}, {104, "Cmb5"},
};
// These codes show the store list, yet ticking rows and handing back must leave the caller
// untouched while still accepting the dialog.
const QList<int> kStoreCodesWritingNothing{89, 91, 93};

const QStringList kSiteHeaders{"工地编号", "工地名称"};
const QStringList kStoreHeaders{"编号", "名称"};
// Also the titles expected when a store code finds the user without stores, see
// emptyListsKeepTheirHeaders.
const QStringList kEmployeeHeaders{"编号", "部门", "姓名"};

} // namespace

// Each test slot builds its own TestDb and session, so none depends on the order of the slots. A
// slot ending in _data supplies the rows for the slot of the same name.
class CheckListTest : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void everyCodeListsAndHandsBack_data();
    void everyCodeListsAndHandsBack();
    void topmostTickedFollowsTheSortOrder();
    void keywordNarrowsTheList_data();
    void keywordNarrowsTheList();
    void emptyListsKeepTheirHeaders();
    void exitOrNothingTickedWritesNothing();
    void listsBeyondSixteenBitRowCounts();
    void codeOfTwoWindowsWritesBothWhileOpen();
    void failedWriteKeepsTheListOpen();
};

void CheckListTest::everyCodeListsAndHandsBack_data()
{
    QTest::addColumn<int>("code");
    QTest::addColumn<QStringList>("titles");
    QTest::addColumn<QStringList>("listed");
    QTest::addColumn<QStringList>("written");  // after ticking the first two rows

    // The employee list is the one that hands back several rows: two ticks give two grid rows in
    // the recorder's form "grid+cell|cell". YG003 is missing because of its site, and YG004 is
    // listed but not ticked.
    QTest::newRow("6 employees") << 6 << kEmployeeHeaders << QStringList{" YG001", " YG002", " YG004"}
                                 << QStringList{"MSH+木工|张三|1|0|0|0", "MSH+钢筋工|李四|1|0|0|0"};
    // Runs without gaps, so a code absent from the tables is tested too. Code 7, for instance, is
    // in none of them and must list the sites and write nothing.
    for (int code = 7; code <= 135; ++code) {
        if (kStoreBoxes.contains(code) || kStoreCodesWritingNothing.contains(code)) {
            // Two stores are ticked but one text is expected, that of the upper row: code 34 gives
            // "CmbSL2=一号库房", code 89 an empty list.
            const QStringList written = kStoreBoxes.contains(code)
                                            ? QStringList{kStoreBoxes.value(code) + "=一号库房"}
                                            : QStringList{};
            QTest::addRow("%d stores", code) << code << kStoreHeaders << QStringList{" 1", " 2"} << written;
        } else {
            // The same rule for sites: code 35 gives "CmbKq0=一号工地", while 39, which has no box in
            // the table, gives an empty list.
            const QStringList written =
                kSiteBoxes.contains(code) ? QStringList{kSiteBoxes.value(code) + "=" + kSiteOne} : QStringList{};
            QTest::addRow("%d sites", code) << code << kSiteHeaders << QStringList{" 1", " 2"} << written;
        }
    }
}

void CheckListTest::everyCodeListsAndHandsBack()
{
    QFETCH(int, code);
    QFETCH(QStringList, titles);
    QFETCH(QStringList, listed);
    QFETCH(QStringList, written);

    TestDb t;
    addFixture(t.db());
    common::Session session = fixtures::userOfTwoSites();
    ScriptedPrompter prompter;
    app::WindowContext context{session, t.db(), prompter, nullptr};
    fixtures::RecordingCaller caller;
    CheckListDialog dialog(context, code, &caller);

    QCOMPARE(headers(dialog.list()), titles);
    QCOMPARE(firstColumn(dialog.list()), listed);
    // Both rows are ticked for each code, so the codes that hand back a single record have to
    // choose between two.
    tick(dialog, 0);
    tick(dialog, 1);
    QVERIFY(dialog.handBackTickedRows());
    // Holds for the codes without a box as well: having nothing to write is a success and closes
    // the dialog as accepted.
    QCOMPARE(dialog.result(), int(QDialog::Accepted));
    QCOMPARE(caller.writes, written);
    QVERIFY(prompter.done());
}

void CheckListTest::topmostTickedFollowsTheSortOrder()
{
    TestDb t;
    addFixture(t.db());
    common::Session session = fixtures::userOfTwoSites();
    ScriptedPrompter prompter;
    app::WindowContext context{session, t.db(), prompter, nullptr};
    fixtures::RecordingCaller caller;
    CheckListDialog dialog(context, 126, &caller);

    // The first header click after a fill sorts descending, the next one
    // ascending, whichever column it is.
    dialog.sortByColumn(1);
    // 二 sorts after 一 by character code, so descending by name puts site 2 on top.
    QCOMPARE(firstColumn(dialog.list()), (QStringList{" 2", " 1"}));
    dialog.sortByColumn(0);
    QCOMPARE(firstColumn(dialog.list()), (QStringList{" 1", " 2"}));
    // Third click since the fill, hence descending again: the list now reads 2, 1, and the ticks
    // below fall on site 2 first. Without this click the test could not tell the topmost row from
    // the lowest number.
    dialog.sortByColumn(0);
    tick(dialog, 0);
    tick(dialog, 1);
    QVERIFY(dialog.handBackTickedRows());
    // One site, never a list of them.
    QCOMPARE(caller.writes, QStringList{"Cmbgd=" + kSiteTwo});
    // The dialog's own result is cut down to the one row too, not just the text written to the
    // caller.
    QCOMPARE(dialog.handedBack().size(), 1);
}

void CheckListTest::keywordNarrowsTheList_data()
{
    QTest::addColumn<int>("layout");
    QTest::addColumn<QString>("keyword");
    QTest::addColumn<QStringList>("listed");

    // The layout travels through the data table as an int and is cast back to the enum when the
    // test calls the store.
    const int sites = int(CheckListLayout::Sites);
    const int stores = int(CheckListLayout::Stores);
    const int employees = int(CheckListLayout::Employees);
    QTest::newRow("site by name") << sites << "二号" << QStringList{" 2"};
    // The keyword matches the name of the third site, so the empty result comes from the session's
    // scope and not from a missing record.
    QTest::newRow("site outside the user's sites never") << sites << "外地" << QStringList{};
    QTest::newRow("store, blanks around the keyword") << stores << " 一号 " << QStringList{" 1"};
    // U+200B is not white space to QString::trimmed(), so trimming alone would leave it in the
    // keyword and find nothing.
    QTest::newRow("store, a zero-width space after it") << stores << QStringLiteral("一号\u200B") << QStringList{" 1"};
    // All three store names contain the keyword; the third is left out because the session holds
    // stores 1 and 2.
    QTest::newRow("store not the user's never") << stores << "库房" << QStringList{" 1", " 2"};
    QTest::newRow("employee by name") << employees << "张" << QStringList{" YG001"};
    // In SQL a NULL name satisfies no comparison or LIKE pattern, so even an empty keyword loses
    // YG004, which the unfiltered list for code 6 does show.
    QTest::newRow("empty keyword leaves out a NULL name") << employees << "" << QStringList{" YG001", " YG002"};
    // Taken as a LIKE wildcard it would match both of the user's sites; taken as text it matches
    // no name.
    QTest::newRow("a percent sign is a character") << sites << "%" << QStringList{};
}

void CheckListTest::keywordNarrowsTheList()
{
    QFETCH(int, layout);
    QFETCH(QString, keyword);
    QFETCH(QStringList, listed);

    TestDb t;
    addFixture(t.db());
    const common::Session session = fixtures::userOfTwoSites();
    dialogs::CheckListStore store(t.db(), session);
    QStringList found;
    // Asks the store directly, without a dialog, so the first cell is the raw value and shows that
    // the leading blank already comes from the store.
    for (const QStringList& row : store.search(CheckListLayout(layout), keyword))
        found << row.first();
    QCOMPARE(found, listed);
}

void CheckListTest::emptyListsKeepTheirHeaders()
{
    TestDb t;
    addFixture(t.db());
    common::Session session = fixtures::userOfTwoSites();
    // Must happen before the dialog is built, as the list is already expected to be empty right
    // after construction.
    session.stores.clear();
    ScriptedPrompter prompter;
    app::WindowContext context{session, t.db(), prompter, nullptr};

    CheckListDialog stores(context, 34, nullptr);
    QCOMPARE(stores.list()->model()->rowCount(), 0);
    // With no store to list, a store code shows the employee titles and not the store ones.
    QCOMPARE(headers(stores.list()), kEmployeeHeaders);

    CheckListDialog sites(context, 83, nullptr);
    sites.findChild<QLineEdit*>("TxtGjz")->setText("没有这个工地");
    // Polls instead of comparing once, so the test does not depend on the list being narrowed
    // before setText returns.
    QTRY_COMPARE(sites.list()->model()->rowCount(), 0);
    QCOMPARE(headers(sites.list()), kSiteHeaders);
}

void CheckListTest::exitOrNothingTickedWritesNothing()
{
    TestDb t;
    addFixture(t.db());
    common::Session session = fixtures::userOfTwoSites();
    ScriptedPrompter prompter;
    app::WindowContext context{session, t.db(), prompter, nullptr};
    fixtures::RecordingCaller caller;

    // The script has to be in place before pick() runs the dialog; the lambda then plays the user,
    // and its return value stands for the dialog's result.
    prompter.expectDialog(CheckListDialog::kName, [](QDialog& dialog) {
        tick(static_cast<CheckListDialog&>(dialog), 0);
        // Cmd1 leaves the dialog: the tick set just before must be discarded, and pick() returns
        // an empty list.
        dialog.findChild<QPushButton*>("Cmd1")->click();
        return dialog.result();
    });
    QVERIFY(CheckListDialog::pick(context, 83, &caller).isEmpty());

    prompter.expectDialog(CheckListDialog::kName, [](QDialog& dialog) {
        // Cmd0 hands back, here with no row ticked, and the outcome for the caller is the same as
        // leaving.
        dialog.findChild<QPushButton*>("Cmd0")->click();
        return dialog.result();
    });
    QVERIFY(CheckListDialog::pick(context, 6, &caller).isEmpty());
    QVERIFY(caller.writes.isEmpty());
    QVERIFY(prompter.done());
}

void CheckListTest::listsBeyondSixteenBitRowCounts()
{
    TestDb t;
    // The recursive query counts i from 1 to 40000. Adding 100000 gives each number six digits,
    // YG100001 to YG140000, so text order and numeric order agree and a row's place can be worked
    // out from its number.
    t->exec("INSERT INTO 员工表 (编号, 工种, 姓名, 工地名称) "
            "WITH RECURSIVE n(i) AS (SELECT 1 UNION ALL SELECT i + 1 FROM n WHERE i < 40000) "
            "SELECT 'YG' || CAST(100000 + i AS VARCHAR(10)), '木工', '工人' || CAST(i AS VARCHAR(10)), ? FROM n",
            {kSiteOne});
    common::Session session = fixtures::userOfTwoSites();
    ScriptedPrompter prompter;
    app::WindowContext context{session, t.db(), prompter, nullptr};
    fixtures::RecordingCaller caller;
    CheckListDialog dialog(context, 6, &caller);

    QCOMPARE(dialog.list()->model()->rowCount(), 40000);
    // Above 32767, the largest signed 16-bit value. Rows count from 0 and i from 1, so row 35000
    // is 工人35001 and row 39999 is 工人40000.
    tick(dialog, 35000);
    tick(dialog, 39999);
    QVERIFY(dialog.handBackTickedRows());
    QCOMPARE(caller.writes,
             (QStringList{"MSH+木工|工人35001|1|0|0|0", "MSH+木工|工人40000|1|0|0|0"}));
}

void CheckListTest::codeOfTwoWindowsWritesBothWhileOpen()
{
    TestDb t;
    addFixture(t.db());
    common::Session session = fixtures::userOfTwoSites();
    ScriptedPrompter prompter;

    const auto windowWithBox = [](const QString& name, const QString& box) {
        auto* window = new QWidget;
        window->setObjectName(name);
        auto* combo = new QComboBox(window);
        combo->setObjectName(box);
        combo->setEditable(true);
        return window;
    };
    // Declared ahead of the callers and dialogs that refer to them, so these windows are destroyed
    // last.
    std::unique_ptr<QWidget> payments(windowWithBox("FrmGysfk", "CmbFK4"));
    std::unique_ptr<QWidget> suppliers(windowWithBox("供应商管理", "CmbFK4"));
    const auto text = [](QWidget& window, const char* box) {
        return window.findChild<QComboBox*>(QString::fromLatin1(box))->currentText();
    };
    dialogs::WidgetCallerWindow caller(*payments);
    app::WindowContext context{session, t.db(), prompter, payments.get()};

    // The supplier window is not open: only the opener shows the site.
    CheckListDialog first(context, 53, &caller);
    tick(first, 1);
    QVERIFY(first.handBackTickedRows());
    QCOMPARE(text(*payments, "CmbFK4"), kSiteTwo);
    QCOMPARE(text(*suppliers, "CmbFK4"), QString());

    // Showing the window is the one thing that changes between the two rounds, so the second write
    // below is due to it being open.
    suppliers->show();
    CheckListDialog second(context, 53, &caller);
    tick(second, 0);
    QVERIFY(second.handBackTickedRows());
    QCOMPARE(text(*payments, "CmbFK4"), kSiteOne);
    QCOMPARE(text(*suppliers, "CmbFK4"), kSiteOne);

    // A code that several windows open writes the opener alone.
    std::unique_ptr<QWidget> receipts(windowWithBox("零星材料入库管理", "Cmb0"));
    std::unique_ptr<QWidget> returns(windowWithBox("FrmTh", "Cmb0"));
    receipts->show();
    dialogs::WidgetCallerWindow returnsCaller(*returns);
    // Here the other window is open from the start and has a box of the same name, yet it must
    // stay empty: code 84 does not behave like code 53.
    CheckListDialog third(context, 84, &returnsCaller);
    tick(third, 1);
    QVERIFY(third.handBackTickedRows());
    QCOMPARE(text(*returns, "Cmb0"), kSiteTwo);
    QCOMPARE(text(*receipts, "Cmb0"), QString());
}

void CheckListTest::failedWriteKeepsTheListOpen()
{
    TestDb t;
    addFixture(t.db());
    common::Session session = fixtures::userOfTwoSites();
    ScriptedPrompter prompter;
    app::WindowContext context{session, t.db(), prompter, nullptr};
    fixtures::RecordingCaller caller;
    // Code 83 writes to Cmb0, so the recorder refuses exactly the box this hand-back needs, both
    // when asked in advance and when written to.
    caller.failOn = "Cmb0";

    CheckListDialog dialog(context, 83, &caller);
    tick(dialog, 0);
    QVERIFY(!dialog.handBackTickedRows());
    // Rejected is also the result a QDialog starts with, so this shows that the failed write did
    // not accept the dialog.
    QCOMPARE(dialog.result(), int(QDialog::Rejected));
    QVERIFY(dialog.handedBack().isEmpty());
    QVERIFY(prompter.done());
}

// The test class is declared in a .cpp file, so the moc output has to be included here, after the
// class is complete.
QUARROW_TEST(CheckListTest)
#include "check_list_test.moc"
