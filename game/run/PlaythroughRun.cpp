// The playthrough's watch over the game.
#include "PlaythroughRun.h"

#include "FieldRunRecords.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <iterator>
#include <sstream>
#include <vector>

#include "battle/flow/GameModeBattle.h"
#include "battle/flow/setup/BtlSpoils.h"
#include "battle/flow/state/BtlStateMgr.h"
#include "battle/flow/state/BtlStateSelectCommand.h"
#include "core/gamemode/RunningBattles.h"
#include "core/savescreen/StdSaveLoad.h"
#include "ui/widgets/SimpleMenuCtrl.h"
#include "core/eventmode/ClearSaveGameMode.h"
#include "core/event/EventManager.h"
#include "core/event/EventRunLog.h"
#include "event/EventTables.h"
#include "core/gamemode/GameModeManager.h"
#include "core/gamemode/GameModeType.h"
#include "core/title/TitleMenuCtrl.h"
#include "field/character/FMCharacterCore.h"
#include "field/mode/FMCore.h"
#include "field/data/FMDataInformation.h"
#include "field/mode/FMGlobal.h"
#include "field/camera/FMFieldCamera.h"
#include "camera/CameraCFieldMap.h"
#include "field/character/FMICharacter.h"
#include "field/states/FMStateCore.h"
#include "field/sky/FMSkyIds.h"
#include "field/world/FMStage.h"
#include "field/world/FMWorld.h"
#include "field/sky/FMSkyManager.h"
#include "ambrix/field/AXField.h"
#include "vxgl/terrain/Terrain.h"
#include "field/battle/FMFieldBattleLog.h"
#include "field/facility/FMStateSaveLoad.h"
#include "field/gimmick/FMGimmickBase.h"
#include "field/gimmick/FMGimmickManager.h"
#include "field/gimmick/FMGimmickProperty.h"
#include "field/notices/FMAdvertiseCore.h"
#include "field/item/FMStateGetItem.h"
#include "field/item/FMStateGimmickExec.h"
#include "field/item/FMStateGimmickReactMainStream.h"
#include "field/talk/FMStateTalk.h"
#include "freespace/phone/FreeSpaceApps.h"
#include "freespace/phone/GameModeFreeSpace.h"
#include "data/items/ItemTagTable.h"
#include "menu/costume/tables/CostumeData.h"
#include "menu/craft/CraftRules.h"
#include "menu/reinforce/state/FragmentReinforcement.h"
#include "menu/mainmenu/MainMenuRunLog.h"
#include "menu/option/OptionRunLog.h"
#include "platform/files/Folders.h"
#include "save/saveload/SaveDataManager.h"
#include "save/saveload/SaveFiles.h"
#include "save/systemdata/SystemData.h"
#include "save/sections/UserDataGlobal.h"
#include "save/sections/UserDataKnowledge.h"

namespace {

// How far (field units) the player may stand from the saved place after Continue.
constexpr float kPositionTolerance = 1.0f;
// The new game's opener, which also begins the play-through that the clear data leads to.
constexpr int32_t kOpenerEvent = 1;

// Field maps whose knowledge level is above zero: what a new play-through keeps of the last one.
int32_t knownFieldMaps() {
    int32_t known = 0;
    for (int32_t map = 0; map < UserDataKnowledge::kFieldMapCount; ++map)
        known += UserDataKnowledge::getFieldMapLevel(map) > 0 ? 1 : 0;
    return known;
}

// Reads the live save data, so two calls in different frames can differ. The overload below sums
// the counts of a snapshot, which stay as they were when it was taken.
int32_t itemTotal() {
    int32_t total = 0;
    for (int32_t item = 0; item < UserDataItem::kItemCount; ++item)
        total += UserDataItem::getCount(item);
    return total;
}

int32_t itemTotal(const std::array<int32_t, UserDataItem::kItemCount>& counts) {
    int32_t total = 0;
    for (int32_t count : counts)
        total += count;
    return total;
}

// "1 item", "3 items".
std::string countOf(int32_t count, const char* thing) {
    // Only the end of the phrase takes the plural, so a phrase such as "executed event" works too:
    // 2 gives "2 executed events", 0 gives "0 executed events". A noun with an irregular plural
    // would come out wrong.
    return std::to_string(count) + " " + thing + (count == 1 ? "" : "s");
}

// The states in which a rise of the item total counts as an opened box. watchStates() asks this
// for the state in front now and for the one of the frame before.
bool isGimmickItemState(int32_t state) {
    return state == FMStateGetItem::kStateId || state == FMStateGimmickExec::kStateId ||
           state == FMStateGimmickReactMainStream::kStateId;
}

// Coordinates are field units, rounded to whole numbers for reading only; comparisons use the
// unrounded floats. A place such as (12.4, 0, -7.6) prints as (12, 0, -8).
std::string placeText(int32_t map, const float position[3]) {
    char text[96];
    std::snprintf(text, sizeof text, "map %d at (%ld, %ld, %ld)", map, std::lround(position[0]),
                  std::lround(position[1]), std::lround(position[2]));
    return text;
}

} // namespace

void PlaythroughRun::readScenarioFrom(const std::string& scriptPath) {
    // No path leaves the tracker without a scenario, and step() and print() then return at once
    // unless watchMilestonesOf() gives it one.
    if (scriptPath.empty())
        return;
    // Read the way the input layer reads it: only a regular file, never waiting on a pipe or a
    // device. The input layer says why it refused one.
    std::string text;
    if (platform::readWholeFile(scriptPath, platform::kMaxInputScriptBytes, text) != platform::WholeFileRead::Read)
        return;
    m_tracker.readScenario(text);
    // The input layer keeps a plain pointer to this object for its wait checks, so the object must
    // stay alive and in place for as long as scripts may ask. The check is installed only when the
    // script turned out to hold something to follow.
    if (isActive())
        platform::setInputWaitCheck(&PlaythroughRun::answerWait, this);
}

