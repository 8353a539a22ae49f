// The layout file loader over files written by the layout file tool: every version form, every
// truncation of one file, damaged sizes and indices that must fail cleanly, and the build's pane
// tree, curves, groups, animation sections and container resource.
#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "LayoutFileWriter.h"
#include "LayoutTestSupport.h"
#include "screenlayout/AnimationSectionInfo.h"
#include "screenlayout/BasicPanes.h"
#include "screenlayout/FunctionCurve.h"
#include "screenlayout/Layout.h"
#include "screenlayout/LayoutFileLoader.h"
#include "screenlayout/PaneGroup.h"
#include "screenlayout/TextBoxPane.h"
#include "screenlayout/TextureStage.h"
#include "vxgl/system/Refusal.h"

using namespace vxgl::scl;
namespace vscl = vxgl::scl::vscl;

namespace {

// ---- files ----

// Root with a picture (two stages, the second with frames), a text box, a window whose stages sit
// on part 4 and a null pane whose parent comes after it; curves, groups and tags over them.
layoutfile::Layout richLayout(const std::string& version) {
    // Tests address these panes by index: 0 Root, 1 Pic_a, 2 Txt_a, 3 Win_a, 4 the late child, 5
    // its parent. Inserting a pane in between shifts curve targets, group members and the records
    // the damage cases patch.
    layoutfile::Layout l;
    l.version = version;
    // The three names cover two dots, one dot and none, and the middle one carries attribute 1, so
    // a test can see that the byte belongs to its own texture.
    l.textures = {{"bg.tga", 0}, {"icons.big.tga", 1}, {"cell", 0}};
    layoutfile::Pane root;
    root.name = "Root";
    root.size[0] = 1920;
    root.size[1] = 1080;
    layoutfile::Pane picture;
    picture.name = "Pic_a";
    picture.kind = layoutfile::kPicture;
    picture.parent = 0;
    picture.position[0] = 12.5f;
    picture.size[0] = picture.size[1] = 64;
    picture.floatPair[0] = 0.5f;
    picture.floatPair[1] = 2.0f;
    picture.corners = {1, 2, 3, 4};
    // Texture 0 with colour blend 1 and alpha blend 2. The corners cover a quarter of the texture,
    // so corner 3 is (0.5, 0.5) and not the (1, 1) of a full one.
    picture.stages[0].push_back(layoutfile::Stage{0, 1, 2, {{0, 0}, {0.5f, 0}, {0, 0.5f}, {0.5f, 0.5f}}, {}});
    // The frame list {2, 0, 1} is deliberately out of order: frame 0 must resolve to texture 2 and
    // frame 2 to texture 1, which a loader that ignored the list could not produce.
    picture.stages[0].push_back(layoutfile::Stage{2, 4, 0, {{0, 0}, {1, 0}, {0, 1}, {1, 1}}, {2, 0, 1}});
    layoutfile::Pane text;
    text.name = "Txt_a";
    text.kind = layoutfile::kTextBox;
    text.parent = 0;
    text.size[0] = 200;
    text.size[1] = 40;
    text.hasText = true;
    text.text = u"Hello";
    text.textSettings.shadowOffset[0] = 3;
    text.textSettings.shadowOffset[1] = -2;
    text.textSettings.edgeWidth = 2.5f;
    text.textSettings.fontIndex = 1;
    layoutfile::Pane window;
    window.name = "Win_a";
    window.kind = layoutfile::kWindow;
    window.parent = 0;
    window.size[0] = 300;
    window.size[1] = 100;
    // Parts 0 and 9 disagree on purpose. The build test expects the value of part 9 to decide the
    // pane's flag, so equal values here would prove nothing.
    window.parts[0].paneFlag0 = 1;
    window.parts[9].paneFlag0 = 0;
    window.stages[4].push_back(layoutfile::Stage{1, 3, 1, {{0, 0}, {1, 0}, {0, 1}, {1, 1}}, {}});
    window.windowValue4 = 1;
    layoutfile::Pane late;
    late.name = "Null_late_child";
    late.parent = 5;
    layoutfile::Pane lateParent;
    lateParent.name = "Null_late_parent";
    lateParent.parent = 0;
    l.panes = {root, picture, text, window, late, lateParent};
    layoutfile::Curve move;
    move.pane = 1;
    move.attributeKind = 0;
    // Starts at 7 while the pane's own x is 12.5, so the x read after a load shows whether the
    // curve was applied at frame 0.
    move.keys = {{0.0, 0, 0, 0, 0, 7.0, 7.0, 2}, {10.0, 0, 0, 0, 0, 9.0, 9.0, 2}};
    layoutfile::Curve window2;
    window2.pane = 3;
    window2.attributeKind = 10;
    // Component 2 is not the default: file versions without a component field must yield 0 here,
    // later ones 2.
    window2.component = 2;
    window2.keys = {{0.0, 0, 0, 0, 0, 1.0, 1.0, 1}};
    l.curves = {move, window2};
    l.groups = {{"G_all", {1, 2, 3}}, {"G_root", {0}}};
    layoutfile::Tag in;
    in.name = "Tag_in";
    in.endFrame = 30;
    in.groups = {0, 1};
    // Flags 5 and 8 and 9 to 12 on; 16, 7 and 13 to 15 off.
    in.flags = {1, 0, 1, 0, 1, 1, 1, 1, 0, 0, 0};
    // A negative value, so a reader that dropped the sign would be noticed.
    in.sectionValue = -2;
    layoutfile::Tag none;
    none.name = "Tag_none";
    // This tag names no group list at all, which must load as a section with zero groups and not
    // as a failure.
    none.hasGroups = false;
    l.tags = {in, none};
    l.valueA = 11;
    l.valueB = 22;
    l.layoutFlag0 = 1;
    return l;
}

// An empty result is reported as a test failure but still returned, so the calling test goes on
// with an empty vector.
std::vector<uint8_t> write(const layoutfile::Layout& layout) {
    std::string error;
    std::vector<uint8_t> bytes = layoutfile::writeLayout(layout, &error);
    EXPECT_FALSE(bytes.empty()) << error;
    return bytes;
}

// Copies the bytes instead of casting a pointer, because fields in the file need not be aligned
// for T. There is no range check: at + sizeof(T) must lie inside the vector.
template <typename T> T get(const std::vector<uint8_t>& f, size_t at) {
    T value{};
    std::memcpy(&value, f.data() + at, sizeof(T));
    return value;
}
// The width written is that of T. Callers spell the type out, since a bare literal would be
// deduced as int and overwrite four bytes, spilling over a 16-bit field into its neighbour.
template <typename T> void put(std::vector<uint8_t>& f, size_t at, T value) { std::memcpy(f.data() + at, &value, sizeof(T)); }

// The file offset of the section with that id.
size_t sectionAt(const std::vector<uint8_t>& f, uint32_t id) {
    // The version is four ASCII digits read as a little-endian word, so the last digits weigh
    // most: "9200" is 0x30303239 and "0300" is 0x30303330, which makes "0300" the later one. The
    // comparison below picks the header length by that order.
    const uint32_t version = get<uint32_t>(f, 4);
    size_t at = version >= vscl::kVersion1300 ? vscl::kHeaderBytes : vscl::kOldHeaderBytes;
    // Byte 12 of the file holds the section count. Each section begins with its id and then its
    // whole size, header included, so adding the size leads to the next section.
    for (uint32_t i = 0; i < get<uint32_t>(f, 12); ++i) {
        if (get<uint32_t>(f, at) == id)
            return at;
        at += get<uint32_t>(f, at + 4);
    }
    ADD_FAILURE() << "no section " << id;
    return 0;
}

// The record area of a section replaced by records (count of them); the dictionaries stay.
void replaceRecords(std::vector<uint8_t>& f, uint32_t id, const std::vector<uint8_t>& records, uint16_t count) {
    // Builds the new section aside and then swaps it in. The 28-byte header is followed by the
    // records and then the dictionaries, so a different record length moves the dictionaries: 27
    // bytes of records put them at offset 55. Sections behind this one shift too, so offsets taken
    // earlier for them no longer hold.
    const size_t at = sectionAt(f, id);
    auto h = get<vscl::S_VSCL_SECTION_HEADER>(f, at);
    std::vector<uint8_t> section(sizeof(h));
    section.insert(section.end(), records.begin(), records.end());
    section.insert(section.end(), f.begin() + long(at + 28 + h.recordBytes), f.begin() + long(at + h.size));
    h.recordBytes = uint32_t(records.size());
    h.recordCount = count;
    h.dictionaryOffset = 28 + h.recordBytes;
    h.size = uint32_t(section.size());
    std::memcpy(section.data(), &h, sizeof(h));
    // The old size is read from the file again because h.size already holds the new one.
    const size_t oldSize = get<uint32_t>(f, at + 4);
    f.erase(f.begin() + long(at), f.begin() + long(at + oldSize));
    f.insert(f.begin() + long(at), section.begin(), section.end());
}

// The last entry of a section's last dictionary grows by extra bytes (its size word and the section
// sizes follow).
// Answers the file offset of the new bytes.
size_t growLastEntry(std::vector<uint8_t>& f, uint32_t id, uint32_t extra) {
    // Walks each dictionary to its end: 12 bytes of head with the entry count at +4, then one
    // 4-byte offset per entry, then the entries, each led by its own size word. When the walk
    // ends, lastSize is the position of the size word met last.
    const size_t at = sectionAt(f, id);
    auto h = get<vscl::S_VSCL_SECTION_HEADER>(f, at);
    size_t cursor = at + h.dictionaryOffset, lastSize = 0;
    for (uint32_t d = 0; d < h.dictionaryCount; ++d) {
        const uint32_t n = get<uint32_t>(f, cursor + 4);
        cursor += 12 + 4 * size_t(n);
        for (uint32_t i = 0; i < n; ++i) {
            lastSize = cursor;
            cursor += 4 + get<uint32_t>(f, cursor);
        }
    }
    EXPECT_NE(lastSize, 0u);
    put<uint32_t>(f, lastSize, get<uint32_t>(f, lastSize) + extra);
    // The last entry ends where the section ends, so growing it means inserting there. Both the
    // entry's size word and the section header lie in front of this point, which keeps their
    // offsets valid after the insertion.
    const size_t inserted = at + h.size;
    f.insert(f.begin() + long(inserted), extra, uint8_t(0));
    h.size += extra;
    h.dictionaryBytes += extra;
    std::memcpy(f.data() + at, &h, sizeof(h));
    return inserted;
}

void removeSection(std::vector<uint8_t>& f, uint32_t id) {
    // The section count is lowered along with the erase; otherwise a walk over the sections would
    // run one past the remaining ones.
    const size_t at = sectionAt(f, id);
    f.erase(f.begin() + long(at), f.begin() + long(at + get<uint32_t>(f, at + 4)));
    put<uint32_t>(f, 12, get<uint32_t>(f, 12) - 1);
}

// The file offset of pane i's record (current-form records).
size_t paneRecordAt(const std::vector<uint8_t>& f, uint32_t index) {
    // Records differ in length by pane kind (the byte at +48) and file version, so the position of
    // pane i can't be multiplied out; the records before it are stepped over one by one. Their
    // kind bytes must still be intact when this is called.
    size_t at = sectionAt(f, vscl::kSectionPanes) + 28;
    const uint32_t version = get<uint32_t>(f, 4);
    for (uint32_t i = 0; i < index; ++i)
        at += vscl::paneRecordBytes(get<int8_t>(f, at + 48), version);
    return at;
}

// ---- fixture ----

class LayoutFileLoaderFixture : public ::testing::Test {
protected:
    // The scope member has already installed the shared resources by now, so whatever they hold is
    // the baseline and not a leak.
    void SetUp() override { fallbackBaseline = fallbackHeap.usedBlocks(); }
    // Runs before the fixture's members are destroyed, so the shared resources still hold their
    // baseline blocks. Each test must have released its layouts and reset its loaders by then.
    void TearDown() override {
        EXPECT_EQ(layoutHeap.usedBlocks(), 0) << "layout memory left behind";
        EXPECT_EQ(workHeap.usedBlocks(), 0) << "loader memory left behind";
        EXPECT_EQ(fallbackHeap.usedBlocks(), fallbackBaseline) << "memory left in the shared resources";
    }

