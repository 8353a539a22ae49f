// UTF-8 character counting.
#include "ui/text/StringUtf8.h"

#include <algorithm>

#include "ui/text/JFontManager.h"

int32_t StringUtf8::length() const {
    int32_t count = 0;
    // The step is at least 1, so a byte reported as length 0 cannot stall the loop.
    for (size_t i = 0; i < m_text.size(); i += size_t(std::max(JFontManager::getUtf8Length(uint8_t(m_text[i])), 1)))
        ++count;
    return count;
}
