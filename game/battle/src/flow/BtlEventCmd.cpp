// The battle event command interpreter.
#include "battle/flow/BtlEventCmd.h"

#include <cmath>

#include "battle/flow/BtlEventRequests.h"
#include "battle/flow/setup/BtlReturn.h"
#include "battle/flow/state/BtlStateMgr.h"
#include "battle/model/BtlBoss.h"
#include "battle/model/BtlCmdSelect.h"
#include "battle/model/chara/BtlChara.h"
#include "battle/model/chara/BtlCharaActions.h"
#include "battle/model/chara/BtlCharaMgr.h"
#include "battle/presentation/BattleView.h"
#include "battle/presentation/camera/BtlCamera.h"
#include "battle/presentation/hud/BtlHudCommand.h"
#include "battle/presentation/hud/BtlHudMgr.h"
#include "battle/presentation/stage/BtlField.h"
#include "battle/presentation/stage/BtlPartyEffects.h"
#include "camera/EventExecCamera.h"
#include "camera/PositionTarget.h"
#include "event/Contrast.h"
#include "event/chara/Chara.h"

namespace {

// Routes event commands, each a code word followed by argument words, to the part of the battle
// that handles them. A command first has its character argument translated to a battle id, and is
// then offered to execute, the camera, the character manager and the contrast in turn until one
// takes it. Timed commands follow the same path, but those last three receive the time as well and
// work off their queues in update. checkWait and query answer an event's questions about progress
// and state. The slot base set by one command shifts the slots of later effect characters.
constexpr uint32_t kAddPartyChara = 0x72000001u;
constexpr uint32_t kAddMonster = 0x72000002u;
constexpr uint32_t kAddEffectChara = 0x72000003u;
constexpr uint32_t kAddEffectId = 0x72000004u;
constexpr uint32_t kAddChildChara = 0x72000005u;
constexpr uint32_t kAddEffectSlot = 0x72000007u;
constexpr uint32_t kDelChara = 0x72000008u;
constexpr uint32_t kDelCharaAll = 0x72000009u;
constexpr uint32_t kDelEffectCharaAll = 0x7200000au;
constexpr uint32_t kStageChange = 0x7200000bu;
constexpr uint32_t kStageColorSet = 0x7200000du;
constexpr uint32_t kStageColorMoveSet = 0x7200000eu;
constexpr uint32_t kStageColorMoveWait = 0x7200000fu;
constexpr uint32_t kStageObjectSet = 0x72000010u;
constexpr uint32_t kHudVisibleSet = 0x72000011u;
constexpr uint32_t kStageEffectSet = 0x72000024u;
constexpr uint32_t kCharaColorMoveSet = 0x72000012u;
constexpr uint32_t kCharaColorMoveWait = 0x72000013u;
constexpr uint32_t kCharaVisibleSet = 0x72000014u;
constexpr uint32_t kCharaPosReset = 0x72000015u;
constexpr uint32_t kCharaScaleMoveSet = 0x72000016u;
constexpr uint32_t kCharaScaleMoveWait = 0x72000017u;
constexpr uint32_t kCharaMotionSet = 0x72000018u;
constexpr uint32_t kSkillExec = 0x72000019u;
constexpr uint32_t kEventEndWait = 0x7200001au;
constexpr uint32_t kBossNotify = 0x72000023u;
constexpr uint32_t kSlotBaseSet = 0x72000025u;
constexpr uint32_t kBossMusicSync = 0x7200002bu;
constexpr uint32_t kMoviePlay = 0x72000026u;
constexpr uint32_t kMovieWait = 0x72000027u;
constexpr uint32_t kPartyEffectAdd = 0x72000028u;
constexpr uint32_t kPartyEffectStop = 0x72000029u;
// The command menu turns into the reflect prompt (the reflect counter of a won boss battle).
constexpr uint32_t kCommandHudReflection = 0x7200002au;
// Index of the HUD part that kCommandHudReflection expects to be the command menu.
constexpr int32_t kCommandHudPart = 5;
constexpr uint32_t kCameraFovReset = 0x74000019u;
constexpr uint32_t kCameraControllerTypeSet = 0x74000001u;
constexpr uint32_t kNop3e = 0x7500003eu;
constexpr uint32_t kVar9Set = 0x75000071u;
constexpr uint32_t kCharaParamSet = 0x7500007bu;
constexpr uint32_t kCharaFlagSet = 0x7500007cu;
constexpr uint32_t kVarSet = 0x7500007du;
constexpr uint32_t kVar0Set = 0x7500007eu;
constexpr uint32_t kVar1Set = 0x7500007fu;
constexpr uint32_t kVar2Set = 0x75000083u;
constexpr uint32_t kQueryEffectManager = 0x76000001u;
constexpr uint32_t kQueryResult = 0x76000012u;
constexpr uint32_t kQueryCharaState = 0x7600001bu;
constexpr uint32_t kStateWaitClear = 0x77000005u;
constexpr uint32_t kSetActor = 0x78000003u;
constexpr uint32_t kSetDefaultChara = 0x78000004u;
constexpr uint32_t kSetTarget = 0x78000005u;
constexpr uint32_t kSetSlot = 0x78000006u;
constexpr uint32_t kNop78 = 0x78000007u;

// The argument word that names a character, for the codes that carry one; 0 for the others.
// Camera eye-and-target placement names two (positions 2 and 8).
int32_t charaArgumentPosition(uint32_t code) {
    // Positions count the code as word 0, so 1 is the first argument and 0 is free to mean that
    // there is no character to translate.
    switch (code) {
    case 0x72000005u:
        return 1;
    case 0x74000003u: case 0x74000004u: case 0x74000006u: case 0x74000007u: case 0x74000011u:
    case 0x73000044u: case 0x73000048u: case 0x7300004au: case 0x73000065u: case 0x74000009u:
        return 2;
    case 0x72000010u: case 0x73000004u: case 0x73000012u: case 0x73000014u: case 0x73000018u:
    case 0x73000019u: case 0x7300001bu: case 0x7300001cu: case 0x73000033u: case 0x73000035u:
    case 0x73000037u: case 0x73000043u: case 0x73000053u: case 0x73000054u: case 0x73000055u:
    case 0x73000056u: case 0x7300005fu:
        return 3;
    case 0x73000029u:
        return 4;
    case 0x73000026u: case 0x73000028u:
        return 6;
    default:
        return 0;
    }
}

// A colour word of the character commands: 128 is full intensity.
float charaColourWord(int32_t word) { return float(word) / 128.0f; }

constexpr float kDegreesToRadians = 3.14159265358979f / 180.0f;

} // namespace

