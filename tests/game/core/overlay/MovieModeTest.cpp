// The movie mode over the engine's video player, on scripted movies in manual time: file choice by
// language, volume, START skipping, the stop and hold commands, the refused ids and the clean end
// when nothing can be played.
#include "core/overlay/Movie.h"
#include "core/overlay/PeripheralModeCreators.h"

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <random>

#include "../SmallModeTestSupport.h"
#include "SceneTargets.h"
#include "camera/effect/PostEffectManager.h"
#include "core/picture/IpuManager.h"
#include "core/overlay/MoviePlayback.h"
#include "core/overlay/MovieTable.h"
#include "core/overlay/SkipIconGpGameMode.h"
#include "ambrix/language/LanguageSetting.h"
#include "platform/display/GpuDisplay.h"
#include "media/ScriptedMovies.h"
#include "platform/media/MediaGraphTest.h"
#include "save/systemdata/SystemDataOption.h"
#include "save/systemdata/UserDataSystem.h"
#include "ui/scene/UIDataBase.h"
#include "vxgl/dx11/GraphicsDevice.h"
#include "vxgl/dx11/VideoPlayer.h"
#include "vxgl/file/FileDevice.h"
#include "vxgl/system/System.h"

namespace {

using modetest::SmallModeTest;

// Movie frames last one game frame (1/60 s in 100-ns ticks); the media clock is moved on by the
// same amount every frame of the test.
constexpr int64_t kFrameTicks = 166667;

platform::media::ScriptedMovie scriptedMovie(uint32_t frames) {
    platform::media::ScriptedMovie movie;
    movie.width = 4;
    movie.height = 2;
    movie.audio = true;
    movie.duration = int64_t(frames) * kFrameTicks;
    for (uint32_t f = 0; f < frames; ++f) {
        platform::media::DecodedFrame frame;
        frame.start = int64_t(f) * kFrameTicks;
        frame.end = frame.start + kFrameTicks;
        frame.width = 4;
        frame.height = 2;
        frame.pixels.assign(4 * 2 * 4, 0x80);
        movie.frames.push_back(frame);
    }
    return movie;
}

// The engine system with a file device that has mount entries, made before the fixture's heaps
// (which share whatever system exists), and DISC: on a fresh temporary folder.
class DiscFolder {
protected:
    static constexpr vxgl::S_FILE_DEVICE_CONFIG kConfig{0x20002, 12, 7, 1, 0, 0};
    static constexpr uint64_t kEngineBlockBytes = 8 << 20;

    DiscFolder() {
        std::random_device seed;
        m_folder = std::filesystem::temp_directory_path() / ("movie_mode_" + std::to_string(seed()));
        std::filesystem::create_directories(m_folder / "Movie");
        m_block = std::malloc(kEngineBlockBytes);
        const vxgl::S_SYSTEM_DESC desc(kConfig, nullptr);
        m_system = vxgl::createSystem(m_block, kEngineBlockBytes, &desc);
        if (m_system != nullptr) {
            std::string disc = "Z:" + m_folder.string();
            std::replace(disc.begin(), disc.end(), '/', '\\');
            m_registered =
                m_system->getFileDevice()->registerAlias(disc.c_str(), "DISC:", 0) == vxgl::kFileOk;
        }
    }
    ~DiscFolder() {
        if (m_system != nullptr)
            m_system->release();
        std::free(m_block);
        std::error_code ignored;
        std::filesystem::remove_all(m_folder, ignored);
    }

