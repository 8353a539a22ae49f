// Model-data name identifiers, scene nodes, part visibility bindings, inline text tags with their
// icon drawer, and the font-set resources of the layouts.
#include "TestTextures.h"
#include "HeapTestSupport.h"
#include "PackArchiveTestSupport.h"

#include "ambrix/model/AXCreateModelDataCallBack.h"
#include "ambrix/model/AXNode.h"
#include "ambrix/resource/FontSetResources.h"
#include "ambrix/model/PartVisibilityBinding.h"
#include "ambrix/layout/TextImage.h"
#include "SpriteSheetWriter.h"
#include "ambrix/resource/TextTags.h"
#include "vxgl/dx11/DisplayList.h"
#include "vxgl/file/ByteArrayInputStream.h"
#include "FontsetTestSupport.h"
#include "screenlayout/Fontset.h"
#include "screenlayout/MemoryAllocatorRes.h"
#include "screenlayout/QueueStack.h"
#include "screenlayout/TextConverter.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstddef>

using namespace ambrix;

// A name that begins with '@' is read as a hexadecimal number; other names are hashed with powers
// of 31, where the first character counts twice.
TEST(ModelDataCallBackTest, NamesMapToIdentifiers) {
    AXCreateModelDataCallBack callback;
    struct Case {
        // The count is the most characters to read and includes the '@', so "@1A2b" needs 5 to
        // give all four digits.
        const char* name;
        uint32_t count;
        uint32_t id;
    };
    // Worked values: "AB" with count 2 is 65 + 2015 + 63426 = 65506, and with count 1 it is 65 +
    // 2015 = 2080. The byte 0xFF counts as -1, giving -1 - 31 = -32, or 0xFFFFFFE0 unsigned.
    // Reading characters as unsigned would change the identifiers of names beyond ASCII.
    const Case cases[] = {
        {"@1A2b", 5, 0x1A2Bu},
        {"@1F", 33, 31u},
        {"@1G2", 33, 1u},                           // the number ends at the first non-hex digit
        {"@1F", 0, '@'},                            // maximum length 0: the plain hash
        {"", 33, 0u},
        {"@ffffffff", 9, 0xFFFFFFFFu},
        {"A", 0, 'A'},                              // count 0: the first character's value
        {"AB", 2, 'A' + 'A' * 31u + 'B' * 961u},    // c0 + c0*31 + c1*31^2
        {"AB", 1, 'A' + 'A' * 31u},                 // only count characters
        {"A\0B", 3, 'A' + 'A' * 31u},               // ends at the first zero
        {"\xff", 1, uint32_t(-1) + uint32_t(-31)},  // signed characters
    };
    for (const Case& c : cases)
        EXPECT_EQ(callback.hashName(c.name, c.count), c.id) << c.name;
}

TEST(NodeTest, ChildListsAndWorldMatrices) {
    AXNode root;
    AXNode a;
    AXNode b;
    AXNode c;
    EXPECT_EQ(root.addChild(&a), 0);
    EXPECT_EQ(root.addChild(&c), 0);
    // The list was a, c; this puts b between them. The calls answer 0 on success, not a true
    // value.
    EXPECT_EQ(root.insertAfter(&a, &b), 0);
    EXPECT_EQ(root.getFirstChild(), &a);
    EXPECT_EQ(a.getNextSibling(), &b);
    EXPECT_EQ(b.getNextSibling(), &c);
    EXPECT_EQ(root.lastChild(), &c);

    AXNode other;
    AXNode stranger;
    other.addChild(&stranger);
    // The refusal has to come before c is unlinked, or a failed call would leave c without its old
    // place in the list.
    EXPECT_EQ(root.insertAfter(&stranger, &c), AXNode::kNotAChild) << "the sibling belongs to another parent";
    EXPECT_EQ(c.getParent(), &root) << "and c stays where it was";
    EXPECT_EQ(root.lastChild(), &c);

    // c is already a child here, so the call moves it: the order a, b, c becomes c, a, b and b is
    // now the last.
    EXPECT_EQ(root.addChildFront(&c), 0);
    EXPECT_EQ(root.getFirstChild(), &c);
    EXPECT_EQ(b.getNextSibling(), nullptr);
    b.detach();
    EXPECT_EQ(b.getParent(), nullptr);
    EXPECT_EQ(a.getNextSibling(), nullptr);
    // b was detached above, so removing it again is reported as false and the list stays as it is.
    EXPECT_FALSE(root.removeChild(&b));

    Matrix4::makeTranslation(&root.localMatrix(), Vector3(1, 2, 3));
    Matrix4::makeTranslation(&a.localMatrix(), Vector3(10, 0, 0));
    // Updating the child brings its parent up to date too: a's x is 1 + 10 = 11, and root's own
    // world matrix, read next, was never updated directly.
    a.updateWorldMatrix();
    EXPECT_EQ(a.worldMatrix().translation()[0], 11.0f);
    EXPECT_EQ(root.worldMatrix().translation()[1], 2.0f);
    other.removeChild(&stranger);
}

