// The wallpaper and movie galleries and the model viewer in the extras mode under a test-owned
// game-mode manager, driven by scripted keys over the fixture scenes: choosing pictures and their
// cross-fades, hiding and showing the pages, leaving through the hub, locked rows, movies played as
// a movie mode that the gallery waits for, and the viewer's model, motion list, sticks and zoom.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "../../core/GameModeTestSupport.h"
#include "../../core/SmallModeTestSupport.h"
#include "ExtrasSceneFixtures.h"
#include "core/gamemode/GameModeBase.h"
#include "core/gamemode/GameModeCreateData.h"
#include "core/gamemode/GameModeManager.h"
#include "core/gamemode/GameModeType.h"
#include "core/gamemode/GameObjectHeap.h"
#include "core/picture/IpuManager.h"
#include "data/text/PadConStrID.h"
#include "menu/extra/core/ExtraCore.h"
#include "menu/extra/core/ExtraStateCreators.h"
#include "menu/extra/gallery/ExtraGalleryStates.h"
#include "menu/extra/menu/ExtraMenuPages.h"
#include "menu/extra/menu/ExtraStateMenu.h"
#include "save/systemdata/SystemData.h"
#include "ambrix/render/RenderManager.h"
#include "camera/Camera.h"
#include "event/chara/Chara.h"
#include "event/chara/CharaDataTable.h"
#include "event/chara/CharaRegistry.h"
#include "menu/extra/viewer/ExtraLighting.h"
#include "menu/extra/viewer/ExtraStateModel.h"
#include "ui/scene/UIAnimCtrl.h"
#include "ui/widgets/UIMenu.h"
#include "ui/text/UIText.h"
#include "sound/SoundCallRecorder.h"

namespace {

using extrastest::kFrame;

// The movies asked for, by id; the movie mode stands, doing nothing, until the test removes it.
std::vector<int32_t> g_galleryMovies;

class GalleryTestMovieMode final : public GameModeBase {
public:
    using GameModeBase::GameModeBase;
};

IGameMode* createGalleryTestMovie(GameModeManager& manager, const GAMEMODE_CREATE_DATA& data) {
    g_galleryMovies.push_back(data.m_movieId);
    return createGameObject<GalleryTestMovieMode>(&manager, data.m_type);
}

class ExtrasGalleryTest : public extrastest::ExtrasSceneTest {
protected:
    void SetUp() override {
        ExtrasSceneTest::SetUp();
        writeExtrasScenes();
        setGameHost(&host);
        sound.start();
        SystemData::clearAll();
        g_galleryMovies.clear();
        registerGameModeCreator(GAME_MODE_TYPE_MOVIE, &createGalleryTestMovie);
        extra_gallery::installStates();
        manager = createGameObject<GameModeManager>();
        ASSERT_NE(manager, nullptr);
        extras = createGameObject<ExtraCore>(manager);
        manager->attachMode(0, extras);
        frames(2);
    }
    void TearDown() override {
        destroyGameObject(manager);
        for (int32_t kind : {EXTRA_STATE_WALL, EXTRA_STATE_MOVIE, EXTRA_STATE_MODEL})
            setExtraStateCreator(kind, nullptr);
        registerGameModeCreator(GAME_MODE_TYPE_MOVIE, nullptr);
        setExtrasRunning(false);
        SystemData::clearAll();
        sound.stop();
        setGameHost(nullptr);
        ExtrasSceneTest::TearDown();
    }
    void frame() {
        manager->animate(kFrame);
        manager->update(kFrame);
        manager->render();
    }
    void frames(int n) {
        while (n-- > 0)
            frame();
    }
    // The key is held for one frame and released for the next.
    void press(const char* key) {
        holdKeys({key});
        frame();
        holdKeys({});
        frame();
    }
    // The hub, then the category's gallery.
    ExtraStateWall* openWallpapers(int category) {
        press("ENTER");
        for (int i = 0; i < category; ++i)
            press("DOWN_ARROW");
        press("ENTER");
        return dynamic_cast<ExtraStateWall*>(extras->getStateStack().top());
    }
    void waitForFade() {
        for (int i = 0; i < 60 && extras->getIpuManager()->isAnyFading(); ++i)
            frame();
        ASSERT_FALSE(extras->getIpuManager()->isAnyFading());
    }
    ExtraMenuArtSelect* list() const { return extras->getListPage(); }

