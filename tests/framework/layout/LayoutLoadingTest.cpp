// The layout system's loading: layouts read from layout files with their own sprite sheet, shared
// textures from the common sheet through one cache and its lifetime, binding that stops at a name
// found nowhere, cached files, external sheets, unloads, and the set-up's options, root folder and
// text settings.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <utility>
#include <vector>

#include "../../vxgl/screenlayout/LayoutDeviceTestSupport.h"
#include "../PackArchiveTestSupport.h"
#include "LayoutFileWriter.h"
#include "SpriteSheetWriter.h"
#include "ambrix/file/AXBufferedFileInputStreamMemory.h"
#include "ambrix/layout/AXLayout.h"
#include "ambrix/layout/AXLayoutManager.h"
#include "ambrix/layout/AXLayoutSystem.h"
#include "ambrix/layout/PaneText.h"
#include "ambrix/layout/TextImage.h"
#include "platform/system/Debug.h"
#include "screenlayout/Layout.h"
#include "screenlayout/LayoutControls.h"
#include "screenlayout/LayoutShader.h"
#include "screenlayout/LayoutSystem.h"
#include "screenlayout/TextConverter.h"
#include "screenlayout/TextureSources.h"
#include "framework/FrameworkProbe.h"

#include <atomic>
#include <thread>

using ambrix::AXLayout;
using ambrix::AXLayoutSystem;
using Bytes = std::vector<uint8_t>;

namespace {

// A sheet of equal 4 by 4 pictures in the order of the names. The check on the result is not a
// fatal one, because a fatal assertion can only stand in a function that returns nothing; a failed
// write gives an empty vector.
Bytes sheetOf(const std::vector<std::string>& names) {
    spritesheet::Sheet sheet;
    for (const std::string& name : names)
        sheet.entries.push_back(spritesheet::solidEntry(name, 4, 4, 0xFF00FF00u));
    std::string error;
    Bytes bytes = spritesheet::writeSheet(sheet, &error);
    EXPECT_FALSE(bytes.empty()) << error;
    return bytes;
}

// A one-pane layout naming its own textures (from the embedded sheet ownSheet) and shared ones.
Bytes layoutFile(const std::vector<std::string>& own, const std::vector<std::string>& shared, const Bytes& ownSheet) {
    layoutfile::Layout layout;
    layoutfile::Pane root;
    root.name = "Root_test";
    layout.panes.push_back(root);
    // The number beside a name chooses where its texture comes from: 0 is the layout's embedded
    // sheet, 1 the common sheet. The layout names carry ".tga" while the sheet entries do not, so
    // the two are matched without the ending.
    for (const std::string& name : own)
        layout.textures.push_back({name + ".tga", 0});
    for (const std::string& name : shared)
        layout.textures.push_back({name + ".tga", 1});
    layout.spriteSheet = ownSheet;
    layout.framework = layoutfile::FrameworkSection::AfterLayout;
    std::string error;
    Bytes bytes = layoutfile::writeLayout(layout, &error);
    EXPECT_FALSE(bytes.empty()) << error;
    return bytes;
}

// The folders are created on demand, and the stream closes when the function returns, so a load
// right after the call sees the whole file.
void writeFile(const std::filesystem::path& path, const Bytes& bytes) {
    std::filesystem::create_directories(path.parent_path());
    std::ofstream out(path, std::ios::binary);
    out.write(reinterpret_cast<const char*>(bytes.data()), std::streamsize(bytes.size()));
}

vxgl::scl::CTextureObject* boundTexture(const AXLayout& handle, const char* name) {
    // The handle must be loaded: an unloaded one has a null layout.
    const vxgl::scl::prvt::S_LAYOUT_TEXELEM* element = handle.getLayout()->findTexture(name);
    // The source is a texture object only for this kind, so the cast has to wait for the check.
    if (element == nullptr || element->kind != vxgl::scl::prvt::kTexElemObject)
        return nullptr;
    return static_cast<vxgl::scl::CTextureObject*>(element->source);
}

// A graphics device, the engine system with its file device, the framework heaps and "ROOT:" on
// a temporary folder holding the common sheet and one external sheet.
class LayoutLoadingTest : public scldraw::LayoutDeviceFixture {
protected:
    void SetUp() override {
        m_root = packtest::makeTempFolder();
        // The engine system is built inside this block, so the block has to outlive it; TearDown
        // frees it only after the system is released.
        m_block = std::malloc(kEngineBlockBytes);
        const vxgl::S_SYSTEM_DESC desc(packtest::kGameFileDevice, nullptr);
        m_engine = vxgl::createSystem(m_block, kEngineBlockBytes, &desc);
        ASSERT_NE(m_engine, nullptr);
        ASSERT_TRUE(ambrix::createFrameworkHeaps());
        ambrix::allocateHeapMemory(packtest::kHeapSizes);
        setDefaultHeap(nullptr, nullptr, 0);
        ASSERT_TRUE(ambrix::createPathAliasTable());
        ambrix::registerPathAlias(packtest::drivePath(m_root).c_str(), ambrix::kAliasRoot);
        LayoutDeviceFixture::SetUp();
        // The common sheet lies directly in the layout folder, external ones in its External
        // subfolder. The system's own calls spell that subfolder out in the sheet name.
        writeFile(m_root / "layout" / AXLayoutSystem::kCommonSheetName, sheetOf({"cmn_a", "cmn_b"}));
        writeFile(m_root / "layout" / "External" / "x0_cmn_btn.vslt", sheetOf({"btn_0", "btn_1", "btn_2"}));
        m_system = AXLayoutSystem::getInstance();
        m_system->initialize(nullptr, kRootFolder, AXLayoutSystem::kCommonSheetName, AXLayoutSystem::kFontSetName);
    }
    void TearDown() override {
        // Some tests have already destroyed the instance by the time this runs, so a second call
        // has to be harmless.
        AXLayoutSystem::destroyInstance();
        LayoutDeviceFixture::TearDown();
        ambrix::destroyPathAliasTable();
        ambrix::freeHeapMemory();
        setDefaultHeap(nullptr, nullptr, 0);
        ambrix::destroyFrameworkHeaps();
        // The pointer is null when creating the system failed, as TearDown also runs after a
        // set-up that stopped early.
        if (m_engine != nullptr)
            m_engine->release();
        std::free(m_block);
        std::error_code ignored;
        std::filesystem::remove_all(m_root, ignored);
    }

