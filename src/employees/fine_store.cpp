/*
 * Checks, stores, reviews and lists fines and carries their effect into the accounts. A fine paid
 * at once becomes ledger rows under its number; otherwise its amount is added to the employee's
 * debt. The effect belongs to an effective fine, one that needs no review or has passed its last
 * level. Saving, deleting and reviewing therefore hand the same apply and reverse pair to the
 * review service, inside the transaction that changes the row. Both functions read the stored row,
 * so an old effect must be reversed before the row changes and a new one applied after it is
 * written.
 */
#include "employees/fine_store.h"

#include "common/chinese_amount.h"
#include "common/document_lines.h"
#include "common/employee_sites.h"
#include "common/find_conditions.h"
#include "common/fund_ledger.h"
#include "common/lookups.h"
#include "common/messages.h"
#include "common/names.h"
#include "common/number_format.h"
#include "common/rounding.h"
#include "common/single_row_document.h"
#include "common/store_transaction.h"
#include "common/text_checks.h"
#include "common/work_table.h"
#include "employees/employee_accounts.h"
#include "employees/employee_debt.h"
#include "employees/wage_rules.h"
#include "review/review_frame.h"
#include "platform/db/db.h"

namespace employees {

using common::Refusal;
using common::Refused;
using common::SaveOutcome;
using common::WriteOutcome;
using common::SingleRowDocuments;
using common::SingleRowTable;
using common::StoredRow;
using platform::Db;
using platform::textOf;
namespace FF = fine_field;

namespace {

const QString kFineTable = QStringLiteral("罚款表");
// Shared by the list query and the voucher's work table, so adding or moving a column changes
// both.
const QString kListColumns =
    QStringLiteral("编号, 工地名称, 部门, 姓名, 备注, 金额, 大写, 付款方式, 日期, 经办人, 审核状态, 审核人, 审核日期, "
                   "审核意见, 审核状态2, 审核人2, 审核日期2, 审核意见2, 状态, 级别");

// What SingleRowDocuments must know about fines: the table, the number series, the refusal texts
// and the right. The right is passed as a pointer, so it has to be an object that outlives the
// description.
SingleRowTable fineTable()
{
    SingleRowTable t;
    t.table = kFineTable;
    t.series = common::NewDocumentNumber(kFineTable, QStringLiteral("FAK"));
    t.numbersUsedUp = FineStore::kNumbersUsedUp;
    t.notMaker = FineStore::kNotMaker;
    t.rights = &common::rights::kFine;
    return t;
}

// A fine is money: kept in cents, as every screen and journal shows it.
double amountOf(const QString& typed)
{
    return common::roundCents(platform::trimmedText(typed).toDouble());
}

// The fine as stored: whom and how its effect charges.
struct StoredFine {
    QString number, site, department, person, way, employee;
    double amount = 0;
    QDate date;
    QString namedApart;   // the person as the ledger tells him from namesakes
};

// Reads the fine back from its row instead of taking what a form holds, so the effect rests on
// what is stored. A missing row ends the operation with a refusal.
StoredFine storedFine(Db& db, const QString& number)
{
    const platform::Rows rows = db.query(
        QStringLiteral("SELECT 工地名称, 部门, 姓名, 付款方式, 金额, 日期, 员工编号, %1 FROM 罚款表 WHERE 编号 = ?")
            .arg(common::NamedApartSql(QStringLiteral("罚款表"), QStringLiteral("姓名"))),
        {number});
    if (rows.isEmpty())
        throw Refused(common::kStaleDocument);
    // The values follow the order of the struct's members, not of the SELECT: 员工编号 is column 6 but
    // comes before the amount, column 4, and the date, column 5. A new column or member means
    // checking these indexes.
    return {number,
            platform::trimmedText(textOf(rows.at(0, 0))),
            platform::trimmedText(textOf(rows.at(0, 1))),
            platform::trimmedText(textOf(rows.at(0, 2))),
            platform::trimmedText(textOf(rows.at(0, 3))),
            platform::trimmedText(textOf(rows.at(0, 6))),
            rows.at(0, 4).toDouble(),
            common::readDate(rows.at(0, 5)),
            platform::trimmedText(textOf(rows.at(0, 7)))};
}

// Applying and reversing both name the debtor through this function, so a debt is taken back from
// the same holder it was charged to.
DebtHolder holderOf(const StoredFine& f)
{
    return {f.site, f.department, f.person, 0, f.employee};
}

// Puts the effect of a fine into the accounts. A fine of 200 paid at once gives ledger rows for
// 200 and leaves the debt alone; any other payment way raises the debt by 200 and writes no ledger
// row.
void applyFine(Db& db, const QString& number)
{
    const StoredFine f = storedFine(db, number);
    if (f.way == kCashNow) {
        const common::LedgerFields fields{{QStringLiteral("姓名"), f.namedApart},
                                          {QStringLiteral("金额"), common::plainNumber(f.amount)},
                                          {QStringLiteral("编号"), f.number},
                                          {QStringLiteral("付款方式"), f.way},
                                          {QStringLiteral("工地名称"), f.site}};
        // The rows are filed under the fine's number, which is also how reverseFine finds them.
        common::replaceLedgerRows(db, number, {*common::writerRow(names::window::kFines, f.date, f.amount, fields)});
        return;
    }
    changeEmployeeDebt(db, holderOf(f), f.amount, FF::kPerson);
}

// Takes back what applyFine did, and must run while the row still holds the old person, way and
// amount. Ledger rows are removed whatever the way is; the debt is lowered only where applyFine
// had raised it, so 200 charged becomes -200 here.
void reverseFine(Db& db, const QString& number)
{
    const StoredFine f = storedFine(db, number);
    common::removeLedgerRows(db, number);
    if (f.way != kCashNow)
        changeEmployeeDebt(db, holderOf(f), -f.amount, FF::kPerson);
}

} // namespace

const review::ReviewKind& fineKind()
{
    return review::kindNamed(names::review_kind::kFine);
}

// The key has a single part, the fine's number, matching the {number} keys that save, remove and
// review pass. The functions capture nothing and work on the database handed to them, so they take
// part in the caller's transaction.
review::ReviewEffects fineEffects()
{
    review::ReviewEffects effects;
    effects.apply = [](Db& db, const review::DocumentKey& key) { applyFine(db, key.value(0).toString()); };
    effects.reverse = [](Db& db, const review::DocumentKey& key) { reverseFine(db, key.value(0).toString()); };
    return effects;
}

// Returns only the first blank field, with the field's name beside the message. The table holds
// pointers into the fine, so no text is copied.
std::optional<Refusal> FineStore::firstEmptyField(const Fine& f)
{
    // In the slip's order, each by the caption it shows.
    const std::tuple<const QString*, const QString*, const char*> order[] = {
        {&f.site, &FF::kSite, "工地名称"},         {&f.reason, &FF::kReason, "罚款事由"},
        {&f.department, &FF::kDepartment, "部门"}, {&f.amount, &FF::kAmount, "罚款金额"},
        {&f.person, &FF::kPerson, "被罚款人"},     {&f.capitals, &FF::kCapitals, "大写"},
        {&f.way, &FF::kWay, "罚款支付方式"},       {&f.date, &FF::kDate, "罚款日期"}};
    for (const auto& [text, field, caption] : order)
        if (common::isBlank(*text))
            return Refusal(common::emptyFieldMessage(QString::fromUtf8(caption)), *field);
    return std::nullopt;
}

// Tests run from plain to specific and stop at the first problem. save relies on them: it converts
// the amount and dereferences the date without asking again.
std::optional<Refusal> FineStore::check(const Fine& f)
{
    if (auto empty = firstEmptyField(f))
        return empty;
    // The reason's length is tested here for the sake of its own message; the same limit of 100
    // stands again in the general check at the end.
    if (common::characterCount(platform::trimmedText(f.reason)) > 100)
        return Refusal(kReasonTooLong, FF::kReason);
    // What is wrong with the amount: no number at all, or none above zero.
    const std::optional<double> amount = common::typedNumber(f.amount, true);
    // Text that is no number gets its own message. 0.004 is a number and passes here, but rounds
    // to 0 in cents and is refused next.
    if (!amount)
        return Refusal(kAmountNotANumber, FF::kAmount);
    // Below a cent nothing is fined: the amount is kept in cents.
    if (common::roundCents(*amount) <= 0)
        return Refusal(kAmountNotPositive, FF::kAmount);
    if (auto problem = common::numberProblem(*amount, QStringLiteral("罚款金额"), FF::kAmount))
        return problem;
    const std::optional<QDate> date = common::recognisedDate(f.date);
    // Must come before the date is dereferenced, here and later in save.
    if (!date)
        return Refusal(kBadDate, FF::kDate);
    if (auto problem = common::dateProblem(*date, QStringLiteral("罚款日期"), FF::kDate))
        return problem;
    // Only these two ways are accepted. A third would also need its own branch in applyFine and
    // reverseFine, which treat whatever is not kCashNow as debt.
    if (platform::trimmedText(f.way) != kCashNow && platform::trimmedText(f.way) != kFromPay)
        return Refusal(kBadWay, FF::kWay);
    using common::typedText;
    // The numbers are the greatest lengths. Amount, date and payment way are missing because they
    // were settled above. 大写 is tested as typed, although save writes its own text for it.
    return common::typedInputProblem({typedText(f.site, "工地名称", FF::kSite, 50),
                                      typedText(f.reason, "备注", FF::kReason, 100),
                                      typedText(f.department, "部门", FF::kDepartment, 30),
                                      typedText(f.person, "被罚款人", FF::kPerson, 30),
                                      typedText(f.capitals, "大写", FF::kCapitals, 80)});
}

platform::Rows FineStore::query(const FineQuery& q)
{
    // The user's sites form the first condition after WHERE, so the filters can be appended to it.
    // Each helper adds its SQL and its values together, which keeps placeholders and parameters in
    // one order.
    const common::SqlFragment scope = session_.siteScope();
    QString sql = QStringLiteral("SELECT ") + kListColumns + QStringLiteral(" FROM 罚款表 WHERE") + scope.sql;
    QVariantList params = scope.params;
    common::addEqual(sql, params, "工地名称", q.site);
    common::addEqual(sql, params, "部门", q.department);
    common::addEqual(sql, params, "姓名", q.person);
    common::addEqual(sql, params, "付款方式", q.way);
    common::addEqual(sql, params, "经办人", q.maker);
    common::addDateRange(sql, params, q.from, q.to);
    return db_.query(sql + QStringLiteral(" ORDER BY 日期, 编号"), params);
}

// Loads one fine for display, with what the user may do with it, or nothing when the number is not
// stored.
std::optional<ShownFine> FineStore::shown(const QString& number)
{
    // All columns are fetched because the version and the review frame are both worked out from
    // these rows.
    const platform::Rows rows =
        db_.query(QStringLiteral("SELECT * FROM 罚款表 WHERE 编号 = ? ORDER BY 1"), {platform::trimmedText(number)});
    if (rows.isEmpty())
        return std::nullopt;
    const auto value = [&rows](const char* column) { return rows.value(0, QString::fromUtf8(column)); };
    const auto text = [&value](const char* column) { return platform::trimmedText(textOf(value(column))); };
    ShownFine s;
    Fine& f = s.fine;
    f.number = text("编号");
    f.version = common::documentVersion(rows);
    f.site = text("工地名称");
    f.department = text("部门");
    f.person = text("姓名");
    f.reason = text("备注");
    f.amount = common::plainNumber(value("金额").toDouble());
    f.capitals = text("大写");
    f.way = text("付款方式");
    f.date = common::readDate(value("日期")).toString(Qt::ISODate);
    f.maker = text("经办人");
    f.employee = text("员工编号");
    s.level = value("级别").toInt();
    // 1 is what save writes when the fine needs no review.
    s.effective = value("状态").toInt() == 1;
    const review::ReviewFrame frame = review::reviewFrame(rows);
    s.frameState = frame.state;
    s.reviewer = frame.reviewer;
    s.reviewDate = frame.date;
    s.opinion = frame.opinion;
    // The fine's maker or a superuser may change it, as long as its review frame shows no pass.
    const bool mine = f.maker == session_.personName || session_.isSuperuser();
    s.canChange = mine && !frame.showsPass();
    // Agrees with fillVoucherTable, which refuses a fine that is not effective.
    s.canPrint = s.effective;
    return s;
}

// For show before saving: the number a new fine really gets is the one documents.open returns in
// save.
QString FineStore::previewNumber()
{
    return common::nextNumber(db_, fineTable().series, db_.serverToday());
}

// Registers a new fine or rewrites a stored one. The right and the typed values are tested before
// the transaction begins; reversing the old effect, writing the row and applying the new effect
// then succeed or fail together.
SaveOutcome FineStore::save(Fine f)
{
    if (auto refusal = common::rightRefusal(db_, session_, common::rights::kFine, common::StoreAction::Register))
        return SaveOutcome::refused(*refusal);
    if (auto refusal = check(f))
        return SaveOutcome::refused(*refusal);
    return common::saveInTransaction(db_, [&] {
        review::ReviewService reviews(db_, session_);
        const review::ReviewKind& kind = fineKind();
        const review::ReviewEffects effects = fineEffects();
        SingleRowDocuments documents(db_, session_, fineTable());
        // A passed fine stays; an effective one's effect goes, from its
        // stored person, way and amount, and comes back below only if the
        // fine is effective at the level read now.
        const StoredRow stored =
            documents.open(f.number, f.version, common::WriteScope{platform::trimmedText(f.site), FF::kSite},
                           [&](Db&, const QString& number) { reviews.beforeResave(kind, {number}, effects); });
        // Settles which employee number is charged. The old row is passed too, so this has to
        // follow the opening of the document.
        const QString employee = chargedNumber(db_, {f.site, f.department, f.person, 0, f.employee}, stored.row,
                                               QStringLiteral("部门"), QStringLiteral("姓名"), FF::kPerson);
        // A saved fine keeps its payment way.
        const QString way = stored.isNew()
                                ? platform::trimmedText(f.way)
                                : platform::trimmedText(textOf(stored.row.value(0, QStringLiteral("付款方式"))));
        // The level is read for the site being saved, so moving a fine to another site can change
        // how many reviews it needs. Level 0 means none, and the fine is effective at once.
        const int level = reviews.levelAtSave(kind, platform::trimmedText(f.site));
        // 大写 is the stored amount's, whatever the box held.
        const double amount = amountOf(f.amount);
        // In the order of the first nine columns of both the INSERT and the UPDATE below; a change
        // here must be made in both statements.
        const QVariantList values{platform::trimmedText(f.site),
                                  platform::trimmedText(f.department),
                                  platform::trimmedText(f.person),
                                  platform::trimmedText(f.reason),
                                  amount,
                                  common::storedAmountInCapitals(amount),
                                  way,
                                  *common::recognisedDate(f.date),
                                  employee};
        // With any review ahead, both review states start as not reviewed, even at level 1. At
        // level 0 a new fine gets null in both, a null typed as text.
        const QVariant waiting = level > 0 ? QVariant(review::kNotReviewed) : QVariant(QMetaType(QMetaType::QString));
        if (stored.isNew()) {
            // Fifteen columns: the nine values, then number, maker, two review states, 状态 and 级别.
            // 状态 is 1 only at level 0.
            db_.exec(QStringLiteral("INSERT INTO 罚款表(工地名称, 部门, 姓名, 备注, 金额, 大写, 付款方式, 日期, 员工编号, 编号, "
                                    "经办人, 审核状态, 审核状态2, 状态, 级别) VALUES (?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?)"),
                     QVariantList(values) << stored.number << stored.maker << waiting << waiting << (level == 0 ? 1 : 0)
                                          << level);
        } else {
            // Sent back to review, a fine keeps its reviewers' names, dates
            // and opinions; at level 0 its review states stay as they were.
            const QString reviewSet = level > 0 ? QStringLiteral("审核状态 = ?, 审核状态2 = ?, ") : QString();
            // The order must follow the placeholders: nine values, the two review states if they
            // are set, then 状态, 级别 and the number. That makes 14 parameters with review and 12 at
            // level 0.
            QVariantList params = values;
            if (level > 0)
                params << waiting << waiting;
            params << (level == 0 ? 1 : 0) << level << stored.number;
            // 经办人 is not in the list, so a fine saved again by a superuser keeps its first maker.
            db_.exec(QStringLiteral("UPDATE 罚款表 SET 工地名称 = ?, 部门 = ?, 姓名 = ?, 备注 = ?, 金额 = ?, 大写 = ?, "
                                    "付款方式 = ?, 日期 = ?, 员工编号 = ?, ")
                         + reviewSet + QStringLiteral("状态 = ?, 级别 = ? WHERE 编号 = ?"),
                     params);
        }
        // Has to come after the row is written, because applying the effect reads the fine back
        // from the table.
        reviews.afterSave(kind, {stored.number}, level, effects);
        markDebtDocuments(db_);
        return SaveOutcome::done(stored.number, level);
    });
}

// Deletes a fine and its effect in one transaction. The effect is reversed while the document is
// being opened, since reverseFine could not read the row once it is deleted. No site is being
// written, so the write scope is empty.
WriteOutcome FineStore::remove(const QString& number, const QString& version)
{
    return common::writeInTransaction(db_, [&]() -> QStringList {
        review::ReviewService reviews(db_, session_);
        SingleRowDocuments documents(db_, session_, fineTable());
        const StoredRow stored = documents.open(
            number, version, {},
            [&](Db&, const QString& n) { reviews.beforeResave(fineKind(), {n}, fineEffects()); },
            SingleRowDocuments::Purpose::Delete);
        db_.exec(QStringLiteral("DELETE FROM 罚款表 WHERE 编号 = ?"), {stored.number});
        markDebtDocuments(db_);
        return {};
    });
}

// Passes, rejects or undoes at the given level. The review service receives the effects, so a
// decision and what it does to ledger or debt share one transaction.
WriteOutcome FineStore::review(const QString& numberText, int step, review::ReviewDecision decision,
                               const QString& opinion)
{
    const QString number = platform::trimmedText(numberText);
    WriteOutcome outcome = common::writeInTransaction(db_, [&]() -> QStringList {
        review::DecisionRules rules;
        rules.effects = fineEffects();
        rules.secondLevelPassed = kSecondLevelPassed;
        review::ReviewService(db_, session_).decide(fineKind(), {number}, step, decision, opinion, rules);
        return {};
    });
    // Runs after the transaction has ended, so it concerns only the refusal handed back, not what
    // was written.
    tellAsDecision(outcome.refusal, decision);
    return outcome;
}

// Copies one effective fine into a work table for the voucher and returns the table's name. For
// other fines it throws a refusal, which the voucher printer shows as a message.
QString FineStore::fillVoucherTable(const QString& number)
{
    const platform::Rows rows = db_.query(QStringLiteral("SELECT ") + kListColumns
                                              + QStringLiteral(" FROM 罚款表 WHERE 编号 = ? AND ")
                                              + review::effectiveCondition(fineKind()),
                                          {platform::trimmedText(number)});
    if (rows.isEmpty())
        throw Refused(kNotEffective);
    common::WorkTable table(db_, session_);
    table.createAsSelect(QStringLiteral("SELECT ") + kListColumns + QStringLiteral(" FROM 罚款表 WHERE 编号 = ?"),
                         {platform::trimmedText(number)});
    // Only the name leaves this method, so the database table has to outlast the WorkTable object
    // that made it.
    return table.name();
}

QStringList FineStore::departments(const QString& site)
{
    QStringList names = common::DepartmentNames(db_);
    // The contractors of the chosen site are offered after the ordinary departments. Contractors
    // refer to a site by 工地编号, so the join is needed to find them by its name.
    names << db_.query(QStringLiteral("SELECT c.承包商名称 FROM 承包商 c JOIN 工地名称 g ON g.工地编号 = c.工地编号 "
                                      "WHERE g.工地名称 = ? AND c.承包商名称 IS NOT NULL ORDER BY c.承包商名称"),
                       {platform::trimmedText(site)})
                 .texts();
    return names;
}

std::vector<ChosenPerson> FineStore::people(const QString& site, const QString& department)
{
    // Whom the save accepts: a fine charges one employee of its
    // department, at its site or without a site.
    if (common::isBlank(department))
        return {};
    return debtHolders(db_, site, department);
}

// Names for searching rather than for charging: a blank department gives the employees of all
// departments in the user's sites, where people gives an empty list.
QStringList FineStore::peopleInScope(const QString& department)
{
    common::SqlFragment own = session_.siteScope();
    if (!common::isBlank(department)) {
        // The department condition is appended after the site scope and its value after the
        // scope's values, so the parameters stay in step before EmployeesOf turns the whole into a
        // condition on 员工表.
        own.sql += QStringLiteral(" AND 工种 = ?");
        own.params << platform::trimmedText(department);
    }
    const common::SqlFragment staff = common::EmployeesOf(own);
    return db_.query(QStringLiteral("SELECT 姓名 FROM 员工表 WHERE 姓名 IS NOT NULL AND") + staff.sql
                         + QStringLiteral(" ORDER BY 编号"),
                     staff.params)
        .texts();
}

} // namespace employees
