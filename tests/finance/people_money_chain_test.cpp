/*
 * Runs a seeded random sequence of saves, decisions, re-saves and deletes against the employee and
 * finance stores, and checks the books after each one. Run fills the tables, then takes one action
 * per step and remembers the documents that stand, so later steps have something to pick. The free
 * functions below it read the document tables and the ledger with their own SQL, and the test
 * compares their totals with the stored debts and ledger rows. The seed fixes the random draws, so
 * adding, dropping or reordering a draw changes everything that follows it.
 */
#include "common/names.h"
#include "common/outcome.h"
#include "common/session.h"
#include "employees/fine_store.h"
#include "employees/wage_rules.h"
#include "employees/wage_settlement_store.h"
#include "employees/wage_sheet_store.h"
#include "employees/wage_store.h"
#include "finance/loan_store.h"
#include "finance/money_document_store.h"
#include "finance/repayment_store.h"
#include "review/review_kinds.h"

#include "people_documents.h"
#include "test_db.h"
#include "test_registry.h"

#include <QRandomGenerator>
#include <QSet>
#include <QTest>
#include <map>
#include <memory>

// The people-and-money chain as three users at three sites work it: loans,
// repayments, fines, wage slips, wage sheets and wage settlements saved,
// changed, passed, rejected, undone and deleted at random, at review levels
// 0, 1 and 2. After every step each employee's debt is what his effective
// documents give, the ledger holds one row per effective document that
// pays, with its amount, and every document stands at a site of its maker
// and of its reviewers.

using platform::Db;
using review::ReviewDecision;

namespace {

const QString kSiteA = QStringLiteral("一号工地");   // level 0 for every kind
const QString kSiteB = QStringLiteral("二号工地");   // level 1
const QString kSiteC = QStringLiteral("三号工地");   // level 2
// The order matters: Run gives kSites[level] the review level equal to its index.
const QStringList kSites = {kSiteA, kSiteB, kSiteC};
const QString kCarpenter = QStringLiteral("木工");
const QString kMason = QStringLiteral("瓦工");

// YG001 and YG002 share site and name and differ only in department, so a store that looks a
// person up without the department can charge the wrong one. YG006 has no site and is a candidate
// at all three.
struct Employee {
    const char* number;
    const char* name;
    QString department;
    QString site;   // empty: none, he works at every site
};
// Namesakes of two trades at one site, two at another, one of no site.
const Employee kEmployees[] = {
    {"YG001", "张工", kCarpenter, kSiteA}, {"YG002", "张工", kMason, kSiteA},  {"YG003", "李工", kCarpenter, kSiteB},
    {"YG004", "王工", kCarpenter, kSiteB}, {"YG005", "赵工", kCarpenter, kSiteC}, {"YG006", "孙工", kMason, QString()},
};

struct User {
    const char* name;
    QStringList sites;
};
// Each user has exactly two sites, which saveNew relies on when it indexes with pick(2). Each site
// in turn belongs to two users, so a document can be decided by someone other than its maker.
const User kUsers[] = {
    {"甲", {kSiteA, kSiteB}},
    {"乙", {kSiteB, kSiteC}},
    {"丙", {kSiteA, kSiteC}},
};

// Id and name are the same text, so writtenOutsideTheirSites can match a stored writer against
// kUsers whichever of the two a store writes. The sessions differ only in that text and in their
// sites.
common::Session sessionOf(const User& user)
{
    common::Session s;
    s.personId = QString::fromUtf8(user.name);
    s.personName = QString::fromUtf8(user.name);
    s.sites = user.sites;
    s.functionList = QString(300, u'1');
    return s;
}

using people_documents::Kind;
using people_documents::reviewKindOf;
using people_documents::kKinds;

// A document the run has saved, as the next step finds it again.
struct Document {
    Kind kind;
    // Taken from the save's outcome. Decisions find every kind by it, slips included, while a slip
    // is shown and deleted by rowId.
    QString number;
    qint64 rowId = 0;   // a slip's
    // Re-saves and deletes run under this user's session; only decisions may come from another
    // user.
    int maker = 0;      // index into kUsers
    QString site;
};

// Holds the stores' only callers in this test. A store is built afresh for each action from the
// shared database and one user's session, so what carries over between steps is the database, the
// random generator and the list of documents.
class Run {
public:
    explicit Run(Db& db, quint32 seed) : db_(db), random_(seed)
    {
        // Sites are numbered 1 to 3 in the order of kSites.
        int number = 0;
        for (const QString& site : kSites)
            db_.exec(QStringLiteral("INSERT INTO 工地名称(工地编号, 工地名称) VALUES (?, ?)"), {++number, site});
        // All start with a base wage of 100 and a debt of 0. The generated slips and sheets use
        // the same 100, and debtsByDocuments starts its sums from the same 0, so a change here
        // must be made there too.
        for (const Employee& e : kEmployees)
            db_.exec(QStringLiteral("INSERT INTO 员工表(编号, 姓名, 工种, 工地名称, 基本工资, 工资类型, 欠款金额) "
                                    "VALUES (?, ?, ?, ?, 100, '日工资', 0)"),
                     {QString::fromUtf8(e.number), QString::fromUtf8(e.name), e.department,
                      e.site.isEmpty() ? QVariant(QMetaType(QMetaType::QString)) : QVariant(e.site)});
        // Slips and sheets share one kind.
        QSet<QString> kinds;
        // The set leaves one name for the shared kind; looping over Kind directly would insert its
        // level twice for each site.
        for (int kind = 0; kind < kKinds; ++kind)
            kinds.insert(reviewKindOf(Kind(kind)).name);
        for (const QString& kind : kinds)
            for (int level = 0; level < 3; ++level)
                db_.exec(QStringLiteral("INSERT INTO 功能审核级别表(工地名称, 功能名称, 审核级别) VALUES (?, ?, ?)"),
                         {kSites[level], kind, level});
        // Same order as kUsers, so one index serves both; Document::maker depends on it.
        for (const User& user : kUsers)
            sessions_.push_back(sessionOf(user));
    }

