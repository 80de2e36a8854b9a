#pragma once

#include "common/fund_ledger.h"
#include "common/session.h"
#include "employees/fine_store.h"
#include "employees/wage_settlement_store.h"
#include "employees/wage_store.h"
#include "finance/loan_store.h"
#include "finance/money_document_store.h"
#include "finance/repayment_store.h"
#include "platform/db/db.h"

#include <QDate>
#include <QString>

// Loans and repayments of 一号工地: its users, its carpenters and a document
// as the register fills it. Kind 0 is the loan, 1 the repayment.
namespace loan_fixtures {

inline const QString kSite = QStringLiteral("一号工地");
inline const QString kOtherSite = QStringLiteral("二号工地");
inline const QString kTrade = QStringLiteral("木工");

inline common::Session person(const QString& name, const QString& id = QStringLiteral("7"))
{
    common::Session s;
    s.personId = id;
    s.personName = name;
    s.sites = {kSite};
    s.functionList = QString(300, u'1');
    return s;
}

inline common::Session maker() { return person(QStringLiteral("张三")); }
inline common::Session otherUser() { return person(QStringLiteral("李四"), QStringLiteral("8")); }
inline common::Session superuser() { return person(common::Session::kSuperuserName, QStringLiteral("1")); }

inline const finance::MoneyDocumentKind& kindOf(int kind)
{
    return kind == 0 ? finance::loanKind() : finance::repaymentKind();
}

// 王五 and 赵六 are carpenters of the site; 孙七 has no site.
inline void addPeople(platform::Db& db)
{
    const auto add = [&db](const char* number, const char* name, const QVariant& site) {
        db.exec(QStringLiteral("INSERT INTO 员工表(编号, 姓名, 工种, 工地名称, 欠款金额) VALUES (?, ?, ?, ?, 0)"),
                {QString::fromUtf8(number), QString::fromUtf8(name), kTrade, site});
    };
    add("E1", "王五", kSite);
    add("E2", "赵六", kSite);
    add("E3", "孙七", QVariant(QMetaType(QMetaType::QString)));
}

// Both sites in the site list, and the people above.
inline void addSitesAndPeople(platform::Db& db)
{
    int number = 0;
    for (const QString& site : {kSite, kOtherSite})
        db.exec(QStringLiteral("INSERT INTO 工地名称(工地编号, 工地名称) VALUES (?, ?)"), {++number, site});
    addPeople(db);
}

// What he owes before a test repays some of it: no repayment goes below nothing.
inline void owes(platform::Db& db, double amount, const QString& name = QStringLiteral("王五"))
{
    db.exec(QStringLiteral("UPDATE 员工表 SET 欠款金额 = ? WHERE 姓名 = ?"), {amount, name});
}

inline double debtOf(platform::Db& db, const QString& name = QStringLiteral("王五"))
{
    return db.scalar(QStringLiteral("SELECT 欠款金额 FROM 员工表 WHERE 姓名 = ?"), {name}).toDouble();
}

inline void setLevel(platform::Db& db, const finance::MoneyDocumentKind& kind, int level, const QString& site = kSite)
{
    db.exec(QStringLiteral("DELETE FROM 功能审核级别表 WHERE 工地名称 = ? AND 功能名称 = ?"), {site, kind.reviewKind});
    db.exec(QStringLiteral("INSERT INTO 功能审核级别表(工地名称, 功能名称, 审核级别) VALUES (?, ?, ?)"),
            {site, kind.reviewKind, level});
}

// The debt category of the kind (借出 / 收入) unless `category` says otherwise.
inline finance::MoneyDocument document(const finance::MoneyDocumentKind& kind, const QString& amount = QStringLiteral("1000"),
                                       const QString& category = {})
{
    finance::MoneyDocument d;
    d.date = QDate(2024, 3, 5);
    d.amount = amount;
    d.remark = QStringLiteral("三月");
    d.site = kSite;
    d.category = category.isEmpty() ? kind.person->debtCategory : category;
    d.department = kTrade;
    d.person = QStringLiteral("王五");
    d.way = common::kCashWay;
    return d;
}

inline QString saveNew(platform::Db& db, const common::Session& session, const finance::MoneyDocumentKind& kind,
                       const finance::MoneyDocument& d)
{
    const common::SaveOutcome outcome = finance::MoneyDocumentStore(db, session, kind).save(d);
    return outcome.saved() ? outcome.number : QString();
}

// A document row as any writer may have left it: effective (状态 1 at
// level 0), pending (未审核 at level 1) or rejected (未通过 at level 1).
enum class State { Effective, Pending, Rejected };

inline void addDocument(platform::Db& db, bool loan, const char* number, const char* date, const char* category, const char* person,
                 double amount, const QString& site = kSite, State state = State::Effective)
{
    const bool effective = state == State::Effective;
    const QVariant review = effective ? QVariant(QMetaType(QMetaType::QString))
                                      : QVariant(state == State::Pending ? QStringLiteral("未审核") : QStringLiteral("未通过"));
    db.exec(QStringLiteral("INSERT INTO %1(编号, 日期, %2, %3, %4, %5, 经办人, 工地名称, 备注, 审核状态, 审核状态2, 状态, 级别) "
                           "VALUES (?, ?, ?, ?, ?, '现金', '张三', ?, '', ?, ?, ?, ?)")
                .arg(loan ? "借款表" : "还款表", loan ? "借款类别" : "还款类别", loan ? "借款人" : "还款人",
                     loan ? "借款金额" : "还款金额", loan ? "借款方式" : "还款方式"),
            {QString::fromUtf8(number), QDate::fromString(QString::fromLatin1(date), Qt::ISODate),
             QString::fromUtf8(category), QString::fromUtf8(person), amount, site, review, review, effective ? 1 : 0,
             effective ? 0 : 1});
}

inline void addWageSlip(platform::Db& db, const char* number, const char* person, const QVariant& deduction, const QString& site = kSite,
                 bool effective = true)
{
    db.exec(QStringLiteral("INSERT INTO 工资表(工资编号, 日期, 姓名, 借款归还, 工地名称, 审核状态, 状态, 级别) "
                           "VALUES (?, ?, ?, ?, ?, ?, ?, ?)"),
            {QString::fromUtf8(number), QDate(2024, 3, 20), QString::fromUtf8(person), deduction, site,
             effective ? QVariant(QMetaType(QMetaType::QString)) : QVariant(QStringLiteral("未审核")), effective ? 1 : 0,
             effective ? 0 : 1});
}

// 王五 borrowed 1000 and 500 and repaid 300 and 100 at the user's site; one
// loan and one repayment of another site, a pending and a rejected loan.
inline void addDocuments(platform::Db& db)
{
    addDocument(db, true, "JK240301001", "2024-03-01", "借出", "王五", 1000);
    addDocument(db, true, "JK240310001", "2024-03-10", "借入", "王五", 500);
    addDocument(db, true, "JK240305001", "2024-03-05", "借出", "赵六", 700, kOtherSite);
    addDocument(db, true, "JK240306001", "2024-03-06", "借出", "王五", 50, kSite, State::Pending);
    addDocument(db, true, "JK240307001", "2024-03-07", "借出", "王五", 60, kSite, State::Rejected);
    addDocument(db, false, "HK240302001", "2024-03-02", "收入", "王五", 300);
    addDocument(db, false, "HK240315001", "2024-03-15", "收入", "王五", 100);
    addDocument(db, false, "HK240316001", "2024-03-16", "付款", "赵六", 40, kOtherSite);
    addDocument(db, false, "HK240317001", "2024-03-17", "收入", "王五", 70, kSite, State::Pending);
}

// Three carpenters and steel fixers named 李四: YG004 borrowed 500 and
// repaid 500, YG002 borrowed 300; a sheet withheld 50.25 of YG002's pay
// and 20 of YG004's, and YG005 of the steel fixers borrowed 80.
inline void addNamesakes(platform::Db& db)
{
    for (const auto& [number, trade] : {std::pair{"YG002", "木工"}, std::pair{"YG004", "木工"}, std::pair{"YG005", "钢筋工"}})
        db.exec(QStringLiteral("INSERT INTO 员工表(编号, 姓名, 工种, 工地名称, 欠款金额) VALUES (?, '李四', ?, ?, 0)"),
                {QString::fromUtf8(number), QString::fromUtf8(trade), kSite});
    addDocument(db, true, "JK240301002", "2024-03-01", "借出", "李四", 500);
    addDocument(db, true, "JK240301003", "2024-03-01", "借出", "李四", 300);
    addDocument(db, true, "JK240301004", "2024-03-01", "借出", "李四", 80);
    addDocument(db, false, "HK240302002", "2024-03-02", "收入", "李四", 500);
    addWageSlip(db, "GZ240320010", "李四", 50.25);
    addWageSlip(db, "GZ240320011", "李四", 20);
    const auto numberOf = [&db](const char* table, const char* key, const char* value, const char* number,
                                const char* department, const char* trade) {
        db.exec(QStringLiteral("UPDATE %1 SET 员工编号 = ?, %2 = ? WHERE %3 = ?")
                    .arg(QString::fromUtf8(table), QString::fromUtf8(department), QString::fromUtf8(key)),
                {QString::fromUtf8(number), QString::fromUtf8(trade), QString::fromUtf8(value)});
    };
    numberOf("借款表", "编号", "JK240301002", "YG004", "部门", "木工");
    numberOf("借款表", "编号", "JK240301003", "YG002", "部门", "木工");
    numberOf("借款表", "编号", "JK240301004", "YG005", "部门", "钢筋工");
    numberOf("还款表", "编号", "HK240302002", "YG004", "部门", "木工");
    numberOf("工资表", "工资编号", "GZ240320010", "YG002", "类别", "木工");
    numberOf("工资表", "工资编号", "GZ240320011", "YG004", "类别", "木工");
}

// Two 李四 carpenters of the site; YG001, paid 100 a day, worked ten
// March days, borrowed 500 on 03-01 and had it withheld from a slip of
// 03-20 that drew 2150 more (not `borrowed`: a slip of 2650 alone); his
// settlement of 03-31 then found 2650 paid for 1000 earned and turned the
// 1650 drawn beyond into his debt. The settlement's number.
inline QString addOverpaidSettlement(platform::Db& db, const common::Session& session, bool borrowed = true)
{
    for (const char* number : {"YG001", "YG002"})
        db.exec(QStringLiteral("INSERT INTO 员工表(编号, 姓名, 工种, 工地名称, 欠款金额, 基本工资, 工资类型) "
                               "VALUES (?, '李四', ?, ?, 0, 100, '日工资')"),
                {QString::fromUtf8(number), kTrade, kSite});
    for (int day = 1; day <= 10; ++day)
        db.exec(QStringLiteral("INSERT INTO 员工考勤表(日期, 年, 月, 日, 工地名称, 部门, 姓名, 出勤, 加班, 员工编号) "
                               "VALUES (?, 2024, 3, ?, ?, ?, '李四', 1, 0, 'YG001')"),
                {QDate(2024, 3, day), day, kSite, kTrade});
    if (borrowed) {
        addDocument(db, true, "JK240301005", "2024-03-01", "借出", "李四", 500);
        db.exec(QStringLiteral("UPDATE 借款表 SET 员工编号 = 'YG001', 部门 = ? WHERE 编号 = 'JK240301005'"), {kTrade});
        db.exec(QStringLiteral("UPDATE 员工表 SET 欠款金额 = 500 WHERE 编号 = 'YG001'"));
    }
    employees::WageSlip slip;
    slip.date = QStringLiteral("2024-03-20");
    slip.amount = borrowed ? QStringLiteral("2150") : QStringLiteral("2650");
    slip.repayment = borrowed ? QStringLiteral("500") : QStringLiteral("0");
    slip.baseWage = QStringLiteral("100");
    slip.days = QStringLiteral("10");
    slip.person = QStringLiteral("李四");
    slip.employee = QStringLiteral("YG001");
    slip.way = QStringLiteral("现金");
    slip.department = kTrade;
    slip.site = kSite;
    slip.year = QStringLiteral("2024");
    slip.month = QStringLiteral("3");
    // It pays beyond what his ten days earn: the save asks, and is told yes.
    common::Answers yes;
    yes.answered = true;
    yes.yes.insert(employees::WageSlipStore::kPaidBeforeQuestion);
    if (!employees::WageSlipStore(db, session).save(slip, yes).saved())
        qFatal("slip not saved");
    employees::WageSettlement settlement;
    settlement.site = kSite;
    settlement.department = kTrade;
    settlement.person = QStringLiteral("李四");
    settlement.employee = QStringLiteral("YG001");
    settlement.date = QStringLiteral("2024-03-31");
    settlement.way = QStringLiteral("现金");
    const common::SaveOutcome saved = employees::WageSettlementStore(db, session).save(settlement);
    if (!saved.saved())
        qFatal("settlement not saved: %s", qPrintable(saved.refusal.message));
    return saved.number;
}

// A fine of 李四（YG001） at the site, effective at once: taken from his pay
// (it raises his debt) or paid in cash.
inline QString addFine(platform::Db& db, const common::Session& session, const QString& amount, const QString& way,
                       const QString& date)
{
    employees::Fine f;
    f.site = kSite;
    f.department = kTrade;
    f.person = QStringLiteral("李四");
    f.employee = QStringLiteral("YG001");
    f.reason = QStringLiteral("未戴安全帽");
    f.amount = amount;
    f.capitals = QStringLiteral("元整");
    f.way = way;
    f.date = date;
    const common::SaveOutcome saved = employees::FineStore(db, session).save(f);
    if (!saved.saved())
        qFatal("fine not saved: %s", qPrintable(saved.refusal.message));
    return saved.number;
}

} // namespace loan_fixtures
