/*
 * Checks that a file carries a detached signature made by a given public key, with OpenSSL's
 * crypto functions reached through CryptoLib, which is loaded on the first check. verifySignature
 * reads the PEM key, picks the digest by key type and runs a one-shot digest verify.
 * verifyFileSignature reads both files and tries the signature as raw bytes, then as base64 text.
 * acceptDownload checks against trustedPublicKey, which is the replaced key while one is set and
 * the built-in key otherwise, and deletes both files when the check fails.
 */
#include "common/code_signature.h"

#include "platform/os/lazy_library.h"

#include <QFile>

#include <openssl/bio.h>
#include <openssl/evp.h>
#include <openssl/pem.h>

#include <memory>

namespace {

// OpenSSL's crypto library is opened at the first check, not at the start.
#define KV_CRYPTO_FUNCTIONS(X)                                                                               \
    X(BIO_free)                                                                                              \
    X(BIO_new_mem_buf)                                                                                       \
    X(EVP_DigestVerify)                                                                                      \
    X(EVP_DigestVerifyInit)                                                                                  \
    X(EVP_MD_CTX_free)                                                                                       \
    X(EVP_MD_CTX_new)                                                                                        \
    X(EVP_PKEY_base_id)                                                                                      \
    X(EVP_PKEY_free)                                                                                         \
    X(EVP_sha256)                                                                                            \
    X(PEM_read_bio_PUBKEY)
KV_LAZY_LIBRARY(CryptoLib, "crypto", 3, KV_CRYPTO_FUNCTIONS)

} // namespace

namespace codesign {

namespace {
// Publisher key of Kavrun downloads (Ed25519). Only the public half lives here.
constexpr char kPublisherKey[] = "-----BEGIN PUBLIC KEY-----\n"
                                 "MCowBQYDK2VwAyEAaK0uu5LBryijIDvnKYmF8PPTsF+r7F6JRchK2M4IV34=\n"
                                 "-----END PUBLIC KEY-----\n";

// Shared by every call: while it is empty, trustedPublicKey falls back to the built-in key, so
// setting an empty PEM restores that key.
QByteArray& replacedKey() {
    static QByteArray key;
    return key;
}

// ok is false only when the file cannot be opened; an empty file gives ok true and empty bytes,
// and an empty signature is then refused by verifySignature.
QByteArray readAll(const QString& path, bool* ok) {
    QFile f(path);
    *ok = f.open(QIODevice::ReadOnly);
    return *ok ? f.readAll() : QByteArray();
}

// A signature file may hold the raw bytes or their base64 text.
QByteArray decodeBase64(const QByteArray& raw) {
    // Aborting on any non-base64 character means raw binary bytes decode to nothing rather than to
    // a partial signature.
    auto decoded = QByteArray::fromBase64Encoding(raw.trimmed(), QByteArray::AbortOnBase64DecodingErrors);
    return decoded ? decoded.decoded : QByteArray();
}
} // namespace

QByteArray builtInPublicKey() {
    return QByteArray(kPublisherKey);
}

QByteArray trustedPublicKey() {
    return replacedKey().isEmpty() ? builtInPublicKey() : replacedKey();
}

void setTrustedPublicKey(const QByteArray& pem) {
    replacedKey() = pem;
}

bool verifySignature(const QByteArray& data, const QByteArray& signature, const QByteArray& publicKeyPem) {
    if (signature.isEmpty() || publicKeyPem.isEmpty()) return false;
    if (!CryptoLib::load()) return false; // nothing can be verified, so nothing is trusted
    const CryptoLib& c = CryptoLib::get();
    // Each OpenSSL object is owned by a unique_ptr with the matching free function, so every early
    // return below releases what was made so far.
    std::unique_ptr<BIO, decltype(&BIO_free)> bio(
        c.BIO_new_mem_buf(publicKeyPem.constData(), static_cast<int>(publicKeyPem.size())), c.BIO_free);
    if (!bio) return false;
    std::unique_ptr<EVP_PKEY, decltype(&EVP_PKEY_free)> key(
        c.PEM_read_bio_PUBKEY(bio.get(), nullptr, nullptr, nullptr), c.EVP_PKEY_free);
    if (!key) return false;
    std::unique_ptr<EVP_MD_CTX, decltype(&EVP_MD_CTX_free)> ctx(c.EVP_MD_CTX_new(), c.EVP_MD_CTX_free);
    if (!ctx) return false;
    const int type = c.EVP_PKEY_base_id(key.get());
    // Ed25519 and Ed448 verify the message itself and need a null digest; other key types are
    // checked over SHA-256.
    const EVP_MD* md = (type == EVP_PKEY_ED25519 || type == EVP_PKEY_ED448) ? nullptr : c.EVP_sha256();
    if (c.EVP_DigestVerifyInit(ctx.get(), nullptr, md, nullptr, key.get()) != 1) return false;
    const int rc = c.EVP_DigestVerify(
        ctx.get(), reinterpret_cast<const unsigned char*>(signature.constData()),
        static_cast<size_t>(signature.size()), reinterpret_cast<const unsigned char*>(data.constData()),
        static_cast<size_t>(data.size()));
    // Only 1 means a match; 0 (mismatch) and negative values (errors) both give false.
    return rc == 1;
}

bool verifyFileSignature(const QString& file, const QString& signatureFile, const QByteArray& publicKeyPem) {
    bool ok = false;
    const QByteArray data = readAll(file, &ok);
    if (!ok) return false;
    const QByteArray sig = readAll(signatureFile, &ok);
    if (!ok) return false;
    // The raw form is tried first. A 64-byte Ed25519 signature stored as 88 characters of base64
    // fails here because of its length, then verifies once decoded.
    if (verifySignature(data, sig, publicKeyPem)) return true;
    const QByteArray decoded = decodeBase64(sig);
    return !decoded.isEmpty() && verifySignature(data, decoded, publicKeyPem);
}

bool acceptDownload(const QString& file, const QString& signatureFile) {
    if (verifyFileSignature(file, signatureFile, trustedPublicKey())) return true;
    QFile::remove(file);
    QFile::remove(signatureFile);
    return false;
}

} // namespace codesign
