/*
 * Tests the query dialog and its store at three levels over one set of documents. The store is run
 * directly with a code and fields, and its status and lines are compared. The dialog is then run
 * against a caller, either a plain widget window or a recorder of writes, to see what an answer
 * changes there. The last tests cover the pickers and the lists that reload on focus. Field values
 * travel as "key=value" texts that fieldsFrom turns into QueryFields, and a ScriptedPrompter holds
 * the messages and dialogs each test expects.
 */
#include "ui/window_registry.h"
#include "dialogs/check_list_dialog.h"
#include "dialogs/pick_list_dialog.h"
#include "dialogs/query_conditions_dialog.h"
#include "dialogs/query_conditions_store.h"

#include "dialog_fixtures.h"
#include "scripted_prompter.h"
#include "test_db.h"
#include "test_registry.h"

#include <QComboBox>
#include <QFocusEvent>
#include <QLineEdit>
#include <QPushButton>
#include <QTableView>
#include <QTableWidget>
#include <QTest>

using dialogs::QueryConditionsDialog;
using dialogs::QueryConditionsStore;
using dialogs::QueryFields;
using dialogs::QueryResult;
using fixtures::kOtherSite;
using fixtures::kSiteOne;
using fixtures::kSiteTwo;
using fixtures::nullText;

