#pragma once

// Sundry-material receipts (零星材料入库): one receipt is the set of
// 零星材料入库表 rows sharing one 编号 (LR + yymmdd + serial), its header
// repeated on each line. The mechanics every receipt shares (posting, ledger
// row, review, rights, plan and contract sources) are receipt_posting.h;
// this store adds its columns, its entry checks and its line look-ups.
//
// The window: 添加 previewNumber(); 保存 checkEntry() then save(receipt,
// answers) (NeedsAnswers: the window asks, then saves again with the lines
// agreed to); a listed row load(number) + rightsFor(); 删除 remove(number,
// version). The review window (FrmLxRkSh): pass/reject/undo.
//
// Rights are checked here at the moment of writing: only the maker or the
// superuser changes or deletes a receipt, never once passed or settled.

#include "common/flat_document.h"
#include "common/names.h"
#include "common/outcome.h"
#include "materials/receipt_posting.h"
#include "materials/receipt_store.h"

#include <QDate>
#include <QString>
#include <QStringList>
#include <QVariant>
#include <optional>
#include <vector>

namespace common { class Session; }
namespace platform { class Db; }

namespace materials {

inline const QString kSundryReceiptTable = QStringLiteral("零星材料入库表");
inline const QString kSundryReceiptPrefix = QStringLiteral("LR");
inline const QString kSundryCategory = QStringLiteral("零星材料");
// Function that grants the review of sundry receipts (FrmLxRkSh).
inline constexpr int kSundryReceiptReviewFunction = 145;

// One line of the grid MSH / one row of 零星材料入库表.
struct SundryReceiptLine {
    QString name;        // 品名
    QString spec;        // 规格
    QString unit;        // 单位
    double quantity = 0; // 数量
    double price = 0;    // 单价
    double amount = 0;   // 金额
    QString subclass;    // 类别2 (二级类别)
    QString storeName;   // 库房名称

    bool isBlank() const;   // nothing typed into it
};

// The header (buyer in 经手人, source number in 发票号码) and its lines.
struct SundryReceipt : ReceiptHeader {
    // The grid's lines down to the last one typed into; a blank line between
    // filled ones is refused (it would split what is paid from what is saved).
    std::vector<SundryReceiptLine> lines;

    double total() const;    // 金额合计 over the lines with a 品名
};

class SundryReceiptStore : public ReceiptStore {
public:
    SundryReceiptStore(platform::Db& db, const common::Session& session);

    // The entry checks in the order of their messages; nullopt when the
    // receipt may be saved. No database access. The refusal names the member
    // at fault ("supplier", "paidFlag", "paymentWay", "buyer", "date",
    // "remark", "lines" with the 1-based line, ...).
    static std::optional<common::Refusal> checkEntry(const SundryReceipt& receipt);

    common::SaveOutcome save(const SundryReceipt& receipt, const common::Answers& answers = {});
    std::optional<SundryReceipt> load(const QString& number);
    ReceiptRights rightsFor(const SundryReceipt& receipt) const;
    common::WriteOutcome remove(const QString& number, const QString& version);

    // Sources (their lists and the line look-ups are ReceiptStore's).
    // The plan's lines still open, 金额 = open quantity × plan price.
    std::vector<SundryReceiptLine> planLines(const QString& plan, QString* site = nullptr);
    std::vector<SundryReceiptLine> contractLines(const QString& contract);
    // The plan's lines the contract holds, at the contract's price.
    std::vector<SundryReceiptLine> linesOnContract(const QString& contract, const std::vector<SundryReceiptLine>& lines);
};

} // namespace materials
