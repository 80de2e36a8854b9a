#include "app/find_results.h"
#include "common/session.h"
#include "platform/xlsx.h"
#include "test_db.h"
#include "test_registry.h"

#include <QDate>
#include <QTemporaryDir>
#include <QTest>

using app::find::FindResult;

namespace {

common::Session oneSite()
{
    common::Session session;
    session.personId = "1";
    session.personName = "张三";
    session.sites = {"一号工地"};
    return session;
}

// Receipts of 一号工地, one a day from 2016-01-01, amount 1..count.
void addReceiptLines(platform::Db& db, int count)
{
    for (int i = 1; i <= count; ++i)
        db.exec("INSERT INTO 入帐表 (编号, 日期, 金额, 备注, 工地名称, 项目, 行ID) VALUES (?, ?, ?, ?, '一号工地', '进度款', ?)",
                {QString("SK%1").arg(i, 4, 10, QChar('0')), QDate(2016, 1, 1).addDays(i - 1), double(i),
                 QString("0%1").arg(i), i});
    db.exec("INSERT INTO 入帐表 (编号, 日期, 金额, 工地名称, 行ID) VALUES ('SKX', '2016-01-01', 1000, '他人工地', 999)");
}

std::unique_ptr<FindResult> receipts(platform::Db& db)
{
    const app::find::FindItem& item = *app::find::findItemByMode(9);
    auto statement = std::get<app::find::FindStatement>(app::find::buildFindStatement(item, {}, oneSite()));
    auto result = std::make_unique<FindResult>(db, item, statement);
    result->open();
    return result;
}

} // namespace

class FindResultsTest : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void pagesByTwenty();
    void totalsAreTheSumOfTheListedRows();
    void exportsEveryRecordAndTheTotals();
};

void FindResultsTest::pagesByTwenty()
{
    TestDb t;
    addReceiptLines(t.db(), 45);
    auto result = receipts(t.db());
    QCOMPARE(int(result->pageRows().size()), 20);
    QVERIFY(!result->hasPrevious());
    QVERIFY(result->hasNext());
    result->next();
    QCOMPARE(int(result->pageRows().size()), 20);
    QCOMPARE(result->pageRows().front().at(0).toInt(), 21);
    QCOMPARE(result->pageRows().back().at(0).toInt(), 40);
    QCOMPARE(result->pageRows().front().at(1).toString(), QString("SK0021"));
    result->next();
    QCOMPARE(int(result->pageRows().size()), 5);
    QVERIFY(!result->hasNext());
    QVERIFY(result->hasPrevious());
    result->next();  // nothing follows: the page stays
    QCOMPARE(result->pageStart(), 40);
    result->previous();
    result->previous();
    QCOMPARE(result->pageStart(), 0);
    QVERIFY(!result->hasPrevious());
    result->previous();
    QCOMPARE(result->pageRows().front().at(0).toInt(), 1);
}

void FindResultsTest::totalsAreTheSumOfTheListedRows()
{
    TestDb t;
    addReceiptLines(t.db(), 45);
    auto result = receipts(t.db());
    QCOMPARE(int(result->totalsRows().size()), 1);
    const QVariantList& totals = result->totalsRows().front();
    QCOMPARE(totals.at(0).toString(), QString("合计"));
    QCOMPARE(totals.at(3).toDouble(), 45.0 * 46 / 2);  // 金额, the other site's 1000 left out
    QVERIFY(totals.at(1).isNull());
}

void FindResultsTest::exportsEveryRecordAndTheTotals()
{
    TestDb t;
    addReceiptLines(t.db(), 45);
    auto result = receipts(t.db());
    QTemporaryDir dir;
    const QString path = dir.filePath("结果.xlsx");
    QString error;
    QVERIFY2(app::find::exportFindRows(path, app::find::findHeader(result->item()), result->allRows(), &error),
             qPrintable(error));
    const auto sheet = platform::xlsx::readSheet(path, "结果", &error);
    QVERIFY2(sheet, qPrintable(error));
    QCOMPARE(int(sheet->rows.size()), 1 + 45 + 1);
    QCOMPARE(sheet->rows.at(0).at(0).toString(), QString("序号"));
    QCOMPARE(sheet->rows.at(45).at(0).toDouble(), 45.0);
    QCOMPARE(sheet->rows.at(45).at(3).toDouble(), 45.0);             // amounts stay numbers
    QCOMPARE(sheet->rows.at(1).at(4).toString(), QString("01"));
    QCOMPARE(sheet->rows.at(1).at(6).typeId(), int(QMetaType::QString));  // the seventh column is text
    QCOMPARE(sheet->rows.back().at(0).toString(), QString("合计"));
    QCOMPARE(sheet->rows.back().at(3).toDouble(), 1035.0);
}

QUARROW_TEST(FindResultsTest)
#include "find_results_test.moc"