namespace {

// The program's registry without any window.
const app::WindowRegistry kNoWindows;

// Late on the last day of the period 2024-03-01 .. 2024-03-05.
const QDateTime kLastEvening(QDate(2024, 3, 5), QTime(18, 30));
// kFirst to kFourth lie inside the period 2024-03-01 to 2024-03-05. kBefore and kAfter lie outside
// it, so a document bearing one of them is kept out by its date alone when its site is in scope.
const QDate kBefore(2024, 2, 28);
const QDate kFirst(2024, 3, 1);
const QDate kSecond(2024, 3, 2);
const QDate kThird(2024, 3, 3);
const QDate kFourth(2024, 3, 4);
const QDate kAfter(2024, 3, 6);

// Documents of every kind the dialog queries: inside the period (one of
// them late on its last day), before and after it, and at a site outside
// the user's scope.
void addDocuments(platform::Db& db)
{
    // The sites and stores come first, as the rows below refer to them by site name or store
    // number.
    fixtures::addSitesAndStores(db);
    const QString wage = "INSERT INTO 工资表 (工资编号, 日期, 姓名, 类别, 工地名称, 付款方式, 应付年份, 应付月份, "
                         "支取金额) VALUES (?, ?, ?, ?, ?, '现金', 2024, 2, 100)";
    // Both rows share the number GZ1, so this sheet gives two lines under code 1 but a single line
    // under code 11.
    db.exec(wage, {"GZ1", kLastEvening, "张三", "木工", kSiteOne});
    db.exec(wage, {"GZ1", kLastEvening, "李四", "钢筋工", kSiteOne});
    db.exec("UPDATE 工资表 SET 工资类型 = '日工资' WHERE 工资编号 = 'GZ1'");   // a batch sheet; the others are slips
    db.exec(wage, {"GZ2", kSecond, "王五", "钢筋工", kSiteTwo});
    // GZ3 is at a site in scope and fails only on its date. GZ4 has a date inside the period and
    // fails only on its site, so each filter is tested by itself.
    db.exec(wage, {"GZ3", kAfter, "张三", "木工", kSiteOne});
    db.exec(wage, {"GZ4", kThird, "赵六", "木工", kOtherSite});

    const QString receipt = "INSERT INTO 入帐表 (编号, 日期, 金额, 工地名称, 项目, 经办人) VALUES (?, ?, ?, ?, ?, ?)";
    // One minute before midnight: an end date compared as 2024-03-05 00:00 would lose this
    // receipt.
    db.exec(receipt, {"SK1", QDateTime(QDate(2024, 3, 5), QTime(23, 59)), 500.5, kSiteOne, "工程款", "张三"});
    db.exec(receipt, {"SK2", kFirst, 80.0, kSiteTwo, "材料款", "李四"});
    db.exec(receipt, {"SK3", kBefore, 10.0, kSiteOne, "工程款", "张三"});
    db.exec(receipt, {"SK4", kThird, 10.0, kOtherSite, "工程款", "张三"});

    const QString expense = "INSERT INTO 其它支出表 (编号, 日期, 费用, 事由, 工地名称, 项目, 经办人) "
                            "VALUES (?, ?, ?, ?, ?, ?, ?)";
    // The missing reason has to come back as an empty cell and must not shift the columns after
    // it.
    db.exec(expense, {"QT1", kFourth, 20.0, nullText(), kSiteOne, "水电费", "张三"});
    db.exec(expense, {"QT2", QDateTime(QDate(2024, 3, 5), QTime(21, 0)), 30.0, "办公", kSiteTwo, "办公费", "李四"});

    const QString haul = "INSERT INTO 运力明细表 (编号, 日期, 姓名, 运力工具, 工地名称, 付款标志, 单位) "
                         "VALUES (?, ?, ?, ?, ?, ?, ?)";
    // The payment flag is stored as 1 or 0 and expected back as text: YL1 reads 已付 and YL2 reads
    // 未付.
    db.exec(haul, {"YL1", QDateTime(QDate(2024, 3, 5), QTime(22, 0)), "赵运", "卡车", kSiteOne, 1, "吨"});
    db.exec(haul, {"YL2", kSecond, "赵运", "拖拉机", kSiteOne, 0, "车"});
    db.exec(haul, {"YL3", kSecond, "赵运", "卡车", kOtherSite, 0, "车"});

    db.exec("INSERT INTO 分包商 (编号, 分包商名称, 法人代表, 法人职务, 邮政编号, 电话, 地址, 银行, 帐号, 备注) VALUES "
            "('FBS001', '宏达劳务', '李四', '经理', '200001', '021-1', '上海', '工商银行', '6222', NULL)");
    db.exec("INSERT INTO 项目表 (编号, 项目名称, 计量单位, 成本单价) VALUES ('XM001', '土方', '立方米', 35.5), "
            "('XM002', '砌筑', '平方米', 12)");

    const QString stock = "INSERT INTO 材料规格表 (编号, 类别, 品名, 规格, 数量, 单位, 库房编号, 金额) "
                          "VALUES (?, '大材', ?, ?, ?, '吨', ?, ?)";
    // A typed null gives this article no quantity at all, which the stock query is expected to
    // show as 0.
    db.exec(stock, {1, "钢筋", "Φ12", QVariant(QMetaType(QMetaType::Double)), 1, 0.0});
    // Store 3 is not one of the user's, so this row stays out of the stock answers. Its spec Φ14
    // still appears in the spec list that focusReloadsLists checks.
    db.exec(stock, {2, "钢筋", "Φ14", 5.0, 3, 50.0});
    db.exec(stock, {3, "水泥", "P42.5", 20.0, 2, 8000.0});

    const QString settlement = "INSERT INTO 员工工资结算表 (编号, 工地名称, 部门, 姓名, 结算日期, 结算金额) "
                               "VALUES (?, ?, ?, ?, ?, ?)";
    db.exec(settlement, {"GzJ1", kSiteOne, "木工", "张三", QDateTime(QDate(2024, 3, 5), QTime(20, 0)), 900.0});
    // Same man, trade and site as GzJ1, but dated after the period, so only the date keeps it out.
    db.exec(settlement, {"GzJ2", kSiteOne, "木工", "张三", QDate(2024, 3, 10), 100.0});

    const QString team = "INSERT INTO 班组考勤表 (编号, 姓名, 工种, 日期, 大工人数, 小工人数, 工地名称) "
                         "VALUES (?, '宏达劳务', ?, ?, 3, 2, ?)";
    db.exec(team, {"BZ1", "木工班", QDateTime(QDate(2024, 3, 5), QTime(23, 0)), kSiteOne});
    db.exec(team, {"BZ2", "钢筋班", kFirst, kSiteTwo});
}

// Builds the fields from texts such as "first=张三"; fields not named keep the value QueryFields
// gives them.
QueryFields fieldsFrom(const QStringList& given)
{
    QueryFields f;
    // The map points into f itself, so writing through a slot fills the structure that is
    // returned.
    QMap<QString, QString*> slots{
        {"number", &f.number}, {"first", &f.first}, {"second", &f.second}, {"site", &f.site},
        {"start", &f.start}, {"end", &f.end}, {"category", &f.category}, {"name", &f.name},
        {"store", &f.store}, {"itemNumber", &f.itemNumber}, {"itemName", &f.itemName},
        {"partyNumber", &f.partyNumber}, {"partyName", &f.partyName}, {"legal", &f.legalRepresentative},
    };
    // The text before the first '=' is the key and the rest is the value, with blanks and further
    // '=' signs kept: "site= 一号工地 " puts the blanks into site as well. A key has to be one of the
    // slots above, as the value is written through the pointer found.
    for (const QString& pair : given)
        *slots.value(pair.section(u'=', 0, 0)) = pair.section(u'=', 1);
    return f;
}

// The end is given as a bare date, yet the whole of that day counts: GZ1 at 18:30 on 2024-03-05
// belongs to the period.
const QStringList kPeriod{"start=2024-03-01", "end=2024-03-05"};

// Finds a child by object name at any depth. A wrong name ends the test program through qFatal, so
// callers use the result without a null check, and the helper can return a value, which QVERIFY
// would not allow.
template <typename T>
T* child(QWidget& window, const QString& name)
{
    T* widget = window.findChild<T*>(name);
    if (!widget)
        qFatal("no child %s", qPrintable(name));
    return widget;
}

// Delivers the focus event straight to the field, so no window has to be shown or active.
// sendEvent returns after the event is handled, and a reloaded list can be read on the next line.
void focusInto(QWidget* field)
{
    QFocusEvent in(QEvent::FocusIn, Qt::MouseFocusReason);
    QApplication::sendEvent(field, &in);
}

QStringList comboItems(const QComboBox* combo)
{
    QStringList items;
    for (int i = 0; i < combo->count(); ++i)
        items << combo->itemText(i);
    return items;
}

} // namespace