bool BtlEventCmd::isBattleFinished() const {
    return m_view.getContext().isFinished();
}

// Null without a camera, so callers test the result before each use.
EventExec* BtlEventCmd::cameraExec() const {
    BtlCamera* camera = m_view.getCamera();
    return camera != nullptr ? camera->getEventExec() : nullptr;
}

// Translates the ids an event uses for characters into battle ids, so that the handlers further on
// can look characters up directly. Commands without such a word, and calls made while there is no
// character manager, leave the list as it is.
void BtlEventCmd::remapCharaArgument(EventCmdArgList& cmd) const {
    BtlCharaMgr* charas = m_view.getCharaMgr();
    if (charas == nullptr || cmd.empty())
        return;
    // The words are edited in a copy, from which the whole argument list is rebuilt at the end.
    std::vector<uint32_t> words = cmd.words();
    const uint32_t code = cmd.getCode();
    int32_t position = charaArgumentPosition(code);
    // The camera's controller type names a character only for types 2 and 3.
    if (code == kCameraControllerTypeSet && (cmd.getInt(1) == 2 || cmd.getInt(1) == 3))
        position = 3;
    if (position == 0)
        return;
    // A position past the end of a short command is ignored, and an end marker is kept:
    // translating it as an id would destroy the terminator.
    auto remap = [&](size_t at) {
        if (at < words.size() && words[at] != ECT_END)
            words[at] = uint32_t(charas->toBattleId(int32_t(words[at])));
    };
    remap(size_t(position));
    if (code == 0x74000009u)
        remap(8);
    cmd = EventCmdArgList(std::move(words));
}

