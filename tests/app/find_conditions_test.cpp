/*
 * Drives the main window with mouse clicks and checks what each query item lays out: the fields
 * and captions on show, what the lists offer, and the grid's headers, widths and rows. Each test
 * builds its own Panel, which fills a database, logs in a user holding every query and shows the
 * window. A node click lays out the item and fills its lists, entering a field refills those that
 * depend on others, and Command10 lists the rows, so data must be stored before the step that
 * reads it. Messages and dialogs are scripted: the expectation is queued before the action that
 * raises it, and done() tells whether any is left over.
 */
#include "app/find_items.h"
#include "app/main_window.h"
#include "app/query_tree.h"
#include "common/names.h"
#include "common/session.h"
#include "scripted_prompter.h"
#include "test_db.h"
#include "test_registry.h"
#include "ui/date_dialog.h"
#include "ui/window_registry.h"
#include "window_driving.h"

#include <QComboBox>
#include <QDate>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTableWidget>
#include <QTest>
#include <QToolButton>
#include <QTreeWidget>

using app::MainWindow;
using app::WindowRegistry;

namespace {

// The sites granted to the user. Tests write 丙工地 for a site outside them.
const QString kSiteA = QStringLiteral("甲工地");
const QString kSiteB = QStringLiteral("乙工地");

// A user with every query and no function, at both sites. The sites are the same constants that
// addConditionRows() stores, so the rows and the user's rights match by text.
common::Session everyQuery()
{
    common::Session s;
    s.personId = "010001";
    s.personName = "张三";
    // One character per entry: '0' withholds, '1' grants.
    s.functionList = QString(app::kFunctionCount, u'0');
    s.queryList = QString(app::kQueryItemCount, u'1');
    s.sites = {kSiteA, kSiteB};
    return s;
}

// Two sites, each with a unit of the same name and its own picker; a trade
// with one employee; a material with two 规格; a stage of site B.
void addConditionRows(platform::Db& db)
{
    db.exec("INSERT INTO 工地名称 (工地编号, 工地名称) VALUES (901, ?), (902, ?)", {kSiteA, kSiteB});
    db.exec("INSERT INTO 承包商 (工地编号, 承包商编号, 承包商名称) VALUES (901, 1, '土建队'), (902, 2, '土建队')");
    // Both units are called 土建队, so the name alone cannot tell the pickers apart; only together
    // with the site does it lead to 甲提货 (901) or 乙提货 (902).
    db.exec("INSERT INTO 提货人 (工地编号, 承包商编号, 提货人编号, 提货人姓名) VALUES (901, 1, 1, '甲提货'), "
            "(902, 2, 1, '乙提货')");
    db.exec("INSERT INTO 工种 (编号, 名称) VALUES (901, '架子工')");
    // Neither employee has a 工地名称. They count as people of no site, whom the lists offer next to
    // those of the user's sites.
    db.exec("INSERT INTO 员工表 (编号, 姓名, 工种) VALUES ('E901', '王架子', '架子工'), ('E902', '李电工', '电工')");
    db.exec("INSERT INTO 材料规格表 (编号, 品名, 规格) VALUES (9901, '测试钢', 'Φ12'), (9902, '测试钢', 'Φ14')");
    db.exec("INSERT INTO 工程进度表 (工地编号, 进度编号, 进度标志) VALUES (902, 1, '主体')");
}

// A logged-in main window over its own database, with helpers that act as the user would. main is
// declared last and so destroyed first, while the database, prompter and registry it was given
// still exist.
struct Panel {
    TestDb t{TestDb::Content::Seeded};
    ScriptedPrompter prompter;
    WindowRegistry registry;
    std::unique_ptr<MainWindow> main;

