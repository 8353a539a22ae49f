// The field's character core: lists, lookups and the frame jobs.
#include "field/character/FMCharacterCore.h"

#include <algorithm>
#include <cmath>
#include <limits>

#include "ambrix/task/JobManager.h"
#include "ambrix/task/JobSection.h"
#include "camera/Camera.h"
#include "core/event/EventManager.h"
#include "event/Balloon.h"
#include "event/chara/Chara.h"
#include "field/brain/FMBrainBase.h"
#include "field/mode/FMModeLink.h"
#include "field/character/FMEnemy.h"
#include "field/character/FMNpc.h"
#include "field/character/FMObject.h"
#include "field/character/FMPlayer.h"
#include "field/camera/FMFieldCamera.h"
#include "field/effect/FMEffectCore.h"
#include "field/mode/FMGlobal.h"
#include "field/character/FMICharacter.h"
#include "field/world/FMWorldFacts.h"

namespace {

// The name is the key by which registerJobs finds the section for a job and teardown removes it,
// so a renamed section must be renamed there too.
struct CharaCoreSectionDef {
    const char* name;
    uint32_t order;
};

// The player's post-update has a section of its own, run before "CC-Preanimate" (same key, added
// first): it writes the player's position back from its collision body, and the NPC and enemy
// brains that "CC-Preanimate" steps read that position. Sharing one section, the two ran at the
// same time on different workers, so a brain saw this frame's position or the last one's as the
// workers happened to be scheduled, and a seeded run did not repeat under load.
constexpr CharaCoreSectionDef kCharaCoreSections[] = {
    {"CC-PostPlayer", 17},
    {"CC-Preanimate", 17},
    {"CC-Animate", 18},
    {"CC-Postanimate", 19},
};

// A static inside the function is built on first use, so the factory is ready even for a caller
// that runs during static initialisation.
FMCharacterCore::Factory& charaCoreFactory() {
    static FMCharacterCore::Factory factory = FMCharacterCore::defaultFactory();
    return factory;
}

// Looks the core up through FMGlobal at each call, so the pointer given to the effects holds no
// reference to one particular core and simply answers false while none is published.
bool clearDropOfPublishedCore() {
    const FMCharacterCore* characters = FMGlobal::getCharacterCore();
    return characters != nullptr && characters->isClearDropActive();
}

// Returns false and leaves position untouched while no player is published.
bool positionOfPublishedPlayer(Vector3& position) {
    const FMICharacter* player = FMGlobal::getPlayer();
    if (player == nullptr)
        return false;
    position = player->getPosition();
    return true;
}

} // namespace

FMCharacterCore::Factory FMCharacterCore::defaultFactory() {
    Factory factory;
    factory.player = [](int32_t charaId) -> FMICharacter* { return new FMPlayer(charaId, -1, 0, 0, 0); };
    factory.npc = [](int32_t charaId, int32_t mapIndex, int32_t modelParam,
                     const FMDataNpcOutput* placement, bool createNow) -> FMICharacter* {
        return new FMNpc(charaId, 47, BRAIN_MODE_NPC, mapIndex, modelParam, -1, placement, createNow);
    };
    factory.enemy = [](int32_t charaId, const FMEnemyPlacement* row, int32_t kind) -> FMICharacter* {
        return new FMEnemy(charaId, -1, 0, row, kind, -1);
    };
    factory.object = [](int32_t charaId, const Vector3& shapeSize, int32_t flag) -> FMICharacter* {
        // The flag is not passed on: an object is built as (id, 0, -1) and its behaviour comes from
        // its placement row, so nothing in the object would read the flag.
        (void)flag;
        // The scale is set before the object is handed back, so it is in place when createObject
        // calls recreateModel.
        auto* object = new FMObject(charaId, 0, -1);
        object->setObjectScale(shapeSize);
        return object;
    };
    return factory;
}