namespace {

// A model whose sub-model "hat" has index 4; its current model object has three nodes, whose
// pose records drive the parts.
class FakeModel : public AXModelBase {
public:
    FakeModel() {
        m_modelObjects[0] = &object;
        // Three nodes give pose records 0 to 2, which makes track index 3 the first one past the
        // pose.
        vxgl::S_MODEL_DATA_DESC desc;
        desc.nodes.resize(3);
        data = vxgl::CModelData::create(desc);
        object.setup(nullptr, data, nullptr);
    }
    ~FakeModel() override {
        // The base class destructor runs after the member object is gone, so the slot is emptied
        // first. The object then lets go of the model data before this class drops its own
        // reference.
        m_modelObjects[0] = nullptr;
        object.releaseModelData();
        data->release();
    }
    // Answers -1 for every name but "hat", which is how a binding learns that its part does not
    // exist.
    int32_t findSubModel(const char* name) override { return std::string(name) == "hat" ? 4 : -1; }
    // Records the calls in order instead of showing anything, so the test can compare the whole
    // sequence.
    void setSubModelVisible(bool visible, int32_t part) override { shown.push_back({part, visible}); }
    // Node 2's x scale in the pose, as a motion keys it.
    void poseNodeScale(float x) {
        // Starts from the bind pose every time, so only node 2's x scale differs and earlier calls
        // leave no trace.
        std::vector<vxgl::S_POSE_BONE> pose = object.getBindPose();
        pose[2].scale[0] = x;
        object.applyPose(pose.data());
    }

    vxgl::CModelData* data = nullptr;
    AXClothModelObject object;
    std::vector<std::pair<int32_t, bool>> shown;
};

} // namespace

TEST(PartVisibilityTest, TheNodesPoseScaleSwitchesThePart) {
    FakeModel model;
    PartVisibilityBinding hat;
    hat.bind(&model, "hat");
    EXPECT_EQ(hat.partIndex, 4);
    EXPECT_TRUE(hat.update()) << "no track: visibility unchanged";
    hat.trackIndex = 2;
    EXPECT_TRUE(hat.update()) << "the bind pose's scale 1 shows the part";
    // The limit is 0.5 and belongs to the visible side: 0.49 hides the part and 0.5 shows it.
    model.poseNodeScale(0.49f);
    EXPECT_FALSE(hat.update());
    // Passes on the state of the last update, here {4, false}. The later update to true is not
    // applied on its own, so it adds no record.
    hat.apply();
    model.poseNodeScale(0.5f);
    EXPECT_TRUE(hat.update());
    model.poseNodeScale(0.0f);
    // Forcing wins over the pose: scale 0 alone would hide the part.
    hat.forced = true;
    EXPECT_TRUE(hat.update());
    hat.apply();
    EXPECT_EQ(model.shown, (std::vector<std::pair<int32_t, bool>>{{4, false}, {4, true}}));
    hat.forced = false;
    // With forcing off again, index 3 reads as scale 0, which is below the limit, so the part is
    // hidden.
    hat.trackIndex = 3;
    EXPECT_FALSE(hat.update()) << "a node past the pose reads 0";

    PartVisibilityBinding missing;
    missing.bind(&model, "scarf");
    EXPECT_EQ(missing.partIndex, -1);
    missing.apply();
    EXPECT_EQ(model.shown.size(), 2u) << "no part, nothing applied";
}

