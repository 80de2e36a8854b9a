/*
 * Books the return of lent material against an open loan row, lists the open loans and writes the
 * voucher row for printing. A save passes the plain entry checks first, then does the rest in one
 * transaction: rights, lock, reading the loan, comparing quantities, updating the loan and posting
 * the stock. The voucher is built there from the loan row and the entry, so it can be written to
 * the work table later without reading the loan again.
 */
#include "materials/borrow_return_store.h"

#include "common/document_lines.h"
#include "common/number_format.h"
#include "common/rounding.h"
#include "common/session.h"
#include "common/stock_posting.h"
#include "common/store_rights.h"
#include "common/store_transaction.h"
#include "common/text_checks.h"
#include "common/work_table.h"
#include "common/write_scope.h"
#include "materials/borrow_store.h"
#include "platform/db/db.h"

namespace materials {

using platform::Db;
using platform::Rows;
using platform::textOf;
using common::Refusal;
using common::Refused;

namespace {

// A return equal to what is out, within a unit's rounding, is the whole.
constexpr double kReturnTolerance = 1e-9;

// Same order as the fifteen values bound in fillVoucherTable; a column added, dropped or moved
// here must change there too.
const QString kLoanVoucherColumns =
    QStringLiteral("编号, 日期, 品名, 规格, 数量, 经手人, 制单人, 归还标志, 备注, 工地名称, 承包商名称, 归还人, 归还日期, 单位, 库房名称");

// Back into the loan's row at the row's average price.
common::StockLine returnedStock(const Rows& loan, double quantity)
{
    // Reads row 0 unconditionally, so the caller must already have ruled out an empty result.
    const auto text = [&](const char* column) {
        return platform::trimmedText(textOf(loan.value(0, QString::fromUtf8(column))));
    };
    common::StockLine s;
    s.op = common::StockOp::ReturnLent;
    s.category = text("类别");
    s.name = text("品名");
    s.spec = text("规格");
    s.storeName = text("库房名称");
    s.unit = text("单位");
    s.quantity = quantity;
    return s;
}

// The loan row passed in was read before the update, so flag, remark, returner and return date
// come from the entry; the row still holds their old values. Dereferences the quantity, so the
// entry must have passed check().
BorrowReturnVoucher voucherOf(const Rows& loan, const BorrowReturn& entry)
{
    const auto text = [&](const char* column) {
        return platform::trimmedText(textOf(loan.value(0, QString::fromUtf8(column))));
    };
    BorrowReturnVoucher v;
    v.number = text("编号");
    v.loanDate = common::readDate(loan.value(0, QStringLiteral("日期")));
    v.name = text("品名");
    v.spec = text("规格");
    v.person = text("经手人");
    v.maker = text("制单人");
    v.site = text("工地名称");
    v.department = text("承包商名称");
    v.unit = text("单位");
    v.store = text("库房名称");
    v.flag = platform::trimmedText(entry.flag);
    v.remark = platform::trimmedText(entry.remark);
    v.returnedBy = platform::trimmedText(entry.returnedBy);
    v.returnDate = entry.returnDate;
    v.quantity = common::roundSignificant15(*entry.quantity);
    return v;
}

} // namespace

BorrowReturnStore::BorrowReturnStore(Db& db, const common::Session& session) : db_(db), session_(session) {}

// Stops at the first problem, so the order of the tests decides which field the user is sent to.
std::optional<Refusal> BorrowReturnStore::check(const BorrowReturn& e)
{
    const auto required = [](const char* field) {
        return std::optional<Refusal>(Refusal{QStringLiteral("填写项目不能为空！"), QString::fromUtf8(field)});
    };
    if (common::isBlank(e.number))
        return required("number");
    // Has to come before the tests below, which dereference the quantity.
    if (!e.quantity)
        return required("quantity");
    // 0 only closes a loan whose every unit is back already (the save
    // checks what is out under the loan's lock).
    if (*e.quantity < 0 || (*e.quantity == 0 && platform::trimmedText(e.flag) != kLoanClosed))
        return Refusal{kQuantityNotPositive, QStringLiteral("quantity")};
    if (auto problem = common::numberProblem(*e.quantity, QStringLiteral("数量"), QStringLiteral("quantity")))
        return problem;
    // Leaves just two possible flags, which lets save() compare with kLoanClosed alone.
    if (platform::trimmedText(e.flag) != kLoanOpen && platform::trimmedText(e.flag) != kLoanClosed)
        return required("flag");
    if (common::isBlank(e.returnedBy))
        return required("returnedBy");
    if (!e.returnDate.isValid())
        return Refusal{QStringLiteral("归还日期不能为空！"), QStringLiteral("returnDate")};
    if (auto problem = common::dateProblem(e.returnDate, QStringLiteral("归还日期"), QStringLiteral("returnDate")))
        return problem;
    // Spaces at either end are not counted, and exactly 100 characters still pass.
    if (common::characterCount(platform::trimmedText(e.remark)) > 100)
        return Refusal{QStringLiteral("备注字数超限制，字符不能大于100,中间的每个空格都算一个字符)"), QStringLiteral("remark")};
    return common::firstTextProblem({{e.returnedBy, "归还人", 30, "returnedBy"}, {e.remark, "备注", 100, "remark"}});
}

common::SaveOutcome BorrowReturnStore::save(const BorrowReturn& entry, const common::Answers& answers,
                                            BorrowReturnVoucher* voucher)
{
    if (auto problem = check(entry))
        return common::SaveOutcome::refused(*problem);
    const QString number = platform::trimmedText(entry.number);
    const double quantity = *entry.quantity;
    // Filled inside the transaction but handed out only after a saved outcome, so a refusal or a
    // question leaves the caller's voucher untouched.
    BorrowReturnVoucher written;
    const common::SaveOutcome outcome = common::saveInTransaction(db_, [&] {
        common::ensureRight(db_, session_, common::rights::kBorrowReturn, common::StoreAction::Register);
        // Locked first: another return of this loan waits and then counts on ours.
        db_.lockDocument(kBorrowTable, number);
        const Rows loan = db_.query(QStringLiteral("SELECT * FROM 借用表 WHERE 编号 = ?"), {number});
        if (loan.isEmpty() || platform::trimmedText(textOf(loan.value(0, QStringLiteral("归还标志")))) != kLoanOpen)
            throw Refused(kLoanGone, QStringLiteral("number"));
        // Site and store come from the loan row because the entry carries neither.
        common::WriteScope scope;
        scope.site = platform::trimmedText(textOf(loan.value(0, QStringLiteral("工地名称"))));
        scope.stores.push_back({textOf(loan.value(0, QStringLiteral("库房名称"))), 0, QStringLiteral("number")});
        common::ensureWriteScope(db_, session_, scope);
        // With 数量 10 and 已还数量 4, 6 is still out. A null 已还数量 counts as 0, as COALESCE makes it in
        // the update below.
        const double outstanding =
            loan.value(0, QStringLiteral("数量")).toDouble() - loan.value(0, QStringLiteral("已还数量")).toDouble();
        // The tolerance absorbs binary rounding: 0.3 lent less 0.1 returned gives
        // 0.19999999999999998, and a return of 0.2 must still be accepted.
        if (quantity > outstanding + kReturnTolerance)
            throw Refused(QStringLiteral("归还数量不能大于未还数量%1！").arg(common::plainNumber(outstanding)),
                          QStringLiteral("quantity"));
        // A loan returned in full but kept 未还 is closed with a return of 0.
        if (quantity == 0 && outstanding > kReturnTolerance)
            throw Refused(kQuantityNotPositive, QStringLiteral("quantity"));
        // With 6 out, returning 4 is partial. Flagged 未还 it goes through without a question;
        // flagged 已还 it needs a yes to question 0.
        const bool partial = quantity < outstanding - kReturnTolerance;
        // Asked before the first write. The caller saves again with the answer, and that call
        // repeats every check against the loan as it then stands.
        if (partial && platform::trimmedText(entry.flag) == kLoanClosed
            && !(answers.answered && answers.yes.contains(0)))
            return common::SaveOutcome::needsAnswers({common::Question{0, kPartialClose, true, {}}});
        // Adds to the stored total, so returns of 4 and then 3 leave 7; without COALESCE a null
        // total would stay null. Returner, date and remark are overwritten, so the loan keeps only
        // those of its latest return.
        db_.exec(QStringLiteral("UPDATE 借用表 SET 已还数量 = COALESCE(已还数量, 0) + ?, 归还标志 = ?, 归还人 = ?, "
                                "归还日期 = ?, 备注 = ? WHERE 编号 = ? AND 归还标志 = ?"),
                 {common::roundSignificant15(quantity), platform::trimmedText(entry.flag),
                  platform::trimmedText(entry.returnedBy), common::dateValue(entry.returnDate),
                  platform::trimmedText(entry.remark), number, kLoanOpen});
        common::StockPostingResult posting;
        try {
            posting = common::postStockLines(db_, {returnedStock(loan, quantity)}, common::StockRowsToCreate{});
        } catch (const Refused& e) {
            // Must leave the lambda as a refusal, since the loan row is already updated at this
            // point. The original reason stays as the first line of the message.
            throw Refused(e.text() + u'\n' + kStockFailed, QStringLiteral("quantity"));
        }
        written = voucherOf(loan, entry);
        return common::SaveOutcome::done(number, 0, posting.notices);
    });
    if (outcome.saved() && voucher)
        *voucher = written;
    return outcome;
}

// Cell positions must match BorrowReturnWindow::Column, which puts them into the grid and the
// entry boxes by index; the quantity still out is computed here and sits at 5.
std::vector<QStringList> BorrowReturnStore::openLoans()
{
    const common::SqlFragment sites = session_.siteScope();
    // The flag is bound first because its placeholder precedes those of the site condition.
    QVariantList params{kLoanOpen};
    params += sites.params;
    // 行ID settles the order of loans with the same date.
    const Rows rows = db_.query(QStringLiteral("SELECT * FROM 借用表 WHERE 归还标志 = ? AND") + sites.sql +
                                    QStringLiteral(" ORDER BY 日期, 行ID"),
                                params);
    std::vector<QStringList> lines;
    for (int r = 0; r < rows.size(); ++r) {
        const auto cell = [&](const char* column) { return common::fieldText(rows.value(r, QString::fromUtf8(column))); };
        const double out = rows.value(r, QStringLiteral("数量")).toDouble() - rows.value(r, QStringLiteral("已还数量")).toDouble();
        lines.push_back({QString::number(r + 1), cell("编号"), cell("日期"), cell("品名"), cell("规格"),
                         common::plainNumber(out), cell("经手人"), cell("制单人"), cell("归还标志"), cell("备注"),
                         cell("工地名称"), cell("承包商名称"), cell("归还人"), cell("归还日期"), cell("单位"),
                         cell("库房名称"), cell("类别")});
    }
    return lines;
}

// Meant for a voucher that save() has filled. Loan columns outside kLoanVoucherColumns, such as 类别
// and 已还数量, are not set in the row.
void BorrowReturnStore::fillVoucherTable(const BorrowReturnVoucher& v)
{
    common::WorkTable table(db_, session_);
    // The copy has to exist before the insert, which addresses it by the work table's name.
    table.createEmptyCopy(kBorrowTable);
    db_.exec(QStringLiteral("INSERT INTO %1(%2) VALUES (?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?)")
                 .arg(table.name(), kLoanVoucherColumns),
             {v.number, common::dateValue(v.loanDate), v.name, v.spec, v.quantity, v.person, v.maker, v.flag, v.remark,
              v.site, v.department, v.returnedBy, common::dateValue(v.returnDate), v.unit, v.store});
}

} // namespace materials
