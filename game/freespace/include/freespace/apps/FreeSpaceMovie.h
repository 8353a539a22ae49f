// The extras phone's movie channel: the movie list (three to a page), and the chosen movie played
// as a full-screen movie mode on layer 0. The music list pauses while the movie plays and resumes
// afterwards, unless the player had paused it before.
#pragma once

#include <cstdint>

#include "core/gamemode/LocalGameMode.h"
#include "freespace/phone/FreeSpaceApps.h"

class BgmListMgr;
class GameModeManager;
class MovieChannelList;

namespace freespace {

class FSPadConStrID;

class FreeSpaceMovie : public LocalGameModeBase {
public:
    static constexpr int32_t kTextMove = 0x40003E;
    static constexpr int32_t kTextPlay = 0x200014; // STR_EXTRA_DEFINE_019
    static constexpr int32_t kTextCancel = 0x400040;
    static constexpr int32_t kRowsPerPage = 3;

    FreeSpaceMovie(LocalGameModeBase* parent, GameModeManager* manager);
    ~FreeSpaceMovie() override;
    FreeSpaceMovie(const FreeSpaceMovie&) = delete;
    FreeSpaceMovie& operator=(const FreeSpaceMovie&) = delete;

    void init() override;
    bool animate(float dt) override;
    bool update(float dt) override;
    bool draw() override;
    bool isFinished() const override;

    bool isMovieRequested() const { return m_movieRequested; }
    bool wasMusicPaused() const { return m_musicWasPaused; }
    MovieChannelList* getWindow() const { return m_window; }
    FSPadConStrID* getPad() const { return m_pad; }

private:
    bool isMoviePlaying() const;
    void musicStep();
    void switchPad(bool on);

    MovieChannelList* m_window = nullptr;
    FSPadConStrID* m_pad = nullptr;
    GameModeManager* m_manager;
    BgmListMgr* m_music = nullptr;
    bool m_movieRequested = false;
    bool m_musicWasPaused = false;
};

void registerMovieApp(bool install = true);

} // namespace freespace
