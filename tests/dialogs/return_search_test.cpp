/*
 * Runs the return search against a small database, first through the store alone and then through
 * the dialog. A store is built from the database, the user's session and a caller entry looked up
 * by code; its search answers either a refusal naming a field, or rows with a parallel list of
 * versions. The dialog hands the same kind of rows to a sink, so the last test needs a sink and a
 * scripted prompter in place of a window and a message box. Tests that read returns fill a
 * database of their own, so their order does not matter.
 */
#include "common/names.h"
#include "common/session.h"
#include "dialogs/return_search_dialog.h"
#include "dialogs/return_search_store.h"
#include "dialogs/return_search_table.h"
#include "materials/bulk_return_store.h"

#include "scripted_prompter.h"
#include "test_db.h"
#include "test_registry.h"

#include <QComboBox>
#include <QLineEdit>
#include <QPushButton>
#include <QTest>

using dialogs::ReturnSearchConditions;
using dialogs::ReturnSearchStore;

namespace {

// Returns of 甲工地 on three days and one of 乙工地 (not the user's).
void addReturns(platform::Db& db)
{
    // Two returns share 2024-03-15 but differ in site, so a search that forgot the user's sites
    // would show DT240315002 at once. 王五 and 木工班 also occur at both sites for the same reason.
    const char* rows[][6] = {
        {"DT240301001", "2024-03-01", "甲工地", "木工班", "钢筋", "王五"},
        {"DT240315001", "2024-03-15", "甲工地", "钢筋班", "砂", "赵六"},
        {"DT240331001", "2024-03-31", "甲工地", "木工班", "钢筋", "王五"},
        {"DT240315002", "2024-03-15", "乙工地", "木工班", "钢筋", "王五"},
    };
    // The amount is kept consistent with the line: a total of 2.5 at a price of 10 gives 25. The
    // date is bound as a QDate, not as text, so the date conditions compare real dates.
    for (const auto& r : rows)
        db.exec("INSERT INTO 材料退库表 (编号, 日期, 工地名称, 承包商名称, 品名, 规格, 数量, 总量, 进度标志, 提货人姓名, 备注, 单位, "
                "类别2, 库房名称, 单价, 金额) VALUES (?, ?, ?, ?, ?, 'Φ12', NULL, 2.5, '基础', ?, '无', '吨', '', '一号库', 10, 25)",
                {r[0], QDate::fromString(r[1], Qt::ISODate), r[2], r[3], r[4], r[5]});
}

// The session holds one site only, which is what makes the row of 乙工地 invisible in the searches
// below.
common::Session clerk()
{
    common::Session session;
    session.personId = "000001";
    session.personName = "张三";
    session.sites = {"甲工地"};
    return session;
}

// Column 0 holds the running row number, so the document number is read from column 1. For a row
// that is too short, value() gives an empty string instead of failing an assertion.
QStringList numbers(const std::vector<QStringList>& rows)
{
    QStringList out;
    for (const QStringList& row : rows)
        out << row.value(1);
    return out;
}

// Keeps the last answer and counts the calls. The count tells an empty answer that was delivered
// from one that never came.
struct Sink : dialogs::ReturnSearchSink {
    std::vector<QStringList> rows;
    std::vector<QString> versions;
    int calls = 0;
    void showSearchResults(const std::vector<QStringList>& found, const std::vector<QString>& foundVersions) override
    {
        rows = found;
        versions = foundVersions;
        ++calls;
    }
};

} // namespace

