/*
 * Checks the SQL behind the find items in two ways: by comparing the built where text, parameters
 * and order exactly, and by running statements against a test database to see which rows they
 * return. The built helper turns an item's mode, the search fields and a session into a
 * FindStatement, whose sql() and totalsSql take the same parameters. The user's sites come in as
 * bound values through the session, so the scope term is part of what is tested. Menu texts are
 * also resolved, either to a find item or through the query tree to a window or command.
 */
#include "app/find_items.h"
#include "app/query_tree.h"
#include "common/names.h"
#include "common/session.h"
#include "test_db.h"
#include "test_registry.h"

#include <QDate>
#include <QTest>

using app::find::FindFields;
using app::find::FindStatement;

Q_DECLARE_METATYPE(app::find::FindFields)

namespace {

common::Session twoSites()
{
    common::Session session;
    session.personId = "1";
    session.personName = "张三";
    session.sites = {"一号工地", "二号工地"};
    return session;
}

// A refusal ends the whole run through qFatal, so a test that expects one calls buildFindStatement
// itself, as namesABadDate does.
FindStatement built(int mode, const FindFields& fields, const common::Session& session = twoSites())
{
    const auto result = app::find::buildFindStatement(*app::find::findItemByMode(mode), fields, session);
    if (const auto* refusal = std::get_if<common::Refusal>(&result))
        qFatal("refused: %s", qPrintable(refusal->message));
    return std::get<FindStatement>(result);
}

} // namespace

class FindStatementsTest : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void dispatchesNodeTexts();
    void buildsTermsWithBoundValues_data();
    void buildsTermsWithBoundValues();
    void namesABadDate();
    void everyStatementAndTotalsRun();
    void matchesQuotesAndWildcardsLiterally();
    void totalsCoverTheListedRows();
    void employeesOfAnotherSiteAreNotListed();
};

void FindStatementsTest::dispatchesNodeTexts()
{
    // The modes reach 19 though there are 18 items, so a mode is not a position in this list and
    // has to be looked up.
    QCOMPARE(app::find::findItems().size(), size_t(18));
    QCOMPARE(app::find::findItem("大材入库查询")->mode, 3);
    QCOMPARE(app::find::findItem("总(分)包合同付款查询")->mode, 16);
    QVERIFY(!app::find::findItem("总（分）包合同付款查询"));  // full-width brackets are another text
    QVERIFY(!app::find::findItem("员工结算查询"));
    QVERIFY(!app::find::findItem("人员查询"));
    QCOMPARE(app::find::findHeader(*app::find::findItemByMode(9)).first(), QString("序号"));

    // The other items open their windows under a query profile.
    QCOMPARE(app::queryTreeCommand("固定资产统计"), QString("mnu_gdzctj"));
    const auto transfers = app::queryTreeWindow("原材料调拨查询");
    QCOMPARE(transfers->profile.callerCode, 2);
    QCOMPARE(transfers->profile.caption, QString("调拨明细查询"));
    QVERIFY(app::queryTreeWindow("租赁机械设备查询")->profile.modeless);
    QCOMPARE(app::queryTreeWindow("供应商结算查询")->window, names::window::kSettlementQuery);
    QVERIFY(!app::queryTreeWindow("员工结算查询"));
    QVERIFY(!app::queryTreeWindow("大材入库查询"));
    // Window items are compared exactly, as the panel items are.
    QVERIFY(!app::queryTreeWindow("原材料库存查询 "));
    QVERIFY(app::queryTreeCommand(" 固定资产统计").isEmpty());
}

