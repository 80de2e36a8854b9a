/*
 * Checks the lookups that turn names into numbers and back, and those that read a settled,
 * finished or flow setting from a record. Each run fills its own TestDb, calls one lookup and
 * compares the answer; the last test drops the tables to see which lookups throw and which fall
 * back to a plain answer. Where a lookup takes a prompter, the scripted one also shows whether the
 * user was told anything.
 */
#include "common/lookups.h"
#include "scripted_prompter.h"
#include "test_db.h"
#include "test_registry.h"

#include <QTest>

using platform::DbError;

namespace {

const QString kNotFound = QStringLiteral("数据库中不存在信息，请核实！");

// Store 0 exists on purpose: a number text that reads as 0 then finds a real record. The names
// with an apostrophe would break a statement that pasted them into its text unescaped.
void addLookupRecords(platform::Db& db)
{
    db.exec(QStringLiteral("INSERT INTO 分包商(编号, 分包商名称) VALUES (?, ?), (?, ?)"),
            {QStringLiteral("FBS001"), QStringLiteral("甲 建筑"), QStringLiteral("FBS002"), QStringLiteral("O'Neil 建筑")});
    db.exec(QStringLiteral("INSERT INTO 库房信息表(编号, 名称) VALUES (0, ?), (12, ?)"),
            {QStringLiteral("总库"), QStringLiteral("一号库")});
    db.exec(QStringLiteral("INSERT INTO 原材料供应商(编号, 供应商名称) VALUES (7, ?), (8, ?)"),
            {QStringLiteral("宏达建材"), QStringLiteral("Li's 钢材")});
}

} // namespace

class LookupsTest : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void lookupIdByName_data();
    void lookupIdByName();
    void lookupNameById_data();
    void lookupNameById();
    void settledChecks_data();
    void settledChecks();
    void siteClosed_data();
    void siteClosed();
    void loadSiteFlowSetting_data();
    void loadSiteFlowSetting();
    void failuresReachOnlyTheCallersThatAskForThem();
};

void LookupsTest::lookupIdByName_data()
{
    QTest::addColumn<QString>("kind");
    QTest::addColumn<QString>("name");
    QTest::addColumn<QString>("expected");   // empty: not found, the user is told

    // The kind names the table the caller works on, not always the one searched: 运输工具表, 供应商帐目明细
    // and 材料价格表 all lead to supplier 7 in 原材料供应商.
    QTest::newRow("supplier for a transport tool, blanks around") << "运输工具表" << "  宏达建材 " << "7";
    QTest::newRow("supplier register") << "原材料供应商" << "宏达建材" << "7";
    QTest::newRow("supplier for a payment") << "供应商帐目明细" << "宏达建材" << "7";
    QTest::newRow("supplier for a price") << "材料价格表" << "宏达建材" << "7";
    QTest::newRow("supplier with a quote") << "原材料供应商" << "Li's 钢材" << "8";
    QTest::newRow("store, exact") << "库房信息表" << "一号库" << "12";
    // A text is looked up as it is stored: without the blanks and the
    // characters that show nothing at its ends.
    QTest::newRow("store name with a blank and a U+FEFF") << "库房信息表" << "一号库 \uFEFF" << "12";
    // Only the ends are trimmed; a blank inside is part of the name and makes it a different one.
    QTest::newRow("store name with a blank inside") << "库房信息表" << "一号 库" << "";
    QTest::newRow("contract party") << "分包商" << "甲 建筑" << "FBS001";
    QTest::newRow("contract party with a quote") << "分包商" << "O'Neil 建筑" << "FBS002";
    QTest::newRow("no such party") << "分包商" << "乙 建筑" << "";
    // 宏达 is only the beginning of 宏达建材, and a partial name must not match.
    QTest::newRow("no such supplier") << "运输工具表" << "宏达" << "";
}

void LookupsTest::lookupIdByName()
{
    QFETCH(QString, kind);
    QFETCH(QString, name);
    QFETCH(QString, expected);
    TestDb t;
    addLookupRecords(t.db());
    ScriptedPrompter prompter;
    // The expectation has to be set before the call, since the message comes up during it. Rows
    // that find a number expect no message.
    if (expected.isEmpty())
        prompter.expectInform(kNotFound, platform::kPromptTitle);
    QCOMPARE(common::LookupIdByName(t.db(), prompter, kind, name), expected);
    QVERIFY2(prompter.done(), qPrintable(prompter.pending()));
}

