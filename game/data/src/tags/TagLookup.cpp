// Lookups in the tag tables and the general resolver.
#include <cstring>

#include "TagResolverPrefixes.h"
#include "data/tags/TagForwarders.h"
#include "data/tags/TagTables.h"

namespace {

bool isNullOrEmpty(const char* text) { return text == nullptr || text[0] == '\0'; }

bool validGroup(TagGroup group) { return int32_t(group) >= 0 && int32_t(group) < kTagGroupCount; }

// The party members' parameter numbers of the PARTY_PARAM_ rows.
constexpr int32_t kPartyParamValues[kPartyParamTagCount] = {2, 3, 4, 5, 6, 7, 42, 43, 44, 45, 46, 47};

// A decimal number read from the start: an optional '-', then the leading digits. Wraps as a
// 32-bit value rather than overflowing.
int32_t leadingNumber(const char* text) {
    // Only one leading minus is taken. A minus with no digits after it gives 0, and reading stops
    // at the first other character, so 12abc gives 12.
    const bool negative = *text == '-';
    if (negative)
        ++text;
    uint32_t value = 0;
    for (; *text >= '0' && *text <= '9'; ++text)
        value = value * 10u + uint32_t(*text - '0');
    // Negation is done on the unsigned value, where wrapping is defined.
    return int32_t(negative ? 0u - value : value);
}

int32_t forwardToItems(tagresolver::Forward forward, const char* text) {
    switch (forward) {
    case tagresolver::Forward::ItemUse: return findItemUseTag(text);
    case tagresolver::Forward::ItemCategory: return findItemCategoryTag(text);
    case tagresolver::Forward::Item: return findItemTag(text);
    default: return -1;
    }
}

} // namespace

// Binary search through sortedRows, which lists row numbers in strcmp order while the rows keep
// their own order. The value returned is the row number, not the place in the sorted list. If
// sortedRows is not in that order, tags that exist can be missed.
int32_t findTag(TagGroup group, const char* tag) {
    if (isNullOrEmpty(tag) || !validGroup(group))
        return -1;
    const TagTable& table = getTagTable(group);
    int32_t low = 0;
    int32_t high = table.count;
    while (low < high) {
        const int32_t middle = low + (high - low) / 2;
        const uint16_t row = table.sortedRows[middle];
        const int order = std::strcmp(table.rows[row], tag);
        if (order == 0)
            return row;
        if (order < 0)
            low = middle + 1;
        else
            high = middle;
    }
    return -1;
}

// Needs no sorted list, and gives the lowest row if a tag occurs twice.
int32_t findTagByScan(TagGroup group, const char* tag) {
    if (isNullOrEmpty(tag) || !validGroup(group))
        return -1;
    const TagTable& table = getTagTable(group);
    for (int32_t row = 0; row < table.count; ++row) {
        if (std::strcmp(table.rows[row], tag) == 0)
            return row;
    }
    return -1;
}

const char* getTagName(TagGroup group, int32_t value, const char* noneText) {
    if (!validGroup(group))
        return noneText;
    const TagTable& table = getTagTable(group);
    return value >= 0 && value < table.count ? table.rows[value] : noneText;
}

// The row is only a step: row 6 stands for parameter 42, so findTag alone would give the wrong
// number for this group.
int32_t findPartyParamTag(const char* tag) {
    const int32_t row = findTag(TagGroup::PartyParam, tag);
    return row >= 0 ? kPartyParamValues[row] : -1;
}

int32_t findTagValue(const char* text) {
    if (isNullOrEmpty(text))
        return -1;
    // Numbers are tested before the prefixes. A text of -1 gives the same value as a tag that was
    // not found.
    if ((text[0] >= '0' && text[0] <= '9') || text[0] == '-')
        return leadingNumber(text);
    for (const tagresolver::Prefix& prefix : tagresolver::kPrefixes) {
        // The first prefix that fits decides. If its table lacks the tag the answer is -1, and no
        // later prefix is tried.
        if (std::strncmp(text, prefix.text, std::strlen(prefix.text)) != 0)
            continue;
        // Must come before the group is used, because forwarded prefixes carry TagGroup::Count,
        // which findTag rejects.
        if (prefix.forward != tagresolver::Forward::None)
            return forwardToItems(prefix.forward, text);
        if (prefix.group == TagGroup::PartyParam)
            return findPartyParamTag(text);
        return findTag(prefix.group, text);
    }
    return -1;
}
