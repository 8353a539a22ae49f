// The monster-raising app.
#include "freespace/raising/FreeSpaceGrowManager.h"

#include "core/gamemode/GameObjectHeap.h"
#include "freespace/phone/FreeSpaceApps.h"
#include "freespace/phone/GameModeFreeSpace.h"
#include "freespace/raising/FreeSpaceGrowState.h"
#include "freespace/raising/FreeSpaceGrowWin.h"

namespace freespace {

namespace {

// Runs monster raising as an app of the phone, owning the window and the raising state and joining
// the two. The window creates the state and passes it in through setState, then asks for
// questions, messages and parameters through the forwarding methods, which have a harmless answer
// when there is no state. Frame calls go to the window until it reports that it is closed, and
// then the app finishes. Deleting the state is what saves the raising.
LocalGameModeBase* createRaisingApp(const FreeSpaceAppArgs& args) {
    return createGameObject<FreeSpaceGrowManager>(args.parent);
}

} // namespace

FreeSpaceGrowManager::FreeSpaceGrowManager(LocalGameModeBase* parent) : LocalGameModeBase(parent) {}

FreeSpaceGrowManager::~FreeSpaceGrowManager() {
    // The state first: deleting it writes the raising into the save data.
    delete m_state;
    m_state = nullptr;
    delete m_window;
    m_window = nullptr;
}

void FreeSpaceGrowManager::init() {
    // A second call keeps the running window, and with it the state that its start created.
    if (m_window != nullptr)
        return;
    m_window = new FreeSpaceGrowWin(this);
    m_window->start();
}

bool FreeSpaceGrowManager::animate(float dt) {
    if (m_window != nullptr)
        m_window->animate(dt);
    return true;
}

bool FreeSpaceGrowManager::update(float dt) {
    // The window only marks itself as closed; the app itself ends here, on the update that sees
    // the mark.
    if (m_window == nullptr || m_window->isClosed())
        finish();
    else
        m_window->update(dt);
    return true;
}

bool FreeSpaceGrowManager::draw() {
    if (m_window != nullptr)
        m_window->draw();
    return true;
}

// Takes ownership of the state. Deleting the former one saves it, so a new state that reads the
// save data should be initialised after this call. Passing the current state again must change
// nothing, or it would be deleted while still in use.
void FreeSpaceGrowManager::setState(FreeSpaceGrowState* state) {
    if (state == m_state)
        return;
    delete m_state;
    m_state = state;
}

// The row belongs to the state, so the pointer is good only while that state lives. Null means no
// state or no matching question.
const GrowQuestionData* FreeSpaceGrowManager::pickQuestion() const {
    return m_state != nullptr ? m_state->pickQuestion() : nullptr;
}
const GrowMessageData* FreeSpaceGrowManager::pickNormalMessage() const {
    return m_state != nullptr ? m_state->pickNormalMessage() : nullptr;
}
const GrowMessageData* FreeSpaceGrowManager::getEvolutionMessage() const {
    return m_state != nullptr ? m_state->getEvolutionMessage() : nullptr;
}
const GrowEndingData* FreeSpaceGrowManager::getEnding() const {
    return m_state != nullptr ? m_state->getEnding() : nullptr;
}
int32_t FreeSpaceGrowManager::getMonsterTag() const {
    return m_state != nullptr ? m_state->getMonsterTag() : -1;
}
// Without a state the caller still gets kGrowParamCount zeros.
void FreeSpaceGrowManager::getParams(std::vector<int32_t>& out) const {
    if (m_state != nullptr)
        m_state->getParams(out);
    else
        out.assign(kGrowParamCount, 0);
}
void FreeSpaceGrowManager::addParams(const std::vector<int32_t>& changes) {
    if (m_state != nullptr)
        m_state->addParams(changes);
}
void FreeSpaceGrowManager::setGameState(int32_t state) {
    if (m_state != nullptr)
        m_state->setGameState(state);
}
bool FreeSpaceGrowManager::isComplete() const {
    return m_state != nullptr && m_state->isComplete();
}

// Null when the root is not the free-space phone, so callers have to check.
Camera* FreeSpaceGrowManager::getOwnerCamera() {
    GameModeFreeSpace* phone = GameModeFreeSpace::fromRoot(getRoot());
    return phone != nullptr ? phone->getModeCamera() : nullptr;
}

EffectManager* FreeSpaceGrowManager::getOwnerEffectManager() {
    GameModeFreeSpace* phone = GameModeFreeSpace::fromRoot(getRoot());
    return phone != nullptr ? phone->getEffectManager() : nullptr;
}

void registerRaisingApp(bool install) {
    // Passing null as the creator takes the app's entry back.
    registerFreeSpaceApp(kAppRaising, install ? &createRaisingApp : nullptr);
}

} // namespace freespace