// Feeds the tracker in the same way as readScenarioFrom(), but installs no wait check and sets
// m_watchOnly. The milestones are then reported while somebody else drives the game, and step()
// does not answer that the run is done.
void PlaythroughRun::watchMilestonesOf(const std::string& path) {
    if (path.empty())
        return;
    std::string text;
    if (platform::readWholeFile(path, platform::kMaxInputScriptBytes, text) != platform::WholeFileRead::Read) {
        // Reported here because, unlike the script of readScenarioFrom(), no other reader of this
        // path is counted on to explain why it was refused.
        std::fprintf(stderr, "nerith: NERITH_MILESTONES=%s cannot be read; no milestones are watched\n", path.c_str());
        return;
    }
    m_tracker.readScenario(text);
    m_watchOnly = isActive();
}

// Called back by the input layer with the context given at registration, which must be a
// PlaythroughRun. A condition that is no milestone the scenario expects is answered with unknown;
// an expected one holds the script until the tracker no longer has it open.
platform::InputWait PlaythroughRun::answerWait(const char* condition, void* context) {
    const PlaythroughTracker& tracker = static_cast<const PlaythroughRun*>(context)->m_tracker;
    const int32_t milestone = PlaythroughTracker::find(condition);
    if (!tracker.isExpected(milestone))
        return platform::InputWait::unknown;
    return tracker.isOpen(milestone) ? platform::InputWait::waiting : platform::InputWait::over;
}

// Fills only the items and events. Map, position and taken gimmicks are left to the caller,
// because watchSave() takes them from the save data while watchContinue() takes map and position
// from the running field.
PlaythroughRun::Snapshot PlaythroughRun::takeSnapshot() {
    Snapshot snapshot;
    for (int32_t item = 0; item < UserDataItem::kItemCount; ++item)
        snapshot.items[size_t(item)] = UserDataItem::getCount(item);
    // One array holds two ranges: entries 0 to kEventCount - 1 are 1 or 0 for executed or not, and
    // flag n lies at kEventCount + n with its own value. Comparing the arrays therefore compares
    // both at once.
    for (int32_t event = 0; event < UserDataEvent::kEventCount; ++event)
        snapshot.events[size_t(event)] = UserDataEvent::isExecuted(event) ? 1 : 0;
    for (int32_t flag = 0; flag < UserDataEvent::kFlagCount; ++flag)
        snapshot.events[size_t(UserDataEvent::kEventCount + flag)] = UserDataEvent::getFlagValue(flag);
    return snapshot;
}

bool PlaythroughRun::Snapshot::isTaken(int32_t fixID) const {
    // Only the first takenCount entries are searched. The rest of the fixed array is unused, and
    // searching it could match an ID that was never recorded.
    return std::find(takenGimmicks.begin(), takenGimmicks.begin() + takenCount, fixID) !=
           takenGimmicks.begin() + takenCount;
}

int32_t PlaythroughRun::Snapshot::executedEvents() const {
    int32_t executed = 0;
    // Stops at kEventCount, since the flag values behind it may be other than 0 or 1 and would
    // spoil the sum.
    for (int32_t event = 0; event < UserDataEvent::kEventCount; ++event)
        executed += events[size_t(event)];
    return executed;
}

// An empty result means that the two snapshots agree; otherwise every difference found is listed,
// joined by "; ". Taken gimmicks are not compared here, because that needs the gimmicks standing
// on the loaded map, which watchContinue() goes through.
std::string PlaythroughRun::describeDifference(const Snapshot& saved, const Snapshot& now) {
    std::string differences;
    const auto add = [&differences](const std::string& what) {
        differences += (differences.empty() ? "" : "; ") + what;
    };
    if (now.map != saved.map)
        add("map " + std::to_string(now.map) + " instead of " + std::to_string(saved.map));
    const float dx = now.position[0] - saved.position[0];
    const float dy = now.position[1] - saved.position[1];
    const float dz = now.position[2] - saved.position[2];
    // Written as a negated "within" test so that a position that is not a number is reported too.
    // An offset of 0.5 on each axis is a distance of about 0.87 and passes; 1 on two axes is about
    // 1.41 and is reported.
    if (!(std::sqrt(dx * dx + dy * dy + dz * dz) <= kPositionTolerance))
        add("player at " + placeText(now.map, now.position) + " instead of " + placeText(saved.map, saved.position));
    if (now.items != saved.items)
        add("the items differ from the saved ones");
    if (now.events != saved.events)
        add("the event flags differ from the saved ones");
    return differences;
}

// Meant to run once a frame, since several watchers compare with what they stored the frame
// before. The order matters: watchSave() stores the snapshot that watchAfterSave() and
// watchContinue() compare with, watchMapChange() asks whether Continue is still open, and
// watchClearContinue() needs the slot and the outcome that watchExtras() leaves.
bool PlaythroughRun::step(const TernApp& app, int32_t frame) {
    if (!isActive())
        return false;
    // The title is credited with the frame the application noted for it, not with the current one;
    // a negative value means that it has not come up yet.
    if (app.getTitleFrame() >= 0)
        m_tracker.reach(PLAYTHROUGH_TITLE, app.getTitleFrame());
    if (FMCore::getInstance() != nullptr) {
        // Stays set after the field closes: watchContinue() uses it to tell a title that the
        // player returned to from the one the game began with.
        m_fieldModeSeen = true;
        if (app.getTitleRecord().decidedItem == TitleMenuCtrl::ITEM_NEW_GAME)
            m_tracker.reach(PLAYTHROUGH_NEW_GAME, frame);
    }
    // The whole log is read again each frame, because a record is filled in while its event runs.
    // It counts once it has an end, at least one line shown and a choice made, and the milestone
    // gets the event's own end frame.
    for (int32_t index = 0; index < EventRunLog::getCount(); ++index) {
        const EventRunRecord& record = *EventRunLog::get(index);
        if (record.endFrame >= 0 && record.linesShown > 0 && record.choice >= 0) {
            const std::string conversation = EventRunLog::describeConversation(record);
            // Drops the first word of the description. When it has no space, find() gives npos,
            // npos + 1 wraps to 0, and the whole text is kept.
            m_tracker.reach(PLAYTHROUGH_OPENING_EVENT, record.endFrame, conversation.substr(conversation.find(' ') + 1));
        }
    }
    watchStates(frame);
    watchSave(frame);
    watchAfterSave(frame);
    watchContinue(frame);
    watchMainMenu(frame);
    watchMenuScreens(frame);
    watchCraft(frame);
    watchPhone(frame);
    watchMapChange(frame);
    watchCostume(frame);
    watchExtras(frame);
    watchClearContinue(frame);
    // The milestones' frames count the script's frames, which stop while the script waits.
    m_tracker.step(frame - int32_t(platform::currentInputFrame() - platform::currentScriptFrame()));
    // Only a run that follows its own scenario can answer true. When watching, the result stays
    // false however many milestones are settled.
    if (!m_watchOnly)
        return m_tracker.isSettled();
    sayMoments(frame);
    // m_said keeps each milestone to one line. One without a reached frame is passed over and
    // looked at again in the next frame.
    for (int32_t milestone = 0; milestone < PLAYTHROUGH_MILESTONE_COUNT; ++milestone) {
        const int32_t reached = m_tracker.reachedFrame(milestone);
        if (m_said[size_t(milestone)] || reached < 0)
            continue;
        m_said[size_t(milestone)] = true;
        std::fprintf(stderr, "nerith: playthrough: %s reached at frame %d\n", PlaythroughTracker::name(milestone),
                     reached);
    }
    return false;
}