// Qt Test runs a slot once per row of the _data slot that shares its name. Each test makes its own
// TestDb, so dropping a table in one leaves the others alone.
class QueryConditionsTest : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void everyCodeReturnsItsRows_data();
    void everyCodeReturnsItsRows();
    void namesakeFoundByNumber_data();
    void namesakeFoundByNumber();
    void pagesThatNeedAConditionOrAValidDate_data();
    void pagesThatNeedAConditionOrAValidDate();
    void queryFillsTheCallersListAndCloses();
    void landingByCode_data();
    void landingByCode();
    void errorsKeepTheDialogOpen();
    void unknownStoreIsToldThenNothingFound();
    void pickersWriteIntoTheFields();
    void focusReloadsLists();
};

void QueryConditionsTest::everyCodeReturnsItsRows_data()
{
    QTest::addColumn<int>("code");
    QTest::addColumn<QStringList>("given");
    // Counts all cells of a line, including those not picked, so an added or lost column is
    // noticed even where no text is compared.
    QTest::addColumn<int>("width");          // cells per line
    QTest::addColumn<QList<int>>("picked");  // the cells compared
    QTest::addColumn<QStringList>("lines");

    // The register's 30 columns and each row's 行ID.
    QTest::newRow("1 wage rows of the period, the last evening included")
        << 1 << kPeriod << 32 << QList<int>{0, 1, 3, 4}
        << QStringList{"1|GZ2|王五|钢筋工", "2|GZ1|张三|木工", "3|GZ1|李四|钢筋工"};
    // Two things are tested at once: the blanks around the site are ignored, and all the
    // conditions must hold together. GZ3 has the same name, trade and site but falls after the
    // period.
    QTest::newRow("1 name, trade and site")
        << 1 << (kPeriod + QStringList{"first=张三", "second=木工", "site= 一号工地 "}) << 32 << QList<int>{0, 1, 3}
        << QStringList{"1|GZ1|张三"};
    // Without dates GZ3 joins the answer, while GZ4 stays out because its site is not the user's.
    // The lines come in date order: GZ2 on the 2nd, GZ1 on the 5th, GZ3 on the 6th.
    QTest::newRow("1 no dates: every row of the user's sites")
        << 1 << QStringList{} << 32 << QList<int>{1} << QStringList{"GZ2", "GZ1", "GZ1", "GZ3"};
    // The site exists and GZ4 is there, but naming it does not widen the user's scope. With no
    // line returned, the width is not consulted.
    QTest::newRow("1 a site outside the user's sites") << 1 << QStringList{"site=" + kOtherSite} << 31
                                                       << QList<int>{1} << QStringList{};
    // A reversed period counts as a search that finds nothing, not as a bad date.
    QTest::newRow("1 end before start") << 1 << QStringList{"start=2024-03-05", "end=2024-03-01"} << 31
                                        << QList<int>{1} << QStringList{};
    // Both edges of the period are covered: SK2 falls on the first day and SK1 at 23:59 on the
    // last. SK3 fails on its date and SK4 on its site.
    QTest::newRow("3 receipts of the period") << 3 << kPeriod << 22 << QList<int>{0, 1, 3, 5}
                                              << QStringList{"1|SK2|80|二号工地", "2|SK1|500.5|一号工地"};
    QTest::newRow("3 by subject and handler") << 3 << (kPeriod + QStringList{"first=工程款", "second=张三"}) << 22
                                              << QList<int>{1} << QStringList{"SK1"};
    QTest::newRow("4 expenses, a NULL reason keeps its columns")
        << 4 << kPeriod << 22 << QList<int>{0, 1, 4, 5} << QStringList{"1|QT1||一号工地", "2|QT2|办公|二号工地"};
    QTest::newRow("5 haulage with its payment text") << 5 << kPeriod << 14 << QList<int>{0, 1, 7, 12, 13}
                                                     << QStringList{"1|YL2|拖拉机|未付|车", "2|YL1|卡车|已付|吨"};
    // YL3 is also a 卡车 inside the period, but its site keeps it out.
    QTest::newRow("5 by transport tool") << 5 << (kPeriod + QStringList{"second=卡车"}) << 14 << QList<int>{1}
                                         << QStringList{"YL1"};
    // The trailing bar is the empty last cell, since the party's 备注 is NULL.
    QTest::newRow("6 party by name") << 6 << QStringList{"partyName=宏达劳务"} << 10 << QList<int>{0, 1, 2, 8, 9}
                                     << QStringList{"FBS001|宏达劳务|李四|6222|"};
    QTest::newRow("6 legal representative trimmed") << 6 << QStringList{"legal= 李四 "} << 10 << QList<int>{0}
                                                    << QStringList{"FBS001"};
    QTest::newRow("7 claim item by number") << 7 << QStringList{"itemNumber=XM001"} << 4 << QList<int>{0, 1, 2, 3}
                                            << QStringList{"XM001|土方|立方米|35.5"};
    // Article 1 has no quantity and is listed with 0. Article 2 is missing because store 3 is not
    // the user's, so the lines go from 1 to 3.
    QTest::newRow("8 stock of the user's stores, NULL quantity as 0")
        << 8 << QStringList{"category=大材"} << 10 << QList<int>{0, 5, 7} << QStringList{"1|0|一号库房", "3|20|二号库房"};
    QTest::newRow("8 one store") << 8 << QStringList{"store=二号库房"} << 10 << QList<int>{0} << QStringList{"3"};
    QTest::newRow("8 a store not the user's") << 8 << QStringList{"store=外地库房"} << 10 << QList<int>{0}
                                              << QStringList{};
    QTest::newRow("9 settlements of the period by trade") << 9 << (kPeriod + QStringList{"second=木工"}) << 31
                                                          << QList<int>{0, 1, 3, 4} << QStringList{"1|GzJ1|木工|张三"};
    QTest::newRow("10 team attendance of the period")
        << 10 << kPeriod << 10 << QList<int>{0, 1, 2, 3} << QStringList{"1|BZ2|宏达劳务|钢筋班", "2|BZ1|宏达劳务|木工班"};
    QTest::newRow("10 by crew") << 10 << (kPeriod + QStringList{"second=木工班"}) << 10 << QList<int>{1}
                                << QStringList{"BZ1"};
    // GZ1's two rows fold into one line. GZ2 is in the period too but carries no 工资类型, which makes
    // it a slip and leaves it out.
    QTest::newRow("11 one line per wage sheet, no slip") << 11 << kPeriod << 20 << QList<int>{0, 1, 2}
                                                         << QStringList{"1|GZ1|一号工地"};
    // 李四 stands on the second row of GZ1, so a sheet is found through any employee on it.
    QTest::newRow("11 sheet of an employee") << 11 << (kPeriod + QStringList{"first=李四"}) << 20 << QList<int>{1}
                                             << QStringList{"GZ1"};
}

