// Writing texts and numbers into the panes of a layout. Game texts are UTF-8 with inline tags
// ("<CR>" line break, "<RG>", "<CLxx>" / "<CLNR>" colours, "<IMnn>" pad-button icons); the tags
// become the layout text converter's formatting codes and the text reaches the pane as 16-bit
// units. Every setter does nothing for a null pane.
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
// it only counts.
int32_t utf8ToUtf16(const char* utf8, char16_t* out);
// The characters of a text that its inline tags take and that do not show: a colour tag or line
// break is not shown at all, "<RG>" and an icon tag each show as one character.
int32_t countTagCharacters(const char* text);

void setPaneText(vxgl::scl::CPaneBase* pane, const char* utf8, bool applyFormat = true);
void setPaneNumber(vxgl::scl::CPaneBase* pane, int32_t value, bool showSign = false, bool leftAlign = false);
void setPaneFloat(vxgl::scl::CPaneBase* pane, float value, bool showSign = false, bool leftAlign = false);

} // namespace ambrix
