// Pictures, music, movies and balloons seen in this play-through.
#include "save/systemdata/UserDataSystem.h"

namespace {

struct SystemState {
    UserDataSystem::IpuBits ipu;
    UserDataSystem::BgmBits bgm;
    UserDataSystem::MovieBits movie;
    UserDataSystem::BucBits buc;
};

SystemState g_systemState;

} // namespace

UserDataSystem::IpuBits& UserDataSystem::ipu() { return g_systemState.ipu; }
UserDataSystem::BgmBits& UserDataSystem::bgm() { return g_systemState.bgm; }
UserDataSystem::MovieBits& UserDataSystem::movie() { return g_systemState.movie; }
UserDataSystem::BucBits& UserDataSystem::buc() { return g_systemState.buc; }
void UserDataSystem::reset() { g_systemState = SystemState(); }

// Each set goes out as kStorageBytes elements of one byte. The names are the keys read() looks up,
// so a name must change in both places.
void UserDataSystem::write() {
    writeArray("ipu", g_systemState.ipu.bytes(), IpuBits::kStorageBytes, 1);
    writeArray("bgm", g_systemState.bgm.bytes(), BgmBits::kStorageBytes, 1);
    writeArray("movie", g_systemState.movie.bytes(), MovieBits::kStorageBytes, 1);
    writeArray("buc", g_systemState.buc.bytes(), BucBits::kStorageBytes, 1);
}

// Bits beyond each set's size that a file holds are cleared, so the sets keep their form.
template <class Bits>
static void readBits(UserDataBase& in, const char* name, Bits& bits) {
    // Reading into a copy leaves the live set untouched when readArray fails.
    Bits stored = bits;
    if (!in.readArray(name, stored.bytes(), Bits::kStorageBytes, 1, nullptr))
        return;
    // Copying by index stops at kBits: a 10-bit set kept in 2 bytes would take bits 0 to 9 and
    // drop 10 to 15.
    bits.clear();
    for (uint32_t i = 0; i < Bits::kBits; ++i)
        bits.set(int32_t(i), stored.test(int32_t(i)));
}

// A set whose array cannot be read keeps its present bits and the answer is still true, so older
// marks survive unless reset() ran first.
bool UserDataSystem::read() {
    readBits(*this, "ipu", g_systemState.ipu);
    readBits(*this, "bgm", g_systemState.bgm);
    readBits(*this, "movie", g_systemState.movie);
    readBits(*this, "buc", g_systemState.buc);
    return true;
}