    std::filesystem::path m_folder;
    void* m_block = nullptr;
    vxgl::CDX11System* m_system = nullptr;
    bool m_registered = false;
};

class MovieModeTest : public DiscFolder, public SmallModeTest {
protected:
    void SetUp() override {
        ASSERT_TRUE(m_registered);
        SmallModeTest::SetUp();
        registerPeripheralModeCreators();
        SystemDataOption::resetToDefaults();
        UserDataSystem::movie().clear();
        platform::gpu::resetDisplayControls();
        platform::gpu::displayControls().noPacing = true;
        m_device = vxgl::createGraphicsDevice(nullptr, vxgl::getSystem()->getAllocator());
        ASSERT_NE(m_device, nullptr);
        ASSERT_TRUE(m_device->createDevice(vxgl::S_DISPLAY_MODE(64, 32, 2, 1, 5, 1, 8, 0, 64, 32, false, 0)));
        platform::media::resetMediaTestControls();
        platform::media::mediaTestControls().manualTime = true;
        platform::media::installMediaSource(&platform::media::openScriptedMovie);
    }
    void TearDown() override {
        SmallModeTest::TearDown();
        platform::media::installMediaSource(nullptr);
        platform::media::clearScriptedMovies();
        platform::media::resetMediaTestControls();
        if (m_device != nullptr)
            m_device->release();
        platform::gpu::resetDisplayControls();
        ambrix::setLanguage(ambrix::kLanguageEnglish);
    }
    // A movie file of the given length in frames: the file the path look-up finds, and the
    // scripted movie the media graph plays for its native path.
    void addMovieFile(const std::string& name, uint32_t frames = 3) {
        std::ofstream(m_folder / "Movie" / name) << "movie";
        platform::media::setScriptedMovie(nativeMovie(name), scriptedMovie(frames));
    }
    // The file device's native form of a movie path, which the media graph is given.
    std::string nativeMovie(const std::string& name) const {
        std::string path = "Z:" + (m_folder / "Movie" / name).string();
        std::replace(path.begin(), path.end(), '/', '\\');
        return path;
    }
    Movie* openMovie(int32_t id, bool skippable, int32_t overlay = Movie::kOverlayNone) {
        GAMEMODE_CREATE_DATA request;
        request.setMovie(id, skippable, overlay, 0, 0);
        manager->requestPush(0, request);
        manager->processRequests();
        return top<Movie>(0);
    }
    static ambrix::AXMoviePlayer& player(Movie* movie) { return movie->getPlayback()->getPlayer(); }
    // One frame of the mode, then a frame's time of the movie.
    void movieFrame() {
        Movie* movie = top<Movie>(0);
        frame(1.0f / 60.0f);
        if (movie != nullptr && manager->findMode(GAME_MODE_TYPE_MOVIE, 0) == movie &&
            player(movie).getEnginePlayer() != nullptr &&
            player(movie).getEnginePlayer()->getGraph() != nullptr)
            platform::media::advanceMediaTime(player(movie).getEnginePlayer()->getGraph(), kFrameTicks);
    }
    // Frames until the movie mode is gone (at most limit); answers how many ran.
    int framesUntilGone(int limit) {
        int frames = 0;
        while (manager->findMode(GAME_MODE_TYPE_MOVIE, kGameModeAllLayers) != nullptr && frames < limit) {
            movieFrame();
            manager->processRequests();
            ++frames;
        }
        return frames;
    }

