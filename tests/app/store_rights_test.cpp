// Every store's rights, driven through the store itself: without the right
// its save, delete or decision is refused naming the function the user
// lacks, and not one row of any table changes (documents, stock, ledger,
// debts, counters); with the right the same action goes through. Every
// store of the catalogue is in the table, and every store source that
// writes is in the catalogue.

#include "common/document_versions.h"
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
#include "finance/opening_balance_store.h"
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
#include "purchasing/purchase_contract_settlement_store.h"
#include "suppliers/supplier_payment_store.h"
#include "suppliers/supplier_settlement_store.h"
#include "admin/notice_store.h"
#include "admin/operation_password.h"
#include "admin/operation_password_settings_store.h"
#include "admin/site_cascade.h"
#include "admin/staff_trades_store.h"
#include "admin/user_management_store.h"
#include "admin/user_records.h"
#include "app/ftp_settings_store.h"
#include "app/password_change_store.h"
#include "masterdata/catalogue_store.h"
#include "masterdata/site_completion_store.h"
#include "masterdata/site_units_store.h"
#include "masterdata/sites_store.h"
#include "masterdata/store_copy_store.h"
#include "platform/secret.h"
#include "review/review_kinds.h"
#include "review/review_levels_store.h"
#include "suppliers/supplier_records_store.h"
#include "../assets/asset_fixtures.h"
#include "../contracts/adjustment_fixtures.h"
#include "../contracts/contract_payment_fixtures.h"
#include "../contracts/works_settlement_fixtures.h"
#include "contracts/works_settlement_review_store.h"
#include "contracts/contract_payment_review_store.h"
#include "contracts/adjustment_review_store.h"
#include "contracts/contract_review_store.h"
#include "store_documents.h"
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
namespace docs = store_documents;

using docs::kSite;
using docs::kUser;

// What one action answered: done, or the refusal's message.
struct Answer {
    // False until an outcome says otherwise. A default Answer is therefore a refusal without a
    // message, and the test's comparison with the expected refusal text would not match it by
    // accident.
    bool done = false;
    // Compared letter for letter with the expected refusal, so the store's text has to reach it
    // unchanged. In the granted try it becomes the failure text if the action is refused after
    // all.
    QString message;
};

// These overloads, with the one for site deletions further down, let an action wrap whatever its
// store returns in answerOf and hand back the same type. The number of a saved document is dropped
// here; preparations that need it go through savedOrFail instead.
Answer answerOf(const common::SaveOutcome& o) { return {o.saved(), o.refusal.message}; }
Answer answerOf(const common::WriteOutcome& o) { return {o.ok, o.refusal.message}; }

// The action under test, run as the given user on the prepared database.
using Action = std::function<Answer(const common::Session& session)>;
// Prepares what the action needs (as a user holding every right) and
// hands back the action.
using Prepare = std::function<Action(Db& db)>;

// One row of the table below. The rows are filled by position, so a new field belongs at the end
// with a default, as the last two have. A row that wants grantInDatabase but no ownRefusal has to
// pass an empty {} for the latter, as the first superuser's row does.
struct RightsCase {
    // Becomes the tag of the test row, which is what a failing run prints and what picks out a
    // single row to run. It is a plain pointer, so it must point at text that outlives the case;
    // the table uses string literals.
    const char* name;
    // Compared by address when the table is checked against the catalogue, and by some of the
    // builders. It has to point at the declared object itself; a copy with the same content would
    // count as a different store.
    const StoreRights* rights;
    // Decides which right is taken away and which refusal text is expected. It says nothing to the
    // builder in prepare, which gets its own action or step as an argument, so the two have to
    // agree in each row.
    StoreAction action;
    // Runs before the snapshot is taken, so whatever it writes belongs to the starting state. The
    // action it returns is called twice on the same database, first refused and then granted. The
    // action must therefore hold numbers, versions and records by value, because the locals of the
    // preparation are gone by then, and it must still be usable after the first call.
    Prepare prepare;
    // A store that still names the right in its own words, before the
    // shared path would: the words it uses.
    QString ownRefusal = {};
    // A right the database grants rather than the user (the first run's
    // empty user table): given between the refused and the granted try.
    std::function<void(Db&)> grantInDatabase = {};
};

// A user of 一号工地 and both stores holding every function of the table.
common::Session everyRight(const QString& name = kUser)
{
    // The person number 7 is not arbitrary: the password change below adds an account with that
    // number, and without() switches to 8 to become somebody else.
    common::Session s;
    s.personId = QStringLiteral("7");
    s.personName = name;
    // One character for each function, counted from 1, so function n sits at index n - 1: function
    // 1 is the first character and function 166 the last. A declaration using a higher number
    // would need a longer string here, or without() would write past its end.
    s.functionList = QString(166, u'1');
    s.sites = {kSite};
    s.stores = {1, 2};
    // Pages that declarations may name in grantedPage. Without a declared page in this list the
    // granted try would fail, because the user would lack it from the start; a new page-granted
    // store needs its page added here.
    s.grantedPages = {21, 22, 23};
    return s;
}

bool byPage(const StoreRights& rights, StoreAction action)
{
    // A page covers saving and deleting alone. The two reviews of the same declaration still go by
    // function number, so a store with a granted page can have both kinds of right side by side,
    // and the callers ask again for each action.
    return rights.grantedPage > 0 && (action == StoreAction::Register || action == StoreAction::Delete);
}

// An action the declaration grants to no function nor page: the superuser's.
bool superuserOnly(const StoreRights& rights, StoreAction action)
{
    // The page is ruled out first, because a page-granted action may well have no function number
    // and is still open to ordinary users. The callers rely on this test before they use the
    // function number: a 0 would give index -1 in without() and a refusal text for function 0 in
    // refusalOf().
    return rights.grant == common::StoreGrant::Functions && !byPage(rights, action)
           && common::functionOf(rights, action) == 0;
}

// The same user without the one right the action needs.
common::Session without(const StoreRights& rights, StoreAction action)
{
    common::Session s = everyRight();
    // The way to lose the right depends on how it is granted. Where being logged in is enough, the
    // user becomes an empty session. For an own account he becomes person 8 while the request
    // still names 7. For the first run nothing is taken away, since the session plays no part in
    // that decision.
    switch (rights.grant) {
    case common::StoreGrant::LoggedIn: return common::Session();
    case common::StoreGrant::OwnAccount: s.personId = QStringLiteral("8"); return s;   // another account's user
    case common::StoreGrant::FirstRun: return s;   // the database decides
    case common::StoreGrant::Functions: break;
    }
    // Exactly one thing is removed and all else stays granted, so a refusal can be put down to
    // that one right. With a page taken away the function list still holds nothing but ones; with
    // function 12 taken away, index 11 turns to 0 and all pages remain.
    if (byPage(rights, action))
        s.grantedPages.removeAll(rights.grantedPage);
    else if (!superuserOnly(rights, action))
        s.functionList[common::functionOf(rights, action) - 1] = u'0';
    // For an action open to the superuser alone the session comes back with nothing removed.
    // Holding all functions and pages under an ordinary name must still be refused, and that is
    // what the first try then proves.
    return s;
}

// The user who holds it.
common::Session with(const StoreRights& rights, StoreAction action)
{
    // The counterpart of without(): the full session, with the superuser's name put in where no
    // function or page grants the action. For the own account the person number stays 7, and for
    // the first run the session makes no difference, so the case has to change the database
    // instead.
    common::Session s = everyRight();
    if (superuserOnly(rights, action))
        s.personName = common::Session::kSuperuserName;
    return s;
}

// The refusal the action must give.
QString refusalOf(Db& db, const StoreRights& rights, StoreAction action)
{
    // The order of these tests matters. The first run has a text of its own and must be picked out
    // before the general one; the superuser's actions must be picked out before the last line,
    // which needs a real function number.
    if (rights.grant == common::StoreGrant::FirstRun)
        return common::kUsersExist;
    if (rights.grant != common::StoreGrant::Functions || superuserOnly(rights, action))
        return common::kNotPermitted;
    // The caption is held as UTF-8 bytes in the declaration and is decoded here before it goes
    // into the sentence. Asked before the function text, because a page-granted save or delete is
    // refused in the name of the page.
    if (byPage(rights, action))
        return QStringLiteral("您没有%1的权限！").arg(QString::fromUtf8(rights.pageCaption));
    // The text names the function and is made with the help of the database, so it is asked for on
    // the same database the action ran on.
    return common::rightRefusalText(db, common::functionOf(rights, action));
}

// Every row of every table, each table's rows sorted: what "nothing
// changed" means, whatever the action would have written.
QStringList tableNames(Db& db)
{
    // The two backends list their tables in different system catalogues. On PostgreSQL the list is
    // held to the public schema, which leaves out the server's own tables. Asking the database
    // rather than keeping a list here means a newly added table is watched without a change to
    // this test.
    const QString sql = db.backend() == platform::Backend::SQLite
                            ? QStringLiteral("SELECT name FROM sqlite_master WHERE type = 'table' ORDER BY name")
                            : QStringLiteral("SELECT tablename FROM pg_tables WHERE schemaname = 'public' ORDER BY tablename");
    return db.query(sql).texts();
}

// Reads the whole database into text, table by table. Comparing two of these finds a changed,
// added or removed row wherever it is, including side effects in tables the action was not
// expected to touch, such as counters and ledgers.
std::map<QString, QStringList> snapshot(Db& db)
{
    std::map<QString, QStringList> all;
    for (const QString& table : tableNames(db)) {
        // SQLite reserves this prefix for its own tables, such as sqlite_sequence. They hold the
        // engine's bookkeeping and no data of the program.
        if (table.startsWith(QStringLiteral("sqlite_")))
            continue;
        // A table name cannot be bound as a parameter, so it is put into the statement as text
        // after passing through checkedIdentifier. The star takes in all columns, including ones
        // added later.
        const platform::Rows rows = db.query(QStringLiteral("SELECT * FROM ") + Db::checkedIdentifier(table));
        QStringList lines;
        for (int r = 0; r < rows.size(); ++r) {
            QStringList cells;
            // A null value turns into an empty string in toString(), so it gets a marker of its
            // own. Without it, a column changed from null to empty text would look untouched.
            for (const QVariant& v : rows.row(r))
                cells << (v.isNull() ? QStringLiteral("<null>") : v.toString());
            // Joined with a control character that does not turn up in ordinary text. With no
            // separator the cells "1", "23" and "12", "3" would both read "123", and a change
            // between them would go unseen.
            lines << cells.join(QChar(0x1f));
        }
        // The query asks for no order, so the database may return the same rows differently the
        // second time. Sorting makes the comparison independent of that. Equal rows stay in the
        // list as often as they occur, so a duplicate added or lost still shows.
        lines.sort();
        all[table] = lines;
    }
    return all;
}

