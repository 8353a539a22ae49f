// The checks of an effect body's kind elements and spawners, run once when the body is loaded:
// everything the element runtime later reads without checking.
#include <cstring>
#include <string>
#include <vector>

#include "vxgl/effect/EffectWords.h"
#include "vxgl/effect/EffectElement.h"
#include "vxgl/effect/ElementKinds.h"
#include "vxgl/effect/CellAnimation.h"
#include "vxgl/effect/EffectSpawner.h"
#include "vxgl/effect/EmitterShape.h"
#include "vxgl/effect/InstanceSetupProgram.h"
#include "vxgl/effect/InstanceUpdate.h"
#include "vxgl/effect/MotionOperator.h"
#include "vxgl/effect/ParticleExpression.h"
#include "vxgl/effect/ParticleModule.h"
#include "vxgl/effect/TrailHistory.h"
#include "vxgl/effect/VolumeAffector.h"

namespace vxgl {
namespace {

// Fixed parameter-block bytes and least instance record per kind: the render state and, for the
// kinds with one, the colour word that both keep at the same offset; containers their emitter
// records and attachment frame.
constexpr uint32_t kKindParameterBytes[kEffectElementKinds] = {64, 64, 64, 320, 96, 96, 152, 160, 368, 80, 76, 100, 64};
// Indexed by kind. These are lower bounds only: checkKindElement also wants a multiple of 8, and
// checkKindFields asks more of the containers and of the kinds that keep a trail.
constexpr int32_t kKindRecordBytes[kEffectElementKinds] = {56, 24, 24, 344, 176, 176, 288, 24, 384, 24, 24, 24, 24};

// The bytes the runtime reads or writes at a field: the matrices of the world, orientation and
// its inverse, spawn and parent rotation, the three rows of the frame, the vectors of the
// positions, direction, velocities, parameter, pivot and moments, and the two pointers (parent
// locator, collision object); every other field is one word.
uint32_t fieldBytes(int32_t id) {
    switch (id) {
    case 5:
    case 7:
    case 8:
    case 12:
    case 18:
        return 64;
    case 13:
        return 48;
    case 6:
    case 9:
    case 10:
    case 11:
    case 14:
    case 15:
    case 16:
        return 16;
    case kAttributeOwner:
    case kAttributeCollisionObject:
        return 8;
    // A new field wider than one word needs its own case above; otherwise the attribute check
    // would accept an offset whose tail runs past the end of the instance record.
    default:
        return 4;
    }
}

// Carries the body, its length and the error text through all the checks. Positions are 64-bit
// offsets from the start of the body, so adding 32-bit links and sizes to them cannot wrap before
// the range tests.
class ElementBodyCheck {
public:
    ElementBodyCheck(const uint8_t* body, uint32_t length, std::string* error) : m_body(body), m_length(length), m_error(error) {}

    // Answers false whatever happens, so a check can report and leave in one return statement. A
    // null error string just drops the message.
    bool fail(const std::string& message) {
        if (m_error != nullptr)
            *m_error = message;
        return false;
    }

    // The body offset a link at `at` leads to; -1 for a 0 link, -2 when it leaves the body.
    int64_t link(int64_t at) const {
        // The link word itself is read without a test, so `at` must already be known to lie inside
        // the body.
        const int32_t value = effectwords::load32(m_body + at);
        if (value == 0)
            return -1;
        // Links are relative to the word that holds them: a word at 100 holding 40 leads to 140.
        // Only the first byte of the target is tested here; callers follow up with fits for its
        // size.
        const int64_t to = at + value;
        return to >= 0 && to < int64_t(m_length) ? to : -2;
    }
    // A negative offset fails, so the -1 and -2 answers of link can be passed in directly. A range
    // that ends exactly at the end of the body still fits.
    bool fits(int64_t at, int64_t bytes) const { return at >= 0 && bytes >= 0 && at + bytes <= int64_t(m_length); }

