/*
 * Seeds the tables that a payment save reads and reads back what it writes: the payment row, its
 * ledger rows and the paid state of the settlement. Tests put in the sites and parties first, then
 * the contract, then a settlement where the payment kind needs one, then a payment level if they
 * want one, and save the payment last. The defaults all point at the same contract and at serial
 * 1, so a test with a single payment can leave those arguments out.
 */
#pragma once

// What the contract payment tests share: a contract with its amounts, its
// settlement, the site's payment level and a payment to save.

#include "contract_fixtures.h"
#include "contracts/contract_payment_store.h"
#include "common/fund_ledger.h"
#include "common/names.h"

namespace contract_payment_fixtures {

inline const QString kPaid = QStringLiteral("FBHT090315001");
inline const QString kPaymentOtherSite = QStringLiteral("二号工地");

// An effective contract of the first site with party B 宏达劳务.
inline void addPaidContract(platform::Db& db, const QString& number = kPaid, const QString& kind = QStringLiteral("分包合同"),
                        double amount = 100000, int limit = 80, double retention = 5000, bool open = true,
                        const QString& site = contract_fixtures::kSite)
{
    // The settlement flag is -1 while the contract is open and 0 once it is settled. With the
    // default figures an advance can draw 100000 × 80% − 5000 = 75000.
    db.exec(QStringLiteral("INSERT INTO 合同表(编号, 合同名称, 工程名称, 甲方编号, 乙方编号, 状态, 结算标志, 级别, 合同金额, "
                           "付款限额, 质保金) VALUES (?, ?, ?, 'FBS001', 'FBS002', 1, ?, 0, ?, ?, ?)"),
            {number, kind, site, open ? -1 : 0, amount, limit, retention});
}

inline void preparePaymentSites(platform::Db& db)
{
    contract_fixtures::addParties(db);
    db.exec(QStringLiteral("INSERT INTO 工地名称(工地编号, 工地名称, 工程项目编号) VALUES ('1', ?, 'P1'), ('2', ?, 'P1')"),
            {contract_fixtures::kSite, kPaymentOtherSite});
}

inline void settlePaidContract(platform::Db& db, double amount, int effective = 1, const QString& number = kPaid)
{
    // The contract row has to exist already: the update closes it by number and does nothing when
    // no row matches. With `effective` 0 the contract is closed, yet nothing can be paid on its
    // settlement.
    db.exec(QStringLiteral("UPDATE 合同表 SET 结算标志 = 0 WHERE 编号 = ?"), {number});
    db.exec(QStringLiteral("INSERT INTO 合同结算表(合同编号, 工地名称, 合同结算金额, 付款状态, 状态, 级别) VALUES (?, ?, ?, '未付', ?, 0)"),
            {number, contract_fixtures::kSite, amount, effective});
}

inline void setPaymentLevel(platform::Db& db, int level, const QString& site = contract_fixtures::kSite)
{
    // Deleted first, so that a second call for the same site replaces the level instead of leaving
    // two rows.
    db.exec(QStringLiteral("DELETE FROM 功能审核级别表 WHERE 工地名称 = ? AND 功能名称 = ?"),
            {site, names::review_kind::kContractPayment});
    db.exec(QStringLiteral("INSERT INTO 功能审核级别表(工地名称, 功能名称, 审核级别) VALUES (?, ?, ?)"),
            {site, names::review_kind::kContractPayment, level});
}

inline contracts::ContractPayment payment(const QString& kind = contracts::kAdvance, const QString& amount = QStringLiteral("800"),
                                          const QString& contract = kPaid)
{
    // The capitals stay those of 800 whatever `amount` is, so saving another amount reports them
    // as replaced. Serial and version are left alone, which makes the payment a new one.
    contracts::ContractPayment p;
    p.site = contract_fixtures::kSite;
    p.kind = kind;
    p.contract = contract;
    p.party = contract_fixtures::kBuilder;
    p.amount = amount;
    p.capitals = QStringLiteral("捌佰元整");
    p.way = QStringLiteral("现金");
    p.date = QDate(2024, 3, 15);
    return p;
}

// Saves as `session`; the serial, or 0 when refused (the message goes to
// the log).
inline int savePayment(platform::Db& db, const common::Session& session, const contracts::ContractPayment& p)
{
    const common::SaveOutcome outcome = contracts::ContractPaymentStore(db, session).save(p);
    if (!outcome.saved())
        qWarning("save refused: %s", qPrintable(outcome.refusal.message));
    return outcome.saved() ? outcome.number.toInt() : 0;
}

inline QVariant paymentColumn(platform::Db& db, const char* column, int serial = 1, const QString& contract = kPaid)
{
    // A column name cannot be bound as a parameter, so it is put into the text; pass fixed column
    // names here, not input.
    return db.scalar(QStringLiteral("SELECT %1 FROM 合同付款表 WHERE 合同编号 = ? AND 机器编号 = ?").arg(QString::fromUtf8(column)),
                     {contract, serial});
}

inline std::vector<common::FundFlowRow> ledgerOf(platform::Db& db, int serial = 1, const QString& contract = kPaid)
{
    return common::ledgerRows(db, contracts::paymentLedgerNumber(contract, serial));
}

inline QString paidState(platform::Db& db, const QString& contract = kPaid)
{
    return db.scalar(QStringLiteral("SELECT 付款状态 FROM 合同结算表 WHERE 合同编号 = ?"), {contract}).toString();
}

} // namespace contract_payment_fixtures
