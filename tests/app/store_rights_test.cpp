// Every store's rights, driven through the store itself: without the right
// its save, delete or decision is refused naming the function the user
// lacks, and not one row of any table changes (documents, stock, ledger,
// debts, counters); with the right the same action goes through. Every
// store of the catalogue is in the table, and every store source that
// writes is in the catalogue.

#include "common/flat_document.h"
#include "common/fund_ledger.h"
#include "common/messages.h"
#include "common/names.h"
#include "common/store_rights.h"
#include "employees/fine_store.h"
#include "employees/wage_rules.h"
#include "employees/wage_settlement_store.h"
#include "employees/wage_sheet_store.h"
#include "employees/wage_store.h"
#include "finance/loan_repayment_entry.h"
#include "finance/loan_store.h"
#include "finance/money_document_store.h"
#include "finance/repayment_store.h"
#include "finance/subject_store.h"
#include "machinery/haulage_store.h"
#include "machinery/machinery_rental_store.h"
#include "materials/borrow_return_store.h"
#include "materials/borrow_store.h"
#include "materials/bulk_receipt_store.h"
#include "materials/direct_delivery_store.h"
#include "materials/sundry_receipt_store.h"
#include "materials/bulk_issue_store.h"
#include "materials/bulk_return_store.h"
#include "materials/loss_store.h"
#include "materials/sundry_issue_store.h"
#include "materials/sundry_return_store.h"
#include "materials/transfer_store.h"
#include "masterdata/stocktake_store.h"
#include "rentals/rental_note_store.h"
#include "purchasing/budget_store.h"
#include "purchasing/plan_review_store.h"
#include "purchasing/purchase_contract_review_store.h"
#include "purchasing/purchase_contract_store.h"
#include "purchasing/purchase_plan_store.h"
#include "review/review_service.h"
#include "siterecords/site_log_store.h"
#include "suppliers/contract_settlement_store.h"
#include "suppliers/supplier_payment_store.h"
#include "suppliers/supplier_settlement_store.h"
#include "admin/operation_password.h"
#include "../suppliers/supplier_fixtures.h"
#include "../assets/asset_fixtures.h"
#include "../contracts/adjustment_fixtures.h"
#include "../contracts/contract_payment_fixtures.h"
#include "../contracts/works_settlement_fixtures.h"
#include "contracts/works_settlement_review_store.h"
#include "contracts/contract_payment_review_store.h"
#include "contracts/adjustment_review_store.h"
#include "contracts/contract_review_store.h"
#include "test_db.h"
#include "test_registry.h"

#include <QDirIterator>
#include <QFile>
#include <QRegularExpression>
#include <QSet>
#include <QTest>
#include <functional>
#include <map>
#include <set>

using common::StoreAction;
using common::StoreRights;
using platform::Db;
using review::ReviewDecision;