    modetest::RecordingHost host;
    modetest::SoundPlayers sound;
    GameModeManager* manager = nullptr;
    ExtraCore* extras = nullptr;
};

} // namespace

TEST_F(ExtrasGalleryTest, ACategoryListsItsWallpapersAndAChosenOneFadesInOnce) {
    ExtraStateWall* wall = openWallpapers(3);
    ASSERT_NE(wall, nullptr);
    EXPECT_EQ(wall->getCategory(), 3);
    ASSERT_EQ(list()->getMenu()->getItemCount(), 26);
    EXPECT_EQ(list()->getEntryText(0)->getTextId(), kExtraWallpaperText + 57);
    EXPECT_TRUE(list()->getMenu()->isDecideEnabled());
    EXPECT_TRUE(list()->findController("menu_enter")->isPlaying());
    EXPECT_EQ(wall->getCursor(), -1);
    IpuManager* pictures = extras->getIpuManager();

    press("ENTER");
    EXPECT_EQ(pictures->getNewestId(), 208);
    EXPECT_TRUE(pictures->isAnyFading());
    // Another choice while the picture fades in is ignored (the cursor moves on the page).
    press("DOWN_ARROW");
    press("ENTER");
    EXPECT_EQ(pictures->getNewestId(), 208);
    waitForFade();

    press("ENTER");
    EXPECT_EQ(pictures->getNewestId(), 209);
    EXPECT_EQ(wall->getCursor(), 1);
    EXPECT_EQ(wall->getPreviousCursor(), 0);
    waitForFade();
    // The same picture again: nothing restarts.
    press("ENTER");
    EXPECT_EQ(pictures->getNewestId(), 209);
    EXPECT_FALSE(pictures->isAnyFading());
    EXPECT_EQ(wall->getCursor(), 1);
    EXPECT_EQ(wall->getPreviousCursor(), 1);
}

TEST_F(ExtrasGalleryTest, HiddenPagesTakeNoInputAndTheToggleNeedsAPicture) {
    ExtraStateWall* wall = openWallpapers(1);
    ASSERT_NE(wall, nullptr);
    // Without a picture TRIANGLE does nothing.
    press("TAB");
    EXPECT_TRUE(extras->arePagesVisible());
    EXPECT_TRUE(extras->isCaptionVisible());

    press("ENTER");
    waitForFade();
    EXPECT_EQ(extras->getIpuManager()->getNewestId(), 181);
    press("TAB");
    EXPECT_FALSE(extras->arePagesVisible());
    EXPECT_FALSE(extras->isCaptionVisible());
    // Hidden: the list neither moves on nor leaves.
    press("DOWN_ARROW");
    press("ESC");
    EXPECT_EQ(extras->getStateStack().top(), wall);
    EXPECT_TRUE(wall->isActive());
    // CROSS shows the pages again without deciding anything.
    press("ENTER");
    EXPECT_TRUE(extras->arePagesVisible());
    EXPECT_TRUE(extras->isCaptionVisible());
    EXPECT_EQ(extras->getIpuManager()->getNewestId(), 181);
    EXPECT_FALSE(extras->getIpuManager()->isAnyFading());
    EXPECT_EQ(wall->getCursor(), 0);
}

TEST_F(ExtrasGalleryTest, LeavingFadesThePictureOutAndGivesTheHubItsMenuBack) {
    ExtraStateWall* wall = openWallpapers(2);
    ASSERT_NE(wall, nullptr);
    ExtraMenuArt* categories = extras->getArtPage();
    EXPECT_FALSE(categories->getMenu()->isDecideEnabled()) << "the hub is frozen behind the gallery";
    press("ENTER");
    waitForFade();
    holdKeys({"ESC"});
    frame();
    holdKeys({});
    EXPECT_FALSE(wall->isActive());
    EXPECT_TRUE(extras->getIpuManager()->isAnyFading()) << "the picture fades out";
    frame();
    ASSERT_EQ(extras->getStateStack().size(), 2u);
    EXPECT_NE(dynamic_cast<ExtraStateCorvane*>(extras->getStateStack().top()), nullptr);
    EXPECT_FALSE(list()->getMenu()->isDecideEnabled());
    EXPECT_TRUE(list()->findController("menu_exit")->isPlaying());
    EXPECT_TRUE(categories->getMenu()->isDecideEnabled());
}

