/*
 * Checks the path of money rows from a writer's form fields through the ledger table and back out,
 * through reads by document key and through the cash and bank journals. A writer first turns text
 * fields into a row without touching the database, and the row is then stored under its document
 * key inside a transaction. Reading back by a key written out in the test data shows whether the
 * writer built the key that later replacements and removals depend on. Each test creates its own
 * TestDb, so no rows carry over between tests or between data rows. The last test follows the same
 * rows through the deletion of a site.
 */
#include "common/fund_ledger.h"
#include "common/store_transaction.h"

#include "admin/site_cascade.h"
#include "finance/journal.h"
#include "finance_fixtures.h"
#include "test_db.h"
#include "test_registry.h"

#include <QTemporaryDir>
#include <QTest>

using common::FundFlowRow;
namespace fx = finance_fixtures;

namespace {

// Turns text such as "类别=取款;编号=CK1" into the field map a writer reads. Pairs are cut at
// semicolons, so a value cannot contain one, and empty pieces are skipped. The value is everything
// after the first equals sign and is not trimmed, which lets a test pass a way with a trailing
// blank.
common::LedgerFields fieldsOf(const QString& text)
{
    common::LedgerFields fields;
    for (const QString& pair : text.split(u';', Qt::SkipEmptyParts))
        fields.insert(pair.section(u'=', 0, 0), pair.section(u'=', 1));
    return fields;
}

// Stores the row under the key it carries itself, replacing whatever that document had. A test
// that then reads by its own expected key finds nothing if the writer built a different one.
void write(platform::Db& db, const FundFlowRow& row)
{
    platform::Transaction tx(db);
    common::replaceLedgerRows(db, row.document, {row});
    tx.commit();
}

} // namespace