    // Loads bytes (the stream's length known unless told otherwise); the layout or null.
    CLayout* load(const std::vector<uint8_t>& bytes, int32_t mode = 1, uint32_t minPanes = 0, bool knownLength = true) {
        // Stream and loader end with this call while the layout lives on. Tests pass temporaries
        // such as load(write(...)) and read names and text afterwards, so the layout must not
        // depend on the file bytes. The caller releases the result.
        vxgl::CByteArrayInputStream stream;
        stream.setBuffer(bytes.data(), 0, bytes.size());
        CVSCLFileLoader loader(nullptr, nullptr, &layoutHeap, &workHeap);
        CLayout* layout = nullptr;
        // UINT64_MAX stands for a length the caller doesn't know. A failed open skips the load,
        // leaves the layout null and still goes through the reset.
        if (loader.open(&stream, nullptr, knownLength ? bytes.size() : UINT64_MAX))
            layout = loader.load(0, minPanes, 0, 0, 0, 0, mode);
        loader.reset();
        return layout;
    }

    // Separate heaps for the layout, the loader's work memory and the shared resources let a
    // failed count tell which of them kept a block.
    scltest::SystemTestAllocator layoutHeap;
    scltest::SystemTestAllocator workHeap;
    scltest::SystemTestAllocator fallbackHeap;
    // Declared after fallbackHeap, whose address it takes: it is constructed later and destroyed
    // earlier, so the heap exists for its whole life.
    scltest::ScopedLayoutResources scope{&fallbackHeap};
    int64_t fallbackBaseline = 0;
};

// The parent's index in the layout's pane list; -1 for a root.
int32_t parentIndex(const CLayout* layout, const CPaneBase* pane) {
    return pane->getParent() != nullptr ? layout->findPaneIndex(pane->getParent()) : -1;
}

// Answers the first binding of that kind, or null when the pane has none.
const CPaneBase::S_ANIMATION_BOUND_INFO* bindingOfKind(const CPaneBase* pane, int32_t kind) {
    for (uint32_t i = 0; i < pane->getBindingCount(); ++i)
        if (pane->getBinding(i)->kind == kind)
            return pane->getBinding(i);
    return nullptr;
}

} // namespace

