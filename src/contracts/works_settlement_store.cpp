/*
 * Settles a contract: offers its figures, checks and saves the settlement, deletes it again, and
 * answers questions about settlements for the payments, the review and the prints. choose reads
 * what the window shows; save trusts none of those figures, but locks the contract, reads
 * everything again, refuses what differs and then writes the settlement row, the actual figures of
 * the lines and the settled mark together. remove takes the same locks in the same order and
 * reverses those three writes. The free functions hold the formula and the rule of which
 * settlements and payments count.
 */
#include "contracts/works_settlement_store.h"

#include "common/chinese_amount.h"
#include "common/document_versions.h"
#include "common/flat_document.h"
#include "common/messages.h"
#include "common/names.h"
#include "common/number_format.h"
#include "common/rounding.h"
#include "common/session.h"
#include "common/store_transaction.h"
#include "common/text_checks.h"
#include "common/work_table.h"
#include "common/write_scope.h"
#include "contracts/adjustment_store.h"
#include "contracts/contract_numbers.h"
#include "contracts/contract_payment_store.h"
#include "contracts/contract_seam.h"
#include "platform/db/db.h"
#include "review/review_service.h"

#include <QDate>

namespace contracts {

using common::Refusal;
using common::Refused;
using platform::Db;
namespace F = works_settlement_field;
namespace K = names::review_kind;

namespace {

const QString kSettlementTable = QStringLiteral("合同结算表");
const QString kSettlementKey = QStringLiteral("合同编号 = ?");
// settlementOfRow reads these by position, 0 (合同编号) to 28 (级别). A column inserted or moved here
// shifts the later positions there.
const QString kSettlementColumns = QStringLiteral(
    "合同编号, 工地名称, 姓名, 合同金额, 质保金, 合同变更增项金额, 合同变更减项金额, 合同索赔金额, 合同奖励金额, "
    "合同付款金额, 合同结算金额, 大写, 结算状态, 付款状态, 银行, 银行帐号, 备注, 制单人, 结算日期, "
    "审核状态, 审核人, 审核日期, 审核意见, 审核状态2, 审核人2, 审核日期2, 审核意见2, 状态, 级别");

const review::ReviewKind& settlementReviewKind()
{
    return review::kindNamed(K::kContractSettlement);
}

// The amount rule: the number a figure's text is, 0 for an empty one (a
// text that is no number is refused before it counts), taken to 15
// significant digits as the window writes it back.
double settlementFigure(const QString& text)
{
    return common::roundSignificant15(common::typedNumber(text).value_or(0));
}

qint64 settlementCents(double amount)
{
    return qRound64(amount * 100);
}

// A review date is null until there is a review; it becomes an empty text instead of an invalid
// date.
QString settlementDateText(const QVariant& value)
{
    return value.isNull() ? QString() : value.toDate().toString(QStringLiteral("yyyy-MM-dd"));
}

// A null figure reads as 0, since a null variant converts to 0.
QString settlementFigureText(const QVariant& value)
{
    return common::plainNumber(value.toDouble());
}

// A contract's documents that wait for their review or were rejected:
// claims, rewards, changes, payments, in the register's order.
std::optional<Refusal> pendingContractDocument(Db& db, const QString& number)
{
    const std::pair<const char*, const QString*> tables[] = {
        {"合同索赔表", &WorksSettlementStore::kPendingClaim},
        {"合同奖励表", &WorksSettlementStore::kPendingReward},
        {"合同变更表", &WorksSettlementStore::kPendingChange},
        {"合同付款表", &WorksSettlementStore::kPendingPayment},
    };
    // Runs parallel to the tables above: entry i here must be the review kind of table i, or the
    // wrong rule decides what counts as pending.
    const QString kinds[] = {K::kContractClaim, K::kContractReward, K::kContractChange, K::kContractPayment};
    for (size_t i = 0; i < std::size(tables); ++i) {
        // The table name comes from the fixed list above and may be put into the text; the
        // contract number is bound.
        const QString sql = QStringLiteral("SELECT COUNT(*) FROM %1 WHERE 合同编号 = ? AND NOT (%2)")
                                .arg(QString::fromUtf8(tables[i].first), review::effectiveCondition(kinds[i]));
        // The first table with a hit ends the search, so a contract with both a pending claim and
        // a pending payment reports the claim.
        if (db.scalar(sql, {number}).toInt() > 0)
            return Refusal(*tables[i].second, F::kContract);
    }
    return std::nullopt;
}

bool settlementExists(Db& db, const QString& number)
{
    return db.scalar(QStringLiteral("SELECT COUNT(*) FROM 合同结算表 WHERE 合同编号 = ?"), {number}).toInt() > 0;
}

// What the contract choice refuses, in its order, for a contract read as
// `contract` (none: not there, not effective or outside the user's sites).
std::optional<Refusal> settlementChoiceProblem(Db& db, const common::Session& session, const QString& number,
                                       const std::optional<ContractRow>& contract)
{
    if (number.isEmpty())
        return Refusal(WorksSettlementStore::kNoContractChosen, F::kContract);
    // The settlement row alone is enough, even when the contract could not be read. Standing
    // before the test for a missing contract, this tells the user that the contract is settled
    // rather than that it is not there.
    if (settlementExists(db, number) || (contract && !contract->open))
        return Refusal(WorksSettlementStore::kAlreadySettled, F::kContract);
    if (auto pending = pendingContractDocument(db, number))
        return pending;
    // One message covers a contract that is absent, not effective or outside the user's sites.
    // Once this test is passed the contract has a value; choose and save dereference it on that
    // ground.
    if (!contract || !contract->effective || (!session.isSuperuser() && !session.scopeSites().contains(contract->site)))
        return Refusal(WorksSettlementStore::kContractMissing, F::kContract);
    return std::nullopt;
}

// The contract's lines in their stored order, a null or 0 actual figure
// shown as the agreed one.
std::vector<WorksSettlementLine> settlementLinesOf(Db& db, const QString& number)
{
    const platform::Rows rows =
        db.query(QStringLiteral("SELECT 行ID, 序号, 项目名称, 工作量, 单价, 单位, 金额, 实际工作量, 实际单价, 实际金额, bz1 "
                                "FROM 合同明细表 WHERE 合同编号 = ? ORDER BY 行ID"),
                 {number});
    std::vector<WorksSettlementLine> lines;
    for (int r = 0; r < rows.size(); ++r) {
        const auto text = [&](int c) { return platform::trimmedText(platform::textOf(rows.at(r, c))); };
        const auto actualOr = [&](int actual, int agreed) {
            const QVariant value = rows.at(r, actual);
            return value.isNull() || value.toDouble() == 0 ? settlementFigureText(rows.at(r, agreed)) : settlementFigureText(value);
        };
        WorksSettlementLine line;
        // The row id travels with the line to the window and back; the save matches and writes the
        // lines by it, not by 序号.
        line.rowId = rows.at(r, 0).toLongLong();
        line.serial = settlementFigureText(rows.at(r, 1));
        line.item = text(2);
        line.quantity = settlementFigureText(rows.at(r, 3));
        line.price = settlementFigureText(rows.at(r, 4));
        line.unit = text(5);
        line.amount = settlementFigureText(rows.at(r, 6));
        // Each actual column falls back to its own agreed one: with 工作量 10, a null 实际工作量 shows 10
        // and a stored 8 shows 8.
        line.actualQuantity = actualOr(7, 3);
        line.actualPrice = actualOr(8, 4);
        line.actualAmount = actualOr(9, 6);
        line.remark = text(10);
        lines.push_back(line);
    }
    return lines;
}

// The figures the save stores must be the ones the contract holds now.
void refuseChangedFigures(Db& db, const ContractRow& contract, const WorksSettlement& s)
{
    // Read anew, because a claim, change, reward or payment may have taken effect after the window
    // showed its sums. The retention is compared with the contract row, the other five with these
    // sums.
    const WorksSettlementSums now = effectiveWorksSettlementSums(db, contract.number);
    const std::pair<double, const QString*> figures[] = {
        {contract.retention, &s.retention}, {now.increases, &s.increases}, {now.decreases, &s.decreases},
        {now.claims, &s.claims},            {now.rewards, &s.rewards},     {now.paid, &s.paid},
    };
    // Compared in fen, so the shown text 100.10 matches a stored 100.1, while a difference of one
    // fen refuses the save.
    for (const auto& [stored, shown] : figures)
        if (settlementCents(stored) != settlementCents(settlementFigure(*shown)))
            throw Refused(WorksSettlementStore::kFiguresChanged, F::kContract);
}

// Every line of the contract and no other, each once: the settlement
// writes the actual figures of all of them or of none.
void refuseChangedLines(Db& db, const QString& number, const std::vector<WorksSettlementLine>& shown)
{
    const std::vector<WorksSettlementLine> stored = settlementLinesOf(db, number);
    if (stored.empty())
        throw Refused(WorksSettlementStore::kNoLines, F::kLines);
    QList<qint64> storedKeys, shownKeys;
    for (const WorksSettlementLine& line : stored)
        storedKeys << line.rowId;
    for (const WorksSettlementLine& line : shown)
        shownKeys << line.rowId;
    // Sorting makes the order on screen irrelevant, and comparing whole lists also catches
    // repeats: with stored 4, 5 the shown 5, 4 passes, but 5, 5 is refused.
    std::sort(storedKeys.begin(), storedKeys.end());
    std::sort(shownKeys.begin(), shownKeys.end());
    if (storedKeys != shownKeys)
        throw Refused(WorksSettlementStore::kLinesChanged, F::kLines);
}

// What the save stores of the figures: worked out from the lines it writes
// and the contract's effective documents read under the lock, never taken
// from the boxes.
struct SettlementTotals {
    // The sum of the lines' 实际金额. It is stored in the settlement's column 合同金额, not the agreed
    // amount of the contract.
    double actualAmount = 0;
    WorksSettlementSums sums{};
    // The result of the formula in whole fen. It has no floor and goes below zero when more was
    // paid than is due.
    double amount = 0;
    QString capitals;
    QString paymentState;
};

SettlementTotals settlementTotals(Db& db, const ContractRow& contract, const WorksSettlement& s)
{
    SettlementTotals totals;
    double actual = 0;
    for (const WorksSettlementLine& line : s.lines)
        actual += settlementFigure(line.actualAmount);
    // Takes off the noise that adding doubles leaves: 0.1 and 0.2 add up to 0.30000000000000004
    // and become 0.3.
    totals.actualAmount = common::roundSignificant15(actual);
    totals.sums = effectiveWorksSettlementSums(db, contract.number);
    // Kept to the fen, as its capitals, its payments and its ledger read it.
    totals.amount = common::roundCents(worksSettlementAmount(totals.actualAmount, contract.retention, totals.sums));
    totals.capitals = common::storedAmountInCapitals(totals.amount);
    // Only an amount of exactly zero fen leaves nothing to pay and counts as paid; a negative
    // amount is stored as unpaid.
    totals.paymentState = settlementCents(totals.amount) == 0 ? kSettlementPaid : kSettlementUnpaid;
    return totals;
}

// A typed 合同实际金额 or 结算金额 that is not what the lines and the formula
// give is refused naming it; the capitals and the payment state follow the
// amount, and the user is told when his differed.
QStringList refuseTypedTotals(const WorksSettlement& s, const SettlementTotals& totals)
{
    // The message carries the computed figure, so the user sees which amount the lines give.
    if (settlementCents(settlementFigure(s.actualAmount)) != settlementCents(totals.actualAmount))
        throw Refused(WorksSettlementStore::kActualNotLines.arg(common::plainNumber(totals.actualAmount)),
                      F::kActualAmount);
    if (settlementCents(settlementFigure(s.amount)) != settlementCents(totals.amount))
        throw Refused(WorksSettlementStore::kAmountNotFormula.arg(common::plainNumber(totals.amount)), F::kAmount);
    // The entry check asked for a payment way only when the typed state was paid. Here the
    // computed state decides, so an amount of 0 typed as unpaid still needs one.
    if (totals.paymentState == kSettlementPaid && common::isBlank(s.paymentWay))
        throw Refused(WorksSettlementStore::kNoPaymentWay, F::kPaymentWay);
    QStringList notices;
    // Differences in the capitals or the state do not stop the save: the computed text is stored
    // and the notice tells the user.
    if (const QString notice = capitalsReplacedNotice(s.capitals, totals.capitals); !notice.isEmpty())
        notices << notice;
    if (platform::trimmedText(s.paymentState) != totals.paymentState)
        notices << WorksSettlementStore::kPaymentStateReplaced.arg(totals.paymentState);
    return notices;
}

// Number, site, retention, party and maker come from the arguments the save has read itself, not
// from the entry s. The columns and the values form two lists of 23 in the same order. The payment
// way goes into 结算状态 and the payment state into 付款状态.
void insertSettlement(Db& db, const WorksSettlement& s, const ContractRow& contract, const QString& party,
                      const QString& maker, const QDate& date, int level, const SettlementTotals& totals)
{
    // An unpaid settlement is paid later through the payments: no way, no bank.
    const bool paid = totals.paymentState == kSettlementPaid;
    const auto whenPaid = [&](const QString& text) { return paid ? platform::trimmedText(text) : QString(); };
    const review::ReviewColumns review = review::ReviewService::columnsAtSave(settlementReviewKind(), level);
    // Level 0 leaves both review states null; a higher level starts both as not reviewed, the
    // second one too.
    const QVariant unreviewed = level == 0 ? QVariant() : QVariant(review::kNotReviewed);
    db.exec(QStringLiteral("INSERT INTO 合同结算表(合同编号, 工地名称, 姓名, 合同金额, 质保金, 合同变更增项金额, 合同变更减项金额, "
                           "合同索赔金额, 合同奖励金额, 合同付款金额, 合同结算金额, 大写, 结算状态, 付款状态, 银行, 银行帐号, 备注, "
                           "制单人, 结算日期, 审核状态, 审核状态2, 状态, 级别) "
                           "VALUES (?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?)"),
            {contract.number, contract.site, party, totals.actualAmount, contract.retention, totals.sums.increases,
             totals.sums.decreases, totals.sums.claims, totals.sums.rewards, totals.sums.paid, totals.amount,
             totals.capitals, whenPaid(s.paymentWay), totals.paymentState, whenPaid(s.bank), whenPaid(s.account),
             platform::trimmedText(s.remark), maker, date, unreviewed, unreviewed, review.effective, level});
}

// Fills what one settlement row holds. The lines, the review frame and the contract's kind are
// left at their defaults, and load adds them afterwards.
StoredWorksSettlement settlementOfRow(const platform::Rows& rows, int r = 0)
{
    const auto text = [&](int c) { return platform::trimmedText(platform::textOf(rows.at(r, c))); };
    StoredWorksSettlement stored;
    WorksSettlement& s = stored.settlement;
    s.contract = text(0);
    s.site = text(1);
    s.party = text(2);
    s.actualAmount = settlementFigureText(rows.at(r, 3));
    s.retention = settlementFigureText(rows.at(r, 4));
    s.increases = settlementFigureText(rows.at(r, 5));
    s.decreases = settlementFigureText(rows.at(r, 6));
    s.claims = settlementFigureText(rows.at(r, 7));
    s.rewards = settlementFigureText(rows.at(r, 8));
    s.paid = settlementFigureText(rows.at(r, 9));
    s.amount = settlementFigureText(rows.at(r, 10));
    s.capitals = text(11);
    s.paymentWay = text(12);
    s.paymentState = text(13);
    s.bank = text(14);
    s.account = text(15);
    s.remark = text(16);
    s.maker = text(17);
    s.dateText = settlementDateText(rows.at(r, 18));
    stored.state1 = text(19);
    stored.reviewer1 = text(20);
    stored.date1 = settlementDateText(rows.at(r, 21));
    stored.opinion1 = text(22);
    stored.state2 = text(23);
    stored.reviewer2 = text(24);
    stored.date2 = settlementDateText(rows.at(r, 25));
    stored.opinion2 = text(26);
    stored.effective = rows.at(r, 27).toInt() != 0;
    stored.level = rows.at(r, 28).toInt();
    // The version is what remove later compares with the one its caller saw, to notice a change in
    // between.
    stored.version = common::rowVersion(rows, r);
    return stored;
}

// The shown columns, then the whole row for the version: one read.
QString selectedSettlements()
{
    // Ends in WHERE, so the caller must append a condition. The shown columns come first, which
    // keeps their positions fixed whatever t.* brings after them.
    return QStringLiteral("SELECT %1, t.* FROM 合同结算表 t WHERE ").arg(kSettlementColumns);
}

// One passed level is enough: a settlement passed at the first level and still waiting at the
// second may no longer be deleted.
bool settlementPassedSomewhere(const StoredWorksSettlement& stored)
{
    return stored.state1 == review::kPassed || stored.state2 == review::kPassed;
}

} // namespace

// A settlement payment or retention return names the settlement, whatever
// its state: a pending one would pass later against a settlement gone.
bool settlementPaidAgainst(Db& db, const QString& number)
{
    return db.scalar(QStringLiteral("SELECT COUNT(*) FROM 合同付款表 WHERE 合同编号 = ? AND 付款类别 IN (?, ?)"),
                     {platform::trimmedText(number), kSettlementPayment, kRetentionReturn})
               .toInt()
        > 0;
}

// Example: actual 1000, retention 50, increases 200, decreases 100, claims 30, rewards 20 and 700
// already paid give 1000 - 50 + 200 - 100 - 30 + 20 - 700 = 340. The retention is subtracted here
// because it is returned by a payment of its own.
double worksSettlementAmount(double actualAmount, double retention, const WorksSettlementSums& sums)
{
    return common::roundSignificant15(actualAmount - retention + sums.increases - sums.decreases - sums.claims
                                      + sums.rewards - sums.paid);
}

QString worksSettlementPaymentState(const QString& amountText)
{
    return common::typedNumber(amountText).value_or(0) == 0 ? kSettlementPaid : kSettlementUnpaid;
}

// Answers from a copy loaded earlier. remove tests the maker and the review states again on the
// row it reads under the lock, together with the right, the version and the payments.
bool mayDeleteWorksSettlement(const StoredWorksSettlement& stored, const common::Session& session)
{
    return (session.isSuperuser() || stored.settlement.maker == session.personName) && !settlementPassedSomewhere(stored);
}

// No value means that there is no settlement or that it does not count. That differs from 0, an
// effective settlement with nothing left to pay, so callers test for the value and not for the
// amount.
std::optional<double> effectiveWorksSettlementAmount(Db& db, const QString& contract)
{
    const platform::Rows rows =
        db.query(QStringLiteral("SELECT 合同结算金额 FROM 合同结算表 WHERE 合同编号 = ? AND %1")
                     .arg(review::effectiveCondition(K::kContractSettlement)),
                 {platform::trimmedText(contract)});
    if (rows.isEmpty())
        return std::nullopt;
    return rows.at(0, 0).toDouble();
}

QString fillWorksSettlementSheetTable(Db& db, const common::Session& session, const QString& contract)
{
    const QString number = platform::trimmedText(contract);
    // A settlement that does not count is not printed: the caller gets an empty table name.
    if (!effectiveWorksSettlementAmount(db, number))
        return {};
    common::WorkTable table(db, session);
    table.createAsSelect(QStringLiteral("SELECT %1 FROM 合同结算表 WHERE ").arg(kSettlementColumns) + kSettlementKey, {number});
    return table.name();
}

WorksSettlementStore::WorksSettlementStore(Db& db, const common::Session& session, common::StoreAccess access)
    : db_(db)
    , session_(session)
    , access_(access)
{
}

std::optional<Refusal> WorksSettlementStore::missingRight() const
{
    return common::writeRefusal(db_, session_, kFunction, access_);
}

std::optional<Refusal> WorksSettlementStore::choiceProblem(const QString& contract)
{
    const QString number = platform::trimmedText(contract);
    // An empty number is not looked up, since settlementChoiceProblem refuses it before it uses
    // the contract.
    return settlementChoiceProblem(db_, session_, number, number.isEmpty() ? std::nullopt : readContract(db_, number));
}

// The contract is read once: the checks and the panel stand on the same
// row, so a contract deleted meanwhile is refused, never dereferenced.
std::optional<WorksSettlementChoice> WorksSettlementStore::choose(const QString& contract, Refusal* refusal)
{
    // The caller may pass no refusal; then the missing result alone tells that the choice failed.
    const auto refuse = [&](const Refusal& r) -> std::optional<WorksSettlementChoice> {
        if (refusal)
            *refusal = r;
        return std::nullopt;
    };
    const QString number = platform::trimmedText(contract);
    const std::optional<ContractRow> row = number.isEmpty() ? std::nullopt : readContract(db_, number);
    if (auto problem = settlementChoiceProblem(db_, session_, number, row))
        return refuse(*problem);
    WorksSettlementChoice choice;
    choice.site = row->site;
    choice.party = partyBName(db_, row->number);
    choice.kind = row->kind;
    choice.retention = row->retention;
    choice.lines = settlementLinesOf(db_, row->number);
    if (choice.lines.empty())
        return refuse(Refusal(kNoLines, F::kLines));
    // The proposal starts from the agreed amounts, as the work actually done is still to be
    // entered. The save works the amount out again from the actual ones, so the two differ as soon
    // as a line's actual amount does.
    double agreed = 0;
    for (const WorksSettlementLine& line : choice.lines)
        agreed += settlementFigure(line.amount);
    choice.agreedAmount = common::roundSignificant15(agreed);
    choice.sums = effectiveWorksSettlementSums(db_, row->number);
    choice.settlementAmount = worksSettlementAmount(choice.agreedAmount, choice.retention, choice.sums);
    return choice;
}

// Looks at the entry alone, without the database, and reports the first problem found. Whether the
// figures are right is settled later, under the lock.
std::optional<Refusal> WorksSettlementStore::checkEntry(const WorksSettlement& s)
{
    // A text of blanks passes these, as in the register; it is stored trimmed.
    if (s.site.isEmpty())
        return Refusal(kNoSite, F::kSite);
    if (s.party.isEmpty())
        return Refusal(kNoParty, F::kParty);
    if (s.contract.isEmpty())
        return Refusal(kNoContract, F::kContract);
    if (s.paymentState.isEmpty())
        return Refusal(kNoPaymentState, F::kPaymentState);
    if (platform::trimmedText(s.paymentState) == kSettlementPaid && s.paymentWay.isEmpty())
        return Refusal(kNoPaymentWay, F::kPaymentWay);
    if (s.amount.isEmpty())
        return Refusal(kNoAmount, F::kAmount);
    if (s.capitals.isEmpty())
        return Refusal(kNoCapitals, F::kCapitals);
    if (s.actualAmount.isEmpty())
        return Refusal(kNoActualAmount, F::kActualAmount);
    if (s.maker.isEmpty())
        return Refusal(kNoMaker, F::kMaker);
    if (s.dateText.isEmpty())
        return Refusal(kNoDate, F::kDate);
    // The save parses the same text again and dereferences the result without a test, so an
    // unrecognised date must be refused here.
    const std::optional<QDate> date = common::recognisedDate(platform::trimmedText(s.dateText));
    if (!date)
        return Refusal(kBadDate, F::kDate);
    if (common::characterCount(s.remark) > 100)
        return Refusal(kRemarkTooLong, F::kRemark);
    if (auto problem = common::dateProblem(*date, QStringLiteral("结算日期"), F::kDate))
        return problem;
    using common::typedNumberField;
    // Negative figures are allowed because the formula itself can give one, and the window's text
    // must then pass this check.
    const common::NumberRule signed_{.negativeAllowed = true};
    if (auto problem = common::typedInputProblem({typedNumberField(s.actualAmount, "合同实际金额", F::kActualAmount, signed_),
                                                  typedNumberField(s.amount, "结算金额", F::kAmount, signed_)}))
        return problem;
    for (size_t i = 0; i < s.lines.size(); ++i) {
        const WorksSettlementLine& line = s.lines[i];
        // The index counts from 0; the number handed over for the line counts from 1.
        if (auto problem = common::typedInputProblem({typedNumberField(line.actualQuantity, "实际工作量", F::kLines, signed_),
                                                      typedNumberField(line.actualPrice, "实际单价", F::kLines, signed_),
                                                      typedNumberField(line.actualAmount, "实际金额", F::kLines, signed_),
                                                      common::typedText(line.remark, "备注", F::kLines, 0)},
                                                     int(i) + 1))
            return problem;
    }
    // The lengths come last, after the messages for empty fields. The maker is not among them,
    // because the stored one is taken from the session.
    return common::firstTextProblem({{s.site, "工地名称", 50, "site"},
                                     {s.party, "合同乙方", 30, "party"},
                                     {s.contract, "合同编号", 13, "contract"},
                                     {s.capitals, "大写", 80, "capitals"},
                                     {s.paymentWay, "付款方式", 20, "paymentWay"},
                                     {s.paymentState, "结算付款状态", 10, "paymentState"},
                                     {s.bank, "银行", 50, "bank"},
                                     {s.account, "银行帐号", 50, "account"},
                                     {s.remark, "备注", 100, "remark"}});
}

common::SaveOutcome WorksSettlementStore::save(const WorksSettlement& s)
{
    // The right and the entry are checked before the transaction, so a plain typing error holds no
    // lock.
    if (auto refusal = missingRight())
        return common::SaveOutcome::refused(*refusal);
    if (auto problem = checkEntry(s))
        return common::SaveOutcome::refused(*problem);
    const QDate date = *common::recognisedDate(platform::trimmedText(s.dateText));
    return common::saveInTransaction(db_, [&] {
        const QString number = platform::trimmedText(s.contract);
        // The contract is locked before the settlement, as in remove. Taken in opposite orders, a
        // save and a delete of the same contract could block each other.
        const std::optional<ContractRow> contract = lockContract(db_, number);
        db_.lockDocument(kSettlementTable, number);
        // Repeated under the lock, since the contract may have changed after it was chosen: of two
        // users who save the same contract, the second finds the settlement of the first and is
        // refused.
        if (auto problem = settlementChoiceProblem(db_, session_, number, contract))
            throw Refused(*problem);
        common::ensureWriteScope(db_, session_, common::WriteScope{contract->site, F::kSite});
        // The lines and figures must match what is stored before any total is worked out;
        // otherwise a stale window would be told that its sum is wrong instead of that the
        // contract has changed.
        refuseChangedLines(db_, contract->number, s.lines);
        refuseChangedFigures(db_, *contract, s);
        const QString party = partyBName(db_, contract->number);
        if (party.isEmpty())
            throw Refused(ContractPaymentStore::kPartyMissing, F::kParty);
        // The totals are worked out first and then compared with the typed ones; from here on the
        // computed values are the ones written.
        const SettlementTotals totals = settlementTotals(db_, *contract, s);
        const QStringList notices = refuseTypedTotals(s, totals);
        const int level = review::ReviewService(db_, session_).levelAtSave(settlementReviewKind(), contract->site);
        insertSettlement(db_, s, *contract, party, session_.personName, date, level, totals);
        for (const WorksSettlementLine& line : s.lines) {
            const LineActuals actuals{line.rowId, settlementFigure(line.actualQuantity), settlementFigure(line.actualPrice),
                                      settlementFigure(line.actualAmount)};
            // A line that cannot be written ends the whole save, so neither the settlement row nor
            // the lines written before it remain.
            if (!writeLineActuals(db_, contract->number, actuals))
                throw Refused(kLinesChanged, F::kLines);
        }
        setContractSettled(db_, contract->number, true);
        // Its payments now stand on the settlement, not on the advance limit.
        markWorksContracts(db_, {contract->number});
        return common::SaveOutcome::done(contract->number, level, notices);
    });
}

common::WriteOutcome WorksSettlementStore::remove(const QString& contract, const QString& version)
{
    if (auto refusal = missingRight())
        return common::WriteOutcome::refused(*refusal);
    return common::writeInTransaction(db_, [&]() -> common::WriteOutcome {
        const QString number = platform::trimmedText(contract);
        // The locks come before load, so the version, maker, review states and payments tested
        // below cannot change until the delete is through.
        lockContract(db_, number);
        db_.lockDocument(kSettlementTable, number);
        const std::optional<StoredWorksSettlement> stored = load(number);
        // A settlement already deleted and one changed since it was shown get the same message, as
        // in both cases the user's copy is out of date.
        if (!stored)
            throw Refused(common::kStaleDocument);
        common::ensureWriteScope(db_, session_, common::WriteScope{stored->settlement.site, F::kSite, true});
        if (stored->version != version)
            throw Refused(common::kStaleDocument);
        if (!session_.isSuperuser() && stored->settlement.maker != session_.personName)
            throw Refused(kNotMaker);
        if (settlementPassedSomewhere(*stored))
            throw Refused(kPassedNotDeleted);
        if (settlementPaidAgainst(db_, number))
            throw Refused(kPaidAgainst);
        db_.exec(QStringLiteral("DELETE FROM 合同结算表 WHERE ") + kSettlementKey, {number});
        // The settled mark and the line actuals go with the row. Actual figures left behind would
        // show up as the proposal when the contract is chosen again, because a stored figure other
        // than 0 takes precedence over the agreed one.
        setContractSettled(db_, number, false);
        clearLineActuals(db_, number);
        // Open again, its advances are held to what may be paid in advance
        // with every claim, change and reward that took effect meanwhile.
        markWorksContracts(db_, {number});
        return common::WriteOutcome::done();
    });
}

std::optional<StoredWorksSettlement> WorksSettlementStore::load(const QString& contract)
{
    const QString number = platform::trimmedText(contract);
    const platform::Rows rows = db_.query(selectedSettlements() + kSettlementKey, {number});
    if (rows.isEmpty())
        return std::nullopt;
    StoredWorksSettlement stored = settlementOfRow(rows);
    stored.settlement.lines = settlementLinesOf(db_, number);
    stored.frame = review::reviewFrame(rows);
    // The inner contract hides the parameter of the same name, whose trimmed number was taken
    // above. If the contract cannot be read, the kind stays empty and the settlement is still
    // returned.
    if (const std::optional<ContractRow> contract = readContract(db_, number))
        stored.contractKind = contract->kind;
    return stored;
}

// Lists settlements within the user's sites. The entries come without lines, frame or kind; load
// gives those for a single one.
std::vector<StoredWorksSettlement> WorksSettlementStore::query(const WorksSettlementQuery& q)
{
    const common::SqlFragment scope = session_.siteScope();
    QString sql = selectedSettlements() + scope.sql;
    // The parameters of the scope come first, and each filter below adds its condition and its
    // value together, because the placeholders are filled by position.
    QVariantList params = scope.params;
    // A blank filter is left out. The review state is compared with 审核状态, the column of the first
    // level.
    const std::pair<const QString*, const char*> equals[] = {
        {&q.site, "工地名称"}, {&q.party, "姓名"}, {&q.contract, "合同编号"}, {&q.reviewState, "审核状态"}};
    for (const auto& [value, column] : equals)
        if (!common::isBlank(*value)) {
            sql += QStringLiteral(" AND %1 = ?").arg(QString::fromUtf8(column));
            params << platform::trimmedText(*value);
        }
    if (q.from.isValid()) {
        sql += QStringLiteral(" AND 结算日期 >= ?");
        params << q.from;
    }
    if (q.to.isValid()) {
        sql += QStringLiteral(" AND 结算日期 < ?");
        // The end day is included by asking for less than the next day: an end of 31 March becomes
        // before 1 April, so a value with a time on the 31st is still found.
        params << q.to.addDays(1);
    }
    const platform::Rows rows = db_.query(sql + QStringLiteral(" ORDER BY 结算日期, 合同编号"), params);
    std::vector<StoredWorksSettlement> list;
    for (int r = 0; r < rows.size(); ++r)
        list.push_back(settlementOfRow(rows, r));
    return list;
}

QStringList WorksSettlementStore::contractsFor(const QString& site, const QString& partyName)
{
    const common::SqlFragment scope = session_.projectScope();
    QString sql = QStringLiteral("SELECT 编号 FROM 合同表 WHERE %1").arg(scope.sql);
    QVariantList params = scope.params;
    // The party takes precedence: the site is used only when no party is given, and with neither
    // the whole scope is listed. Settled contracts are not filtered out here; the choice refuses
    // them.
    if (!common::isBlank(partyName)) {
        // The contract stores the party's number, so the name is looked up in 分包商; two parties
        // with the same name bring the contracts of both.
        sql += QStringLiteral(" AND 乙方编号 IN (SELECT 编号 FROM 分包商 WHERE 分包商名称 = ?)");
        params << platform::trimmedText(partyName);
    } else if (!common::isBlank(site)) {
        sql += QStringLiteral(" AND 工程名称 = ?");
        params << platform::trimmedText(site);
    }
    return db_.query(sql + QStringLiteral(" ORDER BY 编号"), params).texts();
}

WorksSettlementSums effectiveWorksSettlementSums(Db& db, const QString& number)
{
    const ContractAdjustmentSums adjustments = effectiveAdjustmentSums(db, number);
    // Sums the effective payments of the contract whatever their 付款类别; without any, COALESCE makes
    // the sum 0 instead of null.
    const double paid = db.scalar(QStringLiteral("SELECT COALESCE(SUM(金额), 0) FROM 合同付款表 WHERE 合同编号 = ? AND %1")
                                      .arg(review::effectiveCondition(K::kContractPayment)),
                                  {number})
                            .toDouble();
    // Filled by position in the order increases, decreases, claims, rewards, paid. As all five are
    // numbers of the same type, a swap would compile and falsify the formula.
    return {adjustments.increases, adjustments.decreases, adjustments.claims, adjustments.rewards, paid};
}


} // namespace contracts
