/*
 * Drives the save of each listed store through one table, once with its document intact and once
 * for each kind of bad text, number or date. A table entry pairs an adapter, which builds the
 * document and overwrites one named input, with the tables and field names needed to judge the
 * result. Qt Test passes only strings from the data functions to the test bodies, which look the
 * entry up again by name and work on a database of their own. Rows an entry needs beforehand go in
 * before the first snapshot, so that a refused save can be checked by comparing snapshots. The
 * remaining tests check the database layer's own refusal of unstorable text and scan the program's
 * headers for stores the table lacks.
 */
#include "admin/notice_store.h"
#include "admin/staff_trades_store.h"
#include "admin/user_management_store.h"
#include "assets/fixed_asset_store.h"
#include "common/fund_ledger.h"
#include "common/names.h"
#include "common/number_format.h"
#include "common/session.h"
#include "common/store_transaction.h"
#include "contracts/adjustment_store.h"
#include "contracts/claim_item_store.h"
#include "contracts/party_store.h"
#include "contracts/works_settlement_store.h"
#include "contracts/contract_payment_store.h"
#include "contracts/contract_store.h"
#include "employees/employee_store.h"
#include "employees/attendance_store.h"
#include "employees/fine_store.h"
#include "employees/wage_store.h"
#include "employees/wage_settlement_store.h"
#include "finance/loan_store.h"
#include "finance/money_document_store.h"
#include "finance/bank_store.h"
#include "finance/loan_repayment_entry.h"
#include "finance/repayment_store.h"
#include "employees/team_attendance_store.h"
#include "finance/opening_balance_store.h"
#include "employees/wage_rules.h"
#include "employees/wage_sheet_store.h"
#include "machinery/haulage_store.h"
#include "machinery/machinery_rental_store.h"
#include "masterdata/catalogue_store.h"
#include "masterdata/site_units_store.h"
#include "masterdata/sites_store.h"
#include "masterdata/stocktake_store.h"
#include "materials/borrow_return_store.h"
#include "materials/borrow_store.h"
#include "materials/bulk_issue_store.h"
#include "materials/bulk_receipt_store.h"
#include "materials/bulk_return_store.h"
#include "materials/direct_delivery_store.h"
#include "materials/loss_store.h"
#include "materials/transfer_store.h"
#include "materials/sundry_receipt_store.h"
#include "purchasing/budget_store.h"
#include "purchasing/purchase_contract_store.h"
#include "purchasing/purchase_plan_store.h"
#include "rentals/rental_note_store.h"
#include "siterecords/site_log_store.h"
#include "siterecords/site_record_store.h"
#include "purchasing/purchase_contract_settlement_store.h"
#include "suppliers/supplier_payment_store.h"
#include "suppliers/supplier_records_store.h"
#include "suppliers/supplier_settlement_store.h"

#include "store_documents.h"
#include "test_db.h"
#include "test_registry.h"

#include <QDir>
#include <QDirIterator>
#include <QHash>
#include <QFile>
#include <QRegularExpression>
#include <QSet>
#include <QTest>
#include <functional>

using common::SaveOutcome;
using common::Session;
using platform::Db;

