// The table of fuzz targets that nerith-fuzz is built with (FuzzTargets.cpp, written by the build).
#pragma once

#include <cstddef>
#include <cstdint>

struct NerithFuzzTarget {
    const char* name;
    int (*run)(const uint8_t* data, size_t size);
};

extern const NerithFuzzTarget kNerithFuzzTargets[];
extern const size_t kNerithFuzzTargetCount;
