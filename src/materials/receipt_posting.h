#pragma once

// What every material receipt (bulk, sundry) does the same way: a flat
// document bought from a supplier into the stores of a site, posted to stock
// at save whatever the review level, its fund-flow ledger row alive only
// while it is effective and paid. A receipt store keeps its own columns,
// lines and checks and calls these for the rest:
//
//   save:    postReceipt(...) with its own rows writer and stock lines;
//   delete:  removeReceipt(...);
//   review:  reviewReceipt(...) with the kind's pass/reject/undo, the ledger
//            row as the effect and the supplier's payments as what stands
//            on it (receiptEffects(kind, table));
//   load:    readReceiptHeader(rows, its two differing columns);
//   display: readReceiptState(rows) and receiptRights(...);
//   sources: openContracts, openPlanLines, contractLines, catalogue prices.

#include "common/flat_document.h"
#include "common/outcome.h"
#include "common/stock_posting.h"
#include "common/write_scope.h"
#include "materials/owed_amounts.h"
#include "review/review_service.h"
#include "common/text_checks.h"

#include <QDate>
#include <QString>
#include <QStringList>
#include <QVariant>
#include <functional>
#include <optional>
#include <vector>

namespace common { class Session; }
namespace platform {
class Db;
class Rows;
}

namespace materials {

inline const QString kPaid = QStringLiteral("已付");
inline const QString kUnpaid = QStringLiteral("未付");
inline const QString kPlanFlow = QStringLiteral("根据采购计划入库");
// The receipt flow of a site that receives without plans.
inline const QString kNoPlanFlow = QStringLiteral("不根据采购计划入库");
inline const QString kStockFailed = QStringLiteral("更新库存失败，请稍后再试！");

// The stored review and settlement state (read by load(); ignored by save()).
struct ReceiptState {
    QString reviewState;     // 审核状态: "" (level 0), 未审核, 通过, 未通过
    QString reviewer;        // 审核人
    QDate reviewDate;        // 审核日期
    QString opinion;         // 审核意见
    bool effective = false;  // 状态 <> 0
    int level = 0;           // 级别, NULL reads 0
    bool settled = false;    // 结算标志 <> 0, NULL reads not settled
};

// What the display of a receipt allows (删除/保存/打印 and the state label).
struct ReceiptRights {
    bool canChange = false;  // 删除 and 保存
    bool canPrint = false;   // 打印: only an effective receipt
    QString stateLabel;      // "已结算", "未结算", "已通过审核" or empty (hidden)
};

// A line of a purchase plan or contract offered to a receipt.
struct SourceLine {
    QString name;
    QString spec;
    QString unit;
    double quantity = 0;
    double price = 0;
    double amount = 0;
    QString subclass;
};

// The header of a receipt: written on each of its rows, read from the first.
struct ReceiptHeader {
    QString number;          // 编号; empty for a new receipt (save draws one)
    QDate date;              // 日期 (入库日期)
    QString site;            // 工地名称
    QString supplier;        // 姓名 (供应商名称)
    QString paidFlag;        // 付款标志: 已付 / 未付
    QString buyer;           // 采购经办人 (its column: ReceiptHeaderColumns)
    QString remark;          // 备注, at most 100 characters
    QString maker;           // 制单人; a new receipt takes the logged-in user
    QString planNumber;      // 计划编号
    QString paymentWay;      // 付款方式: 现金 / 支票 / 汇票 / 网银
    QString bank;            // 银行
    QString bankAccount;     // 银行帐号
    QString contractNumber;  // 合同编号
    QString sourceNumber;    // 原始单号 (its column: ReceiptHeaderColumns)
    ReceiptState state;      // as stored; filled by load()
    QString version;         // fingerprint of the stored rows, filled by load(); empty when new

