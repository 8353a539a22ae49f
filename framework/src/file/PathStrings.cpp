// Portable forms of the path string routines. The block-wise originals and these give the same
// results; the byte loops below never read past a terminator.
#include "ambrix/file/PathStrings.h"

#include <cctype>
#include <cstring>

#include "ambrix/system/CpuInfo.h"

namespace ambrix {

namespace {
// Texts at most this long are compared whole even in the counted comparison.
constexpr size_t kShortCountedLength = 16;
} // namespace

bool hasSse42() {
    const CpuInfo* info = getCpuInfo();
    return info != nullptr && info->hasSse42();
}

size_t fastStrlen(const char* text) { return std::strlen(text); }

int fastStrcmp(const char* a, const char* b) {
    const int order = std::strcmp(a, b);
    return order < 0 ? -1 : (order > 0 ? 1 : 0);
}

int fastStrcmp(const char* a, size_t, const char* b, size_t) { return fastStrcmp(a, b); }

char* replaceAll(char* text, size_t capacity, const char* sought, const char* replacement) {
    const size_t soughtLength = std::strlen(sought);
    const size_t replacementLength = std::strlen(replacement);
    if (soughtLength == replacementLength || soughtLength == 0)
        return text;
    size_t length = std::strlen(text);
    char* cursor = text;
    while (char* found = std::strstr(cursor, sought)) {
        const size_t grownLength = length - soughtLength + replacementLength;
        if (grownLength + 1 > capacity)
            break;
        char* tail = found + soughtLength;
        // The tail moves with its terminator.
        std::memmove(found + replacementLength, tail, std::strlen(tail) + 1);
        std::memcpy(found, replacement, replacementLength);
        length = grownLength;
        cursor = found + replacementLength;
    }
    return text;
}

int wildcardMatch(const char* pattern, const char* text) {
    // Greedy matching with one backtrack point: the latest '*' and where its run ended.
    const char* star = nullptr;
    const char* resume = nullptr;
    while (*text != 0) {
        if (*pattern == '*') {
            star = pattern++;
            resume = text;
        } else if (*pattern == '?' || *pattern == *text) {
            ++pattern;
            ++text;
        } else if (star != nullptr) {
            pattern = star + 1;
            text = ++resume;
        } else {
            return 0;
        }
    }
    while (*pattern == '*')
        ++pattern;
    return *pattern == 0 ? 1 : 0;
}

int toUpperInPlace(char* text) {
    if (text == nullptr)
        return -1;
    for (char* p = text; *p != 0; ++p) {
        const int c = static_cast<unsigned char>(*p);
        if (std::islower(c))
            *p = static_cast<char>(std::toupper(c));
    }
    return 0;
}

int compareDateTime(const PackedDateTime& a, const PackedDateTime& b) {
    const int fieldsA[] = {a.year, a.month, a.day, a.hour, a.minute, a.second};
    const int fieldsB[] = {b.year, b.month, b.day, b.hour, b.minute, b.second};
    for (int i = 0; i < 6; ++i) {
        if (fieldsA[i] != fieldsB[i])
            return fieldsA[i] > fieldsB[i] ? 1 : -1;
    }
    return 0;
}

int compareCounted(const char* a, size_t lengthA, const char* b, size_t lengthB) {
    if (lengthA <= kShortCountedLength || lengthB <= kShortCountedLength)
        return std::strcmp(a, b) == 0 ? 0 : 1;
    // A shorter second text differs at its terminator; stopping there keeps the read inside it.
    if (lengthB < lengthA)
        return 1;
    return std::memcmp(a, b, lengthA) == 0 ? 0 : 1;
}

} // namespace ambrix
