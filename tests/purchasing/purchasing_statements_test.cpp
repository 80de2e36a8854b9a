/*
 * Builds one Case for each of three purchasing documents and hands it to verifyCounts together
 * with the expected statement counts. A Case is a set of callbacks that seed the review level,
 * save n lines, load, save again, pass, undo and remove, so one checker can drive different stores
 * the same way. The functions plan, budget and contract make the documents, and user supplies the
 * session whose single site matches theirs. The callbacks share no document: a number, and for
 * remove a version, links one step to the next.
 */
#include "purchasing/budget_store.h"
#include "purchasing/plan_review_store.h"
#include "purchasing/purchase_contract_review_store.h"
#include "purchasing/purchase_contract_store.h"
#include "purchasing/purchase_plan_store.h"

#include "document_statements.h"
#include "test_registry.h"

using namespace document_statements;

// Plans, budgets and purchase contracts: their saves, loads, deletes and
// first-level decisions send as many statements for ten lines as for one.
namespace purchasing_statements {

const QString kSite = QStringLiteral("一号工地");

Session user()
{
    Session s;
    s.personId = QStringLiteral("7");
    s.personName = QStringLiteral("张三");
    // The same kSite goes into the session, the documents and the review-level row, so the three
    // have to change together.
    s.sites = {kSite};
    // The count comes first and the character second: this is a string of 300 ones.
    s.functionList = QString(300, u'1');
    return s;
}

QString material(int i)
{
    return QStringLiteral("料%1").arg(i);
}

std::function<void(Db&)> levelOne(const QString& kind)
{
    // kind is captured by value because the closure is stored in Case::prepare and runs after
    // levelOne has returned.
    return [kind](Db& db) {
        db.exec(QStringLiteral("INSERT INTO 功能审核级别表(工地名称, 功能名称, 审核级别) VALUES (?, ?, 1)"), {kSite, kind});
    };
}

purchasing::PurchasePlan plan(int n)
{
    purchasing::PurchasePlan p;
    p.planName = QStringLiteral("三月计划");
    p.date = QDate(2024, 3, 15);
    p.maker = QStringLiteral("张三");
    p.site = kSite;
    p.category = purchasing::kBulk;
    // Each line gets its own material name, 料0, 料1 and so on, so no two lines of a plan are equal;
    // the amount is 10 × 4 = 40.
    for (int i = 0; i < n; ++i)
        p.lines.push_back({material(i), QStringLiteral("Φ12"), QStringLiteral("吨"), 10, 4, 40, QStringLiteral("钢材")});
    return p;
}

Case planCase()
{
    using purchasing::PlanReviewDocument;
    using purchasing::PlanReviewStore;
    using purchasing::PurchasePlanStore;
    Case c;
    c.prepare = levelOne(QStringLiteral("采购计划"));
    c.save = [](Db& db, const Session& s, int n) { return numberOf(PurchasePlanStore(db, s).save(plan(n))); };
    // Returns the version, the value remove takes beside the number; nullopt means that the number
    // found no plan.
    c.load = [](Db& db, const Session& s, const QString& number) -> std::optional<QString> {
        const auto p = PurchasePlanStore(db, s).load(number);
        return p ? std::optional<QString>(p->version) : std::nullopt;
    };
    // Loads afresh, so the copy being saved carries its stored version and the version argument
    // stays unnamed. The load's own statements are therefore part of what this callback sends. The
    // number has to belong to a stored plan, since the optional is dereferenced directly.
    c.resave = [](Db& db, const Session& s, const QString& number, const QString&) {
        auto p = *PurchasePlanStore(db, s).load(number);
        // Every line changes, so a save that wrote line by line would show in the count; 11 × 4 =
        // 44 keeps the amount in step with the quantity.
        for (auto& l : p.lines)
            l.quantity = 11, l.amount = 44;
        return !numberOf(PurchasePlanStore(db, s).save(p)).isEmpty();
    };
    // The 1 is the review level, the same level that levelOne inserted for this kind and site.
    c.pass = [](Db& db, const Session& s, const QString& number) {
        return done(PlanReviewStore(db, s, PlanReviewDocument::Plan, 1).pass(number, QStringLiteral("同意")));
    };
    c.undo = [](Db& db, const Session& s, const QString& number) {
        return done(PlanReviewStore(db, s, PlanReviewDocument::Plan, 1).undo(number));
    };
    c.remove = [](Db& db, const Session& s, const QString& number, const QString& version) {
        return done(PurchasePlanStore(db, s).remove(number, version));
    };
    return c;
}

purchasing::Budget budget(int n)
{
    purchasing::Budget b;
    b.name = QStringLiteral("主体");
    b.date = QStringLiteral("2024-03-01");
    b.site = kSite;
    b.maker = QStringLiteral("张三");
    // Quantity, price and amount are text here, unlike the plan's numbers; 10 × 5 = 50.
    for (int i = 0; i < n; ++i)
        b.lines.push_back({QStringLiteral("大材"), QString(), material(i), QStringLiteral("Φ12"), QStringLiteral("吨"),
                           QStringLiteral("10"), QStringLiteral("5"), QStringLiteral("50")});
    return b;
}

Case budgetCase()
{
    using purchasing::BudgetStore;
    using purchasing::PlanReviewDocument;
    using purchasing::PlanReviewStore;
    Case c;
    c.prepare = levelOne(QStringLiteral("材料预算"));
    c.save = [](Db& db, const Session& s, int n) { return numberOf(BudgetStore(db, s).save(budget(n))); };
    c.load = [](Db& db, const Session& s, const QString& number) -> std::optional<QString> {
        const auto b = BudgetStore(db, s).load(number);
        return b ? std::optional<QString>(b->budget.version) : std::nullopt;
    };
    c.resave = [](Db& db, const Session& s, const QString& number, const QString&) {
        // load returns a wrapper whose budget member is the document that save takes.
        auto b = BudgetStore(db, s).load(number)->budget;
        for (auto& l : b.lines)
            l.quantity = QStringLiteral("11"), l.amount = QStringLiteral("55");
        return !numberOf(BudgetStore(db, s).save(b)).isEmpty();
    };
    c.pass = [](Db& db, const Session& s, const QString& number) {
        return done(PlanReviewStore(db, s, PlanReviewDocument::Budget, 1).pass(number, QStringLiteral("同意")));
    };
    c.undo = [](Db& db, const Session& s, const QString& number) {
        return done(PlanReviewStore(db, s, PlanReviewDocument::Budget, 1).undo(number));
    };
    c.remove = [](Db& db, const Session& s, const QString& number, const QString& version) {
        return done(BudgetStore(db, s).remove(number, version));
    };
    return c;
}

purchasing::PurchaseContract contract(int n)
{
    purchasing::PurchaseContract c;
    c.dateText = QStringLiteral("2024-03-05");
    c.site = kSite;
    c.partyA = QStringLiteral("本公司");
    c.partyB = QStringLiteral("宏达建材");
    c.paymentLimit = QStringLiteral("80");
    // The header total follows the lines: ten lines of 25 give 250.
    c.amount = QString::number(25 * n);
    c.maker = QStringLiteral("张三");
    for (int i = 0; i < n; ++i)
        c.lines.push_back({QStringLiteral("大材"), QStringLiteral("钢材"), material(i), QStringLiteral("Φ12"),
                           QStringLiteral("吨"), QStringLiteral("10"), QStringLiteral("2.5"), QStringLiteral("25")});
    return c;
}

Case purchaseContractCase()
{
    using purchasing::PurchaseContractReviewStore;
    using purchasing::PurchaseContractStore;
    using review::ReviewDecision;
    Case c;
    c.prepare = levelOne(PurchaseContractStore::kKindName);
    c.save = [](Db& db, const Session& s, int n) { return numberOf(PurchaseContractStore(db, s).save(contract(n))); };
    c.load = [](Db& db, const Session& s, const QString& number) -> std::optional<QString> {
        const auto p = PurchaseContractStore(db, s).load(number);
        return p ? std::optional<QString>(p->version) : std::nullopt;
    };
    c.resave = [](Db& db, const Session& s, const QString& number, const QString&) {
        auto p = *PurchaseContractStore(db, s).load(number);
        for (auto& l : p.lines)
            l.quantity = QStringLiteral("12"), l.amount = QStringLiteral("30");
        return !numberOf(PurchaseContractStore(db, s).save(p)).isEmpty();
    };
    // Contracts go through one decide call with a ReviewDecision, where plans and budgets have
    // separate pass and undo methods.
    c.pass = [](Db& db, const Session& s, const QString& number) {
        return done(PurchaseContractReviewStore(db, s, 1).decide(number, ReviewDecision::Pass, QStringLiteral("同意")));
    };
    c.undo = [](Db& db, const Session& s, const QString& number) {
        return done(PurchaseContractReviewStore(db, s, 1).decide(number, ReviewDecision::Undo, QString()));
    };
    c.remove = [](Db& db, const Session& s, const QString& number, const QString& version) {
        return done(PurchaseContractStore(db, s).remove(number, version));
    };
    return c;
}

} // namespace purchasing_statements

