// Programs the shell downloads (the updater, the remote-support clients) are
// started only when a detached signature over the file's bytes verifies
// against the public key built into the program. The signature is fetched
// from the file's address + ".sig" (raw signature bytes, or their base64).
//
// Ed25519 keys sign the bytes themselves; RSA and EC keys sign SHA-256.
#pragma once

#include <QByteArray>
#include <QString>

namespace shell {

// The publisher's public key (PEM) built into the program.
QByteArray builtInPublicKey();

// The key downloads are checked against: the built-in one unless replaced
// (tests sign with a key of their own).
QByteArray trustedPublicKey();
void setTrustedPublicKey(const QByteArray& pem); // empty restores the built-in key

bool verifySignature(const QByteArray& data, const QByteArray& signature, const QByteArray& publicKeyPem);
// Reads both files; false when either is missing or the signature does not verify.
bool verifyFileSignature(const QString& file, const QString& signatureFile,
                         const QByteArray& publicKeyPem = trustedPublicKey());

} // namespace shell