// Each moment is a change against the state stored the frame before. The state is stored whether
// or not a line was printed, so a moment that ends and comes back is announced again, while one
// that lasts is announced once.
void PlaythroughRun::sayMoments(int32_t frame) {
    // The access icon's owner: a character the player faces within talking distance, or the
    // gimmick the player may use (its index); said again each time it comes in reach.
    const FMAdvertiseCore* advertise = FMGlobal::getAdvertiseCore();
    // Turns to -1 as soon as the icon goes or free movement ends. Owners 12, 12, -1, 12 in four
    // frames therefore print two lines, not one or three.
    const int32_t owner =
        isInFreeMovement() && advertise != nullptr && advertise->getAccessIcon() != nullptr ? advertise->getAccessOwner() : -1;
    // The person's value is tested before the index branch, so it is never looked up as a gimmick.
    if (owner != m_accessOwnerSaid && owner == FMAdvertiseCore::kAccessOwnerNearPerson) {
        std::fprintf(stderr, "nerith: playthrough: a character to talk to is in reach at frame %d\n", frame);
    } else if (owner != m_accessOwnerSaid && owner >= 0) {
        const FMGimmickManager* gimmicks = FMGlobal::getGimmickManager();
        const FMGimmickBase* gimmick = gimmicks != nullptr ? gimmicks->findGimmickByIndex(owner) : nullptr;
        std::fprintf(stderr, "nerith: playthrough: gimmick %d (kind %d) is in reach at frame %d\n", owner,
                     gimmick != nullptr ? gimmick->getKind() : -1, frame);
    }
    m_accessOwnerSaid = owner;
    // The camera check must stay on the left: it stores the player's place for the next frame, and
    // && would skip it whenever free movement is off. The next comparison would then use a place
    // from many frames ago.
    const bool behind = isCameraBehindStandingPlayer() && isInFreeMovement();
    if (behind && !m_cameraBehindSaid)
        std::fprintf(stderr, "nerith: playthrough: the camera stands behind the player at frame %d\n", frame);
    m_cameraBehindSaid = behind;
    // The cast is unchecked, so it relies on getCurrentBattle() giving either null or a
    // GameModeBattle.
    auto* battle = static_cast<GameModeBattle*>(getCurrentBattle());
    if ((battle != nullptr) != m_battleSaid) {
        m_battleSaid = battle != nullptr;
        if (m_battleSaid)
            std::fprintf(stderr, "nerith: playthrough: a battle began at frame %d\n", frame);
        else
            std::fprintf(stderr, "nerith: playthrough: the battle ended at frame %d\n", frame);
    }
    const BtlStateMgr* states = battle != nullptr ? battle->getStateMgr() : nullptr;
    // dynamic_cast gives null both for a null top state and for a state of another class, so
    // either counts as no menu.
    const bool menu = states != nullptr && dynamic_cast<const BtlStateSelectCommand*>(states->getTop()) != nullptr;
    if (menu && !m_commandMenuSaid)
        std::fprintf(stderr, "nerith: playthrough: the battle's command menu is up at frame %d\n", frame);
    m_commandMenuSaid = menu;
    const GameModeManager* modes = getGameModeManager();
    const bool saveMenu = modes != nullptr && modes->findModeAnyLayer(GAME_MODE_TYPE_SAVELOAD, 0) != nullptr;
    if (saveMenu && !m_saveMenuSaid)
        std::fprintf(stderr, "nerith: playthrough: the save-point menu is up at frame %d\n", frame);
    m_saveMenuSaid = saveMenu;
    // A mode of the right type but another class also ends up null here and counts as no file
    // screen.
    const auto* files =
        modes != nullptr ? dynamic_cast<const StdSaveLoad*>(modes->findModeAnyLayer(GAME_MODE_TYPE_STDSAVELOAD, 0)) : nullptr;
    if (files != nullptr && !m_fileScreenSaid)
        std::fprintf(stderr, "nerith: playthrough: the file screen is up at frame %d\n", frame);
    m_fileScreenSaid = files != nullptr;
    const SimpleMenuCtrl* question = files != nullptr && files->isConfirmOpen() ? files->getConfirmMenu() : nullptr;
    // Without an open question the row is -1, which lets the next question be announced even if
    // its cursor starts on the same row. Cursor moves are announced as well: rows 0, 1, 1, 0 after
    // -1 print three lines.
    const int32_t row = question != nullptr ? question->getCursor() : -1;
    if (row != m_confirmRowSaid && row >= 0)
        std::fprintf(stderr, "nerith: playthrough: the file screen asks, cursor on row %d, at frame %d\n", row, frame);
    m_confirmRowSaid = row;
}