    Panel()
    {
        // Stored before the window is built, so that whatever it reads from the start on finds
        // these rows.
        addConditionRows(t.db());
        main = std::make_unique<MainWindow>(t.db(), prompter, registry, MainWindow::EndProgram{});
        main->logIn(everyQuery());
        main->show();
        // QApplication::focusWidget() answers only for an active window, and the cascade tests
        // compare it after their clicks.
        driving::activate(*main);
    }
    // Finds the node by its whole text at any depth and clicks the middle of its row. A failed
    // QVERIFY2 returns from this helper only: the test is marked as failed, but the caller carries
    // on with its next line.
    void clickNode(const QString& text)
    {
        auto* tree = driving::child<QTreeWidget>(*main, "Tree");
        const QList<QTreeWidgetItem*> found = tree->findItems(text, Qt::MatchExactly | Qt::MatchRecursive);
        QVERIFY2(!found.isEmpty(), qPrintable(text));
        // visualItemRect() is in viewport coordinates, so the row has to be scrolled into view
        // first; otherwise the click would land outside the viewport and hit nothing.
        tree->scrollToItem(found.first());
        QTest::mouseClick(tree->viewport(), Qt::LeftButton, {}, tree->visualItemRect(found.first()).center());
    }
    QComboBox* combo(const char* name) const { return driving::child<QComboBox>(*main, name); }
    QTableWidget* grid() const { return driving::child<QTableWidget>(*main, "MSH"); }
    // Into a field, as a click of the user's puts the focus there.
    void enter(const char* name) const
    {
        QWidget* field = driving::child<QWidget>(*main, name);
        // Close to the left edge the click misses a combo's arrow, so the field takes the focus
        // without opening its list. A field that already has the focus does not gain it anew,
        // which is why tests go through Txt0 before they enter the same field again.
        QTest::mouseClick(field, Qt::LeftButton, {}, QPoint(4, field->height() / 2));
    }
    // Writes the edit line only. Neither the focus nor the current index moves, and the text need
    // not be in the list, so "" stands for a field left blank.
    void choose(const char* name, const QString& text) const
    {
        combo(name)->setEditText(text);
    }
    // Goes from the field back to its label through the buddy link, as a caption has no name of
    // its own to look up here.
    QString caption(const char* name) const
    {
        QWidget* field = driving::child<QWidget>(*main, name);
        for (QLabel* label : main->findChildren<QLabel*>())
            if (label->buddy() == field)
                return label->text();
        // No label points at the field. The empty text then fails the comparison with any caption
        // a test expects.
        return {};
    }
    // isHidden() tells the field's own state, whereas isVisible() would also depend on its parents
    // being on screen.
    bool shown(const char* name) const { return !driving::child<QWidget>(*main, name)->isHidden(); }
};

// Keeps the list's order and its duplicates, so comparing the result with a QStringList checks
// sorting and repeated names as well.
QStringList items(const QComboBox* combo)
{
    QStringList out;
    for (int i = 0; i < combo->count(); ++i)
        out << combo->itemText(i);
    return out;
}

QStringList headerCaptions(const QTableWidget* grid)
{
    QStringList out;
    // A column without a header item adds an empty text rather than being skipped, so that index
    // and column number stay the same.
    for (int c = 0; c < grid->columnCount(); ++c)
        out << (grid->horizontalHeaderItem(c) ? grid->horizontalHeaderItem(c)->text() : QString());
    return out;
}

} // namespace

// Qt Test calls a slot once for each row of the slot with the same name plus _data. No state
// passes from one call to the next, since each builds a fresh Panel.
class FindConditionsTest : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void laysOutEachItem_data();
    void laysOutEachItem();
    void groupNodesOnlyReset();
    void anEmptyFirstListStillLaysTheGridOut();
    void cascadesFollowTheFieldsAsTheyStand();
    void specsAndStagesNeedTheirSource();
    void aTradeListsItsEmployeesInTheEmployeeQuery();
    void employeeQueryListsKeepToTheUsersSites();
    void employeeListsKeepToTheUsersSites_data();
    void employeeListsKeepToTheUsersSites();
    void dateButtonsFillTheirBoxes();
    void settlementAndMachineryItemsHideRunAndExport();
    void listedRowsKeepTheItemsLayout();
    void listedRowsCentreTheRowStepsHeaders_data();
    void listedRowsCentreTheRowStepsHeaders();
    void expensesAndReceiptsTrimSubjectAndHandler_data();
    void expensesAndReceiptsTrimSubjectAndHandler();
    void aClickKeepsTheStageList();
};

