#include "common/names.h"
#include "common/outcome.h"
#include "common/session.h"
#include "employees/employee_debt.h"
#include "employees/employee_store.h"
#include "employees/fine_store.h"
#include "employees/wage_rules.h"
#include "employees/wage_settlement_store.h"
#include "employees/wage_sheet_store.h"
#include "employees/wage_store.h"
#include "finance/loan_store.h"
#include "finance/money_document_store.h"
#include "finance/repayment_store.h"
#include "platform/db/schema.h"
#include "review/review_kinds.h"

#include "people_documents.h"
#include "test_db.h"
#include "test_registry.h"

#include <QTest>

// Every document that charges or pays an employee keeps the employee it
// named at its save: a namesake of his trade added at his site later, or
// his rename, neither stops its review nor moves someone else's debt.

// Named, not anonymous: the batch this file is compiled in has other tests'
// file-local names.
namespace charged_employee {

using platform::Db;
using review::ReviewDecision;

const QString kSite = QStringLiteral("一号工地");
const QString kTrade = QStringLiteral("木工");
const QString kName = QStringLiteral("张三");

using people_documents::Kind;
using people_documents::reviewKindOf;

common::Session user()
{
    common::Session s;
    s.personId = QStringLiteral("7");
    s.personName = QStringLiteral("甲");
    s.sites = {kSite};
    s.functionList = QString(300, u'1');
    return s;
}

const finance::MoneyDocumentKind& moneyKindOf(Kind kind)
{
    return kind == Kind::Loan ? finance::loanKind() : finance::repaymentKind();
}

void addEmployee(Db& db, const QString& number, double debt)
{
    db.exec(QStringLiteral("INSERT INTO 员工表(编号, 姓名, 工种, 工地名称, 基本工资, 工资类型, 欠款金额) "
                           "VALUES (?, ?, ?, ?, 100, '日工资', ?)"),
            {number, kName, kTrade, kSite, debt});
}

double debtOf(Db& db, const QString& number)
{
    return db.scalar(QStringLiteral("SELECT 欠款金额 FROM 员工表 WHERE 编号 = ?"), {number}).toDouble();
}

// One document of the kind naming 张三 at the site: saved, shown again and
// saved as shown, reviewed, with the number of its rows' employee.
class Document {
public:
    // `employee`: the number a namesake is chosen by; empty: by his names.
    Document(Db& db, Kind kind, QString employee = {})
        : db_(db), kind_(kind), session_(user()), employee_(std::move(employee))
    {
    }

    common::SaveOutcome saveNew()
    {
        const common::Answers yes{true, {1}};
        common::SaveOutcome outcome;
        switch (kind_) {
        case Kind::Loan:
        case Kind::Repayment: {
            finance::MoneyDocument d;
            d.date = QDate(2024, 3, 5);
            // A repayment of what he owes: no more may be repaid.
            d.amount = kind_ == Kind::Loan ? QStringLiteral("500") : QStringLiteral("100");
            d.site = kSite;
            d.category = moneyKindOf(kind_).person->debtCategory;
            d.department = kTrade;
            d.person = kName;
            d.employee = employee_;
            d.way = common::kCashWay;
            outcome = money().save(d);
            break;
        }
        case Kind::Fine: {
            employees::Fine f;
            f.site = kSite;
            f.department = kTrade;
            f.person = kName;
            f.employee = employee_;
            f.reason = QStringLiteral("迟到");
            f.amount = QStringLiteral("80");
            f.capitals = QStringLiteral("捌拾元整");
            f.way = employees::kFromPay;
            f.date = QStringLiteral("2024-03-05");
            outcome = employees::FineStore(db_, session_).save(f);
            break;
        }
        case Kind::Slip: {
            employees::WageSlip s;
            s.date = QStringLiteral("2024-04-10");
            s.days = QStringLiteral("2");
            s.repayment = QStringLiteral("30");
            s.bonus = QStringLiteral("40");
            s.baseWage = QStringLiteral("100");
            s.amount = QStringLiteral("210");
            s.person = kName;
            s.employee = employee_;
            s.department = kTrade;
            s.way = QStringLiteral("现金");
            s.site = kSite;
            s.year = QStringLiteral("2024");
            s.month = QStringLiteral("4");
            outcome = employees::WageSlipStore(db_, session_).save(s, yes);
            rowId_ = s.rowId;
            break;
        }
        case Kind::Sheet: {
            employees::WageSheet s;
            s.site = kSite;
            s.year = QStringLiteral("2024");
            s.month = QStringLiteral("4");
            s.way = QStringLiteral("现金");
            s.date = QStringLiteral("2024-05-10");
            employees::WageSheetLine l;
            l.department = kTrade;
            l.person = kName;
            l.employee = employee_;
            l.wageType = employees::kDailyWage;
            l.baseWage = QStringLiteral("100");
            l.days = QStringLiteral("2");
            l.repayment = QStringLiteral("30");
            employees::WageSheetStore::recompute(l);
            s.lines.push_back(l);
            outcome = employees::WageSheetStore(db_, session_).save(s, yes);
            break;
        }
        case Kind::Settlement: {
            employees::WageSettlement s;
            s.site = kSite;
            s.department = kTrade;
            s.person = kName;
            s.employee = employee_;
            s.date = QStringLiteral("2024-06-10");
            s.days = QStringLiteral("30");
            s.way = QStringLiteral("现金");
            outcome = employees::WageSettlementStore(db_, session_).save(s);
            break;
        }
        }
        number_ = outcome.number;
        return outcome;
    }