    void step()
    {
        // Of ten draws, 0 to 3 save, 4 to 7 decide, 8 saves again and 9 deletes. With no documents
        // yet every draw saves, because the other actions pick from the list and need at least one
        // entry.
        const int action = pick(10);
        if (action < 4 || documents_.empty())
            saveNew();
        else if (action < 8)
            decide();
        else if (action == 8)
            saveAgain();
        else
            remove();
    }

    // Counts the documents still standing: a successful delete takes one off again.
    int saved() const { return int(documents_.size()); }

private:
    // Gives 0 to bound - 1, so bound must be positive.
    int pick(int bound) { return int(random_.bounded(bound)); }
    // Both ends are included: amount(0, 40) draws from 41 values and can give "0" or "40".
    QString amount(int from, int to) { return QString::number(from + pick(to - from + 1)); }

    // An employee of the site (or of none); his trade and name.
    const Employee& employeeAt(const QString& site)
    {
        // Never empty for a site of kSites, since YG006 fits them all. At the third site, for
        // instance, the choice is between YG005 and YG006.
        std::vector<const Employee*> here;
        for (const Employee& e : kEmployees)
            if (e.site.isEmpty() || e.site == site)
                here.push_back(&e);
        return *here[size_t(pick(int(here.size())))];
    }

