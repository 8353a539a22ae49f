// The field-map change state: asks whether an event must run before the party leaves, loads the
// destination under a black screen, fades back in over 0.1 s, asks whether an event must run after
// the arrival and, after a loaded game, starts the music the story has reached.
#pragma once

#include <cstdint>
#include <memory>

#include "core/gamemode/UtilMode.h"
#include "field/states/FMIState.h"

class FMStateChangeFieldMap final : public FMIState {
public:
    enum Mode : int32_t {
        MODE_BEFORE_LEAVE = 0,
        MODE_LOADING_ICON = 1,
        MODE_LOAD = 2,
        MODE_FADE_IN = 3,
        MODE_AFTER_ARRIVAL = 4,
        MODE_ANNIHILATION_RETURN = 5,
    };
    static constexpr float kFadeInSeconds = 0.1f;
    // A destination map the party knows this well gets no first-visit comment.
    static constexpr int32_t kKnownMapLevel = 10;

    FMStateChangeFieldMap();
    ~FMStateChangeFieldMap() override;

    void initialize() override;
    bool update(float dt) override;
    bool render() override;

    // Filled by the requests before initialize.
    FMMapEntry destination;
    int32_t reserved = -1;
    int32_t knowledgeLevel = -1;
    bool resetLoadingIcon = true;
    bool checkBeforeEvents = true;
    bool checkAfterEvents = true;
    bool checkAnnihilationReturn = false;
    bool reservedFlag = false;
    bool restoreMusic = false;
    bool keepCharacters = false;

    int32_t getMode() const { return m_runner->currentMode(); }

    // The BGM id the story has reached for a loaded game, or -1 when none of the rows applies.
    static int32_t findLoadedGameBgm();
    // The music a loaded game arrives with: the story's BGM, else the music list (its first
    // unlock table; between events 36 and 1097 it plays its first entry over 3 s).
    static void restoreLoadedGameMusic();

private:
    void enterBeforeLeave();
    int32_t updateBeforeLeave(float);
    int32_t updateLoadingIcon(float);
    void enterLoad();
    int32_t updateLoad(float);
    void enterFadeIn();
    int32_t updateFadeIn(float);
    void enterAfterArrival();
    int32_t updateAfterArrival(float);
    void enterAnnihilationReturn();
    int32_t updateAnnihilationReturn(float);
    void draw();
    void finish(bool withTweets);
    void commentOnArrival();
    // The origin's kind and map, then 0 and the destination's map.
    int32_t checkMapChangeEvent(int32_t group) const;

    std::unique_ptr<UtilMode<FMStateChangeFieldMap>> m_runner;
};