// Replaces the factory for whichever core creates characters next; characters that already exist
// are not affected.
void FMCharacterCore::setFactory(const Factory& factory) { charaCoreFactory() = factory; }
const FMCharacterCore::Factory& FMCharacterCore::getFactory() { return charaCoreFactory(); }

FMCharacterCore::FMCharacterCore() {
    // The effects read the published characters through these.
    FMEffectCore::setCharacterReads({&clearDropOfPublishedCore, &positionOfPublishedPlayer});
    // Room to avoid early reallocations, not a limit on the number of characters.
    m_npcs.reserve(32);
    m_balloonCharacters.reserve(32);
    m_enemies.reserve(32);
    for (std::atomic<uint32_t>& cursor : m_cursors)
        cursor.store(0, std::memory_order_relaxed);
}

FMCharacterCore::~FMCharacterCore() { teardown(); }

// ---- set-up ----

void FMCharacterCore::createSections() {
    m_respawnTimer = 0.0f;
    m_respawnPending = false;
    m_respawnDue = false;
    m_enemyCandidates.clear();
    ambrix::IJobManager* jobs = getFieldWorldJobs();
    // m_sectionsAdded keeps a second call from adding the sections twice, and tells teardown that
    // there are sections to remove.
    if (jobs != nullptr && !m_sectionsAdded) {
        for (const CharaCoreSectionDef& def : kCharaCoreSections)
            if (ambrix::JobSection* section = ambrix::createJobSection(def.name, def.order))
                jobs->addSection(section);
        m_sectionsAdded = true;
    }
    // Comes after the sections are added because the jobs are placed into them by name.
    registerJobs();
}

void FMCharacterCore::registerJobs() {
    ambrix::IJobManager* jobs = getFieldWorldJobs();
    if (jobs == nullptr)
        return;
    // The list jobs are added once per worker. The copies do not split the list up front: they
    // draw entries from a shared cursor in shareList, so a worker that gets cheap characters
    // simply takes more of them. Jobs that handle one character, or that change the lists, are
    // added once.
    const int32_t workers = jobs->getWorkerCount();
    using Core = FMCharacterCore;
    addJobToSection(jobs, "Physics", "animateClearDrop", &Core::jobAnimateClearDrop);
    addJobToSection(jobs, "Chara", "animatePlayer", &Core::jobAnimatePlayer);
    addJobToSection(jobs, "Chara", "animateBaloon", &Core::jobAnimateBalloon);
    addJobToSection(jobs, "CC-PostPlayer", "postAnimatePlayer", &Core::jobPostAnimatePlayer);
    addJobToSection(jobs, "CC-Preanimate", "preAnimateChara", &Core::jobPreAnimateChara);
    for (int32_t i = 0; i < workers; ++i)
        addJobToSection(jobs, "CC-Animate", "animateEnemy", &Core::jobAnimateEnemy);
    for (int32_t i = 0; i < workers; ++i)
        addJobToSection(jobs, "CC-Animate", "animateNPC", &Core::jobAnimateNpc);
    for (int32_t i = 0; i < workers; ++i)
        addJobToSection(jobs, "CC-Animate", "animateObject", &Core::jobAnimateObject);
    for (int32_t i = 0; i < workers; ++i) {
        addJobToSection(jobs, "CC-Postanimate", "postAnimateNPC", &Core::jobPostAnimateNpc);
        addJobToSection(jobs, "CC-Postanimate", "postAnimateObject", &Core::jobPostAnimateObject);
        addJobToSection(jobs, "CC-Postanimate", "postAnimateChara", &Core::jobPostAnimateEnemy);
    }
    addJobToSection(jobs, "PostChara", "entryMovingPlayer", &Core::jobEntryMovingPlayer);
    for (int32_t i = 0; i < workers; ++i) {
        addJobToSection(jobs, "PostChara", "entryMovingEnemy", &Core::jobEntryMovingEnemy);
        addJobToSection(jobs, "PostChara", "entryMovingNpc", &Core::jobEntryMovingNpc);
    }
    addJobToSection(jobs, "PostChara", "animateFadeout", &Core::jobAnimateFadeout);
}

