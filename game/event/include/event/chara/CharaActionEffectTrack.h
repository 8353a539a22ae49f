// The effects of a character's current action, played against its motion time: each key starts
// its effect when the motion passes its start frame (also across a loop's wrap), asks it to end
// when the motion passes its end frame, keeps following effects on their node (on the ground where
// a ground ray is installed), and fades everything while the character is hidden. A new action
// takes over running effects through keys that link to the previous action's keys.
#pragma once

#include <cstdint>
#include <vector>

#include "vxgl/math/Vector.h"

struct WrenAction;
struct ResidentEffectEntry;
class CharaActionOwner;

struct CharaActionEffectInstance {
    int32_t handle = -1;
    bool started = false;
    bool done = false;
    // Nothing sets it: a key with a negative start frame never starts.
    bool immediate = false;
    // What a following action's key names (its linked action and hash) to take the effect over.
    int32_t linkActNo = -1;
    int32_t linkHash = -1;
    const ResidentEffectEntry* key = nullptr;
    int32_t node = -1;
    bool ending = false;
    bool follow = false;
    bool followPosition = false;
    bool followRotation = false;
    bool bl = false;
    bool sh = false;
};

class CharaActionEffectTrack {
public:
    static constexpr float kFramesPerSecond = 60.0f;
    // The ground under a following effect: a ray from this far above, this long, this mask.
    static constexpr float kGroundRayHeight = 100.0f;
    static constexpr float kGroundRayLength = 1000.0f;
    static constexpr uint32_t kGroundRayMask = 7;

    // The node of a name in a character's model (-1 none); the character's own lookup unless a
    // finder is installed.
    using NodeFinder = int32_t (*)(const CharaActionOwner& chara, const char* name);
    static void setNodeFinder(NodeFinder finder);
    // Casts a ray into the field's collision scene; true with the hit point on a hit. Without one
    // installed following effects stay at their node.
    using GroundRay = bool (*)(const Vector3& start, const Vector3& direction, float length, uint32_t mask,
                               Vector3& hit);
    static void setGroundRay(GroundRay ray);
    static GroundRay getGroundRay();

    // The action group of a base (the base row's action base when it names one) and its first
    // action of the number; null when none, or without the action list.
    static const WrenAction* findAction(int32_t baseId, int32_t actNo);

    explicit CharaActionEffectTrack(CharaActionOwner* owner) : m_owner(owner) {}
    ~CharaActionEffectTrack() = default;
    CharaActionEffectTrack(const CharaActionEffectTrack&) = delete;
    CharaActionEffectTrack& operator=(const CharaActionEffectTrack&) = delete;

    // The action's keys become the instances (times in seconds, a below 0 from the start).
    void start(const WrenAction* action, float a, float b);
    // Removes the running effects (keeping those of keys with Bl or Sh) and empties the list.
    void stop();
    // The step against the owner's motion time and range.
    void update();
    void updateAt(float now, float rangeStart, float rangeEnd);
    // Carries following effects with their node; after animation.
    void follow();
    void killEffectsIn(const std::vector<int32_t>& handles);

    const std::vector<CharaActionEffectInstance>& getInstances() const { return m_instances; }
    const WrenAction* getAction() const { return m_action; }
    float getPrevTime() const { return m_prevTime; }

    // The first of the owner's weapon, node and child characters that is the character id, or
    // that stands in for it as the owner's weapon of that id (a weapon record naming the
    // candidate as its same-data character); null when none.
    CharaActionOwner* findCarrier(int32_t charaId) const;

private:
    void fire(CharaActionEffectInstance& instance);
    void clearInstances();

    CharaActionOwner* m_owner;
    std::vector<CharaActionEffectInstance> m_instances;
    float m_prevTime = 0.0f;
    const WrenAction* m_action = nullptr;
    float m_startTime = -1.0f;
    float m_endTime = -1.0f;
};
