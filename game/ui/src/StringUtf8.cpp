// UTF-8 character counting.
#include "ui/StringUtf8.h"

namespace {

// Judges by the lead byte alone; a stray continuation byte, 0x80 to 0xBF, counts as one character.
size_t sequenceLength(uint8_t lead) {
    if (lead < 0xC0)
        return 1;
    if (lead < 0xE0)
        return 2;
    if (lead < 0xF0)
        return 3;
    if (lead < 0xF8)
        return 4;
    if (lead < 0xFC)
        return 5;
    return 6;
}

} // namespace

int32_t StringUtf8::length() const {
    int32_t count = 0;
    // The bytes C3 A9 take one step of two and count once.
    for (size_t i = 0; i < m_text.size(); i += sequenceLength(uint8_t(m_text[i])))
        ++count;
    return count;
}