void QueryConditionsTest::everyCodeReturnsItsRows()
{
    QFETCH(int, code);
    QFETCH(QStringList, given);
    QFETCH(int, width);
    QFETCH(QList<int>, picked);
    QFETCH(QStringList, lines);

    TestDb t;
    addDocuments(t.db());
    const common::Session session = fixtures::userOfTwoSites();
    QueryConditionsStore store(t.db(), session);
    const QueryResult result = store.run(code, fieldsFrom(given));

    // The expected status follows from the expected lines, so a row with no lines also asserts
    // NothingFound. The casts to int let a mismatch print as numbers.
    QCOMPARE(int(result.status),
             int(lines.isEmpty() ? QueryResult::Status::NothingFound : QueryResult::Status::Found));
    QStringList found;
    for (const QStringList& line : result.lines) {
        // Checked before cells are taken by position, as at() needs a column inside the line. A
        // wrong width ends the test at this line.
        QCOMPARE(line.size(), width);
        QStringList cells;
        for (int column : picked)
            cells << line.at(column);
        found << cells.join(u'|');
    }
    QCOMPARE(found, lines);
}

// Two carpenters 李四 (YG002, YG004), each with a slip, a line of a batch
// sheet and a settlement. The entry the wage windows offer a namesake by
// finds his documents alone; his plain name finds both men's.
void QueryConditionsTest::namesakeFoundByNumber_data()
{
    QTest::addColumn<int>("code");
    QTest::addColumn<QString>("person");
    QTest::addColumn<QStringList>("numbers");
    // The number in full-width brackets after the name picks out one man. GZ4 is his slip and GZS4
    // his line on a batch sheet.
    QTest::newRow("1 wage rows of YG004") << 1 << "李四（YG004）" << QStringList{"GZ4", "GZS4"};
    QTest::newRow("1 wage rows by the name") << 1 << "李四" << QStringList{"GZ2", "GZ4", "GZS2", "GZS4"};
    QTest::newRow("9 settlements of YG002") << 9 << "李四（YG002）" << QStringList{"GzJ2"};
    QTest::newRow("9 settlements by the name") << 9 << "李四" << QStringList{"GzJ2", "GzJ4"};
    // GZ4 belongs to the same man but is a slip, so code 11 leaves it out.
    QTest::newRow("11 sheets of YG004") << 11 << "李四（YG004）" << QStringList{"GZS4"};
}

