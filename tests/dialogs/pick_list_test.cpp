/*
 * Tests the pick list dialog and the store behind it for each list mode, against one shared set of
 * records. The records include rows that must stay out: other sites, unapproved budgets, NULL
 * names and repeated document lines. Most tests build the dialog directly, without showing it,
 * because its constructor already fills the grid. They then select a row and call
 * HandBackPickedRow, which either accepts the dialog and keeps the choice or refuses and leaves it
 * open. Keyword searches are tested on the store alone and again through the dialog's delayed text
 * box.
 */
#include "ui/window_registry.h"
#include "ui/grid_helper.h"
#include "dialogs/list_rows_model.h"
#include "dialogs/pick_list_dialog.h"
#include "dialogs/pick_list_store.h"

#include "dialog_fixtures.h"
#include "scripted_prompter.h"
#include "test_db.h"
#include "test_registry.h"

#include <QComboBox>
#include <QLineEdit>
#include <QPushButton>
#include <QTableView>
#include <QLabel>
#include <QTest>

using dialogs::PickListDialog;
using dialogs::PickListRequest;
using fixtures::kOtherSite;
using fixtures::kSiteOne;
using fixtures::kSiteTwo;
using fixtures::nullText;

namespace {

// One or more records of every list, some outside the user's sites, some
// with a NULL name, and names holding ', % and _.
void addPickListRecords(platform::Db& db)
{
    fixtures::addSitesAndStores(db);
    const QString account = "INSERT INTO 银行帐户 (编号, 帐户, 开户行, 帐户余额) VALUES (?, ?, ?, 0)";
    db.exec(account, {"ZH001", "6222-001", "工商银行"});
    db.exec(account, {"ZH002", "6222-002", "建设银行"});
    // The account with no bank name appears in the full list but not in a keyword search.
    db.exec(account, {"ZH003", "6222-003", nullText()});

    const QString supplier = "INSERT INTO 原材料供应商 (编号, 类别, 供应商名称, 姓名, 法人职务, 邮政编号, 电话, 地址) "
                             "VALUES (?, ?, ?, ?, ?, ?, ?, ?)";
    // Each place in 类别 marks one kind of supplier, and a supplier may have several. The modes
    // tested below read the first place as bulk (1, 3, 7), the second as sundry (2, 3), the fourth
    // as rented (4) and the fifth as haulier (5). Supplier 6 has only the third place set and
    // shows up only in the lists of all suppliers.
    db.exec(supplier, {1, "10000", "甲建材", "王甲", "经理", "100001", "010-1", "北京"});
    db.exec(supplier, {2, "01000", "乙五金", "王乙", "厂长", "100002", "010-2", "天津"});
    db.exec(supplier, {3, "11000", "丙's综合", "王丙", "", "", "", ""});
    db.exec(supplier, {4, "00010", "丁租赁", "", "", "", "", ""});
    db.exec(supplier, {5, "00001", "戊运输", "", "", "", "", ""});
    db.exec(supplier, {6, "00100", "己机械", "", "", "", "", ""});
    db.exec(supplier, {7, "10000", nullText(), "", "", "", "", ""});

    db.exec("INSERT INTO 工程项目表 (工程项目编号, 工程项目名称) VALUES ('P001', '主楼工程'), ('P002', '附楼工程')");
    const QString party = "INSERT INTO 分包商 (编号, 分包商名称, 法人代表, 法人职务, 邮政编号, 电话, 地址) "
                          "VALUES (?, ?, ?, ?, ?, ?, ?)";
    db.exec(party, {"FBS001", "宏达劳务", "李四", "经理", "200001", "021-1", "上海"});
    db.exec(party, {"FBS002", "100%建筑", "赵五", "董事", "200002", "021-2", "苏州"});
    // One unit for each of three sites; the user has the first two, so 外地班 must never be listed.
    db.exec("INSERT INTO 承包商 (工地编号, 承包商编号, 承包商名称) VALUES (1, 1, '木工班'), (2, 2, '钢筋班'), "
            "(3, 3, '外地班')");

    const QString budget = "INSERT INTO 材料预算表 (编号, 工地名称, 预算名称, 序号, 品名) VALUES (?, ?, ?, ?, ?)";
    // YS1 has two lines but must be listed once. The others are each left out of the list for site
    // one for a single reason: YS2 has 状态 0, while YS3 and YS4 belong to other sites.
    db.exec(budget, {"YS1", kSiteOne, "主体预算", 1, "钢筋"});
    db.exec(budget, {"YS1", kSiteOne, "主体预算", 2, "水泥"});
    db.exec(budget, {"YS2", kSiteOne, "装修预算", 1, "涂料"});
    db.exec(budget, {"YS3", kOtherSite, "外地预算", 1, "钢筋"});
    db.exec(budget, {"YS4", kSiteTwo, "二号预算", 1, "钢筋"});
    const QString review = "INSERT INTO 采购计划审核表 (计划编号, 审核状态, 审核状态2, 状态, 级别) "
                           "VALUES (?, '通过', '通过', ?, 1)";
    // Both review columns say 通过 for all four budgets, so 状态 alone separates YS2 from the approved
    // ones.
    db.exec(review, {"YS1", 1});
    db.exec(review, {"YS2", 0});
    db.exec(review, {"YS3", 1});
    db.exec(review, {"YS4", 1});

    db.exec("INSERT INTO 合同结算表 (合同编号, 工地名称, 姓名) VALUES ('HT001', ?, '宏达劳务'), ('HT002', ?, '外地劳务')",
            {kSiteOne, kOtherSite});
    const QString plan = "INSERT INTO 采购计划表 (编号, 工地名称, 计划名称, 序号) VALUES (?, ?, ?, ?)";
    // Two lines of one plan, to show that the list holds plans and not plan lines.
    db.exec(plan, {"JH001", kSiteOne, "钢材计划", 1});
    db.exec(plan, {"JH001", kSiteOne, "钢材计划", 2});
    db.exec(plan, {"JH002", kOtherSite, "外地计划", 1});
    db.exec("INSERT INTO 供销合同表 (编号, 乙方, 工地名称) VALUES ('GX001', '甲建材', ?), ('GX002', '外地供应商', ?)",
            {kSiteOne, kOtherSite});
}

// Returns the titles as displayed, including the arrow a sorted column gets, so comparing them
// with the plain titles also shows that no sort is in force.
QStringList headers(const QTableView* grid)
{
    QStringList titles;
    for (int c = 0; c < grid->model()->columnCount(); ++c)
        titles << grid->model()->headerData(c, Qt::Horizontal).toString();
    return titles;
}

// The first column of every row, in the order the grid shows them.
QStringList keys(const QTableView* grid)
{
    QStringList column;
    for (int r = 0; r < grid->model()->rowCount(); ++r)
        column << grid->model()->index(r, 0).data().toString();
    return column;
}

// Gives the position in the current order, so it can be passed to selectRow after sorting. The
// first match wins; -1 means no row shows the text.
int rowShowing(const QTableView* grid, int column, const QString& text)
{
    for (int r = 0; r < grid->model()->rowCount(); ++r) {
        if (grid->model()->index(r, column).data().toString() == text)
            return r;
    }
    return -1;
}

// Rights are a string of 0 and 1 flags, and function numbers count from 1: function 74 is the
// character at index 73. The number must lie between 1 and 166. Only that one right is granted, so
// a test that passes cannot owe it to another.
QString functionsGranting(int functionId)
{
    QString list(166, u'0');
    list[functionId - 1] = u'1';
    return list;
}

const QStringList kSupplierHeaders{"编号", "供应商名称"};
// The suppliers from addPickListRecords with a 1 in the first place of 类别. Number 3, marked 11000,
// belongs to both this list and the sundry one. Number 7 has no name but is still listed.
const QStringList kBulk{"1", "3", "7"};
const QStringList kSundry{"2", "3"};
const QStringList kParticularHeaders{"编号", "合同主体名称", "地址", "邮编", "电话", "法人", "法人职务"};

} // namespace