void FindConditionsTest::laysOutEachItem_data()
{
    QTest::addColumn<QString>("node");
    QTest::addColumn<QStringList>("shown");      // "field=caption" or "field"
    QTest::addColumn<QStringList>("hidden");
    QTest::addColumn<int>("columns");
    QTest::addColumn<QStringList>("someCaptions"); // "column=caption"

    // Columns count from 0, so 11 is the last of 12. The blank at the end of "备注 " belongs to the
    // caption; comparisons are exact, and trimming it here would fail the row.
    QTest::newRow("employees") << "员工信息查询" << QStringList{"Combo10=姓名", "Combo11=部门"}
                               << QStringList{"Combo13", "Text10", "Cd10", "Cmbgd", "CmbFK", "Combo12"} << 12
                               << QStringList{"3=部门", "6=身份证", "11=备注 "};
    QTest::newRow("team appraisals") << "班组考核查询" << QStringList{"Combo10=分包商名称", "Combo13=工地名称", "Text10", "Cd11"}
                                     << QStringList{"Combo11", "Cmbgd", "Combo12"} << 8
                                     << QStringList{"2=分包商", "7=工地名称 "};
    QTest::newRow("suppliers") << "供应商信息查询" << QStringList{"Combo10=供应商名称"}
                               << QStringList{"Combo13", "Text10", "Combo11"} << 8 << QStringList{"7=供应商法人 "};
    QTest::newRow("bulk receipts") << "大材入库查询"
                                   << QStringList{"Combo10=供应商", "Cmbgd=采购经办人", "CmbFK=付款标志", "Combo12=品名",
                                                  "Combo2=规格", "Combo13=工地名称"}
                                   << QStringList{"Combo11", "Txt0", "Cmb1"} << 14
                                   << QStringList{"2=供应商姓名", "13=原始单号"};
    // This is also the node that the test clicks first, so this row covers a second click on the
    // item already laid out.
    QTest::newRow("expenses") << "其它支出查询" << QStringList{"CmbFK=支出项目", "Combo13=工地名称", "Text11"}
                              << QStringList{"Combo10", "Cmbgd", "Combo12"} << 8 << QStringList{"6=支出项目"};
    QTest::newRow("rentals") << "租赁周转材料查询"
                             << QStringList{"Combo10=租赁商", "Combo13=业务类型", "Cmbgd=工地名称", "Combo12"}
                             << QStringList{"CmbFK", "Combo11"} << 11 << QStringList{"0= 序号", "9=单位"};
    QTest::newRow("bulk issues") << "大材出库查询"
                                 << QStringList{"Txt0=编号", "Combo13=工地名称", "Cmb1=领料部门", "Cmb2=领料人",
                                                "Cmb5=工程进度", "Combo12", "Text10"}
                                 << QStringList{"Combo10", "Cmbgd", "CmbFK"} << 13 << QStringList{"4=领料部门"};
    // Entries without "=" check only that the field shows, not what its caption says.
    QTest::newRow("sundry returns") << "零星材料退库查询" << QStringList{"Txt0", "Cmb2"} << QStringList{"Combo10"} << 13
                                    << QStringList{"11=退库部门"};
    QTest::newRow("contract payments") << "总(分)包合同付款查询" << QStringList{"Combo10=分包商名称", "Cmbgd=工地名称"}
                                       << QStringList{"Combo13", "CmbFK"} << 10
                                       << QStringList{"0=合同编号", "1=序号", "4=支取金额"};
    QTest::newRow("sundry direct") << "零星材料直进直出查询"
                                   << QStringList{"Combo10=经办人", "Cmbgd=供应商名称", "CmbFK=付款标志"}
                                   << QStringList{"Txt0"} << 17 << QStringList{"16=供应商名称 "};
}

// Checks one item's strip and header right after the click, without running the query. The final
// done() also shows that no scripted prompt was left waiting.
void FindConditionsTest::laysOutEachItem()
{
    QFETCH(QString, node);
    QFETCH(QStringList, shown);
    QFETCH(QStringList, hidden);
    QFETCH(int, columns);
    QFETCH(QStringList, someCaptions);
    Panel p;
    p.clickNode("其它支出查询");  // another item first: nothing of it may carry over
    p.clickNode(node);
    for (const QString& entry : shown) {
        // "Combo10=姓名" splits into two parts and has its caption compared; "Text10" gives one part
        // and is only checked for being shown.
        const QStringList parts = entry.split('=');
        // The byte array has to outlive the calls below, as constData() points into it.
        const QByteArray name = parts.first().toUtf8();
        QVERIFY2(p.shown(name.constData()), name.constData());
        if (parts.size() > 1)
            QCOMPARE(p.caption(name.constData()), parts.at(1));
    }
    for (const QString& name : hidden)
        QVERIFY2(!p.shown(name.toUtf8().constData()), qPrintable(name));
    // Compared before the captions: a wrong count ends the test here, and header.at() below needs
    // an index inside the list.
    QCOMPARE(p.grid()->columnCount(), columns);
    const QStringList header = headerCaptions(p.grid());
    for (const QString& entry : someCaptions) {
        // Cut at the first "=": "6=身份证" gives column 6 and 身份证. mid() keeps blanks, so "0= 序号"
        // expects the leading one.
        const int at = entry.indexOf('=');
        QCOMPARE(header.at(entry.left(at).toInt()), entry.mid(at + 1));
    }
    QVERIFY2(p.prompter.done(), qPrintable(p.prompter.pending()));
}