// Changes state: every call replaces the stored place, so a second call in the same frame would
// find the player still although they are walking.
bool PlaythroughRun::isCameraBehindStandingPlayer() {
    const FMCharacterCore* characters = FMGlobal::getCharacterCore();
    const FMICharacter* player = characters != nullptr ? characters->getPlayer() : nullptr;
    const FMFieldCamera* camera = FMGlobal::getFieldCamera();
    CameraCFieldMap* controller = camera != nullptr ? camera->getFieldMapController() : nullptr;
    if (player == nullptr || controller == nullptr) {
        // Forgets the place while there is no player or camera, so that the first frame back is
        // not compared with a place from before the gap. That frame answers false and only stores
        // the new place.
        m_hasLastPlace = false;
        return false;
    }
    const Vector3 at = player->getPosition();
    const float place[3] = {at.getX(), at.getY(), at.getZ()};
    // Still: less than 5 mm since the last frame.
    constexpr float kStill = 0.5f;
    // Each axis is judged by itself, and m_hasLastPlace comes first so that m_lastPlace is not
    // used before it holds a place.
    const bool still = m_hasLastPlace && std::fabs(place[0] - m_lastPlace[0]) < kStill &&
                       std::fabs(place[1] - m_lastPlace[1]) < kStill && std::fabs(place[2] - m_lastPlace[2]) < kStill;
    std::copy(std::begin(place), std::end(place), std::begin(m_lastPlace));
    m_hasLastPlace = true;
    // The camera's yaw names where the eye stands round the player: behind is the facing's yaw
    // turned half round, within a degree.
    constexpr float kPi = 3.14159265f;
    constexpr float kWithin = kPi / 180.0f;
    // remainder() folds the difference into the range from -pi to pi, so yaws a whole turn apart
    // count as equal. Facing 0 with the camera at -3.14 gives -6.2816, which folds to about 0.0016
    // and lies within the limit of about 0.0175; a plain subtraction would refuse it.
    const float off = std::remainder(controller->getYaw() - (player->getRotation().getY() + kPi), 2.0f * kPi);
    return still && std::fabs(off) < kWithin;
}

// A true result also promises that FMWorld::getInstance() is not null and has a map.
// watchContinue() and watchClearContinue() use the world without a test of their own because of
// this, so the condition must not be loosened without changing them. A missing field mode or event
// manager counts as no event running.
bool PlaythroughRun::isInFreeMovement() {
    const FMStateCore* states = FMStateCore::getInstance();
    const FMWorld* world = FMWorld::getInstance();
    const FMCore* mode = FMCore::getInstance();
    const EventManager* events = mode != nullptr ? mode->getEventManager() : nullptr;
    return inFieldFreeMovement(states) && world != nullptr && world->getFieldMapId() >= 0 &&
           (events == nullptr || !events->isNumberedEventRunning());
}

void PlaythroughRun::watchStates(int32_t frame) {
    const FMStateCore* states = FMStateCore::getInstance();
    const int32_t front = states != nullptr ? states->getCurrentStateId() : -1;
    const bool free = isInFreeMovement();
    const FMWorld* world = FMWorld::getInstance();
    const int32_t map = world != nullptr ? world->getFieldMapId() : -1;
    // Free movement counts only after the opening event's milestone is closed, so a moment of
    // control before or between its scenes does not pass for arriving on the field. step() reads
    // the event log first, which lets both fall in the same frame.
    if (free && !m_tracker.isOpen(PLAYTHROUGH_OPENING_EVENT)) {
        const char* tag = getFieldMapTag(map);
        m_tracker.reach(PLAYTHROUGH_FIELD, frame,
                        "map " + std::to_string(map) + " (" + (tag != nullptr ? tag : "?") + ") in free movement");
    }
    // Talking is only remembered here; the milestone waits for free movement, so a conversation
    // that never hands control back does not reach it.
    if (front == FMStateTalk::kStateId)
        m_talkSeen = true;
    else if (m_talkSeen && free)
        m_tracker.reach(PLAYTHROUGH_TALK, frame, "the conversation ended, free movement again");
    const int32_t items = itemTotal();
    // The state of the previous frame is accepted too, because the new total may be seen only when
    // the item state has just left the front. A total going from 5 to 7 reads "2 items obtained (7
    // held)".
    if (items > m_lastItemTotal && (isGimmickItemState(front) || isGimmickItemState(m_lastFrontState)))
        m_tracker.reach(PLAYTHROUGH_ITEM_BOX, frame,
                        countOf(items - m_lastItemTotal, "item") + " obtained (" + std::to_string(items) + " held)");
    // Stored every frame, also when the total falls or rises for another reason. Otherwise items
    // bought or used earlier would be mixed into the number a box gave.
    m_lastItemTotal = items;
    m_lastFrontState = front;
    // Only the first battle from the field is judged, and result 0 is the victory. Any other
    // result misses the milestone at once, while a victory waits for free movement, when its
    // spoils are judged and the map to report is the one the player is back on.
    if (const FMFieldBattleRecord& battle = FMFieldBattleLog::first(); battle.recorded) {
        if (battle.result != 0)
            m_tracker.miss(PLAYTHROUGH_FIELD_BATTLE, "the battle from the field (encounter " +
                                                         std::to_string(battle.encountRow) + ") ended with result " +
                                                         std::to_string(battle.result) + ", not a victory");
        else if (free && BtlSpoils::isRecorded() && BtlSpoils::describe() == "nothing")
            m_tracker.miss(PLAYTHROUGH_FIELD_BATTLE, "encounter " + std::to_string(battle.encountRow) +
                                                         " won, but the victory granted no experience and no items");
        else if (free)
            m_tracker.reach(PLAYTHROUGH_FIELD_BATTLE, frame,
                            "encounter " + std::to_string(battle.encountRow) + " won, back on map " +
                                std::to_string(map) + " in free movement; gained " +
                                (BtlSpoils::isRecorded() ? BtlSpoils::describe() : std::string("nothing")));
    }
}