// Writes the same description once per version and checks that fields a version can't store come
// back as defaults, while fields known to each version stay the same.
TEST_F(LayoutFileLoaderFixture, EveryVersionFormLoadsWithItsOwnRecordForms) {
    struct Case {
        const char* version;
        bool oldHeader, oldPicture, oldText, oldTag, component, windowValue4, layoutFlag0;
    };
    // The rows run from the oldest version to the newest, and each column changes only once: the
    // layout flag from 5200, the picture record from 7200, the component from 8200, window value 4
    // from 9200, the header from 1300, the tag record from 2300 and the text record from 3300.
    const Case cases[] = {
        {"4200", true, true, true, true, false, false, false},  {"5200", true, true, true, true, false, false, true},
        {"6200", true, true, true, true, false, false, true},   {"7200", true, false, true, true, false, false, true},
        {"8200", true, false, true, true, true, false, true},   {"9200", true, false, true, true, true, true, true},
        {"0300", true, false, true, true, true, true, true},    {"1300", false, false, true, true, true, true, true},
        {"2300", false, false, true, false, true, true, true},  {"3300", false, false, false, false, true, true, true},
        {"8300", false, false, false, false, true, true, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.version);
        const std::vector<uint8_t> bytes = write(richLayout(c.version));
        {
            // This first loader only opens the file, so the header can be checked apart from the
            // build. The stream is declared first because the loader reads from it until its
            // reset.
            vxgl::CByteArrayInputStream stream;
            stream.setBuffer(bytes.data(), 0, bytes.size());
            CVSCLFileLoader loader(nullptr, nullptr, &layoutHeap, &workHeap);
            ASSERT_TRUE(loader.open(&stream, nullptr, bytes.size()));
            EXPECT_EQ(loader.reader().getHeaderSize(), c.oldHeader ? 100u : 76u);
            EXPECT_EQ(loader.getHeader().paneCount, 6u);
            EXPECT_EQ(loader.getHeader().windowPaneCount, c.oldHeader ? 0u : 1u) << "the old header has no window count";
            loader.reset();
        }
        CLayout* layout = load(bytes);
        ASSERT_NE(layout, nullptr);
        ASSERT_EQ(layout->getPaneCount(), 6u);
        EXPECT_EQ(layout->getTextureCount(), 3u);
        EXPECT_STREQ(layout->getTextureRegistration(1)->name, "icons.big") << "only the last dot goes";
        EXPECT_EQ(layout->getTextureRegistration(1)->parameters[0], 1u) << "the attribute byte";

        CPaneBase* picture = layout->findPane("Pic_a");
        const float* floatPair = picture->getIndirectTextureScale(0);
        // The old picture record gives no pair, so 1 and 1 are expected in place of the 0.5 and 2
        // in the description.
        EXPECT_FLOAT_EQ(floatPair[0], c.oldPicture ? 1.0f : 0.5f);
        EXPECT_FLOAT_EQ(floatPair[1], c.oldPicture ? 1.0f : 2.0f);
        ASSERT_EQ(picture->getTextureStageCount(0), 2u) << "the stage list is found in either form";

        S_TEXT_ATTRIBUTES text;
        layout->findPane("Txt_a")->getTextAttributes(&text);
        // With the old text record the shadow offsets and edge width fall back to 1, 4 and 1; the
        // description uses 3, -2 and 2.5 so that the two outcomes can't be confused.
        EXPECT_FLOAT_EQ(text.shadowOffsetX, c.oldText ? 1.0f : 3.0f);
        EXPECT_FLOAT_EQ(text.shadowOffsetY, c.oldText ? 4.0f : -2.0f);
        EXPECT_FLOAT_EQ(text.edgeWidth, c.oldText ? 1.0f : 2.5f);
        EXPECT_EQ(text.shadowColours[0], 0xFF000000u);
        EXPECT_EQ(text.fontIndex, 1) << "the first 112 bytes are read in both forms";

        auto* window = asWindowPane(layout->findPane("Win_a"));
        EXPECT_EQ(window->getWindowFrame()->mode, c.windowValue4 ? 1 : 0);
        const CPaneBase::S_ANIMATION_BOUND_INFO* bound = bindingOfKind(window, 10);
        ASSERT_NE(bound, nullptr);
        // The curve's component ends up as the part of the binding.
        EXPECT_EQ(bound->part, c.component ? 2 : 0);
        EXPECT_EQ(layout->getFlags() & CLayout::kFlagSortPanesByDepth, c.layoutFlag0 ? 1u : 0u);

        CAnimationSectionInfo* in = layout->findAnimationSection("Tag_in");
        ASSERT_NE(in, nullptr);
        // One expected value for both tag forms: converting an old record must give the same bits
        // as reading a new one.
        EXPECT_EQ(in->getOptionBits(), 0x1Bu) << (c.oldTag ? "converted from the 20-byte form" : "");
        EXPECT_EQ(in->getTargetBits(), 0x0Fu);
        EXPECT_EQ(in->getSectionValue(), -2);
        EXPECT_EQ(in->getEndFrame(), 30);
        EXPECT_EQ(layout->getFileSettings()[0], 11u);
        EXPECT_EQ(layout->getFileSettings()[1], 22u);
        layout->release();
    }
}