// A group node has no query of its own: a click on it clears the grid to no columns and hides the
// condition combos, but leaves the period fields and the run button.
void FindConditionsTest::groupNodesOnlyReset()
{
    Panel p;
    // This item shows Combo10, Combo13 and Text10, so the checks below can tell the fields that
    // get hidden from those that stay.
    p.clickNode("班组考核查询");
    QVERIFY(p.shown("Text10"));
    for (const char* node : {"人员查询", "员工结算查询"}) {
        p.clickNode(QString::fromUtf8(node));
        QCOMPARE(p.grid()->columnCount(), 0);
        QVERIFY(!p.shown("Combo10"));
        QVERIFY(!p.shown("Combo13"));
        QVERIFY(p.shown("Text10"));  // the period fields stay as they were
        QVERIFY(driving::child<QPushButton>(*p.main, "Command10")->isVisible());
    }
    // The header marks and widths: 身份证 right, 编号 centred, 1460 twips.
    p.clickNode("员工信息查询");
    // textAlignment() also carries the vertical flags; the mask leaves the horizontal part to
    // compare.
    QCOMPARE(p.grid()->horizontalHeaderItem(6)->textAlignment() & Qt::AlignHorizontal_Mask, int(Qt::AlignRight));
    QCOMPARE(p.grid()->horizontalHeaderItem(1)->textAlignment() & Qt::AlignHorizontal_Mask, int(Qt::AlignHCenter));
    // Widths are given in twips, 15 to the pixel at 96 dpi, and integer division drops the rest:
    // 1460 / 15 is 97.
    QCOMPARE(p.grid()->columnWidth(1), 1460 / 15);
    QVERIFY(p.prompter.done());
}

// With no employee to offer, the item must still show its period fields and set up all 14 columns
// with captions and widths.
void FindConditionsTest::anEmptyFirstListStillLaysTheGridOut()
{
    Panel p;
    // Deleted after the login but before the click, because it is the click that fills the item's
    // lists.
    p.t.db().exec("DELETE FROM 员工表");
    p.clickNode("员工工资查询");
    QCOMPARE(p.combo("Combo10")->count(), 0);
    QCOMPARE(p.combo("Combo13")->count(), 0);  // the lists after the empty one stay empty
    QCOMPARE(p.grid()->columnCount(), 14);
    QCOMPARE(headerCaptions(p.grid()).at(4), QString("支取日期"));
    QVERIFY(p.shown("Text10"));
    QCOMPARE(p.grid()->columnWidth(5), 2736 / 15);
}

// Follows the chain from site (Combo13) to unit or trade (Cmb1) to person (Cmb2). Each list is
// filled on entering its field, from what the fields before it say at that moment, not from what
// they said when last visited.
void FindConditionsTest::cascadesFollowTheFieldsAsTheyStand()
{
    Panel p;
    p.clickNode("大材出库查询");

    // No site: the message, then the site field with the user's sites.
    p.prompter.expectInform("工地名称不能为空，请选择工地名称！");
    p.enter("Cmb1");
    QVERIFY2(p.prompter.done(), qPrintable(p.prompter.pending()));
    // The click went to Cmb1, but the focus ends in the field that has to be filled first. The
    // cast gives both sides of QCOMPARE the same type.
    QCOMPARE(QApplication::focusWidget(), static_cast<QWidget*>(p.combo("Combo13")));
    QVERIFY(items(p.combo("Combo13")).contains(kSiteA));
    QVERIFY(items(p.combo("Combo13")).contains(kSiteB));

    // Units of the site, then every trade.
    p.choose("Combo13", kSiteA);
    p.enter("Cmb1");
    // On a list, startsWith() compares the whole first entry: the site's unit has to come before
    // the trades.
    QVERIFY(items(p.combo("Cmb1")).startsWith("土建队"));
    QVERIFY(items(p.combo("Cmb1")).contains("架子工"));

    // A trade lists its employees, from every site.
    p.choose("Cmb1", "架子工");
    p.enter("Cmb2");
    QCOMPARE(items(p.combo("Cmb2")), QStringList{"王架子"});

    // A site changed without revisiting the unit: the pickers of the new site.
    p.enter("Txt0");
    p.choose("Cmb1", "土建队");
    p.enter("Cmb2");
    QCOMPARE(items(p.combo("Cmb2")), QStringList{"甲提货"});
    // Cmb1 still says 土建队, a name both sites have. Were the pickers tied to the unit as chosen
    // under site A, 甲提货 would show up again; 乙提货 proves that the site is read on entering Cmb2.
    p.choose("Combo13", kSiteB);
    p.enter("Txt0");
    p.enter("Cmb2");
    QCOMPARE(items(p.combo("Cmb2")), QStringList{"乙提货"});

    // No unit: the picker list stays empty.
    p.enter("Txt0");
    p.choose("Cmb1", "");
    p.prompter.expectInform("请选择工地名称和领(退)料部门");
    p.enter("Cmb2");
    QCOMPARE(p.combo("Cmb2")->count(), 0);
    QVERIFY2(p.prompter.done(), qPrintable(p.prompter.pending()));
}

