// The field's character core: it owns the player, the NPCs, the visible enemies and the scripted
// objects of the current map, finds them by character id (the player is 0) or by field id (the id
// their model carries), and steps them every frame as named jobs in the field world's sections,
// where the copies of one job share a list through an atomic cursor. Beside the lists it keeps the
// enemy side of the map (candidates drawn from the placement table, a state per placement and map,
// group fades and the delayed refill, strike and contact encounters) and the NPC side (creation
// from the NPC data, event NPCs, the walk-up talk and the speech balloons).
//
// Creation and removal run on the game thread between job passes, except the pruning and the
// delayed refill, which run in the single list pass of "CC-Preanimate" before any job walks the
// lists.
#pragma once

#include <atomic>
#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <utility>
#include <vector>

#include "ambrix/task/JobHelper.h"
#include "vxgl/math/Vector.h"
#include "vxgl/system/SpinLock.h"

class Balloon;
class FMICharacter;
struct FMDataNpcMessage;
struct FMDataNpcOutput;
struct FMEnemyPlacement;
struct FMEnemyRecord;

class FMCharacterCore : public ambrix::JobHelper {
public:
    static constexpr int32_t kMaxCharaId = 654;
    static constexpr float kRespawnDelay = 1.5f;
    static constexpr float kEnemyFadeSeconds = 1.5f;
    // Below this model alpha a character that broke away counts as faded out.
    static constexpr float kBreakAwayAlpha = 0.1f;
    // Enemy placement states on a map.
    static constexpr int32_t kEnemyGone = 0;
    static constexpr int32_t kEnemyPresent = 1;
    static constexpr int32_t kEnemyDefeated = 2;

    // How the core makes its characters. The field installs the real classes; a factory left
    // empty makes nothing (the creator then answers null).
    struct Factory {
        std::function<FMICharacter*(int32_t charaId)> player;
        // createNow: the model and collision are made at once with the model parameter.
        std::function<FMICharacter*(int32_t charaId, int32_t mapIndex, int32_t modelParam,
                                    const FMDataNpcOutput* placement, bool createNow)>
            npc;
        std::function<FMICharacter*(int32_t charaId, const FMEnemyPlacement* row, int32_t kind)> enemy;
        std::function<FMICharacter*(int32_t charaId, const Vector3& shapeSize, int32_t flag)> object;
    };
    static void setFactory(const Factory& factory);
    // The player, the NPCs, the enemies and the objects.
    static Factory defaultFactory();
    static const Factory& getFactory();

    // The random roll of the enemy draw (percentage -> hit); the runtime generator by default.
    using PercentRoll = bool (*)(int32_t percentage);
    static void setPercentRoll(PercentRoll roll);

    FMCharacterCore();
    ~FMCharacterCore() override;

    // ---- set-up (the element core) ----
    // Adds "CC-PostPlayer" (17: the player's post-update alone), "CC-Preanimate" (17, run after
    // it), "CC-Animate" (18), "CC-Postanimate" (19) to the world's job manager when there is one,
    // then registers the jobs.
    void createSections();
    void registerJobs();
    // Removes every character, takes the jobs out and removes the four sections again.
    void teardown();

    // ---- player ----
    FMICharacter* createPlayer(int32_t charaId);
    bool destroyPlayer();
    FMICharacter* getPlayer() const { return m_player; }
    // Free movement's control step: the player's brain runs its control with the frame time and
    // the camera's yaw, unless it is held; true.
    bool updatePlayerInput(float dt, float cameraYaw);

    // ---- objects ----
    // Null outside the field-map mode and for id -1.
    FMICharacter* createObject(int32_t charaId, const Vector3& shapeSize, int32_t flag);
    // Destroys the object and clears the caller's pointer; false when it is not in the list.
    bool removeObject(FMICharacter** object);
    // The owner of an object (a gimmick showing itself through it) keeps the object's pointer in
    // a slot of its own; whichever way the object goes (an event's removal by field id, the
    // teardown), the slot is cleared, so the owner never reaches a freed character.
    void bindObjectOwner(FMICharacter* object, FMICharacter** slot);
    bool removeObjectByFieldId(int32_t fieldId);
    void removeAllObjects();
    FMICharacter* findObjectByCharaId(int32_t charaId) const;
    FMICharacter* findObjectByFieldId(int32_t fieldId) const;
    size_t getObjectCount() const { return m_objects.size(); }
    FMICharacter* getObjectAt(size_t index) const { return index < m_objects.size() ? m_objects[index] : nullptr; }

    // ---- NPCs ----
    FMICharacter* findNpcByCharaId(int32_t charaId) const;
    FMICharacter* findNpcByFieldId(int32_t fieldId) const;
    FMICharacter* getNpcAt(size_t index) const { return index < m_npcs.size() ? m_npcs[index] : nullptr; }
    size_t getNpcCount() const { return m_npcs.size(); }
    // Nearest in the horizontal plane; ties keep the earlier NPC.
    FMICharacter* findNearestNpc(const Vector3& position) const;
    bool removeNpcByCharaId(int32_t charaId);
    bool removeNpcByFieldId(int32_t fieldId);
    void removeAllNpcs();

