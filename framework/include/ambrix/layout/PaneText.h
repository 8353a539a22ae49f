// Writing texts and numbers into the panes of a layout. Game texts are UTF-8 with inline tags
// ("<CR>" line break, "<RG>", "<CLxx>" / "<CLNR>" colours, "<IMnn>" pad-button icons); the tags
// become the layout text converter's formatting codes and the text reaches the pane as 16-bit
// units. Every setter does nothing for a null pane.
//
// The tag rewrite runs four passes ("<CR>" to a line feed, "<RG>" to "R", colours to "^01~xx~" and
// "^02", icons 00 to 30 to the text image's "^B1~nn~"); each pass scans again from the start of
// what the previous replacement left, so a replacement can complete a tag of the same pass.
#pragma once

#include <cstdint>
#include <string>

namespace vxgl::scl {
class CPaneBase;
}

namespace ambrix {

// The tag rewrite alone.
void convertTextTags(const char* text, std::string& out);
// Decodes UTF-8 into 16-bit units (no terminator); answers the number of units. With a null output
// it only counts. A sequence cut short by the terminator ends there (nothing past the terminator
// is read); four-byte sequences give U+FFFD.
int32_t utf8ToUtf16(const char* utf8, char16_t* out);
// The characters the inline tags of a text take beyond what they show: 4 per "<CR>", 3 per
// "<RG>", 6 per colour tag ("<CLNR>" or "<CLxx>"), 5 per icon tag "<IM00>" to "<IM30>". Wrapping
// code subtracts it from a text's length.
int32_t countTagOverhead(const char* text);

// Rewrites the tags and hands the text to the pane. With applyFormat the pane's line-break mode
// becomes 1 and its formatting flags 0 when the text breaks lines itself (a line feed or "^00"),
// else they keep their value with the no-line-start and no-line-end rules (bits 0 and 1) added.
void setPaneText(vxgl::scl::CPaneBase* pane, const char* utf8, bool applyFormat = true);
void setPaneNumber(vxgl::scl::CPaneBase* pane, int32_t value, bool showSign = false, bool leftAlign = false);
void setPaneFloat(vxgl::scl::CPaneBase* pane, float value, bool showSign = false, bool leftAlign = false);
// One colour in the four main colours of a text pane's text (0xAABBGGRR).
void setPaneTextColor(vxgl::scl::CPaneBase* pane, uint32_t color);
// Sets a text pane's formatting flags to 17 (no-line-start rule and hanging characters).
void setPaneTextOptions(vxgl::scl::CPaneBase* pane);
inline constexpr uint32_t kTextFormatNoLineStart = 1u << 0;
inline constexpr uint32_t kTextFormatNoLineEnd = 1u << 1;
inline constexpr uint32_t kTextFormatHanging = 1u << 4;
// Layout units per window pixel of the fixed margins text sizing uses.
inline constexpr float getLayoutUnitScale() { return 0.5f; }

} // namespace ambrix
