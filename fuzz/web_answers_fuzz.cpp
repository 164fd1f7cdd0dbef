// What web servers answer: the update server's version file and the central
// bank's daily rates. Either may be anything a proxy or a captive portal sends.
#include "fuzz/fuzz_support.h"
#include "shell/netfetch.h"

#include <cstdlib>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    fuzz::ensureApplication();
    const QByteArray body(reinterpret_cast<const char*>(data), qsizetype(size));
    (void)shell::parseVersion(body);
    if (const auto rates = shell::parseExchangeRates(body)) {
        if (rates->dollar.size() > 6 || rates->euro.size() > 6) abort(); // the labels show six characters
    }
    return 0;
}
