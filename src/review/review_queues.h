#pragma once

#include <QString>
#include <QVariantList>
#include <vector>

namespace common { class Session; }
namespace platform { class Db; }

namespace review {

enum class QueueType { Rejected, Level1, Level2, Archive };

// One source of rows of the review centre: a function permission position,
// the label shown under 审核名称 and what its statement reads. A document
// kind adds its queue with one entry in review_queues.cpp.
struct ReviewQueue {
    int position = 0;
    QString label;
    QueueType type = QueueType::Level1;
    QString table;
    QString numberColumn;            // 单据编号
    QString secondColumn = {};       // 备注 of a rejected queue
    QString makerColumn = {};        // rejected: only the user's own documents
    bool bothSets = false;           // rejected on either review level
    QString further = {};            // a fixed extra condition
    bool planReview = false;         // state in 采购计划审核表 by 计划编号
    bool projectScope = false;       // 合同表: the sites on 工程名称
    bool lineTable = false;          // one row per document line: distinct numbers
    QString window = {};             // level and archive queues: the window a click opens
};

// Every queue in ascending order of position.
const std::vector<ReviewQueue>& reviewQueues();

// The statement of a queue for this user, with its bound values.
struct QueueStatement {
    QString sql;
    QVariantList params;
};
QueueStatement queueStatement(const ReviewQueue& queue, const common::Session& session);

// One row of the centre's list.
struct QueueRow {
    QString number;   // 单据编号
    QString label;    // 审核名称
    QString remark;   // 备注
};

// The rows of every queue the user's function string grants, in position
// order, one row per document (rejected, waiting or to be archived), all
// read in one statement. When that
// fails each queue is read by itself, so that one queue that cannot be read
// hides only its own rows; a lost connection leaves the list empty.
std::vector<QueueRow> collectReviewQueues(platform::Db& db, const common::Session& session);

} // namespace review
