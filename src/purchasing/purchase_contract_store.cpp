/*
 * Checks, saves, deletes and reads back a purchase contract held as one header row plus its
 * material lines. A save first runs the entry checks without touching the database, then inside
 * one transaction takes the contract's lock, opens the stored document, clears its old lines,
 * writes header and lines anew and hands the contract to the review service. A delete takes the
 * same lock and goes through the same open step, but stops when another document cites the number.
 * Loading turns the rows back into the typed-text form the checks accept, with a version that
 * later saves and deletes hand back. The lines end at the first row without a class, and the
 * total, the width checks and the insert share that one cut.
 */
#include "purchasing/purchase_contract_store.h"

#include "common/flat_document.h"

#include "common/document_lines.h"
#include "common/names.h"
#include "common/number_format.h"
#include "common/rounding.h"
#include "common/session.h"
#include "common/store_transaction.h"
#include "common/line_amounts.h"
#include "common/text_checks.h"
#include "platform/db/db.h"
#include "materials/purchase_contract_account.h"
#include "materials/purchase_contract_lock.h"
#include "purchasing/purchase_contract_review_store.h"
#include "review/review_service.h"

#include <QRegularExpression>
#include <set>

namespace purchasing {

using common::Refusal;
using common::Refused;
using platform::Db;
using platform::Rows;

namespace {

// The documents that name a purchase contract by its number. A contract one
// of them names stays: deleting it would leave their contract unreadable.
struct CitingTable {
    // Pasted into the SQL text, since a table name cannot be a bound parameter; citingDocument
    // passes it through checkedIdentifier first. A table added here needs a 合同编号 column.
    const char* table;
    // What the user reads in place of the table name: remove() puts it into kCited, as in
    // 该合同已经被其它单据引用（大材入库），不能删除！
    const char* caption;
};
// The order matters to the message: the search stops at the first table that cites the contract,
// so a contract named by both a receipt and a settlement is reported as 大材入库 alone.
constexpr CitingTable kCitingTables[] = {
    {"材料入库表", "大材入库"},           {"零星材料入库表", "零星材料入库"},
    {"大材直进直出表", "大材直进直出"},   {"零星材料直进直出表", "零星材料直进直出"},
    {"供应商帐目明细", "供销合同付款"},   {"供应商结算表", "供销合同结算"},
};

const review::ReviewKind& contractKind()
{
    return review::kindNamed(names::review_kind::kPurchaseContract);
}

// Both the constructor and previewNumber() build their numbering from this, so the number shown
// and the number drawn by a save come from the same table and prefix.
common::FlatDocumentTable contractTable()
{
    common::FlatDocumentTable t;
    t.table = PurchaseContractStore::kTable;
    t.series = common::NewDocumentNumber(PurchaseContractStore::kTable, PurchaseContractStore::kPrefix);
    t.numbersUsedUp = PurchaseContractStore::kNumbersUsedUp;
    t.notMaker = PurchaseContractStore::kNotMaker;
    t.rights = &common::rights::kPurchaseContract;
    return t;
}

// A typed date as every date box reads it; invalid when it is none.
QDate typedDate(const QString& text)
{
    // An invalid QDate is the result for text that is no date. An empty date is allowed, so
    // checkEntry has to test for blank text before it takes an invalid result as an error.
    return common::recognisedDate(text).value_or(QDate());
}


// Figures that are checked, summed or stored go through this one conversion, so the value that
// passed the checks is the value written.
double numberOf(const QString& text)
{
    return common::roundSignificant15(common::typedFigure(text));
}

// checkEntry measures the length of this stored form, not of the raw text, so an empty remark
// counts as the one character 无.
QString remarkStored(const QString& remark)
{
    return common::isBlank(remark) ? QStringLiteral("无") : platform::trimmedText(remark);
}

// The pair 品名, 规格 names a material, not its joined text: 钉子 of 规格
// 50mm is another material than 钉子5 of 规格 0mm. The message shows them
// run together.
std::optional<Refusal> duplicateLine(const std::vector<PurchaseContractLine>& lines)
{
    // The cells are trimmed before they form the key, so surrounding spaces do not make a second
    // material out of the same one.
    std::set<std::pair<QString, QString>> seen;
    for (size_t i = 0; i < lines.size(); ++i) {
        const std::pair key{platform::trimmedText(lines[i].name), platform::trimmedText(lines[i].spec)};
        // Grid rows with neither 品名 nor 规格 are passed over; otherwise two empty rows would count
        // as duplicates of each other.
        if (key.first.isEmpty() && key.second.isEmpty())
            continue;
        if (!seen.insert(key).second)
            return Refusal(PurchaseContractStore::kDuplicate.arg(key.first + key.second), QStringLiteral("lines"),
                           int(i) + 1);
    }
    return std::nullopt;
}

// Checks run from text to value to relation: first the cells as typed, then each converted number,
// then quantity, price and amount together. The text has to come first, because after numberOf
// only a double is left and what was typed can no longer be judged.
std::optional<Refusal> lineNumbersProblem(const PurchaseContractLine& l, int line)
{
    const QString lines = QStringLiteral("lines");
    if (auto p = common::typedInputProblem({common::typedNumberField(l.quantity, "合同数量", lines),
                                            common::typedNumberField(l.price, "合同单价", lines),
                                            common::typedNumberField(l.amount, "合同金额", lines)},
                                           line))
        return p;
    const double quantity = numberOf(l.quantity);
    const double price = numberOf(l.price);
    const double amount = numberOf(l.amount);
    const std::pair<double, const char*> numbers[] = {{quantity, "合同数量"}, {price, "合同单价"}, {amount, "合同金额"}};
    for (const auto& [value, caption] : numbers)
        if (auto p = common::numberProblem(value, QString::fromUtf8(caption), QStringLiteral("lines"), line))
            return p;
    return common::amountProblem(quantity, price, amount, QStringLiteral("lines"), line, QStringLiteral("合同金额"));
}

// 合同金额 of the header: the sum of the lines it is stored with.
double linesTotal(const std::vector<PurchaseContractLine>& lines)
{
    double total = 0;
    for (const PurchaseContractLine& l : lines)
        total += numberOf(l.amount);
    // Adding doubles leaves binary residue: 0.1 + 0.2 gives 0.30000000000000004. Rounding the sum
    // to 15 significant digits brings it back to 0.3 before it is stored.
    return common::roundSignificant15(total);
}

// Returns the first problem found, header fields before lines, so the user is led to one field at
// a time. Lines are taken from savedLines(), which starts at the top of the grid without skipping
// rows, so i + 1 is also the row number in the grid.
std::optional<Refusal> textProblems(const PurchaseContract& c)
{
    if (auto p = common::firstTextProblem({{c.site, "工地名称", 50, "site"},
                                           {c.partyA, "甲方", 50, "partyA"},
                                           {c.partyAAddress, "甲方地址", 100, "partyAAddress"},
                                           {c.partyAPostcode, "甲方邮编", 20, "partyAPostcode"},
                                           {c.partyAPhone, "甲方电话", 30, "partyAPhone"},
                                           {c.partyALegal, "甲方法人", 30, "partyALegal"},
                                           {c.partyALegalTitle, "甲方法人职务", 30, "partyALegalTitle"},
                                           {c.partyB, "乙方", 50, "partyB"},
                                           {c.partyBAddress, "乙方地址", 100, "partyBAddress"},
                                           {c.partyBPostcode, "乙方邮编", 20, "partyBPostcode"},
                                           {c.partyBPhone, "乙方电话", 30, "partyBPhone"},
                                           {c.partyBLegal, "乙方法人", 30, "partyBLegal"},
                                           {c.partyBLegalTitle, "乙方法人职务", 30, "partyBLegalTitle"},
                                           {c.remark, "其它约束条款", PurchaseContractStore::kRemarkWidth, "remark"}}))
        return p;
    if (auto p = common::typedInputProblem({common::typedNumberField(c.paymentLimit, "付款限额", QStringLiteral("paymentLimit"))}))
        return p;
    const std::vector<PurchaseContractLine> lines = c.savedLines();
    for (size_t i = 0; i < lines.size(); ++i) {
        const PurchaseContractLine& l = lines[i];
        if (auto p = common::firstTextProblem({{l.category, "类别", 10, "lines"},
                                               {l.subclass, "二级类别", 50, "lines"},
                                               {l.name, "品名", 80, "lines"},
                                               {l.spec, "规格", 80, "lines"},
                                               {l.unit, "单位", 30, "lines"}},
                                              int(i) + 1))
            return p;
        if (auto p = lineNumbersProblem(l, int(i) + 1))
            return p;
    }
    return std::nullopt;
}

// Gives the caption of the first citing table, or an empty string when no table names the
// contract. remove() reads the empty string as leave to delete, so a caption in the list must not
// be empty.
QString citingDocument(Db& db, const QString& number)
{
    for (const CitingTable& t : kCitingTables) {
        const QString sql = QStringLiteral("SELECT COUNT(*) FROM %1 WHERE 合同编号 = ?")
                                .arg(Db::checkedIdentifier(QString::fromUtf8(t.table)));
        if (db.scalar(sql, {number}).toInt() > 0)
            return QString::fromUtf8(t.caption);
    }
    return {};
}

// The lines go with their header, under the header's lock.
void deleteLines(Db& db, const QString& number)
{
    db.exec(QStringLiteral("DELETE FROM 供销合同明细表 WHERE 合同编号 = ?"), {number});
}

// Each save counts on from the stored row, so the header changes even when
// only the lines did.
int nextSaveCount(const Rows& stored)
{
    // No stored row means a new contract and gives 1; a stored 4 gives 5. A NULL count converts to
    // 0 and so also gives 1.
    return stored.isEmpty() ? 1 : stored.value(0, QStringLiteral("修改序号")).toInt() + 1;
}

// Writes a complete new row for first saves and re-saves alike. The amount comes from the lines,
// not from c.amount, and the review state comes from the columns passed in, not from c.state.
// Maker and number are parameters because the values in the contract object are not the ones that
// count.
void insertHeader(Db& db, const PurchaseContract& c, const QString& number, const QString& maker,
                  const review::ReviewColumns& review, int saveCount)
{
    // A contract under review waits at both levels, whatever its level: the
    // review centre and the register read 审核状态2 so.
    const QVariant state2 = review.level > 0 ? review.state1 : review.state2;
    // 结算标志 is the literal 0 in the statement, so 25 columns are matched by 24 bound values. The
    // values are bound by position: a new column needs its place in the column list, the
    // placeholders and the value list alike.
    db.exec(
        QStringLiteral("INSERT INTO 供销合同表(编号, 日期, 工地名称, 甲方, 甲方地址, 甲方邮编, 甲方电话, 甲方法人, "
                       "甲方法人职务, 乙方, 乙方地址, 乙方邮编, 乙方电话, 乙方法人, 乙方法人职务, 付款限额, 合同金额, "
                       "备注, 制单人, 审核状态, 审核状态2, 状态, 级别, 结算标志, 修改序号) "
                       "VALUES (?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, 0, ?)"),
        {number,
         common::dateValue(typedDate(c.dateText)),
         platform::trimmedText(c.site),
         platform::trimmedText(c.partyA),
         platform::trimmedText(c.partyAAddress),
         platform::trimmedText(c.partyAPostcode),
         platform::trimmedText(c.partyAPhone),
         platform::trimmedText(c.partyALegal),
         platform::trimmedText(c.partyALegalTitle),
         platform::trimmedText(c.partyB),
         platform::trimmedText(c.partyBAddress),
         platform::trimmedText(c.partyBPostcode),
         platform::trimmedText(c.partyBPhone),
         platform::trimmedText(c.partyBLegal),
         platform::trimmedText(c.partyBLegalTitle),
         numberOf(c.paymentLimit),
         linesTotal(c.savedLines()),
         remarkStored(c.remark),
         maker,
         review.state1,
         state2,
         review.effective,
         review.level,
         saveCount});
}

// Rows go in grid order, which load() relies on when it sorts by 行ID. The nine values of a row
// must keep the order of the nine column names below, as nothing but position ties them together.
void insertLines(Db& db, const PurchaseContract& c, const QString& number)
{
    std::vector<QVariantList> rows;
    for (const PurchaseContractLine& l : c.savedLines())
        rows.push_back({number, platform::trimmedText(l.category), platform::trimmedText(l.subclass),
                        platform::trimmedText(l.name), platform::trimmedText(l.spec), platform::trimmedText(l.unit),
                        numberOf(l.quantity), numberOf(l.price), numberOf(l.amount)});
    common::insertRows(db, QStringLiteral("供销合同明细表"),
                       QStringLiteral("合同编号, 材料类别, 类别2, 品名, 规格, 单位, 合同数量, 合同单价, 合同金额")
                           .split(QStringLiteral(", ")),
                       rows);
}

// Reads row 0 without asking whether there is one, so load() returns early on an empty result
// before readHeader gets here.
QString text(const Rows& rows, const char* column)
{
    return platform::trimmedText(platform::textOf(rows.value(0, QString::fromUtf8(column))));
}

// A NULL date becomes an invalid QDate, which is how a level that has not yet decided reaches the
// review panel. Other values pass through their text form and are parsed as ISO, for example
// 2024-03-05.
QDate day(const Rows& rows, const char* column)
{
    const QVariant v = rows.value(0, QString::fromUtf8(column));
    return v.isNull() ? QDate() : QDate::fromString(common::fieldText(v), Qt::ISODate);
}

// Date, payment limit and amount come back as text because the contract holds them as typed; a
// loaded contract can therefore go through checkEntry unchanged. The lines and the version are
// filled in by load(). A NULL level or flag converts to 0, that is no review, not settled and not
// effective.
void readHeader(const Rows& h, PurchaseContract& c)
{
    c.number = text(h, "编号");
    c.dateText = common::fieldText(h.value(0, QStringLiteral("日期")));
    c.site = text(h, "工地名称");
    c.partyA = text(h, "甲方");
    c.partyAAddress = text(h, "甲方地址");
    c.partyAPostcode = text(h, "甲方邮编");
    c.partyAPhone = text(h, "甲方电话");
    c.partyALegal = text(h, "甲方法人");
    c.partyALegalTitle = text(h, "甲方法人职务");
    c.partyB = text(h, "乙方");
    c.partyBAddress = text(h, "乙方地址");
    c.partyBPostcode = text(h, "乙方邮编");
    c.partyBPhone = text(h, "乙方电话");
    c.partyBLegal = text(h, "乙方法人");
    c.partyBLegalTitle = text(h, "乙方法人职务");
    c.paymentLimit = common::fieldText(h.value(0, QStringLiteral("付款限额")));
    c.amount = common::fieldText(h.value(0, QStringLiteral("合同金额")));
    c.remark = text(h, "备注");
    c.maker = text(h, "制单人");
    PurchaseContractState& s = c.state;
    s.level = h.value(0, QStringLiteral("级别")).toInt();
    s.state1 = text(h, "审核状态");
    s.opinion1 = text(h, "审核意见");
    s.date1 = day(h, "审核日期");
    s.reviewer1 = text(h, "审核人");
    s.state2 = text(h, "审核状态2");
    s.opinion2 = text(h, "审核意见2");
    s.date2 = day(h, "审核日期2");
    s.reviewer2 = text(h, "审核人2");
    s.settled = h.value(0, QStringLiteral("结算标志")).toInt() != 0;
    s.effective = h.value(0, QStringLiteral("状态")).toInt() != 0;
}

// A NULL cell reads as the register always showed it: 无 for 规格 and 单位, 0 for numbers.
PurchaseContractLine readLine(const Rows& rows, int r)
{
    const auto cell = [&](const char* column) { return platform::textOf(rows.value(r, QString::fromUtf8(column))); };
    const auto number = [&](const char* column) {
        const QVariant v = rows.value(r, QString::fromUtf8(column));
        return v.isNull() ? QStringLiteral("0") : common::fieldText(v);
    };
    const auto orNone = [&](const char* column) {
        const QVariant v = rows.value(r, QString::fromUtf8(column));
        return v.isNull() ? QStringLiteral("无") : platform::textOf(v);
    };
    // Filled by position, so the order here must follow the field order of PurchaseContractLine.
    return {cell("材料类别"), cell("类别2"),      cell("品名"),       orNone("规格"),
            orNone("单位"),   number("合同数量"), number("合同单价"), number("合同金额")};
}

// True only when all eight cells are blank. A row with just a quantity typed is not blank, and
// lineAfterTheEnd refuses it rather than let it vanish from the save.
bool isBlank(const PurchaseContractLine& l)
{
    for (const QString* cell : {&l.category, &l.subclass, &l.name, &l.spec, &l.unit, &l.quantity, &l.price, &l.amount})
        if (!common::isBlank(*cell))
            return false;
    return true;
}

// The lines end at the first one without 类别. A line filled in without
// its 类别, or below that end, would be dropped by the save, so it is
// refused naming its line.
std::optional<Refusal> lineAfterTheEnd(const std::vector<PurchaseContractLine>& lines)
{
    bool ended = false;
    for (int i = 0; i < int(lines.size()); ++i) {
        const PurchaseContractLine& l = lines[size_t(i)];
        const bool noClass = common::isBlank(l.category);
        if ((ended || noClass) && !isBlank(l))
            return Refusal(PurchaseContractStore::kLinesInOrder, QStringLiteral("lines"), i + 1);
        ended = ended || noClass;
    }
    return std::nullopt;
}

} // namespace

// Stops at the first row without a class instead of skipping it. Header total, inserted lines and
// field checks use this result, so they cannot disagree about which rows belong to the contract.
std::vector<PurchaseContractLine> PurchaseContract::savedLines() const
{
    std::vector<PurchaseContractLine> saved;
    for (const PurchaseContractLine& line : lines) {
        if (common::isBlank(line.category))
            break;
        saved.push_back(line);
    }
    return saved;
}

// Database and session are kept as references, so both must outlive the store.
PurchaseContractStore::PurchaseContractStore(Db& db, const common::Session& session)
    : documents_(db, session, contractTable()), db_(db), session_(session)
{
}

// The date part follows the database server's day, not the clock of this machine.
QString PurchaseContractStore::previewNumber()
{
    return common::nextNumber(db_, contractTable().series, db_.serverToday());
}

// Needs no database, so a form can call it before saving. The first failing check decides the
// message and the field named with it; reordering the checks changes what the user sees first.
std::optional<Refusal> PurchaseContractStore::checkEntry(const PurchaseContract& c)
{
    if (common::isBlank(c.site))
        return Refusal(kSiteRequired, QStringLiteral("site"));
    if (common::isBlank(c.partyA))
        return Refusal(kPartiesRequired, QStringLiteral("partyA"), 0, false);
    if (common::isBlank(c.partyB))
        return Refusal(kPartiesRequired, QStringLiteral("partyB"), 0, false);
    if (common::isBlank(c.paymentLimit))
        return Refusal(kRequiredEmpty, QStringLiteral("paymentLimit"), 0, false);
    if (common::isBlank(c.amount))
        return Refusal(kRequiredEmpty, QStringLiteral("amount"), 0, false);
    // A blank date skips both checks. For typed text, being readable as a date comes first,
    // because dateProblem is meant for an actual day.
    if (!common::isBlank(c.dateText)) {
        const QDate day = typedDate(c.dateText);
        if (!day.isValid())
            return Refusal(kDateFormat, QStringLiteral("date"));
        if (auto p = common::dateProblem(day, QStringLiteral("签订日期"), QStringLiteral("date")))
            return p;
    }
    if (c.lines.empty() || c.lines.front().category.isEmpty())
        return Refusal(kLinesInOrder, QStringLiteral("partyALegal"));
    // Past this point, rows below the first one without a class are known to be blank, so no
    // filled row is left that the save would drop.
    if (auto gap = lineAfterTheEnd(c.lines))
        return gap;
    if (common::characterCount(remarkStored(c.remark)) > kRemarkWidth)
        return Refusal(kRemarkTooLong, QStringLiteral("remark"), 0, false);
    if (auto p = duplicateLine(c.lines))
        return p;
    return textProblems(c);
}

// A re-save replaces the rows instead of updating them, so all steps belong to one transaction:
// between deleting the old lines and inserting the new ones the contract is incomplete.
common::SaveOutcome PurchaseContractStore::save(const PurchaseContract& c)
{
    // Done before the transaction starts, so a refused entry takes no lock and draws no number.
    if (auto problem = checkEntry(c))
        return common::SaveOutcome::refused(*problem);
    return common::saveInTransaction(db_, [&] {
        // The lock comes first, so the stored row, its version and its review state are read while
        // the lock is held.
        materials::lockPurchaseContract(db_, c.number);
        review::ReviewService reviews(db_, session_);
        const review::ReviewKind& kind = contractKind();
        // The level is taken afresh from the site at each save, not from the loaded state. A
        // contract moved to another site gets the level that applies there.
        const int level = reviews.levelAtSave(kind, c.site);
        const review::ReviewColumns columns = review::ReviewService::columnsAtSave(kind, level);
        const common::WriteScope scope{.site = c.site, .siteField = QStringLiteral("site")};
        const review::ReviewEffects effects = purchaseContractEffects();
        // The callback deals with what an earlier save left behind: the review service is told of
        // the re-save while the old lines still exist, and only then are they deleted. From here
        // on stored.number is used, since c.number is empty for a new contract.
        const common::StoredDocument stored = documents_.open(c.number, c.version, scope, [&](Db& db, const QString& number) {
            reviews.beforeResave(kind, {number}, effects);
            deleteLines(db, number);
        });
        // Maker and save count come from the opened document, so a re-save keeps the maker and
        // counts on from the previous row.
        insertHeader(db_, c, stored.number, stored.maker, columns, nextSaveCount(stored.rows));
        // Its 付款限额 and 乙方 are the terms of its account.
        materials::markPurchaseContracts(db_, {stored.number});
        insertLines(db_, c, stored.number);
        // Runs after header and lines are written, so the review service and its effects work on
        // the contract as it now stands.
        reviews.afterSave(kind, {stored.number}, level, effects);
        return common::SaveOutcome::done(stored.number, columns.level);
    });
}

// Uses the same lock as save(), so the two cannot interleave on one contract. The header is not
// deleted by a statement here; that is left to open(), called with the Delete purpose.
common::WriteOutcome PurchaseContractStore::remove(const QString& number, const QString& version)
{
    return common::writeInTransaction(db_, [&]() -> common::WriteOutcome {
        materials::lockPurchaseContract(db_, number);
        documents_.open(
            number, version, {},
            [&](Db& db, const QString& n) {
                // Both obstacles, a review that forbids changes and a citing document, are looked
                // for before the lines are deleted. The citation is searched under the lock taken
                // above.
                review::ReviewService(db, session_).ensureChangeable(contractKind(), {n});
                const QString citing = citingDocument(db, n);
                if (!citing.isEmpty())
                    throw Refused(kCited.arg(citing));
                deleteLines(db, n);
                materials::markPurchaseContracts(db, {n});
            },
            common::FlatDocuments::Purpose::Delete);
        return common::WriteOutcome::done();
    });
}

// An unknown number gives nothing, while a contract without lines is still returned with an empty
// list. Sorting by 行ID restores the order of entry, so line numbers in later refusals match the
// rows shown.
std::optional<PurchaseContract> PurchaseContractStore::load(const QString& number)
{
    const Rows header = documents_.storedRows(number);
    if (header.isEmpty())
        return std::nullopt;
    const Rows lines = db_.query(QStringLiteral("SELECT * FROM 供销合同明细表 WHERE 合同编号 = ? ORDER BY 行ID"),
                                 {platform::trimmedText(number)});
    PurchaseContract c;
    readHeader(header, c);
    for (int r = 0; r < lines.size(); ++r)
        c.lines.push_back(readLine(lines, r));
    // Computed from the header row alone. A save that altered only lines still shows in it,
    // because 修改序号 goes up each time.
    c.version = common::documentVersion(header);
    return c;
}

// Works from the loaded contract without a query, so its answer is as old as that load. At level 0
// no branch below applies: the review texts stay empty and only settlement can lock the contract.
PurchaseContractRights PurchaseContractStore::rightsFor(const PurchaseContract& c) const
{
    const PurchaseContractState& s = c.state;
    PurchaseContractRights rights;
    rights.stateLabel = s.settled ? QStringLiteral("已结算") : QStringLiteral("未结算");
    // Level 2 shows the first level's decision until the second decides.
    const bool firstDecidedOnly = s.state2 == review::kNotReviewed && s.state1 != review::kNotReviewed;
    // At level 2, a first-level pass with the second still open shows 一级审核 plus that state. If
    // both are open, or the second has decided, the second level is shown. A pass at the first
    // followed by a rejection at the second therefore shows the rejection, and the contract is not
    // locked.
    if (s.level == 1) {
        rights.reviewText = s.state1;
        rights.reviewer = s.reviewer1;
        rights.reviewDate = s.date1;
        rights.opinion = s.opinion1;
    } else if (s.level == 2 && firstDecidedOnly) {
        rights.reviewText = QStringLiteral("一级审核") + s.state1;
        rights.reviewer = s.reviewer1;
        rights.reviewDate = s.date1;
        rights.opinion = s.opinion1;
    } else if (s.level == 2) {
        rights.reviewText = QStringLiteral("二级审核") + s.state2;
        rights.reviewer = s.reviewer2;
        rights.reviewDate = s.date2;
        rights.opinion = s.opinion2;
    }
    // The lock compares the finished display text, so the prefixes 一级审核 and 二级审核 joined on above
    // must agree with these entries. Changing the wording in one place alone would leave a passed
    // contract open to change.
    const QStringList passed = {review::kPassed, QStringLiteral("一级审核通过"), QStringLiteral("二级审核通过")};
    const bool locked = passed.contains(rights.reviewText) || s.settled;
    // The superuser stands in for the maker but does not lift the lock: a passed or settled
    // contract stays closed to both.
    const bool mine = platform::trimmedText(c.maker) == session_.personName || session_.isSuperuser();
    rights.canChange = !locked && mine;
    return rights;
}

// Many material names share a sub-class, hence DISTINCT. The category is compared as given,
// without trimming.
QStringList PurchaseContractStore::subclasses(const QString& category)
{
    return db_.query(QStringLiteral("SELECT DISTINCT 类别2 FROM 材料品名表 WHERE 类别 = ? ORDER BY 类别2"), {category})
        .texts();
}

} // namespace purchasing
