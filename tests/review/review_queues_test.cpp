/*
 * Checks which rows the review queues give for a user's function string, in what order, and with
 * how many database statements. The helpers store documents in several tables, build a function
 * string from the positions to open, and flatten the collected rows to number|label|remark for one
 * fixed user and site. The data-driven test compares those rows case by case, and two others cover
 * the single combined read and the fallback when a table cannot be read. The last test needs no
 * database and checks the static table of queues itself.
 */
#include "review/review_queues.h"

#include "common/session.h"
#include "test_db.h"
#include "test_registry.h"

#include <QTest>

using platform::Db;

namespace {

// The session in collected holds this site alone, so documents stored at the other one must not
// appear in any expected list.
const QString kMine = QStringLiteral("一号工地");
const QString kOther = QStringLiteral("二号工地");

// One table row for one document. The column names are data because the tables name the same thing
// differently: the site is 工程名称 for contracts and 工地名称 for loans, the maker 制单人 or 经办人.
struct Doc {
    const char* table;
    const char* numberColumn;
    const char* number;
    const char* siteColumn;
    QString site;
    const char* makerColumn;
    const char* maker;
    int level;
    QVariant state1;
    QVariant state2;
    // Left empty, no extra column is inserted and the value after it is ignored; only the supplier
    // payments set it.
    QString extraColumn = {};
    QVariant extra = {};
};

void insert(Db& db, const Doc& d)
{
    // Columns and values are matched by position, so both lists must grow in the same order.
    QStringList columns = {QString::fromUtf8(d.numberColumn), QString::fromUtf8(d.siteColumn),
                           QString::fromUtf8(d.makerColumn), QStringLiteral("级别"), QStringLiteral("审核状态"),
                           QStringLiteral("审核状态2")};
    QVariantList values = {QString::fromUtf8(d.number), d.site, QString::fromUtf8(d.maker), d.level, d.state1, d.state2};
    if (!d.extraColumn.isEmpty()) {
        columns << d.extraColumn;
        values << d.extra;
    }
    // The first placeholder is fixed and the rest are repeated: six columns give "?" and five
    // ",?", a seventh adds one more.
    db.exec(QStringLiteral("INSERT INTO %1(%2) VALUES (?%3)")
                .arg(QString::fromUtf8(d.table), columns.join(QLatin1Char(',')), QStringLiteral(",?").repeated(columns.size() - 1)),
            values);
}

// A plan has many lines in its own table but one review row in 采购计划审核表, tied to it by the number.
// The loop writes the lines and the review row is written once after it, so a read that joins the
// two without grouping would show a plan of three lines three times.
void insertPlan(Db& db, const char* table, const char* makerColumn, const char* number, const char* maker, int lines,
                const QString& state1, int level)
{
    for (int i = 0; i < lines; ++i)
        db.exec(QStringLiteral("INSERT INTO %1(编号, 工地名称, %2, 序号) VALUES (?, ?, ?, ?)")
                    .arg(QString::fromUtf8(table), QString::fromUtf8(makerColumn)),
                {QString::fromUtf8(number), kMine, QString::fromUtf8(maker), i + 1});
    db.exec(QStringLiteral("INSERT INTO 采购计划审核表(计划编号, 审核状态, 级别) VALUES (?, ?, ?)"),
            {QString::fromUtf8(number), state1, level});
}

// Documents of every state, at the user's site and another, by him and others.
void addDocuments(Db& db)
{
    const QVariant none;
    const QString waiting = QStringLiteral("未审核");
    const QString passed = QStringLiteral("通过");
    const QString rejected = QStringLiteral("未通过");
    const char* loan = "借款表";
    // Of the rejected loans only JK2 is expected for 张三: JK3 was made by 李四 and JK4 is at the
    // other site. JK1 waits at the first level, JK5 at the second, and JK6 has level 0 and no
    // state, so no queue shows it.
    insert(db, {loan, "编号", "JK1", "工地名称", kMine, "经办人", "张三", 1, waiting, none});
    insert(db, {loan, "编号", "JK2", "工地名称", kMine, "经办人", "张三", 2, passed, rejected});
    insert(db, {loan, "编号", "JK3", "工地名称", kMine, "经办人", "李四", 1, rejected, none});
    insert(db, {loan, "编号", "JK4", "工地名称", kOther, "经办人", "张三", 1, rejected, none});
    insert(db, {loan, "编号", "JK5", "工地名称", kMine, "经办人", "李四", 2, passed, waiting});
    insert(db, {loan, "编号", "JK6", "工地名称", kMine, "经办人", "张三", 0, none, none});
    insertPlan(db, "采购计划表", "计划人", "JH1", "张三", 3, rejected, 1);
    insertPlan(db, "采购计划表", "计划人", "JH2", "李四", 2, waiting, 1);
    const char* contract = "合同表";
    insert(db, {contract, "编号", "HT1", "工程名称", kMine, "制单人", "张三", 2, rejected, none});
    insert(db, {contract, "编号", "HT2", "工程名称", kOther, "制单人", "李四", 1, waiting, none});
    insert(db, {contract, "编号", "HT3", "工程名称", kMine, "制单人", "李四", 1, waiting, none});
    const char* payment = "供应商帐目明细";
    const QString contractNo = QStringLiteral("合同编号");
    // A contract number can be missing in two ways, as a null string here and as no value for GZ3.
    // Both are expected among the payments without contract, while GZ2 with GX1 goes to the
    // contract queue.
    insert(db, {payment, "工资编号", "GZ1", "工地名称", kMine, "经办人", "张三", 1, rejected, none, contractNo, QString()});
    insert(db, {payment, "工资编号", "GZ2", "工地名称", kMine, "经办人", "李四", 1, waiting, none, contractNo, "GX1"});
    insert(db, {payment, "工资编号", "GZ3", "工地名称", kMine, "经办人", "李四", 1, waiting, none, contractNo, none});
    // Two payments of one supplier saved the same day, both waiting.
    insert(db, {payment, "工资编号", "FK260105002", "工地名称", kMine, "经办人", "李四", 1, waiting, none, contractNo, none});
    // Stored after FK260105002 but expected before it, so the order of the rows cannot come from
    // the order of insertion.
    insert(db, {payment, "工资编号", "FK260105001", "工地名称", kMine, "经办人", "李四", 1, waiting, none, contractNo, none});
    insert(db, {"工资表", "工资编号", "GZJ2", "工地名称", kMine, "经办人", "张三", 1, rejected, none});
    insert(db, {"工资表", "工资编号", "GZJ1", "工地名称", kMine, "经办人", "张三", 2, passed, rejected});
}

// Positions count from 1 while the string counts from 0, so position 66 sets index 65. A position
// beyond the length is skipped rather than written outside the string; one below 1 must not be
// passed.
QString granting(const QList<int>& positions, int length = 170, QChar other = u'0')
{
    QString text(length, other);
    for (int p : positions)
        if (p <= length)
            text[p - 1] = u'1';
    return text;
}

// The name matters as much as the site: rejected documents are expected only for the maker 张三,
// whose name is set here.
QStringList collected(Db& db, const QString& functions)
{
    common::Session session;
    session.personId = QStringLiteral("5");
    session.personName = QStringLiteral("张三");
    session.sites = {kMine};
    session.functionList = functions;
    QStringList rows;
    for (const review::QueueRow& row : review::collectReviewQueues(db, session))
        rows << row.number + u'|' + row.label + u'|' + row.remark;
    return rows;
}

} // namespace