void QueryConditionsTest::namesakeFoundByNumber()
{
    QFETCH(int, code);
    QFETCH(QString, person);
    QFETCH(QStringList, numbers);
    TestDb t;
    fixtures::addSitesAndStores(t.db());
    for (const char* number : {"YG002", "YG004"}) {
        const QString n = QString::fromUtf8(number);
        // The last digit ties documents to their man: YG002 gets GZ2, GZS2 and GzJ2, and YG004
        // gets GZ4, GZS4 and GzJ4.
        const QString tail = n.right(1);
        t->exec("INSERT INTO 员工表(编号, 姓名, 工种, 工地名称) VALUES (?, '李四', '木工', ?)", {n, kSiteOne});
        // The first row has no 工资类型 and is a slip. The second is 日工资, a batch sheet, dated a day
        // later, so the slips come before the sheets in the expected order.
        t->exec("INSERT INTO 工资表(工资编号, 日期, 姓名, 类别, 工地名称, 员工编号, 付款方式, 应付年份, 应付月份, 支取金额, 工资类型) "
                "VALUES (?, ?, '李四', '木工', ?, ?, '现金', 2024, 2, 100, NULL), "
                "(?, ?, '李四', '木工', ?, ?, '现金', 2024, 2, 100, '日工资')",
                {"GZ" + tail, kSecond, kSiteOne, n, "GZS" + tail, kThird, kSiteOne, n});
        t->exec("INSERT INTO 员工工资结算表(编号, 工地名称, 部门, 姓名, 员工编号, 结算日期, 结算金额) "
                "VALUES (?, ?, '木工', '李四', ?, ?, 100)",
                {"GzJ" + tail, kSiteOne, n, kFourth});
    }
    const common::Session session = fixtures::userOfTwoSites();
    const QueryResult result = QueryConditionsStore(t.db(), session).run(code, fieldsFrom(kPeriod + QStringList{"first=" + person}));
    QStringList found;
    // Cell 1 holds the document number under each of the codes used here; cell 0 is the running
    // number.
    for (const QStringList& line : result.lines)
        found << line.at(1);
    QCOMPARE(found, numbers);
}

void QueryConditionsTest::pagesThatNeedAConditionOrAValidDate_data()
{
    QTest::addColumn<int>("code");
    QTest::addColumn<QStringList>("given");
    QTest::addColumn<int>("status");

    QTest::newRow("party page empty") << 6 << QStringList{} << int(QueryResult::Status::NoCondition);
    QTest::newRow("claim page empty") << 7 << QStringList{} << int(QueryResult::Status::NoCondition);
    QTest::newRow("stock page empty") << 8 << QStringList{} << int(QueryResult::Status::NoCondition);
    // Two blanks are enough to pass the check for a missing condition, so the query runs and finds
    // nothing instead of answering NoCondition.
    QTest::newRow("blanks count as given") << 7 << QStringList{"itemName=  "} << int(QueryResult::Status::NothingFound);
    // The text has the shape of a date, but there is no month 13, so the value itself has to be
    // checked and not only its form.
    QTest::newRow("start not a date") << 1 << QStringList{"start=2024-13-45"} << int(QueryResult::Status::BadStartDate);
    QTest::newRow("end not a date") << 4 << QStringList{"end=明天"} << int(QueryResult::Status::BadEndDate);
    // The period is valid, so the code alone causes this status.
    QTest::newRow("code without a query") << 2 << kPeriod << int(QueryResult::Status::UnknownCode);
}

void QueryConditionsTest::pagesThatNeedAConditionOrAValidDate()
{
    QFETCH(int, code);
    QFETCH(QStringList, given);
    QFETCH(int, status);

    TestDb t;
    addDocuments(t.db());
    const common::Session session = fixtures::userOfTwoSites();
    QueryConditionsStore store(t.db(), session);
    QCOMPARE(int(store.run(code, fieldsFrom(given)).status), status);
}

