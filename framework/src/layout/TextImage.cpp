// Pad-button pictures of inline text.
#include "ambrix/layout/TextImage.h"

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <string>

#include "ambrix/file/AXBufferedFileInputStreamMemory.h"
#include "ambrix/memory/Heap.h"
#include "ambrix/memory/Memory.h"
#include "screenlayout/TextureSources.h"
#include "screenlayout/VSLTFileReader.h"
#include "vxgl/dx11/GraphicsDevice.h"
#include "vxgl/file/ByteArrayInputStream.h"
#include "vxgl/system/Log.h"
#include "vxgl/system/Refusal.h"

namespace ambrix {

namespace {
// Loads button pictures and finds them by icon number for inline text. load() reads the sheet
// file, loadSheet() turns it into a list of named textures, and getIconTexture() goes from number
// to name to texture. writeIconTag() needs no pictures, so text can be tagged without a load. The
// shared instance is made by createTextImage(), filled by loadTextImage() and removed by
// destroyTextImage().
TextImage* g_textImage = nullptr;
TextImageLoadSummary g_loadSummary;

void noteLoad(const std::string& path, size_t pictures) {
    // Drops everything up to the first colon, so data:ui/a.bin is recorded as ui/a.bin.
    const size_t alias = path.find(':');
    const std::string shown = alias != std::string::npos ? path.substr(alias + 1) : path;
    g_loadSummary.recorded = true;
    g_loadSummary.pictures = uint32_t(pictures);
    std::snprintf(g_loadSummary.path, sizeof(g_loadSummary.path), "%s", shown.c_str());
}
} // namespace

const TextImageLoadSummary& getTextImageLoadSummary() { return g_loadSummary; }

// The index is the icon number, and several numbers share a picture: 0 and 1 are both pad_cross.
// The names have to match those in the sheet, because getIconTexture() compares them.
const char* const TextImage::kIconPictures[kPictureIconCount] = {
    "pad_cross",         "pad_cross",         "pad_circle",        "pad_circle",  "pad_square",
    "pad_square",        "pad_triangle",      "pad_triangle",      "pad_crosskey_lr", "pad_crosskey_ud",
    "pad_crosskey_neut", "pad_l1",            "pad_l1",            "pad_l2",      "pad_l2",
    "pad_r1",            "pad_r1",            "pad_r2",            "pad_r2",      "pad_start",
    "ps4_pad",           "pad_cross",         "pad_r",             "pad_l",       "pad_u",
    "pad_d",             "pad_l0",            "pad_r0",            "pad_l3",      "pad_r3",
};

TextImage::TextImage(const char* layoutFolder) : m_layoutFolder(layoutFolder != nullptr ? layoutFolder : "") {}

TextImage::~TextImage() { unload(); }

void TextImage::load() {
    // The two parts are joined without a separator, so one of them has to supply it.
    const std::string path = m_layoutFolder + kSheetPath;
    AXBufferedFileInputStreamMemory file;
    if (file.open(path.c_str())) {
        // Takes out a reason left by earlier work, so that the one logged below belongs to this
        // sheet.
        vxgl::takeRefusal();
        if (!loadSheet(file.getData(), size_t(file.getSize())))
            if (const std::string reason = vxgl::takeRefusal(); !reason.empty())
                debugPrintf("layout: %s is refused: %s\n", path.c_str(), reason.c_str());
    }
    // Recorded even when the file did not open. The number covers all pictures held, not just
    // those of this call.
    noteLoad(path, m_pictures.size());
}

bool TextImage::loadSheet(const uint8_t* data, size_t size) {
    if (data == nullptr)
        return false;
    vxgl::CByteArrayInputStream stream;
    stream.setBuffer(data, 0, size);
    vxgl::scl::CVSLTFileReader<vxgl::CByteArrayInputStream> reader(vxgl::getGraphicsDevice(),
                                                                    getHeapByKind(HEAP_KIND_SCREEN_LAYOUT));
    if (!reader.open(&stream, 0, nullptr, nullptr, false))
        return false;
    // The list changes only once the whole sheet has been read.
    std::vector<Picture> read;
    for (int32_t i = 0; i < reader.getTextureCount(); ++i) {
        vxgl::scl::CTextureObject* texture = reader.createTexture(uint32_t(i));
        if (texture == nullptr)
            break;
        const char* name = reader.getTextureName(i);
        read.push_back(Picture{name != nullptr ? name : "", texture});
    }
    reader.close();
    // The texture pointers pass to m_pictures, which holds them until unload(). Loading again
    // appends, and lookups take the first match.
    m_pictures.insert(m_pictures.end(), read.begin(), read.end());
    return true;
}

void TextImage::unload() {
    for (Picture& picture : m_pictures)
        picture.texture->release();
    // Emptying the list keeps a second call, such as the destructor's, from releasing the textures
    // twice.
    m_pictures.clear();
}

void TextImage::writeIconTag(int32_t icon, char* out, size_t length) {
    if (out == nullptr || length == 0)
        return;
    // Icon 5 gives ^B1~05~, 7 characters plus the terminator, so out needs 8 bytes to end up
    // terminated. The buffer starts zeroed, so an icon out of range gives an empty string.
    char buffer[kIconTagBytes] = {};
    if (icon >= 0 && icon <= kLastIcon)
        std::snprintf(buffer, sizeof(buffer), "^B1~%02d~", icon);
    // The buffer is all there is to copy, whatever length the caller names.
    std::memcpy(out, buffer, std::min(length, sizeof(buffer)));
}

void TextImage::makeIconTag(int32_t icon, char* out, size_t length) const { writeIconTag(icon, out, length); }

const char* TextImage::getIconPictureName(int32_t icon) {
    return icon >= 0 && icon < kPictureIconCount ? kIconPictures[icon] : nullptr;
}

// Null means that the number is outside the table or that no loaded picture has its name.
vxgl::CDX11Texture* TextImage::getIconTexture(int32_t icon) const {
    const char* name = getIconPictureName(icon);
    if (name == nullptr)
        return nullptr;
    for (const Picture& picture : m_pictures)
        if (picture.name == name)
            return picture.texture->getTexture();
    return nullptr;
}

void createTextImage(const char* layoutFolder) {
    // Pointers obtained from getTextImage() become invalid here. The new object has no pictures
    // until loadTextImage() runs.
    delete g_textImage;
    g_textImage = new TextImage(layoutFolder);
}

void loadTextImage() {
    if (g_textImage != nullptr)
        g_textImage->load();
}

TextImage* getTextImage() { return g_textImage; }

void destroyTextImage() {
    delete g_textImage;
    // With null here, convertTextTags() uses the static writeIconTag() instead.
    g_textImage = nullptr;
}

} // namespace ambrix