    void saveNew()
    {
        // The user drawn here becomes the maker, and his session is what the store judges the save
        // by.
        const int user = pick(3);
        const common::Session& session = sessions_[size_t(user)];
        // Now and then a site that is not one of his.
        const QString site = pick(6) == 0 ? kSites[pick(3)] : session.sites[pick(2)];
        // The cast relies on Kind running from 0 to kKinds - 1 without gaps.
        const Kind kind = Kind(pick(kKinds));
        Document d{kind, {}, 0, user, site};
        const common::Answers yes{true, {1}};
        common::SaveOutcome outcome;
        switch (kind) {
        case Kind::Loan:
        case Kind::Repayment:
            outcome = moneyStore(kind, session).save(moneyDocument(kind, site));
            break;
        case Kind::Fine:
            outcome = employees::FineStore(db_, session).save(fine(site));
            break;
        case Kind::Slip: {
            employees::WageSlip slip = wageSlip(site);
            outcome = employees::WageSlipStore(db_, session).save(slip, yes);
            // Read after the save, which takes the slip as a variable and not a temporary; later
            // steps find the slip by this id.
            d.rowId = slip.rowId;
            break;
        }
        case Kind::Sheet: {
            employees::WageSheet sheet = wageSheet(site);
            outcome = employees::WageSheetStore(db_, session).save(sheet, yes);
            break;
        }
        case Kind::Settlement:
            outcome = employees::WageSettlementStore(db_, session).save(settlement(site));
            break;
        }
        // One draw in six takes any of the three sites, and one of those three is foreign to the
        // user, so about 1 save in 18 is made where it must not succeed.
        if (!session.sites.contains(site) && outcome.saved())
            QFAIL(qPrintable(QStringLiteral("saved outside the maker's sites at ") + site));
        if (outcome.status == common::SaveOutcome::Status::Failed)
            QFAIL(qPrintable(QStringLiteral("save failed: ") + outcome.refusal.message));
        // A refused save is a normal result and leaves no entry. Only saved documents are listed,
        // so the later actions can look up what they pick.
        if (outcome.saved()) {
            d.number = outcome.number;
            documents_.push_back(d);
        }
    }

    void decide()
    {
        const Document& d = documents_[size_t(pick(int(documents_.size())))];
        // A reviewer of the document's site, now and then one of another.
        std::vector<int> reviewers;
        // The draw comes first in the condition, so three numbers are used up whatever the sites
        // are. A user of another site gets in one time in six, which puts the stores' own site
        // check to the test.
        for (int u = 0; u < 3; ++u)
            if (pick(6) == 0 || sessions_[size_t(u)].sites.contains(d.site))
                reviewers.push_back(u);
        if (reviewers.empty())
            return;
        const common::Session& session = sessions_[size_t(reviewers[size_t(pick(int(reviewers.size())))])];
        // Step 1 or 2 is asked for whatever the site's level, so decisions that do not fit the
        // document's state come up as well; those may be refused, but with a message.
        const int step = 1 + pick(2);
        const int roll = pick(6);
        // Rolls 0 to 2 pass, 3 and 4 undo, 5 rejects. Passing is the likeliest, so that documents
        // do become effective and the debt and ledger checks have something to add up.
        const ReviewDecision decision = roll < 3 ? ReviewDecision::Pass
                                        : roll < 5 ? ReviewDecision::Undo
                                                   : ReviewDecision::Reject;
        const QString opinion = QStringLiteral("意见");
        common::WriteOutcome outcome;
        switch (d.kind) {
        case Kind::Loan:
        case Kind::Repayment:
            outcome = moneyStore(d.kind, session).review(d.number, step, decision, opinion);
            break;
        case Kind::Fine:
            outcome = employees::FineStore(db_, session).review(d.number, step, decision, opinion);
            break;
        case Kind::Slip:
        case Kind::Sheet:
            // Slips go through the sheet store by number, as they share the sheets' review kind.
            outcome = employees::WageSheetStore(db_, session).review(d.number, step, decision, opinion);
            break;
        case Kind::Settlement:
            outcome = employees::WageSettlementStore(db_, session).review(d.number, step, decision, opinion);
            break;
        }
        if (!outcome.ok && outcome.refusal.message.isEmpty())
            QFAIL("a decision failed without a word");
    }

