// The attribute names of an article element's five condition and five result slots: the kind, then
// the first and second argument.
#pragma once

#include <cstddef>
#include <cstdint>
#include <cstring>

#include "battle/data/ChannelTable.h"

namespace articleslots {

constexpr const char* kConditionKind[ChArticleData::kSlotCount] = {"condition0", "condition1", "condition2",
                                                                   "condition3", "condition4"};
constexpr const char* kConditionArgument[ChArticleData::kSlotCount][2] = {
    {"c0p0", "c0p1"}, {"c1p0", "c1p1"}, {"c2p0", "c2p1"}, {"c3p0", "c3p1"}, {"c4p0", "c4p1"}};
constexpr const char* kResultKind[ChArticleData::kSlotCount] = {"result0", "result1", "result2", "result3",
                                                                "result4"};
constexpr const char* kResultArgument[ChArticleData::kSlotCount][2] = {
    {"r0p0", "r0p1"}, {"r1p0", "r1p1"}, {"r2p0", "r2p1"}, {"r3p0", "r3p1"}, {"r4p0", "r4p1"}};

inline bool isSlot(int32_t slot) { return slot >= 0 && slot < ChArticleData::kSlotCount; }

// The position of name in names, minus 1 (the first name stands for -1); -1 when none is equal.
template <size_t N>
int32_t findKind(const char* const (&names)[N], const char* name) {
    if (name == nullptr)
        return -1;
    for (size_t i = 0; i < N; ++i)
        if (std::strcmp(names[i], name) == 0)
            return int32_t(i) - 1;
    return -1;
}

// The name of kind; the empty name outside the table.
template <size_t N>
const char* kindName(const char* const (&names)[N], int32_t kind) {
    return kind >= -1 && size_t(kind + 1) < N ? names[kind + 1] : "";
}

} // namespace articleslots