void FindStatementsTest::buildsTermsWithBoundValues_data()
{
    // The where and order texts are compared character by character, leading space included, and
    // params has to list the values in the order of the placeholders.
    QTest::addColumn<int>("mode");
    QTest::addColumn<FindFields>("fields");
    QTest::addColumn<QString>("where");
    QTest::addColumn<QVariantList>("params");
    QTest::addColumn<QString>("order");

    const QVariantList scope{"一号工地", "二号工地"};
    FindFields none;
    QTest::newRow("employees, nothing filled")
        << 0 << none << " where (工地名称 IN (?,?) OR 工地名称 = '' OR 工地名称 IS NULL)" << scope << " order by 编号";
    FindFields supplier;
    // The outer blanks are trimmed while the quote stays, as the value is bound and not written
    // into the SQL text.
    supplier.name = " 甲'供 ";
    QTest::newRow("supplier alone, no scope") << 2 << supplier << " where 供应商名称 = ?" << QVariantList{"甲'供"}
                                             << " order by 编号";
    QTest::newRow("wages: scope only") << 4 << none << " where 工地名称 IN (?,?)" << scope << " order by 日期,行ID";
    QTest::newRow("supplier payments: scope twice")
        << 5 << none << " where 工地名称 IN (?,?) and 工地名称 IN (?,?)" << scope + scope << " order by 日期,行ID";
    FindFields chosenSite;
    // The chosen site is added to the scope and does not replace it, so a site outside the session
    // would find nothing.
    chosenSite.second = "一号工地";
    QTest::newRow("supplier payments: chosen site then scope")
        << 5 << chosenSite << " where 工地名称 = ? and 工地名称 IN (?,?)" << QVariantList{"一号工地"} + scope
        << " order by 日期,行ID";
    FindFields rental;
    rental.site = "租入";
    QTest::newRow("rental: the site field filters the business type")
        << 11 << rental << " where 工地名称 IN (?,?) and 业务类型 = ?" << scope + QVariantList{"租入"}
        << " order by 日期,行ID";
    FindFields contract;
    contract.second = "一号工地";
    contract.start = "2016-01-01";
    // Slashes and single digits are accepted too. The end day is bound as the next day,
    // 2016-02-01, and compared with <, so times during 31 January still count.
    contract.end = "2016/1/31";
    QTest::newRow("contract payments: site by contract, 发生日期")
        << 16 << contract
        << " where 合同编号 in (select 编号 from 合同表 where 工程名称 = ?) and 工地名称 IN (?,?)"
           " and 发生日期 >= ? and 发生日期 < ?"
        << QVariantList{"一号工地"} + scope + QVariantList{QDate(2016, 1, 1), QDate(2016, 2, 1)}
        << " order by 发生日期,合同编号,机器编号";
    FindFields paid;
    paid.flag = "已付";
    QTest::newRow("receipts paid") << 3 << paid << " where 付款标志 = ? and 工地名称 IN (?,?)"
                                   << QVariantList{"已付"} + scope << " order by 日期,行ID";
    FindFields otherFlag;
    // Mode 18 drops a flag it does not know, while mode 6 below passes the same text on as a
    // value.
    otherFlag.flag = "部分";
    QTest::newRow("direct deliveries, other flag: no term")
        << 18 << otherFlag << " where 工地名称 IN (?,?)" << scope << " order by 日期,行ID";
    // The same 已付 that mode 3 compares as text turns here into a numeric test, so it adds no
    // parameter.
    QTest::newRow("haulage paid: any non-zero mark")
        << 10 << paid << " where 付款标志 <> 0 and 工地名称 IN (?,?)" << scope << " order by 日期,编号";
    FindFields unpaid;
    unpaid.flag = "未付";
    QTest::newRow("haulage unpaid") << 10 << unpaid << " where 付款标志 = 0 and 工地名称 IN (?,?)" << scope
                                    << " order by 日期,编号";
    FindFields typedFlag;
    typedFlag.flag = "部分";
    QTest::newRow("sundry receipts: typed flag is kept")
        << 6 << typedFlag << " where 付款标志 = ? and 工地名称 IN (?,?)" << QVariantList{"部分"} + scope
        << " order by 日期,行ID";
    FindFields subject;
    subject.flag = "水电";
    QTest::newRow("expenses by subject") << 7 << subject << " where 项目 = ? and 工地名称 IN (?,?)"
                                         << QVariantList{"水电"} + scope << " order by 日期,编号";
    FindFields blankEnd;
    // Blank text counts as no date; it neither adds a term nor is refused as a bad date.
    blankEnd.start = "  ";
    blankEnd.end = "   ";
    QTest::newRow("blank dates add nothing") << 9 << blankEnd << " where 工地名称 IN (?,?)" << scope
                                             << " order by 日期,编号";
    FindFields issue;
    // The same fields serve modes 12 and 15. The person goes to 提货人姓名 in one and to 经手人 in the
    // other, with the rest of the terms alike.
    issue.number = "CK001";
    issue.unit = "木工班";
    issue.picker = "李四";
    issue.stage = "主体";
    QTest::newRow("bulk issue: picker column")
        << 12 << issue << " where 编号 = ? and 工地名称 IN (?,?) and 承包商名称 = ? and 提货人姓名 = ? and 进度标志 = ?"
        << QVariantList{"CK001"} + scope + QVariantList{"木工班", "李四", "主体"} << " order by 日期,行ID";
    QTest::newRow("sundry return: handler column")
        << 15 << issue << " where 编号 = ? and 工地名称 IN (?,?) and 承包商名称 = ? and 经手人 = ? and 进度标志 = ?"
        << QVariantList{"CK001"} + scope + QVariantList{"木工班", "李四", "主体"} << " order by 日期,行ID";
    FindFields employee;
    employee.name = "王";
    employee.trade = "木工";
    // The scope needs its brackets: and binds tighter than OR, so without them people with a blank
    // site would be listed whatever their name and trade.
    QTest::newRow("employees: name contains, trade equals")
        << 0 << employee
        << " where 姓名 LIKE ? ESCAPE '!' and 工种 = ? and (工地名称 IN (?,?) OR 工地名称 = '' OR 工地名称 IS NULL)"
        << QVariantList{"%王%", "木工"} + scope
        << " order by 编号";
}

