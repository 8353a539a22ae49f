// The character manager's part of the battle event command chain: character commands, their
// waits and the id queries, handed to the characters' own executors.
#include "battle/chara/BtlCharaMgr.h"

#include "battle/chara/BtlChara.h"
#include "battle/chara/BtlEventExecChara.h"

namespace {

// Routes battle event commands to the characters' executors and answers id queries. A timed
// command first has its special ids replaced by real ones, then is offered to the character it
// names and after that to the others until one takes it. updateEventCommands runs the executors'
// queues, and checkEventWait looks for the executor that a wait command belongs to.
constexpr uint32_t kCharaHitStart = 0x78000008u;
constexpr uint32_t kFirstCharaCode = 0x73000000u;
constexpr uint32_t kLastCharaCode = 0x730000aau;
constexpr uint32_t kQueryCharaId = 0x76000006u;
constexpr uint32_t kQueryBattleId = 0x76000007u;

// The sign of dt picks the path: zero or more goes to pushCommand, a negative value to
// acceptCommand. A null character or one without an active executor declines.
bool offerCharaCommand(BtlChara* chara, float dt, const EventCmdArgList& cmd) {
    BtlEventExecChara* exec = chara != nullptr ? chara->getActiveExec() : nullptr;
    if (exec == nullptr)
        return false;
    return dt >= 0.0f ? exec->pushCommand(dt, cmd) : exec->acceptCommand(cmd);
}

// Word 1 of the command set to the character id of the character a special id names.
EventCmdArgList withCharaIdAt1(const EventCmdArgList& cmd, const BtlChara* chara) {
    std::vector<uint32_t> words = cmd.words();
    // A command of a single word has no id to replace and comes back unchanged, as it does for a
    // null character.
    if (chara != nullptr && words.size() > 1)
        words[1] = uint32_t(chara->getCharaId());
    return EventCmdArgList(std::move(words));
}

} // namespace

bool BtlCharaMgr::execEventCommandTimed(float dt, const EventCmdArgList& command) {
    EventCmdArgList cmd = command;
    BtlChara* first = nullptr;
    const uint32_t code = cmd.getCode();
    if (code == kCharaHitStart) {
        // Without an actor the command keeps its words and is simply offered to the characters in
        // list order.
        if (m_actor != nullptr) {
            std::vector<uint32_t> words = cmd.words();
            if (words.size() > 1 && int32_t(words[1]) == BTL_ID_ACTOR)
                words[1] = uint32_t(m_actor->getCharaId());
            // Word 4 takes a battle id while word 1 takes a character id, so the two must not be
            // filled from the same getter.
            if (words.size() > 4 && int32_t(words[4]) == BTL_ID_TARGET && m_target != nullptr)
                words[4] = uint32_t(m_target->getBattleId());
            cmd = EventCmdArgList(std::move(words));
            first = m_actor;
        }
    } else if (code >= kFirstCharaCode && code <= kLastCharaCode) {
        // A missing word 1 is looked up as -1; if nothing is resolved, the words stay as they are
        // and no character is preferred.
        first = resolveSpecialId(cmd.getIntOr(1, -1));
        if (first != nullptr)
            cmd = withCharaIdAt1(cmd, first);
    } else {
        return false;
    }
    if (first != nullptr && offerCharaCommand(first, dt, cmd))
        return true;
    // A walk over a copy: a command may create or end characters.
    const std::vector<BtlChara*> charas = m_charas;
    for (BtlChara* chara : charas)
        if (chara != first && offerCharaCommand(chara, dt, cmd))
            return true;
    return false;
}

void BtlCharaMgr::updateEventCommands(float dt) {
    const std::vector<BtlChara*> charas = m_charas;
    for (BtlChara* chara : charas) {
        // An earlier character's commands may have ended this one, so the copied pointer is
        // checked against the live list before it is used.
        if (!contains(chara))
            continue;
        if (BtlEventExecChara* exec = chara->getExecA())
            exec->processQueue(dt);
        // Executor A's queue may have ended its own character, hence the second check before
        // executor B is fetched.
        if (contains(chara))
            if (BtlEventExecChara* exec = chara->getExecB())
                exec->processQueue(dt);
    }
}

bool BtlCharaMgr::checkEventWait(const EventCmdArgList& command, bool& done) {
    EventCmdArgList cmd = command;
    BtlChara* first = nullptr;
    const uint32_t code = cmd.getCode();
    if (code == 0x70000003u || code == 0x70000004u || code == 0x73000048u) {
        first = resolveSpecialId(cmd.getIntOr(1, -1));
        if (first != nullptr)
            cmd = withCharaIdAt1(cmd, first);
    }
    // Only the first executor that recognizes the wait is asked, A before B. If its checkWait
    // returns false, the search goes on with the next character.
    auto ask = [&](BtlChara* chara) {
        for (BtlEventExecChara* exec : {chara->getExecA(), chara->getExecB()})
            if (exec != nullptr && exec->isMyWaitCommand(cmd))
                return exec->checkWait(cmd, done);
        return false;
    };
    if (first != nullptr && ask(first))
        return true;
    for (BtlChara* chara : m_charas)
        if (chara != first && ask(chara))
            return true;
    return false;
}

bool BtlCharaMgr::queryEvent(const EventCmdArgList& cmd, EventQueryResult& result) {
    switch (cmd.getCode()) {
    case kQueryCharaId:
        result.value = toCharaId(cmd.getIntOr(1, -1));
        // Both result fields carry the same converted id; a missing word 1 is converted as -1.
        result.data = result.value;
        return true;
    case kQueryBattleId:
        result.value = toBattleId(cmd.getIntOr(1, -1));
        result.data = result.value;
        return true;
    default:
        return false;
    }
}
