#pragma once

// What has arrived against a purchase plan: the rows of the category's
// receipt table and direct-delivery table that carry the plan's number, by
// 品名 and 规格 as stored. Bulk materials count 总量 of 材料入库表 and
// 大材直进直出表, sundry materials 数量 of 零星材料入库表 and
// 零星材料直进直出表; any other category receives nothing. Every plan query,
// and every receipt or delivery that proposes a plan's open lines, reads
// received quantities here.
//
// Which rows count is the reader's to say, and the two differ on purpose:
// a plan query reports what has been received, the effective documents
// only; what a plan has left to receive counts every stored document
// whatever its review state, for stock is posted at save, and a receipt
// waiting for its review must not leave its quantity open for a second
// receipt to take again.

#include <QString>
#include <QStringList>
#include <map>
#include <utility>

namespace platform { class Db; }

namespace materials {

struct Received {
    double quantity = 0;
    double amount = 0;   // 金额
};

using MaterialKey = std::pair<QString, QString>;   // 品名, 规格

enum class Counted {
    Effective,     // what the plan queries report as received
    EveryStored,   // what is no longer left to receive
};

// Both tables in one statement.
std::map<MaterialKey, Received> planReceipts(platform::Db& db, const QString& planNumber, const QString& category,
                                             Counted counted);
// The numbers of the effective receipts and direct deliveries, of either
// category, that name the plan: what stands on it while it is effective.
// One statement.
QStringList effectiveDocumentsNamingPlan(platform::Db& db, const QString& planNumber);

// %1: the plan.
inline const QString kPlanNotEffectiveRefusal =
    QStringLiteral("该单据依据的采购计划%1未审核通过或已被反审核，不能审核通过！");
// When a decision makes a receipt or a direct delivery effective: the
// plans it names (empty numbers skipped), under the plans' lock (the key
// their reviews take), must be effective too, as at the document's save.
// A plan number no plan has is left alone.
void refuseOnIneffectivePlans(platform::Db& db, const QStringList& plans);
// Everything the site received of the category, whatever plan it cites and
// whatever its review state: what the plan merge sets beside each merged
// line. One statement.
std::map<MaterialKey, Received> siteReceipts(platform::Db& db, const QString& site, const QString& category);

// The tables a category receives through and the quantity column they
// count; empty for a category without receipts.
struct ReceiptSource {
    QString table;
    QString quantity;
    QString kind;   // its review kind: what "effective" means for its rows
};
std::pair<ReceiptSource, ReceiptSource> receiptSources(const QString& category);

} // namespace materials
