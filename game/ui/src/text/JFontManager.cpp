// The UI bitmap fonts: texture loading, glyph look-up and UTF-8 glyph lists.
#include "ui/text/JFontManager.h"

#include <algorithm>
#include <cstring>
#include <new>
#include <string>

#include "ambrix/core/Framework.h"
#include "ambrix/file/AXBufferedFileInputStreamMemory.h"
#include "ambrix/layout/AXPrimShapes2D.h"
#include "vxgl/dx11/GraphicsDevice.h"
#include "vxgl/dx11/TextureSet.h"
#include "vxgl/system/Log.h"
#include "vxgl/system/Refusal.h"

namespace {

// Loads the two font textures and turns UTF-8 text into lists of pointers to glyph records.
// createFonts must run before loadFonts, which gives each font its texture. buildGlyphList packs
// the bytes of each character into one number, most significant first, and findGlyph looks that
// number up in the tables chosen by useGlyphTables or in the built-in ones. The lists hold
// pointers into those tables, or to this line-break record, so both must outlive the lists.
constexpr JGlyph kLineBreakGlyph{0, 0, 0, 0, 0, 0, 0, 0, 0, 1, 0};
// Null selects the built-in tables. Only the pointer is kept, so the caller of useGlyphTables
// keeps ownership.
const JGlyphTables* g_tables = nullptr;

bool quitting() {
    const ambrix::AXFramework* framework = ambrix::AXFramework::getInstance();
    return framework != nullptr && framework->isQuitRequested();
}

} // namespace

JFont::~JFont() {
    if (m_texture != nullptr)
        m_texture->release();
}

bool JFont::load() {
    const JFontInfo* info = builtInFontInfo(m_index);
    vxgl::CDX11GraphicsDevice* device = vxgl::getGraphicsDevice();
    if (info == nullptr || device == nullptr || !device->isDeviceCreated())
        return false;
    ambrix::AXBufferedFileInputStreamMemory stream;
    const std::string path = std::string(kFontFolder) + info->textureFile;
    if (!stream.open(path.c_str())) {
        debugPrintf("font: %s cannot be opened; its texts are not drawn\n", path.c_str());
        return false;
    }
    // Drops any reason left by earlier work, so that the one printed below belongs to this
    // texture.
    vxgl::takeRefusal();
    vxgl::CDX11TexContext* texture = device->createTextureFromFile(&stream);
    stream.close();
    if (texture == nullptr) {
        const std::string why = vxgl::takeRefusal();
        debugPrintf("font: %s is refused: %s; its texts are not drawn\n", path.c_str(),
                    why.empty() ? "the device did not make its texture" : why.c_str());
        return false;
    }
    // The old texture is released only once the new one exists, so a failed reload leaves the font
    // as it was.
    if (m_texture != nullptr)
        m_texture->release();
    m_texture = texture;
    return true;
}

vxgl::S_TEXTURE_DATA* JFont::getTexture() const { return m_texture != nullptr ? m_texture->getEntry(0) : nullptr; }

JFontManager::~JFontManager() {
    for (JFont*& font : m_fonts) {
        delete font;
        font = nullptr;
    }
}

void JFontManager::createFonts() {
    for (int32_t index = 0; index < 2; ++index) {
        // Asked before each font, so a quit request stops the work between the two. A slot left
        // null makes loadFonts return false.
        if (quitting())
            return;
        if (m_fonts[index] == nullptr)
            m_fonts[index] = new (std::nothrow) JFont(index);
    }
}

bool JFontManager::loadFonts() {
    bool loaded = true;
    // loaded stands last in the condition so that a failure of the first font does not skip
    // loading the second.
    for (JFont* font : m_fonts)
        loaded = font != nullptr && font->load() && loaded;
    return loaded;
}

JFont* JFontManager::getFont(int32_t index) const { return index == 0 || index == 1 ? m_fonts[index] : nullptr; }

void JFontManager::useGlyphTables(const JGlyphTables* tables) { g_tables = tables; }

const JGlyphTables& JFontManager::glyphTables() { return g_tables != nullptr ? *g_tables : builtInGlyphTables(); }

// Ids outside the number sets, such as the -1 of main-font text, give 1.0 and leave the scale
// unchanged.
float JFontManager::getWidthFactor(int32_t numberFontId) {
    const auto sets = glyphTables().numberSets;
    return numberFontId >= 0 && size_t(numberFontId) < sets.size() ? sets[size_t(numberFontId)].widthFactor : 1.0f;
}

