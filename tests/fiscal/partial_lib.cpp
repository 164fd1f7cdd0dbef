// A device library that lacks most entry points: only initialize, close and
// ecr_state exist. The component must load it and never call what is missing.
#include <cstdint>

#define PARTIAL_EXPORT extern "C" __attribute__((visibility("default")))

PARTIAL_EXPORT int32_t inposext_initialize(uint32_t, const char*, const char*, uint16_t, uint32_t) {
    return 0;
}
PARTIAL_EXPORT void inposext_close() {}
PARTIAL_EXPORT int32_t inposext_ecr_state(uint32_t, int32_t* state) {
    *state = 7;
    return 0;
}
