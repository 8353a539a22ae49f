// Writers of the field sound maps: the point, line and time-of-day tables under
// "Saves/FieldMap/semap/", plain XML with maps and sounds named by their tags. A row's absent
// value is written only when set (an unset vector or float leaves its attribute out, so the
// reader's default applies). False when the sink cannot store a file.
#pragma once

#include <array>
#include <optional>
#include <string>
#include <vector>

#include "TableFiles.h"

struct SoundPointRowInput {
    std::string mapTag;
    std::string objectName;
    std::optional<std::array<float, 3>> offset;
    std::string seTag;
    float maxDistance = 0.0f;
    float minDistance = 0.0f;
    std::optional<float> volume;
};

struct SoundLineRowInput {
    std::string mapTag;
    std::string objectName;
    std::array<float, 3> startPos{};
    std::array<float, 3> endPos{};
    int groupNo = 0;
    std::string seTag;
    float maxDistance = 0.0f;
    float minDistance = 0.0f;
    float volume = 0.0f;
};

struct SoundTimeRowInput {
    std::string mapTag;
    // Empty tags are left out.
    std::array<std::string, 4> seTags;
    std::array<float, 4> volumes{};
};

bool writeSoundPointTable(TableSink& sink, const std::vector<SoundPointRowInput>& rows);
bool writeSoundLineTable(TableSink& sink, const std::vector<SoundLineRowInput>& rows);
bool writeSoundTimeTable(TableSink& sink, const std::vector<SoundTimeRowInput>& rows);

// The demo set's sound maps: emitters on the two demo field maps.
bool writeDemoFieldSoundTables(TableSink& sink);
