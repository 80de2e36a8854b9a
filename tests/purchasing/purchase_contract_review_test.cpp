#include "common/messages.h"
#include "purchase_contract_fixture.h"
#include "purchasing/purchase_contract_review_store.h"
#include "review/review_service.h"
#include "common/store_rights.h"
#include "test_db.h"
#include "test_registry.h"
#include "workstations.h"

#include <QTest>

namespace cf = contract_fixture;
using purchasing::PurchaseContractReviewStore;
using review::ReviewDecision;

Q_DECLARE_METATYPE(ReviewDecision)

class PurchaseContractReviewTest : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void decisions_data();
    void decisions();
    void rightsAndSitesDecideInTheStore();
    void twoReviewersAtOnceOneWins_data();
    void twoReviewersAtOnceOneWins();
    void paymentsStandOnTheContract_data();
    void paymentsStandOnTheContract();
};

namespace {

// A payment on the fixture contract, effective (level 0 or passed) or waiting.
void addPayment(platform::Db& db, const QString& number, bool effective)
{
    db.exec("INSERT INTO 供应商帐目明细(工资编号, 日期, 姓名, 类别, 支取金额, 付款类别, 工地名称, 结算标志, 合同编号, 经办人, "
            "审核状态, 审核状态2, 状态, 级别) VALUES (?, '2024-03-16', '宏达建材', '现金', 100, '预付', '一号工地', 0, "
            "'GXHT240315001', '张三', ?, ?, ?, 1)",
            {number, effective ? "通过" : "未审核", "未审核", effective ? 1 : 0});
}

} // namespace

void PurchaseContractReviewTest::decisions_data()
{
    QTest::addColumn<int>("level");
    QTest::addColumn<QString>("state1");
    QTest::addColumn<QString>("state2");
    QTest::addColumn<int>("effective");
    QTest::addColumn<QVariant>("settled");
    QTest::addColumn<int>("step");
    QTest::addColumn<ReviewDecision>("decision");
    QTest::addColumn<QString>("refusal");   // empty: written
    // 审核状态/审核人/审核状态2/审核人2/状态 afterwards
    QTest::addColumn<QString>("stored");

    const QString none = "未审核", passed = "通过", rejected = "未通过";
    const QString changed = review::kStateChangedRefusal;
    using D = ReviewDecision;
    QTest::newRow("one level, pass") << 1 << none << none << 0 << QVariant(0) << 1 << D::Pass << ""
                                     << "通过/王五/未审核//1";
    QTest::newRow("one level, reject") << 1 << none << none << 0 << QVariant(0) << 1 << D::Reject << ""
                                       << "未通过/王五/未审核//0";
    QTest::newRow("two levels, first pass waits") << 2 << none << none << 0 << QVariant(0) << 1 << D::Pass << ""
                                                  << "通过/王五/未审核//0";
    QTest::newRow("second pass, first set kept") << 2 << passed << none << 0 << QVariant(0) << 2 << D::Pass << ""
                                                 << "通过/李四/通过/王五/1";
    QTest::newRow("second reject marks both") << 2 << passed << none << 0 << QVariant(0) << 2 << D::Reject << ""
                                              << "未通过/王五/未通过/王五/0";
    QTest::newRow("second level of a one-level contract") << 1 << passed << none << 1 << QVariant(0) << 2 << D::Pass
                                                          << changed << "通过/李四/未审核//1";
    QTest::newRow("first pass twice") << 1 << passed << none << 1 << QVariant(0) << 1 << D::Pass << changed
                                      << "通过/李四/未审核//1";
    QTest::newRow("first undo") << 1 << passed << none << 1 << QVariant(0) << 1 << D::Undo << ""
                                << "未审核//未审核//0";
    QTest::newRow("first undo while the second stands") << 2 << passed << passed << 1 << QVariant(0) << 1 << D::Undo
                                                        << purchasing::kContractSecondPassedRefusal
                                                        << "通过/李四/通过/赵六/1";
    QTest::newRow("second undo back to the first level") << 2 << passed << passed << 1 << QVariant(0) << 2 << D::Undo
                                                         << "" << "未审核//未审核//0";
    QTest::newRow("first undo of a settled contract") << 1 << passed << none << 1 << QVariant(1) << 1 << D::Undo
                                                      << purchasing::kContractSettledUndoRefusal
                                                      << "通过/李四/未审核//1";
    QTest::newRow("second undo of a settled contract") << 2 << passed << passed << 1 << QVariant(1) << 2 << D::Undo
                                                       << purchasing::kContractSettledUndoRefusal
                                                       << "通过/李四/通过/赵六/1";
    QTest::newRow("rejected at the first level, second pass") << 2 << rejected << none << 0 << QVariant(0) << 2
                                                              << D::Pass << changed << "未通过/李四/未审核//0";
}