    // The maker saves his document again as shown, with a new amount.
    void saveAgain()
    {
        const size_t index = size_t(pick(int(documents_.size())));
        const Document& d = documents_[index];
        const common::Session& session = sessions_[size_t(d.maker)];
        const common::Answers yes{true, {1}};
        common::SaveOutcome outcome;
        switch (d.kind) {
        case Kind::Loan:
        case Kind::Repayment: {
            finance::MoneyDocumentStore store = moneyStore(d.kind, session);
            // The document is read back first and only its amount changed, so the save carries
            // everything else as the store last showed it. The lookup is dereferenced unchecked
            // because a listed document has been saved and not deleted.
            finance::MoneyDocument shown = store.shown(d.number)->document;
            shown.amount = amount(1, 500);
            outcome = store.save(shown);
            break;
        }
        case Kind::Fine: {
            employees::FineStore store(db_, session);
            employees::Fine shown = store.shown(d.number)->fine;
            shown.amount = amount(1, 300);
            outcome = store.save(shown);
            break;
        }
        case Kind::Slip: {
            employees::WageSlipStore store(db_, session);
            employees::WageSlip shown = store.shown(d.rowId)->slip;
            shown.repayment = amount(0, 40);
            shown.amount = QString::number(100 * shown.days.toDouble() - shown.repayment.toDouble(), 'g', 15);
            outcome = store.save(shown, yes);
            break;
        }
        case Kind::Sheet: {
            employees::WageSheetStore store(db_, session);
            employees::WageSheet shown = store.shown(d.number)->sheet;
            // There is a front line in every sheet, since wageSheet adds at least one. The
            // recompute has to follow the change, as it works on the line's new repayment.
            shown.lines.front().repayment = amount(0, 40);
            employees::WageSheetStore::recompute(shown.lines.front());
            outcome = store.save(shown, yes);
            break;
        }
        case Kind::Settlement: {
            employees::WageSettlementStore store(db_, session);
            employees::WageSettlement shown = store.shown(d.number)->settlement;
            shown.bonus = amount(0, 200);
            outcome = store.save(shown);
            break;
        }
        }
        // Only a failure ends the test here. A refusal is accepted, and the document stays listed
        // either way.
        if (outcome.status == common::SaveOutcome::Status::Failed)
            QFAIL(qPrintable(QStringLiteral("re-save failed: ") + outcome.refusal.message));
    }

    void remove()
    {
        const size_t index = size_t(pick(int(documents_.size())));
        const Document d = documents_[index];
        const common::Session& session = sessions_[size_t(d.maker)];
        common::WriteOutcome outcome;
        switch (d.kind) {
        case Kind::Loan:
        case Kind::Repayment: {
            finance::MoneyDocumentStore store = moneyStore(d.kind, session);
            // The version is read just before the delete, so the delete names the document's
            // current state and not the one from when it was first saved.
            outcome = store.remove(d.number, store.shown(d.number)->document.version);
            break;
        }
        case Kind::Fine: {
            employees::FineStore store(db_, session);
            outcome = store.remove(d.number, store.shown(d.number)->fine.version);
            break;
        }
        case Kind::Slip: {
            employees::WageSlipStore store(db_, session);
            outcome = store.remove(d.rowId, store.shown(d.rowId)->slip.version);
            break;
        }
        case Kind::Sheet: {
            employees::WageSheetStore store(db_, session);
            outcome = store.remove(d.number, store.shown(d.number)->sheet.version);
            break;
        }
        case Kind::Settlement: {
            employees::WageSettlementStore store(db_, session);
            outcome = store.remove(d.number, store.shown(d.number)->settlement.version);
            break;
        }
        }
        // The entry goes only when the delete went through. Dropped too early, a document would
        // never be picked again; kept after its delete, it would send a later step looking for
        // something that is gone.
        if (outcome.ok)
            documents_.erase(documents_.begin() + long(index));
        else if (outcome.refusal.message.isEmpty())
            QFAIL("a delete failed without a word");
    }

