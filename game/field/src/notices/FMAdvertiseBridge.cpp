// The running field as the notices see it.
#include "field/notices/FMAdvertiseBridge.h"

#include "ambrix/model/AXModelBase.h"
#include "ambrix/core/GraphicsSettings.h"
#include "camera/Camera.h"
#include "camera/PositionTarget.h"
#include "core/event/EventManager.h"
#include "data/sound/SeRequest.h"
#include "data/text/TextTable.h"
#include "event/chara/Chara.h"
#include "field/brain/FMBrainBase.h"
#include "field/character/FMCharacterCore.h"
#include "field/mode/FMFrontState.h"
#include "field/mode/FMModeLink.h"
#include "field/data/FMDataInformation.h"
#include "field/camera/FMFieldCamera.h"
#include "field/mode/FMGlobal.h"
#include "field/character/FMICharacter.h"
#include "field/world/FMWorldFacts.h"
#include "field/gimmick/FMGimmickBase.h"
#include "field/gimmick/FMGimmickManager.h"
#include "freespace/music/BgmListMgr.h"
#include "freespace/tablechat/TableChatRules.h"
#include "freespace/tables/FreeSpaceXml.h"
#include "save/sections/UserDataEvent.h"
#include "save/sections/UserDataMission.h"
#include "save/sections/UserDataSNS.h"
#include "vxgl/collision/Frustum.h"

namespace {

// The model point an icon hangs over.
constexpr int32_t kIconJoint = 4;

// The field camera the notices project onto.
Camera* noticeCamera() {
    const FMFieldCamera* holder = FMGlobal::getFieldCamera();
    return holder != nullptr ? holder->getCamera() : nullptr;
}

// Screen pixels (y down) and the negated clip depth of a character's icon point.
bool projectCharacter(const FMICharacter* character, Vector3& pixels) {
    Camera* camera = noticeCamera();
    // The icon point is taken from the model, so a character without one cannot be projected. On
    // false, pixels keeps its old value.
    if (character == nullptr || character->getModel() == nullptr || camera == nullptr)
        return false;
    pixels = camera->projectToScreenDepth(getCharaPoint(*character->getModel(), kIconJoint));
    return true;
}

// Searches the player first, then NPCs, enemies and objects, and returns the first match. If two
// characters shared a map symbol, the earlier group would win. Empty places in the lists are
// skipped.
FMICharacter* findByMapSymbol(int32_t key) {
    const FMCharacterCore* core = FMGlobal::getCharacterCore();
    if (core == nullptr)
        return nullptr;
    if (FMICharacter* player = core->getPlayer(); player != nullptr && player->getMapSymbol() == key)
        return player;
    for (size_t i = 0; i < core->getNpcCount(); ++i)
        if (FMICharacter* c = core->getNpcAt(i); c != nullptr && c->getMapSymbol() == key)
            return c;
    for (size_t i = 0; i < core->getEnemyCount(); ++i)
        if (FMICharacter* c = core->getEnemyAt(i); c != nullptr && c->getMapSymbol() == key)
            return c;
    for (size_t i = 0; i < core->getObjectCount(); ++i)
        if (FMICharacter* c = core->getObjectAt(i); c != nullptr && c->getMapSymbol() == key)
            return c;
    return nullptr;
}

} // namespace

bool FMAdvertiseBridge::isNumberedEventRunning() const {
    // No running queue counts as no event.
    const EventManager* events = FMModeLink::runningEventQueue();
    return events != nullptr && events->isNumberedEventRunning();
}

int32_t FMAdvertiseBridge::getFrontStateId() const {
    return FMFrontState::getId();
}

int32_t FMAdvertiseBridge::getCurrentAreaKind() const { return getFieldMapKind(getCurrentFieldMapId()); }

bool FMAdvertiseBridge::hasPlayer() const { return FMGlobal::getPlayer() != nullptr; }

// 0 stands for no player and for no brain as well, so a caller cannot tell these from a brain
// whose state is 0.
int32_t FMAdvertiseBridge::getPlayerBrainState() const {
    const FMICharacter* player = FMGlobal::getPlayer();
    const FMBrainBase* brain = player != nullptr ? player->getBrain() : nullptr;
    return brain != nullptr ? brain->getState() : 0;
}