    common::SaveOutcome saveAsShown()
    {
        const common::Answers yes{true, {1}};
        switch (kind_) {
        case Kind::Loan:
        case Kind::Repayment:
            return money().save(money().shown(number_)->document);
        case Kind::Fine: {
            employees::FineStore store(db_, session_);
            return store.save(store.shown(number_)->fine);
        }
        case Kind::Slip: {
            employees::WageSlipStore store(db_, session_);
            employees::WageSlip shown = store.shown(rowId_)->slip;
            return store.save(shown, yes);
        }
        case Kind::Sheet: {
            employees::WageSheetStore store(db_, session_);
            employees::WageSheet shown = store.shown(number_)->sheet;
            return store.save(shown, yes);
        }
        case Kind::Settlement: {
            employees::WageSettlementStore store(db_, session_);
            return store.save(store.shown(number_)->settlement);
        }
        }
        return {};
    }

    common::WriteOutcome review(ReviewDecision decision)
    {
        const QString opinion = QStringLiteral("意见");
        switch (kind_) {
        case Kind::Loan:
        case Kind::Repayment:
            return money().review(number_, 1, decision, opinion);
        case Kind::Fine:
            return employees::FineStore(db_, session_).review(number_, 1, decision, opinion);
        case Kind::Slip:
        case Kind::Sheet:
            return employees::WageSheetStore(db_, session_).review(number_, 1, decision, opinion);
        case Kind::Settlement:
            return employees::WageSettlementStore(db_, session_).review(number_, 1, decision, opinion);
        }
        return {};
    }

    // The employee numbers its rows stored.
    QStringList employees()
    {
        const bool wage = kind_ == Kind::Slip || kind_ == Kind::Sheet;
        const QString table = wage                          ? QStringLiteral("工资表")
                              : kind_ == Kind::Fine         ? QStringLiteral("罚款表")
                              : kind_ == Kind::Settlement   ? QStringLiteral("员工工资结算表")
                                                            : moneyKindOf(kind_).table;
        return db_.query(QStringLiteral("SELECT 员工编号 FROM %1 WHERE %2 = ? ORDER BY 1")
                             .arg(table, wage ? QStringLiteral("工资编号") : QStringLiteral("编号")),
                         {number_})
            .texts();
    }

private:
    finance::MoneyDocumentStore money() { return finance::MoneyDocumentStore(db_, session_, moneyKindOf(kind_)); }

    Db& db_;
    Kind kind_;
    common::Session session_;
    QString employee_;
    QString number_;
    qint64 rowId_ = 0;
};

// Each kind waits for one review level at the site; 张三 (YG001) owes 100.
void prepare(Db& db, Kind kind)
{
    db.exec(QStringLiteral("INSERT INTO 工地名称(工地编号, 工地名称) VALUES (1, ?)"), {kSite});
    db.exec(QStringLiteral("INSERT INTO 功能审核级别表(工地名称, 功能名称, 审核级别) VALUES (?, ?, 1)"),
            {kSite, reviewKindOf(kind).name});
    addEmployee(db, QStringLiteral("YG001"), 100);
}

class ChargedEmployeeTest : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void laterNamesakeLeavesTheDocumentHis_data() { kinds(); }
    void laterNamesakeLeavesTheDocumentHis();
    void renamedEmployeeKeepsHisDocuments_data() { kinds(); }
    void renamedEmployeeKeepsHisDocuments();
    void namesakeChosenByNumberIsCharged_data() { kinds(); }
    void namesakeChosenByNumberIsCharged();
    void rowWithoutNumberIsFoundByName();
    void upgradeNumbersRowsThatNameOneEmployee();

private:
    static void kinds();
};

