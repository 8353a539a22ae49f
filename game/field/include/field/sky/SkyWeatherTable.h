// The weather rules: while an event window holds (its begin event has run or is none, its end
// event has not run or is none) the rule's weather overrides the calendar's. Read from
// "Saves/FieldMap/sky/sky_weather.xml" by the data-load table, one element per rule in file order,
// with the attributes begin and end (event tags without their "EVENT_" prefix; empty for none) and
// weather (a "WEATHER_" tag; an unknown one gives -1, which makes the rule ask for no sky).
#pragma once

#include <cstdint>
#include <string>
#include <vector>

struct SkyWeatherRule {
    int32_t beginEvent = -1;
    int32_t endEvent = -1;
    int32_t weather = -1;
};

class SkyWeatherTable {
public:
    static constexpr const char* kFile = "Saves/FieldMap/sky/sky_weather.xml";
    static constexpr int32_t kDataLoadEntry = 15;

    // Created empty on first use.
    static SkyWeatherTable* getInstance();
    static void destroyInstance();

    // Reads the rules; false (no rules) when the file is missing or does not parse.
    bool load();
    bool parse(const std::string& text);
    // Rule i, or null.
    const SkyWeatherRule* get(int32_t i) const;
    size_t size() const { return m_rules.size(); }

private:
    std::vector<SkyWeatherRule> m_rules;
};