// Returns whether anyone took the command. The work is done on a copy, so sending the same command
// again does not translate an id that has already been translated.
bool BtlEventCmd::dispatch(const EventCmdArgList& command) {
    EventCmdArgList cmd = command;
    remapCharaArgument(cmd);
    // The interpreter's own codes come first; whatever it accepts is never seen by the camera, the
    // characters or the contrast.
    if (execute(cmd))
        return true;
    if (EventExec* camera = cameraExec(); camera != nullptr && camera->acceptCommand(cmd))
        return true;
    if (BtlCharaMgr* charas = m_view.getCharaMgr(); charas != nullptr && charas->execEventCommand(cmd))
        return true;
    Contrast* contrast = m_host.contrast;
    return contrast != nullptr && contrast->acceptCommand(cmd);
}

// The time matters only to the camera, the characters and the contrast. A command that execute
// knows runs at once, whatever dt is.
bool BtlEventCmd::dispatchTimed(float dt, const EventCmdArgList& command) {
    EventCmdArgList cmd = command;
    remapCharaArgument(cmd);
    if (execute(cmd))
        return true;
    if (EventExec* camera = cameraExec(); camera != nullptr && camera->pushCommand(dt, cmd))
        return true;
    if (BtlCharaMgr* charas = m_view.getCharaMgr();
        charas != nullptr && charas->execEventCommandTimed(dt, cmd))
        return true;
    Contrast* contrast = m_host.contrast;
    return contrast != nullptr && contrast->pushCommand(dt, cmd);
}

void BtlEventCmd::update(float dt) {
    // Once the battle is finished the camera and character queues stand still, while the contrast
    // below goes on processing its own.
    if (!isBattleFinished()) {
        if (EventExec* camera = cameraExec())
            camera->processQueue(dt);
        if (BtlCharaMgr* charas = m_view.getCharaMgr())
            charas->updateEventCommands(dt);
    }
    if (Contrast* contrast = m_host.contrast)
        contrast->processQueue(dt);
}

// Gives two separate answers: the return value says whether the code was recognised, and done says
// whether the wait is over. A caller may use done only when the return value is true.
bool BtlEventCmd::checkWait(const EventCmdArgList& cmd, bool& done) {
    BtlCharaMgr* charas = m_view.getCharaMgr();
    switch (cmd.getCode()) {
    // These waits are over as soon as they are asked about.
    case 0x7500006eu:
    case 0x75000070u:
    case 0x75000079u:
    case 0x7500007au:
        done = true;
        return true;
    case kCharaColorMoveWait:
        // Without a character manager the wait counts as over, so an event cannot hang on
        // characters that do not exist. A missing group word selects group 0.
        done = charas == nullptr || !charas->isGroupFading(cmd.getIntOr(1, 0));
        return true;
    case kCharaScaleMoveWait:
        done = charas == nullptr || !charas->isGroupScaling(cmd.getIntOr(1, 0));
        return true;
    case kEventEndWait:
        // Asking has a side effect here: the check that finds the event over also undims the scene
        // and puts every character back in place. Another check after that would do both again.
        done = !btlevent::eventEndPending(m_view);
        if (done) {
            m_view.getContext().undimScene();
            if (charas != nullptr)
                charas->resetGroupPositions(BtlCharaMgr::kSelectEveryone);
        }
        return true;
    case kMovieWait:
        done = !btlevent::moviePlaying(m_view);
        return true;
    case kStageColorMoveWait:
        // With no stage there is no colour movement to wait for.
        done = m_view.getStage() == nullptr || !m_view.getStage()->isColourMoving();
        return true;
    default:
        break;
    }
    // Camera and character waits are not consulted after the battle, when update no longer
    // advances their queues; only the contrast can still answer.
    if (!isBattleFinished()) {
        if (EventExec* camera = cameraExec(); camera != nullptr && camera->checkWait(cmd, done))
            return true;
        if (charas != nullptr && charas->checkEventWait(cmd, done))
            return true;
    }
    Contrast* contrast = m_host.contrast;
    return contrast != nullptr && contrast->checkWait(cmd, done);
}

