/*
 * Inserts documents straight into the supplier, loan, fine and wage tables through platform::Db,
 * so that a test sets the flags the store filters on, and then picks the store's finished grid
 * apart by row kind. The insert helpers number their rows from static counters that run on from
 * one test to the next in the same process, so a test should not expect a particular number. The
 * two readers rely on a SectionTitle row opening each section, with the title in cell 0.
 */
#pragma once

// What the counterpart account tests share: supplier documents by table,
// an employee's money documents, and ways to read a stacked ledger.

#include "works_settlement_fixtures.h"
#include "contracts/counterpart_store.h"

namespace counterpart_fixtures {

inline const QString kSupplier = QStringLiteral("宏达建材");
inline const QString kOtherSupplier = QStringLiteral("远大钢材");
inline const QString kWorker = QStringLiteral("李四");

// A receipt or direct-delivery line: 付款标志 and 状态 as given.
inline void addDelivery(platform::Db& db, const char* table, const QString& supplier, const QString& site, double amount,
                        const char* paidFlag = "未付", int effective = 1)
{
    static int serial = 0;
    // A table name cannot be bound as a parameter, so it goes into the text and must be a table
    // with these seven columns; the values are bound.
    db.exec(QStringLiteral("INSERT INTO %1(编号, 姓名, 工地名称, 金额, 付款标志, 状态, 级别) VALUES (?, ?, ?, ?, ?, ?, 1)")
                .arg(QString::fromUtf8(table)),
            {QStringLiteral("D%1").arg(++serial), supplier, site, amount, QString::fromUtf8(paidFlag), effective});
}

inline void addSupplierSettlement(platform::Db& db, const QString& supplier, const QString& site, double amount,
                                  int effective = 1)
{
    static int serial = 0;
    db.exec(QStringLiteral("INSERT INTO 供应商结算表(编号, 姓名, 工地名称, 结算金额, 付款标志, 状态, 级别) "
                           "VALUES (?, ?, ?, ?, '已付', ?, 1)"),
            {QStringLiteral("GJS%1").arg(++serial), supplier, site, amount, effective});
}

// A supplier payment; 结算付款 is stored settled, as its window stores it.
inline void addSupplierPayment(platform::Db& db, const QString& supplier, const QString& site, double amount,
                               const char* kind, int settled = 0, int effective = 1)
{
    static int serial = 0;
    db.exec(QStringLiteral("INSERT INTO 供应商帐目明细(工资编号, 姓名, 工地名称, 支取金额, 付款类别, 结算标志, 状态, 级别) "
                           "VALUES (?, ?, ?, ?, ?, ?, ?, 1)"),
            {QStringLiteral("FK%1").arg(++serial), supplier, site, amount, QString::fromUtf8(kind), settled, effective});
}

inline void addEmployeeDocuments(platform::Db& db, const QString& site, int effective = 1)
{
    static int serial = 0;
    const QString n = QString::number(++serial);
    db.exec(QStringLiteral("INSERT INTO 借款表(编号, 日期, 借款类别, 借款人, 借款金额, 借款方式, 经办人, 工地名称, 状态, 级别) "
                           "VALUES (?, ?, '借出', ?, 500, '现金', '张三', ?, ?, 1)"),
            {QStringLiteral("JK") + n, QDate(2024, 3, 1), kWorker, site, effective});
    db.exec(QStringLiteral("INSERT INTO 罚款表(编号, 部门, 姓名, 备注, 金额, 日期, 经办人, 工地名称, 状态, 级别) "
                           "VALUES (?, '木工', ?, NULL, 50, ?, '张三', ?, ?, 1)"),
            {QStringLiteral("FK") + n, kWorker, QDate(2024, 3, 2), site, effective});
    // The pay adds up: 3000 basic − 100 loan repaid + 200 bonus − 0 deducted = 3100 drawn.
    db.exec(QStringLiteral("INSERT INTO 工资表(工资编号, 日期, 姓名, 基本工资, 借款归还, 奖金, 扣款, 支取金额, 应付年份, 应付月份, "
                           "工地名称, 状态, 级别) VALUES (?, ?, ?, 3000, 100, 200, 0, 3100, 2024, 3, ?, ?, 1)"),
            {QStringLiteral("GZ") + n, QDate(2024, 3, 31), kWorker, site, effective});
}

inline QStringList sectionTitles(const contracts::LedgerGrid& grid)
{
    QStringList titles;
    for (const contracts::LedgerRow& row : grid.rows)
        if (row.kind == contracts::LedgerRowKind::SectionTitle)
            titles << row.cells.value(0);
    return titles;
}

// The rows of one section below its title (column titles included).
inline std::vector<contracts::LedgerRow> sectionRows(const contracts::LedgerGrid& grid, const QString& title)
{
    // The rows are copied, so the result outlives a grid taken from a temporary outcome. A title
    // that does not occur gives an empty vector; check the titles before calling front().
    std::vector<contracts::LedgerRow> rows;
    bool inside = false;
    for (const contracts::LedgerRow& row : grid.rows) {
        if (row.kind == contracts::LedgerRowKind::SectionTitle) {
            // Each title row sets the flag anew, so a section ends at the next title, and rows
            // ahead of the first title belong to none.
            inside = row.cells.value(0) == title;
            continue;
        }
        if (inside)
            rows.push_back(row);
    }
    return rows;
}

} // namespace counterpart_fixtures
