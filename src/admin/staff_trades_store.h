#pragma once

#include "common/outcome.h"

#include <QList>
#include <QString>
#include <optional>

namespace common { class Session; }
namespace platform { class Db; }

namespace admin {

// The fields a refusal names (common::Refusal::field).
namespace trade_field {
inline const QString kNumber = QStringLiteral("number");
inline const QString kName = QStringLiteral("name");
} // namespace trade_field

struct Trade {
    int number = 0;
    QString name;
};

// The staff trades (table 工种) whose names the other windows offer in
// their trade lists. Rows elsewhere carry the name, so a rename or a
// deletion here changes none of them. The lists throw DbError; a write that
// the database fails is a Failed outcome and changes nothing.
class StaffTradesStore {
public:
    StaffTradesStore(platform::Db& db, const common::Session& session) : db_(db), session_(session) {}

    QList<Trade> trades();
    // The number "添加" offers: one above the highest, 1 for the first.
    int proposedNumber();

    // Adds (adding) or renames the trade whose number the field shows.
    common::SaveOutcome save(const QString& numberText, const QString& name, bool adding);
    // Whether a trade carries the name (trimmed).
    bool nameTaken(const QString& name);
    // Deletes the trade whose number the field shows.
    common::WriteOutcome remove(const QString& numberText);

    // The number a field's text begins with, after leading blanks; 0 when
    // it begins with none.
    static int leadingNumber(const QString& text);

    static inline const QString kNameExists = QStringLiteral("该工种名称已经存在，请检查！");
    static inline const QString kNothingChosen = QStringLiteral("您没有选择要删除的记录，不能删除！");
    static inline const QString kNoName = QStringLiteral("部门不能为空！");
    static inline const QString kNameTooLong = QStringLiteral("部门不能超过30个字符！");
    static inline const QString kBadNumber = QStringLiteral("编号必须是大于0的整数！");
    static inline const QString kNumberExists = QStringLiteral("该编号已经存在，请检查！");
    static inline const QString kTradeGone = QStringLiteral("该记录已经不存在，请刷新后再试！");

private:
    std::optional<common::Refusal> permitted() const;

    platform::Db& db_;
    const common::Session& session_;
};

} // namespace admin