// Fills result and returns true for a recognised code. Codes not handled here go to the camera and
// then to the characters, but only while the battle is running.
bool BtlEventCmd::query(const EventCmdArgList& cmd, EventQueryResult& result) {
    BtlCharaMgr* charas = m_view.getCharaMgr();
    switch (cmd.getCode()) {
    case kQueryEffectManager:
        // The manager's address travels as an integer, so the receiver has to cast it back and
        // must not outlive the manager with it.
        result.data = int64_t(reinterpret_cast<intptr_t>(m_view.getEffectManager()));
        return true;
    case kQueryResult: {
        // A battle started without a return record has no result to tell.
        const BtlReturn* record = m_host.returnRecord;
        result.value = record != nullptr ? record->getResult() : -1;
        result.data = result.value;
        return true;
    }
    case kQueryCharaState: {
        const BtlChara* chara = nullptr;
        // The argument changes the question as well as the character. Non-zero asks whether the
        // target is no longer alive, zero whether the actor has not escaped. A missing character
        // answers 0 either way, so 0 for the target can mean alive or absent.
        const bool askTarget = cmd.getIntOr(1, 0) != 0;
        if (charas != nullptr)
            chara = askTarget ? charas->getTarget() : charas->getActor();
        const bool answer = chara != nullptr && (askTarget ? !chara->getFlag(BTL_FLAG_ALIVE)
                                                           : !chara->getFlag(BTL_FLAG_ESCAPED));
        // The same answer is stored in both places.
        result.words[2] = answer ? 1 : 0;
        result.data = answer ? 1 : 0;
        return true;
    }
    default:
        break;
    }
    if (isBattleFinished())
        return false;
    if (EventExec* camera = cameraExec(); camera != nullptr && camera->queryCommand(cmd, result))
        return true;
    return charas != nullptr && charas->queryEvent(cmd, result);
}

// Releases the state manager from its wait; the kStateWaitClear command comes through here too.
void BtlEventCmd::onResume() {
    if (m_host.stateMgr != nullptr)
        m_host.stateMgr->clearWaiting();
}

void BtlEventCmd::onNotify(int32_t value) {
    // A notification releases the wait only if it carries 1 and battle variable 7 is non-zero;
    // others are ignored.
    if (value == 1 && m_view.getBattleVar(7) != 0 && m_host.stateMgr != nullptr)
        m_host.stateMgr->clearWaiting();
}