class LedgerWriterTest : public QObject {
    Q_OBJECT

private Q_SLOTS:
    // Each writer's row as it is stored and read back: memo, side, way,
    // account and key as the writer table builds them.
    void writerBuildsItsRow_data()
    {
        // QFETCH looks columns up by name and type, while the rows below fill them by position, so
        // a new column has to be added at the same place in each row. Plain literals streamed into
        // a row become QString, hence the column types.
        QTest::addColumn<QString>("writer");
        QTest::addColumn<QString>("fields");
        QTest::addColumn<QString>("memo");
        QTest::addColumn<QString>("side");
        QTest::addColumn<QString>("way");
        QTest::addColumn<QString>("account");
        QTest::addColumn<QString>("key");
        QTest::newRow("bulk receipt") << "建材入库登记" << "姓名=宏达;付款方式=支票;银行帐号=A1;编号=RK1;工地名称=一号工地"
                                      << "从宏达采购材料(支票)" << "out" << "支票" << "A1" << "RK1";
        QTest::newRow("sundry receipt, cash with a blank")
            << "零星材料入库管理" << "姓名=宏达;付款方式=现金;编号=LR1;工地名称=一号工地"
            << "从宏达采购材料(现金)" << "out" << "现金" << "" << "LR1";
        // The kind 结算付款 puts the settlement number GJS1 into the memo, yet the key comes from 工资编号
        // (FK1). This writer reads the way from 类别, not from 付款方式.
        QTest::newRow("settlement payment") << "供应商付款"
                                            << "姓名=宏达;类别=网银;付款类别=结算付款;结算编号=GJS1;银行帐号=A2;工资编号=FK1"
                                            << "供应商宏达结算付款(GJS1)(网银)" << "out" << "网银" << "A2" << "FK1";
        QTest::newRow("ordinary payment") << "供应商付款" << "姓名=宏达;类别=现金;付款类别=预付;工资编号=FK2"
                                          << "供应商宏达付款(现金)" << "out" << "现金" << "" << "FK2";
        // The key joins contract number and 机器编号 behind a prefix: HT0001 and 3 give
        // GbsFk:HT0001:3. Payments of one contract that differ in 机器编号 can therefore be replaced
        // or removed separately.
        QTest::newRow("sub-contract pays out") << "工程合同付款管理"
                                               << "姓名=李四;付款方式=汇票;银行帐号=A4;合同名称=分包合同;合同编号=HT0001;机器编号=3"
                                               << "合同乙方李四付款(汇票)" << "out" << "汇票" << "A4" << "GbsFk:HT0001:3";
        // The contract name alone turns the side: 主合同 brings money in, although the memo still
        // says 付款.
        QTest::newRow("main contract takes in") << "工程合同付款管理"
                                                << "姓名=业主;付款方式=支票;银行帐号=A5;合同名称=主合同;合同编号=HT0002;机器编号=1"
                                                << "合同乙方业主付款(支票)" << "in" << "支票" << "A5" << "GbsFk:HT0002:1";
        // The 50 in the memo comes from the 金额 field, while the stored amount is the 120.5 passed
        // as an argument. The way 现金现付 is stored as plain 现金, and the account becomes 无.
        QTest::newRow("cash fine") << "罚款单" << "姓名=王五;金额=50;付款方式=现金现付;编号=FK9"
                                   << "员工王五罚款:50" << "in" << "现金" << "无" << "FK9";
        QTest::newRow("loan lent out") << "FrmJk" << "借款人=赵六;借款方式=现金;借款类别=借出;编号=JK1"
                                       << "赵六借款(现金)" << "out" << "现金" << "" << "JK1";
        // Here the brackets in the memo hold the site; the FrmJk row above shows the way there
        // instead.
        QTest::newRow("loan taken at approval") << "FrmJkSh" << "借款人=赵六;借款方式=支票;银行帐号=A6;借款类别=借入;编号=JK2;工地名称=一号工地"
                                                << "赵六借款(一号工地)" << "in" << "支票" << "A6" << "JK2";
        // One withdrawal makes two rows, cash in and bank out. Both name account A3, but the way
        // 现金 keeps this one out of the account's bank journal.
        QTest::newRow("withdrawal, cash row") << "银行存取款:现金" << "类别=取款;银行名称=工行;银行帐号=A3;编号=CK1"
                                              << "从工行A3(提现)" << "in" << "现金" << "A3" << "CK1";
        // The trailing colon gives the bank row a document key of its own, CK1: beside CK1. With a
        // shared key, replacing one half of the movement would delete the other.
        QTest::newRow("withdrawal, bank row") << "银行存取款:银行" << "类别=取款;银行名称=工行;银行帐号=A3;编号=CK1"
                                              << "从工行A3(提现)" << "out" << "支票" << "A3" << "CK1:";
        QTest::newRow("deposit, cash row") << "银行存取款:现金" << "类别=存款;银行名称=工行;银行帐号=A3;编号=CK2"
                                           << "在工行A3(存入现金)" << "out" << "现金" << "A3" << "CK2";
        QTest::newRow("deposit, bank row") << "银行存取款:银行" << "类别=存款;银行名称=工行;银行帐号=A3;编号=CK2"
                                           << "在工行A3(存入现金)" << "in" << "支票" << "A3" << "CK2:";
    }
    void writerBuildsItsRow()
    {
        QFETCH(QString, writer);
        QFETCH(QString, fields);
        QFETCH(QString, memo);
        QFETCH(QString, side);
        QFETCH(QString, way);
        QFETCH(QString, account);
        QFETCH(QString, key);
        TestDb t;
        const auto row = common::writerRow(writer, QDate(2024, 3, 5), 120.5, fieldsOf(fields));
        // A writer may yield no row at all, so this has to hold before the row is dereferenced.
        QVERIFY(row);
        write(t.db(), *row);
        const std::vector<FundFlowRow> stored = common::ledgerRows(t.db(), key);
        QCOMPARE(stored.size(), size_t(1));
        QCOMPARE(stored[0].memo, memo);
        // Both sides are compared, so an amount written to the wrong side, or to both, fails.
        QCOMPARE(stored[0].moneyIn, side == "in" ? 120.5 : 0.0);
        QCOMPARE(stored[0].moneyOut, side == "out" ? 120.5 : 0.0);
        QCOMPARE(stored[0].way, way);
        QCOMPARE(stored[0].bankAccount, account);
        QCOMPARE(stored[0].date, QDate(2024, 3, 5));
    }