TEST_F(LayoutFileLoaderFixture, VersionsOutsideTheTwoRunsAreRefused) {
    std::vector<uint8_t> bytes = write(richLayout("8300"));
    // Read as little-endian words, "3200" lies one below the oldest accepted version "4200", and
    // "9300" one above the newest, "8300". The other two also fall outside the runs 4200 to 9200
    // and 0300 to 8300.
    for (const char* version : {"3200", "9300", "0400", "1200"}) {
        std::memcpy(bytes.data() + 4, version, 4);
        // Clears any earlier reason, so the one compared below comes from this load.
        vxgl::takeRefusal();
        EXPECT_EQ(load(bytes), nullptr) << version;
        EXPECT_EQ(vxgl::takeRefusal(), "unknown version") << version;
    }
    // Puts an accepted version back, which leaves the flipped magic byte as the file's one defect.
    std::memcpy(bytes.data() + 4, "8300", 4);
    bytes[0] ^= 0xFF;
    EXPECT_EQ(load(bytes), nullptr);
    EXPECT_EQ(vxgl::takeRefusal(), "bad magic");
    // The magic is still wrong here, yet the expected reason is the length: six bytes must be
    // refused for being short before their content is judged.
    bytes.resize(6);
    EXPECT_EQ(load(bytes), nullptr);
    EXPECT_EQ(vxgl::takeRefusal(), "file shorter than its header");
}

TEST_F(LayoutFileLoaderFixture, EveryTruncationFailsCleanly) {
    const std::vector<uint8_t> bytes = write(richLayout("8300"));
    // Covers each proper prefix, from zero bytes to one byte short of the whole, so a read past
    // the end in whichever section is cut has a length that provokes it.
    for (size_t length = 0; length < bytes.size(); ++length) {
        const std::vector<uint8_t> cut(bytes.begin(), bytes.begin() + long(length));
        // The two calls pair known length with growable containers and unknown length with fixed
        // ones. With an unknown length the loader can't compare sizes against the file up front
        // and has to notice the end while reading.
        ASSERT_EQ(load(cut, 1, 0, true), nullptr) << "known length " << length;
        ASSERT_EQ(load(cut, 0, 0, false), nullptr) << "unknown length " << length;
        // Checked per length and not just in TearDown, so a leak is reported with the cut that
        // caused it.
        ASSERT_EQ(layoutHeap.usedBlocks(), 0) << length;
        ASSERT_EQ(workHeap.usedBlocks(), 0) << length;
    }
    // The uncut file must load, or the refusals above could have had another cause.
    CLayout* whole = load(bytes);
    ASSERT_NE(whole, nullptr);
    whole->release();
}

