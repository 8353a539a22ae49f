// The named styles of a UI scene, read from style files (document element "root" holding one
// element per style): "image" (which texture rectangle an image shows and how), "image_list" (a
// list of such images), "menu" (the template a menu's rows are built from, its colours and
// sizes) and "scroll_bar" (the template a scroll bar is built from). Each kind is its own map
// from name to style; the first style of a kind and name keeps it.
//
// A style file may say at which height its rectangles were authored ("resolution_hd", 720 lines
// when absent): image rectangles and edge margins of a larger resolution are brought to 720-line
// units as they are read.
//
// The shared table is filled on the loading thread while the game thread may already look styles
// up: every table operation holds the table's lock. Styles do not change once read and stay where
// they are until the table is cleared.
#pragma once

#include <cstdint>
#include <map>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

#include "ui/nodes/ColorRGBA8.h"
#include "vxgl/math/Vector.h"

namespace tinyxml2 {
class XMLElement;
}

class UIStyleTable;
class UIStyleImage;
class UIStyleImageList;
class UIStyleMenu;
class UIStyleScrollBar;

enum UIStyleKind : int32_t {
    UI_STYLE_IMAGE = 0,
    UI_STYLE_IMAGE_LIST = 1,
    UI_STYLE_MENU = 2,
    UI_STYLE_SCROLL_BAR = 3,
    UI_STYLE_KIND_COUNT = 4,
};

// The kind of a style element name (exact); -1 for any other name.
int32_t uiStyleKindFromName(const char* name);

class UIStyle {
public:
    virtual ~UIStyle() = default;
    // Reads the element; resolution is the file's "resolution_hd".
    virtual void load(UIStyleTable& table, const tinyxml2::XMLElement& element, int32_t resolution);
    virtual const UIStyleImage* asImage() const { return nullptr; }
    virtual const UIStyleImageList* asImageList() const { return nullptr; }
    virtual const UIStyleMenu* asMenu() const { return nullptr; }
    virtual const UIStyleScrollBar* asScrollBar() const { return nullptr; }
    virtual int32_t getKind() const { return -1; }

    std::string name = "none";
};

// A new style of a kind; null for a kind outside 0..3.
std::unique_ptr<UIStyle> uiCreateStyle(int32_t kind);

// What image-like nodes ask of an image or image-list style, for image i of it (a single image
// ignores i). The interface itself answers 0 everywhere.
class UIStyleImageInterface : public UIStyle {
public:
    virtual int32_t getPrimType(int32_t) const { return 0; }
    virtual const std::string& getTextureName(int32_t) const;
    virtual int32_t getTextureIndex(int32_t) const { return 0; }
    virtual Vector4 getUvwh(int32_t) const { return Vector4(0.0f, 0.0f, 0.0f, 0.0f); }
    virtual Vector4 getEdgeMargin(int32_t) const { return Vector4(0.0f, 0.0f, 0.0f, 0.0f); }
    virtual ColorRGBA8 getColor(int32_t) const { return ColorRGBA8(0, 0, 0, 0); }
    virtual int32_t getAlphaBlend(int32_t) const { return 0; }
    virtual int32_t getLastIndex() const { return 0; }
    virtual bool isMinLinear(int32_t) const { return false; }
    virtual bool isMagLinear(int32_t) const { return false; }
    virtual bool isClampU(int32_t) const { return false; }
    virtual bool isClampV(int32_t) const { return false; }
    virtual bool isNativeResolution(int32_t) const { return false; }
};

class UIStyleImage final : public UIStyleImageInterface {
public:
    // Files authored at this many lines or fewer keep their values as written.
    static constexpr int32_t kNativeResolution = 720;

    void load(UIStyleTable& table, const tinyxml2::XMLElement& element, int32_t resolution) override;
    const UIStyleImage* asImage() const override { return this; }
    int32_t getKind() const override { return UI_STYLE_IMAGE; }

    int32_t getPrimType(int32_t) const override { return primType; }
    const std::string& getTextureName(int32_t) const override { return texture; }
    int32_t getTextureIndex(int32_t) const override { return textureIndex; }
    Vector4 getUvwh(int32_t) const override { return uvwh; }
    Vector4 getEdgeMargin(int32_t) const override { return edgeMargin; }
    ColorRGBA8 getColor(int32_t) const override { return color; }
    int32_t getAlphaBlend(int32_t) const override { return alphaBlend; }
    bool isMinLinear(int32_t) const override { return minLinear; }
    bool isMagLinear(int32_t) const override { return magLinear; }
    bool isClampU(int32_t) const override { return clampU; }
    bool isClampV(int32_t) const override { return clampV; }
    bool isNativeResolution(int32_t) const override { return nativeResolution; }

    std::string texture = "none";
    int32_t textureIndex = 0;
    Vector4 uvwh{0.0f, 0.0f, -1.0f, -1.0f};
    Vector4 edgeMargin{0.0f, 0.0f, 0.0f, 0.0f};
    ColorRGBA8 color;
    bool minLinear = true;
    bool magLinear = true;
    int32_t alphaBlend = 1;
    // 0 sprite, 1 wrap, 2 stretch, -1 another name.
    int32_t primType = 0;
    bool clampU = true;
    bool clampV = true;
    bool nativeResolution = false;
};

