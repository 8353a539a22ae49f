// The fragment reinforcement mode and the factories of its parts.
#include "core/smallmode/GameModeReinforceFragment.h"

#include "camera/effect/EffectManager.h"
#include "core/gamemode/GameObjectHeap.h"
#include "core/rules/PartyParamsAccess.h"
#include "core/smallmode/ReinforceFragmentScreens.h"

namespace {

ReinforceFragmentFactory g_factory;

constexpr int32_t kFirstState = 0;

} // namespace

// The factory is copied, and the constructor reads it, so a replacement reaches only the modes
// built after this call.
void setReinforceFragmentFactory(const ReinforceFragmentFactory& factory) { g_factory = factory; }

GameModeReinforceFragment::GameModeReinforceFragment(GameModeManager* manager, int64_t arg)
    : GameModeBase(manager, GAME_MODE_TYPE_REINFORCE_FRAGMENT) {
    // A null factory entry selects the built-in class for that part alone, so the two parts can be
    // replaced independently.
    m_pStates = g_factory.createStates != nullptr ? g_factory.createStates(*this)
                                                  : createGameObject<ReinforceFragmentStateStack>(*this);
    // A missing part ends the construction early without an error. The creator finds this out
    // through isBuilt() and destroys the mode instead of handing it to the manager.
    if (m_pStates == nullptr)
        return;
    m_pWindows = g_factory.createWindows != nullptr ? g_factory.createWindows(arg)
                                                    : createGameObject<ReinforceFragmentWinManager>(arg);
    if (m_pWindows == nullptr)
        return;
    m_pEffects = createGameObject<EffectManager>();
}

GameModeReinforceFragment::~GameModeReinforceFragment() {
    // A construction that failed part-way only gives back what it built.
    if (isBuilt()) {
        m_pWindows->finish();
        // Once per leaving, whether or not anything was reinforced.
        PartyParamsAccess& party = getPartyParamsAccess();
        for (int32_t member = 0; member < PartyParamsAccess::kMemberCount; ++member) {
            if (!party.isInParty(member))
                continue;
            // The parameters are recalculated before the maxima are read, so HP and MP are filled
            // to the values that hold after the reinforcement.
            party.recalcParams(member);
            party.setParam(member, PartyParamsAccess::kParamHp,
                           party.getParam(member, PartyParamsAccess::kParamHpMax));
            party.setParam(member, PartyParamsAccess::kParamMp,
                           party.getParam(member, PartyParamsAccess::kParamMpMax));
        }
    }
    // The parts go in the reverse of the order they were built in.
    destroyGameObject(m_pEffects);
    destroyGameObject(m_pWindows);
    destroyGameObject(m_pStates);
}

void GameModeReinforceFragment::start() {
    m_pStates->initialize();
    m_pWindows->start();
    m_pEffects->acquireResidentGroups();
    // The first state is pushed last, when the stack is initialized, the windows are started and
    // the effect groups are acquired.
    m_pStates->push(kFirstState);
}

bool GameModeReinforceFragment::animate(float dt) {
    m_pStates->animate(dt);
    return true;
}

bool GameModeReinforceFragment::update(float dt) {
    // Once the mode is done, neither the windows nor the states are stepped again; each further
    // update only asks for the removal.
    if (m_done) {
        popMode(getLayer());
        return true;
    }
    m_pWindows->update(dt);
    m_pStates->update(dt);
    return true;
}

bool GameModeReinforceFragment::render() {
    resetPostEffects();
    // The windows decide whether this frame is drawn: if they answer false, the states are skipped
    // and the caller gets false too.
    const bool drawn = m_pWindows->render();
    if (drawn)
        m_pStates->render();
    return drawn;
}