// Slots ending in _data supply the rows for the test of the same name; the others run once per
// row, or once if they have no data.
class PickListTest : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void everyModeListsAndHandsBack_data();
    void everyModeListsAndHandsBack();
    void keywordNarrowsTheList_data();
    void keywordNarrowsTheList();
    void okWithoutChosenRowAsksForOne_data();
    void okWithoutChosenRowAsksForOne();
    void sortedListHandsBackTheClickedRow();
    void keywordRefillDropsSortAndChoice();
    void addNeedsTheRightAndListsAgain_data();
    void addNeedsTheRightAndListsAgain();
    void handBackFillsTheOpeningWindowsControls();
    void pickReturnsTheChoiceOrNothing();
    void aFailingListIsReported();
    void theHintNamesWhatIsListed_data();
    void theHintNamesWhatIsListed();
};

// One row for each mode from 0 to 26. An empty site means that the request names none; an empty
// written list means that the choice is only returned and no control of the opening window is
// touched.
void PickListTest::everyModeListsAndHandsBack_data()
{
    QTest::addColumn<int>("mode");
    QTest::addColumn<QString>("site");
    QTest::addColumn<QStringList>("titles");
    QTest::addColumn<QStringList>("listed");
    QTest::addColumn<QStringList>("values");   // what the first row hands back
    QTest::addColumn<QStringList>("written");  // and writes into the opening window

    const QStringList none;
    // Hands back two values, and in the opposite order to the grid: the bank's name first, then
    // the account.
    QTest::newRow("0 bank accounts") << 0 << QString() << QStringList{"编号", "银行帐号", "银行名称"}
                                     << QStringList{"ZH001", "ZH002", "ZH003"}
                                     << QStringList{"工商银行", "6222-001"} << none;
    // Five modes share one list. The mode number goes into the row name so that a failure shows
    // which of them broke.
    for (int mode : {1, 5, 6, 7, 8})
        QTest::addRow("%d bulk suppliers", mode) << mode << QString() << kSupplierHeaders << kBulk
                                                 << QStringList{"甲建材"} << none;
    for (int mode : {2, 9, 10, 11, 12})
        QTest::addRow("%d sundry suppliers", mode) << mode << QString() << kSupplierHeaders << kSundry
                                                   << QStringList{"乙五金"} << none;
    // Supplier 7 is included although its name is NULL; a plain listing does not drop such rows, a
    // keyword search does.
    QTest::newRow("3 all suppliers") << 3 << QString() << kSupplierHeaders
                                     << QStringList{"1", "2", "3", "4", "5", "6", "7"} << QStringList{"甲建材"}
                                     << none;
    // The third site of the records is not one of the user's and stays out.
    QTest::newRow("4 sites") << 4 << QString() << QStringList{"编号", "工地项目名称"} << QStringList{"1", "2"}
                             << QStringList{kSiteOne} << none;
    QTest::newRow("13 rented suppliers") << 13 << QString() << kSupplierHeaders << QStringList{"4"}
                                         << QStringList{"丁租赁"} << none;
    QTest::newRow("14 projects") << 14 << QString() << QStringList{"编号", "工程项目名称"}
                                 << QStringList{"P001", "P002"} << QStringList{"主楼工程"} << none;
    QTest::newRow("15 parties") << 15 << QString() << QStringList{"编号", "分包商名称"}
                                << QStringList{"FBS001", "FBS002"} << QStringList{"宏达劳务"} << none;
    QTest::newRow("16 hauliers") << 16 << QString() << kSupplierHeaders << QStringList{"5"}
                                 << QStringList{"戊运输"} << none;
    QTest::newRow("17 requisition units") << 17 << QString() << QStringList{"编号", "分包商名称"}
                                          << QStringList{"1", "2"} << QStringList{"木工班"} << none;
    // The only mode here that gets a site with the request. YS4 is approved and belongs to a site
    // in the records too, but not to the one asked for.
    QTest::newRow("18 approved budgets of a site")
        << 18 << kSiteOne << QStringList{"预算编号", "预算名称"} << QStringList{"YS1"} << QStringList{"YS1"} << none;
    // The row shows seven columns but hands back six values: the supplier's number is left out.
    // Each value goes to one control, in the same order, from Cmb3 to Txt10.
    QTest::newRow("19 supplier into 乙方 block")
        << 19 << QString() << QStringList{"编号", "供应商名称", "地址", "邮编", "电话", "法人", "法人职务"}
        << QStringList{"1", "2", "3", "4", "5", "6", "7"}
        << QStringList{"甲建材", "北京", "100001", "010-1", "王甲", "经理"}
        << QStringList{"Cmb3=甲建材", "Txt6=北京", "Txt7=100001", "Txt8=010-1", "Txt9=王甲", "Txt10=经理"};
    // The next three modes list the same parties and hand back the same values; only the target
    // controls differ. The text boxes are Txt1 to Txt5 for mode 20, Txt8 to Txt12 for 21 and Txt13
    // to Txt17 for 22.
    const QStringList party{"宏达劳务", "上海", "200001", "021-1", "李四", "经理"};
    QTest::newRow("20 party into 甲方 block of 供销合同")
        << 20 << QString() << kParticularHeaders << QStringList{"FBS001", "FBS002"} << party
        << QStringList{"Cmb2=宏达劳务", "Txt1=上海", "Txt2=200001", "Txt3=021-1", "Txt4=李四", "Txt5=经理"};
    QTest::newRow("21 party into 甲方 block of 工程合同")
        << 21 << QString() << kParticularHeaders << QStringList{"FBS001", "FBS002"} << party
        << QStringList{"Cmb2=宏达劳务", "Txt8=上海", "Txt9=200001", "Txt10=021-1", "Txt11=李四", "Txt12=经理"};
    QTest::newRow("22 party into 乙方 block of 工程合同")
        << 22 << QString() << kParticularHeaders << QStringList{"FBS001", "FBS002"} << party
        << QStringList{"Cmb3=宏达劳务", "Txt13=上海", "Txt14=200001", "Txt15=021-1", "Txt16=李四", "Txt17=经理"};
    const QStringList settled{"合同编号", "工地名称", "乙方名称"};
    QTest::newRow("23 settled contract") << 23 << QString() << settled << QStringList{"HT001"}
                                         << QStringList{"HT001"} << none;
    QTest::newRow("24 settled contract") << 24 << QString() << settled << QStringList{"HT001"}
                                         << QStringList{"HT001"} << none;
    // Here the document's number is both returned and written into the opening window. JH001 has
    // two lines in the table and still appears once.
    QTest::newRow("25 purchase plans") << 25 << QString() << QStringList{"计划编号", "计划名称", "工地名称"}
                                       << QStringList{"JH001"} << QStringList{"JH001"} << QStringList{"Cmb6=JH001"};
    QTest::newRow("26 purchase contracts") << 26 << QString() << QStringList{"编号", "乙方", "工地名称"}
                                           << QStringList{"GX001"} << QStringList{"GX001"}
                                           << QStringList{"Cmb7=GX001"};
}

