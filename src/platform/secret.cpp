/*
 * Turns passwords into one-way libsodium hashes and seals texts that must be read back with a key
 * kept in a file. Each hashing, verifying, sealing or opening call runs initSodium() first.
 * protectSecret() may create the key through installationKey(); unprotectSecret() only reads it
 * and takes apart the layout that protectSecret() built. Failed setup, hashing or key writing
 * throws, while a text that does not verify or open is an ordinary false or empty result.
 */
#include "platform/secret.h"

#include "platform/private_files.h"

#include <QByteArray>
#include <QFile>
#include <QFileInfo>
#include <QDir>
#include <sodium.h>
#include <stdexcept>

namespace platform {

namespace {

void initSodium()
{
    // Runs once per process, even with several threads calling; sodium_init() returns 1 when the
    // library was already set up, so only a negative result is a failure.
    static const bool ready = sodium_init() >= 0;
    if (!ready)
        throw std::runtime_error("libsodium could not be initialised");
}

QByteArray installationKey(const QString& keyFile, bool create)
{
    QFile file(keyFile);
    if (file.open(QIODevice::ReadOnly)) {
        const QByteArray key = file.readAll();
        // Only a key of the exact length is used, since the secretbox calls read that many bytes
        // without being told a size.
        if (key.size() == crypto_secretbox_KEYBYTES)
            return key;
        file.close();
        if (!create)
            return {};
        // A broken key opens nothing: a new one takes its place.
        QFile::remove(keyFile);
    }
    if (!create)
        return {};
    QByteArray key(crypto_secretbox_KEYBYTES, Qt::Uninitialized);
    crypto_secretbox_keygen(reinterpret_cast<unsigned char*>(key.data()));
    QDir().mkpath(QFileInfo(keyFile).absolutePath());
    // Made 0600 at its creation: never for a moment readable by others.
    if (writeNewPrivateFile(keyFile, key))
        return key;
    // Another start of the program may have made it meanwhile.
    const QByteArray theirs = installationKey(keyFile, false);
    // Also reached when a key file exists but cannot be opened: it is not removed above, and
    // sealing stops here.
    if (theirs.isEmpty())
        throw std::runtime_error("cannot write the installation key file");
    return theirs;
}

} // namespace

HashCost passwordHashCost()
{
    // The environment is read at the first call only; a later change has no effect in this
    // process.
    static const HashCost cost =
        qgetenv("QUARROW_PASSWORD_HASH_COST") == "minimum" ? HashCost::Minimum : HashCost::Interactive;
    return cost;
}

QString hashPassword(const QString& password)
{
    return hashPassword(password, passwordHashCost());
}

QString hashPassword(const QString& password, HashCost cost)
{
    initSodium();
    const QByteArray utf8 = password.toUtf8();
    const bool minimum = cost == HashCost::Minimum;
    char hash[crypto_pwhash_STRBYTES];
    // A random salt goes into each hash, so equal passwords give different texts: compare through
    // verifyPassword(), never by equality.
    if (crypto_pwhash_str(hash, utf8.constData(), quint64(utf8.size()),
                          minimum ? crypto_pwhash_OPSLIMIT_MIN : crypto_pwhash_OPSLIMIT_INTERACTIVE,
                          minimum ? crypto_pwhash_MEMLIMIT_MIN : crypto_pwhash_MEMLIMIT_INTERACTIVE)
        != 0)
        throw std::runtime_error("out of memory while hashing a password");
    return QString::fromLatin1(hash);
}

bool verifyPassword(const QString& hash, const QString& password)
{
    initSodium();
    const QByteArray stored = hash.toLatin1();
    // The length must leave room for the terminating null within crypto_pwhash_STRBYTES.
    if (stored.isEmpty() || stored.size() >= crypto_pwhash_STRBYTES)
        return false;
    const QByteArray utf8 = password.toUtf8();
    return crypto_pwhash_str_verify(stored.constData(), utf8.constData(), quint64(utf8.size())) == 0;
}

QString protectSecret(const QString& plain, const QString& keyFile)
{
    initSodium();
    const QByteArray key = installationKey(keyFile, true);
    const QByteArray message = plain.toUtf8();
    // Nonce, then MAC, then ciphertext: a 5-byte message takes 24 + 16 + 5 = 45 bytes, or 60
    // characters of Base64.
    QByteArray sealed(crypto_secretbox_NONCEBYTES + crypto_secretbox_MACBYTES + message.size(), Qt::Uninitialized);
    auto* nonce = reinterpret_cast<unsigned char*>(sealed.data());
    // A nonce must not repeat under one key, so each call draws a new one; it need not be secret
    // and travels with the text.
    randombytes_buf(nonce, crypto_secretbox_NONCEBYTES);
    crypto_secretbox_easy(nonce + crypto_secretbox_NONCEBYTES,
                          reinterpret_cast<const unsigned char*>(message.constData()), quint64(message.size()), nonce,
                          reinterpret_cast<const unsigned char*>(key.constData()));
    return QString::fromLatin1(sealed.toBase64());
}

std::optional<QString> unprotectSecret(const QString& sealedText, const QString& keyFile)
{
    initSodium();
    const auto decoded = QByteArray::fromBase64Encoding(sealedText.toLatin1(), QByteArray::AbortOnBase64DecodingErrors);
    // Below 40 bytes the size computed for the plain text would be negative; exactly 40 is a
    // sealed empty text.
    if (!decoded || decoded.decoded.size() < int(crypto_secretbox_NONCEBYTES + crypto_secretbox_MACBYTES))
        return std::nullopt;
    const QByteArray key = installationKey(keyFile, false);
    if (key.isEmpty())
        return std::nullopt;
    const QByteArray& sealed = decoded.decoded;
    QByteArray plain(sealed.size() - crypto_secretbox_NONCEBYTES - crypto_secretbox_MACBYTES, Qt::Uninitialized);
    const auto* nonce = reinterpret_cast<const unsigned char*>(sealed.constData());
    // The MAC is checked before anything is decrypted, so an altered text or a different key ends
    // here.
    if (crypto_secretbox_open_easy(reinterpret_cast<unsigned char*>(plain.data()), nonce + crypto_secretbox_NONCEBYTES,
                                   quint64(sealed.size() - crypto_secretbox_NONCEBYTES), nonce,
                                   reinterpret_cast<const unsigned char*>(key.constData()))
        != 0)
        return std::nullopt;
    return QString::fromUtf8(plain);
}

} // namespace platform
