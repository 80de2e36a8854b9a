/*
 * Checks that the lists and balances a finance screen offers are narrowed to the session's site,
 * while people without a site stay on offer. A helper fills a fresh database with people, loans
 * and opening balances at different sites. The one test then asks the document, loan, repayment
 * and balance stores for their lists, and expects the same answers for the ordinary maker and for
 * the superuser.
 */
#include "finance/loan_repayment_entry.h"
#include "chosen_people.h"
#include "finance/loan_store.h"
#include "finance/money_document_store.h"
#include "finance/opening_balance_store.h"
#include "finance/repayment_store.h"
#include "money_document_fixtures.h"
#include "test_db.h"
#include "test_registry.h"

#include <QTest>

using platform::Db;
namespace mx = money_fixtures;

namespace {

// People, loans and opening balances at the user's site, at another site,
// and (people only) at none.
void addPeopleAndLoans(Db& db)
{
    const struct {
        const char* number;
        const char* name;
        // A null QVariant and an empty text are two ways to have no site, so 丙 and 丁 cover both.
        QVariant site;
    } people[] = {{"E1", "甲", mx::kSite}, {"E2", "乙", mx::kOtherSite}, {"E3", "丙", QVariant()}, {"E4", "丁", ""}};
    for (const auto& p : people)
        db.exec(QStringLiteral("INSERT INTO 员工表(编号, 姓名, 工种, 工地名称) VALUES (?, ?, '木工', ?)"),
                {QString::fromUtf8(p.number), QString::fromUtf8(p.name), p.site});
    db.exec(QStringLiteral("INSERT INTO 借款表(编号, 借款人, 工地名称) VALUES ('JK1', '甲', ?), ('JK2', '乙', ?)"),
            {mx::kSite, mx::kOtherSite});
    // The other site's balance goes in first, so a list that simply took the first row would fail
    // the site check.
    db.exec(QStringLiteral("INSERT INTO 期初金额表(工地名称, 现金余额) VALUES (?, 10), (?, 20)"), {mx::kOtherSite, mx::kSite});
}

} // namespace

// What a register or panel offers to pick keeps to the user's sites; people
// of no site stay offered everywhere.
class SiteListsTest : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void listsKeepToTheUsersSites()
    {
        TestDb t;
        addPeopleAndLoans(t.db());
        // In sorted order, as the results are sorted before comparing. 乙 is missing because he
        // belongs to the other site.
        const QStringList people = {"丁", "丙", "甲"};
        for (const common::Session& session : {mx::maker(), mx::superuser()}) {
            for (int kind = 0; kind < 2; ++kind) {
                auto handlers = finance::MoneyDocumentStore(t.db(), session, mx::kindOf(kind)).handlers();
                handlers.sort();
                QCOMPARE(handlers, people);
            }
            const finance::MoneyDocumentKind& loans = finance::loanKind();
            QStringList loanPeople = chosenNames(finance::LoanRepaymentEntry(t.db(), session, loans).personChoices(loans.person->debtCategory));
            loanPeople.sort();
            QCOMPARE(loanPeople, people);
            // A repayment needs a loan to repay: 甲 has JK1 at the user's site, 乙 has his at the
            // other one, and 丙 and 丁 borrowed nothing.
            QCOMPARE(chosenNames(finance::LoanRepaymentEntry(t.db(), session, finance::repaymentKind()).personChoices({})),
                     QStringList{"甲"});
            const platform::Rows balances = finance::OpeningBalanceStore(t.db(), session).list();
            QCOMPARE(balances.size(), 1);
            QCOMPARE(platform::textOf(balances.at(0, 0)), mx::kSite);
        }
    }
};

QUARROW_TEST(SiteListsTest)
#include "site_lists_test.moc"