void PickListTest::everyModeListsAndHandsBack()
{
    QFETCH(int, mode);
    QFETCH(QString, site);
    QFETCH(QStringList, titles);
    QFETCH(QStringList, listed);
    QFETCH(QStringList, values);
    QFETCH(QStringList, written);

    TestDb t;
    addPickListRecords(t.db());
    common::Session session = fixtures::userOfTwoSites();
    ScriptedPrompter prompter;
    app::WindowContext context{session, t.db(), prompter, nullptr};
    fixtures::RecordingCaller caller;
    PickListRequest request;
    request.mode = mode;
    request.site = site;
    // The list is read during construction, so the grid can be checked without showing the dialog.
    // The dialog keeps using context, request and caller, which therefore live in this function
    // until the end.
    PickListDialog dialog(context, request, &caller, nullptr);

    QCOMPARE(headers(dialog.grid()), titles);
    QCOMPARE(keys(dialog.grid()), listed);
    dialog.grid()->selectRow(0);
    // Calls what the OK button triggers, without a click. On success it has to do three things,
    // each checked below: accept the dialog, keep the choice and write to the caller.
    QVERIFY(dialog.HandBackPickedRow());
    QCOMPARE(dialog.result(), int(QDialog::Accepted));
    QVERIFY(dialog.picked().has_value());
    QCOMPARE(dialog.picked()->values, values);
    QCOMPARE(caller.writes, written);
    QVERIFY2(prompter.done(), qPrintable(prompter.pending()));
}