namespace {

// A converter over a font set whose every unit is 10 wide, with the framework's tag handler.
class TextTagTest : public ::testing::Test {
protected:
    void SetUp() override {
        heap.init(memory.data(), memory.size() * sizeof(uint64_t), 4, 4, 8);
        const std::vector<uint8_t> bytes = scltext::makeUniformFontset();
        fontset = vxgl::CFontset::create(bytes.data(), bytes.size());
        converter = vxgl::scl::CTextConverter::create(&heap);
        converter->initialize(&heap, fontset);
        converter->setTagCallback(handleTextTag, false);
        format.alignment = 0x00;
    }
    void TearDown() override {
        converter->release();
        fontset->release();
        // The converter, and through convert the command queue and byte array, take their blocks
        // from this heap, so a block still in use at this point is a leak.
        EXPECT_EQ(heap.getUsedBlockCount(), 0);
    }
    // The commands of a text, as kinds with their first word.
    std::vector<std::pair<uint32_t, uint32_t>> convert(const char16_t* text) {
        vxgl::scl::prvt::CMemoryAllocatorRes* resource = vxgl::scl::prvt::sclCreateAllocatorRes(&heap, &heap);
        vxgl::scl::prvt::S_SCL_QUEUE<vxgl::S_SCL_FONT_RENDER_CMD> commands;
        // The queue and the array have no memory of their own; both need the allocator before
        // anything is added.
        commands.setAllocator(resource);
        bytes.setAllocator(resource);
        bytes.reserve(8);
        std::vector<std::pair<uint32_t, uint32_t>> out;
        // A failed conversion leaves the answer empty, so it shows up as a mismatch in the
        // comparing test.
        if (converter->convertText({&commands, &bytes}, text, format, 400, 100)) {
            for (uint32_t i = 0; i < commands.getCount(); ++i)
                out.emplace_back(commands.at(i)->words[0], commands.at(i)->words[1]);
            // The drawer's address is split over two 32-bit words, the low half in words[1] and
            // the high half in words[2]. If a text has several objects, the last one is kept; if
            // it has none, the earlier value stays.
            for (uint32_t i = 0; i < commands.getCount(); ++i)
                if (commands.at(i)->words[0] == vxgl::kFontCmdObject)
                    drawer = reinterpret_cast<InlineDrawer>(uint64_t(commands.at(i)->words[1]) |
                                                            uint64_t(commands.at(i)->words[2]) << 32);
        }
        // Copied out before the array gives its memory back. An empty array has no element 0 to
        // point at, so two null pointers form an empty range instead.
        userBytes.assign(bytes.getCount() > 0 ? bytes.at(0) : nullptr,
                         bytes.getCount() > 0 ? bytes.at(0) + bytes.getCount() : nullptr);
        commands.release();
        commands.setAllocator(nullptr);
        // This array is a member and outlives the local allocator resource, so it must give up
        // both its memory and the allocator pointer before the resource is released. The next call
        // sets it up afresh.
        bytes.release();
        bytes.setAllocator(nullptr);
        vxgl::scl::prvt::sclReleaseRes(resource);
        return out;
    }

    // Declared before the heap that is built on it, so it is destroyed after the heap. There are
    // 131072 words of 8 bytes, 1 MiB in all.
    std::vector<uint64_t> memory = std::vector<uint64_t>(1 << 17);
    vxgl::CMemoryAllocator heap;
    vxgl::CFontset* fontset = nullptr;
    vxgl::scl::CTextConverter* converter = nullptr;
    vxgl::scl::S_TEXT_FORMAT format;
    vxgl::scl::prvt::S_SCL_ARRAY_EX<char> bytes;
    std::vector<char> userBytes;
    InlineDrawer drawer = nullptr;
};

using Cmds = std::vector<std::pair<uint32_t, uint32_t>>;

} // namespace

TEST_F(TextTagTest, LineBreaksColoursAndTheirReset) {
    // ^00 breaks the line: two set-positions, no line feed reaches the output.
    EXPECT_EQ(convert(u"AB^00XY"), (Cmds{{3, 0}, {0, u'A'}, {0, u'B'}, {3, 0}, {0, u'X'}, {0, u'Y'}}));
    // A known name sets a colour with command 6 and ^02 ends it with command 7. The names XX and
    // BLU leave no command, which also shows that a name has to match in full: BLU is not taken
    // for BL.
    EXPECT_EQ(convert(u"^01~BL~a^01~BR~^01~XX~^01~BLU~^02b"),
              (Cmds{{3, 0}, {6, 0xFFF05050u}, {0, u'a'}, {6, 0xFFCBF4F7u}, {7, 0}, {0, u'b'}}))
        << "unknown names change nothing";
}