// Follows one query from the opened dialog to the filled list in the calling window, through the
// buttons a user would press.
void QueryConditionsTest::queryFillsTheCallersListAndCloses()
{
    TestDb t;
    addDocuments(t.db());
    common::Session session = fixtures::userOfTwoSites();
    ScriptedPrompter prompter;

    // The wage-sheet register as a plain window: its list with two lines of
    // an earlier query, its hidden list panel and toolbar.
    QWidget window;
    window.setObjectName("工资表登记");
    // The two rows stand for an earlier answer. Three lines are expected afterwards, so appending
    // would show as five. The window owns the list and deletes it.
    auto* list = new QTableWidget(2, 31, &window);
    list->setObjectName("MSH");
    (new QWidget(&window))->setObjectName("Picture2");
    (new QWidget(&window))->setObjectName("Toolbar2");
    // Hidden explicitly so that a later change is visible to the test. isHidden() reads the
    // widget's own state, so the checks work although this window is never shown.
    child<QWidget>(window, "Picture2")->hide();
    child<QWidget>(window, "Toolbar2")->hide();
    dialogs::WidgetCallerWindow caller(window);
    app::WindowContext context{session, t.db(), prompter, &window};

    QueryConditionsDialog dialog(context, 1, caller, kNoWindows);
    dialog.setFirstListItems({"张三", "李四"});
    QCOMPARE(dialog.windowTitle(), QString("工资表查询"));
    // Code 1 shows the general page and hides the stock page, so the code given to the constructor
    // chooses the page.
    QVERIFY(!child<QWidget>(dialog, "PictQt")->isHidden());
    QVERIFY(child<QWidget>(dialog, "PicKf")->isHidden());
    QCOMPARE(comboItems(child<QComboBox>(dialog, "Cmb0")), (QStringList{"张三", "李四"}));
    // The dates open on today; 重置 empties them with the other fields.
    QVERIFY(!child<QLineEdit>(dialog, "Txt1")->text().isEmpty());
    child<QPushButton>(dialog, "cmd11")->click();
    QVERIFY(child<QLineEdit>(dialog, "Txt1")->text().isEmpty());

    child<QLineEdit>(dialog, "Txt1")->setText("2024-03-01");
    child<QLineEdit>(dialog, "Txt2")->setText("2024-03-05");
    child<QPushButton>(dialog, "cmd10")->click();

    QCOMPARE(dialog.result(), int(QDialog::Accepted));
    // GZ2 gives one line and GZ1 two, which makes three. The running number starts at 1, so row 2
    // shows 3.
    QCOMPARE(list->rowCount(), 3);
    QCOMPARE(list->item(0, 0)->text(), QString("1"));
    QCOMPARE(list->item(2, 0)->text(), QString("3"));
    QCOMPARE(list->item(2, 3)->text(), QString("李四"));
    QVERIFY(!child<QWidget>(window, "Picture2")->isHidden());
    QVERIFY(!child<QWidget>(window, "Toolbar2")->isHidden());
    QVERIFY(prompter.done());
}

// Tells what each code does to the calling window when lines are found and when none are. The
// expected writes are listed in order, and an empty list means the window stays untouched.
void QueryConditionsTest::landingByCode_data()
{
    QTest::addColumn<int>("code");
    QTest::addColumn<QStringList>("given");
    QTest::addColumn<QStringList>("written");
    QTest::addColumn<bool>("nothingFound");

    // The old lines go even though nothing was found, and the hidden panel and toolbar are shown.
    // Haulage below only empties its list, and stock and attendance leave theirs as it was.
    QTest::newRow("receipts: emptied, message, panel shown")
        << 3 << QStringList{"number=SK9"} << QStringList{"clear MSH", "show Pic11", "show Toolbar2"} << true;
    QTest::newRow("haulage: emptied, message") << 5 << QStringList{"number=YL9"} << QStringList{"clear MSH"} << true;
    QTest::newRow("stock: earlier lines stay") << 8 << QStringList{"category=租赁材料"} << QStringList{} << true;
    QTest::newRow("team attendance: earlier lines stay") << 10 << QStringList{"number=BZ9"} << QStringList{} << true;
    QTest::newRow("party: boxes stay") << 6 << QStringList{"partyNumber=FBS009"} << QStringList{} << true;
    // The list is emptied before the line is added, unlike the stock row above where nothing was
    // found. The text after '+' is the ten cells joined with bars, two of them empty here.
    QTest::newRow("stock: replaced when found")
        << 8 << QStringList{"category=大材", "name=水泥"}
        << QStringList{"clear MSFSL", "MSFSL+3|大材||水泥|P42.5|20|吨|二号库房||8000"} << false;
    // Code 7 writes a single record into named boxes, so no list is cleared. The price 12 is
    // written without decimals.
    QTest::newRow("claim item into its boxes")
        << 7 << QStringList{"itemName=砌筑"} << QStringList{"Txt20=XM002", "Txt21=砌筑", "Cmb3=平方米", "Txt22=12"}
        << false;
    // The NULL remark is written as an empty text, so Txt19 is emptied and does not keep an
    // earlier value.
    QTest::newRow("party into its boxes, first record only")
        << 6 << QStringList{"partyName=宏达劳务"}
        << QStringList{"Txt10=FBS001", "Txt11=宏达劳务", "Txt12=李四", "Txt13=经理", "Txt14=200001",
                       "Txt15=021-1", "Txt16=上海", "Txt17=工商银行", "Txt18=6222", "Txt19="}
        << false;
}