// Images in order; an index past the end answers for image 0. A list is kept only with at least
// one image (the table drops an empty one).
class UIStyleImageList final : public UIStyleImageInterface {
public:
    void load(UIStyleTable& table, const tinyxml2::XMLElement& element, int32_t resolution) override;
    const UIStyleImageList* asImageList() const override { return this; }
    int32_t getKind() const override { return UI_STYLE_IMAGE_LIST; }

    int32_t getPrimType(int32_t i) const override { return image(i).primType; }
    const std::string& getTextureName(int32_t i) const override { return image(i).texture; }
    int32_t getTextureIndex(int32_t i) const override { return image(i).textureIndex; }
    Vector4 getUvwh(int32_t i) const override { return image(i).uvwh; }
    Vector4 getEdgeMargin(int32_t i) const override { return image(i).edgeMargin; }
    ColorRGBA8 getColor(int32_t i) const override { return image(i).color; }
    int32_t getAlphaBlend(int32_t i) const override { return image(i).alphaBlend; }
    int32_t getLastIndex() const override { return int32_t(m_images.size()) - 1; }
    bool isMinLinear(int32_t i) const override { return image(i).minLinear; }
    bool isMagLinear(int32_t i) const override { return image(i).magLinear; }
    bool isClampU(int32_t i) const override { return image(i).clampU; }
    bool isClampV(int32_t i) const override { return image(i).clampV; }
    bool isNativeResolution(int32_t i) const override { return image(i).nativeResolution; }

    size_t getImageCount() const { return m_images.size(); }
    // Image i, or image 0 when i is not below the count (the list is not empty).
    const UIStyleImage& image(int32_t i) const;

private:
    std::vector<UIStyleImage> m_images;
};

class UIStyleMenu final : public UIStyle {
public:
    // Row states: normal, selected, decided, inactive, and inactive under the cursor.
    enum State : int32_t { kNormal = 0, kSelected = 1, kDecided = 2, kInactive = 3, kInactiveSelected = 4 };
    static constexpr int32_t kStateCount = 5;
    struct StateLook {
        ColorRGBA8 fontColor;
        ColorRGBA8 boldColor;
        float boldSize = 0.0f;
    };

    UIStyleMenu();
    void load(UIStyleTable& table, const tinyxml2::XMLElement& element, int32_t resolution) override;
    const UIStyleMenu* asMenu() const override { return this; }
    int32_t getKind() const override { return UI_STYLE_MENU; }

    std::string templateXml;
    StateLook states[kStateCount];
    float itemHeight = 0.0f;
    float sizeW = 400.0f;
    float minSizeW = 400.0f;
    int32_t templateDispLines = 10;
    int32_t dispLines = 10;
};

class UIStyleScrollBar final : public UIStyle {
public:
    void load(UIStyleTable& table, const tinyxml2::XMLElement& element, int32_t resolution) override;
    const UIStyleScrollBar* asScrollBar() const override { return this; }
    int32_t getKind() const override { return UI_STYLE_SCROLL_BAR; }

    std::string templateXml;
    bool stretchKnob = true;
};

class UIStyleTable {
public:
    // The resolution of a file without "resolution_hd" (or with one of 0 or less).
    static constexpr int32_t kDefaultResolution = 720;

    UIStyleTable() = default;
    UIStyleTable(const UIStyleTable&) = delete;
    UIStyleTable& operator=(const UIStyleTable&) = delete;

    // False when the file cannot be read or its document element is not "root" (the table is
    // then unchanged). A file (known by its path rewritten for the current language, a leading
    // separator dropped) is read once until the table is cleared; the second load answers true.
    bool load(const char* path);
    // The part of load after the file is open: the style elements of a document element with its
    // "resolution_hd" (the element's name is not checked here), without recording a path.
    void readElement(const tinyxml2::XMLElement& root);
    void clear();
    const UIStyle* find(int32_t kind, const std::string& name) const;
    const UIStyleImage* findImage(const std::string& name) const;
    const UIStyleImageList* findImageList(const std::string& name) const;
    const UIStyleMenu* findMenu(const std::string& name) const;
    const UIStyleScrollBar* findScrollBar(const std::string& name) const;
    // Appends every style, kind 0 to 3, each kind in name order; or those of one kind.
    void getAll(std::vector<const UIStyle*>& out) const;
    void getAllOfKind(std::vector<const UIStyle*>& out, int32_t kind) const;
    // Styles of every kind held.
    size_t getStyleCount() const;
    // Files read since the last clear.
    int32_t getLoadedFileCount() const;

private:
    void readStyles(const tinyxml2::XMLElement& root);
    void appendKind(std::vector<const UIStyle*>& out, int32_t kind) const;

    mutable std::mutex m_mutex;
    std::map<std::string, std::unique_ptr<UIStyle>> m_styles[UI_STYLE_KIND_COUNT];
    std::vector<std::string> m_loadedPaths;
};
