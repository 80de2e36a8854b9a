#include "common/accounts.h"
#include "common/outcome.h"
#include "common/store_transaction.h"

#include "test_db.h"
#include "test_registry.h"
#include "workstations.h"

#include <QTest>
#include <QThread>
#include <atomic>

using common::Account;
using common::SaveOutcome;
using platform::Db;

namespace {

// A tiny account: the stores named after a key are what was "paid" on it,
// and it allows one.
int paidOn(Db& db, const QString& key)
{
    return db.scalar(QStringLiteral("SELECT COUNT(*) FROM 库房信息表 WHERE 名称 = ?"), {key}).toInt();
}

Account oneAllowed(QStringList* checked = nullptr)
{
    return {QStringLiteral("测试账户"), [checked](Db& db, const QStringList& keys) {
                if (checked)
                    *checked << keys;
                for (const QString& key : keys)
                    if (paidOn(db, key) > 1)
                        throw common::Refused(QStringLiteral("%1超过限额").arg(key), QStringLiteral("amount"));
            }};
}

void pay(Db& db, int number, const QString& key)
{
    db.exec(QStringLiteral("INSERT INTO 库房信息表(编号, 名称) VALUES (?, ?)"), {number, key});
}

// The program's accounts and the tiny one, which reads the stores' names,
// for as long as a test runs.
class DeclaredTinyAccount {
public:
    explicit DeclaredTinyAccount(const Account& account)
        : before_(platform::declaredCheckReads()), answer_(platform::declaredAnswer())
    {
        std::vector<platform::CheckReads> checks = before_;
        std::vector<platform::CheckedRead> reads;
        for (const common::AccountRead& read : account.reads)
            reads.push_back({read.table, read.columns, read.keyColumns});
        checks.push_back({account.name, reads, account.keysOfRows});
        platform::declareCheckReads(checks, platform::OnUnmarkedWrite::Refuse);
    }
    ~DeclaredTinyAccount() { platform::declareCheckReads(before_, answer_); }

private:
    std::vector<platform::CheckReads> before_;
    platform::OnUnmarkedWrite answer_;
};

Account readingNames()
{
    Account account = oneAllowed();
    account.reads = {{QStringLiteral("库房信息表"), {QStringLiteral("名称")}}};
    return account;
}

// The tiny account keyed by the rows themselves: a store's name is its key.
Account keyedByNames()
{
    Account account = readingNames();
    account.reads = {{QStringLiteral("库房信息表"), {QStringLiteral("名称")}, {QStringLiteral("名称")}}};
    account.keysOfRows = [](const QString&, const platform::Rows& rows) {
        QStringList keys;
        for (int r = 0; r < rows.size(); ++r)
            keys << platform::textOf(rows.value(r, QStringLiteral("名称")));
        return keys;
    };
    return account;
}

} // namespace

class AccountsTest : public QObject {
    Q_OBJECT

private Q_SLOTS:
    // The rule reads the account as the whole write leaves it, once per
    // account however often it was marked, and its refusal undoes all of it.
    void ruleRunsOnceAfterTheLastWrite()
    {
        TestDb t;
        QStringList checked;
        const Account account = oneAllowed(&checked);
        SaveOutcome outcome = common::saveInTransaction(t.db(), [&] {
            common::markAccounts(t.db(), account, {QStringLiteral("乙"), QStringLiteral("甲"), QString()});
            pay(t.db(), 1, QStringLiteral("甲"));
            common::markAccounts(t.db(), account, {QStringLiteral("甲")});
            pay(t.db(), 2, QStringLiteral("甲"));
            return SaveOutcome::done(QStringLiteral("X1"));
        });
        QCOMPARE(outcome.status, SaveOutcome::Status::Refused);
        QCOMPARE(outcome.refusal.message, QStringLiteral("甲超过限额"));
        QCOMPARE(outcome.refusal.field, QStringLiteral("amount"));
        QCOMPARE(checked, (QStringList{QStringLiteral("乙"), QStringLiteral("甲")}));
        QCOMPARE(paidOn(t.db(), QStringLiteral("甲")), 0);

        checked.clear();
        outcome = common::saveInTransaction(t.db(), [&] {
            pay(t.db(), 1, QStringLiteral("甲"));
            common::markAccounts(t.db(), account, {QStringLiteral("甲")});
            return SaveOutcome::done(QStringLiteral("X1"));
        });
        QVERIFY(outcome.saved());
        QCOMPARE(checked, QStringList{QStringLiteral("甲")});
        QCOMPARE(paidOn(t.db(), QStringLiteral("甲")), 1);
    }

