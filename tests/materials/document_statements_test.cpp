/*
 * Pins how many SQL statements the material documents send for a save, load, second save, review
 * pass, undo and delete, so that a change which adds a query per line makes a test fail. A
 * document kind is described as a Case, a bundle of callables: prepare fills the tables, save
 * builds a document of n lines and returns its number, and that number is what the later steps
 * work from. caseNamed turns a row name of the data table into its Case, and verifyCounts receives
 * it with the user and the expected counts. Kinds whose lines are documents of their own return
 * their numbers joined by commas. The return of a loan has its own test, which reads the statement
 * counter directly.
 */
#include "common/session.h"
#include "masterdata/stocktake_store.h"
#include "materials/borrow_store.h"
#include "materials/bulk_issue_store.h"
#include "materials/bulk_receipt_store.h"
#include "materials/bulk_return_store.h"
#include "materials/direct_delivery_store.h"
#include "materials/loss_store.h"
#include "materials/sundry_issue_store.h"
#include "materials/sundry_receipt_store.h"
#include "materials/sundry_return_store.h"
#include "materials/transfer_store.h"

#include "materials/borrow_return_store.h"

#include "document_statements.h"
#include "test_registry.h"

#include <QTest>
#include <functional>

using Status = common::SaveOutcome::Status;
using document_statements::Case;
using document_statements::Db;
using document_statements::Expected;
using document_statements::done;
using document_statements::numberOf;

