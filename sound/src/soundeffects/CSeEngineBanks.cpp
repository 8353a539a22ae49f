// The sound-effect engine's bank table: loading and unloading banks into slots (unloading waits
// until no voice reads the bank), group parameters and the sound lookups.
#include <algorithm>
#include <cmath>
#include <cstring>
#include <string>

#include "platform/system/CodePage.h"
#include "vxsl/soundeffects/CSeEngine.h"
#include "vxsl/device/CVxslDeviceCore.h"

namespace vxsl::impl::se {
namespace {

// Keeps wave banks attached to group/slot pairs and answers questions about the sounds in them.
// loadBank first runs unloadBank on the slot, which repeats collectSlot until no instance uses it,
// and then attachBank stores the new pointers. The bank memory is not copied, so its owner must
// keep it alive until unloadBank has returned 0. The getters and setters find their slot, sound or
// group first and answer -5 when it does not exist or an argument is unusable.
constexpr int32_t kSeNotABank = -11;
constexpr uint32_t kSeUnloadPassWaitMs = 100;

// UTF-8 to UTF-16 into a fixed buffer; false when the text does not fit or is malformed.
bool seUtf8ToUtf16(const std::string& text, char16_t* out, size_t capacity) {
    size_t n = 0;
    for (size_t i = 0; i < text.size();) {
        const auto b = static_cast<unsigned char>(text[i]);
        uint32_t cp;
        size_t extra;
        if (b < 0x80) {
            cp = b;
            extra = 0;
        } else if ((b & 0xE0) == 0xC0) {
            cp = b & 0x1F;
            extra = 1;
        } else if ((b & 0xF0) == 0xE0) {
            cp = b & 0x0F;
            extra = 2;
        } else if ((b & 0xF8) == 0xF0) {
            cp = b & 0x07;
            extra = 3;
        } else {
            // A byte from 0x80 to 0xBF or from 0xF8 up cannot start a character.
            return false;
        }
        // The last byte of the sequence is at i + extra and must still lie inside the text: a
        // three-byte character at 0 needs a size of at least 3.
        if (i + extra >= text.size())
            return false;
        // Six payload bits are added per following byte: E3 81 82 gives 3, then 0xC1, then 0x3042.
        for (size_t k = 1; k <= extra; ++k)
            cp = (cp << 6) | (static_cast<unsigned char>(text[i + k]) & 0x3F);
        i += extra + 1;
        const size_t units = cp >= 0x10000 ? 2 : 1;
        // Using >= keeps one unit free for the terminator, so a capacity of 4 takes at most three
        // units.
        if (n + units >= capacity)
            return false;
        if (units == 2) {
            // Characters above 0xFFFF become a surrogate pair: 0x1F600 leaves 0xF600, which gives
            // 0xD83D and 0xDE00.
            cp -= 0x10000;
            out[n++] = char16_t(0xD800 + (cp >> 10));
            out[n++] = char16_t(0xDC00 + (cp & 0x3FF));
        } else {
            out[n++] = char16_t(cp);
        }
    }
    out[n] = 0;
    return true;
}

} // namespace

// All checks come before the first write, so a refused bank leaves the slot as it was.
bool CSeEngine::attachBank(S_BANK_SLOT* slot, const void* header, const void* data) {
    if (slot == nullptr || header == nullptr || data == nullptr)
        return false;
    uint32_t magic;
    // Copied bytewise because the untyped pointer promises no alignment for a 32-bit read.
    std::memcpy(&magic, header, 4);
    if (magic != kWaveBankMagic)
        return false;
    slot->header = static_cast<const S_WAVE_BANK_HEADER*>(header);
    slot->data = static_cast<const uint8_t*>(data);
    const uint32_t kind = slot->header->outputKind;
    // Kinds 1 to 4 become routings 3 to 6, and any other kind becomes routing 1. This replaces a
    // value set earlier with setSlotRouting.
    slot->routing = kind >= 1 && kind <= 4 ? uint8_t(kind + 2) : uint8_t(1);
    // Nothing remembered for the previous bank's sounds may carry over to the new one.
    std::memset(slot->lastVariation, 0xFF, sizeof slot->lastVariation);
    return true;
}

// Null arguments and a failed unload leave the old bank attached. A wrong magic is noticed after
// the unload, so -11 leaves the slot empty.
int32_t CSeEngine::loadBank(uint32_t group, uint32_t slot, const void* header, const void* data) {
    S_BANK_SLOT* s = findSlot(group, slot);
    if (s == nullptr || header == nullptr || data == nullptr)
        return -5;
    const int32_t unloaded = unloadBank(group, slot);
    if (unloaded != 0)
        return unloaded;
    return attachBank(s, header, data) ? 0 : kSeNotABank;
}

// Returns how many instances were found at the start, including those it then removes. The caller
// therefore needs a further call that returns 0 to know that the slot is unused.
uint32_t CSeEngine::collectSlot(uint32_t group, uint32_t slot) {
    uint32_t found = 0;
    const uint32_t time = now();
    for (CSeInstance* i = m_active.head; i != nullptr; i = i->next) {
        if (i->group != group || i->slot != slot)
            continue;
        ++found;
        // The stop has no fade and is committed at once, which keeps the wait in unloadBank short.
        i->changes |= kSeChangeStop;
        i->fadeOut = 0;
        updateInstance(i, time, platform::XAUDIO2_COMMIT_NOW);
    }
    for (CSeInstance* i = m_active.head; i != nullptr;) {
        // Read before the stop, because i may have left the list afterwards.
        CSeInstance* following = i->next;
        if (i->group == group && i->slot == slot && !i->hasLiveVoice())
            stopInstanceNow(i);
        i = following;
    }
    return found;
}

int32_t CSeEngine::unloadBank(uint32_t group, uint32_t slot) {
    group &= 0xFF;
    slot &= 0xFF;
    S_BANK_SLOT* s = findSlot(group, slot);
    if (s == nullptr)
        return -5;
    // Until no instance of the slot is found, a pass at a time, so no voice reads the bank once
    // its owner frees it; bounded, and on time-out the bank stays attached.
    uint32_t tries = 0;
    while (collectSlot(group, slot) != 0) {
        // The wait happens at most kUnloadWaitPasses times; if instances are still found after the
        // last one, the answer is -4.
        if (++tries > kUnloadWaitPasses)
            return -4;
        if (m_device != nullptr)
            m_device->callback.waitForPass(kSeUnloadPassWaitMs);
    }
    s->header = nullptr;
    s->data = nullptr;
    return 0;
}

// An existing slot without a bank is no error: the result is 0 and both pointers come back null.
int32_t CSeEngine::getBankPointers(uint32_t group, uint32_t slot, const void** header,
                                   const void** data) const {
    const S_BANK_SLOT* s = findSlot(group, slot);
    if (s == nullptr || header == nullptr || data == nullptr)
        return -5;
    *header = s->header;
    *data = s->data;
    return 0;
}

int32_t CSeEngine::getBankHeader(uint32_t group, uint32_t slot, const void** header) const {
    const S_BANK_SLOT* s = findSlot(group, slot);
    if (s == nullptr || header == nullptr)
        return -5;
    *header = s->header;
    return 0;
}

int32_t CSeEngine::getSlotRouting(uint32_t group, uint32_t slot, uint8_t* routing) const {
    const S_BANK_SLOT* s = findSlot(group, slot);
    if (s == nullptr || routing == nullptr)
        return -5;
    *routing = s->routing;
    return 0;
}

// The value is stored without a range check and lasts until the next attachBank.
int32_t CSeEngine::setSlotRouting(uint32_t group, uint32_t slot, uint8_t routing) {
    S_BANK_SLOT* s = findSlot(group, slot);
    if (s == nullptr)
        return -5;
    s->routing = routing;
    return 0;
}

int32_t CSeEngine::getGroupInfo(uint32_t group, S_GROUP_PARAMS* out) const {
    group &= 0xFF;
    if (m_groups == nullptr || group >= m_groupCount || out == nullptr)
        return -5;
    out->priorityBias = m_groups[group].priorityBias;
    out->maxInstances = m_groups[group].maxInstances;
    out->volume = m_groups[group].volume;
    return 0;
}

// Mask bit 0x1 selects the priority bias, 0x2 the instance limit and 0x4 the volume. Every
// selected value is checked before any is stored, so a refused call changes nothing.
int32_t CSeEngine::setGroupParams(uint32_t group, const S_GROUP_PARAMS& params, uint32_t mask) {
    group &= 0xFF;
    if (m_groups == nullptr || group >= m_groupCount)
        return -5;
    if ((mask & 0x1) && params.priorityBias > 100)
        return -5;
    if ((mask & 0x2) && params.maxInstances > m_voiceCount)
        return -5;
    // Written as a negated range so that NaN, which fails both comparisons, is refused too.
    if ((mask & 0x4) && !(params.volume >= 0.0f && params.volume <= 1.0f))
        return -5;
    S_BANK_GROUP& g = m_groups[group];
    if (mask & 0x1)
        g.priorityBias = uint8_t(params.priorityBias);
    if (mask & 0x2)
        g.maxInstances = uint8_t(params.maxInstances);
    // An equal volume does not raise volumeChanged.
    if ((mask & 0x4) && params.volume != g.volume) {
        g.volume = params.volume;
        g.volumeChanged = 1;
    }
    return 0;
}

// The fraction of a millisecond is cut off: 1.2345 seconds gives 1234. The unnamed argument has no
// effect.
int32_t CSeEngine::getSoundLength(uint32_t group, uint32_t slot, uint32_t sound, uint8_t, int32_t* ms) const {
    const S_WAVE_BANK_SOUND* record = findSound(group, slot, sound);
    if (record == nullptr || ms == nullptr)
        return -5;
    // A wave length from the bank can exceed what an int holds in milliseconds: the answer saturates.
    *ms = int32_t(std::min(getSoundSeconds(record) * 1000.0, double(INT32_MAX)));
    return 0;
}

// The caller sets out->mask beforehand: 0x1 asks for the name, 0x2 for the limit class. Fields not
// asked for stay untouched.
int32_t CSeEngine::getSoundInfo(uint32_t group, uint32_t slot, uint32_t sound, uint8_t,
                                S_SOUND_INFO* out) const {
    const S_BANK_SLOT* s = nullptr;
    const S_WAVE_BANK_SOUND* record = findSound(group, slot, sound, &s);
    if (record == nullptr || out == nullptr)
        return -5;
    if (out->mask & 0x1) {
        out->name[0] = '\0';
        if (const char* name = getSoundName(s->header, sound & 0xFF)) {
            // strncpy writes no terminator when the name fills the whole count, hence the explicit
            // one after it. Longer names are cut.
            std::strncpy(out->name, name, kWaveBankNameCapacity - 1);
            out->name[kWaveBankNameCapacity - 1] = '\0';
        }
    }
    if (out->mask & 0x2)
        out->limitClass = record->limitClass;
    return 0;
}

// Works like getSoundInfo, but a name that cannot be converted or does not fit comes back empty
// instead of cut, and the call still returns 0.
int32_t CSeEngine::getSoundInfoW(uint32_t group, uint32_t slot, uint32_t sound, uint8_t,
                                 S_SOUND_INFO_W* out) const {
    const S_BANK_SLOT* s = nullptr;
    const S_WAVE_BANK_SOUND* record = findSound(group, slot, sound, &s);
    if (record == nullptr || out == nullptr)
        return -5;
    if (out->mask & 0x1) {
        out->name[0] = 0;
        if (const char* name = getSoundName(s->header, sound & 0xFF)) {
            std::string utf8;
            // The name goes from Shift-JIS through UTF-8 to UTF-16. A failure in the second step
            // can leave part of the text in out->name, so the first unit is cleared again.
            if (!platform::convertCodePage(platform::kCodePageShiftJis, platform::kCodePageUtf8, name,
                                           std::strlen(name), utf8, platform::Unconvertible::fail) ||
                !seUtf8ToUtf16(utf8, out->name, kWaveBankNameCapacity))
                out->name[0] = 0;
        }
    }
    if (out->mask & 0x2)
        out->limitClass = record->limitClass;
    return 0;
}

// An unknown sound does not fail the call: its own answer is 255, next to 1 for endless and 0 for
// finite. A null array is accepted with a count of 0.
int32_t CSeEngine::querySoundsEndless(uint32_t group, uint32_t slot, S_SOUND_ENDLESS_QUERY* pairs,
                                      uint32_t count) const {
    if ((pairs == nullptr && count != 0) || findSlot(group, slot) == nullptr)
        return -5;
    for (uint32_t i = 0; i < count; ++i) {
        const S_WAVE_BANK_SOUND* record = findSound(group, slot, pairs[i].sound);
        pairs[i].answer = record == nullptr ? 255 : (isSoundEndless(*record) ? 1 : 0);
    }
    return 0;
}

} // namespace vxsl::impl::se
