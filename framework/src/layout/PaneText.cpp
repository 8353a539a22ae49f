// Pane text setters and the inline-tag rewrite.
#include "ambrix/layout/PaneText.h"

#include <cstdio>
#include <string_view>
#include <vector>

#include "screenlayout/PaneBase.h"

namespace ambrix {

namespace {

constexpr int32_t kLastIcon = 30;

void replaceAll(std::string& text, const std::string& from, const std::string& to) {
    for (size_t at = text.find(from); at != std::string::npos; at = text.find(from, at + to.size()))
        text.replace(at, from.size(), to);
}

} // namespace

void convertTextTags(const char* text, std::string& out) {
    out = text != nullptr ? text : "";
    replaceAll(out, "<CR>", "\n");
    replaceAll(out, "<RG>", "R");
    replaceAll(out, "<CLNR>", "^02");
    // "<CL" + two code characters + one more character (the closing '>', whatever it is).
    for (size_t at = out.find("<CL"); at != std::string::npos; at = out.find("<CL")) {
        const std::string code = out.substr(at + 3, 2);
        out.replace(at, std::min<size_t>(6, out.size() - at), "^01~" + code + "~");
    }
    for (int32_t icon = 0; icon <= kLastIcon && out.find("<IM") != std::string::npos;) {
        char tag[8];
        std::snprintf(tag, sizeof(tag), "<IM%02d>", icon);
        const size_t at = out.find(tag);
        if (at == std::string::npos) {
            ++icon;
            continue;
        }
        char code[8];
        std::snprintf(code, sizeof(code), "^B1~%02d~", icon);
        out.replace(at, 6, code);
    }
}

int32_t countTagCharacters(const char* text) {
    if (text == nullptr)
        return 0;
    const std::string_view all(text);
    int32_t hidden = 0;
    for (size_t at = all.find('<'); at != std::string_view::npos; at = all.find('<', at + 1)) {
        const size_t close = all.find('>', at + 1);
        if (close == std::string_view::npos)
            break;
        const std::string_view tag = all.substr(at + 1, close - at - 1);
        const bool known = tag == "CR" || tag == "RG" || tag == "CLNR" ||
                           (tag.size() == 4 && (tag.starts_with("CL") || tag.starts_with("IM")));
        if (!known)
            continue;
        const int32_t length = int32_t(tag.size()) + 2;
        hidden += tag == "RG" || tag.starts_with("IM") ? length - 1 : length;
        at = close;
    }
    return hidden;
}

int32_t utf8ToUtf16(const char* utf8, char16_t* out) {
    if (utf8 == nullptr)
        return 0;
    const auto* bytes = reinterpret_cast<const unsigned char*>(utf8);
    int32_t count = 0;
    size_t i = 0;
    while (bytes[i] != 0) {
        const unsigned char b = bytes[i];
        char16_t unit;
        size_t length;
        // A sequence cut short by the terminator takes only the bytes that are there.
        auto next = [&](size_t k) -> unsigned char { return bytes[i + k]; };
        if (b < 0x80) {
            unit = b;
            length = 1;
        } else if (b < 0xE0) {
            unit = char16_t(((b & 0x1F) << 6) | (next(1) & 0x3F));
            length = 2;
        } else if (b < 0xF0) {
            unit = char16_t(((b & 0x0F) << 12) | ((next(1) & 0x3F) << 6) | (next(2) & 0x3F));
            length = 3;
        } else {
            // Outside the 16-bit plane: the replacement character.
            unit = 0xFFFD;
            length = 4;
        }
        if (out != nullptr)
            out[count] = unit;
        ++count;
        for (size_t k = 0; k < length; ++k) {
            if (bytes[i] == 0)
                break;
            ++i;
        }
    }
    return count;
}

void setPaneText(vxgl::scl::CPaneBase* pane, const char* utf8, bool) {
    if (pane == nullptr)
        return;
    std::string converted;
    convertTextTags(utf8, converted);
    std::vector<char16_t> units(converted.size() + 1, 0);
    utf8ToUtf16(converted.c_str(), units.data());
    pane->setText(units.data(), uint32_t(converted.size()));
}

void setPaneNumber(vxgl::scl::CPaneBase* pane, int32_t value, bool showSign, bool leftAlign) {
    char buffer[13] = {};
    const char* format = showSign ? (leftAlign ? "%+-d" : "%+d") : (leftAlign ? "%-d" : "%d");
    std::snprintf(buffer, sizeof(buffer), format, value);
    setPaneText(pane, buffer, true);
}

void setPaneFloat(vxgl::scl::CPaneBase* pane, float value, bool showSign, bool leftAlign) {
    char buffer[41] = {};
    const char* format = showSign ? (leftAlign ? "%+-f" : "%+f") : (leftAlign ? "%-f" : "%f");
    std::snprintf(buffer, sizeof(buffer), format, double(value));
    setPaneText(pane, buffer, true);
}

} // namespace ambrix
