// Programs the program downloads (the updater, the remote-support clients)
// are started only when a detached signature over the file's bytes verifies
// against the publisher's public key built into the program. The signature is
// fetched from the file's address + ".sig" (raw signature bytes, or their
// base64 text).
//
// Ed25519 keys sign the bytes themselves; RSA and EC keys sign SHA-256.
#pragma once

#include <QByteArray>
#include <QString>

namespace codesign {

// The publisher's public key (PEM) built into the program.
QByteArray builtInPublicKey();

// The key downloads are checked against: the built-in one unless replaced
// (tests sign with a key pair of their own).
QByteArray trustedPublicKey();
void setTrustedPublicKey(const QByteArray& pem); // empty restores the built-in key

bool verifySignature(const QByteArray& data, const QByteArray& signature, const QByteArray& publicKeyPem);
// Reads both files; false when either is missing or the signature does not verify.
bool verifyFileSignature(const QString& file, const QString& signatureFile,
                         const QByteArray& publicKeyPem = trustedPublicKey());

// The gate in front of starting a downloaded program: true when file verifies
// against the trusted key. Otherwise file and signatureFile are both deleted,
// so nothing unverified is left behind to be started later.
bool acceptDownload(const QString& file, const QString& signatureFile);

} // namespace codesign