    vxgl::CDX11GraphicsDevice* m_device = nullptr;
};

TEST_F(MovieModeTest, TheLanguageFileIsPreferredAndThePlainNameIsTheFallback) {
    addMovieFile("opening_jp.wmv");
    addMovieFile("ending.wmv");
    // The graph is handed the path as the table spells it.
    platform::media::setScriptedMovie(nativeMovie("opening_JP.wmv"), scriptedMovie(3));
    EXPECT_EQ(getMoviePath(0, ambrix::kLanguageJapanese), "DISC:Movie/opening_JP.wmv");
    EXPECT_EQ(getMoviePath(1, ambrix::kLanguageEnglish), "DISC:Movie/ending.wmv");
    EXPECT_EQ(getMoviePath(28, ambrix::kLanguageEnglish), "");
    EXPECT_EQ(getMoviePath(-1, ambrix::kLanguageEnglish), "");

    ambrix::setLanguage(ambrix::kLanguageJapanese);
    Movie* movie = openMovie(0, true);
    ASSERT_NE(movie, nullptr);
    EXPECT_EQ(player(movie).getOpenedPath(), "DISC:Movie/opening_JP.wmv");
    EXPECT_TRUE(player(movie).isPlaying()) << "the graph played the file the alias path names";
    EXPECT_NE(player(movie).getEnginePlayer()->getAudio(), nullptr) << "with its sound";
    // The screen still of the previous frame lies behind the movie.
    EXPECT_EQ(movie->getPictures()->getNewestId(), IPU_CAPTURE);
    // Each frame the mode draws the movie's newest frame, once the first is due.
    movieFrame();
    ASSERT_EQ(top<Movie>(0), movie) << "nothing skipped or ended the movie";
    ASSERT_TRUE(m_device->beginFrame());
    movieFrame();
    m_device->endFrame();
    ASSERT_EQ(top<Movie>(0), movie);
    EXPECT_GE(player(movie).getDrawCount(), 1u);
}

TEST_F(MovieModeTest, VolumeIsTheBaseTimesTheOptionTimesTheMoviesOwnShare) {
    EXPECT_NEAR(getMovieVolume(0, 70), 0.2268f, 1e-6f);
    EXPECT_NEAR(getMovieVolume(23, 70), 0.145152f, 1e-6f);
    EXPECT_EQ(getMovieVolume(28, 70), 0.0f);
    EXPECT_NEAR(getMovieVolume(0, 100), 0.324f, 1e-6f) << "full option and full share";
    // The seen marks: 27 is the last one, 28 lies outside them.
    UserDataSystem::movie().clear();
    UserDataSystem::movie().set(27);
    EXPECT_TRUE(UserDataSystem::movie().test(27));
    UserDataSystem::movie().set(28);
    EXPECT_FALSE(UserDataSystem::movie().test(28));
    EXPECT_EQ(UserDataSystem::movie().count(), 1u);
    UserDataSystem::movie().clear();
    addMovieFile(getMoviePath(23, ambrix::kLanguageEnglish).substr(std::string("DISC:Movie/").size()));
    Movie* movie = openMovie(23, true);
    ASSERT_NE(movie, nullptr);
    EXPECT_NEAR(player(movie).getEnginePlayer()->getVolume(), 0.145152f, 1e-6f);
    // The player's movie volume option, and the movie marked seen.
    EXPECT_TRUE(UserDataSystem::movie().test(23));
    manager->requestClear(0);
    manager->processRequests();
    SystemDataOption::setMovieVolume(50);
    addMovieFile(getMoviePath(5, ambrix::kLanguageEnglish).substr(std::string("DISC:Movie/").size()));
    movie = openMovie(5, true);
    ASSERT_NE(movie, nullptr);
    EXPECT_NEAR(player(movie).getEnginePlayer()->getVolume(), 0.324f * 0.5f * 0.88f, 1e-6f);
}

TEST_F(MovieModeTest, TheModeEndsWithTheMovieAndAWaitForItLastsUntilThen) {
    addMovieFile(getMoviePath(4, ambrix::kLanguageEnglish).substr(std::string("DISC:Movie/").size()), 5);
    Movie* movie = openMovie(4, false);
    ASSERT_NE(movie, nullptr);
    ASSERT_TRUE(player(movie).isPlaying());
    const EventCmdArgList wait({kEventCmdWaitMovie});
    EXPECT_FALSE(manager->isEventCommandWaitDone(wait));
    const int frames = framesUntilGone(100);
    EXPECT_GE(frames, 4) << "the movie's five frames play out";
    EXPECT_LE(frames, 7);
    EXPECT_TRUE(manager->isEventCommandWaitDone(wait));
    const ambrix::MovieRunSummary& summary = ambrix::getMovieRunSummary();
    EXPECT_TRUE(summary.recorded);
    EXPECT_EQ(summary.lastState, ambrix::AXMoviePlayer::kStateStopped) << "ended at its end";
}

TEST_F(MovieModeTest, StartSkipsOnlyASkippableMovie) {
    for (int32_t id : {4, 21})
        addMovieFile(getMoviePath(id, ambrix::kLanguageEnglish).substr(std::string("DISC:Movie/").size()), 1000);
    startInput();
    for (bool skippable : {false, true}) {
        openMovie(skippable ? 21 : 4, skippable, skippable ? Movie::kOverlayNone : Movie::kOverlayBattle);
        holdKeys({});
        movieFrame();
        holdKeys({ambrix::kDefaultKeyBindings[ambrix::INPUT_START]});
        movieFrame();
        manager->processRequests();
        EXPECT_EQ(manager->findMode(GAME_MODE_TYPE_MOVIE, 0) == nullptr, skippable) << skippable;
        holdKeys({});
        if (!skippable) {
            Movie* movie = top<Movie>(0);
            ASSERT_NE(movie, nullptr);
            // The battle overlay scene is advanced and drawn with the battle movie.
            EXPECT_GT(movie->getOverlay().getUpdateCount(), 0u);
            manager->requestClear(0);
            manager->processRequests();
        }
    }
}

TEST_F(MovieModeTest, StopCommandEndsTheMovieAndTheHoldCommandNeverCompletes) {
    addMovieFile(getMoviePath(2, ambrix::kLanguageEnglish).substr(std::string("DISC:Movie/").size()), 1000);
    Movie* movie = openMovie(2, true);
    ASSERT_NE(movie, nullptr);
    EXPECT_TRUE(manager->offerEventCommandTimed(0.0f, EventCmdArgList({kEventCmdMovieHold})));
    for (int i = 0; i < 3; ++i)
        movieFrame();
    EXPECT_EQ(movie->getQueuedCount(), 1u);
    EXPECT_FALSE(manager->offerEventCommandTimed(0.0f, EventCmdArgList({kEventCmdSkipIcon})));

    // The stop command queues behind the hold and so runs only with an empty queue; given alone
    // to a fresh movie it stops it in the frame it runs, and the mode is gone one request cycle
    // later.
    manager->requestClear(0);
    manager->processRequests();
    movie = openMovie(2, true);
    ASSERT_TRUE(player(movie).isPlaying());
    EXPECT_TRUE(manager->offerEventCommandTimed(0.0f, EventCmdArgList({kEventCmdMovieStop})));
    movieFrame();
    manager->processRequests();
    EXPECT_EQ(manager->findMode(GAME_MODE_TYPE_MOVIE, kGameModeAllLayers), nullptr);
    EXPECT_EQ(ambrix::getMovieRunSummary().lastState, ambrix::AXMoviePlayer::kStateNone)
        << "stopped and closed";
}

TEST_F(MovieModeTest, DrawingSetsUpThePostEffectTargetsFirst) {
    const testsupport::SceneTargets targets(m_device);
    PostEffectManager* postEffects = manager->getPostEffectManager();
    ASSERT_NE(postEffects, nullptr);
    addMovieFile(getMoviePath(0, ambrix::kLanguageEnglish).substr(std::string("DISC:Movie/").size()), 10);
    Movie* movie = openMovie(0, true);
    ASSERT_NE(movie, nullptr);
    postEffects->setPostPassDone(false);
    EXPECT_TRUE(movie->render());
    EXPECT_TRUE(postEffects->isPostPassDone()) << "the scene pass is closed before the movie draws";
}

TEST_F(MovieModeTest, RefusedIdsAndMissingDecodingEndTheModeAtItsFirstUpdate) {
    addMovieFile(getMoviePath(0, ambrix::kLanguageEnglish).substr(std::string("DISC:Movie/").size()));
    for (int32_t id : {28, -1, 1000}) {
        openMovie(id, true);
        EXPECT_EQ(framesUntilGone(10), 1) << id;
    }
    EXPECT_EQ(UserDataSystem::movie().count(), 0u);
    platform::media::installMediaSource(nullptr);
    Movie* movie = openMovie(0, true);
    ASSERT_NE(movie, nullptr);
    EXPECT_FALSE(player(movie).isPlaying());
    EXPECT_EQ(framesUntilGone(10), 1);
}

TEST_F(MovieModeTest, SkipIconTakesOnlyItsCommandAndCompletesItAtOnce) {
    manager->requestPush(2, GAMEMODE_CREATE_DATA(GAME_MODE_TYPE_SKIP_ICON));
    manager->processRequests();
    auto* icon = top<SkipIconGpGameMode>(2);
    ASSERT_NE(icon, nullptr);
    EXPECT_EQ(icon->getRenderPriority(), 200);
    EXPECT_TRUE(manager->offerEventCommandTimed(0.0f, EventCmdArgList({kEventCmdSkipIcon, 1, 5, 6})));
    EXPECT_EQ(icon->getQueuedCount(), 1u);
    frame(1.0f / 60.0f);
    EXPECT_EQ(icon->getQueuedCount(), 0u);
    EXPECT_FALSE(icon->acceptEventCommandTimed(0.0f, EventCmdArgList({kEventCmdMovieStop})));
    EXPECT_FALSE(icon->acceptEventCommand(EventCmdArgList({kEventCmdSkipIcon + 1})));
    // The event system removes it by type.
    manager->requestRemoveType(2, GAMEMODE_CREATE_DATA(GAME_MODE_TYPE_SKIP_ICON));
    manager->processRequests();
    EXPECT_EQ(manager->findMode(GAME_MODE_TYPE_SKIP_ICON, 2), nullptr);
}

} // namespace
