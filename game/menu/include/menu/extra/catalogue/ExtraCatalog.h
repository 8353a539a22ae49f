// The extras catalogue: the five fixed tables of the extras (wallpapers, movies, music, voices,
// models) and the lists the extras pages show from them. Every listed row is either unlocked
// (its own name) or locked (the placeholder name; pages make its row undecidable). Unlocking
// rests on the system data, which outlives a play-through: the recorded events (which count only
// while the "FLAG" byte is set), the "FLAG" byte itself and the seen bits of pictures, BGMs and
// movies. The extras mode and the extras debug mode each own one catalogue.
#pragma once

#include <cstdint>
#include <vector>

// Text ids of the extras ("STR_EXTRA_DEFINE_nnn" is kExtraDefineText + nnn).
inline constexpr int32_t kExtraDefineText = 0x200001;
inline constexpr int32_t kExtraLockedText = kExtraDefineText; // the placeholder name of a locked row
inline constexpr int32_t kExtraWallpaperText = 0x1C0001;      // "STR_EXTRA_IPU_000"
inline constexpr int32_t kExtraMovieText = 0x1D0001;          // "STR_EXTRA_MOVIE_000"
inline constexpr int32_t kExtraMusicText = 0x1B0001;          // "STR_EXTRA_BGM_000"
inline constexpr int32_t kExtraMusicDescriptionText = 0x1B0070; // "STR_EXTRA_BGM_111"
inline constexpr int32_t kExtraVoiceText = 0x1E0001;          // "STR_EXTRA_VOICE_000"
inline constexpr int32_t kExtraViewText = 0x1F0001;           // "STR_EXTRA_VIEW_000"

constexpr int32_t extraDefineText(int32_t n) { return kExtraDefineText + n; }

// One listed row. What id and a..e hold depends on the list:
//   wallpaper: id picture id, a category, b event index
//   music:     id BGM id, loop the loop mark, descriptionId its description
//   movie:     id movie id, b event index
//   voice:     id first event index, a flag condition, b..d the other event indices, e track (BGM id)
//   model:     id event index, a character id, b monster index
struct ExtraEntry {
    int32_t textId = -1;
    int32_t id = 0;
    int32_t a = 0;
    int32_t b = 0;
    int32_t c = 0;
    int32_t d = 0;
    int32_t e = 0;
    int32_t locked = 1;
    int32_t loop = 0;
    int32_t descriptionId = -1;
};

// A motion of the model viewer's list and the voice played with it (-1: none).
struct ExtraModelMotion {
    int32_t motion;
    int32_t voice;
};

// A row of the model table: what the model viewer shows and how far it lets the user move it.
struct ExtraModelRow {
    static constexpr int32_t kMotionCount = 10;

    int32_t textId;
    int32_t charaId;
    int32_t monsterIndex; // unlock rule, -1 none
    int32_t creationValue; // third argument of the character creation
    int32_t baseMotion;   // looping motion, -1 none
    ExtraModelMotion motions[kMotionCount]; // a motion of -1 ends the list
    int32_t modelValueA;  // -1 none
    int32_t modelValueB;  // -1 none
    float position[3];    // metres
    float fovMin;         // degrees
    float fovMax;
    float pitchMin;       // degrees
    float pitchMax;
    int32_t eventIndex;   // unlock rule, -1 none
    float rangeX[2];      // model position's x range, field units
    float rangeY[2];
    bool listed;
};

// Row n of the model table; null outside it.
const ExtraModelRow* getExtraModelEntry(int32_t n);
int32_t getExtraModelEntryCount();

class ExtraCatalog {
public:
    static constexpr int32_t kCategoryCount = 5;
    static constexpr int32_t kWallpaperRows = 83;
    static constexpr int32_t kMovieRows = 24;
    static constexpr int32_t kMusicRows = 7;
    static constexpr int32_t kVoiceRows = 1;

    // Counts the wallpaper rows of every category (listed or not); the lists of wallpapers need it.
    void countCategories();
    // The rows of a category counted so far; 0 outside 0..4.
    int32_t getCategorySize(int32_t category) const;

    // Each appends one entry per listed row in table order; showAll unlocks every listed row.
    // listWallpapers takes the category's rows only and replaces what out holds; it lists nothing
    // and answers false before countCategories or for a category outside 0..4.
    bool listWallpapers(int32_t category, std::vector<ExtraEntry>& out, bool showAll) const;
    bool listMusic(std::vector<ExtraEntry>& out, bool showAll) const;
    bool listMovies(std::vector<ExtraEntry>& out, bool showAll) const;
    bool listVoices(std::vector<ExtraEntry>& out, bool showAll) const;
    bool listModels(std::vector<ExtraEntry>& out, bool showAll) const;

private:
    int32_t m_categorySizes[kCategoryCount] = {};
};