// Puts in a plain row for the test site without looking for an existing one, so a preparation
// calls it once for a kind. The builders call it before they save the document, so that the save
// already finds the level in the database.
void setLevel(Db& db, const QString& kind, int level)
{
    db.exec(QStringLiteral("INSERT INTO 功能审核级别表(工地名称, 功能名称, 审核级别) VALUES (?, ?, ?)"), {kSite, kind, level});
}

// Gives 0 for saving and deleting, which the builders read as "no review": they set a level only
// when the step is above 0. For a review the same number is then passed on to the store as the
// step to decide.
int stepOf(StoreAction action)
{
    return action == StoreAction::Review1 ? 1 : action == StoreAction::Review2 ? 2 : 0;
}

// For preparations only, never for the action under test. qFatal ends the whole test program,
// which is deliberate here: if the document under test could not even be made, a later refusal
// would say nothing about rights. Callers that need no number ignore the result.
QString savedOrFail(const common::SaveOutcome& outcome)
{
    if (!outcome.saved())
        qFatal("preparing save refused: %s", qPrintable(outcome.refusal.message));
    return outcome.number;
}

// ------------------------------------------------------------ money documents

Prepare moneySave(const finance::MoneyDocumentKind& kind)
{
    // The kind is captured by reference and used long after this function has returned, when the
    // test calls the preparation and then the action. It must therefore be an object that stays
    // alive for the whole run, not a temporary.
    return [&kind](Db& db) -> Action {
        docs::addReferences(db);
        docs::owesWhatIsRepaid(db, kind);
        // The store is built anew inside the action with the session handed in, so the refused and
        // the granted try differ in nothing but the user. The document is built anew as well, so
        // the second try does not start from one the first has handled.
        return [&db, &kind](const common::Session& s) {
            return answerOf(finance::MoneyDocumentStore(db, s, kind).save(docs::moneyDocument(kind)));
        };
    };
}

// The document is saved by a user with all rights and then deleted by the user under test. Both
// tries work on the same document: the refused one must leave it in place, or the granted one
// would find nothing to delete.
Prepare moneyDelete(const finance::MoneyDocumentKind& kind)
{
    return [&kind](Db& db) -> Action {
        docs::addReferences(db);
        docs::owesWhatIsRepaid(db, kind);
        const common::Session maker = everyRight();
        const QString number = savedOrFail(finance::MoneyDocumentStore(db, maker, kind).save(docs::moneyDocument(kind)));
        // The version is read when the action runs, just before the delete, so it is the current
        // one in both tries and the delete cannot fail as a stale request instead of for the
        // missing right.
        return [&db, &kind, number](const common::Session& s) {
            return answerOf(finance::MoneyDocumentStore(db, s, kind).remove(number, finance::moneyDocumentVersion(db, kind, number)));
        };
    };
}

// A document waiting at `step` of a two-level review.
Prepare moneyReview(const finance::MoneyDocumentKind& kind, int step)
{
    // Prepares a document that is exactly one decision away from the step under test. For step 1
    // it is saved and left alone; for step 2 the maker passes step 1 first, as the second level
    // can be reached only through the first.
    return [&kind, step](Db& db) -> Action {
        docs::addReferences(db);
        docs::owesWhatIsRepaid(db, kind);
        // Two levels for both steps, so that passing the first leaves the document waiting for the
        // second rather than finished.
        setLevel(db, kind.reviewKind, 2);
        const common::Session maker = everyRight();
        const QString number = savedOrFail(finance::MoneyDocumentStore(db, maker, kind).save(docs::moneyDocument(kind)));
        // Checked like the saves: if the first level did not go through, the second would be
        // refused for the wrong reason, and the refused try could not tell the difference.
        if (step == 2 && !finance::MoneyDocumentStore(db, maker, kind).review(number, 1, ReviewDecision::Pass, {}).ok)
            qFatal("first level not passed");
        return [&db, &kind, number, step](const common::Session& s) {
            return answerOf(finance::MoneyDocumentStore(db, s, kind).review(number, step, ReviewDecision::Pass, {}));
        };
    };
}

// The same loan and repayment kinds as in moneySave, but entered through LoanRepaymentEntry, which
// has a declaration of its own in the table. A right checked by the document store alone would not
// satisfy these rows, since the refusal must name the function of the entry's declaration.
Prepare entrySave(const finance::MoneyDocumentKind& kind)
{
    return [&kind](Db& db) -> Action {
        docs::addReferences(db);
        docs::owesWhatIsRepaid(db, kind);
        return [&db, &kind](const common::Session& s) {
            return answerOf(finance::LoanRepaymentEntry(db, s, kind).save(docs::entered(kind)));
        };
    };
}

// Needs nothing prepared: the subject's name is enough. The refused try must not have left the
// name behind, which the snapshot shows, and the granted try then adds it for the first time.
Prepare subjectAdd(const finance::MoneyDocumentKind& kind)
{
    return [&kind](Db& db) -> Action {
        return [&db, &kind](const common::Session& s) {
            return answerOf(finance::SubjectStore(db, s, kind).add(QStringLiteral("新科目"), {}));
        };
    };
}

// The subject is first added by a user with all rights, so the delete has something to remove. It
// answers with a plain ok and no number, hence the direct check instead of savedOrFail.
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