void QueryConditionsTest::landingByCode()
{
    QFETCH(int, code);
    QFETCH(QStringList, given);
    QFETCH(QStringList, written);
    QFETCH(bool, nothingFound);

    TestDb t;
    addDocuments(t.db());
    common::Session session = fixtures::userOfTwoSites();
    ScriptedPrompter prompter;
    // The message is expected only when the row says so; done() at the end confirms that it came.
    if (nothingFound)
        prompter.expectInform(QueryConditionsDialog::kNothingFound);
    app::WindowContext context{session, t.db(), prompter, nullptr};
    fixtures::RecordingCaller caller;

    QueryConditionsDialog dialog(context, code, caller, kNoWindows);
    const QueryFields f = fieldsFrom(given);
    // These are the dialog's own fields. A Cmb3 or Txt10 in the expected writes is a box of the
    // caller, even where the names agree. Only the fields that the data rows use are mapped.
    const QMap<QString, QString> fields{
        {"Txt0", f.number},    {"Txt3", f.itemNumber}, {"Txt5", f.partyNumber}, {"Cmb4", f.itemName},
        {"Cmb3", f.partyName}, {"Cmb5", f.category},   {"Cmb6", f.name},
    };
    // Fields the row does not give are set to empty text, so nothing the dialog filled in by
    // itself remains as a condition.
    for (auto it = fields.begin(); it != fields.end(); ++it) {
        if (it.key().startsWith("Txt"))
            child<QLineEdit>(dialog, it.key())->setText(it.value());
        else
            child<QComboBox>(dialog, it.key())->setEditText(it.value());
    }
    // The dates open on today and would otherwise join the conditions.
    child<QLineEdit>(dialog, "Txt1")->clear();
    child<QLineEdit>(dialog, "Txt2")->clear();

    // True covers an empty answer as well: finding nothing is a completed query, while a bad date
    // or a failed statement returns false.
    QVERIFY(dialog.runQuery());
    QCOMPARE(caller.writes, written);
    QVERIFY2(prompter.done(), qPrintable(prompter.pending()));
}

// Three ways to fail, by a bad date, no condition and a database error, each have their own
// message, and none may close the dialog or touch the caller.
void QueryConditionsTest::errorsKeepTheDialogOpen()
{
    TestDb t;
    addDocuments(t.db());
    common::Session session = fixtures::userOfTwoSites();
    ScriptedPrompter prompter;
    app::WindowContext context{session, t.db(), prompter, nullptr};
    fixtures::RecordingCaller caller;

    prompter.expectInform("开始日期不是有效的日期！");
    QueryConditionsDialog badDate(context, 5, caller, kNoWindows);
    // February has 29 days in 2024, so the 30th is refused even in a leap year.
    child<QLineEdit>(badDate, "Txt1")->setText("2024-02-30");
    QVERIFY(!badDate.runQuery());

    prompter.expectInform(QueryConditionsDialog::kNoCondition);
    QueryConditionsDialog emptyPage(context, 8, caller, kNoWindows);
    // This test goes through the stock page's button where the others call runQuery(), so the
    // click is covered as well.
    child<QPushButton>(emptyPage, "cmd111")->click();

    // With its table gone the haulage query fails in the database. The badDate dialog has already
    // run by then, so its result does not depend on this step.
    dropTable(t.db(), "运力明细表");
    prompter.expectInform("查询失败");
    QueryConditionsDialog failing(context, 5, caller, kNoWindows);
    QVERIFY(!failing.runQuery());

    // Rejected is also the result a QDialog has before it is closed, so this shows that none of
    // the three was accepted.
    for (QDialog* dialog : std::initializer_list<QDialog*>{&badDate, &emptyPage, &failing})
        QCOMPARE(dialog->result(), int(QDialog::Rejected));
    // Nothing reached the opening window, not even the emptied list.
    QVERIFY(caller.writes.isEmpty());
    QVERIFY2(prompter.done(), qPrintable(prompter.pending()));
}

// An unknown store brings two messages, first that the name is not in the database and then that
// nothing was found. The query still counts as completed, and the caller keeps its earlier lines.
void QueryConditionsTest::unknownStoreIsToldThenNothingFound()
{
    TestDb t;
    addDocuments(t.db());
    common::Session session = fixtures::userOfTwoSites();
    ScriptedPrompter prompter;
    prompter.expectInform("数据库中不存在信息，请核实！").expectInform(QueryConditionsDialog::kNothingFound);
    app::WindowContext context{session, t.db(), prompter, nullptr};
    fixtures::RecordingCaller caller;

    QueryConditionsDialog dialog(context, 8, caller, kNoWindows);
    child<QComboBox>(dialog, "Cmb8")->setEditText("没有的库房");
    QVERIFY(dialog.runQuery());
    QVERIFY(caller.writes.isEmpty());
    QVERIFY2(prompter.done(), qPrintable(prompter.pending()));
}

