#pragma once

// What the review frame of a shown document reads (审核状态, 审核人,
// 审核日期, 审核意见), from the document's stored review columns: at level
// 1 the first level's state; at level 2 "一级审核" and the first level's
// result while only the first level has decided, otherwise "二级审核" and
// the second level's state with its reviewer, date and opinion. Level 0
// shows no frame.

#include <QDate>
#include <QString>

namespace platform { class Rows; }

namespace review {

struct ReviewFrame {
    int level = 0;
    QString state;
    QString reviewer;
    QDate date;
    QString opinion;
    // A level passed: the frame reads 通过, 一级审核通过 or 二级审核通过.
    bool showsPass() const;
};

// From row `row` of a read that has the columns 级别, 审核状态, 审核人,
// 审核日期, 审核意见 and their second-level twins (审核状态2, ...).
ReviewFrame reviewFrame(const platform::Rows& rows, int row = 0);

} // namespace review