void ChargedEmployeeTest::kinds()
{
    QTest::addColumn<int>("kind");
    QTest::addColumn<double>("effect");   // what the effective document does to his debt of 100
    QTest::newRow("loan") << int(Kind::Loan) << 500.0;
    QTest::newRow("repayment") << int(Kind::Repayment) << -100.0;
    QTest::newRow("fine from pay") << int(Kind::Fine) << 80.0;
    QTest::newRow("wage slip") << int(Kind::Slip) << -30.0;
    QTest::newRow("wage sheet") << int(Kind::Sheet) << -30.0;
    QTest::newRow("wage settlement") << int(Kind::Settlement) << -100.0;
}

// A second carpenter 张三 joins the site after the document was saved: its
// pass, undo and a save as shown all stay with the first, and only his
// debt moves.
void ChargedEmployeeTest::laterNamesakeLeavesTheDocumentHis()
{
    QFETCH(int, kind);
    QFETCH(double, effect);
    TestDb t;
    prepare(t.db(), Kind(kind));
    Document d(t.db(), Kind(kind));
    const common::SaveOutcome saved = d.saveNew();
    QVERIFY2(saved.saved(), qPrintable(saved.refusal.message));
    QCOMPARE(d.employees(), QStringList{"YG001"});
    addEmployee(t.db(), QStringLiteral("YG002"), 0);

    common::WriteOutcome decided = d.review(ReviewDecision::Pass);
    QVERIFY2(decided.ok, qPrintable(decided.refusal.message));
    QCOMPARE(debtOf(t.db(), "YG001"), 100 + effect);
    QCOMPARE(debtOf(t.db(), "YG002"), 0.0);
    decided = d.review(ReviewDecision::Undo);
    QVERIFY2(decided.ok, qPrintable(decided.refusal.message));
    QCOMPARE(debtOf(t.db(), "YG001"), 100.0);

    const common::SaveOutcome again = d.saveAsShown();
    QVERIFY2(again.saved(), qPrintable(again.refusal.message));
    QCOMPARE(d.employees(), QStringList{"YG001"});
    QVERIFY(d.review(ReviewDecision::Pass).ok);
    QCOMPARE(debtOf(t.db(), "YG001"), 100 + effect);
    QCOMPARE(debtOf(t.db(), "YG002"), 0.0);
}

// 张三 is renamed 张叁 while the document waits: the register lets the
// rename through, the document's pass and undo move his debt, a save as
// shown keeps him, and he cannot be deleted while it names him.
void ChargedEmployeeTest::renamedEmployeeKeepsHisDocuments()
{
    QFETCH(int, kind);
    QFETCH(double, effect);
    TestDb t;
    prepare(t.db(), Kind(kind));
    Document d(t.db(), Kind(kind));
    QVERIFY(d.saveNew().saved());

    const common::Session session = user();
    employees::EmployeeStore register_(t.db(), session);
    const platform::Rows listed = register_.list();
    employees::Employee e;
    e.number = QStringLiteral("YG001");
    e.name = QStringLiteral("张叁");
    e.department = kTrade;
    e.site = kSite;
    e.baseWage = QStringLiteral("100");
    e.wageType = QStringLiteral("日工资");
    e.version = listed.at(0, employees::EmployeeStore::kVersionColumn).toString();
    const common::SaveOutcome renamed = register_.save(e);
    QVERIFY2(renamed.saved(), qPrintable(renamed.refusal.message));

    QVERIFY(d.review(ReviewDecision::Pass).ok);
    QCOMPARE(debtOf(t.db(), "YG001"), 100 + effect);
    QVERIFY(d.review(ReviewDecision::Undo).ok);
    QCOMPARE(debtOf(t.db(), "YG001"), 100.0);
    const common::SaveOutcome again = d.saveAsShown();
    QVERIFY2(again.saved(), qPrintable(again.refusal.message));
    QCOMPARE(d.employees(), QStringList{"YG001"});

    t->exec("UPDATE 员工表 SET 欠款金额 = 0 WHERE 编号 = 'YG001'");
    QCOMPARE(register_.remove("YG001", register_.list().at(0, employees::EmployeeStore::kVersionColumn).toString())
                 .refusal.message,
             employees::EmployeeStore::kNamedByDocuments);
}