// The NPC and enemy lists are emptied by their own functions, the objects by a loop of their own,
// and the sections go last, after unregisterJobs.
void FMCharacterCore::teardown() {
    removeAllNpcs();
    removeAllEnemies();
    // Objects go whether or not the field-map mode still exists: nothing else would free them.
    for (FMICharacter* object : m_objects)
        destroy(object);
    m_objects.clear();
    destroyPlayer();
    unregisterJobs();
    if (!m_sectionsAdded)
        return;
    // Cleared before the job manager is looked up, so a later teardown does not try again when the
    // manager is already gone.
    m_sectionsAdded = false;
    ambrix::IJobManager* jobs = getFieldWorldJobs();
    if (jobs == nullptr)
        return;
    // Only sections that the manager actually gave back are destroyed.
    for (const CharaCoreSectionDef& def : kCharaCoreSections)
        if (ambrix::IJobSection* section = jobs->removeSection(def.name))
            ambrix::destroyJobSection(section);
}

// ---- ownership ----

bool FMCharacterCore::isBorrowed(const FMICharacter* character) const {
    // A borrowed character was handed in from outside: the core uses it but does not delete it.
    return std::find(m_borrowed.begin(), m_borrowed.end(), character) != m_borrowed.end();
}

// Drops the balloon entries and owner slots that refer to the character, then deletes it. It does
// not take the character out of m_npcs, m_enemies or m_objects; the callers do that, as a leftover
// entry would point to freed memory.
void FMCharacterCore::destroy(FMICharacter* character) {
    if (character == nullptr)
        return;
    eraseBalloonsOf(character);
    // The predicate does two jobs: it nulls the outside pointer registered with bindObjectOwner
    // and then reports the entry for removal.
    std::erase_if(m_objectOwners, [character](const std::pair<const FMICharacter*, FMICharacter**>& owner) {
        if (owner.first != character)
            return false;
        *owner.second = nullptr;
        return true;
    });
    // A borrowed character is forgotten and left alive for its owner.
    if (isBorrowed(character)) {
        std::erase(m_borrowed, character);
        return;
    }
    delete character;
}

// Destroys the character only if the list holds it, so a null or unknown pointer returns false
// without being used. The pointer is taken by value, so it stays valid here even when destroy
// nulls the caller's registered slot.
bool FMCharacterCore::eraseAndDestroy(std::vector<FMICharacter*>& list, FMICharacter* character) {
    auto it = std::find(list.begin(), list.end(), character);
    if (character == nullptr || it == list.end())
        return false;
    list.erase(it);
    destroy(character);
    return true;
}

void FMCharacterCore::eraseBalloonsOf(FMICharacter* character) {
    std::erase(m_balloonCharacters, character);
}

// -1 stands for a missing character or a character without a model.
int32_t FMCharacterCore::fieldIdOf(const FMICharacter* character) {
    if (character == nullptr || character->getModel() == nullptr)
        return -1;
    return character->getModel()->getFieldId();
}

void FMCharacterCore::setPlayer(FMICharacter* player) {
    // Setting the same player again must not destroy it; a different one replaces and releases the
    // old player first.
    if (m_player != nullptr && m_player != player)
        destroyPlayer();
    m_player = player;
    // Marking the player as borrowed is what keeps destroyPlayer from deleting it. The check
    // avoids a duplicate entry when the same player is set twice.
    if (player != nullptr && !isBorrowed(player))
        m_borrowed.push_back(player);
    // A player handed in from outside is published like one this core made.
    if (player != nullptr)
        FMGlobal::setPlayer(player);
    else
        FMGlobal::unsetPlayer();
}

