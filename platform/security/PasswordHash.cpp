/*
 * Turns passwords into stored texts and checks them against stored texts. storedForm sorts a
 * stored text into empty, Argon2id, old-encoding or unknown; hashPassword makes a new Argon2id
 * string with libsodium; verifyArgon2id checks one. spendCheckTime runs the same check against a
 * fixed string so that a refusal costs the same time. Every function here that calls libsodium's
 * hashing first passes through sodiumReady, which initialises the library once per process.
 */
#include "platform/security/PasswordHash.h"

#include <sodium.h>

namespace security {

namespace {

bool sodiumReady()
{
    // The static is initialised once, by C++ rules; sodium_init returns 0 on first success and 1
    // when already initialised, and both count as ready.
    static const bool ready = sodium_init() >= 0;
    return ready;
}

bool isLowerHex(const QString &text)
{
    for (QChar c : text) {
        if (!((c >= u'0' && c <= u'9') || (c >= u'a' && c <= u'f')))
            return false;
    }
    return true;
}

}  // namespace

StoredForm storedForm(const QString &stored)
{
    if (stored.isEmpty())
        return StoredForm::Empty;
    if (stored.startsWith(QLatin1String(crypto_pwhash_argon2id_STRPREFIX)))
        return StoredForm::Argon2id;
    // The old encoding is exactly 32 lower-case hexadecimal characters; upper-case letters or
    // another length give Unknown.
    if (stored.size() == 32 && isLowerHex(stored))
        return StoredForm::Legacy;
    return StoredForm::Unknown;
}

QString hashPassword(const QString &password)
{
    // The empty password is not hashed but kept as empty, non-null text, so storedForm later gives
    // Empty for it and a null result still means failure.
    if (password.isEmpty())
        return QString(QLatin1String(""));
    if (!sodiumReady())
        return QString();
    const QByteArray bytes = password.toUtf8();
    char out[crypto_pwhash_STRBYTES];
    if (crypto_pwhash_str_alg(out, bytes.constData(), static_cast<unsigned long long>(bytes.size()),
                              crypto_pwhash_OPSLIMIT_INTERACTIVE, crypto_pwhash_MEMLIMIT_INTERACTIVE,
                              crypto_pwhash_ALG_ARGON2ID13) != 0)
        return QString();
    return QString::fromLatin1(out);
}

bool verifyArgon2id(const QString &password, const QString &stored)
{
    if (!sodiumReady() || storedForm(stored) != StoredForm::Argon2id)
        return false;
    const QByteArray hash = stored.toLatin1();
    // The verifier needs a NUL-terminated string shorter than crypto_pwhash_STRBYTES; a longer
    // text is refused, and the zero-filled buffer supplies the terminator.
    if (hash.size() >= crypto_pwhash_STRBYTES)
        return false;
    char str[crypto_pwhash_STRBYTES] = {};
    memcpy(str, hash.constData(), static_cast<size_t>(hash.size()));
    const QByteArray bytes = password.toUtf8();
    return crypto_pwhash_str_verify(str, bytes.constData(), static_cast<unsigned long long>(bytes.size())) == 0;
}

void spendCheckTime(const QString &password)
{
    // Salt and digest are arbitrary (base64 of 16 and 32 bytes); the limits are those every new hash gets, so the
    // work is the same as for a real check.
    static const QString dummy =
        QStringLiteral("%1v=19$m=%2,t=%3,p=1$VGFybndpY2tEdW1teVNhbHQ$"
                       "bm8gcGFzc3dvcmQgaGFzaGVzIHRvIHRoZXNlIDMyIGJ5dGVz")
            .arg(QLatin1String(crypto_pwhash_argon2id_STRPREFIX))
            .arg(qulonglong(crypto_pwhash_MEMLIMIT_INTERACTIVE / 1024))
            .arg(qulonglong(crypto_pwhash_OPSLIMIT_INTERACTIVE));
    // The result is ignored: only the time spent matters.
    verifyArgon2id(password, dummy);
}

bool equalsConstantTime(const QByteArray &a, const QByteArray &b)
{
    if (a.size() != b.size())
        return false;
    if (a.isEmpty())
        return true;
    return sodium_memcmp(a.constData(), b.constData(), static_cast<size_t>(a.size())) == 0;
}

}  // namespace security