TEST_F(TextTagTest, IconsAreAnObjectWithItsDrawerAndAnAdvance) {
    // The sheet's pictures are made on the device from the ScreenLayout heap.
    testsupport::SmallFrameworkHeaps heaps;
    testsupport::TestGraphicsDevice device;
    ASSERT_NE(device.get(), nullptr);
    // Icon 3 shows the sheet's "pad_circle"; icon 4 ("pad_square") is not on the sheet.
    spritesheet::Sheet sheet;
    // Twice as wide as it is high, so a mix-up of width and height would change the advance
    // checked below.
    sheet.entries.push_back(spritesheet::solidEntry("pad_circle", 64, 32, 0xFFFFFFFFu));
    std::string error;
    const std::vector<uint8_t> bytes = spritesheet::writeSheet(sheet, &error);
    ASSERT_FALSE(bytes.empty()) << error;
    createTextImage("");
    ASSERT_TRUE(getTextImage()->loadSheet(bytes.data(), bytes.size()));
    const vxgl::CDX11Texture* icon = getTextImage()->getIconTexture(3);
    ASSERT_NE(icon, nullptr);
    format.scaleX = 0.5f;
    format.scaleY = 2.0f;
    // The result is one set-position followed by three commands for icon 3: its bytes, its object
    // and its advance. Icon 4 adds nothing, not even an advance.
    const Cmds commands = convert(u"^B1~3~^B1~4~");
    ASSERT_EQ(commands.size(), 4u) << "no icon 4";
    EXPECT_EQ(commands[1], (std::pair<uint32_t, uint32_t>{9, 0})) << "the icon's bytes at offset 0";
    EXPECT_EQ(commands[2].first, 10u);
    EXPECT_EQ(commands[3], (std::pair<uint32_t, uint32_t>{2, 57})) << "57 x 0.5 x 64 / 32";
    ASSERT_EQ(drawer, &drawInlineIcon);
    ASSERT_EQ(userBytes.size(), sizeof(InlineIcon));

    // The text around the icon drew with the glyph program (kind 0), no blending and the alpha
    // test on: the icon draws with the texture program, blended and untested, and gives the text
    // its states back for the glyphs drawn after it.
    constexpr uint32_t kGlyphProgram = 0, kTextureProgram = 3;
    device->setShaderProgram(kGlyphProgram, nullptr);
    device->setBlendEnable(0, false);
    device->setAlphaTestEnable(true);
    // Taken after the states were set, so the words collected from here hold only what the drawer
    // records.
    const uint32_t* from = device->getCursor();
    const vxgl::scl::prvt::S_INLINE_OBJECT_PARAMS parameters{1, 0, 0.5f, {}};
    drawer(device.get(), userBytes.data(), 100.0f, 10.0f, vxgl::S_INT_CLIP_RECT{0, 0, 400, 100}, parameters);
    std::vector<uint32_t> words(from, static_cast<const uint32_t*>(device->getCursor()));
    // Answers words.size() for a word that is not there, so a missing state command compares as
    // not before the rectangle and fails its check.
    const auto at = [&words](uint32_t word) { return std::find(words.begin(), words.end(), word) - words.begin(); };
    const auto rectangle = at(uint32_t(vxgl::DLCMD_2D_RECT));
    // Stops the test when the rectangle is missing or cut short, as the reads further down index
    // into its words.
    ASSERT_LE(rectangle + 11, std::ptrdiff_t(words.size()));
    // The command is in the low 16 bits of the word and the program number sits above it, so
    // program 3 adds 0x30000.
    EXPECT_LT(at(uint32_t(vxgl::DLCMD_2D_PIXEL_SHADER) | kTextureProgram << 16), rectangle) << "the texture program";
    EXPECT_LT(at(uint32_t(vxgl::DLCMD_BLEND_ENABLE) | 1u << 24), rectangle) << "blending on";
    EXPECT_LT(at(uint32_t(vxgl::DLCMD_ALPHA_TEST_ENABLE)), rectangle) << "the alpha test off";
    // The cache shows the states after the drawer has returned, and they have to equal those set
    // before the call.
    const vxgl::CDX11SynergisticGraphicsContext::S_RECORD_CACHE& cache = device->getRecordCache();
    EXPECT_EQ(cache.pixelKind2D, kGlyphProgram);
    EXPECT_EQ(cache.pixelProgram2D, 0u);
    EXPECT_FALSE(cache.blendEnable[0]);
    EXPECT_TRUE(cache.alphaTest);
    // Drops everything ahead of the rectangle, so index 0 is its command word, 1 to 8 are floats
    // and 9 is the colour.
    words.erase(words.begin(), words.begin() + rectangle);
    float rect[8];
    std::memcpy(rect, words.data() + 1, sizeof rect);
    // The edges are left, top, right and bottom. The width is 157 - 100 = 57, equal to the
    // advance, and the height is 130 - 16 = 114, which is 57 times the y scale of 2.
    EXPECT_EQ(rect[0], 100.0f);
    EXPECT_EQ(rect[1], 16.0f);
    EXPECT_EQ(rect[2], 157.0f);
    EXPECT_EQ(rect[3], 130.0f);
    EXPECT_EQ(rect[6], 1.0f);
    // The opacity 0.5 becomes the alpha byte 0x80, since 127.5 is rounded up.
    EXPECT_EQ(words[9], 0x80FFFFFFu) << "white at the text's opacity";
    // Done while the heaps and the device still exist; as locals they go away only when the test
    // returns.
    destroyTextImage();
}

