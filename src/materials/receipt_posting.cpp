/*
 * Saves, deletes and reviews material receipts and direct deliveries, and supplies the names,
 * specs, prices and plan or contract lines that such a document can be filled from. A save or
 * delete runs in one transaction: lock, open the stored document, mark the contracts, move the
 * stock, then settle ledger and payables, so a refusal at any step undoes the whole. The fund
 * ledger row is derived from stored rows and exists only for an effective receipt that is not
 * unpaid. A review decision moves no stock; it works through the ReviewEffects hooks built here.
 * The source queries further down only read.
 */
#include "materials/receipt_posting.h"

#include "common/document_lines.h"
#include "common/employee_sites.h"
#include "common/fund_ledger.h"
#include "common/number_format.h"
#include "common/rounding.h"
#include "common/names.h"
#include "common/session.h"
#include "common/store_transaction.h"
#include "materials/owed_amounts.h"
#include "materials/plan_receipts.h"
#include "materials/purchase_contract_account.h"
#include "platform/db/db.h"
#include "review/review_kinds.h"
#include "common/text_checks.h"

#include <QPair>

#include <algorithm>

namespace materials {

using platform::Db;
using platform::DbError;
using platform::Rows;
using platform::textOf;
using common::Refusal;
using common::Refused;

// NULL counts as not set, like 0; any other number counts as set.
bool flagSet(const QVariant& value)
{
    return !value.isNull() && value.toInt() != 0;
}

// A blank flag and a wrong one get different messages, so the blank test comes first. The
// comparison uses the trimmed text, which means "已付 " with a trailing blank is accepted.
std::optional<common::Refusal> receiptPaidFlagProblem(const QString& paidFlag)
{
    const QString paid = platform::trimmedText(paidFlag);
    if (paid.isEmpty())
        return common::Refusal(QStringLiteral("付款标志不能为空！"), QStringLiteral("paidFlag"));
    if (paid != kPaid && paid != kUnpaid)
        return common::Refusal(QStringLiteral("付款标志必须是：“已付”或者“未付”"), QStringLiteral("paidFlag"), 0, false);
    return std::nullopt;
}

// Each stored row repeats the header, so the first row is enough for these fields; only the state
// and the version are worked out from the rows as a whole. The buyer and source number columns are
// named by the caller because their names differ between tables.
void readReceiptHeader(const Rows& rows, const ReceiptHeaderColumns& columns, ReceiptHeader& r)
{
    auto text = [&](const QString& column) { return textOf(rows.value(0, column)); };
    r.number = text(QStringLiteral("编号"));
    r.date = common::readDate(rows.value(0, QStringLiteral("日期")));
    r.site = text(QStringLiteral("工地名称"));
    r.supplier = text(QStringLiteral("姓名"));
    r.paidFlag = text(QStringLiteral("付款标志"));
    r.buyer = text(columns.buyer);
    r.remark = text(QStringLiteral("备注"));
    r.maker = text(QStringLiteral("制单人"));
    r.planNumber = text(QStringLiteral("计划编号"));
    r.paymentWay = text(QStringLiteral("付款方式"));
    r.bank = text(QStringLiteral("银行"));
    r.bankAccount = text(QStringLiteral("银行帐号"));
    r.contractNumber = text(QStringLiteral("合同编号"));
    r.sourceNumber = text(columns.sourceNumber);
    r.state = readReceiptState(rows);
    r.version = common::documentVersion(rows);
}

// No rows, as for a receipt not yet stored, give the default state instead of a read from a row
// that is not there.
ReceiptState readReceiptState(const Rows& rows)
{
    ReceiptState s;
    if (rows.isEmpty())
        return s;
    s.reviewState = textOf(rows.value(0, QStringLiteral("审核状态")));
    s.reviewer = textOf(rows.value(0, QStringLiteral("审核人")));
    s.reviewDate = common::readDate(rows.value(0, QStringLiteral("审核日期")));
    s.opinion = textOf(rows.value(0, QStringLiteral("审核意见")));
    s.effective = flagSet(rows.value(0, QStringLiteral("状态")));
    s.level = rows.value(0, QStringLiteral("级别")).toInt();
    s.settled = flagSet(rows.value(0, QStringLiteral("结算标志")));
    return s;
}

// Derives what the window may offer. An unpaid receipt that took effect at level 0 shows 未结算 and
// can still be changed by its maker and printed; at level 1 or above, once effective, it shows
// 已通过审核, stays printable and can no longer be changed. Being the maker or a superuser is required
// but does not override a settlement or a pass. Without lines a receipt does not count as
// effective, whatever its stored flag says.
ReceiptRights receiptRights(const QString& maker, const QString& paidFlag, const ReceiptState& state, bool hasLines,
                            const common::Session& session)
{
    ReceiptRights rights;
    const bool settled = state.settled;
    const bool labelShown = settled || platform::trimmedText(paidFlag) == kUnpaid;
    rights.stateLabel = settled ? QStringLiteral("已结算") : labelShown ? QStringLiteral("未结算") : QString();
    const bool mine = platform::trimmedText(maker) == session.personName || session.isSuperuser();
    const bool effective = state.effective && hasLines;
    const bool reviewedIn = state.level >= 1 && effective;
    // A pass at any level freezes the receipt, also one still waiting for a
    // further level; the review service refuses the same under the lock.
    const bool passed = platform::trimmedText(state.reviewState) == review::kPassed || reviewedIn;
    rights.canChange = mine && !settled && !passed;
    rights.canPrint = effective;
    // Replaces the settlement label, 已结算 included. A paid receipt that is not settled has
    // labelShown false and keeps an empty label even after its review.
    if (reviewedIn && labelShown)
        rights.stateLabel = QStringLiteral("已通过审核");
    return rights;
}

// The latest day wins, and within one day the row stored last. Asked for the 10th, with rows 7 and
// 9 on the 5th and row 12 on the 11th, it returns the price of row 9. No earlier row gives
// nullopt, which callers can tell apart from a price of 0.
std::optional<double> lastPriceOnOrBefore(Db& db, const QString& table, const QString& name, const QString& spec,
                                          const QDate& day)
{
    const Rows last = db.query(QStringLiteral("SELECT 单价 FROM %1 WHERE 品名 = ? AND 规格 = ? AND 日期 <= ? "
                                              "ORDER BY 日期 DESC, 行ID DESC LIMIT 1")
                                   .arg(Db::checkedIdentifier(table)),
                               {platform::trimmedText(name), platform::trimmedText(spec), day});
    if (last.isEmpty())
        return std::nullopt;
    return last.at(0, 0).toDouble();
}

// writeLedgerRow reads these columns by position, from 0 for 日期 to 6 for 金额, so the order here and
// the indexes there must change together. The rows a posting's writeRows returns have to come in
// this order too, since they reach writeLedgerRow without another read.
const QStringList& receiptLedgerColumns()
{
    static const QStringList columns{QStringLiteral("日期"),     QStringLiteral("姓名"),     QStringLiteral("付款标志"),
                                     QStringLiteral("付款方式"), QStringLiteral("银行帐号"), QStringLiteral("工地名称"),
                                     QStringLiteral("金额"),     QStringLiteral("行ID")};
    return columns;
}

namespace {

// The sundry windows keep their way with a trailing blank; the writer table
// says which window wrote a table's rows.
QString ledgerWriterOf(const QString& table)
{
    namespace W = common::ledger_writer;
    if (table == QStringLiteral("零星材料入库表"))
        return W::kSundryReceipt;
    if (table == QStringLiteral("零星材料直进直出表"))
        return W::kSundryDirectDelivery;
    if (table == QStringLiteral("大材直进直出表"))
        return W::kBulkDirectDelivery;
    // Any table not matched above is taken as the bulk receipt table, so a further receipt table
    // needs its own branch or its rows are written under the wrong writer.
    return W::kBulkReceipt;
}

// Built from the stored rows in 行ID order (the columns of
// receiptLedgerColumns()), so it always carries what is stored, never what
// a window still shows.
void writeLedgerRow(Db& db, const QString& table, const QString& number, const Rows& rows)
{
    // An unpaid receipt has moved no money, so it must not keep a row. This matters when a receipt
    // turns from paid to unpaid: its earlier row goes here.
    if (rows.isEmpty() || platform::trimmedText(textOf(rows.at(0, 2))) == kUnpaid) {
        common::removeLedgerRows(db, number);
        return;
    }
    // One ledger row stands for the whole receipt: lines of 100, 50.5 and 49.5 give a total of
    // 200. The remaining fields come from the first row, as they are the same on each line.
    double total = 0;
    for (int i = 0; i < rows.size(); ++i)
        total += rows.at(i, 6).toDouble();
    const common::LedgerFields fields{{QStringLiteral("姓名"), textOf(rows.at(0, 1))},
                                      {QStringLiteral("付款方式"), textOf(rows.at(0, 3))},
                                      {QStringLiteral("银行帐号"), textOf(rows.at(0, 4))},
                                      {QStringLiteral("工地名称"), textOf(rows.at(0, 5))},
                                      {QStringLiteral("编号"), number}};
    const common::FundFlowRow row =
        *common::writerRow(ledgerWriterOf(table), common::readDate(rows.at(0, 0)), total, fields);
    common::replaceLedgerRows(db, number, {row});
}

// The path for a receipt that is already stored: a review decision has no rows in hand, so they
// are read back by number. A save goes to writeLedgerRow directly with the rows it has just
// inserted.
void applyLedgerRow(Db& db, const QString& table, const QString& number)
{
    writeLedgerRow(db, table, number,
                   db.query(QStringLiteral("SELECT %1 FROM %2 WHERE 编号 = ? ORDER BY 行ID")
                                .arg(receiptLedgerColumns().join(QStringLiteral(", ")), Db::checkedIdentifier(table)),
                            {number}));
}

// The rows an insert returned, in 行ID order as a read would give them.
Rows inRowIdOrder(const Rows& rows)
{
    // SQL does not promise that returned rows come in insertion order, and the ledger row takes
    // its header fields from the first one. The rows must include 行ID, as the sort reads that
    // column without a check.
    const int id = rows.columnIndex(QStringLiteral("行ID"));
    std::vector<QVariantList> sorted;
    for (int i = 0; i < rows.size(); ++i)
        sorted.push_back(rows.row(i));
    std::stable_sort(sorted.begin(), sorted.end(), [id](const QVariantList& a, const QVariantList& b) {
        return a.at(id).toLongLong() < b.at(id).toLongLong();
    });
    return Rows(rows.columns(), std::move(sorted));
}

} // namespace

namespace {

// The receipt's supplier at its site, read from its rows as stored now
// (under the receipt's lock): a delivery outside contracts counts toward
// his payables, whatever the step does to it (a return or a cut lowers it).
void markPayablesOf(Db& db, const QString& table, const QString& number)
{
    markSupplierPayables(db,
                         db.query(QStringLiteral("SELECT DISTINCT 姓名, 工地名称, 付款标志, 合同编号 FROM %1 WHERE 编号 = ?")
                                      .arg(Db::checkedIdentifier(table)),
                                  {number}),
                         QStringLiteral("姓名"));
}

// What the rows a save writes tell the payables: every row carries the
// header's supplier, site, paid flag and contract, and a receipt has at
// least one line, so these are its rows' values without reading them back.
Rows writtenPayableColumns(const ReceiptPosting& p)
{
    return Rows({QStringLiteral("姓名"), QStringLiteral("工地名称"), QStringLiteral("付款标志"), QStringLiteral("合同编号")},
                {{p.supplier, p.site, p.paidFlag, p.contract}});
}

} // namespace

namespace {

// Chains two hooks so that both run in the order given; if the first throws, the second does not
// run. An empty std::function cannot be called, so a missing first hook is replaced by the second
// alone. The hooks are moved into the closure, which therefore does not depend on the caller's
// copies.
review::ReviewEffects::Hook followedBy(review::ReviewEffects::Hook first, review::ReviewEffects::Hook then)
{
    if (!first)
        return then;
    return [first = std::move(first), then = std::move(then)](Db& db, const review::DocumentKey& key) {
        first(db, key);
        then(db, key);
    };
}

// The plans and purchase contracts the stored rows name, in one read.
struct NamedParents {
    QStringList plans;
    QStringList contracts;
};

NamedParents parentsOf(Db& db, const QString& table, const QString& number)
{
    // DISTINCT applies to the pair, so a plan that appears with two contracts is listed twice.
    // Blank numbers stay in both lists; refuseOnIneffectivePlans skips the blank plans.
    const Rows rows = db.query(QStringLiteral("SELECT DISTINCT 计划编号, 合同编号 FROM %1 WHERE 编号 = ?")
                                   .arg(Db::checkedIdentifier(table)),
                               {platform::trimmedText(number)});
    NamedParents named;
    for (int i = 0; i < rows.size(); ++i) {
        named.plans << platform::trimmedText(textOf(rows.at(i, 0)));
        named.contracts << platform::trimmedText(textOf(rows.at(i, 1)));
    }
    return named;
}

// A delivery on a purchase contract is part of what the contract's
// payments are made on: a decision that makes it count or stop counting
// marks the contract's account (a save and a delete mark it from the rows
// they write and take away). A pass makes it effective only on an
// effective plan, as its save took it.
void addContractAndPlanChecks(review::ReviewEffects& effects, const QString& table)
{
    // The plan test comes first, so a pass that is refused marks no contract. The table name is
    // captured by value because the hook runs after this function has returned.
    effects.checkLimits = followedBy(effects.checkLimits, [table](Db& db, const review::DocumentKey& key) {
        const NamedParents named = parentsOf(db, table, key.value(0).toString());
        refuseOnIneffectivePlans(db, named.plans);
        markPurchaseContracts(db, named.contracts);
    });
    // No plan test here: taking a receipt's effect away has to remain possible when its plan is no
    // longer effective.
    effects.checkDependents = followedBy(effects.checkDependents, [table](Db& db, const review::DocumentKey& key) {
        markPurchaseContracts(db, parentsOf(db, table, key.value(0).toString()).contracts);
    });
}

} // namespace

// The two hooks keep the fund ledger in step with the receipt's effect: apply builds the row from
// what is stored, reverse removes it by document number alone. Stock is absent on purpose, as it
// is posted at save and not by the review.
review::ReviewEffects receiptEffects([[maybe_unused]] const review::ReviewKind& kind, const QString& table)
{
    review::ReviewEffects effects;
    effects.apply = [table](Db& db, const review::DocumentKey& key) { applyLedgerRow(db, table, key.value(0).toString()); };
    effects.reverse = [](Db& db, const review::DocumentKey& key) { common::removeLedgerRows(db, key.value(0).toString()); };
    return effects;
}

const review::ReviewKind& receiptKind(const QString& name)
{
    return review::kindNamed(name);
}

// Carries over what the header knows. The stock lines and the writeRows function are left for the
// caller to fill in before postReceipt, which calls them unconditionally. The site goes in twice:
// once to find the review level, once as the scope the write is checked against.
ReceiptPosting receiptPosting(const ReceiptHeader& header, const review::ReviewKind& kind, const QString& table)
{
    ReceiptPosting posting;
    posting.number = header.number;
    posting.version = header.version;
    posting.site = header.site;
    posting.scope.site = header.site;
    // Kept as a pointer, so the kind must outlive the posting.
    posting.kind = &kind;
    posting.table = table;
    posting.contract = platform::trimmedText(header.contractNumber);
    posting.supplier = header.supplier;
    posting.paidFlag = header.paidFlag;
    return posting;
}

common::SaveOutcome postReceipt(Db& db, const common::Session& session, common::FlatDocuments& documents,
                                const ReceiptPosting& p, const common::Answers& answers)
{
    // Unanswered, a missing stock row rolls the save back with its question:
    // nobody is asked while rows are locked.
    const common::StockAnswers stockAnswers = answers.answered ? common::StockAnswers(answers.yes) : std::nullopt;
    return common::saveInTransaction(db, [&] {
        review::ReviewService reviews(db, session);
        const review::ReviewKind& kind = *p.kind;
        // The level is asked once and then used for the review columns written into the rows, for
        // afterSave and, through the columns, for the outcome, so that all of them describe the
        // same review path.
        const int level = reviews.levelAtSave(kind, p.site);
        const review::ReviewColumns columns = review::ReviewService::columnsAtSave(kind, level);
        const review::ReviewEffects effects = receiptEffects(kind, p.table);
        // The lock comes before the document is opened, so the stored rows that the later steps
        // compare against cannot be changed by a review in between.
        reviews.lockForChange(kind, {platform::trimmedText(p.number)}, effects);
        const common::StoredDocument stored = documents.open(p.number, p.version, p.scope, [&](Db& d, const QString& number) {
            reviews.beforeResave(kind, {number}, effects);
            // A row left from an earlier effective save at another level goes
            // too: the ledger holds a row only while the receipt is effective.
            common::removeLedgerRows(d, number);
        });
        // Both the contracts the stored rows name and the new one are marked. If a receipt moves
        // from contract A to contract B, A loses a delivery that its payments may rely on, and
        // marking B alone would miss that.
        markPurchaseContractsOf(db, stored.rows);
        markPurchaseContracts(db, {p.contract});
        common::StockPostingResult posting;
        try {
            // Takes the stored and the new stock lines together, so a changed receipt is posted
            // against what it had posted before. On a receipt of 10 corrected to 12, the old 10
            // must not remain beside the new 12.
            posting =
                common::repostStockLines(db, p.storedStock(stored.rows), p.newStock, stockAnswers, stored.stores);
        } catch (const Refused& e) {
            // Only the posting refuses here: its message says the stock failed.
            throw Refused(e.text() + u'\n' + kStockFailed);
        }
        const Rows written = inRowIdOrder(p.writeRows(stored.number, stored.maker, columns));
        // Effective at once, its ledger row comes from the rows just stored,
        // as the insert returned them.
        review::ReviewEffects atSave = effects;
        // Capturing by reference is enough here, because atSave is used only in the next call,
        // while p, stored and written are still alive. The hooks from receiptEffects may live
        // longer and capture by value.
        atSave.apply = [&](Db& d, const review::DocumentKey&) { writeLedgerRow(d, p.table, stored.number, written); };
        reviews.afterSave(kind, {stored.number}, level, atSave);
        // The old rows and the new header are marked separately, since a save can change the
        // supplier, the site, the paid flag or the contract, and the payables on both sides of
        // such a change are affected.
        markSupplierPayables(db, stored.rows, QStringLiteral("姓名"));
        markSupplierPayables(db, writtenPayableColumns(p), QStringLiteral("姓名"));
        return common::SaveOutcome::done(stored.number, columns.level, posting.notices);
    });
}

common::WriteOutcome removeReceipt(
    Db& db, const common::Session& session, common::FlatDocuments& documents, const review::ReviewKind& kind,
    const QString& number, const QString& version,
    const std::function<std::vector<common::StockLine>(const Rows& stored)>& storedStock)
{
    return common::writeInTransaction(db, [&] {
        review::ReviewService reviews(db, session);
        const review::ReviewEffects effects = receiptEffects(kind, kind.table);
        // The trimmed number is the lock key, as in postReceipt and reviewReceipt, so a delete, a
        // save and a decision on one receipt take turns.
        reviews.lockForChange(kind, {platform::trimmedText(number)}, effects);
        // A delete writes nowhere new: the stored rows' own site and stores decide.
        const common::StoredDocument stored = documents.open(
            number, version, common::WriteScope{},
            [&](Db& d, const QString& n) { review::ReviewService(d, session).ensureChangeable(kind, {n}); },
            common::FlatDocuments::Purpose::Delete);
        // From here on the stored rows in hand are the source for the contracts, the stock to take
        // back and the payables; the steps do not read the receipt again.
        markPurchaseContractsOf(db, stored.rows);
        const common::StockPostingResult posting =
            common::reverseStockLines(db, storedStock(stored.rows), stored.stores);
        common::removeLedgerRows(db, stored.number);
        reviews.afterDelete(kind, {stored.number}, effects);
        markSupplierPayables(db, stored.rows, QStringLiteral("姓名"));
        return posting.notices;
    });
}

common::WriteOutcome reviewReceipt(Db& db, const common::Session& session, const review::ReviewKind& kind,
                                   const QString& table, ReviewDecision decision, const QString& number,
                                   const QString& opinion)
{
    return common::writeInTransaction(db, [&] {
        review::DecisionRules rules;
        rules.effects = receiptEffects(kind, table);
        // The contract and plan hooks are added for decisions only. A save and a delete use the
        // plain receiptEffects and mark the contracts themselves.
        addContractAndPlanChecks(rules.effects, table);
        review::ReviewService(db, session).decide(kind, {platform::trimmedText(number)}, 1, decision, opinion, rules);
        // Runs after the decision, whichever it was, and reads the stored rows again by number.
        // The empty list returned below means no stock notices, as a decision posts no stock.
        markPayablesOf(db, table, platform::trimmedText(number));
        return QStringList();
    });
}

// ------------------------------------------------------------ sources

QString siteReceiptFlow(Db& db, const QString& site)
{
    // If several sites share the name, the lowest 工地编号 comes first. The text is trimmed because
    // sourceNames and sourceSpecs compare the flow by equality, and an unmatched flow gets empty
    // lists there.
    return platform::trimmedText(
        textOf(db.scalar(QStringLiteral("SELECT 材料入库流程 FROM 工地名称 WHERE 工地名称 = ? ORDER BY 工地编号"),
                         {platform::trimmedText(site)})));
}

// A plan is stored as one row per line, hence DISTINCT to get each number once.
QStringList planNumbers(Db& db, const QString& category, const QString& site, bool effectiveOnly)
{
    const QString effective =
        effectiveOnly
            ? QStringLiteral(" AND ") + review::effectiveCondition(names::review_kind::kPurchasePlan, QStringLiteral("p"))
            : QString();
    return db.query(QStringLiteral("SELECT DISTINCT p.编号 FROM 采购计划表 p WHERE p.物资类别 = ? AND p.工地名称 = ?")
                        + effective + QStringLiteral(" ORDER BY p.编号"),
                    {category, platform::trimmedText(site)})
        .texts();
}

std::vector<SourceLine> openPlanLines(Db& db, const QString& planNumber, const QString& category, QString* site)
{
    const QString plan = platform::trimmedText(planNumber);
    const Rows lines = db.query(QStringLiteral("SELECT 品名, 规格, 单位, 数量, 计划单价, 计划金额, 类别2, 工地名称 "
                                               "FROM 采购计划表 WHERE 编号 = ? ORDER BY 行ID"),
                                {plan});
    // The caller's site is set only when the plan has lines; for an unknown plan it keeps its
    // earlier value.
    if (site && !lines.isEmpty())
        *site = textOf(lines.at(0, 7));
    const std::map<MaterialKey, Received> received = planReceipts(db, plan, category, Counted::EveryStored);
    std::vector<SourceLine> result;
    for (int i = 0; i < lines.size(); ++i) {
        SourceLine line;
        line.name = textOf(lines.at(i, 0));
        line.spec = textOf(lines.at(i, 1));
        const double planned = lines.at(i, 3).toDouble();
        const auto found = received.find({line.name, line.spec});
        const double already = found == received.end() ? 0 : found->second.quantity;
        // Lines received in full or beyond the plan are left out, so a proposed quantity is above
        // zero. With 100 planned at 2.5 and 60 received, the line comes back with 40 and an amount
        // of 100.
        if (planned <= already)
            continue;
        line.unit = textOf(lines.at(i, 2));
        // Rounding to 15 significant digits removes the binary remainder of the subtraction: 0.3 -
        // 0.1 gives 0.19999999999999998 and is stored as 0.2.
        line.quantity = common::roundSignificant15(planned - already);
        line.price = lines.at(i, 4).toDouble();
        // What is left to receive is worth its quantity at the plan's price,
        // the line's amount as every line keeps it (the planned amount may
        // have been typed apart from quantity × price).
        line.amount = common::amountAt(line.quantity, line.price);
        line.subclass = textOf(lines.at(i, 6));
        result.push_back(line);
    }
    return result;
}

// A contract whose 结算标志 is NULL counts as not settled and is offered.
QStringList openContracts(Db& db, const QString& supplier)
{
    return db
        .query(QStringLiteral("SELECT 编号 FROM 供销合同表 WHERE 乙方 = ? AND 状态 = 1 AND COALESCE(结算标志, 0) = 0 "
                              "ORDER BY 编号"),
               {platform::trimmedText(supplier)})
        .texts();
}

// Returns the contract's lines as agreed, with the stored quantity and amount. Unlike
// openPlanLines, it does not subtract what has already been received.
std::vector<SourceLine> contractLines(Db& db, const QString& contract, const QString& category)
{
    const Rows rows = db.query(QStringLiteral("SELECT 品名, 规格, 单位, 类别2, 合同数量, 合同单价, 合同金额 "
                                              "FROM 供销合同明细表 WHERE 合同编号 = ? AND 材料类别 = ? ORDER BY 行ID"),
                               {platform::trimmedText(contract), category});
    std::vector<SourceLine> result;
    for (int i = 0; i < rows.size(); ++i) {
        SourceLine line;
        line.name = textOf(rows.at(i, 0));
        line.spec = textOf(rows.at(i, 1));
        line.unit = textOf(rows.at(i, 2));
        line.subclass = textOf(rows.at(i, 3));
        line.quantity = rows.at(i, 4).toDouble();
        line.price = rows.at(i, 5).toDouble();
        line.amount = rows.at(i, 6).toDouble();
        result.push_back(line);
    }
    return result;
}

// nullopt means the contract has no such line in the category, while a line stored without a price
// reads as 0. If the material appears on several lines, the first by 行ID decides.
std::optional<double> contractPrice(Db& db, const QString& contract, const QString& category, const QString& name,
                                    const QString& spec)
{
    const Rows rows =
        db.query(QStringLiteral("SELECT 合同单价 FROM 供销合同明细表 WHERE 合同编号 = ? AND 材料类别 = ? "
                                "AND 品名 = ? AND 规格 = ? ORDER BY 行ID"),
                 {platform::trimmedText(contract), category, platform::trimmedText(name), platform::trimmedText(spec)});
    if (rows.isEmpty())
        return std::nullopt;
    return rows.at(0, 0).toDouble();
}

namespace {

QString firstPriceText(const Rows& rows)
{
    return rows.isEmpty() ? QString() : common::fieldText(rows.at(0, 0));
}

} // namespace

// The inner MIN reduces a supplier name registered more than once to one number, so the comparison
// gets a single value. Of several price rows the lowest 编号 is used, and an empty price text counts
// as no price.
std::optional<double> supplierListPrice(Db& db, const QString& name, const QString& spec, const QString& supplier)
{
    const QString price = firstPriceText(db.query(
        QStringLiteral("SELECT 单位平均价格 FROM 材料价格表 WHERE 品名 = ? AND 规格 = ? AND 供应商编号 = "
                       "(SELECT MIN(编号) FROM 原材料供应商 WHERE 供应商名称 = ?) ORDER BY 编号"),
        {platform::trimmedText(name), platform::trimmedText(spec), platform::trimmedText(supplier)}));
    if (price.isEmpty())
        return std::nullopt;
    return common::typedNumber(price);
}

// The supplier's own price list goes first; the catalogue's average price is the fallback, limited
// to the stores of the session. An empty category drops that condition instead of searching for a
// blank one.
std::optional<double> listOrStockPrice(Db& db, const common::Session& session, const QString& name, const QString& spec,
                                       const QString& supplier, const QString& category)
{
    if (const std::optional<double> listed = supplierListPrice(db, name, spec, supplier))
        return listed;
    const common::SqlFragment stores = session.storeNoScope();
    QVariantList params{platform::trimmedText(name), platform::trimmedText(spec)};
    QString sql = QStringLiteral("SELECT 单位平均价格 FROM 材料规格表 WHERE 品名 = ? AND 规格 = ?");
    if (!category.isEmpty()) {
        sql += QStringLiteral(" AND 类别 = ?");
        params << category;
    }
    // The store values go in last because the store condition is the last one in the SQL. The
    // fragment is joined directly after AND, so it has to bring its own separator.
    params += stores.params;
    const QString price = firstPriceText(db.query(sql + QStringLiteral(" AND") + stores.sql + QStringLiteral(" ORDER BY 编号"), params));
    if (price.isEmpty())
        return std::nullopt;
    return common::typedNumber(price);
}

namespace {

// The contract's lines of the category, one column of them.
QString contractColumn(const char* column)
{
    // The column is put into the SQL as text, so it must be a fixed name from the code and not
    // input; callers may prefix DISTINCT. The statement expects the contract and then the
    // category, and callers can append further conditions.
    return QStringLiteral("SELECT %1 FROM 供销合同明细表 WHERE 合同编号 = ? AND 材料类别 = ?").arg(QString::fromUtf8(column));
}

QString firstField(const Rows& rows)
{
    return rows.isEmpty() ? QString() : common::fieldText(rows.at(0, 0));
}

} // namespace

// The flow and the contract choose the source. A plan alone offers its own names; a plan with a
// contract offers the names both have, so a plan of cement, rebar and sand with a contract of
// rebar, sand and brick gives rebar and sand. Without a plan, the contract's names are offered, or
// else the catalogue's. The subclass narrows the catalogue case only.
QStringList sourceNames(Db& db, const QString& category, const QString& flow, const QString& plan,
                        const QString& contract, const QString& subclass)
{
    if (flow == kPlanFlow && contract.isEmpty())
        return db.query(QStringLiteral("SELECT DISTINCT 品名 FROM 采购计划表 WHERE 编号 = ? ORDER BY 品名"), {plan}).texts();
    if (flow == kPlanFlow)
        return db.query(QStringLiteral("SELECT DISTINCT 品名 FROM 采购计划表 WHERE 编号 = ? AND 品名 IN (")
                            + contractColumn("品名") + QStringLiteral(") ORDER BY 品名"),
                        {plan, contract, category})
            .texts();
    if (flow == kNoPlanFlow && !contract.isEmpty())
        return db.query(contractColumn("DISTINCT 品名") + QStringLiteral(" ORDER BY 品名"), {contract, category}).texts();
    // A flow that is neither of the two known ones offers nothing, instead of falling through to
    // the whole catalogue.
    if (flow != kNoPlanFlow)
        return {};
    if (subclass.isEmpty())
        return db.query(QStringLiteral("SELECT DISTINCT 品名 FROM 材料规格表 WHERE 类别 = ? ORDER BY 品名"), {category})
            .texts();
    return db.query(QStringLiteral("SELECT DISTINCT 品名 FROM 材料规格表 WHERE 类别 = ? AND 类别2 = ? ORDER BY 品名"),
                    {category, subclass})
        .texts();
}

// Follows the same choice of source as sourceNames, so a name offered there finds its specs here.
// Plan specs come in the order of the plan's lines, the others sorted by the spec itself.
QStringList sourceSpecs(Db& db, const QString& category, const QString& flow, const QString& plan,
                        const QString& contract, const QString& name)
{
    if (flow == kPlanFlow && contract.isEmpty())
        return db.query(QStringLiteral("SELECT 规格 FROM 采购计划表 WHERE 编号 = ? AND 品名 = ? ORDER BY 行ID"), {plan, name})
            .texts();
    // The name is bound twice, for the plan and inside the contract query. Without the inner
    // condition, a spec that the contract holds for another material would count as a match.
    if (flow == kPlanFlow)
        return db.query(QStringLiteral("SELECT 规格 FROM 采购计划表 WHERE 编号 = ? AND 品名 = ? AND 规格 IN (")
                            + contractColumn("规格") + QStringLiteral(" AND 品名 = ?) ORDER BY 行ID"),
                        {plan, name, contract, category, name})
            .texts();
    if (flow == kNoPlanFlow && !contract.isEmpty())
        return db.query(contractColumn("DISTINCT 规格") + QStringLiteral(" AND 品名 = ? ORDER BY 规格"),
                        {contract, category, name})
            .texts();
    if (flow != kNoPlanFlow)
        return {};
    return db.query(QStringLiteral("SELECT DISTINCT 规格 FROM 材料规格表 WHERE 类别 = ? AND 品名 = ? ORDER BY 规格"),
                    {category, name})
        .texts();
}

QStringList catalogueSubclasses(Db& db, const common::Session& session, const QString& category)
{
    const common::SqlFragment stores = session.storeNoScope();
    QVariantList params{category};
    params += stores.params;
    return db.query(QStringLiteral("SELECT DISTINCT 类别2 FROM 材料规格表 WHERE 类别 = ? AND") + stores.sql
                        + QStringLiteral(" ORDER BY 类别2"),
                    params)
        .texts();
}

// The store table takes the storeScope() fragment, while the catalogue queries above take
// storeNoScope(); the two conditions are built for different tables and should not be swapped.
QStringList userStores(Db& db, const common::Session& session)
{
    const common::SqlFragment stores = session.storeScope();
    return db.query(QStringLiteral("SELECT 名称 FROM 库房信息表 WHERE") + stores.sql + QStringLiteral(" ORDER BY 编号"),
                    stores.params)
        .texts();
}

namespace {

// Sorted by the selected column itself, because DISTINCT allows ordering only by what is selected.
// If the catalogue holds several values for one material, the callers below therefore get the
// first in sort order, not the oldest.
Rows catalogueColumn(Db& db, const char* column, const QString& name, const QString& spec, const QString& category)
{
    QString sql = QStringLiteral("SELECT DISTINCT %1 FROM 材料规格表 WHERE 品名 = ? AND 规格 = ?").arg(QString::fromUtf8(column));
    QVariantList params{platform::trimmedText(name), platform::trimmedText(spec)};
    if (!category.isEmpty()) {
        sql += QStringLiteral(" AND 类别 = ?");
        params << category;
    }
    return db.query(sql + QStringLiteral(" ORDER BY %1").arg(QString::fromUtf8(column)), params);
}

} // namespace

QString catalogueUnit(Db& db, const QString& name, const QString& spec, const QString& category)
{
    return catalogueColumn(db, "单位", name, spec, category).texts().value(0);
}

QString catalogueSubclass(Db& db, const QString& name, const QString& spec, const QString& category)
{
    return firstField(catalogueColumn(db, "类别2", name, spec, category));
}

namespace {

// Brings one placeholder, the supplier's name, which must be bound in its place among the others.
// An unknown supplier gives NULL, and a comparison with NULL matches no row.
const QString kSupplierNumber = QStringLiteral("(SELECT MIN(编号) FROM 原材料供应商 WHERE 供应商名称 = ?)");

} // namespace

QStringList supplierPlates(Db& db, const QString& supplier)
{
    if (common::isBlank(supplier))
        return {};
    return db.query(QStringLiteral("SELECT 车牌号 FROM 运输工具表 WHERE 供应商编号 = ") + kSupplierNumber
                        + QStringLiteral(" ORDER BY 车牌号"),
                    {platform::trimmedText(supplier)})
        .texts();
}

// For a plate listed under several suppliers, the lowest 编号 decides, then the supplier number, so
// the answer stays the same between calls.
QString plateStandardLoad(Db& db, const QString& plate)
{
    return firstField(db.query(QStringLiteral("SELECT 标准货载 FROM 运输工具表 WHERE 车牌号 = ? ORDER BY 编号, 供应商编号"),
                               {platform::trimmedText(plate)}));
}

QString supplierPlateLoad(Db& db, const QString& plate, const QString& supplier)
{
    const Rows rows = db.query(QStringLiteral("SELECT 标准货载 FROM 运输工具表 WHERE 车牌号 = ? AND 供应商编号 = ")
                                   + kSupplierNumber + QStringLiteral(" ORDER BY 编号"),
                               {platform::trimmedText(plate), platform::trimmedText(supplier)});
    // Takes the last row, the one with the highest 编号, whereas plateStandardLoad takes the first;
    // with several entries for one plate the two can differ.
    return rows.isEmpty() ? QString() : common::fieldText(rows.at(rows.size() - 1, 0));
}

QStringList siteBuyers(Db& db, const QString& site)
{
    const common::SqlFragment staff = common::EmployeesOfSite(site);
    return db.query(QStringLiteral("SELECT 姓名 FROM 员工表 WHERE") + staff.sql + QStringLiteral(" ORDER BY 编号"), staff.params)
        .texts();
}

} // namespace materials