void LookupsTest::lookupNameById_data()
{
    QTest::addColumn<QString>("number");
    QTest::addColumn<QString>("expected");

    QTest::newRow("12") << "12" << "一号库";
    // Digits are read up to the first other character, so " 12号" reads as 12.
    QTest::newRow("leading digits") << " 12号" << "一号库";
    QTest::newRow("not a number reads as store 0") << "abc" << "总库";
    QTest::newRow("empty reads as store 0") << "" << "总库";
    QTest::newRow("no such store") << "99" << "";
    // Thirty digits fit no integer type; the answer must be empty, not store 0 as for a text
    // without digits.
    QTest::newRow("too many digits for any store") << "123456789012345678901234567890" << "";
}

void LookupsTest::lookupNameById()
{
    QFETCH(QString, number);
    QFETCH(QString, expected);
    TestDb t;
    addLookupRecords(t.db());
    // This lookup takes no prompter: a number without a record gives an empty name and no message.
    QCOMPARE(common::LookupNameById(t.db(), QStringLiteral("库房信息表"), number), expected);
}

void LookupsTest::settledChecks_data()
{
    QTest::addColumn<QString>("table");
    // An invalid QVariant inserts no row, while QVariant(QMetaType(QMetaType::Int)) is valid but
    // null and inserts a row whose flag is NULL.
    QTest::addColumn<QVariant>("flag");      // invalid: the number looked up has no row
    QTest::addColumn<bool>("expected");

    // 合同表's flag is inverted: non-zero while the contract has no settlement.
    QTest::newRow("contract registered") << "合同表" << QVariant(-1) << true;
    QTest::newRow("contract settled") << "合同表" << QVariant(0) << false;
    // Any non-zero flag counts as open here, 1 as well as -1; only 0 and NULL give false.
    QTest::newRow("contract settlement deleted") << "合同表" << QVariant(1) << true;
    QTest::newRow("contract flag NULL") << "合同表" << QVariant(QMetaType(QMetaType::Int)) << false;
    QTest::newRow("no such contract") << "合同表" << QVariant() << false;

    QTest::newRow("purchase contract settled") << "供销合同表" << QVariant(1) << true;
    QTest::newRow("purchase contract open") << "供销合同表" << QVariant(0) << false;
    QTest::newRow("purchase contract flag NULL") << "供销合同表" << QVariant(QMetaType(QMetaType::Int)) << false;
    QTest::newRow("no such purchase contract") << "供销合同表" << QVariant() << false;

    QTest::newRow("payment settled") << "供应商帐目明细" << QVariant(1) << true;
    QTest::newRow("payment open") << "供应商帐目明细" << QVariant(0) << false;
    QTest::newRow("payment flag NULL") << "供应商帐目明细" << QVariant(QMetaType(QMetaType::Int)) << false;
    QTest::newRow("no such payment") << "供应商帐目明细" << QVariant() << false;
}

void LookupsTest::settledChecks()
{
    QFETCH(QString, table);
    QFETCH(QVariant, flag);
    QFETCH(bool, expected);
    TestDb t;
    const QString number = QStringLiteral("N0001");
    // 供应商帐目明细 keeps its number in 工资编号, the other two tables in 编号.
    const QString numberColumn = table == QStringLiteral("供应商帐目明细") ? QStringLiteral("工资编号")
                                                                           : QStringLiteral("编号");
    // A neighbour with the opposite answer, so that a check reading the
    // wrong row (or ignoring the number) fails.
    t->exec(QStringLiteral("INSERT INTO %1(%2, 结算标志) VALUES (?, ?)").arg(table, numberColumn),
            {QStringLiteral("N0002"), expected ? 0 : (table == QStringLiteral("合同表") ? -1 : 1)});
    // With no row for N0001 only the neighbour N0002 is in the table, so a true answer would have
    // come from it.
    if (flag.isValid())
        t->exec(QStringLiteral("INSERT INTO %1(%2, 结算标志) VALUES (?, ?)").arg(table, numberColumn), {number, flag});

    // The number comes in as typed, blanks around it.
    const QString typed = QStringLiteral(" %1 ").arg(number);
    bool result = false;
    if (table == QStringLiteral("合同表"))
        result = common::contractOpen(t.db(), typed);
    else if (table == QStringLiteral("供销合同表"))
        result = common::PurchaseContractSettled(t.db(), typed);
    else
        result = common::SupplierAccountSettled(t.db(), typed);
    QCOMPARE(result, expected);
}

void LookupsTest::siteClosed_data()
{
    QTest::addColumn<QVariant>("flag");      // invalid: no such site
    QTest::addColumn<bool>("expected");

    QTest::newRow("finished") << QVariant(0) << true;
    QTest::newRow("in progress") << QVariant(1) << false;
    // Only 0 means finished; a NULL flag or an unknown site counts as not closed.
    QTest::newRow("-1") << QVariant(-1) << false;
    QTest::newRow("NULL") << QVariant(QMetaType(QMetaType::Int)) << false;
    QTest::newRow("no such site") << QVariant() << false;
}