// The stage list (Cmb5) needs a site and the 规格 list (Combo2) a 品名. Entering either one too early
// brings a message, whose wording for the missing 品名 differs between the two items tried here.
void FindConditionsTest::specsAndStagesNeedTheirSource()
{
    Panel p;
    p.clickNode("大材出库查询");
    p.prompter.expectInform("请选择工地名称！");
    p.enter("Cmb5");
    p.choose("Combo13", kSiteB);
    p.enter("Cmb5");
    // 主体 is stored for site 902 only, so the list depends on the site just chosen.
    QCOMPARE(items(p.combo("Cmb5")), QStringList{"主体"});
    p.prompter.expectInform("品名不能为空，请选择品名！");
    p.enter("Combo2");
    QCOMPARE(QApplication::focusWidget(), static_cast<QWidget*>(p.combo("Combo12")));

    // The standard strip asks in its own words.
    p.clickNode("大材入库查询");
    p.prompter.expectInform("请选择品名！");
    p.enter("Combo2");
    p.choose("Combo12", "测试钢");
    p.enter("Combo2");
    // The extra parentheses keep the comma inside the braces from splitting the macro's arguments.
    QCOMPARE(items(p.combo("Combo2")), (QStringList{"Φ12", "Φ14"}));
    QVERIFY2(p.prompter.done(), qPrintable(p.prompter.pending()));
}

void FindConditionsTest::aTradeListsItsEmployeesInTheEmployeeQuery()
{
    Panel p;
    p.clickNode("员工信息查询");
    QVERIFY(items(p.combo("Combo10")).contains("李电工"));
    QVERIFY(items(p.combo("Combo11")).contains("架子工"));
    // Here the second field narrows the first: the click has offered all names, and entering
    // Combo10 again after choosing a trade leaves only that trade's people.
    p.choose("Combo11", "架子工");
    p.enter("Combo10");
    QCOMPARE(items(p.combo("Combo10")), QStringList{"王架子"});
    QVERIFY(p.prompter.done());
}

// 员工信息查询 lists its names once and its trades from the people of the
// user's sites and of none, as its rows keep to them; a trade chosen lists
// that trade's people among them.
void FindConditionsTest::employeeQueryListsKeepToTheUsersSites()
{
    Panel p;
    // E903 is a namesake of E901 at one of the user's sites. E904 and E905 belong to a site he
    // does not have; E904 shares the trade of 李电工, while E905 is the only 钢筋工 added.
    p.t->exec("INSERT INTO 员工表 (编号, 姓名, 工种, 工地名称) VALUES ('E903', '王架子', '架子工', ?), "
              "('E904', '赵外地', '电工', '丙工地'), ('E905', '钱外地', '钢筋工', '丙工地')",
              {kSiteA});
    p.clickNode("员工信息查询");
    QCOMPARE(items(p.combo("Combo10")), (QStringList{"李电工", "王架子"}));
    // 钢筋工 is missing because its only holder works elsewhere; 电工 stays on account of 李电工, not of
    // 赵外地.
    QCOMPARE(items(p.combo("Combo11")), (QStringList{"架子工", "电工"}));
    p.choose("Combo11", "电工");
    p.enter("Combo10");
    QCOMPARE(items(p.combo("Combo10")), QStringList{"李电工"});
    QVERIFY(p.prompter.done());
}

void FindConditionsTest::employeeListsKeepToTheUsersSites_data()
{
    QTest::addColumn<QString>("node");
    QTest::addColumn<QString>("field");
    QTest::addColumn<QStringList>("offered");
    // 王架子 stands twice, for E901 without a site and E903 at site A. These lists show bare names,
    // so the two entries look alike.
    const QStringList twice{"李电工", "王架子", "王架子"};
    QTest::newRow("bulk receipts' purchaser") << "大材入库查询" << "Cmbgd" << twice;
    // The wages list adds the number where a name occurs more than once; 李电工 is unique and stays
    // bare.
    QTest::newRow("wages' employee") << "员工工资查询" << "Combo10"
                                     << QStringList{"李电工", "王架子（E901）", "王架子（E903）"};
    QTest::newRow("sundry receipts' handler") << "零星材料入库查询" << "Combo10" << twice;
    QTest::newRow("sundry direct deliveries' handler") << "零星材料直进直出查询" << "Combo10" << twice;
}

