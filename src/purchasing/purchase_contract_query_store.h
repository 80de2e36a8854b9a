#pragma once

// What the purchase contract query 供销合同综合查询 reads, nothing it
// writes: the contracts of the user's sites, one contract's header, its
// lines against what was received on it, the receipts booked on it (four
// tables merged in one statement), its payments and its settlement in every
// review state, each with its review columns (a contract settled at a level
// still under review shows its settlement as it stands). Every read throws DbError when the database fails; the window
// says so.

#include "materials/contract_actuals.h"

#include <QString>
#include <QStringList>
#include <optional>
#include <vector>

namespace common { class Session; }
namespace platform { class Db; }

namespace purchasing {

struct ContractListEntry {
    QString number;     // 编号
    QString supplier;   // 乙方
};

// The header's fields in the order of the window's boxes Txt0..Txt22; the
// contract total (box 15) is the stored 合同金额 until the lines replace it.
struct ContractQueryHeader {
    QStringList fields;
    std::optional<bool> settled;   // 结算标志; NULL: unknown
};

struct ContractQueryLine {
    QStringList cells;   // 类别 .. 合同金额 as shown: NULL unit 无, NULL numbers 0
    double amount = 0;   // the line's 合同金额
    materials::MaterialActual actual;
};

struct ContractQueryLines {
    std::vector<ContractQueryLine> lines;
    std::vector<materials::MaterialActual> unmatched;   // received on the contract, on no line
    double contractTotal = 0;
    double actualTotal = 0;
};

class PurchaseContractQueryStore {
public:
    PurchaseContractQueryStore(platform::Db& db, const common::Session& session);

    // The contracts of the user's sites whose supplier or number contains
    // the text (trimmed, taken literally); all of them for an empty text.
    std::vector<ContractListEntry> contracts(const QString& text = {});
    std::optional<ContractQueryHeader> header(const QString& number);
    ContractQueryLines lines(const QString& number);
    // The settlement fields TxtJs1..TxtJs15 of the contract's settlement,
    // whatever its review state; nothing when it has none.
    std::optional<QStringList> settlement(const QString& number);
    // The receipt grid's cells after the running number: 编号, 供应商名称,
    // 日期, 品名, 规格, 单位, 单价, 数量, 金额; bulk direct deliveries, bulk
    // receipts, sundry direct deliveries, sundry receipts, each in entry order.
    std::vector<QStringList> receipts(const QString& number);
    // The payment grid's cells after the running number, of every payment on
    // the contract whatever its review state, in date order.
    std::vector<QStringList> payments(const QString& number);

private:
    platform::Db& db_;
    const common::Session& session_;
};

} // namespace purchasing