void LookupsTest::siteClosed()
{
    QFETCH(QVariant, flag);
    QFETCH(bool, expected);
    TestDb t;
    // The other site is finished, so a check that ignored the name could answer true for a site in
    // progress or unknown.
    t->exec(QStringLiteral("INSERT INTO 工地名称(工地编号, 工地名称, 完结标志) VALUES (1, ?, ?)"),
            {QStringLiteral("别的工地"), 0});
    if (flag.isValid())
        t->exec(QStringLiteral("INSERT INTO 工地名称(工地编号, 工地名称, 完结标志) VALUES (2, ?, ?)"),
                {QStringLiteral("一号工地"), flag});
    // The trailing blank is deliberate: the name is matched without it.
    QCOMPARE(common::SiteClosed(t.db(), QStringLiteral("一号工地 ")), expected);
}

void LookupsTest::loadSiteFlowSetting_data()
{
    QTest::addColumn<QString>("site");
    QTest::addColumn<QVariant>("expected");   // invalid: nothing, the caller keeps its setting

    QTest::newRow("trimmed") << "一号工地" << QVariant(QStringLiteral("根据采购计划入库"));
    QTest::newRow("other setting") << "二号工地" << QVariant(QStringLiteral("不根据采购计划入库"));
    // A NULL setting and a missing site give the same answer, no value, so a caller cannot tell
    // them apart.
    QTest::newRow("NULL setting") << "三号工地" << QVariant();
    QTest::newRow("no such site") << "四号工地" << QVariant();
    QTest::newRow("name with a blank at its end") << "一号工地 " << QVariant(QStringLiteral("根据采购计划入库"));
    QTest::newRow("name must match otherwise") << "一号 工地" << QVariant();
}

void LookupsTest::loadSiteFlowSetting()
{
    QFETCH(QString, site);
    QFETCH(QVariant, expected);
    TestDb t;
    t->exec(QStringLiteral("INSERT INTO 工地名称(工地编号, 工地名称, 材料入库流程) VALUES (1, ?, ?), (2, ?, ?), (3, ?, NULL)"),
            {QStringLiteral("一号工地"), QStringLiteral("  根据采购计划入库 "), QStringLiteral("二号工地"),
             QStringLiteral("不根据采购计划入库"), QStringLiteral("三号工地")});
    const std::optional<QString> setting = common::LoadSiteFlowSetting(t.db(), site);
    // Whether there is a value is compared first, as the optional may only be dereferenced when it
    // holds one.
    QCOMPARE(setting.has_value(), expected.isValid());
    if (setting)
        QCOMPARE(*setting, expected.toString());
}

void LookupsTest::failuresReachOnlyTheCallersThatAskForThem()
{
    TestDb t;
    ScriptedPrompter prompter;
    // With its table gone, each query below fails in the database instead of merely finding
    // nothing.
    for (const char* table : {"分包商", "库房信息表", "合同表", "供销合同表", "供应商帐目明细", "工地名称"})
        dropTable(t.db(), QString::fromUtf8(table));

    QVERIFY_THROWS_EXCEPTION(DbError, common::LookupIdByName(t.db(), prompter, "分包商", "甲 建筑"));
    QVERIFY_THROWS_EXCEPTION(DbError, common::LookupIdByName(t.db(), prompter, "工地名称", "一号工地"));
    QVERIFY_THROWS_EXCEPTION(DbError, common::LookupNameById(t.db(), "库房信息表", "12"));
    QVERIFY_THROWS_EXCEPTION(DbError, common::LookupNameById(t.db(), "分包商", "12"));
    QVERIFY_THROWS_EXCEPTION(DbError, common::SiteClosed(t.db(), "一号工地"));
    // These four swallow the failure. For contractOpen the resulting false is also what a settled
    // contract gives, so its callers cannot see that the query failed.
    QVERIFY(!common::contractOpen(t.db(), "N0001"));
    QVERIFY(!common::PurchaseContractSettled(t.db(), "N0001"));
    QVERIFY(!common::SupplierAccountSettled(t.db(), "N0001"));
    QVERIFY(!common::LoadSiteFlowSetting(t.db(), "一号工地"));
    // No message may have come up either: a failed lookup is not reported to the user as a name
    // not found.
    QVERIFY2(prompter.done(), qPrintable(prompter.transcript().join('\n')));
}

QUARROW_TEST(LookupsTest)
#include "lookups_test.moc"
