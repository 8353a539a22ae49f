// The effects a character carries for as long as it is shown (glows, particles, trails): its
// resident effect set from the character database, played on a timeline that starts when the
// character gets an effect manager. Each step starts and ends the set's effects by their frames,
// loops the timeline, kills the effects while the character is hidden or not fully opaque (they
// start again when it shows) and drops a set once every effect of it is done.
#pragma once

#include <cstdint>
#include <memory>
#include <vector>

struct ResidentEffectEntry;
struct ResidentEffectGroup;
class Chara;
class CharaEffectHost;

struct ResidentEffectTimelineEntry {
    int32_t handle = -1;
    // Started in this pass of the timeline.
    bool started = false;
    // Finished in this pass.
    bool done = false;
    // Seconds; -1 for a negative frame (start at once, or live until the effect ends).
    float start = -1.0f;
    float end = -1.0f;
    const ResidentEffectEntry* data = nullptr;
    // The ground flags of a ground effect: follow the ground, follow the node, turn with it.
    bool groundFlags[3] = {false, false, false};
    bool attachToWeapon = false;
    // The model node of the entry's parent name: 0 when the model lacks it, -1 without a model.
    int32_t node = -1;
};

class ResidentEffectSet {
public:
    static constexpr float kFramesPerSecond = 60.0f;
    // The timer stops here.
    static constexpr float kTimerLimit = 10000.0f;

    // The set of that id in the resident effect table; null when the table has no such set.
    static std::unique_ptr<ResidentEffectSet> create(int32_t id, Chara* owner, CharaEffectHost* manager);
    ResidentEffectSet(int32_t id, const ResidentEffectGroup& data, Chara* owner, CharaEffectHost* manager);

    void step(float dt);
    // Kills the effects of every entry not done yet and marks them done.
    void stop();

    int32_t getId() const { return m_id; }
    bool isDone() const { return m_done; }
    float getTimer() const { return m_timer; }
    float getLoopStart() const { return m_loopStart; }
    float getLoopEnd() const { return m_loopEnd; }
    const std::vector<ResidentEffectTimelineEntry>& getEntries() const { return m_entries; }

private:
    bool isVisible() const;
    void startEffect(ResidentEffectTimelineEntry& entry);
    void kill(ResidentEffectTimelineEntry& entry);
    void updateDone();

    int32_t m_id;
    const ResidentEffectGroup* m_data;
    std::vector<ResidentEffectTimelineEntry> m_entries;
    bool m_done = false;
    bool m_active = true;
    float m_loopStart = -1.0f;
    float m_loopEnd = -1.0f;
    float m_timer = 0.0f;
    CharaEffectHost* m_manager;
    Chara* m_owner;
};

class CharaResidentEffects {
public:
    // Character 0 carries its set only with this base model.
    static constexpr int32_t kPlayerResidentBase = 3;

    explicit CharaResidentEffects(Chara* owner) : m_owner(owner) {}
    ~CharaResidentEffects() { clear(); }
    CharaResidentEffects(const CharaResidentEffects&) = delete;
    CharaResidentEffects& operator=(const CharaResidentEffects&) = delete;

    // Keeps the manager and starts the owner's set (unless it runs already).
    void bind(CharaEffectHost* manager);
    // Drops every set and the manager; their effects are left to the manager.
    void unbind();
    // Steps every set, then drops the sets that are done.
    void update(float dt);
    // Stops every running set of the id (0..31).
    void stopSet(int32_t id);
    // Stops every set, killing its running effects (the manager must still be the bound one).
    void stopAll();
    void clear() { m_sets.clear(); }

    CharaEffectHost* getManager() const { return m_manager; }
    const std::vector<std::unique_ptr<ResidentEffectSet>>& getSets() const { return m_sets; }

private:
    Chara* m_owner;
    CharaEffectHost* m_manager = nullptr;
    std::vector<std::unique_ptr<ResidentEffectSet>> m_sets;
};