// Runs the codes the interpreter handles itself. True means that the code is known, even when a
// missing manager, a bad slot or an unknown id left nothing to do; false makes dispatch offer the
// command to the next handler.
bool BtlEventCmd::execute(const EventCmdArgList& cmd) {
    BtlCharaMgr* charas = m_view.getCharaMgr();
    const uint32_t code = cmd.getCode();
    // Word 0 is the code, so arguments start at 1.
    int32_t cursor = 1;
    // Reads the next argument and moves the shared cursor, keeping the fallback if no value can be
    // read. The order of calls is the order of the words, which is why commands with several
    // arguments read them in separate statements: C++ does not fix the order in which the
    // arguments of one call are evaluated.
    auto nextInt = [&](int32_t fallback) {
        int32_t value = fallback;
        cmd.readInt(cursor, value);
        return value;
    };
    // Also covers a missing character manager, so callers need to test only the result for null.
    auto byBattleId = [&](int32_t id) { return charas != nullptr ? charas->findByBattleId(id) : nullptr; };
    switch (code) {
    case kAddPartyChara:
        // The place is always 0 here; the command has no word for it.
        if (charas != nullptr)
            charas->createPartyChara(nextInt(0), 0);
        return true;
    case kAddMonster:
        if (charas != nullptr)
            charas->createMonster(nextInt(0));
        return true;
    case kAddEffectChara:
        if (charas != nullptr)
            charas->createEffectChara(nextInt(0), Vector3(0.0f, 0.0f, 0.0f));
        return true;
    case kAddEffectId: {
        const int32_t slot = nextInt(0);
        const int32_t number = nextInt(0);
        // The slot is checked before anything is made, so a bad slot creates no stray character;
        // a refused character leaves the slot untouched.
        const int32_t full = m_eventTableBase + slot;
        if (charas == nullptr || full < 0 || full >= kEventSlotCount)
            return true;
        BtlChara* created = byBattleId(charas->createEffectChara(number, Vector3(0.0f, 0.0f, 0.0f)));
        if (created == nullptr)
            return true;
        // The character is given the base in force now, because a later kSlotBaseSet changes the
        // member for those that follow.
        created->setEventSlotBase(m_eventTableBase);
        charas->registerEventChara(created, full);
        return true;
    }
    case kAddChildChara: {
        // The owner arrives as a battle id, already translated by remapCharaArgument, since this
        // code has its character at position 1.
        const int32_t owner = nextInt(-1);
        const int32_t number = nextInt(-1);
        const int32_t keepRotation = nextInt(0);
        const int32_t slot = nextInt(-1);
        Vector3 scale(1.0f, 1.0f, 1.0f);
        // Scale words that are missing leave their axis at 1.
        for (int32_t i = 0; i < 3; ++i)
            cmd.readFloat(cursor, scale[i]);
        BtlChara* chara = byBattleId(owner);
        BtlChara* child = chara != nullptr ? chara->createChild(number, keepRotation != 0, slot) : nullptr;
        // Both the child and its model can be absent, for instance when the owner is not found.
        if (child != nullptr && child->getModel() != nullptr)
            child->getModel()->setScale(scale);
        return true;
    }
    case kAddEffectSlot: {
        // Read only to step over the first word; without it the slot and the number would each be
        // taken from one word too early.
        nextInt(0);
        const int32_t slot = nextInt(0);
        const int32_t number = nextInt(0);
        // This slot is absolute: the base is not added, unlike in kAddEffectId.
        if (charas == nullptr || slot < 0 || slot >= kEventSlotCount)
            return true;
        charas->registerEventChara(byBattleId(charas->createEffectChara(number, Vector3(0.0f, 0.0f, 0.0f))), slot);
        return true;
    }
    case kDelChara:
        if (charas != nullptr)
            charas->removeById(nextInt(-1));
        return true;
    case kDelCharaAll:
        if (charas != nullptr)
            charas->clearAll();
        return true;
    case kDelEffectCharaAll:
        if (charas != nullptr)
            charas->removeAllEffectCharas();
        return true;
    case kStageChange:
        m_view.getContext().changeStage(nextInt(0));
        return true;
    case kStageColorSet:
    // Both commands share one layout of red, green, blue, alpha, seconds and curve. Setting the
    // colour ignores the last two. A word of 64 gives 0.5, and a missing colour word gives 0,
    // alpha included.
    case kStageColorMoveSet: {
        const float r = charaColourWord(nextInt(0));
        const float g = charaColourWord(nextInt(0));
        const float b = charaColourWord(nextInt(0));
        const float a = charaColourWord(nextInt(0));
        float seconds = 1.0f;
        cmd.readFloat(cursor, seconds);
        const int32_t curve = nextInt(0);
        if (BtlField* field = m_view.getStage()) {
            if (code == kStageColorSet)
                field->setColour(Vector4(r, g, b, a));
            else
                field->moveColour(Vector4(r, g, b, a), seconds, curve);
        }
        return true;
    }
    case kStageObjectSet:
        runStageObjectCommand(cmd);
        return true;
    // Any non-zero first word shows the HUD and zero hides it; a missing time is 0 seconds.
    case kHudVisibleSet: {
        const int32_t show = nextInt(0);
        float seconds = 0.0f;
        cmd.readFloat(cursor, seconds);
        if (BtlHudMgr* hud = m_view.getHudMgr()) {
            if (show != 0)
                hud->showBasic(seconds);
            else
                hud->hideBasic(seconds);
        }
        return true;
    }
    case kStageEffectSet:
        if (BtlField* field = m_view.getStage())
            field->setExtraEffect(nextInt(0) != 0);
        return true;
    case kCharaColorMoveSet: {
        // The selection is the group that kCharaColorMoveWait later has to name to wait for this
        // fade.
        const int32_t selection = nextInt(0);
        const float r = charaColourWord(nextInt(0));
        const float g = charaColourWord(nextInt(0));
        const float b = charaColourWord(nextInt(0));
        const float a = charaColourWord(nextInt(0));
        float seconds = 1.0f;
        cmd.readFloat(cursor, seconds);
        const int32_t curve = nextInt(0);
        if (charas != nullptr)
            charas->fadeGroupColour(Vector4(r, g, b, a), seconds, curve, selection);
        return true;
    }
    case kCharaVisibleSet: {
        const int32_t selection = nextInt(0);
        const int32_t visible = nextInt(0);
        if (charas != nullptr)
            charas->setGroupVisible(visible != 0, selection);
        return true;
    }
    case kCharaPosReset:
        if (charas != nullptr)
            charas->resetGroupPositions(nextInt(0));
        return true;
    case kCharaScaleMoveSet: {
        // As with the colour, kCharaScaleMoveWait has to name the same selection to wait for this
        // change. Missing axes stay at 1 and a missing time is one second.
        const int32_t selection = nextInt(0);
        Vector3 scale(1.0f, 1.0f, 1.0f);
        for (int32_t i = 0; i < 3; ++i)
            cmd.readFloat(cursor, scale[i]);
        float seconds = 1.0f;
        cmd.readFloat(cursor, seconds);
        const int32_t curve = nextInt(0);
        if (charas != nullptr)
            charas->setGroupScaleCurve(scale, seconds, curve, selection);
        return true;
    }
    case kCharaMotionSet: {
        const int32_t selection = nextInt(0);
        const int32_t motion = nextInt(0);
        // Steps over a word that is not used, so that the blend comes from the fourth argument.
        nextInt(0);
        float blend = 0.0f;
        cmd.readFloat(cursor, blend);
        if (charas != nullptr)
            charas->playGroupMotion(motion, blend, selection);
        return true;
    }
    case kSkillExec:
        runSkillCommand(cmd);
        return true;
    case kBossNotify: {
        // The boss takes the value and does nothing with it.
        const int32_t value = nextInt(0);
        if (BtlBoss* boss = m_view.getBoss())
            boss->notifyValue(value);
        return true;
    }
    case kBossMusicSync:
        if (BtlBoss* boss = m_view.getBoss())
            boss->startMusicSync();
        return true;
    case kSlotBaseSet:
        // Applies to later kAddEffectId commands only. Characters already registered keep their
        // slots, and kAddEffectSlot and kSetSlot do not use the base.
        m_eventTableBase = nextInt(0);
        return true;
    case kMoviePlay:
        btlevent::startMovie(m_view, nextInt(0));
        return true;
    case kPartyEffectAdd:
        playPartyEffectCommand(cmd);
        return true;
    case kPartyEffectStop:
        // The row is read before the test, and the whole statement is skipped when the battle has
        // no party effects.
        if (const int32_t row = nextInt(0); m_host.partyEffects != nullptr)
            m_host.partyEffects->stop(row);
        return true;
    case kCommandHudReflection:
        if (BtlHudMgr* hud = m_view.getHudMgr())
            if (auto* menu = dynamic_cast<BtlHudCommand*>(hud->getPart(kCommandHudPart)))
                menu->enterReflectionMode();
        return true;
    case kCameraFovReset:
        m_view.resetCameraFov();
        return true;
    // These codes are accepted without effect, which also keeps them from reaching the camera, the
    // characters and the contrast.
    case kNop3e:
    case 0x7500006fu:
    case 0x75000072u:
    case 0x75000080u:
    case 0x75000081u:
    case kNop78:
        return true;
    case kVar9Set:
        m_view.setBattleVar(9, nextInt(0));
        return true;
    case kCharaParamSet: {
        const int32_t charaId = nextInt(0);
        const int32_t index = nextInt(0);
        const int32_t value = nextInt(0);
        // The lookup is by character id, not battle id: charaArgumentPosition gives 0 for this
        // code, so the word arrives untranslated.
        if (BtlChara* chara = charas != nullptr ? charas->findByCharaId(charaId) : nullptr) {
            chara->setBaseParam(index, value);
            // Follows the change of the base value so that the parameters are worked out from the
            // new one.
            chara->recalcParams();
        }
        return true;
    }
    case kCharaFlagSet: {
        const int32_t charaId = nextInt(0);
        const int32_t index = nextInt(0);
        const int32_t value = nextInt(0);
        if (BtlChara* chara = charas != nullptr ? charas->findByCharaId(charaId) : nullptr)
            chara->setFlag(index, value != 0);
        return true;
    }
    case kVarSet: {
        // Has to be read before the value in a statement of its own, as both come from the same
        // cursor.
        const int32_t index = nextInt(0);
        m_view.setBattleVar(index, nextInt(0));
        return true;
    }
    case kVar0Set:
        m_view.setBattleVar(0, nextInt(0));
        return true;
    case kVar1Set:
        m_view.setBattleVar(1, nextInt(0));
        return true;
    case kVar2Set:
        m_view.setBattleVar(2, nextInt(0));
        return true;
    case kStateWaitClear:
        // Shares the path that resuming takes, so both release the same wait.
        onResume();
        return true;
    case kSetActor:
        if (charas != nullptr)
            charas->setActor(byBattleId(nextInt(-1)));
        return true;
    case kSetDefaultChara:
        if (charas != nullptr)
            charas->setPartner1(byBattleId(nextInt(-1)));
        return true;
    case kSetTarget:
        if (charas != nullptr)
            charas->setTarget(byBattleId(nextInt(-1)));
        return true;
    case kSetSlot: {
        const int32_t slot = nextInt(0);
        const int32_t id = nextInt(-1);
        // A negative id registers null for the slot, while an id of 0 or more is looked up first.
        // Slots outside the table are ignored.
        if (charas != nullptr && slot >= 0 && slot < kEventSlotCount)
            charas->registerEventChara(id < 0 ? nullptr : byBattleId(id), slot);
        return true;
    }
    default:
        return false;
    }
}

