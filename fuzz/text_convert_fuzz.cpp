// Fuzzes the font set loader over the whole input, then text conversion of the input as UTF-16
// with control sequences over a fixed font set: the first bytes pick the wrap mode, rules,
// alignment, spacing and box. Whatever the text, every conversion stays inside its buffers, fails
// or succeeds cleanly, and gives every block back.
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <vector>

#include "FontsetTestSupport.h"
#include "FuzzTrackingHeap.h"
#include "screenlayout/ArrayEx.h"
#include "screenlayout/Fontset.h"
#include "screenlayout/MemoryAllocatorRes.h"
#include "screenlayout/TextConverter.h"
#include "vxgl/file/ByteArrayInputStream.h"

namespace {

using Generator = vxgl::scl::CFontRenderCmdGenarateWithFormatting;

// One font: the fallback 12 wide, digits 8, a zero-width '|' and a wide 'W'.
vxgl::CFontset* fixedFontset() {
    // Built on the first call and kept for the whole process. No heap is passed to it, so it stays
    // out of the block count checked after each input.
    static vxgl::CFontset* fontset = [] {
        auto glyph = [](uint8_t width, uint8_t height) {
            return scltext::metricGlyph(width, height, int8_t(height * 4 / 5), int8_t(width));
        };
        fontsetfile::File file;
        // Glyph order matters because the map refers to it by index: 0 is the fallback, 1 the
        // digits added below, 2 the '|' and 3 the 'W'.
        file.fonts.push_back({{glyph(12, 20), glyph(8, 20), glyph(0, 0), glyph(60, 30)}, {{u'|', 2}, {u'W', 3}}, 0});
        for (char16_t digit = u'0'; digit <= u'9'; ++digit)
            file.fonts[0].map.emplace_back(digit, 1);
        const std::vector<uint8_t> bytes = fontsetfile::writeFontset(file);
        return vxgl::CFontset::create(bytes.data(), bytes.size());
    }();
    return fontset;
}

// Uses the generator operations the way a tag handler might, by code.
bool fuzzTag(Generator* generator, uint8_t code, const char16_t* argument) {
    // Counts units up to the terminator, so the argument must end in a zero unit.
    const int32_t n = int32_t(std::char_traits<char16_t>::length(argument));
    switch (code % 8) {
    case 0:
        return generator->newLine();
    case 1:
        return generator->setColor(uint32_t(n) * 0x01020304u);
    case 2:
        return generator->addAdvance(n * 7);
    case 3:
        // The casts keep the low 16 bits, so a very long argument wraps: 13108 units give 65540,
        // which becomes 4.
        return generator->addObject(0, uint16_t(n * 5), uint16_t(code), code % 3);
    case 4:
        // Codes arriving here are 4, 12, 20 and so on, so the index is always past the single font
        // of the fixed set.
        return generator->setFont(code);
    case 5:
        return generator->resetFont();
    case 6:
        return generator->setUserData(argument, uint32_t(n) * 2);
    default:
        // The pop runs only after a successful push, so the tag leaves no position behind.
        return generator->pushPosition(1.0f, 2.0f, 1, 0) && generator->popPosition();
    }
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    // Five format bytes and one width byte come first; exactly six bytes means an empty text.
    if (size < 6)
        return 0;
    fuzzsupport::TrackingHeap heap;
    {
        vxgl::CByteArrayInputStream stream;
        // The font set loader sees the input from byte 0, so the bytes that choose the format
        // below are also its header.
        stream.setBuffer(data, 0, size);
        if (vxgl::CFontset* loaded = vxgl::CFontset::load(&stream, &heap)) {
            for (uint32_t font = 0; font < loaded->getFontCount() && font < 4; ++font)
                vxgl::measureFontsetText(loaded->getFontTable(font), (data[0] & 1) != 0, 1.0f, u"\u3042A~", 3);
            loaded->release();
        }

        vxgl::scl::CTextConverter* converter = vxgl::scl::CTextConverter::create(&heap);
        converter->initialize(&heap, fixedFontset());
        // The range covers the literal's terminating zero as well, which the check keeps out of
        // the set.
        for (char16_t unit : u". ")
            if (unit != 0)
                converter->getNoLineStartChars().add(unit);
        converter->getDropAtLineStartChars().add(u' ');
        converter->getNoLineEndChars().add(u'(');
        converter->getHangingChars().add(u',');
        converter->setTagCallback(fuzzTag, false);

        vxgl::scl::S_TEXT_FORMAT format;
        format.wrapMode = data[0] % 4;
        format.options = data[1] & 0x1F;
        format.alignment = data[2];
        format.lineAlignment = data[3] % 4;
        format.spacing = int8_t(data[4]);
        const int32_t boxWidth = 16 + data[5];
        // The extra unit stays zero and ends the text. With 9 input bytes, 3 remain: one unit is
        // copied and the odd byte is dropped.
        std::vector<char16_t> text((size - 6) / 2 + 1, 0);
        std::memcpy(text.data(), data + 6, (size - 6) / 2 * 2);

        vxgl::scl::prvt::CMemoryAllocatorRes* resource = vxgl::scl::prvt::sclCreateAllocatorRes(&heap, &heap);
        vxgl::scl::prvt::S_SCL_ARRAY_EX<vxgl::S_SCL_FONT_RENDER_CMD> commands;
        vxgl::scl::prvt::S_SCL_ARRAY_EX<char> bytes;
        commands.setAllocator(resource);
        bytes.setAllocator(resource);
        commands.reserve(16);
        bytes.reserve(16);
        converter->convertText({&commands, &bytes}, text.data(), format, boxWidth, 100);
        vxgl::scl::S_TEXT_EXTENT extent;
        converter->measureText(&extent, text.data(), format, boxWidth, 100);
        vxgl::scl::S_TEXT_FORMAT working;
        // Bit 2 is independent of the wrap mode, which takes bits 0 and 1. The arrays still hold
        // whatever convertText left in them.
        converter->convertTextToFit({&commands, &bytes}, &working, text.data(), format, boxWidth, 40,
                                    (data[0] & 4) != 0);
        // Both arrays give up their storage and let go of the resource before it is released,
        // since they allocate through it.
        commands.release();
        bytes.release();
        commands.setAllocator(nullptr);
        bytes.setAllocator(nullptr);
        vxgl::scl::prvt::sclReleaseRes(resource);
        converter->release();
    }
    if (heap.live() != 0)
        std::abort();
    return 0;
}
