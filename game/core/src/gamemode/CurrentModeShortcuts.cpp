// Shortcuts over the current game-mode manager.
#include "core/gamemode/CurrentModeShortcuts.h"

#include <algorithm>
#include <utility>

#include "ambrix/core/Framework.h"
#include "core/event/EventManager.h"
#include "core/gamemode/GameModeManager.h"

namespace {

constexpr float kHundredths = 100.0f;

// Hands out the commands of a word buffer, each up to and including its end word.
class WordBufferReader final : public IEventCmdReader {
public:
    explicit WordBufferReader(const std::vector<uint32_t>& words) : m_words(words) {}
    bool next(EventCmdArgList& out) override {
        if (m_at >= m_words.size())
            return false;
        size_t end = m_at;
        while (end < m_words.size() && m_words[end] != ECT_END)
            ++end;
        const size_t count = std::min(end + 1, m_words.size()) - m_at;
        out.assign(m_words.data() + m_at, count);
        m_at += count;
        return true;
    }

private:
    const std::vector<uint32_t>& m_words;
    size_t m_at = 0;
};

FieldCharaScreenServices g_fieldScreen;

Vector3 fieldCharaScreenPos(int32_t chara, const Vector3& offset, int32_t joint, bool direct) {
    Vector3 out(0.0f, 0.0f, 0.0f);
    if (g_fieldScreen.projectChara == nullptr || !g_fieldScreen.projectChara(chara, offset, joint, direct, out))
        return Vector3(0.0f, 0.0f, 0.0f);
    return out;
}

EventQueryResult queryPosition(int32_t chara, int32_t joint, const Vector3* offset) {
    return queryEventCommand(makeCharaScreenPosQuery(chara, joint, offset));
}

} // namespace

IGameMode* findCurrentMode(int32_t type) {
    GameModeManager* manager = getGameModeManager();
    return manager != nullptr ? manager->findMode(type, kGameModeAllLayers) : nullptr;
}

bool isEventRunning() {
    GameModeManager* manager = getGameModeManager();
    return manager != nullptr && manager->getEventManager() != nullptr &&
           manager->getEventManager()->isEventRunning();
}

void startEventById(int32_t eventNumber) {
    GameModeManager* manager = getGameModeManager();
    if (manager != nullptr && manager->getEventManager() != nullptr)
        manager->getEventManager()->startEventByIndex(eventNumber, EVENT_QUEUE_FRONT);
}

void startEventByName(const char* name) {
    GameModeManager* manager = getGameModeManager();
    if (manager != nullptr && manager->getEventManager() != nullptr)
        manager->getEventManager()->startEventFile(-1, name, EVENT_QUEUE_FRONT);
}

bool acceptEventCommand(const EventCmdArgList& cmd) {
    GameModeManager* manager = getGameModeManager();
    return manager != nullptr && manager->offerEventCommand(cmd);
}

uint8_t isEventCommandWaitDone(const EventCmdArgList& cmd) {
    GameModeManager* manager = getGameModeManager();
    return manager != nullptr && manager->isEventCommandWaitDone(cmd) ? 1 : 0;
}

EventQueryResult queryEventCommand(const EventCmdArgList& cmd) {
    EventQueryResult result;
    if (GameModeManager* manager = getGameModeManager())
        manager->queryEventCommand(cmd, result);
    return result;
}

void runEventCommands(IEventCmdReader& reader, float dt, bool timed) {
    if (GameModeManager* manager = getGameModeManager())
        manager->runCommandList(reader, dt, timed);
}

void runEventNow(const std::vector<uint32_t>& words, float dt, bool timed) {
    WordBufferReader reader(words);
    runEventCommands(reader, dt, timed);
}

EventCmdArgList makeCharaScreenPosQuery(int32_t chara, int32_t joint, const Vector3* offset) {
    std::vector<uint32_t> words = {kEventCmdQueryCharaScreenPos, static_cast<uint32_t>(chara),
                                   static_cast<uint32_t>(joint)};
    if (offset != nullptr)
        for (float value : {offset->getX(), offset->getY(), offset->getZ()})
            words.push_back(static_cast<uint32_t>(static_cast<int32_t>(value * kHundredths)));
    words.push_back(ECT_END);
    return EventCmdArgList(std::move(words));
}

Vector3 queryCharaScreenPos(int32_t chara, const Vector3& offset, int32_t joint) {
    return queryPosition(chara, joint, &offset).position;
}

Vector3 queryCharaScreenPos2(int32_t chara, const Vector3& offset, int32_t joint) {
    return queryCharaScreenPos(chara, offset, joint);
}

Vector3 queryCharaScreenPosNoOffset(int32_t chara, int32_t joint) {
    return queryCharaScreenPos(chara, Vector3(0.0f, 0.0f, 0.0f), joint);
}

Vector3 queryCharaScreenPosNoOffset2(int32_t chara, int32_t joint) {
    return queryCharaScreenPosNoOffset(chara, joint);
}

Vector3 queryFirstCharaScreenPos(const std::vector<int32_t>& charas, const Vector3& offset, int32_t joint) {
    for (int32_t chara : charas) {
        const EventQueryResult result = queryPosition(chara, joint, &offset);
        if (result.answered && result.value != 0)
            return result.position;
    }
    return Vector3(0.0f, 0.0f, 0.0f);
}

Vector3 queryFirstCharaScreenPos2(const std::vector<int32_t>& charas, const Vector3& offset, int32_t joint) {
    return queryFirstCharaScreenPos(charas, offset, joint);
}

bool isPositionOnScreen(const Vector3& position, int32_t width, int32_t height) {
    return !(position.getX() < 0.0f || position.getX() > static_cast<float>(width) ||
             position.getY() < 0.0f || position.getY() > static_cast<float>(height));
}

bool isCharaOnScreen(int32_t chara, int32_t joint) {
    const ambrix::AXFramework* framework = ambrix::AXFramework::getInstance();
    const int32_t width =
        framework != nullptr ? framework->getScreenWidth() : ambrix::AXFrameworkDX11::kDefaultScreenWidth;
    const int32_t height =
        framework != nullptr ? framework->getScreenHeight() : ambrix::AXFrameworkDX11::kDefaultScreenHeight;
    return isPositionOnScreen(queryPosition(chara, joint, nullptr).position, width, height);
}

void setFieldCharaScreenServices(const FieldCharaScreenServices& services) { g_fieldScreen = services; }

Vector3 getFieldCharaScreenPos(int32_t chara, const Vector3& offset, int32_t joint) {
    return fieldCharaScreenPos(chara, offset, joint, false);
}

Vector3 getFieldCharaScreenPosNoOffset(int32_t chara, int32_t joint) {
    return getFieldCharaScreenPos(chara, Vector3(0.0f, 0.0f, 0.0f), joint);
}

Vector3 getFieldCharaScreenPosDirect(int32_t chara, const Vector3& offset, int32_t joint) {
    return fieldCharaScreenPos(chara, offset, joint, true);
}

Vector3 getFieldCharaScreenPosDirectNoOffset(int32_t chara, int32_t joint) {
    return getFieldCharaScreenPosDirect(chara, Vector3(0.0f, 0.0f, 0.0f), joint);
}

bool isFieldCharaOnScreen(int32_t chara, int32_t joint) {
    if (g_fieldScreen.hasFieldWorld == nullptr || !g_fieldScreen.hasFieldWorld())
        return false;
    return isCharaOnScreen(chara, joint);
}