// What every store does with a typed input the database must not see: a
// number with text after it or grouped in thousands, a NUL, half of a
// surrogate pair, a text longer than its column, a date that is none. Each
// store's otherwise valid document gets one bad input at a time; the save
// is refused naming that field, and every table the save writes, the
// ledger and the number counters are as they were. The same document
// unchanged saves, so the refusal is the bad input's.
namespace {

namespace docs = store_documents;
using docs::kSite;
using docs::kTrade;

// Returns a new session by value on each call, so one test row cannot change the session of the
// next. The function list is 300 characters long and every one of them is '1'. The adapters
// receive it as const; those that need other settings, such as loanEntrySave(), change a copy.
Session user()
{
    Session s;
    s.personId = QStringLiteral("7");
    s.personName = QStringLiteral("张三");
    s.sites = {kSite};
    s.stores = {1, 2};
    s.functionList = QString(300, u'1');
    return s;
}

// The kinds of bad input; each store names the member that takes it.
enum class Bad { Trailing, Thousands, Exponent, Nul, LoneSurrogate, TooLong, NoDate };

// One store's save of its valid document with `member` set to `value`
// (no member: the document as it is).
using Save = std::function<SaveOutcome(Db&, const Session&, const QString& member, const QString& value)>;

// Filled by position in entries(), so the order of these members matters: a new member belongs at
// the end with a default, or every row has to be changed. An entry that needs prepare but no
// refusedAs has to pass {} in between.
struct Entry {
    // Key for entryNamed() and first part of the row labels. A variant follows a slash, as in
    // "MoneyDocumentStore/loan"; the part before the slash has to be the class name exactly,
    // because everyStoreThatSavesIsInTheTable() compares it with the names found in the headers.
    const char* store;
    // Only the store's own tables belong here, since snapshot() adds those of kLedger. The names
    // are put into the SQL text as they stand, so each must be an existing table.
    QStringList tables;      // what its save writes
    QString number;          // a number typed as text; empty: it types none
    // Not optional, unlike number and date: the data function adds the three text rows for each
    // entry without asking whether a name is given.
    QString text;            // a text and its column's width
    // Used to build the too-long value, one character over. A width set below the column's real
    // limit makes a text that fits, and the row fails because the save is not refused; a width set
    // above it still gets a refusal but no longer tests the boundary.
    int width = 0;
    QString date;            // a date typed as text; empty: it types none
    Save save;
    // The field a refusal names where it is not the member itself (a line's
    // input names the lines); "*" stands for every member.
    QHash<QString, QString> refusedAs = {};
    // Rows the store's document needs beyond the common fixture.
    std::function<void(Db&)> prepare = {};
};

// Only TooLong uses width, so callers pass 0 for the other kinds. A number kind says nothing about
// the field it goes into; the pairing of kinds with inputs is made in the data function.
QString badValue(Bad bad, int width)
{
    switch (bad) {
    case Bad::Trailing: return QStringLiteral("12abc");
    case Bad::Thousands: return QStringLiteral("1,000");
    // A well-formed number in exponent notation, but smaller than the smallest normal double,
    // which is about 2.2e-308. It therefore tests something different from the two values above,
    // which have characters that do not belong to a plain number.
    case Bad::Exponent: return QStringLiteral("1e-320");
    // The NUL stands between two characters, so code that treats it as the end of the text would
    // see a harmless-looking 甲 and lose the rest.
    case Bad::Nul: return QStringLiteral("甲") + QChar(u'\0') + QStringLiteral("乙");
    // 0xD83D is the first half of a pair and has to be followed by a unit from 0xDC00 to 0xDFFF.
    // The ordinary character 乙 comes next instead, so the pair is never completed.
    case Bad::LoneSurrogate: return QStringLiteral("甲") + QChar(char16_t(0xD83D)) + QStringLiteral("乙");
    // One character past the limit: width 100 gives 101 times 字. That character is a single UTF-16
    // unit, so the length of the QString equals the number of characters.
    case Bad::TooLong: return QString(width + 1, u'字');
    // Right in form but not in the calendar: 2024 is a leap year, and its February ends on the
    // 29th. A check of the pattern alone would let it through.
    case Bad::NoDate: return QStringLiteral("2024-02-30");
    }
    // Each enumerator returns above; this gives the function a result on the path after the switch
    // as well.
    return {};
}

// ---- one adapter per store: its valid document, one member replaced

// A store whose document is a struct of typed texts: the members a case may
// replace.
template <class Doc>
using Members = std::vector<std::pair<const char*, QString Doc::*>>;

// Overwrites the text whose name equals member and leaves the document alone when none does. That
// is how the empty member of validDocumentSaves() keeps the document valid. A misspelt name has
// the same effect, so its bad-input row fails because the save goes through. An adapter may call
// this for a line and again for the header with the same member; only the list holding the name
// takes the value.
template <class Doc>
void replace(Doc& d, const Members<Doc>& members, const QString& member, const QString& value)
{
    for (const auto& [name, field] : members)
        if (member == QString::fromUtf8(name))
            d.*field = value;
}

// The pattern most adapters follow: the document is built inside the lambda, so each call starts
// from the valid one and no replaced value carries over. The strings beside the member pointers
// are more than keys, because the test expects the refusal to carry the same name unless the
// entry's refusedAs gives another.
Save fineSave()
{
    return [](Db& db, const Session& s, const QString& member, const QString& value) {
        employees::Fine f = docs::fine();
        replace<employees::Fine>(f, {{"amount", &employees::Fine::amount}, {"reason", &employees::Fine::reason},
                                     {"date", &employees::Fine::date}},
                                 member, value);
        return employees::FineStore(db, s).save(f);
    };
}

// The text case goes into person, whose limit in the table is 30, so the too-long name has 31
// characters. The refusal has to name "person" itself, as this entry has no refusedAs.
Save wageSettlementSave()
{
    return [](Db& db, const Session& s, const QString& member, const QString& value) {
        employees::WageSettlement w = docs::wageSettlement();
        replace<employees::WageSettlement>(w, {{"deduction", &employees::WageSettlement::deduction},
                                               {"person", &employees::WageSettlement::person},
                                               {"date", &employees::WageSettlement::date}},
                                           member, value);
        return employees::WageSettlementStore(db, s).save(w);
    };
}

// The contract reference is the text tested here, with a limit of 13, so the too-long value has 14
// characters. The valid reference comes from the shared documents and has to suit the rows that
// docs::addReferences() puts in.
Save contractPaymentSave()
{
    return [](Db& db, const Session& s, const QString& member, const QString& value) {
        contracts::ContractPayment p = docs::contractPayment();
        replace<contracts::ContractPayment>(p, {{"amount", &contracts::ContractPayment::amount},
                                                {"contract", &contracts::ContractPayment::contract}},
                                            member, value);
        return contracts::ContractPaymentStore(db, s).save(p);
    };
}

Save contractSave()
{
    return [](Db& db, const Session& s, const QString& member, const QString& value) {
        contracts::Contract c = docs::contract();
        replace<contracts::Contract>(c, {{"retention", &contracts::Contract::retention},
                                         {"partyB", &contracts::Contract::partyB},
                                         {"signed", &contracts::Contract::signedText}},
                                     member, value);
        return contracts::ContractStore(db, s).save(c);
    };
}

// Serves four table entries, which differ only in the kind. It takes the function that returns the
// kind, and the lambda calls it at each save, so building the table fetches no kind. The document
// and the store must get the same kind, which is why both ask the one captured function.
Save moneyDocumentSave(const finance::MoneyDocumentKind& (*kind)())
{
    return [kind](Db& db, const Session& s, const QString& member, const QString& value) {
        finance::MoneyDocument d = docs::moneyDocument(kind());
        replace<finance::MoneyDocument>(d, {{"amount", &finance::MoneyDocument::amount},
                                            {"remark", &finance::MoneyDocument::remark}},
                                        member, value);
        return finance::MoneyDocumentStore(db, s, kind()).save(d);
    };
}

Save supplierPaymentSave()
{
    return [](Db& db, const Session& s, const QString& member, const QString& value) {
        suppliers::SupplierPayment p = docs::supplierPayment();
        replace<suppliers::SupplierPayment>(p, {{"amount", &suppliers::SupplierPayment::amount},
                                                {"remark", &suppliers::SupplierPayment::remark}},
                                            member, value);
        return suppliers::SupplierPaymentStore(db, s).save(p);
    };
}

Save fixedAssetSave()
{
    return [](Db& db, const Session& s, const QString& member, const QString& value) {
        assets::Purchase p = docs::assetPurchase();
        replace<assets::Purchase>(p, {{"price", &assets::Purchase::price}, {"remark", &assets::Purchase::remark}}, member,
                                  value);
        return assets::FixedAssetStore(db, s).savePurchase(p);
    };
}

// The document has inputs on two levels: price belongs to the first line and remark to the header.
// The entry maps "price" to "lines", because a refusal of a line's input names the lines as a
// whole, while "remark" is expected under its own name.
Save machineryRentalSave()
{
    return [](Db& db, const Session& s, const QString& member, const QString& value) {
        machinery::MachineryRental r = docs::machineryRental();
        // Needs a fixture with at least one line, as lines[0] is taken without a check. With
        // member "remark" this call changes nothing and the next one acts; with "price" it is the
        // other way round.
        replace<machinery::RentalLine>(r.lines[0], {{"price", &machinery::RentalLine::price}}, member, value);
        replace<machinery::MachineryRental>(r, {{"remark", &machinery::MachineryRental::remark}}, member, value);
        return machinery::MachineryRentalStore(db, s).save(r);
    };
}

Save employeeSave()
{
    return [](Db& db, const Session& s, const QString& member, const QString& value) {
        employees::Employee e = docs::employee();
        replace<employees::Employee>(e, {{"baseWage", &employees::Employee::baseWage},
                                         {"address", &employees::Employee::address},
                                         {"arrival", &employees::Employee::arrival}},
                                     member, value);
        return employees::EmployeeStore(db, s).save(e);
    };
}

// Saving a slip can raise a question, so this adapter passes answers along with the document. A
// question left without its yes could end the save for a reason that has nothing to do with the
// input under test.
Save wageSlipSave()
{
    return [](Db& db, const Session& s, const QString& member, const QString& value) {
        employees::WageSlip w = docs::wageSlip();
        replace<employees::WageSlip>(w, {{"bonus", &employees::WageSlip::bonus},
                                         {"remark", &employees::WageSlip::remark},
                                         {"date", &employees::WageSlip::date}},
                                     member, value);
        // A slip of a month without a day recorded is asked about, and kept.
        common::Answers kept = docs::allYes();
        // The key goes into a local copy of the answers, so the yes to this question applies to
        // this save alone and the other adapters keep the plain docs::allYes().
        kept.yes.insert(employees::WageSlipStore::kPaidBeforeQuestion);
        return employees::WageSlipStore(db, s).save(w, kept);
    };
}

Save bankMovementSave()
{
    return [](Db& db, const Session& s, const QString& member, const QString& value) {
        finance::BankMovement m = docs::bankMovement();
        replace<finance::BankMovement>(m, {{"amount", &finance::BankMovement::amount},
                                           {"remark", &finance::BankMovement::remark},
                                           {"date", &finance::BankMovement::date}},
                                       member, value);
        return finance::BankStore(db, s).addMovement(m);
    };
}

Save claimItemSave()
{
    return [](Db& db, const Session& s, const QString& member, const QString& value) {
        contracts::ClaimItem c = docs::claimItem();
        replace<contracts::ClaimItem>(c, {{"price", &contracts::ClaimItem::price}, {"name", &contracts::ClaimItem::name}},
                                      member, value);
        return contracts::ClaimItemStore(db, s).save(c);
    };
}

// Takes no typed number or date, so its entry leaves both names empty and yields three bad-input
// rows: NUL, lone surrogate and too long, the last with 101 characters for a limit of 100.
Save partySave()
{
    return [](Db& db, const Session& s, const QString& member, const QString& value) {
        contracts::Party p = docs::party();
        replace<contracts::Party>(p, {{"remark", &contracts::Party::remark}}, member, value);
        return contracts::PartyStore(db, s).save(p);
    };
}

// Quantity sits on the first line and is refused as "lines"; remark and date sit on the header and
// are refused under their own names. As in machineryRentalSave(), both calls get the same member
// and at most one of them finds it.
Save budgetSave()
{
    return [](Db& db, const Session& s, const QString& member, const QString& value) {
        purchasing::Budget b = docs::budget();
        replace<purchasing::BudgetLine>(b.lines[0], {{"quantity", &purchasing::BudgetLine::quantity}}, member, value);
        replace<purchasing::Budget>(b, {{"remark", &purchasing::Budget::remark}, {"date", &purchasing::Budget::date}},
                                    member, value);
        return purchasing::BudgetStore(db, s).save(b);
    };
}

// The key "date" stands for the member dateText. Keys follow the name expected in the refusal, not
// the name in the struct, so renaming a struct member must leave the key as it is.
Save purchaseContractSave()
{
    return [](Db& db, const Session& s, const QString& member, const QString& value) {
        purchasing::PurchaseContract c = docs::purchaseContract();
        replace<purchasing::PurchaseContract>(c, {{"paymentLimit", &purchasing::PurchaseContract::paymentLimit},
                                                  {"partyBAddress", &purchasing::PurchaseContract::partyBAddress},
                                                  {"date", &purchasing::PurchaseContract::dateText}},
                                              member, value);
        return purchasing::PurchaseContractStore(db, s).save(c);
    };
}

Save siteSave()
{
    return [](Db& db, const Session& s, const QString& member, const QString& value) {
        using masterdata::SiteForm;
        // The form is built with the database at hand and within the save itself, after the first
        // snapshot was taken. If building it wrote to a table in the snapshot, the rows for
        // refused input would fail.
        SiteForm form = docs::site(db);
        const int field = SiteForm::fieldOf(member);
        // The form is indexed by field number, not through member pointers. A name that is no
        // field, such as the empty one of a valid save, must not be used as an index, so a
        // negative number leaves the form unchanged.
        if (field >= 0)
            form[SiteForm::Field(field)] = value;
        // The parameter is const; the store gets a modifiable session that lives until the lambda
        // returns, and the caller's stays as it was.
        Session session = s;
        return masterdata::SitesStore(db, session).saveSite(masterdata::EditMode::New, form);
    };
}

// The store takes a list of new records, and the adapter passes exactly one. That way a refusal
// can only concern the record whose text was replaced.
Save teamAttendanceSave()
{
    return [](Db& db, const Session& s, const QString& member, const QString& value) {
        employees::TeamAttendanceRecord r = docs::teamAttendance();
        replace<employees::TeamAttendanceRecord>(r, {{"skilled", &employees::TeamAttendanceRecord::skilled},
                                                     {"remark", &employees::TeamAttendanceRecord::remark},
                                                     {"date", &employees::TeamAttendanceRecord::date}},
                                                 member, value);
        return employees::TeamAttendanceStore(db, s).saveNew({r});
    };
}

// There is no document struct here, only two texts, so each argument chooses between the bad value
// and its valid default. Member "amount" with "12abc" saves kSite with "12abc"; an empty member
// saves kSite with 100.
Save openingBalanceSave()
{
    return [](Db& db, const Session& s, const QString& member, const QString& value) {
        return finance::OpeningBalanceStore(db, s).add(member == u"site" ? value : kSite,
                                                       member == u"amount" ? value : QStringLiteral("100"));
    };
}

// The number is passed as text and is a typed input like any amount, so "1,000" and "12abc" are
// tried in place of the valid 12. The name is replaced on its own, with 12 left in place.
Save staffTradesSave()
{
    return [](Db& db, const Session& s, const QString& member, const QString& value) {
        return admin::StaffTradesStore(db, s).save(member == u"number" ? value : QStringLiteral("12"),
                                                   member == u"name" ? value : QStringLiteral("钢筋工"), true);
    };
}

// The only entry with a limit in the thousands: its too-long content has 2001 characters. The
// entry lists two tables, so a row left in either of them by a refused save shows up.
Save noticeSave()
{
    return [](Db& db, const Session& s, const QString& member, const QString& value) {
        admin::NoticeEntry n = docs::notice();
        replace<admin::NoticeEntry>(n, {{"content", &admin::NoticeEntry::content}, {"date", &admin::NoticeEntry::dateText}},
                                    member, value);
        return admin::NoticeStore(db, s).save(n, true);
    };
}

// The limit for plate is 15, so 16 characters have to be refused. Load is the number typed as text
// and is tried with the three number kinds.
Save toolSave()
{
    return [](Db& db, const Session& s, const QString& member, const QString& value) {
        suppliers::ToolRecord r = docs::tool();
        replace<suppliers::ToolRecord>(r, {{"load", &suppliers::ToolRecord::load}, {"plate", &suppliers::ToolRecord::plate}},
                                       member, value);
        return suppliers::ToolStore(db, s).add(r);
    };
}

Save priceSave()
{
    return [](Db& db, const Session& s, const QString& member, const QString& value) {
        suppliers::PriceRecord r = docs::price();
        replace<suppliers::PriceRecord>(r, {{"price", &suppliers::PriceRecord::price}, {"remark", &suppliers::PriceRecord::remark}},
                                        member, value);
        return suppliers::PriceStore(db, s).add(r, {});
    };
}

// The store reports a bad address under the field "other", which the entry's refusedAs records. A
// bad limit is reported as "limit" and needs no mapping.
Save supplierSave()
{
    return [](Db& db, const Session& s, const QString& member, const QString& value) {
        suppliers::SupplierRecord r = docs::supplier();
        replace<suppliers::SupplierRecord>(r, {{"limit", &suppliers::SupplierRecord::limit},
                                               {"address", &suppliers::SupplierRecord::address}},
                                           member, value);
        return suppliers::SupplierStore(db, s).add(r);
    };
}

Save haulageSave()
{
    return [](Db& db, const Session& s, const QString& member, const QString& value) {
        machinery::HaulageLine l = docs::haulage();
        replace<machinery::HaulageLine>(l, {{"remark", &machinery::HaulageLine::remark}}, member, value);
        // The lines are held in a named vector and not passed as a braced temporary, so save()
        // gets an object that lasts until the call is over. The text was replaced before the line
        // is copied in; changing l afterwards would have no effect on the save.
        std::vector<machinery::HaulageLine> lines{l};
        return machinery::HaulageStore(db, s).save(lines);
    };
}

// Bonus and remark both belong to the line, so the entry maps both to "lines". Date belongs to the
// sheet and is expected as "date".
Save wageSheetSave()
{
    return [](Db& db, const Session& s, const QString& member, const QString& value) {
        employees::WageSheet w = docs::wageSheet();
        replace<employees::WageSheetLine>(w.lines[0], {{"bonus", &employees::WageSheetLine::bonus},
                                                       {"remark", &employees::WageSheetLine::remark}},
                                          member, value);
        replace<employees::WageSheet>(w, {{"date", &employees::WageSheet::date}}, member, value);
        return employees::WageSheetStore(db, s).save(w);
    };
}

Save rentalNoteSave()
{
    return [](Db& db, const Session& s, const QString& member, const QString& value) {
        rentals::RentalNote n = docs::rentalNote();
        replace<rentals::RentalNote>(n, {{"remark", &rentals::RentalNote::remark}, {"date", &rentals::RentalNote::dateText}},
                                     member, value);
        return rentals::RentalNoteStore(db, s).save(n, docs::allYes());
    };
}

// The document is not a fixed fixture: the store itself is used to start the log, and the same
// store then saves it. Starting happens between the two snapshots, so it must not write to the
// tables they cover.
Save siteLogSave()
{
    return [](Db& db, const Session& s, const QString& member, const QString& value) {
        siterecords::SiteLogStore store(db, s);
        auto started = docs::siteLog(store);
        // The start gives either a log or a refusal. Taking the log out of the variant without
        // asking would throw; handing the refusal on makes validDocumentSaves() fail with the
        // message that explains why no log could be started.
        if (!std::holds_alternative<siterecords::SiteLog>(started))
            return SaveOutcome::refused(std::get<common::Refusal>(started));
        siterecords::SiteLog log = std::get<siterecords::SiteLog>(started);
        replace<siterecords::SiteLog>(log, {{"production", &siterecords::SiteLog::production}}, member, value);
        return store.save(log);
    };
}

Save purchasePlanSave()
{
    return [](Db& db, const Session& s, const QString& member, const QString& value) {
        purchasing::PurchasePlan p = docs::purchasePlan();
        replace<purchasing::PurchasePlan>(p, {{"remark", &purchasing::PurchasePlan::remark}}, member, value);
        return purchasing::PurchasePlanStore(db, s).save(p);
    };
}

// A receipt of the materials family: its typed texts are the header's and
// the lines'.
template <class Store, class Document>
Save receiptSave(Document (*valid)())
{
    // Store and Document are given by the table entry and have to belong together, as the document
    // goes straight into that store's save(). The lambda keeps the function and calls it at each
    // save, so each row starts from a new valid document. A document type fits when it has a
    // remark and lines with a spec.
    return [valid](Db& db, const Session& s, const QString& member, const QString& value) {
        Document d = valid();
        if (member == u"remark")
            d.remark = value;
        else if (member == u"spec")
            d.lines[0].spec = value;
        return Store(db, s).save(d, docs::allYes());
    };
}

Save lossSave()
{
    return [](Db& db, const Session& s, const QString& member, const QString& value) {
        materials::Loss l = docs::loss();
        replace<materials::Loss>(l, {{"remark", &materials::Loss::remark}}, member, value);
        return materials::LossStore(db, s).save(l);
    };
}

Save issueSave()
{
    return [](Db& db, const Session& s, const QString& member, const QString& value) {
        materials::Issue d = docs::issue(materials::bulkIssueKind());
        replace<materials::Issue>(d, {{"remark", &materials::Issue::remark}}, member, value);
        return materials::BulkIssueStore(db, s).save(d, docs::allYes());
    };
}

Save returnSave()
{
    return [](Db& db, const Session& s, const QString& member, const QString& value) {
        materials::ReturnLine l = docs::returned(materials::bulkReturnKind());
        replace<materials::ReturnLine>(l, {{"remark", &materials::ReturnLine::remark}}, member, value);
        return materials::BulkReturnStore(db, s).save({l}, true, docs::allYes());
    };
}

Save borrowSave()
{
    return [](Db& db, const Session& s, const QString& member, const QString& value) {
        materials::BorrowLine l = docs::borrowed();
        replace<materials::BorrowLine>(l, {{"remark", &materials::BorrowLine::remark}}, member, value);
        return materials::BorrowStore(db, s).save({l}, true);
    };
}

// This store's save() returns a result of its own that contains the outcome. Only the outcome is
// passed on, so that the adapter fits the common Save signature.
Save transferSave()
{
    return [](Db& db, const Session& s, const QString& member, const QString& value) {
        materials::TransferLine l = docs::transfer();
        replace<materials::TransferLine>(l, {{"remark", &materials::TransferLine::remark}}, member, value);
        return materials::TransferStore(db, s).save({l}, docs::allYes()).outcome;
    };
}

// The kind is fetched once and used for the document as well as the store, which keeps the two in
// agreement. The text tested is stage, with a limit of 50 and so 51 characters in the too-long
// case.
Save directDeliverySave()
{
    return [](Db& db, const Session& s, const QString& member, const QString& value) {
        const materials::DirectDeliveryKind& kind = materials::bulkDirectDeliveryKind();
        materials::DirectDelivery d = docs::directDelivery(kind);
        replace<materials::DirectDelivery>(d, {{"stage", &materials::DirectDelivery::stage}}, member, value);
        return materials::DirectDeliveryStore(db, s, kind).save(d, docs::allYes());
    };
}

// Overtime and person are inputs of the first line, and the entry maps both to "lines". The date
// belongs to the sheet, so 2024-02-30 has to be refused as "date".
Save attendanceSave()
{
    return [](Db& db, const Session& s, const QString& member, const QString& value) {
        employees::AttendanceSheet a = docs::attendanceDay();
        replace<employees::AttendanceLine>(a.lines[0], {{"overtime", &employees::AttendanceLine::overtime},
                                                        {"person", &employees::AttendanceLine::person}},
                                           member, value);
        replace<employees::AttendanceSheet>(a, {{"date", &employees::AttendanceSheet::date}}, member, value);
        return employees::AttendanceStore(db, s).saveDay(a);
    };
}

Save siteUnitSave()
{
    return [](Db& db, const Session& s, const QString& member, const QString& value) {
        return masterdata::SiteUnitsStore(db, s).saveUnit(masterdata::EditMode::New, 1, 0,
                                                       member == u"name" ? value : QStringLiteral("木工班"));
    };
}

Save departmentSave()
{
    return [](Db& db, const Session& s, const QString& member, const QString& value) {
        return admin::UserManagementStore(db, s).saveDepartment(QString(), member == u"groupName" ? value
                                                                                              : QStringLiteral("材料科"),
                                                                true);
    };
}

// The key is "TxtPm1" although the struct calls the member name, because that is the field the
// refusal is expected to carry. As in siteSave(), the store works on a session copy, since the one
// passed in is const.
Save catalogueNameSave()
{
    return [](Db& db, const Session& s, const QString& member, const QString& value) {
        masterdata::NameFields f = docs::catalogueName();
        replace<masterdata::NameFields>(f, {{"TxtPm1", &masterdata::NameFields::name}}, member, value);
        Session session = s;
        return masterdata::CatalogueStore(db, session).saveName(f, masterdata::CatalogueEditMode::Add);
    };
}

Save meetingMinutesSave()
{
    return [](Db& db, const Session& s, const QString& member, const QString& value) {
        siterecords::SiteRecord r = docs::meetingMinutes();
        // The record keeps its texts in a map from field name to value, and the member is the key.
        // Without this test a valid save would add a value under an empty field name, and the
        // document would no longer be the valid one.
        if (!member.isEmpty())
            r.values[member] = value;
        return siterecords::SiteRecordStore(db, s, siterecords::meetingMinutes()).save(r);
    };
}

Save loanEntrySave()
{
    return [](Db& db, const Session& s, const QString& member, const QString& value) {
        finance::MoneyDocument d = docs::entered(finance::loanKind());
        // Has to come before replace(): clearing the remark afterwards would wipe out the bad text
        // just put there, and the remark rows would save a valid loan.
        d.remark.clear();
        replace<finance::MoneyDocument>(d, {{"amount", &finance::MoneyDocument::amount},
                                            {"remark", &finance::MoneyDocument::remark}},
                                        member, value);
        // The entry takes loans where the session grants the loan page.
        Session entered = s;
        entered.grantedPages = {21};   // the loan tab's entry
        return finance::LoanRepaymentEntry(db, entered, finance::loanKind()).save(d);
    };
}

// Remark is a member of the struct, while the other inputs are held in a map under their field
// names. The entry uses two map fields, 金额 for the number and 奖励原因 for the text with a limit of
// 80. An empty member must reach neither branch, or it would create an unnamed value.
Save rewardSave()
{
    return [](Db& db, const Session& s, const QString& member, const QString& value) {
        contracts::Adjustment a = docs::reward();
        if (member == u"remark")
            a.remark = value;
        else if (!member.isEmpty())
            a.values[member] = value;
        return contracts::AdjustmentStore(db, s, contracts::adjustmentConfig(contracts::AdjustmentKind::Reward)).save(a);
    };
}

Save supplierSettlementSave()
{
    return [](Db& db, const Session& s, const QString& member, const QString& value) {
        suppliers::SupplierSettlement t = docs::supplierSettlement();
        replace<suppliers::SupplierSettlement>(t, {{"remark", &suppliers::SupplierSettlement::remark}}, member, value);
        return suppliers::SupplierSettlementStore(db, s).settle(t);
    };
}

Save worksSettlementSave()
{
    return [](Db& db, const Session& s, const QString& member, const QString& value) {
        common::Refusal refusal;
        // The settlement is worked out from what the database holds, including the work line that
        // the entry's prepare adds. That is why it comes back as an optional with a separate
        // refusal; the refusal is returned as the outcome, so the reason appears in the test's
        // message.
        std::optional<contracts::WorksSettlement> w = docs::worksSettlement(db, s, &refusal);
        if (!w)
            return SaveOutcome::refused(refusal);
        replace<contracts::WorksSettlement>(*w, {{"actualAmount", &contracts::WorksSettlement::actualAmount},
                                                 {"remark", &contracts::WorksSettlement::remark},
                                                 {"date", &contracts::WorksSettlement::dateText}},
                                            member, value);
        return contracts::WorksSettlementStore(db, s).save(*w);
    };
}

// The settlement is drawn up with the store that later settles it, and needs the purchase contract
// added by the entry's prepare. Both this lambda and the table entry use the constants in
// purchase_contract_settlement_field, so the member compared here and the field expected in the
// refusal cannot drift apart.
Save contractSettlementSave()
{
    return [](Db& db, const Session& s, const QString& member, const QString& value) {
        purchasing::PurchaseContractSettlementStore store(db, s);
        purchasing::PurchaseContractSettlement t = docs::contractSettlement(store);
        namespace F = purchasing::purchase_contract_settlement_field;
        if (member == F::kAmount)
            t.amount = value;
        else if (member == F::kRemark)
            t.remark = value;
        return store.settle(t);
    };
}

// The loan borrowSave() books, half of it returned now.
Save borrowReturnSave()
{
    return [](Db& db, const Session& s, const QString& member, const QString& value) {
        // The loan's number is not known beforehand, so the lowest 编号 in the table is read back.
        // This works only after the entry's prepare has booked a loan; the query runs inside the
        // save and changes nothing.
        materials::BorrowReturn r =
            docs::borrowReturn(platform::textOf(db.scalar(QStringLiteral("SELECT 编号 FROM 借用表 ORDER BY 编号"))));
        replace<materials::BorrowReturn>(r, {{"remark", &materials::BorrowReturn::remark}}, member, value);
        return materials::BorrowReturnStore(db, s).save(r, docs::allYes());
    };
}

// The count is typed on the first line and refused as "lines"; remark and date are the header's.
// The entry also lists the table 材料规格表, so a refused stocktake must leave that unchanged too.
Save stocktakeSave()
{
    return [](Db& db, const Session& s, const QString& member, const QString& value) {
        masterdata::StocktakeDraft d = docs::stocktake();
        replace<masterdata::StocktakeLine>(d.lines[0], {{"count", &masterdata::StocktakeLine::count}}, member, value);
        replace<masterdata::StocktakeDraft>(d, {{"remark", &masterdata::StocktakeDraft::remark},
                                                {"date", &masterdata::StocktakeDraft::dateText}},
                                            member, value);
        return masterdata::StocktakeStore(db, s).save(d, docs::allYes());
    };
}

// Compared for each entry in addition to its own tables. A save that draws a number or posts to
// the ledger before it checks its input would leave the store's own table unchanged and still be
// caught here.
const QStringList kLedger = {QStringLiteral("资金流水表"), QStringLiteral("编号计数表"), QStringLiteral("员工表")};

// Builds the whole table anew at each call. The names given decide how many bad-input rows an
// entry gets: FineStore has number, text and date and so gets 3 + 3 + 1 = 7, LossStore has only a
// text and gets 3. An empty {} in the place of number or date means there is none.
std::vector<Entry> entries()
{
    return {
        {"FineStore", {QStringLiteral("罚款表")}, QStringLiteral("amount"), QStringLiteral("reason"), 100,
         QStringLiteral("date"), fineSave()},
        {"WageSettlementStore", {QStringLiteral("员工工资结算表")}, QStringLiteral("deduction"), QStringLiteral("person"), 30,
         QStringLiteral("date"), wageSettlementSave()},
        {"ContractPaymentStore", {QStringLiteral("合同付款表")}, QStringLiteral("amount"), QStringLiteral("contract"), 13,
         {}, contractPaymentSave()},
        {"ContractStore", {QStringLiteral("合同表"), QStringLiteral("合同明细表")}, QStringLiteral("retention"),
         QStringLiteral("partyB"), 30, {}, contractSave()},
        {"MoneyDocumentStore/loan", {QStringLiteral("借款表")}, QStringLiteral("amount"), QStringLiteral("remark"), 100, {},
         moneyDocumentSave(&finance::loanKind)},
        {"MoneyDocumentStore/repayment", {QStringLiteral("还款表")}, QStringLiteral("amount"), QStringLiteral("remark"), 100,
         {}, moneyDocumentSave(&finance::repaymentKind), {},
         [](Db& db) { docs::owesWhatIsRepaid(db, finance::repaymentKind()); }},
        {"MoneyDocumentStore/expense", {QStringLiteral("其它支出表")}, QStringLiteral("amount"), QStringLiteral("remark"), 150,
         {}, moneyDocumentSave(&finance::otherExpenseKind)},
        {"MoneyDocumentStore/receipt", {QStringLiteral("入帐表")}, QStringLiteral("amount"), QStringLiteral("remark"), 150,
         {}, moneyDocumentSave(&finance::receiptKind)},
        {"SupplierPaymentStore", {QStringLiteral("供应商帐目明细")}, QStringLiteral("amount"), QStringLiteral("remark"), 150,
         {}, supplierPaymentSave()},
        {"FixedAssetStore", {QStringLiteral("固定资产管理表")}, QStringLiteral("price"), QStringLiteral("remark"), 100, {},
         fixedAssetSave()},
        {"MachineryRentalStore", {QStringLiteral("设备租赁表")}, QStringLiteral("price"), QStringLiteral("remark"), 100, {},
         machineryRentalSave(), {{QStringLiteral("price"), QStringLiteral("lines")}}},
        {"EmployeeStore", {QStringLiteral("员工表")}, QStringLiteral("baseWage"), QStringLiteral("address"), 100,
         QStringLiteral("arrival"), employeeSave()},
        {"WageSlipStore", {QStringLiteral("工资表")}, QStringLiteral("bonus"), QStringLiteral("remark"), 150,
         QStringLiteral("date"), wageSlipSave()},
        {"BankStore", {QStringLiteral("银行存款表")}, QStringLiteral("amount"), QStringLiteral("remark"), 200,
         QStringLiteral("date"), bankMovementSave()},
        {"ClaimItemStore", {QStringLiteral("项目表")}, QStringLiteral("price"), QStringLiteral("name"), 30, {},
         claimItemSave()},
        {"PartyStore", {QStringLiteral("分包商")}, {}, QStringLiteral("remark"), 100, {}, partySave()},
        {"BudgetStore", {QStringLiteral("材料预算表")}, QStringLiteral("quantity"), QStringLiteral("remark"), 100,
         QStringLiteral("date"), budgetSave(), {{QStringLiteral("quantity"), QStringLiteral("lines")}}},
        {"PurchaseContractStore", {QStringLiteral("供销合同表"), QStringLiteral("供销合同明细表")},
         QStringLiteral("paymentLimit"), QStringLiteral("partyBAddress"), 100, QStringLiteral("date"),
         purchaseContractSave()},
        {"SitesStore", {QStringLiteral("工地名称")}, QStringLiteral("quantity"), QStringLiteral("address"), 50,
         QStringLiteral("start"), siteSave()},
        {"TeamAttendanceStore", {QStringLiteral("班组考勤表")}, QStringLiteral("skilled"), QStringLiteral("remark"), 100,
         QStringLiteral("date"), teamAttendanceSave()},
        {"OpeningBalanceStore", {QStringLiteral("期初金额表")}, QStringLiteral("amount"), QStringLiteral("site"), 50, {},
         openingBalanceSave()},
        {"StaffTradesStore", {QStringLiteral("工种")}, QStringLiteral("number"), QStringLiteral("name"), 30, {},
         staffTradesSave()},
        {"NoticeStore", {QStringLiteral("信息发布表"), QStringLiteral("信息阅读表")}, {}, QStringLiteral("content"), 2000,
         QStringLiteral("date"), noticeSave()},
        {"ToolStore", {QStringLiteral("运输工具表")}, QStringLiteral("load"), QStringLiteral("plate"), 15, {}, toolSave()},
        {"PriceStore", {QStringLiteral("材料价格表")}, QStringLiteral("price"), QStringLiteral("remark"), 30, {}, priceSave()},
        {"SupplierStore", {QStringLiteral("原材料供应商")}, QStringLiteral("limit"), QStringLiteral("address"), 100, {},
         supplierSave(), {{QStringLiteral("address"), QStringLiteral("other")}}},
        {"HaulageStore", {QStringLiteral("运力明细表")}, {}, QStringLiteral("remark"), 150, {}, haulageSave(),
         {{QStringLiteral("*"), QStringLiteral("lines")}}},
        {"WageSheetStore", {QStringLiteral("工资表")}, QStringLiteral("bonus"), QStringLiteral("remark"), 150,
         QStringLiteral("date"), wageSheetSave(), {{QStringLiteral("bonus"), QStringLiteral("lines")},
                                                   {QStringLiteral("remark"), QStringLiteral("lines")}}},
        {"RentalNoteStore", {QStringLiteral("租赁明细表")}, {}, QStringLiteral("remark"), 100, QStringLiteral("date"),
         rentalNoteSave()},
        {"SiteLogStore", {QStringLiteral("施工日志表")}, {}, QStringLiteral("production"), 500, {}, siteLogSave()},
        {"PurchasePlanStore", {QStringLiteral("采购计划表")}, {}, QStringLiteral("remark"), 100, {}, purchasePlanSave()},
        {"BulkReceiptStore", {QStringLiteral("材料入库表")}, {}, QStringLiteral("remark"), 100, {},
         receiptSave<materials::BulkReceiptStore, materials::BulkReceipt>(&docs::bulkReceipt)},
        {"SundryReceiptStore", {QStringLiteral("零星材料入库表")}, {}, QStringLiteral("remark"), 100, {},
         receiptSave<materials::SundryReceiptStore, materials::SundryReceipt>(&docs::sundryReceipt)},
        {"LossStore", {QStringLiteral("材料报损表")}, {}, QStringLiteral("remark"), 50, {}, lossSave()},
        {"IssueStore", {QStringLiteral("材料出库表")}, {}, QStringLiteral("remark"), 100, {}, issueSave()},
        {"ReturnStore", {QStringLiteral("材料退库表")}, {}, QStringLiteral("remark"), 100, {}, returnSave()},
        {"BorrowStore", {QStringLiteral("借用表")}, {}, QStringLiteral("remark"), 100, {}, borrowSave()},
        {"TransferStore", {QStringLiteral("材料调拨表")}, {}, QStringLiteral("remark"), 100, {}, transferSave()},
        {"DirectDeliveryStore", {QStringLiteral("大材直进直出表")}, {}, QStringLiteral("stage"), 50, {},
         directDeliverySave()},
        {"AttendanceStore", {QStringLiteral("员工考勤表")}, QStringLiteral("overtime"), QStringLiteral("person"), 30,
         QStringLiteral("date"), attendanceSave(),
         {{QStringLiteral("overtime"), QStringLiteral("lines")}, {QStringLiteral("person"), QStringLiteral("lines")}}},
        {"SiteUnitsStore", {QStringLiteral("承包商")}, {}, QStringLiteral("name"), 50, {}, siteUnitSave()},
        {"UserManagementStore", {QStringLiteral("部门表")}, {}, QStringLiteral("groupName"), 50, {}, departmentSave()},
        {"CatalogueStore", {QStringLiteral("材料品名表")}, {}, QStringLiteral("TxtPm1"), 80, {}, catalogueNameSave()},
        {"SiteRecordStore", {QStringLiteral("会议纪要")}, {}, QStringLiteral("会议主题"), 200, QStringLiteral("日期"),
         meetingMinutesSave()},
        {"LoanRepaymentEntry", {QStringLiteral("借款表")}, QStringLiteral("amount"), QStringLiteral("remark"), 100, {},
         loanEntrySave()},
        {"AdjustmentStore", {QStringLiteral("合同奖励表")}, QStringLiteral("金额"), QStringLiteral("奖励原因"), 80, {},
         rewardSave()},
        {"SupplierSettlementStore", {QStringLiteral("供应商结算表"), QStringLiteral("材料入库表")}, {},
         QStringLiteral("remark"), 100, {}, supplierSettlementSave()},
        {"WorksSettlementStore", {QStringLiteral("合同结算表"), QStringLiteral("合同表")}, QStringLiteral("actualAmount"),
         QStringLiteral("remark"), 100, QStringLiteral("date"), worksSettlementSave(), {}, docs::addWorkLine},
        {"PurchaseContractSettlementStore", {QStringLiteral("供应商结算表"), QStringLiteral("供销合同表"), QStringLiteral("材料入库表")},
         purchasing::purchase_contract_settlement_field::kAmount, purchasing::purchase_contract_settlement_field::kRemark, 100, {},
         contractSettlementSave(), {}, docs::addPurchaseContract},
        {"BorrowReturnStore", {QStringLiteral("借用表")}, {}, QStringLiteral("remark"), 100, {}, borrowReturnSave(), {},
         [](Db& db) {
             // The loan is saved through the store itself, with an empty member and so unchanged.
             // It happens before the first snapshot, so the loan counts as part of the starting
             // state. A prepare function returns nothing, so a failure here stops the program
             // instead of showing up later as a puzzling refusal of the return.
             if (!borrowSave()(db, user(), {}, {}).saved())
                 qFatal("the loan to return was not saved");
         }},
        {"StocktakeStore", {QStringLiteral("盘点表"), QStringLiteral("材料规格表")}, QStringLiteral("count"),
         QStringLiteral("remark"), 100, QStringLiteral("date"), stocktakeSave(), {{QStringLiteral("count"), QStringLiteral("lines")}}},
    };
}

// Compares the whole name with its variant, so "MoneyDocumentStore" alone finds nothing. An
// unknown name ends the program through qFatal(), which does not come back, so no return has to
// follow it.
const Entry& entryNamed(const QString& name)
{
    // Static because a reference into it is returned: the entries must outlive the call. It is
    // filled at the first call and reused for the later rows.
    static const std::vector<Entry> all = entries();
    for (const Entry& e : all)
        if (name == QString::fromUtf8(e.store))
            return e;
    qFatal("no store %s", qPrintable(name));
}

// Stores that save without a typed text or number reaching the database:
// their values are picked, computed or hashed before they are written.
const QStringList kNoTypedInput = {
    QStringLiteral("ReviewLevelsStore"),                // levels picked from a list
    QStringLiteral("PasswordChangeStore"),              // the password is stored hashed
    QStringLiteral("OperationPasswordSettingsStore"),   // the same
    QStringLiteral("FtpSettingsStore"),                 // the settings file, not the database
};

// Stores that save typed input and have no case of their own in this
// table yet: each passes its texts through the shared checks, but no case
// here proves it.
const QStringList kNotYetInTable = {
};

// The classes of the program's sources below src/ (windows and frames
// aside) that answer a save with a SaveOutcome.
QStringList storesThatSave(const QString& root)
{
    // Finds classes whose declaration starts a line and takes the body up to the first line that
    // begins with "};". The part [^{;]* lets a base class list through but stops at a semicolon,
    // so a forward declaration such as "class Db;" is no match. The dot has to match line breaks,
    // or no body of several lines would be found.
    static const QRegularExpression classBody(QStringLiteral("\\nclass (\\w+)[^{;]*\\{(.*?)\\n\\};"),
                                              QRegularExpression::DotMatchesEverythingOption);
    // Looks for a function by its return type: SaveOutcome, or a longer name ending in Save, then
    // a name and an opening parenthesis. "SaveOutcome saveDay(" matches; "SaveOutcome outcome;"
    // does not, for want of the parenthesis. A store whose save returns a type named otherwise is
    // not found.
    static const QRegularExpression save(QStringLiteral("\\b(SaveOutcome|\\w+Save) \\w+\\("));
    QStringList stores;
    QDirIterator it(root + QStringLiteral("/src"), {QStringLiteral("*.h")}, QDir::Files, QDirIterator::Subdirectories);
    while (it.hasNext()) {
        const QString path = it.next();
        if (path.endsWith(QStringLiteral("_window.h")) || path.contains(QStringLiteral("/src/ui/")))
            continue;
        QFile file(path);
        if (!file.open(QIODevice::ReadOnly))
            continue;
        const QString text = QString::fromUtf8(file.readAll());
        for (auto m = classBody.globalMatch(text); m.hasNext();) {
            const QRegularExpressionMatch match = m.next();
            if (match.captured(2).contains(save))
                stores << match.captured(1);
        }
    }
    // The directory iterator promises no order, so sorting keeps the list of stores in a failure
    // message the same from run to run.
    stores.sort();
    return stores;
}

// The rows of the tables a save may write, each table's rows sorted: an
// update shows as well as an insert.
QStringList snapshot(Db& db, const Entry& e)
{
    QStringList tables;
    // A table named both by the entry and by kLedger, such as 员工表 for EmployeeStore, is simply
    // read and compared twice.
    for (const QString& table : e.tables + kLedger) {
        // A table name cannot be bound as a parameter, hence the insertion into the text; the
        // names come from the constants in this table only. Without ORDER BY the rows may come in
        // a different order each time, which the sort below evens out.
        const platform::Rows rows = db.query(QStringLiteral("SELECT * FROM %1").arg(table));
        QStringList lines;
        for (int r = 0; r < rows.size(); ++r) {
            QStringList cells;
            for (const QVariant& v : rows.row(r))
                cells << platform::textOf(v);
            lines << cells.join(u'|');
        }
        lines.sort();
        // The table's name goes in front, so a failed comparison of two snapshots shows which
        // table changed.
        tables << table + u':' + lines.join(u'\n');
    }
    return tables;
}

} // namespace