// Each decision from each state: what is written, and the refusals in the
// windows' own words, leaving the contract as it was.
void PurchaseContractReviewTest::decisions()
{
    QFETCH(int, level);
    QFETCH(QString, state1);
    QFETCH(QString, state2);
    QFETCH(int, effective);
    QFETCH(QVariant, settled);
    QFETCH(int, step);
    QFETCH(ReviewDecision, decision);
    QFETCH(QString, refusal);
    QFETCH(QString, stored);
    TestDb t;
    cf::ContractRow row;
    row.level = level;
    row.state1 = state1;
    row.state2 = state2;
    row.effective = effective;
    row.settled = settled;
    row.reviewer1 = state1 == "未审核" ? "" : "李四";
    row.reviewer2 = state2 == "通过" ? "赵六" : "";
    cf::addContract(t.db(), row);

    const common::Session reviewer = cf::user("王五");
    PurchaseContractReviewStore store(t.db(), reviewer, step);
    const common::WriteOutcome outcome = store.decide(" " + row.number, decision, "同意");
    QCOMPARE(outcome.ok ? QString() : outcome.refusal.message, refusal);
    const cf::ReviewColumns after = cf::storedReview(t.db(), row.number);
    QCOMPARE(QStringList({after.state1, after.reviewer1, after.state2, after.reviewer2, QString::number(after.effective)})
                 .join(u'/'),
             stored);
    if (decision == ReviewDecision::Reject && step == 2 && refusal.isEmpty())
        QCOMPARE(after.opinion1, QString("同意"));   // the second reviewer's opinion in both sets
}

// Only a holder of the level's function decides, and only for the sites he
// chose at login.
void PurchaseContractReviewTest::rightsAndSitesDecideInTheStore()
{
    TestDb t;
    cf::addContract(t.db(), {});
    cf::ContractRow elsewhere;
    elsewhere.number = "GXHT240315002";
    elsewhere.site = "二号工地";
    cf::addContract(t.db(), elsewhere);

    const common::Session secondOnly = cf::user("王五", {"一号工地"}, {134});
    PurchaseContractReviewStore first(t.db(), secondOnly, 1);
    QCOMPARE(first.decide("GXHT240315001", ReviewDecision::Pass, {}).refusal.message,
             common::rightRefusalText(t.db(), first.function()));

    const common::Session reviewer = cf::user("王五");
    PurchaseContractReviewStore store(t.db(), reviewer, 1);
    QCOMPARE(store.decide("GXHT240315002", ReviewDecision::Pass, {}).refusal.message, review::kSiteOutOfScope);
    QCOMPARE(store.decide("GXHT240399999", ReviewDecision::Pass, {}).refusal.message, review::kNotFoundRefusal);
    QCOMPARE(cf::storedReview(t.db(), "GXHT240315001").state1, QString("未审核"));
    QCOMPARE(cf::storedReview(t.db(), "GXHT240315002").state1, QString("未审核"));
    QVERIFY(store.decide("GXHT240315001", ReviewDecision::Pass, {}).ok);
}

void PurchaseContractReviewTest::twoReviewersAtOnceOneWins_data()
{
    QTest::addColumn<int>("step");
    QTest::newRow("first level") << 1;
    QTest::newRow("second level") << 2;
}

// Two workstations decide one contract at once: one decision stands, the
// other is refused and writes nothing.
void PurchaseContractReviewTest::twoReviewersAtOnceOneWins()
{
    QFETCH(int, step);
    TestDb t;
    cf::ContractRow row;
    row.level = 2;
    row.state1 = step == 2 ? "通过" : "未审核";
    row.reviewer1 = step == 2 ? "李四" : "";
    cf::addContract(t.db(), row);
    const QStringList names = {"王五", "赵六"};
    QStringList outcomes(2);
    const QStringList failures = runWorkstations(t, 2, [&](platform::Db& db, int index) {
        const common::Session reviewer = cf::user(names.at(index));
        PurchaseContractReviewStore store(db, reviewer, step);
        const common::WriteOutcome outcome =
            store.decide(row.number, index == 0 ? ReviewDecision::Pass : ReviewDecision::Reject, index == 0 ? "同意" : "不同意");
        outcomes[index] = outcome.ok ? QStringLiteral("ok") : outcome.refusal.message;
    });
    QCOMPARE(failures, QStringList({"", ""}));
    QCOMPARE(outcomes.count("ok"), 1);
    QVERIFY2(outcomes.contains(review::kStateChangedRefusal), qPrintable(outcomes.join(" | ")));
    const int winner = int(outcomes.indexOf("ok"));
    const cf::ReviewColumns stored = cf::storedReview(t.db(), row.number);
    QCOMPARE(step == 2 ? stored.reviewer2 : stored.reviewer1, names.at(winner));
    QCOMPARE(step == 2 ? stored.opinion2 : stored.opinion1, QString(winner == 0 ? "同意" : "不同意"));
}

