// The field map's element commands and queries.
#include "field/world/FMElementEvent.h"

#include "event/EventQueryResult.h"
#include "event/chara/Chara.h"
#include "field/character/FMCharacterCore.h"
#include "field/character/FMElementHelper.h"
#include "field/mode/FMGlobal.h"
#include "field/character/FMICharacter.h"
#include "field/character/FMNpc.h"
#include "field/world/FMWorldFacts.h"
#include "field/gimmick/FMGimmickBase.h"
#include "field/gimmick/FMGimmickManager.h"

namespace {

// Colour words of the tint command are in 1/128 steps.
constexpr float kTintScale = 1.0f / 128.0f;

// Carries out the event commands and queries that concern the field map as a whole: adding and
// removing characters, tints, collision flags and gimmick resets. The isMy methods decide by code
// which lists belong here, execCommand does a command's work in one go, and updateCommand tells
// whether it is finished. FMElementCore asks this class before the characters, so a list claimed
// here never reaches them. Characters and gimmicks are reached through FMGlobal on each call, and
// a missing manager makes a command do nothing.
int32_t argInt(const EventCmdArgList& list, size_t index, int32_t fallback) {
    // The value starts as the fallback and the getter's result is ignored, so an argument the
    // getter does not write comes back as the fallback. The float and bool helpers work the same
    // way.
    int32_t value = fallback;
    list.getInt(index, value);
    return value;
}

float argFloat(const EventCmdArgList& list, size_t index, float fallback) {
    float value = fallback;
    list.getFloat(index, value);
    return value;
}

bool argBool(const EventCmdArgList& list, size_t index, bool fallback) {
    bool value = fallback;
    list.getBool(index, value);
    return value;
}

// Takes null so that the queries can pass a failed lookup straight through and answer with a null
// object.
Chara* modelOf(FMICharacter* character) { return character != nullptr ? character->getModel() : nullptr; }

FMCharacterCore* elementCharacters() { return FMGlobal::getCharacterCore(); }

// Adds the character named by argument 1 unless it is already there. With handOver the whole list
// then goes to that character too, whether it was just added or stood there before.
void addCharacterForEvent(const EventCmdArgList& list, int32_t modelParam, bool handOver) {
    FMCharacterCore* core = elementCharacters();
    if (core == nullptr)
        return;
    const int32_t id = argInt(list, 1, -1);
    if (core->getCharacter(id) == nullptr)
        core->addEventNpc(id, getCurrentFieldMapId(), modelParam);
    // Looked up anew, since the character may have been added just above, and checked because the
    // adding may have given none.
    if (handOver)
        if (FMICharacter* character = core->getCharacter(id))
            character->pushEventCommand(0.0f, list);
}

} // namespace

// A code added here also needs a case in execCommand, which does nothing for codes it does not
// know. The start wait is the exception: it has no work to do, only a condition in updateCommand.
bool FMElementEvent::isMyCommand(const EventCmdArgList& list) {
    switch (list.getCode()) {
    case ECT_FIELDMAP_EVENT_START_WAIT:
    case ECT_FIELDMAP_CHARA_ADDITION:
    case ECT_FIELDMAP_CHARA_ADDITION_EX:
    case ECT_FIELDMAP_CHARA_DELETE:
    case ECT_FIELDMAP_CHARA_COLLISION_FLAG:
    case ECT_FIELDMAP_GIMMICK_RESET:
    case ECT_FIELDMAP_GIMMICK_RESET_BY_TYPE:
    case ECT_FIELDMAP_GIMMICK_ICON_DRAW_FLAG:
    case ECT_FIELDMAP_GIMMICK_ALL_NOT_VISIBLE:
    case ECT_FIELDMAP_GIMMICK_ALL_VISIBLE_RECOVER:
    case ECT_FIELDMAP_GIMMICK_SET_VISIBLE:
    case ECT_FIELDMAP_NPC_CHARA_RESET:
    case ECT_FIELDMAP_CHARA_TRANSPARENT_FOCUS:
    case kFieldmapCharaTint:
    case kFieldmapCharaAdditionModel:
        return true;
    default:
        return false;
    }
}

bool FMElementEvent::isMyWaitCommand(const EventCmdArgList& list) {
    switch (list.getCode()) {
    case ECT_MACRO_CHARA_WAIT: {
        // A wait on a character that is not on the field completes here.
        const FMCharacterCore* core = elementCharacters();
        // With the character present this says no, and the wait is left to the character itself,
        // which FMElementCore asks next.
        return core == nullptr || core->getCharacter(argInt(list, 1, -1)) == nullptr;
    }
    case 0x75000018u:
        return true;
    default:
        return false;
    }
}

