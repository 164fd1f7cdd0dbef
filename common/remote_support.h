// The remote-support clients of the main menu ("Destek", "ZELTOR") and the
// login form ("Yardım", the picture): clear the leftovers, end a running
// client, check the update server is reachable, start the client from the
// program's folder, or offer to download it from the update server.
//
// A downloaded client is started only when its detached signature
// (<client>.sig, fetched beside it) verifies against the publisher key built
// into the program (common/code_signature.h); otherwise the download and its
// signature are deleted.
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