    // A row of money that went through a bank names its account, or no
    // journal shows it: the ledger refuses it, whichever store forgot to
    // check, naming the field the user knows as 银行; cash needs none.
    void aRowThroughABankNamesItsAccount_data()
    {
        QTest::addColumn<QString>("way");
        QTest::addColumn<QString>("account");
        QTest::addColumn<bool>("written");
        QTest::newRow("cheque, no account") << "支票" << "" << false;
        // An account made up of blanks counts as missing, just like an empty one.
        QTest::newRow("transfer, blank account") << "网银" << "  " << false;
        // The word 无 is no account for a bank way, though the cash fine above is stored with it,
        // since cash needs none.
        QTest::newRow("draft, account 无") << "汇票" << "无" << false;
        QTest::newRow("cheque with account") << "支票" << "A1" << true;
        QTest::newRow("cash, no account") << "现金" << "" << true;
    }
    void aRowThroughABankNamesItsAccount()
    {
        QFETCH(QString, way);
        QFETCH(QString, account);
        QFETCH(bool, written);
        TestDb t;
        FundFlowRow row;
        row.date = QDate(2024, 3, 5);
        row.moneyOut = 600;
        row.way = way;
        row.bankAccount = account;
        row.document = QStringLiteral("FK1");
        row.site = fx::kSite;
        // The refusal comes back as an outcome carrying a message and a field, so both can be
        // compared without catching an exception.
        const common::WriteOutcome outcome =
            common::writeInTransaction(t.db(), [&] { common::postLedgerRow(t.db(), row); return QStringList(); });
        QCOMPARE(outcome.ok, written);
        if (!written) {
            QCOMPARE(outcome.refusal.message, common::kNoBankForBankWay);
            QCOMPARE(outcome.refusal.field, QStringLiteral("bank"));
        }
        QCOMPARE(common::ledgerRows(t.db(), QStringLiteral("FK1")).size(), size_t(written ? 1 : 0));
    }

    // A fine taken from wages and a movement of another kind write nothing;
    // a writer the table does not know is a fault, not a silent gap.
    void writerWithoutApplicableEntryWritesNothing()
    {
        // The amount is 10 in these calls, so the empty result follows from the fields and not
        // from a zero amount.
        QVERIFY(!common::writerRow(QStringLiteral("罚款单"), QDate(2024, 1, 1), 10,
                                   fieldsOf(QStringLiteral("付款方式=工资或结算扣款;编号=F1"))));
        QVERIFY(!common::writerRow(QStringLiteral("银行存取款:现金"), QDate(2024, 1, 1), 10,
                                   fieldsOf(QStringLiteral("类别=转账;编号=C1"))));
        QVERIFY_THROWS_EXCEPTION(platform::DbError,
                                 common::writerRow(QStringLiteral("无此窗口"), QDate(2024, 1, 1), 10, {}));
    }

    // The sundry windows' way with its trailing blank is still cash: the
    // site's cash journal sees the row and no bank journal does.
    void trailingBlankCashStaysInTheCashBook()
    {
        TestDb t;
        // The account is the same 6222001 that the bank book below is opened for. If the blank
        // made the way count as non-cash, the row would turn up in that book.
        auto row = common::writerRow(common::ledger_writer::kSundryReceipt, QDate(2024, 5, 2), 80,
                                     fieldsOf(QStringLiteral("姓名=宏达;付款方式=现金 ;银行帐号=6222001;编号=LR7;工地名称=一号工地")));
        QCOMPARE(row->way, QStringLiteral("现金 "));
        QVERIFY(common::isCashWay(row->way));
        write(t.db(), *row);
        finance::Journal journal(t.db());
        const finance::Book cash{finance::BookKind::Cash, fx::kSite};
        const finance::Book bank{finance::BookKind::Bank, fx::kAccount};
        QCOMPARE(journal.movements(cash, QDate(2024, 5, 2), 0).movements.size(), size_t(1));
        QCOMPARE(journal.movements(bank, QDate(2024, 5, 2), 0).movements.size(), size_t(0));
    }

