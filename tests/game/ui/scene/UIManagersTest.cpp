// The scene registry (registration, the per-frame walk, registration from a loading thread while
// the game thread walks) and the shared style manager's folders (which names load, archives and
// disk read once, the fallback of a scene's style lookup).
#include <atomic>
#include <memory>
#include <thread>
#include <vector>

#include "../UiSceneFixtures.h"
#include "ui/scene/UICommonStyleMgr.h"
#include "ui/scene/UIDataBase.h"
#include "ui/scene/UIDataBaseMgr.h"
#include "ui/scene/UIListedScene.h"
#include "ui/nodes/UINode.h"
#include "ui/UIToolkitProbe.h"

namespace {

// A node that counts its primitive rebuilds.
class PrimCounter final : public UINode {
public:
    // The count belongs to the test and is only borrowed, so it must outlive the node.
    PrimCounter(UIDataBase* owner, int* count) : UINode(owner), m_count(count) {}
    void updateDirtyPrim() override { ++*m_count; }

private:
    int* m_count;
};

// The scenes are given no manager, yet both are in its count as soon as they are built, so the
// manager has to exist first. Only withRoot is reset; rootless stays registered with nothing to
// walk.
TEST(UIDataBaseMgrTest, ScenesAreListedOnceWhileAliveAndRootlessOnesAreSkipped) {
    UIDataBaseMgr manager;
    int rebuilt = 0;
    {
        UIDataBase withRoot;
        UIDataBase rootless;
        withRoot.reset(true);
        PrimCounter counter(&withRoot, &rebuilt);
        counter.attachTo(withRoot.getRoot(), true);
        EXPECT_EQ(UIToolkitProbe::sceneCount(manager), 2u);
        manager.registerScene(&withRoot);
        EXPECT_EQ(UIToolkitProbe::sceneCount(manager), 2u) << "registering twice keeps one entry";
        // The one node is withRoot's root. The rootless scene adds nothing, and the counter
        // attached by hand is not in the sum, though its rebuild runs below.
        EXPECT_EQ(manager.getNodeCount(), 1u);
        manager.updateDirtyPrims();
        EXPECT_EQ(rebuilt, 1);
        // The counter lives on the stack, so it leaves the tree before the block ends and its
        // destruction begins.
        counter.detach();
    }
    EXPECT_EQ(UIToolkitProbe::sceneCount(manager), 0u) << "scenes leave the registry when destroyed";
    manager.unregisterScene(nullptr);
}

// The registry walks whatever lists itself through the listed-scene interface: each frame it has
// every entry rebuild its changed primitives and sums their nodes and animations.
TEST(UIDataBaseMgrTest, TheWalkAsksEveryListedEntryForItsRebuildAndCounts) {
    // Reports fixed counts so that the sums are known: two entries give 2 * 5 = 10 nodes and 2 * 3
    // = 6 animations. Unlike UIDataBase it does not register itself.
    struct Listed final : UIListedScene {
        void updateDirtyPrims() override { ++rebuilds; }
        size_t getNodeCount() const override { return 5; }
        size_t getAnimationCount() const override { return 3; }
        int rebuilds = 0;
    };
    UIDataBaseMgr manager;
    Listed a;
    Listed b;
    manager.registerScene(&a);
    manager.registerScene(&b);
    manager.updateDirtyPrims();
    EXPECT_EQ(a.rebuilds, 1);
    EXPECT_EQ(b.rebuilds, 1);
    EXPECT_EQ(manager.getLastWalkSceneCount(), 2u);
    EXPECT_EQ(manager.getLastWalkNodeCount(), 10u);
    EXPECT_EQ(manager.getLastWalkAnimationCount(), 6u);
    EXPECT_EQ(manager.getNodeCount(), 10u);
    // The entries are destroyed before the manager, which was declared first, so they are taken
    // out by hand and the registry never holds a dead pointer.
    manager.unregisterScene(&a);
    manager.unregisterScene(&b);
}

TEST(UIDataBaseMgrTest, ScenesMadeOnAnotherThreadRegisterWhileTheFrameWalks) {
    UIDataBaseMgr manager;
    UIDataBase frameScene;
    frameScene.reset(true);
    std::atomic<bool> done{false};
    // Each pass builds a scene, names its root and destroys it at the closing brace, so
    // registering and leaving both happen on this thread while the other one walks.
    std::thread loader([&] {
        for (int i = 0; i < 200; ++i) {
            auto scene = std::make_unique<UIDataBase>();
            scene->reset(true);
            scene->getRoot()->setName("loaded");
        }
        done.store(true);
    });
    // Under ThreadSanitizer this shows the registry and the walk sharing the scenes safely.
    do
        manager.updateDirtyPrims();
    while (!done.load());
    // Joining comes before the final walk. A walk during the loop may also meet one of the
    // loader's scenes; once the loader has ended only frameScene is left, so the counts of 1 are
    // exact.
    loader.join();
    manager.updateDirtyPrims();
    EXPECT_EQ(UIToolkitProbe::sceneCount(manager), 1u);
    EXPECT_EQ(manager.getLastWalkSceneCount(), 1u);
    EXPECT_EQ(manager.getLastWalkNodeCount(), 1u);
}

using uitest::UiSceneTest;

TEST_F(UiSceneTest, StyleFoldersLoadEveryUisXmlFileOnceFromArchiveOrDisk) {
    const std::string style = "<root><menu name='%s' item_height='12'/></root>";
    // Makes a style file with a single menu whose name tells which file it came from.
    auto styleFile = [](const char* name) { return std::string("<root><menu name='") + name + "'/></root>"; };
    writeText("Saves_EN/ui/gen_styles/uis_menu.xml", styleFile("from_uis_menu"));
    // uis_ may stand anywhere in the file name; menu.xml on the next line lacks it and must be
    // left out.
    writeText("Saves_EN/ui/gen_styles/old_uis_a.xml", styleFile("from_old"));
    writeText("Saves_EN/ui/gen_styles/menu.xml", styleFile("from_menu"));
    // Here uis_x.xml is a folder, so a matching name alone is not enough, and the file inside it
    // is not picked up either.
    writeText("Saves_EN/ui/gen_styles/uis_x.xml/inner.xml", styleFile("from_folder"));
    writeText("Saves_EN/ui/gen_styles/uis_shared.xml", styleFile("disk_copy"));
    writeText("Saves_EN/ui/etc/uis_etc.xml", styleFile("from_etc"));
    // uis_shared.xml exists both here and on disk. The entry is spelled in lower case with
    // backslashes, yet it must count as the same file, be read once and win over the disk copy.
    const std::string archive = writeArchive(
        "Data/pack.pak",
        {packtest::input("\\saves_en\\ui\\gen_styles\\uis_shared.xml", styleFile("archive_copy")),
         packtest::input("\\saves_en\\ui\\gen_styles\\uis_packed.xml", styleFile("from_archive"))},
        true);
    ASSERT_TRUE(ambrix::mountArchive(0, archive.c_str()));

    UICommonStyleMgr manager;
    const int32_t read = manager.loadAll();
    // The common file, four in gen_styles (uis_menu, old_uis_a, uis_shared once, uis_packed) and one in etc.
    EXPECT_EQ(read, 6);
    const UIStyleTable& table = manager.getStyleTable();
    for (const char* found : {"default_menu", "from_uis_menu", "from_old", "from_archive", "from_etc", "archive_copy"})
        EXPECT_NE(table.findMenu(found), nullptr) << found;
    for (const char* missing : {"from_menu", "from_folder", "disk_copy"})
        EXPECT_EQ(table.findMenu(missing), nullptr) << missing;
    EXPECT_EQ(manager.loadFolder("/Saves/ui/gen_styles"), 0) << "a second pass reads nothing again";
    EXPECT_EQ(manager.getLoadedFileCount(), 6);
    (void)style;
}

// own.xml defines default_menu with a height of 99, a name the shared table has as well, so the
// height tells which table answered. A name found in neither gives null.
TEST_F(UiSceneTest, ASceneFindsStylesInItsOwnTableFirstThenTheSharedOne) {
    writeText("Saves/ui/own.xml", "<root><menu name='default_menu' item_height='99'/></root>");
    writeText("Saves/ui/scene.xml", "<root><command load_style='Saves/ui/own.xml'/></root>");
    UIDataBase scene;
    ASSERT_TRUE(scene.load("Saves/ui/scene.xml"));
    ASSERT_NE(scene.findMenuStyle("default_menu"), nullptr);
    EXPECT_FLOAT_EQ(scene.findMenuStyle("default_menu")->itemHeight, 99.0f);
    ASSERT_NE(scene.findMenuStyle("plain_menu"), nullptr) << "from the shared table";
    EXPECT_EQ(scene.findMenuStyle("nowhere"), nullptr);
}

} // namespace