    static constexpr uint64_t kEngineBlockBytes = 8 << 20;
    static constexpr const char* kRootFolder = "ROOT:/layout/";
    std::filesystem::path m_root;
    void* m_block = nullptr;
    vxgl::CDX11System* m_engine = nullptr;
    AXLayoutSystem* m_system = nullptr;
};

TEST_F(LayoutLoadingTest, TwoHandlesShareTheCommonTexturesAndHaveTheirOwnEmbeddedOnes) {
    // "extra" is in the embedded sheet but not named by the layout. It is registered all the same,
    // because each entry of the layout's own sheet goes in, not just the names asked for.
    const Bytes file = layoutFile({"own_a", "own_b"}, {"cmn_a", "cmn_b"}, sheetOf({"own_a", "own_b", "extra"}));
    ASSERT_TRUE(m_system->cacheLayoutFileData("10_shared", file.data(), file.size()));
    AXLayout first, second;
    first.load("10_shared");
    second.load("10_shared");
    ASSERT_TRUE(first.isReady() && second.isReady());
    EXPECT_EQ(FrameworkProbe::sharedTextureCount(*m_system), 2u);
    ASSERT_EQ(first.getSharedTextures().size(), 2u);
    // Both handles list the same texture objects, so the cache made each shared texture once,
    // whereas each handle builds its embedded ones anew.
    EXPECT_EQ(first.getSharedTextures(), second.getSharedTextures());
    for (const char* name : {"cmn_a", "cmn_b"})
        EXPECT_EQ(boundTexture(first, name), boundTexture(second, name)) << name;
    for (const char* name : {"own_a", "own_b", "extra"}) {
        ASSERT_NE(boundTexture(first, name), nullptr) << name;
        EXPECT_NE(boundTexture(first, name), boundTexture(second, name)) << name;
    }
    EXPECT_EQ(first.getLayout()->getPendingTextureCount(), 0u);
    // Each handle binds five textures, three from its own sheet and two shared, which makes 10 in
    // all and 4 shared. The counters count bindings, not distinct textures.
    EXPECT_EQ(m_system->getLoadStats().sharedBound, 4u);
    EXPECT_EQ(m_system->getLoadStats().texturesBound, 10u);

    // The cache keeps its entries while the unloaded layouts still hold them, up to the next
    // update; then only the cache holds them.
    vxgl::scl::CTextureObject* shared = first.getSharedTextures()[0];
    first.release();
    second.release();
    // Releasing a handle only queues its layout. The textures are let go when the update destroys
    // the layouts, so the queue holds two until then.
    EXPECT_EQ(FrameworkProbe::sharedTextureCount(*m_system), 2u);
    EXPECT_EQ(m_system->getPendingReleaseCount(), 2u);
    m_system->update(0.0f);
    EXPECT_EQ(m_system->getPendingReleaseCount(), 0u);
    EXPECT_EQ(FrameworkProbe::sharedTextureCount(*m_system), 2u);
    // The one reference left is the cache's. A texture no layout uses is therefore kept for the
    // next load instead of being dropped.
    EXPECT_EQ(shared->getRefCount(), 1);
    // A load finds them cached; the system's end gives the cache's references back (the fixture
    // checks no texture is left alive).
    first.load("10_shared");
    EXPECT_EQ(boundTexture(first, "cmn_a"), shared);
    EXPECT_EQ(FrameworkProbe::sharedTextureCount(*m_system), 2u);
}

TEST_F(LayoutLoadingTest, BindingStopsAtANameFoundNowhere) {
    // The missing name stands between two good ones. The first is bound, binding ends at the
    // second, and "own_b" is left out although the sheet has it, which makes two pending.
    const Bytes file = layoutFile({"own_a", "own_missing", "own_b"}, {}, sheetOf({"own_a", "own_b"}));
    ASSERT_TRUE(m_system->cacheLayoutFileData("10_missing", file.data(), file.size()));
    // The capture has to start before the first load, since the message for a file is written once
    // and would otherwise be lost.
    platform::DebugOutputCapture log;
    AXLayout handle;
    handle.load("10_missing");
    ASSERT_TRUE(handle.isReady());
    EXPECT_NE(boundTexture(handle, "own_a"), nullptr);
    EXPECT_EQ(boundTexture(handle, "own_b"), nullptr);
    EXPECT_EQ(handle.getLayout()->getPendingTextureCount(), 2u);

    // A shared name the common sheet lacks also ends the binding; nothing is cached for it.
    const Bytes sharedMissing = layoutFile({}, {"cmn_none", "cmn_a"}, sheetOf({"unused"}));
    ASSERT_TRUE(m_system->cacheLayoutFileData("10_shared_missing", sharedMissing.data(), sharedMissing.size()));
    AXLayout other;
    other.load("10_shared_missing");
    ASSERT_TRUE(other.isReady());
    // The missing name comes first, so "cmn_a" is never asked for and the cache stays empty
    // although the common sheet has it.
    EXPECT_EQ(FrameworkProbe::sharedTextureCount(*m_system), 0u);
    EXPECT_TRUE(other.getSharedTextures().empty());
    // Each stop is named once with its file, the texture and what is left out.
    AXLayout again;
    again.load("10_missing");
    // Three loads, two messages: the second load of the first file stops at the same texture but
    // adds no line.
    EXPECT_EQ(log.text(), "layout: ROOT:/layout/10_missing.vscl: its texture own_missing cannot be made from its "
                          "sprite sheet; 2 of its textures are left out\n"
                          "layout: ROOT:/layout/10_shared_missing.vscl: its texture cmn_none cannot be made from "
                          "the common sheet; 2 of its textures are left out\n");
}

// A layout cut after its panes loads, but the textures its sheet held are named as left out.
TEST_F(LayoutLoadingTest, ALayoutCutBeforeItsSheetNamesItsTexturesLeftOut) {
    Bytes file = layoutFile({"own_a", "own_b"}, {}, sheetOf({"own_a", "own_b"}));
    platform::DebugOutputCapture log;
    int loadedShort = 0;
    // The cuts run from half the file towards its end in sixteenths: a file of 1600 bytes is cut
    // at 800, 900 and so on up to 1500. Where the panes end is not known here, so a cut may be
    // refused or may load without its sheet, and both are accepted.
    for (size_t keep = file.size() / 2; keep < file.size(); keep += file.size() / 16) {
        SCOPED_TRACE(keep);
        Bytes cut(file.begin(), file.begin() + std::ptrdiff_t(keep));
        // The length goes into the name because problems are logged once per file; under one name
        // the later cuts would stay silent.
        const std::string name = "11_cut_" + std::to_string(keep);
        ASSERT_TRUE(m_system->cacheLayoutFileData(name.c_str(), cut.data(), cut.size()));
        log.clear();
        AXLayout handle;
        handle.load(name.c_str());
        if (!handle.isReady()) {
            EXPECT_NE(log.text().find("is refused"), std::string::npos) << log.text();
            continue;
        }
        // "own_b" is the last texture to be bound, so if it is there nothing was left out and no
        // message is due.
        if (boundTexture(handle, "own_b") == nullptr) {
            ++loadedShort;
            EXPECT_NE(log.text().find("layout: ROOT:/layout/" + name + ".vscl: "), std::string::npos) << log.text();
            EXPECT_NE(log.text().find("of its textures are left out\n"), std::string::npos) << log.text();
        }
    }
    // Without this count the test would also pass if every cut were refused and the message about
    // missing textures were never tried.
    EXPECT_GT(loadedShort, 0) << "some cut loads its panes without its sheet";
}

TEST_F(LayoutLoadingTest, FilesLoadFromTheRootFolderOrTheCacheWithoutFileAccess) {
    const Bytes file = layoutFile({"own_a"}, {}, sheetOf({"own_a"}));
    writeFile(m_root / "layout" / "20_on_disk.vscl", file);
    AXLayout fromDisk;
    fromDisk.load("20_on_disk");
    EXPECT_TRUE(fromDisk.isReady());
    EXPECT_NE(boundTexture(fromDisk, "own_a"), nullptr);

    // This copies the file into the cache; once the file is removed below, a load can succeed from
    // the cache alone.
    ASSERT_TRUE(m_system->cacheLayoutFile("20_on_disk"));
    std::filesystem::remove(m_root / "layout" / "20_on_disk.vscl");
    // Comparing the number of opened streams before and after shows that the cached load does not
    // even try the disk.
    const uint32_t opens = ambrix::AXBufferedFileInputStreamMemory::getOpenCount();
    AXLayout cached;
    cached.load("20_on_disk");
    EXPECT_TRUE(cached.isReady());
    EXPECT_EQ(ambrix::AXBufferedFileInputStreamMemory::getOpenCount(), opens);
    // The first release removes the cached copy, the second finds nothing. Caching it again fails
    // too, as the file itself is gone.
    EXPECT_TRUE(m_system->releaseLayoutFile("20_on_disk"));
    EXPECT_FALSE(m_system->releaseLayoutFile("20_on_disk"));
    EXPECT_FALSE(m_system->cacheLayoutFile("20_on_disk"));

    AXLayout missing;
    missing.load("20_nowhere");
    EXPECT_FALSE(missing.isReady());
    // Only the failed load counts as missing, not the failed attempt to cache. Likewise the list
    // of files names the one load that read the disk and leaves out the one served from the cache.
    EXPECT_EQ(m_system->getLoadStats().missing, 1u);
    EXPECT_EQ(m_system->getLoadStats().loadedFromFiles, std::vector<std::string>{"20_on_disk"});
}

TEST_F(LayoutLoadingTest, ExternalSheetsAddTheirTextures) {
    // The layout names no textures, so the button pictures found later can come from the external
    // sheet alone.
    const Bytes file = layoutFile({}, {}, sheetOf({"own"}));
    ASSERT_TRUE(m_system->cacheLayoutFileData("30_external", file.data(), file.size()));
    AXLayout handle;
    handle.load("30_external");
    ASSERT_TRUE(handle.isReady());
    EXPECT_TRUE(handle.loadExternal("x0_cmn_btn"));
    for (const char* name : {"btn_0", "btn_1", "btn_2"})
        EXPECT_NE(boundTexture(handle, name), nullptr) << name;
    EXPECT_FALSE(handle.loadExternal("x0_cmn_none"));
    // Read after the first load of the sheet, when its three names are already registered; loading
    // it again must find them rather than reserve room for three more.
    const uint64_t room = handle.getLayout()->getTextureCapacity();
    EXPECT_TRUE(handle.loadExternal("x0_cmn_btn"));
    EXPECT_EQ(handle.getLayout()->getTextureCapacity(), room) << "names already held take no more room";
    // The system wants the path below the layout root, with "External/", while the handle's own
    // calls take the bare sheet name. The last name is the one the texture is registered under.
    EXPECT_TRUE(m_system->loadExternalTexture(handle.getLayout(), "External/x0_cmn_btn", "btn_1", "renamed"));
    vxgl::scl::CTextureObject* renamed = boundTexture(handle, "renamed");
    EXPECT_NE(renamed, nullptr);
    // The handle's flags are the registration's replace switch: 0 keeps the binding, others replace it.
    EXPECT_TRUE(handle.loadExternalTexture("x0_cmn_btn", "btn_2", "renamed", 0));
    // The call answered true although the old binding stayed, so true does not mean that the
    // texture changed.
    EXPECT_EQ(boundTexture(handle, "renamed"), renamed);
    EXPECT_TRUE(handle.loadExternalTexture("x0_cmn_btn", "btn_2", "renamed", 1));
    EXPECT_NE(boundTexture(handle, "renamed"), renamed);
    EXPECT_NE(boundTexture(handle, "renamed"), nullptr);
    // A picture the sheet lacks must not leave an empty entry under the new name, so the count is
    // compared with the one before.
    const uint32_t before = handle.getLayout()->getTextureCount();
    EXPECT_FALSE(m_system->loadExternalTexture(handle.getLayout(), "External/x0_cmn_btn", "btn_9", "other"));
    EXPECT_EQ(handle.getLayout()->getTextureCount(), before);
}

// A damaged layout or sheet is logged with its file and the reader's reason, once however often it
// is asked for; a missing file is not logged.
TEST_F(LayoutLoadingTest, DamagedFilesAreLoggedOnceWithTheirNameAndReason) {
    Bytes damaged = layoutFile({"own_a"}, {}, sheetOf({"own_a"}));
    // Turning over every bit guarantees that the first byte differs from the right one, whatever
    // that was, so the reader stops at the very start.
    damaged[0] ^= 0xFF;
    writeFile(m_root / "layout" / "31_damaged.vscl", damaged);
    Bytes badSheet = sheetOf({"btn_0"});
    // Twenty bytes are fewer than the sheet's header takes, which gives a different reason from
    // that of the layout.
    badSheet.resize(20);
    writeFile(m_root / "layout" / "External" / "x0_cut.vslt", badSheet);
    const Bytes good = layoutFile({}, {}, sheetOf({"own"}));
    // A good layout is needed to carry the damaged sheet: an external sheet is loaded into a
    // handle that is ready.
    ASSERT_TRUE(m_system->cacheLayoutFileData("31_good", good.data(), good.size()));

    platform::DebugOutputCapture log;
    // Two passes ask for the same files twice. The messages must appear once, while the count of
    // missing files goes up each time.
    for (int i = 0; i < 2; ++i) {
        AXLayout handle;
        handle.load("31_damaged");
        EXPECT_FALSE(handle.isReady());
        AXLayout missing;
        missing.load("31_nowhere");
        AXLayout withSheet;
        withSheet.load("31_good");
        ASSERT_TRUE(withSheet.isReady());
        withSheet.loadExternal("x0_cut");
    }
    EXPECT_EQ(log.text(),
              "layout: ROOT:/layout/31_damaged.vscl is refused: bad magic\n"
              "layout: ROOT:/layout/External/x0_cut.vslt is refused: file shorter than its header\n");
    EXPECT_EQ(m_system->getLoadStats().missing, 2u) << "counts unchanged";
}

TEST_F(LayoutLoadingTest, UnloadsQueueTheirLayoutsForTheNextUpdate) {
    AXLayout handle;
    EXPECT_FALSE(m_system->unload(nullptr, nullptr));
    // A handle that never loaded is still accepted and takes a place in the queue; only a null
    // handle is refused.
    EXPECT_TRUE(m_system->unload(&handle, nullptr));
    EXPECT_EQ(m_system->getPendingReleaseCount(), 1u);
    m_system->update(0.0f);
    EXPECT_EQ(m_system->getPendingReleaseCount(), 0u);
}

// Runs without the fixture, so neither a device nor heaps are set up, and the calls here have to
// work without them.
TEST(LayoutSystemSetup, CreationOptionsAndRootFolder) {
    AXLayoutSystem* system = AXLayoutSystem::getInstance();
    EXPECT_EQ(system->createLayout(), nullptr);
    // The loop goes one step past each end, so indices outside the options are shown to answer
    // false rather than read out of range.
    for (int32_t i = -1; i <= AXLayoutSystem::kOptionCount; ++i)
        EXPECT_FALSE(system->getOption(i)) << i;
    system->setOption(3, true);
    // Of the three options set, only 3 is kept. The indices 5 and -1 are ignored and leave the
    // others as they were.
    system->setOption(5, true);
    system->setOption(-1, true);
    for (int32_t i = -1; i <= AXLayoutSystem::kOptionCount; ++i)
        EXPECT_EQ(system->getOption(i), i == 3) << i;
    system->initialize(nullptr, "RES:Res_EN/Layout/", AXLayoutSystem::kCommonSheetName, AXLayoutSystem::kFontSetName);
    EXPECT_EQ(system->getRootFolder(), "RES:Res_EN/Layout/");
    // The sheet path is the folder followed directly by the name. No separator is put in, so the
    // root folder has to end with a slash.
    EXPECT_EQ(system->getCommonSheetPath(), "RES:Res_EN/Layout/SLECommonTextures.vslt");
    AXLayoutSystem::destroyInstance();
}

TEST_F(LayoutLoadingTest, CreateLayoutAfterInitializeMakesAnUnloadedHandle) {
    AXLayout* made = m_system->createLayout();
    ASSERT_NE(made, nullptr);
    // The handle comes without a layout and belongs to the caller, who loads it later and gives it
    // back through deleteLayout.
    EXPECT_EQ(made->getLayout(), nullptr);
    ambrix::deleteLayout(made);
}

TEST_F(LayoutLoadingTest, TheTextSettingsAreInstalledOnceWithTheDrawing) {
    vxgl::scl::CLayoutShader* shader = vxgl::scl::CLayoutShader::create(&m_allocator);
    ASSERT_TRUE(shader->initialize(m_device, nullptr, nullptr));
    // The system uses the shader from here on, but the test keeps its own reference and gives it
    // back at the end, after the system is gone.
    ASSERT_TRUE(m_system->setupDrawing(m_device, shader));
    vxgl::scl::CTextConverter* converter = m_system->getLayoutLibrarySystem()->getTextConverter();
    ASSERT_NE(converter, nullptr);
    EXPECT_NE(converter->getTagCallback(), nullptr);
    // Without a font set the converter has no allocator yet; given one, the settings go in with the
    // next initialize, and a second initialize adds nothing.
    converter->initialize(&m_allocator, nullptr);
    for (int pass = 0; pass < 2; ++pass)
        m_system->initialize(nullptr, kRootFolder, AXLayoutSystem::kCommonSheetName, AXLayoutSystem::kFontSetName);
    // The list is the converter's own, not a copy, so it may be read only until the instance is
    // destroyed.
    const vxgl::scl::CTextConverter::CharList& list = converter->getNoLineStartChars();
    // Two passes of initialize ran. Had each one added the table, there would be 46 entries.
    EXPECT_EQ(list.getCount(), 23u);
    // The second limit keeps the index inside the table of 23 even when the count above is wrong,
    // as that check does not end the test.
    for (uint64_t i = 0; i < list.getCount() && i < 23; ++i)
        EXPECT_EQ(list[i], uint16_t(AXLayoutSystem::kNoLineStartChars[i])) << i;
    EXPECT_EQ(AXLayoutSystem::kNoLineStartChars[4], u'\u3001');
    EXPECT_EQ(AXLayoutSystem::kNoLineStartChars[22], u'\u3002');
    // A bracket that opens may not end a line: each closing bracket that may not begin one has
    // its opening twin in the converter's no-line-end list, installed once.
    const vxgl::scl::CTextConverter::CharList& ends = converter->getNoLineEndChars();
    EXPECT_EQ(ends.getCount(), uint64_t(AXLayoutSystem::kNoLineEndCount));
    const auto holds = [&](char16_t c) {
        for (uint64_t i = 0; i < ends.getCount(); ++i)
            if (ends[i] == uint16_t(c))
                return true;
        return false;
    };
    const std::pair<char16_t, char16_t> pairs[] = {
        {u')', u'('},           {u'}', u'{'},           {u'\u3015', u'\u3014'}, {u'\uFF3D', u'\uFF3B'},
        {u'\uFF5D', u'\uFF5B'}, {u'\u3009', u'\u3008'}, {u'\u300B', u'\u300A'}, {u'\u300D', u'\u300C'},
        {u'\u300F', u'\u300E'}, {u'\u3011', u'\u3010'}};
    // Each pair is checked in both directions: the closing bracket may not begin a line, the
    // opening one may not end it, and the closing one must not have slipped into the list meant
    // for opening ones.
    for (const auto& [closing, opening] : pairs) {
        EXPECT_NE(std::find(std::begin(AXLayoutSystem::kNoLineStartChars), std::end(AXLayoutSystem::kNoLineStartChars),
                            closing),
                  std::end(AXLayoutSystem::kNoLineStartChars));
        EXPECT_TRUE(holds(opening)) << int(opening);
        EXPECT_FALSE(holds(closing)) << int(closing);
    }
    // The system goes before the shader it was set up with. The pointer is cleared because nothing
    // may use the instance any more.
    AXLayoutSystem::destroyInstance();
    m_system = nullptr;
    shader->release();
}

TEST_F(LayoutLoadingTest, A3DHandleWaitsOnDrawListThree) {
    const Bytes file = layoutFile({}, {}, sheetOf({"own"}));
    ASSERT_TRUE(m_system->cacheLayoutFileData("40_three", file.data(), file.size()));
    AXLayout handle;
    handle.load3D("40_three");
    ASSERT_TRUE(handle.isReady());
    EXPECT_TRUE(m_system->isDrawList3Empty());
    // Drawing only notes the handle on its list. It waits there until the system renders, so the
    // list stays filled here.
    ASSERT_TRUE(handle.draw());
    EXPECT_FALSE(m_system->isDrawList3Empty());
    EXPECT_EQ(FrameworkProbe::drawListSize(*m_system, 3), 1u);
    EXPECT_EQ(FrameworkProbe::drawListSize(*m_system, 0), 0u);
    // Unloading takes the handle off the list it waits on.
    handle.release();
    // The list refers to the handle itself, so a handle left on it after its release would be
    // drawn without a layout.
    EXPECT_TRUE(m_system->isDrawList3Empty());
    EXPECT_FALSE(m_system->draw(&handle, 5));
    EXPECT_FALSE(m_system->draw(&handle, -1));
}

// The button sheet of a layout folder: every picture the icon table names, with a first entry
// whose name differs from "pad_cross" only in case.
TEST_F(LayoutLoadingTest, TheTextImageKeepsTheButtonPicturesByExactNameAndTagsEveryIcon) {
    // The twin comes first in the sheet, so a search that ignored case would stop at it and give
    // the wrong picture for icon 0.
    std::vector<std::string> names = {"Pad_cross"};
    for (int32_t icon = 0; icon < ambrix::TextImage::kPictureIconCount; ++icon) {
        const std::string name = ambrix::TextImage::getIconPictureName(icon);
        // Several icons share a picture, 0, 1 and 21 among them. Each name goes in once, which
        // leaves 21 names plus the twin.
        if (std::find(names.begin(), names.end(), name) == names.end())
            names.push_back(name);
    }
    ASSERT_EQ(names.size(), 22u) << "21 pictures and the case twin";
    writeFile(m_root / "imgs" / "External" / "x0_cmn_btn.vslt", sheetOf(names));
    // Six bytes, so the file exists and can be opened but is no readable sheet. This is a
    // different path from the folder with no file at all.
    writeFile(m_root / "bad" / "External" / "x0_cmn_btn.vslt", Bytes{'T', 'L', 'S', 'V', 0, 0});

    ambrix::createTextImage("ROOT:/imgs/");
    ambrix::TextImage* image = ambrix::getTextImage();
    ASSERT_NE(image, nullptr);
    // Creating the object only sets its folder; the pictures are read by the separate load call.
    EXPECT_EQ(image->getPictureCount(), 0u);
    ambrix::loadTextImage();
    ASSERT_EQ(image->getPictureCount(), 22u);
    EXPECT_EQ(image->getPictureName(0), "Pad_cross");
    vxgl::CDX11Texture* cross = image->getIconTexture(0);
    ASSERT_NE(cross, nullptr);
    EXPECT_EQ(image->getIconTexture(1), cross);
    EXPECT_EQ(image->getIconTexture(21), cross);
    EXPECT_NE(image->getIconTexture(2), cross);
    // Icon 29 is the last with a picture. Icon 30 has none but still gets a tag below, so the two
    // ranges differ by one.
    EXPECT_NE(image->getIconTexture(29), nullptr);
    for (int32_t icon : {30, 31, -1})
        EXPECT_EQ(image->getIconTexture(icon), nullptr) << icon;

    struct Tag {
        int32_t icon;
        const char* text;
    };
    // The icon is written with two digits, so 7 becomes 07. A number outside the range gives an
    // empty string instead of leaving the buffer as it was.
    for (const Tag& t : {Tag{7, "^B1~07~"}, Tag{30, "^B1~30~"}, Tag{0, "^B1~00~"}, Tag{31, ""}, Tag{-1, ""}}) {
        char out[ambrix::TextImage::kIconTagBytes];
        // Filling the buffer first makes sure that an empty result was really written and is not
        // just what the memory held.
        std::memset(out, 'x', sizeof(out));
        image->makeIconTag(t.icon, out, sizeof(out));
        EXPECT_STREQ(out, t.text) << t.icon;
    }
    // A caller naming more room than the tag buffer gets the buffer and no more.
    char wide[32];
    std::memset(wide, 'x', sizeof(wide));
    image->makeIconTag(5, wide, sizeof(wide));
    EXPECT_STREQ(wide, "^B1~05~");
    // The first byte past the tag size keeps its filling, so the size passed in was cut down to
    // the tag's own limit.
    EXPECT_EQ(wide[ambrix::TextImage::kIconTagBytes], 'x');

    // A new instance (another language) replaces the old one; a missing or unreadable sheet
    // leaves it empty while its tags still come out.
    for (const char* folder : {"ROOT:/none/", "ROOT:/bad/"}) {
        ambrix::createTextImage(folder);
        ambrix::loadTextImage();
        // The instance is fetched anew each time. The pointer taken before belongs to the replaced
        // instance and must not be used again.
        ASSERT_NE(ambrix::getTextImage(), nullptr);
        EXPECT_EQ(ambrix::getTextImage()->getLayoutFolder(), folder);
        EXPECT_EQ(ambrix::getTextImage()->getPictureCount(), 0u) << folder;
        EXPECT_EQ(ambrix::getTextImage()->getIconTexture(0), nullptr);
        std::string out;
        ambrix::convertTextTags("<IM12>", out);
        EXPECT_EQ(out, "^B1~12~");
    }
    ambrix::destroyTextImage();
    EXPECT_EQ(ambrix::getTextImage(), nullptr);
    // With no instance the call has nothing to load and must simply return.
    ambrix::loadTextImage();
}

TEST_F(LayoutLoadingTest, AManagerDrawsItsHandlesInCreationOrderOnItsList) {
    const Bytes file = layoutFile({}, {}, sheetOf({"own"}));
    ASSERT_TRUE(m_system->cacheLayoutFileData("50_a", file.data(), file.size()));
    ASSERT_TRUE(m_system->cacheLayoutFileData("50_b", file.data(), file.size()));
    ambrix::AXLayoutManager* manager = ambrix::AXLayoutManager::create();
    ASSERT_NE(manager, nullptr);
    // The state checked below, isPrepared and getLayouts, is read through the implementation type.
    auto* impl = static_cast<ambrix::AXLayoutManagerImpl*>(manager);
    // Set on the manager before any handle exists; handles created later are drawn on this list.
    manager->setDrawList(2);
    manager->draw();
    EXPECT_EQ(FrameworkProbe::drawListSize(*m_system, 2), 0u) << "no layouts, nothing registered";

    AXLayout* a = manager->createLayout("50_a");
    AXLayout* b = manager->createLayout("50_b");
    AXLayout* missing = manager->createLayout("50_missing");
    ASSERT_TRUE(a != nullptr && b != nullptr);
    ASSERT_NE(missing, nullptr) << "answered although its load failed";
    EXPECT_FALSE(missing->isReady());
    EXPECT_FALSE(impl->isPrepared());
    // The failed handle is removed before the draw, which is why two entries are expected and not
    // three.
    EXPECT_TRUE(manager->destroyLayout(missing));
    manager->draw();
    EXPECT_TRUE(impl->isPrepared());
    ASSERT_EQ(FrameworkProbe::drawListSize(*m_system, 2), 2u);
    EXPECT_EQ(FrameworkProbe::drawListEntry(*m_system, 2, 0), a);
    EXPECT_EQ(FrameworkProbe::drawListEntry(*m_system, 2, 1), b);
    EXPECT_EQ(FrameworkProbe::drawListSize(*m_system, 0), 0u);
    // The argument is not a draw list number: the handles wait on list 2, list 0 is empty, and
    // both are drawn.
    m_system->render(0);
    EXPECT_EQ(a->getDrawCount(), 1u);
    EXPECT_EQ(b->getDrawCount(), 1u);

    AXLayout foreign;
    EXPECT_FALSE(manager->destroyLayout(&foreign));
    EXPECT_FALSE(manager->destroyLayout(nullptr));
    EXPECT_TRUE(manager->destroyLayout(a));
    // The pointer is stale by now, so the manager may only compare it with the handles it keeps
    // and must not follow it.
    EXPECT_FALSE(manager->destroyLayout(a)) << "already gone";
    manager->update(1.0f / 60.0f);
    manager->draw();
    // Just one entry: the render above emptied the list, otherwise the two from the first draw
    // would still be on it.
    ASSERT_EQ(FrameworkProbe::drawListSize(*m_system, 2), 1u);
    EXPECT_EQ(FrameworkProbe::drawListEntry(*m_system, 2, 0), b);
    m_system->render(0);
    EXPECT_EQ(b->getDrawCount(), 2u);

    // Deleting the manager leaves its handles to the owner.
    ASSERT_EQ(impl->getLayouts().size(), 1u);
    // Taken out before the manager is destroyed, because the vector goes with it. From then on the
    // test owns the handle and has to delete it.
    AXLayout* kept = impl->getLayouts()[0];
    ambrix::AXLayoutManager::destroy(manager);
    EXPECT_TRUE(kept->isReady());
    ambrix::deleteLayout(kept);

    // Before the layout system is initialised a manager makes no handles.
    AXLayoutSystem::destroyInstance();
    ambrix::AXLayoutManager* early = ambrix::AXLayoutManager::create();
    // The manager itself can be made without the system. Only its handles need one, and a refused
    // handle leaves no empty entry in its list.
    ASSERT_NE(early, nullptr);
    EXPECT_EQ(early->createLayout("50_a"), nullptr);
    EXPECT_TRUE(static_cast<ambrix::AXLayoutManagerImpl*>(early)->getLayouts().empty());
    ambrix::AXLayoutManager::destroy(early);
    m_system = nullptr;
}

} // namespace