Prepare fineAction(StoreAction action)
{
    // The pattern the document builders below share. A save returns early, because there must be
    // no document yet. Otherwise a level is set if a review is wanted, the maker saves the
    // document, and the action either deletes it or decides the wanted step. For step 2 the maker
    // has passed step 1 beforehand.
    return [action](Db& db) -> Action {
        docs::addReferences(db);
        if (action == StoreAction::Register)
            return [&db](const common::Session& s) { return answerOf(employees::FineStore(db, s).save(docs::fine())); };
        const int step = stepOf(action);
        // Left out for a delete, so the document is then saved under whatever level the seeded
        // database has and is not put in line for a review by this preparation.
        if (step > 0)
            setLevel(db, QStringLiteral("罚款"), 2);
        const common::Session maker = everyRight();
        employees::FineStore store(db, maker);
        const QString number = savedOrFail(store.save(docs::fine()));
        // Read back from the stored document after the save and captured by value, so that the
        // delete presents the version the database holds. This is the state before the snapshot;
        // the refused try changes nothing, so the version still fits in the granted one.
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

// Answers the store's question about an earlier payment with yes in advance. A save that stops to
// ask is not a finished save, so without this a granted try could come back undone although the
// right is there. The maker's own save in the preparation needs it for the same reason.
common::Answers paidBeforeYes()
{
    common::Answers yes;
    yes.answered = true;
    yes.yes.insert(employees::WageSlipStore::kPaidBeforeQuestion);
    return yes;
}

// A slip is handled through two stores: saved and deleted by WageSlipStore, but reviewed by
// WageSheetStore under its wage number. The review rows of the slip's declaration are thus driven
// through the sheet's store, and a change there affects both groups of rows.
Prepare wageSlipAction(StoreAction action)
{
    return [action](Db& db) -> Action {
        docs::addReferences(db);
        if (action == StoreAction::Register)
            return [&db](const common::Session& s) {
                // A named slip, made afresh in each call, because save() is handed the object
                // itself and not a temporary. Made outside the action and shared, it could carry
                // something from the refused try into the granted one.
                employees::WageSlip w = docs::wageSlip();
                return answerOf(employees::WageSlipStore(db, s).save(w, paidBeforeYes()));
            };
        const int step = stepOf(action);
        if (step > 0)
            setLevel(db, QStringLiteral("员工工资"), 2);
        const common::Session maker = everyRight();
        employees::WageSlipStore store(db, maker);
        employees::WageSlip w = docs::wageSlip();
        const QString number = savedOrFail(store.save(w, paidBeforeYes()));
        // Deleting and showing a slip go by row id, while the save reports the wage number, so the
        // id is looked up between the two. The single value read is enough because the preparation
        // has stored one slip under this number.
        const qint64 rowId =
            db.scalar(QStringLiteral("SELECT 行ID FROM 工资表 WHERE 工资编号 = ?"), {number}).toLongLong();
        const QString version = store.shown(rowId)->slip.version;
        if (action == StoreAction::Delete)
            return [&db, rowId, version](const common::Session& s) {
                return answerOf(employees::WageSlipStore(db, s).remove(rowId, version));
            };
        // The first step is passed through the sheet's store as well, by the maker, so that the
        // document stands where the second decision expects it.
        if (step == 2 && !employees::WageSheetStore(db, maker).review(number, 1, ReviewDecision::Pass, {}).ok)
            qFatal("first level not passed");
        return [&db, number, step](const common::Session& s) {
            return answerOf(employees::WageSheetStore(db, s).review(number, step, ReviewDecision::Pass, {}));
        };
    };
}

// The same course as for the slip, but with one store throughout: the sheet is saved, shown,
// deleted and reviewed by its number, and no row id is needed. Both set the level under the same
// review kind, so slips and sheets follow one setting.
Prepare wageSheetAction(StoreAction action)
{
    return [action](Db& db) -> Action {
        docs::addReferences(db);
        if (action == StoreAction::Register)
            return [&db](const common::Session& s) {
                employees::WageSheet w = docs::wageSheet();
                return answerOf(employees::WageSheetStore(db, s).save(w));
            };
        const int step = stepOf(action);
        if (step > 0)
            setLevel(db, QStringLiteral("员工工资"), 2);
        const common::Session maker = everyRight();
        employees::WageSheetStore store(db, maker);
        employees::WageSheet w = docs::wageSheet();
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

// Here the review kind is the settlement's own, not that of the wages. Setting the level for the
// wages instead would leave the settlement without the two levels the review rows count on.
Prepare wageSettlementAction(StoreAction action)
{
    return [action](Db& db) -> Action {
        docs::addReferences(db);
        using Store = employees::WageSettlementStore;
        if (action == StoreAction::Register)
            return [&db](const common::Session& s) { return answerOf(Store(db, s).save(docs::wageSettlement())); };
        const int step = stepOf(action);
        if (step > 0)
            setLevel(db, QStringLiteral("员工工资结算"), 2);
        const common::Session maker = everyRight();
        Store store(db, maker);
        const QString number = savedOrFail(store.save(docs::wageSettlement()));
        // The version is read while the action is being put together, that is, before the snapshot
        // and with the maker's store. The action itself carries the finished value and does not
        // need the local store any more.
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

Prepare haulageAction(StoreAction action)
{
    // Haulage has no review rows in the table, so whatever is not a save is treated as the delete.
    // A review added to its declaration needs a branch of its own here before it gets a row.
    return [action](Db& db) -> Action {
        docs::addReferences(db);
        if (action == StoreAction::Register)
            return [&db](const common::Session& s) {
                // A fresh list for each try. The save takes the list by name and fills in numbers,
                // as the preparation below shows by reading lines[0].number afterwards, so a
                // shared list would go into the second try already changed.
                std::vector<machinery::HaulageLine> lines{docs::haulage()};
                return answerOf(machinery::HaulageStore(db, s).save(lines));
            };
        const common::Session maker = everyRight();
        machinery::HaulageStore store(db, maker);
        std::vector<machinery::HaulageLine> lines{docs::haulage()};
        savedOrFail(store.save(lines));
        // The line is loaded again under the number the save has put into the list, and the delete
        // then uses the stored record's number and version, not those of the line as it was
        // entered.
        const machinery::HaulageLine stored = *store.load(lines[0].number);
        return [&db, stored](const common::Session& s) {
            return answerOf(machinery::HaulageStore(db, s).remove(stored.number, stored.version));
        };
    };
}

// Save or delete only, like haulage. The store is asked for the document right after the maker's
// save, so the version belongs to the state the snapshot records.
Prepare machineryRentalAction(StoreAction action)
{
    return [action](Db& db) -> Action {
        docs::addReferences(db);
        if (action == StoreAction::Register)
            return [&db](const common::Session& s) {
                return answerOf(machinery::MachineryRentalStore(db, s).save(docs::machineryRental()));
            };
        const common::Session maker = everyRight();
        machinery::MachineryRentalStore store(db, maker);
        const QString number = savedOrFail(store.save(docs::machineryRental()));
        const QString version = store.load(number)->version;
        return [&db, number, version](const common::Session& s) {
            return answerOf(machinery::MachineryRentalStore(db, s).remove(number, version));
        };
    };
}

// ------------------------------------------------------------ materials

Prepare borrowAction(StoreAction action)
{
    // The version comes from versionsOf, which takes a list of numbers and gives back a lookup by
    // number. Here the list has one entry, and the same number picks the version out again.
    return [action](Db& db) -> Action {
        docs::addReferences(db);
        if (action == StoreAction::Register)
            return [&db](const common::Session& s) {
                return answerOf(materials::BorrowStore(db, s).save({docs::borrowed()}, true));
            };
        const common::Session maker = everyRight();
        materials::BorrowStore store(db, maker);
        const QString number = savedOrFail(store.save({docs::borrowed()}, true));
        const QString version = store.versionsOf({number})[number];
        return [&db, number, version](const common::Session& s) {
            return answerOf(materials::BorrowStore(db, s).remove(number, version));
        };
    };
}

// A return needs something borrowed, so the maker first saves a borrow note and the action returns
// against its number. The declaration is driven for the save alone. The questions the store may
// ask are answered yes in advance, so that the granted try can finish in one call.
Prepare borrowReturnSave()
{
    return [](Db& db) -> Action {
        docs::addReferences(db);
        const common::Session maker = everyRight();
        const QString number = savedOrFail(materials::BorrowStore(db, maker).save({docs::borrowed()}, true));
        return [&db, number](const common::Session& s) {
            return answerOf(materials::BorrowReturnStore(db, s).save(docs::borrowReturn(number), docs::allYes()));
        };
    };
}

// One builder for the bulk and the sundry issues, which share a store class and differ in the kind
// passed to it. The kind also chooses the sample document, so both have to come from the same
// object; it is held by reference and must outlive the case.
Prepare issueAction(const materials::IssueKind& kind, StoreAction action)
{
    return [&kind, action](Db& db) -> Action {
        docs::addReferences(db);
        if (action == StoreAction::Register)
            return [&db, &kind](const common::Session& s) {
                return answerOf(materials::IssueStore(db, s, kind).save(docs::issue(kind)));
            };
        const common::Session maker = everyRight();
        materials::IssueStore store(db, maker, kind);
        const QString number = savedOrFail(store.save(docs::issue(kind)));
        const QString version = store.load(number)->version;
        return [&db, &kind, number, version](const common::Session& s) {
            return answerOf(materials::IssueStore(db, s, kind).remove(number, version));
        };
    };
}

// The counterpart of issueAction for returns to the store, again for two kinds with one class.
// Here a save takes a list of lines, and the version is picked from versionsOf by the number of
// the saved note.
Prepare returnAction(const materials::ReturnKind& kind, StoreAction action)
{
    return [&kind, action](Db& db) -> Action {
        docs::addReferences(db);
        if (action == StoreAction::Register)
            return [&db, &kind](const common::Session& s) {
                return answerOf(materials::ReturnStore(db, s, kind).save({docs::returned(kind)}, true, {}));
            };
        const common::Session maker = everyRight();
        materials::ReturnStore store(db, maker, kind);
        const QString number = savedOrFail(store.save({docs::returned(kind)}, true, {}));
        const QString version = store.versionsOf({number})[number];
        return [&db, &kind, number, version](const common::Session& s) {
            return answerOf(materials::ReturnStore(db, s, kind).remove(number, version));
        };
    };
}

// A loss takes goods out of stock, so the references have to be in the database before either
// branch. For the delete, number and version are captured by value and the maker's store ends with
// the preparation.
Prepare lossAction(StoreAction action)
{
    return [action](Db& db) -> Action {
        docs::addReferences(db);
        if (action == StoreAction::Register)
            return [&db](const common::Session& s) { return answerOf(materials::LossStore(db, s).save(docs::loss())); };
        const common::Session maker = everyRight();
        materials::LossStore store(db, maker);
        const QString number = savedOrFail(store.save(docs::loss()));
        const QString version = store.load(number)->version;
        return [&db, number, version](const common::Session& s) {
            return answerOf(materials::LossStore(db, s).remove(number, version));
        };
    };
}

// The save returns more than an outcome: the outcome itself and the lines as stored. The action
// under test looks at the outcome alone, while the preparation uses the lines as well.
Prepare transferAction(StoreAction action)
{
    return [action](Db& db) -> Action {
        docs::addReferences(db);
        if (action == StoreAction::Register)
            return [&db](const common::Session& s) {
                return answerOf(materials::TransferStore(db, s).save({docs::transfer()}, docs::allYes()).outcome);
            };
        const common::Session maker = everyRight();
        const materials::TransferSave saved = materials::TransferStore(db, maker).save({docs::transfer()}, docs::allYes());
        // Checked before the lines are touched. If the save had been refused there might be no
        // line at position 0, and the reason would be lost behind a failed access.
        savedOrFail(saved.outcome);
        // The delete goes by the number and version of the stored line, taken from the result of
        // the save, so nothing has to be loaded again.
        const materials::TransferLine stored = saved.lines.at(0);
        return [&db, stored](const common::Session& s) {
            return answerOf(materials::TransferStore(db, s).remove(stored.number, stored.version));
        };
    };
}

// The table drives a save only. The questions are answered yes beforehand, so a refusal in the
// first try is about the right and the second try does not stop at a question.
Prepare stocktakeSave()
{
    return [](Db& db) -> Action {
        docs::addReferences(db);
        return [&db](const common::Session& s) {
            return answerOf(masterdata::StocktakeStore(db, s).save(docs::stocktake(), docs::allYes()));
        };
    };
}

// A receipt of the store's kind: saved, deleted or passed at level 1.
template <class Store, class Receipt>
Prepare receiptAction(const QString& reviewKind, Receipt (*valid)(), StoreAction action)
{
    // Captured by value on purpose. The review kind arrives as a reference to a temporary, since
    // the table passes a literal, and would be gone when the preparation runs. The sample comes as
    // a plain function pointer and can be called as often as needed.
    return [=](Db& db) -> Action {
        docs::addReferences(db);
        if (action == StoreAction::Register)
            return [&db, valid](const common::Session& s) {
                return answerOf(Store(db, s).save(valid(), docs::allYes()));
            };
        // A single level, because these receipts are declared with one review in the table. The
        // decision is then a pass without a step number, and one pass is enough to finish it.
        if (action == StoreAction::Review1)
            setLevel(db, reviewKind, 1);
        const common::Session maker = everyRight();
        Store store(db, maker);
        const QString number = savedOrFail(store.save(valid(), docs::allYes()));
        if (action == StoreAction::Delete) {
            const QString version = store.load(number)->version;
            return [&db, number, version](const common::Session& s) { return answerOf(Store(db, s).remove(number, version)); };
        }
        // Reached for the review. Saves and deletes have returned above, so the receipt is still
        // there and waiting, and the pass is the first decision made on it.
        return [&db, number](const common::Session& s) { return answerOf(Store(db, s).pass(number, {})); };
    };
}

// Follows receiptAction, but as a function of its own, because this store takes a kind as a third
// argument. The kind supplies the sample document and the name under which the level is set, so
// bulk and sundry deliveries cannot get mixed up.
Prepare deliveryAction(const materials::DirectDeliveryKind& kind, StoreAction action)
{
    return [&kind, action](Db& db) -> Action {
        docs::addReferences(db);
        using Store = materials::DirectDeliveryStore;
        if (action == StoreAction::Register)
            return [&db, &kind](const common::Session& s) { return answerOf(Store(db, s, kind).save(docs::directDelivery(kind), docs::allYes())); };
        if (action == StoreAction::Review1)
            setLevel(db, kind.reviewKind, 1);
        const common::Session maker = everyRight();
        Store store(db, maker, kind);
        const QString number = savedOrFail(store.save(docs::directDelivery(kind), docs::allYes()));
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
    // Takes over once planAction or budgetAction has set two levels and saved the document. The
    // review store is told the step when it is built, not when it decides, so step 1 and step 2
    // need two different stores: the maker's for the first, the tested user's for the second.
    const common::Session reviewer = everyRight();
    if (step == 2 && !purchasing::PlanReviewStore(db, reviewer, document, 1).pass(number, {}).ok)
        qFatal("first level not passed");
    // The number is a reference parameter but is captured by value, as the caller's local string
    // ends before the action runs. The database stays a reference; the test keeps it alive for the
    // whole row.
    return [&db, document, number, step](const common::Session& s) {
        return answerOf(purchasing::PlanReviewStore(db, s, document, step).pass(number, {}));
    };
}

// The reviews leave through planReview before the version is read, because a decision goes by
// number alone. What remains after that point is the delete.
Prepare planAction(StoreAction action)
{
    return [action](Db& db) -> Action {
        docs::addReferences(db);
        using Store = purchasing::PurchasePlanStore;
        if (action == StoreAction::Register)
            return [&db](const common::Session& s) { return answerOf(Store(db, s).save(docs::purchasePlan())); };
        const int step = stepOf(action);
        if (step > 0)
            setLevel(db, QStringLiteral("采购计划"), 2);
        const common::Session maker = everyRight();
        Store store(db, maker);
        const QString number = savedOrFail(store.save(docs::purchasePlan()));
        if (step > 0)
            return planReview(db, purchasing::PlanReviewDocument::Plan, number, step);
        const QString version = store.load(number)->version;
        return [&db, number, version](const common::Session& s) { return answerOf(Store(db, s).remove(number, version)); };
    };
}

// The same course as for a plan, with the review kind and the document type of the budget. The
// loaded result wraps the budget, so the version sits one step deeper than in a plan.
Prepare budgetAction(StoreAction action)
{
    return [action](Db& db) -> Action {
        docs::addReferences(db);
        using Store = purchasing::BudgetStore;
        if (action == StoreAction::Register)
            return [&db](const common::Session& s) { return answerOf(Store(db, s).save(docs::budget())); };
        const int step = stepOf(action);
        if (step > 0)
            setLevel(db, QStringLiteral("材料预算"), 2);
        const common::Session maker = everyRight();
        Store store(db, maker);
        const QString number = savedOrFail(store.save(docs::budget()));
        if (step > 0)
            return planReview(db, purchasing::PlanReviewDocument::Budget, number, step);
        const QString version = store.load(number)->budget.version;
        return [&db, number, version](const common::Session& s) { return answerOf(Store(db, s).remove(number, version)); };
    };
}

// A purchase of five units (or a stay of two of them at the site).
Prepare assetAction(bool stay, StoreAction action)
{
    // Two declarations in one builder, because a stay cannot exist without the purchase it belongs
    // to. There are four outcomes: buy, delete the purchase, register a stay, delete the stay.
    // Each goes one step further in the preparation than the one before.
    return [stay, action](Db& db) -> Action {
        namespace ax = asset_fixtures;
        ax::addSitesAndSuppliers(db);
        using Store = assets::FixedAssetStore;
        const common::Session maker = everyRight();
        Store store(db, maker);
        if (!stay && action == StoreAction::Register)
            return [&db](const common::Session& s) { return answerOf(Store(db, s).savePurchase(ax::purchase())); };
        // From here on the purchase exists. For its own delete nothing more may be added, so that
        // case returns next; a stay built on it first would make it a different test.
        const QString asset = savedOrFail(store.savePurchase(ax::purchase()));
        if (!stay)
            return [&db, asset, version = ax::purchaseVersion(store, asset)](const common::Session& s) {
                return answerOf(Store(db, s).removePurchase(asset, version));
            };
        // Two units from 5 March 2024, out of the five bought, so the stay fits within the
        // purchase. It is built once and captured, and both tries register the same one.
        const assets::Stay newStay = ax::stay(asset, QStringLiteral("2"), QDate(2024, 3, 5));
        if (action == StoreAction::Register)
            return [&db, newStay](const common::Session& s) { return answerOf(Store(db, s).saveStay(newStay)); };
        const QString number = savedOrFail(store.saveStay(newStay));
        return [&db, stored = ax::storedStay(store, number)](const common::Session& s) {
            return answerOf(Store(db, s).removeStay(stored.number, stored.version));
        };
    };
}

// Two stores share the work: the contract store saves and deletes, the review store decides. The
// review kind's name is taken from the contract store itself, so the level set here and the one
// the store looks for cannot drift apart.
Prepare purchaseContractAction(StoreAction action)
{
    return [action](Db& db) -> Action {
        docs::addReferences(db);
        using Store = purchasing::PurchaseContractStore;
        if (action == StoreAction::Register)
            return [&db](const common::Session& s) { return answerOf(Store(db, s).save(docs::purchaseContract())); };
        const int step = stepOf(action);
        if (step > 0)
            setLevel(db, Store::kKindName, 2);
        const common::Session maker = everyRight();
        Store store(db, maker);
        const QString number = savedOrFail(store.save(docs::purchaseContract()));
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

// A payment of 100 to the goods supplier, who delivered 1000 at the site,
// on purchase contract GX01 (limit 80 %) or without one.
Prepare supplierPaymentAction(StoreAction action, suppliers::PaymentBook book = suppliers::PaymentBook::WithoutContract)
{
    // The book decides three things together: whether a contract is prepared, which store is
    // opened and which review kind gets its level. All of them have to match the declaration in
    // the row, or the refusal would name another function than the expected one.
    return [action, book](Db& db) -> Action {
        const bool onContract = book == suppliers::PaymentBook::OnContract;
        docs::addReferences(db);
        suppliers::SupplierPayment p = docs::supplierPayment();
        if (onContract) {
            // Put in directly, without the contract store, as this contract is only a condition
            // for the payment. The sample stays well inside the limit on either reading: 80 % of
            // the 1000 delivered is 800, and 80 % of the contract sum of 50000 is 40000, against a
            // payment of 100.
            db.exec(QStringLiteral("INSERT INTO 供销合同表(编号, 日期, 工地名称, 乙方, 付款限额, 合同金额, 结算标志, 状态, 级别) "
                                   "VALUES ('GX01', '2024-02-01', ?, ?, 80, 50000, 0, 1, 0)"),
                    {kSite, docs::kGoodsSupplier});
            // Ties the deliveries already in the database to the contract, so it has to come after
            // the references are added. It touches all receipts, which is fine in a database made
            // for this one row.
            db.exec(QStringLiteral("UPDATE 材料入库表 SET 合同编号 = 'GX01'"));
            p.contract = QStringLiteral("GX01");
        }
        // The store needs the book as a third argument, so a small function builds it for any
        // user. The actions below capture this function by value, and with it the book, instead of
        // repeating the choice.
        const auto Store = [book](Db& d, const common::Session& s) { return suppliers::SupplierPaymentStore(d, s, book); };
        if (action == StoreAction::Register)
            return [&db, p, Store](const common::Session& s) { return answerOf(Store(db, s).save(p)); };
        const int step = stepOf(action);
        // Payments with and without a contract are reviewed under different kinds. Setting the
        // level for the wrong one would leave the payment without the two steps.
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

// A settlement of March: the goods supplier's delivery of 1000 open at the site.
Prepare supplierSettlementAction(StoreAction action)
{
    // Deleting a settlement asks for an operation password as well as the right. The password is
    // set during the preparation for all four actions, so it is part of the snapshot and cannot
    // show up as a change.
    return [action](Db& db) -> Action {
        const QString password = QStringLiteral("8888");
        docs::addReferences(db);
        admin::setOperationPassword(db, admin::guarded::kDeleteSupplierSettlement, password);
        const suppliers::SupplierSettlement settlement = docs::supplierSettlement();
        using Store = suppliers::SupplierSettlementStore;
        if (action == StoreAction::Register)
            return [&db, settlement](const common::Session& s) { return answerOf(Store(db, s).settle(settlement)); };
        const int step = stepOf(action);
        if (step > 0)
            setLevel(db, QStringLiteral("供应商结算"), 2);
        const common::Session maker = everyRight();
        Store store(db, maker);
        const QString number = savedOrFail(store.settle(settlement));
        // The refused user sends the correct password too. If he is turned away, it is for the
        // missing right, and the expected text would not match a complaint about the password.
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
    // Both the references and a purchase contract must be there before a settlement can be drawn
    // up, in this order. The store of the maker is opened before the branches, because even the
    // plain save needs it to work out what is to be settled.
    return [action](Db& db) -> Action {
        docs::addReferences(db);
        docs::addPurchaseContract(db);
        using Store = purchasing::PurchaseContractSettlementStore;
        const auto shown = [](Store& store) { return docs::contractSettlement(store); };
        const common::Session maker = everyRight();
        Store store(db, maker);
        // The settlement is drawn up once by the maker and captured, so both tries submit the same
        // figures. Drawing it up inside the action would bring the tested user's reading rights
        // into a case about writing.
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
    // An adjustment has no number of its own: it is known by its contract and a serial within it,
    // and both go into the delete and the review. The table drives three kinds through here, all
    // with one review level.
    return [kind, action](Db& db) -> Action {
        namespace ax = adjustment_fixtures;
        ax::prepare(db);
        // The configuration is captured by reference in the actions and so has to outlive them.
        // The store takes this configuration, while the review store below takes the kind itself;
        // both come from the same argument.
        const contracts::AdjustmentConfig& config = contracts::adjustmentConfig(kind);
        using Store = contracts::AdjustmentStore;
        if (action == StoreAction::Register)
            return [&db, &config, kind](const common::Session& s) {
                return answerOf(Store(db, s, config).save(ax::sample(kind)));
            };
        if (action == StoreAction::Review1)
            ax::setAdjustmentLevel(db, kind, 1);
        const common::Session maker = everyRight();
        // This helper reports a serial and gives 0 when nothing was saved, so the usual
        // savedOrFail does not fit and the check follows by hand.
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
    // The parties to the contract come from the contract tests' own fixtures, and the level is set
    // by their helper too, not by the setLevel above. The inner namespace name keeps the two
    // apart.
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
    // Like the adjustments, a payment is known by its contract and a serial. The contract is
    // prepared first for all branches, since even the plain save needs an effective contract to
    // pay on.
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
        // A serial of 0 means the payment was refused. Stopping here keeps the delete and the
        // reviews from running against a payment that does not exist and being refused for that
        // instead.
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
    // The settlement is found by its contract throughout, so delete and review use the contract's
    // number and the number reported by the save is not needed. It also means there is one
    // settlement to a contract in this test.
    return [action](Db& db) -> Action {
        namespace wx = works_settlement_fixtures;
        contract_payment_fixtures::preparePaymentSites(db);
        wx::addSettlementContract(db);
        using Store = contracts::WorksSettlementStore;
        const common::Session maker = everyRight();
        // The panel is filled in by the maker before the snapshot and captured as a finished
        // value. The tested user then does nothing but save it, and both tries save the same
        // content.
        if (action == StoreAction::Register)
            return [&db, panel = wx::chosenPanel(db, maker)](const common::Session& s) {
                return answerOf(Store(db, s).save(panel));
            };
        const int step = stepOf(action);
        if (step > 0)
            wx::setSettlementLevel(db, 2);
        savedOrFail(Store(db, maker).save(wx::chosenPanel(db, maker)));
        // The version is read through the store by the contract's number after the settlement has
        // been saved, and travels with the action.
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

// Save or delete only. The questions are answered yes in the preparation as well as in the action,
// because the maker's save has to go through in one call too.
Prepare rentalNoteAction(StoreAction action)
{
    return [action](Db& db) -> Action {
        docs::addReferences(db);
        if (action == StoreAction::Register)
            return [&db](const common::Session& s) {
                return answerOf(rentals::RentalNoteStore(db, s).save(docs::rentalNote(), docs::allYes()));
            };
        const common::Session maker = everyRight();
        rentals::RentalNoteStore store(db, maker);
        const QString number = savedOrFail(store.save(docs::rentalNote(), docs::allYes()));
        const QString version = store.load(number)->version;
        return [&db, number, version](const common::Session& s) {
            return answerOf(rentals::RentalNoteStore(db, s).remove(number, version));
        };
    };
}

// ------------------------------------------------------------ registers

// A register's save or delete: what it needs prepared as a user holding
// every right, then driven as the user under test. For the contract
// registers, whose stores save a record and remove it by number and version.
template <typename Store, typename Record>
Prepare contractRegisterAction(Record (*valid)(), StoreAction action)
{
    // The caller names the store alone; the record type follows from the sample function passed
    // in. The sample must be complete in itself, since no references are added to the database
    // here.
    return [valid, action](Db& db) -> Action {
        if (action == StoreAction::Register)
            return [&db, valid](const common::Session& s) { return answerOf(Store(db, s).save(valid())); };
        const common::Session all = everyRight();
        const QString number = savedOrFail(Store(db, all).save(valid()));
        return [&db, number](const common::Session& s) {
            Store store(db, s);
            // The version is asked for by the user under test at the moment of the delete. Reading
            // it does not stand in the way of the refusal: what counts is the answer of remove().
            return answerOf(store.remove(number, store.versionOf(number)));
        };
    };
}

// The version is read straight from the table of employees by the record's key, not through the
// store. The condition uses a bound parameter, and the record has to exist already, so this
// follows the save.
Prepare employeeAction(StoreAction action)
{
    return [action](Db& db) -> Action {
        using Store = employees::EmployeeStore;
        docs::addReferences(db);
        if (action == StoreAction::Register)
            return [&db](const common::Session& s) { return answerOf(Store(db, s).save(docs::employee())); };
        const common::Session all = everyRight();
        const QString number = savedOrFail(Store(db, all).save(docs::employee()));
        const QString version = common::recordVersion(db, QStringLiteral("员工表"), QStringLiteral("编号 = ?"), {number});
        return [&db, number, version](const common::Session& s) { return answerOf(Store(db, s).remove(number, version)); };
    };
}

// The delete is the month's: every day of the site in March 2024.
Prepare attendanceAction(StoreAction action)
{
    return [action](Db& db) -> Action {
        using Store = employees::AttendanceStore;
        docs::addReferences(db);
        if (action == StoreAction::Register)
            return [&db](const common::Session& s) { return answerOf(Store(db, s).saveDay(docs::attendanceDay())); };
        const common::Session all = everyRight();
        savedOrFail(Store(db, all).saveDay(docs::attendanceDay()));
        return [&db](const common::Session& s) {
            // The filter is filled inside the action with site, year and month, and no version
            // goes with it, because the delete is about a whole month and not one record. The
            // sample day has to lie in March 2024, or the granted delete would have nothing to do.
            employees::AttendanceFilter march;
            march.site = kSite;
            march.year = 2024;
            march.month = 3;
            return answerOf(Store(db, s).deleteMonth(march));
        };
    };
}

// `change`: a listed record's re-save, the register's second way in.
Prepare teamAttendanceAction(StoreAction action, bool change = false)
{
    return [action, change](Db& db) -> Action {
        using Store = employees::TeamAttendanceStore;
        docs::addReferences(db);
        // Returns early only for a new record. A change also counts as registering, so without the
        // second condition it would be tested as a plain save and saveListed would go unchecked.
        if (action == StoreAction::Register && !change)
            return [&db](const common::Session& s) { return answerOf(Store(db, s).saveNew({docs::teamAttendance()})); };
        const common::Session all = everyRight();
        savedOrFail(Store(db, all).saveNew({docs::teamAttendance()}));
        // Read back from the list, because both a change and a delete need the number and version
        // the database gave the record. The filters are left empty, and the one record just saved
        // is taken from the front.
        const employees::TeamAttendanceRecord listed = Store(db, all).records({}, {}).at(0);
        if (change)
            return [&db, listed](const common::Session& s) {
                // Starts from the listed record and alters one field, so the number and version
                // still match. A record left as it was might be treated as nothing to save, and
                // the granted try would prove little.
                employees::TeamAttendanceRecord changed = listed;
                changed.skilled = QStringLiteral("4");
                return answerOf(Store(db, s).saveListed({changed}));
            };
        return [&db, listed](const common::Session& s) {
            return answerOf(Store(db, s).remove(listed.number, listed.version));
        };
    };
}

// The bank and cash registers each add, change and delete by a call of its own.
enum class Write { Add, Change, Remove };

// Adding and changing are separate calls but the same right, so the table runs both as Register; a
// check missing from one of them would not be hidden by the other. Write tells the builder which
// call to make, since the action alone cannot.
Prepare bankAccountAction(Write write)
{
    return [write](Db& db) -> Action {
        using Store = finance::BankStore;
        if (write == Write::Add)
            return [&db](const common::Session& s) { return answerOf(Store(db, s).addAccount(docs::bankAccount())); };
        const common::Session all = everyRight();
        finance::BankAccount stored = docs::bankAccount();
        // The number given by the store is written into the captured record. Changing and deleting
        // find the account by it; the sample as entered does not have it yet.
        stored.number = savedOrFail(Store(db, all).addAccount(stored));
        if (write == Write::Change)
            return [&db, stored](const common::Session& s) {
                finance::BankAccount changed = stored;
                changed.bank = QStringLiteral("建设银行");
                return answerOf(Store(db, s).changeAccount(changed));
            };
        return [&db, stored](const common::Session& s) { return answerOf(Store(db, s).removeAccount(stored.number)); };
    };
}

// A movement needs an account to go to, so the maker adds one first in all three cases, before the
// branch for adding.
Prepare bankMovementAction(Write write)
{
    return [write](Db& db) -> Action {
        using Store = finance::BankStore;
        docs::addReferences(db);
        const common::Session all = everyRight();
        savedOrFail(Store(db, all).addAccount(docs::bankAccount()));
        if (write == Write::Add)
            return [&db](const common::Session& s) { return answerOf(Store(db, s).addMovement(docs::bankMovement())); };
        finance::BankMovement stored = docs::bankMovement();
        stored.number = savedOrFail(Store(db, all).addMovement(stored));
        if (write == Write::Change)
            return [&db, stored](const common::Session& s) {
                finance::BankMovement changed = stored;
                changed.amount = QStringLiteral("600");
                // The store gets the movement as it was and as it should be. Handing over the
                // stored record lets it see what is being replaced; the two differ in the amount
                // alone, which becomes 600.
                return answerOf(Store(db, s).changeMovement(stored, changed));
            };
        return [&db, stored](const common::Session& s) { return answerOf(Store(db, s).removeMovement(stored.number)); };
    };
}

// An opening balance is known by its site, so no number is kept from the save. The balance of 500
// is entered first for a change or delete; for adding, the site must still be without one.
Prepare openingBalanceAction(Write write)
{
    return [write](Db& db) -> Action {
        using Store = finance::OpeningBalanceStore;
        docs::addReferences(db);
        if (write == Write::Add)
            return [&db](const common::Session& s) { return answerOf(Store(db, s).add(kSite, QStringLiteral("500"))); };
        const common::Session all = everyRight();
        savedOrFail(Store(db, all).add(kSite, QStringLiteral("500")));
        if (write == Write::Change)
            return [&db](const common::Session& s) { return answerOf(Store(db, s).change(kSite, QStringLiteral("600"))); };
        // Needed for the delete only, and set before the snapshot. Both tries give the right
        // password, so a refusal in the first one comes from the right.
        admin::setOperationPassword(db, admin::guarded::kDeleteCashOpening, QStringLiteral("口令"));
        return [&db](const common::Session& s) { return answerOf(Store(db, s).remove(kSite, QStringLiteral("口令"))); };
    };
}

// ------------------------------------------------------------ site records

Prepare siteLogAction(StoreAction action)
{
    // The log is made with the maker's store before the branches, so that saving and deleting
    // begin from the same content. Some work text is added to the sample, since a log is meant to
    // say something about the day.
    return [action](Db& db) -> Action {
        docs::addReferences(db);
        const common::Session maker = everyRight();
        siterecords::SiteLogStore store(db, maker);
        // The sample comes as a variant and is expected to hold a log. If it held its other
        // alternative, std::get would throw and the row would fail at this point rather than with
        // a misleading refusal.
        siterecords::SiteLog log = std::get<siterecords::SiteLog>(docs::siteLog(store));
        log.production = QStringLiteral("浇筑");
        if (action == StoreAction::Register)
            return [&db, log](const common::Session& s) { return answerOf(siterecords::SiteLogStore(db, s).save(log)); };
        savedOrFail(store.save(log));
        // The log is found by its site and day. The first day listed is the one just saved, and
        // the loaded record is then handed over whole to remove(), which takes no separate number
        // or version.
        const siterecords::SiteLog stored = *store.load(kSite, store.days(kSite).at(0));
        return [&db, stored](const common::Session& s) {
            return answerOf(siterecords::SiteLogStore(db, s).remove(stored));
        };
    };
}

// A site record's save and delete; its review 1 is the archiving, or with
// `undo` the undoing of it.
Prepare siteRecordAction(const siterecords::RecordProfile& profile, siterecords::SiteRecord (*valid)(),
                         StoreAction action, bool undo = false)
{
    // One builder for three kinds of record, told apart by the profile. It is held by reference
    // and must stay alive for the run. Archiving and undoing it share one right in the table, so
    // both are run as review 1 and undo says which is meant.
    return [&profile, valid, action, undo](Db& db) -> Action {
        using Store = siterecords::SiteRecordStore;
        docs::addReferences(db);
        if (action == StoreAction::Register)
            return [&db, &profile, valid](const common::Session& s) { return answerOf(Store(db, s, profile).save(valid())); };
        const common::Session all = everyRight();
        Store store(db, all, profile);
        const QString number = savedOrFail(store.save(valid()));
        // Undoing needs an archived record to start from, so the maker archives it first. Without
        // that the granted try would be refused for the state of the record.
        if (undo && !store.archive(*store.load(number)).ok)
            qFatal("record not archived");
        // Loaded after the archiving and not before, so that the captured record and its version
        // describe the state the action will meet.
        const siterecords::SiteRecord stored = *store.load(number);
        if (action == StoreAction::Delete)
            return [&db, &profile, stored](const common::Session& s) {
                return answerOf(Store(db, s, profile).remove(stored.number, stored.version));
            };
        if (undo)
            return [&db, &profile, stored](const common::Session& s) {
                return answerOf(Store(db, s, profile).undoArchive(stored.number, stored.version));
            };
        // Left for the plain archiving. It takes the whole record as loaded, where the undo above
        // is content with number and version.
        return [&db, &profile, stored](const common::Session& s) { return answerOf(Store(db, s, profile).archive(stored)); };
    };
}

// ------------------------------------------------------------ administration and settings

Prepare noticeAction(StoreAction action)
{
    return [action](Db& db) -> Action {
        using Store = admin::NoticeStore;
        if (action == StoreAction::Register)
            return [&db](const common::Session& s) { return answerOf(Store(db, s).save(docs::notice(), true)); };
        // A temporary session is enough here, as the store is used within this one statement. The
        // number is kept for the delete, which asks for no version.
        const QString number = savedOrFail(Store(db, everyRight()).save(docs::notice(), true));
        return [&db, number](const common::Session& s) { return answerOf(Store(db, s).remove(number)); };
    };
}

// The entry is known by the name of the action it protects, so this same name serves for saving
// and deleting. For the delete the entry must exist first; for the save it is left to the action
// to create it.
Prepare operationPasswordAction(StoreAction action)
{
    return [action](Db& db) -> Action {
        using Store = admin::OperationPasswordSettingsStore;
        const QString guarded = admin::guarded::kClearStore;
        if (action == StoreAction::Register)
            return [&db, guarded](const common::Session& s) {
                return answerOf(Store(db, s).save(guarded, QStringLiteral("8888"), true));
            };
        savedOrFail(Store(db, everyRight()).save(guarded, QStringLiteral("8888"), true));
        return [&db, guarded](const common::Session& s) { return answerOf(Store(db, s).remove(guarded)); };
    };
}

// The delete goes by the trade's number alone. It is written out in both places and has to stay
// the same, or the delete would look for an entry that was not saved.
Prepare staffTradeAction(StoreAction action)
{
    return [action](Db& db) -> Action {
        using Store = admin::StaffTradesStore;
        if (action == StoreAction::Register)
            return [&db](const common::Session& s) {
                return answerOf(Store(db, s).save(QStringLiteral("12"), QStringLiteral("钢筋工"), true));
            };
        savedOrFail(Store(db, everyRight()).save(QStringLiteral("12"), QStringLiteral("钢筋工"), true));
        return [&db](const common::Session& s) { return answerOf(Store(db, s).remove(QStringLiteral("12"))); };
    };
}

// Saving gives back the number of the new department, and the delete wants that number and the
// name. The name is therefore kept in one variable used by both, so that the pair always fits.
Prepare departmentAction(StoreAction action)
{
    return [action](Db& db) -> Action {
        using Store = admin::UserManagementStore;
        const QString name = QStringLiteral("材料科");
        if (action == StoreAction::Register)
            return [&db, name](const common::Session& s) { return answerOf(Store(db, s).saveDepartment({}, name, true)); };
        const QString group = savedOrFail(Store(db, everyRight()).saveDepartment({}, name, true));
        return [&db, group, name](const common::Session& s) {
            return answerOf(Store(db, s).deleteDepartment(group, name));
        };
    };
}

// Writes the account directly, because creating users is not what these cases test. The password
// is stored hashed: the password change checks the old password against the stored value, and
// plain text would not match it.
void addAccount(Db& db, const QString& personId, const QString& password)
{
    db.exec(QStringLiteral("INSERT INTO 用户表(PersonID, PersonName, PersonPassword, GroupID) VALUES (?, ?, ?, '01')"),
            {personId, kUser, platform::hashPassword(password)});
}

// Created while a user exists, refused; created once he is gone.
Prepare firstSuperuserSave()
{
    // The one case in which the session has no say; the action ignores it. What refuses the first
    // try is the account added here, and what allows the second is the grantInDatabase step of its
    // row, which empties the user table in between.
    return [](Db& db) -> Action {
        addAccount(db, QStringLiteral("010001"), QStringLiteral("旧密码"));
        return [&db](const common::Session&) { return answerOf(admin::createFirstSuperuser(db, QStringLiteral("新密码"))); };
    };
}

// Nothing is prepared: the settings are made up inside the action and saved in one call. The
// refused try must leave no trace of them, which the snapshot covers like any other table.
Prepare ftpSettingsSave()
{
    return [](Db& db) -> Action {
        return [&db](const common::Session& s) {
            const common::FtpSettings entered{QStringLiteral("ftp.example.com"), {}, QStringLiteral("合同"),
                                              QStringLiteral("口令"), QStringLiteral("21")};
            return answerOf(app::FtpSettingsStore(db, s).save(entered));
        };
    };
}

// Account 7 (the user of everyRight) changes his password; logged in as
// another user, the same request is refused.
Prepare passwordChangeSave()
{
    return [](Db& db) -> Action {
        addAccount(db, QStringLiteral("7"), QStringLiteral("旧密码"));
        return [&db](const common::Session& s) {
            // The request names account 7 itself, whoever is logged in. The granted user is person
            // 7 and the refused one person 8, with the same correct old password, so the refusal
            // rests on whose account it is. The new password is given twice, as entry and
            // confirmation.
            const app::PasswordChangeRequest request{QStringLiteral("7"), {}, QStringLiteral("旧密码"), QStringLiteral("新密码"),
                                                     QStringLiteral("新密码")};
            return answerOf(app::PasswordChangeStore(db, s).change(request));
        };
    };
}

// ------------------------------------------------------------ registers

Prepare catalogueNameAction(StoreAction action)
{
    // The same little function adds the name for the maker and for the tested user. It returns the
    // store's outcome and not an Answer, so the preparation can pass it to savedOrFail and the
    // action to answerOf.
    return [action](Db& db) -> Action {
        using Store = masterdata::CatalogueStore;
        const auto add = [&db](const common::Session& s) {
            // The store is given a copy of the session. The one passed in is read-only, and
            // whatever happens to the copy cannot reach the next try.
            common::Session session = s;
            return Store(db, session).saveName(docs::catalogueName(), masterdata::CatalogueEditMode::Add);
        };
        if (action == StoreAction::Register)
            return [add](const common::Session& s) { return answerOf(add(s)); };
        savedOrFail(add(everyRight()));
        return [&db](const common::Session& s) {
            common::Session session = s;
            return answerOf(Store(db, session).deleteName(docs::catalogueName().number));
        };
    };
}

// The first store's lines copied into the second, or the second cleared.
Prepare storeCopyAction(StoreAction action)
{
    // Two different operations under one declaration: copying counts as registering and clearing
    // as deleting. Only the clearing asks for an operation password, so only that branch sets one.
    return [action](Db& db) -> Action {
        docs::addReferences(db);
        using Store = masterdata::StoreCopyStore;
        // The copy reports more than whether it wrote; written is the part that carries the
        // refusal, so that is what is passed on.
        if (action == StoreAction::Register)
            return [&db](const common::Session& s) { return answerOf(Store(db, s).copy(docs::kStore, docs::kOtherStore).written); };
        admin::setOperationPassword(db, admin::guarded::kClearStore, QStringLiteral("8888"));
        return [&db](const common::Session& s) {
            return answerOf(Store(db, s).clear(docs::kOtherStore, QStringLiteral("8888")));
        };
    };
}

// A site deletion carries its refusal as ready text, not as an object with a message in it, hence
// an overload of its own. It has to stand before siteAction, which is the first to use it.
Answer answerOf(const admin::SiteDeletion& d) { return {d.deleted, d.refusal}; }

// A new site of project XM01: saved, or deleted with the project or alone.
Prepare siteAction(const StoreRights& rights, StoreAction action)
{
    // Serves two declarations, told apart further down by address: the sites, whose delete takes
    // the whole project, and the deletion of a single site. The declaration passed here must be
    // the same object as in the row.
    return [&rights, action](Db& db) -> Action {
        docs::addReferences(db);
        // The form is filled with the help of the database, so it follows the references. It is
        // captured by value, so both tries save the same new site.
        const masterdata::SiteForm form = docs::site(db);
        using Store = masterdata::SitesStore;
        if (action == StoreAction::Register)
            return [&db, form](const common::Session& s) {
                common::Session session = s;
                return answerOf(Store(db, session).saveSite(masterdata::EditMode::New, form));
            };
        common::Session maker = everyRight();
        savedOrFail(Store(db, maker).saveSite(masterdata::EditMode::New, form));
        // The two deletions are protected by different operation passwords. Both are set whichever
        // delete follows, which keeps the preparation the same for the two and makes sure that a
        // refusal is not about a password.
        admin::setOperationPassword(db, admin::guarded::kDeleteSite, QStringLiteral("8888"));
        admin::setOperationPassword(db, admin::guarded::kDeleteProject, QStringLiteral("8888"));
        // The number of the site is written out as 2 in this branch and not taken from the save
        // above. It has to be the number the new site gets, so it depends on how many sites the
        // references bring along.
        if (&rights == &R::kSiteDeletion)
            return [&db](const common::Session& s) {
                common::Session session = s;
                return answerOf(*Store(db, session).deleteSite(2, QStringLiteral("8888")));
            };
        return [&db](const common::Session& s) {
            common::Session session = s;
            const masterdata::ProjectDeletion d =
                *Store(db, session).deleteProject(QStringLiteral("XM01"), QStringLiteral("8888"));
            // A project is deleted site by site, and a refusal is reported with the site, not with
            // the project. The first site's text stands for the whole; with no sites in the result
            // the message stays empty and only projectDeleted counts.
            return Answer{d.projectDeleted, d.sites.empty() ? QString() : d.sites.front().refusal};
        };
    };
}

// A unit belongs to a site, here number 1, and both saving and deleting name it. The save reports
// the new unit's number as text, which is turned into the number that deleteUnit expects.
Prepare siteUnitAction(StoreAction action)
{
    return [action](Db& db) -> Action {
        docs::addReferences(db);
        using Store = masterdata::SiteUnitsStore;
        if (action == StoreAction::Register)
            return [&db](const common::Session& s) {
                return answerOf(Store(db, s).saveUnit(masterdata::EditMode::New, 1, 0, QStringLiteral("木工班")));
            };
        const int unit = savedOrFail(Store(db, everyRight()).saveUnit(masterdata::EditMode::New, 1, 0, QStringLiteral("木工班")))
                             .toInt();
        return [&db, unit](const common::Session& s) { return answerOf(Store(db, s).deleteUnit(1, unit)); };
    };
}

// Saves the completion state for the one test site. The site has to be there already, so the
// references come first even though the action is a single call.
Prepare siteCompletionSave()
{
    return [](Db& db) -> Action {
        docs::addReferences(db);
        return [&db](const common::Session& s) {
            return answerOf(masterdata::SiteCompletionStore(db, s).save({{kSite, false}}, {}));
        };
    };
}

// Needs an operation password besides the right, so it is set beforehand and given correctly in
// both tries.
Prepare reviewLevelsSave()
{
    return [](Db& db) -> Action {
        docs::addReferences(db);
        admin::setOperationPassword(db, admin::guarded::kSetReviewLevels, QStringLiteral("8888"));
        return [&db](const common::Session& s) {
            // One level 1 for each review kind the program knows: with three kinds the list would
            // be 1, 1, 1. The length is taken from reviewKinds(), so a new kind needs no change
            // here.
            return answerOf(review::ReviewLevelsStore(db, s).save(kSite, QList<int>(int(review::reviewKinds().size()), 1),
                                                                   QStringLiteral("8888")));
        };
    };
}

// A supplier, a tool of the lessor or a price of the goods supplier: added,
// or removed as shown.
Prepare supplierRecordAction(const StoreRights& rights, StoreAction action)
{
    // Three declarations share this builder and are told apart by address. Suppliers have a number
    // and a version; tools and prices have a key of two numbers. The supplier's case is finished
    // first, and the rest handles the other two side by side.
    return [&rights, action](Db& db) -> Action {
        docs::addReferences(db);
        using namespace suppliers;
        const common::Session maker = everyRight();
        if (&rights == &R::kSuppliers) {
            if (action == StoreAction::Register)
                return [&db](const common::Session& s) { return answerOf(SupplierStore(db, s).add(docs::supplier())); };
            savedOrFail(SupplierStore(db, maker).add(docs::supplier()));
            // The save's own result is not used for the number; it is looked up by the name that
            // was added. The store is opened without a user here, which is enough for reading.
            const int number = *SupplierStore(db).numberOf(docs::supplier().name);
            return [&db, number, version = SupplierStore(db).version(number)](const common::Session& s) {
                return answerOf(SupplierStore(db, s).remove(number, version));
            };
        }
        const bool tool = &rights == &R::kSupplierTools;
        // Both ways must give the same type for this choice to compile. The price's add can ask
        // questions, so it gets its answers in advance; the tool's add takes none.
        const auto add = [&db, tool](const common::Session& s) {
            return tool ? ToolStore(db, s).add(docs::tool()) : PriceStore(db, s).add(docs::price(), docs::allYes());
        };
        if (action == StoreAction::Register)
            return [add](const common::Session& s) { return answerOf(add(s)); };
        savedOrFail(add(maker));
        const QString table = tool ? QStringLiteral("运输工具表") : QStringLiteral("材料价格表");
        // The table name comes from the two literals above, so it can be joined into the
        // statement. The row with the lowest number is used, and its two columns, the row's number
        // and the supplier's, make up the key in that order.
        const platform::Rows rows = db.query(QStringLiteral("SELECT 编号, 供应商编号 FROM ") + table + QStringLiteral(" ORDER BY 编号"));
        RowKey key{rows.at(0, 0).toInt(), rows.at(0, 1).toInt()};
        // Filled in last, because the version is looked up by the other two parts of the key. The
        // complete key is captured by value and names the row in both tries.
        key.version = tool ? ToolStore(db).version(key) : PriceStore(db).version(key);
        return [&db, tool, key](const common::Session& s) {
            return answerOf(tool ? ToolStore(db, s).remove(key) : PriceStore(db, s).remove(key));
        };
    };
}

// ------------------------------------------------------------ the table

std::vector<RightsCase> rightsCases()
{
    using A = StoreAction;
    // The four kinds are bound by reference and passed on by reference into the builders, whose
    // functions outlive this one. This works as long as finance hands out lasting objects and not
    // values made for the call.
    const auto& expense = finance::otherExpenseKind();
    const auto& receipt = finance::receiptKind();
    const auto& loan = finance::loanKind();
    const auto& repayment = finance::repaymentKind();
    // Building the list touches no database; the work waits inside prepare. The order is the same
    // in each call, which the test relies on when it finds a case by its index. A row that gives
    // the action to its builder names it twice, once for the right and once for the preparation,
    // and the two must match. Changes count as Register, archiving and its undo as Review1.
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
         receiptAction<materials::BulkReceiptStore, materials::BulkReceipt>("大材入库", &docs::bulkReceipt, A::Register)},
        {"大材入库 delete", &R::kBulkReceipt, A::Delete,
         receiptAction<materials::BulkReceiptStore, materials::BulkReceipt>("大材入库", &docs::bulkReceipt, A::Delete)},
        {"大材入库 review 1", &R::kBulkReceipt, A::Review1,
         receiptAction<materials::BulkReceiptStore, materials::BulkReceipt>("大材入库", &docs::bulkReceipt, A::Review1)},
        {"零星入库 save", &R::kSundryReceipt, A::Register,
         receiptAction<materials::SundryReceiptStore, materials::SundryReceipt>("零星材料入库", &docs::sundryReceipt, A::Register)},
        {"零星入库 delete", &R::kSundryReceipt, A::Delete,
         receiptAction<materials::SundryReceiptStore, materials::SundryReceipt>("零星材料入库", &docs::sundryReceipt, A::Delete)},
        {"零星入库 review 1", &R::kSundryReceipt, A::Review1,
         receiptAction<materials::SundryReceiptStore, materials::SundryReceipt>("零星材料入库", &docs::sundryReceipt, A::Review1)},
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
        {"索赔项目 save", &R::kClaimItem, A::Register, contractRegisterAction<contracts::ClaimItemStore>(docs::claimItem, A::Register)},
        {"索赔项目 delete", &R::kClaimItem, A::Delete, contractRegisterAction<contracts::ClaimItemStore>(docs::claimItem, A::Delete)},
        {"合同主体 save", &R::kContractParty, A::Register, contractRegisterAction<contracts::PartyStore>(docs::party, A::Register)},
        {"合同主体 delete", &R::kContractParty, A::Delete, contractRegisterAction<contracts::PartyStore>(docs::party, A::Delete)},
        {"员工 save", &R::kEmployee, A::Register, employeeAction(A::Register)},
        {"员工 delete", &R::kEmployee, A::Delete, employeeAction(A::Delete)},
        {"员工考勤 save", &R::kAttendance, A::Register, attendanceAction(A::Register)},
        {"员工考勤 delete", &R::kAttendance, A::Delete, attendanceAction(A::Delete)},
        {"班组考核 save", &R::kTeamAttendance, A::Register, teamAttendanceAction(A::Register)},
        {"班组考核 change", &R::kTeamAttendance, A::Register, teamAttendanceAction(A::Register, true)},
        {"班组考核 delete", &R::kTeamAttendance, A::Delete, teamAttendanceAction(A::Delete)},
        {"银行帐户 add", &R::kBankAccount, A::Register, bankAccountAction(Write::Add)},
        {"银行帐户 change", &R::kBankAccount, A::Register, bankAccountAction(Write::Change)},
        {"银行帐户 delete", &R::kBankAccount, A::Delete, bankAccountAction(Write::Remove)},
        {"银行存取款 add", &R::kBankMovement, A::Register, bankMovementAction(Write::Add)},
        {"银行存取款 change", &R::kBankMovement, A::Register, bankMovementAction(Write::Change)},
        {"银行存取款 delete", &R::kBankMovement, A::Delete, bankMovementAction(Write::Remove)},
        {"期初现金 add", &R::kOpeningBalance, A::Register, openingBalanceAction(Write::Add)},
        {"期初现金 change", &R::kOpeningBalance, A::Register, openingBalanceAction(Write::Change)},
        {"期初现金 delete", &R::kOpeningBalance, A::Delete, openingBalanceAction(Write::Remove)},
        {"安全检查 save", &R::kSafetyInspection, A::Register,
         siteRecordAction(siterecords::safetyInspections(), docs::inspection, A::Register)},
        {"安全检查 delete", &R::kSafetyInspection, A::Delete,
         siteRecordAction(siterecords::safetyInspections(), docs::inspection, A::Delete)},
        {"安全检查 archive", &R::kSafetyInspection, A::Review1,
         siteRecordAction(siterecords::safetyInspections(), docs::inspection, A::Review1)},
        {"安全检查 undo archive", &R::kSafetyInspection, A::Review1,
         siteRecordAction(siterecords::safetyInspections(), docs::inspection, A::Review1, true)},
        {"质量检查 save", &R::kQualityInspection, A::Register,
         siteRecordAction(siterecords::qualityInspections(), docs::inspection, A::Register)},
        {"质量检查 delete", &R::kQualityInspection, A::Delete,
         siteRecordAction(siterecords::qualityInspections(), docs::inspection, A::Delete)},
        {"质量检查 archive", &R::kQualityInspection, A::Review1,
         siteRecordAction(siterecords::qualityInspections(), docs::inspection, A::Review1)},
        {"质量检查 undo archive", &R::kQualityInspection, A::Review1,
         siteRecordAction(siterecords::qualityInspections(), docs::inspection, A::Review1, true)},
        {"会议纪要 save", &R::kMeetingMinutes, A::Register,
         siteRecordAction(siterecords::meetingMinutes(), docs::meetingMinutes, A::Register)},
        {"会议纪要 delete", &R::kMeetingMinutes, A::Delete,
         siteRecordAction(siterecords::meetingMinutes(), docs::meetingMinutes, A::Delete)},
        {"会议纪要 archive", &R::kMeetingMinutes, A::Review1,
         siteRecordAction(siterecords::meetingMinutes(), docs::meetingMinutes, A::Review1)},
        {"会议纪要 undo archive", &R::kMeetingMinutes, A::Review1,
         siteRecordAction(siterecords::meetingMinutes(), docs::meetingMinutes, A::Review1, true)},
        {"信息发布 save", &R::kNotices, A::Register, noticeAction(A::Register)},
        {"信息发布 delete", &R::kNotices, A::Delete, noticeAction(A::Delete)},
        {"操作密码 save", &R::kOperationPasswords, A::Register, operationPasswordAction(A::Register)},
        {"操作密码 delete", &R::kOperationPasswords, A::Delete, operationPasswordAction(A::Delete)},
        {"职务 save", &R::kStaffTrades, A::Register, staffTradeAction(A::Register)},
        {"职务 delete", &R::kStaffTrades, A::Delete, staffTradeAction(A::Delete)},
        {"部门 save", &R::kUserManagement, A::Register, departmentAction(A::Register)},
        {"部门 delete", &R::kUserManagement, A::Delete, departmentAction(A::Delete)},
        {"首个管理员 save", &R::kFirstSuperuser, A::Register, firstSuperuserSave(), {},
         [](Db& db) { db.exec(QStringLiteral("DELETE FROM 用户表")); }},
        {"FTP主机参数 save", &R::kFtpSettings, A::Register, ftpSettingsSave()},
        {"密码修改 own account", &R::kPasswordChange, A::Register, passwordChangeSave()},
        {"材料品名 save", &R::kCatalogue, A::Register, catalogueNameAction(A::Register)},
        {"材料品名 delete", &R::kCatalogue, A::Delete, catalogueNameAction(A::Delete)},
        {"库房物资复制 copy", &R::kStoreCopy, A::Register, storeCopyAction(A::Register)},
        {"库房物资 clear", &R::kStoreCopy, A::Delete, storeCopyAction(A::Delete)},
        {"工地 save", &R::kSites, A::Register, siteAction(R::kSites, A::Register)},
        {"项目 delete", &R::kSites, A::Delete, siteAction(R::kSites, A::Delete)},
        {"工地 delete", &R::kSiteDeletion, A::Delete, siteAction(R::kSiteDeletion, A::Delete)},
        {"领料单位 save", &R::kSiteUnits, A::Register, siteUnitAction(A::Register)},
        {"领料单位 delete", &R::kSiteUnits, A::Delete, siteUnitAction(A::Delete)},
        {"工地完结 save", &R::kSiteCompletion, A::Register, siteCompletionSave()},
        {"审核级别 save", &R::kReviewLevels, A::Register, reviewLevelsSave()},
        {"供应商 save", &R::kSuppliers, A::Register, supplierRecordAction(R::kSuppliers, A::Register)},
        {"供应商 delete", &R::kSuppliers, A::Delete, supplierRecordAction(R::kSuppliers, A::Delete)},
        {"运输工具 save", &R::kSupplierTools, A::Register, supplierRecordAction(R::kSupplierTools, A::Register)},
        {"运输工具 delete", &R::kSupplierTools, A::Delete, supplierRecordAction(R::kSupplierTools, A::Delete)},
        {"原材料价格 save", &R::kSupplierPrices, A::Register, supplierRecordAction(R::kSupplierPrices, A::Register)},
        {"原材料价格 delete", &R::kSupplierPrices, A::Delete, supplierRecordAction(R::kSupplierPrices, A::Delete)},
    };
}



} // namespace store_rights_helpers

using namespace store_rights_helpers;

// Qt Test runs the private slots as tests. The slot ending in _data supplies the rows for the one
// with the same name. The first test drives the stores; the other two look after completeness,
// from the catalogue to the table and from the sources to the catalogue, so a new store cannot
// slip past unnoticed.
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
    // Only the position in the table travels through Qt Test's data rows. A RightsCase holds
    // functions and is no type Qt can carry in a column, so the test fetches the index and takes
    // the case from the table again.
    QTest::addColumn<int>("index");
    const std::vector<RightsCase> cases = rightsCases();
    for (size_t i = 0; i < cases.size(); ++i)
        QTest::newRow(cases[i].name) << int(i);
}

void StoreRightsTest::eachStoreChecksItsRights()
{
    QFETCH(int, index);
    // A copy, not a reference: the list is a temporary and gone at the end of this line. The
    // pointer to the rights stays good, as it points to the declaration and not into the list.
    const RightsCase c = rightsCases().at(size_t(index));
    // A database of its own for each row, so no case sees what another has written and the rows
    // can run alone or in any order.
    TestDb t(TestDb::Content::Seeded);
    // The order of these steps carries the test: prepare first, then take the snapshot, then act.
    // A snapshot taken earlier would report the prepared documents as changes made by the refused
    // action.
    const Action act = c.prepare(t.db());
    const std::map<QString, QStringList> before = snapshot(t.db());

    // The refused try comes first. It must leave the database as prepared, so the granted try can
    // then run the same action on the same state; the other way round the document would already
    // be saved, deleted or decided.
    const Answer refused = act(without(*c.rights, c.action));
    QVERIFY(!refused.done);
    // The full text is compared, so a refusal for another reason, such as a stale version or a
    // wrong password, fails here even though nothing was done. A store that refuses in its own
    // words is measured by those.
    QCOMPARE(refused.message, c.ownRefusal.isEmpty() ? refusalOf(t.db(), *c.rights, c.action) : c.ownRefusal);
    const std::map<QString, QStringList> after = snapshot(t.db());
    // Table by table, so that a failure names the one that changed. The rows were sorted when
    // read, so a plain comparison is enough. Were a table to disappear, at() would throw and the
    // row would fail too.
    for (const auto& [table, rows] : before)
        QVERIFY2(after.at(table) == rows, qPrintable(table + QStringLiteral(" changed")));

    // Runs after the comparison, since it changes the database itself. Used by the first
    // superuser's case, where emptying the user table is what gives the right.
    if (c.grantInDatabase)
        c.grantInDatabase(t.db());
    // The very action that was refused, with the right restored. If it failed here, the earlier
    // refusal would prove little, because the action might not have been possible for anybody.
    const Answer granted = act(with(*c.rights, c.action));
    QVERIFY2(granted.done, qPrintable(granted.message));
}

// A declaration with an action nobody drives here is a store whose rights
// no test holds.
void StoreRightsTest::everyStoreIsInTheTable()
{
    // Two collections, because they answer different questions: whether a declaration appears in
    // the table at all, and whether each of its declared actions does. Both go by the address of
    // the declaration.
    std::set<std::pair<const StoreRights*, StoreAction>> driven;
    std::set<const StoreRights*> listed;
    for (const RightsCase& c : rightsCases()) {
        driven.insert({c.rights, c.action});
        listed.insert(c.rights);
    }
    // Runs from the catalogue to the table. A declaration granted without function numbers or a
    // page, such as one for the superuser alone, has no action to demand below, so for it the
    // first check is what counts.
    for (const StoreRights* rights : common::storeRightsCatalogue()) {
        const QString store = QString::fromUtf8(rights->store);
        QVERIFY2(listed.count(rights), qPrintable(store + QStringLiteral(" is not in the table")));
        for (const StoreAction action : {StoreAction::Register, StoreAction::Delete, StoreAction::Review1, StoreAction::Review2}) {
            // An action is expected in the table when the declaration gives it a function number,
            // and saving also when it is granted by a page. For example, a store with a save and a
            // first review but 0 for the second needs no row for review 2.
            const bool declared = action == StoreAction::Register ? rights->registerFunction > 0 || rights->grantedPage > 0
                                : action == StoreAction::Delete   ? rights->deleteFunction > 0
                                : action == StoreAction::Review1  ? rights->reviewFunction1 > 0
                                                                  : rights->reviewFunction2 > 0;
            if (declared)
                QVERIFY2(driven.count({rights, action}),
                         qPrintable(store + QStringLiteral(": action %1 is not in the table").arg(int(action))));
        }
    }
}

// A store source that opens a write transaction must be declared: the
// catalogue names it (a configured store by its source before '#'), or it
// is one of the shared steps below whose stores declare their own rights.
void StoreRightsTest::everyWritingSourceIsInTheCatalogue()
{
    // The test reads the program's own source files, whose place is not known at run time. It
    // fails when the variable is missing, because with an empty path it would find no files and
    // pass without having looked at any.
    const QString root = qEnvironmentVariable("QUARROW_SOURCE_DIR");
    QVERIFY2(!root.isEmpty(), "the build passes the source folder as QUARROW_SOURCE_DIR");
    // Store names are cut at the first '#', so a name such as "a/b_store#x" counts as "a/b_store".
    // Several configurations of one source thus fall together into a single entry of the set, in
    // the form the file paths take below.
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
    // Writers are recognised by their text: a call to saveInTransaction( or writeInTransaction(
    // anywhere in the file. If another function for opening a write transaction is introduced, its
    // name has to be added here for its callers to be noticed.
    const QRegularExpression writes(QStringLiteral("(save|write)InTransaction\\("));
    // Collected over the whole run rather than failing at the first, so one run names all the
    // stores that still need a declaration.
    QStringList missing;
    QDirIterator it(root + QStringLiteral("/src"), {QStringLiteral("*.cpp")}, QDir::Files, QDirIterator::Subdirectories);
    while (it.hasNext()) {
        const QString path = it.next();
        // Brings the path into the form of the catalogue: relative to the source folder and
        // without the four characters of ".cpp", so "materials/loss_store.cpp" becomes
        // "materials/loss_store". A store's name in its declaration therefore has to follow its
        // file.
        const QString source = QDir(root + QStringLiteral("/src")).relativeFilePath(path).chopped(4);
        // Windows and dialogs are told by their file names and left out, as are the two base
        // folders, which supply shared means and are not stores. A store placed there or named
        // like a window would not be looked at.
        if (source.contains(QStringLiteral("_window")) || source.contains(QStringLiteral("_dialog"))
            || source.startsWith(QStringLiteral("common/")) || source.startsWith(QStringLiteral("platform/")))
            continue;
        QFile file(path);
        // A file that cannot be read fails the test. Passing over it would leave a possible writer
        // unchecked.
        QVERIFY(file.open(QIODevice::ReadOnly));
        if (!QString::fromUtf8(file.readAll()).contains(writes))
            continue;
        // Either list is enough. In the second only the names are looked up; the sentence beside
        // each is there for the reader and is not used by the test.
        if (!declared.contains(source) && !covered.contains(source))
            missing << source;
    }
    // The folder walk promises no order, so the names are sorted to give the same message on
    // different machines.
    missing.sort();
    QVERIFY2(missing.isEmpty(), qPrintable(QStringLiteral("writing stores without rights: ") + missing.join(QStringLiteral(", "))));
}

// The include that follows brings in what moc generates for this class. It is needed because the
// class with Q_OBJECT is defined in a .cpp file and not in a header, and it has to come after the
// class.
QUARROW_TEST(StoreRightsTest)
#include "store_rights_test.moc"
