// The entry points libFuzzer calls in nerith-fuzz: the environment variable NERITH_FUZZ_TARGET
// names the target this run fuzzes, and every input goes to that target's function.
#include "FuzzTargets.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>

namespace {

int (*g_target)(const uint8_t*, size_t) = nullptr;

} // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
    const char* name = std::getenv("NERITH_FUZZ_TARGET");
    for (size_t i = 0; name != nullptr && i < kNerithFuzzTargetCount; ++i)
        if (std::strcmp(name, kNerithFuzzTargets[i].name) == 0) {
            g_target = kNerithFuzzTargets[i].run;
            return 0;
        }
    std::fprintf(stderr, "nerith-fuzz: NERITH_FUZZ_TARGET must name one of the %zu fuzz targets (%s%s%s):\n",
                 kNerithFuzzTargetCount, name != nullptr ? "\"" : "", name != nullptr ? name : "it is not set",
                 name != nullptr ? "\" is none" : "");
    for (size_t i = 0; i < kNerithFuzzTargetCount; ++i)
        std::fprintf(stderr, "  %s\n", kNerithFuzzTargets[i].name);
    std::exit(2);
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    return g_target(data, size);
}