    finance::MoneyDocumentStore moneyStore(Kind kind, const common::Session& session)
    {
        // Loans and repayments share one store class, and the kind passed here tells them apart.
        return finance::MoneyDocumentStore(db_, session, kind == Kind::Loan ? finance::loanKind() : finance::repaymentKind());
    }

    finance::MoneyDocument moneyDocument(Kind kind, const QString& site)
    {
        const Employee& e = employeeAt(site);
        finance::MoneyDocument d;
        d.date = QDate(2024, 3, 1 + pick(28));
        d.amount = amount(1, 500);
        d.remark = QStringLiteral("随机");
        d.site = site;
        // debtsByDocuments selects loans and repayments by category, so this choice decides
        // whether the document counts towards a debt. paidByDocuments takes them in any category.
        d.category = (kind == Kind::Loan ? finance::loanKind() : finance::repaymentKind()).person->debtCategory;
        d.department = e.department;
        d.person = QString::fromUtf8(e.name);
        d.way = common::kCashWay;
        return d;
    }

    employees::Fine fine(const QString& site)
    {
        const Employee& e = employeeAt(site);
        employees::Fine f;
        f.site = site;
        f.department = e.department;
        f.person = QString::fromUtf8(e.name);
        f.reason = QStringLiteral("随机");
        f.amount = amount(1, 300);
        f.capitals = QStringLiteral("元整");
        // About half go each way, which feeds both checks: one 付款方式 is counted by
        // debtsByDocuments, the other by paidByDocuments.
        f.way = pick(2) == 0 ? employees::kCashNow : employees::kFromPay;
        f.date = QStringLiteral("2024-03-%1").arg(1 + pick(28));
        return f;
    }

    employees::WageSlip wageSlip(const QString& site)
    {
        const Employee& e = employeeAt(site);
        employees::WageSlip s;
        s.date = QStringLiteral("2024-04-%1").arg(1 + pick(28));
        s.days = amount(0, 5);
        s.repayment = amount(0, 40);
        // Uses the bonus of 40 and the base wage of 100 set below, so the three must change
        // together. With 3 days and a repayment of 25 it gives 300 - 25 + 40 = 315; the lowest
        // case, 0 days and 40 repaid, gives 0.
        s.amount = QString::number(100 * s.days.toDouble() - s.repayment.toDouble() + 40, 'g', 15);
        s.bonus = QStringLiteral("40");
        s.baseWage = QStringLiteral("100");
        s.person = QString::fromUtf8(e.name);
        s.department = e.department;
        s.way = QStringLiteral("现金");
        s.site = site;
        s.year = QStringLiteral("2024");
        s.month = QString::number(1 + pick(12));
        return s;
    }

    employees::WageSheet wageSheet(const QString& site)
    {
        employees::WageSheet s;
        s.site = site;
        s.year = QStringLiteral("2024");
        s.month = QString::number(1 + pick(12));
        s.way = QStringLiteral("现金");
        s.date = QStringLiteral("2024-05-%1").arg(1 + pick(28));
        std::vector<const Employee*> listed;
        for (int i = 0; i < 2; ++i) {
            const Employee* e = &employeeAt(site);
            // Compares addresses in kEmployees, so YG001 and YG002 count as two people despite the
            // shared name. A repeated draw is skipped, not redrawn, so a sheet has one or two
            // lines.
            if (std::find(listed.begin(), listed.end(), e) != listed.end())
                continue;
            listed.push_back(e);
            employees::WageSheetLine l;
            l.department = e->department;
            l.person = QString::fromUtf8(e->name);
            l.wageType = employees::kDailyWage;
            l.baseWage = QStringLiteral("100");
            l.days = amount(0, 3);
            l.repayment = amount(0, 40);
            // An even choice between no bonus, given as empty text, and 50, so recompute meets
            // both.
            l.bonus = amount(0, 1) == QStringLiteral("0") ? QString() : QStringLiteral("50");
            employees::WageSheetStore::recompute(l);
            s.lines.push_back(l);
        }
        return s;
    }

