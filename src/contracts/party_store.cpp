/*
 * Reads, saves and deletes the contract parties in 分包商. Writes first pass permitted(), then run
 * inside a transaction, where a problem found under lock is thrown as Refused and comes back as a
 * refused outcome. Each party travels with the version it was listed with, and save() and remove()
 * compare that version with the stored record before they change it, so an edit made from an
 * outdated list does not overwrite a newer one. Names are kept unique by refuseTakenName(), which
 * relies on the table-wide lock save() takes beforehand.
 */
#include "contracts/party_store.h"

#include "common/document_numbers.h"
#include "common/document_versions.h"
#include "common/flat_document.h"
#include "common/messages.h"
#include "common/session.h"
#include "common/store_transaction.h"
#include "common/text_checks.h"
#include "contracts/contract_seam.h"
#include "platform/db/db.h"

#include <algorithm>

namespace contracts {

using common::Refusal;
using common::Refused;
using platform::Db;

namespace {

const QString kByNumber = QStringLiteral("编号 = ?");

// The preview and the save both use this one series, so they count in the same sequence.
common::NumberSeries partySeries()
{
    return common::NewMasterNumber(PartyStore::kFunctionTable, PartyStore::kPrefix);
}

// The last entry of each row is the key a refusal carries. The window looks it up in its own list
// to find the field to focus, so a key renamed here must be renamed there.
std::optional<Refusal> partyTextProblem(const Party& p)
{
    return common::firstTextProblem({{p.name, "合同主体名称", 25, "name"},
                                     {p.legal, "法人代表", 10, "legal"},
                                     {p.legalTitle, "法人职务", 10, "legalTitle"},
                                     {p.postcode, "邮政编号", 10, "postcode"},
                                     {p.phone, "联系电话", 30, "phone"},
                                     {p.address, "地址", 50, "address"},
                                     {p.bank, "银行名称", 30, "bank"},
                                     {p.account, "帐号", 20, "account"},
                                     {p.remark, "备注", 100, "remark"}});
}

// The order is that of the columns in both the INSERT and the UPDATE below. Both statements take
// 编号 last, which lets save() append the number to this list.
QVariantList partyValues(const Party& p)
{
    return {platform::trimmedText(p.name),     platform::trimmedText(p.legal),   platform::trimmedText(p.legalTitle),
            platform::trimmedText(p.postcode), platform::trimmedText(p.phone),   platform::trimmedText(p.address),
            platform::trimmedText(p.bank),     platform::trimmedText(p.account), platform::trimmedText(p.remark)};
}

} // namespace

PartyStore::PartyStore(Db& db, const common::Session& session, common::StoreAccess access)
    : db_(db), session_(session), access_(access)
{
}

// An empty result means the action is allowed.
std::optional<Refusal> PartyStore::permitted(common::StoreAction action) const
{
    return common::writeRefusal(db_, session_, common::rights::kContractParty, action, access_);
}

std::vector<Party> PartyStore::list()
{
    // Every column, so that each party's version is read with the values it guards.
    const platform::Rows rows = db_.query(QStringLiteral("SELECT * FROM 分包商 ORDER BY 编号"));
    const std::map<QString, QString> versions = common::documentVersions(rows);
    std::vector<Party> parties;
    parties.reserve(size_t(rows.size()));
    for (int r = 0; r < rows.size(); ++r) {
        // Cells are trimmed on reading, so padding in the stored text reaches neither the form nor
        // the comparison of numbers.
        const auto cell = [&](const char* column) {
            return platform::trimmedText(platform::textOf(rows.value(r, QString::fromUtf8(column))));
        };
        // Filled by position in the order of Party's members; a member added in the middle of the
        // struct shifts every value after it. The version is left at its default and set below.
        Party p{cell("编号"), cell("分包商名称"), cell("法人代表"), cell("法人职务"), cell("邮政编号"),
                cell("电话"), cell("地址"),       cell("银行"),     cell("帐号"),     cell("备注")};
        const auto version = versions.find(p.number);
        p.version = version == versions.end() ? QString() : version->second;
        parties.push_back(std::move(p));
    }
    return parties;
}

QString PartyStore::versionOf(const QString& number)
{
    return common::recordVersion(db_, kFunctionTable, kByNumber, {platform::trimmedText(number)});
}

// Reserves nothing, so two workstations may see the same number until one of them saves.
QString PartyStore::previewNumber()
{
    return common::nextNumber(db_, partySeries(), db_.serverToday());
}

// Needs no database. Blank fields are reported before text problems, in the order name, legal,
// legalTitle, phone; the remaining fields may stay blank.
std::optional<Refusal> PartyStore::checkEntry(const Party& p)
{
    if (common::isBlank(p.name))
        return Refusal(kNameRequired, QStringLiteral("name"));
    if (common::isBlank(p.legal))
        return Refusal(kLegalRequired, QStringLiteral("legal"));
    if (common::isBlank(p.legalTitle))
        return Refusal(kLegalTitleRequired, QStringLiteral("legalTitle"));
    if (common::isBlank(p.phone))
        return Refusal(kPhoneRequired, QStringLiteral("phone"));
    return partyTextProblem(p);
}

// Contracts name their parties by name when typed: one name, one party.
void PartyStore::refuseTakenName(const Party& p)
{
    const QStringList holders = db_.query(QStringLiteral("SELECT 编号 FROM 分包商 WHERE 分包商名称 = ? ORDER BY 编号"),
                                          {platform::trimmedText(p.name)})
                                    .texts();
    // A party does not clash with itself. When FBS003 is saved under its old name the only holder
    // is FBS003 and it passes; a holder FBS007 refuses it. A new party has no number yet, so any
    // holder refuses it.
    if (std::any_of(holders.begin(), holders.end(), [&](const QString& holder) {
            return platform::trimmedText(holder) != platform::trimmedText(p.number);
        }))
        throw Refused(kNameTaken, QStringLiteral("name"));
}

common::SaveOutcome PartyStore::save(const Party& p)
{
    // The right and the entry are checked before the transaction opens, so a save refused here
    // takes no lock.
    if (auto refusal = permitted(common::StoreAction::Register))
        return common::SaveOutcome::refused(*refusal);
    if (auto problem = checkEntry(p))
        return common::SaveOutcome::refused(*problem);
    return common::saveInTransaction(db_, [&] {
        // The names are compared under one lock: two workstations adding the
        // same name at once do not both pass.
        db_.lockDocument(kFunctionTable, QString());
        QString number = platform::trimmedText(p.number);
        if (number.isEmpty()) {
            // Asked before the name check, so a used-up series is reported first. The number
            // itself is drawn only after the name has passed.
            if (common::nextNumber(db_, partySeries(), db_.serverToday()).isEmpty())
                throw Refused(kNumbersUsedUp);
            refuseTakenName(p);
            number = common::drawNumbers(db_, partySeries(), db_.serverToday(), 1, kNumbersUsedUp).value(0);
            db_.exec(QStringLiteral("INSERT INTO 分包商(分包商名称, 法人代表, 法人职务, 邮政编号, 电话, 地址, 银行, 帐号, 备注, 编号) "
                                    "VALUES (?, ?, ?, ?, ?, ?, ?, ?, ?, ?)"),
                     partyValues(p) << number);
        } else {
            // The row is locked before its version is compared; otherwise another save could slip
            // in between the check and the UPDATE.
            db_.lockRow(kFunctionTable, QStringLiteral("编号"), number);
            common::refuseStaleRecord(db_, kFunctionTable, kByNumber, {number}, p.version);
            refuseTakenName(p);
            db_.exec(QStringLiteral("UPDATE 分包商 SET 分包商名称 = ?, 法人代表 = ?, 法人职务 = ?, 邮政编号 = ?, 电话 = ?, "
                                    "地址 = ?, 银行 = ?, 帐号 = ?, 备注 = ? WHERE 编号 = ?"),
                     partyValues(p) << number);
        }
        // For a new party this is the number drawn above, which may differ from the one previewed.
        return common::SaveOutcome::done(number);
    });
}

common::WriteOutcome PartyStore::remove(const QString& number, const QString& version)
{
    if (auto refusal = permitted(common::StoreAction::Delete))
        return common::WriteOutcome::refused(*refusal);
    return common::writeInTransaction(db_, [&]() -> common::WriteOutcome {
        // A contract saved meanwhile locks the party it names the same way.
        db_.lockRow(kFunctionTable, QStringLiteral("编号"), platform::trimmedText(number));
        common::refuseStaleRecord(db_, kFunctionTable, kByNumber, {platform::trimmedText(number)}, version);
        // Checked with the row locked, and any contract found naming the party stops the deletion.
        if (!firstNaming(db_, partyGuards(), number).isEmpty())
            throw Refused(kInUse);
        db_.exec(QStringLiteral("DELETE FROM 分包商 WHERE 编号 = ?"), {platform::trimmedText(number)});
        return common::WriteOutcome::done();
    });
}

} // namespace contracts