// Qt Test calls a slot once for each row that the slot of the same name ending in _data has added,
// so the names of each pair must stay in step. The last three slots have no data function and run
// once. No state is kept in the class; each test body that needs a database creates its own.
class TypedInputTest : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void badInputIsRefusedNamingItsField_data();
    void badInputIsRefusedNamingItsField();
    void validDocumentSaves_data();
    void validDocumentSaves();
    void unstorableSearchTextReachesNoDriver();
    void unstorableTextInAWriteIsRefusedAndRolledBack();
    void everyStoreThatSavesIsInTheTable();
};

void TypedInputTest::badInputIsRefusedNamingItsField_data()
{
    QTest::addColumn<QString>("store");
    QTest::addColumn<QString>("member");
    QTest::addColumn<QString>("value");
    // The second part of each pair is only for the row label, which reads for example "FineStore:
    // amount thousands". Labels should stay distinct, as a single row is selected by its label on
    // the command line.
    const std::pair<Bad, const char*> numbers[] = {
        {Bad::Trailing, "text after it"}, {Bad::Thousands, "thousands"}, {Bad::Exponent, "exponent"}};
    const std::pair<Bad, const char*> texts[] = {
        {Bad::Nul, "NUL"}, {Bad::LoneSurrogate, "lone surrogate"}, {Bad::TooLong, "too long"}};
    for (const Entry& e : entries()) {
        const QString store = QString::fromUtf8(e.store);
        // Entries without a typed number skip these rows. Width is passed as 0 because the number
        // kinds ignore it; only the text rows below need the real one.
        if (!e.number.isEmpty())
            for (const auto& [bad, name] : numbers)
                QTest::addRow("%s: %s %s", e.store, qPrintable(e.number), name) << store << e.number << badValue(bad, 0);
        for (const auto& [bad, name] : texts)
            QTest::addRow("%s: %s %s", e.store, qPrintable(e.text), name) << store << e.text << badValue(bad, e.width);
        if (!e.date.isEmpty())
            QTest::addRow("%s: %s none", e.store, qPrintable(e.date)) << store << e.date << badValue(Bad::NoDate, 0);
    }
}

