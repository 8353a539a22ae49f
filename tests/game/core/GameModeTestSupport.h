// Recording fakes for the game-mode tests: a host that counts the service calls, a mode that
// writes every call it receives into a shared log, and a fixture with small heaps, a manager and
// creators for every buildable type.
#pragma once

#include <gtest/gtest.h>

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "HeapTestSupport.h"
#include "core/event/EventManager.h"
#include "core/gamemode/GameHost.h"
#include "core/gamemode/GameModeBase.h"
#include "core/gamemode/GameModeFactory.h"
#include "core/gamemode/GameModeManager.h"
#include "core/gamemode/GameObjectHeap.h"
#include "event/Balloon.h"
#include "vxgl/shader/ShaderStateManager.h"

namespace modetest {

struct RecordingHost : IGameHost {
    int flushes = 0;
    int clockResets = 0;
    int loadingRestarts = 0;
    int loadingShows = 0;
    int quitRequests = 0;
    int buttonHelpUpdates = 0;
    std::vector<int32_t> clearedLists;
    std::vector<int32_t> activatedLists;
    int32_t listResets = 0;
    bool quit = false;
    // Quit once this many quit checks have been made (-1: never).
    int quitAfterChecks = -1;
    int quitChecks = 0;

    bool isQuitRequested() override {
        ++quitChecks;
        return quit || (quitAfterChecks >= 0 && quitChecks > quitAfterChecks);
    }
    void requestQuit() override { ++quitRequests; }
    void showNowLoading() override { ++loadingShows; }
    void resetFrameClock() override { ++clockResets; }
    void restartNowLoading() override { ++loadingRestarts; }
    void flushInput() override { ++flushes; }
    void clearCharaList(int32_t list) override { clearedLists.push_back(list); }
    void setCharaListActive(int32_t list, bool, int32_t, int32_t) override { activatedLists.push_back(list); }
    void resetCharaLists() override { ++listResets; }
    void updateButtonHelp(float) override { ++buttonHelpUpdates; }
    uint32_t getClearColor() override { return clearColor; }
    void setClearColor(uint32_t color) override { clearColor = color; }
    uint32_t clearColor = 0xFFFFFFFFu;
};

class RecordingMode;

// How a fake mode behaves; passed through the request's 64-bit value.
struct FakeSpec {
    std::string label;
    int32_t ownType = -2; // -2: report the requested type
    int32_t priority = 0;
    bool visible = true;
    bool active = true;
    int repeatRounds = 0; // updates in which the mode asks for another round
    bool acceptCommands = false;
    bool canAccept = false;
    std::function<void(RecordingMode&)> onUpdate;
    std::function<void(RecordingMode&)> onStart;
};

class RecordingMode final : public GameModeBase {
public:
    RecordingMode(GameModeManager* manager, int32_t type, const FakeSpec& spec, std::vector<std::string>* log)
        : GameModeBase(manager, type), m_spec(spec), m_log(log) {}
    ~RecordingMode() override { write("destroy"); }

    bool animate(float dt) override {
        lastAnimateDt = dt;
        write("animate");
        return true;
    }
    bool preUpdate(float) override {
        write("preUpdate");
        return true;
    }
    bool update(float dt) override {
        lastUpdateDt = dt;
        ++updates;
        write("update");
        if (updates <= m_spec.repeatRounds)
            setRepeat(true);
        if (m_spec.onUpdate)
            m_spec.onUpdate(*this);
        return true;
    }
    bool render() override {
        write("render");
        lastRenderDevice = getRenderDevice();
        return true;
    }
    bool acceptEventCommand(const EventCmdArgList& cmd) override {
        write("accept " + std::to_string(cmd.getCode()));
        return m_spec.acceptCommands;
    }
    bool acceptEventCommandTimed(float, const EventCmdArgList& cmd) override {
        write("acceptTimed " + std::to_string(cmd.getCode()));
        return m_spec.acceptCommands;
    }
    bool canAcceptEventCommand(const EventCmdArgList&) override { return m_spec.canAccept; }
    void updateEventCommands(float) override { write("updateEventCommands"); }
    void onEventStart() override { write("eventStart"); }
    void onEventEnd() override { write("eventEnd"); }
    void onEventAdded(int32_t count) override { write("eventAdded " + std::to_string(count)); }
    void onEventRemoved(int32_t count) override { write("eventRemoved " + std::to_string(count)); }
    void start() override {
        write("start layer " + std::to_string(getLayer()));
        if (m_spec.onStart)
            m_spec.onStart(*this);
    }
    void onModePushed(int32_t type) override { write("pushed " + std::to_string(type)); }
    void onModePopped(int32_t type) override { write("popped " + std::to_string(type)); }
    int32_t getType() const override { return m_spec.ownType != -2 ? m_spec.ownType : GameModeBase::getType(); }
    bool isType(int32_t type) const override { return type == getTypeId(); }
    int32_t getTypeId() const override { return getType(); }
    bool isVisible() const override { return m_spec.visible; }
    int32_t getRenderPriority() const override { return m_spec.priority; }
    bool isActive() const override { return m_spec.active; }