// Two carpenters 张三 of the site, each owing 100: a document naming 张三
// alone is refused, one that chose YG002 by number is his through its
// pass, undo and a save as shown, and moves only his debt; a number of
// someone else's names is refused naming the field.
void ChargedEmployeeTest::namesakeChosenByNumberIsCharged()
{
    QFETCH(int, kind);
    QFETCH(double, effect);
    TestDb t;
    prepare(t.db(), Kind(kind));
    addEmployee(t.db(), QStringLiteral("YG002"), 100);
    t->exec("INSERT INTO 员工表(编号, 姓名, 工种, 工地名称) VALUES ('YG003', '王五', ?, ?)", {kTrade, kSite});

    const common::SaveOutcome byName = Document(t.db(), Kind(kind)).saveNew();
    QCOMPARE(byName.refusal.message, employees::kSeveralEmployees.arg(kSite, kTrade, kName));
    const common::SaveOutcome other = Document(t.db(), Kind(kind), QStringLiteral("YG003")).saveNew();
    QCOMPARE(other.refusal.message, employees::kNotThatEmployee.arg("YG003", kTrade, kName));
    QVERIFY(!other.refusal.field.isEmpty());

    Document d(t.db(), Kind(kind), QStringLiteral("YG002"));
    const common::SaveOutcome saved = d.saveNew();
    QVERIFY2(saved.saved(), qPrintable(saved.refusal.message));
    QCOMPARE(d.employees(), QStringList{"YG002"});
    QVERIFY(d.review(ReviewDecision::Pass).ok);
    QCOMPARE(debtOf(t.db(), "YG002"), 100 + effect);
    QCOMPARE(debtOf(t.db(), "YG001"), 100.0);
    QVERIFY(d.review(ReviewDecision::Undo).ok);
    const common::SaveOutcome again = d.saveAsShown();
    QVERIFY2(again.saved(), qPrintable(again.refusal.message));
    QCOMPARE(d.employees(), QStringList{"YG002"});
    QVERIFY(d.review(ReviewDecision::Pass).ok);
    QCOMPARE(debtOf(t.db(), "YG002"), 100 + effect);
    QCOMPARE(debtOf(t.db(), "YG001"), 100.0);
}

// A loan stored before documents kept numbers is found by its names: it
// passes while they name one employee, and refuses in the words of today
// once a namesake makes them name two.
void ChargedEmployeeTest::rowWithoutNumberIsFoundByName()
{
    TestDb t;
    prepare(t.db(), Kind::Loan);
    t->exec("INSERT INTO 借款表(编号, 日期, 借款类别, 部门, 借款人, 借款金额, 借款方式, 经办人, 工地名称, 审核状态, 审核状态2, "
            "状态, 级别) VALUES ('JK240305001', '2024-03-05', '借出', ?, ?, 500, '现金', '甲', ?, '未审核', '未审核', 0, 1)",
            {kTrade, kName, kSite});
    t->exec("INSERT INTO 借款表(编号, 日期, 借款类别, 部门, 借款人, 借款金额, 借款方式, 经办人, 工地名称, 审核状态, 审核状态2, "
            "状态, 级别) VALUES ('JK240305002', '2024-03-05', '借出', ?, ?, 40, '现金', '甲', ?, '未审核', '未审核', 0, 1)",
            {kTrade, kName, kSite});
    const common::Session session = user();
    finance::MoneyDocumentStore loans(t.db(), session, finance::loanKind());
    QVERIFY(loans.review("JK240305001", 1, ReviewDecision::Pass, {}).ok);
    QCOMPARE(debtOf(t.db(), "YG001"), 600.0);

    addEmployee(t.db(), QStringLiteral("YG002"), 0);
    const common::WriteOutcome refused = loans.review("JK240305002", 1, ReviewDecision::Pass, {});
    QVERIFY(!refused.ok);
    QCOMPARE(refused.refusal.message, employees::kSeveralEmployees.arg(kSite, kTrade, kName));
    QCOMPARE(debtOf(t.db(), "YG001"), 600.0);
    QCOMPARE(debtOf(t.db(), "YG002"), 0.0);
}