void PurchaseContractReviewTest::paymentsStandOnTheContract_data()
{
    QTest::addColumn<int>("level");
    QTest::addColumn<QString>("state1");
    QTest::addColumn<QString>("state2");
    QTest::addColumn<int>("step");
    QTest::addColumn<ReviewDecision>("decision");
    QTest::addColumn<int>("effectivePayments");   // besides one waiting
    QTest::addColumn<QString>("refusal");
    using D = ReviewDecision;
    const QString one = purchasing::kContractPaidRefusal.arg("FK240316001");
    const QString two = purchasing::kContractPaidRefusal.arg("FK240316001、FK240316002");
    QTest::newRow("undo under a payment") << 1 << "通过" << "未审核" << 1 << D::Undo << 1 << one;
    QTest::newRow("undo under two") << 1 << "通过" << "未审核" << 1 << D::Undo << 2 << two;
    QTest::newRow("undo under a waiting payment") << 1 << "通过" << "未审核" << 1 << D::Undo << 0 << "";
    QTest::newRow("second undo under a payment") << 2 << "通过" << "通过" << 2 << D::Undo << 1 << one;
    // A payment effective at its site's level while the contract waited.
    QTest::newRow("reject under a payment") << 1 << "未审核" << "未审核" << 1 << D::Reject << 1 << one;
    QTest::newRow("second reject under a payment") << 2 << "通过" << "未审核" << 2 << D::Reject << 1 << one;
    QTest::newRow("reject under a waiting payment") << 1 << "未审核" << "未审核" << 1 << D::Reject << 0 << "";
    QTest::newRow("pass under a payment") << 1 << "未审核" << "未审核" << 1 << D::Pass << 1 << "";
}

// What stands on a contract is the money paid on it: an undo or a
// rejection is refused while an effective payment stands, naming it, and
// leaves the contract as it was; a waiting payment is decided at its own
// pass.
void PurchaseContractReviewTest::paymentsStandOnTheContract()
{
    QFETCH(int, level);
    QFETCH(QString, state1);
    QFETCH(QString, state2);
    QFETCH(int, step);
    QFETCH(ReviewDecision, decision);
    QFETCH(int, effectivePayments);
    QFETCH(QString, refusal);
    TestDb t;
    cf::ContractRow row;
    row.level = level;
    row.state1 = state1;
    row.state2 = state2;
    row.effective = (level == 1 ? state1 : state2) == "通过" ? 1 : 0;
    row.reviewer1 = state1 == "未审核" ? "" : "李四";
    row.reviewer2 = state2 == "通过" ? "赵六" : "";
    cf::addContract(t.db(), row);
    for (int i = 1; i <= effectivePayments; ++i)
        addPayment(t.db(), QStringLiteral("FK24031600%1").arg(i), true);
    addPayment(t.db(), "FK240316009", false);
    const cf::ReviewColumns before = cf::storedReview(t.db(), row.number);

    const common::Session reviewer = cf::user("王五");
    const common::WriteOutcome outcome = PurchaseContractReviewStore(t.db(), reviewer, step).decide(row.number, decision, {});
    QCOMPARE(outcome.ok ? QString() : outcome.refusal.message, refusal);
    const cf::ReviewColumns after = cf::storedReview(t.db(), row.number);
    if (!refusal.isEmpty())
        QCOMPARE(QStringList({after.state1, after.reviewer1, after.state2, after.reviewer2, QString::number(after.effective)}),
                 QStringList({before.state1, before.reviewer1, before.state2, before.reviewer2,
                              QString::number(before.effective)}));
}

QUARROW_TEST(PurchaseContractReviewTest)
#include "purchase_contract_review_test.moc"
