#pragma once

#include <QString>
#include <optional>

namespace platform {

// Login and operation passwords are kept only as libsodium password hashes.
// The program hashes at the interactive cost. The test runs set
// QUARROW_PASSWORD_HASH_COST=minimum: they hash hundreds of passwords, and
// the cost is part of the hash text, so either kind verifies the same way.
// A password is hashed and verified as its caller passes it: the callers
// drop the white space at its ends (QString::trimmed()) and nothing more,
// never as platform::trimmedText drops texts, since every stored hash was
// made so.
enum class HashCost { Interactive, Minimum };
HashCost passwordHashCost();
QString hashPassword(const QString& password);
QString hashPassword(const QString& password, HashCost cost);
// False also for anything that is not a hash (a stored plain text never
// passes: there is no way back from a hash to compare against).
bool verifyPassword(const QString& hash, const QString& password);

// Secrets that must be read back (the database password of the settings
// file) are sealed with a key that belongs to this installation: a random
// key file, readable by its owner only, made on first use.
QString protectSecret(const QString& plain, const QString& keyFile);
// The plain text, or nothing when the text was not sealed with this key.
std::optional<QString> unprotectSecret(const QString& sealed, const QString& keyFile);

} // namespace platform