namespace store_rights_helpers {

namespace R = common::rights;

const QString kSite = QStringLiteral("一号工地");
const QString kUser = QStringLiteral("张三");

// What one action answered: done, or the refusal's message.
struct Answer {
    bool done = false;
    QString message;
};

Answer answerOf(const common::SaveOutcome& o) { return {o.saved(), o.refusal.message}; }
Answer answerOf(const common::WriteOutcome& o) { return {o.ok, o.refusal.message}; }

// The action under test, run as the given user on the prepared database.
using Action = std::function<Answer(const common::Session& session)>;
// Prepares what the action needs (as a user holding every right) and
// hands back the action.
using Prepare = std::function<Action(Db& db)>;

struct RightsCase {
    const char* name;
    const StoreRights* rights;
    StoreAction action;
    Prepare prepare;
    // A store that still names the right in its own words, before the
    // shared path would: the words it uses.
    QString ownRefusal = {};
};

// A user of 一号工地 and both stores holding every function of the table.
common::Session everyRight(const QString& name = kUser)
{
    common::Session s;
    s.personId = QStringLiteral("7");
    s.personName = name;
    s.functionList = QString(166, u'1');
    s.sites = {kSite};
    s.stores = {1, 2};
    s.grantedPages = {21, 22, 23};
    return s;
}

// The same user without the one right the action needs.
common::Session without(const StoreRights& rights, StoreAction action)
{
    common::Session s = everyRight();
    const bool byPage = rights.grantedPage > 0 && (action == StoreAction::Register || action == StoreAction::Delete);
    if (byPage)
        s.grantedPages.removeAll(rights.grantedPage);
    else
        s.functionList[common::functionOf(rights, action) - 1] = u'0';
    return s;
}

// The refusal the action must give.
QString refusalOf(Db& db, const StoreRights& rights, StoreAction action)
{
    if (rights.grantedPage > 0 && (action == StoreAction::Register || action == StoreAction::Delete))
        return QStringLiteral("您没有%1的权限！").arg(QString::fromUtf8(rights.pageCaption));
    return common::rightRefusalText(db, common::functionOf(rights, action));
}

// Every row of every table, each table's rows sorted: what "nothing
// changed" means, whatever the action would have written.
QStringList tableNames(Db& db)
{
    const QString sql = db.backend() == platform::Backend::SQLite
                            ? QStringLiteral("SELECT name FROM sqlite_master WHERE type = 'table' ORDER BY name")
                            : QStringLiteral("SELECT tablename FROM pg_tables WHERE schemaname = 'public' ORDER BY tablename");
    return db.query(sql).texts();
}

std::map<QString, QStringList> snapshot(Db& db)
{
    std::map<QString, QStringList> all;
    for (const QString& table : tableNames(db)) {
        if (table.startsWith(QStringLiteral("sqlite_")))
            continue;
        const platform::Rows rows = db.query(QStringLiteral("SELECT * FROM ") + Db::checkedIdentifier(table));
        QStringList lines;
        for (int r = 0; r < rows.size(); ++r) {
            QStringList cells;
            for (const QVariant& v : rows.row(r))
                cells << (v.isNull() ? QStringLiteral("<null>") : v.toString());
            lines << cells.join(QChar(0x1f));
        }
        lines.sort();
        all[table] = lines;
    }
    return all;
}

void addSitesAndStores(Db& db)
{
    db.exec(QStringLiteral("INSERT INTO 工地名称(工地编号, 工地名称) VALUES (1, ?)"), {kSite});
    db.exec(QStringLiteral("INSERT INTO 库房信息表(编号, 名称) VALUES (1, '一号库'), (2, '二号库')"));
}

void setLevel(Db& db, const QString& kind, int level)
{
    db.exec(QStringLiteral("INSERT INTO 功能审核级别表(工地名称, 功能名称, 审核级别) VALUES (?, ?, ?)"), {kSite, kind, level});
}

void addEmployee(Db& db, const QString& number, const QString& name)
{
    db.exec(QStringLiteral("INSERT INTO 员工表(编号, 姓名, 工种, 工地名称, 欠款金额, 基本工资, 工资类型) "
                           "VALUES (?, ?, '木工', ?, 0, 150, '日工资')"),
            {number, name, kSite});
}

int stepOf(StoreAction action)
{
    return action == StoreAction::Review1 ? 1 : action == StoreAction::Review2 ? 2 : 0;
}

QString savedOrFail(const common::SaveOutcome& outcome)
{
    if (!outcome.saved())
        qFatal("preparing save refused: %s", qPrintable(outcome.refusal.message));
    return outcome.number;
}

// ------------------------------------------------------------ money documents

finance::MoneyDocument moneyDocument(const finance::MoneyDocumentKind& kind)
{
    finance::MoneyDocument d;
    d.date = QDate(2024, 3, 5);
    d.amount = QStringLiteral("100");
    d.remark = QStringLiteral("三月");
    d.site = kSite;
    d.way = common::kCashWay;
    d.handler = QStringLiteral("王五");
    if (kind.person) {
        d.category = kind.person->debtCategory;
        d.department = QStringLiteral("木工");
        d.person = QStringLiteral("王五");
    } else {
        d.subject = kind.subjectKind == QStringLiteral("入帐") ? QStringLiteral("工程付款") : QStringLiteral("办公费");
    }
    return d;
}

void addMoneyReferences(Db& db)
{
    addSitesAndStores(db);
    addEmployee(db, QStringLiteral("E1"), QStringLiteral("王五"));
}

Prepare moneySave(const finance::MoneyDocumentKind& kind)
{
    return [&kind](Db& db) -> Action {
        addMoneyReferences(db);
        return [&db, &kind](const common::Session& s) {
            return answerOf(finance::MoneyDocumentStore(db, s, kind).save(moneyDocument(kind)));
        };
    };
}

Prepare moneyDelete(const finance::MoneyDocumentKind& kind)
{
    return [&kind](Db& db) -> Action {
        addMoneyReferences(db);
        const common::Session maker = everyRight();
        const QString number = savedOrFail(finance::MoneyDocumentStore(db, maker, kind).save(moneyDocument(kind)));
        return [&db, &kind, number](const common::Session& s) {
            return answerOf(finance::MoneyDocumentStore(db, s, kind).remove(number, finance::moneyDocumentVersion(db, kind, number)));
        };
    };
}

// A document waiting at `step` of a two-level review.
Prepare moneyReview(const finance::MoneyDocumentKind& kind, int step)
{
    return [&kind, step](Db& db) -> Action {
        addMoneyReferences(db);
        setLevel(db, kind.reviewKind, 2);
        const common::Session maker = everyRight();
        const QString number = savedOrFail(finance::MoneyDocumentStore(db, maker, kind).save(moneyDocument(kind)));
        if (step == 2 && !finance::MoneyDocumentStore(db, maker, kind).review(number, 1, ReviewDecision::Pass, {}).ok)
            qFatal("first level not passed");
        return [&db, &kind, number, step](const common::Session& s) {
            return answerOf(finance::MoneyDocumentStore(db, s, kind).review(number, step, ReviewDecision::Pass, {}));
        };
    };
}

Prepare entrySave(const finance::MoneyDocumentKind& kind)
{
    return [&kind](Db& db) -> Action {
        addMoneyReferences(db);
        return [&db, &kind](const common::Session& s) {
            finance::MoneyDocument d = moneyDocument(kind);
            d.department.clear();
            return answerOf(finance::LoanRepaymentEntry(db, s, kind).save(d));
        };
    };
}

Prepare subjectAdd(const finance::MoneyDocumentKind& kind)
{
    return [&kind](Db& db) -> Action {
        return [&db, &kind](const common::Session& s) {
            return answerOf(finance::SubjectStore(db, s, kind).add(QStringLiteral("新科目"), {}));
        };
    };
}

Prepare subjectRemove(const finance::MoneyDocumentKind& kind)
{
    return [&kind](Db& db) -> Action {
        const common::Session all = everyRight();
        if (!finance::SubjectStore(db, all, kind).add(QStringLiteral("新科目"), {}).ok)
            qFatal("subject not added");
        return [&db, &kind](const common::Session& s) {
            return answerOf(finance::SubjectStore(db, s, kind).remove(QStringLiteral("新科目")));
        };
    };
}

// ------------------------------------------------------------ people

employees::Fine fine()
{
    employees::Fine f;
    f.site = kSite;
    f.department = QStringLiteral("木工");
    f.person = QStringLiteral("王五");
    f.reason = QStringLiteral("未戴安全帽");
    f.amount = QStringLiteral("50");
    f.capitals = QStringLiteral("伍拾元整");
    f.way = employees::kFromPay;
    f.date = QStringLiteral("2024-03-01");
    return f;
}

Prepare fineAction(StoreAction action)
{
    return [action](Db& db) -> Action {
        addMoneyReferences(db);
        if (action == StoreAction::Register)
            return [&db](const common::Session& s) { return answerOf(employees::FineStore(db, s).save(fine())); };
        const int step = stepOf(action);
        if (step > 0)
            setLevel(db, QStringLiteral("罚款"), 2);
        const common::Session maker = everyRight();
        employees::FineStore store(db, maker);
        const QString number = savedOrFail(store.save(fine()));
        const QString version = store.shown(number)->fine.version;
        if (action == StoreAction::Delete)
            return [&db, number, version](const common::Session& s) {
                return answerOf(employees::FineStore(db, s).remove(number, version));
            };
        if (step == 2 && !store.review(number, 1, ReviewDecision::Pass, {}).ok)
            qFatal("first level not passed");
        return [&db, number, step](const common::Session& s) {
            return answerOf(employees::FineStore(db, s).review(number, step, ReviewDecision::Pass, {}));
        };
    };
}

employees::WageSlip wageSlip()
{
    employees::WageSlip w;
    w.date = QStringLiteral("2024-03-31");
    w.amount = QStringLiteral("3300");
    w.person = QStringLiteral("王五");
    w.way = QStringLiteral("现金");
    w.department = QStringLiteral("木工");
    w.site = kSite;
    w.year = QStringLiteral("2024");
    w.month = QStringLiteral("3");
    w.baseWage = QStringLiteral("150");
    w.days = QStringLiteral("22");
    return w;
}

common::Answers paidBeforeYes()
{
    common::Answers yes;
    yes.answered = true;
    yes.yes.insert(employees::WageSlipStore::kPaidBeforeQuestion);
    return yes;
}

Prepare wageSlipAction(StoreAction action)
{
    return [action](Db& db) -> Action {
        addMoneyReferences(db);
        if (action == StoreAction::Register)
            return [&db](const common::Session& s) {
                employees::WageSlip w = wageSlip();
                return answerOf(employees::WageSlipStore(db, s).save(w, paidBeforeYes()));
            };
        const int step = stepOf(action);
        if (step > 0)
            setLevel(db, QStringLiteral("员工工资"), 2);
        const common::Session maker = everyRight();
        employees::WageSlipStore store(db, maker);
        employees::WageSlip w = wageSlip();
        const QString number = savedOrFail(store.save(w, paidBeforeYes()));
        const qint64 rowId =
            db.scalar(QStringLiteral("SELECT 行ID FROM 工资表 WHERE 工资编号 = ?"), {number}).toLongLong();
        const QString version = store.shown(rowId)->slip.version;
        if (action == StoreAction::Delete)
            return [&db, rowId, version](const common::Session& s) {
                return answerOf(employees::WageSlipStore(db, s).remove(rowId, version));
            };
        if (step == 2 && !employees::WageSheetStore(db, maker).review(number, 1, ReviewDecision::Pass, {}).ok)
            qFatal("first level not passed");
        return [&db, number, step](const common::Session& s) {
            return answerOf(employees::WageSheetStore(db, s).review(number, step, ReviewDecision::Pass, {}));
        };
    };
}

employees::WageSheet wageSheet()
{
    employees::WageSheetLine l;
    l.department = QStringLiteral("木工");
    l.person = QStringLiteral("王五");
    l.wageType = employees::kDailyWage;
    l.baseWage = QStringLiteral("100");
    l.days = QStringLiteral("10");
    l.amount = QStringLiteral("1000");
    employees::WageSheet w;
    w.site = kSite;
    w.year = QStringLiteral("2024");
    w.month = QStringLiteral("3");
    w.way = QStringLiteral("现金");
    w.date = QStringLiteral("2024/4/5");
    w.lines = {l};
    return w;
}

Prepare wageSheetAction(StoreAction action)
{
    return [action](Db& db) -> Action {
        addMoneyReferences(db);
        if (action == StoreAction::Register)
            return [&db](const common::Session& s) {
                employees::WageSheet w = wageSheet();
                return answerOf(employees::WageSheetStore(db, s).save(w));
            };
        const int step = stepOf(action);
        if (step > 0)
            setLevel(db, QStringLiteral("员工工资"), 2);
        const common::Session maker = everyRight();
        employees::WageSheetStore store(db, maker);
        employees::WageSheet w = wageSheet();
        const QString number = savedOrFail(store.save(w));
        const QString version = store.shown(number)->sheet.version;
        if (action == StoreAction::Delete)
            return [&db, number, version](const common::Session& s) {
                return answerOf(employees::WageSheetStore(db, s).remove(number, version));
            };
        if (step == 2 && !store.review(number, 1, ReviewDecision::Pass, {}).ok)
            qFatal("first level not passed");
        return [&db, number, step](const common::Session& s) {
            return answerOf(employees::WageSheetStore(db, s).review(number, step, ReviewDecision::Pass, {}));
        };
    };
}

employees::WageSettlement wageSettlement()
{
    employees::WageSettlement s;
    s.site = kSite;
    s.department = QStringLiteral("木工");
    s.person = QStringLiteral("王五");
    s.date = QStringLiteral("2024-03-31");
    s.way = QStringLiteral("现金");
    return s;
}

Prepare wageSettlementAction(StoreAction action)
{
    return [action](Db& db) -> Action {
        addMoneyReferences(db);
        db.exec(QStringLiteral("INSERT INTO 员工考勤表(日期, 年, 月, 日, 工地名称, 部门, 姓名, 出勤, 加班) "
                               "VALUES ('2024-03-05', 2024, 3, 5, ?, '木工', '王五', 1, 0)"),
                {kSite});
        using Store = employees::WageSettlementStore;
        if (action == StoreAction::Register)
            return [&db](const common::Session& s) { return answerOf(Store(db, s).save(wageSettlement())); };
        const int step = stepOf(action);
        if (step > 0)
            setLevel(db, QStringLiteral("员工工资结算"), 2);
        const common::Session maker = everyRight();
        Store store(db, maker);
        const QString number = savedOrFail(store.save(wageSettlement()));
        if (action == StoreAction::Delete)
            return [&db, number, version = store.shown(number)->settlement.version](const common::Session& s) {
                return answerOf(Store(db, s).remove(number, version));
            };
        if (step == 2 && !store.review(number, 1, ReviewDecision::Pass, {}).ok)
            qFatal("first level not passed");
        return [&db, number, step](const common::Session& s) {
            return answerOf(Store(db, s).review(number, step, ReviewDecision::Pass, {}));
        };
    };
}

// ------------------------------------------------------------ machinery

void addHaulier(Db& db)
{
    addSitesAndStores(db);
    db.exec(QStringLiteral("INSERT INTO 原材料供应商(编号, 类别, 供应商名称) VALUES (1, '00010', '宏远机械租赁'), "
                           "(2, '00001', '顺达运输')"));
}

machinery::HaulageLine haulageLine()
{
    machinery::HaulageLine l;
    l.date = QDate(2024, 3, 2);
    l.haulier = QStringLiteral("顺达运输");
    l.origin = QStringLiteral("砂场");
    l.destination = QStringLiteral("工地");
    l.quantity = 2;
    l.vehicle = QStringLiteral("自卸车");
    l.site = kSite;
    l.price = 150;
    l.amount = 300;
    l.paid = true;
    l.unit = QStringLiteral("车");
    return l;
}

Prepare haulageAction(StoreAction action)
{
    return [action](Db& db) -> Action {
        addHaulier(db);
        if (action == StoreAction::Register)
            return [&db](const common::Session& s) {
                std::vector<machinery::HaulageLine> lines{haulageLine()};
                return answerOf(machinery::HaulageStore(db, s).save(lines));
            };
        const common::Session maker = everyRight();
        machinery::HaulageStore store(db, maker);
        std::vector<machinery::HaulageLine> lines{haulageLine()};
        savedOrFail(store.save(lines));
        const machinery::HaulageLine stored = *store.load(lines[0].number);
        return [&db, stored](const common::Session& s) {
            return answerOf(machinery::HaulageStore(db, s).remove(stored.number, stored.version));
        };
    };
}

machinery::MachineryRental rental()
{
    machinery::RentalLine l;
    l.machine = QStringLiteral("塔吊");
    l.unit = QStringLiteral("台");
    l.quantity = QStringLiteral("1");
    l.pricing = QStringLiteral("天");
    l.price = QStringLiteral("300");
    l.pricedQuantity = QStringLiteral("1");
    l.start = QDate(2024, 3, 1);
    l.end = QDate(2024, 3, 31);
    l.amount = QStringLiteral("300");
    machinery::MachineryRental r;
    r.date = QDate(2024, 3, 1);
    r.site = kSite;
    r.lessor = QStringLiteral("宏远机械租赁");
    r.paidFlag = machinery::kPaid;
    r.paymentWay = QStringLiteral("现金");
    r.handler = QStringLiteral("李四");
    r.lines = {l};
    return r;
}

Prepare machineryRentalAction(StoreAction action)
{
    return [action](Db& db) -> Action {
        addHaulier(db);
        if (action == StoreAction::Register)
            return [&db](const common::Session& s) {
                return answerOf(machinery::MachineryRentalStore(db, s).save(rental()));
            };
        const common::Session maker = everyRight();
        machinery::MachineryRentalStore store(db, maker);
        const QString number = savedOrFail(store.save(rental()));
        const QString version = store.load(number)->version;
        return [&db, number, version](const common::Session& s) {
            return answerOf(machinery::MachineryRentalStore(db, s).remove(number, version));
        };
    };
}

// ------------------------------------------------------------ materials

void addLoanStock(Db& db)
{
    addSitesAndStores(db);
    db.exec(QStringLiteral("INSERT INTO 材料规格表(编号, 类别, 类别2, 品名, 规格, 单位, 库房编号, 数量, 金额, 单位平均价格) "
                           "VALUES (9001, '零星材料', '', '扣件', '直角', '个', 1, 20, 200, 10)"));
}

materials::BorrowLine loanLine()
{
    materials::BorrowLine l;
    l.date = QDate(2024, 3, 15);
    l.name = QStringLiteral("扣件");
    l.spec = QStringLiteral("直角");
    l.quantity = 3;
    l.person = QStringLiteral("王五");
    l.site = kSite;
    l.department = QStringLiteral("木工班");
    l.unit = QStringLiteral("个");
    l.storeName = QStringLiteral("一号库");
    l.category = QStringLiteral("零星材料");
    return l;
}

Prepare borrowAction(StoreAction action)
{
    return [action](Db& db) -> Action {
        addLoanStock(db);
        if (action == StoreAction::Register)
            return [&db](const common::Session& s) {
                return answerOf(materials::BorrowStore(db, s).save({loanLine()}, true));
            };
        const common::Session maker = everyRight();
        materials::BorrowStore store(db, maker);
        const QString number = savedOrFail(store.save({loanLine()}, true));
        const QString version = store.versionsOf({number})[number];
        return [&db, number, version](const common::Session& s) {
            return answerOf(materials::BorrowStore(db, s).remove(number, version));
        };
    };
}

Prepare borrowReturnSave()
{
    return [](Db& db) -> Action {
        addLoanStock(db);
        const common::Session maker = everyRight();
        const QString number = savedOrFail(materials::BorrowStore(db, maker).save({loanLine()}, true));
        return [&db, number](const common::Session& s) {
            materials::BorrowReturn r;
            r.number = number;
            r.quantity = 3;
            r.flag = QStringLiteral("已还");
            r.returnedBy = QStringLiteral("王五");
            r.returnDate = QDate(2024, 3, 20);
            return answerOf(materials::BorrowReturnStore(db, s).save(r, {}));
        };
    };
}

// 钢筋 Φ12 (大材) and 扣件 直角 (零星材料) in 一号库.
void addStock(Db& db)
{
    addSitesAndStores(db);
    db.exec(QStringLiteral("INSERT INTO 材料规格表(编号, 类别, 类别2, 品名, 规格, 单位, 库房编号, 数量, 金额, 单位平均价格) "
                           "VALUES (9001, '大材', '', '钢筋', 'Φ12', '吨', 1, 20, 2000, 100), "
                           "(9002, '零星材料', '', '扣件', '直角', '个', 1, 20, 200, 10)"));
}

bool isBulk(const QString& category) { return category == QStringLiteral("大材"); }

materials::Issue issueOf(const materials::IssueKind& kind)
{
    const bool bulk = isBulk(kind.category);
    materials::IssueLine l;
    l.storeName = QStringLiteral("一号库");
    l.name = bulk ? QStringLiteral("钢筋") : QStringLiteral("扣件");
    l.spec = bulk ? QStringLiteral("Φ12") : QStringLiteral("直角");
    l.unit = bulk ? QStringLiteral("吨") : QStringLiteral("个");
    l.quantity = 2;
    l.price = bulk ? 100 : 10;
    l.amount = l.quantity * l.price;
    materials::Issue i;
    i.date = QDate(2024, 3, 15);
    i.site = kSite;
    i.department = QStringLiteral("木工班");
    i.stage = QStringLiteral("基础");
    i.picker = QStringLiteral("王五");
    i.maker = kUser;
    i.lines = {l};
    return i;
}

Prepare issueAction(const materials::IssueKind& kind, StoreAction action)
{
    return [&kind, action](Db& db) -> Action {
        addStock(db);
        if (action == StoreAction::Register)
            return [&db, &kind](const common::Session& s) {
                return answerOf(materials::IssueStore(db, s, kind).save(issueOf(kind)));
            };
        const common::Session maker = everyRight();
        materials::IssueStore store(db, maker, kind);
        const QString number = savedOrFail(store.save(issueOf(kind)));
        const QString version = store.load(number)->version;
        return [&db, &kind, number, version](const common::Session& s) {
            return answerOf(materials::IssueStore(db, s, kind).remove(number, version));
        };
    };
}

materials::ReturnLine returnOf(const materials::ReturnKind& kind)
{
    const bool bulk = isBulk(kind.category);
    materials::ReturnLine l;
    l.date = QDate(2024, 3, 15);
    l.site = kSite;
    l.department = QStringLiteral("木工班");
    l.name = bulk ? QStringLiteral("钢筋") : QStringLiteral("扣件");
    l.spec = bulk ? QStringLiteral("Φ12") : QStringLiteral("直角");
    l.quantity = 2;
    l.stage = QStringLiteral("基础");
    l.person = QStringLiteral("王五");
    l.maker = kUser;
    l.unit = bulk ? QStringLiteral("吨") : QStringLiteral("个");
    l.storeName = QStringLiteral("一号库");
    l.price = bulk ? 100 : 10;
    l.amount = 2 * *l.price;
    return l;
}

Prepare returnAction(const materials::ReturnKind& kind, StoreAction action)
{
    return [&kind, action](Db& db) -> Action {
        addStock(db);
        if (action == StoreAction::Register)
            return [&db, &kind](const common::Session& s) {
                return answerOf(materials::ReturnStore(db, s, kind).save({returnOf(kind)}, true, {}));
            };
        const common::Session maker = everyRight();
        materials::ReturnStore store(db, maker, kind);
        const QString number = savedOrFail(store.save({returnOf(kind)}, true, {}));
        const QString version = store.versionsOf({number})[number];
        return [&db, &kind, number, version](const common::Session& s) {
            return answerOf(materials::ReturnStore(db, s, kind).remove(number, version));
        };
    };
}

materials::Loss lossOf()
{
    materials::Loss r;
    r.date = QDate(2024, 3, 15);
    r.site = kSite;
    r.category = QStringLiteral("大材");
    r.name = QStringLiteral("钢筋");
    r.spec = QStringLiteral("Φ12");
    r.unit = QStringLiteral("吨");
    r.quantity = 2;
    r.price = 100;
    r.amount = 200;
    r.reporter = QStringLiteral("王五");
    r.storeName = QStringLiteral("一号库");
    return r;
}

Prepare lossAction(StoreAction action)
{
    return [action](Db& db) -> Action {
        addStock(db);
        if (action == StoreAction::Register)
            return [&db](const common::Session& s) { return answerOf(materials::LossStore(db, s).save(lossOf())); };
        const common::Session maker = everyRight();
        materials::LossStore store(db, maker);
        const QString number = savedOrFail(store.save(lossOf()));
        const QString version = store.load(number)->version;
        return [&db, number, version](const common::Session& s) {
            return answerOf(materials::LossStore(db, s).remove(number, version));
        };
    };
}

materials::TransferLine transferOf()
{
    materials::TransferLine l;
    l.date = QDate(2024, 3, 15);
    l.name = QStringLiteral("钢筋");
    l.spec = QStringLiteral("Φ12");
    l.unit = QStringLiteral("吨");
    l.category = QStringLiteral("大材");
    l.quantity = 2;
    l.price = 100;
    l.amount = 200;
    l.sourceStore = QStringLiteral("一号库");
    l.targetStore = QStringLiteral("二号库");
    l.sourceSite = kSite;
    l.transferrer = kUser;
    l.collector = QStringLiteral("王五");
    return l;
}

// Every stock row the transfer needs exists: the target's is asked about
// otherwise.
common::Answers allYes()
{
    common::Answers yes;
    yes.answered = true;
    return yes;
}

Prepare transferAction(StoreAction action)
{
    return [action](Db& db) -> Action {
        addStock(db);
        db.exec(QStringLiteral("INSERT INTO 材料规格表(编号, 类别, 类别2, 品名, 规格, 单位, 库房编号, 数量, 金额, 单位平均价格) "
                               "VALUES (9003, '大材', '', '钢筋', 'Φ12', '吨', 2, 0, 0, 0)"));
        if (action == StoreAction::Register)
            return [&db](const common::Session& s) {
                return answerOf(materials::TransferStore(db, s).save({transferOf()}, allYes()).outcome);
            };
        const common::Session maker = everyRight();
        const materials::TransferSave saved = materials::TransferStore(db, maker).save({transferOf()}, allYes());
        savedOrFail(saved.outcome);
        const materials::TransferLine stored = saved.lines.at(0);
        return [&db, stored](const common::Session& s) {
            return answerOf(materials::TransferStore(db, s).remove(stored.number, stored.version));
        };
    };
}

Prepare stocktakeSave()
{
    return [](Db& db) -> Action {
        addStock(db);
        return [&db](const common::Session& s) {
            const masterdata::StocktakeDraft draft{QStringLiteral("大材"), QStringLiteral("王五"), QStringLiteral("一号库"),
                                                   QStringLiteral("月底盘点"), QStringLiteral("2024-05-31"),
                                                   {{QStringLiteral("钢筋"), QStringLiteral("Φ12"), QStringLiteral("吨"),
                                                     QStringLiteral("20"), QStringLiteral("18"), {}}}};
            return answerOf(masterdata::StocktakeStore(db, s).save(draft));
        };
    };
}

template <class Receipt>
Receipt receiptOf(const QString& name, const QString& spec)
{
    typename decltype(Receipt::lines)::value_type l;
    l.name = name;
    l.spec = spec;
    l.unit = QStringLiteral("吨");
    l.quantity = 2;
    l.price = 100;
    l.amount = 200;
    l.storeName = QStringLiteral("一号库");
    Receipt r;
    r.date = QDate(2024, 3, 15);
    r.site = kSite;
    r.supplier = QStringLiteral("宏达建材");
    r.paidFlag = materials::kPaid;
    r.paymentWay = QStringLiteral("现金");
    r.buyer = QStringLiteral("李四");
    r.maker = kUser;
    r.lines = {l};
    return r;
}

// A receipt of the store's kind: saved, deleted or passed at level 1.
template <class Store, class Receipt>
Prepare receiptAction(const QString& reviewKind, const QString& name, const QString& spec, StoreAction action)
{
    return [=](Db& db) -> Action {
        addStock(db);
        db.exec(QStringLiteral("INSERT INTO 原材料供应商(编号, 类别, 供应商名称) VALUES (1, '11000', '宏达建材')"));
        if (action == StoreAction::Register)
            return [&db, name, spec](const common::Session& s) {
                return answerOf(Store(db, s).save(receiptOf<Receipt>(name, spec), allYes()));
            };
        if (action == StoreAction::Review1)
            setLevel(db, reviewKind, 1);
        const common::Session maker = everyRight();
        Store store(db, maker);
        const QString number = savedOrFail(store.save(receiptOf<Receipt>(name, spec), allYes()));
        if (action == StoreAction::Delete) {
            const QString version = store.load(number)->version;
            return [&db, number, version](const common::Session& s) { return answerOf(Store(db, s).remove(number, version)); };
        }
        return [&db, number](const common::Session& s) { return answerOf(Store(db, s).pass(number, {})); };
    };
}

materials::DirectDelivery deliveryOf(const materials::DirectDeliveryKind& kind)
{
    const bool bulk = isBulk(kind.category);
    materials::DirectDeliveryLine l;
    l.name = bulk ? QStringLiteral("钢筋") : QStringLiteral("扣件");
    l.spec = bulk ? QStringLiteral("Φ12") : QStringLiteral("直角");
    l.unit = bulk ? QStringLiteral("吨") : QStringLiteral("个");
    l.quantity = 2;
    l.price = 100;
    l.amount = 200;
    l.storeName = QStringLiteral("一号库");
    materials::DirectDelivery d;
    d.date = QDate(2024, 3, 15);
    d.site = kSite;
    d.supplier = QStringLiteral("宏达建材");
    d.paidFlag = materials::kPaid;
    d.paymentWay = QStringLiteral("现金");
    d.buyer = QStringLiteral("李四");
    d.maker = kUser;
    d.department = QStringLiteral("木工班");
    d.picker = QStringLiteral("王五");
    d.stage = QStringLiteral("基础");
    d.lines = {l};
    return d;
}

Prepare deliveryAction(const materials::DirectDeliveryKind& kind, StoreAction action)
{
    return [&kind, action](Db& db) -> Action {
        addStock(db);
        db.exec(QStringLiteral("INSERT INTO 原材料供应商(编号, 类别, 供应商名称) VALUES (1, '11000', '宏达建材')"));
        using Store = materials::DirectDeliveryStore;
        if (action == StoreAction::Register)
            return [&db, &kind](const common::Session& s) { return answerOf(Store(db, s, kind).save(deliveryOf(kind), allYes())); };
        if (action == StoreAction::Review1)
            setLevel(db, kind.reviewKind, 1);
        const common::Session maker = everyRight();
        Store store(db, maker, kind);
        const QString number = savedOrFail(store.save(deliveryOf(kind), allYes()));
        if (action == StoreAction::Delete) {
            const QString version = store.load(number)->version;
            return [&db, &kind, number, version](const common::Session& s) {
                return answerOf(Store(db, s, kind).remove(number, version));
            };
        }
        return [&db, &kind, number](const common::Session& s) { return answerOf(Store(db, s, kind).pass(number, {})); };
    };
}

// A plan or budget waiting at `step` of two levels: the decision of that step.
Action planReview(Db& db, purchasing::PlanReviewDocument document, const QString& number, int step)
{
    const common::Session reviewer = everyRight();
    if (step == 2 && !purchasing::PlanReviewStore(db, reviewer, document, 1).pass(number, {}).ok)
        qFatal("first level not passed");
    return [&db, document, number, step](const common::Session& s) {
        return answerOf(purchasing::PlanReviewStore(db, s, document, step).pass(number, {}));
    };
}

purchasing::PurchasePlan planOf()
{
    purchasing::PurchasePlan p;
    p.planName = QStringLiteral("三月计划");
    p.date = QDate(2024, 3, 15);
    p.maker = kUser;
    p.site = kSite;
    p.category = names::material_class::kBulk;
    p.lines = {{QStringLiteral("钢筋"), QStringLiteral("Φ12"), QStringLiteral("吨"), 10, 4, 40, QStringLiteral("钢材")}};
    return p;
}

Prepare planAction(StoreAction action)
{
    return [action](Db& db) -> Action {
        addSitesAndStores(db);
        using Store = purchasing::PurchasePlanStore;
        if (action == StoreAction::Register)
            return [&db](const common::Session& s) { return answerOf(Store(db, s).save(planOf())); };
        const int step = stepOf(action);
        if (step > 0)
            setLevel(db, QStringLiteral("采购计划"), 2);
        const common::Session maker = everyRight();
        Store store(db, maker);
        const QString number = savedOrFail(store.save(planOf()));
        if (step > 0)
            return planReview(db, purchasing::PlanReviewDocument::Plan, number, step);
        const QString version = store.load(number)->version;
        return [&db, number, version](const common::Session& s) { return answerOf(Store(db, s).remove(number, version)); };
    };
}

purchasing::Budget budgetOf()
{
    purchasing::Budget b;
    b.name = QStringLiteral("主体");
    b.date = QStringLiteral("2026-03-01");
    b.site = kSite;
    b.maker = kUser;
    b.lines = {{QStringLiteral("大材"), QString(), QStringLiteral("钢筋"), QStringLiteral("Φ12"), QStringLiteral("吨"),
                QStringLiteral("10"), QStringLiteral("5"), QStringLiteral("50")}};
    return b;
}

Prepare budgetAction(StoreAction action)
{
    return [action](Db& db) -> Action {
        addSitesAndStores(db);
        using Store = purchasing::BudgetStore;
        if (action == StoreAction::Register)
            return [&db](const common::Session& s) { return answerOf(Store(db, s).save(budgetOf())); };
        const int step = stepOf(action);
        if (step > 0)
            setLevel(db, QStringLiteral("材料预算"), 2);
        const common::Session maker = everyRight();
        Store store(db, maker);
        const QString number = savedOrFail(store.save(budgetOf()));
        if (step > 0)
            return planReview(db, purchasing::PlanReviewDocument::Budget, number, step);
        const QString version = store.load(number)->budget.version;
        return [&db, number, version](const common::Session& s) { return answerOf(Store(db, s).remove(number, version)); };
    };
}

// A purchase of five units (or a stay of two of them at the site).
Prepare assetAction(bool stay, StoreAction action)
{
    return [stay, action](Db& db) -> Action {
        namespace ax = asset_fixtures;
        ax::addSitesAndSuppliers(db);
        using Store = assets::FixedAssetStore;
        const common::Session maker = everyRight();
        Store store(db, maker);
        if (!stay && action == StoreAction::Register)
            return [&db](const common::Session& s) { return answerOf(Store(db, s).savePurchase(ax::purchase())); };
        const QString asset = savedOrFail(store.savePurchase(ax::purchase()));
        if (!stay)
            return [&db, asset, version = ax::purchaseVersion(store, asset)](const common::Session& s) {
                return answerOf(Store(db, s).removePurchase(asset, version));
            };
        const assets::Stay newStay = ax::stay(asset, QStringLiteral("2"), QDate(2024, 3, 5));
        if (action == StoreAction::Register)
            return [&db, newStay](const common::Session& s) { return answerOf(Store(db, s).saveStay(newStay)); };
        const QString number = savedOrFail(store.saveStay(newStay));
        return [&db, stored = ax::storedStay(store, number)](const common::Session& s) {
            return answerOf(Store(db, s).removeStay(stored.number, stored.version));
        };
    };
}

purchasing::PurchaseContract purchaseContractOf()
{
    purchasing::PurchaseContract c;
    c.dateText = QStringLiteral("2024-03-05");
    c.site = kSite;
    c.partyA = QStringLiteral("本公司");
    c.partyB = QStringLiteral("宏达建材");
    c.paymentLimit = QStringLiteral("80");
    c.amount = QStringLiteral("25");
    c.maker = kUser;
    c.lines = {{QStringLiteral("大材"), QStringLiteral("钢材"), QStringLiteral("钢筋"), QStringLiteral("Φ12"),
                QStringLiteral("吨"), QStringLiteral("10"), QStringLiteral("2.5"), QStringLiteral("25")}};
    return c;
}

Prepare purchaseContractAction(StoreAction action)
{
    return [action](Db& db) -> Action {
        addSitesAndStores(db);
        using Store = purchasing::PurchaseContractStore;
        if (action == StoreAction::Register)
            return [&db](const common::Session& s) { return answerOf(Store(db, s).save(purchaseContractOf())); };
        const int step = stepOf(action);
        if (step > 0)
            setLevel(db, Store::kKindName, 2);
        const common::Session maker = everyRight();
        Store store(db, maker);
        const QString number = savedOrFail(store.save(purchaseContractOf()));
        if (action == StoreAction::Delete)
            return [&db, number, version = store.load(number)->version](const common::Session& s) {
                return answerOf(Store(db, s).remove(number, version));
            };
        using Review = purchasing::PurchaseContractReviewStore;
        if (step == 2 && !Review(db, maker, 1).decide(number, ReviewDecision::Pass, {}).ok)
            qFatal("first level not passed");
        return [&db, number, step](const common::Session& s) {
            return answerOf(Review(db, s, step).decide(number, ReviewDecision::Pass, {}));
        };
    };
}

// A prepayment of 100 to a supplier who delivered 1000 at the site, on
// purchase contract GX01 (limit 80 %) or without one.
Prepare supplierPaymentAction(StoreAction action, suppliers::PaymentBook book = suppliers::PaymentBook::WithoutContract)
{
    return [action, book](Db& db) -> Action {
        const bool onContract = book == suppliers::PaymentBook::OnContract;
        addSitesAndStores(db);
        db.exec(QStringLiteral("INSERT INTO 原材料供应商(编号, 类别, 供应商名称, 姓名, 付款限额, 核算标志) "
                               "VALUES (1, '10000', '宏达', '宏达', 100, 1)"));
        if (onContract)
            db.exec(QStringLiteral("INSERT INTO 供销合同表(编号, 日期, 工地名称, 乙方, 付款限额, 合同金额, 结算标志, 状态, 级别) "
                                   "VALUES ('GX01', '2024-02-01', ?, '宏达', 80, 50000, 0, 1, 0)"),
                    {kSite});
        db.exec(QStringLiteral("INSERT INTO 材料入库表(编号, 日期, 姓名, 品名, 金额, 付款标志, 工地名称, 合同编号, 状态, 级别) "
                               "VALUES ('X', '2024-03-01', '宏达', '钢筋', 1000, '未付', ?, ?, 1, 0)"),
                {kSite, onContract ? QStringLiteral("GX01") : QString()});
        suppliers::SupplierPayment p;
        p.date = QDate(2024, 3, 20);
        p.kind = QStringLiteral("大材");
        p.supplier = QStringLiteral("宏达");
        p.way = QStringLiteral("现金");
        p.amount = QStringLiteral("100");
        p.paymentClass = suppliers::kPrepayment;
        p.site = kSite;
        if (onContract)
            p.contract = QStringLiteral("GX01");
        const auto Store = [book](Db& d, const common::Session& s) { return suppliers::SupplierPaymentStore(d, s, book); };
        if (action == StoreAction::Register)
            return [&db, p, Store](const common::Session& s) { return answerOf(Store(db, s).save(p)); };
        const int step = stepOf(action);
        if (step > 0)
            setLevel(db, onContract ? QStringLiteral("供销(采购)合同付款") : QStringLiteral("供应商付款"), 2);
        const common::Session maker = everyRight();
        suppliers::SupplierPaymentStore store = Store(db, maker);
        const QString number = savedOrFail(store.save(p));
        if (action == StoreAction::Delete)
            return [&db, number, Store, version = store.version(number)](const common::Session& s) {
                return answerOf(Store(db, s).removePayment(number, version));
            };
        if (step == 2 && !store.reviewPayment(number, 1, ReviewDecision::Pass, {}).ok)
            qFatal("first level not passed");
        return [&db, number, step, Store](const common::Session& s) {
            return answerOf(Store(db, s).reviewPayment(number, step, ReviewDecision::Pass, {}));
        };
    };
}

// A settlement of March: one bulk receipt of 100 open at the site.
Prepare supplierSettlementAction(StoreAction action)
{
    return [action](Db& db) -> Action {
        namespace sx = supplier_fixtures;
        const QString supplier = QStringLiteral("宏达");
        const QString password = QStringLiteral("8888");
        sx::addSupplier(db, 1, supplier, QStringLiteral("10000"));
        sx::addGoods(db, QStringLiteral("材料入库表"), supplier, 100, QDate(2024, 3, 10));
        admin::setOperationPassword(db, admin::guarded::kDeleteSupplierSettlement, password);
        suppliers::SupplierSettlement settlement;
        settlement.supplier = supplier;
        settlement.site = kSite;
        settlement.period = {QDate(2024, 3, 1), QDate(2024, 3, 31)};
        settlement.unpaid = QStringLiteral("100");
        settlement.paid = QStringLiteral("0");
        settlement.amount = QStringLiteral("100");
        settlement.paidFlag = QStringLiteral("未付");
        settlement.settledOn = QDate(2024, 4, 5);
        using Store = suppliers::SupplierSettlementStore;
        if (action == StoreAction::Register)
            return [&db, settlement](const common::Session& s) { return answerOf(Store(db, s).settle(settlement)); };
        const int step = stepOf(action);
        if (step > 0)
            setLevel(db, QStringLiteral("供应商结算"), 2);
        const common::Session maker = everyRight();
        Store store(db, maker);
        const QString number = savedOrFail(store.settle(settlement));
        if (action == StoreAction::Delete)
            return [&db, number, password, version = store.versionOf(number)](const common::Session& s) {
                return answerOf(Store(db, s).remove(number, version, password));
            };
        if (step == 2 && !store.decide(number, 1, ReviewDecision::Pass).ok)
            qFatal("first level not passed");
        return [&db, number, step](const common::Session& s) {
            return answerOf(Store(db, s).decide(number, step, ReviewDecision::Pass));
        };
    };
}

// A settlement of an effective purchase contract with one line and one
// delivery of 100 on it.
Prepare contractSettlementAction(StoreAction action)
{
    return [action](Db& db) -> Action {
        namespace sx = supplier_fixtures;
        const QString supplier = QStringLiteral("宏达");
        const QString contract = QStringLiteral("GXHT240301001");
        sx::addSupplier(db, 1, supplier, QStringLiteral("10000"));
        db.exec(QStringLiteral("INSERT INTO 供销合同表(编号, 乙方, 工地名称, 状态, 级别, 结算标志) VALUES (?, ?, ?, 1, 0, 0)"),
                {contract, supplier, kSite});
        db.exec(QStringLiteral("INSERT INTO 供销合同明细表(合同编号, 材料类别, 品名, 规格, 单位, 合同数量, 合同单价, 合同金额) "
                               "VALUES (?, '大材', '钢筋', 'Φ12', '吨', 20, 10, 200)"),
                {contract});
        db.exec(QStringLiteral("INSERT INTO 材料入库表(编号, 日期, 姓名, 品名, 规格, 总量, 金额, 付款标志, 付款方式, 工地名称, "
                               "合同编号, 状态, 级别) VALUES ('X', '2024-03-02', ?, '钢筋', 'Φ12', 10, 100, '未付', '现金', ?, ?, 1, 0)"),
                {supplier, kSite, contract});
        using Store = suppliers::ContractSettlementStore;
        const auto shown = [&db, supplier, contract](Store& store) {
            const suppliers::ContractSettlementFigures f = store.figures(supplier, contract);
            suppliers::ContractSettlement s;
            s.supplier = supplier;
            s.contract = contract;
            s.actual = QString::number(f.actual);
            s.paid = QString::number(f.paid);
            s.amount = QString::number(f.amount());
            s.paidFlag = QStringLiteral("未付");
            s.settledOn = QStringLiteral("2024-4-5");
            s.shownOpenRows = f.openRows;
            return s;
        };
        const common::Session maker = everyRight();
        Store store(db, maker);
        if (action == StoreAction::Register)
            return [&db, s = shown(store)](const common::Session& session) { return answerOf(Store(db, session).settle(s)); };
        const int step = stepOf(action);
        if (step > 0)
            setLevel(db, QStringLiteral("供销(采购)合同结算"), 2);
        const QString number = savedOrFail(store.settle(shown(store)));
        if (action == StoreAction::Delete)
            return [&db, number, version = store.versionOf(number)](const common::Session& s) {
                return answerOf(Store(db, s).remove(number, version));
            };
        if (step == 2 && !store.decide(number, 1, ReviewDecision::Pass).ok)
            qFatal("first level not passed");
        return [&db, number, step](const common::Session& s) {
            return answerOf(Store(db, s).decide(number, step, ReviewDecision::Pass));
        };
    };
}

// A claim, reward or change on an effective sub-contract of the site.
Prepare adjustmentAction(contracts::AdjustmentKind kind, StoreAction action)
{
    return [kind, action](Db& db) -> Action {
        namespace ax = adjustment_fixtures;
        ax::prepare(db);
        const contracts::AdjustmentConfig& config = contracts::adjustmentConfig(kind);
        using Store = contracts::AdjustmentStore;
        if (action == StoreAction::Register)
            return [&db, &config, kind](const common::Session& s) {
                return answerOf(Store(db, s, config).save(ax::sample(kind)));
            };
        if (action == StoreAction::Review1)
            ax::setAdjustmentLevel(db, kind, 1);
        const common::Session maker = everyRight();
        const int serial = ax::saveAs(db, maker, kind, ax::sample(kind));
        if (serial == 0)
            qFatal("adjustment not saved");
        if (action == StoreAction::Delete)
            return [&db, &config, serial, version = Store(db, maker, config).load(ax::kContract, serial)->version](
                       const common::Session& s) { return answerOf(Store(db, s, config).remove(ax::kContract, serial, version)); };
        return [&db, kind, serial](const common::Session& s) {
            return answerOf(contracts::AdjustmentReviewStore(db, s, kind).pass(ax::kContract, serial, {}));
        };
    };
}

// A sub-contract of the site between the company and a builder.
Prepare worksContractAction(StoreAction action)
{
    return [action](Db& db) -> Action {
        namespace cx = contract_fixtures;
        cx::addParties(db);
        using Store = contracts::ContractStore;
        if (action == StoreAction::Register)
            return [&db](const common::Session& s) { return answerOf(Store(db, s).save(cx::contract())); };
        const int step = stepOf(action);
        if (step > 0)
            cx::setLevel(db, 2);
        const common::Session maker = everyRight();
        Store store(db, maker);
        const QString number = savedOrFail(store.save(cx::contract()));
        if (action == StoreAction::Delete)
            return [&db, number, version = store.load(number)->version](const common::Session& s) {
                return answerOf(Store(db, s).remove(number, version));
            };
        if (step == 2 && !contracts::ContractReviewStore(db, maker, 1).pass(number, {}).ok)
            qFatal("first level not passed");
        return [&db, number, step](const common::Session& s) {
            return answerOf(contracts::ContractReviewStore(db, s, step).pass(number, {}));
        };
    };
}

// An advance of 800 on an effective open sub-contract of the site.
Prepare worksPaymentAction(StoreAction action)
{
    return [action](Db& db) -> Action {
        namespace px = contract_payment_fixtures;
        px::preparePaymentSites(db);
        px::addPaidContract(db);
        using Store = contracts::ContractPaymentStore;
        if (action == StoreAction::Register)
            return [&db](const common::Session& s) { return answerOf(Store(db, s).save(px::payment())); };
        const int step = stepOf(action);
        if (step > 0)
            px::setPaymentLevel(db, 2);
        const common::Session maker = everyRight();
        const int serial = px::savePayment(db, maker, px::payment());
        if (serial == 0)
            qFatal("payment not saved");
        if (action == StoreAction::Delete)
            return [&db, serial, version = Store(db, maker).load(px::kPaid, serial)->payment.version](const common::Session& s) {
                return answerOf(Store(db, s).remove(px::kPaid, serial, version));
            };
        using Review = contracts::ContractPaymentReviewStore;
        if (step == 2 && !Review(db, maker, 1).decide(px::kPaid, serial, ReviewDecision::Pass, {}).ok)
            qFatal("first level not passed");
        return [&db, serial, step](const common::Session& s) {
            return answerOf(Review(db, s, step).decide(px::kPaid, serial, ReviewDecision::Pass, {}));
        };
    };
}

// The settlement of an effective sub-contract with one line of 900.
Prepare worksSettlementAction(StoreAction action)
{
    return [action](Db& db) -> Action {
        namespace wx = works_settlement_fixtures;
        contract_payment_fixtures::preparePaymentSites(db);
        wx::addSettlementContract(db);
        using Store = contracts::WorksSettlementStore;
        const common::Session maker = everyRight();
        if (action == StoreAction::Register)
            return [&db, panel = wx::chosenPanel(db, maker)](const common::Session& s) {
                return answerOf(Store(db, s).save(panel));
            };
        const int step = stepOf(action);
        if (step > 0)
            wx::setSettlementLevel(db, 2);
        savedOrFail(Store(db, maker).save(wx::chosenPanel(db, maker)));
        if (action == StoreAction::Delete)
            return [&db, version = Store(db, maker).load(wx::kSettled)->version](const common::Session& s) {
                return answerOf(Store(db, s).remove(wx::kSettled, version));
            };
        using Review = contracts::WorksSettlementReviewStore;
        if (step == 2 && !Review(db, maker, 1).decide(wx::kSettled, ReviewDecision::Pass, {}).ok)
            qFatal("first level not passed");
        return [&db, step](const common::Session& s) {
            return answerOf(Review(db, s, step).decide(wx::kSettled, ReviewDecision::Pass, {}));
        };
    };
}

rentals::RentalNote rentalNote()
{
    rentals::RentalLine l;
    l.name = QStringLiteral("钢管");
    l.spec = QStringLiteral("6");
    l.unit = QStringLiteral("根");
    l.count = 30;
    l.total = 30;
    l.dailyRent = 0.02;
    l.storeName = QStringLiteral("一号库");
    rentals::RentalNote n;
    n.site = kSite;
    n.lessor = QStringLiteral("华通租赁");
    n.kind = rentals::kRentIn;
    n.dateText = QStringLiteral("2024-03-01");
    n.maker = kUser;
    n.handler = QStringLiteral("李四");
    n.lines = {l};
    return n;
}

Prepare rentalNoteAction(StoreAction action)
{
    return [action](Db& db) -> Action {
        addSitesAndStores(db);
        db.exec(QStringLiteral("INSERT INTO 原材料供应商(编号, 类别, 供应商名称) VALUES (1, '00010', '华通租赁')"));
        db.exec(QStringLiteral("INSERT INTO 材料规格表(编号, 类别, 类别2, 品名, 规格, 单位, 数量, 库房编号, 单位平均价格, 金额) "
                               "VALUES (9001, '租赁材料', '架管', '钢管', '6', '根', 100, 1, 2, 200)"));
        if (action == StoreAction::Register)
            return [&db](const common::Session& s) {
                return answerOf(rentals::RentalNoteStore(db, s).save(rentalNote()));
            };
        const common::Session maker = everyRight();
        rentals::RentalNoteStore store(db, maker);
        const QString number = savedOrFail(store.save(rentalNote()));
        const QString version = store.load(number)->version;
        return [&db, number, version](const common::Session& s) {
            return answerOf(rentals::RentalNoteStore(db, s).remove(number, version));
        };
    };
}

// ------------------------------------------------------------ site records

Prepare siteLogAction(StoreAction action)
{
    return [action](Db& db) -> Action {
        addSitesAndStores(db);
        const QDate day(2024, 5, 3);
        const common::Session maker = everyRight();
        siterecords::SiteLogStore store(db, maker);
        siterecords::SiteLog log = std::get<siterecords::SiteLog>(store.start(kSite, day));
        log.production = QStringLiteral("浇筑");
        if (action == StoreAction::Register)
            return [&db, log](const common::Session& s) { return answerOf(siterecords::SiteLogStore(db, s).save(log)); };
        savedOrFail(store.save(log));
        const siterecords::SiteLog stored = *store.load(kSite, store.days(kSite).at(0));
        return [&db, stored](const common::Session& s) {
            return answerOf(siterecords::SiteLogStore(db, s).remove(stored));
        };
    };
}

// ------------------------------------------------------------ the table

std::vector<RightsCase> rightsCases()
{
    using A = StoreAction;
    const auto& expense = finance::otherExpenseKind();
    const auto& receipt = finance::receiptKind();
    const auto& loan = finance::loanKind();
    const auto& repayment = finance::repaymentKind();
    return {
        {"其它支出 save", &R::kOtherExpense, A::Register, moneySave(expense)},
        {"其它支出 delete", &R::kOtherExpense, A::Delete, moneyDelete(expense)},
        {"其它支出 review 1", &R::kOtherExpense, A::Review1, moneyReview(expense, 1)},
        {"其它支出 review 2", &R::kOtherExpense, A::Review2, moneyReview(expense, 2)},
        {"入帐 save", &R::kReceipt, A::Register, moneySave(receipt)},
        {"入帐 delete", &R::kReceipt, A::Delete, moneyDelete(receipt)},
        {"入帐 review 1", &R::kReceipt, A::Review1, moneyReview(receipt, 1)},
        {"入帐 review 2", &R::kReceipt, A::Review2, moneyReview(receipt, 2)},
        {"借款 save", &R::kLoan, A::Register, moneySave(loan)},
        {"借款 delete", &R::kLoan, A::Delete, moneyDelete(loan)},
        {"借款 review 1", &R::kLoan, A::Review1, moneyReview(loan, 1)},
        {"借款 review 2", &R::kLoan, A::Review2, moneyReview(loan, 2)},
        {"还款 save", &R::kRepayment, A::Register, moneySave(repayment)},
        {"还款 delete", &R::kRepayment, A::Delete, moneyDelete(repayment)},
        {"还款 review 1", &R::kRepayment, A::Review1, moneyReview(repayment, 1)},
        {"还款 review 2", &R::kRepayment, A::Review2, moneyReview(repayment, 2)},
        {"借款还款管理 借款", &R::kLoanEntry, A::Register, entrySave(loan)},
        {"借款还款管理 还款", &R::kRepaymentEntry, A::Register, entrySave(repayment)},
        {"其它支出科目 add", &R::kOtherExpenseSubject, A::Register, subjectAdd(expense)},
        {"其它支出科目 remove", &R::kOtherExpenseSubject, A::Delete, subjectRemove(expense)},
        {"收款科目 add", &R::kReceiptSubject, A::Register, subjectAdd(receipt)},
        {"收款科目 remove", &R::kReceiptSubject, A::Delete, subjectRemove(receipt)},
        {"罚款 save", &R::kFine, A::Register, fineAction(A::Register)},
        {"罚款 delete", &R::kFine, A::Delete, fineAction(A::Delete)},
        {"罚款 review 1", &R::kFine, A::Review1, fineAction(A::Review1)},
        {"罚款 review 2", &R::kFine, A::Review2, fineAction(A::Review2)},
        {"工资 slip save", &R::kWageSlip, A::Register, wageSlipAction(A::Register)},
        {"工资 slip delete", &R::kWageSlip, A::Delete, wageSlipAction(A::Delete)},
        {"工资 slip review 1", &R::kWageSlip, A::Review1, wageSlipAction(A::Review1)},
        {"工资 slip review 2", &R::kWageSlip, A::Review2, wageSlipAction(A::Review2)},
        {"工资 sheet save", &R::kWageSheet, A::Register, wageSheetAction(A::Register)},
        {"工资 sheet delete", &R::kWageSheet, A::Delete, wageSheetAction(A::Delete)},
        {"工资 sheet review 1", &R::kWageSheet, A::Review1, wageSheetAction(A::Review1)},
        {"工资 sheet review 2", &R::kWageSheet, A::Review2, wageSheetAction(A::Review2)},
        {"工资结算 save", &R::kWageSettlement, A::Register, wageSettlementAction(A::Register)},
        {"工资结算 delete", &R::kWageSettlement, A::Delete, wageSettlementAction(A::Delete)},
        {"工资结算 review 1", &R::kWageSettlement, A::Review1, wageSettlementAction(A::Review1)},
        {"工资结算 review 2", &R::kWageSettlement, A::Review2, wageSettlementAction(A::Review2)},
        {"运输 save", &R::kHaulage, A::Register, haulageAction(A::Register)},
        {"运输 delete", &R::kHaulage, A::Delete, haulageAction(A::Delete)},
        {"租赁设备 save", &R::kMachineryRental, A::Register, machineryRentalAction(A::Register)},
        {"租赁设备 delete", &R::kMachineryRental, A::Delete, machineryRentalAction(A::Delete)},
        {"借用 save", &R::kBorrow, A::Register, borrowAction(A::Register)},
        {"借用 delete", &R::kBorrow, A::Delete, borrowAction(A::Delete)},
        {"归还 save", &R::kBorrowReturn, A::Register, borrowReturnSave()},
        {"大材出库 save", &R::kBulkIssue, A::Register, issueAction(materials::bulkIssueKind(), A::Register)},
        {"大材出库 delete", &R::kBulkIssue, A::Delete, issueAction(materials::bulkIssueKind(), A::Delete)},
        {"零星出库 save", &R::kSundryIssue, A::Register, issueAction(materials::sundryIssueKind(), A::Register)},
        {"零星出库 delete", &R::kSundryIssue, A::Delete, issueAction(materials::sundryIssueKind(), A::Delete)},
        {"大材退库 save", &R::kBulkReturn, A::Register, returnAction(materials::bulkReturnKind(), A::Register)},
        {"大材退库 delete", &R::kBulkReturn, A::Delete, returnAction(materials::bulkReturnKind(), A::Delete)},
        {"零星退库 save", &R::kSundryReturn, A::Register, returnAction(materials::sundryReturnKind(), A::Register)},
        {"零星退库 delete", &R::kSundryReturn, A::Delete, returnAction(materials::sundryReturnKind(), A::Delete)},
        {"报损 save", &R::kLoss, A::Register, lossAction(A::Register)},
        {"报损 delete", &R::kLoss, A::Delete, lossAction(A::Delete)},
        {"大材入库 save", &R::kBulkReceipt, A::Register,
         receiptAction<materials::BulkReceiptStore, materials::BulkReceipt>("大材入库", "钢筋", "Φ12", A::Register)},
        {"大材入库 delete", &R::kBulkReceipt, A::Delete,
         receiptAction<materials::BulkReceiptStore, materials::BulkReceipt>("大材入库", "钢筋", "Φ12", A::Delete)},
        {"大材入库 review 1", &R::kBulkReceipt, A::Review1,
         receiptAction<materials::BulkReceiptStore, materials::BulkReceipt>("大材入库", "钢筋", "Φ12", A::Review1)},
        {"零星入库 save", &R::kSundryReceipt, A::Register,
         receiptAction<materials::SundryReceiptStore, materials::SundryReceipt>("零星材料入库", "扣件", "直角", A::Register)},
        {"零星入库 delete", &R::kSundryReceipt, A::Delete,
         receiptAction<materials::SundryReceiptStore, materials::SundryReceipt>("零星材料入库", "扣件", "直角", A::Delete)},
        {"零星入库 review 1", &R::kSundryReceipt, A::Review1,
         receiptAction<materials::SundryReceiptStore, materials::SundryReceipt>("零星材料入库", "扣件", "直角", A::Review1)},
        {"大材直进直出 save", &R::kBulkDirectDelivery, A::Register,
         deliveryAction(materials::bulkDirectDeliveryKind(), A::Register)},
        {"大材直进直出 delete", &R::kBulkDirectDelivery, A::Delete,
         deliveryAction(materials::bulkDirectDeliveryKind(), A::Delete)},
        {"大材直进直出 review 1", &R::kBulkDirectDelivery, A::Review1,
         deliveryAction(materials::bulkDirectDeliveryKind(), A::Review1)},
        {"零星直进直出 save", &R::kSundryDirectDelivery, A::Register,
         deliveryAction(materials::sundryDirectDeliveryKind(), A::Register)},
        {"零星直进直出 delete", &R::kSundryDirectDelivery, A::Delete,
         deliveryAction(materials::sundryDirectDeliveryKind(), A::Delete)},
        {"零星直进直出 review 1", &R::kSundryDirectDelivery, A::Review1,
         deliveryAction(materials::sundryDirectDeliveryKind(), A::Review1)},
        {"采购计划 save", &R::kPurchasePlan, A::Register, planAction(A::Register)},
        {"采购计划 delete", &R::kPurchasePlan, A::Delete, planAction(A::Delete)},
        {"采购计划 review 1", &R::kPurchasePlan, A::Review1, planAction(A::Review1)},
        {"采购计划 review 2", &R::kPurchasePlan, A::Review2, planAction(A::Review2)},
        {"供销合同 save", &R::kPurchaseContract, A::Register, purchaseContractAction(A::Register)},
        {"供销合同 delete", &R::kPurchaseContract, A::Delete, purchaseContractAction(A::Delete)},
        {"供销合同 review 1", &R::kPurchaseContract, A::Review1, purchaseContractAction(A::Review1)},
        {"供销合同 review 2", &R::kPurchaseContract, A::Review2, purchaseContractAction(A::Review2)},
        {"材料预算 save", &R::kBudget, A::Register, budgetAction(A::Register)},
        {"材料预算 delete", &R::kBudget, A::Delete, budgetAction(A::Delete)},
        {"材料预算 review 1", &R::kBudget, A::Review1, budgetAction(A::Review1)},
        {"材料预算 review 2", &R::kBudget, A::Review2, budgetAction(A::Review2)},
        {"固定资产购置 save", &R::kAssetPurchase, A::Register, assetAction(false, A::Register)},
        {"固定资产购置 delete", &R::kAssetPurchase, A::Delete, assetAction(false, A::Delete)},
        {"固定资产折旧 save", &R::kAssetStay, A::Register, assetAction(true, A::Register)},
        {"固定资产折旧 delete", &R::kAssetStay, A::Delete, assetAction(true, A::Delete)},
        {"供应商付款 save", &R::kSupplierPayment, A::Register, supplierPaymentAction(A::Register)},
        {"供应商付款 delete", &R::kSupplierPayment, A::Delete, supplierPaymentAction(A::Delete)},
        {"供应商付款 review 1", &R::kSupplierPayment, A::Review1, supplierPaymentAction(A::Review1)},
        {"供应商付款 review 2", &R::kSupplierPayment, A::Review2, supplierPaymentAction(A::Review2)},
        {"供销合同付款 save", &R::kContractPayment, A::Register,
         supplierPaymentAction(A::Register, suppliers::PaymentBook::OnContract)},
        {"供销合同付款 delete", &R::kContractPayment, A::Delete,
         supplierPaymentAction(A::Delete, suppliers::PaymentBook::OnContract)},
        {"供销合同付款 review 1", &R::kContractPayment, A::Review1,
         supplierPaymentAction(A::Review1, suppliers::PaymentBook::OnContract)},
        {"供销合同付款 review 2", &R::kContractPayment, A::Review2,
         supplierPaymentAction(A::Review2, suppliers::PaymentBook::OnContract)},
        {"供应商结算 save", &R::kSupplierSettlement, A::Register, supplierSettlementAction(A::Register)},
        {"供应商结算 delete", &R::kSupplierSettlement, A::Delete, supplierSettlementAction(A::Delete)},
        {"供应商结算 review 1", &R::kSupplierSettlement, A::Review1, supplierSettlementAction(A::Review1)},
        {"供应商结算 review 2", &R::kSupplierSettlement, A::Review2, supplierSettlementAction(A::Review2)},
        {"供销合同结算 save", &R::kContractSettlement, A::Register, contractSettlementAction(A::Register)},
        {"供销合同结算 delete", &R::kContractSettlement, A::Delete, contractSettlementAction(A::Delete)},
        {"供销合同结算 review 1", &R::kContractSettlement, A::Review1, contractSettlementAction(A::Review1)},
        {"供销合同结算 review 2", &R::kContractSettlement, A::Review2, contractSettlementAction(A::Review2)},
        {"合同变更 save", &R::kContractChange, A::Register, adjustmentAction(contracts::AdjustmentKind::Change, A::Register)},
        {"合同变更 delete", &R::kContractChange, A::Delete, adjustmentAction(contracts::AdjustmentKind::Change, A::Delete)},
        {"合同变更 review 1", &R::kContractChange, A::Review1, adjustmentAction(contracts::AdjustmentKind::Change, A::Review1)},
        {"合同奖励 save", &R::kContractReward, A::Register, adjustmentAction(contracts::AdjustmentKind::Reward, A::Register)},
        {"合同奖励 delete", &R::kContractReward, A::Delete, adjustmentAction(contracts::AdjustmentKind::Reward, A::Delete)},
        {"合同奖励 review 1", &R::kContractReward, A::Review1, adjustmentAction(contracts::AdjustmentKind::Reward, A::Review1)},
        {"合同索赔 save", &R::kContractClaim, A::Register, adjustmentAction(contracts::AdjustmentKind::Claim, A::Register)},
        {"合同索赔 delete", &R::kContractClaim, A::Delete, adjustmentAction(contracts::AdjustmentKind::Claim, A::Delete)},
        {"合同索赔 review 1", &R::kContractClaim, A::Review1, adjustmentAction(contracts::AdjustmentKind::Claim, A::Review1)},
        {"工程合同 save", &R::kWorksContract, A::Register, worksContractAction(A::Register)},
        {"工程合同 delete", &R::kWorksContract, A::Delete, worksContractAction(A::Delete)},
        {"工程合同 review 1", &R::kWorksContract, A::Review1, worksContractAction(A::Review1)},
        {"工程合同 review 2", &R::kWorksContract, A::Review2, worksContractAction(A::Review2)},
        {"工程合同付款 save", &R::kWorksPayment, A::Register, worksPaymentAction(A::Register)},
        {"工程合同付款 delete", &R::kWorksPayment, A::Delete, worksPaymentAction(A::Delete)},
        {"工程合同付款 review 1", &R::kWorksPayment, A::Review1, worksPaymentAction(A::Review1)},
        {"工程合同付款 review 2", &R::kWorksPayment, A::Review2, worksPaymentAction(A::Review2)},
        {"工程合同结算 save", &R::kWorksSettlement, A::Register, worksSettlementAction(A::Register)},
        {"工程合同结算 delete", &R::kWorksSettlement, A::Delete, worksSettlementAction(A::Delete)},
        {"工程合同结算 review 1", &R::kWorksSettlement, A::Review1, worksSettlementAction(A::Review1)},
        {"工程合同结算 review 2", &R::kWorksSettlement, A::Review2, worksSettlementAction(A::Review2)},
        {"调拨 save", &R::kTransfer, A::Register, transferAction(A::Register)},
        {"调拨 delete", &R::kTransfer, A::Delete, transferAction(A::Delete)},
        {"盘点 save", &R::kStocktake, A::Register, stocktakeSave()},
        {"租赁材料 save", &R::kRentalNote, A::Register, rentalNoteAction(A::Register)},
        {"租赁材料 delete", &R::kRentalNote, A::Delete, rentalNoteAction(A::Delete)},
        {"施工日志 save", &R::kSiteLog, A::Register, siteLogAction(A::Register)},
        {"施工日志 delete", &R::kSiteLog, A::Delete, siteLogAction(A::Delete)},
    };
}

// Writing stores of registers and settings that guard their writes with
// their own function and are not declared here yet.
const QSet<QString> kWithoutDeclaration = {
    QStringLiteral("admin/notice_store"), QStringLiteral("admin/operation_password_settings_store"),
    QStringLiteral("admin/site_cascade"), QStringLiteral("admin/staff_trades_store"),
    QStringLiteral("admin/user_management_store"), QStringLiteral("admin/user_records"),
    QStringLiteral("app/ftp_settings_store"), QStringLiteral("app/password_change_store"),
    QStringLiteral("contracts/claim_item_store"), QStringLiteral("contracts/party_store"),
    QStringLiteral("employees/attendance_store"), QStringLiteral("employees/employee_store"),
    QStringLiteral("employees/team_attendance_store"), QStringLiteral("finance/bank_store"),
    QStringLiteral("finance/opening_balance_store"), QStringLiteral("masterdata/catalogue_store"),
    QStringLiteral("masterdata/site_completion_store"), QStringLiteral("masterdata/site_units_store"),
    QStringLiteral("masterdata/sites_store"), QStringLiteral("masterdata/store_copy_store"),
    QStringLiteral("review/review_levels_store"), QStringLiteral("siterecords/site_record_store"),
    QStringLiteral("suppliers/supplier_records_store"),
};


} // namespace store_rights_helpers