void TypedInputTest::badInputIsRefusedNamingItsField()
{
    QFETCH(QString, store);
    QFETCH(QString, member);
    QFETCH(QString, value);
    // A new database for each row: a save that goes through by mistake cannot influence the next
    // row.
    TestDb t(TestDb::Content::Seeded);
    docs::addReferences(t.db());
    const Entry& e = entryNamed(store);
    // Must run after the references and before the snapshot. After the references, because the
    // prepared documents may point to them; before the snapshot, because the added rows would
    // otherwise look like something the refused save had written.
    if (e.prepare)
        e.prepare(t.db());
    const Session s = user();
    const QStringList before = snapshot(t.db(), e);

    const SaveOutcome outcome = e.save(t.db(), s, member, value);

    // Refused is asked for explicitly, as a save that failed in the database would also not have
    // saved. The message is shown because it tells which check spoke up instead.
    QVERIFY2(outcome.status == SaveOutcome::Status::Refused, qPrintable(outcome.refusal.message));
    // Looks for the member first, then for "*", and falls back on the member itself.
    // AttendanceStore's "person" gives "lines"; HaulageStore's "remark" has no entry of its own
    // and gets "lines" through "*"; AttendanceStore's "date" has neither and stays "date".
    QCOMPARE(outcome.refusal.field, e.refusedAs.value(member, e.refusedAs.value(QStringLiteral("*"), member)));
    // The refusal may describe the bad input but must not carry its NUL along into the text shown
    // to the user.
    QVERIFY(!outcome.refusal.message.contains(u'\0'));
    QCOMPARE(snapshot(t.db(), e), before);
}

