#pragma once

#include "common/outcome.h"

#include <QList>
#include <QString>
#include <QStringList>
#include <optional>

namespace common { class Session; }
namespace platform { class Db; }

namespace review {

// The review levels of one site (功能审核级别表), the 24 kinds in the order
// of reviewKinds().
class ReviewLevelsStore {
public:
    // The session's user must hold the right to set the levels to save them.
    ReviewLevelsStore(platform::Db& db, const common::Session& session) : db_(db), session_(session) {}

    static constexpr int kNoLevel = -1;
    // The stored level of each kind; kNoLevel where the site has no row.
    // A row whose kind name is not one of the 24 exactly is ignored.
    QList<int> load(const QString& site);

    // Why these levels may not be saved (nothing: they may); a refused
    // level names its kind's index as the refusal's field.
    static std::optional<common::Refusal> check(const QString& site, const QList<int>& levels);
    // Replaces the site's rows by exactly the 24 given levels in one
    // transaction, refused as check() refuses and without the operation
    // password of setting review levels; a failure leaves the old levels.
    common::SaveOutcome save(const QString& site, const QList<int>& levels, const QString& password);

    static inline const QString kSiteMissing = QStringLiteral("请选择工地名称！");
    // The empty box's kind first: of 24 boxes the user is told which one.
    static QString levelMissing(const QString& kind) { return kind + QStringLiteral("的审核级别不能为空，请检查！"); }
    static inline const QString kPasswordRefused = QStringLiteral("操作密码错误！");

private:
    platform::Db& db_;
    const common::Session& session_;
};

} // namespace review