void QueryConditionsTest::pickersWriteIntoTheFields()
{
    TestDb t;
    addDocuments(t.db());
    common::Session session = fixtures::userOfTwoSites();
    ScriptedPrompter prompter;
    app::WindowContext context{session, t.db(), prompter, nullptr};
    fixtures::RecordingCaller caller;

    // Makes a handler that ticks one row and hands it back. The row is captured by value because
    // the handler runs later, when the picker opens. Returning dialog.result() passes on whatever
    // result handing back has set.
    const auto tickRow = [](int row) {
        return [row](QDialog& dialog) {
            auto& list = static_cast<dialogs::CheckListDialog&>(dialog);
            QAbstractItemModel* model = list.list()->model();
            model->setData(model->index(row, 0), Qt::Checked, Qt::CheckStateRole);
            list.handBackTickedRows();
            return dialog.result();
        };
    };
    // Row 1 is the second site, so a picker that took the first row regardless would fail here.
    prompter.expectDialog(dialogs::CheckListDialog::kName, tickRow(1));
    QueryConditionsDialog general(context, 1, caller, kNoWindows);
    child<QPushButton>(general, "cmdgd")->click();
    QCOMPARE(child<QComboBox>(general, "Cmb9")->currentText(), kSiteTwo);

    prompter.expectDialog(dialogs::CheckListDialog::kName, tickRow(0));
    QueryConditionsDialog stock(context, 8, caller, kNoWindows);
    child<QPushButton>(stock, "Cmdkf")->click();
    QCOMPARE(child<QComboBox>(stock, "Cmb8")->currentText(), QString("一号库房"));

    // The title tells which list was opened. For another list the handler picks nothing, and the
    // check on 宏达劳务 below then fails.
    prompter.expectDialog(dialogs::PickListDialog::kName, [](QDialog& dialog) {
        auto& list = static_cast<dialogs::PickListDialog&>(dialog);
        if (dialog.windowTitle() != "分包商选取")
            return int(QDialog::Rejected);
        list.grid()->selectRow(0);
        list.HandBackPickedRow();
        return dialog.result();
    });
    // Answers the second click on CmdLoad. Both answers are queued before either click, the choice
    // first and the cancel second.
    prompter.expectDialog(dialogs::PickListDialog::kName, [](QDialog&) { return int(QDialog::Rejected); });
    QueryConditionsDialog party(context, 6, caller, kNoWindows);
    child<QPushButton>(party, "CmdLoad")->click();
    QCOMPARE(child<QComboBox>(party, "Cmb3")->currentText(), QString("宏达劳务"));
    // Leaving the list without a choice empties the field.
    child<QPushButton>(party, "CmdLoad")->click();
    QCOMPARE(child<QComboBox>(party, "Cmb3")->currentText(), QString());

    QVERIFY(caller.writes.isEmpty());
    QVERIFY2(prompter.done(), qPrintable(prompter.pending()));
}

// Checks that a list is filled when its field gets the focus, using what the other fields hold at
// that moment. The steps build on each other: category, then name, then spec.
void QueryConditionsTest::focusReloadsLists()
{
    TestDb t;
    addDocuments(t.db());
    // 铁钉 belongs to another category, so it would appear in the name list if the category were
    // ignored.
    t->exec("INSERT INTO 材料品名表 (编号, 类别, 品名) VALUES (1, '大材', '钢筋'), (2, '大材', '水泥'), "
            "(3, '零星材料', '铁钉')");
    common::Session session = fixtures::userOfTwoSites();
    ScriptedPrompter prompter;
    app::WindowContext context{session, t.db(), prompter, nullptr};
    fixtures::RecordingCaller caller;

    QueryConditionsDialog stock(context, 8, caller, kNoWindows);
    // The name list depends on a category. Focusing it with none chosen gives this message and
    // leaves the list empty.
    prompter.expectInform("请选择类别！");
    focusInto(child<QComboBox>(stock, "Cmb6"));
    QVERIFY(child<QComboBox>(stock, "Cmb6")->count() == 0);

    child<QComboBox>(stock, "Cmb5")->setEditText("大材");
    focusInto(child<QComboBox>(stock, "Cmb6"));
    QCOMPARE(comboItems(child<QComboBox>(stock, "Cmb6")), (QStringList{"钢筋", "水泥"}));
    // The chosen name narrows the specs: Φ12 and Φ14 belong to 钢筋, while P42.5 belongs to 水泥 and
    // must not appear.
    child<QComboBox>(stock, "Cmb6")->setEditText("钢筋");
    focusInto(child<QComboBox>(stock, "Cmb7"));
    // One spec per store that holds it, the other user's store too.
    QCOMPARE(comboItems(child<QComboBox>(stock, "Cmb7")), (QStringList{"Φ12", "Φ14"}));
    // The store list, unlike the spec list, keeps to the user's own two stores.
    focusInto(child<QComboBox>(stock, "Cmb8"));
    QCOMPARE(comboItems(child<QComboBox>(stock, "Cmb8")), (QStringList{"一号库房", "二号库房"}));

    QueryConditionsDialog general(context, 1, caller, kNoWindows);
    auto* site = child<QComboBox>(general, "Cmb9");
    // The text is set before the focus arrives, because refilling a combo box can replace what
    // stands in it. The site has to survive the reload, and it is the second entry, so falling
    // back to the first would show.
    site->setEditText(kSiteTwo);
    focusInto(site);
    QCOMPARE(comboItems(site), (QStringList{kSiteOne, kSiteTwo}));
    QCOMPARE(site->currentText(), kSiteTwo);
    QVERIFY2(prompter.done(), qPrintable(prompter.pending()));
}

QUARROW_TEST(QueryConditionsTest)
#include "query_conditions_test.moc"
