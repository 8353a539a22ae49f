// The movie mode against a decoder the test installs (this machine has none): file choice by
// language, volume, START skipping, the stop and hold commands, the refused ids and the clean end
// when nothing can be played.
#include "core/Movie.h"
#include "core/PeripheralModeCreators.h"

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <random>

#include "SmallModeTestSupport.h"
#include "core/IpuManager.h"
#include "core/MoviePlayback.h"
#include "core/MovieTable.h"
#include "core/SkipIconGpGameMode.h"
#include "data/LocalizedPath.h"
#include "platform/Movie.h"
#include "save/SystemDataOption.h"
#include "save/UserDataSystem.h"
#include "ui/UIDataBase.h"
#include "vxgl/file/FileDevice.h"
#include "vxgl/system/System.h"

namespace {

using modetest::SmallModeTest;

// A movie that plays for a fixed time, counted in status queries (one per frame).
struct FakeMovies {
    int framesLong = 3;
    std::vector<std::string> opened;
    std::vector<bool> withSound;
    float volume = -1.0f;
    int stops = 0;
};
FakeMovies* g_movies = nullptr;

class FakePlayback final : public platform::IMoviePlayback {
public:
    bool open(const char* hostPath, bool withSound) override {
        g_movies->opened.push_back(hostPath);
        g_movies->withSound.push_back(withSound);
        m_left = g_movies->framesLong;
        return true;
    }
    bool queryStatus(platform::MovieStatus& status) override {
        status = m_left > 0 ? platform::kMovieStatusPlaying : platform::kMovieStatusNone;
        if (m_left > 0)
            --m_left;
        return true;
    }
    // Counts only stops of a movie still playing.
    void stop() override {
        if (m_left > 0)
            ++g_movies->stops;
        m_left = 0;
    }
    void pause() override {}
    void resume() override {}
    void setVolume(float volume) override { g_movies->volume = volume; }

private:
    int m_left = 0;
};

std::unique_ptr<platform::IMoviePlayback> makeFakePlayback() {
    return std::make_unique<FakePlayback>();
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
        g_movies = &movies;
        platform::installMovieDecoder(&makeFakePlayback);
    }
    void TearDown() override {
        SmallModeTest::TearDown();
        platform::installMovieDecoder(nullptr);
        g_movies = nullptr;
        setDataLanguage(kLanguageEnglish);
    }
    void addMovieFile(const std::string& name) { std::ofstream(m_folder / "Movie" / name) << "movie"; }
    // The file device's native form of a movie path, which the decoder is given.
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
    // Frames until the movie mode is gone (at most limit); answers how many ran.
    int framesUntilGone(int limit) {
        int frames = 0;
        while (manager->findMode(GAME_MODE_TYPE_MOVIE, kGameModeAllLayers) != nullptr && frames < limit) {
            frame(1.0f / 60.0f);
            manager->processRequests();
            ++frames;
        }
        return frames;
    }

    FakeMovies movies;
};

TEST_F(MovieModeTest, TheLanguageFileIsPreferredAndThePlainNameIsTheFallback) {
    addMovieFile("opening_jp.wmv");
    addMovieFile("ending.wmv");
    EXPECT_EQ(getMoviePath(0, kLanguageJapanese), "DISC:Movie/opening_JP.wmv");
    EXPECT_EQ(getMoviePath(1, kLanguageEnglish), "DISC:Movie/ending.wmv");
    EXPECT_EQ(getMoviePath(28, kLanguageEnglish), "");
    EXPECT_EQ(getMoviePath(-1, kLanguageEnglish), "");

    setDataLanguage(kLanguageJapanese);
    Movie* movie = openMovie(0, true);
    ASSERT_NE(movie, nullptr);
    ASSERT_EQ(movies.opened.size(), 1u);
    EXPECT_EQ(movies.opened[0], nativeMovie("opening_JP.wmv"));
    EXPECT_TRUE(movies.withSound[0]);
    // The screen still of the previous frame lies behind the movie.
    EXPECT_EQ(movie->getPictures()->getNewestId(), IPU_CAPTURE);
}