    FMICharacter* createNpc(int32_t charaId, int32_t mapIndex, int32_t modelParam, int32_t mode,
                            const FMDataNpcOutput* placement, const Vector3& position, bool createNow);
    // One NPC per active entry of the NPC data (mode 1 skips the entries a standing NPC took).
    void createNpcsForMap(int32_t mapIndex, int32_t mode);
    // The clock moved on while the map stayed: the call-outs close, the NPC data pick the map's
    // entries for now, the standing NPCs take theirs (or walk off when they have none) and the
    // newcomers arrive. False when the NPC data describe another map.
    bool rebindStandingNpcs(int32_t mapIndex);
    // Null for the player's id and for an id an NPC already has.
    FMICharacter* addEventNpc(int32_t charaId, int32_t mapIndex, int32_t modelParam);
    // Every NPC shows or hides its talk icon again (when the field resumes).
    void refreshTalkIcons();
    // The walk-up talk: true when the talk state was asked for.
    bool checkNpcApproach();
    // The character's point of that kind projects inside the screen (edges included).
    bool isOnScreen(int32_t fieldId, int32_t jointKind) const;
    // The screen position (pixels) of a joint of the character with the character id; a
    // coordinate is negative when the point lies off the screen to that side. False without such
    // a character, its model or the field camera.
    bool projectCharaJoint(int32_t charaId, int32_t jointKind, Vector3& screen) const;

    // ---- balloons ----
    void addBalloonCharacter(FMICharacter* character);
    void removeBalloonCharacter(FMICharacter* character);
    bool hasBalloonCharacter(const FMICharacter* character) const;
    void openNpcBalloon(FMICharacter* character);
    void closeNpcBalloon(int32_t fieldId);
    // True when the balloon is gone (closed now or there was none); false for negative ids.
    bool advanceNpcBalloon(int32_t fieldId);
    void closeAllNpcBalloons();
    // Hidden balloons stay hidden until they close: a call-out cut off by an event or a shop does
    // not come back in the middle of its line.
    void hideAllBalloons();
    // Every balloon draws (a hidden one draws nothing), in field-id order.
    void drawBalloons();
    Balloon* getBalloon(int32_t fieldId) const;
    size_t getBalloonCount() const { return m_balloons.size(); }

    // ---- enemies ----
    FMICharacter* findEnemyByCharaId(int32_t charaId) const;
    FMICharacter* findEnemyByFieldId(int32_t fieldId) const;
    FMICharacter* getEnemyAt(size_t index) const { return index < m_enemies.size() ? m_enemies[index] : nullptr; }
    size_t getEnemyCount() const { return m_enemies.size(); }
    // Removes the enemy and sets its placement's state on the current map.
    bool removeEnemyByFieldId(int32_t fieldId, int32_t state);
    // The enemy states are kept.
    void removeAllEnemies();
    void removeAllEnemiesAndStates();
    void setEnemiesWaiting(bool on);
    // Every brain of the core's characters (player, NPCs, enemies) stops its chatter.
    void stopAllChatter();

    void collectEnemyCandidates(int32_t group);
    void spawnEnemyCandidates(bool force);
    void respawnEnemies(int32_t group);
    bool createEnemy(int32_t charaId, int32_t kind, const FMEnemyPlacement* row, int32_t thinkState);
    const std::vector<std::pair<const FMEnemyPlacement*, const FMEnemyRecord*>>& getEnemyCandidates() const {
        return m_enemyCandidates;
    }
    void setEnemyState(int32_t map, int32_t key, int32_t state);
    // -1 when the map or the key has no entry.
    int32_t getEnemyState(int32_t map, int32_t key) const;
    void clearEnemyStates(int32_t map);
    void clearAllEnemyStates();
    bool isMapCleared(int32_t map) const;
    void fadeOutEnemies(bool immediate, int32_t group);
    bool checkEncounter(bool playerFlashing);
    bool isRespawnPending() const { return m_respawnPending; }
    // Places the current map's enemies of spawn group `group` (-1: all) that are not standing
    // already, and starts them.
    void placeEnemyGroup(int32_t group);
    // Fades the enemies of spawn group `group` out; once the fade has run they leave the map (their
    // placements count as gone, so they can be placed again). Unless keep is set the core reports
    // the withdrawal until then.
    void withdrawEnemyGroup(bool keep, int32_t group);
    bool isWithdrawing() const { return m_withdrawing; }

    // The clear drop: while it is on, the field plays its clear-drop effects around the player.
    // Its value is 100 when off; on, it remembers the hour it runs out (the clock's hour plus
    // hours, the clock reading 0:00 here).
    void setClearDrop(bool on, int32_t hours, int32_t value);
    bool isClearDropActive() const { return m_clearDropActive; }
    int32_t getClearDropValue() const { return m_clearDropValue; }
    // The calendar day the clear drop runs out on.
    int32_t getClearDropDay() const { return m_clearDropDay; }
    // One frame of the clear drop: held (and its effect stopped) while an event runs, restarted
    // after it, switched off once the calendar reaches its end.
    void animateClearDrop();