void PlaythroughRun::watchSave(int32_t frame) {
    const FMStateCore* states = FMStateCore::getInstance();
    const int32_t front = states != nullptr ? states->getCurrentStateId() : -1;
    const SaveSlotActivity& activity = saveSlotActivity();
    // The counters run over the whole session, so their values on entering the save state are the
    // base: 2 writes before and 3 now mean that this visit wrote a file.
    if (front == FMStateSaveLoad::kStateId && !m_saveStateSeen) {
        m_saveStateSeen = true;
        m_writesBefore = activity.written;
        m_failedWritesBefore = activity.failedWrites;
    }
    if (!m_saveStateSeen)
        return;
    if (activity.failedWrites > m_failedWritesBefore) {
        char file[32];
        std::snprintf(file, sizeof file, "GAMEDATA%02d.pcsave", activity.lastFailedSlot);
        m_tracker.miss(PLAYTHROUGH_SAVE, "the file screen could not write " + std::string(file));
    }
    // The milestone being open limits this to the first counted write, so a second save in the
    // same visit does not replace the snapshot.
    if (activity.written > m_writesBefore && m_tracker.isOpen(PLAYTHROUGH_SAVE)) {
        // The save state stored the player's place in the save data before the menu opened.
        int32_t words[UserDataGlobal::kResumeWords] = {};
        UserDataGlobal::getResumeBlock(words);
        // Replaces the whole of m_saved, so it has to come before the map, position and gimmicks
        // are filled in below.
        m_saved = takeSnapshot();
        m_saved.map = words[1];
        for (int32_t axis = 0; axis < 3; ++axis) {
            float metres = 0.0f;
            // The block stores integers, and words 3 to 5 carry the bits of floats. memcpy takes
            // the bits over unchanged, where a conversion would turn them into a large meaningless
            // number.
            std::memcpy(&metres, &words[3 + axis], sizeof metres);
            // The save data keeps metres, while the player's position read after Continue is in
            // field units. Without the factor the tolerance in describeDifference() would compare
            // two different measures.
            m_saved.position[axis] = metres * FMWorld::kFieldUnitsPerMetre;
        }
        // A null list means that the map has no records. Entries whose secondFlag is 0 are those
        // kept as taken; once the fixed array is full, further ones are left out and
        // watchContinue() does not check them.
        if (const std::vector<FMapGimmickEntry>* records = UserDataFMap::gimmickList(m_saved.map))
            for (const FMapGimmickEntry& record : *records)
                if (record.secondFlag == 0 && m_saved.takenCount < int32_t(m_saved.takenGimmicks.size()))
                    m_saved.takenGimmicks[size_t(m_saved.takenCount++)] = record.gimmickId;
        char file[32];
        std::snprintf(file, sizeof file, "GAMEDATA%02d.pcsave", activity.lastWrittenSlot);
        m_tracker.reach(PLAYTHROUGH_SAVE, frame,
                        std::string(file) + ", " + placeText(m_saved.map, m_saved.position) + ", " +
                            countOf(itemTotal(), "item") + ", " + countOf(m_saved.executedEvents(), "event") +
                            " executed");
        m_saveWritten = true;
    }
    // The visit ends when another state is in front while the field still exists; with no field
    // there is no verdict. Clearing the flag makes the next visit take new base counts.
    if (front != FMStateSaveLoad::kStateId && FMCore::getInstance() != nullptr) {
        if (activity.written == m_writesBefore)
            m_tracker.miss(PLAYTHROUGH_SAVE, "the save-point menu closed without writing a game file");
        m_saveStateSeen = false;
    }
}

void PlaythroughRun::watchAfterSave(int32_t frame) {
    if (!m_saveWritten || m_backAtTitle || FMCore::getInstance() == nullptr)
        return;
    // Refreshed before the milestone is tested, so it goes on following the inventory after that
    // milestone closes. It ends up with the total of the last field frame before the title.
    m_itemsAtQuit = itemTotal();
    if (!m_tracker.isOpen(PLAYTHROUGH_AFTER_SAVE))
        return;
    const Snapshot now = takeSnapshot();
    // Compares the count of each item, not the sum. Using one item and gaining another leaves the
    // total at 5 but still counts, and the text then reads "5 items held, 5 saved".
    if (now.items != m_saved.items) {
        m_tracker.reach(PLAYTHROUGH_AFTER_SAVE, frame,
                        countOf(m_itemsAtQuit, "item") + " held, " + std::to_string(itemTotal(m_saved.items)) + " saved");
    } else if (now.events != m_saved.events) {
        // The number of executed events can be the same on both sides when only a flag changed,
        // which is why the text names both possibilities.
        m_tracker.reach(PLAYTHROUGH_AFTER_SAVE, frame,
                        countOf(now.executedEvents(), "executed event") + ", " +
                            std::to_string(m_saved.executedEvents()) + " saved, or the event flags changed");
    }
}

void PlaythroughRun::watchMainMenu(int32_t frame) {
    const MainMenuRunRecord& menu = MainMenuRunLog::first();
    if (!m_tracker.isOpen(PLAYTHROUGH_MAIN_MENU) || menu.closedFrame < 0 || !isInFreeMovement())
        return;
    // Reached once the menu handed the field back after its status, fragments, items and missions
    // screens were visited.
    for (int32_t screen : {MainMenuRunLog::kScreenStatus, MainMenuRunLog::kScreenFragments, MainMenuRunLog::kScreenItems,
                           MainMenuRunLog::kScreenMissions}) {
        const MainMenuScreenRecord& record = MainMenuRunLog::screen(screen);
        // A screen opened twice and closed once is still up. An unvisited or open screen only
        // delays the milestone; nothing here misses it, so the screens may be visited over several
        // openings of the menu.
        if (record.opened == 0 || record.closed < record.opened)
            return;
    }
    m_tracker.reach(PLAYTHROUGH_MAIN_MENU, frame,
                    "opened at frame " + std::to_string(menu.openedFrame) + "; " + MainMenuRunLog::describeScreens() +
                        "; free movement again");
}

