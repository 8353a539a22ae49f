// The STR_ names that data files use for texts, fixed in the program: 92 groups, each a prefix,
// a category and a list of suffixes with their text ids (category x 65,536 + n).
#pragma once

#include <cstdint>

struct TextNameEntry {
    const char* suffix;
    int32_t id;
};

struct TextNameGroup {
    const char* prefix;
    int32_t category;
    const TextNameEntry* entries;
    int32_t count;
};

inline constexpr int kTextNameGroupCount = 92;
inline constexpr int kTextNameCount = 13805;

// The kTextNameGroupCount groups in lookup order.
const TextNameGroup* getTextNameGroups();
