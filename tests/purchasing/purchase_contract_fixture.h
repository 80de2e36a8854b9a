/*
 * Inserts contracts, their material lines and the receipts booked on them straight into the
 * tables, and reads a contract's review columns back. The row structs carry defaults, so a test
 * names just the fields it cares about. ContractRow and ReceiptRow default to the same contract
 * number, which ties a receipt to the contract unless a test overrides either.
 */
#pragma once

// Purchase contracts as the register stores them, for the tests of their
// reviews and of the contract query.

#include "common/session.h"
#include "platform/db/db.h"

#include <QDate>
#include <QString>
#include <QStringList>

namespace contract_fixture {

// functions: the positions the user holds ('1' at each).
inline common::Session user(const QString& name, const QStringList& sites = {QStringLiteral("一号工地")},
                            const QList<int>& functions = {133, 134})
{
    common::Session session;
    session.personId = QStringLiteral("000002");
    session.personName = name;
    session.sites = sites;
    session.functionList = QString(170, u'0');
    // Positions count from 1, so 133 sets index 132; a position has to lie within 1 to 170.
    for (int f : functions)
        session.functionList[f - 1] = u'1';
    session.queryList = QStringLiteral("No");
    return session;
}

struct ContractRow {
    QString number = QStringLiteral("GXHT240315001");
    QString site = QStringLiteral("一号工地");
    QString supplier = QStringLiteral("宏达建材");
    int level = 1;
    QString state1 = QStringLiteral("未审核");
    QString state2 = QStringLiteral("未审核");
    int effective = 0;
    QVariant settled = 0;
    QString reviewer1 = {};
    QString reviewer2 = {};
};

inline void addContract(platform::Db& db, const ContractRow& c)
{
    // The first opinion is derived: 同意 once reviewer1 is set, otherwise a null string. 审核意见2 is
    // left out of the columns, so no second opinion is written here.
    db.exec("INSERT INTO 供销合同表(编号, 日期, 工地名称, 甲方, 甲方地址, 甲方邮编, 甲方电话, 甲方法人, 甲方法人职务, 乙方, "
            "乙方地址, 乙方邮编, 乙方电话, 乙方法人, 乙方法人职务, 付款限额, 合同金额, 备注, 制单人, 审核状态, 审核人, 审核意见, "
            "审核状态2, 审核人2, 状态, 级别, 结算标志) VALUES (?, ?, ?, '城建公司', '北京路1号', '100001', '010-1', '刘一', "
            "'经理', ?, '南京路2号', '200002', '021-2', '陈二', '董事长', 80, 1300, '按月结算', '张三', ?, ?, ?, ?, ?, ?, ?, ?)",
            {c.number, QDate(2024, 3, 15), c.site, c.supplier, c.state1, c.reviewer1,
             c.reviewer1.isEmpty() ? QString() : QStringLiteral("同意"), c.state2, c.reviewer2, c.effective, c.level,
             c.settled});
}

struct LineRow {
    QString category;
    QString name;
    QString spec;
    QVariant unit = QStringLiteral("吨");
    QVariant quantity = 10;
    QVariant price = 100;
    // Stored as given, not computed: the default is 10 × 100, and a test that changes quantity or
    // price has to set this too.
    QVariant amount = 1000;
    QString subclass = {};
};

inline void addLines(platform::Db& db, const QString& number, const std::vector<LineRow>& lines)
{
    for (const LineRow& l : lines)
        db.exec("INSERT INTO 供销合同明细表(合同编号, 材料类别, 类别2, 品名, 规格, 单位, 合同数量, 合同单价, 合同金额) "
                "VALUES (?, ?, ?, ?, ?, ?, ?, ?, ?)",
                {number, l.category, l.subclass, l.name, l.spec, l.unit, l.quantity, l.price, l.amount});
}

// One line of a receipt or direct delivery booked on a contract; `table`
// comes from the test.
struct ReceiptRow {
    QString table;
    QString number;
    QString name;
    QString spec;
    double quantity;
    double amount;
    int effective = 1;
    QString contract = QStringLiteral("GXHT240315001");
};

inline void addReceipt(platform::Db& db, const ReceiptRow& r)
{
    // These two tables keep the quantity in 总量, any other table passed in is taken to use 数量.
    const bool bulk = r.table == QStringLiteral("材料入库表") || r.table == QStringLiteral("大材直进直出表");
    const QString quantity = bulk ? QStringLiteral("总量") : QStringLiteral("数量");
    // The unit price is amount / quantity, or 0 for a zero quantity to avoid the division. An
    // effective receipt gets level 0 and no review state; a waiting one gets level 1 and 未审核.
    db.exec(QStringLiteral("INSERT INTO %1(编号, 日期, 姓名, 品名, 规格, 单位, 单价, %2, 金额, 合同编号, 工地名称, 付款标志, "
                           "状态, 级别, 审核状态) VALUES (?, ?, '宏达建材', ?, ?, '吨', ?, ?, ?, ?, '一号工地', '未付', ?, ?, ?)")
                .arg(platform::Db::checkedIdentifier(r.table), quantity),
            {r.number, QDate(2024, 3, 20), r.name, r.spec, r.quantity != 0 ? r.amount / r.quantity : 0.0, r.quantity,
             r.amount, r.contract, r.effective, r.effective ? 0 : 1, r.effective ? QString() : QStringLiteral("未审核")});
}

struct ReviewColumns {
    QString state1, reviewer1, opinion1, state2, reviewer2, opinion2;
    int effective = 0;
};

inline ReviewColumns storedReview(platform::Db& db, const QString& number)
{
    // The contract must exist, as row 0 is read unconditionally. The column order here has to
    // match the field order of ReviewColumns, which is filled by position.
    const platform::Rows r = db.query("SELECT 审核状态, 审核人, 审核意见, 审核状态2, 审核人2, 审核意见2, 状态 FROM 供销合同表 "
                                      "WHERE 编号 = ?",
                                      {number});
    return {platform::textOf(r.at(0, 0)), platform::textOf(r.at(0, 1)), platform::textOf(r.at(0, 2)),
            platform::textOf(r.at(0, 3)), platform::textOf(r.at(0, 4)), platform::textOf(r.at(0, 5)),
            r.at(0, 6).toInt()};
}

} // namespace contract_fixture