// Performs a skill immediately. The words are actor, target and skill, the first two as character
// ids. An actor that cannot be found ends the command, whereas a missing target is replaced.
void BtlEventCmd::runSkillCommand(const EventCmdArgList& cmd) {
    BtlCharaMgr* charas = m_view.getCharaMgr();
    if (charas == nullptr)
        return;
    BtlChara* actor = charas->findByCharaId(cmd.getIntOr(1, -1));
    BtlChara* target = charas->findByCharaId(cmd.getIntOr(2, -1));
    // An unknown target becomes a random living monster, so an event can leave the word out; if
    // there is none to pick, nothing happens.
    if (target == nullptr)
        target = charas->pickRandomChara(BtlCharaMgr::kSelectMonsters, BTL_STATE_ALIVE);
    if (actor == nullptr || target == nullptr)
        return;
    // Actor and target are also set on the manager, so a later kQueryCharaState asks about this
    // pair.
    charas->setActor(actor);
    charas->setTarget(target);
    // Run at once: no wait goes to the timeline and nothing is queued.
    BtlCharaActionSkill action(actor, &m_view.getContext(), cmd.getIntOr(3, 0), nullptr, 0);
    int32_t group = 0;
    int32_t filter = 0;
    // The skill itself tells which group and filter it aims at, and the selection is built from
    // these before the target is set and the action executed.
    action.getTargetType(group, filter);
    if (BtlCmdSelect* select = m_view.getCmdSelect())
        select->build(group, filter);
    action.setTargetId(target->getBattleId());
    action.execute();
}

