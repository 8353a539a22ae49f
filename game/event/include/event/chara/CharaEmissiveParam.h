// The emissive range ("emRange", two floats) of a character's material groups: the values as
// loaded, captured at each build; set, reset or moved over time by events; written into the
// materials of the current model object and every model entry. "value1" is the second float of
// the parameter and "value2" the first, as the event commands pass them.
#pragma once

#include <cstdint>
#include <utility>
#include <vector>

#include "ambrix/curve/AXCurve.h"
#include "event/chara/CharaMaterialTables.h"

// A float that holds a value or moves to one along a curve.
// A timed float move: it runs for its seconds, shaped by its curve while the curve plays, and then
// holds its target, whatever the curve does (a looping or a keyed curve of another length, or a
// curve id that never plays). A move of 0 seconds or less is idle at once at its target.
class CharaValueMover {
public:
    // Holds the value; a running move stops.
    void setValue(float value);
    void start(float from, float to, float seconds, int32_t curve);
    // Advances a running move; the value follows it and, once the time has run out, its target.
    void update(float dt);
    bool isMoving() const { return m_remaining > 0.0f; }
    float getValue() const { return m_value; }

private:
    ambrix::AXCurve<float> m_curve;
    float m_value = 0.0f;
    float m_target = 0.0f;
    float m_remaining = 0.0f;
};

class CharaEmissiveParam {
public:
    // Emissive group indices of the character database's list.
    static constexpr int32_t kIndexCount = 23;

    struct Default {
        int16_t group = 0;
        float value1 = 0.0f;
        float value2 = 0.0f;
    };
    struct Mover {
        int16_t group = 0;
        CharaValueMover mover1;
        CharaValueMover mover2;
    };

    explicit CharaEmissiveParam(MaterialTableReader tables) : m_tables(std::move(tables)) {}

    void clear();
    // One default per group, from the first material that has the parameter; the movers hold
    // the defaults, idle.
    void captureDefaults();
    // Writes the groups whose movers move.
    void update(float dt);
    void setParamByIndex(int32_t index, float value1, float value2);
    void setParam(int32_t group, float value1, float value2);
    void apply(int32_t group, float value1, float value2, bool snapMovers);
    // Every group's parameter; the movers are left alone.
    void setParamAll(float value1, float value2);
    void resetParamByIndex(int32_t index);
    void resetParam(int32_t group);
    void resetParamAll();
    void startMoveByIndex(int32_t index, float from1, float from2, float to1, float to2, float seconds,
                          int32_t curve);
    void startMove(int32_t group, float from1, float from2, float to1, float to2, float seconds,
                   int32_t curve);

    const std::vector<Default>& getDefaults() const { return m_defaults; }
    const std::vector<Mover>& getMovers() const { return m_movers; }

private:
    static int32_t groupOfIndex(int32_t index);

    MaterialTableReader m_tables;
    std::vector<Default> m_defaults;
    std::vector<Mover> m_movers;
};
