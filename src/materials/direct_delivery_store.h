#pragma once

// Direct deliveries (大材直进直出, 零星材料直进直出): materials a supplier
// delivers for a site that go straight to a department of the site, never
// into a store's stock. One delivery is the set of rows of its table sharing
// one 编号, its header repeated on each line. The bulk and the sundry
// deliveries are two configurations (DirectDeliveryKind) of this one store.
//
// How the window uses the store (answers in common/outcome.h):
//   添加:  previewNumber();
//   保存:  checkEntry() for the field messages (save() runs it again), then
//          save(delivery, {}); NeedsAnswers asks whether each material missing
//          from its store's catalogue is to be added (a "No" adds nothing and
//          the save goes on), then save() again with the answers;
//   查找:  the document finder lists the deliveries; load(number) + rightsFor();
//          the loaded delivery carries its version: save() and remove() refuse
//          a delivery changed, passed or settled since it was shown;
//   删除:  remove(number, version).
// The review window: pass/reject/undo.
//
// Effects: the rows, the catalogue rows the user agreed to, and the
// fund-flow ledger row of a paid delivery while it is effective. No stock.

#include "common/flat_document.h"
#include "common/names.h"
#include "common/outcome.h"
#include "materials/receipt_posting.h"
#include "materials/receipt_store.h"

#include <QDate>
#include <QString>
#include <QStringList>
#include <functional>
#include <optional>
#include <vector>

namespace common { class Session; }
namespace platform { class Db; }

namespace materials {

// One line of a delivery. The bulk delivery also carries its trucks: 车数
// in 数量, 车载量 in 吨位 and the quantity in 总量; the sundry one only the
// quantity, in 数量.
struct DirectDeliveryLine {
    QString name;            // 品名
    QString spec;            // 规格
    double loads = 0;        // 车数
    QString plate;           // 车牌号
    double loadWeight = 0;   // 车载量
    QString unit;            // 单位
    double quantity = 0;     // what was delivered, in the unit
    double price = 0;        // 单价
    double amount = 0;       // 金额
    QString subclass;        // 类别2
    QString storeName;       // 库房名称: whose catalogue lists the material
};

// The header (shared with the receipts), who received the goods, and the lines.
struct DirectDelivery : ReceiptHeader {
    QString department;      // 施工单位 (领料部门)
    QString picker;          // 领料人
    QString stage;           // 进度标志 (分部工程或工程进度)
    // The grid's lines; lines after the first one without 品名 are refused.
    std::vector<DirectDeliveryLine> lines;

    double total() const;    // sum of 金额 over the saved lines
};

// Where the bulk and the sundry deliveries differ; their table, number
// prefix, category and review are a receipt store's.
struct DirectDeliveryKind : ReceiptStoreKind {
    ReceiptHeaderColumns headerColumns;   // buyer and source-number columns
    QString quantityColumn;         // 总量 / 数量
    bool carriesTrucks = false;     // 车数, 车牌号, 车载量 are stored
    bool recipientRequired = false; // 领料部门, 领料人 and 工程进度 must be given
    bool duplicatesRefused = false; // one material and 规格 on two lines is refused
    bool linesBeforeRemark = false; // an empty first line is told before a long remark
    // A new catalogue name row is kept per sub-class (bulk) or per name (sundry).
    bool nameRowPerSubclass = false;
    // An unpaid, unsettled delivery shows "未结算" (else no state).
    bool unsettledShown = false;
    // Messages that differ.
    QString dateRequired;
    QString paymentWayRequired;
    QString noLines;
    QString lineProblem;            // %1: the line
    QString unknownStore;           // %1: the store
    std::function<QString(const DirectDeliveryLine& line)> catalogueQuestion;
};

const DirectDeliveryKind& bulkDirectDeliveryKind();
const DirectDeliveryKind& sundryDirectDeliveryKind();

inline const QString kBulkDirectDeliveryTable = QStringLiteral("大材直进直出表");
inline const QString kSundryDirectDeliveryTable = QStringLiteral("零星材料直进直出表");

class DirectDeliveryStore : public ReceiptStore {
public:
    DirectDeliveryStore(platform::Db& db, const common::Session& session, const DirectDeliveryKind& kind);

    const DirectDeliveryKind& kind() const { return kind_; }

    // The entry checks in the order of their messages; nullopt when the
    // delivery may be saved. No database access. The refusal names the
    // member at fault ("supplier", "paidFlag", "paymentWay", "buyer", "date",
    // "department", "picker", "stage", "remark", "lines" with the line, ...).
    std::optional<common::Refusal> checkEntry(const DirectDelivery& delivery) const;

    // Saves a new delivery (empty number) or the shown saved one (its
    // version as loaded), in one transaction: its rows at the site's current
    // review level, the catalogue rows agreed to, and at level 0 the ledger
    // row of a paid delivery. A line naming a store that does not exist
    // refuses the whole save, naming the line.
    common::SaveOutcome save(const DirectDelivery& delivery, const common::Answers& answers = {});

    std::optional<DirectDelivery> load(const QString& number);
    ReceiptRights rightsFor(const DirectDelivery& delivery) const;

    // Deletes the delivery as shown and its ledger rows; refused for another
    // maker, a passed or settled delivery, or a stale screen.
    common::WriteOutcome remove(const QString& number, const QString& version);

    // Header sources (their lists and the line look-ups are ReceiptStore's).
    // Lines of a plan still to deliver: planned − what the receipts and the
    // direct deliveries of the category brought; the plan's site in `site`.
    std::vector<DirectDeliveryLine> planLines(const QString& planNumber, QString* site = nullptr);
    std::vector<DirectDeliveryLine> contractLines(const QString& contractNumber);
    // Keeps the lines the contract names, at the contract's price.
    std::vector<DirectDeliveryLine> linesOnContract(const QString& contractNumber,
                                                    const std::vector<DirectDeliveryLine>& lines);
    QStringList departments(const QString& site);
    QStringList pickers(const QString& site, const QString& department);
    QStringList stages(const QString& site);

private:
    std::vector<common::Question> catalogueQuestions(const std::vector<DirectDeliveryLine>& lines);
    void addCatalogueRows(const std::vector<DirectDeliveryLine>& lines, const QSet<int>& agreed);
    // Returns receiptLedgerColumns() of the rows as stored.
    platform::Rows writeRows(const DirectDelivery& delivery, const QString& number, const QString& maker,
                             const review::ReviewColumns& columns);
    std::vector<DirectDeliveryLine> linesOf(const platform::Rows& rows) const;

    const DirectDeliveryKind& kind_;
};

} // namespace materials