TEST_F(ExtrasGalleryTest, LockedRowsShowThePlaceholderAndCannotBeDecided) {
    // The tables unlock every listed wallpaper; a list with locked rows shows how the page
    // treats them.
    ExtraStateWall* wall = openWallpapers(2);
    ASSERT_NE(wall, nullptr);
    std::vector<ExtraEntry> entries(3);
    for (int32_t i = 0; i < 3; ++i) {
        entries[size_t(i)].textId = i == 1 ? kExtraLockedText : kExtraWallpaperText + i;
        entries[size_t(i)].locked = i == 1 ? 1 : 0;
    }
    extra_gallery::fillListPage(*extras, entries);
    ASSERT_EQ(list()->getMenu()->getItemCount(), 3);
    EXPECT_EQ(list()->getEntryText(1)->getTextId(), kExtraLockedText);
    PadConStrID* pad = list()->getPadController();
    EXPECT_TRUE(pad->isCellDecidable(0, 0));
    EXPECT_FALSE(pad->isCellDecidable(0, 1));
    EXPECT_TRUE(pad->isCellDecidable(0, 2));
    // The cursor may rest on the locked row; deciding there reports nothing.
    press("DOWN_ARROW");
    EXPECT_EQ(list()->getCursor(), 1);
    press("ENTER");
    EXPECT_EQ(extras->getIpuManager()->getPictureCount(), 0u);
    EXPECT_EQ(wall->getCursor(), -1);
}

TEST_F(ExtrasGalleryTest, TheMovieGalleryPlaysEachChoiceAndWaitsForTheMovie) {
    sound.startMusic(0);
    press("DOWN_ARROW");
    press("ENTER");
    auto* movies = dynamic_cast<ExtraStateMovie*>(extras->getStateStack().top());
    ASSERT_NE(movies, nullptr);
    // Entering fades the music out over half a second.
    EXPECT_EQ(sound.stopFades(0), std::vector<int32_t>{500});
    ASSERT_EQ(list()->getMenu()->getItemCount(), 24);
    EXPECT_EQ(list()->getEntryText(23)->getTextId(), kExtraMovieText + 23);
    EXPECT_TRUE(list()->getMenu()->isDecideEnabled());

    press("DOWN_ARROW");
    press("ENTER");
    EXPECT_EQ(g_galleryMovies, std::vector<int32_t>{21});
    EXPECT_TRUE(movies->isPlaying());
    EXPECT_FALSE(list()->getMenu()->isDecideEnabled());
    ASSERT_NE(manager->findMode(GAME_MODE_TYPE_MOVIE, 0), nullptr);
    frames(3);
    EXPECT_TRUE(movies->isPlaying()) << "the gallery waits while the movie mode stands";

    // The movie ends: the list is armed again and the same movie plays again.
    manager->requestPop(0);
    manager->processRequests();
    ASSERT_EQ(manager->findMode(GAME_MODE_TYPE_MOVIE, 0), nullptr);
    frame();
    EXPECT_FALSE(movies->isPlaying());
    EXPECT_TRUE(list()->getMenu()->isDecideEnabled());
    press("ENTER");
    EXPECT_EQ(g_galleryMovies, (std::vector<int32_t>{21, 21}));
    manager->requestPop(0);
    manager->processRequests();
    frame();

    // Leaving starts no music and hands the top menu back.
    vxsl::clearSoundCalls();
    press("ESC");
    frame();
    EXPECT_EQ(extras->getStateStack().size(), 1u);
    EXPECT_FALSE(list()->getMenu()->isDecideEnabled());
    EXPECT_FALSE(SoundUtil::isBgmPlaying(0));
    EXPECT_TRUE(extras->getTopPage()->getMenu()->isDecideEnabled());
}