    // ---- any character ----
    // Null outside 0..654; 0 is the player when there is one; then NPCs, enemies, objects.
    FMICharacter* getCharacter(int32_t charaId) const;
    // NPCs, enemies, objects, then the player.
    FMICharacter* findByFieldId(int32_t fieldId) const;
    bool removeByCharaId(int32_t charaId, int32_t fieldId);
    bool removeByFieldId(int32_t fieldId);
    // NPCs, enemies, objects, then the player.
    void collectAll(std::vector<FMICharacter*>& out) const;
    // The script host's lookup: the player by its id, then the enemies, then the NPCs.
    FMICharacter* findByCharaId(int32_t charaId) const;

    // ---- a character a host owns itself (script host and tools): listed and stepped, never
    // destroyed by the core ----
    void setPlayer(FMICharacter* player);
    // Takes a character out of every list without destroying it.
    void remove(FMICharacter* character);

    // The field id of a character: its model's, -1 without a model.
    static int32_t fieldIdOf(const FMICharacter* character);

private:
    // The tests' window into the private state (tests/support/field): enemies and NPCs their hosts own.
    friend struct FieldProbe;
    // Takes the withdrawn enemies off the map once their fade has run (in the list pass).
    void finishWithdrawal(float dt);

    enum Cursor {
        kNpcUpdate,
        kEnemyUpdate,
        kObjectUpdate,
        kNpcPostUpdate,
        kObjectPostUpdate,
        kEnemyPostUpdate,
        kNpcVisibility,
        kEnemyVisibility,
        kCursorCount,
    };

    bool jobAnimatePlayer(const ambrix::Job::Arg& arg);
    bool jobAnimateBalloon(const ambrix::Job::Arg& arg);
    bool jobPostAnimatePlayer(const ambrix::Job::Arg& arg);
    bool jobPreAnimateChara(const ambrix::Job::Arg& arg);
    bool jobAnimateEnemy(const ambrix::Job::Arg& arg);
    bool jobAnimateNpc(const ambrix::Job::Arg& arg);
    bool jobAnimateObject(const ambrix::Job::Arg& arg);
    bool jobPostAnimateNpc(const ambrix::Job::Arg& arg);
    bool jobPostAnimateObject(const ambrix::Job::Arg& arg);
    bool jobPostAnimateEnemy(const ambrix::Job::Arg& arg);
    bool jobEntryMovingPlayer(const ambrix::Job::Arg& arg);
    bool jobEntryMovingEnemy(const ambrix::Job::Arg& arg);
    bool jobEntryMovingNpc(const ambrix::Job::Arg& arg);
    bool jobAnimateFadeout(const ambrix::Job::Arg& arg);
    bool jobAnimateClearDrop(const ambrix::Job::Arg& arg);

    // Claims indices of list by the cursor until the list (its count read once) is exhausted.
    template <class Step>
    void shareList(std::vector<FMICharacter*>& list, Cursor cursor, Step step);
    // The camera's eye and the far limit for the visibility jobs; false when they must skip.
    bool visibilityView(Vector3& eye, float& farLimit) const;
    static bool isReadyToRemove(const FMICharacter* character);

    void destroy(FMICharacter* character);
    bool isBorrowed(const FMICharacter* character) const;
    bool eraseAndDestroy(std::vector<FMICharacter*>& list, FMICharacter* character);
    void eraseBalloonsOf(FMICharacter* character);

    FMICharacter* m_player = nullptr;
    std::vector<FMICharacter*> m_npcs;
    std::map<int32_t, std::unique_ptr<Balloon>> m_balloons;
    std::vector<FMICharacter*> m_balloonCharacters;
    std::vector<FMICharacter*> m_enemies;
    std::vector<std::pair<const FMEnemyPlacement*, const FMEnemyRecord*>> m_enemyCandidates;
    std::map<int32_t, std::map<int32_t, int32_t>> m_enemyStates;
    std::vector<FMICharacter*> m_objects;
    std::vector<std::pair<const FMICharacter*, FMICharacter**>> m_objectOwners;
    float m_respawnTimer = 0.0f;
    bool m_respawnPending = false;
    // Set by the refill timer; the refill runs at the next list pass.
    bool m_respawnDue = false;
    // The enemies a withdrawal fades out (by serial: a battle may take one first) and the time
    // left of their fade.
    std::vector<uint32_t> m_withdrawn;
    float m_withdrawTimer = 0.0f;
    bool m_withdrawing = false;
    bool m_clearDropActive = false;
    bool m_clearDropRestart = false;
    int32_t m_clearDropDay = 0;
    int32_t m_clearDropHour = 0;
    int32_t m_clearDropMinute = 0;
    int32_t m_clearDropValue = 100;
    std::atomic<uint32_t> m_cursors[kCursorCount];
    SpinLock m_listLock{-1, 0};
    std::vector<const FMICharacter*> m_borrowed;
    bool m_sectionsAdded = false;
};
