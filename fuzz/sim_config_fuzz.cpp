// The device simulator's configuration file, as someone may edit it.
#include "fiscal/sim/inposext_sim.h"
#include "fuzz/fuzz_support.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    fuzz::ensureApplication();
    const QByteArray path = fuzz::writeInput(data, size, ".conf").toLocal8Bit();
    (void)inposextsim_load_config(path.constData());
    (void)inposextsim_state();
    return 0;
}
