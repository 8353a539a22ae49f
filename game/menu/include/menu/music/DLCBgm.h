// The downloadable music catalogue: the music targets (the places whose music the player may
// replace, "DLC/bgm/target_a.xml") and the music packs found on disk ("DLC/bgm/pack00.xml" to
// "pack31.xml"), each with its tracks. Built on the loading thread by the application's last
// loading step, read by the music selection screen and by the save section of music assignments,
// which drops assignments to packs that are not present. A track's file and device are kept as
// names only: the catalogue opens nothing but its own XML files.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <utility>
#include <vector>

#include "ambrix/core/AXSingleton.h"

struct DLCBgmTarget {
    int32_t title = -1;     // text ids of the STR_ names given; -1 absent or unknown
    int32_t explain = -1;
    int32_t category = -1;
    std::vector<std::string> files;  // the target's own music; the first one plays for it
    int32_t event = -1;              // EVENT_ tag index: the target shows once it has run
};

struct DLCBgmTrack {
    int32_t category = -1;  // the title text id of the target the track belongs to
    std::string file;
    std::string device;     // a path alias with its ":" ("DLC:")
    int32_t product = -1;   // the track's source (album)
    int32_t title = -1;
    int32_t image = 0;
    int32_t icon = 0;
    int32_t order = 0;      // position of the track's source in the source list
    bool loop = false;
    int32_t event = -1;
};

struct DLCBgmPack {
    int32_t number = 0;  // the two-digit number of its file
    int32_t name = -1;
    std::vector<DLCBgmTrack> tracks;
};

// A track's address: (pack number, index in the pack's track list).
using DLCBgmTrackRef = std::pair<int32_t, int32_t>;

class DLCBgm : public ambrix::AXSingleton<DLCBgm> {
public:
    static constexpr const char* kTargetFile = "DLC/bgm/target_a.xml";
    static constexpr const char* kPackFileFormat = "DLC/bgm/pack%02d.xml";
    static constexpr int32_t kPackNumberCount = 32;
    // The save section keeps assignments for 100 targets; targets past them are not read.
    static constexpr int32_t kMaxTargets = 100;
    static constexpr size_t kTargetCapacity = 64;
    static constexpr size_t kPackCapacity = 32;
    static constexpr size_t kTrackCapacity = 128;
    static constexpr size_t kFileCapacity = 64;

    // Asked after each pack appended: true stops the loading there.
    using QuitQuery = bool (*)();

    // Reads the catalogue; quit is polled between packs (null: the framework's quit request).
    explicit DLCBgm(QuitQuery quit = nullptr);
    ~DLCBgm() override = default;

    int32_t getTargetCount() const { return int32_t(m_targets.size()); }
    // Null outside the targets read.
    const DLCBgmTarget* getTarget(int32_t index) const;
    const std::vector<DLCBgmPack>& getPacks() const { return m_packs; }
    bool hasPack(int32_t number) const { return findPack(number) != nullptr; }

    // Copies track index of pack number; false when there is no such pack or track.
    bool getTrack(int32_t pack, int32_t index, DLCBgmTrack& out) const;
    // Copies the first track (packs, then tracks, in list order) of the product; false when none.
    bool findTrackByProduct(int32_t product, DLCBgmTrack& out) const;
    // The pack's name text id; -1 when no pack has that number.
    int32_t getPackName(int32_t number) const;
    // Clears out and lists the tracks of the category / of the product, in list order.
    void collectTracksOfCategory(int32_t category, std::vector<DLCBgmTrackRef>& out) const;
    void collectTracksOfProduct(int32_t product, std::vector<DLCBgmTrackRef>& out) const;
    // Clears out and lists the sources: every track by order (ties in list order, so the list is
    // the same every run), a track dropped when its product is the one kept just before it.
    void collectSources(std::vector<int32_t>& out) const;

private:
    void load(QuitQuery quit);
    const DLCBgmPack* findPack(int32_t number) const;

    std::vector<DLCBgmTarget> m_targets;
    std::vector<DLCBgmPack> m_packs;
};
