#pragma once

// What the documents written on a main contract or sub-contract (claims,
// rewards, changes, receipts and payments, settlements) stand on:
//
//   - the contract's row, read under its row lock inside the caller's
//     transaction: a document on a contract locks the contract first, which
//     serialises its per-contract serial, the settled test and the limits;
//   - contractOpen, the one reader of the inverted 结算标志;
//   - the tables that name a contract or a party, as data: a contract or a
//     party that one of them names is not deleted. A later document adds its
//     table to the list here.

#include <QString>
#include <QStringList>
#include <QVariant>
#include <optional>
#include <vector>

namespace common { class Session; }
namespace platform { class Db; }

namespace contracts {

inline const QString kMainContract = QStringLiteral("总包合同");   // the company receives money
inline const QString kSubcontract = QStringLiteral("分包合同");    // the company pays party B

struct ContractRow {
    QString number;
    QString kind;          // 合同名称: kMainContract or kSubcontract
    QString site;          // 工程名称
    QString partyA;        // 甲方编号
    QString partyB;        // 乙方编号
    QString maker;
    int level = 0;         // 级别 as saved
    bool effective = false;   // 状态
    bool open = true;         // not settled (contractOpen)
    double amount = 0;        // 合同金额: the sum of the stored work items
    int paymentLimit = 0;     // 付款限额, percent of the amount
    double retention = 0;     // 质保金
};

// Inside the caller's open transaction: locks the contract's row for the
// rest of it (PostgreSQL; SQLite's write lock already serialises writers)
// and reads it. Nothing when no contract has that number.
std::optional<ContractRow> lockContract(platform::Db& db, const QString& number);
// The same row unlocked, for display.
std::optional<ContractRow> readContract(platform::Db& db, const QString& number);

// The name of the contract's party B (分包商名称); empty when the contract or
// its party is gone.
QString partyBName(platform::Db& db, const QString& contractNumber);
// The serial the next document of `table` on the contract gets (its
// 机器编号, counted per contract from 1). Under the contract's lock inside
// a save it is the serial that save writes, drawn by it (no document's
// until the save is known stored); outside one, a preview.
int nextContractSerial(platform::Db& db, const QString& table, const QString& contractNumber);
// How the clerk knows a document numbered within its contract (a payment,
// a change, a claim): by the contract and its serial there (the list's
// 序号), never by the serial alone.
QString serialToldAs(const QString& contractNumber, int serial);
// The numbers of the site's contracts in the user's project scope, only
// the effective ones unless `effectiveOnly` is false, in number order.
QStringList contractsOfSite(platform::Db& db, const common::Session& session, const QString& site,
                            bool effectiveOnly = true);

// True while the contract has no settlement (common::contractOpen).
bool contractOpen(platform::Db& db, const QString& number);
// The same read from a 结算标志 value a list already holds: non-zero is
// open, 0 and NULL settled.
bool openFlag(const QVariant& flag);

// Inside the caller's transaction, under the contract's lock: the settled
// flag a settlement writes and its delete takes back.
void setContractSettled(platform::Db& db, const QString& number, bool settled);

// A document written on a contract (a claim, reward, change or payment),
// named by the contract and its serial on it.
struct ContractDocumentKey {
    QString contract;
    int serial = 0;
};
// The one a register is asked to show: a listed row's, whose number is its
// contract and whose serial stands in the row (`listedSerial`); else, with
// no row, the one found stored after its save's answer was lost, whose
// number is the serial that save drew on `savedContract`, the contract it
// named.
ContractDocumentKey documentToShow(const QString& number, const std::optional<QString>& listedSerial,
                                   const QString& savedContract);

// The actual figures a settlement gives one line of the contract, by the
// line's key; the agreed columns stay as the contract register wrote them.
struct LineActuals {
    qint64 rowId = 0;          // 合同明细表.行ID
    double quantity = 0;
    double price = 0;
    double amount = 0;
};
// False when the line is no longer the contract's.
bool writeLineActuals(platform::Db& db, const QString& number, const LineActuals& actuals);
// Every line of the contract back to no actual figures.
void clearLineActuals(platform::Db& db, const QString& number);

// A table whose rows name a contract or a party in one column.
struct GuardedTable {
    QString table;
    QString column;
    QString caption;   // what the refusal calls its rows
};

// The tables that name a contract by its 编号.
const std::vector<GuardedTable>& contractGuards();
// The tables that name a contract party by its 编号.
const std::vector<GuardedTable>& partyGuards();

// The caption of the first guarded table that names `value`; empty when
// none does. A failing query throws platform::DbError.
QString firstNaming(platform::Db& db, const std::vector<GuardedTable>& guards, const QString& value);

} // namespace contracts