    // A try that is run again starts with no marks; a write that returns a
    // refusal of its own never reaches the rule.
    void marksEndWithTheirTransaction()
    {
        TestDb t;
        QStringList checked;
        const Account account = oneAllowed(&checked);
        int tries = 0;
        const SaveOutcome outcome = common::saveInTransaction(t.db(), [&] {
            common::markAccounts(t.db(), account, {tries == 0 ? QStringLiteral("甲") : QStringLiteral("乙")});
            if (tries++ == 0)
                throw platform::DbError(QStringLiteral("deadlock detected"), QStringLiteral("40P01"));
            return SaveOutcome::done(QStringLiteral("X1"));
        });
        QVERIFY(outcome.saved());
        QCOMPARE(checked, QStringList{QStringLiteral("乙")});

        checked.clear();
        common::saveInTransaction(t.db(), [&] {
            common::markAccounts(t.db(), account, {QStringLiteral("甲")});
            return SaveOutcome::refused(common::Refusal(QStringLiteral("不保存")));
        });
        common::saveInTransaction(t.db(), [&] { return SaveOutcome::done(QStringLiteral("X2")); });
        QVERIFY(checked.isEmpty());
        QVERIFY_THROWS_EXCEPTION(std::logic_error, common::markAccounts(t.db(), account, {QStringLiteral("甲")}));
    }

    // A write that changes what a declared account reads commits only with
    // the account marked (with no keys when it found none of its own); a
    // column the rule does not read, or a write undone with its savepoint,
    // needs no mark.
    void unmarkedWriteOfWhatAnAccountReadsFails_data()
    {
        QTest::addColumn<QString>("sql");
        QTest::addColumn<bool>("marked");
        QTest::addColumn<bool>("inUndoneSavepoint");
        QTest::addColumn<bool>("fails");
        const QString insert = QStringLiteral("INSERT INTO 库房信息表(编号, 名称) VALUES (1, '甲')");
        const QString rename = QStringLiteral("UPDATE 库房信息表 SET 名称 = '乙' WHERE 编号 = 7");
        QTest::newRow("row inserted") << insert << false << false << true;
        QTest::newRow("read column set") << rename << false << false << true;
        QTest::newRow("row deleted") << QStringLiteral("DELETE FROM 库房信息表 WHERE 编号 = 7") << false << false << true;
        QTest::newRow("inserted, marked") << insert << true << false << false;
        QTest::newRow("set, marked") << rename << true << false << false;
        QTest::newRow("other column") << QStringLiteral("UPDATE 库房信息表 SET 编号 = 8 WHERE 编号 = 7") << false << false
                                      << false;
        QTest::newRow("savepoint undone") << insert << false << true << false;
    }
    void unmarkedWriteOfWhatAnAccountReadsFails()
    {
        QFETCH(QString, sql);
        QFETCH(bool, marked);
        QFETCH(bool, inUndoneSavepoint);
        QFETCH(bool, fails);
        TestDb t;
        t.db().exec(QStringLiteral("INSERT INTO 库房信息表(编号, 名称) VALUES (7, '丙')"));
        const Account account = readingNames();
        const DeclaredTinyAccount declared(account);
        const auto write = [&] {
            return common::saveInTransaction(t.db(), [&] {
                if (inUndoneSavepoint) {
                    platform::Transaction undone(t.db());
                    t.db().exec(sql);
                } else {
                    t.db().exec(sql);
                }
                if (marked)
                    common::markAccounts(t.db(), account, {QString()});
                return SaveOutcome::done(QStringLiteral("X1"));
            });
        };
        if (fails) {
            QVERIFY_THROWS_EXCEPTION(platform::UnmarkedWrite, write());
            QCOMPARE(t.db().scalar(QStringLiteral("SELECT COUNT(*) FROM 库房信息表")).toInt(), 1);
            QCOMPARE(t.db().scalar(QStringLiteral("SELECT 名称 FROM 库房信息表")).toString(), QStringLiteral("丙"));
        } else {
            QVERIFY(write().saved());
        }
    }

    // What a rule reads is learned from its own statements as they run: a
    // column or table it reads and does not declare fails, so that no write
    // to it passes unmarked. SQLite's compiler names them; the rules'
    // statements are the same on both backends.
    void ruleReadingWhatItDoesNotDeclareFails_data()
    {
        QTest::addColumn<QString>("sql");
        QTest::addColumn<bool>("fails");
        QTest::newRow("declared column") << QStringLiteral("SELECT COUNT(*) FROM 库房信息表 WHERE 名称 = ?") << false;
        QTest::newRow("undeclared column") << QStringLiteral("SELECT MAX(编号) FROM 库房信息表 WHERE 名称 = ?") << true;
        QTest::newRow("undeclared table")
            << QStringLiteral("SELECT COUNT(*) FROM 库房信息表 s JOIN 工地名称 g ON g.工地名称 = s.名称 WHERE s.名称 = ?") << true;
    }
    void ruleReadingWhatItDoesNotDeclareFails()
    {
        QFETCH(QString, sql);
        QFETCH(bool, fails);
        if (TestDb::backend() != platform::Backend::SQLite)
            QSKIP("what a rule reads is learned from SQLite's compiler");
        TestDb t;
        Account account = readingNames();
        account.rule = [sql](Db& db, const QStringList& keys) { db.query(sql, {keys.value(0)}); };
        const DeclaredTinyAccount declared(account);
        const auto write = [&] {
            return common::saveInTransaction(t.db(), [&] {
                pay(t.db(), 1, QStringLiteral("甲"));
                common::markAccounts(t.db(), account, {QStringLiteral("甲")});
                return SaveOutcome::done(QStringLiteral("X1"));
            });
        };
        if (fails) {
            QVERIFY_THROWS_EXCEPTION(platform::UndeclaredRead, write());
            QCOMPARE(paidOn(t.db(), QStringLiteral("甲")), 0);
        } else {
            QVERIFY(write().saved());
        }
    }