// Makes the core forget the character without deleting it, in contrast to destroy. Whoever calls
// this is responsible for the character from then on.
void FMCharacterCore::remove(FMICharacter* character) {
    if (m_player == character) {
        m_player = nullptr;
        // The published pointer is withdrawn only if it is this character, so a player published
        // by someone else stays.
        if (FMGlobal::getPlayer() == character)
            FMGlobal::unsetPlayer();
    }
    std::erase(m_enemies, character);
    std::erase(m_npcs, character);
    std::erase(m_objects, character);
    std::erase(m_balloonCharacters, character);
    std::erase(m_borrowed, character);
}

// ---- player ----

FMICharacter* FMCharacterCore::createPlayer(int32_t charaId) {
    // The old player goes before the new one is made, so a failing factory leaves the core without
    // a player and not with the previous one.
    destroyPlayer();
    const Factory& factory = getFactory();
    if (!factory.player)
        return nullptr;
    m_player = factory.player(charaId);
    if (m_player == nullptr)
        return nullptr;
    // Runs before publication, so code that reads the player through FMGlobal gets an initialised
    // one.
    m_player->initialize();
    FMGlobal::setPlayer(m_player);
    return m_player;
}

bool FMCharacterCore::updatePlayerInput(float dt, float cameraYaw) {
    // FMPlayer has an input path of its own. A player of another type, from a replaced factory or
    // from setPlayer, is steered through its brain, and not while that brain is on hold.
    if (auto* player = dynamic_cast<FMPlayer*>(m_player)) {
        player->runInput(dt, cameraYaw);
    } else if (m_player != nullptr) {
        FMBrainBase* brain = m_player->getBrain();
        if (brain != nullptr && !brain->isHold())
            brain->control(dt, cameraYaw);
    }
    return true;
}

bool FMCharacterCore::destroyPlayer() {
    if (m_player != nullptr) {
        FMICharacter* player = m_player;
        // Cleared before destruction, so the core no longer offers the player while it is being
        // destroyed.
        m_player = nullptr;
        destroy(player);
    }
    // Done even when this core had no player, so nothing stays published after the call.
    FMGlobal::unsetPlayer();
    return true;
}

// ---- objects ----

FMICharacter* FMCharacterCore::createObject(int32_t charaId, const Vector3& shapeSize, int32_t flag) {
    // Objects are created only while the field-map mode exists, and -1 is not a valid chara id.
    if (FMModeLink::get() == nullptr || charaId == -1)
        return nullptr;
    const Factory& factory = getFactory();
    if (!factory.object)
        return nullptr;
    FMICharacter* object = factory.object(charaId, shapeSize, flag);
    if (object == nullptr)
        return nullptr;
    // The object enters the list after its model has been requested and its collision sync
    // switched off, so code that walks the list meets it set up.
    object->recreateModel(false);
    object->setCollisionSync(false);
    m_objects.push_back(object);
    return object;
}

// The caller's pointer is nulled only when the object was in the list and has been destroyed.
// After false it still holds its old value.
bool FMCharacterCore::removeObject(FMICharacter** object) {
    if (object == nullptr || *object == nullptr)
        return false;
    if (!eraseAndDestroy(m_objects, *object))
        return false;
    *object = nullptr;
    return true;
}

// Registers an outside pointer that destroy nulls when the object goes. The slot must stay valid
// as long as the object does, since destroy writes through it. Objects not in the list are
// refused.
void FMCharacterCore::bindObjectOwner(FMICharacter* object, FMICharacter** slot) {
    if (object != nullptr && slot != nullptr && std::find(m_objects.begin(), m_objects.end(), object) != m_objects.end())
        m_objectOwners.emplace_back(object, slot);
}

bool FMCharacterCore::removeObjectByFieldId(int32_t fieldId) {
    FMICharacter* object = findObjectByFieldId(fieldId);
    // removeObject nulls the local copy; an id that is not found gives null and therefore false.
    return removeObject(&object);
}

void FMCharacterCore::removeAllObjects() {
    // Does nothing once the field-map mode is gone, which is why teardown frees the objects with a
    // loop of its own.
    if (FMModeLink::get() == nullptr)
        return;
    for (FMICharacter* object : m_objects)
        destroy(object);
    m_objects.clear();
}