void FindStatementsTest::buildsTermsWithBoundValues()
{
    QFETCH(int, mode);
    QFETCH(FindFields, fields);
    QFETCH(QString, where);
    QFETCH(QVariantList, params);
    QFETCH(QString, order);
    const FindStatement statement = built(mode, fields);
    QCOMPARE(statement.where, where);
    QCOMPARE(statement.params, params);
    QCOMPARE(statement.order, order);
}

void FindStatementsTest::namesABadDate()
{
    FindFields fields;
    // The start is valid and month 13 is not, so the refusal has to point at the end field and not
    // at the first date.
    fields.start = "2016-01-01";
    fields.end = "2016-13-45";
    const auto result = app::find::buildFindStatement(*app::find::findItemByMode(3), fields, twoSites());
    const auto* refusal = std::get_if<common::Refusal>(&result);
    QVERIFY(refusal);
    QCOMPARE(refusal->field, QString("end"));
    QVERIFY(refusal->message.contains("结束日期"));
}

// Runs the statements of the find items with the fields empty and filled, which catches a misspelt
// table or column that a text compare would accept. No result is looked at.
void FindStatementsTest::everyStatementAndTotalsRun()
{
    TestDb t;
    FindFields fields;
    fields.name = "x";
    fields.material = "钢筋";
    fields.spec = "Φ12";
    fields.second = "一号工地";
    fields.flag = "已付";
    fields.start = "2016-01-01";
    fields.end = "2016-12-31";
    fields.number = "1";
    fields.unit = "u";
    fields.picker = "p";
    fields.stage = "s";
    for (const app::find::FindItem& item : app::find::findItems()) {
        for (const FindFields& f : {FindFields{}, fields}) {
            const FindStatement statement = built(item.mode, f);
            // The limit is appended as text, so sql() must not end in a semicolon or a limit of
            // its own.
            t->query(statement.sql() + QStringLiteral(" LIMIT 20 OFFSET 0"), statement.params);
            if (!statement.totalsSql.isEmpty())
                t->query(statement.totalsSql, statement.params);
        }
    }
}