// One mode for each kind of record named in the hint; modes that list the same kind are not
// repeated.
void PickListTest::theHintNamesWhatIsListed_data()
{
    QTest::addColumn<int>("mode");
    QTest::addColumn<QString>("chosen");
    QTest::newRow("sites") << 4 << "选中工地，";
    QTest::newRow("suppliers") << 1 << "选中供应商，";
    QTest::newRow("parties") << 21 << "选中合同主体，";
    QTest::newRow("bank accounts") << 0 << "选中银行帐户，";
}

// The site picker does not ask the user to choose a supplier.
void PickListTest::theHintNamesWhatIsListed()
{
    QFETCH(int, mode);
    QFETCH(QString, chosen);
    TestDb t;
    addPickListRecords(t.db());
    common::Session session = fixtures::userOfTwoSites();
    ScriptedPrompter prompter;
    app::WindowContext context{session, t.db(), prompter, nullptr};
    PickListRequest request;
    request.mode = mode;
    PickListDialog dialog(context, request, nullptr, nullptr);
    const QString hint = dialog.findChild<QLabel*>(QStringLiteral("Label1"))->text();
    // Only the beginning depends on the mode, the rest of the hint is common to all. Testing both
    // ends separately makes the failure show which part is wrong.
    QVERIFY2(hint.startsWith(chosen), qPrintable(hint));
    QVERIFY2(hint.endsWith(QStringLiteral("点击确定按钮即可。为了方便找到您需要的记录，可以点击列表头中任意一列进行排序。")),
             qPrintable(hint));
}