    employees::WageSettlement settlement(const QString& site)
    {
        const Employee& e = employeeAt(site);
        employees::WageSettlement s;
        s.site = site;
        s.department = e.department;
        s.person = QString::fromUtf8(e.name);
        s.date = QStringLiteral("2024-06-%1").arg(1 + pick(28));
        s.days = amount(0, 30);
        s.bonus = amount(0, 100);
        s.way = QStringLiteral("现金");
        return s;
    }

    // Not owned; the database must outlive the run.
    Db& db_;
    QRandomGenerator random_;
    std::vector<common::Session> sessions_;
    // The documents that stand, in the order they were saved. The order affects which one a draw
    // picks.
    std::vector<Document> documents_;
};

// The one employee a document's site, trade and name name.
QString employeeNamed(const QString& site, const QString& department, const QString& name)
{
    // Department and name must match, and the site too unless the employee has none. No match
    // gives an empty string, which then differs from any number the document stored.
    for (const Employee& e : kEmployees)
        if (e.department == department && QString::fromUtf8(e.name) == name && (e.site.isEmpty() || e.site == site))
            return QString::fromUtf8(e.number);
    return {};
}

// What each employee owes by his effective documents, each counted on the
// employee whose number it stored; a document whose names name another
// employee is listed in `misfiled`.
std::map<QString, double> debtsByDocuments(Db& db, QStringList& misfiled)
{
    // Each query ends in WHERE or AND, because the review condition is appended to it. The rows
    // are read by position, so the five columns must keep their order.
    struct Source {
        Kind kind;
        const char* sql;   // site, department, person, amount, employee number
        double sign;
    };
    // The sign is the effect on the debt. A loan of 300 and a sheet withholding 40 leave 260; a
    // settlement withholding those 260 brings it to 0. A settlement that withholds nothing but
    // finds 50 overdrawn gives -(0 - 50), a debt of 50.
    const Source sources[] = {
        {Kind::Loan, "SELECT 工地名称, 部门, 借款人, 借款金额, 员工编号 FROM 借款表 WHERE 借款类别 = '借出' AND ", +1},
        {Kind::Repayment, "SELECT 工地名称, 部门, 还款人, 还款金额, 员工编号 FROM 还款表 WHERE 还款类别 = '收入' AND ", -1},
        {Kind::Fine, "SELECT 工地名称, 部门, 姓名, 金额, 员工编号 FROM 罚款表 WHERE 付款方式 = '工资或结算扣款' AND ", +1},
        {Kind::Sheet, "SELECT 工地名称, 类别, 姓名, 借款归还, 员工编号 FROM 工资表 WHERE ", -1},
        // What it withheld, less what it found drawn beyond its earnings.
        {Kind::Settlement, "SELECT 工地名称, 部门, 姓名, 欠款金额 - COALESCE(多付转欠款, 0), 员工编号 FROM 员工工资结算表 WHERE ", -1},
    };
    std::map<QString, double> debts;
    // Employees without effective documents get an entry of 0, so a debt left behind after an undo
    // or a delete is compared too.
    for (const Employee& e : kEmployees)
        debts[QString::fromUtf8(e.number)] = 0;
    for (const Source& s : sources) {
        const platform::Rows rows =
            db.query(QString::fromUtf8(s.sql) + review::effectiveCondition(reviewKindOf(s.kind)) + QStringLiteral(" ORDER BY 1"));
        for (int r = 0; r < rows.size(); ++r) {
            const QString number = platform::textOf(rows.at(r, 4));
            const QString named = employeeNamed(platform::textOf(rows.at(r, 0)), platform::textOf(rows.at(r, 1)),
                                                platform::textOf(rows.at(r, 2)));
            if (number != named)
                misfiled << named + QStringLiteral(" stored as ") + number;
            // Counted on the stored number even when it is misfiled; the test stops on misfiled
            // before it uses the sums.
            debts[number] += s.sign * rows.at(r, 3).toDouble();
        }
    }
    return debts;
}

// Per document number, the amounts its effective rows pay, in order.
std::map<QString, QList<double>> paidByDocuments(Db& db)
{
    struct Source {
        Kind kind;
        const char* sql;   // number, amount
    };
    // Leaves out what moves no money: fines taken from pay, and wage rows or settlements of amount
    // 0.
    const Source sources[] = {
        {Kind::Loan, "SELECT 编号, 借款金额 FROM 借款表 WHERE "},
        {Kind::Repayment, "SELECT 编号, 还款金额 FROM 还款表 WHERE "},
        {Kind::Fine, "SELECT 编号, 金额 FROM 罚款表 WHERE 付款方式 = '现金现付' AND "},
        {Kind::Sheet, "SELECT 工资编号, 支取金额 FROM 工资表 WHERE 支取金额 <> 0 AND "},
        {Kind::Settlement, "SELECT 编号, 结算金额 FROM 员工工资结算表 WHERE 结算金额 <> 0 AND "},
    };
    std::map<QString, QList<double>> paid;
    for (const Source& s : sources) {
        const platform::Rows rows =
            db.query(QString::fromUtf8(s.sql) + review::effectiveCondition(reviewKindOf(s.kind)) + QStringLiteral(" ORDER BY 1"));
        // A list per number, since a sheet for two people gives two rows under one number; equal
        // amounts stay separate entries.
        for (int r = 0; r < rows.size(); ++r)
            paid[platform::textOf(rows.at(r, 0))] << rows.at(r, 1).toDouble();
    }
    // The ledger is read in row order and the documents by number, so both sides are sorted to
    // compare amounts regardless of order.
    for (auto& [number, amounts] : paid)
        std::sort(amounts.begin(), amounts.end());
    return paid;
}

// Takes every ledger row, whatever has become of its document, so a row that outlives an undo or a
// delete appears as an entry the documents do not have.
std::map<QString, QList<double>> ledgerByDocuments(Db& db)
{
    const platform::Rows rows = db.query(QStringLiteral("SELECT 单据编号, 借方金额, 贷方金额 FROM 资金流水表 ORDER BY 行ID"));
    std::map<QString, QList<double>> ledger;
    for (int r = 0; r < rows.size(); ++r) {
        const double in = rows.at(r, 1).toDouble();
        const double out = rows.at(r, 2).toDouble();
        // True when both sides are 0 or both are filled, as with 0 and 0 or 5 and 5.
        if ((in == 0) == (out == 0))
            qWarning("ledger row with two sides or none");
        // With one side 0 the sum is the amount, whichever side it stands on: 120 in and 0 out
        // gives 120.
        ledger[platform::textOf(rows.at(r, 0))] << in + out;
    }
    for (auto& [number, amounts] : ledger)
        std::sort(amounts.begin(), amounts.end());
    return ledger;
}

// Documents of a site that is not their maker's, or decided by a reviewer
// of other sites.
QStringList writtenOutsideTheirSites(Db& db)
{
    QStringList outside;
    for (const char* table : {"借款表", "还款表", "罚款表", "工资表", "员工工资结算表"}) {
        const platform::Rows rows = db.query(
            QStringLiteral("SELECT 工地名称, 经办人, 审核人, 审核人2 FROM %1 ORDER BY 1").arg(QString::fromUtf8(table)));
        for (int r = 0; r < rows.size(); ++r) {
            const QString site = platform::textOf(rows.at(r, 0));
            // Column 1 is the maker, 2 and 3 the reviewers. An empty reviewer means no decision
            // yet and is skipped; an empty maker is not, so it gets reported, as does a name that
            // is not in kUsers.
            for (int c = 1; c <= 3; ++c) {
                const QString name = platform::textOf(rows.at(r, c));
                if (c > 1 && name.isEmpty())
                    continue;
                bool ofTheSite = false;
                for (const User& user : kUsers)
                    ofTheSite = ofTheSite || (QString::fromUtf8(user.name) == name && user.sites.contains(site));
                if (!ofTheSite)
                    outside << QString::fromUtf8(table) + u' ' + site + u' ' + name;
            }
        }
    }
    return outside;
}

} // namespace