TEST_F(ExtrasGalleryTest, TheMovieGalleryLeavesSilentMusicAlone) {
    press("DOWN_ARROW");
    press("ENTER");
    ASSERT_NE(dynamic_cast<ExtraStateMovie*>(extras->getStateStack().top()), nullptr);
    EXPECT_EQ(sound.stopFades(0), std::vector<int32_t>{});
}

// ---- the model viewer ----

namespace {

// The fixture has no character table, so the character's base comes out -1; a base of its own
// lets its motions play.
constexpr int32_t kExtrasViewerBase = 1;
Chara* makeExtrasViewerChara(int32_t, int32_t charaId, int32_t baseId, vxgl::CScene*, int32_t, bool) {
    return new Chara(charaId, baseId >= 0 ? baseId : kExtrasViewerBase);
}

// The viewer pushed above the top menu, over characters without model files (every motion counts
// as ended at once).
class ExtrasModelViewerTest : public ExtrasGalleryTest {
protected:
    void SetUp() override {
        ExtrasGalleryTest::SetUp();
        setCharaCreateFunction(&makeExtrasViewerChara);
        viewer = static_cast<ExtraStateModel*>(createExtraState(EXTRA_STATE_MODEL, *extras, 0));
        ASSERT_NE(viewer, nullptr);
        extras->getStateStack().push(viewer);
        frame();
    }
    void TearDown() override {
        destroyGameObject(manager);
        manager = nullptr;
        finalCharaRegistry();
        CharaDataTable::destroy();
        setCharaCreateFunction(nullptr);
        ExtrasGalleryTest::TearDown();
    }
    void hold(std::initializer_list<const char*> keys, int n) {
        holdKeys(keys);
        frames(n);
        holdKeys({});
        frame();
    }
    float fovDegrees() const { return viewer->getCamera()->getFov() * 180.0f / 3.14159265f; }

    ExtraStateModel* viewer = nullptr;
};

} // namespace

TEST_F(ExtrasModelViewerTest, TheListShowsTheModelAndChoosingItBuildsTheModelOnce) {
    ASSERT_EQ(list()->getMenu()->getItemCount(), 1);
    EXPECT_EQ(list()->getEntryText(0)->getTextId(), kExtraViewText);
    EXPECT_EQ(list()->getMenu()->getCreateData().disp_lines, ExtraStateModel::kListRows);
    EXPECT_TRUE(list()->getPadController()->isCellDecidable(0, 0));
    EXPECT_EQ(viewer->getModel(), nullptr);
    EXPECT_EQ(viewer->getCursor(), -1);

    press("ENTER");
    Chara* model = viewer->getModel();
    ASSERT_NE(model, nullptr);
    EXPECT_EQ(model->getCharaId(), 0);
    EXPECT_EQ(model->getCurrentMotion(), 47);
    EXPECT_FLOAT_EQ(model->getPosition().getX(), 120.0f);
    EXPECT_FLOAT_EQ(model->getPosition().getY(), -95.0f);
    EXPECT_FLOAT_EQ(model->getPosition().getZ(), -100.0f);
    EXPECT_NEAR(model->getRotation().getY(), 3.14159265f / 180.0f, 1e-6f);
    EXPECT_GE(fovDegrees(), 20.0f - 1e-3f);
    EXPECT_LE(fovDegrees(), 35.0f + 1e-3f);
    const std::vector<ambrix::AXModelBase*> drawn = viewer->getRenderManager()->getObjects(0);
    EXPECT_EQ(drawn, std::vector<ambrix::AXModelBase*>{model});

    // The entry already shown is not built again.
    press("ENTER");
    EXPECT_EQ(viewer->getModel(), model);
    EXPECT_EQ(viewer->getRenderManager()->getObjects(0).size(), 1u);
}

TEST_F(ExtrasModelViewerTest, SquareStepsThroughSevenMotionsEachFollowedByTheBaseMotion) {
    press("ENTER");
    Chara* model = viewer->getModel();
    ASSERT_NE(model, nullptr);
    const std::vector<int32_t> expected = {55, 78, 79, 80, 81, 82, 90, 55};
    std::vector<int32_t> played;
    for (size_t i = 0; i < expected.size(); ++i) {
        holdKeys({"SPACE"});
        frame();
        played.push_back(model->getCurrentMotion());
        EXPECT_TRUE(viewer->isMotionPending());
        holdKeys({});
        frame();
        EXPECT_EQ(model->getCurrentMotion(), 47) << "after motion " << played.back();
        EXPECT_FALSE(viewer->isMotionPending());
    }
    EXPECT_EQ(played, expected);
    EXPECT_EQ(viewer->getMotionIndex(), 1);
}