void PickListTest::keywordNarrowsTheList_data()
{
    QTest::addColumn<int>("mode");
    QTest::addColumn<QString>("keyword");
    QTest::addColumn<QStringList>("listed");

    QTest::newRow("bank name") << 0 << "建设" << QStringList{"ZH002"};
    // All three account numbers contain 6222, yet nothing is found: in this mode the keyword is
    // compared with the bank name only.
    QTest::newRow("account number is not compared") << 0 << "6222" << QStringList{};
    // An empty keyword still compares the name, and a comparison with NULL is never true in SQL,
    // so ZH003 drops out here although the full list shows it.
    QTest::newRow("empty leaves out a NULL name") << 0 << "" << QStringList{"ZH001", "ZH002"};
    QTest::newRow("blanks around the keyword") << 1 << "  甲建 " << QStringList{"1"};
    // QString::trimmed does not remove U+200B or U+FEFF because they do not count as white space.
    // Text pasted with them would find nothing unless the search strips them separately.
    QTest::newRow("a zero-width space after the keyword") << 1 << QStringLiteral("甲建\u200B") << QStringList{"1"};
    QTest::newRow("a byte order mark before it") << 1 << QStringLiteral("\uFEFF甲建") << QStringList{"1"};
    QTest::newRow("kind stays") << 2 << "" << QStringList{"2", "3"};
    // Must find 丙's综合; put into the SQL text unescaped, the quote would end the string literal.
    QTest::newRow("a quote is a character") << 3 << "'" << QStringList{"3"};
    // As a wildcard the sign would match both parties; as a character it is found only in 100%建筑.
    QTest::newRow("a percent sign is a character") << 15 << "%" << QStringList{"FBS002"};
    // No party name contains an underscore. Treated as a wildcard for one character, it would
    // match both.
    QTest::newRow("an underscore is a character") << 15 << "_" << QStringList{};
    QTest::newRow("project by its number") << 14 << "P002" << QStringList{"P002"};
    // JH002 is named 外地计划 and fits the keyword, but its site is not the user's. The keyword
    // narrows within the user's sites and does not replace that limit.
    QTest::newRow("plan of another site never") << 25 << "外地" << QStringList{};
    // Fits both plan numbers, leaves JH001 after the site limit, and lists it once despite its two
    // lines.
    QTest::newRow("plan by its number") << 25 << "JH" << QStringList{"JH001"};
    QTest::newRow("settlement by its party") << 23 << "宏达" << QStringList{"HT001"};
    QTest::newRow("settlement of another site never") << 24 << "外地" << QStringList{};
    QTest::newRow("units of the user's sites") << 17 << "班" << QStringList{"1", "2"};
    // All four budget names contain 预算. YS1 alone remains, after the limit to site one and to
    // approved budgets.
    QTest::newRow("approved budgets of the site") << 18 << "预算" << QStringList{"YS1"};
}

// Goes to the store directly, so neither the dialog's typing delay nor its grid plays a part. The
// site is passed for every mode; the rows for mode 18 depend on it.
void PickListTest::keywordNarrowsTheList()
{
    QFETCH(int, mode);
    QFETCH(QString, keyword);
    QFETCH(QStringList, listed);

    TestDb t;
    addPickListRecords(t.db());
    const common::Session session = fixtures::userOfTwoSites();
    dialogs::PickListStore store(t.db(), session);
    const dialogs::PickListRows rows = store.search(mode, keyword, kSiteOne);
    QStringList found;
    // The first cell is the record's number, the same value keys() reads from a grid.
    for (const QStringList& row : rows.rows)
        found << row.first();
    QCOMPARE(found, listed);
}

void PickListTest::okWithoutChosenRowAsksForOne_data()
{
    QTest::addColumn<int>("mode");
    QTest::addColumn<QString>("asked");
    QTest::newRow("suppliers") << 3 << "请先在列表中选中供应商，再点击确定！";
    QTest::newRow("sites") << 4 << "请先在列表中选中工地，再点击确定！";
}

