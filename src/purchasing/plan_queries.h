#pragma once

// The read side of purchase plans: each line of one plan beside what has
// arrived against it (execution and comprehensive queries), and the merge of
// every plan line of a site and category compared with the site's receipts.
// Nothing here writes.

#include "materials/plan_receipts.h"

#include <QString>
#include <vector>

namespace platform { class Db; }

namespace purchasing {

using materials::MaterialKey;
using materials::Received;

struct PlanProgressLine {
    QString name;            // 品名
    QString spec;            // 规格
    QString unit;            // 单位; "无" when NULL
    double planned = 0;      // 数量
    double price = 0;        // 计划单价
    double amount = 0;       // 计划金额
    Received received;       // effective receipts and direct deliveries of the plan

    double outstanding() const;
    bool overDelivered() const { return planned < received.quantity; }
    // Amount over quantity received; 0 when nothing arrived.
    double averageReceivedPrice() const;
};

// True when the plan's first-level review reads 通过; the second level is not
// consulted. A plan without review row has not passed.
bool planReviewPassed(platform::Db& db, const QString& planNumber);

// The plan's lines in line order with what arrived against each.
std::vector<PlanProgressLine> planProgress(platform::Db& db, const QString& planNumber, const QString& category);

// One material of the merge: every plan line of the site and category with
// that 品名, 规格 and 单位, whatever plan or review state.
struct MergedPlanLine {
    QString name;
    QString spec;
    QString unit;            // "无" when NULL
    double quantity = 0;     // sum(数量)
    double price = 0;        // avg(计划单价): the plain mean of the lines' prices
    double amount = 0;       // sum(计划金额)
    // Every receipt and direct delivery of the site with that 品名 and 规格,
    // whatever plan, unit or review state (bulk 总量, sundry 数量; other
    // categories receive nothing).
    Received received;

    double averageReceivedPrice() const;
    double outstanding() const;
};

std::vector<MergedPlanLine> mergePlans(platform::Db& db, const QString& site, const QString& category);

} // namespace purchasing