// A database from before documents kept numbers: the upgrade gives a row
// the number of the one employee its site, trade and name name (one of the
// site or one without a site), and leaves the rest to be found by name.
void ChargedEmployeeTest::upgradeNumbersRowsThatNameOneEmployee()
{
    TestDb t;
    const QStringList tables{"借款表", "还款表", "罚款表", "工资表", "员工工资结算表"};
    for (const QString& table : tables) {
        t->exec(QStringLiteral("DROP INDEX ix_%1_员工编号").arg(table));
        t->exec(QStringLiteral("ALTER TABLE %1 DROP COLUMN 员工编号").arg(table));
    }
    const QStringList files = platform::schemaFiles();
    QString upgrade;
    for (const QString& file : files)
        if (file.startsWith(QStringLiteral("0081")))
            upgrade = file;
    t->exec("DELETE FROM SchemaMigrations WHERE 文件 = ?", {upgrade});

    addEmployee(t.db(), QStringLiteral("YG001"), 0);   // 张三, carpenter of the site
    t->exec("INSERT INTO 员工表(编号, 姓名, 工种, 工地名称) VALUES ('YG002', '李四', ?, ?)", {kTrade, kSite});
    t->exec("INSERT INTO 员工表(编号, 姓名, 工种, 工地名称) VALUES ('YG003', '李四', ?, NULL)", {kTrade});
    t->exec("INSERT INTO 员工表(编号, 姓名, 工种, 工地名称) VALUES ('YG004', '王五', ?, NULL)", {kTrade});
    const auto loan = [&](const char* number, const char* category, const char* person) {
        t->exec("INSERT INTO 借款表(编号, 借款类别, 部门, 借款人, 工地名称) VALUES (?, ?, ?, ?, ?)",
                {QString::fromUtf8(number), QString::fromUtf8(category), kTrade, QString::fromUtf8(person), kSite});
    };
    loan("JK1", "借出", "张三");   // one of the site
    loan("JK2", "借出", "王五");   // one without a site
    loan("JK3", "借出", "李四");   // one of the site and one without
    loan("JK4", "借出", "赵六");   // nobody
    loan("JK5", "借入", "张三");   // a lender, not an employee charged
    t->exec("INSERT INTO 还款表(编号, 还款类别, 部门, 还款人, 工地名称) VALUES ('HK1', '收入', ?, '张三', ?)", {kTrade, kSite});
    t->exec("INSERT INTO 罚款表(编号, 部门, 姓名, 工地名称) VALUES ('FAK1', ?, '张三', ?)", {kTrade, kSite});
    t->exec("INSERT INTO 罚款表(编号, 部门, 姓名, 工地名称) VALUES ('FAK2', '瓦工', '张三', ?)", {kSite});
    t->exec("INSERT INTO 工资表(工资编号, 类别, 姓名, 工地名称) VALUES ('GZ1', ?, '王五', ?)", {kTrade, kSite});
    t->exec("INSERT INTO 工资表(工资编号, 类别, 姓名, 工地名称) VALUES ('GZ1', ?, '李四', ?)", {kTrade, kSite});
    t->exec("INSERT INTO 员工工资结算表(编号, 部门, 姓名, 工地名称) VALUES ('GzJ1', ?, '张三', ?)", {kTrade, kSite});

    QCOMPARE(platform::migrateSchema(t.db()), QStringList{upgrade});
    const auto numbers = [&](const char* sql) {
        QStringList found;
        const platform::Rows rows = t->query(QString::fromUtf8(sql));
        for (int r = 0; r < rows.size(); ++r)
            found << platform::textOf(rows.at(r, 0)) + u'=' + platform::textOf(rows.at(r, 1));
        return found;
    };
    QCOMPARE(numbers("SELECT 编号, 员工编号 FROM 借款表 ORDER BY 编号"),
             QStringList({"JK1=YG001", "JK2=YG004", "JK3=", "JK4=", "JK5="}));
    QCOMPARE(numbers("SELECT 编号, 员工编号 FROM 还款表 ORDER BY 编号"), QStringList{"HK1=YG001"});
    QCOMPARE(numbers("SELECT 编号, 员工编号 FROM 罚款表 ORDER BY 编号"), QStringList({"FAK1=YG001", "FAK2="}));
    QCOMPARE(numbers("SELECT 姓名, 员工编号 FROM 工资表 ORDER BY 姓名"), QStringList({"李四=", "王五=YG004"}));
    QCOMPARE(numbers("SELECT 编号, 员工编号 FROM 员工工资结算表 ORDER BY 编号"), QStringList{"GzJ1=YG001"});
}

QUARROW_TEST(ChargedEmployeeTest)

} // namespace charged_employee

#include "charged_employee_test.moc"