// The statements of every material document's save, load, delete, found
// lines saved again and review decisions: a document of ten lines sends
// exactly what one of one line does.
namespace material_statements {

// The documents, the session's permitted sites and the review level rows all use this one name. If
// they differed, the level row would no longer be for the site the documents carry.
const QString kSite = QStringLiteral("一号工地");

// Lines and stock rows both get their names here, so line i of a document names a material that
// addStock has put in stock, for i from 0 to 99.
QString material(int i)
{
    return QStringLiteral("料%1").arg(i);
}

QString storeOf(int i)
{
    return i % 2 ? QStringLiteral("二号库") : QStringLiteral("一号库");
}

// Rows marked hundredLines save a document of 100 lines, which names materials 0 to 99. A smaller
// number here would leave the last lines without a stock row and change what such a save has to
// do.
constexpr int kMaterials = 100;

// A hundred materials in both stores, of both classes, 100 of each at 10.
void addStock(Db& db)
{
    // The ids 1 and 2 are the ones the stock rows below refer to and the ones user() lists as its
    // stores; the names are those storeOf returns.
    db.exec(QStringLiteral("INSERT INTO 库房信息表(编号, 名称) VALUES (1, '一号库'), (2, '二号库')"));
    QStringList rows;
    int id = 0;
    // Two stores, two classes and a hundred names make 400 rows with ids 1 to 400. Material 5 of
    // 零星材料 in store 2 follows 200 rows of store 1 and 100 of 大材, so its id is 306. A name occurs
    // once per class in a store, with the same specification and unit, so only the class tells the
    // two rows apart.
    for (int store = 1; store <= 2; ++store)
        for (const char* category : {"大材", "零星材料"})
            for (int i = 0; i < kMaterials; ++i)
                rows << QStringLiteral("(%1, '%2', '', '%3', 'Φ12', '吨', %4, 100, 1000, 10)")
                            .arg(++id)
                            .arg(QString::fromUtf8(category), material(i))
                            .arg(store);
    // All rows go in as one statement, which keeps the preparation short. The figures agree with
    // each other: 100 pieces at an average price of 10 are worth 1000.
    db.exec(QStringLiteral("INSERT INTO 材料规格表(编号, 类别, 类别2, 品名, 规格, 单位, 库房编号, 数量, 金额, 单位平均价格) VALUES ") +
            rows.join(u','));
}

// A user with both stores, the test site and a function list of 200 characters, all '1'. The name
// 张三 is also the maker of the return lines and the transferrer of the transfer lines.
common::Session user()
{
    common::Session s;
    s.personId = QStringLiteral("7");
    s.personName = QStringLiteral("张三");
    s.sites = {kSite};
    s.stores = {1, 2};
    s.functionList = QString(200, u'1');
    return s;
}

// Fills the fields that receipt, direct delivery and issue lines have in common, so Line can be
// any type with these members. The amount is quantity times price, 4 × 2 = 8, and has to be
// changed together with them.
template <class Line>
Line receiptLine(int i)
{
    Line l;
    l.name = material(i);
    l.spec = QStringLiteral("Φ12");
    l.unit = QStringLiteral("吨");
    l.quantity = 4;
    l.price = 2;
    l.amount = 8;
    l.storeName = storeOf(i);
    return l;
}

// Gives the header without lines; the caller adds them. DirectDelivery has these members too, and
// its case sets department, picker and stage on top.
template <class Document>
Document receiptHeader()
{
    Document d;
    d.date = QDate(2024, 3, 15);
    d.site = kSite;
    d.supplier = QStringLiteral("宏达建材");
    d.paidFlag = materials::kPaid;
    d.paymentWay = QStringLiteral("现金");
    d.buyer = QStringLiteral("李四");
    return d;
}

// Makes a load step for stores with a load(number) whose result carries a version. Any extra
// constructor arguments are captured by copy, because the lambda outlives this call. A document
// that isn't found gives nullopt, which stays distinct from a found one with an empty version.
template <class Store, class... Kind>
auto loaded(Kind&&... kind)
{
    return [=](Db& db, const common::Session& s, const QString& number) -> std::optional<QString> {
        const auto document = Store(db, s, kind...).load(number);
        return document ? std::optional<QString>(document->version) : std::nullopt;
    };
}

// The delete step that matches loaded: the store gets the number together with the version, and
// only the ok flag of its answer is passed on. A new store object is built on each call, so no
// state is carried over from the save.
template <class Store, class... Kind>
auto removed(Kind&&... kind)
{
    return [=](Db& db, const common::Session& s, const QString& number, const QString& version) {
        return Store(db, s, kind...).remove(number, version).ok;
    };
}

// A receipt kind reviewed at level 1: its save waits, a pass posts its
// stock and ledger row, the undo takes them back.
template <class Store, class... Kind>
Case reviewed(Case c, const QString& kindName, Kind&&... kind)
{
    // Replaces the prepare step of the case passed in, so it has to call addStock itself; save,
    // load and remove stay as they were. The level row is for kSite, the site in the receipt
    // header, and for the given kind name.
    c.prepare = [kindName](Db& db) {
        addStock(db);
        db.exec(QStringLiteral("INSERT INTO 功能审核级别表(工地名称, 功能名称, 审核级别) VALUES (?, ?, 1)"), {kSite, kindName});
    };
    c.pass = [=](Db& db, const common::Session& s, const QString& number) {
        return done(Store(db, s, kind...).pass(number, QStringLiteral("同意")));
    };
    c.undo = [=](Db& db, const common::Session& s, const QString& number) {
        return done(Store(db, s, kind...).undo(number));
    };
    return c;
}

// Found lines, each a document of its own, saved again with their numbers
// and versions as found and one value changed on each.
QList<QString> numbersOf(const QString& saved)
{
    return saved.split(u',');
}

// The plain receipt, also the base of the reviewed one. Steps a kind doesn't have are left unset
// in its Case, and its row in the data table holds -1 in those places, so the two must be changed
// together.
Case bulkReceipt()
{
    Case c;
    c.prepare = addStock;
    c.save = [](Db& db, const common::Session& s, int n) {
        auto d = receiptHeader<materials::BulkReceipt>();
        for (int i = 0; i < n; ++i)
            d.lines.push_back(receiptLine<materials::BulkReceiptLine>(i));
        return numberOf(materials::BulkReceiptStore(db, s).save(d));
    };
    c.load = loaded<materials::BulkReceiptStore>();
    c.remove = removed<materials::BulkReceiptStore>();
    return c;
}

// A receipt of materials no store holds yet, the user agreeing to create
// every row: the new stock rows and catalogue names go in at once.
Case bulkReceiptOfNewMaterials()
{
    Case c;
    // Only the stores are created, not the stock, since addStock would supply the very materials
    // this case needs to be absent.
    c.prepare = [](Db& db) {
        db.exec(QStringLiteral("INSERT INTO 库房信息表(编号, 名称) VALUES (1, '一号库'), (2, '二号库')"));
    };
    c.save = [](Db& db, const common::Session& s, int n) {
        auto d = receiptHeader<materials::BulkReceipt>();
        common::Answers yes{true, {}};
        for (int i = 0; i < n; ++i) {
            d.lines.push_back(receiptLine<materials::BulkReceiptLine>(i));
            // The answers are kept by line index, so three lines need 0, 1 and 2 in the set. A
            // line left out would not have the user's agreement to create its row.
            yes.yes.insert(i);
        }
        return numberOf(materials::BulkReceiptStore(db, s).save(d, yes));
    };
    c.load = loaded<materials::BulkReceiptStore>();
    return c;
}

Case sundryReceipt()
{
    Case c;
    c.prepare = addStock;
    c.save = [](Db& db, const common::Session& s, int n) {
        auto d = receiptHeader<materials::SundryReceipt>();
        for (int i = 0; i < n; ++i)
            d.lines.push_back(receiptLine<materials::SundryReceiptLine>(i));
        return numberOf(materials::SundryReceiptStore(db, s).save(d));
    };
    c.load = loaded<materials::SundryReceiptStore>();
    c.remove = removed<materials::SundryReceiptStore>();
    return c;
}

// Takes the function that returns the kind, not the kind itself: the lambdas keep the pointer and
// call it for each store they build, so the store is handed the function's own reference and not
// one to a copy inside a lambda. This is why load and remove are written out here and don't use
// loaded and removed.
Case directDelivery(const materials::DirectDeliveryKind& (*kind)())
{
    Case c;
    c.prepare = addStock;
    c.save = [kind](Db& db, const common::Session& s, int n) {
        auto d = receiptHeader<materials::DirectDelivery>();
        d.department = QStringLiteral("木工班");
        d.picker = QStringLiteral("王五");
        d.stage = QStringLiteral("基础");
        for (int i = 0; i < n; ++i)
            d.lines.push_back(receiptLine<materials::DirectDeliveryLine>(i));
        return numberOf(materials::DirectDeliveryStore(db, s, kind()).save(d));
    };
    c.load = [kind](Db& db, const common::Session& s, const QString& number) -> std::optional<QString> {
        const auto document = materials::DirectDeliveryStore(db, s, kind()).load(number);
        return document ? std::optional<QString>(document->version) : std::nullopt;
    };
    c.remove = [kind](Db& db, const common::Session& s, const QString& number, const QString& version) {
        return materials::DirectDeliveryStore(db, s, kind()).remove(number, version).ok;
    };
    return c;
}

// Does for direct deliveries what reviewed does for receipts, again through the kind function.
// kind and kindName must belong together: the first selects the store's behaviour, the second the
// review level row.
Case reviewedDirectDelivery(const materials::DirectDeliveryKind& (*kind)(), const QString& kindName)
{
    Case c = directDelivery(kind);
    c.prepare = [kindName](Db& db) {
        addStock(db);
        db.exec(QStringLiteral("INSERT INTO 功能审核级别表(工地名称, 功能名称, 审核级别) VALUES (?, ?, 1)"), {kSite, kindName});
    };
    c.pass = [kind](Db& db, const common::Session& s, const QString& number) {
        return done(materials::DirectDeliveryStore(db, s, kind()).pass(number, QStringLiteral("同意")));
    };
    c.undo = [kind](Db& db, const common::Session& s, const QString& number) {
        return done(materials::DirectDeliveryStore(db, s, kind()).undo(number));
    };
    return c;
}

// Serves both issue stores, which take the same Issue document. The 4 pieces a line takes are well
// within the 100 that addStock puts in each row, so stock does not run short even with many lines.
template <class Store>
Case issue()
{
    Case c;
    c.prepare = addStock;
    c.save = [](Db& db, const common::Session& s, int n) {
        materials::Issue d;
        d.date = QDate(2024, 3, 15);
        d.site = kSite;
        d.department = QStringLiteral("木工班");
        d.stage = QStringLiteral("基础");
        d.picker = QStringLiteral("王五");
        for (int i = 0; i < n; ++i) {
            auto l = receiptLine<materials::IssueLine>(i);
            // The stock rows are inserted with an empty 类别2; the line's subclass is emptied
            // explicitly so that it doesn't depend on the default of the type.
            l.subclass.clear();
            d.lines.push_back(l);
        }
        return numberOf(Store(db, s).save(d));
    };
    c.load = loaded<Store>();
    c.remove = removed<Store>();
    return c;
}

// Builds the lines both for the first save and for the second one. The number T is only a filler:
// asFound overwrites it with the real number before the lines are saved again.
std::vector<materials::ReturnLine> returnLines(int n)
{
    std::vector<materials::ReturnLine> lines;
    for (int i = 0; i < n; ++i) {
        materials::ReturnLine l;
        l.number = QStringLiteral("T");
        l.date = QDate(2024, 3, 15);
        l.site = kSite;
        l.department = QStringLiteral("木工班");
        l.name = material(i);
        l.spec = QStringLiteral("Φ12");
        l.quantity = 4;
        l.stage = QStringLiteral("基础");
        l.person = QStringLiteral("王五");
        l.maker = QStringLiteral("张三");
        l.unit = QStringLiteral("吨");
        l.storeName = storeOf(i);
        l.price = 2;
        l.amount = 8;
        lines.push_back(l);
    }
    return lines;
}

// A line's number and version as found: the save's numbers in line order.
template <class Line, class Versions>
bool asFound(std::vector<Line>& lines, const QString& saved, Versions versionsOf)
{
    const QStringList numbers = numbersOf(saved);
    const std::map<QString, QString> versions = versionsOf(numbers);
    if (numbers.size() != qsizetype(lines.size()) || versions.size() != lines.size())
        return false;
    for (size_t i = 0; i < lines.size(); ++i) {
        lines[i].number = numbers.at(qsizetype(i));
        lines[i].version = versions.at(lines[i].number);
    }
    return true;
}

template <class Store>
Case stockReturn()
{
    Case c;
    c.prepare = addStock;
    // The flag is true for new lines and false in resave, where the lines already carry the
    // numbers and versions asFound gave them.
    c.save = [](Db& db, const common::Session& s, int n) { return numberOf(Store(db, s).save(returnLines(n), true, {})); };
    // The lines' count is the number's: each line of a new return is a
    // document of its own.
    c.load = [](Db& db, const common::Session& s, const QString& saved) -> std::optional<QString> {
        const auto versions = Store(db, s).versionsOf(numbersOf(saved));
        // One version stands for the whole set, that of the first number in key order. It shows
        // that something was found; resave and the check in asFound are what look at all the
        // numbers.
        return versions.empty() ? std::nullopt : std::optional<QString>(versions.begin()->second);
    };
    c.resave = [](Db& db, const common::Session& s, const QString& saved, const QString&) {
        Store store(db, s);
        // The lines are rebuilt from the number of saved documents, so they equal the first save's
        // lines except for number and version. The quantity then goes from 4 to 3 and the amount
        // from 8 to 6, which keeps the price at 2 and makes every line a real change.
        std::vector<materials::ReturnLine> lines = returnLines(int(numbersOf(saved).size()));
        if (!asFound(lines, saved, [&](const QStringList& numbers) { return store.versionsOf(numbers); }))
            return false;
        for (auto& l : lines)
            l.quantity = 3, l.amount = 6;
        return !numberOf(store.save(lines, false, {})).isEmpty();
    };
    return c;
}

// All lines go from the first store to the second instead of alternating. addStock has put each 大材
// material in both, so source and target rows exist already.
std::vector<materials::TransferLine> transferLines(int n)
{
    std::vector<materials::TransferLine> lines;
    for (int i = 0; i < n; ++i) {
        materials::TransferLine l;
        l.date = QDate(2024, 3, 15);
        l.name = material(i);
        l.spec = QStringLiteral("Φ12");
        l.unit = QStringLiteral("吨");
        l.category = QStringLiteral("大材");
        l.quantity = 4;
        l.price = 2;
        l.amount = 8;
        l.sourceStore = QStringLiteral("一号库");
        l.targetStore = QStringLiteral("二号库");
        l.sourceSite = kSite;
        l.transferrer = QStringLiteral("张三");
        l.collector = QStringLiteral("王五");
        lines.push_back(l);
    }
    return lines;
}

Case transfer()
{
    Case c;
    c.prepare = addStock;
    c.save = [](Db& db, const common::Session& s, int n) {
        // The numbers come from the lines the store hands back, not from the outcome, and are
        // joined in line order, which asFound relies on later. If nothing was saved, the outcome
        // goes through numberOf like that of the other kinds.
        const materials::TransferSave saved = materials::TransferStore(db, s).save(transferLines(n));
        QStringList numbers;
        for (const auto& l : saved.lines)
            numbers << l.number;
        return saved.outcome.saved() ? numbers.join(u',') : numberOf(saved.outcome);
    };
    c.load = [](Db& db, const common::Session& s, const QString& saved) -> std::optional<QString> {
        const auto versions = materials::TransferStore(db, s).versionsOf(numbersOf(saved));
        return versions.empty() ? std::nullopt : std::optional<QString>(versions.begin()->second);
    };
    c.resave = [](Db& db, const common::Session& s, const QString& saved, const QString&) {
        materials::TransferStore store(db, s);
        std::vector<materials::TransferLine> lines = transferLines(int(numbersOf(saved).size()));
        if (!asFound(lines, saved, [&](const QStringList& numbers) { return store.versionsOf(numbers); }))
            return false;
        for (auto& l : lines)
            l.quantity = 3, l.amount = 6;
        return store.save(lines).outcome.saved();
    };
    return c;
}

Case stocktake()
{
    Case c;
    c.prepare = addStock;
    c.save = [](Db& db, const common::Session& s, int n) {
        // Quantities are given as text here. 100 is what addStock puts in the row, and 90 differs
        // from it, so each line has a discrepancy of 10 to deal with.
        masterdata::StocktakeDraft d{QStringLiteral("大材"), QStringLiteral("王五"), QStringLiteral("一号库"),
                                     QString(), QStringLiteral("2024-05-31"), {}};
        for (int i = 0; i < n; ++i)
            d.lines.push_back({material(i), QStringLiteral("Φ12"), QStringLiteral("吨"), QStringLiteral("100"),
                               QStringLiteral("90"), std::nullopt});
        return numberOf(masterdata::StocktakeStore(db, s).save(d));
    };
    // A stocktake has no version to report here: a found one gives an empty string inside the
    // optional, a missing one nullopt. The return type must be spelled out, because the two
    // returns have different types.
    c.load = [](Db& db, const common::Session& s, const QString& number) -> std::optional<QString> {
        if (masterdata::StocktakeStore(db, s).lines(number).empty())
            return std::nullopt;
        return QString();
    };
    return c;
}

// A write-off is one material: its statements are held beside the others.
Case loss()
{
    Case c;
    c.prepare = addStock;
    // The line count is ignored, so a run with ten lines saves the same single material as a run
    // with one. The price of 10 is the stock's average price, and 2 × 10 gives the amount of 20.
    c.save = [](Db& db, const common::Session& s, int) {
        materials::Loss l;
        l.date = QDate(2024, 3, 15);
        l.site = kSite;
        l.category = QStringLiteral("大材");
        l.name = material(0);
        l.spec = QStringLiteral("Φ12");
        l.unit = QStringLiteral("吨");
        l.quantity = 2;
        l.price = 10;
        l.amount = 20;
        l.reporter = QStringLiteral("王五");
        l.storeName = QStringLiteral("一号库");
        return numberOf(materials::LossStore(db, s).save(l));
    };
    c.load = loaded<materials::LossStore>();
    c.remove = removed<materials::LossStore>();
    return c;
}

// Loan lines carry no price or amount, so resave changes the quantity alone. The class is 零星材料,
// which picks one of the two stock rows that share the name in a store.
std::vector<materials::BorrowLine> borrowLines(int n)
{
    std::vector<materials::BorrowLine> lines;
    for (int i = 0; i < n; ++i) {
        materials::BorrowLine l;
        l.date = QDate(2024, 3, 15);
        l.name = material(i);
        l.spec = QStringLiteral("Φ12");
        l.quantity = 4;
        l.person = QStringLiteral("王五");
        l.site = kSite;
        l.department = QStringLiteral("木工班");
        l.unit = QStringLiteral("吨");
        l.storeName = storeOf(i);
        l.category = QStringLiteral("零星材料");
        lines.push_back(l);
    }
    return lines;
}

Case borrowing()
{
    Case c;
    c.prepare = addStock;
    c.save = [](Db& db, const common::Session& s, int n) {
        return numberOf(materials::BorrowStore(db, s).save(borrowLines(n), true));
    };
    c.load = [](Db& db, const common::Session& s, const QString& saved) -> std::optional<QString> {
        const auto versions = materials::BorrowStore(db, s).versionsOf(numbersOf(saved));
        return versions.empty() ? std::nullopt : std::optional<QString>(versions.begin()->second);
    };
    c.resave = [](Db& db, const common::Session& s, const QString& saved, const QString&) {
        materials::BorrowStore store(db, s);
        std::vector<materials::BorrowLine> lines = borrowLines(int(numbersOf(saved).size()));
        if (!asFound(lines, saved, [&](const QStringList& numbers) { return store.versionsOf(numbers); }))
            return false;
        for (auto& l : lines)
            l.quantity = 3;
        return !numberOf(store.save(lines, false)).isEmpty();
    };
    c.remove = [](Db& db, const common::Session& s, const QString& saved, const QString&) {
        // Deletes just the first of the saved loans and looks its version up again, ignoring the
        // one passed in. The load's version belongs to the lowest number in key order, which need
        // not be the first in line order, for instance where "10" sorts before "9"; number and
        // version must be of the same document.
        materials::BorrowStore store(db, s);
        const QString first = numbersOf(saved).front();
        return done(store.remove(first, store.versionsOf({first}).at(first)));
    };
    return c;
}

// The map holds functions, not finished cases, so it is built once while each call gets a fresh
// Case. The names must match the rows of the data table exactly: at() throws for a name without an
// entry.
Case caseNamed(const QString& name)
{
    namespace K = names::review_kind;
    static const std::map<QString, std::function<Case()>> cases = {
        {QStringLiteral("大材入库"), bulkReceipt},
        {QStringLiteral("零星材料入库"), sundryReceipt},
        {QStringLiteral("大材入库新建库存"), bulkReceiptOfNewMaterials},
        {QStringLiteral("大材入库审核"), [] { return reviewed<materials::BulkReceiptStore>(bulkReceipt(), K::kBulkReceipt); }},
        {QStringLiteral("零星材料入库审核"),
         [] { return reviewed<materials::SundryReceiptStore>(sundryReceipt(), K::kSundryReceipt); }},
        {QStringLiteral("大材直进直出"), [] { return directDelivery(materials::bulkDirectDeliveryKind); }},
        {QStringLiteral("零星材料直进直出"), [] { return directDelivery(materials::sundryDirectDeliveryKind); }},
        {QStringLiteral("大材直进直出审核"),
         [] { return reviewedDirectDelivery(materials::bulkDirectDeliveryKind, K::kBulkDirectDelivery); }},
        {QStringLiteral("零星材料直进直出审核"),
         [] { return reviewedDirectDelivery(materials::sundryDirectDeliveryKind, K::kSundryDirectDelivery); }},
        {QStringLiteral("大材出库"), issue<materials::BulkIssueStore>},
        {QStringLiteral("零星材料出库"), issue<materials::SundryIssueStore>},
        {QStringLiteral("大材退库"), stockReturn<materials::BulkReturnStore>},
        {QStringLiteral("零星材料退库"), stockReturn<materials::SundryReturnStore>},
        {QStringLiteral("材料调拨"), transfer},
        {QStringLiteral("库存盘点"), stocktake},
        {QStringLiteral("材料借用"), borrowing},
        {QStringLiteral("材料报损"), loss},
    };
    return cases.at(name)();
}

} // namespace material_statements

