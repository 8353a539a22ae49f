// The movie mode.
#include "core/overlay/Movie.h"

#include "ambrix/input/Input.h"
#include "core/picture/IpuManager.h"
#include "core/overlay/MoviePlayback.h"
#include "core/overlay/MovieTable.h"
#include "ambrix/language/LanguageSetting.h"
#include "save/systemdata/SystemDataOption.h"
#include "ui/scene/UIDataBase.h"

namespace {

// isButtonInput's mode: newly pressed in this frame.
constexpr int kNewlyPressed = 1;

} // namespace

Movie::Movie(GameModeManager* manager, int32_t movieId, bool canSkip, const MovieLayout* display,
             int32_t overlayKind, int32_t value0, int32_t value1)
    : EventExecGameModeBase(manager, GAME_MODE_TYPE_MOVIE), m_movieId(movieId), m_canSkip(canSkip),
      m_overlayKind(overlayKind),
      m_display(display != nullptr ? *display : MovieLayout{}), m_values{value0, value1},
      m_overlay(std::make_unique<UIDataBase>()) {}

Movie::~Movie() = default;

void Movie::start() {
    m_pPictures = std::make_unique<IpuManager>();
    if (m_display.flag)
        m_pPictures->show(IPU_CAPTURE, true);
    m_pPlayback = std::make_unique<MoviePlayback>();
    m_pPlayback->open(m_movieId, ambrix::getLanguage(), SystemDataOption::getMovieVolume());
    // The table's no-skip flag overrides whatever the opener asked for.
    if (const MovieTableEntry* entry = findMovieEntry(m_movieId); entry != nullptr && entry->noSkip)
        m_canSkip = false;
    if (m_overlayKind == kOverlayBattle)
        m_overlay->load(kBattleOverlayScene);
}

bool Movie::animate(float) {
    if (m_pPlayback != nullptr && m_pPlayback->isPlaying() && m_canSkip &&
        ambrix::isButtonInput(kSkipButton, kNewlyPressed))
        m_pPlayback->stop();
    return true;
}

bool Movie::update(float dt) {
    if (m_pPictures != nullptr)
        m_pPictures->update(dt);
    if (m_pPlayback != nullptr)
        m_pPlayback->animate();
    if (m_pPlayback == nullptr || !m_pPlayback->isPlaying())
        popMode(getLayer());
    if (m_overlayKind >= 0)
        m_overlay->update(dt);
    return true;
}

bool Movie::render() {
    // The movie draws over no 3D scene of its own: the post effects' frame targets are set up
    // and cleared first (nothing when a scene's pass already did that this frame).
    resetPostEffects();
    if (m_pPictures != nullptr)
        m_pPictures->render();
    if (m_pPlayback != nullptr)
        m_pPlayback->render();
    if (m_overlayKind >= 0)
        m_overlay->render(0, 0);
    return true;
}

bool Movie::isMyCommand(const EventCmdArgList& cmd) {
    return cmd.getCode() == kEventCmdMovieHold || cmd.getCode() == kEventCmdMovieStop;
}

bool Movie::execCommand(const EventCmdArgList& cmd) {
    if (cmd.getCode() == kEventCmdMovieStop && m_pPlayback != nullptr)
        m_pPlayback->stop();
    return true;
}

bool Movie::updateCommand(float, const EventCmdArgList& cmd) {
    return cmd.getCode() != kEventCmdMovieHold;
}