TEST_F(LayoutFileLoaderFixture, DamagedSizesAndIndicesFailTheLoad) {
    const std::vector<uint8_t> good = write(richLayout("8300"));
    // Each refusal names the section whose check failed.
    auto refusedSection = [](const char* kind) {
        return std::string("the ") + kind + " section is refused (a count, entry or index outside it)";
    };
    const std::string kTextures = refusedSection("texture"), kPanes = refusedSection("pane"),
                      kCurves = refusedSection("curve"), kGroups = refusedSection("group"),
                      kTags = refusedSection("animation tag");
    struct Case {
        const char* what;
        // A plain function pointer, so the damage functions can't capture anything; each finds its
        // offsets anew in the copy it is given.
        void (*damage)(std::vector<uint8_t>& f);
        std::string reason;
    };
    // The numbers sit on the edge of what is valid. With six panes, parent 6 is the first outside;
    // -1 marks a root, so -2 is the first below. Pane 4 already has pane 5 as its parent, so
    // giving pane 5 the parent 4 closes a loop of two.
    const Case cases[] = {
        {"a dictionary counting more entries than it holds",
         [](std::vector<uint8_t>& f) {
             const size_t s = sectionAt(f, vscl::kSectionPanes);
             // Byte 24 of a section header is the offset of its first dictionary, and the entry
             // count stands 4 bytes into that dictionary.
             put<uint32_t>(f, s + get<uint32_t>(f, s + 24) + 4, 0x7FFFFFFFu);
         },
         kPanes},
        {"an entry offset outside its dictionary",
         [](std::vector<uint8_t>& f) {
             const size_t s = sectionAt(f, vscl::kSectionPanes);
             // The offset table begins after the 12-byte dictionary head, so this overwrites the
             // offset of the first entry.
             put<uint32_t>(f, s + get<uint32_t>(f, s + 24) + 12, 5000u);
         },
         kPanes},
        {"a pane of kind 7", [](std::vector<uint8_t>& f) { put<int8_t>(f, paneRecordAt(f, 1) + 48, 7); },
         kPanes},
        {"more pane records than the header counts", [](std::vector<uint8_t>& f) { put<uint16_t>(f, 18, 5); },
         kPanes},
        {"a parent past the panes",
         [](std::vector<uint8_t>& f) { put<int16_t>(f, paneRecordAt(f, 2) + 46, 6); }, kPanes},
        {"a parent below -1", [](std::vector<uint8_t>& f) { put<int16_t>(f, paneRecordAt(f, 2) + 46, -2); },
         kPanes},
        {"a pane that is its own parent",
         [](std::vector<uint8_t>& f) { put<int16_t>(f, paneRecordAt(f, 5) + 46, 5); }, kPanes},
        {"two panes that are each other's ancestors",
         [](std::vector<uint8_t>& f) { put<int16_t>(f, paneRecordAt(f, 5) + 46, 4); }, kPanes},
        {"a stage naming a texture past section 0",
         [](std::vector<uint8_t>& f) {
             // The first stage list entry: dictionary 4's data holds the stage records.
             const size_t s = sectionAt(f, vscl::kSectionPanes);
             size_t cursor = s + get<uint32_t>(f, s + 24);
             // Steps from dictionary to dictionary until the id matches. The loop has no other
             // end, so the file must contain this dictionary; the stages in richLayout see to
             // that.
             while (get<uint32_t>(f, cursor) != vscl::kDictStageLists) {
                 const uint32_t n = get<uint32_t>(f, cursor + 4);
                 cursor += 12 + 4 * size_t(n);
                 for (uint32_t i = 0; i < n; ++i)
                     cursor += 4 + get<uint32_t>(f, cursor);
             }
             // Skips the 12-byte head, the offset table and the first entry's size word, which
             // leads to the first stage record.
             const size_t data = cursor + 12 + 4 * size_t(get<uint32_t>(f, cursor + 4)) + 4;
             // The file has textures 0 to 2, so 3 is the first index outside.
             put<uint16_t>(f, data + 4, 3);
         },
         kPanes},
        {"a frame list naming a texture past section 0",
         [](std::vector<uint8_t>& f) {
             const size_t s = sectionAt(f, vscl::kSectionPanes);
             size_t cursor = s + get<uint32_t>(f, s + 24);
             while (get<uint32_t>(f, cursor) != vscl::kDictFrameLists) {
                 const uint32_t n = get<uint32_t>(f, cursor + 4);
                 cursor += 12 + 4 * size_t(n);
                 for (uint32_t i = 0; i < n; ++i)
                     cursor += 4 + get<uint32_t>(f, cursor);
             }
             // Past the size word, +2 is the second 16-bit index of the list {2, 0, 1}. Frame 0
             // stays valid, so a check of the first frame alone would miss the damage.
             put<uint16_t>(f, cursor + 12 + 4 * size_t(get<uint32_t>(f, cursor + 4)) + 4 + 2, 9);
         },
         kPanes},
        {"a curve targeting a pane past section 1",
         [](std::vector<uint8_t>& f) { put<uint16_t>(f, sectionAt(f, vscl::kSectionCurves) + 28 + 26, 6); },
         kCurves},
        {"a curve whose key list is missing",
         [](std::vector<uint8_t>& f) {
             // Byte 24 of the first curve record names its key list entry.
             put<uint16_t>(f, sectionAt(f, vscl::kSectionCurves) + 28 + 24, 0x8000);
         },
         kCurves},
        {"a key list with a stray byte",
         [](std::vector<uint8_t>& f) { (void)growLastEntry(f, vscl::kSectionCurves, 1); }, kCurves},
        {"a group pane list with a stray byte",
         [](std::vector<uint8_t>& f) { (void)growLastEntry(f, vscl::kSectionGroups, 1); }, kGroups},
        {"a group naming a pane past section 1",
         [](std::vector<uint8_t>& f) { put<uint16_t>(f, growLastEntry(f, vscl::kSectionGroups, 2), 6); },
         kGroups},
        {"a tag group list of 0x8000",
         [](std::vector<uint8_t>& f) {
             put<uint16_t>(f, sectionAt(f, vscl::kSectionAnimationTags) + 28 + 2, 0x8000);
         },
         kTags},
        {"a tag group list naming an entry equal to the count",
         [](std::vector<uint8_t>& f) {
             // Only Tag_in has a group list, so the dictionary holds one entry and index 1 equals
             // the count. This catches a comparison that lets the count itself through.
             put<uint16_t>(f, sectionAt(f, vscl::kSectionAnimationTags) + 28 + 2, 1);
         },
         kTags},
        {"a tag naming a group past section 3",
         [](std::vector<uint8_t>& f) {
             // The two new bytes become one more group index at the end of the list {0, 1}. The
             // file has two groups, so 2 is the first index outside.
             put<uint16_t>(f, growLastEntry(f, vscl::kSectionAnimationTags, 2), 2);
         },
         kTags},
        {"section 2 straight after section 0",
         [](std::vector<uint8_t>& f) { removeSection(f, vscl::kSectionPanes); },
         "the pane section is missing or leaves the file"},
        {"a texture record larger than 8 bytes",
         [](std::vector<uint8_t>& f) {
             // 27 bytes over 3 records make 9 bytes per record, one more than the reader accepts.
             replaceRecords(f, vscl::kSectionTextures, std::vector<uint8_t>(27, 0), 3);
         },
         kTextures},
        {"a texture name entry that names nothing",
         [](std::vector<uint8_t>& f) {
             put<uint16_t>(f, sectionAt(f, vscl::kSectionTextures) + 28 + 2, 0x7000);
         },
         kTextures},
    };
    for (const Case& c : cases) {
        // Each case starts from the good file, so damages never add up.
        std::vector<uint8_t> bad = good;
        c.damage(bad);
        vxgl::takeRefusal();
        EXPECT_EQ(load(bad), nullptr) << c.what;
        EXPECT_EQ(vxgl::takeRefusal(), c.reason) << c.what;
        // The same bytes again with fixed containers: the refusal and its reason must not depend
        // on the container mode. The reason of the first load was already taken above, so this one
        // is new.
        EXPECT_EQ(load(bad, 0), nullptr) << c.what << " (fixed containers)";
        EXPECT_EQ(vxgl::takeRefusal(), c.reason) << c.what << " (fixed containers)";
    }
    CLayout* layout = load(good);
    ASSERT_NE(layout, nullptr) << "the undamaged file loads";
    layout->release();
}