using namespace material_statements;

// Qt Test runs the private slots as tests and takes the slot ending in _data as the table for the
// one of the same name. As the class is declared in a .cpp file, its moc output has to be included
// at the end.
class DocumentStatementsTest : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void saveAndLoadSendAFixedNumber_data();
    void saveAndLoadSendAFixedNumber();
    void loanReturnSendsAFixedNumber();
};

// The statements of a save, a load, a save of the found lines, a pass and
// its undo, and a delete (-1: the kind has none of its own here), on SQLite
// and on PostgreSQL. A receipt's pass and undo read the plan and purchase
// contract its rows name, once.
void DocumentStatementsTest::saveAndLoadSendAFixedNumber_data()
{
    // The values of a row are streamed in the order of these columns, and the test fetches them by
    // these names. In the first row a save is 10 statements on SQLite and 9 on PostgreSQL, a load
    // 1 on both, a delete 10 and 11, and the -1 entries are steps bulkReceipt leaves unset.
    QTest::addColumn<QString>("kind");
    QTest::addColumn<Expected>("expected");
    QTest::addColumn<bool>("hundredLines");   // a receipt's save of 100 lines sends the same too
    // save, savePg, load, resave, resavePg, pass, passPg, undo, undoPg, remove, removePg
    QTest::newRow("大材入库") << "大材入库" << Expected{10, 9, 1, -1, -1, -1, -1, -1, -1, 10, 11} << true;
    QTest::newRow("大材入库新建库存") << "大材入库新建库存" << Expected{18, 17, 1, -1, -1, -1, -1, -1, -1, -1, -1} << true;
    QTest::newRow("零星材料入库") << "零星材料入库" << Expected{10, 9, 1, -1, -1, -1, -1, -1, -1, 10, 11} << true;
    // With a review level set, the save takes fewer statements than the plain 大材入库, 8 against 10,
    // because posting stock and ledger waits for the pass.
    QTest::newRow("大材入库审核") << "大材入库审核" << Expected{8, 8, 1, -1, -1, 15, 15, 13, 15, 10, 11} << true;
    QTest::newRow("零星材料入库审核") << "零星材料入库审核" << Expected{8, 8, 1, -1, -1, 15, 15, 13, 15, 10, 11} << true;
    QTest::newRow("大材直进直出") << "大材直进直出" << Expected{13, 12, 1, -1, -1, -1, -1, -1, -1, 8, 9} << true;
    QTest::newRow("零星材料直进直出") << "零星材料直进直出" << Expected{13, 12, 1, -1, -1, -1, -1, -1, -1, 8, 9} << true;
    QTest::newRow("大材直进直出审核") << "大材直进直出审核" << Expected{11, 11, 1, -1, -1, 15, 15, 13, 15, 8, 9} << true;
    QTest::newRow("零星材料直进直出审核") << "零星材料直进直出审核" << Expected{11, 11, 1, -1, -1, 15, 15, 13, 15, 8, 9} << true;
    QTest::newRow("大材出库") << "大材出库" << Expected{10, 10, 1, -1, -1, -1, -1, -1, -1, 8, 9} << false;
    QTest::newRow("零星材料出库") << "零星材料出库" << Expected{10, 10, 1, -1, -1, -1, -1, -1, -1, 8, 9} << false;
    QTest::newRow("大材退库") << "大材退库" << Expected{8, 8, 1, 11, 12, -1, -1, -1, -1, -1, -1} << false;
    QTest::newRow("零星材料退库") << "零星材料退库" << Expected{8, 8, 1, 11, 12, -1, -1, -1, -1, -1, -1} << false;
    QTest::newRow("材料调拨") << "材料调拨" << Expected{11, 11, 1, 14, 15, -1, -1, -1, -1, -1, -1} << false;
    QTest::newRow("库存盘点") << "库存盘点" << Expected{9, 9, 1, -1, -1, -1, -1, -1, -1, -1, -1} << false;
    QTest::newRow("材料报损") << "材料报损" << Expected{8, 8, 1, -1, -1, -1, -1, -1, -1, 8, 9} << false;
    QTest::newRow("材料借用") << "材料借用" << Expected{9, 9, 1, 11, 12, -1, -1, -1, -1, 9, 10} << false;
}