class PeopleMoneyChainTest : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void booksAgreeAfterEveryStep_data();
    void booksAgreeAfterEveryStep();
};

// Qt Test calls this first and then runs the test once for each row, so each seed is reported by
// its own name.
void PeopleMoneyChainTest::booksAgreeAfterEveryStep_data()
{
    QTest::addColumn<quint32>("seed");
    QTest::newRow("seed 7") << quint32(7);
    QTest::newRow("seed 2024") << quint32(2024);
}

void PeopleMoneyChainTest::booksAgreeAfterEveryStep()
{
    QFETCH(quint32, seed);
    // Declared before the run, and so destroyed after it, because the run keeps a reference to
    // this database.
    TestDb t;
    // A pointer, so that the constructor's inserts can throw inside the try while the run lives on
    // after it.
    std::unique_ptr<Run> made;
    try {
        made = std::make_unique<Run>(t.db(), seed);
    } catch (const std::exception& error) {
        QFAIL(error.what());
    }
    Run& run = *made;
    for (int step = 0; step < 300; ++step) {
        try {
            run.step();
        } catch (const common::Refused& refused) {
            // Stores are expected to return their refusals in the outcome, so one that is thrown
            // fails the test.
            QFAIL(qPrintable(QStringLiteral("step %1 threw a refusal: ").arg(step) + refused.refusal().message));
        } catch (const std::exception& error) {
            QFAIL(qPrintable(QStringLiteral("step %1 threw: ").arg(step) + QString::fromUtf8(error.what())));
        }
        // QFAIL inside Run returns only from that helper, and step() then comes back normally.
        // Without this check the loop would go on after a failure.
        if (QTest::currentTestFailed())
            return;
        QStringList misfiled;
        const std::map<QString, double> expected = debtsByDocuments(t.db(), misfiled);
        if (!misfiled.isEmpty())
            QFAIL(qPrintable(QStringLiteral("step %1: ").arg(step) + misfiled.join(", ")));
        for (const auto& [number, debt] : expected) {
            const double stored = t->scalar("SELECT 欠款金额 FROM 员工表 WHERE 编号 = ?", {number}).toDouble();
            // qFuzzyCompare measures the difference relative to the smaller value, so against 0
            // nearly nothing is equal. Adding 1 to both sides avoids that: 0 and 1e-13 then
            // compare as equal.
            if (!qFuzzyCompare(1 + stored, 1 + debt))
                QFAIL(qPrintable(QStringLiteral("step %1: %2 owes %3, his documents give %4")
                                     .arg(step)
                                     .arg(number)
                                     .arg(stored)
                                     .arg(debt)));
        }
        const auto ledger = ledgerByDocuments(t.db());
        const auto paid = paidByDocuments(t.db());
        // Compares numbers and amounts alike, so a missing row, an extra one or a wrong amount
        // fails. The two counts in the message can be equal when only amounts differ.
        if (ledger != paid)
            QFAIL(qPrintable(QStringLiteral("step %1: the ledger holds %2 documents' rows, %3 effective documents pay")
                                 .arg(step)
                                 .arg(ledger.size())
                                 .arg(paid.size())));
        const QStringList outside = writtenOutsideTheirSites(t.db());
        if (!outside.isEmpty())
            QFAIL(qPrintable(QStringLiteral("step %1: written outside the writer's sites: ").arg(step) + outside.join(", ")));
    }
    // Without standing documents the checks above would agree on empty books. About 120 of the 300
    // steps try to save, so more than 10 left is a low bar.
    QVERIFY2(run.saved() > 10, "the run saved almost nothing");
}

QUARROW_TEST(PeopleMoneyChainTest)
#include "people_money_chain_test.moc"