namespace {

FMICharacter* findCharaInList(const std::vector<FMICharacter*>& list, int32_t charaId) {
    for (FMICharacter* character : list)
        if (character != nullptr && character->getCharaId() == charaId)
            return character;
    return nullptr;
}

// The model is tested here because fieldIdOf gives -1 without one; otherwise a search for -1 would
// return a character that has no model.
FMICharacter* findFieldIdInList(const std::vector<FMICharacter*>& list, int32_t fieldId) {
    for (FMICharacter* character : list)
        if (character != nullptr && character->getModel() != nullptr &&
            FMCharacterCore::fieldIdOf(character) == fieldId)
            return character;
    return nullptr;
}

} // namespace

FMICharacter* FMCharacterCore::findObjectByCharaId(int32_t charaId) const { return findCharaInList(m_objects, charaId); }
FMICharacter* FMCharacterCore::findObjectByFieldId(int32_t fieldId) const { return findFieldIdInList(m_objects, fieldId); }

// ---- NPCs ----

FMICharacter* FMCharacterCore::findNpcByCharaId(int32_t charaId) const { return findCharaInList(m_npcs, charaId); }
FMICharacter* FMCharacterCore::findNpcByFieldId(int32_t fieldId) const { return findFieldIdInList(m_npcs, fieldId); }

// Compares squared distances in the XZ plane, so height plays no part and no root is needed. On a
// tie the earlier entry wins, and an empty list gives null.
FMICharacter* FMCharacterCore::findNearestNpc(const Vector3& position) const {
    FMICharacter* nearest = nullptr;
    float best = std::numeric_limits<float>::max();
    for (FMICharacter* npc : m_npcs) {
        const Vector3& p = npc->getStoredPosition();
        const float dx = p[0] - position[0];
        const float dz = p[2] - position[2];
        const float d = dx * dx + dz * dz;
        if (nearest == nullptr || d < best) {
            nearest = npc;
            best = d;
        }
    }
    return nearest;
}

bool FMCharacterCore::removeNpcByCharaId(int32_t charaId) { return eraseAndDestroy(m_npcs, findNpcByCharaId(charaId)); }
bool FMCharacterCore::removeNpcByFieldId(int32_t fieldId) { return eraseAndDestroy(m_npcs, findNpcByFieldId(fieldId)); }

void FMCharacterCore::removeAllNpcs() {
    std::vector<FMICharacter*> npcs;
    // The member list is emptied before the first character is destroyed, so code reached from a
    // destructor finds no half-destroyed entries and cannot disturb this loop.
    npcs.swap(m_npcs);
    for (FMICharacter* npc : npcs)
        destroy(npc);
    // The balloon lists are emptied as a whole, not just for the NPCs destroyed above.
    m_balloonCharacters.clear();
    m_balloons.clear();
}

// ---- enemies ----

FMICharacter* FMCharacterCore::findEnemyByCharaId(int32_t charaId) const { return findCharaInList(m_enemies, charaId); }
FMICharacter* FMCharacterCore::findEnemyByFieldId(int32_t fieldId) const { return findFieldIdInList(m_enemies, fieldId); }

void FMCharacterCore::removeAllEnemies() {
    std::vector<FMICharacter*> enemies;
    // Swapped out first for the same reason as in removeAllNpcs.
    enemies.swap(m_enemies);
    for (FMICharacter* enemy : enemies)
        destroy(enemy);
}

// Holds or releases the enemies through their brains; an enemy without a brain is passed over.
void FMCharacterCore::setEnemiesWaiting(bool on) {
    for (FMICharacter* enemy : m_enemies)
        if (FMBrainBase* brain = enemy->getBrain())
            brain->setHold(on);
}

