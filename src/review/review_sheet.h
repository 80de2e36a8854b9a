#pragma once

// The review sheet a review window prints: the user's work table, an empty
// copy of the kind's table, filled with every stored row of the shown
// document, laid under a template of the report folder. A document prints
// only once it is effective.

#include "review/review_kinds.h"

#include <QString>
#include <functional>
#include <vector>

namespace common { class Session; }
namespace platform { class Db; }

namespace review {

enum class ReviewSheet { Filled, NothingFound, NotEffective, Failed };

// How a kind whose paper says more than its stored rows fills the work
// table, by the document's number: the same fill its own window prints with.
using SheetFill = std::function<void(platform::Db& db, const common::Session& session, const QString& number)>;

// Rebuilds the work table and fills it with the document's rows in entry
// order (or through `fill`) when the document is effective; otherwise the
// table is left empty.
ReviewSheet fillReviewSheet(platform::Db& db, const common::Session& session, const ReviewKind& kind,
                            const DocumentKey& key, const SheetFill& fill = {});

// One value of the shown document under its column of the sheet, as the
// window shows it.
struct SheetValue {
    enum class As { Text, Number, Date };
    QString column;
    QString text;
    As as = As::Text;
};
using SheetRow = std::vector<SheetValue>;

// The sheet of what a window shows, saved or not (plans and budgets print
// the decision being prepared): an empty copy of the kind's table with the
// four review columns, one row per line in the given order. Texts are
// trimmed, a number is the one the text begins with (0 without), a date
// comes as yyyy-MM-dd (NULL when empty or not a date).
ReviewSheet fillShownSheet(platform::Db& db, const common::Session& session, const ReviewKind& kind,
                           const std::vector<SheetRow>& rows);

inline const QString kNothingToPrint = QStringLiteral("没有查询的数据系统无法打印！");
inline const QString kPrintAfterPass = QStringLiteral("审核通过后方可打印！");
inline const QString kPrintDataError = QStringLiteral("打印数据出错！");

} // namespace review
