#include "common/fund_ledger.h"

#include "common/rounding.h"
#include "platform/db/db.h"

namespace common {

using platform::Db;
using platform::DbError;

namespace {

void requireTransaction(Db& db)
{
    // A ledger row written outside the document's transaction could outlive
    // a rolled-back document.
    if (!db.inTransaction())
        throw DbError(QStringLiteral("资金流水只能在单据的事务中写入。"));
}

} // namespace

void postLedgerRow(Db& db, const FundFlowRow& row)
{
    requireTransaction(db);
    if (row.moneyIn != 0 && row.moneyOut != 0)
        throw DbError(QStringLiteral("资金流水的借方金额和贷方金额不能同时有值。"));
    if (row.document.trimmed().isEmpty())
        throw DbError(QStringLiteral("资金流水缺少单据编号。"));
    db.exec(QStringLiteral("INSERT INTO 资金流水表(日期, 摘要, 借方金额, 贷方金额, 交易方式, 单据编号, 银行帐号, 工地名称) "
                           "VALUES (?, ?, ?, ?, ?, ?, ?, ?)"),
            {row.date.isValid() ? QVariant(row.date) : QVariant(QMetaType(QMetaType::QDate)), row.memo.trimmed(),
             common::roundSignificant15(row.moneyIn), common::roundSignificant15(row.moneyOut), row.way.trimmed(),
             row.document.trimmed(), row.bankAccount.trimmed(), row.site.trimmed()});
}

void replaceLedgerRows(Db& db, const QString& document, const std::vector<FundFlowRow>& rows)
{
    removeLedgerRows(db, document);
    for (const FundFlowRow& row : rows) {
        if (row.document.trimmed() != document.trimmed())
            throw DbError(QStringLiteral("资金流水的单据编号与单据不符。"));
        postLedgerRow(db, row);
    }
}

void removeLedgerRows(Db& db, const QString& document)
{
    requireTransaction(db);
    db.exec(QStringLiteral("DELETE FROM 资金流水表 WHERE 单据编号 = ?"), {document.trimmed()});
}

std::vector<FundFlowRow> ledgerRows(Db& db, const QString& document)
{
    const platform::Rows rows = db.query(
        QStringLiteral("SELECT 日期, 摘要, 借方金额, 贷方金额, 交易方式, 单据编号, 银行帐号, 工地名称 "
                       "FROM 资金流水表 WHERE 单据编号 = ? ORDER BY 行ID"),
        {document.trimmed()});
    std::vector<FundFlowRow> result;
    for (int i = 0; i < rows.size(); ++i) {
        FundFlowRow row;
        row.date = rows.at(i, 0).toDate();
        row.memo = platform::textOf(rows.at(i, 1));
        row.moneyIn = rows.at(i, 2).toDouble();
        row.moneyOut = rows.at(i, 3).toDouble();
        row.way = platform::textOf(rows.at(i, 4));
        row.document = platform::textOf(rows.at(i, 5));
        row.bankAccount = platform::textOf(rows.at(i, 6));
        row.site = platform::textOf(rows.at(i, 7));
        result.push_back(row);
    }
    return result;
}

} // namespace common