// The people of the user's sites and of none, one entry per employee (a
// namesake at his site twice, or once by each number where the list finds
// him by it), never those of another site.
void FindConditionsTest::employeeListsKeepToTheUsersSites()
{
    QFETCH(QString, node);
    QFETCH(QString, field);
    Panel p;
    // Stored before the node click, which fills the list under test. 赵外地 of 丙工地 must not turn up
    // in any of them.
    p.t->exec("INSERT INTO 员工表 (编号, 姓名, 工种, 工地名称) VALUES ('E903', '王架子', '架子工', ?), "
              "('E904', '赵外地', '电工', '丙工地')",
              {kSiteA});
    p.t->exec("INSERT INTO 材料品名表 (编号, 类别, 品名) VALUES (9901, '零星材料', '测试钉')");
    p.clickNode(node);
    QFETCH(QStringList, offered);
    QCOMPARE(items(p.combo(field.toUtf8().constData())), offered);
    QVERIFY2(p.prompter.done(), qPrintable(p.prompter.pending()));
}

void FindConditionsTest::dateButtonsFillTheirBoxes()
{
    Panel p;
    p.clickNode("大材退库查询");
    const QDate day(2016, 3, 8);
    // The handler plays the user inside the dialog, and what it returns is the dialog's result.
    // static_cast checks nothing, so it relies on the date dialog being the one opened under this
    // name.
    p.prompter.expectDialog(names::window::kDate, [day](QDialog& dialog) {
        static_cast<common::DateDialog&>(dialog).clickDay(day);
        return int(QDialog::Accepted);
    });
    QTest::mouseClick(driving::child<QToolButton>(*p.main, "Cd11"), Qt::LeftButton);
    // The box shows year, month and day with leading zeros: 8 March becomes 2016-03-08.
    QCOMPARE(driving::child<QLineEdit>(*p.main, "Text11")->text(), QString("2016-03-08"));
    // Closed without a click: the box keeps its date.
    p.prompter.expectDialog(names::window::kDate, [](QDialog&) { return int(QDialog::Rejected); });
    QTest::mouseClick(driving::child<QToolButton>(*p.main, "Cd11"), Qt::LeftButton);
    QCOMPARE(driving::child<QLineEdit>(*p.main, "Text11")->text(), QString("2016-03-08"));
    QVERIFY2(p.prompter.done(), qPrintable(p.prompter.pending()));
}

// Clicking one of these items asks for another window. The two in the loop also take away
// Command10 and Command4, while the contract item, which asks for one too, leaves them.
void FindConditionsTest::settlementAndMachineryItemsHideRunAndExport()
{
    Panel p;
    auto* run = driving::child<QPushButton>(*p.main, "Command10");
    auto* exporting = driving::child<QPushButton>(*p.main, "Command4");
    for (const char* node : {"供应商结算查询", "租赁机械设备查询"}) {
        p.prompter.expectInform("");  // the window is not registered in this test
        p.clickNode(QString::fromUtf8(node));
        QVERIFY2(!run->isVisible() && !exporting->isVisible(), node);
        // An ordinary item brings both buttons back, so the next round starts with them visible
        // and its hiding is really observed.
        p.clickNode("收款查询");
        QVERIFY(run->isVisible() && exporting->isVisible());
    }
    p.prompter.expectInform("");
    p.clickNode("总(分)包合同查询");
    QVERIFY(run->isVisible() && exporting->isVisible());
    QVERIFY2(p.prompter.done(), qPrintable(p.prompter.pending()));
    // The rule is also asked directly, without the window, once for each answer.
    QVERIFY(app::find::hidesRunAfterOpening("供应商结算查询"));
    QVERIFY(!app::find::hidesRunAfterOpening("原材料库存查询"));
}

