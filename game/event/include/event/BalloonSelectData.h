// The choice texts of event choices: "ROOT:Event/balloonsel/balloonseldata" + language suffix +
// ".bsb", read once at loading time into a table of 83 groups of 12 texts each. A choice command
// names a group; its users list the texts up to the first empty entry. A group number outside the
// table answers a fixed group whose single text says the choice is an error.
//
// The file is flat little-endian int32 without header: the group count, then per group its choice
// count and per choice the text length and that many bytes of UTF-8 ending in a zero byte. Every
// length is held to the bytes left, groups past the 83rd and choices past the 12th are skipped, and
// a text that lacks its zero byte is ended at its last byte, so no text reads past its field.
#pragma once

#include <array>
#include <cstdint>
#include <span>
#include <string>

class BalloonSelectData {
public:
    static constexpr int32_t kGroupCount = 83;
    static constexpr int32_t kChoiceCount = 12;
    using Group = std::array<const char*, kChoiceCount>;

    // The file path for a language (1 English, 2 Chinese, 3 Japanese; others English).
    static std::string filePath(int32_t language);
    // Reads and indexes the file of the current data language; nothing when already loaded. True
    // when texts are loaded afterwards (a missing file leaves every group empty).
    static bool load();
    // Indexes an image in place of any loaded one (the loader's parse; tests and fuzzing use it).
    static void parse(std::span<const uint8_t> bytes);
    // Frees the texts and empties the table.
    static void release();
    static bool isLoaded();

    // The 12 entries of a group 0..82 (null for empty and unfilled entries), or the fallback group.
    static const Group& getChoiceGroup(int32_t group);
    // The texts of a group from entry 0 up to the first empty one, at most max.
    static int32_t countChoices(const Group& group, int32_t max = kChoiceCount);
};

// The application's loading and shut-down steps.
bool loadBalloonSelectData();
void releaseBalloonSelectData();