const char* FMAdvertiseBridge::getAreaNameText(int32_t map) const {
    const FMDataInformation* information = FMDataInformation::getInstance();
    // A missing table is folded into a negative text id, so both end in null.
    // FMAdvertiseCore::setMapName answers null by keeping the name it has.
    const int32_t nameText = information != nullptr ? information->getAreaNameTextId(map) : -1;
    return nameText >= 0 ? TextTable::getText(nameText) : nullptr;
}

// The key is a map symbol, the same value under which FMAdvertiseCore files its character icons.
// False tells that class to close the icon.
bool FMAdvertiseBridge::projectCharacterByKey(int32_t key, Vector3& pixels) const {
    return projectCharacter(findByMapSymbol(key), pixels);
}

// Looks up by character id instead of map symbol, as the emotion icons are filed; the two kinds of
// number must not be mixed.
bool FMAdvertiseBridge::projectCharacterByCharaId(int32_t charaId, Vector3& pixels) const {
    const FMCharacterCore* core = FMGlobal::getCharacterCore();
    return projectCharacter(core != nullptr ? core->findByCharaId(charaId) : nullptr, pixels);
}

bool FMAdvertiseBridge::projectLeadCharacter(Vector3& pixels) const {
    const FMCharacterCore* core = FMGlobal::getCharacterCore();
    // The lead character is the one whose id is stored in flag value 4. It is looked up anew on
    // each call, so a changed flag takes effect at once.
    return projectCharacter(core != nullptr ? core->findByCharaId(UserDataEvent::getFlagValue4()) : nullptr, pixels);
}

// Uses the same lookup as projectLeadCharacter, so the target handed to an icon and the projected
// position belong to one character.
const FMIconTarget* FMAdvertiseBridge::getLeadIconTarget() const {
    const FMCharacterCore* core = FMGlobal::getCharacterCore();
    return core != nullptr ? core->findByCharaId(UserDataEvent::getFlagValue4()) : nullptr;
}

// pixels and inView are written only when the gimmick and the camera both exist; otherwise the
// caller's values stay.
bool FMAdvertiseBridge::projectGimmick(int32_t gimmickId, Vector3& pixels, bool& inView) const {
    const FMGimmickManager* gimmicks = FMGlobal::getGimmickManager();
    const FMGimmickBase* gimmick = gimmicks != nullptr ? gimmicks->findGimmickByIndex(gimmickId) : nullptr;
    Camera* camera = noticeCamera();
    if (gimmick == nullptr || camera == nullptr)
        return false;
    pixels = camera->projectToScreenDepth(gimmick->getPosition());
    // In view: the gimmick meets the view volume of a camera that has a controller.
    const FMFieldCamera* holder = FMGlobal::getFieldCamera();
    // Without a controller the gimmick counts as out of view, yet it still gets its screen
    // position and the call still returns true.
    inView = holder != nullptr && holder->hasController() &&
             isInView(camera->getViewProjection(), gimmick->getBounds(), gimmick->getPosition());
    return true;
}

bool FMAdvertiseBridge::isInView(const Matrix4& viewProjection, const ambrix::OrientedBox* bounds,
                                 const Vector3& position) {
    vxgl::S_COLL_FRUSTUM frustum;
    // The planes are built for a clip depth of 0 to 1, so the matrix passed in must use that
    // range. With another range the near plane would be misplaced.
    vxgl::buildFrustumPlanesByHandedness(frustum, viewProjection, vxgl::kFrustumDepthZeroToOne);
    // A gimmick without a box is tested as a single point, so it drops out of view as soon as its
    // position leaves the volume, however large its model is.
    if (bounds == nullptr)
        return vxgl::isInsideFrustum(frustum, vxgl::S_FLOAT_VECTOR4(position.getX(), position.getY(), position.getZ(), 1.0f));
    // w is 0 for the axes and half extents, which are directions and sizes, and 1 for the centre,
    // which is a point.
    const auto row = [](const float* v) { return vxgl::S_FLOAT_VECTOR4(v[0], v[1], v[2], 0.0f); };
    const vxgl::S_FLOAT_VECTOR4 axes[3] = {row(bounds->axes[0]), row(bounds->axes[1]), row(bounds->axes[2])};
    vxgl::S_COLL_OBB box;
    vxgl::initObbFromRows(box,
                          vxgl::S_FLOAT_VECTOR4(bounds->centre.getX(), bounds->centre.getY(), bounds->centre.getZ(), 1.0f),
                          axes,
                          vxgl::S_FLOAT_VECTOR4(bounds->halfExtents.getX(), bounds->halfExtents.getY(),
                                          bounds->halfExtents.getZ(), 0.0f));
    // The box test takes the gimmick's extent into account, so its position may lie off screen
    // while a part still counts as in view. The box brings its own centre; position is not used
    // here.
    return vxgl::isInFrustum(box, frustum);
}