// 确定 with no row chosen says what it waits for and keeps the list open;
// the window behind it hears nothing. An empty list has nothing to choose.
void PickListTest::okWithoutChosenRowAsksForOne()
{
    QFETCH(int, mode);
    QFETCH(QString, asked);
    TestDb t;
    addPickListRecords(t.db());
    common::Session session = fixtures::userOfTwoSites();
    ScriptedPrompter prompter;
    app::WindowContext context{session, t.db(), prompter, nullptr};

    // This dialog has to be shown, unlike in most tests here, because a real mouse click and
    // isVisible() both need it.
    PickListDialog nothingClicked(context, PickListRequest{mode}, nullptr, nullptr);
    nothingClicked.show();
    QVERIFY(QTest::qWaitForWindowExposed(&nothingClicked));
    QVERIFY(nothingClicked.grid()->model()->rowCount() > 0);
    prompter.expectInform(asked);
    QTest::mouseClick(nothingClicked.findChild<QPushButton*>(QStringLiteral("cmd1")), Qt::LeftButton);
    QVERIFY2(prompter.done(), qPrintable(prompter.pending()));
    QVERIFY(nothingClicked.isVisible());
    // Rejected is 0, also the result of a dialog that has not been closed. Together with
    // isVisible() above it shows that the click neither accepted nor closed it.
    QCOMPARE(nothingClicked.result(), int(QDialog::Rejected));
    QVERIFY(!nothingClicked.picked());

    // A mode without a list shows an empty grid.
    PickListDialog noList(context, PickListRequest{27}, nullptr, nullptr);
    QCOMPARE(noList.grid()->model()->rowCount(), 0);
    QCOMPARE(noList.grid()->model()->columnCount(), 0);
    // Refused without a message: none is scripted for this case, since asking for a row makes no
    // sense when there is none.
    QVERIFY(!noList.HandBackPickedRow());
    QVERIFY(prompter.done());
}

void PickListTest::sortedListHandsBackTheClickedRow()
{
    TestDb t;
    addPickListRecords(t.db());
    common::Session session = fixtures::userOfTwoSites();
    ScriptedPrompter prompter;
    app::WindowContext context{session, t.db(), prompter, nullptr};
    PickListDialog dialog(context, PickListRequest{2}, nullptr, nullptr);

    // The first click sorts upwards, which leaves 2, 3 as they were; the second turns the order
    // round.
    common::SortGridByHeaderClick(dialog.grid(), 0);
    common::SortGridByHeaderClick(dialog.grid(), 0);  // descending: 3 before 2
    QCOMPARE(keys(dialog.grid()), (QStringList{"3", "2"}));
    // After sorting, 乙五金 stands in row 1. In the unsorted list row 1 was 丙's综合, so a dialog that
    // looked up the shown row number in the original order would hand back the wrong supplier.
    dialog.grid()->selectRow(rowShowing(dialog.grid(), 1, "乙五金"));
    QVERIFY(dialog.HandBackPickedRow());
    QCOMPARE(dialog.picked()->value(), QString("乙五金"));
}

void PickListTest::keywordRefillDropsSortAndChoice()
{
    TestDb t;
    addPickListRecords(t.db());
    common::Session session = fixtures::userOfTwoSites();
    ScriptedPrompter prompter;
    app::WindowContext context{session, t.db(), prompter, nullptr};
    PickListDialog dialog(context, PickListRequest{3}, nullptr, nullptr);

    common::SortGridByHeaderClick(dialog.grid(), 1);
    QVERIFY(headers(dialog.grid()).at(1).startsWith("↓"));
    dialog.grid()->selectRow(0);
    // The box narrows the list a moment after the last key.
    dialog.findChild<QLineEdit*>("TxtPm")->setText("乙");
    // Still all seven suppliers: setting the text only starts the delay. QTRY_COMPARE then lets
    // the event loop run until the search has taken place and only number 2 is left.
    QCOMPARE(keys(dialog.grid()).size(), 7);
    QTRY_COMPARE(keys(dialog.grid()), QStringList{"2"});
    // The arrow is gone from the title, so the refilled list is back to its unsorted state.
    QCOMPARE(headers(dialog.grid()), kSupplierHeaders);
    // The row chosen before is gone: OK waits for a row of the new list.
    prompter.expectInform(QStringLiteral("请先在列表中选中供应商"));
    QVERIFY(!dialog.HandBackPickedRow());
    QVERIFY2(prompter.done(), qPrintable(prompter.pending()));
}

