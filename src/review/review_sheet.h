#pragma once

// The review sheet a review window prints: the user's work table, an empty
// copy of the kind's table, filled with every stored row of the shown
// document, laid under a template of the report folder. A document prints
// only once it is effective.

#include "review/review_kinds.h"

#include <QString>

namespace common { class Session; }
namespace platform { class Db; }

namespace review {

enum class ReviewSheet { Filled, NothingFound, NotEffective, Failed };

// Rebuilds the work table and fills it with the document's rows in entry
// order when the document is effective; otherwise the table is left empty.
ReviewSheet fillReviewSheet(platform::Db& db, const common::Session& session, const ReviewKind& kind,
                            const QString& number);

inline const QString kNothingToPrint = QStringLiteral("没有查询的数据系统无法打印！");
inline const QString kPrintAfterPass = QStringLiteral("审核通过后方可打印！");
inline const QString kPrintDataError = QStringLiteral("打印数据出错！");

} // namespace review