    const std::string& label() const { return m_spec.label; }
    int updates = 0;
    float lastUpdateDt = -1.0f;
    vxgl::CDX11GraphicsDevice* lastRenderDevice = nullptr; // what the last render drew with
    float lastAnimateDt = -1.0f;

private:
    void write(const std::string& what) {
        if (m_log != nullptr)
            m_log->push_back(m_spec.label + " " + what);
    }
    FakeSpec m_spec;
    std::vector<std::string>* m_log;
};

// The text of the message a balloon shows (its current message record), "" when none.
inline std::string shownText(const Balloon& balloon) {
    const BalloonMessageRecord* message = balloon.getCurrentMessage();
    return message != nullptr ? message->text : std::string();
}

inline std::vector<std::string>* g_log = nullptr;

// An event of an index (-1: unnumbered) whose page 0 holds the words and ECT_END, page 0 selected.
inline Event* makeEvent(EventManager* events, int32_t index, std::vector<uint32_t> words) {
    Event* event = createGameObject<Event>(EventStartRecord{index, 1, 1, 0}, events);
    words.push_back(ECT_END);
    event->setPageSequence(kEventMainPage, words);
    event->selectPage(kEventMainPage);
    return event;
}

inline IGameMode* createRecordingMode(GameModeManager& manager, const GAMEMODE_CREATE_DATA& data) {
    const FakeSpec* spec = reinterpret_cast<const FakeSpec*>(data.m_value64);
    FakeSpec fallback;
    fallback.label = "?";
    return createGameObject<RecordingMode>(&manager, data.m_type, spec != nullptr ? *spec : fallback, g_log);
}

class GameModeTest : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(m_heaps.ok());
        m_baseline = getHeapAllocationCount(ambrix::HEAP_KIND_USER);
        setGameHost(&host);
        g_log = &log;
        for (int32_t type = 0; type < kGameModeTypeCount; ++type)
            registerGameModeCreator(type, &createRecordingMode);
        manager = createGameObject<GameModeManager>();
        ASSERT_NE(manager, nullptr);
        m_shaderStatesBefore = vxgl::CShaderStateManager::getInstance() != nullptr;
    }
    void TearDown() override {
        destroyGameObject(manager);
        for (int32_t type = 0; type < kGameModeTypeCount; ++type)
            registerGameModeCreator(type, nullptr);
        // A mode that reads the shader clock (the title) makes the shader state manager on first
        // use, without a device. Left behind, a later test's shaders would share that manager and
        // bind their programs on no device, so its first-use reference goes with the test.
        if (!m_shaderStatesBefore) {
            if (vxgl::CShaderStateManager* states = vxgl::CShaderStateManager::getInstance()) {
                EXPECT_EQ(states->getRefCount(), 1) << "a shader still holds the manager";
                states->release();
            }
            EXPECT_EQ(vxgl::CShaderStateManager::getInstance(), nullptr);
        }
        // Every mode, group and owned manager went back to the heap.
        EXPECT_EQ(getHeapAllocationCount(ambrix::HEAP_KIND_USER), m_baseline);
        g_log = nullptr;
        setGameHost(nullptr);
    }

    // A request for a fake mode of a type; the request record must outlive the request's execution.
    FakeSpec& spec(const std::string& label) {
        m_specs.push_back(std::make_unique<FakeSpec>());
        m_specs.back()->label = label;
        return *m_specs.back();
    }
    static GAMEMODE_CREATE_DATA data(int32_t type, const FakeSpec& spec) {
        return GAMEMODE_CREATE_DATA(type, int64_t(reinterpret_cast<intptr_t>(&spec)));
    }
    RecordingMode* mode(int32_t layer, int32_t group, size_t index) {
        const GameModeManager::ModeGroup* g = manager->getGroup(layer, group);
        return g != nullptr && index < g->size() ? static_cast<RecordingMode*>((*g)[index]) : nullptr;
    }
    // The log since the last call.
    std::vector<std::string> take() {
        std::vector<std::string> out;
        out.swap(log);
        return out;
    }

    // The engine system reads files, so screens that load UI files find them under "ROOT:".
    static inline const vxgl::S_FILE_DEVICE_CONFIG kFileDevice{0x20002, 12, 7, 1, 0, 0};
    testsupport::SmallFrameworkHeaps m_heaps{testsupport::kSmallHeapSizes, &kFileDevice};
    int64_t m_baseline = 0;
    RecordingHost host;
    std::vector<std::string> log;
    GameModeManager* manager = nullptr;
    std::vector<std::unique_ptr<FakeSpec>> m_specs;
    bool m_shaderStatesBefore = false;
};

} // namespace modetest