// Each refused case grants a right that opens another register: 22 is enough for suppliers but not
// for accounts or sites, and 74 for accounts but not for suppliers. This shows that the dialog
// checks the right of the kind it lists. Mode 3 opens no register and asks for no right.
void PickListTest::addNeedsTheRightAndListsAgain_data()
{
    QTest::addColumn<int>("mode");
    QTest::addColumn<int>("function");
    QTest::addColumn<QString>("denied");   // the message, or empty
    QTest::addColumn<QString>("opened");   // the register opened, or empty

    QTest::newRow("bank account without the right") << 0 << 22 << "您没有添加银行账户的权限!" << QString();
    QTest::newRow("bank account") << 0 << 74 << QString() << "银行帐管理";
    QTest::newRow("supplier without the right") << 1 << 74 << "您没有添加供应商的权限!" << QString();
    QTest::newRow("supplier") << 16 << 22 << QString() << "供应商管理";
    QTest::newRow("site without the right") << 4 << 22 << "您没有添加工地的权限!" << QString();
    QTest::newRow("site") << 4 << 1 << QString() << "gdcs";
    QTest::newRow("all suppliers only list again") << 3 << 22 << QString() << QString();
}

void PickListTest::addNeedsTheRightAndListsAgain()
{
    QFETCH(int, mode);
    QFETCH(int, function);
    QFETCH(QString, denied);
    QFETCH(QString, opened);

    TestDb t;
    addPickListRecords(t.db());
    common::Session session = fixtures::userOfTwoSites();
    session.functionList = functionsGranting(function);
    ScriptedPrompter prompter;
    if (!denied.isEmpty())
        prompter.expectInform(denied);
    app::WindowContext context{session, t.db(), prompter, nullptr};

    // Each register adds one record of its kind; the dialog lists it after.
    QStringList opens;
    app::WindowRegistry registry;
    // Stands in for a register window: it notes how it was opened, inserts the record and returns
    // no widget. The dialog must accept that null and still read its list again. name and sql are
    // captured by value because the returned function runs after this call has ended.
    const auto addsRecord = [&opens, &t, &session](const QString& name, const QString& sql) {
        return [&opens, &t, &session, name, sql](app::WindowContext&, const app::WindowProfile& profile) -> QWidget* {
            opens << name + QString("/%1").arg(profile.callerCode) + QString(" page %1").arg(profile.selectedPage);
            // An extra entry makes the comparison of opens below fail if the register was opened
            // with pages other than the first visible.
            if (profile.visiblePages != QList<int>{0})
                opens << QStringLiteral("other pages shown");
            t->exec(sql);
            // The site list is limited to the session's sites, so the new row in the table would
            // not appear without this.
            if (name == "gdcs")
                session.addSite("三号工地");
            return nullptr;
        };
    };
    registry.add("银行帐管理", addsRecord("银行帐管理", "INSERT INTO 银行帐户 (编号, 帐户, 开户行) VALUES "
                                                      "('ZH004', '6222-004', '农业银行')"));
    // Marked in all five places of 类别, so the new supplier belongs to every kind, including the
    // hauliers of mode 16.
    registry.add("供应商管理", addsRecord("供应商管理", "INSERT INTO 原材料供应商 (编号, 类别, 供应商名称) VALUES "
                                                      "(8, '11111', '庚全能')"));
    registry.add("gdcs", addsRecord("gdcs", "INSERT INTO 工地名称 (工地编号, 工地名称) VALUES (4, '三号工地')"));

    PickListDialog dialog(context, PickListRequest{mode}, nullptr, &registry);
    const int before = dialog.grid()->model()->rowCount();
    dialog.findChild<QLineEdit*>("TxtPm")->setText("no such name");
    // Called directly to narrow the list at once instead of waiting for the text box's delay. The
    // empty list makes the full re-reading below visible.
    dialog.RefillPickListByKeyword();
    QCOMPARE(dialog.grid()->model()->rowCount(), 0);

    dialog.AddPickListRecord();
    QCOMPARE(opens, opened.isEmpty() ? QStringList{} : QStringList{opened + "/0 page 0"});
    // The whole list again, the record just added included; the keyword stays.
    QCOMPARE(dialog.grid()->model()->rowCount(), before + (opened.isEmpty() ? 0 : 1));
    QCOMPARE(dialog.findChild<QLineEdit*>("TxtPm")->text(), QString("no such name"));
    QVERIFY2(prompter.done(), qPrintable(prompter.pending()));
}