TEST_F(LayoutFileLoaderFixture, ShortRecordsReadAsZeroedRecordsAndALongLayoutRecordIsIgnored) {
    std::vector<uint8_t> bytes = write(richLayout("2300"));
    // Three 6-byte texture records: the name entry and attribute byte are still read.
    std::vector<uint8_t> textures;
    // Each record carries the name entry i in bytes 2 and 3 and the attribute in byte 4. Only the
    // last texture gets attribute 5, which the check on registration 2 looks for.
    for (uint16_t i = 0; i < 3; ++i)
        for (uint8_t b : {uint8_t(0), uint8_t(0), uint8_t(i), uint8_t(0), uint8_t(i == 2 ? 5 : 0), uint8_t(0)})
            textures.push_back(b);
    // 18 bytes for 3 records tell the reader that a record is 6 bytes long.
    replaceRecords(bytes, vscl::kSectionTextures, textures, 3);
    // 30-byte tag records: bytes 30 to 35 read as zero whatever the record before held.
    const size_t tags = sectionAt(bytes, vscl::kSectionAnimationTags);
    // The 72 bytes are two records of 36. They are copied out first because replacing the records
    // rewrites the section they come from.
    std::vector<uint8_t> tagRecords(bytes.begin() + long(tags + 28), bytes.begin() + long(tags + 28 + 72));
    std::vector<uint8_t> shortTags(tagRecords.begin(), tagRecords.begin() + 30);
    // The second record spans bytes 36 to 71; its first 30 bytes end at 66.
    shortTags.insert(shortTags.end(), tagRecords.begin() + 36, tagRecords.begin() + 66);
    replaceRecords(bytes, vscl::kSectionAnimationTags, shortTags, 2);
    // A 20-byte layout record is more than the reader knows: the values stay 0 and the file loads.
    replaceRecords(bytes, vscl::kSectionLayout, std::vector<uint8_t>(20, 0x7F), 1);
    CLayout* layout = load(bytes);
    ASSERT_NE(layout, nullptr);
    // The attribute survives because byte 4 lies inside the shortened 6-byte record.
    EXPECT_EQ(layout->getTextureRegistration(2)->parameters[0], 5u);
    EXPECT_EQ(layout->getFileSettings()[0], 0u);
    EXPECT_EQ(layout->getFileSettings()[1], 0u);
    EXPECT_EQ(layout->findAnimationSection("Tag_none")->getOptionBits(), 0x7Fu);
    layout->release();
}

