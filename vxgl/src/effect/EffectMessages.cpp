// The message builders of effect containers and effect objects: each builds a message code and its
// value record and delivers it to the effects it names (or to one element); and the container's
// own message entry.
//
// A code carries the operation in bits 0-7, the target category in 8-15, the effect index in
// 16-23 (255: every effect of the container) and the element index in 24-31 (255: every element).
// The value handed on is one 64-bit word; for records it holds the record's address.
#include <cstring>

#include "vxgl/effect/EffectElement.h"
#include "vxgl/effect/EffectObject.h"
#include "vxgl/effect/EffectSpawner.h"
#include "vxgl/effect/EffectValue.h"
#include "vxgl/effect/EffectWords.h"
#include "vxgl/effect/InstanceUpdate.h"

namespace vxgl {

namespace {

// Turns calls on effect containers, effect objects and single elements into messages. A builder
// typically fills a small record on its stack and passes its address as the value word, and
// deliver picks the effects from the code. CEffectObject puts a container lookup in front of that,
// while the sendChild functions find one child, spawner or emitter and reach its handler without
// going through deliver. Messages with a zero category act on the container itself. Since a record
// dies when its builder returns, a receiver must not keep the address.
constexpr uint32_t kBroadcast = 0xFFFF0000u;
constexpr uint32_t kEveryEffect = 0xFF;

// Parameter ids of setParameterByIndex, by index.
constexpr int32_t kParameterIds[] = {4, 3, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14};
constexpr uint32_t kParameterIdCount = sizeof kParameterIds / sizeof kParameterIds[0];

// The operation-5 record of the first list: the value record's four fields with a sub-operation
// in the second word and two 64-bit values in the last two.
struct S_FIRST_LIST_VALUE {
    int32_t selector;
    uint32_t sub;
    uint64_t a;
    uint64_t b;
};
// Both records travel as an address in the value word, so their sizes are held equal: 4 + 4 + 8 +
// 8 is 24 bytes.
static_assert(sizeof(S_FIRST_LIST_VALUE) == sizeof(S_EFFECT_VALUE));

// Record of operation 11, sent by address, so its field order and widths are an agreement with the
// receiver. Four bytes of padding follow c and bring d to an eight-byte boundary.
struct S_FIRST_LIST_VALUES {
    void* pointer;
    uint64_t a;
    uint64_t b;
    int32_t c;
    uint64_t d;
    uint64_t e;
    uint8_t flag1;
    uint8_t flag2;
};

// Record of operations 8 and 9; the pointers are passed on unchecked, null included.
struct S_POINTER_PAIR {
    void* first;
    void* second;
};

uint64_t addressOf(const void* record) { return uint64_t(reinterpret_cast<uintptr_t>(record)); }

// Entry `index` of one of a container kind element's own lists (count and self-relative table at
// the given offsets); null for another kind or an index past the list.
uint8_t* containerListEntry(uint8_t* element, uint32_t countAt, uint32_t tableAt, uint32_t index) {
    // The kind is tested before the count is loaded, because the offsets apply to container kinds.
    // An index equal to the count is already past the end.
    if (element == nullptr || !isContainerKind(elementKind(element)) || index >= effectwords::loadU32(element + countAt))
        return nullptr;
    return resolveSelfRelativeEntry(resolveLink(element, tableAt), index);
}

// sizeAndType holds the size in its low half and the type in its high half: 0x00030004 gives size
// 4 and type 3.
S_EFFECT_VALUE valueRecord(int32_t selector, uint32_t sizeAndType, uint64_t payload) {
    S_EFFECT_VALUE record;
    record.selector = selector;
    record.size = uint16_t(sizeAndType & 0xFFFFu);
    record.type = uint16_t(sizeAndType >> 16);
    record.payload = payload;
    return record;
}

// Keeps the bit pattern, not the number: 1.0f becomes 0x3F800000 in the low half, with the high
// half zero. Operation 4 of handleContainerMessage unpacks its float the same way.
uint64_t floatPayload(float value) {
    uint32_t bits;
    std::memcpy(&bits, &value, 4);
    return bits;
}

// Effect 2, element 5 and low 0x9105 give 0x05029105. Each index is masked to its own byte, so a
// large one cannot spill into a neighbouring field.
uint32_t oneEffectCode(uint32_t effect, uint32_t element, uint32_t low) {
    return (element & 0xFFu) << 24 | (effect & 0xFFu) << 16 | (low & 0xFFFFu);
}

S_FIRST_LIST_VALUES firstListValues(void* pointer, uint64_t a, uint64_t b, int32_t c, uint64_t d, uint64_t e,
                                    bool flag1, bool flag2) {
    S_FIRST_LIST_VALUES values{};
    values.pointer = pointer;
    values.a = a;
    values.b = b;
    values.c = c;
    values.d = d;
    values.e = e;
    values.flag1 = flag1 ? 1 : 0;
    values.flag2 = flag2 ? 1 : 0;
    return values;
}

// Sub-operation 0 takes no value, 1 and 2 one; the others both.
S_FIRST_LIST_VALUE firstListValue(uint32_t sub, uint64_t a, uint64_t b) {
    S_FIRST_LIST_VALUE record{};
    record.sub = sub;
    record.a = sub == 0 ? 0 : a;
    record.b = sub == 0 || sub == 1 || sub == 2 ? 0 : b;
    return record;
}

} // namespace

// An index past the container's effects is dropped silently. The whole code is passed on, so the
// element byte is left for the effect to evaluate.
void CEffectContainer::deliver(uint32_t code, uint64_t value) {
    const uint32_t effect = (code >> 16) & 0xFFu;
    if (effect == kEveryEffect) {
        for (uint32_t i = 0; i < m_effectCount; ++i)
            m_effects[i]->sendMessage(code, value);
    } else if (effect < m_effectCount) {
        m_effects[effect]->sendMessage(code, value);
    }
}

// A non-zero category forwards the message to the effects. With a zero category the container
// handles it, and the effect and element bytes are ignored.
void CEffectContainer::handleContainerMessage(uint32_t code, uint64_t value) {
    if ((code & 0xFF00u) != 0) {
        deliver(code, value);
        return;
    }
    const void* address = reinterpret_cast<const void*>(uintptr_t(value));
    switch (code & 0xFFu) {
    case 0:
        // The flag is the low 32 bits of the word; the upper half does not count.
        setEnabled(int32_t(uint32_t(value)) != 0);
        break;
    case 1:
        reset();
        break;
    case 2:
        // Writes the last four floats of the matrix, its position row, whereas operation 3
        // replaces all sixteen. A null address leaves the matrix alone.
        if (address != nullptr)
            std::memcpy(m_matrix.raw() + 12, address, 16);
        break;
    case 3:
        if (address != nullptr)
            std::memcpy(m_matrix.raw(), address, 64);
        break;
    case 4: {
        float start;
        const uint32_t bits = uint32_t(value);
        std::memcpy(&start, &bits, 4);
        this->start(start);
        break;
    }
    case 6: {
        if (address == nullptr)
            break;
        // Works on a copy, so whatever readVector or readMatrix does to the record, the sender's
        // stays as it was. Selector 0 fills the position row, 1 the whole matrix, and other
        // selectors are ignored.
        S_EFFECT_VALUE record = *static_cast<const S_EFFECT_VALUE*>(address);
        if (record.selector == 0)
            readVector(record, m_matrix.raw() + 12);
        else if (record.selector == 1)
            readMatrix(record, m_matrix.raw());
        break;
    }
    default:
        break;
    }
}

void CEffectContainer::setParameterByIndex(uint32_t index, float value) {
    // Indices 0 and 1 map to ids 4 and 3; from 2 on the id is index + 3, so 11 gives 14. An index
    // of 12 or above is ignored.
    if (index >= kParameterIdCount)
        return;
    const S_EFFECT_VALUE record = valueRecord(kParameterIds[index], kValueRequestFloat, floatPayload(value));
    deliver(kBroadcast | 0x9106u, addressOf(&record));
}

// Sends parameter 2 and then parameter 21, both as float zero. They need two messages because a
// record names a single selector.
void CEffectContainer::sendEndParameters() {
    const S_EFFECT_VALUE first = valueRecord(2, kValueRequestFloat, floatPayload(0.0f));
    deliver(kBroadcast | 0x9106u, addressOf(&first));
    const S_EFFECT_VALUE second = valueRecord(21, kValueRequestFloat, floatPayload(0.0f));
    deliver(kBroadcast | 0x9106u, addressOf(&second));
}

// The sub-operation takes the selector's place. Size and type stay zero, as the payload is a bare
// pointer and not a typed value.
void CEffectContainer::setKindListPointer(uint32_t sub, void* pointer) {
    const S_EFFECT_VALUE record = valueRecord(int32_t(sub), 0, addressOf(pointer));
    deliver(kBroadcast | 0x950Au, addressOf(&record));
}

// The cast to uint32_t keeps a negative value from being sign-extended into the upper half of the
// payload: -1 travels as 0x00000000FFFFFFFF.
void CEffectContainer::setKindListParameter(int32_t id, int32_t value) {
    const S_EFFECT_VALUE record = valueRecord(id, kValueRequestInt32, uint32_t(value));
    deliver(kBroadcast | 0x9306u, addressOf(&record));
}

void CEffectContainer::setKindListParameter(int32_t id, float value) {
    const S_EFFECT_VALUE record = valueRecord(id, kValueRequestFloat, floatPayload(value));
    deliver(kBroadcast | 0x9306u, addressOf(&record));
}

namespace {

// The uint32 behind the record's payload pointer (0 for none), in the size and type the reader
// asked for: a receiver reads it as it reads any other value, never the pointer's bits.
void readThroughPointer(S_EFFECT_VALUE* record, void* out) {
    const auto* source = reinterpret_cast<const uint32_t*>(uintptr_t(record->payload));
    const uint32_t v = source != nullptr ? *source : 0u;
    // Joins type and size back into the form that valueRecord splits. A source of 300 reads as 300
    // for the 32-bit and 16-bit integers, as 300.0 for a float and as 44 for uint8, since the
    // narrow cases keep the low bits.
    switch ((uint32_t(record->type) << 16) | record->size) {
    case kValueRequestInt32:
    case kValueRequestUint32:
        std::memcpy(out, &v, 4);
        break;
    case kValueRequestFloat: {
        const float f = float(v);
        std::memcpy(out, &f, 4);
        break;
    }
    case kValueRequestUint8:
        *static_cast<uint8_t*>(out) = uint8_t(v);
        break;
    case kValueRequestInt16:
    case kValueRequestUint16: {
        const uint16_t h = uint16_t(v);
        std::memcpy(out, &h, 2);
        break;
    }
    default:
        // A vector or a matrix of a single word: zeros.
        std::memset(out, 0, record->size);
        break;
    }
}

} // namespace

// The payload holds the address, and the callback fetches the number when the record is read, so
// value must stay valid until deliver returns. Null is allowed and reads as 0.
void CEffectContainer::setKindListParameter(int32_t id, const uint32_t* value) {
    S_EFFECT_VALUE record = valueRecord(id, kValueRequestUint32, addressOf(value));
    record.callback = &readThroughPointer;
    deliver(kBroadcast | 0x9306u, addressOf(&record));
}

// The effects all receive the address of this one record in turn, so a change made by one of them
// would be visible to the next.
void CEffectContainer::setFirstListValue(uint32_t sub, uint64_t a, uint64_t b) {
    const S_FIRST_LIST_VALUE record = firstListValue(sub, a, b);
    deliver(kBroadcast | 0x9105u, addressOf(&record));
}

void CEffectContainer::setFirstListValues(void* pointer, uint64_t a, uint64_t b, int32_t c, uint64_t d, uint64_t e,
                                          bool flag1, bool flag2) {
    const S_FIRST_LIST_VALUES record = firstListValues(pointer, a, b, c, d, e, flag1, flag2);
    deliver(kBroadcast | 0x910Bu, addressOf(&record));
}

// 18 is the selector inside the record; the operation in the code is 6, shared with the other
// parameter setters.
void CEffectContainer::setParameter18(int32_t value) {
    const S_EFFECT_VALUE record = valueRecord(18, kValueRequestInt32, uint32_t(value));
    deliver(kBroadcast | 0x9106u, addressOf(&record));
}

void CEffectContainer::setParameter20(int32_t value) {
    const S_EFFECT_VALUE record = valueRecord(20, kValueRequestInt32, uint32_t(value));
    deliver(kBroadcast | 0x9106u, addressOf(&record));
}

void CEffectContainer::sendFirstListValue(uint32_t effect, uint32_t element, uint32_t sub, uint64_t a, uint64_t b) {
    // Tested before the code is built, because the effect byte could not show the mistake: in a
    // container of four effects, 255 would reach all four and 256 would be masked to effect 0.
    if (effect >= m_effectCount)
        return;
    const S_FIRST_LIST_VALUE record = firstListValue(sub, a, b);
    deliver(oneEffectCode(effect, element, 0x9105u), addressOf(&record));
}

// Sets the same parameter that sendEndParameters zeroes, but for one chosen effect.
void CEffectContainer::sendParameter2(uint32_t effect, uint32_t element, float value) {
    if (effect >= m_effectCount)
        return;
    const S_EFFECT_VALUE record = valueRecord(2, kValueRequestFloat, floatPayload(value));
    deliver(oneEffectCode(effect, element, 0x9106u), addressOf(&record));
}

// The two pointers need a record of their own because the value word has room for one.
void CEffectContainer::sendKindListPointers8(uint32_t effect, uint32_t element, void* first, void* second) {
    if (effect >= m_effectCount)
        return;
    const S_POINTER_PAIR record{first, second};
    deliver(oneEffectCode(effect, element, 0x9308u), addressOf(&record));
}

void CEffectContainer::sendKindListPointers9(uint32_t effect, uint32_t element, void* first, void* second) {
    if (effect >= m_effectCount)
        return;
    const S_POINTER_PAIR record{first, second};
    deliver(oneEffectCode(effect, element, 0x9309u), addressOf(&record));
}

void CEffectContainer::sendFirstListValues(uint32_t effect, uint32_t element, void* pointer, uint64_t a, uint64_t b,
                                           int32_t c, uint64_t d, uint64_t e, bool flag1, bool flag2) {
    if (effect >= m_effectCount)
        return;
    const S_FIRST_LIST_VALUES record = firstListValues(pointer, a, b, c, d, e, flag1, flag2);
    deliver(oneEffectCode(effect, element, 0x910Bu), addressOf(&record));
}

// deliver takes the effect from the code; the effect argument serves the range check alone. Both
// must name the same effect, as they do when the code comes from oneEffectCode with that argument.
// A true result means the message was handed over, not that an element acted on it.
bool CEffectObject::sendToEffect(uint32_t container, uint32_t effect, uint32_t code, uint64_t value) {
    CEffectContainer* target = getContainer(container);
    if (target == nullptr || effect >= target->getEffectCount())
        return false;
    target->deliver(code, value);
    return true;
}

// The number in the name is the operation in decimal: 0x11 is 17, and the 0x10 of
// sendKindSelector16 is 16. A missing container or effect drops the message without notice,
// because the result of sendToEffect is not passed on.
void CEffectObject::sendKindSelector17(uint32_t container, uint32_t effect, uint32_t element, int32_t sub,
                                       uint64_t payload) {
    const S_EFFECT_VALUE record = valueRecord(sub, 0, payload);
    sendToEffect(container, effect, oneEffectCode(effect, element, 0x9311u), addressOf(&record));
}

void CEffectObject::sendKindSelector16(uint32_t container, uint32_t effect, uint32_t element, int32_t sub,
                                       uint64_t payload) {
    const S_EFFECT_VALUE record = valueRecord(sub, 0, payload);
    sendToEffect(container, effect, oneEffectCode(effect, element, 0x9310u), addressOf(&record));
}

// The pointer itself is the value word, with no record around it, so the lifetime of what it
// points to is the caller's concern.
void CEffectObject::sendSecondListPointer15(uint32_t container, uint32_t effect, uint32_t element, void* pointer) {
    sendToEffect(container, effect, oneEffectCode(effect, element, 0x920Fu), addressOf(pointer));
}

void CEffectObject::sendSecondListPointer14(uint32_t container, uint32_t effect, uint32_t element, void* pointer) {
    sendToEffect(container, effect, oneEffectCode(effect, element, 0x920Eu), addressOf(pointer));
}

// Unlike the second-list pointers, the value travels as the payload of a record with selector 0,
// so the receiver follows an address to reach it.
void CEffectObject::sendFirstListValue13(uint32_t container, uint32_t effect, uint32_t element, uint64_t value) {
    const S_EFFECT_VALUE record = valueRecord(0, 0, value);
    sendToEffect(container, effect, oneEffectCode(effect, element, 0x910Du), addressOf(&record));
}

void CEffectObject::sendFirstListValue12(uint32_t container, uint32_t effect, uint32_t element, uint64_t value) {
    const S_EFFECT_VALUE record = valueRecord(0, 0, value);
    sendToEffect(container, effect, oneEffectCode(effect, element, 0x910Cu), addressOf(&record));
}

// Goes past the effects to the handler chosen by the element's kind. The handler gets the address
// of a local copy, so writing to the word does not reach the caller.
void sendElementMessage(uint8_t* element, uint32_t code, uint64_t value) {
    if (element == nullptr)
        return;
    uint64_t copy = value;
    effectElementOps(elementKind(element)).handleMessage(element, code, &copy);
}

// The child is already chosen, so the code keeps 255 in its effect and element bytes. A null from
// containerChild is dropped by sendElementMessage.
void sendChildSelector17(uint8_t* containerElement, uint32_t child, int32_t sub, uint64_t payload) {
    const S_EFFECT_VALUE record = valueRecord(sub, 0, payload);
    sendElementMessage(containerChild(containerElement, child), kBroadcast | 0x9311u, addressOf(&record));
}

void sendChildSelector16(uint8_t* containerElement, uint32_t child, int32_t sub, uint64_t payload) {
    const S_EFFECT_VALUE record = valueRecord(sub, 0, payload);
    sendElementMessage(containerChild(containerElement, child), kBroadcast | 0x9310u, addressOf(&record));
}

// The handler takes the address of the value word, so the pointer is first put in a local. A
// spawner index past the list sends nothing.
void sendChildPointer15(uint8_t* containerElement, uint32_t spawner, void* parameters) {
    if (uint8_t* target = containerListEntry(containerElement, kContainerSpawnerCount, kContainerSpawnerTable, spawner)) {
        uint64_t word = addressOf(parameters);
        handleSpawnerMessage(target, kBroadcast | 0x920Fu, &word);
    }
}

// parameters is const here, but the word that carries it is a plain integer, so the handler is not
// told so by the type.
void sendChildPointer14(uint8_t* containerElement, uint32_t spawner, const void* parameters) {
    if (uint8_t* target = containerListEntry(containerElement, kContainerSpawnerCount, kContainerSpawnerTable, spawner)) {
        uint64_t word = addressOf(parameters);
        handleSpawnerMessage(target, kBroadcast | 0x920Eu, &word);
    }
}

// Hands on the caller's own word, so whatever the handler writes there is visible to the caller;
// sendChildValue12 passes a copy instead. A null value sends nothing.
void sendChildValue13(uint8_t* containerElement, uint32_t emitter, uint64_t* value) {
    if (uint8_t* target = containerListEntry(containerElement, kContainerEmitterCount, kContainerEmitterTable, emitter);
        target != nullptr && value != nullptr)
        handleEmitterRateMessage(target, kBroadcast | 0x910Du, value);
}

void sendChildValue12(uint8_t* containerElement, uint32_t emitter, uint64_t value) {
    if (uint8_t* target = containerListEntry(containerElement, kContainerEmitterCount, kContainerEmitterTable, emitter)) {
        uint64_t copy = value;
        handleEmitterRateMessage(target, kBroadcast | 0x910Cu, &copy);
    }
}

} // namespace vxgl