void PickListTest::handBackFillsTheOpeningWindowsControls()
{
    TestDb t;
    addPickListRecords(t.db());
    common::Session session = fixtures::userOfTwoSites();
    ScriptedPrompter prompter;

    // The purchase-contract register's 乙方 block, as a plain window.
    QWidget window;
    window.setObjectName("供销合同");
    auto* party = new QComboBox(&window);
    party->setObjectName("Cmb3");
    // Editable, because the picked supplier is not among the box's items; a fixed list could not
    // show a text it does not contain.
    party->setEditable(true);
    party->addItems({"旧供应商"});
    // The controls are found by object name, so Txt6 to Txt10 must be named exactly as mode 19
    // writes them. The window owns them through their parent and deletes them.
    for (int i = 6; i <= 10; ++i)
        (new QLineEdit(&window))->setObjectName(QString("Txt%1").arg(i));
    dialogs::WidgetCallerWindow caller(window);
    app::WindowContext context{session, t.db(), prompter, &window};

    PickListDialog dialog(context, PickListRequest{19}, &caller, nullptr);
    // Row 1 is supplier 2, whose address, contact and position are checked in Txt6, Txt9 and
    // Txt10.
    dialog.grid()->selectRow(1);
    QVERIFY(dialog.HandBackPickedRow());
    QCOMPARE(party->currentText(), QString("乙五金"));
    QCOMPARE(party->count(), 1);  // the list of items is not changed
    QCOMPARE(window.findChild<QLineEdit*>("Txt6")->text(), QString("天津"));
    QCOMPARE(window.findChild<QLineEdit*>("Txt9")->text(), QString("王乙"));
    QCOMPARE(window.findChild<QLineEdit*>("Txt10")->text(), QString("厂长"));

    // A window without the named controls keeps the dialog open.
    QWidget stranger;
    dialogs::WidgetCallerWindow strangerCaller(stranger);
    PickListDialog second(context, PickListRequest{26}, &strangerCaller, nullptr);
    second.grid()->selectRow(0);
    // Mode 26 writes to Cmb7, which this window does not have. The failed write makes the
    // hand-back fail, and the dialog is not accepted as if the value had arrived.
    QVERIFY(!second.HandBackPickedRow());
    QCOMPARE(second.result(), int(QDialog::Rejected));
}

void PickListTest::pickReturnsTheChoiceOrNothing()
{
    TestDb t;
    addPickListRecords(t.db());
    common::Session session = fixtures::userOfTwoSites();
    ScriptedPrompter prompter;
    app::WindowContext context{session, t.db(), prompter, nullptr};

    // Two runs of the same dialog are scripted: the first chooses, the second cancels. The
    // prompter supplies the callback when pick() would show the dialog to the user.
    prompter.expectDialog(PickListDialog::kName, [](QDialog& dialog) {
        auto& list = static_cast<PickListDialog&>(dialog);
        // QVERIFY cannot be used in a lambda returning int, so a wrong title or an offered CmdAdd
        // ends in Rejected and fails at the has_value() check below. isHidden() is asked because
        // isVisible() is false for any button of a dialog that is not shown.
        if (dialog.windowTitle() != "供应商选取" || !dialog.findChild<QPushButton*>("CmdAdd")->isHidden())
            return int(QDialog::Rejected);
        list.grid()->selectRow(1);
        list.HandBackPickedRow();
        // Passes on the result that HandBackPickedRow set, so pick() sees a choice only if the
        // hand-back succeeded.
        return dialog.result();
    });
    prompter.expectDialog(PickListDialog::kName, [](QDialog&) { return int(QDialog::Rejected); });

    // The last field turns off the button for adding records, which the first callback checks.
    PickListRequest request{0, "供应商选取", false};
    const auto chosen = PickListDialog::pick(context, request, nullptr, nullptr);
    QVERIFY(chosen.has_value());
    // value() is the first value handed back and value2() the second; for accounts these are the
    // bank's name and the account number. Row 1 is ZH002.
    QCOMPARE(chosen->value(), QString("建设银行"));
    QCOMPARE(chosen->value2(), QString("6222-002"));
    QVERIFY(!PickListDialog::pick(context, request, nullptr, nullptr).has_value());
    QVERIFY(prompter.done());
}

void PickListTest::aFailingListIsReported()
{
    TestDb t;
    dropTable(t.db(), "银行帐户");
    common::Session session = fixtures::userOfTwoSites();
    ScriptedPrompter prompter;
    // Has to be scripted before the dialog is built, because the constructor reads the list and
    // reports the failure there.
    prompter.expectInform("列表读取失败");
    app::WindowContext context{session, t.db(), prompter, nullptr};

    PickListDialog dialog(context, PickListRequest{0}, nullptr, nullptr);
    QCOMPARE(dialog.grid()->model()->rowCount(), 0);
    // The dialog remains usable with an empty grid, and the refused hand-back adds no second
    // message.
    QVERIFY(!dialog.HandBackPickedRow());
    QVERIFY(prompter.done());
}

QUARROW_TEST(PickListTest)
#include "pick_list_test.moc"
