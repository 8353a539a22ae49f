// Pane text setters and the inline-tag rewrite.
#include "ambrix/layout/PaneText.h"

#include <cstdio>
#include <string_view>
#include <vector>

#include "ambrix/layout/TextImage.h"
#include "screenlayout/PaneBase.h"
#include "screenlayout/Layout.h"
#include "screenlayout/TextBoxPane.h"

namespace ambrix {

namespace {

// Turns tagged UTF-8 text into the text of a pane. In setPaneText(), convertTextTags() rewrites
// the tags as control codes, the format flags are chosen from the result, and utf8ToUtf16()
// decodes it for the pane. The number setters format into a local buffer and take the same path.
// countTagOverhead() instead works on the raw text, before conversion.
constexpr int32_t kLastIcon = 30;

// Every scan starts again at the beginning, so a replacement that completes another tag of the
// same pass is rewritten too.
void replaceAll(std::string& text, const std::string& from, const std::string& to) {
    // The loop ends only if the replacement does not contain the tag itself, which holds for the
    // calls below.
    for (size_t at = text.find(from); at != std::string::npos; at = text.find(from))
        text.replace(at, from.size(), to);
}

} // namespace

void convertTextTags(const char* text, std::string& out) {
    out = text != nullptr ? text : "";
    replaceAll(out, "<CR>", "\n");
    replaceAll(out, "<RG>", "R");
    // Has to run before the general loop, which would read <CLNR> as code NR and write ^01~NR~.
    replaceAll(out, "<CLNR>", "^02");
    // "<CL" + two code characters + one more character (the closing '>', whatever it is).
    for (size_t at = out.find("<CL"); at != std::string::npos; at = out.find("<CL")) {
        const std::string code = out.substr(at + 3, 2);
        // <CL05> becomes ^01~05~. A tag cut short by the end of the text is replaced up to that
        // end.
        out.replace(at, std::min<size_t>(6, out.size() - at), "^01~" + code + "~");
    }
    // The icon number advances only when its tag is no longer found, so repeats of one icon are
    // all replaced. The loop ends early once no <IM is left, and tags numbered above kLastIcon
    // stay in the text.
    for (int32_t icon = 0; icon <= kLastIcon && out.find("<IM") != std::string::npos;) {
        char tag[8];
        std::snprintf(tag, sizeof(tag), "<IM%02d>", icon);
        const size_t at = out.find(tag);
        if (at == std::string::npos) {
            ++icon;
            continue;
        }
        char code[TextImage::kIconTagBytes] = {};
        if (TextImage* image = getTextImage())
            image->makeIconTag(icon, code, sizeof(code));
        else
            TextImage::writeIconTag(icon, code, sizeof(code));
        out.replace(at, 6, code);
    }
}

// Each weight is the tag's length less what it still counts for: line breaks and colours count as
// nothing, <RG> and icons as one character. A<CL05>B<IM03><CR> has 18 characters and an overhead
// of 6 + 5 + 4 = 15, which leaves 3.
int32_t countTagOverhead(const char* text) {
    if (text == nullptr)
        return 0;
    const std::string_view all(text);
    auto count = [&](std::string_view tag) {
        int32_t n = 0;
        for (size_t at = all.find(tag); at != std::string_view::npos; at = all.find(tag, at + tag.size()))
            ++n;
        return n;
    };
    // "<CLNR>" is one of the "<CL" tags.
    int32_t overhead = 4 * count("<CR>") + 3 * count("<RG>") + 6 * count("<CL");
    for (int32_t icon = 0; icon <= kLastIcon; ++icon) {
        char tag[8];
        std::snprintf(tag, sizeof(tag), "<IM%02d>", icon);
        overhead += 5 * count(tag);
    }
    return overhead;
}

// Returns the number of units and writes no terminator; a null out only counts. Each unit uses up
// at least one byte, so room for as many units as the text has bytes is enough. A four-byte
// sequence gives one replacement unit, not a surrogate pair.
int32_t utf8ToUtf16(const char* utf8, char16_t* out) {
    if (utf8 == nullptr)
        return 0;
    const auto* bytes = reinterpret_cast<const unsigned char*>(utf8);
    int32_t count = 0;
    size_t i = 0;
    while (bytes[i] != 0) {
        const unsigned char b = bytes[i];
        const size_t length = b < 0x80 ? 1 : b < 0xE0 ? 2 : b < 0xF0 ? 3 : 4;
        // The bytes of the sequence that are there: a terminator inside it ends the text, and
        // nothing after the terminator is read.
        size_t present = 1;
        while (present < length && bytes[i + present] != 0)
            ++present;
        // Bytes cut off by the terminator count as zero bits. For C3 A9 the two-byte case gives (3
        // << 6) | 0x29 = 0xE9.
        auto next = [&](size_t k) -> unsigned { return k < present ? bytes[i + k] & 0x3Fu : 0u; };
        char16_t unit;
        if (length == 1)
            unit = b;
        else if (length == 2)
            unit = char16_t(((b & 0x1Fu) << 6) | next(1));
        else if (length == 3)
            unit = char16_t(((b & 0x0Fu) << 12) | (next(1) << 6) | next(2));
        else
            unit = 0xFFFD;  // outside the 16-bit plane
        if (out != nullptr)
            out[count] = unit;
        ++count;
        i += present;
    }
    return count;
}

namespace {

// Null for a pane that is not a text box, so callers test the result and leave such panes alone.
vxgl::scl::S_TEXT_ATTRIBUTES* textAttributes(vxgl::scl::CPaneBase* pane) {
    vxgl::scl::CTextBoxPane* text = vxgl::scl::asTextBoxPane(pane);
    return text != nullptr ? text->getTextAttributesRecord(0) : nullptr;
}

} // namespace

void setPaneText(vxgl::scl::CPaneBase* pane, const char* utf8, bool applyFormat) {
    if (pane == nullptr)
        return;
    std::string converted;
    convertTextTags(utf8, converted);
    if (applyFormat)
        if (vxgl::scl::S_TEXT_ATTRIBUTES* attributes = textAttributes(pane)) {
            attributes->lineBreakMode = 1;
            // Tested on the converted text, where <CR> is already a newline. Explicit breaks clear
            // all the flags; otherwise two are added to those already set.
            const bool explicitBreaks =
                converted.find('\n') != std::string::npos || converted.find("^00") != std::string::npos;
            attributes->formattingFlags =
                explicitBreaks ? 0u : attributes->formattingFlags | kTextFormatNoLineStart | kTextFormatNoLineEnd;
        }
    // n + 1 zeroed units: the decoded text never needs more, and the pane stops at the first zero.
    std::vector<char16_t> units(converted.size() + 1, 0);
    utf8ToUtf16(converted.c_str(), units.data());
    pane->setText(units.data(), uint32_t(converted.size()));
}

void setPaneTextColor(vxgl::scl::CPaneBase* pane, uint32_t color) {
    if (vxgl::scl::S_TEXT_ATTRIBUTES* attributes = textAttributes(pane))
        for (uint32_t& corner : attributes->colours)
            corner = color;
}

// Replaces the flags instead of adding to them. setPaneText() with applyFormat changes the same
// field, so it should come before this call.
void setPaneTextOptions(vxgl::scl::CPaneBase* pane) {
    if (vxgl::scl::S_TEXT_ATTRIBUTES* attributes = textAttributes(pane))
        attributes->formattingFlags = kTextFormatNoLineStart | kTextFormatHanging;
}

void setPaneNumber(vxgl::scl::CPaneBase* pane, int32_t value, bool showSign, bool leftAlign) {
    // The longest value, -2147483648, takes 11 characters plus the terminator.
    char buffer[13] = {};
    const char* format = showSign ? (leftAlign ? "%+-d" : "%+d") : (leftAlign ? "%-d" : "%d");
    std::snprintf(buffer, sizeof(buffer), format, value);
    setPaneText(pane, buffer, true);
}

void setPaneFloat(vxgl::scl::CPaneBase* pane, float value, bool showSign, bool leftAlign) {
    // Six decimals are written, so 1.5 becomes 1.500000. The 40 usable characters hold a sign and
    // the 39 integer digits of the largest float; snprintf() cuts decimals beyond that.
    char buffer[41] = {};
    const char* format = showSign ? (leftAlign ? "%+-f" : "%+f") : (leftAlign ? "%-f" : "%f");
    std::snprintf(buffer, sizeof(buffer), format, double(value));
    setPaneText(pane, buffer, true);
}

} // namespace ambrix