void FindStatementsTest::matchesQuotesAndWildcardsLiterally()
{
    TestDb t;
    // The four names differ in the middle character. A % or _ taken as a wildcard would match all
    // four instead of one, and a bare quote would break the SQL text.
    for (const QString& name : {QString("王'五"), QString("王%五"), QString("王_五"), QString("王x五")})
        t->exec("INSERT INTO 班组考勤表 (编号, 姓名, 日期, 大工人数, 小工人数, 工地名称) VALUES (?, ?, ?, 1, 2, '一号工地')",
                {name.right(3), name, QDate(2016, 3, 1)});
    for (const QString& typed : {QString("'"), QString("%"), QString("_")}) {
        FindFields fields;
        fields.name = typed;
        const FindStatement statement = built(1, fields);
        const platform::Rows rows = t->query(statement.sql(), statement.params);
        QCOMPARE(rows.size(), 1);
        QCOMPARE(rows.value(0, "姓名").toString(), QString("王") + typed + "五");
    }
}

// A user of one site lists his site's people and those of no site, never
// another site's.
void FindStatementsTest::employeesOfAnotherSiteAreNotListed()
{
    TestDb t;
    t->exec("INSERT INTO 员工表 (编号, 姓名, 工种, 工地名称) VALUES ('YG1', '甲', '木工', '一号工地'), "
            "('YG2', '乙', '木工', '三号工地'), ('YG3', '丙', '木工', NULL), ('YG4', '丁', '木工', '')");
    common::Session oneSite = twoSites();
    oneSite.sites = {"一号工地"};
    const FindStatement statement = built(0, FindFields{}, oneSite);
    // Ordered by 编号: YG1, then YG3 with a null site and YG4 with an empty one. YG2 belongs to 三号工地
    // and is missing.
    QCOMPARE(t->query(statement.sql(), statement.params).texts(1), QStringList({"甲", "丙", "丁"}));
}

void FindStatementsTest::totalsCoverTheListedRows()
{
    TestDb t;
    const QVariantList day{QDate(2016, 3, 31)};
    t->exec("INSERT INTO 班组考勤表 (编号, 姓名, 日期, 大工人数, 小工人数, 工地名称) VALUES ('1', '甲', ?, 1, 2, '一号工地')", day);
    t->exec("INSERT INTO 班组考勤表 (编号, 姓名, 日期, 大工人数, 小工人数, 工地名称) VALUES ('2', '乙', ?, 3, 4, '二号工地')", day);
    t->exec("INSERT INTO 班组考勤表 (编号, 姓名, 日期, 大工人数, 小工人数, 工地名称) VALUES ('3', '丙', ?, 5, 6, '三号工地')", day);
    // The day after the end date is the first one left out, so this row guards the upper bound.
    t->exec("INSERT INTO 班组考勤表 (编号, 姓名, 日期, 大工人数, 小工人数, 工地名称) VALUES ('4', '丁', '2016-04-01', 7, 8, '一号工地')");
    FindFields fields;
    fields.end = "2016-03-31";  // the whole end day counts
    const FindStatement statement = built(1, fields);
    const platform::Rows rows = t->query(statement.sql(), statement.params);
    QCOMPARE(rows.size(), 2);
    const platform::Rows totals = t->query(statement.totalsSql, statement.params);
    // 1 + 3 and 2 + 4 from the first two rows; the third site's 5 and 6 would make it 9 and 12.
    QCOMPARE(totals.value(0, "大工人数").toDouble(), 4.0);
    QCOMPARE(totals.value(0, "小工人数").toDouble(), 6.0);
}

QUARROW_TEST(FindStatementsTest)
#include "find_statements_test.moc"