    const uint8_t* m_body;
    uint32_t m_length;
    std::string* m_error;
};

// The body offsets of a list's elements (the list table itself was checked before).
std::vector<int64_t> bodyListElements(const uint8_t* body, uint32_t countAt, uint32_t tableAt) {
    const uint32_t count = uint32_t(effectwords::load32(body + countAt));
    std::vector<int64_t> out;
    if (count == 0)
        return out;
    // The table link counts from its own field, and each entry in turn counts from its own word:
    // an entry at 208 holding 92 names an element at 300. The order is kept, so a position in the
    // result is the element's index in the list.
    const int64_t table = tableAt + int64_t(effectwords::load32(body + tableAt));
    for (uint32_t i = 0; i < count; ++i) {
        const int64_t entry = table + 4 * int64_t(i);
        out.push_back(entry + effectwords::load32(body + entry));
    }
    return out;
}

// Only an exact start matches, which is how the callers reject links that lead into the middle of
// an element. The search is linear and answers the first match, or -1 when there is none.
int elementIndexOf(const std::vector<int64_t>& list, int64_t at) {
    for (size_t i = 0; i < list.size(); ++i)
        if (list[i] == at)
            return int(i);
    return -1;
}

// Checks the parts that every kind shares: header, parameter block, pool size, back link, actions
// and attributes. The kind indexes the size tables directly, so it must already be known to be in
// range. checkKindFields relies on the parameter link and record size accepted here and has to run
// afterwards.
bool checkKindElement(ElementBodyCheck& c, int64_t at, const std::string& name) {
    const uint8_t* e = c.m_body + at;
    const int32_t kind = effectwords::load32(e + kElementKind);
    const uint32_t header = kKindFieldsEnd;
    // The offset is measured from the start of the body, so the alignment holds in memory only
    // when the body itself starts on an 8-byte boundary.
    if (at % 8 != 0)
        return c.fail(name + " does not start on an 8-byte boundary");
    if (uint32_t(effectwords::load32(e)) < header)
        return c.fail(name + " of " + std::to_string(effectwords::load32(e)) + " bytes is shorter than its " + std::to_string(header) +
                      "-byte header");
    const int64_t parameters = c.link(at + kElementParameters);
    // Unlike most links, this one is required: both a 0 link and one that leaves the body come
    // back negative and fail.
    if (parameters < 0 || parameters % 4 != 0 || !c.fits(parameters, kKindParameterBytes[kind]))
        return c.fail(name + " has no parameter block of " + std::to_string(kKindParameterBytes[kind]) + " bytes");
    // The first word of the parameter block is the instance record size. Every later offset test
    // for this element is measured against it.
    const int32_t record = effectwords::load32(c.m_body + parameters);
    if (record < kKindRecordBytes[kind] || record > int32_t(kMaxInstanceRecordBytes) || record % 8 != 0)
        return c.fail(name + " has an instance record of " + std::to_string(record) + " bytes");
    const int64_t perBlock = effectwords::load32(e + kElementPerBlock);
    const int64_t blocks = effectwords::load32(e + kElementBlocks);
    // The factors are widened to 64 bits first, so their product cannot overflow. A pool of 64 x
    // 1023 records (65472) passes the count limit and 64 x 1024 (65536) does not; the second test
    // then caps the total bytes.
    if (perBlock < 0 || blocks < 0 || perBlock * blocks > 0xFFFF ||
        uint64_t(perBlock * blocks) * uint64_t(record) > kMaxPoolBytes)
        return c.fail(name + " asks for a pool of " + std::to_string(perBlock) + " x " + std::to_string(blocks) +
                      " records");
    // The field must lead to offset 0 exactly, so it holds the negative of its own position: a
    // field at 4100 has to hold -4100. Any other value would send the runtime to a wrong body
    // start.
    if (at + kElementBody + effectwords::load32(e + kElementBody) != 0)
        return c.fail(name + " does not link back to the start of its body");
    const int64_t actions = c.link(at + kElementActions);
    // No action list is fine, hence the separate test for -2. A present list needs room for its
    // count word before that word is read.
    if (actions == -2 || (actions >= 0 && (actions % 4 != 0 || !c.fits(actions, 4))))
        return c.fail(name + " has an action list outside the body");
    if (actions >= 0) {
        const int32_t count = effectwords::load32(c.m_body + actions);
        if (count < 0 || !c.fits(actions + 4, 4 * int64_t(count)))
            return c.fail(name + " has an action list of " + std::to_string(count) + " entries past the body");
        for (int32_t i = 0; i < count; ++i) {
            // An entry is two 16-bit halves, the action number and then its argument. Numbers
            // count from 1, so the set-up opcode is the number less one and 0 is refused.
            int16_t number, argument;
            std::memcpy(&number, c.m_body + actions + 4 + 4 * i, 2);
            std::memcpy(&argument, c.m_body + actions + 6 + 4 * i, 2);
            if (number < 1 || number > kEffectActionSlots)
                return c.fail(name + " calls action " + std::to_string(number) + " outside the action table");
            // The draw-record step reads the stored values of its record from the parameter block.
            if (number == SETUP_DRAW_RECORD + 1) {
                const int32_t stored = setupDrawStoredBytes(kind, argument, record);
                if (stored > 0 && !c.fits(parameters, stored))
                    return c.fail(name + " action " + std::to_string(i) + " reads " + std::to_string(stored) +
                                  " stored bytes of its draw record past the body");
            }
            // The set-up steps copy whole matrices and vectors between fields (a pair step at any
            // width) and read stored values from the parameter block at the fields' offsets.
            S_SETUP_FIELD_USE uses[kMaxSetupFieldUses];
            // Only numbers up to kSetupOpcodes describe the fields they touch. Later actions have
            // no uses to test here, and the attribute loop below still covers the fields' offsets.
            const int n = number <= kSetupOpcodes ? setupStepFieldUses(number - 1, argument, uses) : 0;
            for (int u = 0; u < n; ++u) {
                const int32_t offset = attributeOffset(e, uses[u].id);
                // A negative offset means the element does not have this field, so there is
                // nothing to measure.
                if (offset < 0)
                    continue;
                // A use may reach neither into the common head of the instance nor past its
                // record. The width comes from the step, which can differ from the field's own
                // width.
                if (offset < int32_t(kInstanceCommonBytes) || int64_t(offset) + uses[u].bytes > record)
                    return c.fail(name + " action " + std::to_string(i) + " uses " + std::to_string(uses[u].bytes) +
                                  " bytes of field " + std::to_string(uses[u].id) + " at " + std::to_string(offset) +
                                  ", outside its " + std::to_string(record) + "-byte instance");
                // Stored values sit in the parameter block at the same offset as the field in the
                // instance, so the block may have to reach beyond its fixed bytes.
                if (uses[u].stored && !c.fits(parameters + offset, uses[u].bytes))
                    return c.fail(name + " action " + std::to_string(i) + " reads the stored field " +
                                  std::to_string(uses[u].id) + " past the body");
            }
        }
    }
    for (int32_t a = 0; a < kElementAttributeCount; ++a) {
        const int32_t offset = effectwords::load32(e + kElementAttributes + 4 * a);
        // Every field is read or written whole: forces, sources, motion and rotation operators
        // and the per-frame step take its matrix, vector or pointer width.
        const int32_t width = int32_t(fieldBytes(a));
        // -1 marks an absent attribute. Otherwise the whole field must fit: in a 176-byte record a
        // 16-byte vector may start at 160 at the latest.
        if (offset != -1 && (offset < int32_t(kInstanceCommonBytes) || offset > record - width))
            return c.fail(name + " attribute " + std::to_string(a) + " at " + std::to_string(offset) +
                          " lies outside its " + std::to_string(record) + "-byte instance");
    }
    return true;
}

// A container's table of `count` links at `tableAt`, each leading to an element of `list`.
bool checkContainerTable(ElementBodyCheck& c, int64_t at, uint32_t countAt, uint32_t tableAt, const std::vector<int64_t>& list,
                     const std::string& name, std::vector<int>* targets) {
    const int64_t count = uint32_t(effectwords::load32(c.m_body + at + countAt));
    // With a count of 0 the table link is never looked at, so its value does not matter.
    if (count == 0)
        return true;
    const int64_t table = c.link(at + tableAt);
    if (table < 0 || table % 4 != 0 || !c.fits(table, 4 * count))
        return c.fail(name + " has a table of " + std::to_string(count) + " entries outside the body");
    for (int64_t i = 0; i < count; ++i) {
        const int64_t to = c.link(table + 4 * i);
        const int index = to >= 0 ? elementIndexOf(list, to) : -1;
        if (index < 0)
            return c.fail(name + " table entry " + std::to_string(i) + " is not an element of its list");
        // Indices are stored in table order, and a target named twice is stored twice. The caller
        // uses them as graph edges for linksAcyclic.
        if (targets != nullptr)
            targets->push_back(index);
    }
    return true;
}

// True when following `next` from any node never comes back to a node on the way.
bool linksAcyclic(const std::vector<std::vector<int>>& next) {
    std::vector<int> state(next.size(), 0); // 0 new, 1 on the path, 2 done
    std::vector<std::pair<int, size_t>> stack;
    for (size_t start = 0; start < next.size(); ++start) {
        if (state[start] != 0)
            continue;
        stack.push_back({int(start), 0});
        state[start] = 1;
        while (!stack.empty()) {
            // These are references into the stack's last entry, so the push below may leave them
            // dangling; nothing may use them after it in the same round. Raising edge through the
            // reference is what lets the walk resume at the next link.
            auto& [node, edge] = stack.back();
            if (edge < next[node].size()) {
                const int to = next[node][edge++];
                // Meeting a node on the current path is a cycle, while meeting a finished one is
                // only sharing. Links 0 to 1, 1 to 2 and 0 to 2 pass; adding 2 to 0 fails.
                if (state[to] == 1)
                    return false;
                if (state[to] == 0) {
                    state[to] = 1;
                    stack.push_back({to, 0});
                }
            } else {
                state[node] = 2;
                stack.pop_back();
            }
        }
    }
    return true;
}

// Takes the answer of link as it is: -1 means the spawner has no such program and passes, while -2
// fails the range test. The extra 4 bytes make sure that at least one program word can be read.
bool checkSpawnerProgram(ElementBodyCheck& c, int64_t blockAt, ExprKind kind, const std::string& name) {
    if (blockAt == -1)
        return true;
    if (blockAt < 0 || blockAt % 4 != 0 || !c.fits(blockAt, kExpressionBlockHead + 4))
        return c.fail(name + " lies outside the body");
    static constexpr uint32_t kPointers[] = {kSpawnerContext};
    S_EXPR_CHECK check;
    // The program starts after the block's head and may run up to the end of the body, since the
    // block's own length is not known before checkExpression has walked it.
    check.dataBegin = c.m_body + blockAt + kExpressionBlockHead;
    check.dataEnd = c.m_body + c.m_length;
    check.blockSize = kSpawnerBytes;
    check.pointerOffsets = kPointers;
    check.pointerCount = 1;
    uint32_t words = 0;
    std::string reason;
    if (!checkExpression(kind, reinterpret_cast<const uint32_t*>(check.dataBegin), check, &words, &reason))
        return c.fail(name + ": " + reason);
    return true;
}

// The record size is tested before any field is followed. A spawner may have no target, but a
// target it has must be the exact start of an element in the node list.
bool checkSpawnerRecord(ElementBodyCheck& c, int64_t at, const std::vector<int64_t>& nodes, const std::string& name) {
    if (at % 8 != 0)
        return c.fail(name + " does not start on an 8-byte boundary");
    if (uint32_t(effectwords::load32(c.m_body + at)) < kSpawnerBytes)
        return c.fail(name + " is shorter than a spawner's " + std::to_string(kSpawnerBytes) + " bytes");
    const int64_t target = c.link(at + kSpawnerTarget);
    if (target != -1 && (target < 0 || elementIndexOf(nodes, target) < 0))
        return c.fail(name + " does not target a kind element");
    if (!checkSpawnerProgram(c, c.link(at + kSpawnerCount), ExprKind::Scalar, name + " count") ||
        !checkSpawnerProgram(c, c.link(at + kSpawnerShape), ExprKind::Matrix, name + " shape"))
        return false;
    // The parameter messages read and write these in place as scalar range programs.
    for (uint32_t range : kSpawnerRangeOffsets)
        if (range != kSpawnerCount &&
            !checkSpawnerProgram(c, c.link(at + range), ExprKind::Scalar, name + " range at " + std::to_string(range)))
            return false;
    const int64_t override = c.link(at + kSpawnerOverride);
    // The block's first word is its own size, so 4 bytes must fit before the size can be read and
    // tested.
    if (override == -2 || (override >= 0 && !c.fits(override, 4)))
        return c.fail(name + " has an override block outside the body");
    if (override >= 0) {
        const uint32_t bytes = uint32_t(effectwords::load32(c.m_body + override));
        if (bytes < 4 || bytes > kMaxOverrideBlockBytes || !c.fits(override, bytes))
            return c.fail(name + " has an override block of " + std::to_string(bytes) + " bytes");
    }
    return true;
}

// The fields the per-frame step follows: pattern animators, the behaviour hook, the track lists,
// the follower link, the trail ring and a container's emitters.
bool checkKindFields(ElementBodyCheck& c, int64_t at, const std::vector<int64_t>& spawners,
                     const std::vector<int64_t>& nodes, const std::string& name) {
    const uint8_t* e = c.m_body + at;
    const int32_t kind = effectwords::load32(e + kElementKind);
    // These two kinds leave before any of the tests below, so a field they gain that the runtime
    // follows needs its check ahead of this return.
    if (kind == 10 || kind == 11)
        return true;
    const int64_t parameters = c.link(at + kElementParameters);
    // An overlap test of two ranges: a 64-byte block that starts 32 bytes before the element is
    // refused, one that ends exactly at its start is not. A write to overlapping parameters would
    // change links after they were checked.
    if (parameters < at + kKindFieldsEnd && parameters + kKindParameterBytes[kind] > at)
        return c.fail(name + " keeps its parameter block inside its own fields");
    const int32_t record = effectwords::load32(c.m_body + parameters);
    auto animator = [&](uint32_t field) {
        const int64_t to = c.link(at + field);
        if (to == -1)
            return true;
        // The fixed part must fit before the verifier runs, and the verifier gets only the bytes
        // left between the animator and the end of the body.
        if (to < 0 || to % 4 != 0 || !c.fits(to, kCellRects) || !verifyCellAnimation(c.m_body + to, uint32_t(c.m_length - to)))
            return c.fail(name + " has a pattern animator at " + std::to_string(field) + " that does not check");
        return true;
    };
    auto hook = [&](uint32_t field) {
        const int64_t to = c.link(at + field);
        if (to == -1)
            return true;
        if (to < 0)
            return c.fail(name + " has a behaviour hook outside the body");
        // The operator's verifier writes the error text itself, so a failure here does not carry
        // the element's name.
        return verifyMotionOperator(c.m_body, c.m_length, to, uint32_t(record), c.m_error);
    };
    // Tracks write the record but not its links and pointers.
    const int32_t owner = attributeOffset(e, kAttributeOwner);
    const int32_t object = attributeOffset(e, kAttributeCollisionObject);
    // Byte ranges of the instance that no track may write. The common head is always among them,
    // and each pointer field the element has adds its 8 bytes, which makes one to three ranges.
    uint32_t ranges[3][2] = {{0, kInstanceCommonBytes}};
    uint32_t rangeCount = 1;
    for (int32_t pointer : {owner, object})
        if (pointer >= 0) {
            ranges[rangeCount][0] = uint32_t(pointer);
            // The count moves on only in this second store, so both ends go into the same row.
            ranges[rangeCount++][1] = uint32_t(pointer) + 8;
        }
    auto tracks = [&](uint32_t countAt, uint32_t tableAt) {
        const int64_t count = effectwords::loadU32(e + countAt);
        if (count == 0)
            return true;
        const int64_t table = c.link(at + tableAt);
        if (table < 0 || table % 4 != 0 || !c.fits(table, 4 * count))
            return c.fail(name + " has a track table of " + std::to_string(count) + " entries outside the body");
        for (int64_t i = 0; i < count; ++i) {
            const int64_t track = c.link(table + 4 * i);
            if (track < 0)
                return c.fail(name + " track " + std::to_string(i) + " lies outside the body");
            std::string why;
            // The record size bounds what the track may write, and its reason is kept apart so
            // that the element and track number can be put in front of it.
            if (!verifyInstanceTrack(c.m_body, c.m_length, track, uint32_t(record), ranges, rangeCount, &why))
                return c.fail(name + " track " + std::to_string(i) + ": " + why);
        }
        return true;
    };
    // The follower link is a volume affector the runtime writes (its locator and world-to-volume
    // matrix): whole inside the body and clear of every kind element's fields and runtime words.
    auto follower = [&](uint32_t field) {
        const int64_t to = c.link(at + field);
        if (to == -1)
            return true;
        if (to < 0)
            return c.fail(name + " has a follower link outside the body");
        std::string why;
        if (!verifyVolumeAffector(c.m_body, c.m_length, to, &why))
            return c.fail(name + " follower link: " + why);
        // The affector's first word is its size, read only once verifyVolumeAffector has accepted
        // it. The loop then goes over all nodes, because a write through this link could damage
        // another element as easily as this one.
        const int64_t end = to + effectwords::loadU32(c.m_body + to);
        for (int64_t node : nodes)
            if (to < node + kKindFieldsEnd && node < end)
                return c.fail(name + " has a follower link over the fields of a kind element");
        return true;
    };
    // Containers finish inside this branch and never reach the leaf tests below. The || chain
    // stops at the first failing part, so the error text describes that part.
    if (isContainerKind(kind)) {
        if (!hook(kContainerHook) || !tracks(kContainerTrackCount, kContainerTrackTable) || !follower(kContainerFollower))
            return false;
        if (record < kindStepRecordBytes(kind, 0))
            return c.fail(name + " has an instance record of " + std::to_string(record) + " bytes");
        // Kind 8 ends with its animator; the emitter table is read for the other container kinds
        // only.
        if (kind == 8)
            return animator(kSplineContainerAnimator);
        const int64_t count = effectwords::loadU32(e + kContainerEmitterCount);
        if (count == 0)
            return true;
        const int64_t table = c.link(at + kContainerEmitterTable);
        if (table < 0 || table % 4 != 0 || !c.fits(table, 4 * count))
            return c.fail(name + " has an emitter table of " + std::to_string(count) + " entries outside the body");
        for (int64_t i = 0; i < count; ++i) {
            const std::string emitterName = name + " emitter " + std::to_string(i);
            const int64_t emitter = c.link(table + 4 * i);
            if (emitter < 0 || emitter % 8 != 0 || !c.fits(emitter, kChildEmitterRecordBytes))
                return c.fail(emitterName + " lies outside the body");
            const uint8_t* m = c.m_body + emitter;
            const uint32_t flags = effectwords::loadU32(m + kChildEmitterRecordFlags);
            const uint64_t slotEnd = (flags & kChildEmitterSingleSlot) != 0
                                         ? kSingleRateSlot + kRateSlotStride
                                         : kRateSlotBase + uint64_t(kRateSlotStride) * (effectwords::loadU32(m + kChildEmitterRecordSlot) + 1);
            if (slotEnd > uint64_t(record))
                return c.fail(emitterName + " uses a rate slot outside the " + std::to_string(record) + "-byte instance");
            const int64_t shape = c.link(emitter + kChildEmitterRecordShape);
            // A missing shape passes. When the shape verifier fails it has already written the
            // error text, so plain false is returned and the message is left alone.
            if (shape == -2 || (shape >= 0 && !verifyEmitterShape(c.m_body, c.m_length, shape, c.m_error)))
                return shape == -2 ? c.fail(emitterName + " has a shape outside the body") : false;
            if ((flags & kChildEmitterScaleByOwner) != 0) {
                // This offset counts from the start of the emitter record, not from the field that
                // holds it, which is why link is not used.
                const int64_t ownerAt = emitter + effectwords::load32(m + kChildEmitterRecordOwner);
                if (!c.fits(ownerAt + 52, 4))
                    return c.fail(emitterName + " has no owner record");
                // Follows the owner's link at 52 and then takes the float 52 bytes into its
                // target. With the owner at 800 and -852 stored at 852, that is 852 - 852 + 52 =
                // 52, the effect's opacity in the body. The word at 852 had to pass fits before
                // this read.
                const int64_t scale = ownerAt + 52 + effectwords::load32(c.m_body + ownerAt + 52) + 52;
                if (!c.fits(scale, 4))
                    return c.fail(emitterName + " reads its rate scale outside the body");
            }
            const int64_t targets = effectwords::loadU32(m + kChildEmitterRecordTargetCount);
            // Without targets the link is not read, and the loop below has nothing to do.
            const int64_t targetTable = targets != 0 ? c.link(emitter + kChildEmitterRecordTargets) : -1;
            if (targets != 0 && (targetTable < 0 || targetTable % 4 != 0 || !c.fits(targetTable, 4 * targets)))
                return c.fail(emitterName + " has a target table outside the body");
            for (int64_t j = 0; j < targets; ++j) {
                const int64_t spawner = c.link(targetTable + 4 * j);
                // Membership in the spawner list is enough here, because verifyEffectElements
                // checks each listed spawner's record after the nodes.
                if (spawner < 0 || elementIndexOf(spawners, spawner) < 0)
                    return c.fail(emitterName + " target " + std::to_string(j) + " is not a spawner");
            }
        }
        return true;
    }
    if (!animator(kLeafPatternAnimator) || !hook(kLeafHook) || !tracks(kLeafTrackCount, kLeafTrackTable) ||
        !tracks(kLeafSecondTrackCount, kLeafSecondTrackTable) || !follower(kLeafFollower))
        return false;
    if (kind == 4 || kind == 5 || kind == 6) {
        uint16_t capacity;
        std::memcpy(&capacity, e + kStripCapacity, 2);
        // An empty trail is refused as well as one that is too long. The capacity also sets how
        // large the instance record must be, so it is settled before the record test.
        if (capacity < 1 || capacity > kMaxStripCapacity)
            return c.fail(name + " keeps a trail of " + std::to_string(capacity) + " samples (1 to 255)");
        if (record < kindStepRecordBytes(kind, capacity))
            return c.fail(name + " has an instance record of " + std::to_string(record) + " bytes, short of its " +
                          std::to_string(capacity) + "-sample trail");
        return animator(kStripTextureAnimator);
    }
    if (kind == 9)
        return animator(580);
    if (kind == 7) {
        // The key and mesh-slot tables hold one word per key.
        uint16_t keys;
        std::memcpy(&keys, e + kMeshKeyCount, 2);
        for (uint32_t field : {kMeshKeyTable, kMeshIndexTable}) {
            // Without keys neither table is looked at. With keys both must be present, aligned and
            // long enough, as they are indexed by the same key number.
            const int64_t table = keys != 0 ? c.link(at + field) : -1;
            if (keys != 0 && (table < 0 || table % 4 != 0 || !c.fits(table, 4 * int64_t(keys))))
                return c.fail(name + " has a mesh table of " + std::to_string(keys) + " keys outside the body");
        }
    }
    return true;
}

} // namespace

// The header is the same size for every kind, so the argument is ignored.
uint32_t kindHeaderBytes(int32_t) { return kKindFieldsEnd; }
// A kind outside the table answers 0 instead of reading past it, and so does kindRecordBytes.
uint32_t kindParameterBytes(int32_t kind) { return kind >= 0 && kind < kEffectElementKinds ? kKindParameterBytes[kind] : 0; }
int32_t kindRecordBytes(int32_t kind) { return kind >= 0 && kind < kEffectElementKinds ? kKindRecordBytes[kind] : 0; }

// Runs all the checks and stops at the first failure, leaving its reason in error. The nodes come
// first, then the two link graphs, then the spawners. The three list tables must have been checked
// already, since their elements are gathered here without range tests.
bool verifyEffectElements(const uint8_t* body, uint32_t length, std::string* error) {
    ElementBodyCheck c(body, length, error);
    const std::vector<int64_t> spawners = bodyListElements(body, 12, 28);
    const std::vector<int64_t> nodes = bodyListElements(body, 16, 32);
    const std::vector<int64_t> fourth = bodyListElements(body, 20, 36);
    std::vector<std::vector<int>> children(nodes.size());
    std::vector<std::vector<int>> chain(nodes.size());
    for (size_t i = 0; i < nodes.size(); ++i) {
        const std::string name = "node " + std::to_string(i);
        if (!checkKindElement(c, nodes[i], name))
            return false;
        const int64_t chained = c.link(nodes[i] + kElementChain);
        // The emission chain is optional and holds at most one next element. An element that
        // chains to itself is found here and refused later by linksAcyclic.
        if (chained != -1) {
            const int index = chained >= 0 ? elementIndexOf(nodes, chained) : -1;
            if (index < 0)
                return c.fail(name + " chains to something that is not a kind element");
            chain[i].push_back(index);
        }
        const int32_t kind = effectwords::load32(body + nodes[i] + kElementKind);
        // Only the child table hands back its indices, because the cycle test needs just the links
        // from container to child. Spawners and fourth-list elements are looked up and not
        // recorded.
        if (isContainerKind(kind) &&
            (!checkContainerTable(c, nodes[i], kContainerSpawnerCount, kContainerSpawnerTable, spawners, name + " spawner", nullptr) ||
             !checkContainerTable(c, nodes[i], kContainerChildCount, kContainerChildTable, nodes, name + " child", &children[i]) ||
             !checkContainerTable(c, nodes[i], kContainerFourthCount, kContainerFourthTable, fourth, name + " fourth-list",
                              nullptr)))
            return false;
        // Placed after checkKindElement on purpose: it reads the record size through the parameter
        // link without testing that link again.
        if (!checkKindFields(c, nodes[i], spawners, nodes, name))
            return false;
    }
    // The graph is complete only after the loop, as a node may name children that come later in
    // the list. A cycle would send a walk down the child tables round without end.
    if (!linksAcyclic(children))
        return c.fail("the containers' child tables form a cycle");
    if (!linksAcyclic(chain))
        return c.fail("the emission chains form a cycle");
    for (size_t i = 0; i < spawners.size(); ++i)
        if (!checkSpawnerRecord(c, spawners[i], nodes, "spawner " + std::to_string(i)))
            return false;
    return true;
}

} // namespace vxgl
