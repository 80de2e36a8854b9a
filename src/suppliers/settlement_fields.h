#pragma once

// The fields of one supplier settlement, as the settlement window and the
// settlement page of 供应商管理 both show them. Each builds and wires its
// own widgets; the amount grid, the payment rows, and showing, reading and
// clearing a settlement are done here once for both.

#include "common/session.h"
#include "suppliers/settlement_query.h"
#include "suppliers/supplier_settlement_store.h"

#include <QString>
#include <array>
#include <functional>
#include <optional>

class QComboBox;
class QDateEdit;
class QFormLayout;
class QGridLayout;
class QLineEdit;
class QPushButton;

namespace platform {
class Db;
class Prompter;
} // namespace platform

namespace suppliers {

struct SettlementFields {
    std::array<QComboBox*, 5> combos{};   // CmbJS0-4: category, supplier, way, site, paid flag
    std::array<QLineEdit*, 6> texts{};    // TxtJS0-5: unpaid, paid, rest, amount, remark, handler
    std::array<QLineEdit*, 2> period{};   // TxtRq0-1: start and end, as typed or picked
    QLineEdit* number = nullptr;          // TxtBh
    QLineEdit* bank = nullptr;            // TxtBank
    QLineEdit* account = nullptr;         // TxtBankNo
    QDateEdit* settledOn = nullptr;       // DTPJS
    QLineEdit* rentTo = nullptr;          // the day the rent in the figures is counted to, read only
};

// 项目名称 / 金额（合计） / 其它操作 over the four amounts, and the day
// the rent among them is counted to; the 打印明细 buttons stand beside the
// owed amount (details[1]) and the paid one (details[0]).
QGridLayout* settlementAmountGrid(const SettlementFields& fields, const std::array<QPushButton*, 2>& details);

// 付款标志 down to 结算日期, the bank picked through pickBank.
QFormLayout* settlementPaymentForm(const SettlementFields& fields, QPushButton* pickBank);

// The period as the two date texts read; a text that does not read is an
// invalid date.
Period shownPeriod(const SettlementFields& fields);

// The figures read for a period, the difference proposed as the amount.
void showSettlementFigures(const SettlementFields& fields, const SettlementFigures& figures);

// No figures: a supplier that is not registered leaves none of another
// supplier's figures behind to be settled under his name.
void clearSettlementFigures(const SettlementFields& fields);

// A settlement the query listed; a settlement date that does not read
// leaves the picker as it was.
void showListedSettlement(const SettlementFields& fields, const ListedSettlement& row);

SupplierSettlement settlementOf(const SettlementFields& fields, std::optional<QString> shownOpenRows);

void clearSettlementFields(const SettlementFields& fields);

// %1: the settlement date, %2: today.
inline const QString kSettleAheadQuestion = QStringLiteral("结算日期%1在今天（%2）之后，您确认结算吗？");
inline const QString kSettleAheadRentQuestion =
    QStringLiteral("结算日期%1在今天（%2）之后，租金只计至今天。您确认结算吗？");

// The question before a settle: `question`, or, for a settlement dated
// after today, one that says so, and that the rent shown runs to today.
QString settleQuestion(const SettlementFields& fields, QDate today, const QString& question);

// What a settle's save runs: what is stored refuses first (known only once
// an earlier save of the entry whose answer was lost is settled, so that a
// save found stored is told as stored, not refused), then `question`; 否
// refuses with no words.
common::SaveOutcome settleOnceAsked(platform::Prompter& prompter,
                                    const std::function<std::optional<common::Refusal>()>& storedRefusal,
                                    const QString& question, const std::function<common::SaveOutcome()>& settle);

// 打印明细: the payments (which 0) or the unpaid deliveries (which 1),
// handed to print with their report. For a new settlement, those open of
// the period shown; for the stored settlement `stored` (its number), those
// it settled, as it counted them: settled, they are open no longer.
void printSettlementDetail(platform::Db& db, const common::Session& session, const SettlementFields& fields,
                           int which, const std::function<void(const QString&, const QString&)>& print,
                           const QString& stored = {});

} // namespace suppliers
