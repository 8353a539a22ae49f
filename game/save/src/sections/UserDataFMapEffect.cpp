// Map-control visibility and animation records with their word-reversed file form.
#include "save/sections/UserDataFMapEffect.h"

#include <algorithm>
#include <cstring>

#include "data/codec/ByteOrder.h"
#include "save/archive/SaveSectionServices.h"

namespace {

// Keeps a visibility record and an animation record for each map control and converts them between
// memory and file form. In the file, the 32-bit words after the first four bytes of each record
// are byte-reversed. write reverses the live tables in place and turns them back afterwards, while
// read reverses only the records it received whole and gives the rest their defaults.
UserDataFMapEffect::VisibleRecord g_visible[UserDataFMapEffect::kVisibleCount];
UserDataFMapEffect::AnimationRecord g_animation[UserDataFMapEffect::kAnimationCount];

uint8_t defaultVisibility(int32_t index) {
    const int32_t v = saveServices().mapControlDefaultVisibility != nullptr
                          ? saveServices().mapControlDefaultVisibility(index)
                          : -1;
    // A negative answer, also used when the hook is missing, means no default is known and makes
    // the control visible; 0 hides it and a positive number shows it.
    return v < 0 ? 1 : uint8_t(v != 0);
}

// Reverses the bytes of each 32-bit word of every record from byte 4 on.
template <class Record>
void reverseWords(Record* records, int32_t count) {
    for (int32_t i = 0; i < count; ++i) {
        uint8_t* bytes = reinterpret_cast<uint8_t*>(&records[i]);
        // Reversing twice gives the original bytes, so the same function serves saving and
        // loading.
        swapElementBytes(bytes + 4, sizeof(Record) - 4, 4);
    }
}

} // namespace

void UserDataFMapEffect::setVisible(int32_t index, bool value) {
    if (index >= 0 && index < kVisibleCount)
        g_visible[index].visible = value ? 1 : 0;
}
bool UserDataFMapEffect::isVisible(int32_t index) {
    return index >= 0 && index < kVisibleCount && g_visible[index].visible != 0;
}

void UserDataFMapEffect::reset() {
    for (int32_t i = 0; i < kVisibleCount; ++i) {
        g_visible[i] = VisibleRecord();
        g_visible[i].visible = defaultVisibility(i);
    }
    for (AnimationRecord& record : g_animation)
        record = AnimationRecord();
}

void UserDataFMapEffect::write() {
    reverseWords(g_visible, kVisibleCount);
    reverseWords(g_animation, kAnimationCount);
    writeArray("m_visibleData", g_visible, sizeof g_visible, 1);
    writeArray("m_animationData", g_animation, sizeof g_animation, 1);
    // Without this second pass the live records would stay in file form after a save.
    reverseWords(g_visible, kVisibleCount);
    reverseWords(g_animation, kAnimationCount);
}

bool UserDataFMapEffect::read() {
    uint32_t stored = 0;
    if (readArray("m_visibleData", g_visible, sizeof g_visible, 1, &stored)) {
        // Rounds down to whole records: a block ending inside record 10 gives 10, so records 0 to
        // 9 are kept and the cut one is replaced by its default.
        const int32_t whole = int32_t(std::min<uint32_t>(stored / sizeof(VisibleRecord), kVisibleCount));
        reverseWords(g_visible, whole);
        for (int32_t i = whole; i < kVisibleCount; ++i) {
            g_visible[i] = VisibleRecord();
            g_visible[i].visible = defaultVisibility(i);
        }
    }
    // Cleared so the byte count of the first table cannot carry over to the second.
    stored = 0;
    if (readArray("m_animationData", g_animation, sizeof g_animation, 1, &stored)) {
        const int32_t whole = int32_t(std::min<uint32_t>(stored / sizeof(AnimationRecord), kAnimationCount));
        reverseWords(g_animation, whole);
        for (int32_t i = whole; i < kAnimationCount; ++i)
            g_animation[i] = AnimationRecord();
    }
    return true;
}
