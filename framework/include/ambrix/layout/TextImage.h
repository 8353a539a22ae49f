// The pad-button pictures that texts show in place of inline icon tags. The text image reads the
// common button sheet "External/x0_cmn_btn.vslt" of a layout folder, keeps each picture under its
// name in sheet order, writes the inline image tag of an icon number and answers the picture of
// an icon number when the text renderer meets that tag. One global instance lives while the game
// runs (created and loaded with the resources, destroyed at shut-down); texts drawn before the
// load draw without their icons.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

namespace vxgl {
class CDX11Texture;
}
namespace vxgl::scl {
class CTextureObject;
}

namespace ambrix {

// Base size in pixels of an inline icon at text scale 1.
inline constexpr int32_t kFrameworkTextScale = 57;

class TextImage {
public:
    static constexpr const char* kSheetPath = "External/x0_cmn_btn.vslt";
    // Icons 0 to 30 make tags; 30 has no picture.
    static constexpr int32_t kLastIcon = 30;
    static constexpr int32_t kPictureIconCount = 30;
    // The tag buffer: seven characters and room to spare.
    static constexpr size_t kIconTagBytes = 15;
    // The picture name of each icon 0 to 29.
    static const char* const kIconPictures[kPictureIconCount];

    explicit TextImage(const char* layoutFolder);
    virtual ~TextImage();
    TextImage(const TextImage&) = delete;
    TextImage& operator=(const TextImage&) = delete;

    // Appends every picture of the folder's button sheet, in order, stopping at the first entry
    // without a texture; nothing changes when the sheet is missing or cannot be read. A second
    // load appends the pictures again.
    virtual void load();
    // The same from a sheet's bytes already in memory; false when the sheet cannot be read.
    bool loadSheet(const uint8_t* data, size_t size);
    // Releases every picture.
    virtual void unload();
    // Writes "^B1~nn~" for icons 0 to 30 and an empty string for others into out, at most length
    // bytes (and never more than the 15-byte tag buffer). The result ends with a NUL when length
    // leaves room for one.
    virtual void makeIconTag(int32_t icon, char* out, size_t length) const;
    // The same tag without an instance.
    static void writeIconTag(int32_t icon, char* out, size_t length);

    // The picture of the icon: the first one whose name is exactly the icon's picture name; null
    // for icons without a picture or pictures the sheet lacks.
    vxgl::CDX11Texture* getIconTexture(int32_t icon) const;
    // The picture name of an icon; null outside 0 to 29.
    static const char* getIconPictureName(int32_t icon);

    const std::string& getLayoutFolder() const { return m_layoutFolder; }
    size_t getPictureCount() const { return m_pictures.size(); }
    const std::string& getPictureName(size_t index) const { return m_pictures[index].name; }

private:
    struct Picture {
        std::string name;
        vxgl::scl::CTextureObject* texture;  // one reference
    };
    std::vector<Picture> m_pictures;
    std::string m_layoutFolder;
};

// What the last load of a text image found, for the run's summary line. Plain storage: it
// outlives the instance and the heaps.
struct TextImageLoadSummary {
    bool recorded = false;
    uint32_t pictures = 0;
    char path[256] = {};  // the sheet's path without its alias ("RES:"), cut to fit
};
const TextImageLoadSummary& getTextImageLoadSummary();

// The global instance: createTextImage deletes the previous one (its pictures released) and makes
// a new one for the layout folder; loadTextImage loads it when it exists.
void createTextImage(const char* layoutFolder);
void loadTextImage();
TextImage* getTextImage();
void destroyTextImage();

} // namespace ambrix
