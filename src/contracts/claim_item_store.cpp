/*
 * Reads and writes the catalogue table, with each write run inside one transaction under a lock on
 * the whole table. A save passes the right, then the typed values, and only then opens the
 * transaction, where number, version and name are checked against what is stored. Claims point at
 * an item by its name, so the name rules and the in-use check guard that link. The version handed
 * out with a listed item must come back with its change or delete, which is how an item changed in
 * between is noticed.
 */
#include "contracts/claim_item_store.h"

#include "common/document_numbers.h"
#include "common/document_versions.h"
#include "common/flat_document.h"
#include "common/messages.h"
#include "common/session.h"
#include "common/store_transaction.h"
#include "common/text_checks.h"
#include "contracts/contract_numbers.h"
#include "platform/db/db.h"

#include <algorithm>

namespace contracts {

using common::Refusal;
using common::Refused;
using platform::Db;

namespace {

const QString kItemByNumber = QStringLiteral("编号 = ?");

// The preview and the draw both take their series from here, so the number shown and the number
// saved follow the same counter.
common::NumberSeries claimItemSeries()
{
    return common::NewMasterNumber(ClaimItemStore::kTable, ClaimItemStore::kPrefix);
}

// The order is name, unit, price. Both statements in save list their columns in this order and
// append the number last, which is why the INSERT names 编号 at the end.
QVariantList claimItemValues(const ClaimItem& item)
{
    return {platform::trimmedText(item.name), platform::trimmedText(item.unit), strictNumberOf(item.price)};
}

} // namespace

ClaimItemStore::ClaimItemStore(Db& db, const common::Session& session) : db_(db), session_(session) {}

std::optional<Refusal> ClaimItemStore::permitted(common::StoreAction action) const
{
    return common::rightRefusal(db_, session_, common::rights::kClaimItem, action);
}

std::vector<ClaimItem> ClaimItemStore::list()
{
    const platform::Rows rows = db_.query(QStringLiteral("SELECT * FROM 项目表 ORDER BY 编号"));
    // The versions come from the same rows as the cells. A second read could pair old text with a
    // newer version, and the stale check would then let another user's change be overwritten.
    const std::map<QString, QString> versions = common::documentVersions(rows);
    std::vector<ClaimItem> items;
    items.reserve(size_t(rows.size()));
    for (int r = 0; r < rows.size(); ++r) {
        const auto cell = [&](const char* column) {
            return platform::trimmedText(platform::textOf(rows.value(r, QString::fromUtf8(column))));
        };
        ClaimItem item{cell("编号"), cell("项目名称"), cell("计量单位"), cell("成本单价")};
        const auto version = versions.find(item.number);
        item.version = version == versions.end() ? QString() : version->second;
        items.push_back(std::move(item));
    }
    return items;
}

QString ClaimItemStore::versionOf(const QString& number)
{
    return common::recordVersion(db_, kTable, kItemByNumber, {platform::trimmedText(number)});
}

QString ClaimItemStore::previewNumber()
{
    return common::nextNumber(db_, claimItemSeries(), db_.serverToday());
}

// Goes from the number to the stored name and counts the claims carrying it. An unknown number
// makes the subquery NULL, which equals nothing, so the count is 0 and the answer false.
bool ClaimItemStore::inUse(const QString& number)
{
    return db_.scalar(QStringLiteral("SELECT COUNT(*) FROM 合同索赔表 WHERE 项目名称 = "
                                     "(SELECT 项目名称 FROM 项目表 WHERE 编号 = ?)"),
                      {platform::trimmedText(number)})
               .toInt()
           > 0;
}

// Needs no database, so save runs it before taking the lock. The field names "name" and "price" in
// a refusal are what the window uses to place the cursor.
std::optional<Refusal> ClaimItemStore::checkEntry(const ClaimItem& item)
{
    if (common::isBlank(item.name))
        return Refusal(kNameRequired, QStringLiteral("name"));
    if (auto problem = common::firstTextProblem(
            {{item.name, "索赔项目名称", 30, "name"}, {item.unit, "计量单位", 10, "unit"}}))
        return problem;
    return strictNumberProblem(item.price, "成本单价", QStringLiteral("price"));
}

// A claim names its item by name: one name, one item.
void ClaimItemStore::refuseTakenName(const ClaimItem& item)
{
    // The item's own row is not a conflict: saving XM003 under its present name finds only XM003
    // and passes. A new item has an empty number, so whichever row holds the name refuses it.
    const QStringList holders =
        db_.query(QStringLiteral("SELECT 编号 FROM 项目表 WHERE 项目名称 = ?"), {platform::trimmedText(item.name)}).texts();
    if (std::any_of(holders.begin(), holders.end(), [&](const QString& holder) {
            return platform::trimmedText(holder) != platform::trimmedText(item.number);
        }))
        throw Refused(kNameTaken, QStringLiteral("name"));
}

common::SaveOutcome ClaimItemStore::save(const ClaimItem& item)
{
    if (auto refusal = permitted(common::StoreAction::Register))
        return common::SaveOutcome::refused(*refusal);
    if (auto problem = checkEntry(item))
        return common::SaveOutcome::refused(*problem);
    return common::saveInTransaction(db_, [&] {
        // Names are compared under one lock, so two workstations adding the
        // same name at once do not both pass; a claim saved meanwhile takes
        // the same lock before it reads the item.
        db_.lockDocument(kTable, QString());
        QString number = platform::trimmedText(item.number);
        if (number.isEmpty()) {
            // An exhausted series is reported before the name is looked at. The real draw waits
            // until the name has passed, so a taken name uses up no number.
            if (common::nextNumber(db_, claimItemSeries(), db_.serverToday()).isEmpty())
                throw Refused(kNumbersUsedUp);
            refuseTakenName(item);
            number = common::drawNumbers(db_, claimItemSeries(), db_.serverToday(), 1, kNumbersUsedUp).value(0);
            db_.exec(QStringLiteral("INSERT INTO 项目表(项目名称, 计量单位, 成本单价, 编号) VALUES (?, ?, ?, ?)"),
                     claimItemValues(item) << number);
        } else {
            // The version is compared before anything else, so the checks below judge a row the
            // user has actually seen.
            common::refuseStaleRecord(db_, kTable, kItemByNumber, {number}, item.version);
            refuseTakenName(item);
            const QString stored = platform::trimmedText(
                platform::textOf(db_.scalar(QStringLiteral("SELECT 项目名称 FROM 项目表 WHERE 编号 = ?"), {number})));
            // Only a changed name is held back by claims; unit and price may change at any time.
            // This must run before the UPDATE, because inUse looks the name up by number and would
            // otherwise search for the new one.
            if (stored != platform::trimmedText(item.name) && inUse(number))
                throw Refused(kRenameInUse, QStringLiteral("name"));
            db_.exec(QStringLiteral("UPDATE 项目表 SET 项目名称 = ?, 计量单位 = ?, 成本单价 = ? WHERE 编号 = ?"),
                     claimItemValues(item) << number);
        }
        return common::SaveOutcome::done(number);
    });
}

common::WriteOutcome ClaimItemStore::remove(const QString& number, const QString& version)
{
    if (auto refusal = permitted(common::StoreAction::Delete))
        return common::WriteOutcome::refused(*refusal);
    return common::writeInTransaction(db_, [&]() -> common::WriteOutcome {
        db_.lockDocument(kTable, QString());
        common::refuseStaleRecord(db_, kTable, kItemByNumber, {platform::trimmedText(number)}, version);
        // Asked under the lock even if the caller asked before, since a claim may have been saved
        // while the user was answering the question.
        if (inUse(number))
            throw Refused(kInUse);
        db_.exec(QStringLiteral("DELETE FROM 项目表 WHERE 编号 = ?"), {platform::trimmedText(number)});
        return common::WriteOutcome::done();
    });
}

} // namespace contracts