using namespace store_rights_helpers;

class StoreRightsTest : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void eachStoreChecksItsRights_data();
    void eachStoreChecksItsRights();
    void everyStoreIsInTheTable();
    void everyWritingSourceIsInTheCatalogue();
};


void StoreRightsTest::eachStoreChecksItsRights_data()
{
    QTest::addColumn<int>("index");
    const std::vector<RightsCase> cases = rightsCases();
    for (size_t i = 0; i < cases.size(); ++i)
        QTest::newRow(cases[i].name) << int(i);
}

void StoreRightsTest::eachStoreChecksItsRights()
{
    QFETCH(int, index);
    const RightsCase c = rightsCases().at(size_t(index));
    TestDb t(TestDb::Content::Seeded);
    const Action act = c.prepare(t.db());
    const std::map<QString, QStringList> before = snapshot(t.db());

    const Answer refused = act(without(*c.rights, c.action));
    QVERIFY(!refused.done);
    QCOMPARE(refused.message, c.ownRefusal.isEmpty() ? refusalOf(t.db(), *c.rights, c.action) : c.ownRefusal);
    const std::map<QString, QStringList> after = snapshot(t.db());
    for (const auto& [table, rows] : before)
        QVERIFY2(after.at(table) == rows, qPrintable(table + QStringLiteral(" changed")));

    const Answer granted = act(everyRight());
    QVERIFY2(granted.done, qPrintable(granted.message));
}