TEST_F(MovieModeTest, VolumeIsTheBaseTimesTheOptionTimesTheMoviesOwnShare) {
    EXPECT_NEAR(getMovieVolume(0, 70), 0.2268f, 1e-6f);
    EXPECT_NEAR(getMovieVolume(23, 70), 0.145152f, 1e-6f);
    EXPECT_EQ(getMovieVolume(28, 70), 0.0f);
    openMovie(23, true);
    EXPECT_NEAR(movies.volume, 0.145152f, 1e-6f);
    // The player's movie volume option, and the movie marked seen.
    EXPECT_TRUE(UserDataSystem::movie().test(23));
    SystemDataOption::setMovieVolume(50);
    openMovie(5, true);
    EXPECT_NEAR(movies.volume, 0.324f * 0.5f * 0.88f, 1e-6f);
}

TEST_F(MovieModeTest, TheModeEndsWithTheMovieAndAWaitForItLastsUntilThen) {
    movies.framesLong = 5;
    openMovie(4, false);
    const EventCmdArgList wait({kEventCmdWaitMovie});
    EXPECT_FALSE(manager->isEventCommandWaitDone(wait));
    // Five frames play; the sixth update sees the end and the request removes the mode.
    EXPECT_EQ(framesUntilGone(100), 6);
    EXPECT_TRUE(manager->isEventCommandWaitDone(wait));
}

TEST_F(MovieModeTest, StartSkipsOnlyASkippableMovie) {
    movies.framesLong = 1000;
    startInput();
    for (bool skippable : {false, true}) {
        openMovie(skippable ? 21 : 4, skippable, skippable ? Movie::kOverlayNone : Movie::kOverlayBattle);
        holdKeys({});
        frame(1.0f / 60.0f);
        holdKeys({ambrix::kDefaultKeyBindings[ambrix::INPUT_START]});
        frame(1.0f / 60.0f);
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
    movies.framesLong = 1000;
    Movie* movie = openMovie(2, true);
    ASSERT_NE(movie, nullptr);
    EXPECT_TRUE(manager->offerEventCommandTimed(0.0f, EventCmdArgList({kEventCmdMovieHold})));
    for (int i = 0; i < 3; ++i)
        frame(1.0f / 60.0f);
    EXPECT_EQ(movie->getQueuedCount(), 1u);
    EXPECT_FALSE(manager->offerEventCommandTimed(0.0f, EventCmdArgList({kEventCmdSkipIcon})));

    // The stop command queues behind the hold and so runs only with an empty queue; given alone
    // to a fresh movie it stops it in the frame it runs, and the mode is gone one request cycle
    // later.
    manager->requestClear(0);
    manager->processRequests();
    movie = openMovie(2, true);
    const int stopsBefore = movies.stops;
    EXPECT_TRUE(manager->offerEventCommandTimed(0.0f, EventCmdArgList({kEventCmdMovieStop})));
    frame(1.0f / 60.0f);
    EXPECT_EQ(movies.stops, stopsBefore + 1);
    manager->processRequests();
    EXPECT_EQ(manager->findMode(GAME_MODE_TYPE_MOVIE, kGameModeAllLayers), nullptr);
}

TEST_F(MovieModeTest, RefusedIdsAndMissingDecodingEndTheModeAtItsFirstUpdate) {
    for (int32_t id : {28, -1, 1000}) {
        openMovie(id, true);
        EXPECT_EQ(framesUntilGone(10), 1) << id;
    }
    EXPECT_TRUE(movies.opened.empty());
    EXPECT_EQ(UserDataSystem::movie().count(), 0u);
    platform::installMovieDecoder(nullptr);
    openMovie(0, true);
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