namespace {

TEST_F(LayoutLoadingTest, AListViewsSlotsGetEverySheetTextureFromTheFileOnly) {
    const Bytes frameFile = layoutFile({}, {}, sheetOf({"frame"}));
    const Bytes itemFile = layoutFile({}, {}, sheetOf({"item"}));
    ASSERT_TRUE(m_system->cacheLayoutFileData("40_frame", frameFile.data(), frameFile.size()));
    ASSERT_TRUE(m_system->cacheLayoutFileData("40_item", itemFile.data(), itemFile.size()));
    vxgl::scl::CLayoutShader* shader = vxgl::scl::CLayoutShader::create(&m_allocator);
    ASSERT_TRUE(shader->initialize(m_device, nullptr, nullptr));
    ASSERT_TRUE(m_system->setupDrawing(m_device, shader));
    AXLayout frame, item;
    frame.load("40_frame");
    item.load("40_item");
    ASSERT_TRUE(frame.isReady() && item.isReady());
    for (AXLayout* handle : {&frame, &item}) {
        handle->getPane(0)->setOrigin(0);
        // A frame 100 high over items of 64 touches two rows, and the spare one makes the three
        // slots expected below. The origin is set to 0 because a list view does not bind to every
        // anchoring.
        handle->getPane(0)->setSize(200, handle == &frame ? 100 : 64);
    }
    vxgl::scl::ctrl::CListView* view = item.createListView(frame);
    ASSERT_NE(view, nullptr);
    ASSERT_EQ(view->getSlotCount(), 3u);
    EXPECT_TRUE(m_system->loadListViewTextures(view, "External/x0_cmn_btn"));
    // Each slot is a copy of the item with its own registry, so the textures have to be found in
    // all of them and not just in the first.
    for (uint32_t slot = 0; slot < view->getSlotCount(); ++slot)
        for (const char* name : {"btn_0", "btn_1", "btn_2"})
            EXPECT_NE(view->getSlotLayout(slot)->findTexture(name), nullptr) << slot << " " << name;

    // A sheet only in the cache is not read.
    const Bytes cachedOnly = sheetOf({"cached"});
    ASSERT_TRUE(m_system->cacheSpriteSheetFileData("External/x0_only_cached", cachedOnly.data(), cachedOnly.size()));
    // A sheet that is in the cache but not on disk gives false and registers nothing, unlike a
    // layout, which loads from the cache alone.
    EXPECT_FALSE(m_system->loadListViewTextures(view, "External/x0_only_cached"));
    EXPECT_EQ(view->getSlotLayout(0)->findTexture("cached"), nullptr);
    EXPECT_FALSE(m_system->loadListViewTextures(view, nullptr));
    // The item handle keeps the view, so it is released before the frame that the view was built
    // over.
    item.release();
    frame.release();
    shader->release();
}

TEST_F(LayoutLoadingTest, LoadsOnTheLoadingThreadRunBesideTheLoadingScreensRender) {
    // The loading screen draws list 4 on the game thread while the loading thread loads layouts:
    // both go through the system's lock, so neither sees the other half done.
    const Bytes file = layoutFile({"own"}, {"cmn_a"}, sheetOf({"own"}));
    ASSERT_TRUE(m_system->cacheLayoutFileData("60_loading", file.data(), file.size()));
    vxgl::scl::CLayoutShader* shader = vxgl::scl::CLayoutShader::create(&m_allocator);
    ASSERT_TRUE(shader->initialize(m_device, nullptr, nullptr));
    ASSERT_TRUE(m_system->setupDrawing(m_device, shader));
    AXLayout screen;
    screen.load("60_loading");
    ASSERT_TRUE(screen.isReady());
    // renderLoading draws list 4, so a handle on another list would not be drawn here.
    screen.setDrawList(4);
    constexpr int kLoads = 40;
    std::atomic<int> loaded{0};
    // Written by the loading thread and read by the loop below, so it has to be atomic; with a
    // plain bool the loop might never see the change.
    std::atomic<bool> done{false};
    std::thread loader([&] {
        for (int i = 0; i < kLoads; ++i) {
            // The handle lives entirely on the loading thread. What the two threads share is the
            // layout system.
            AXLayout handle;
            handle.load("60_loading");
            if (handle.isReady() && handle.loadExternal("x0_cmn_btn"))
                ++loaded;
            // The release queues the layout. No update runs inside the loop below, so the queue
            // grows until the threads are joined.
            handle.release();
        }
        done = true;
    });
    uint64_t frames = 0;
    // The second condition forces at least one frame even when all loads finish before the loop
    // starts; otherwise the draw count would be compared with zero.
    while (!done || frames == 0) {
        screen.update(1.0f / 60.0f);
        screen.draw();
        m_system->renderLoading();
        ++frames;
    }
    // No fatal assertion may stand between starting the thread and this line, because leaving the
    // test with a thread still unjoined ends the whole program.
    loader.join();
    EXPECT_EQ(loaded.load(), kLoads);
    EXPECT_EQ(screen.getDrawCount(), frames) << "the loading screen was recorded every frame";
    // One update clears all the layouts the loading thread queued, now that no other thread
    // touches the system.
    m_system->update(0.0f);
    EXPECT_EQ(m_system->getPendingReleaseCount(), 0u);
    screen.release();
    // The screen's layout is only queued by its release. This update destroys it before the test
    // gives up the shader.
    m_system->update(0.0f);
    shader->release();
}

TEST_F(LayoutLoadingTest, TerminateReleasesEverythingOnceAndDestructionAfterItChangesNothing) {
    const Bytes file = layoutFile({}, {"cmn_a"}, sheetOf({"own"}));
    ASSERT_TRUE(m_system->cacheLayoutFileData("50_term", file.data(), file.size()));
    AXLayout handle;
    handle.load("50_term");
    ASSERT_TRUE(handle.isReady());
    EXPECT_EQ(FrameworkProbe::sharedTextureCount(*m_system), 1u);
    // Released without an update after it, so terminate finds both a waiting layout and a filled
    // texture cache and has to clear the two itself.
    handle.release();
    EXPECT_EQ(m_system->getPendingReleaseCount(), 1u);
    m_system->terminate();
    EXPECT_EQ(m_system->getPendingReleaseCount(), 0u);
    EXPECT_EQ(FrameworkProbe::sharedTextureCount(*m_system), 0u);
    EXPECT_FALSE(m_system->releaseLayoutFile("50_term")) << "the file cache is empty";
    // A copy, taken through a static call, so it can still be compared once the instance is gone.
    const ambrix::AXLayoutRunSummary summary = AXLayoutSystem::getLastRunSummary();
    EXPECT_TRUE(summary.recorded);
    m_system->terminate();
    AXLayoutSystem::destroyInstance();
    m_system = nullptr;
    // By now terminate has run again and the instance is destroyed. If either had recorded the
    // emptied system, this number would no longer match.
    EXPECT_EQ(AXLayoutSystem::getLastRunSummary().layoutsLoaded, summary.layoutsLoaded);
}

} // namespace
