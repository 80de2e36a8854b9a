#pragma once

// Returns of loans (归还登记): material lent on a loan of 借用表 comes back,
// in part or in full. A return has no row of its own: it adds its quantity
// to the loan's 已还数量 and writes the loan's 归还标志, 归还人, 归还日期 and
// 备注; everything else on the loan stays as lent. The quantity goes back
// into the loan's stock row at the row's average price.
//
// Each return runs under the loan's document lock and reads the loan there:
// a loan closed or deleted meanwhile is refused with nothing posted, and two
// returns of the same loan from two workstations are both counted. The
// quantity is more than 0 and at most what is still out; closing a loan
// ("已还") with less than what is still out asks first.

#include "common/outcome.h"

#include <QDate>
#include <QString>
#include <QStringList>
#include <optional>
#include <vector>

namespace common { class Session; }
namespace platform { class Db; }

namespace materials {

// What the user enters for a return of the selected loan.
struct BorrowReturn {
    QString number;                  // the loan's 编号
    std::optional<double> quantity;  // returned now; nothing when not a number
    QString flag;                    // 归还标志: 未还 or 已还
    QString returnedBy;              // 归还人
    QDate returnDate;                // 归还日期
    QString remark;                  // 备注, at most 100 characters
};

// The return voucher: the loan as the return left it, with the quantity
// returned now in 数量.
struct BorrowReturnVoucher {
    QString number, name, spec, person, maker, flag, remark, site, department, returnedBy, unit, store;
    QDate loanDate, returnDate;
    double quantity = 0;
};

class BorrowReturnStore {
public:
    BorrowReturnStore(platform::Db& db, const common::Session& session);

    static inline const QString kQuantityNotPositive = QStringLiteral("归还数量必须大于0！");

    static inline const QString kStockFailed = QStringLiteral("更新库存失败，请稍后再试！");
    static inline const QString kLoanGone = QStringLiteral("该借用记录已被删除或已归还，归还未保存，请重新查询！");
    static inline const QString kPartialClose = QStringLiteral("归还数量小于未还数量，确认将该借用标记为“已还”吗？");

    // Checks of the entry before any database work, each naming its field:
    // "number", "quantity", "flag", "returnedBy", "returnDate", "remark".
    static std::optional<common::Refusal> check(const BorrowReturn& entry);

    // Books the return in one transaction (see the top). On Saved the
    // voucher of this return is written to `voucher` when given.
    common::SaveOutcome save(const BorrowReturn& entry, const common::Answers& answers,
                             BorrowReturnVoucher* voucher = nullptr);

    // The open loans of the user's sites, oldest first, as the list shows
    // them: cell 0 the row number, then 编号, 日期, 品名, 规格, what is
    // still out, 借用人, 制单人, 归还标志, 备注, 工地名称, 归还部门, 归还人,
    // 归还日期, 单位, 库房名称, 类别.
    std::vector<QStringList> openLoans();

    // The user's work table holding the voucher row of a committed return.
    void fillVoucherTable(const BorrowReturnVoucher& voucher);

private:
    platform::Db& db_;
    const common::Session& session_;
};

} // namespace materials