    bool isNew() const { return common::isBlank(number); }
};

// The header columns whose names differ between the receipt tables.
struct ReceiptHeaderColumns {
    QString buyer;           // 采购人 / 经手人
    QString sourceNumber;    // 原始单号 / 发票号码
};

bool flagSet(const QVariant& value);     // <> 0; NULL is not set

// A receipt's 付款标志 is 已付 or 未付: empty or anything else is refused
// naming the field ("paidFlag").
std::optional<common::Refusal> receiptPaidFlagProblem(const QString& paidFlag);

// The stored header, state and version of a receipt's rows (not empty).
void readReceiptHeader(const platform::Rows& rows, const ReceiptHeaderColumns& columns, ReceiptHeader& header);
ReceiptState readReceiptState(const platform::Rows& rows);
// Only the maker or the superuser changes a receipt, never once settled or
// passed at any level; every effective receipt prints, whatever its level.
ReceiptRights receiptRights(const QString& maker, const QString& paidFlag, const ReceiptState& state, bool hasLines,
                            const common::Session& session);

// The ledger row of a paid receipt, written from its stored rows when it
// becomes effective and removed when it stops being so. An unpaid receipt
// outside contracts is owed to its supplier at its site: every save,
// delete and decision marks his payables account (materials/owed_amounts.h)
// as the receipt stood before and after it, and the account refuses the
// step while his "应付" payments there would pass what is owed. One on a
// purchase contract marks the contract's account at every step that makes
// it count or stop counting (materials/purchase_contract_account.h): a save
// and a delete from the rows they write and take away, a decision
// (reviewReceipt) from the stored rows; a pass makes it effective only on
// an effective plan.
review::ReviewEffects receiptEffects(const review::ReviewKind& kind, const QString& table);
// The columns of a receipt's rows its ledger row is built from.
const QStringList& receiptLedgerColumns();

// One receipt's save, in one transaction (see the top of this file).
struct ReceiptPosting {
    QString number;                      // empty for a new receipt
    QString version;
    QString site;                        // whose review level applies
    // Where it writes: its site (never empty: a receipt has a review level)
    // and each line's store; the store adds its lines' stores.
    common::WriteScope scope;
    const review::ReviewKind* kind = nullptr;
    QString table;                       // for the ledger row
    QString contract;                    // the purchase contract the new rows name (合同编号)
    QString supplier;                    // the supplier the new rows name (姓名)
    QString paidFlag;                    // the new rows' 付款标志
    std::vector<common::StockLine> newStock;
    // The stock lines of the stored rows, to take back out first.
    std::function<std::vector<common::StockLine>(const platform::Rows& stored)> storedStock;
    // Writes the receipt's rows under its number with the review columns;
    // returns receiptLedgerColumns() of the rows as stored (insertRows'
    // returning).
    std::function<platform::Rows(const QString& number, const QString& maker, const review::ReviewColumns& columns)>
        writeRows;
};
// The posting of the header's number, version and site under the kind and
// table; the store adds its stock lines and rows writer.
ReceiptPosting receiptPosting(const ReceiptHeader& header, const review::ReviewKind& kind, const QString& table);
common::SaveOutcome postReceipt(platform::Db& db, const common::Session& session, common::FlatDocuments& documents,
                                const ReceiptPosting& posting, const common::Answers& answers);

common::WriteOutcome removeReceipt(
    platform::Db& db, const common::Session& session, common::FlatDocuments& documents, const review::ReviewKind& kind,
    const QString& number, const QString& version,
    const std::function<std::vector<common::StockLine>(const platform::Rows& stored)>& storedStock);

// A reviewer's decision; the review service checks the right the kind's
// store declares.
using ReviewDecision = review::ReviewDecision;
common::WriteOutcome reviewReceipt(platform::Db& db, const common::Session& session, const review::ReviewKind& kind,
                                   const QString& table, ReviewDecision decision, const QString& number,
                                   const QString& opinion = {});

// The stored kind by name; a missing one is a fault of the program.
const review::ReviewKind& receiptKind(const QString& name);

// ------------------------------------------------------------ sources

QString siteReceiptFlow(platform::Db& db, const QString& site);   // 工地名称.材料入库流程
// The site's plans of the category: the effective ones (the plan kind's one
// meaning), or every one when `effectiveOnly` is false.
QStringList planNumbers(platform::Db& db, const QString& category, const QString& site, bool effectiveOnly = true);
// Lines of a plan still to receive: planned − what every stored receipt and
// direct delivery of the category brought against it, whatever its review
// state (materials/plan_receipts.h: a receipt waiting for its review holds
// its quantity already). The plan's site in `site`.
std::vector<SourceLine> openPlanLines(platform::Db& db, const QString& plan, const QString& category,
                                      QString* site = nullptr);
// The supplier's effective, unsettled purchase contracts.
QStringList openContracts(platform::Db& db, const QString& supplier);
std::vector<SourceLine> contractLines(platform::Db& db, const QString& contract, const QString& category);
// The contract price of each (name, spec) of the contract's lines of the category.
std::optional<double> contractPrice(platform::Db& db, const QString& contract, const QString& category,
                                    const QString& name, const QString& spec);
// The supplier's agreed price of the material; nullopt when there is none.
std::optional<double> supplierListPrice(platform::Db& db, const QString& name, const QString& spec,
                                        const QString& supplier);
// The supplier's agreed price of the material, else its average price in
// the user's stores (within `category` when one is given); nullopt when
// neither is known.
std::optional<double> listOrStockPrice(platform::Db& db, const common::Session& session, const QString& name,
                                       const QString& spec, const QString& supplier, const QString& category = {});
// The unit price of the latest line of the material in a receipt or
// direct-delivery table on or before the day, at any site and in any review
// state (the last entered of a day wins); nullopt when there is none.
std::optional<double> lastPriceOnOrBefore(platform::Db& db, const QString& table, const QString& name,
                                          const QString& spec, const QDate& day);

// The line lists of a receipt: 品名 and 规格 from the plan (plan flow; only
// what the contract also holds when one is chosen), from the contract (free
// flow with a contract) or from the catalogue of the category (free flow,
// narrowed to the sub-class when one is given); another flow lists nothing.
QStringList sourceNames(platform::Db& db, const QString& category, const QString& flow, const QString& plan,
                        const QString& contract, const QString& subclass);
QStringList sourceSpecs(platform::Db& db, const QString& category, const QString& flow, const QString& plan,
                        const QString& contract, const QString& name);
// 类别2 of the category in the user's stores; the user's stores.
QStringList catalogueSubclasses(platform::Db& db, const common::Session& session, const QString& category);
QStringList userStores(platform::Db& db, const common::Session& session);
// Unit and 类别2 of a catalogue material (the first of each; an empty
// category looks in every class); "" when none.
QString catalogueUnit(platform::Db& db, const QString& name, const QString& spec, const QString& category = {});
QString catalogueSubclass(platform::Db& db, const QString& name, const QString& spec, const QString& category = {});
// The supplier's vehicles; the standard load of the first vehicle with the
// plate (any supplier), and of the supplier's last one; "" when none.
QStringList supplierPlates(platform::Db& db, const QString& supplier);
QString plateStandardLoad(platform::Db& db, const QString& plate);
QString supplierPlateLoad(platform::Db& db, const QString& plate, const QString& supplier);
// The buyers offered for a receipt of the site: its staff and the staff of
// no site, in number order.
QStringList siteBuyers(platform::Db& db, const QString& site);

} // namespace materials
