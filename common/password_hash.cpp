/*
 * Hashes and checks passwords with PBKDF2-HMAC-SHA256 from OpenSSL's crypto library, which is
 * loaded on first use. hashPassword draws a random salt, runs derive and writes the four-field
 * text. verifyPassword reads that text back through parse, derives again with the stored salt,
 * iteration count and hash length, and compares the two results with CRYPTO_memcmp. A failure to
 * load the library, draw random bytes or derive gives an empty string or false, never an
 * exception.
 */
#include "common/password_hash.h"

#include "platform/os/lazy_library.h"

#include <QByteArray>
#include <QStringList>

#include <openssl/crypto.h>
#include <openssl/evp.h>
#include <openssl/rand.h>

namespace {

// OpenSSL's crypto library is opened at the first password, not at the start.
#define KV_CRYPTO_FUNCTIONS(X)                                                                               \
    X(CRYPTO_memcmp)                                                                                         \
    X(EVP_sha256)                                                                                            \
    X(PKCS5_PBKDF2_HMAC)                                                                                     \
    X(RAND_bytes)
KV_LAZY_LIBRARY(CryptoLib, "crypto", 3, KV_CRYPTO_FUNCTIONS)

constexpr int kSaltBytes = 16;
constexpr int kHashBytes = 32;
constexpr int kIterations = 100000;
// The same cap bounds the counts hashPassword accepts, through the qBound below.
constexpr int kMaxIterations = 10000000; // a stored text can not make us spin forever

// The result is empty when the library does not load or PBKDF2 fails, and both callers treat empty
// as failure.
QByteArray derive(const QString& plain, const QByteArray& salt, int iterations, int length) {
    const QByteArray pw = plain.toUtf8();
    QByteArray out(length, Qt::Uninitialized);
    if (!CryptoLib::load()) return {};
    if (CryptoLib::get().PKCS5_PBKDF2_HMAC(pw.constData(), static_cast<int>(pw.size()),
                                           reinterpret_cast<const unsigned char*>(salt.constData()),
                                           static_cast<int>(salt.size()), iterations,
                                           CryptoLib::get().EVP_sha256(), length,
                                           reinterpret_cast<unsigned char*>(out.data())) != 1)
        return {};
    return out;
}

struct Parsed {
    int iterations = 0;
    QByteArray salt, hash;
};

// "pbkdf2-sha256$100000$<salt>$<hash>" splits into exactly four parts, so a '$' anywhere else
// gives more parts and fails.
bool parse(const QString& stored, Parsed& p) {
    const QStringList parts = stored.split(QLatin1Char('$'));
    if (parts.size() != 4 || parts.at(0) != QLatin1String("pbkdf2-sha256")) return false;
    bool ok = false;
    p.iterations = parts.at(1).toInt(&ok);
    // Counts outside 1..10000000, or text that is not a number such as "abc", are refused.
    if (!ok || p.iterations < 1 || p.iterations > kMaxIterations) return false;
    const auto salt =
        QByteArray::fromBase64Encoding(parts.at(2).toLatin1(), QByteArray::AbortOnBase64DecodingErrors);
    const auto hash =
        QByteArray::fromBase64Encoding(parts.at(3).toLatin1(), QByteArray::AbortOnBase64DecodingErrors);
    // The salt must decode to at least one byte and the hash to at least 16, so an empty or very
    // short stored hash never verifies.
    if (!salt || !hash || salt.decoded.isEmpty() || hash.decoded.size() < 16) return false;
    p.salt = salt.decoded;
    p.hash = hash.decoded;
    return true;
}

} // namespace

QString hashPassword(const QString& plain, int iterations) {
    // For example, 0 becomes 1 and 20000000 becomes 10000000.
    iterations = qBound(1, iterations, kMaxIterations);
    QByteArray salt(kSaltBytes, Qt::Uninitialized);
    // Without random bytes no hash is written at all, so no text with an unsalted hash is
    // produced.
    if (!CryptoLib::load() ||
        CryptoLib::get().RAND_bytes(reinterpret_cast<unsigned char*>(salt.data()), kSaltBytes) != 1)
        return {};
    const QByteArray hash = derive(plain, salt, iterations, kHashBytes);
    if (hash.isEmpty()) return {};
    // With the defaults, the 16-byte salt is 24 base64 characters and the 32-byte hash is 44.
    return QStringLiteral("pbkdf2-sha256$%1$%2$%3")
        .arg(iterations)
        .arg(QString::fromLatin1(salt.toBase64()), QString::fromLatin1(hash.toBase64()));
}

QString hashPassword(const QString& plain) {
    return hashPassword(plain, kIterations);
}

// Only the text's shape is checked here; the crypto library is not loaded.
bool isPasswordHash(const QString& stored) {
    Parsed p;
    return parse(stored, p);
}

bool verifyPassword(const QString& plain, const QString& stored) {
    Parsed p;
    if (!parse(stored, p)) return false;
    // The stored hash's own length is derived, so stored hashes of any length of 16 bytes or more
    // still compare.
    const QByteArray got = derive(plain, p.salt, p.iterations, static_cast<int>(p.hash.size()));
    // When derive fails, got is empty and this returns false, so get() below runs only after a
    // successful load.
    if (got.size() != p.hash.size()) return false;
    return CryptoLib::get().CRYPTO_memcmp(got.constData(), p.hash.constData(),
                                          static_cast<size_t>(got.size())) == 0;
}