class ReviewQueuesTest : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void rowsFollowTheFunctionString_data();
    void rowsFollowTheFunctionString();
    void queueTableIsComplete();
    void everyQueueInOneStatement();
    void anUnreadableQueueHidesOnlyItsOwnRows();
};

void ReviewQueuesTest::rowsFollowTheFunctionString_data()
{
    QTest::addColumn<QString>("functions");
    QTest::addColumn<QStringList>("expected");

    // Sixteen characters end just before position 17, the lowest one opened in these cases. A
    // position past the end of the string counts as not granted.
    QTest::newRow("shorter than the first queue") << QString(16, u'1') << QStringList();
    QTest::newRow("only '1' grants") << granting({}, 170, u'2') << QStringList();
    // Rows follow the order of the positions. A rejected row carries its maker as remark, a
    // waiting one an empty remark.
    QTest::newRow("loans: rejected, level 1, level 2")
        << granting({66, 153, 154})
        << QStringList{"JK2|借款审核未通过|张三", "JK1|借款一级审核|", "JK5|借款二级审核|"};
    // JH1 has three lines and JH2 two, yet each is one row. Five positions are open for four rows,
    // since a queue may be empty.
    QTest::newRow("contracts by project, plans once per document")
        << granting({17, 27, 120, 121, 124})
        << QStringList{"HT1|总(分)包合同审核未通过|张三", "JH1|采购计划审核未通过|张三", "JH2|采购计划一级审核管理|",
                       "HT3|总分包合同一级审核|"};
    // Within one queue the rows go by number, so both FK payments come before GZ3.
    QTest::newRow("supplier payments with and without contract, every waiting one a row")
        << granting({59, 61, 135, 139})
        << QStringList{"GZ1|供应商(无合同)付款审核未通过|张三", "GZ2|供销采购合同付款一级审核|",
                       "FK260105001|供应商付款一级审核|", "FK260105002|供应商付款一级审核|",
                       "GZ3|供应商付款一级审核|"};
    QTest::newRow("two rejected wage slips, no fines waiting")
        << granting({57, 157}) << QStringList{"GZJ1|员工工资审核未通过|张三", "GZJ2|员工工资审核未通过|张三"};
    QTest::newRow("queues of tables not built yet add nothing")
        << granting({18, 143, 162, 66}) << QStringList{"JK2|借款审核未通过|张三"};
}