void PlaythroughRun::watchMenuScreens(int32_t frame) {
    const MainMenuScreenRecord& library = MainMenuRunLog::screen(MainMenuRunLog::kScreenLibrary);
    // Reached once a category of the library was opened and the library closed again.
    if (library.opened > 0 && library.uses > 0 && library.closed >= library.opened)
        m_tracker.reach(PLAYTHROUGH_LIBRARY, frame,
                        "opened from the main menu; categories opened: " + std::to_string(library.uses) +
                            "; closed again");
    const OptionRunRecord& options = OptionRunLog::first();
    // The option page's first record stays after it is written, so the open milestone is what
    // keeps it from being judged again in later frames.
    if (!options.recorded || !m_tracker.isOpen(PLAYTHROUGH_OPTIONS))
        return;
    // The settings file must keep the change: a page that changed nothing or could not write
    // misses the milestone.
    if (options.changes.empty() || !options.saveRan || options.status != kSavePollSaved)
        m_tracker.miss(PLAYTHROUGH_OPTIONS, OptionRunLog::describe(options));
    else
        m_tracker.reach(PLAYTHROUGH_OPTIONS, frame, OptionRunLog::describe(options));
}

void PlaythroughRun::watchCraft(int32_t frame) {
    const craft_rules::CraftTally& tally = craft_rules::craftTally();
    // The making station's second screen, the fragment reinforcement list, is visited too.
    const fragment_reinforcement::ReinforceTally& reinforced = fragment_reinforcement::reinforceTally();
    // The two tallies may fill in either order and in different visits. Nothing is missed here:
    // the milestone stays open until both have something and the player can walk again.
    if (tally.crafts == 0 || reinforced.listEntries == 0 || !isInFreeMovement())
        return;
    // An item without a name is reported by its number, as in "item 57 x1", instead of passing
    // null to std::string.
    const char* name = ItemTagTable::itemName(tally.item);
    m_tracker.reach(PLAYTHROUGH_CRAFT, frame,
                    "recipe " + std::to_string(tally.recipe) + " made " +
                        (name != nullptr ? std::string(name) : "item " + std::to_string(tally.item)) + " x" +
                        std::to_string(tally.count) + ", fragment reinforcement listed " +
                        std::to_string(reinforced.listed) + " fragments, free movement again");
}

void PlaythroughRun::watchPhone(int32_t frame) {
    const freespace::FreeSpaceRunRecord& phone = freespace::getFreeSpaceRunRecord();
    // The same record serves the phone opened from the title, so the variant must be the field's
    // or the extras would count as this visit.
    if (!m_tracker.isOpen(PLAYTHROUGH_PHONE) || !phone.recorded || phone.variant != freespace::kVariantField ||
        phone.closedFrame < 0 || !isInFreeMovement())
        return;
    // Reached once the phone was put away after it opened at least two different apps.
    std::vector<std::string> names;
    // An app is listed only if it does not appear among the entries before it, so openings 3, 5, 3
    // give two names in the order they were first opened.
    for (int32_t k = 0; k < phone.openedCount; ++k)
        if (std::find(phone.opened, phone.opened + k, phone.opened[k]) == phone.opened + k)
            names.push_back(freespace::getAppName(phone.opened[k]));
    // "chat", "chat and jukebox", "chat, jukebox and wallpaper".
    std::string opened;
    for (size_t k = 0; k < names.size(); ++k)
        opened += (k == 0 ? "" : k + 1 == names.size() ? " and " : ", ") + names[k];
    // The phone has already been put away here, so too few apps is a final miss and not a wait.
    // One app gives "the phone was put away after 1 app (chat)".
    if (names.size() < 2) {
        m_tracker.miss(PLAYTHROUGH_PHONE, "the phone was put away after " + countOf(int32_t(names.size()), "app") +
                                              (names.empty() ? std::string() : " (" + opened + ")"));
        return;
    }
    m_tracker.reach(PLAYTHROUGH_PHONE, frame,
                    "taken out on the field, apps " + opened + " opened and closed, put away at frame " +
                        std::to_string(phone.closedFrame) + "; free movement again");
}

void PlaythroughRun::watchMapChange(int32_t frame) {
    const FMWorld* world = FMWorld::getInstance();
    if (!m_tracker.isOpen(PLAYTHROUGH_MAP_CHANGE) || world == nullptr || !isInFreeMovement())
        return;
    // The map the field came up on after Continue; reached in free movement on any other.
    const int32_t map = world->getFieldMapId();
    if (m_tracker.isOpen(PLAYTHROUGH_CONTINUE) || m_firstMapAfterContinue < 0) {
        m_firstMapAfterContinue = map;
        return;
    }
    // Standing on the noted map only waits. With map 3 noted, free movement on map 7 goes on to
    // the report below.
    if (map == m_firstMapAfterContinue)
        return;
    // Each link may be missing, and null is passed down the chain. The terrain can be found only
    // through the scene, so the branch for a terrain uses the scene without testing it again.
    const FMStage* stage = world->getStage();
    const ambrix::AXField* scene = stage != nullptr ? stage->getField() : nullptr;
    const vxgl::CTerrain* terrain = scene != nullptr ? scene->getTerrain() : nullptr;
    const FMSkyManager* sky = world->getSkyManager();
    const char* tag = getFieldMapTag(map);
    std::string detail = "map " + std::to_string(map) + " (" + (tag != nullptr ? tag : "?") +
                         ") in free movement after the door on map " + std::to_string(m_firstMapAfterContinue) +
                         "; terrain ";
    if (terrain != nullptr)
        detail += std::to_string(terrain->getLeafCount()) + " leaves (" +
                  (scene->isTerrainEnabled() ? "drawn" : "not drawn: no terrain shader") + ")";
    else
        detail += "none";
    detail += ", sky " + std::string(sky != nullptr ? skyPresetName(sky->getSkyId()) : "none") + ", river " +
              (scene != nullptr && scene->getRiver().hasRiver() ? "up" : "none");
    m_tracker.reach(PLAYTHROUGH_MAP_CHANGE, frame, detail);
}

