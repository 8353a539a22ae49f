// The script host's global functions.
#include "script/ScriptGlobalFunctions.h"

#include <cmath>
#include <cstdlib>
#include <string>
#include <utility>
#include <vector>

#include "camera/PositionTarget.h"
#include "core/event/EventManager.h"
#include "core/gamemode/GameModeManager.h"
#include "core/gamemode/GameObjectHeap.h"
#include "event/chara/EventExecChara.h"
#include "field/character/FMCharacterCore.h"
#include "field/mode/FMCore.h"
#include "field/character/FMElementHelper.h"
#include "field/mode/FMGlobal.h"
#include "field/character/FMICharacter.h"
#include "field/states/FMStateCore.h"
#include "script/ScriptBinding.h"
#include "script/ScriptCore.h"
#include "script/ScriptProgramTables.h"
#include "script/ScriptSaveQueries.h"
#include "vxgl/math/Random.h"

namespace nspSQ {

namespace {

// Components below this count as zero in getDirAll.
constexpr float kDirectionEpsilon = 0.0011920929f;
constexpr float kHalfPi = 1.5707963f;
// The replace-tag flag value the macro functions set.
constexpr int32_t kReplaceTagOn = 1;

// Function pointers supplied through setScriptSaveQueries. Until then they are null, and the
// functions using them answer false or 0.
ScriptSaveQueries g_saveQueries;

// Feeds a list of commands to runCommandList one at a time. It keeps a reference to the list, so
// the list must outlive the reader, as the local in runMacroNow does.
class CommandListReader final : public IEventCmdReader {
public:
    explicit CommandListReader(const std::vector<EventCmdArgList>& commands) : m_commands(commands) {}
    // Copies out the next command. At the end it returns false and leaves out untouched.
    bool next(EventCmdArgList& out) override {
        if (m_next >= m_commands.size())
            return false;
        out = m_commands[m_next++];
        return true;
    }

private:
    const std::vector<EventCmdArgList>& m_commands;
    size_t m_next = 0;
};

void setReplaceTag() {
    if (FMElementHelper* helper = FMGlobal::getElementHelper())
        helper->setReplaceTag(kReplaceTagOn);
}

// While the macros' replace tag is set, character commands name characters by their field ids.
bool isReplaceTagSet() {
    const FMElementHelper* helper = FMGlobal::getElementHelper();
    return helper != nullptr && helper->getReplaceTag() != 0;
}

// The macro functions set the tag but do not clear it; this is handed to EventExecChara in
// registerGlobalFunctions so that the event side can.
void clearReplaceTag() {
    if (FMElementHelper* helper = FMGlobal::getElementHelper())
        helper->setReplaceTag(0);
}

// Offers the buffer's commands at once with a frame time of 0, then clears the buffer.
void runMacroNow() {
    const std::vector<EventCmdArgList> commands = collectProgramMacroCommands();
    // Without a manager the commands are dropped, and the buffer is still cleared so they cannot
    // turn up in the next macro.
    if (GameModeManager* manager = getMacroGameModeManager()) {
        CommandListReader reader(commands);
        manager->runCommandList(reader, 0.0f, true);
    }
    clearProgramMacroBuffer();
}

// Starts the buffer's commands as an unnumbered event, then clears the buffer.
void startMacroEvent(int32_t queueMode) {
    const std::vector<EventCmdArgList> commands = collectProgramMacroCommands();
    GameModeManager* manager = getMacroGameModeManager();
    // Either link may be missing; then no event starts and the buffer is just cleared.
    EventManager* events = manager != nullptr ? manager->getEventManager() : nullptr;
    if (events != nullptr) {
        // An event page is one run of words, so the commands are joined end to end in buffer
        // order. Two commands of 3 and 2 words make a page of 6 with the closing ECT_END.
        std::vector<uint32_t> words;
        for (const EventCmdArgList& cmd : commands)
            words.insert(words.end(), cmd.words().begin(), cmd.words().end());
        // Marks the end of the page; without it a reader of the sequence would have no end command
        // to stop at.
        words.push_back(ECT_END);
        if (Event* event = createGameObject<Event>(EventStartRecord{}, events)) {
            event->onCreated();
            // The page has to be filled before it is selected, and both are done before the event
            // manager is given the event.
            event->setPageSequence(kEventMainPage, words);
            event->selectPage(kEventMainPage);
            events->startLoadedEvent(event, queueMode);
        }
    }
    clearProgramMacroBuffer();
}

// ---- the bound functions, in binding order ----

void importScript(const std::string& name) {
    // A script already cached is not read again but is still run, so importing it twice runs its
    // top-level code twice. One loaded here is not marked to be kept, so releaseTransient drops
    // it.
    ScriptCore* core = ScriptCore::getInstance();
    if (core == nullptr)
        return;
    core->loadScript(name, false, true);
    core->runScript(name);
}

FMICharacter* getPlayer() { return FMGlobal::getPlayer(); }

// Enemies are searched before NPCs and the first match wins, so an active enemy hides an active
// NPC. Null when there is no character core or nobody's script is active.
FMICharacter* getActiveChara() {
    const FMCharacterCore* core = FMGlobal::getCharacterCore();
    if (core == nullptr)
        return nullptr;
    for (size_t i = 0; i < core->getEnemyCount(); ++i)
        if (FMICharacter* enemy = core->getEnemyAt(i); enemy != nullptr && enemy->isActiveScript())
            return enemy;
    for (size_t i = 0; i < core->getNpcCount(); ++i)
        if (FMICharacter* npc = core->getNpcAt(i); npc != nullptr && npc->isActiveScript())
            return npc;
    return nullptr;
}

Vector3 getVector3(float x, float y, float z) { return Vector3(x, y, z); }

// An id outside 0 to kScriptEventCount - 1 answers false without reaching the query, so false can
// also mean a bad id or that no queries are set.
bool isEventExec(int32_t eventId) {
    if (eventId < 0 || eventId >= kScriptEventCount || g_saveQueries.isEventExecuted == nullptr)
        return false;
    return g_saveQueries.isEventExecuted(eventId);
}

// Checked like isEventExec; 0 can be the flag's real value, a bad index or no queries.
int32_t getEventFlagValue(int32_t index) {
    if (index < 0 || index >= kScriptEventFlagCount || g_saveQueries.getEventFlagValue == nullptr)
        return 0;
    return g_saveQueries.getEventFlagValue(index);
}

int32_t getTimeZoneValue() { return g_saveQueries.getTimeCategory != nullptr ? g_saveQueries.getTimeCategory() : 0; }

void setForceEncount(FMICharacter* character) {
    const FMCharacterCore* core = FMGlobal::getCharacterCore();
    FMStateCore* states = FMStateCore::getInstance();
    if (character == nullptr || core == nullptr || states == nullptr)
        return;
    // The request is made with the character that the core holds under this id, not with the
    // pointer the script passed. If the core has none, nothing is requested.
    if (FMICharacter* met = core->findByCharaId(character->getCharaId()))
        states->requestGimmickForceEncount(-1, met, 0);
}

// Accepts the vector and shows nothing; scripts that call it keep running.
void printVector3(const Vector3&) {}
float getXByVector3(const Vector3& v) { return v.getX(); }
float getYByVector3(const Vector3& v) { return v.getY(); }
float getZByVector3(const Vector3& v) { return v.getZ(); }

// The macro functions take a text argument that nothing reads.
void execProgramMacroFast() { runMacroNow(); }
// The tag is set before the commands are offered, because character commands look at it to decide
// how to read a character's id.
void execProgramMacroReplaceTagFast() {
    setReplaceTag();
    runMacroNow();
}
void execProgramMacro() { startMacroEvent(EVENT_QUEUE_FRONT); }
// As in the fast form, the tag goes first, here before the event is started.
void execProgramMacroReplaceTag() {
    setReplaceTag();
    startMacroEvent(EVENT_QUEUE_FRONT);
}
// The script chooses the queue mode here, where execProgramMacro always uses EVENT_QUEUE_FRONT.
// The text is ignored.
void execProgramMacroAddMode(const std::string&, int32_t queueMode) { startMacroEvent(queueMode); }

// Scripts pass the value first and the index second; setProgramMacroWord takes them the other way
// round.
void copyProgramMacro(int32_t value, int32_t index) { setProgramMacroWord(index, value); }

int32_t randRangeScript(int32_t a, int32_t b) { return randRange(a, b); }
// In [-|a|, |a|]; the span is computed in 64 bits.
int32_t randPM(int32_t a) { return randSigned(a == INT32_MIN ? INT32_MAX : std::abs(a)); }
bool randPercentScript(int32_t percent) { return randPercent(percent); }

// An index outside the table of four is refused; nothing is written.
void setProgramPosXYZ(int32_t index, float x, float y, float z) { ::setProgramPosition(index, x, y, z); }

} // namespace

// Keeps a copy of the struct, so the caller's may go away, but the functions it points to must
// stay callable.
void setScriptSaveQueries(const ScriptSaveQueries& queries) { g_saveQueries = queries; }

// The heading in radians in the x-z plane, measured from +z towards +x; height is ignored. A
// target at +x from the start gives atan2(1, 0), about 1.571, and one at +z gives 0. Two points
// with the same x and z give 0.
float getDirY(const Vector3& from, const Vector3& to) {
    const float dx = to.getX() - from.getX();
    const float dz = to.getZ() - from.getZ();
    if (dx == 0.0f && dz == 0.0f)
        return 0.0f;
    return std::atan2(dx, dz);
}

Vector3 getDirAll(const Vector3& from, const Vector3& to) {
    const float dx = to.getX() - from.getX();
    const float dy = to.getY() - from.getY();
    const float dz = to.getZ() - from.getZ();
    if (std::fabs(dx) < kDirectionEpsilon && std::fabs(dy) < kDirectionEpsilon && std::fabs(dz) < kDirectionEpsilon)
        return Vector3(0.0f, 0.0f, 0.0f);
    if (std::fabs(dx) < kDirectionEpsilon && std::fabs(dz) < kDirectionEpsilon)
        return Vector3(kHalfPi, 0.0f, 0.0f);
    // x is the pitch and y the heading as in getDirY; there is no roll. Differences of (0, 1, 1)
    // give a pitch of atan2(-1, 1), about -0.785, so a target higher up has a negative pitch.
    return Vector3(std::atan2(-dy, std::sqrt(dx * dx + dz * dz)), std::atan2(dx, dz), 0.0f);
}

// The field's own manager is preferred while a field exists and has one; otherwise macros go to
// the general game mode manager. The result may be null, which both macro paths check.
GameModeManager* getMacroGameModeManager() {
    if (FMCore* field = FMCore::getInstance(); field != nullptr && field->getManager() != nullptr)
        return field->getManager();
    return getGameModeManager();
}

void registerGlobalFunctions(HSQUIRRELVM v) {
    // Lets the event code read and clear the replace tag through these two functions, so it needs
    // no knowledge of FMElementHelper.
    EventExecChara::setFieldScriptFlag({&isReplaceTagSet, &clearReplaceTag});
    // The text is the name scripts call and need not match the C++ one: importScript is "import",
    // and randRangeScript is "randRange". The table that receives the functions must be on top of
    // the stack.
    bindFunction<&importScript>(v, "import");
    bindFunction<&getPlayer>(v, "getPlayer");
    bindFunction<&getActiveChara>(v, "getActiveChara");
    bindFunction<&getVector3>(v, "getVector3");
    bindFunction<&isEventExec>(v, "isEventExec");
    bindFunction<&getEventFlagValue>(v, "getEventFlagValue");
    bindFunction<&getTimeZoneValue>(v, "getTimeZoneValue");
    bindFunction<&setForceEncount>(v, "setForceEncount");
    bindFunction<&printVector3>(v, "printVector3");
    bindFunction<&getXByVector3>(v, "getXByVector3");
    bindFunction<&getYByVector3>(v, "getYByVector3");
    bindFunction<&getZByVector3>(v, "getZByVector3");
    bindFunction<&execProgramMacroFast>(v, "execProgramMacroFast");
    bindFunction<&execProgramMacroReplaceTagFast>(v, "execProgramMacroReplaceTagFast");
    bindFunction<&execProgramMacro>(v, "execProgramMacro");
    bindFunction<&execProgramMacroReplaceTag>(v, "execProgramMacroReplaceTag");
    bindFunction<&execProgramMacroAddMode>(v, "execProgramMacroAddMode");
    bindFunction<&copyProgramMacro>(v, "copyProgramMacro");
    bindFunction<&getDirY>(v, "getDirY");
    bindFunction<&getDirAll>(v, "getDirAll");
    bindFunction<&randRangeScript>(v, "randRange");
    bindFunction<&randRangeF>(v, "randRangeF");
    bindFunction<&randPM>(v, "randPM");
    bindFunction<&randPercentScript>(v, "randPercent");
    bindFunction<&setProgramPosXYZ>(v, "setProgramPosXYZ");
}

} // namespace nspSQ
