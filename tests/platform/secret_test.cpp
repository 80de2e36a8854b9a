/*
 * Checks password hashing, which can only be verified, and secret sealing, which can be reversed
 * with the key file that sealed the text. The data functions supply rows that the test of the same
 * name fetches one at a time. Key files live in one temporary directory shared by the whole class,
 * so each test uses file names of its own, and sealing creates a key file on first use.
 */
#include "test_registry.h"

#include "platform/secret.h"

#include <QFile>
#include <QTemporaryDir>
#include <QTest>
#include <sys/stat.h>

using platform::hashPassword;
using platform::protectSecret;
using platform::unprotectSecret;
using platform::verifyPassword;

class SecretTest : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void hashVerifiesOnlyItsPassword_data();
    void hashVerifiesOnlyItsPassword();
    void plainTextNeverVerifies_data();
    void plainTextNeverVerifies();
    void sealedTextRoundTrips_data();
    void sealedTextRoundTrips();
    void unsealedTextIsRefused_data();
    void unsealedTextIsRefused();
    void keyFileIsPrivate();
    void hashOfEitherCostVerifies();
    void anotherKeyDoesNotOpen();

private:
    // Removed with its contents when the test object is destroyed, so no key outlives the run.
    QTemporaryDir dir_;
};

void SecretTest::hashVerifiesOnlyItsPassword_data()
{
    QTest::addColumn<QString>("password");
    QTest::addColumn<QString>("wrong");
    // The wrong password is the right one less its last character, so a comparison that stopped at
    // the shorter length would show up here.
    QTest::newRow("ascii") << "s3cret" << "s3cre";
    QTest::newRow("chinese") << "密码123" << "密码12";
    QTest::newRow("trailing blank matters") << "abc" << "abc ";
    QTest::newRow("case matters") << "Admin" << "admin";
    QTest::newRow("empty") << "" << " ";
}

void SecretTest::hashVerifiesOnlyItsPassword()
{
    QFETCH(QString, password);
    QFETCH(QString, wrong);
    const QString hash = hashPassword(password);
    QVERIFY(verifyPassword(hash, password));
    QVERIFY(!verifyPassword(hash, wrong));
    // Every string contains the empty string, so the check would fail on the "empty" row whatever
    // the hash was.
    if (!password.isEmpty())
        QVERIFY(!hash.contains(password));
    // Salted: the same password never gives the same stored text twice.
    QVERIFY(hashPassword(password) != hash);
}

void SecretTest::plainTextNeverVerifies_data()
{
    QTest::addColumn<QString>("stored");
    QTest::addColumn<QString>("password");
    QTest::newRow("password stored as is") << "s3cret" << "s3cret";
    // Two equal empty strings must still fail: an account with no stored hash is not opened by an
    // empty password.
    QTest::newRow("empty stored, empty given") << "" << "";
    QTest::newRow("looks like a hash prefix") << "$argon2id$" << "$argon2id$";
    QTest::newRow("chinese stored as is") << "密码" << "密码";
}

void SecretTest::plainTextNeverVerifies()
{
    QFETCH(QString, stored);
    QFETCH(QString, password);
    QVERIFY(!verifyPassword(stored, password));
}

void SecretTest::sealedTextRoundTrips_data()
{
    QTest::addColumn<QString>("plain");
    QTest::newRow("ascii") << "pg-Pa55word";
    QTest::newRow("chinese") << "数据库密码";
    QTest::newRow("empty") << "";
    QTest::newRow("separators") << "a;b'c\n\"d\"";
}

void SecretTest::sealedTextRoundTrips()
{
    QFETCH(QString, plain);
    const QString key = dir_.filePath("roundtrip.key");
    const QString sealed = protectSecret(plain, key);
    if (!plain.isEmpty())
        QVERIFY(!sealed.contains(plain));
    // The sealed text has to fit on one line, even for the "separators" row, whose plain text
    // holds a line break.
    QVERIFY(!sealed.contains('\n'));
    // For the "empty" row the result must be an optional holding an empty string; nullopt is kept
    // for a text that was refused.
    QCOMPARE(unprotectSecret(sealed, key), std::optional<QString>(plain));
    // A fresh nonce each time: equal secrets do not give equal texts.
    const QString again = protectSecret(plain, key);
    QVERIFY(again != sealed);
    QCOMPARE(unprotectSecret(again, key), std::optional<QString>(plain));
}