namespace {
class FontSetTest : public packtest::FileSystemTest {};
} // namespace

namespace {
// A font set of no fonts: its header alone, declaring the given size.
std::vector<uint8_t> emptyFontset(uint8_t size) {
    // The size must be at least 9, as the signature fills bytes 0 to 7 and the declared size goes
    // into byte 8. One byte is enough for it because the parameter cannot exceed 255.
    std::vector<uint8_t> bytes(size, 0);
    std::memcpy(bytes.data(), "_N1G0000", 8);
    bytes[8] = size;
    return bytes;
}
} // namespace

TEST_F(FontSetTest, PagesMappersAndWriter) {
    writeFile("Data/x64/font/main.fnt", emptyFontset(40));
    testsupport::TestGraphicsDevice device;
    ASSERT_NE(device.get(), nullptr);
    FontSetResources fonts;
    EXPECT_FALSE(fonts.create("RES:font/missing.fnt"));
    // A failed create must not leave pages behind, and the same object can then be used for a
    // create that succeeds.
    EXPECT_EQ(fonts.getLargePage(0), nullptr) << "released again";
    ASSERT_TRUE(fonts.create("RES:font/main.fnt"));
    EXPECT_EQ(fonts.getFontset()->getFileSize(), 40u);
    EXPECT_EQ(fonts.getLargePage(11)->getWidth(), 1024);
    EXPECT_EQ(fonts.getSmallPage(5)->getHeight(), 512);
    // Bits 10-15 of the sampler key's first word; the filter bits below stay.
    EXPECT_EQ(fonts.getLargePage(0)->getStateWord(0), 0x15u | (1u << 10) | (1u << 12) | (2u << 14));
    using Cache = vxgl::CFontsetCacheMapper;
    // Mappers 0 and 1 use separate large pages, with page 5 in the first and page 6 in the second,
    // while mapper 2 works on the small pages.
    EXPECT_EQ(fonts.getMapper(0)->getTexture(Cache::kResting4), fonts.getLargePage(5));
    EXPECT_EQ(fonts.getMapper(1)->getTexture(Cache::kWrite), fonts.getLargePage(6));
    EXPECT_EQ(fonts.getMapper(2)->getTexture(Cache::kResting2), fonts.getSmallPage(3));
    EXPECT_EQ(fonts.getMapper(2)->getCapacity(), 1024u);
    EXPECT_EQ(fonts.getWriter()->getCapacity(), 1024u);
    fonts.registerWithRenderer();
    EXPECT_EQ(layoutRendererFonts().mapper, fonts.getMapper(0));
    vxgl::CDX11Texture* page = fonts.getLargePage(0);
    // Keeps the page alive past the release below, so its count can still be read. A count of 1 is
    // then the test's own reference.
    page->addRef();
    // Also takes the font set out of the renderer, which would otherwise keep pointers to released
    // objects.
    fonts.release();
    EXPECT_EQ(layoutRendererFonts().fontset, nullptr);
    EXPECT_EQ(page->getRefCount(), 1) << "the resources and the mapper let go of the page";
    page->release();
}