TEST_F(LayoutFileLoaderFixture, TheBuildMakesThePaneTreeBindingsGroupsAndSections) {
    layoutfile::Layout description = richLayout("8300");
    // A second curve on the same pane, kind and component: the first one stays bound.
    layoutfile::Curve second = description.curves[0];
    // Would put the pane at 50 if the later curve replaced the earlier one; the check below
    // expects the 7 of the first.
    second.keys = {{0.0, 0, 0, 0, 0, 50.0, 50.0, 2}};
    description.curves.push_back(second);
    // A curve without keys: its end frame is 0 and it gives its clamped default.
    layoutfile::Curve keyless;
    keyless.pane = 4;
    keyless.attributeKind = 1;
    keyless.defaultValue = 5.0;
    // The default 5 lies above the upper bound 3, so evaluating the curve at any frame must give
    // 3.
    keyless.upperBound = 3.0;
    description.curves.push_back(keyless);
    // A group naming one pane twice.
    description.groups.push_back({"G_twice", {2, 2}});
    // Both container modes must build the same layout, so each check below runs for growable and
    // for fixed containers.
    for (int32_t mode : {1, 0}) {
        SCOPED_TRACE(mode == 1 ? "growable" : "fixed");
        CLayout* layout = load(write(description), mode);
        ASSERT_NE(layout, nullptr);
        EXPECT_EQ(layout->getFlags() & CLayout::kFlagGrowableContainers, mode == 1 ? CLayout::kFlagGrowableContainers : 0u);
        // Entry 4 is the late child: its parent 5 didn't exist yet when its own record came up, so
        // the link must be made once both panes are there.
        const int32_t parents[] = {-1, 0, 0, 0, 5, 0};
        for (uint32_t i = 0; i < 6; ++i)
            EXPECT_EQ(parentIndex(layout, layout->getPane(i)), parents[i]) << "pane " << i;
        EXPECT_EQ(layout->getPane(5)->getChildCount(), 1u) << "a parent later in the list still takes its child";

        CPaneBase* picture = layout->getPane(1);
        // Three sources compete for x: 12.5 from the pane record, 7 from the first curve and 50
        // from the second.
        EXPECT_FLOAT_EQ(picture->getPosition().x, 7.0f) << "the first curve is applied at frame 0";
        EXPECT_NE(picture->getBoundCurve(0, 0), nullptr);
        EXPECT_FLOAT_EQ(float(picture->getBoundCurve(0, 0)->evaluate(0.0)), 7.0f);
        const CFunctionCurve* empty = layout->getPane(4)->getBoundCurve(1, 0);
        ASSERT_NE(empty, nullptr);
        EXPECT_EQ(empty->getKeyCount(), 0u);
        EXPECT_FLOAT_EQ(empty->getEndFrame(), 0.0f);
        EXPECT_FLOAT_EQ(float(empty->evaluate(4.0)), 3.0f);

        S_TEXTURE_STAGE* first = picture->getTextureStage(0, 0);
        ASSERT_NE(first, nullptr);
        EXPECT_EQ(first->property->colourBlendMode, 1);
        EXPECT_EQ(first->property->alphaBlendMode, 2);
        EXPECT_EQ(first->property->getTextureHandle(), layout->getTextureElement(0));
        float u = 0.0f, v = 0.0f;
        // Corner 3 is the one whose u and v are both 0.5, which shows that the file's corners were
        // taken over and not a full 0 to 1 square.
        ASSERT_TRUE(picture->getTexCoord(0, 3, 0, &u, &v));
        EXPECT_FLOAT_EQ(u, 0.5f);
        EXPECT_FLOAT_EQ(v, 0.5f);
        const S_TEXTURE_STAGE* framed = picture->getTextureStage(1, 0);
        ASSERT_EQ(framed->property->getElementCount(), 3u);
        // Frames are compared by address with the layout's own texture elements: a stage refers to
        // the shared element and doesn't hold another one.
        EXPECT_EQ(framed->property->getElement(0), layout->getTextureElement(2));
        EXPECT_EQ(framed->property->getElement(2), layout->getTextureElement(1));
        EXPECT_EQ(picture->getVertexColour(3), 4u);

        CPaneBase* window = layout->getPane(3);
        EXPECT_FALSE(window->testFlag(CPaneBase::kFlagAlphaToChildren)) << "part 9's byte 10 wins over part 0's";
        ASSERT_EQ(window->getTextureStageCount(4), 1u);
        EXPECT_EQ(window->getTextureStage(0, 4)->property->getTextureHandle(), layout->getTextureElement(1));

        const char16_t* text = layout->getPane(2)->getText();
        ASSERT_NE(text, nullptr);
        EXPECT_EQ(std::u16string(text), u"Hello");

        ASSERT_EQ(layout->getPaneGroupCount(), 3u);
        EXPECT_EQ(layout->getPaneGroup(0)->getPaneCount(), 3u);
        EXPECT_EQ(layout->getPaneGroup(0)->getIndex(), 0);
        // The group was written with {2, 2}; the second mention of the same pane must not add it
        // again.
        EXPECT_EQ(layout->findPaneGroup("G_twice")->getPaneCount(), 1u);
        ASSERT_EQ(layout->getAnimationSectionCount(), 2u);
        const CAnimationSectionInfo* in = layout->getAnimationSection(0);
        EXPECT_STREQ(in->getName(), "Tag_in");
        ASSERT_EQ(in->getGroups().getCount(), 2u);
        // Tag_in lists the groups {0, 1}, so place 1 must be G_root: the order of the file is
        // kept.
        EXPECT_EQ(in->getGroups()[1], layout->findPaneGroup("G_root"));
        EXPECT_EQ(layout->getAnimationSection(1)->getGroups().getCount(), 0u);
        // The animator isn't released here, yet TearDown expects empty heaps, so releasing the
        // layout has to free it too.
        EXPECT_NE(layout->createAnimator("Tag_in"), nullptr);
        layout->release();
    }
}

TEST_F(LayoutFileLoaderFixture, ContainersTakeTheLargerOfTheMinimumAndTheFileCount) {
    const std::vector<uint8_t> bytes = write(richLayout("8300"));
    // A minimum of 5 is below the file's 6 panes, so the file's count decides, and fixed
    // containers leave no room for a seventh.
    CLayout* exact = load(bytes, 0, 5);
    ASSERT_NE(exact, nullptr);
    EXPECT_EQ(exact->createPane("Extra", CPaneBase::KIND_NULL, 0, 0, 0), nullptr) << "six panes fill six places";
    exact->release();
    // A minimum of 8 is above the 6 panes and leaves two free places: two more panes fit and the
    // third gets null.
    CLayout* roomy = load(bytes, 0, 8);
    ASSERT_NE(roomy, nullptr);
    EXPECT_NE(roomy->createPane("Extra_0", CPaneBase::KIND_NULL, 0, 0, 0), nullptr);
    EXPECT_NE(roomy->createPane("Extra_1", CPaneBase::KIND_NULL, 0, 0, 0), nullptr);
    EXPECT_EQ(roomy->createPane("Extra_2", CPaneBase::KIND_NULL, 0, 0, 0), nullptr);
    roomy->release();
}