// Covers the player, the NPCs and the enemies. The objects are not visited.
void FMCharacterCore::stopAllChatter() {
    const auto stop = [](FMICharacter* character) {
        if (character != nullptr)
            if (FMBrainBase* brain = character->getBrain())
                brain->stopChatter();
    };
    stop(m_player);
    for (FMICharacter* npc : m_npcs)
        stop(npc);
    for (FMICharacter* enemy : m_enemies)
        stop(enemy);
}

// ---- any character ----

FMICharacter* FMCharacterCore::getCharacter(int32_t charaId) const {
    if (charaId < 0 || charaId > kMaxCharaId)
        return nullptr;
    // 0 stands for the player whatever chara id it carries. Without a player the id is searched
    // for in the lists like any other.
    if (charaId == 0 && m_player != nullptr)
        return m_player;
    if (FMICharacter* npc = findNpcByCharaId(charaId))
        return npc;
    if (FMICharacter* enemy = findEnemyByCharaId(charaId))
        return enemy;
    return findObjectByCharaId(charaId);
}

// Searches NPCs, enemies and objects before the player, so on a shared field id the player comes
// last.
FMICharacter* FMCharacterCore::findByFieldId(int32_t fieldId) const {
    if (FMICharacter* npc = findNpcByFieldId(fieldId))
        return npc;
    if (FMICharacter* enemy = findEnemyByFieldId(fieldId))
        return enemy;
    if (FMICharacter* object = findObjectByFieldId(fieldId))
        return object;
    if (m_player != nullptr && m_player->getModel() != nullptr && fieldIdOf(m_player) == fieldId)
        return m_player;
    return nullptr;
}

// The NPC is matched by chara id and the enemy by field id. The second removal runs only if the
// first found nothing, so one call takes out at most one kind of character.
bool FMCharacterCore::removeByCharaId(int32_t charaId, int32_t fieldId) {
    return removeNpcByCharaId(charaId) || removeEnemyByFieldId(fieldId, kEnemyGone);
}

bool FMCharacterCore::removeByFieldId(int32_t fieldId) {
    return removeNpcByFieldId(fieldId) || removeEnemyByFieldId(fieldId, kEnemyGone) || removeObjectByFieldId(fieldId);
}

// Appends to what out already holds and does not clear it. The player, if there is one, comes
// last.
void FMCharacterCore::collectAll(std::vector<FMICharacter*>& out) const {
    out.reserve(out.size() + m_npcs.size() + m_enemies.size() + m_objects.size() + 1);
    out.insert(out.end(), m_npcs.begin(), m_npcs.end());
    out.insert(out.end(), m_enemies.begin(), m_enemies.end());
    out.insert(out.end(), m_objects.begin(), m_objects.end());
    if (m_player != nullptr)
        out.push_back(m_player);
}

// Not the same search as getCharacter: the player is matched by its own chara id instead of by 0,
// enemies come before NPCs, and objects are left out.
FMICharacter* FMCharacterCore::findByCharaId(int32_t charaId) const {
    if (m_player != nullptr && m_player->getCharaId() == charaId)
        return m_player;
    if (FMICharacter* enemy = findEnemyByCharaId(charaId))
        return enemy;
    return findNpcByCharaId(charaId);
}

// ---- frame jobs ----

template <class Step>
void FMCharacterCore::shareList(std::vector<FMICharacter*>& list, Cursor cursor, Step step) {
    // Several workers run this on the same list. fetch_add gives each index to one of them: with
    // three entries and two workers, 0, 1 and 2 are handed out once, and the draws of 3 and 4 end
    // the two loops. The list must keep its size meanwhile, since the count is read once.
    const uint32_t count = static_cast<uint32_t>(list.size());
    for (;;) {
        // Relaxed order is enough, as the counter only has to give out distinct numbers. It stays
        // past the end afterwards, so a cursor serves one pass until jobPreAnimateChara resets it.
        const uint32_t index = m_cursors[cursor].fetch_add(1, std::memory_order_relaxed);
        if (index >= count)
            return;
        step(list[index]);
    }
}

