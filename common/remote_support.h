// The remote-support clients of the main menu ("Destek", "ZELTOR") and the
// login form ("Yardım", the picture): clear the leftovers, end a running
// client, check the update server is reachable, start the client from the
// program's folder, or offer to download it from the update server.
//
// A downloaded client is started only when its detached signature
// (<client>.sig, fetched beside it) verifies against the support key
// "kavrun-support.pem" in the program's folder; without the key nothing
// downloaded is ever started.
#pragma once

#include <QString>

enum class RemoteSupportEntry { Destek, Zeltor, LoginHelp, LoginPicture };

struct RemoteSupportClient {
    QString client;       // "ammyy.exe" / "kavrunCMX.exe"
    bool deleteLeftovers; // files "aa_v3.*" of the current directory
    QString noInternet;   // message when the update server is not reachable
    QString question;     // asked when the client is missing
    bool waitAfterDownload;
};

RemoteSupportClient remoteSupportClient(RemoteSupportEntry entry);

// Runs the flow. updateServer is the base address ("https://host[:port]");
// the client is fetched from updateServer + "/" + client.
// Returns true when the client was started.
bool runRemoteSupport(RemoteSupportEntry entry, const QString& updateServer);

// Detached signature check (RSA or ECDSA over SHA-256, raw or base64 DER):
// true when signatureFile signs file under the PEM public key.
bool verifyFileSignature(const QString& file, const QString& signatureFile, const QString& publicKeyPem);
