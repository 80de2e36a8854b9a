/*
 * Reads, validates and replaces the review levels of one site. A level list carries no names:
 * position i belongs to kind i of reviewKinds(), and load, check and save all rely on that order.
 * save runs check first, then the operation password, and opens its transaction after both have
 * passed.
 */
#include "review/review_levels_store.h"

#include "admin/operation_password.h"
#include "common/store_rights.h"
#include "common/store_transaction.h"
#include "platform/db/db.h"
#include "review/review_kinds.h"
#include "common/text_checks.h"

namespace review {

QList<int> ReviewLevelsStore::load(const QString& site)
{
    const QStringList names = reviewKindNames();
    // Starts with every kind unset, so a site without rows gives a full list of kNoLevel, not an
    // empty one.
    QList<int> levels(names.size(), kNoLevel);
    const platform::Rows rows = db_.query(
        QStringLiteral("SELECT 功能名称, 审核级别 FROM 功能审核级别表 WHERE 工地名称 = ? ORDER BY 功能名称"),
        {platform::trimmedText(site)});
    for (int i = 0; i < rows.size(); ++i) {
        const int index = names.indexOf(rows.at(i, 0).toString());
        // A name outside the kinds gives -1 and is passed over; a NULL level counts as not set.
        if (index >= 0)
            levels[index] = rows.at(i, 1).isNull() ? kNoLevel : rows.at(i, 1).toInt();
    }
    return levels;
}

std::optional<common::Refusal> ReviewLevelsStore::check(const QString& site, const QList<int>& levels)
{
    // Kinds are tried in order and the site last, so an empty window is told of its first kind
    // before the missing site.
    const std::vector<ReviewKind>& kinds = reviewKinds();
    for (int i = 0; i < int(kinds.size()); ++i) {
        const ReviewKind& kind = kinds.at(size_t(i));
        // A list that is too short reads as kNoLevel here and is refused, which is what lets
        // save() index it with at(i).
        const int level = levels.value(i, kNoLevel);
        if (level == kNoLevel)
            return common::Refusal(levelMissing(kind.name), QString::number(i));
        if (level < 0 || level > kind.maxLevel)
            return common::Refusal(QStringLiteral("%1的审核级别只能是0到%2级！").arg(kind.name).arg(kind.maxLevel),
                                   QString::number(i));
    }
    // Levels under an empty site name would apply to no document.
    if (common::isBlank(site))
        return kSiteMissing;
    return std::nullopt;
}

common::SaveOutcome ReviewLevelsStore::save(const QString& site, const QList<int>& levels, const QString& password)
{
    if (const std::optional<common::Refusal> refusal = check(site, levels))
        return common::SaveOutcome::refused(*refusal);
    // Checked before the transaction: hashing is slow on purpose, and no
    // write lock should wait on it.
    switch (admin::checkOperationPassword(db_, admin::guarded::kSetReviewLevels, password)) {
    case admin::PasswordCheck::Matches:
        break;
    case admin::PasswordCheck::Wrong:
        return common::SaveOutcome::refused(common::Refusal(kPasswordRefused));
    case admin::PasswordCheck::Unread:
        return common::SaveOutcome::failed(admin::kOperationPasswordUnread);
    }
    const QString name = platform::trimmedText(site);
    const QStringList kinds = reviewKindNames();
    QStringList rows;
    QVariantList values;
    for (int i = 0; i < kinds.size(); ++i) {
        // One group and three values per kind, added in step: 24 kinds make 24 groups and 72
        // values for a single INSERT.
        rows << QStringLiteral("(?, ?, ?)");
        values << name << kinds.at(i) << levels.at(i);
    }
    return common::saveInTransaction(db_, [&] {
        // The right is looked at ahead of the lock and the delete, before anything of the site is
        // replaced.
        common::ensureRight(db_, session_, common::rights::kReviewLevels, common::StoreAction::Register);
        // Two workstations saving one site's levels at once: the second
        // waits for the first and then replaces what it committed.
        db_.lockDocument(QStringLiteral("功能审核级别表"), name);
        // The delete goes by site alone, so rows whose names load() ignores go too.
        db_.exec(QStringLiteral("DELETE FROM 功能审核级别表 WHERE 工地名称 = ?"), {name});
        db_.exec(QStringLiteral("INSERT INTO 功能审核级别表(工地名称, 功能名称, 审核级别) VALUES ") + rows.join(u','),
                 values);
        return common::SaveOutcome::done(name);
    });
}

} // namespace review