using namespace purchasing_statements;

class PurchasingStatementsTest : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void documentSendsAFixedNumber_data();
    void documentSendsAFixedNumber();
};

void PurchasingStatementsTest::documentSendsAFixedNumber_data()
{
    QTest::addColumn<QString>("kind");
    // Expected is filled by position; load has one figure where the other five operations have a
    // pair, which makes eleven.
    QTest::addColumn<Expected>("expected");
    // save, savePg, load, resave, resavePg, pass, passPg, undo, undoPg, remove, removePg
    QTest::newRow("采购计划") << "采购计划" << Expected{8, 8, 1, 11, 13, 8, 9, 10, 12, 11, 14};
    QTest::newRow("材料预算") << "材料预算" << Expected{7, 7, 2, 11, 13, 8, 9, 9, 11, 6, 8};
    QTest::newRow("供销合同") << "供销合同" << Expected{8, 10, 2, 14, 20, 11, 16, 16, 22, 14, 19};
}

void PurchasingStatementsTest::documentSendsAFixedNumber()
{
    QFETCH(QString, kind);
    QFETCH(Expected, expected);
    // Maps to the factory functions rather than to built cases, so each data row works on a fresh
    // Case. The keys must equal the kind column, because at throws std::out_of_range for an
    // unknown name.
    static const std::map<QString, std::function<Case()>> cases = {
        {QStringLiteral("采购计划"), planCase},
        {QStringLiteral("材料预算"), budgetCase},
        {QStringLiteral("供销合同"), purchaseContractCase},
    };
    verifyCounts(cases.at(kind)(), user(), expected);
}

QUARROW_TEST(PurchasingStatementsTest)
#include "purchasing_statements_test.moc"
