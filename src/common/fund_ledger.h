#pragma once

// The fund-flow ledger 资金流水表: the one money book. A document keeps its
// rows there only while it is effective (and, where it has a paid flag,
// paid); its rows are found again only by 单据编号. Every call runs inside
// the document's own open transaction, so the ledger never disagrees with
// the document it came from.

#include <QDate>
#include <QString>
#include <vector>

namespace platform { class Db; }

namespace common {

inline const QString kCashWay = QStringLiteral("现金");

// One movement of money. Exactly one of moneyIn (借方金额) and moneyOut
// (贷方金额) carries the amount; the other stays 0.
struct FundFlowRow {
    QDate date;            // 日期
    QString memo;          // 摘要
    double moneyIn = 0;    // 借方金额
    double moneyOut = 0;   // 贷方金额
    QString way;           // 交易方式: "现金" is the site's cash book, any other the bank's
    QString document;      // 单据编号
    QString bankAccount;   // 银行帐号
    QString site;          // 工地名称
};

// Writes one row. Throws DbError outside a transaction or with money on
// both sides.
void postLedgerRow(platform::Db& db, const FundFlowRow& row);
// The document's rows become exactly `rows` (all must carry `document`).
void replaceLedgerRows(platform::Db& db, const QString& document, const std::vector<FundFlowRow>& rows);
// Removes every row of the document.
void removeLedgerRows(platform::Db& db, const QString& document);
// The document's rows, in the order written (tests and checks).
std::vector<FundFlowRow> ledgerRows(platform::Db& db, const QString& document);

} // namespace common