    // Post adds, replace leaves exactly the new rows of the document, remove
    // takes them all; other documents' rows stay.
    void postReplaceRemove()
    {
        TestDb t;
        platform::Db& db = t.db();
        fx::post(db, QDate(2024, 1, 2), 0, 10, common::kCashWay, QStringLiteral("A"));
        fx::post(db, QDate(2024, 1, 3), 0, 20, common::kCashWay, QStringLiteral("A"));
        fx::post(db, QDate(2024, 1, 3), 5, 0, common::kCashWay, QStringLiteral("B"));
        {
            platform::Transaction tx(db);
            // The values follow the row's member order: date, memo, money in, money out, way,
            // document, account, site. The two old rows of 10 and 20 give way to a single one of
            // 30.
            common::replaceLedgerRows(db, QStringLiteral("A"),
                                      {{QDate(2024, 2, 1), QStringLiteral("新"), 0, 30, QStringLiteral("支票"),
                                        QStringLiteral("A"), fx::kAccount, fx::kSite}});
            tx.commit();
        }
        const auto a = common::ledgerRows(db, QStringLiteral("A"));
        QCOMPARE(a.size(), size_t(1));
        QCOMPARE(a[0].moneyOut, 30.0);
        QCOMPARE(a[0].date, QDate(2024, 2, 1));
        {
            platform::Transaction tx(db);
            common::removeLedgerRows(db, QStringLiteral("A"));
            tx.commit();
        }
        QVERIFY(common::ledgerRows(db, QStringLiteral("A")).empty());
        QCOMPARE(common::ledgerRows(db, QStringLiteral("B")).size(), size_t(1));
        // Outside a transaction, or with money on both sides: refused.
        QVERIFY_THROWS_EXCEPTION(platform::DbError, common::removeLedgerRows(db, QStringLiteral("B")));
        // With a transaction open, the refusal below can only come from the money on both sides,
        // not from a missing transaction.
        platform::Transaction tx(db);
        QVERIFY_THROWS_EXCEPTION(platform::DbError,
                                 common::postLedgerRow(db, {QDate(2024, 1, 1), {}, 1, 1, common::kCashWay,
                                                            QStringLiteral("C"), {}, fx::kSite}));
    }

    // Removing a site takes its ledger rows, deposits and withdrawals and its
    // opening balance; other sites and the bank accounts stay.
    void siteRemovalTakesTheSitesMoney()
    {
        TestDb t;
        platform::Db& db = t.db();
        db.exec(QStringLiteral("INSERT INTO 工地名称(工地编号, 工地名称) VALUES (1, ?)"), {fx::kSite});
        fx::post(db, QDate(2024, 1, 2), 10, 0, common::kCashWay, QStringLiteral("A"), fx::kSite);
        // A bank row of the site must go too, even though the account it names stays.
        fx::post(db, QDate(2024, 1, 2), 10, 0, QStringLiteral("支票"), QStringLiteral("A2"), fx::kSite, fx::kAccount);
        fx::post(db, QDate(2024, 1, 2), 7, 0, common::kCashWay, QStringLiteral("B"), fx::kOtherSite);
        fx::addOpening(db, fx::kSite, 100);
        fx::addOpening(db, fx::kOtherSite, 200);
        fx::addAccount(db, QStringLiteral("ZH001"), fx::kAccount, 0);
        db.exec(QStringLiteral("INSERT INTO 银行存款表(编号, 类别, 金额, 工地名称) VALUES ('CK240101001', '存款', 5, ?)"),
                {fx::kSite});
        // A temporary directory stands in for the contracts folder, so the deletion works on no
        // real files.
        QTemporaryDir contracts;
        QVERIFY(admin::DeleteSiteData(db, fx::user(), fx::kSite, 1, contracts.path()).deleted);
        // Three rows were posted; the two of the deleted site are gone and the 7 of the other site
        // is left.
        QCOMPARE(db.scalar(QStringLiteral("SELECT COUNT(*) FROM 资金流水表")).toInt(), 1);
        QCOMPARE(db.scalar(QStringLiteral("SELECT 工地名称 FROM 期初金额表")).toString(), fx::kOtherSite);
        QCOMPARE(db.scalar(QStringLiteral("SELECT COUNT(*) FROM 银行存款表")).toInt(), 0);
        QCOMPARE(db.scalar(QStringLiteral("SELECT COUNT(*) FROM 银行帐户")).toInt(), 1);
    }
};

// The test class is defined in a source file, so its moc output has to be included here, after the
// class, for the Q_OBJECT code to be built.
QUARROW_TEST(LedgerWriterTest)
#include "ledger_writer_test.moc"
