#pragma once

// Haulage (运输登记): each line is a record of its own in 运力明细表,
// numbered YL + yymmdd + serial, keyed by its 编号. A line marked paid
// (付款标志 <> 0: the window writes 1 for "已付", so does a supplier
// settlement) owns one cash row in the fund-flow ledger, kept in step with
// the line by every save. A settled line (结算标志 <> 0) is the
// settlement's: it is refused for change and delete and never gets a row.
//
// How the haulage window uses the store:
//   添加:  previewNumber() for the first line;
//   保存:  save(lines): lines not saved yet (no version) draw consecutive
//          numbers in grid order; stored lines (found through the query
//          dialog) are updated in place by number, each with the version it
//          was shown with; each line comes back with its number, version
//          and 金额 as stored;
//   删除:  remove(number, version);
//   查找:  loadLines(numbers) after the query dialog handed back its rows;
//   打印:  fillVoucherTable(numbers): the stored lines.

#include "common/outcome.h"
#include "common/single_row_document.h"

#include <QDate>
#include <QString>
#include <QStringList>
#include <optional>
#include <vector>

namespace common { class Session; }
namespace platform { class Db; }

namespace machinery {

inline const QString kHaulageTable = QStringLiteral("运力明细表");
inline const QString kHaulagePrefix = QStringLiteral("YL");

namespace haulage_field {
inline const QString kSite = QStringLiteral("site");
inline const QString kHaulier = QStringLiteral("haulier");
inline const QString kDate = QStringLiteral("date");
inline const QString kLines = QStringLiteral("lines");
inline const QString kQuantity = QStringLiteral("quantity");
inline const QString kPrice = QStringLiteral("price");
inline const QString kAmount = QStringLiteral("amount");
} // namespace haulage_field

struct HaulageLine {
    QString number;          // 编号; drawn by the save of a new batch
    QDate date;              // 日期
    QString haulier;         // 姓名
    QString origin;          // 始发地
    QString destination;     // 目的地
    double quantity = 0;     // 数量
    QString vehicle;         // 运力工具
    QString remark;          // 备注
    QString site;            // 工地名称
    double price = 0;        // 单价
    double amount = 0;       // 金额
    bool paid = false;       // 付款标志 <> 0
    QString unit;            // 单位
    QString version;         // as loaded; empty for a line not saved yet
    bool settled = false;    // as loaded
};

// The voucher table's column of the paid flag as text ("已付", "未付").
inline const QString kPaidText = QStringLiteral("付款");

class HaulageStore {
public:
    HaulageStore(platform::Db& db, const common::Session& session);

    static inline const QString kNoLines =
        QStringLiteral("列表中没有您要保存的记录,请先点击列表右上方的确认按钮后再点击保存按钮！");
    static inline const QString kNoSite = QStringLiteral("工地名称不能为空,请检查！");
    static inline const QString kNoHaulier = QStringLiteral("运输单位或运输人不能为空,请检查！");
    static inline const QString kNoDate = QStringLiteral("发生日期不能为空,请检查！");
    static inline const QString kSettled = QStringLiteral("该运输记录已经结算，不能修改或删除！");
    static inline const QString kNumbersUsedUp = QStringLiteral("今天的运输单号已经用完，无法保存！");
    static inline const QString kNothingToDelete =
        QStringLiteral("请在列表中选择您要删除的记录，如果没有请先查询出要删除的记录再进行删除操作！");

    QString previewNumber();

    // Checks before any database work; names the line (1-based).
    static std::optional<common::Refusal> checkEntry(const std::vector<HaulageLine>& lines);
    // The same checks of the line in the entry fields, naming the field.
    static std::optional<common::Refusal> checkFields(const HaulageLine& line);

    // Saves every line in one transaction: a line without a version is new
    // and draws its number (the number it shows is a proposal), in grid
    // order; a stored line is updated in place (a settled line left as it
    // was is passed over). On Saved, `lines` carry their stored numbers and
    // versions.
    common::SaveOutcome save(std::vector<HaulageLine>& lines);
    // Deletes the stored line and its ledger row in one transaction.
    common::WriteOutcome remove(const QString& number, const QString& version);

    std::optional<HaulageLine> load(const QString& number);
    // The stored lines of these numbers, in the order given; a number no
    // longer stored is left out.
    std::vector<HaulageLine> loadLines(const QStringList& numbers);

    // The user's work table for the voucher: an empty copy of 运力明细表
    // holding the stored lines of these numbers. False when none is stored.
    bool fillVoucherTable(const QStringList& numbers);

    // Lists of the window: the hauliers among the suppliers, and the
    // vehicles and average unit prices of one of them (none for a haulier
    // typed freely).
    QStringList hauliers();
    QStringList vehicles(const QString& haulier);
    QStringList averagePrices(const QString& haulier);

private:
    static void refuseSettledLine(platform::Db& db, const QString& number);
    std::vector<size_t> storedLinesToWrite(const std::vector<HaulageLine>& lines, std::vector<QString>& numbers);
    std::vector<size_t> openNewLines(const std::vector<HaulageLine>& lines, std::vector<QString>& numbers);
    void writeLines(const std::vector<HaulageLine>& lines, const std::vector<QString>& numbers,
                    const std::vector<size_t>& changed, const std::vector<size_t>& added);
    void insertLines(const QString& table, const std::vector<HaulageLine>& lines);

    platform::Db& db_;
    const common::Session& session_;
    common::SingleRowDocuments documents_;
};

} // namespace machinery
