// Shadow parameter sets that story events lay over the scene's shadow settings: each set gives
// any subset of the environment's 18 shadow values, and a value a set leaves out keeps the
// scene's current one. Read from the optional encoded table
// "Saves/EventShadowParam/EventShadowParam.xml"; the set number is the record's position.
#pragma once

#include <array>
#include <cstdint>
#include <vector>

#include "data/records/FileXmlLoader.h"

inline constexpr int kEventShadowValueCount = 18;
using EventShadowValues = std::array<float, kEventShadowValueCount>;

// One set, in the order of the environment's shadow values; kXmlFloatUnset where not given.
struct EventShadowParam {
    float values[kEventShadowValueCount];
};

class EventShadowParamTable {
public:
    static constexpr const char* kFile = "Saves/EventShadowParam/EventShadowParam.xml";
    // The attribute of each value, in value order.
    static const char* const kAttributes[kEventShadowValueCount];

    static EventShadowParamTable* getInstance();
    static void releaseInstance();

    // The data-load table's entry: load.
    bool loadAll();
    // A missing or undecodable file answers true and changes nothing (the file is optional); a
    // file that does not parse empties the table and answers false.
    bool load();

    // current with the given values of set laid over it; current unchanged for a set outside the
    // table.
    EventShadowValues apply(int32_t set, const EventShadowValues& current) const;
    size_t size() const { return m_params.size(); }

private:
    std::vector<EventShadowParam> m_params;
    FileXmlLoader m_loader;
};