// A character that is breaking away may go once its path is finished and its disappearance will
// not be noticed: it is out of view, or its model has faded below kBreakAwayAlpha. One without a
// brain is not removed this way.
bool FMCharacterCore::isReadyToRemove(const FMICharacter* character) {
    const FMBrainBase* brain = character->getBrain();
    if (brain == nullptr || brain->getThinkState() != THINK_STATE_BREAK_AWAY || !brain->isPathFinished())
        return false;
    if (!character->checkInView(0.0f))
        return true;
    const Chara* model = character->getModel();
    return model != nullptr && model->getColor()[3] < kBreakAwayAlpha;
}

// The player gets its pre-update and update back to back here, and is not part of
// jobPreAnimateChara or the shared update jobs. Its post-update runs separately in
// "CC-PostPlayer".
bool FMCharacterCore::jobAnimatePlayer(const ambrix::Job::Arg& arg) {
    if (m_player != nullptr) {
        m_player->preUpdate(arg.deltaTime);
        m_player->update(arg.deltaTime, nullptr);
    }
    return false;
}

bool FMCharacterCore::jobAnimateBalloon(const ambrix::Job::Arg& arg) {
    for (auto& [fieldId, balloon] : m_balloons)
        balloon->update(arg.deltaTime);
    return false;
}

bool FMCharacterCore::jobPostAnimatePlayer(const ambrix::Job::Arg& arg) {
    if (m_player != nullptr)
        m_player->postUpdate(arg.deltaTime);
    return false;
}

bool FMCharacterCore::jobPreAnimateChara(const ambrix::Job::Arg& arg) {
    // Held for the whole job, because the lists are changed as well as read.
    SpinLockGuard guard(&m_listLock);
    const float dt = arg.deltaTime;
    // The index advances only when the entry stays. After an erase the next character has moved
    // into the same place: with index 2 removed, the former index 3 is now at 2, and stepping on
    // would skip it.
    for (size_t i = 0; i < m_npcs.size();) {
        FMICharacter* npc = m_npcs[i];
        if (isReadyToRemove(npc)) {
            m_npcs.erase(m_npcs.begin() + std::ptrdiff_t(i));
            destroy(npc);
            continue;
        }
        npc->preUpdate(dt);
        ++i;
    }
    for (size_t i = 0; i < m_enemies.size();) {
        FMICharacter* enemy = m_enemies[i];
        if (isReadyToRemove(enemy)) {
            // Recorded before the enemy is destroyed, because the record id is read from it.
            setEnemyState(getCurrentFieldMapId(), enemy->getEnemyRecordId(), kEnemyGone);
            m_enemies.erase(m_enemies.begin() + std::ptrdiff_t(i));
            destroy(enemy);
            continue;
        }
        enemy->preUpdate(dt);
        ++i;
    }
    for (FMICharacter* object : m_objects)
        object->preUpdate(dt);
    finishWithdrawal(dt);
    // Runs after the removal loop, so a respawn does not change m_enemies while it is being
    // walked. The flag is cleared first, so one request leads to one call.
    if (m_respawnDue) {
        m_respawnDue = false;
        respawnEnemies(-1);
    }
    // Rewinds the cursors after the list changes above and ahead of the shared jobs in the later
    // sections. Without this the next shareList would start past the end and update nobody.
    for (std::atomic<uint32_t>& cursor : m_cursors)
        cursor.store(0, std::memory_order_relaxed);
    return false;
}

// Update, post-update and visibility use separate cursors for the same list, since a cursor is
// used up after one pass and is rewound here just once per frame.
bool FMCharacterCore::jobAnimateEnemy(const ambrix::Job::Arg& arg) {
    shareList(m_enemies, kEnemyUpdate, [&](FMICharacter* c) { c->update(arg.deltaTime, nullptr); });
    return false;
}

