#pragma once

#include <QByteArray>
#include <QString>

// How passwords are kept in the users table. A password set or changed is stored as an Argon2id string
// ("$argon2id$…", interactive limits, the whole UTF-8 password counting); the empty password is stored as empty
// text. Texts of the old encoding (32 lower-case hexadecimal characters) are still recognised so that such a user
// can log in once and be moved to Argon2id.
namespace security {

enum class StoredForm { Empty, Argon2id, Legacy, Unknown };

StoredForm storedForm(const QString &stored);

// The Argon2id string of a password, the empty text for the empty password; a null QString when the hash could not
// be made (out of memory).
QString hashPassword(const QString &password);

// Checks a password against an Argon2id string in constant time.
bool verifyArgon2id(const QString &password, const QString &stored);

// Spends the time of one Argon2id check of `password`, against a fixed string with the limits of hashPassword that no
// password matches. A login that finds no user, or a stored text that needs no Argon2id check, runs this so that
// its answer takes as long as a wrong password for a known user: user names cannot be probed by timing.
void spendCheckTime(const QString &password);

// Compares two texts without leaking where they first differ; texts of different length never match.
bool equalsConstantTime(const QByteArray &a, const QByteArray &b);

}  // namespace security
