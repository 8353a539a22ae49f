// Library notice and new marks.
#include "save/sections/UserDataLibrary.h"

namespace {

// Holds two families of library marks, notice and new, as bit sets in one shared state. The notice
// setters change both marks of an entry together, while the accessors hand out a single set for
// reading or changing alone. Monsters and items have only new marks, which UserDataKnowledge sets
// when a level reaches the library. All the sets are saved under their own names, along with a
// version number that outlives reset().
struct LibraryState {
    UserDataLibrary::HelpBits helpNotice;
    UserDataLibrary::WordBits wordNotice;
    UserDataLibrary::EpisodeBits episodeNotice;
    UserDataLibrary::FragmentEffBits fragmentEffNotice;
    UserDataLibrary::EpisodeBits episodeNew;
    UserDataLibrary::FragmentEffBits fragmentEffNew;
    UserDataLibrary::MonsterBits monsterNew;
    UserDataLibrary::ItemBits itemNew;
    UserDataLibrary::WordBits wordNew;
    UserDataLibrary::HelpBits helpNew;
    // Starts at 1 and is replaced by the number read() finds. Nothing here raises it, so a loaded
    // number goes back out with the next write().
    int32_t saveVersion = 1;
};

LibraryState g_libraryState;

} // namespace

// These accessors return references into the shared state, not copies. A change made through one
// reaches the next save and leaves the matching set of the other family alone.
UserDataLibrary::HelpBits& UserDataLibrary::helpNotice() { return g_libraryState.helpNotice; }
UserDataLibrary::WordBits& UserDataLibrary::wordNotice() { return g_libraryState.wordNotice; }
UserDataLibrary::EpisodeBits& UserDataLibrary::episodeNotice() { return g_libraryState.episodeNotice; }
UserDataLibrary::FragmentEffBits& UserDataLibrary::fragmentEffNotice() { return g_libraryState.fragmentEffNotice; }
UserDataLibrary::EpisodeBits& UserDataLibrary::episodeNew() { return g_libraryState.episodeNew; }
UserDataLibrary::FragmentEffBits& UserDataLibrary::fragmentEffNew() { return g_libraryState.fragmentEffNew; }
UserDataLibrary::MonsterBits& UserDataLibrary::monsterNew() { return g_libraryState.monsterNew; }
UserDataLibrary::ItemBits& UserDataLibrary::itemNew() { return g_libraryState.itemNew; }
UserDataLibrary::WordBits& UserDataLibrary::wordNew() { return g_libraryState.wordNew; }
UserDataLibrary::HelpBits& UserDataLibrary::helpNew() { return g_libraryState.helpNew; }

// Sets or clears both marks with the same value. To clear only the new mark and keep the notice,
// go through helpNew() instead.
void UserDataLibrary::setHelpNotice(int32_t index, bool value) {
    g_libraryState.helpNotice.set(index, value);
    g_libraryState.helpNew.set(index, value);
}
void UserDataLibrary::setWordNotice(int32_t index, bool value) {
    g_libraryState.wordNotice.set(index, value);
    g_libraryState.wordNew.set(index, value);
}
// Episodes follow the same pairing: true raises the notice and the new mark, and false takes both
// away.
void UserDataLibrary::setEpisodeNotice(int32_t index, bool value) {
    g_libraryState.episodeNotice.set(index, value);
    g_libraryState.episodeNew.set(index, value);
}
void UserDataLibrary::setFragmentEffNotice(int32_t index, bool value) {
    g_libraryState.fragmentEffNotice.set(index, value);
    g_libraryState.fragmentEffNew.set(index, value);
}

void UserDataLibrary::reset() {
    // The version has to be put aside first, because assigning a fresh state would set it back to
    // 1. If 3 was loaded, it is still 3 after the marks are cleared.
    const int32_t version = g_libraryState.saveVersion;
    g_libraryState = LibraryState();
    g_libraryState.saveVersion = version;
}

// The names here are repeated in read(); a set renamed in only one of the two would no longer be
// found on loading.
void UserDataLibrary::write() {
    writeArray("saveVersion", &g_libraryState.saveVersion, 4, 4);
    writeBitSetField("notice_help", g_libraryState.helpNotice);
    writeBitSetField("notice_word", g_libraryState.wordNotice);
    writeBitSetField("notice_episode", g_libraryState.episodeNotice);
    writeBitSetField("notice_fragmentEff", g_libraryState.fragmentEffNotice);
    writeBitSetField("new_episode", g_libraryState.episodeNew);
    writeBitSetField("new_fragmentEff", g_libraryState.fragmentEffNew);
    writeBitSetField("new_monster", g_libraryState.monsterNew);
    writeBitSetField("new_item", g_libraryState.itemNew);
    writeBitSetField("new_word", g_libraryState.wordNew);
    writeBitSetField("new_help", g_libraryState.helpNew);
}

bool UserDataLibrary::read() {
    readArray("saveVersion", &g_libraryState.saveVersion, 4, 4, nullptr);
    readBitSetField("notice_help", g_libraryState.helpNotice);
    readBitSetField("notice_word", g_libraryState.wordNotice);
    readBitSetField("notice_episode", g_libraryState.episodeNotice);
    readBitSetField("notice_fragmentEff", g_libraryState.fragmentEffNotice);
    readBitSetField("new_episode", g_libraryState.episodeNew);
    readBitSetField("new_fragmentEff", g_libraryState.fragmentEffNew);
    readBitSetField("new_monster", g_libraryState.monsterNew);
    readBitSetField("new_item", g_libraryState.itemNew);
    readBitSetField("new_word", g_libraryState.wordNew);
    readBitSetField("new_help", g_libraryState.helpNew);
    return true;
}