void PlaythroughRun::watchCostume(int32_t frame) {
    const GameModeManager* modes = getGameModeManager();
    if (!m_tracker.isOpen(PLAYTHROUGH_COSTUME) || modes == nullptr)
        return;
    // Remembered for the report only: a costume changed from another screen still reaches the
    // milestone, but the text says where the screen was opened from.
    if (modes->findModeAnyLayer(GAME_MODE_TYPE_SCHOOL_MAP, 0) != nullptr)
        m_schoolMapSeen = true;
    const bool costumeUp = modes->findModeAnyLayer(GAME_MODE_TYPE_COSTUME, 0) != nullptr;
    // The selections are noted once, on the first frame the screen is seen. They are the base for
    // every later comparison, so this must run before the check below that waits for the screen to
    // close.
    if (costumeUp && !m_costumeScreenSeen) {
        m_costumeScreenSeen = true;
        for (int32_t chara = 0; chara < UserDataCostume::kCharacterCount; ++chara)
            m_costumesBefore[size_t(chara)] = costume::getSelection(chara);
    }
    const FMWorld* world = FMWorld::getInstance();
    if (!m_costumeScreenSeen || costumeUp || world == nullptr || !isInFreeMovement())
        return;
    std::string changes;
    for (int32_t chara = 0; chara < UserDataCostume::kCharacterCount; ++chara) {
        const int32_t now = costume::getSelection(chara);
        const int32_t before = m_costumesBefore[size_t(chara)];
        // Lists each changed character with both values, such as "character 2 costume 0 → 3". A
        // costume changed and then changed back compares equal and is not listed.
        if (now != before)
            changes += (changes.empty() ? "" : ", ") + std::string("character ") + std::to_string(chara) +
                       " costume " + std::to_string(before) + " → " + std::to_string(now);
    }
    const std::string from = m_schoolMapSeen ? "the school map's changing room" : "a screen other than the school map";
    if (changes.empty()) {
        m_tracker.miss(PLAYTHROUGH_COSTUME, "the costume screen opened from " + from + " closed with no costume changed");
        return;
    }
    m_tracker.reach(PLAYTHROUGH_COSTUME, frame,
                    "opened from " + from + "; " + changes + "; back on map " + std::to_string(world->getFieldMapId()) +
                        " in free movement");
}

// Moves through stages, each kept in a member: the ending is noted, the clear save is written, the
// title is back, the extras phone is used and closed. A stage that is not complete returns and is
// taken up again in the next frame.
void PlaythroughRun::watchExtras(int32_t frame) {
    const GameModeManager* modes = getGameModeManager();
    if (!m_tracker.isOpen(PLAYTHROUGH_EXTRAS) || modes == nullptr)
        return;
    const SaveSlotActivity& activity = saveSlotActivity();
    if (m_endingEvent < 0) {
        if (ClearSaveGameMode::getRegistry().empty())
            return;
        const FMCore* field = FMCore::getInstance();
        const EventManager* events = field != nullptr ? field->getEventManager() : nullptr;
        const int32_t running = events != nullptr ? events->getRunningEventIndex() : -1;
        // 0 stands in when no event is running, because a negative value would mean that no ending
        // was seen and this stage would be entered again every frame.
        m_endingEvent = running >= 0 ? running : 0;
        m_writesBeforeEnding = activity.written;
        return;
    }
    // The title takes the game's save data back to a new game's, so the count is read at the save.
    if (m_clearSaveSlot < 0 && activity.written > m_writesBeforeEnding) {
        m_clearSaveSlot = activity.lastWrittenSlot;
        m_clearCount = UserDataGlobal::getClearSaveCount();
    }
    if (!m_titleAfterEnding) {
        // The title counts only once the field mode is gone as well, so a title found while the
        // field still exists does not end this stage.
        if (FMCore::getInstance() != nullptr || modes->findMode(GAME_MODE_TYPE_TITLE, 0) == nullptr)
            return;
        m_titleAfterEnding = true;
        // Both signs are needed: a game file written since the ending began and the flag in the
        // system data. The stage was marked done just above, so this is judged on the first title
        // frame only.
        if (m_clearSaveSlot < 0 || !SystemData::getFlagRecord0()) {
            m_tracker.miss(PLAYTHROUGH_EXTRAS, "the ending (event " + std::to_string(m_endingEvent) +
                                                   ") led back to the title without writing the clear save");
            return;
        }
    }
    // Reached once the extras phone from the title opened a screen and was closed again.
    const freespace::FreeSpaceRunRecord& phone = freespace::getFreeSpaceRunRecord();
    // The record may still describe the phone used on the field, so only the extras variant that
    // has closed is accepted.
    if (!phone.recorded || phone.variant != freespace::kVariantExtra || phone.closedFrame < 0)
        return;
    if (phone.openedCount == 0) {
        m_tracker.miss(PLAYTHROUGH_EXTRAS, "the extras closed without opening a screen");
        return;
    }
    std::string opened;
    for (int32_t k = 0; k < phone.openedCount; ++k)
        if (std::find(phone.opened, phone.opened + k, phone.opened[k]) == phone.opened + k)
            opened += (opened.empty() ? "" : ", ") + std::string(freespace::getAppName(phone.opened[k]));
    char file[32];
    std::snprintf(file, sizeof file, "GAMEDATA%02d.pcsave", m_clearSaveSlot);
    const char* ending = getEventIdName(m_endingEvent);
    m_tracker.reach(PLAYTHROUGH_EXTRAS, frame,
                    std::string("the ending ") + (ending != nullptr ? ending : "?") + " wrote the clear save " + file +
                        " (clear count " + std::to_string(m_clearCount) +
                        "); back at the title the extras phone opened " + opened + " and closed at frame " +
                        std::to_string(phone.closedFrame));
}