// Judges by the lead byte alone: 0xE3 gives 3. A stray continuation byte (0x80 to 0xBF) counts as
// a character of one byte, so the walk always advances; 0 is the end signal.
int32_t JFontManager::getUtf8Length(uint8_t lead) {
    if (lead == 0)
        return 0;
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

const JGlyph* JFontManager::findGlyph(uint32_t code, int32_t fontIndex, int32_t numberFontId) {
    if (code == kMinusSignCode)
        code = kFullwidthHyphenCode;
    const JGlyphTables& tables = glyphTables();
    if (fontIndex == kMainFontIndex) {
        // The binary search needs the main table sorted by ascending code. The number sets below
        // are searched one by one and need no order.
        const auto main = tables.main;
        const auto it = std::lower_bound(main.begin(), main.end(), code,
                                         [](const JGlyph& glyph, uint32_t wanted) { return glyph.code < wanted; });
        return it != main.end() && it->code == code ? &*it : nullptr;
    }
    if (fontIndex != kNumberFontIndex || numberFontId < 0 || size_t(numberFontId) >= tables.numberSets.size())
        return nullptr;
    for (const JGlyph& glyph : tables.numberSets[size_t(numberFontId)].glyphs)
        if (glyph.code == code)
            return &glyph;
    return nullptr;
}

// Appends to list and offsets without clearing them. The two grow together, so offsets[i] is the
// byte position in text of list[i], provided both start at the same size.
void JFontManager::buildGlyphList(std::string_view text, std::vector<const JGlyph*>& list, int32_t fontIndex,
                                  int32_t numberFontId, std::vector<uint32_t>* offsets) {
    const auto append = [&](const JGlyph* glyph, size_t offset) {
        list.push_back(glyph);
        if (offsets != nullptr)
            offsets->push_back(uint32_t(offset));
    };
    bool escaped = false;
    size_t at = 0;
    while (at < text.size()) {
        const auto lead = uint8_t(text[at]);
        // A NUL ends the text as it would a C string.
        const int32_t length = getUtf8Length(lead);
        if (length == 0)
            return;
        // A character cut short by the end of the text takes the bytes that are there; bytes
        // past four shift out of the code.
        uint32_t code = 0;
        const size_t start = at;
        const size_t end = std::min(text.size(), at + size_t(length));
        // The bytes E3 80 82 become 0xE38082, the form in which the tables and JText's character
        // lists hold their codes.
        for (size_t i = at; i < end; ++i)
            code = code << 8 | uint8_t(text[i]);
        // Must come before the continue statements below, or the loop would read the same
        // character forever.
        at = end;
        if (!escaped && code == '\\') {
            escaped = true;
            continue;
        }
        if (escaped && code == 'n') {
            append(&kLineBreakGlyph, start);
            escaped = false;
            continue;
        }
        if (code == '\n') {
            append(&kLineBreakGlyph, start);
            continue;
        }
        // Without a number set, a missing character shows the fallback glyph; with one, it is
        // dropped and takes no entry.
        if (const JGlyph* glyph = findGlyph(code, fontIndex, numberFontId))
            append(glyph, start);
        else if (numberFontId == -1)
            if (const JGlyph* fallback = findGlyph(kFallbackGlyphCode, kMainFontIndex, -1))
                append(fallback, start);
    }
}

void JFontManager::setGlyphUV(ambrix::AXPrimQuads2D& quads, uint32_t q, int32_t fontIndex, const JGlyph& glyph) {
    const JFontInfo* info = getFontInfo(fontIndex);
    if (info == nullptr)
        return;
    // Texels become fractions of the texture: on a width of 1024, x 64 and width 32 give u from
    // 0.0625 to 0.09375.
    const float w = float(info->textureWidth), h = float(info->textureHeight);
    quads.setQuadUV(q, Vector2(float(glyph.x) / w, float(glyph.y) / h),
                    Vector2(float(glyph.x + glyph.width) / w, float(glyph.y + glyph.height) / h));
}

// The result serves as a numberFontId. JText::setNumberFont ignores the -1 of an unknown name.
int32_t JFontManager::findFontName(const char* name) {
    if (name == nullptr)
        return -1;
    const auto sets = glyphTables().numberSets;
    for (size_t id = 0; id < sets.size(); ++id)
        if (std::strcmp(sets[id].name, name) == 0)
            return int32_t(id);
    return -1;
}