// A declaration with an action nobody drives here is a store whose rights
// no test holds.
void StoreRightsTest::everyStoreIsInTheTable()
{
    std::set<std::pair<const StoreRights*, StoreAction>> driven;
    for (const RightsCase& c : rightsCases())
        driven.insert({c.rights, c.action});
    for (const StoreRights* rights : common::storeRightsCatalogue()) {
        const QString store = QString::fromUtf8(rights->store);
        for (const StoreAction action : {StoreAction::Register, StoreAction::Delete, StoreAction::Review1, StoreAction::Review2}) {
            const bool declared = action == StoreAction::Register ? rights->registerFunction > 0 || rights->grantedPage > 0
                                : action == StoreAction::Review1 ? rights->reviewFunction1 > 0
                                : action == StoreAction::Review2 ? rights->reviewFunction2 > 0
                                                                  : false;
            if (declared)
                QVERIFY2(driven.count({rights, action}),
                         qPrintable(store + QStringLiteral(": action %1 is not in the table").arg(int(action))));
        }
        QVERIFY2(driven.count({rights, StoreAction::Register}) || rights->registerFunction == 0,
                 qPrintable(store + QStringLiteral(" is not in the table")));
    }
}

// A store source that opens a write transaction must be declared: the
// catalogue names it (a configured store by its source before '#'), or it
// is one of the shared steps below whose stores declare their own rights.
void StoreRightsTest::everyWritingSourceIsInTheCatalogue()
{
    const QString root = qEnvironmentVariable("QUARROW_SOURCE_DIR");
    QVERIFY2(!root.isEmpty(), "the build passes the source folder as QUARROW_SOURCE_DIR");
    QSet<QString> declared;
    for (const StoreRights* rights : common::storeRightsCatalogue())
        declared << QString::fromUtf8(rights->store).section(QLatin1Char('#'), 0, 0);
    // Shared write steps of declared stores, and stores whose writes are
    // no business document: each names why.
    const QMap<QString, QString> covered = {
        {QStringLiteral("materials/issue_posting"), QStringLiteral("bulk and sundry issues declare it")},
        {QStringLiteral("materials/return_posting"), QStringLiteral("bulk and sundry returns declare it")},
        {QStringLiteral("materials/receipt_posting"), QStringLiteral("the receipt stores declare it")},
        {QStringLiteral("contracts/adjustment_review_store"), QStringLiteral("decides kinds the adjustments declare")},
        {QStringLiteral("contracts/contract_payment_review_store"), QStringLiteral("decides what the payments declare")},
        {QStringLiteral("contracts/contract_review_store"), QStringLiteral("decides what the contracts declare")},
        {QStringLiteral("contracts/works_settlement_review_store"), QStringLiteral("decides what the settlements declare")},
        {QStringLiteral("purchasing/plan_review_store"), QStringLiteral("decides what plans and budgets declare")},
        {QStringLiteral("purchasing/purchase_contract_review_store"), QStringLiteral("decides what the contracts declare")},
    };
    const QRegularExpression writes(QStringLiteral("(save|write)InTransaction\\("));
    QStringList missing;
    QDirIterator it(root + QStringLiteral("/src"), {QStringLiteral("*.cpp")}, QDir::Files, QDirIterator::Subdirectories);
    while (it.hasNext()) {
        const QString path = it.next();
        const QString source = QDir(root + QStringLiteral("/src")).relativeFilePath(path).chopped(4);
        if (source.contains(QStringLiteral("_window")) || source.contains(QStringLiteral("_dialog"))
            || source.startsWith(QStringLiteral("common/")) || source.startsWith(QStringLiteral("platform/")))
            continue;
        QFile file(path);
        QVERIFY(file.open(QIODevice::ReadOnly));
        if (!QString::fromUtf8(file.readAll()).contains(writes))
            continue;
        if (!declared.contains(source) && !covered.contains(source) && !kWithoutDeclaration.contains(source))
            missing << source;
    }
    missing.sort();
    QVERIFY2(missing.isEmpty(), qPrintable(QStringLiteral("writing stores without rights: ") + missing.join(QStringLiteral(", "))));
}

QUARROW_TEST(StoreRightsTest)
#include "store_rights_test.moc"