bool FMElementEvent::isMyQueryCommand(const EventCmdArgList& list) {
    switch (list.getCode()) {
    case kQueryFieldCharacterIds:
    case kQueryFieldCharacter:
    case kQueryFieldCharacterByEventId:
    case kQueryReferenceYaw:
    case kQueryFieldGimmick:
        return true;
    default:
        return false;
    }
}

// Returns true for each code, also when the target was not found, so a failed lookup does not hold
// up the event.
bool FMElementEvent::execCommand(const EventCmdArgList& list) {
    FMCharacterCore* core = elementCharacters();
    switch (list.getCode()) {
    case ECT_FIELDMAP_CHARA_ADDITION:
        addCharacterForEvent(list, 0, false);
        break;
    case ECT_FIELDMAP_CHARA_ADDITION_EX:
        addCharacterForEvent(list, 0, true);
        break;
    case kFieldmapCharaAdditionModel: {
        int32_t modelParam = argInt(list, 13, 0);
        // Only zero and negative values go through: 5 becomes 0, while -3 stays -3.
        if (modelParam > 0)
            modelParam = 0;
        addCharacterForEvent(list, modelParam, true);
        break;
    }
    case ECT_FIELDMAP_CHARA_DELETE: {
        if (core == nullptr)
            break;
        const int32_t id = argInt(list, 1, -1);
        const FMElementHelper* helper = FMGlobal::getElementHelper();
        // With a replace tag set, the id in the command is taken as a field id; otherwise it is a
        // character id.
        if (helper != nullptr && helper->getReplaceTag() != 0)
            core->removeByFieldId(id);
        else
            core->removeByCharaId(id, -1);
        break;
    }
    case ECT_FIELDMAP_CHARA_COLLISION_FLAG: {
        FMICharacter* character = core != nullptr ? core->getCharacter(argInt(list, 1, -1)) : nullptr;
        if (character == nullptr)
            break;
        const bool collision = argBool(list, 2, true);
        // Acts only on a change, so the one-time collision skip comes when collision goes from off
        // to on and not when the flag is merely repeated. The ground follow below is set either
        // way.
        if (character->isCollisionEnabled() != collision) {
            character->setCollisionEnabled(collision);
            if (collision)
                character->skipCollisionOnce();
        }
        character->setGroundFollow(argBool(list, 3, true));
        break;
    }
    case ECT_FIELDMAP_NPC_CHARA_RESET:
        // The NPC goes back to its marker at once, in the marker's pose and motion.
        if (auto* npc = dynamic_cast<FMNpc*>(core != nullptr ? core->findNpcByCharaId(argInt(list, 1, -1)) : nullptr))
            npc->placeAtMarker();
        break;
    case ECT_FIELDMAP_CHARA_TRANSPARENT_FOCUS: {
        if (core == nullptr)
            break;
        const int32_t focus = argInt(list, 1, -1);
        const float seconds = argFloat(list, 2, 0.0f);
        const int32_t curve = argInt(list, 3, -1);
        const bool back = argBool(list, 4, false);
        std::vector<FMICharacter*> all;
        core->collectAll(all);
        for (FMICharacter* character : all) {
            if (character->getCharaId() == focus)
                continue;
            // Alpha is first put at the opposite end so the fade has its full way to go: without
            // the back flag from 1 to 0, with it from 0 to 1. Red, green and blue keep their
            // values. The focus character was passed over above.
            if (Chara* model = character->getModel())
                model->setColor(Vector4(model->getColor()[0], model->getColor()[1], model->getColor()[2],
                                        back ? 0.0f : 1.0f));
            character->setAlpha(back ? 1.0f : 0.0f, seconds, curve);
        }
        break;
    }
    case kFieldmapCharaTint: {
        if (core == nullptr)
            break;
        // Curve comes before seconds here, the reverse of the transparent focus command.
        const int32_t curve = argInt(list, 2, -1);
        const float seconds = argFloat(list, 3, 0.0f);
        // A word of 128 gives 1.0 and 64 gives 0.5. Missing words count as 0, the alpha word
        // included.
        const Vector4 colour(float(argInt(list, 4, 0)) * kTintScale, float(argInt(list, 5, 0)) * kTintScale,
                             float(argInt(list, 6, 0)) * kTintScale, float(argInt(list, 7, 0)) * kTintScale);
        std::vector<FMICharacter*> all;
        core->collectAll(all);
        for (FMICharacter* character : all)
            if (Chara* model = character->getModel())
                model->fadeColor(colour, seconds, curve);
        break;
    }
    case ECT_FIELDMAP_GIMMICK_RESET:
    case ECT_FIELDMAP_GIMMICK_RESET_BY_TYPE:
        // The gimmicks keep their states through the rebuild.
        if (FMGimmickManager* gimmicks = FMGlobal::getGimmickManager()) {
            // The type -1 means no restriction. A reset by type without its argument also gets -1
            // and so acts like the plain reset.
            const int32_t type = list.getCode() == ECT_FIELDMAP_GIMMICK_RESET ? -1 : argInt(list, 1, -1);
            // Storing has to come before the reload, and for the same type, or the rebuilt
            // gimmicks would come up with older states.
            gimmicks->storeStates(type);
            gimmicks->reloadGimmicks(type, false);
        }
        break;
    case ECT_FIELDMAP_GIMMICK_ICON_DRAW_FLAG:
        if (FMGimmickManager* gimmicks = FMGlobal::getGimmickManager())
            gimmicks->setShowIconsInEvent(argBool(list, 1, false));
        break;
    case ECT_FIELDMAP_GIMMICK_ALL_NOT_VISIBLE:
        if (FMGimmickManager* gimmicks = FMGlobal::getGimmickManager())
            gimmicks->hideAllGimmicks();
        break;
    case ECT_FIELDMAP_GIMMICK_ALL_VISIBLE_RECOVER:
        if (FMGimmickManager* gimmicks = FMGlobal::getGimmickManager())
            gimmicks->restoreHiddenGimmicks();
        break;
    case ECT_FIELDMAP_GIMMICK_SET_VISIBLE: {
        const FMGimmickManager* gimmicks = FMGlobal::getGimmickManager();
        if (FMGimmickBase* gimmick = gimmicks != nullptr ? gimmicks->findGimmickByIndex(argInt(list, 1, -1)) : nullptr)
            gimmick->setActive(argBool(list, 2, false), false);
        break;
    }
    default:
        break;
    }
    return true;
}