    // The keys a write's rows name, as they were and as they are, are
    // learned from the rows by the database: a transaction whose marks miss
    // one of them fails, whatever key or none the writer gave.
    void marksMissingAKeyTheRowsNameFail_data()
    {
        QTest::addColumn<QString>("sql");
        QTest::addColumn<QStringList>("marked");
        QTest::addColumn<bool>("fails");
        const QString insert = QStringLiteral("INSERT INTO 库房信息表(编号, 名称) VALUES (1, '甲')");
        const QString rename = QStringLiteral("UPDATE 库房信息表 SET 名称 = '乙' WHERE 编号 = 7");
        const QString remove = QStringLiteral("DELETE FROM 库房信息表 WHERE 编号 = 7");
        QTest::newRow("inserted, its key") << insert << QStringList{"甲"} << false;
        QTest::newRow("inserted, another key") << insert << QStringList{"乙"} << true;
        QTest::newRow("inserted, no key") << insert << QStringList{} << true;
        QTest::newRow("renamed, both keys") << rename << QStringList{"乙", "丙"} << false;
        QTest::newRow("renamed, the new key only") << rename << QStringList{"乙"} << true;
        QTest::newRow("renamed, the old key only") << rename << QStringList{"丙"} << true;
        QTest::newRow("deleted, its key") << remove << QStringList{"丙"} << false;
        QTest::newRow("deleted, no key") << remove << QStringList{} << true;
    }
    void marksMissingAKeyTheRowsNameFail()
    {
        QFETCH(QString, sql);
        QFETCH(QStringList, marked);
        QFETCH(bool, fails);
        TestDb t;
        t.db().exec(QStringLiteral("INSERT INTO 库房信息表(编号, 名称) VALUES (7, '丙')"));
        const Account account = keyedByNames();
        const DeclaredTinyAccount declared(account);
        const auto write = [&] {
            return common::saveInTransaction(t.db(), [&] {
                t.db().exec(sql);
                common::markAccounts(t.db(), account, marked);
                return SaveOutcome::done(QStringLiteral("X1"));
            });
        };
        if (fails) {
            QVERIFY_THROWS_EXCEPTION(platform::UnmarkedWrite, write());
            QCOMPARE(t.db().scalar(QStringLiteral("SELECT 名称 FROM 库房信息表")).toString(), QStringLiteral("丙"));
        } else {
            QVERIFY(write().saved());
        }
        // What the rows of a write undone with its savepoint named is no
        // key of the transaction's.
        QVERIFY(common::saveInTransaction(t.db(), [&] {
                    {
                        platform::Transaction undone(t.db());
                        t.db().exec(QStringLiteral("INSERT INTO 库房信息表(编号, 名称) VALUES (9, '丁')"));
                    }
                    common::markAccounts(t.db(), account, {});
                    return SaveOutcome::done(QStringLiteral("X2"));
                }).saved());
    }

    // Two workstations each paying what only one may: each alone fits, and
    // the one that commits second reads the first one's payment under the
    // account's lock.
    void twoWritesNeverBothUseTheRoom()
    {
        TestDb t;
        // Each rule, once it has read, waits for the other's read: two rules
        // that read side by side, with no lock between them, each find one
        // payment. Under the lock the second reads only after the first
        // commits.
        std::atomic<int> reads{0};
        Account account = oneAllowed();
        account.rule = [&reads](Db& db, const QStringList& keys) {
            const int paid = paidOn(db, keys.value(0));
            ++reads;
            for (int waited = 0; reads.load() < 2 && waited < 100; ++waited)
                QThread::msleep(10);
            if (paid > 1)
                throw common::Refused(QStringLiteral("甲超过限额"));
        };
        std::vector<SaveOutcome::Status> outcomes(2);
        runWorkstations(t, 2, [&](Db& db, int index) {
            outcomes[index] = common::saveInTransaction(db, [&] {
                                  pay(db, 10 + index, QStringLiteral("甲"));
                                  common::markAccounts(db, account, {QStringLiteral("甲")});
                                  return SaveOutcome::done(QString::number(index));
                              }).status;
        });
        QCOMPARE(std::count(outcomes.begin(), outcomes.end(), SaveOutcome::Status::Saved), 1);
        QCOMPARE(std::count(outcomes.begin(), outcomes.end(), SaveOutcome::Status::Refused), 1);
        QCOMPARE(paidOn(t.db(), QStringLiteral("甲")), 1);
    }
};

QUARROW_TEST(AccountsTest)
#include "accounts_test.moc"
