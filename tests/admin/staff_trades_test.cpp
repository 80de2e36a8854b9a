/*
 * Tests the list of trades at two levels: the store, which proposes numbers and checks each save,
 * and the window that drives it. The store tests are data-driven and compare the whole table,
 * written as one line of text, after each attempt. The window tests press the real buttons, while
 * a scripted prompter holds the messages expected next. An expectation is set before the click
 * that causes it, because the click runs the handler at once.
 */
#include "admin/staff_trades_store.h"
#include "admin/staff_trades_window.h"
#include "ui/window_registry.h"
#include "common/outcome.h"
#include "common/session.h"
#include "scripted_prompter.h"
#include "test_db.h"
#include "test_registry.h"

#include <QLineEdit>
#include <QPushButton>
#include <QRegularExpression>
#include <QTableWidget>
#include <QTest>

using admin::StaffTradesStore;

namespace {

// By default every one of the 166 functions is granted; a test passes a shorter string to take
// rights away.
common::Session clerk(const QString& functions = QString(166, '1'))
{
    common::Session session;
    session.personId = "020001";
    session.personName = "张三";
    session.functionList = functions;
    return session;
}

QString tradeList(platform::Db& db)
{
    // Gives the table as one text, such as "1=木工 2=钢筋工". Sorting by number makes the text the same
    // whatever order the rows were written in.
    QStringList out;
    const platform::Rows rows = db.query("SELECT 编号, 名称 FROM 工种 ORDER BY 编号");
    for (int i = 0; i < rows.size(); ++i)
        out << rows.at(i, 0).toString() + "=" + rows.at(i, 1).toString();
    return out.join(' ');
}

template <typename T>
T* child(QWidget& window, const QString& name)
{
    // A wrong name ends the whole run through qFatal, so callers use the pointer without checking
    // it.
    T* widget = window.findChild<T*>(name);
    if (!widget)
        qFatal("no child %s", qPrintable(name));
    return widget;
}

} // namespace

class StaffTradesTest : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void proposedNumberFollowsTheHighest_data();
    void proposedNumberFollowsTheHighest();
    void saveChecks_data();
    void saveChecks();
    void windowAddsModifiesAndDeletes();
    void failedSaveIsToldAndKeepsTheEntry();
};

void StaffTradesTest::proposedNumberFollowsTheHighest_data()
{
    QTest::addColumn<QList<int>>("numbers");
    QTest::addColumn<int>("proposed");
    QTest::newRow("empty table") << QList<int>{} << 1;
    // One more than the highest number, 5 + 1 = 6; the free numbers 3 and 4 are not used.
    QTest::newRow("gap not filled") << QList<int>{1, 2, 5} << 6;
    // Compared as text, "9" comes after "10", and the proposal would be 10, which is taken.
    QTest::newRow("by value, not text") << QList<int>{9, 10} << 11;
}

void StaffTradesTest::proposedNumberFollowsTheHighest()
{
    QFETCH(QList<int>, numbers);
    TestDb t;
    // Each trade gets a name of its own built from its number, so the names do not clash.
    for (int n : numbers)
        t->exec("INSERT INTO 工种(编号, 名称) VALUES (?, ?)", {n, QString("工种%1").arg(n)});
    const common::Session session = clerk();
    QTEST(StaffTradesStore(t.db(), session).proposedNumber(), "proposed");
}

void StaffTradesTest::saveChecks_data()
{
    QTest::addColumn<QString>("functions");
    QTest::addColumn<bool>("adding");
    QTest::addColumn<QString>("number");
    QTest::addColumn<QString>("name");
    QTest::addColumn<QString>("message");  // empty: saved
    QTest::addColumn<QString>("after");

    const QString all(166, '1');
    const QString before = "1=木工 2=钢筋工";
    QTest::newRow("add trimmed") << all << true << "3" << " 电工 " << "" << "1=木工 2=钢筋工 3=电工";
    // The whole field has to be a number. Reading just the leading digits would save this entry as
    // 12.
    QTest::newRow("overtyped number refused") << all << true << " 12号" << "电工" << StaffTradesStore::kBadNumber
                                              << before;
    // The name is compared after trimming, so a blank in front does not make it a new one.
    QTest::newRow("name taken") << all << true << "3" << " 木工" << StaffTradesStore::kNameExists << before;
    // The row itself carries the name, so an unchanged rename is refused.
    QTest::newRow("rename to the same name") << all << false << "2" << "钢筋工" << StaffTradesStore::kNameExists
                                             << before;
    QTest::newRow("rename") << all << false << "2" << "瓦工 " << "" << "1=木工 2=瓦工";
    QTest::newRow("number taken") << all << true << "2" << "电工" << StaffTradesStore::kNumberExists << before;
    QTest::newRow("no number") << all << true << "abc" << "电工" << StaffTradesStore::kBadNumber << before;
    QTest::newRow("blank name") << all << true << "3" << "  " << StaffTradesStore::kNoName << before;
    // 31 characters, too many for a name, is refused before anything is written.
    QTest::newRow("long name") << all << true << "3" << QString(31, u'工') << StaffTradesStore::kNameTooLong
                               << before;
    // No row has number 7, so there is nothing to rename; the change must not turn into an insert.
    QTest::newRow("rename of a deleted trade") << all << false << "7" << "电工" << StaffTradesStore::kTradeGone
                                               << before;
    // Eight granted functions are not enough: the right needed here lies beyond the end of this
    // list, and a missing position counts as not granted.
    QTest::newRow("no right") << QString(8, '1') << true << "3" << "电工" << app::WindowRegistry::kNotPermitted
                              << before;
}