TEST_F(LayoutFileLoaderFixture, TextEntriesPositionsAndTheLayoutRecord) {
    layoutfile::Layout description = richLayout("8300");
    description.panes[2].text = u"abcde";
    // hasText stays set in the copy, so the file still has a text entry for this pane, only an
    // empty one. That is a different case from a pane without an entry.
    layoutfile::Pane noText = description.panes[2];
    noText.name = "Txt_empty";
    noText.text.clear();
    description.panes.push_back(noText);
    // Copied from Root but placed under it, so the file keeps a single root. Both new panes go to
    // the end, which leaves the indices used by curves and groups unchanged.
    layoutfile::Pane still = description.panes[0];
    still.name = "Null_still";
    still.parent = 0;
    still.position[0] = 0.001f;
    description.panes.push_back(still);
    description.paneFlag9Switch = 1;
    CLayout* layout = load(write(description));
    ASSERT_NE(layout, nullptr);
    EXPECT_EQ(std::u16string(layout->findPane("Txt_a")->getText()), u"abcde") << "10 bytes are 5 units";
    const char16_t* none = layout->findPane("Txt_empty")->getText();
    EXPECT_TRUE(none == nullptr || none[0] == 0) << "an empty entry leaves the pane without text";
    EXPECT_FALSE(layout->findPane("Null_still")->testFlag(CPaneBase::kFlagTranslationChanged))
        << "a position within the tolerance is not written";
    // The counterpart to the pane above: Pic_a sits far outside the tolerance, so its translation
    // must be marked as changed.
    EXPECT_TRUE(layout->findPane("Pic_a")->testFlag(CPaneBase::kFlagTranslationChanged));
    EXPECT_TRUE(layout->findPane("Root")->testFlag(CPaneBase::kFlagFullRebuild)) << "the pane flag 9 switch";
    layout->release();
}

TEST_F(LayoutFileLoaderFixture, AFrameworkSectionChangesNothingForTheLibrary) {
    layoutfile::Layout description = richLayout("8300");
    description.spriteSheet = {1, 2, 3, 4, 5};
    // The extra section is tried at both places. Written before the textures it comes ahead of the
    // first section the library reads, so the loader has to pass over an unknown section there as
    // well as at the end.
    for (layoutfile::FrameworkSection where :
         {layoutfile::FrameworkSection::AfterLayout, layoutfile::FrameworkSection::BeforeTextures}) {
        description.framework = where;
        CLayout* layout = load(write(description));
        ASSERT_NE(layout, nullptr);
        EXPECT_EQ(layout->getPaneCount(), 6u);
        EXPECT_EQ(layout->getAnimationSectionCount(), 2u);
        layout->release();
    }
}

// Without an open there is no header to build from, so load must answer null before it takes
// anything from the layout heap.
TEST_F(LayoutFileLoaderFixture, LoadBeforeOpenAnswersNullWithoutALayout) {
    CVSCLFileLoader loader(nullptr, nullptr, &layoutHeap, &workHeap);
    EXPECT_EQ(loader.load(0, 0, 0, 0, 0, 0, 1), nullptr);
    EXPECT_EQ(layoutHeap.usedBlocks(), 0);
    loader.reset();
}

TEST_F(LayoutFileLoaderFixture, TheContainerResourceHoldsWhatTheBuildPlaces) {
    // Two textures and three panes without stages, text or capacities: only the layout's own
    // containers are placed, in one block in fixed mode.
    layoutfile::Layout small;
    small.textures = {{"a", 0}, {"b", 0}};
    for (const char* name : {"A", "B", "C"}) {
        layoutfile::Pane pane;
        pane.name = name;
        // Zero capacities keep the panes from asking for curve and child containers, which would
        // otherwise add to the sum worked out below.
        pane.curveCapacity = pane.childCapacity = 0;
        small.panes.push_back(pane);
    }
    const std::vector<uint8_t> bytes = write(small);
    vxgl::CByteArrayInputStream stream;
    stream.setBuffer(bytes.data(), 0, bytes.size());
    // Doesn't go through the fixture's load, because the loader's byte count has to be read after
    // the build and before the reset.
    CVSCLFileLoader loader(nullptr, nullptr, &layoutHeap, &workHeap);
    ASSERT_TRUE(loader.open(&stream, nullptr, bytes.size()));
    CLayout* layout = loader.load(0, 0, 0, 0, 0, 0, 0);
    ASSERT_NE(layout, nullptr);
    // Per texture one registration and one element list node, per pane one pane list node: two of
    // the former pairs and three of the latter for this file.
    const uint64_t placed = 2 * (sizeof(CLayout::S_TEXTURE_REGISTER_INFO) + prvt::S_SCL_LIST<prvt::S_LAYOUT_TEXELEM>::nodeSize()) +
                            3 * prvt::S_SCL_LIST<CPaneBase*>::nodeSize();
    // The sum is rounded up to a multiple of 16 before the 32 header bytes are added: 200 bytes
    // placed would become 208 and then 240. A container added to the layout's build must be added
    // to this sum as well.
    EXPECT_EQ(loader.getContainerBytes(false), ((placed + 15) & ~uint64_t(15)) + 32) << "one block and its header";
    // The layout's own figure is expected to be 128 bytes above the loader's.
    EXPECT_EQ(layout->getContainerResBytes(), loader.getContainerBytes(false) + 128);
    loader.reset();
    layout->release();
    // The rich file in both modes: nothing spills into the shared resources.
    for (int32_t mode : {0, 1}) {
        CLayout* rich = load(write(richLayout("8300")), mode);
        ASSERT_NE(rich, nullptr);
        // Checked while the layout is still alive, since after the release a block that had
        // spilled over would be gone again and the count would look right.
        EXPECT_EQ(fallbackHeap.usedBlocks(), fallbackBaseline) << "mode " << mode;
        rich->release();
    }
}