// Runs once per row of the table, with a new Case each time.
void DocumentStatementsTest::saveAndLoadSendAFixedNumber()
{
    QFETCH(QString, kind);
    QFETCH(Expected, expected);
    QFETCH(bool, hundredLines);
    document_statements::verifyCounts(caseNamed(kind), user(), expected, hundredLines);
}

// A return of one loan: one lock, one read, one update whatever is left.
void DocumentStatementsTest::loanReturnSendsAFixedNumber()
{
    TestDb t;
    addStock(t.db());
    const common::Session session = user();
    // The loan is made first and its number checked, since the return needs an existing loan; a
    // failed QVERIFY leaves the test at once.
    const QString number = numberOf(materials::BorrowStore(t.db(), session).save(borrowLines(1), true));
    QVERIFY(!number.isEmpty());
    // Read after the stock and the loan are in place, so the difference below covers the return
    // alone: 8 statements on SQLite, 9 on PostgreSQL. Anything that talks to the database between
    // the two readings would be counted too.
    const qint64 before = t->statementCount();
    materials::BorrowReturn entry{number, 1.0, materials::kLoanOpen, QStringLiteral("王五"), QDate(2024, 3, 20), {}};
    QVERIFY(materials::BorrowReturnStore(t.db(), session).save(entry, {}).saved());
    const bool server = TestDb::backend() == platform::Backend::PostgreSQL;
    QCOMPARE(t->statementCount() - before, qint64(server ? 9 : 8));
}

QUARROW_TEST(DocumentStatementsTest)
#include "document_statements_test.moc"
