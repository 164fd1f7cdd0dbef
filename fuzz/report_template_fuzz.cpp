// Report templates are files a shop edits and copies between PCs: a load
// either takes the design or refuses it with a reason, and a design it took
// writes back to a template that loads again.
#include "fuzz/fuzz_support.h"
#include "platform/report/report.h"

#include <cstdlib>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    fuzz::ensureApplication();
    report::Report r;
    if (!r.loadFromXml(QByteArray(reinterpret_cast<const char*>(data), qsizetype(size)))) return 0;
    const QByteArray written = r.toXml();
    report::Report again;
    if (!again.loadFromXml(written)) abort(); // a design we wrote must read back
    return 0;
}