void TypedInputTest::validDocumentSaves_data()
{
    QTest::addColumn<QString>("store");
    for (const Entry& e : entries())
        QTest::newRow(e.store) << QString::fromUtf8(e.store);
}

// The counterpart to the refusals: same database contents, same session and same adapter, only
// with an empty member. If a fixture stopped being valid, a bad-input row might be refused for
// that reason instead, and this test would show it.
void TypedInputTest::validDocumentSaves()
{
    QFETCH(QString, store);
    TestDb t(TestDb::Content::Seeded);
    docs::addReferences(t.db());
    const Entry& e = entryNamed(store);
    if (e.prepare)
        e.prepare(t.db());
    const SaveOutcome outcome = e.save(t.db(), user(), QString(), QString());
    QVERIFY2(outcome.saved(), qPrintable(outcome.refusal.message));
}

// A search text the database cannot hold is refused before the statement
// is sent, on every backend alike, with the program's own words.
void TypedInputTest::unstorableSearchTextReachesNoDriver()
{
    TestDb t;
    // The NUL stands at the very end here, and 0xDC00 is the second half of a pair without its
    // first, so both differ from the values in badValue(). The query at the end uses a complete
    // pair and expects no rows, since no fine has that name.
    for (const QString& text : {QStringLiteral("a") + QChar(u'\0'), QStringLiteral("b") + QChar(char16_t(0xDC00))}) {
        try {
            t->query(QStringLiteral("SELECT 编号 FROM 罚款表 WHERE 姓名 = ? ORDER BY 编号"), {text});
            // Reached only if query() returned, which means that the text was accepted. An
            // exception of another type is not caught below and fails the test as well.
            QFAIL("the search ran");
        } catch (const platform::UnstorableText& e) {
            QCOMPARE(e.text(), platform::kUnstorableText);
        }
    }
    // A complete pair outside the basic plane is a character like any other.
    QVERIFY(t->query(QStringLiteral("SELECT 编号 FROM 罚款表 WHERE 姓名 = ? ORDER BY 编号"), {QStringLiteral("😀")}).isEmpty());
}

