/*
 * Checks, saves, removes and lists loans or repayments, with the kind object supplying the table,
 * columns, captions and rights. The panel calls check for its own messages; save does not repeat
 * it, but tests the entry right, settles the person's department and passes the document to the
 * store. Writing is left to MoneyDocumentStore, built afresh for each call.
 */
#include "finance/loan_repayment_entry.h"

#include "common/lookups.h"
#include "common/permissions.h"
#include "common/messages.h"
#include "common/text_checks.h"
#include "employees/employee_debt.h"
#include "finance/loan_repayment_query.h"
#include "finance/loan_store.h"
#include "finance/repayment_store.h"
#include "platform/db/db.h"

#include <tuple>

namespace finance {

using platform::Db;

QList<int> loanRepaymentTabs(const common::Session& session)
{
    // Grants 21..23 name the window's three tabs.
    QList<int> tabs;
    // Grant 21 gives tab 0 and grant 23 gives tab 2, in ascending order.
    for (int entry = 21; entry <= 23; ++entry)
        if (session.grantedPages.contains(entry))
            tabs << entry - 21;
    return tabs;
}

// All three arguments are kept as references and must outlive the entry. The kind needs a person
// side and entry rights, which are used without a null check.
LoanRepaymentEntry::LoanRepaymentEntry(Db& db, const common::Session& session, const MoneyDocumentKind& kind)
    : db_(db), session_(session), kind_(kind)
{
}

// Every write goes through here, so none misses enterDirectly.
MoneyDocumentStore LoanRepaymentEntry::store()
{
    MoneyDocumentStore store(db_, session_, kind_);
    store.enterDirectly();
    return store;
}

std::optional<common::Refusal> LoanRepaymentEntry::check(const MoneyDocument& d, const QString& capitals) const
{
    namespace F = money_field;
    if (d.number.isEmpty())
        return common::Refusal(kNoNumber, F::kNumber);
    const PersonSide& side = *kind_.person;
    // Named variables because the table below stores pointers to its captions.
    const QString handler = QStringLiteral("经办人"), site = QStringLiteral("工地名称"), inCapitals = QStringLiteral("大写");
    // The order decides which empty field is reported first. Empty capitals send the user to the
    // amount field.
    const std::tuple<QString, const QString*, const QString*> required[] = {
        {d.amount, &kind_.amountCaption, &F::kAmount},     {capitals, &inCapitals, &F::kAmount},
        {d.category, &side.categoryCaption, &F::kCategory}, {d.person, &side.personCaption, &F::kPerson},
        {d.way, &kind_.wayCaption, &F::kWay},               {d.handler, &handler, &F::kHandler},
        {d.site, &site, &F::kSite}};
    for (const auto& [value, caption, field] : required)
        if (common::isBlank(value))
            return common::Refusal(common::emptyFieldMessage(*caption), *field);
    // Exactly 100 characters pass.
    if (common::characterCount(d.remark) > 100)
        return common::Refusal(MoneyDocumentStore::kRemarkTooLong, F::kRemark);
    return std::nullopt;
}

common::SaveOutcome LoanRepaymentEntry::save(MoneyDocument d)
{
    // Whatever department the caller passed is dropped; only a debt category gets one below.
    d.department.clear();
    // The right before the person's look-up, which may refuse too.
    if (auto refusal = common::rightRefusal(db_, session_, *kind_.entryRights, common::StoreAction::Register))
        return common::SaveOutcome::refused(*refusal);
    if (platform::trimmedText(d.category) == kind_.person->debtCategory) {
        // Only a refusal becomes an outcome; other errors, such as a failed query, pass on to the
        // caller.
        try {
            // A namesake chosen by number is in his own department.
            d.department = common::isBlank(d.employee) ? storedDepartment(d) : QString();
            // Reached for a person chosen by number, for a new document, and when the stored row
            // no longer matches.
            if (d.department.isEmpty())
                d.department = employees::debtHolderDepartment(db_, d.site, d.person, d.employee, money_field::kPerson);
        } catch (const common::Refused& refused) {
            return common::SaveOutcome::refused(refused.refusal());
        }
    }
    return store().save(std::move(d));
}

// A stored document that still names its person keeps the department it
// stored with his number: a namesake added since at the site does not make
// the person unknown.
QString LoanRepaymentEntry::storedDepartment(const MoneyDocument& d)
{
    // A document without a version has not been stored yet, so there is nothing to look up.
    if (d.version.isEmpty())
        return {};
    // Site and person are part of the condition, so changing either finds no row and sends save to
    // the normal look-up. Table and column names cannot be bound as parameters, hence
    // checkedIdentifier; the values are bound.
    return platform::trimmedText(platform::textOf(
        db_.scalar(QStringLiteral("SELECT 部门 FROM %1 WHERE 编号 = ? AND 工地名称 = ? AND %2 = ? "
                                  "AND 员工编号 IS NOT NULL")
                       .arg(Db::checkedIdentifier(kind_.table), Db::checkedIdentifier(kind_.person->personColumn)),
                   {platform::trimmedText(d.number), platform::trimmedText(d.site), platform::trimmedText(d.person)})));
}

common::WriteOutcome LoanRepaymentEntry::remove(const QString& number, const QString& version)
{
    return store().remove(number, version);
}

platform::Rows LoanRepaymentEntry::list()
{
    const PersonSide& side = *kind_.person;
    QStringList columns;
    // Callers read these columns by position, so their order must stay as the header lists it.
    for (const QString& column : {QStringLiteral("编号"), QStringLiteral("日期"), side.categoryColumn, side.personColumn,
                                  kind_.amountColumn, QStringLiteral("大写"), kind_.wayColumn, QStringLiteral("经办人"),
                                  QStringLiteral("工地名称"), kind_.remarkColumn, QStringLiteral("银行"),
                                  QStringLiteral("银行帐号")})
        columns << Db::checkedIdentifier(column);
    if (kind_.flagColumn)
        columns << QStringLiteral("COALESCE(标志, 0)");
    const common::SqlFragment scope = session_.siteScope();
    // The scope's text follows WHERE directly, so it must bring its own leading space and a
    // condition, even for a user who sees every site.
    return db_.query(QStringLiteral("SELECT %1 FROM %2 WHERE").arg(columns.join(QStringLiteral(", ")),
                                                                  Db::checkedIdentifier(kind_.table))
                         + scope.sql + QStringLiteral(" ORDER BY 日期, 编号"),
                     scope.params);
}

std::vector<employees::ChosenPerson> LoanRepaymentEntry::personChoices(const QString& category)
{
    // Compares addresses, not contents: the entry must have been built with the very object
    // repaymentKind() returns, as a copy would be handled as a loan. The category plays no part
    // for repayments.
    if (&kind_ == &repaymentKind()) {
        const common::SqlFragment borrowers = borrowerRows(session_);
        // DISTINCT covers name and number together, so a borrower with several loans appears once
        // but two namesakes with different numbers stay apart.
        return employees::chosenPeople(
            db_.query(QStringLiteral("SELECT DISTINCT 人, 员工编号 FROM (%1) d ORDER BY 人, 员工编号").arg(borrowers.sql),
                      borrowers.params));
    }
    if (platform::trimmedText(category) != kind_.person->debtCategory)
        return {};
    return employees::chosenPeople(common::EmployeeNamesAndNumbers(db_, session_));
}

} // namespace finance