void SecretTest::unsealedTextIsRefused_data()
{
    // unsealedTextIsRefused opens with this same key file. With another one, the tampered and
    // truncated rows would be refused for their key and would prove nothing about the damage.
    const QString key = dir_.filePath("refuse.key");
    const QString sealed = protectSecret("geheim", key);
    QString tampered = sealed;
    const qsizetype middle = tampered.size() / 2;
    // The replacement must differ from what was there: an 'A' becomes 'B' and anything else
    // becomes 'A'. Writing 'A' every time would leave the text intact whenever the middle already
    // held one.
    tampered[middle] = tampered.at(middle) == u'A' ? u'B' : u'A';

    QTest::addColumn<QString>("text");
    QTest::newRow("plain password line") << "s3cret";
    QTest::newRow("empty") << "";
    QTest::newRow("plain chinese") << "数据库密码";
    // Valid base64 of the right length, but not sealed by us.
    QTest::newRow("base64 of plain text") << QString::fromLatin1(QByteArray(64, 'x').toBase64());
    QTest::newRow("tampered") << tampered;
    // Four characters are one whole base64 group, so the length stays a multiple of four if it was
    // one before, and the refusal cannot rest on an odd length alone.
    QTest::newRow("truncated") << sealed.left(sealed.size() - 4);
}

void SecretTest::unsealedTextIsRefused()
{
    QFETCH(QString, text);
    QCOMPARE(unprotectSecret(text, dir_.filePath("refuse.key")), std::nullopt);
}

void SecretTest::keyFileIsPrivate()
{
    // The folders do not exist yet either, so the first sealing has to create the path as well as
    // the file.
    const QString key = dir_.filePath("new/folder/installation.key");
    QVERIFY(!QFile::exists(key));
    // Only sealing makes a key; reading with no key file just fails.
    QCOMPARE(unprotectSecret(protectSecret("x", dir_.filePath("other.key")), key), std::nullopt);
    // Must come before the sealing below, which does create the file.
    QVERIFY(!QFile::exists(key));

    protectSecret("x", key);
    struct stat info {};
    QCOMPARE(::stat(QFile::encodeName(key).constData(), &info), 0);
    // st_mode also carries the file type: a regular file with these rights reads 0100600, and the
    // mask leaves 0600, read and write for the owner alone.
    QCOMPARE(info.st_mode & 0777, mode_t(0600));

    // The key persists: a second sealing uses it, it is not remade.
    QFile file(key);
    QVERIFY(file.open(QIODevice::ReadOnly));
    const QByteArray first = file.readAll();
    // Closed so that the second open reads from the start again and sees what the sealing left on
    // disk.
    file.close();
    const QString sealed = protectSecret("y", key);
    QVERIFY(file.open(QIODevice::ReadOnly));
    QCOMPARE(file.readAll(), first);
    // Equal bytes show that the file was not rewritten; opening the text shows that the stored key
    // is the one the sealing used.
    QCOMPARE(unprotectSecret(sealed, key), std::optional<QString>("y"));
}

void SecretTest::anotherKeyDoesNotOpen()
{
    const QString keyA = dir_.filePath("a.key");
    const QString keyB = dir_.filePath("b.key");
    const QString sealedA = protectSecret("数据库密码", keyA);
    const QString sealedB = protectSecret("数据库密码", keyB);
    QCOMPARE(unprotectSecret(sealedA, keyB), std::nullopt);
    QCOMPARE(unprotectSecret(sealedB, keyA), std::nullopt);
    // The control case: the same text opens with its own key, so the two refusals above come from
    // the key and not from a bad sealing.
    QCOMPARE(unprotectSecret(sealedA, keyA), std::optional<QString>("数据库密码"));
}

// The tests hash at the minimum cost, the program at the interactive one; a
// stored hash names its own cost, so each verifies whichever is in force.
void SecretTest::hashOfEitherCostVerifies()
{
    const QString cheap = platform::hashPassword("口令", platform::HashCost::Minimum);
    const QString costly = platform::hashPassword("口令", platform::HashCost::Interactive);
    // Split at '$', the stored hash has an empty field 0 before the first sign, then the
    // algorithm, the version and, as field 3, the cost parameters. Comparing whole hashes would
    // prove nothing, since their salts differ anyway.
    QVERIFY(cheap.section('$', 3, 3) != costly.section('$', 3, 3));
    for (const QString& hash : {cheap, costly}) {
        QVERIFY(verifyPassword(hash, "口令"));
        QVERIFY(!verifyPassword(hash, "口令 "));
    }
}

QUARROW_TEST(SecretTest)
#include "secret_test.moc"
