#pragma once

// What the contract settlement tests share: a contract with lines, its
// documents in any state, and the panel a window would fill from a choice.

#include "contract_payment_fixtures.h"
#include "common/chinese_amount.h"
#include "common/number_format.h"
#include "contracts/adjustment_store.h"
#include "contracts/works_settlement_store.h"

namespace works_settlement_fixtures {

inline const QString kSettled = contract_payment_fixtures::kPaid;

inline void addWorkLine(platform::Db& db, int serial, const char* name, double quantity, double price,
                        const QVariant& actualQuantity = {}, const QVariant& actualPrice = {},
                        const QVariant& actualAmount = {}, const QString& contract = kSettled)
{
    db.exec(QStringLiteral("INSERT INTO 合同明细表(合同编号, 序号, 项目名称, 工作量, 单价, 单位, 金额, bz1, 实际工作量, 实际单价, "
                           "实际金额) VALUES (?, ?, ?, ?, ?, '平方米', ?, '备', ?, ?, ?)"),
            {contract, serial, QString::fromUtf8(name), quantity, price, quantity * price, actualQuantity, actualPrice,
             actualAmount});
}

// An effective sub-contract of the first site, retention 50, with one line
// of 900.
inline void addSettlementContract(platform::Db& db, const QString& number = kSettled)
{
    contract_payment_fixtures::addPaidContract(db, number, QStringLiteral("分包合同"), 900, 100, 50);
    addWorkLine(db, 1, "瓦工", 10, 90, {}, {}, {}, number);
}

// A claim, reward, change or payment of the contract.
inline void addContractDocument(platform::Db& db, const char* table, int serial, double amount, int effective,
                                const QString& extra = {}, const QString& contract = kSettled)
{
    const QString name = QString::fromUtf8(table);
    if (name == QStringLiteral("合同变更表"))
        db.exec(QStringLiteral("INSERT INTO 合同变更表(合同编号, 机器编号, 金额, 状态, 级别, 变更性质) VALUES (?, ?, ?, ?, 1, ?)"),
                {contract, serial, amount, effective, extra});
    else if (name == QStringLiteral("合同付款表"))
        db.exec(QStringLiteral("INSERT INTO 合同付款表(合同编号, 机器编号, 金额, 状态, 级别, 付款类别) VALUES (?, ?, ?, ?, 1, ?)"),
                {contract, serial, amount, effective, extra.isEmpty() ? contracts::kAdvance : extra});
    else
        db.exec(QStringLiteral("INSERT INTO %1(合同编号, 机器编号, 金额, 状态, 级别) VALUES (?, ?, ?, ?, 1)").arg(name),
                {contract, serial, amount, effective});
}

inline void setSettlementLevel(platform::Db& db, int level, const QString& site = contract_fixtures::kSite)
{
    db.exec(QStringLiteral("INSERT INTO 功能审核级别表(工地名称, 功能名称, 审核级别) VALUES (?, ?, ?)"),
            {site, names::review_kind::kContractSettlement, level});
}

// The panel as the window fills it from the choice, the settlement amount
// and its payment state following the figures.
inline contracts::WorksSettlement panelOf(const contracts::WorksSettlementChoice& c, const QString& contract = kSettled)
{
    using common::plainNumber;
    contracts::WorksSettlement s;
    s.contract = contract;
    s.site = c.site;
    s.party = c.party;
    s.actualAmount = plainNumber(c.agreedAmount);
    s.retention = plainNumber(c.retention);
    s.increases = plainNumber(c.sums.increases);
    s.decreases = plainNumber(c.sums.decreases);
    s.claims = plainNumber(c.sums.claims);
    s.rewards = plainNumber(c.sums.rewards);
    s.paid = plainNumber(c.sums.paid);
    s.amount = plainNumber(c.settlementAmount);
    s.capitals = common::chineseCapitals(s.amount).text + QStringLiteral("元整");
    s.paymentState = contracts::worksSettlementPaymentState(s.amount);
    if (s.paymentState == contracts::kSettlementPaid)
        s.paymentWay = QStringLiteral("现金");
    s.maker = contract_fixtures::kMaker;
    s.dateText = QStringLiteral("2024-5-1");
    s.lines = c.lines;
    return s;
}

// What the window writes after a line edit: 合同实际金额 the sum of the
// lines' actual amounts, then the settlement amount, its capitals and state.
inline void followLines(contracts::WorksSettlement& s)
{
    using common::plainNumber;
    double actual = 0;
    for (const contracts::WorksSettlementLine& line : s.lines)
        actual += line.actualAmount.toDouble();
    s.actualAmount = plainNumber(actual);
    const contracts::WorksSettlementSums sums{s.increases.toDouble(), s.decreases.toDouble(), s.claims.toDouble(),
                                              s.rewards.toDouble(), s.paid.toDouble()};
    s.amount = plainNumber(contracts::worksSettlementAmount(actual, s.retention.toDouble(), sums));
    s.capitals = common::chineseCapitals(s.amount).text + QStringLiteral("元整");
    s.paymentState = contracts::worksSettlementPaymentState(s.amount);
}

// Chooses the contract as `session` and fills the panel; fails the test
// when the choice is refused.
inline contracts::WorksSettlement chosenPanel(platform::Db& db, const common::Session& session,
                                              const QString& contract = kSettled)
{
    common::Refusal refusal;
    const std::optional<contracts::WorksSettlementChoice> choice =
        contracts::WorksSettlementStore(db, session).choose(contract, &refusal);
    if (!choice)
        qWarning("choice refused: %s", qPrintable(refusal.message));
    return choice ? panelOf(*choice, contract) : contracts::WorksSettlement{};
}

inline QVariant settlementColumn(platform::Db& db, const char* column, const QString& contract = kSettled)
{
    return db.scalar(QStringLiteral("SELECT %1 FROM 合同结算表 WHERE 合同编号 = ?").arg(QString::fromUtf8(column)), {contract});
}

} // namespace works_settlement_fixtures