void ReviewQueuesTest::rowsFollowTheFunctionString()
{
    QFETCH(QString, functions);
    QFETCH(QStringList, expected);
    TestDb t;
    addDocuments(t.db());
    // Taken after the documents are stored, so that only the statements of the read are counted.
    const qint64 before = t->statementCount();
    QCOMPARE(collected(t.db(), functions), expected);
    // At most one rather than exactly one, because a string that grants nothing needs no statement
    // at all.
    QVERIFY(t->statementCount() - before <= 1);
}

// Over a slow link each statement is a round trip: the centre reads all of
// its queues at once, and a queue's table missing from the schema would
// empty the whole centre.
void ReviewQueuesTest::everyQueueInOneStatement()
{
    TestDb t;
    addDocuments(t.db());
    const qint64 before = t->statementCount();
    const QStringList rows = collected(t.db(), QString(170, u'1'));
    // Exactly one statement also shows that the combined read succeeded, because the fallback
    // reads queue by queue.
    QCOMPARE(t->statementCount() - before, 1);
    QVERIFY(rows.contains(QStringLiteral("JK2|借款审核未通过|张三")));
    QVERIFY(rows.contains(QStringLiteral("GZJ2|员工工资审核未通过|张三")));
}

// A queue whose table cannot be read (renamed here) costs the centre only
// its own rows: the union fails, and each queue is read by itself.
void ReviewQueuesTest::anUnreadableQueueHidesOnlyItsOwnRows()
{
    TestDb t;
    addDocuments(t.db());
    // Done after the documents are stored, so both rejected wage slips exist and positions 57 and
    // 157 are open; only the unreadable table keeps them out.
    t->exec(QStringLiteral("ALTER TABLE 工资表 RENAME TO 工资表_damaged"));
    // The expected list stands in parentheses because the preprocessor would otherwise split the
    // macro's arguments at the commas inside the braces.
    QCOMPARE(collected(t.db(), granting({66, 153, 154, 57, 157})),
             (QStringList{"JK2|借款审核未通过|张三", "JK1|借款一级审核|", "JK5|借款二级审核|"}));
}

void ReviewQueuesTest::queueTableIsComplete()
{
    int rejectedQueues = 0;
    int previous = 0;
    QStringList labels;
    for (const review::ReviewQueue& queue : review::reviewQueues()) {
        // Starting from 0 and strictly rising, this proves that positions are at least 1 and that
        // no two queues share one.
        QVERIFY2(queue.position > previous, qPrintable(queue.label));
        previous = queue.position;
        labels << queue.label;
        rejectedQueues += queue.type == review::QueueType::Rejected ? 1 : 0;
    }
    // Adding or removing a queue means changing these totals. The count is repeated after
    // removeDuplicates, so two queues with the same label fail there.
    QCOMPARE(labels.size(), 67);
    QCOMPARE(rejectedQueues, 23);
    labels.removeDuplicates();
    QCOMPARE(labels.size(), 67);
}

QUARROW_TEST(ReviewQueuesTest)
#include "review_queues_test.moc"