// Runs three items one after another in the same window. Each one's rows are stored just before
// its own click, and the layout left by the item before must not show through.
void FindConditionsTest::listedRowsKeepTheItemsLayout()
{
    Panel p;
    p.t.db().exec("INSERT INTO 合同付款表 (合同编号, 机器编号, 姓名, 金额, 发生日期, 工地名称) VALUES "
                  "('HT01', 1, '乙方', 1234.5, ?, ?), ('HT02', 1, '乙方', -12, ?, ?)",
                  {QDate(2016, 1, 2), kSiteA, QDate(2016, 1, 3), kSiteB});
    p.clickNode("总(分)包合同付款查询");
    QTest::mouseClick(driving::child<QPushButton>(*p.main, "Command10"), Qt::LeftButton);
    // No running number: the contract first, its payment serial under 序号.
    QCOMPARE(p.grid()->rowCount(), 3);
    QCOMPARE(driving::cell(p.grid(), 0, 0), QString("HT01"));
    QCOMPARE(driving::cell(p.grid(), 0, 1), QString("1"));
    QCOMPARE(driving::cell(p.grid(), 0, 4), QString("1234.50"));
    QCOMPARE(driving::cell(p.grid(), 1, 4), QString("-12.00"));
    QCOMPARE(driving::cell(p.grid(), 2, 0), QString("合计"));
    QCOMPARE(driving::cell(p.grid(), 2, 4), QString("1222.50"));
    QCOMPARE(p.grid()->item(0, 4)->textAlignment() & Qt::AlignHorizontal_Mask, int(Qt::AlignRight));
    QCOMPARE(headerCaptions(p.grid()).at(1), QString("序号"));

    // Receipts widen three columns once rows are listed.
    p.t.db().exec("INSERT INTO 入帐表 (编号, 日期, 金额, 工地名称, 项目, 行ID) VALUES ('SK1', ?, 7, ?, '进度款', 1)",
                  {QDate(2016, 1, 1), kSiteA});
    p.clickNode("收款查询");
    // 2170 / 15 is 144 pixels at set-up and 2670 / 15 is 178 after the run, so the width has to be
    // read on both sides of the click.
    QCOMPARE(p.grid()->columnWidth(2), 2170 / 15);
    QTest::mouseClick(driving::child<QPushButton>(*p.main, "Command10"), Qt::LeftButton);
    QCOMPARE(p.grid()->columnWidth(2), 2670 / 15);
    QCOMPARE(driving::cell(p.grid(), 0, 3), QString("7.00"));

    // Haulage shows its payment mark in words; any non-zero mark is paid.
    p.t.db().exec("INSERT INTO 运力明细表 (编号, 日期, 工地名称, 付款标志, 金额) VALUES ('YL1', ?, ?, 1, 5), "
                  "('YL2', ?, ?, 0, 6)",
                  {QDate(2016, 1, 1), kSiteA, QDate(2016, 1, 2), kSiteA});
    p.clickNode("运力查询");
    QCOMPARE(items(p.combo("CmbFK")), (QStringList{"已付", "未付"}));
    QTest::mouseClick(driving::child<QPushButton>(*p.main, "Command10"), Qt::LeftButton);
    QCOMPARE(driving::cell(p.grid(), 0, 9), QString("已付"));
    QCOMPARE(driving::cell(p.grid(), 1, 9), QString("未付"));
    // Row 2 is the total under two listed rows: 5 + 6 = 11.
    QCOMPARE(driving::cell(p.grid(), 2, 10), QString("11.00"));
    QVERIFY2(p.prompter.done(), qPrintable(p.prompter.pending()));
}

void FindConditionsTest::listedRowsCentreTheRowStepsHeaders_data()
{
    QTest::addColumn<QString>("node");
    // Each statement has two placeholders, the date first and the site second, because the test
    // binds its values in that order for every row.
    QTest::addColumn<QString>("rows");        // a row of the item's table
    QTest::addColumn<int>("column");
    QTest::addColumn<int>("atSetUp");         // the header's alignment before and after the run
    QTest::addColumn<int>("listed");
    QTest::addColumn<int>("cell");            // the first row's cell keeps its mark
    // Kept as int to match the columns declared above; a bare enum value streamed into a row would
    // not have the declared type.
    const int centre = Qt::AlignHCenter, right = Qt::AlignRight, left = Qt::AlignLeft;
    // The amount column shows the three values apart: its header is right-aligned at set-up and
    // centred once rows are listed, while the cell stays right-aligned throughout.
    QTest::newRow("contract payments centre 1 to 9 once listed")
        << "总(分)包合同付款查询"
        << "INSERT INTO 合同付款表 (合同编号, 机器编号, 姓名, 金额, 发生日期, 工地名称) VALUES ('HT01', 1, '乙方', 5, ?, ?)"
        << 4 << right << centre << right;
    QTest::newRow("issues leave the running number to its mark")
        << "大材出库查询"
        << "INSERT INTO 材料出库表 (编号, 日期, 工地名称, 品名, 数量, 行ID) VALUES ('CK1', ?, ?, '测试钢', 1, 1)" << 0
        << centre << left << left;
    QTest::newRow("team appraisals centre their site once listed")
        << "班组考核查询"
        << "INSERT INTO 班组考勤表 (编号, 姓名, 工种, 日期, 大工人数, 小工人数, 工地名称) VALUES ('BZ1', '甲队', '木工', ?, 2, 1, ?)"
        << 7 << left << centre << left;
    QTest::newRow("bulk receipts leave 总量 to its mark once listed")
        << "大材入库查询"
        << "INSERT INTO 材料入库表 (编号, 姓名, 日期, 品名, 总量, 工地名称, 行ID) VALUES ('RK1', '甲', ?, '测试钢', 3, ?, 1)"
        << 8 << centre << right << right;
}

