#pragma once

// The fund-flow ledger 资金流水表: the one money book. A document keeps its
// rows there only while it is effective (and, where it has a paid flag,
// paid); its rows are found again only by 单据编号. Every call runs inside
// the document's own open transaction, so the ledger never disagrees with
// the document it came from.

#include "common/outcome.h"

#include <QDate>
#include <QHash>
#include <QString>
#include <QStringList>
#include <optional>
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

// The number a row's 单据编号 shows a user: the bank row of a deposit or
// withdrawal is kept under its number and a colon, apart from its cash row.
QString shownDocumentNumber(const QString& document);

// Writes one row. Throws DbError outside a transaction or with money on
// both sides.
void postLedgerRow(platform::Db& db, const FundFlowRow& row);
// The document's rows become exactly `rows` (all must carry `document`).
void replaceLedgerRows(platform::Db& db, const QString& document, const std::vector<FundFlowRow>& rows);
// Removes every row of the document.
// The same for the documents of one save (found lines, each a document of
// its own): their rows go, `rows` come in their place, in two statements.
void replaceLedgerRowsOf(platform::Db& db, const QStringList& documents, const std::vector<FundFlowRow>& rows);
void removeLedgerRows(platform::Db& db, const QString& document);
// The document's rows, in the order written (tests and checks).
std::vector<FundFlowRow> ledgerRows(platform::Db& db, const QString& document);

// A row belongs to the site's cash book when its way is "现金"; four windows
// store their way with one trailing blank, which must not split the book.
bool isCashWay(const QString& way);

// How a document that records a payment says it was paid: its paid flag is
// 已付 or 未付 and nothing else (empty where the document may leave it so),
// and its way one of kPaymentWays.
inline const QString kPaidFlag = QStringLiteral("已付");
inline const QString kUnpaidFlag = QStringLiteral("未付");
inline const QStringList kPaymentWays = {kCashWay, QStringLiteral("支票"), QStringLiteral("汇票"), QStringLiteral("网银")};
inline const QString kBadPaidFlag = QStringLiteral("付款标志只能是“已付”或“未付”！");
std::optional<Refusal> paidFlagProblem(const QString& flag, const QString& field);
// Money goes through a bank when it is paid and not in cash. Where it does
// not, the document keeps no bank or account: one left from another way
// would put its ledger row under an account.
bool throughBank(const QString& way, bool paid = true);
void keepBankOnlyThroughBank(const QString& way, bool paid, QString& bank, QString& account);
// Money paid through a bank names its bank and account, or the bank journal
// could not show it: refused with `message`, naming whichever is empty.
inline const QString kNoBankForBankWay = QStringLiteral("银行账户信息不能为空请选择银行信息！");
// The ledger itself refuses a row that is not cash and names no account:
// such a row is in no journal. A store that forgets its own check is
// refused through this, naming `kLedgerBankField`, the member every
// document calls its 银行: the user is sent to pick the bank, whose pick
// fills the account.
inline const QString kLedgerBankField = QStringLiteral("bank");
std::optional<Refusal> missingBankProblem(const QString& way, bool paid, const QString& bank, const QString& account,
                                          const QString& bankField, const QString& accountField,
                                          const QString& message = kNoBankForBankWay);

// What each window writes into the ledger, as data. A writer is one or more
// entries under one id; the first entry whose condition holds (an empty
// `whenField` always holds) builds the row, and a writer whose entries all
// fail writes nothing (a deposit of another kind). The texts are patterns:
// "{列}" stands for the document's field of that name, trimmed, everything
// else is literal.
enum class FlowSide { In, Out };

struct LedgerWriter {
    QString id;         // the window (and, where it differs, the occasion)
    QString whenField;  // the entry applies when this field ...
    QString whenValue;  // ... holds this value
    FlowSide side;
    QString memo;       // 摘要
    QString way;        // 交易方式
    QString account;    // 银行帐号
    QString key;        // 单据编号
};

const std::vector<LedgerWriter>& ledgerWriters();

// The document's fields by column name; 工地名称 gives the row's site.
using LedgerFields = QHash<QString, QString>;

// The row writer `writerId` makes of a document; nothing when no entry of
// the writer applies. Throws DbError for an unknown writer.
std::optional<FundFlowRow> writerRow(const QString& writerId, const QDate& date, double amount,
                                     const LedgerFields& fields);

// The writer ids the stores of this system call.
namespace ledger_writer {
inline const QString kBulkReceipt = QStringLiteral("建材入库登记");
inline const QString kSundryReceipt = QStringLiteral("零星材料入库管理");
inline const QString kBulkDirectDelivery = QStringLiteral("大材直进直出管理");
inline const QString kSundryDirectDelivery = QStringLiteral("零星材料直进直出管理");
inline const QString kSupplierPayment = QStringLiteral("供应商付款");
inline const QString kSupplierSettlement = QStringLiteral("供应商结算");
inline const QString kBankCashSide = QStringLiteral("银行存取款:现金");
inline const QString kBankBankSide = QStringLiteral("银行存取款:银行");
} // namespace ledger_writer

} // namespace common