void PlaythroughRun::watchClearContinue(int32_t frame) {
    if (!m_tracker.isOpen(PLAYTHROUGH_CLEAR_CONTINUE))
        return;
    const SaveSlotActivity& activity = saveSlotActivity();
    if (m_readsAfterExtras < 0) {
        // Starts only after the extras milestone is closed and a clear save is known, and takes
        // the read count at that point. Loads before it, such as the earlier Continue, are not
        // counted.
        if (!m_tracker.isOpen(PLAYTHROUGH_EXTRAS) && m_clearSaveSlot >= 0)
            m_readsAfterExtras = activity.read;
        return;
    }
    if (activity.read <= m_readsAfterExtras)
        return;
    // The most recent read decides, so loading any other slot misses the milestone even though the
    // game may run well from it.
    if (activity.lastReadSlot != m_clearSaveSlot) {
        char file[32];
        std::snprintf(file, sizeof file, "GAMEDATA%02d.pcsave", activity.lastReadSlot);
        m_tracker.miss(PLAYTHROUGH_CLEAR_CONTINUE, std::string(file) + " was loaded, not the clear save");
        return;
    }
    const FMCore* field = FMCore::getInstance();
    const EventManager* events = field != nullptr ? field->getEventManager() : nullptr;
    // Must be remembered while the opener runs, because free movement is refused during a numbered
    // event and the opener is over by the time the checks below apply.
    if (events != nullptr && events->getRunningEventIndex() == kOpenerEvent)
        m_openerAfterClearContinue = true;
    if (!isInFreeMovement())
        return;
    const int32_t flag = UserDataEvent::getFlagValue(UserDataEvent::kFlagClearData);
    // The opener alone would also fit an ordinary new game, and the flag alone would not show that
    // the story began again, so both are required.
    if (!m_openerAfterClearContinue || flag != 1) {
        m_tracker.miss(PLAYTHROUGH_CLEAR_CONTINUE,
                       std::string("free movement after the clear save ") +
                           (m_openerAfterClearContinue ? "" : "without the opener; ") + "event flag 1 at " +
                           std::to_string(flag));
        return;
    }
    char file[32];
    std::snprintf(file, sizeof file, "GAMEDATA%02d.pcsave", m_clearSaveSlot);
    const int32_t map = FMWorld::getInstance()->getFieldMapId();
    const char* opener = getEventIdName(kOpenerEvent);
    m_tracker.reach(PLAYTHROUGH_CLEAR_CONTINUE, frame,
                    std::string(file) + " began a new play-through: " + (opener != nullptr ? opener : "?") +
                        " ran again, map " + std::to_string(map) + " in free movement, " +
                        countOf(takeSnapshot().executedEvents(), "executed event") + ", field maps known " +
                        std::to_string(knownFieldMaps()));
}

void PlaythroughRun::watchContinue(int32_t frame) {
    const SaveSlotActivity& activity = saveSlotActivity();
    const GameModeManager* modes = getGameModeManager();
    // The first part waits for the return to the title after a save; the second, in later frames,
    // judges what Continue loaded. m_backAtTitle separates them and also stops watchAfterSave().
    if (!m_backAtTitle) {
        if (m_fieldModeSeen && m_saveWritten && FMCore::getInstance() == nullptr && modes != nullptr &&
            modes->findMode(GAME_MODE_TYPE_TITLE, 0) != nullptr) {
            m_backAtTitle = true;
            // Only reads beyond this count belong to Continue: with 2 at the title, the load is
            // seen when the counter shows 3.
            m_readsAtTitle = activity.read;
            // Nothing can change between save and quit any more, so the verdict on that milestone
            // falls here.
            m_tracker.miss(PLAYTHROUGH_AFTER_SAVE,
                           "nothing that the game file keeps changed between the save and the quit, so Continue "
                           "cannot tell a loaded value from one left in memory");
            m_tracker.reach(PLAYTHROUGH_QUIT_TO_TITLE, frame, "the field closed, the title is up");
        }
        return;
    }
    if (!m_tracker.isOpen(PLAYTHROUGH_CONTINUE) || activity.read <= m_readsAtTitle || !isInFreeMovement())
        return;
    const FMCharacterCore* characters = FMGlobal::getCharacterCore();
    const FMICharacter* player = characters != nullptr ? characters->getPlayer() : nullptr;
    // Without a player there is no position to compare, so the check is put off to the next frame
    // and not counted as a difference.
    if (player == nullptr)
        return;
    Snapshot now = takeSnapshot();
    // Map and position come from the running field and not from the loaded save block, since the
    // question is where the game really put the player.
    now.map = FMWorld::getInstance()->getFieldMapId();
    const Vector3 at = player->getPosition();
    now.position[0] = at.getX();
    now.position[1] = at.getY();
    now.position[2] = at.getZ();
    std::string differences = describeDifference(m_saved, now);
    // A gimmick the file keeps taken (an opened box) must not stand on the map again.
    if (const FMGimmickManager* gimmicks = FMGlobal::getGimmickManager())
        for (const FMGimmickBase* gimmick : gimmicks->getPlacedGimmicks()) {
            const FMGimmickProperty* data = gimmick->getData();
            // A gimmick without data has no ID to look up and is skipped. The others are compared
            // with the IDs noted when the file was written.
            if (data != nullptr && m_saved.isTaken(data->fixID))
                differences += std::string(differences.empty() ? "" : "; ") + "gimmick " +
                               std::to_string(data->fixID) + " stands again though the file keeps it taken";
        }
    // Judged once, on the first free frame with a player, and all differences go into one message,
    // so a wrong map does not hide wrong items.
    if (!differences.empty()) {
        char file[32];
        std::snprintf(file, sizeof file, "GAMEDATA%02d.pcsave", activity.lastReadSlot);
        m_tracker.miss(PLAYTHROUGH_CONTINUE, std::string(file) + " loaded, but " + differences);
        return;
    }
    std::string quitNote;
    // Added when the total at the quit was not the loaded one: 5 saved, 6 held at the quit and 5
    // now shows that the load replaced what was in memory.
    if (m_itemsAtQuit != itemTotal(now.items))
        quitNote = " (" + std::to_string(m_itemsAtQuit) + " held at the quit)";
    m_tracker.reach(PLAYTHROUGH_CONTINUE, frame,
                    placeText(now.map, now.position) + ", " + countOf(itemTotal(), "item") + ", " +
                        countOf(now.executedEvents(), "executed event") + " and " +
                        countOf(m_saved.takenCount, "taken gimmick") + " as saved" + quitNote);
}

void PlaythroughRun::print(int32_t lastFrame) {
    if (!isActive())
        return;
    // The tracker is told that the run is over before its summary is read. The lines go to
    // standard output, whereas the announcements made during the run go to standard error.
    m_tracker.endRun(lastFrame);
    for (const std::string& line : m_tracker.summary())
        std::printf("nerith: playthrough: %s\n", line.c_str());
}
