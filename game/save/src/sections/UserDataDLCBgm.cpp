// Downloadable music assignments per track.
#include "save/sections/UserDataDLCBgm.h"

#include <cstring>

#include "save/archive/SaveSectionServices.h"

namespace {

// Keeps a fixed table of music id pairs, a row of places for each track, with a second table as
// its backup. Adding fills the first empty place of a row, and removing closes the gap through
// pack. The whole table is saved as one block, and loading drops entries whose first id the
// downloadable-music hook does not accept. The backup changes only in makeBackup, so neither reset
// nor read touches it.
constexpr int32_t kTracks = UserDataDLCBgm::kTrackCount;
constexpr int32_t kPlaces = UserDataDLCBgm::kPlaceCount;

DlcBgmPlace g_tracks[kTracks][kPlaces];
DlcBgmPlace g_backup[kTracks][kPlaces];

bool isTrack(int32_t track) { return track >= 0 && track < kTracks; }
bool isPlace(int32_t track, int32_t place) { return isTrack(track) && place >= 0 && place < kPlaces; }

// Moves the places whose second id is set to the front, keeping their order.
void pack(DlcBgmPlace* places) {
    // Index of the next place to fill; it never runs ahead of from. With second ids -1, 7, 9 the 7
    // moves to place 0 and the 9 to place 1, which leaves place 2 empty.
    int32_t to = 0;
    for (int32_t from = 0; from < kPlaces; ++from) {
        if (places[from].secondId == -1)
            continue;
        // A place already in position must be left alone, or the clearing below would erase it.
        if (from != to) {
            places[to] = places[from];
            places[from] = DlcBgmPlace();
        }
        ++to;
    }
}

} // namespace

// The pointer leads to the live row of kPlaces places, so later edits show through it.
const DlcBgmPlace* UserDataDLCBgm::getTrack(int32_t track) { return isTrack(track) ? g_tracks[track] : nullptr; }

bool UserDataDLCBgm::containsEntry(int32_t track, int32_t firstId, int32_t secondId) {
    if (!isTrack(track))
        return false;
    for (const DlcBgmPlace& place : g_tracks[track])
        if (place.firstId == firstId && place.secondId == secondId)
            return true;
    return false;
}

bool UserDataDLCBgm::addEntry(int32_t track, int32_t firstId, int32_t secondId) {
    // The same pair can be added to a track only once; a full row also ends in false.
    if (!isTrack(track) || containsEntry(track, firstId, secondId))
        return false;
    for (DlcBgmPlace& place : g_tracks[track])
        if (place.isEmpty()) {
            place = DlcBgmPlace{firstId, secondId};
            return true;
        }
    return false;
}

bool UserDataDLCBgm::removeEntry(int32_t track, int32_t firstId, int32_t secondId) {
    if (!isTrack(track))
        return false;
    for (DlcBgmPlace& place : g_tracks[track])
        if (place.firstId == firstId && place.secondId == secondId) {
            place = DlcBgmPlace();
            // pack shifts the places being looped over, which is harmless only because the method
            // returns right after it.
            pack(g_tracks[track]);
            return true;
        }
    return false;
}

void UserDataDLCBgm::clearTrack(int32_t track) {
    if (!isTrack(track))
        return;
    for (DlcBgmPlace& place : g_tracks[track])
        place = DlcBgmPlace();
    pack(g_tracks[track]);
}

// Unlike removeEntry this leaves the gap, so the other places keep their numbers.
void UserDataDLCBgm::clearPlace(int32_t track, int32_t place) {
    if (isPlace(track, place))
        g_tracks[track][place] = DlcBgmPlace();
}

bool UserDataDLCBgm::hasAnyEntry() {
    for (int32_t t = 0; t < kTracks; ++t)
        if (trackHasEntry(t))
            return true;
    return false;
}

bool UserDataDLCBgm::trackHasEntry(int32_t track) {
    // No track check is needed here, as isPlaceUsed answers false for an invalid track.
    for (int32_t p = 0; p < kPlaces; ++p)
        if (isPlaceUsed(track, p))
            return true;
    return false;
}

bool UserDataDLCBgm::isPlaceUsed(int32_t track, int32_t place) {
    return isPlace(track, place) && !g_tracks[track][place].isEmpty();
}

int32_t UserDataDLCBgm::countEntries(int32_t track) {
    if (!isTrack(track))
        return 0;
    int32_t n = 0;
    // Counts a place only when both ids are set.
    for (const DlcBgmPlace& place : g_tracks[track])
        n += place.firstId != -1 && place.secondId != -1 ? 1 : 0;
    return n;
}

void UserDataDLCBgm::makeBackup() { std::memcpy(g_backup, g_tracks, sizeof g_tracks); }
void UserDataDLCBgm::restoreBackup() { std::memcpy(g_tracks, g_backup, sizeof g_tracks); }
// Compares bytes in place order, so the same entries in another order count as a difference.
bool UserDataDLCBgm::differsFromBackup() { return std::memcmp(g_backup, g_tracks, sizeof g_tracks) != 0; }

void UserDataDLCBgm::reset() {
    for (auto& track : g_tracks)
        for (DlcBgmPlace& place : track)
            place = DlcBgmPlace();
}

void UserDataDLCBgm::write() { writeArray("m_dlcbgm_data", g_tracks, sizeof g_tracks, 4); }

bool UserDataDLCBgm::read() {
    // A blob cut short by its record still changed the places it reached: they are checked too.
    uint32_t stored = 0;
    // Leaves early only when the read failed and brought no bytes; otherwise the entries are
    // checked below.
    if (!readArray("m_dlcbgm_data", g_tracks, sizeof g_tracks, 4, &stored) && stored == 0)
        return true;
    // Music that the downloadable-music list does not know is dropped (without the list, none is
    // known); the places are not packed.
    for (auto& track : g_tracks)
        for (DlcBgmPlace& place : track)
            if (!place.isEmpty() &&
                (saveServices().isDownloadableMusic == nullptr || !saveServices().isDownloadableMusic(place.firstId)))
                place = DlcBgmPlace();
    return true;
}