void StaffTradesTest::saveChecks()
{
    QFETCH(QString, functions);
    QFETCH(bool, adding);
    QFETCH(QString, number);
    QFETCH(QString, name);
    QFETCH(QString, message);
    TestDb t;
    t->exec("INSERT INTO 工种(编号, 名称) VALUES (1, '木工'), (2, '钢筋工')");
    const common::Session session = clerk(functions);
    const common::SaveOutcome outcome = StaffTradesStore(t.db(), session).save(number, name, adding);
    // A successful save gives an empty text here, so one column covers both the refusal message
    // and success.
    QCOMPARE(outcome.saved() ? QString() : outcome.refusal.message, message);
    QVERIFY(!t->inTransaction());
    QTEST(tradeList(t.db()), "after");
}

void StaffTradesTest::windowAddsModifiesAndDeletes()
{
    TestDb t;
    // The gap between 2 and 5 lets the test see that the window proposes 6 and not 3.
    t->exec("INSERT INTO 工种(编号, 名称) VALUES (1, '木工'), (2, '钢筋工'), (5, '电工')");
    const common::Session session = clerk();
    ScriptedPrompter prompter;
    admin::StaffTradesWindow window(t.db(), prompter, session);
    auto* grid = child<QTableWidget>(window, "MSF");
    auto* number = child<QLineEdit>(window, "Txt_0");
    auto* name = child<QLineEdit>(window, "Txt_1");
    // The buttons used below are 0 for adding, 1 for deleting, 2 for changing, 3 for saving and 5
    // for cancelling.
    auto button = [&](int i) { child<QPushButton>(window, QString("Cmd_%1").arg(i))->click(); };

    QCOMPARE(grid->rowCount(), 3);
    prompter.expectInform(StaffTradesStore::kNothingChosen);
    button(1);  // "删除" with nothing chosen
    button(0);
    QCOMPARE(number->text(), QString("6"));
    // The edit mode is 1 while adding, 2 while changing and 0 when neither is going on.
    QCOMPARE(window.editMode(), 1);
    name->setText(" 瓦工 ");
    prompter.expectInform(QStringLiteral("保存成功！"));
    button(3);
    QVERIFY2(prompter.done(), qPrintable(prompter.pending()));
    QCOMPARE(window.editMode(), 0);
    // The grid is filled again after the save, so the new trade shows without reopening the
    // window.
    QCOMPARE(grid->rowCount(), 4);

    // The signal is sent directly, without a mouse event. Row 1 is the second trade, number 2.
    Q_EMIT grid->cellClicked(1, 0);
    QCOMPARE(number->text(), QString("2"));
    QCOMPARE(name->text(), QString("钢筋工"));
    button(2);  // "修改"
    QVERIFY(number->isReadOnly());
    // The name field still holds 钢筋工, the trade's own name, which the store refuses as taken.
    prompter.expectInform(StaffTradesStore::kNameExists, "Velkan提示");
    button(3);
    QCOMPARE(window.editMode(), 2);  // kept: the user may change the name
    name->setText("焊工");
    prompter.expectInform(QStringLiteral("保存成功！"));
    button(3);
    QCOMPARE(tradeList(t.db()), QString("1=木工 2=焊工 5=电工 6=瓦工"));

    // The number field stays locked through "取消" until the window closes.
    button(5);
    QVERIFY(number->isReadOnly());
    // Deletes the trade chosen earlier, number 2, which the fields still hold. No prompt is
    // scripted for this.
    button(1);
    QCOMPARE(tradeList(t.db()), QString("1=木工 5=电工 6=瓦工"));
    QCOMPARE(number->text(), QString("2"));  // the fields still show it
    QVERIFY2(prompter.done(), qPrintable(prompter.pending()));
}

// A save the database fails is told in a plain message (the driver's text
// goes to the log) and leaves the entry for another try.
void StaffTradesTest::failedSaveIsToldAndKeepsTheEntry()
{
    TestDb t;
    t->exec("INSERT INTO 工种(编号, 名称) VALUES (1, '木工')");
    const common::Session session = clerk();
    ScriptedPrompter prompter;
    prompter.expectInform(common::kWriteFailed);
    admin::StaffTradesWindow window(t.db(), prompter, session);
    // Only inserts are blocked, so the window can still read the trades and propose a number.
    blockWrites(t.db(), QStringLiteral("工种"), QStringLiteral("INSERT"));
    child<QPushButton>(window, "Cmd_0")->click();
    child<QLineEdit>(window, "Txt_1")->setText("瓦工");
    // The expected log line must really appear: QTest fails the test if an ignored message does
    // not come.
    QTest::ignoreMessage(QtWarningMsg, QRegularExpression("blocked by the test"));
    child<QPushButton>(window, "Cmd_3")->click();
    QVERIFY2(prompter.done(), qPrintable(prompter.pending()));
    // The transcript is what the user was told; the text raised by the database must not show up
    // in it.
    QVERIFY(!prompter.transcript().last().contains("blocked"));
    QCOMPARE(window.editMode(), 1);
    QCOMPARE(child<QLineEdit>(window, "Txt_1")->text(), QString("瓦工"));
    QCOMPARE(tradeList(t.db()), QString("1=木工"));
}

QUARROW_TEST(StaffTradesTest)
#include "staff_trades_test.moc"