class ReturnSearchTest : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void conditions_data()
    {
        QTest::addColumn<QString>("number");
        QTest::addColumn<QString>("site");
        QTest::addColumn<QString>("department");
        QTest::addColumn<QString>("from");
        QTest::addColumn<QString>("to");
        QTest::addColumn<QString>("person");
        QTest::addColumn<QStringList>("found");
        // The expected lists are compared in order, so these rows also pin the sorting by date.
        QTest::newRow("no condition: the user's sites, by date")
            << "" << "" << "" << "" << "" << "" << QStringList{"DT240301001", "DT240315001", "DT240331001"};
        QTest::newRow("a number of another site finds nothing") << "DT240315002" << "" << "" << "" << "" << ""
                                                                << QStringList{};
        QTest::newRow("another site chosen finds nothing") << "" << "乙工地" << "" << "" << "" << "" << QStringList{};
        // Both ends of the range fall on a stored day. An exclusive comparison at either end would
        // lose one of the two returns.
        QTest::newRow("both dates included") << "" << "" << "" << "2024-03-15" << "2024-03-31" << ""
                                             << QStringList{"DT240315001", "DT240331001"};
        QTest::newRow("department and person") << "" << "甲工地" << "木工班" << "" << "" << "王五"
                                               << QStringList{"DT240301001", "DT240331001"};
        QTest::newRow("blanks count as empty") << "  " << " " << " " << " " << " " << " "
                                               << QStringList{"DT240301001", "DT240315001", "DT240331001"};
    }
    void conditions()
    {
        QFETCH(QString, number);
        QFETCH(QString, site);
        QFETCH(QString, department);
        QFETCH(QString, from);
        QFETCH(QString, to);
        QFETCH(QString, person);
        QFETCH(QStringList, found);
        TestDb t;
        addReturns(t.db());
        const common::Session session = clerk();
        ReturnSearchStore store(t.db(), session, *dialogs::returnSearchCaller(names::return_search::kBulkReturns));
        // The conditions are passed by position: number, site, department, one left empty here,
        // then the two dates and the person. Swapping two of them still compiles, as they are all
        // strings.
        const dialogs::ReturnSearchResult result = store.search({number, site, department, "", from, to, person});
        QVERIFY(!result.refusal);
        QCOMPARE(numbers(result.rows), found);
    }

    // The cells come in the caller's grid order: the row number, then the
    // sixteen columns; a NULL number reads empty.
    void cellsInTheCallersOrder()
    {
        TestDb t;
        addReturns(t.db());
        const common::Session session = clerk();
        ReturnSearchStore store(t.db(), session, *dialogs::returnSearchCaller(names::return_search::kBulkReturns));
        const dialogs::ReturnSearchResult result = store.search({"DT240301001", "", "", "", "", "", ""});
        QCOMPARE(int(result.rows.size()), 1);
        // The first cell is the row number 1, not a database value. The eighth is empty because
        // the quantity was stored as NULL, and the numbers appear without padding: 2.5, 10 and 25.
        QCOMPARE(result.rows[0], QStringList({"1", "DT240301001", "2024-03-01", "甲工地", "木工班", "钢筋", "Φ12", "",
                                              "2.5", "基础", "王五", "无", "吨", "", "一号库", "10", "25"}));
        // Each row comes with the version of its line, read with its cells:
        // the one a save of the line must find.
        QCOMPARE(int(result.versions.size()), 1);
        QCOMPARE(result.versions[0],
                 materials::BulkReturnStore(t.db(), session).versionsOf({"DT240301001"}).at("DT240301001"));
    }

    void badDateNamesTheField()
    {
        TestDb t;
        const common::Session session = clerk();
        ReturnSearchStore store(t.db(), session, *dialogs::returnSearchCaller(names::return_search::kBulkReturns));
        // 2024 is a leap year, but February still ends on the 29th, so the 30th has the right
        // shape and is no date.
        const dialogs::ReturnSearchResult result = store.search({"", "", "", "", "2024-02-30", "", ""});
        QVERIFY(result.refusal);
        QCOMPARE(result.refusal->field, QStringLiteral("from"));
        QVERIFY(result.refusal->message.contains(QStringLiteral("开始日期")));
    }

    // The return and loan windows call it, each with a code of its own.
    void callersAreRows()
    {
        for (int code : {names::return_search::kBulkReturns, names::return_search::kSundryReturns,
                         names::return_search::kBorrowing, names::return_search::kBorrowingReturns})
            QVERIFY(dialogs::returnSearchCaller(code)->windowBuilt);
        // The lock on the department belongs to the caller entry, so it is checked there without
        // opening a window.
        QVERIFY(dialogs::returnSearchCaller(names::return_search::kSundryReturns)->departmentLocked);
        // A code that no caller has gives an empty result. The other tests dereference the result
        // directly, so they must pass a known code.
        QVERIFY(!dialogs::returnSearchCaller(5));
    }

    // The dialog opens on today; 重置 then 确定 finds every date, a second
    // search replaces the first, and nothing found says so.
    void dialogSearchesAndReplaces()
    {
        TestDb t;
        addReturns(t.db());
        const common::Session session = clerk();
        ScriptedPrompter prompter;
        Sink sink;
        dialogs::ReturnSearchDialog dialog(t.db(), prompter, session,
                                           *dialogs::returnSearchCaller(names::return_search::kBulkReturns), sink);
        dialog.show();
        QVERIFY(QTest::qWaitForWindowExposed(&dialog));
        QCOMPARE(dialog.windowTitle(), QStringLiteral("材料退库登记查询"));
        // The message has to be announced before the click, because the dialog shows it while the
        // click is being handled.
        prompter.expectInform(dialogs::ReturnSearchDialog::kNothingFound);
        QTest::mouseClick(dialog.findChild<QPushButton*>("cmd10"), Qt::LeftButton);   // today: nothing
        QCOMPARE(sink.calls, 1);
        QVERIFY(sink.rows.empty());
        // The reset clears the opening date range, and the next click then searches without dates.
        // No message is expected this time, since three returns are found.
        QTest::mouseClick(dialog.findChild<QPushButton*>("cmd11"), Qt::LeftButton);
        QTest::mouseClick(dialog.findChild<QPushButton*>("cmd10"), Qt::LeftButton);
        QCOMPARE(numbers(sink.rows), QStringList({"DT240301001", "DT240315001", "DT240331001"}));
        auto* number = dialog.findChild<QLineEdit*>("Txt0");
        // The dates stay cleared from the reset, so the number alone narrows the answer from three
        // rows to one. The sink holds just that row, which shows the rows were replaced and not
        // appended.
        QTest::keyClicks(number, "DT240315001");
        QTest::mouseClick(dialog.findChild<QPushButton*>("cmd10"), Qt::LeftButton);
        QCOMPARE(numbers(sink.rows), QStringList({"DT240315001"}));
        // Fails if the announced message never came, and prints what is still outstanding.
        QVERIFY2(prompter.done(), qPrintable(prompter.pending()));
    }
};

QUARROW_TEST(ReturnSearchTest)
#include "return_search_test.moc"