// A text no store declared still never reaches the server: the save is
// refused in the program's words (not failed) and what it wrote before
// rolls back.
void TypedInputTest::unstorableTextInAWriteIsRefusedAndRolledBack()
{
    TestDb t;
    const QString bad = QStringLiteral("甲") + QChar(u'\0');
    const SaveOutcome outcome = common::saveInTransaction(t.db(), [&] {
        // A valid row comes first so that there is something to roll back; with the bad insert
        // alone, the count of 0 below would prove nothing about the transaction.
        t->exec(QStringLiteral("INSERT INTO 工种(编号, 名称) VALUES (1, '木工')"));
        // Throws, so done() below is not reached. The lambda does not catch it:
        // saveInTransaction() has to turn the exception into a refusal.
        t->exec(QStringLiteral("INSERT INTO 工种(编号, 名称) VALUES (2, ?)"), {bad});
        return SaveOutcome::done();
    });
    QCOMPARE(outcome.status, SaveOutcome::Status::Refused);
    QCOMPARE(outcome.refusal.message, platform::kUnstorableText);
    // Counts the whole table, so it relies on the default TestDb having no rows in 工种. A result of
    // 1 would mean that the first insert had survived.
    QCOMPARE(t->scalar(QStringLiteral("SELECT COUNT(*) FROM 工种")).toInt(), 0);
    // The same rule for the second transaction helper, this time with a bad text in a condition
    // and not in a stored value. The return type is spelled out because it cannot be deduced from
    // an empty {}.
    const common::WriteOutcome write = common::writeInTransaction(t.db(), [&]() -> QStringList {
        t->exec(QStringLiteral("DELETE FROM 工种 WHERE 名称 = ?"), {bad});
        return {};
    });
    // A refusal is the third possible result, neither ok nor failed, so both flags must be false.
    QVERIFY(!write.ok && !write.failed);
    QCOMPARE(write.refusal.message, platform::kUnstorableText);
}