void BtlEventCmd::playPartyEffectCommand(const EventCmdArgList& cmd) {
    // Words: row, effect, node, offset x y z (whole units), scale (hundredths), rotation x y z
    // (degrees), scale vector x y z (hundredths), red, green, blue, alpha (0..255).
    int32_t cursor = 1;
    // The row is read on its own first, so that a bad one is refused before the other words are
    // looked at.
    int32_t row = 0;
    int32_t id = 0;
    int32_t node = 0;
    cmd.readInt(cursor, row);
    // Rows outside the party-effect table are refused before anything plays.
    if (m_host.partyEffects == nullptr || row < 0 || row >= BtlPartyEffects::kRows)
        return;
    cmd.readInt(cursor, id);
    cmd.readInt(cursor, node);
    // Every missing word keeps the default set before its read, so a command may stop after any
    // argument.
    int32_t offset[3] = {0, 0, 0};
    for (int32_t& o : offset)
        cmd.readInt(cursor, o);
    // A missing scale or scale vector is 1, not 0: a short command still shows its effect at full
    // size rather than a zero-sized one.
    float scale = 1.0f;
    cmd.readFloat(cursor, scale);
    int32_t degrees[3] = {0, 0, 0};
    for (int32_t& d : degrees)
        cmd.readInt(cursor, d);
    // A second scale per axis, passed on beside the single scale and not multiplied with it here.
    float vector[3] = {1.0f, 1.0f, 1.0f};
    for (float& v : vector)
        cmd.readFloat(cursor, v);
    int32_t rgba[4] = {0, 0, 0, 0};
    for (int32_t& c : rgba)
        cmd.readInt(cursor, c);
    // No colour words leave the effect black and opaque; an alpha of 0 leaves it opaque.
    Vector4 colour(0.0f, 0.0f, 0.0f, 1.0f);
    // One non-zero colour word is enough to use all three: 255, 51, 0 becomes 1.0, 0.2, 0.0. The
    // alpha word is left out of this test and handled below.
    if (rgba[0] != 0 || rgba[1] != 0 || rgba[2] != 0)
        colour = Vector4(float(rgba[0]) / 255.0f, float(rgba[1]) / 255.0f, float(rgba[2]) / 255.0f, 1.0f);
    // Alpha is clamped before zero is tested, so -5 becomes 0 and leaves the effect opaque, 300
    // becomes 255 and gives 1.0, and 51 gives 0.2.
    const int32_t alpha = rgba[3] < 0 ? 0 : rgba[3] > 255 ? 255 : rgba[3];
    if (alpha != 0)
        colour[3] = float(alpha) / 255.0f;
    // Rotation goes over in radians, so 90 degrees arrives as about 1.571. The fourth component is
    // 0 for the rotation and 1 for the scale vector.
    m_host.partyEffects->play(
        row, id, scale, node, Vector3(float(offset[0]), float(offset[1]), float(offset[2])),
        Vector4(float(degrees[0]) * kDegreesToRadians, float(degrees[1]) * kDegreesToRadians,
                float(degrees[2]) * kDegreesToRadians, 0.0f),
        Vector4(vector[0], vector[1], vector[2], 1.0f), colour);
}