// Width and height are returned as floats because toLayoutPosition divides by them.
float FMAdvertiseBridge::getScreenWidth() const { return float(ambrix::getScreenWidth()); }

float FMAdvertiseBridge::getScreenHeight() const { return float(ambrix::getScreenHeight()); }

// ---- the news header ----

bool FMAdvertiseBridge::isNormalFieldState() const {
    return FMFrontState::getId() == FMAdvertiseCore::kStateNormal;
}

bool FMAdvertiseBridge::isAppUnlocked(int32_t app) const {
    // The app's channel record: -1 opens it from the start; without the tables no app shows.
    const freespace::FreeSpaceXml* tables = freespace::FreeSpaceXml::peekInstance();
    const freespace::FreeSpaceChannelRecord* channel = tables != nullptr ? tables->getChannel(app) : nullptr;
    // With a startEvent of 12, for example, the app appears once event 12 has been executed. An
    // app without a channel record stays hidden.
    return channel != nullptr && (channel->startEvent == -1 || UserDataEvent::isExecuted(channel->startEvent));
}

namespace {

// These are the app numbers that appHasNews tells apart; other numbers never have news there.
constexpr int32_t kChatApp = 0;
constexpr int32_t kMusicApp = 1;
constexpr int32_t kJournalApp = 2;
constexpr int32_t kTrainGameApp = 3;
constexpr int32_t kStuffedApp = 4;
// The header looks at the first ten journal entries and the first six hide-and-seek entries.
constexpr int32_t kJournalNewsFlags = 10;
constexpr int32_t kStuffedNewsFlags = 6;
// An entry's state byte: 0 unseen, 1 new, 2 read; only a new entry is news.
constexpr uint8_t kEntryNew = 1;

// exists is asked first, so get is not called before there is a list.
bool hasNewTrack() { return BgmListMgr::exists() && BgmListMgr::get()->hasNewEntry(); }

// Stops at the first new entry: the states 0, 2, 1 give true at the third byte, while 0, 2, 2 give
// false. The array must hold at least count bytes, and a count of 0 gives false.
bool anyNewEntry(const uint8_t* states, int32_t count) {
    for (int32_t i = 0; i < count; ++i)
        if (states[i] == kEntryNew)
            return true;
    return false;
}

// anyNewEntry has no bounds check, so the build fails here if a count is raised beyond the bytes
// that the save section holds.
static_assert(kJournalNewsFlags <= UserDataSNS::kJournalBytes && kStuffedNewsFlags <= UserDataSNS::kStuffedBytes);

} // namespace

// Each app has its own source of news. The app's lock is not looked at here, so a caller that
// cares must ask isAppUnlocked as well.
bool FMAdvertiseBridge::appHasNews(int32_t app) const {
    if (app == kChatApp)
        return TableChat::anyHasNews();
    if (app == kMusicApp)
        return hasNewTrack();
    if (app == kJournalApp)
        return anyNewEntry(UserDataSNS::journal(), kJournalNewsFlags);
    // The raising app's next question is ready once enough ordinary map entries were counted.
    if (app == kTrainGameApp)
        return UserDataSNS::isMapChangeCountFull();
    if (app == kStuffedApp)
        return anyNewEntry(UserDataSNS::stuffed(), kStuffedNewsFlags);
    return false;
}

// One mission in state 1 is enough; the search stops there. The states are read afresh on each
// call and nothing is remembered between calls.
bool FMAdvertiseBridge::hasNewMission() const {
    for (int32_t mission = 0; mission < UserDataMission::kMissionCount; ++mission)
        if (UserDataMission::isState1(mission))
            return true;
    return false;
}

void FMAdvertiseBridge::playSe(int32_t id) { SoundUtil::playSe(id); }