bool FMCharacterCore::jobAnimateNpc(const ambrix::Job::Arg& arg) {
    shareList(m_npcs, kNpcUpdate, [&](FMICharacter* c) { c->update(arg.deltaTime, nullptr); });
    return false;
}

bool FMCharacterCore::jobAnimateObject(const ambrix::Job::Arg& arg) {
    shareList(m_objects, kObjectUpdate, [&](FMICharacter* c) { c->update(arg.deltaTime, nullptr); });
    return false;
}

bool FMCharacterCore::jobPostAnimateNpc(const ambrix::Job::Arg& arg) {
    shareList(m_npcs, kNpcPostUpdate, [&](FMICharacter* c) { c->postUpdate(arg.deltaTime); });
    return false;
}

bool FMCharacterCore::jobPostAnimateObject(const ambrix::Job::Arg& arg) {
    shareList(m_objects, kObjectPostUpdate, [&](FMICharacter* c) { c->postUpdate(arg.deltaTime); });
    return false;
}

bool FMCharacterCore::jobPostAnimateEnemy(const ambrix::Job::Arg& arg) {
    shareList(m_enemies, kEnemyPostUpdate, [&](FMICharacter* c) { c->postUpdate(arg.deltaTime); });
    return false;
}

// Supplies the eye and the distance limit for the visibility jobs. False means that visibility is
// left alone this frame: there is no camera, a numbered event or the event state is running, or
// the view has no direction.
bool FMCharacterCore::visibilityView(Vector3& eye, float& farLimit) const {
    const FMFieldCamera* fieldCamera = FMGlobal::getFieldCamera();
    Camera* camera = fieldCamera != nullptr ? fieldCamera->getCamera() : nullptr;
    if (camera == nullptr)
        return false;
    if (const FMModeLink* mode = FMModeLink::get()) {
        const EventManager* events = FMModeLink::runningEventQueue();
        if (events != nullptr && events->isNumberedEventRunning())
            return false;
        if (mode->inEventState != nullptr && mode->inEventState())
            return false;
    }
    eye = camera->getEyePosition();
    const Vector3& target = camera->getTarget();
    // An eye exactly on its target gives no viewing direction, so such a camera is not used.
    if (eye[0] == target[0] && eye[1] == target[1] && eye[2] == target[2])
        return false;
    const float d = getFieldCharacterFadeDistance();
    // The limit is passed on squared: 30 becomes 900. A negative distance is handed on as it is,
    // because squaring would turn -1 into a real limit of 1.
    farLimit = d >= 0.0f ? d * d : d;
    return true;
}

bool FMCharacterCore::jobEntryMovingPlayer(const ambrix::Job::Arg& arg) {
    Vector3 eye;
    float farLimit = 0.0f;
    if (m_player != nullptr && visibilityView(eye, farLimit))
        m_player->updateVisibility(arg.deltaTime, eye, farLimit);
    return false;
}

bool FMCharacterCore::jobEntryMovingEnemy(const ambrix::Job::Arg& arg) {
    Vector3 eye;
    float farLimit = 0.0f;
    // The empty list is tested first, which spares the camera and event lookups. Each copy of this
    // job works out the view for itself and then shares the list through the cursor.
    if (m_enemies.empty() || !visibilityView(eye, farLimit))
        return false;
    shareList(m_enemies, kEnemyVisibility,
              [&](FMICharacter* c) { c->updateVisibility(arg.deltaTime, eye, farLimit); });
    return false;
}

bool FMCharacterCore::jobEntryMovingNpc(const ambrix::Job::Arg& arg) {
    Vector3 eye;
    float farLimit = 0.0f;
    // The same pattern as for the enemies, with a cursor of its own, so the two jobs can run side
    // by side in "PostChara".
    if (m_npcs.empty() || !visibilityView(eye, farLimit))
        return false;
    shareList(m_npcs, kNpcVisibility, [&](FMICharacter* c) { c->updateVisibility(arg.deltaTime, eye, farLimit); });
    return false;
}
