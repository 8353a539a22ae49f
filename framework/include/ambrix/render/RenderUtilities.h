// A small value record the render passes share: a named list.
#pragma once

#include <cstdint>
#include <vector>

namespace ambrix {

// An id, a name of at most 23 characters, a list of values and a word.
struct NamedValueList {
    int32_t id = 0;
    char name[24] = {};
    std::vector<int32_t> values;
    int32_t word = 0;

    // Copies the name (cut to 23 characters; null gives ""), empties the list, appends value unless
    // it is -1 and zeroes the word.
    void init(int32_t id, const char* name, int32_t value);
};

} // namespace ambrix
