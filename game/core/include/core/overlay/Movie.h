// The movie mode (MOVIE, type 11): plays one movie full screen over a still of the previous screen
// and removes itself when the movie ends. START stops a skippable movie; the event commands stop
// it (0x75000046) or hold a queued command for as long as the mode lives (0x7500002F), so that
// an event waiting for the movie waits until the mode is gone. A movie that cannot be played
// (a missing file, an unknown id, no decoding on this machine) ends the mode at its first update.
#pragma once

#include <cstdint>
#include <memory>

#include "ambrix/input/Input.h"
#include "core/gamemode/EventExecGameModeBase.h"
#include "core/gamemode/GameModeCreateData.h"
#include "core/gamemode/GameModeManager.h"

class IpuManager;
class MoviePlayback;
class UIDataBase;

inline constexpr uint32_t kEventCmdMovieHold = 0x7500002F;
inline constexpr uint32_t kEventCmdMovieStop = 0x75000046;

class Movie final : public EventExecGameModeBase {
public:
    static constexpr int32_t kRenderPriority = 100;
    static constexpr int32_t kSkipButton = ambrix::INPUT_START;
    static constexpr int32_t kOverlayNone = -1;
    static constexpr int32_t kOverlayBattle = 0;
    static constexpr const char* kBattleOverlayScene =
        "Saves/ui/scl_battle_movie_damage/uil_scl_battle_movie_damage.xml";

    // display: the request's display record (read once, in start); the two values are kept unused.
    Movie(GameModeManager* manager, int32_t movieId, bool canSkip, const MovieLayout* display,
          int32_t overlayKind, int32_t value0, int32_t value1);
    ~Movie() override;

    void start() override;
    bool animate(float dt) override;
    bool update(float dt) override;
    bool render() override;
    int32_t getRenderPriority() const override { return kRenderPriority; }

    bool isMyCommand(const EventCmdArgList& cmd) override;
    bool isMyWaitCommand(const EventCmdArgList& cmd) override { return cmd.getCode() == kEventCmdWaitMovie; }
    bool execCommand(const EventCmdArgList& cmd) override;
    bool updateCommand(float dt, const EventCmdArgList& cmd) override;

    int32_t getMovieId() const { return m_movieId; }
    bool canSkip() const { return m_canSkip; }
    int32_t getOverlayKind() const { return m_overlayKind; }
    const IpuManager* getPictures() const { return m_pPictures.get(); }
    MoviePlayback* getPlayback() { return m_pPlayback.get(); }
    const UIDataBase& getOverlay() const { return *m_overlay; }

private:
    int32_t m_movieId;
    bool m_canSkip;
    int32_t m_overlayKind;
    MovieLayout m_display;
    int32_t m_values[2];
    std::unique_ptr<IpuManager> m_pPictures;
    std::unique_ptr<MoviePlayback> m_pPlayback;
    std::unique_ptr<UIDataBase> m_overlay;
};
