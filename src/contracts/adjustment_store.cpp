/*
 * Registers, edits, lists and removes the claims, rewards and changes of a contract, with one
 * store driven by a per-kind configuration of table, fields and messages. A save or removal checks
 * the permission, then within one transaction locks the contract, tests the stored row, writes,
 * and tells ReviewService last. Reads share one SELECT whose column order the row reader depends
 * on. The effects handed to ReviewService are the same for saves, removals and review decisions,
 * and a separate query totals a contract's effective amounts.
 */
#include "contracts/adjustment_store.h"

#include "common/document_versions.h"
#include "common/single_row_document.h"
#include "common/flat_document.h"
#include "common/messages.h"
#include "common/names.h"
#include "common/number_format.h"
#include "common/session.h"
#include "common/store_transaction.h"
#include "common/text_checks.h"
#include "common/work_table.h"
#include "common/write_scope.h"
#include "contracts/contract_numbers.h"
#include "contracts/contract_payment_store.h"
#include "contracts/contract_seam.h"
#include "platform/db/db.h"
#include "review/review_service.h"

namespace contracts {

using common::Refusal;
using common::Refused;
using platform::Db;

namespace {

// Binds two values, the contract and then the serial. In the UPDATE they follow the values of all
// assignments, since the placeholders are filled by position.
const QString kAdjustmentKey = QStringLiteral("合同编号 = ? AND 机器编号 = ?");

// adjustmentOfRow reads these by position, 合同编号 at 0 up to 级别 at 11. Adding, dropping or moving a
// name means changing the indexes there and the count below as well.
const QString kCommonColumns = QStringLiteral(
    "合同编号, 机器编号, 工地名称, 项目经理, 登记日期, 备注, 审核状态, 审核人, 审核日期, 审核意见, 状态, 级别");
// The kind's own fields start at this index: a claim's 金额, its fifth field, is read at 12 + 4 =
// 16.
constexpr int kCommonColumnCount = 12;

AdjustmentConfig claimConfig()
{
    AdjustmentConfig c{AdjustmentKind::Claim, QStringLiteral("合同索赔表"), names::review_kind::kContractClaim, 19,
                       QStringLiteral("索赔单")};
    // Each entry gives the stored column, the caption used in messages, whether it is a number,
    // the text width, and the message that makes it required. Without that message the field may
    // stay blank, as 计量单位 and 成本单价 may here.
    c.fields = {{QStringLiteral("项目名称"), "索赔项目名称", false, 30, QStringLiteral("索赔项目名称不能为空！")},
                {QStringLiteral("计量单位"), "计量单位", false, 10},
                {QStringLiteral("成本单价"), "成本单价", true},
                {QStringLiteral("数量"), "索赔数量", true, 0, QStringLiteral("索赔数量不能为空！")},
                {kAmountColumn, "索赔金额", true, 0, QStringLiteral("索赔金额不能为空！")}};
    c.quantityColumn = QStringLiteral("数量");
    c.priceColumn = QStringLiteral("成本单价");
    c.report = QStringLiteral("fbhtsp.rpt");
    return c;
}

AdjustmentConfig rewardConfig()
{
    AdjustmentConfig c{AdjustmentKind::Reward, QStringLiteral("合同奖励表"), names::review_kind::kContractReward, 20,
                       QStringLiteral("奖励单")};
    // The order counts: list matches filter.firstField against the first entry, so for rewards
    // that filter works on 奖励原因 and not on the amount.
    c.fields = {{QStringLiteral("奖励原因"), "奖励原因", false, 80, QStringLiteral("奖励原因不能为空！")},
                {kAmountColumn, "奖励金额", true, 0, QStringLiteral("奖励金额不能为空！")}};
    c.report = QStringLiteral("fbhtjl.rpt");
    return c;
}

AdjustmentConfig changeConfig()
{
    AdjustmentConfig c{AdjustmentKind::Change, QStringLiteral("合同变更表"), names::review_kind::kContractChange, 18,
                       QStringLiteral("变更单")};
    c.fields = {{kNatureColumn, "变更性质", false, 10, QStringLiteral("变更性质不能为空！")},
                {QStringLiteral("变更内容"), "变更项目或内容", false, 50},
                {QStringLiteral("数量"), "工作量", true, 0, QStringLiteral("工作量不能为空！")},
                {QStringLiteral("单位"), "单位", false, 10, QStringLiteral("单位不能为空！")},
                {QStringLiteral("单价"), "单价", true, 0, QStringLiteral("单价不能为空！")},
                {kAmountColumn, "金额", true, 0, QStringLiteral("金额不能为空！")}};
    c.quantityColumn = QStringLiteral("数量");
    c.priceColumn = QStringLiteral("单价");
    // Only changes have natures; for the other kinds the list stays empty, which switches off the
    // nature test in checkEntry. effectiveAdjustmentSums totals these same two values separately.
    c.natures = {kIncrease, kDecrease};
    c.report = QStringLiteral("fbhtbg.rpt");
    return c;
}

// Keeps the order of config.fields. save builds its values in the same order, and adjustmentOfRow
// counts on it to find each field by index.
QStringList fieldColumns(const AdjustmentConfig& config)
{
    QStringList columns;
    for (const AdjustmentField& f : config.fields)
        columns << f.column;
    return columns;
}

// Gives the value to bind: a number for a numeric field, trimmed text for the others. It reports
// no problem itself, so checkEntry has to accept the document first.
QVariant fieldValue(const AdjustmentField& f, const Adjustment& doc)
{
    return f.number ? QVariant(strictNumberOf(doc.value(f.column)))
                    : QVariant(platform::trimmedText(doc.value(f.column)));
}

// The shown columns first, then the whole row: the version comes from the
// very read that hands back the values.
QString selectedRows(const AdjustmentConfig& config)
{
    // Ends in an open WHERE, so the caller must add a condition: list adds the site scope, load
    // the key. The table name cannot be bound as a parameter and goes through checkedIdentifier
    // instead.
    return QStringLiteral("SELECT %1, %2, t.* FROM %3 t WHERE ")
        .arg(kCommonColumns, fieldColumns(config).join(QStringLiteral(", ")), Db::checkedIdentifier(config.table));
}

Adjustment adjustmentOfRow(const platform::Rows& rows, int r, const AdjustmentConfig& config)
{
    const auto text = [&](int c) { return platform::trimmedText(platform::textOf(rows.at(r, c))); };
    Adjustment doc;
    doc.contract = text(0);
    doc.serial = rows.at(r, 1).toInt();
    doc.site = text(2);
    doc.maker = text(3);
    doc.date = rows.at(r, 4).toDate();
    doc.remark = text(5);
    doc.reviewState = text(6);
    doc.reviewer = text(7);
    // Held as text, unlike the registration date. A document without a review date gives an empty
    // string, because an invalid QDate formats to nothing.
    doc.reviewDate = rows.at(r, 8).toDate().toString(QStringLiteral("yyyy-MM-dd"));
    doc.opinion = text(9);
    doc.effective = rows.at(r, 10).toInt();
    doc.level = rows.at(r, 11).toInt();
    for (int i = 0; i < int(config.fields.size()); ++i) {
        const QVariant v = rows.at(r, kCommonColumnCount + i);
        doc.values[config.fields[size_t(i)].column] = config.fields[size_t(i)].number && !v.isNull()
                                                          ? common::plainNumber(v.toDouble())
                                                          : platform::trimmedText(platform::textOf(v));
    }
    // The version is computed from the first column of t.*, right behind the kind's own fields:
    // column 12 + 2 = 14 for a reward, 12 + 5 = 17 for a claim.
    doc.version = common::rowVersion(rows, r, kCommonColumnCount + int(config.fields.size()));
    return doc;
}

// A claim, reward or change is one row named by its contract and its
// serial on it; its maker is the 项目经理 who registered it.
common::SingleRowDocuments adjustmentDocuments(Db& db, const common::Session& session, const AdjustmentConfig& config)
{
    common::SingleRowTable t;
    t.table = config.table;
    t.notMaker = AdjustmentStore::kNotMaker;
    t.makerColumn = QStringLiteral("项目经理");
    // Same order as kAdjustmentKey; save and remove pass the contract and then the serial to
    // openStored.
    t.keyColumns = {QStringLiteral("合同编号"), QStringLiteral("机器编号")};
    return common::SingleRowDocuments(db, session, t);
}

} // namespace

const AdjustmentConfig& adjustmentConfig(AdjustmentKind kind)
{
    // All three are built on the first call, whatever the kind, and live until the program ends.
    // Callers may therefore keep the returned reference, as AdjustmentReviewStore does.
    static const AdjustmentConfig claims = claimConfig();
    static const AdjustmentConfig rewards = rewardConfig();
    static const AdjustmentConfig changes = changeConfig();
    switch (kind) {
    case AdjustmentKind::Claim: return claims;
    case AdjustmentKind::Reward: return rewards;
    case AdjustmentKind::Change: return changes;
    }
    return claims;
}

// A column without an entry reads as empty text, so checkEntry treats a field that was never
// filled like one left blank and answers with its required message.
QString Adjustment::value(const QString& column) const
{
    const auto found = values.find(column);
    return found == values.end() ? QString() : found->second;
}

AdjustmentStore::AdjustmentStore(Db& db, const common::Session& session, const AdjustmentConfig& config,
                                 common::StoreAccess access)
    : db_(db), session_(session), access_(access), config_(config)
{
}

QString AdjustmentStore::settledMessage(const AdjustmentConfig& config)
{
    return QStringLiteral("该合同已结算，不可再添加%1，请重新选择合同！").arg(config.noun);
}

std::optional<Refusal> AdjustmentStore::permitted() const
{
    return common::writeRefusal(db_, session_, config_.function, access_);
}

// A number shown before saving is only a forecast. save asks again under the contract lock, and
// another document registered in between may have taken the earlier number.
int AdjustmentStore::previewSerial(const QString& contract)
{
    return nextContractSerial(db_, config_.table, contract);
}

QStringList AdjustmentStore::contractsOfSite(const QString& site, bool effectiveOnly)
{
    return contracts::contractsOfSite(db_, session_, site, effectiveOnly);
}

QString AdjustmentStore::partyBOf(const QString& contract)
{
    return partyBName(db_, contract);
}

// An unknown name gives nullopt, while a known item without a price gives an empty price string. A
// form can thus tell a missing item from an unpriced one.
std::optional<std::pair<QString, QString>> AdjustmentStore::claimItem(const QString& name)
{
    const platform::Rows rows =
        db_.query(QStringLiteral("SELECT 计量单位, 成本单价 FROM 项目表 WHERE 项目名称 = ?"), {platform::trimmedText(name)});
    if (rows.isEmpty())
        return std::nullopt;
    const QVariant price = rows.at(0, 1);
    return std::make_pair(platform::trimmedText(platform::textOf(rows.at(0, 0))),
                          price.isNull() ? QString() : common::plainNumber(price.toDouble()));
}

QStringList AdjustmentStore::claimItemNames()
{
    return db_.query(QStringLiteral("SELECT 项目名称 FROM 项目表 ORDER BY 编号")).texts();
}

std::vector<Adjustment> AdjustmentStore::list(const AdjustmentFilter& filter)
{
    // The scope's parameters go in first because its text stands first in the WHERE. Each later
    // condition brings its own AND.
    const common::SqlFragment scope = session_.siteScope();
    QString sql = selectedRows(config_) + scope.sql;
    QVariantList params = scope.params;
    // Adds the text and its value in one step, which keeps the placeholders and the parameter list
    // in the same order.
    const auto condition = [&](const QString& text, const QVariant& value) {
        sql += QStringLiteral(" AND ") + text;
        params << value;
    };
    if (!common::isBlank(filter.contract))
        condition(QStringLiteral("合同编号 = ?"), platform::trimmedText(filter.contract));
    if (!common::isBlank(filter.site))
        condition(QStringLiteral("工地名称 = ?"), platform::trimmedText(filter.site));
    if (!common::isBlank(filter.firstField))
        condition(QStringLiteral("%1 = ?").arg(Db::checkedIdentifier(config_.fields.front().column)),
                  platform::trimmedText(filter.firstField));
    if (!common::isBlank(filter.reviewState))
        condition(QStringLiteral("审核状态 = ?"), platform::trimmedText(filter.reviewState));
    if (filter.from.isValid())
        condition(QStringLiteral("登记日期 >= ?"), filter.from);
    // The upper bound is the start of the next day, so a row with a time of day on the last date
    // still counts. With an end of 31 March the test is before 1 April.
    if (filter.to.isValid())
        condition(QStringLiteral("登记日期 < ?"), filter.to.addDays(1));
    // Matches on personName because save writes that name into 项目经理 on insert. These conditions
    // add to the others, so together with a different reviewState filter nothing is found.
    if (filter.onlyRejectedOfMine) {
        condition(QStringLiteral("项目经理 = ?"), session_.personName);
        condition(QStringLiteral("审核状态 = ?"), review::kRejected);
    }
    const platform::Rows rows = db_.query(sql + QStringLiteral(" ORDER BY 登记日期, 合同编号, 机器编号"), params);
    std::vector<Adjustment> docs;
    for (int r = 0; r < rows.size(); ++r)
        docs.push_back(adjustmentOfRow(rows, r, config_));
    return docs;
}

std::optional<Adjustment> AdjustmentStore::load(const QString& contract, int serial)
{
    const platform::Rows rows =
        db_.query(selectedRows(config_) + kAdjustmentKey, {platform::trimmedText(contract), serial});
    if (rows.isEmpty())
        return std::nullopt;
    return adjustmentOfRow(rows, 0, config_);
}

// Stops at the first problem and names the field it belongs to, so the order of the tests decides
// which message the user sees. It looks only at the document and the configuration; whether the
// contract exists and is open is left to save, under the lock.
std::optional<Refusal> AdjustmentStore::checkEntry(const Adjustment& doc) const
{
    if (common::isBlank(doc.contract))
        return Refusal(kContractRequired, QStringLiteral("contract"));
    if (auto problem = common::textProblem(doc.contract, QStringLiteral("合同编号"), 13, QStringLiteral("contract")))
        return problem;
    for (const AdjustmentField& f : config_.fields) {
        const QString text = doc.value(f.column);
        if (!f.requiredMessage.isEmpty() && common::isBlank(text))
            return Refusal(f.requiredMessage, f.column);
        if (f.number) {
            if (auto problem = strictNumberProblem(text, f.caption, f.column))
                return problem;
            // Zero is refused as well as negative numbers, but a blank optional number skips this
            // test: a claim may leave 成本单价 empty, yet may not enter 0.
            if (!common::isBlank(text) && strictNumberOf(text) <= 0)
                return Refusal(kNotAboveZero.arg(QString::fromUtf8(f.caption)), f.column);
        } else if (auto problem = common::textProblem(text, QString::fromUtf8(f.caption), f.width, f.column)) {
            return problem;
        }
    }
    if (!config_.natures.isEmpty() && !config_.natures.contains(platform::trimmedText(doc.value(kNatureColumn))))
        return Refusal(kUnknownNature, kNatureColumn);
    // Stands before textProblem so that a remark that is too long gets its own message. 100
    // characters pass, 101 are refused.
    if (common::characterCount(doc.remark) > 100)
        return Refusal(kRemarkTooLong, QStringLiteral("remark"));
    if (auto problem = common::textProblem(doc.remark, QStringLiteral("备注"), 100, QStringLiteral("remark")))
        return problem;
    if (!doc.date.isValid())
        return Refusal(QStringLiteral("登记日期不能为空！"), QStringLiteral("date"));
    return common::dateProblem(doc.date, QStringLiteral("登记日期"), QStringLiteral("date"));
}

// These kinds have one review level: a site set higher counts as one.
int AdjustmentStore::levelOf(const QString& site)
{
    // Level 0 stays 0 and makes the document effective on saving; 1, 2 or 3 all give 1, matching
    // the level 1 at which AdjustmentReviewStore decides.
    return std::min(1, review::ReviewService(db_, session_).levelAtSave(review::kindNamed(config_.reviewKind), site));
}

// An effective document counts at once: what it takes from the payable,
// or what it no longer adds, must leave the payments within it.
void AdjustmentStore::afterSave(const QString& contract, int serial, int level)
{
    // Call it only after the row is written and still inside the transaction, so that the effects
    // work on the new amounts and a refusal they throw fails the whole save.
    review::ReviewService(db_, session_)
        .afterSave(review::kindNamed(config_.reviewKind), {contract, serial}, level, adjustmentEffects());
}

void AdjustmentStore::refuseUnchangeable(const Adjustment& stored) const
{
    // Only a passed document is frozen; one that is rejected or not yet reviewed may still be
    // changed or removed.
    if (stored.reviewState == review::kPassed)
        throw Refused(review::kFrozenRefusal);
}

common::SaveOutcome AdjustmentStore::save(const Adjustment& doc)
{
    // Both checks run before the transaction, so an entry refused here never locks the contract.
    if (auto refusal = permitted())
        return common::SaveOutcome::refused(*refusal);
    if (auto problem = checkEntry(doc))
        return common::SaveOutcome::refused(*problem);
    return common::saveInTransaction(db_, [&] {
        // The lock comes first because everything below depends on the contract standing still:
        // its open state, its site and the next free serial.
        const std::optional<ContractRow> contract = lockContract(db_, doc.contract);
        if (!contract || !contract->effective)
            throw Refused(kContractMissing, QStringLiteral("contract"));
        // The site is taken from the contract row and not from doc.site, here as well as for the
        // review level and the inserted row. It can only be read once the missing contract has
        // been ruled out.
        common::ensureWriteScope(db_, session_, common::WriteScope{contract->site});
        if (!contract->open)
            throw Refused(settledMessage(config_), QStringLiteral("contract"));
        // The catalogue refuses to delete an item a claim names: it reads the
        // claims under this lock, so the two cannot pass each other.
        if (config_.kind == AdjustmentKind::Claim)
            db_.lockDocument(QStringLiteral("项目表"), QString());
        const int level = levelOf(contract->site);
        QStringList columns = fieldColumns(config_);
        QVariantList values;
        for (const AdjustmentField& f : config_.fields)
            values << fieldValue(f, doc);
        // Names and values are appended in step: the nth name belongs to the nth value, both in
        // the INSERT and in the UPDATE.
        columns << QStringLiteral("登记日期") << QStringLiteral("备注") << QStringLiteral("审核状态")
                << QStringLiteral("状态") << QStringLiteral("级别");
        // Every save puts the review state back to not reviewed, so a rejected document that is
        // corrected starts its review afresh. 状态 is 1 at level 0 and 0 at level 1.
        values << doc.date << platform::trimmedText(doc.remark) << review::kNotReviewed << (level == 0 ? 1 : 0)
               << level;
        const QString table = Db::checkedIdentifier(config_.table);
        int serial = doc.serial;
        // Serial 0 marks a new document; any other value names an existing row to update.
        if (serial == 0) {
            serial = previewSerial(contract->number);
            // Only the insert writes these four columns. An edit therefore leaves the site, the
            // registering 项目经理 and the key as they were first stored.
            columns << QStringLiteral("工地名称") << QStringLiteral("项目经理") << QStringLiteral("合同编号")
                    << QStringLiteral("机器编号");
            values << contract->site << session_.personName << contract->number << serial;
            db_.exec(QStringLiteral("INSERT INTO %1(%2) VALUES (%3)")
                         .arg(table, columns.join(u','), platform::placeholders(columns.size())),
                     values);
            afterSave(contract->number, serial, level);
            return common::SaveOutcome::done(QString::number(serial), level).toldBy(serialToldAs(contract->number, serial));
        }
        // Opens the row against the version the user read. The load that follows supplies the
        // stored review state, since the one in doc comes from the caller.
        adjustmentDocuments(db_, session_, config_).openStored({contract->number, serial}, doc.version);
        const std::optional<Adjustment> stored = load(contract->number, serial);
        if (!stored)
            throw Refused(common::kStaleDocument);
        refuseUnchangeable(*stored);
        QStringList assignments;
        for (const QString& column : columns)
            assignments << column + QStringLiteral(" = ?");
        const int changed = db_.exec(QStringLiteral("UPDATE %1 SET %2 WHERE %3")
                                         .arg(table, assignments.join(u','), kAdjustmentKey),
                                     values << contract->number << serial)
                                .numRowsAffected();
        // The key names a single row, so any other count means the document is no longer there as
        // it was read, and the save is refused as stale.
        if (changed != 1)
            throw Refused(common::kStaleDocument);
        afterSave(contract->number, serial, level);
        return common::SaveOutcome::done(QString::number(serial), level).toldBy(serialToldAs(contract->number, serial));
    });
}

// Follows the order of save but reports a missing contract as a stale document. The frozen test
// comes before the settled one, so a passed document on a settled contract is refused for having
// been passed.
common::WriteOutcome AdjustmentStore::remove(const QString& contract, int serial, const QString& version)
{
    if (auto refusal = permitted())
        return common::WriteOutcome::refused(*refusal);
    return common::writeInTransaction(db_, [&]() -> common::WriteOutcome {
        const std::optional<ContractRow> row = lockContract(db_, contract);
        if (!row)
            throw Refused(common::kStaleDocument);
        adjustmentDocuments(db_, session_, config_).openStored({row->number, serial}, version);
        const std::optional<Adjustment> stored = load(row->number, serial);
        if (!stored)
            throw Refused(common::kStaleDocument);
        refuseUnchangeable(*stored);
        if (!row->open)
            throw Refused(review::kSettledRefusal);
        const int removed = db_.exec(QStringLiteral("DELETE FROM %1 WHERE %2")
                                         .arg(Db::checkedIdentifier(config_.table), kAdjustmentKey),
                                     {row->number, serial})
                                .numRowsAffected();
        if (removed != 1)
            throw Refused(common::kStaleDocument);
        // Runs after the DELETE, so the effects look at the contract as it stands without this
        // document.
        review::ReviewService(db_, session_)
            .afterDelete(review::kindNamed(config_.reviewKind), {row->number, serial}, adjustmentEffects());
        return common::WriteOutcome::done();
    });
}

// Copies the document's row into a work table and returns that table's name. Unlike save and
// remove it throws Refused straight to its caller, which has to be ready to catch it.
QString AdjustmentStore::fillVoucherTable(const QString& contract, int serial)
{
    const QString table = Db::checkedIdentifier(config_.table);
    const QVariantList key = {platform::trimmedText(contract), serial};
    // The key supplies the only two bound values, so effectiveCondition must not bring
    // placeholders of its own. A count of 0 covers both a missing document and one not yet
    // effective.
    const QVariant found = db_.scalar(QStringLiteral("SELECT COUNT(*) FROM %1 WHERE %2 AND %3")
                                          .arg(table, kAdjustmentKey, review::effectiveCondition(config_.reviewKind)),
                                      key);
    if (found.toInt() != 1)
        throw Refused(kPrintWhenEffective);
    common::WorkTable sheet(db_, session_);
    sheet.createAsSelect(QStringLiteral("SELECT * FROM %1 WHERE %2").arg(table, kAdjustmentKey), key);
    return sheet.name();
}

review::ReviewEffects adjustmentEffects()
{
    review::ReviewEffects effects;
    effects.lockCountedAgainst = [](Db& db, const review::DocumentKey& key) { lockContract(db, key.value(0).toString()); };
    // Shared by the two checks below, and captured by value because the returned effects outlive
    // this function.
    const auto markContract = [](Db& db, const review::DocumentKey& key) {
        markWorksContracts(db, {key.value(0).toString()});
    };
    // Passed only on a contract that counts, as its save took it.
    effects.checkLimits = [markContract](Db& db, const review::DocumentKey& key) {
        // Uses readContract and not lockContract: save, remove and the review store have already
        // locked this contract before they hand over the effects.
        const std::optional<ContractRow> contract = readContract(db, key.value(0).toString());
        if (!contract || !contract->effective)
            throw Refused(AdjustmentStore::kContractMissing, QStringLiteral("contract"));
        markContract(db, key);
    };
    // Leaves out the effective test, so this hook does not refuse a contract merely because it has
    // stopped counting.
    effects.checkDependents = markContract;
    return effects;
}

ContractAdjustmentSums effectiveAdjustmentSums(Db& db, const QString& contract)
{
    namespace K = names::review_kind;
    // Four scalar subqueries without an outer FROM give exactly one row, and COALESCE turns an
    // empty sum into 0, so a contract without adjustments yields four zeros and row 0 can be read
    // untested.
    const QString sql = QStringLiteral(
        "SELECT "
        "(SELECT COALESCE(SUM(金额), 0) FROM 合同变更表 WHERE 合同编号 = ? AND 变更性质 = ? AND %1), "
        "(SELECT COALESCE(SUM(金额), 0) FROM 合同变更表 WHERE 合同编号 = ? AND 变更性质 = ? AND %1), "
        "(SELECT COALESCE(SUM(金额), 0) FROM 合同索赔表 WHERE 合同编号 = ? AND %2), "
        "(SELECT COALESCE(SUM(金额), 0) FROM 合同奖励表 WHERE 合同编号 = ? AND %3)")
                            .arg(review::effectiveCondition(K::kContractChange),
                                 review::effectiveCondition(K::kContractClaim),
                                 review::effectiveCondition(K::kContractReward));
    const QString number = platform::trimmedText(contract);
    // Six values for six placeholders, in the order of the subqueries. Increases of 500 and 200, a
    // decrease of 100 and a reward of 50 give {700, 100, 0, 50}. The decrease comes back positive,
    // since checkEntry accepts only amounts above zero, so the caller has to subtract it.
    const platform::Rows rows = db.query(sql, {number, kIncrease, number, kDecrease, number, number});
    return {rows.at(0, 0).toDouble(), rows.at(0, 1).toDouble(), rows.at(0, 2).toDouble(), rows.at(0, 3).toDouble()};
}

} // namespace contracts
