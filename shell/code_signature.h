// The signature checks of downloaded programs live in common/ (the
// remote-support clients use them too); the shell reaches them by its own
// names as before.
#pragma once

#include "common/code_signature.h"

namespace shell {

using codesign::acceptDownload;
using codesign::builtInPublicKey;
using codesign::setTrustedPublicKey;
using codesign::trustedPublicKey;
using codesign::verifyFileSignature;
using codesign::verifySignature;

} // namespace shell