// The set-up centres the headers of its range, the row step those of its
// own; the cells keep the header string's marks.
void FindConditionsTest::listedRowsCentreTheRowStepsHeaders()
{
    QFETCH(QString, node);
    QFETCH(QString, rows);
    QFETCH(int, column);
    QFETCH(int, atSetUp);
    QFETCH(int, listed);
    QFETCH(int, cell);
    Panel p;
    p.t.db().exec(rows, {QDate(2016, 1, 2), kSiteA});
    p.clickNode(node);
    // Fetches the header item on each call, so no pointer is held across the run, which may set up
    // the header again.
    const auto header = [&p, column] {
        return int(p.grid()->horizontalHeaderItem(column)->textAlignment() & Qt::AlignHorizontal_Mask);
    };
    QCOMPARE(header(), atSetUp);
    // This item alone gets a site before it runs; the others run with their fields as the click
    // left them.
    if (node == QStringLiteral("大材出库查询"))
        p.choose("Combo13", kSiteA);
    QTest::mouseClick(driving::child<QPushButton>(*p.main, "Command10"), Qt::LeftButton);
    // The cell check below reads row 0, so at least one row has to be there.
    QVERIFY(p.grid()->rowCount() >= 1);
    QCOMPARE(header(), listed);
    QCOMPARE(int(p.grid()->item(0, column)->textAlignment() & Qt::AlignHorizontal_Mask), cell);
    QVERIFY2(p.prompter.done(), qPrintable(p.prompter.pending()));
}

// All three texts are stored with a blank on either side, so trimmed and untrimmed columns can be
// told apart. 备注 of the receipts stands in the column that 事由 has in the expenses, which lets both
// rows share the same checks.
void FindConditionsTest::expensesAndReceiptsTrimSubjectAndHandler_data()
{
    QTest::addColumn<QString>("node");
    QTest::addColumn<QString>("rows");
    QTest::newRow("expenses") << "其它支出查询"
                              << "INSERT INTO 其它支出表 (编号, 日期, 费用, 事由, 工地名称, 项目, 经办人) "
                                 "VALUES ('QT1', ?, 5, ' 买灯 ', ?, ' 办公费 ', ' 王五 ')";
    QTest::newRow("receipts") << "收款查询"
                              << "INSERT INTO 入帐表 (编号, 日期, 金额, 备注, 工地名称, 项目, 经办人, 行ID) "
                                 "VALUES ('SK1', ?, 5, ' 买灯 ', ?, ' 办公费 ', ' 王五 ', 1)";
}

// 项目 and 经办人 show without their blanks; 事由 and 备注 as stored.
void FindConditionsTest::expensesAndReceiptsTrimSubjectAndHandler()
{
    QFETCH(QString, node);
    QFETCH(QString, rows);
    Panel p;
    p.t.db().exec(rows, {QDate(2016, 1, 2), kSiteA});
    p.clickNode(node);
    QTest::mouseClick(driving::child<QPushButton>(*p.main, "Command10"), Qt::LeftButton);
    QCOMPARE(driving::cell(p.grid(), 0, 6), QString("办公费"));
    QCOMPARE(driving::cell(p.grid(), 0, 7), QString("王五"));
    QCOMPARE(driving::cell(p.grid(), 0, 4), QString(" 买灯 "));
    QVERIFY2(p.prompter.done(), qPrintable(p.prompter.pending()));
}

// A click on any node empties the condition lists but the stage list.
void FindConditionsTest::aClickKeepsTheStageList()
{
    Panel p;
    p.clickNode("大材出库查询");
    p.choose("Combo13", kSiteB);
    // Entering the field with a site chosen fills the stage list, which gives the later clicks
    // something to keep.
    p.enter("Cmb5");
    QCOMPARE(items(p.combo("Cmb5")), QStringList{"主体"});
    p.clickNode("收款查询");
    QVERIFY(items(p.combo("Combo13")).contains(kSiteA));   // the other lists are the item's own
    p.clickNode("大材退库查询");
    // Cmb5 has not been entered since the two clicks, so 主体 is still the entry filled for site B.
    QCOMPARE(items(p.combo("Cmb5")), QStringList{"主体"});
    QCOMPARE(p.combo("Cmb1")->count(), 0);
    QVERIFY2(p.prompter.done(), qPrintable(p.prompter.pending()));
}

QUARROW_TEST(FindConditionsTest)
#include "find_conditions_test.moc"