// A store added later that saves typed input and has no case above fails
// here until it gets one (or is listed as taking none).
void TypedInputTest::everyStoreThatSavesIsInTheTable()
{
    const QString root = qEnvironmentVariable("QUARROW_SOURCE_ROOT");
    // With the variable unset, root is empty and the path becomes "/src". Asking here gives a
    // message that names the variable, where the scan would merely come back without any stores.
    QVERIFY2(QDir(root + QStringLiteral("/src")).exists(), "QUARROW_SOURCE_ROOT names no source tree");
    QSet<QString> listed;
    // Cuts off the variant: the four entries from "MoneyDocumentStore/loan" to
    // "MoneyDocumentStore/receipt" all become "MoneyDocumentStore" and count once in the set.
    for (const Entry& e : entries())
        listed << QString::fromUtf8(e.store).section(u'/', 0, 0);
    const QStringList found = storesThatSave(root);
    // Shows that the scan works at all. If the patterns no longer fitted the headers, found would
    // be empty, nothing would be missing and the check below would pass without having looked at a
    // single store.
    QVERIFY(found.contains(QStringLiteral("FineStore")));
    QStringList missing;
    for (const QString& store : found)
        if (!listed.contains(store) && !kNoTypedInput.contains(store) && !kNotYetInTable.contains(store))
            missing << store;
    QVERIFY2(missing.isEmpty(), qPrintable(QStringLiteral("stores without a case: ") + missing.join(u' ')));
    // Checks the lists in the other direction. A listed name must still be a class that saves and
    // must not have an entry too, so a store that is renamed, removed or given a case has to be
    // taken off its list.
    for (const QString& store : kNotYetInTable + kNoTypedInput)
        QVERIFY2(found.contains(store) && !listed.contains(store), qPrintable(store + QStringLiteral(" is listed wrongly")));
}

// The .moc file is included because the Q_OBJECT class is defined in a .cpp file, and it has to
// come after the class definition it refers to.
QUARROW_TEST(TypedInputTest)
#include "typed_input_test.moc"
