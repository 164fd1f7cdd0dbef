// The settings file (kavrun.ini and the till's own files), as a shop or a
// broken disk may leave it: every reading call on whatever bytes it holds.
#include "common/inifile.h"
#include "fuzz/fuzz_support.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    fuzz::ensureApplication();
    const IniFile ini(fuzz::writeInput(data, size, ".ini"));
    for (const QString& section : ini.sections()) {
        for (const QString& key : ini.keys(section)) {
            (void)ini.readString(section, key);
            (void)ini.valueExists(section, key);
        }
        (void)ini.sectionExists(section);
    }
    (void)ini.readString("AYARLAR", "SUNUCU_IP", "x");
    return 0;
}
