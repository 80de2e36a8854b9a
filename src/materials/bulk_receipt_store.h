#pragma once

// Bulk-material receipts (大材入库): one receipt is the set of 材料入库表 rows
// sharing one 编号 (DR + yymmdd + serial), its header repeated on each line.
//
// How the register window uses the store (answers in common/outcome.h):
//   添加:  previewNumber() shows the number a new receipt would get;
//   保存:  checkEntry() for the field messages (save() runs it again), then
//          save(receipt, {}); when it returns NeedsAnswers the window asks each
//          question (Yes/No) and calls save() again with the lines agreed to;
//          a "No" to any question refuses the save. After Saved it shows the
//          notices, then "审核通过后方可打印！" (level > 0) or the print offer;
//   查找:  the document finder lists the receipts; a row double-clicked:
//          load(number) + rightsFor();
//          the loaded receipt carries its version, which save() and
//          remove() check: a receipt changed or deleted since it was shown
//          is refused with common::kStaleDocument;
//   删除:  remove(number, version).
// The review window (FrmDcRkSh): load(), pass/reject/undo.
//
// Rights are checked here at the moment of writing, not only by greyed
// buttons: only the maker or the superuser changes or deletes a receipt, and
// never once it passed review or was settled. Every write is one transaction.
// Stock moves at save whatever the review level; the fund-flow ledger row of
// a paid receipt exists only while the receipt is effective.

#include "common/flat_document.h"
#include "common/names.h"
#include "common/outcome.h"
#include "common/stock_posting.h"
#include "materials/receipt_posting.h"
#include "materials/receipt_store.h"

#include <QDate>
#include <QSet>
#include <QString>
#include <QStringList>
#include <QVariant>
#include <optional>
#include <vector>

namespace common { class Session; }
namespace platform { class Db; }

namespace materials {

inline const QString kReceiptTable = QStringLiteral("材料入库表");
inline const QString kReceiptPrefix = QStringLiteral("DR");
inline const QString kReceiptCategory = QStringLiteral("大材");
inline const QString kReceiptReviewKind = names::review_kind::kBulkReceipt;
// Function that grants the review of receipts (FrmDcRkSh): what the store
// declares (common::rights::kBulkReceipt).
inline constexpr int kReceiptReviewFunction = 143;

// One line of the grid MSH / one row of 材料入库表.
struct BulkReceiptLine {
    QString name;            // 品名
    QString spec;            // 规格
    double loads = 0;        // 数量 (车数)
    QString plate;           // 车牌号
    double loadWeight = 0;   // 吨位 (车载量)
    QString unit;            // 单位
    double quantity = 0;     // 总量: what enters stock
    double price = 0;        // 单价
    double amount = 0;       // 金额
    QString subclass;        // 类别2
    QString storeName;       // 库房名称
};

using BulkReceiptState = ReceiptState;

// The header (buyer in 采购人, source number in 原始单号) and its lines.
struct BulkReceipt : ReceiptHeader {
    // The grid's lines up to the first one without 品名; save() ignores any
    // line after a line whose 品名 is empty.
    std::vector<BulkReceiptLine> lines;

    // Sum of 金额 over the saved lines (the 金额合计 box).
    double total() const;
};

// What the display of a receipt allows (the register's 删除/保存/打印 and label).
using BulkReceiptRights = ReceiptRights;

class BulkReceiptStore : public ReceiptStore {
public:
    BulkReceiptStore(platform::Db& db, const common::Session& session);

    // The register's entry checks in the order of its messages; nullopt when
    // the receipt may be saved. No database access. The refusal names the
    // member at fault ("site", "supplier", "paidFlag", "paymentWay",
    // "buyer", "date", "remark", "lines" with the 1-based line, ...).
    static std::optional<common::Refusal> checkEntry(const BulkReceipt& receipt);

    // Saves a new receipt (empty number) or the shown saved one (its
    // version as loaded): one transaction that reverses the stored lines and
    // ledger row, writes the lines at the site's current level, posts them
    // to stock and, at level 0 and paid, writes the ledger row. The answers
    // name the lines whose missing stock row the user agreed to create.
    common::SaveOutcome save(const BulkReceipt& receipt, const common::Answers& answers = {});

    // The stored receipt with its lines in entry order; nullopt when gone.
    std::optional<BulkReceipt> load(const QString& number);
    BulkReceiptRights rightsFor(const BulkReceipt& receipt) const;

    // Deletes the receipt as shown (its version), takes its lines back out
    // of stock and removes its ledger rows, in one transaction; refused for
    // another maker, a passed or a settled receipt, a store that is gone, or
    // a stale screen. A stock row deleted since is passed over (notice).
    common::WriteOutcome remove(const QString& number, const QString& version);

    // The plan's and contract's lines (their lists are ReceiptStore's).
    // Lines of a plan still to receive (quantity = planned − received by
    // receipts and direct deliveries); the plan's site in `site` when found.
    std::vector<BulkReceiptLine> planLines(const QString& planNumber, QString* site = nullptr);
    std::vector<BulkReceiptLine> contractLines(const QString& contractNumber);
    // Keeps the lines the contract names, priced at the contract's price
    // (amount = quantity × price); drops the others.
    std::vector<BulkReceiptLine> linesOnContract(const QString& contractNumber,
                                                 const std::vector<BulkReceiptLine>& lines);

    // The supplier's agreed price of the material, else its average price in
    // the user's stores; 0 when neither is known.
    double priceProposal(const QString& name, const QString& spec, const QString& supplier);
};

} // namespace materials