bool FMElementEvent::updateCommand(float, const EventCmdArgList& list) {
    // Other commands are done as soon as execCommand has run. The start wait lasts until the
    // player has landed, and ends at once when there is no player.
    if (list.getCode() != ECT_FIELDMAP_EVENT_START_WAIT)
        return true;
    const FMCharacterCore* core = elementCharacters();
    const FMICharacter* player = core != nullptr ? core->getPlayer() : nullptr;
    return player == nullptr || player->isLanded();
}

// True means the query was recognised, not that something was found: a failed lookup still returns
// true, and FMElementCore then asks no character.
bool FMElementEvent::execQuery(const EventCmdArgList& list, EventQueryResult& result) {
    FMCharacterCore* core = elementCharacters();
    switch (list.getCode()) {
    case kQueryFieldCharacterIds:
        if (core != nullptr) {
            // The player's id comes first, then the NPCs in their order; enemies and objects are
            // left out.
            if (const FMICharacter* player = core->getPlayer())
                result.list.push_back(player->getCharaId());
            for (size_t i = 0; i < core->getNpcCount(); ++i)
                result.list.push_back(core->getNpcAt(i)->getCharaId());
        }
        return true;
    // The askers read the answer as the model the character shows, so the model goes out.
    case kQueryFieldCharacter:
        result.object = modelOf(core != nullptr ? core->getCharacter(argInt(list, 1, -1)) : nullptr);
        return true;
    case kQueryFieldCharacterByEventId:
        result.object = modelOf(core != nullptr ? core->findByFieldId(argInt(list, 1, -1)) : nullptr);
        return true;
    case kQueryReferenceYaw: {
        const float angle = argFloat(list, 1, 0.0f);
        // An angle below the marker is a real angle and is returned as it is. From the marker
        // upward it stands for the player's current rotation about Y.
        if (angle < kPlayerYawMarker) {
            result.angle = angle;
        } else {
            // Without a player the angle stands as given.
            const FMICharacter* player = core != nullptr ? core->getPlayer() : nullptr;
            result.angle = player != nullptr ? player->getRotation()[1] : angle;
        }
        return true;
    }
    case kQueryFieldGimmick: {
        // The placed gimmick of that index, with its place for the position targets.
        const FMGimmickManager* gimmicks = FMGlobal::getGimmickManager();
        FMGimmickBase* gimmick = gimmicks != nullptr ? gimmicks->findGimmickByIndex(argInt(list, 1, -1)) : nullptr;
        result.object = gimmick;
        // Without a gimmick, position and angle keep what the caller had in the result, so the
        // object has to be checked first.
        if (gimmick != nullptr) {
            result.position = gimmick->getPosition();
            result.angle = gimmick->getRotationY();
        }
        return true;
    }
    default:
        return false;
    }
}