// Places a stage object at a target. The words are the object's number, the target, three angles
// in degrees, three scales and a time; a target's character in word 3 has already been translated
// to a battle id.
void BtlEventCmd::runStageObjectCommand(const EventCmdArgList& cmd) {
    int32_t cursor = 1;
    int32_t number = 0;
    cmd.readInt(cursor, number);
    float yaw = 0.0f;
    // This call reads the target's words and moves the cursor past them, so it has to stand
    // between the number and the angles. It can also fill in the yaw, which otherwise stays 0.
    const Vector3 position = readTargetPosition(cmd, cursor, &yaw);
    int32_t degrees[3] = {0, 0, 0};
    for (int32_t& d : degrees)
        cmd.readInt(cursor, d);
    // Missing scale words stay 0 here, whereas the party-effect command falls back to 1.
    float scale[3] = {0.0f, 0.0f, 0.0f};
    for (float& f : scale)
        cmd.readFloat(cursor, f);
    float seconds = 0.0f;
    cmd.readFloat(cursor, seconds);
    // The object faces as its target does, turned by the command's own yaw.
    const Vector3 rotation(float(degrees[0]) * kDegreesToRadians, float(degrees[1]) * kDegreesToRadians + yaw,
                           float(degrees[2]) * kDegreesToRadians);
    // The words are read in full before the stage is looked up; without a stage the result is
    // simply dropped. The yaw was added after the conversion and is therefore in radians: 90
    // degrees with a yaw of 0.5 turns the object by about 2.07.
    if (BtlField* field = m_view.getStage())
        field->showStageObject(number, position, rotation, Vector3(scale[0], scale[1], scale[2]), seconds);
}
