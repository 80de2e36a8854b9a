/*
 * Saves, deletes, loads and lists contracts with their work items. A save checks the entry and
 * resolves the party names to numbers first, then in one transaction fixes the review level, opens
 * or claims the number, locks the parties, writes header and lines, and tells the review service.
 * A re-save replaces the rows instead of updating them, so what the form does not carry is taken
 * over from the stored header. The version that load returns goes back into save and remove. What
 * may be changed on screen is worked out separately by rightsFor.
 */
#include "contracts/contract_store.h"

#include "common/flat_document.h"

#include "common/document_lines.h"
#include "common/messages.h"
#include "common/names.h"
#include "common/number_format.h"
#include "common/rounding.h"
#include "common/session.h"
#include "common/store_transaction.h"
#include "common/text_checks.h"
#include "contracts/contract_numbers.h"
#include "contracts/contract_payment_store.h"
#include "contracts/contract_seam.h"
#include "platform/db/db.h"
#include "review/review_service.h"

#include <QRegularExpression>

namespace contracts {

using common::Refusal;
using common::Refused;
using platform::Db;
using platform::Rows;

namespace {

// The constructor and previewNumber both build from this description, so the previewed number
// comes from the same series as the saved one.
common::FlatDocumentTable contractTable()
{
    common::FlatDocumentTable t;
    t.table = ContractStore::kTable;
    t.series = common::NewDocumentNumber(ContractStore::kTable, ContractStore::kPrefix);
    t.numbersUsedUp = ContractStore::kNumbersUsedUp;
    t.notMaker = ContractStore::kNotMaker;
    t.rights = &common::rights::kWorksContract;
    t.siteColumn = QStringLiteral("工程名称");
    return t;
}

// yyyy-mm-dd with one or two digits for month and day; invalid otherwise.
QDate contractDate(const QString& text)
{
    static const QRegularExpression shape(QStringLiteral("^\\d{4}-\\d{1,2}-\\d{1,2}$"));
    const QString t = platform::trimmedText(text);
    // The pattern fixes the shape and fromString the calendar: 2024-2-30 fits the pattern but is
    // no day, so the result is invalid. Callers tell a blank text apart themselves, since it gives
    // an invalid date too.
    return shape.match(t).hasMatch() ? QDate::fromString(t, QStringLiteral("yyyy-M-d")) : QDate();
}

QString remarkStored(const QString& remark)
{
    // A blank remark is stored as the word 无. checkEntry measures the length of this stored form,
    // not of the typed one.
    return common::isBlank(remark) ? QStringLiteral("无") : platform::trimmedText(remark);
}

std::optional<Refusal> strictNumber(const QString& text, const char* caption, const QString& field, int line = 0)
{
    return strictNumberProblem(text, caption, field, line);
}

double numberOf(const QString& text)
{
    return strictNumberOf(text);
}

QVariant numberOrNull(const QString& text)
{
    // The typed null keeps a retention that was left blank apart from one entered as 0.
    return common::isBlank(text) ? QVariant(QMetaType(QMetaType::Double)) : QVariant(numberOf(text));
}

std::optional<Refusal> lineProblem(const ContractLine& l, int line)
{
    // Texts are checked before numbers and the first problem found is returned with its line
    // number, so the user is told one thing at a time.
    if (auto p = common::firstTextProblem({{l.name, "合同分项(子项)名称", 50, "lines"},
                                           {l.unit, "单位", 20, "lines"},
                                           {l.remark, "备注", 100, "lines"}},
                                          line))
        return p;
    const std::pair<const QString&, const char*> numbers[] = {
        {l.serial, "序号"}, {l.quantity, "工作量"}, {l.price, "单价"}, {l.amount, "合同金额(元)"}};
    for (const auto& [text, caption] : numbers)
        if (auto p = strictNumber(text, caption, QStringLiteral("lines"), line))
            return p;
    return std::nullopt;
}

std::optional<Refusal> valueProblems(const Contract& c)
{
    // The numbers here are the greatest lengths of the fields. The parties are measured by name,
    // although the header stores their codes.
    if (auto p = common::firstTextProblem({{c.number, "合同编号", 13, "number"},
                                           {c.kind, "合同类型", 25, "kind"},
                                           {c.site, "工地名称", 25, "site"},
                                           {c.partyA, "甲方", 30, "partyA"},
                                           {c.partyB, "乙方", 30, "partyB"},
                                           {c.description, "工程概述", 100, "description"},
                                           {c.address, "施工地址", 50, "address"}}))
        return p;
    // Each number has to pass strictNumber before numberOf converts it below or in the insert.
    if (auto p = strictNumber(c.retention, "质量保证金", QStringLiteral("retention")))
        return p;
    if (auto p = strictNumber(c.paymentLimit, "付款限额", QStringLiteral("paymentLimit")))
        return p;
    // The column holds whole percents: 5.5 differs from its whole part 5 and is refused. The upper
    // bound keeps the later conversion to int in insertHeader within range.
    if (numberOf(c.paymentLimit) != double(qint64(numberOf(c.paymentLimit))) || numberOf(c.paymentLimit) > 1e9)
        return Refusal(ContractStore::kLimitNotWhole, QStringLiteral("paymentLimit"));
    // Lines that will not be stored are not checked either. The message counts from 1, hence the
    // added one.
    const std::vector<ContractLine> lines = c.savedLines();
    for (size_t i = 0; i < lines.size(); ++i)
        if (auto p = lineProblem(lines[i], int(i) + 1))
            return p;
    return std::nullopt;
}

// 合同金额: the sum of the lines it is stored with.
double linesTotal(const std::vector<ContractLine>& lines)
{
    // The amounts are added as entered, not recomputed from quantity and price. Rounding to 15
    // significant digits removes binary residue: 0.1 + 0.2 is stored as 0.3.
    double total = 0;
    for (const ContractLine& l : lines)
        total += numberOf(l.amount);
    return common::roundSignificant15(total);
}

int nextSaveCount(const Rows& stored)
{
    // A first save counts as 1; a stored count of 4 becomes 5.
    return stored.isEmpty() ? 1 : stored.value(0, QStringLiteral("修改序号")).toInt() + 1;
}

// A re-save keeps what the contract's settlement wrote: the flag as stored.
QVariant settledFlag(const Rows& stored)
{
    // Without a stored row or flag the contract gets -1, which openFlag reads as open. A stored 0
    // must survive the re-save, or a settled contract would reopen.
    const QVariant flag = stored.isEmpty() ? QVariant() : stored.value(0, QStringLiteral("结算标志"));
    return flag.isNull() ? QVariant(-1) : flag;
}

struct PartyCodes {
    QString a, b;
};

// Writes the header as a new row in all cases; `stored` holds the header as it was before a
// re-save and is empty for a new contract. The values are bound by position and must follow the
// column list. At level 0 no review is due, so 状态 is 1 and the contract is effective at once; at
// any other level it starts as 0 and waits for the decisions.
void insertHeader(Db& db, const Contract& c, const QString& number, const QString& maker, const PartyCodes& parties,
                  int level, const Rows& stored)
{
    // Both review states read 未审核 whatever the level: the level alone
    // decides whether a review window lists the contract.
    db.exec(
        QStringLiteral("INSERT INTO 合同表(编号, 合同名称, 工程名称, 甲方编号, 乙方编号, 工程概述, 施工地址, 质保金, "
                       "付款限额, 开始时间, 结束时间, 签订日期, 备注, 结算标志, 审核状态, 制单人, 合同金额, 审核状态2, "
                       "状态, 级别, 修改序号) VALUES (?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?)"),
        {number,
         platform::trimmedText(c.kind),
         platform::trimmedText(c.site),
         parties.a,
         parties.b,
         platform::trimmedText(c.description),
         platform::trimmedText(c.address),
         numberOrNull(c.retention),
         int(numberOf(c.paymentLimit)),
         common::dateValue(contractDate(c.startText)),
         common::dateValue(contractDate(c.endText)),
         common::dateValue(contractDate(c.signedText)),
         remarkStored(c.remark),
         settledFlag(stored),
         review::kNotReviewed,
         maker,
         linesTotal(c.savedLines()),
         review::kNotReviewed,
         level == 0 ? 1 : 0,
         level,
         nextSaveCount(stored)});
}

// The rows go in as they stand on the form, because load and the review window order them by 行ID
// and not by the typed 序号. The values must keep the order of the column list below.
void insertLines(Db& db, const Contract& c, const QString& number)
{
    std::vector<QVariantList> rows;
    for (const ContractLine& l : c.savedLines())
        rows.push_back({number, numberOf(l.serial), platform::trimmedText(l.name), numberOf(l.quantity),
                        numberOf(l.price), platform::trimmedText(l.unit), numberOf(l.amount),
                        platform::trimmedText(l.remark)});
    common::insertRows(db, QStringLiteral("合同明细表"),
                       QStringLiteral("合同编号, 序号, 项目名称, 工作量, 单价, 单位, 金额, bz1").split(QStringLiteral(", ")),
                       rows);
}

void deleteLines(Db& db, const QString& number)
{
    db.exec(QStringLiteral("DELETE FROM 合同明细表 WHERE 合同编号 = ?"), {number});
}

// The party a contract names cannot go while the contract is saved.
void lockParties(Db& db, const PartyCodes& parties)
{
    // Locking the smaller code first gives all savers one order. Otherwise a contract between P1
    // and P2 and another between P2 and P1 could each hold one party and wait for the other.
    for (const QString& code : {std::min(parties.a, parties.b), std::max(parties.a, parties.b)}) {
        db.lockRow(QStringLiteral("分包商"), QStringLiteral("编号"), code);
        // The codes were found before the transaction began, so a party may have been deleted
        // since. Asking again under the lock settles it.
        if (db.scalar(QStringLiteral("SELECT COUNT(*) FROM 分包商 WHERE 编号 = ?"), {code}).toInt() == 0)
            throw Refused(ContractStore::kUnknownParty);
    }
}

QString cellText(const Rows& rows, int r, const char* column)
{
    return platform::trimmedText(common::fieldText(rows.value(r, QString::fromUtf8(column))));
}

// Reads row 0 without testing for it, so the caller must have found the contract. The party names
// and the open state are not in this row; load adds them.
void readHeader(const Rows& h, Contract& c)
{
    c.number = cellText(h, 0, "编号");
    c.kind = cellText(h, 0, "合同名称");
    c.site = cellText(h, 0, "工程名称");
    c.partyACode = cellText(h, 0, "甲方编号");
    c.partyBCode = cellText(h, 0, "乙方编号");
    c.description = cellText(h, 0, "工程概述");
    c.address = cellText(h, 0, "施工地址");
    c.startText = cellText(h, 0, "开始时间");
    c.endText = cellText(h, 0, "结束时间");
    c.signedText = cellText(h, 0, "签订日期");
    c.remark = cellText(h, 0, "备注");
    c.retention = cellText(h, 0, "质保金");
    c.paymentLimit = cellText(h, 0, "付款限额");
    c.maker = cellText(h, 0, "制单人");
    ContractState& s = c.state;
    s.level = h.value(0, QStringLiteral("级别")).toInt();
    s.state1 = cellText(h, 0, "审核状态");
    s.opinion1 = cellText(h, 0, "审核意见");
    s.reviewer1 = cellText(h, 0, "审核人");
    s.date1 = cellText(h, 0, "审核日期");
    s.state2 = cellText(h, 0, "审核状态2");
    s.opinion2 = cellText(h, 0, "审核意见2");
    s.reviewer2 = cellText(h, 0, "审核人2");
    s.date2 = cellText(h, 0, "审核日期2");
}

const QString kListColumns = QStringLiteral(
    "编号, 合同名称, 工程名称, 甲方编号, 乙方编号, 工程概述, 施工地址, 开始时间, 结束时间, 签订日期, 备注, 质保金, 付款限额, "
    "审核状态, 审核意见, 审核日期, 审核人, 结算标志, 制单人, 审核状态2, 审核意见2, 审核日期2, 审核人2, 状态, 级别");
// Counted from 0. A column put in before 结算标志 moves this index, and it moves the headings in
// listHeaders as well.
constexpr int kSettledListColumn = 17;   // 结算标志 among kListColumns

} // namespace

const review::ReviewKind& contractKind()
{
    return review::kindNamed(names::review_kind::kContract);
}

// Decisions, re-saves and the delete pass the same effects to the review service, so dependents
// are treated alike whichever way a contract changes. The first part of the document key is the
// contract's number.
review::ReviewEffects contractEffects()
{
    review::ReviewEffects effects;
    effects.checkDependents = [](Db& db, const review::DocumentKey& key) {
        markWorksContracts(db, {key.value(0).toString()});
    };
    return effects;
}

std::vector<ContractLine> Contract::savedLines() const
{
    std::vector<ContractLine> saved;
    for (const ContractLine& line : lines) {
        // The first line without a name ends the document: of the names "A", "" and "B" only "A"
        // is saved. The checks, the total and the insert all go through this method, so they agree
        // on which lines count.
        if (common::isBlank(line.name))
            break;
        saved.push_back(line);
    }
    return saved;
}

ContractStore::ContractStore(Db& db, const common::Session& session, common::StoreAccess access)
    : documents_(db, session, contractTable()), db_(db), session_(session), access_(access)
{
}

std::optional<Refusal> ContractStore::permitted() const
{
    return common::writeRefusal(db_, session_, kFunction, access_);
}

// Reserves nothing, so another save may take the number before this one. The form hands it back as
// proposedNumber, by which save can tell an untouched preview from a number typed by the user.
QString ContractStore::previewNumber()
{
    return common::nextNumber(db_, contractTable().series, db_.serverToday());
}

// Returns the first problem found, with the field it belongs to. Required fields come first, then
// dates and remark, and the lengths and numbers last, so a missing field is reported before a
// malformed one.
std::optional<Refusal> ContractStore::checkEntry(const Contract& c)
{
    if (common::isBlank(c.kind))
        return Refusal(kKindRequired, QStringLiteral("kind"));
    if (common::isBlank(c.site))
        return Refusal(kSiteRequired, QStringLiteral("site"));
    if (common::isBlank(c.partyA))
        return Refusal(kPartiesRequired, QStringLiteral("partyA"), 0, false);
    if (common::isBlank(c.partyB))
        return Refusal(kPartiesRequired, QStringLiteral("partyB"), 0, false);
    if (common::isBlank(c.paymentLimit))
        return Refusal(kLimitRequired, QStringLiteral("paymentLimit"));
    // The amount only has to be filled in; what is stored is the total of the saved lines.
    if (common::isBlank(c.amount))
        return Refusal(kAmountRequired, QStringLiteral("amount"));
    const std::pair<const QString&, const char*> dates[] = {
        {c.startText, "start"}, {c.endText, "end"}, {c.signedText, "signed"}};
    for (const auto& [text, field] : dates) {
        // The three dates are optional, and a blank one is stored without a date. A filled one
        // must first have the right shape and then pass the general date check.
        if (common::isBlank(text))
            continue;
        const QDate day = contractDate(text);
        if (!day.isValid())
            return Refusal(kDateFormat, QString::fromUtf8(field));
        if (auto p = common::dateProblem(day, QStringLiteral("日期"), QString::fromUtf8(field)))
            return p;
    }
    // This comes before the general text check so that an overlong remark gets its own message.
    if (common::characterCount(remarkStored(c.remark)) > kRemarkWidth)
        return Refusal(kRemarkTooLong, QStringLiteral("remark"), 0, false);
    if (auto p = common::textProblem(c.remark, QStringLiteral("其它约束条款"), kRemarkWidth, QStringLiteral("remark")))
        return p;
    return valueProblems(c);
}

// The party's 编号: the picked one while its name still matches, else the
// one party of the typed name.
QString ContractStore::partyCode(const QString& code, const QString& name, const char* field)
{
    // A code stays behind when the user picks a party and then types another name over it. It
    // therefore counts only while one row carries both code and name.
    if (!common::isBlank(code)
        && db_.scalar(QStringLiteral("SELECT COUNT(*) FROM 分包商 WHERE 编号 = ? AND 分包商名称 = ?"),
                      {platform::trimmedText(code), platform::trimmedText(name)})
                   .toInt()
               == 1)
        return platform::trimmedText(code);
    const QStringList codes = db_.query(QStringLiteral("SELECT 编号 FROM 分包商 WHERE 分包商名称 = ? ORDER BY 编号"),
                                        {platform::trimmedText(name)})
                                  .texts();
    // The typed name must lead to exactly one party. None and several are refused with different
    // messages, and no party is chosen on the user's behalf.
    if (codes.isEmpty())
        throw Refused(kUnknownParty, QString::fromUtf8(field));
    if (codes.size() > 1)
        throw Refused(kAmbiguousParty, QString::fromUtf8(field));
    return platform::trimmedText(codes.first());
}

// Runs the cheap checks first and opens the transaction only for an entry that passed them.
// Inside, the order is fixed: number and old rows, parties, header, lines, and finally the review
// service, which then finds the complete document.
common::SaveOutcome ContractStore::save(const Contract& c)
{
    if (auto refusal = permitted())
        return common::SaveOutcome::refused(*refusal);
    if (auto problem = checkEntry(c))
        return common::SaveOutcome::refused(*problem);
    PartyCodes parties;
    // The lookup runs outside saveInTransaction, so its exceptions have to be turned into an
    // outcome here: a refusal keeps its field, and a failed query becomes a message.
    try {
        parties = {partyCode(c.partyACode, c.partyA, "partyA"), partyCode(c.partyBCode, c.partyB, "partyB")};
    } catch (const Refused& refused) {
        return common::SaveOutcome::refused(refused.refusal());
    } catch (const std::exception& error) {
        common::SaveOutcome failed;
        failed.refusal = Refusal(common::failureMessage(error));
        return failed;
    }
    return common::saveInTransaction(db_, [&] {
        review::ReviewService reviews(db_, session_);
        const review::ReviewKind& kind = contractKind();
        // The level is determined anew at each save from the kind and the site, so moving a
        // contract to another site may change the reviews it needs.
        const int level = reviews.levelAtSave(kind, c.site);
        const common::WriteScope scope{.site = c.site, .siteField = QStringLiteral("site")};
        const QString typed = platform::trimmedText(c.number);
        common::StoredDocument stored;
        // Only a new contract whose number differs from the preview takes this branch. An
        // unchanged preview goes to open() as an empty number, so the user is not held to a number
        // that may be taken by now.
        if (c.isNew && !typed.isEmpty() && typed != platform::trimmedText(c.proposedNumber)) {
            // A number of the user's own: free, or refused.
            common::ensureWriteScope(db_, session_, scope);
            // The lock comes before the count; without it two users entering the same number could
            // both find it free.
            db_.lockDocument(kTable, typed);
            if (db_.scalar(QStringLiteral("SELECT COUNT(*) FROM 合同表 WHERE 编号 = ?"), {typed}).toInt() > 0)
                throw Refused(kNumberTaken, QStringLiteral("number"));
            // stored.rows stays empty here, so the header starts with save count 1 and an open
            // flag.
            stored.number = typed;
            stored.maker = session_.personName;
        } else {
            // For a re-save the callback lets the review service object before anything is
            // removed, then deletes the old lines, which insertLines writes again from the form.
            stored = documents_.open(c.isNew ? QString() : typed, c.version, scope, [&](Db& db, const QString& number) {
                reviews.beforeResave(kind, {number}, contractEffects());
                deleteLines(db, number);
            });
        }
        lockParties(db_, parties);
        // Takes maker, flag and save count from what open() returned, so a re-save by someone else
        // does not turn that person into the maker.
        insertHeader(db_, c, stored.number, stored.maker, parties, level, stored.rows);
        insertLines(db_, c, stored.number);
        reviews.afterSave(kind, {stored.number}, level, contractEffects());
        return common::SaveOutcome::done(stored.number, level);
    });
}

common::WriteOutcome ContractStore::remove(const QString& number, const QString& version)
{
    if (auto refusal = permitted())
        return common::WriteOutcome::refused(*refusal);
    return common::writeInTransaction(db_, [&]() -> common::WriteOutcome {
        // The checks run inside the callback, within the delete's transaction. A Refused thrown
        // there stops the delete before the lines are touched.
        documents_.open(
            number, version, {},
            [&](Db& db, const QString& n) {
                review::ReviewService(db, session_).ensureChangeable(contractKind(), {n});
                // Documents such as payments or claims refer to the contract by number and would
                // be left without one. The first table that has such a row gives the message its
                // caption.
                const QString naming = firstNaming(db, contractGuards(), n);
                if (!naming.isEmpty())
                    throw Refused(kNamed.arg(naming));
                deleteLines(db, n);
            },
            common::FlatDocuments::Purpose::Delete);
        // Called once the rows are gone, with the number trimmed, as open() was given it as the
        // caller wrote it.
        review::ReviewService(db_, session_)
            .afterDelete(contractKind(), {platform::trimmedText(number)}, contractEffects());
        return common::WriteOutcome::done();
    });
}

PartyDetails ContractStore::party(const QString& number)
{
    const Rows rows = db_.query(QStringLiteral("SELECT 编号, 分包商名称, 地址, 邮政编号, 电话, 法人代表, 法人职务 "
                                               "FROM 分包商 WHERE 编号 = ?"),
                                {platform::trimmedText(number)});
    // An unknown number gives empty details and no error, so a contract whose party is gone can
    // still be loaded, with blank particulars.
    if (rows.isEmpty())
        return {};
    const auto cell = [&](int c) { return platform::trimmedText(platform::textOf(rows.at(0, c))); };
    // Filled by position: the SELECT above must keep the order of the fields in PartyDetails.
    return {cell(0), cell(1), cell(2), cell(3), cell(4), cell(5), cell(6)};
}

// Puts the contract together from its header, the settled test, both parties and the lines. The
// parties' particulars are read fresh each time, so a contract shows their present name and
// address and not those from the day it was signed.
std::optional<Contract> ContractStore::load(const QString& number)
{
    const Rows header = documents_.storedRows(number);
    if (header.isEmpty())
        return std::nullopt;
    Contract c;
    readHeader(header, c);
    c.state.open = contractOpen(db_, c.number);
    const PartyDetails a = party(c.partyACode);
    const PartyDetails b = party(c.partyBCode);
    c.partyA = a.name;
    c.partyAAddress = a.address;
    c.partyAPostcode = a.postcode;
    c.partyAPhone = a.phone;
    c.partyALegal = a.legal;
    c.partyALegalTitle = a.legalTitle;
    c.partyB = b.name;
    c.partyBAddress = b.address;
    c.partyBPostcode = b.postcode;
    c.partyBPhone = b.phone;
    c.partyBLegal = b.legal;
    c.partyBLegalTitle = b.legalTitle;
    const Rows lines = db_.query(QStringLiteral("SELECT 序号, 项目名称, 工作量, 单价, 单位, 金额, bz1 FROM 合同明细表 "
                                                "WHERE 合同编号 = ? ORDER BY 行ID"),
                                 {c.number});
    double total = 0;
    for (int r = 0; r < lines.size(); ++r) {
        const auto cell = [&](int col) { return common::fieldText(lines.at(r, col)); };
        // A missing serial, price or amount is shown as 0, while the other columns pass through as
        // they are.
        const auto orZero = [&](int col) { return lines.at(r, col).isNull() ? QStringLiteral("0") : cell(col); };
        c.lines.push_back({orZero(0), cell(1), cell(2), orZero(3), cell(4), orZero(5), cell(6)});
        // Summed from the lines just read, so the amount shown agrees with them; a NULL amount
        // adds 0.
        total += lines.at(r, 5).toDouble();
    }
    c.amount = common::plainNumber(total);
    // Marks the state of the header that was read. save and remove pass it to open() together with
    // the number.
    c.version = common::documentVersion(header);
    return c;
}

// Derives what the register shows and whether it offers changes, from the loaded contract alone.
// It guards nothing by itself: save and remove make their own checks and do not ask it.
ContractRights ContractStore::rightsFor(const Contract& c) const
{
    const ContractState& s = c.state;
    ContractRights rights;
    // The settled state is the label to begin with and remains so at level 0, where no review text
    // is set. For levels 1 and 2 the review result replaces it below.
    rights.stateLabel = s.open ? QStringLiteral("未结算") : QStringLiteral("已结算");
    const auto show = [&](const QString& text, const QString& reviewer, const QString& date, const QString& opinion) {
        rights.reviewText = text;
        rights.reviewer = reviewer;
        rights.reviewDate = QDate::fromString(date, Qt::ISODate);
        rights.opinion = opinion;
    };
    // Level 2 shows the first level's decision until the second decides.
    const bool firstDecidedOnly = s.state2 == review::kNotReviewed && s.state1 != review::kNotReviewed;
    if (s.level == 1)
        show(s.state1, s.reviewer1, s.date1, s.opinion1);
    else if (s.level == 2 && firstDecidedOnly)
        show(QStringLiteral("一级审核") + s.state1, s.reviewer1, s.date1, s.opinion1);
    else if (s.level == 2)
        show(QStringLiteral("二级审核") + s.state2, s.reviewer2, s.date2, s.opinion2);
    if (s.level == 1 || s.level == 2) {
        // These compare with the plain words, which level 1 uses. Texts of level 2 carry a prefix
        // naming the level, so they fall through and are shown whole.
        if (rights.reviewText == review::kPassed)
            rights.stateLabel = QStringLiteral("已审核");
        else if (rights.reviewText == review::kRejected)
            rights.stateLabel = QStringLiteral("未通过审核");
        else
            rights.stateLabel = rights.reviewText;
    }
    // A pass can appear plain or with the prefix of either level, so all three forms have to be
    // listed here.
    const QStringList passed = {review::kPassed, QStringLiteral("一级审核通过"), QStringLiteral("二级审核通过")};
    // A pass at either level or a settlement closes the contract to changes. A rejected one stays
    // open to them, so its maker can correct it and save again.
    const bool locked = passed.contains(rights.reviewText) || !s.open;
    // The maker is compared by person name, since that is what the header stores.
    const bool mine = platform::trimmedText(c.maker) == session_.personName || session_.isSuperuser();
    rights.canChange = !locked && mine;
    return rights;
}

// The 26 headings are the row number followed by the 25 columns of kListColumns, in the same
// order.
QStringList ContractStore::listHeaders()
{
    return {"序号",     "编号",     "合同名称", "工地名称", "甲方编号", "乙方编号",  "工程概述",  "施工地址",  "开始日期",
            "结束日期", "签订日期", "备注",     "质保金",   "付款限额", "审核状态",  "审核意见",  "审核日期",  "审核人",
            "结算标志", "制单人",   "审核状态2", "审核意见2", "审核日期2", "审核人2", "状态",      "级别"};
}

std::vector<QStringList> ContractStore::list(const ContractQuery& q)
{
    QStringList conditions;
    QVariantList params;
    // Adds condition and value together, so the placeholders and the parameters stay in the same
    // order.
    const auto add = [&](const QString& condition, const QVariant& value) {
        conditions << condition;
        params << value;
    };
    // Any other text, such as a blank or a choice meaning all kinds, sets no filter.
    if (platform::trimmedText(q.kind) == kMainContract || platform::trimmedText(q.kind) == kSubcontract)
        add(QStringLiteral("合同名称 = ?"), platform::trimmedText(q.kind));
    if (!common::isBlank(q.number))
        add(QStringLiteral("编号 LIKE ? ESCAPE '!'"), platform::likeContains(platform::trimmedText(q.number)));
    // The header stores the site and not the project, so a project name is resolved to all of its
    // sites: name to project number, project number to site names.
    if (!common::isBlank(q.project))
        add(QStringLiteral("工程名称 IN (SELECT 工地名称 FROM 工地名称 WHERE 工程项目编号 IN "
                           "(SELECT 工程项目编号 FROM 工程项目表 WHERE 工程项目名称 = ?))"),
            platform::trimmedText(q.project));
    if (!common::isBlank(q.site))
        add(QStringLiteral("工程名称 = ?"), platform::trimmedText(q.site));
    if (!common::isBlank(q.partyB))
        add(QStringLiteral("乙方编号 IN (SELECT 编号 FROM 分包商 WHERE 分包商名称 = ?)"), platform::trimmedText(q.partyB));
    const common::SqlFragment scope = session_.projectScope();
    // The user's scope is added whatever was asked for, so no combination of filters widens the
    // list beyond it. Its parameters go last, as its condition does.
    conditions << scope.sql;
    params << scope.params;
    const Rows rows = db_.query(QStringLiteral("SELECT %1 FROM 合同表 WHERE %2 ORDER BY 编号, 工程名称")
                                    .arg(kListColumns, conditions.join(QStringLiteral(" AND "))),
                                params);
    std::vector<QStringList> lines;
    lines.reserve(size_t(rows.size()));
    for (int r = 0; r < rows.size(); ++r) {
        QStringList cells{QString::number(r + 1)};
        // The settled flag is turned into words by the same rule the contract itself follows, so
        // NULL and 0 read as 已结算. The other cells are shown as trimmed text.
        for (int c = 0; c < rows.columnCount(); ++c)
            cells << (c == kSettledListColumn ? (openFlag(rows.at(r, c)) ? QStringLiteral("未结算")
                                                                                 : QStringLiteral("已结算"))
                                              : platform::trimmedText(common::fieldText(rows.at(r, c))));
        lines.push_back(std::move(cells));
    }
    return lines;
}

} // namespace contracts
