// Shift-JIS and UTF-8 conversions over the platform layer's converter.
#include "ambrix/file/CodePageConversion.h"

#include "platform/system/CodePage.h"

namespace ambrix {

// Both directions make one call to the platform converter with the code pages swapped. The length
// is passed along, so the view needs no terminator, and the substitute policy is chosen for
// characters that cannot be converted.
std::string shiftJisToUtf8(std::string_view text) {
    std::string converted;
    platform::convertCodePage(platform::kCodePageShiftJis, platform::kCodePageUtf8, text.data(), text.size(),
                              converted, platform::Unconvertible::substitute);
    return converted;
}

std::string utf8ToShiftJis(std::string_view text) {
    std::string converted;
    platform::convertCodePage(platform::kCodePageUtf8, platform::kCodePageShiftJis, text.data(), text.size(),
                              converted, platform::Unconvertible::substitute);
    return converted;
}

} // namespace ambrix
