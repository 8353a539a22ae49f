// Pictures, music, movies and balloons seen in this play-through.
#include "save/UserDataSystem.h"

namespace {

// One set per kind of thing seen. The accessors return references into this object, so marks are
// set directly on the stored state.
struct SystemState {
    UserDataSystem::IpuBits ipu;
    UserDataSystem::BgmBits bgm;
    UserDataSystem::MovieBits movie;
    UserDataSystem::BucBits buc;
};

SystemState g_state;

} // namespace

UserDataSystem::IpuBits& UserDataSystem::ipu() { return g_state.ipu; }
UserDataSystem::BgmBits& UserDataSystem::bgm() { return g_state.bgm; }
UserDataSystem::MovieBits& UserDataSystem::movie() { return g_state.movie; }
UserDataSystem::BucBits& UserDataSystem::buc() { return g_state.buc; }
void UserDataSystem::reset() { g_state = SystemState(); }

// Stores the raw bytes of each set, including spare bits in the last byte, which is why readBits
// filters them on the way in.
void UserDataSystem::write() {
    writeArray("ipu", g_state.ipu.bytes(), IpuBits::kStorageBytes, 1);
    writeArray("bgm", g_state.bgm.bytes(), BgmBits::kStorageBytes, 1);
    writeArray("movie", g_state.movie.bytes(), MovieBits::kStorageBytes, 1);
    writeArray("buc", g_state.buc.bytes(), BucBits::kStorageBytes, 1);
}

// Bits beyond each set's size that a file holds are cleared, so the sets keep their form.
template <class Bits>
static void readBits(UserDataBase& in, const char* name, Bits& bits) {
    // Reading goes into a copy, so a field that cannot be read leaves the live set as it was.
    Bits stored = bits;
    if (!in.readArray(name, stored.bytes(), Bits::kStorageBytes, 1, nullptr))
        return;
    bits.clear();
    // Only bits below kBits are carried over. A set of 10 bits kept in 2 bytes would drop the 6
    // spare ones.
    for (uint32_t i = 0; i < Bits::kBits; ++i)
        bits.set(int32_t(i), stored.test(int32_t(i)));
}

bool UserDataSystem::read() {
    readBits(*this, "ipu", g_state.ipu);
    readBits(*this, "bgm", g_state.bgm);
    readBits(*this, "movie", g_state.movie);
    readBits(*this, "buc", g_state.buc);
    return true;
}