TEST_F(ExtrasModelViewerTest, SticksMoveWithinTheRangesTurnWithoutTiltAndShouldersZoom) {
    press("ENTER");
    Chara* model = viewer->getModel();
    ASSERT_NE(model, nullptr);
    // Five seconds at 50 units a second reach the x limit 180 and one of the y limits.
    hold({"D", "W"}, 300);
    EXPECT_FLOAT_EQ(viewer->getPosition().getX(), 180.0f);
    EXPECT_FLOAT_EQ(model->getPosition().getX(), 180.0f);
    const float y = viewer->getPosition().getY();
    EXPECT_TRUE(y == -130.0f || y == -20.0f) << y;
    hold({"A", "S"}, 600);
    EXPECT_FLOAT_EQ(viewer->getPosition().getX(), -180.0f);
    EXPECT_FLOAT_EQ(viewer->getPosition().getY(), y == -20.0f ? -130.0f : -20.0f);

    // The row's pitch range is 0..0: the vertical axis does not tilt; the horizontal one turns.
    const float yaw = model->getRotation().getY();
    hold({"I"}, 20);
    EXPECT_FLOAT_EQ(model->getRotation().getX(), 0.0f);
    EXPECT_FLOAT_EQ(model->getRotation().getY(), yaw);
    hold({"L"}, 20);
    EXPECT_FLOAT_EQ(model->getRotation().getX(), 0.0f);
    EXPECT_LT(model->getRotation().getY(), yaw);

    hold({"Q"}, 40);
    EXPECT_NEAR(fovDegrees(), 20.0f, 1e-3f);
    hold({"E"}, 40);
    EXPECT_NEAR(fovDegrees(), 35.0f, 1e-3f);
}

TEST_F(ExtrasModelViewerTest, TrianglePeelsOnlyThePagesAndCancelLeaves) {
    // Without a model the toggle does nothing.
    press("TAB");
    EXPECT_TRUE(extras->arePagesVisible());
    press("ENTER");
    ASSERT_NE(viewer->getModel(), nullptr);
    press("TAB");
    EXPECT_FALSE(extras->arePagesVisible());
    EXPECT_TRUE(extras->isCaptionVisible()) << "the caption stays";
    press("ESC"); // hidden pages take no cancel
    EXPECT_TRUE(viewer->isActive());
    press("ENTER");
    EXPECT_TRUE(extras->arePagesVisible());
    EXPECT_TRUE(viewer->isActive());

    holdKeys({"ESC"});
    frame();
    holdKeys({});
    EXPECT_FALSE(viewer->isActive());
    frame();
    EXPECT_EQ(extras->getStateStack().size(), 1u);
    EXPECT_FALSE(list()->getMenu()->isDecideEnabled());
    EXPECT_TRUE(list()->findController("menu_exit")->isPlaying());
}

TEST_F(ExtrasModelViewerTest, TheLightingFileLightsTheViewersOwnSceneAndRestartsTheMotionList) {
    press("ENTER");
    press("SPACE");
    press("SPACE");
    EXPECT_EQ(viewer->getMotionIndex(), 2);
    EXPECT_EQ(viewer->getRenderManager()->getLightSet().getPointCount(), 0) << "no lighting file at the start";
    writeText(extra_lighting::kPath, "<root><light ambient='0.5,0.5,0.5,1'><param type='POINT' pos='1,1,1'/></light>"
                                     "<chara_shader light_dir='0,-1,0'/></root>");
    viewer->loadLighting();
    EXPECT_EQ(viewer->getMotionIndex(), 0);
    const ambrix::AXLightSet& lights = viewer->getRenderManager()->getLightSet();
    EXPECT_EQ(lights.getPointCount(), 1);
    EXPECT_FLOAT_EQ(lights.getAmbient()[0], 0.5f);
    EXPECT_FLOAT_EQ(viewer->getRenderManager()->getLightDirection0().getY(), -1.0f);
}
