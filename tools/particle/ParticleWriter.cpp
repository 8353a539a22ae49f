// Particle expression and record builders and the text form of particle records.
#include "ParticleWriter.h"

#include "vxgl/effect/InstanceUpdate.h"
#include "vxgl/effect/TrailHistory.h"

#include <algorithm>
#include <bit>
#include <climits>
#include <cstdlib>
#include <cstring>
#include <iterator>
#include <sstream>

#include "vxgl/effect/CellAnimation.h"
#include "vxgl/effect/EffectCollisionShape.h"
#include "vxgl/effect/EffectDisplayList.h"
#include "vxgl/effect/EffectElement.h"
#include "vxgl/effect/ElementKinds.h"
#include "vxgl/effect/EffectSpawner.h"
#include "vxgl/effect/EffectLocator.h"
#include "vxgl/effect/EmitterShape.h"
#include "vxgl/effect/InstanceSetupProgram.h"
#include "vxgl/effect/InstanceUpdate.h"
#include "vxgl/effect/ParticleEmitter.h"
#include "vxgl/effect/ParticleExpression.h"
#include "vxgl/effect/MotionOperator.h"
#include "vxgl/effect/TrailHistory.h"
#include "vxgl/effect/ParticleField.h"
#include "vxgl/effect/ParticleForce.h"
#include "vxgl/effect/VectorSource.h"
#include "vxgl/math/Matrix4.h"

namespace particlefile {
namespace {

// Writes in the host's byte order over bytes that must already exist: callers resize first. The
// memcpy also allows offsets that are not aligned for the type.
void put32(std::vector<uint8_t>& out, size_t at, uint32_t value) { std::memcpy(out.data() + at, &value, 4); }
void put16(std::vector<uint8_t>& out, size_t at, uint16_t value) { std::memcpy(out.data() + at, &value, 2); }

// Does no bounds check, so callers test the offset against the block length or the record size
// first. Links are stored as signed distances and are cast to int32_t after the read.
uint32_t get32(const std::vector<uint8_t>& in, size_t at) {
    uint32_t value;
    std::memcpy(&value, in.data() + at, 4);
    return value;
}

struct OpName {
    const char* name;
    int32_t code;
};

// Every opcode name; the kind a position needs decides which table a code is read in.
const OpName kOpNames[] = {
    {"SCALAR_CONST", vxgl::SCALAR_CONST},
    {"SCALAR_FIELD", vxgl::SCALAR_FIELD},
    {"SCALAR_RANDOM", vxgl::SCALAR_RANDOM},
    {"SCALAR_NOISE", vxgl::SCALAR_NOISE},
    {"SCALAR_NOISE_SIGNED", vxgl::SCALAR_NOISE_SIGNED},
    {"SCALAR_WITH_VALUE", vxgl::SCALAR_WITH_VALUE},
    {"SCALAR_CALL", vxgl::SCALAR_CALL},
    {"SCALAR_NEGATE", vxgl::SCALAR_NEGATE},
    {"SCALAR_WRAP", vxgl::SCALAR_WRAP},
    {"SCALAR_WRAP_CONST", vxgl::SCALAR_WRAP_CONST},
    {"SCALAR_ADD", vxgl::SCALAR_ADD},
    {"SCALAR_ADD_CONST", vxgl::SCALAR_ADD_CONST},
    {"SCALAR_SUB", vxgl::SCALAR_SUB},
    {"SCALAR_MUL", vxgl::SCALAR_MUL},
    {"SCALAR_MUL_CONST", vxgl::SCALAR_MUL_CONST},
    {"SCALAR_DIV", vxgl::SCALAR_DIV},
    {"SCALAR_SUM", vxgl::SCALAR_SUM},
    {"SCALAR_PRODUCT", vxgl::SCALAR_PRODUCT},
    {"SCALAR_SQUARE", vxgl::SCALAR_SQUARE},
    {"SCALAR_CUBE", vxgl::SCALAR_CUBE},
    {"SCALAR_POLYNOMIAL", vxgl::SCALAR_POLYNOMIAL},
    {"SCALAR_SQRT", vxgl::SCALAR_SQRT},
    {"SCALAR_SIN", vxgl::SCALAR_SIN},
    {"SCALAR_COS", vxgl::SCALAR_COS},
    {"SCALAR_TAN", vxgl::SCALAR_TAN},
    {"SCALAR_EXP", vxgl::SCALAR_EXP},
    {"SCALAR_LOG", vxgl::SCALAR_LOG},
    {"SCALAR_IF_NOT_NEGATIVE", vxgl::SCALAR_IF_NOT_NEGATIVE},
    {"SCALAR_SELECT", vxgl::SCALAR_SELECT},
    {"SCALAR_SELECT_BY_EXPR", vxgl::SCALAR_SELECT_BY_EXPR},
    {"SCALAR_LINEAR_TABLE", vxgl::SCALAR_LINEAR_TABLE},
    {"SCALAR_CUBIC_SEGMENTS", vxgl::SCALAR_CUBIC_SEGMENTS},
    {"SCALAR_FIELD_RATIO3", vxgl::SCALAR_FIELD_RATIO3},
    {"SCALAR_FIELD_RATIO5", vxgl::SCALAR_FIELD_RATIO5},
    {"SCALAR_FIELD_RATIO7", vxgl::SCALAR_FIELD_RATIO7},
    {"SCALAR_MAX", vxgl::SCALAR_MAX},
    {"SCALAR_MAX_CONST", vxgl::SCALAR_MAX_CONST},
    {"SCALAR_MIN", vxgl::SCALAR_MIN},
    {"SCALAR_MIN_CONST", vxgl::SCALAR_MIN_CONST},
    {"SCALAR_LENGTH", vxgl::SCALAR_LENGTH},
    {"SCALAR_LENGTH_SQ", vxgl::SCALAR_LENGTH_SQ},
    {"SCALAR_DOT", vxgl::SCALAR_DOT},
    {"SCALAR_DISTANCE", vxgl::SCALAR_DISTANCE},
    {"SCALAR_DISTANCE_SQ", vxgl::SCALAR_DISTANCE_SQ},
    {"SCALAR_AFTER_ACTION", vxgl::SCALAR_AFTER_ACTION},
    {"SCALAR_IN_RELATIVE", vxgl::SCALAR_IN_RELATIVE},
    {"SCALAR_WAVE", vxgl::SCALAR_WAVE},
    {"SCALAR_IN_POINTER", vxgl::SCALAR_IN_POINTER},
    {"VECTOR_COPY", vxgl::VECTOR_COPY},
    {"VECTOR_CONST", vxgl::VECTOR_CONST},
    {"VECTOR_FIELD", vxgl::VECTOR_FIELD},
    {"VECTOR_NORMALIZE", vxgl::VECTOR_NORMALIZE},
    {"VECTOR_ADD", vxgl::VECTOR_ADD},
    {"VECTOR_SUB", vxgl::VECTOR_SUB},
    {"VECTOR_WEIGHTED_SUM", vxgl::VECTOR_WEIGHTED_SUM},
    {"VECTOR_WEIGHTED_SUM_BY_EXPR", vxgl::VECTOR_WEIGHTED_SUM_BY_EXPR},
    {"VECTOR_SCALE", vxgl::VECTOR_SCALE},
    {"VECTOR_SCALE_CONST", vxgl::VECTOR_SCALE_CONST},
    {"VECTOR_CROSS", vxgl::VECTOR_CROSS},
    {"VECTOR_TRANSFORM", vxgl::VECTOR_TRANSFORM},
    {"VECTOR_PROJECT_ON_AXIS", vxgl::VECTOR_PROJECT_ON_AXIS},
    {"VECTOR_PROJECT_ON_LINE", vxgl::VECTOR_PROJECT_ON_LINE},
    {"VECTOR_PROJECT_ON_PLANE", vxgl::VECTOR_PROJECT_ON_PLANE},
    {"VECTOR_PROJECT_ON_PLANE_AT", vxgl::VECTOR_PROJECT_ON_PLANE_AT},
    {"VECTOR_MUL", vxgl::VECTOR_MUL},
    {"VECTOR_ROTATE", vxgl::VECTOR_ROTATE},
    {"VECTOR_ROTATE_ABOUT_POINT", vxgl::VECTOR_ROTATE_ABOUT_POINT},
    {"VECTOR_COMPOSE", vxgl::VECTOR_COMPOSE},
    {"VECTOR_SPHERICAL", vxgl::VECTOR_SPHERICAL},
    {"VECTOR_CYLINDRICAL", vxgl::VECTOR_CYLINDRICAL},
    {"VECTOR_SELECT", vxgl::VECTOR_SELECT},
    {"VECTOR_SELECT_BY_EXPR", vxgl::VECTOR_SELECT_BY_EXPR},
    {"VECTOR_REGISTER0", vxgl::VECTOR_REGISTER0},
    {"VECTOR_REGISTER1", vxgl::VECTOR_REGISTER0 + 1},
    {"VECTOR_REGISTER2", vxgl::VECTOR_REGISTER0 + 2},
    {"VECTOR_REGISTER3", vxgl::VECTOR_REGISTER0 + 3},
    {"VECTOR_REGISTER4", vxgl::VECTOR_REGISTER0 + 4},
    {"VECTOR_REGISTER5", vxgl::VECTOR_REGISTER0 + 5},
    {"VECTOR_REGISTER6", vxgl::VECTOR_REGISTER0 + 6},
    {"VECTOR_REGISTER7", vxgl::VECTOR_REGISTER0 + 7},
    {"VECTOR_REGISTER8", vxgl::VECTOR_REGISTER0 + 8},
    {"VECTOR_REGISTER9", vxgl::VECTOR_REGISTER0 + 9},
    {"VECTOR_REGISTER10", vxgl::VECTOR_REGISTER0 + 10},
    {"VECTOR_REGISTER11", vxgl::VECTOR_REGISTER11},
    {"VECTOR_AFTER_ACTION", vxgl::VECTOR_AFTER_ACTION},
    {"VECTOR_IN_RELATIVE", vxgl::VECTOR_IN_RELATIVE},
    {"VECTOR_FROM_OBJECT", vxgl::VECTOR_FROM_OBJECT},
    {"VECTOR_IN_POINTER", vxgl::VECTOR_IN_POINTER},
    {"MATRIX_COPY", vxgl::MATRIX_COPY},
    {"MATRIX_CONST", vxgl::MATRIX_CONST},
    {"MATRIX_FIELD", vxgl::MATRIX_FIELD},
    {"MATRIX_IDENTITY", vxgl::MATRIX_IDENTITY},
    {"MATRIX_MUL", vxgl::MATRIX_MUL},
    {"MATRIX_SCALE_COLUMNS", vxgl::MATRIX_SCALE_COLUMNS},
    {"MATRIX_ROTATE", vxgl::MATRIX_ROTATE},
    {"MATRIX_TRANSLATE", vxgl::MATRIX_TRANSLATE},
    {"MATRIX_SCALING", vxgl::MATRIX_SCALING},
    {"MATRIX_ROTATION", vxgl::MATRIX_ROTATION},
    {"MATRIX_INVERSE", vxgl::MATRIX_INVERSE},
    {"MATRIX_TRANSPOSE", vxgl::MATRIX_TRANSPOSE},
    {"MATRIX_ROWS", vxgl::MATRIX_ROWS},
    {"MATRIX_SELECT", vxgl::MATRIX_SELECT},
    {"MATRIX_SELECT_BY_EXPR", vxgl::MATRIX_SELECT_BY_EXPR},
    {"MATRIX_REGISTER_A", vxgl::MATRIX_REGISTER_A},
    {"MATRIX_REGISTER_B", vxgl::MATRIX_REGISTER_B},
    {"MATRIX_AFTER_ACTION", vxgl::MATRIX_AFTER_ACTION},
    {"MATRIX_IN_RELATIVE", vxgl::MATRIX_IN_RELATIVE},
    {"MATRIX_IN_POINTER", vxgl::MATRIX_IN_POINTER},
    {"ANGLE_CONST", vxgl::ANGLE_CONST},
    {"ANGLE_RADIANS", vxgl::ANGLE_RADIANS},
    {"ANGLE_BETWEEN", vxgl::ANGLE_BETWEEN},
    {"ANGLE_BETWEEN_UNIT", vxgl::ANGLE_BETWEEN_UNIT},
    {"ACTION_STORE_VECTOR0", vxgl::ACTION_STORE_VECTOR0},
    {"ACTION_STORE_VECTOR1", vxgl::ACTION_STORE_VECTOR1},
    {"ACTION_STORE_VECTOR2", vxgl::ACTION_STORE_VECTOR2},
    {"ACTION_STORE_VECTOR3", vxgl::ACTION_STORE_VECTOR3},
    {"ACTION_STORE_MATRIX_A", vxgl::ACTION_STORE_MATRIX_A},
    {"ACTION_STORE_MATRIX_B", vxgl::ACTION_STORE_MATRIX_B},
    {"REF_POINTER", vxgl::REF_POINTER},
    {"REF_FIELD_ADDRESS", vxgl::REF_FIELD_ADDRESS},
    {"REF_IN_RELATIVE", vxgl::REF_IN_RELATIVE},
    {"REF_IN_POINTER", vxgl::REF_IN_POINTER},
    {"REF_RELATIVE_ADDRESS", vxgl::REF_RELATIVE_ADDRESS},
};

// Turns one token into one 32-bit word. "1.5" and "1e3" become float bits, while "1" is the
// integer 1 and not 1.0f. Base 0 also accepts "0x20" and reads a leading zero as octal, so "010"
// is 8. Trailing characters make the token invalid.
bool parseNumber(const std::string& token, ExprWords* words) {
    const bool hex = token.find_first_of("xX") != std::string::npos;
    // An "e" marks a float only outside hexadecimal, where it is a digit: "0x1e" stays the integer
    // 30.
    const bool isFloat = token.find('.') != std::string::npos || (!hex && token.find_first_of("eE") != std::string::npos);
    char* end = nullptr;
    if (isFloat) {
        const float value = std::strtof(token.c_str(), &end);
        if (end == token.c_str() || *end != '\0')
            return false;
        words->f(value);
        return true;
    }
    const long long value = std::strtoll(token.c_str(), &end, 0);
    // Signed and unsigned 32-bit values both pass, so -1 and 0xFFFFFFFF give the same word. A
    // number too long for strtoll is clamped to the 64-bit limits and fails the range test here.
    if (end == token.c_str() || *end != '\0' || value < INT32_MIN || value > int64_t(UINT32_MAX))
        return false;
    words->u(uint32_t(value));
    return true;
}

// Eight bytes of size and kind, then the payload rounded up to four bytes: a payload of 5 bytes
// gives 8 + 8 = 16. buildParticleBlock uses this both to reserve the space and to fill the size
// word.
uint32_t elementBytes(const ParticleElement& element) { return uint32_t(8 + ((element.payload.size() + 3) & ~size_t(3))); }

// Uses the stream's default of six significant digits, so 60.0f lists as "60" and 0.05f as "0.05".
// describeEmitter compares its finished text with a literal, so a change of format here would also
// change which emitters are listed in the short form.
std::string formatFloat(float value) {
    std::ostringstream o;
    o << value;
    return o.str();
}

// " <target node> <count>" of a spawner whose count is a constant program.
std::string describeSpawner(const std::vector<uint8_t>& record, size_t head, int64_t at, uint32_t length) {
    // Works backwards from links to the index the text form uses. head is where the block starts
    // in the record, and at is the spawner's offset within the block. A target that matches no
    // node table entry stays -1.
    int32_t target = -1;
    const int64_t targetLink = int32_t(get32(record, head + size_t(at) + vxgl::kSpawnerTarget));
    if (targetLink != 0) {
        // A link is the distance from its own field, so the field's offset has to be added back
        // before it can be compared with the node positions.
        const int64_t to = at + vxgl::kSpawnerTarget + targetLink;
        const uint32_t nodes = get32(record, head + 16);
        const int64_t table = 32 + int32_t(get32(record, head + 32));
        for (uint32_t i = 0; i < nodes && table + 4 * int64_t(i + 1) <= int64_t(length); ++i)
            if (table + 4 * int64_t(i) + int32_t(get32(record, head + size_t(table + 4 * i))) == to)
                target = int32_t(i);
    }
    float count = 0.0f;
    // Only a program that begins with SCALAR_CONST is turned into a number. A spawner with a
    // missing link or any other program is listed with count 0.
    const int64_t countLink = int32_t(get32(record, head + size_t(at) + vxgl::kSpawnerCount));
    const int64_t program = at + vxgl::kSpawnerCount + countLink + vxgl::kExpressionBlockHead;
    if (countLink != 0 && program >= 0 && program + 8 <= int64_t(length) &&
        get32(record, head + size_t(program)) == uint32_t(vxgl::SCALAR_CONST))
        count = std::bit_cast<float>(get32(record, head + size_t(program) + 4));
    // A generator aimed nowhere with no count was written from the short statement: list it so.
    if (target == -1 && count == 0.0f)
        return "";
    return " " + std::to_string(target) + " " + formatFloat(count);
}

// " <rate> <shape kind> <generator> ..." of an emitter.
std::string describeEmitter(const std::vector<uint8_t>& record, size_t head, int64_t at, uint32_t length) {
    // Produces the tail of the "emitter" statement in the order assembleParticleBlock reads it:
    // rate, shape kind, then generator indices. The shape's kind is the second word of its record.
    // If the shape link leads outside the block, the whole tail is dropped and the emitter is
    // listed by its flags alone.
    const float rate = std::bit_cast<float>(get32(record, head + size_t(at) + vxgl::kEmitterInitialRate));
    const int64_t shape = at + vxgl::kEmitterShape + int32_t(get32(record, head + size_t(at) + vxgl::kEmitterShape));
    if (shape < 0 || shape + 8 > int64_t(length))
        return "";
    std::string out = " " + formatFloat(rate) + " " + std::to_string(int32_t(get32(record, head + size_t(shape) + 4)));
    const uint32_t targets = get32(record, head + size_t(at) + vxgl::kEmitterTargetCount);
    const int64_t table = at + vxgl::kEmitterTargets + int32_t(get32(record, head + size_t(at) + vxgl::kEmitterTargets));
    const uint32_t generators = get32(record, head + 12);
    const int64_t generatorTable = 28 + int32_t(get32(record, head + 28));
    // Three limits end the loop: the stored count, the engine's maximum and the end of the block.
    // A huge count in the record therefore cannot carry the reads past its length.
    for (uint32_t i = 0; i < targets && i < vxgl::kMaxEmitterTargets && table + 4 * int64_t(i + 1) <= int64_t(length); ++i) {
        // Each table entry is relative to its own position, so the same generator is stored as a
        // different number in each slot. The resolved offset is searched for in the generator
        // table, and -1 is listed when no entry leads there.
        const int64_t to = table + 4 * i + int32_t(get32(record, head + size_t(table + 4 * i)));
        int32_t index = -1;
        for (uint32_t g = 0; g < generators && generatorTable + 4 * int64_t(g + 1) <= int64_t(length); ++g)
            if (generatorTable + 4 * g + int32_t(get32(record, head + size_t(generatorTable + 4 * g))) == to)
                index = int32_t(g);
        out += " " + std::to_string(index);
    }
    // An emitter written from the short statement (no rate, a point, no targets) is listed so.
    return out == " 0 10" ? "" : out;
}

} // namespace

ExprWords& ExprWords::f(float value) { return word(std::bit_cast<uint32_t>(value)); }

// Fills the hole at word index at with the byte distance from the hole to the constant, which is
// appended at the current end. A hole at word 3 of a 10-word program gets (10 - 3) * 4 = 28. The
// program must be complete by then, or later operations would land behind the floats.
void ExprWords::placeConstant(size_t at, const std::vector<float>& values) {
    words[at] = uint32_t((words.size() - at) * 4);
    for (float v : values)
        f(v);
}

std::vector<uint8_t> ExprWords::bytes() const {
    std::vector<uint8_t> out(words.size() * 4);
    if (!words.empty())
        std::memcpy(out.data(), words.data(), out.size());
    // The copy is skipped for an empty program, whose data pointers may be null.
    return out;
}

// Builds a whole element with its 8-byte head so that the engine's field offsets can be used
// unchanged, then drops the head, because buildParticleBlock writes size and kind itself. The
// bytes argument is a minimum: the element never gets smaller than its header and parameters.
ParticleElement makeNode(int32_t kind, uint32_t flags, uint32_t bytes) {
    if (kind == 4 || kind == 5 || kind == 6)
        return makeTrailNode(kind, flags, TrailDesc{}, bytes);
    const uint32_t header = vxgl::kindHeaderBytes(kind);
    const uint32_t total = std::max(bytes, header + vxgl::kindParameterBytes(kind));
    std::vector<uint8_t> element(total, 0);
    auto put = [&](uint32_t at, int32_t value) { std::memcpy(element.data() + at, &value, 4); };
    put(vxgl::kElementFlags, int32_t(flags));
    put(vxgl::kElementPerBlock, 16);
    put(vxgl::kElementBlocks, 1);
    // The parameters follow the header directly, and the link is the distance from this field to
    // them.
    put(vxgl::kElementParameters, int32_t(header - vxgl::kElementParameters));
    // Attribute words hold offsets into the instance record, and -1 marks one that has none. The
    // more specific builders below replace the entries they need.
    for (int32_t a = 0; a < vxgl::kElementAttributeCount; ++a)
        put(vxgl::kElementAttributes + 4 * a, -1);
    put(vxgl::kElementRegistration, -1);
    // The first parameter word is the size of an instance record. Builders that put more into the
    // record raise this number afterwards.
    put(header, vxgl::kindRecordBytes(kind));
    return ParticleElement{kind, std::vector<uint8_t>(element.begin() + 8, element.end()), -1, {}, {}};
}

ParticleElement makeQuadNode(uint32_t flags, float width, float height, uint32_t colour) {
    // The record holds the draw record (render state at 32, the colour word at 48, the sizes at 52
    // and 56, the texture rectangle at 64), the position at 80 and the pattern time at 96.
    constexpr int32_t kRecordBytes = 112;
    constexpr int32_t kColourAt = 48, kPositionAt = 80, kWidthAt = 52, kHeightAt = 56;
    constexpr int32_t kPositionAttribute = 6, kSizeAttribute = 33;
    // Actions name the set-up steps one above their opcode and run first to last at a spawn: the
    // quad's draw record (render state, colour, the rectangle of the pattern's cell), the
    // placement (variant 0: the spawn position), then the scaled parameters (operand 2: the two
    // stored sizes).
    constexpr int16_t kActions[3][2] = {{1, 0}, {2, 0}, {7, 2}};
    // Starts from a plain node of kind 0 and adds to its payload. Everything appended below is
    // reached through a self-relative link in the header, so the order of the blocks matters only
    // for the offsets computed on the way.
    ParticleElement e = makeNode(0, flags);
    // Takes offsets from the start of the element, while the payload begins at element offset 8;
    // hence the subtraction.
    auto put = [&](uint32_t at, const void* value) { std::memcpy(e.payload.data() + at - 8, value, 4); };
    const uint32_t parameters = vxgl::kindHeaderBytes(0);
    // Replaces the kind's default record size. The position takes 16 bytes at 80 and the pattern
    // time starts at 96, which leaves 16 bytes for it within the 112.
    put(parameters, &kRecordBytes);
    put(parameters + kColourAt, &colour);
    put(parameters + kWidthAt, &width);
    put(parameters + kHeightAt, &height);
    put(vxgl::kElementAttributes + 4 * kPositionAttribute, &kPositionAt);
    put(vxgl::kElementAttributes + 4 * kSizeAttribute, &kWidthAt);
    put(vxgl::kElementAttributes + 4 * (kSizeAttribute + 1), &kHeightAt);
    // One fixed cell over the whole texture: every quad shows all of it.
    const uint32_t cells = uint32_t((8 + e.payload.size() + 3) & ~size_t(3));
    // The cell block is placed at an element offset rounded up to four, and the payload is sized
    // to that offset less its missing 8-byte head. The new bytes are zero, so only the count and
    // the one rectangle need to be written.
    e.payload.resize(cells - 8 + vxgl::cellAnimationBytes(1), 0);
    const int32_t one = 1;
    const float whole[4] = {0.0f, 0.0f, 1.0f, 1.0f};
    put(cells + vxgl::kCellCount, &one);
    std::memcpy(e.payload.data() + cells - 8 + vxgl::kCellRects, whole, sizeof whole);
    // Counted from the animator field itself, as for all links in an element, so it stays right
    // wherever buildParticleBlock places the element.
    const int32_t animator = int32_t(cells) - int32_t(vxgl::kLeafPatternAnimator);
    put(vxgl::kLeafPatternAnimator, &animator);
    const uint32_t list = uint32_t(8 + e.payload.size());
    const int32_t count = int32_t(std::size(kActions));
    // A count word and one pair of 16-bit numbers per action: 4 + 3 * 4 = 16 bytes. Action i
    // starts at list + 4 + 4 * i, with its step first and its operand two bytes on.
    e.payload.resize(e.payload.size() + 4 + 4 * count, 0);
    put(list, &count);
    for (int32_t i = 0; i < count; ++i) {
        std::memcpy(e.payload.data() + list - 8 + 4 + 4 * i, &kActions[i][0], 2);
        std::memcpy(e.payload.data() + list - 8 + 6 + 4 * i, &kActions[i][1], 2);
    }
    const int32_t link = int32_t(list) - int32_t(vxgl::kElementActions);
    put(vxgl::kElementActions, &link);
    return e;
}

// Appends the shape to an existing element and points the collision link at it. A second call
// appends another block and moves the link there. The element must already have a leaf header,
// since the link field lies inside it.
void addSphereCollisionShape(ParticleElement& element, float radius) {
    // Payload bytes start at element offset 8; the block is 8-byte aligned for the shape's row.
    const uint32_t block = (uint32_t(8 + element.payload.size()) + 7u) & ~7u;
    const uint32_t record = block + vxgl::kEffectShapeBody;
    const uint32_t bytes = vxgl::effectShapeRecordSize(vxgl::EFFECT_SHAPE_SPHERE);
    element.payload.resize(record + bytes - 8, 0);
    auto put = [&](uint32_t at, const void* value) { std::memcpy(element.payload.data() + at - 8, value, 4); };
    // The defaults go in first, because the w of 1 and the radius below overwrite parts of them.
    vxgl::writeDefaultShape(element.payload.data() + record - 8, vxgl::EFFECT_SHAPE_SPHERE);
    const float w = 1.0f;
    put(record + 16 + 12, &w);
    put(record + 32, &radius);
    // The link leads to the block, not to the shape record, which lies kEffectShapeBody bytes
    // further on.
    const int32_t link = int32_t(block) - int32_t(vxgl::kLeafCollisionShape);
    put(vxgl::kLeafCollisionShape, &link);
}

// Builds a container from its description in three layers: the plain node, then the child and
// emitter tables with their records, and finally the stored rates with the actions that need them.
// Children and generators are named by index and stay unresolved until buildParticleBlock knows
// where they lie.
ParticleElement makeContainerNode(const ContainerDesc& desc) {
    // The rate slots must lie inside the instance record.
    const int32_t slotRecord = std::max(vxgl::kindRecordBytes(desc.kind),
                                        int32_t(vxgl::kRateSlotBase + vxgl::kRateSlotStride * desc.emitters.size() + 7) & ~7);
    // Kind 3 stores rates as soon as one emitter has a non-zero rate; kind 8 looks at its first
    // emitter alone. With no rate to store, the node keeps its default size and gets no actions.
    const bool rates = desc.kind == 3 && std::any_of(desc.emitters.begin(), desc.emitters.end(),
                                                     [](const ContainerDesc::Emitter& m) { return m.rate != 0.0f; });
    const uint32_t header = vxgl::kindHeaderBytes(desc.kind);
    const bool stored = rates || (desc.kind == 8 && !desc.emitters.empty() && desc.emitters[0].rate != 0.0f);
    // When rates are stored, the element is made long enough for the whole instance record, since
    // the rate slots are written at their record offsets behind the header.
    ParticleElement e = makeNode(desc.kind, vxgl::kElementFlagUpdated, stored ? header + uint32_t(slotRecord) : 0);
    auto put = [&](uint32_t at, int32_t value) { std::memcpy(e.payload.data() + at - 8, &value, 4); };
    // Appends 8-aligned zero bytes and answers their element offset.
    auto append = [&](size_t bytes) {
        // Rounding the payload to eight also aligns the element offset, as the two differ by
        // exactly 8. Returning an offset rather than a pointer matters: the next append may move
        // the buffer.
        e.payload.resize((e.payload.size() + 7) & ~size_t(7), 0);
        const uint32_t at = uint32_t(8 + e.payload.size());
        e.payload.resize(e.payload.size() + ((bytes + 7) & ~size_t(7)), 0);
        return at;
    };
    auto link = [&](uint32_t field, uint32_t to) { put(field, int32_t(to) - int32_t(field)); };
    put(vxgl::kContainerUpdateOptions, int32_t(desc.updateOptions));
    if (!desc.children.empty()) {
        const uint32_t table = append(4 * desc.children.size());
        put(vxgl::kContainerChildCount, int32_t(desc.children.size()));
        link(vxgl::kContainerChildTable, table);
        // The table entries stay zero for now. Each is noted with its element offset and node
        // index, and an index outside the node list leaves its entry zero.
        for (size_t i = 0; i < desc.children.size(); ++i)
            e.nodeLinks.push_back({uint32_t(table + 4 * i), desc.children[i]});
    }
    if (!desc.emitters.empty()) {
        const uint32_t table = append(4 * desc.emitters.size());
        put(vxgl::kContainerEmitterCount, int32_t(desc.emitters.size()));
        link(vxgl::kContainerEmitterTable, table);
        // Every emitter record is appended on its own, followed by its target table if it has
        // generators. The emitter table was reserved first, so its entries stay contiguous while
        // the records behind them vary in length.
        for (size_t i = 0; i < desc.emitters.size(); ++i) {
            const ContainerDesc::Emitter& emitter = desc.emitters[i];
            const uint32_t record = append(vxgl::kChildEmitterRecordBytes);
            link(uint32_t(table + 4 * i), record);
            // Kind 8's stored rate is its single slot: the first emitter reads it there.
            const uint32_t single = desc.kind == 8 && i == 0 && emitter.rate != 0.0f ? vxgl::kChildEmitterSingleSlot : 0;
            // The extra flag is added to the stored copy only; the description keeps the flags it
            // came with.
            put(record + vxgl::kChildEmitterRecordFlags, int32_t(emitter.flags | single));
            // Each emitter its own rate slot of the container's instance.
            put(record + vxgl::kChildEmitterRecordSlot, int32_t(i));
            put(record + vxgl::kChildEmitterRecordTargetCount, int32_t(emitter.generators.size()));
            if (!emitter.generators.empty()) {
                const uint32_t targets = append(4 * emitter.generators.size());
                link(record + vxgl::kChildEmitterRecordTargets, targets);
                for (size_t t = 0; t < emitter.generators.size(); ++t)
                    e.generatorLinks.push_back({uint32_t(targets + 4 * t), emitter.generators[t]});
            }
        }
        // Raises the record size so the slots fit: it covers the slot base plus one stride per
        // emitter, rounded up to eight, and is never below the kind's own size.
        put(header, slotRecord);
    }
    const bool singleRate = desc.kind == 8 && !desc.emitters.empty() && desc.emitters[0].rate != 0.0f;
    // The spline options do not depend on a rate: a capacity of 0 leaves them out, and a container
    // without emitters can still have them.
    if (desc.kind == 8 && desc.splineCapacity != 0) {
        e.payload[vxgl::kSplineOptions - 8] = vxgl::kSplineBuild;
        std::memcpy(e.payload.data() + vxgl::kSplineCapacity - 8, &desc.splineCapacity, 2);
    }
    if (singleRate) {
        // Kind 8 keeps one rate slot, stored as the first emitter's rate; the placement writes its
        // start transform and the draw record of kind 7 fills the slot and the owner record.
        const uint32_t slot = header + vxgl::kSingleRateSlot;
        std::memcpy(e.payload.data() + slot - 8, &desc.emitters[0].rate, 4);
        put(vxgl::kElementAttributes + 4 * vxgl::kAttributeMatrix, int32_t(vxgl::kSplineStartTransform));
        constexpr int16_t kActions[2][2] = {{vxgl::SETUP_PLACEMENT + 1, 8}, {vxgl::SETUP_DRAW_RECORD + 1, 7}};
        // Four bytes of count and two 4-byte actions make 12, which append rounds up to 16.
        const uint32_t list = append(4 + sizeof kActions);
        put(list, 2);
        std::memcpy(e.payload.data() + list - 8 + 4, kActions, sizeof kActions);
        link(vxgl::kElementActions, list);
    }
    if (rates) {
        // The stored slots {rate, rate, 0}, their count, the start transform (the world matrix
        // the placement writes) and the actions: placement variant 8, then the draw record of
        // kind 2.
        put(header + vxgl::kContainerEmitterGroups, int32_t(desc.emitters.size()));
        // Emitters with a rate of zero keep their slot too, because emitter i was given slot
        // number i in its record above. Skipping one would shift the rates of those after it.
        for (size_t i = 0; i < desc.emitters.size(); ++i) {
            const uint32_t slot = header + vxgl::kRateSlotBase + vxgl::kRateSlotStride * uint32_t(i);
            std::memcpy(e.payload.data() + slot - 8, &desc.emitters[i].rate, 4);
        }
        put(vxgl::kElementAttributes + 4 * vxgl::kAttributeMatrix, int32_t(vxgl::kContainerStartTransform));
        constexpr int16_t kActions[2][2] = {{vxgl::SETUP_PLACEMENT + 1, 8}, {vxgl::SETUP_DRAW_RECORD + 1, 2}};
        const uint32_t list = append(4 + sizeof kActions);
        put(list, 2);
        std::memcpy(e.payload.data() + list - 8 + 4, kActions, sizeof kActions);
        link(vxgl::kElementActions, list);
    }
    return e;
}

// Writes the decal's fixed values into the parameters at the offsets they have in the instance
// record, then hangs the action list behind them. The mask, textures, colour and size are copied
// from the description as they are.
ParticleElement makeDecalNode(uint32_t flags, const DecalDesc& desc) {
    // The record holds the decal record (from 32) and the pattern time record behind it.
    constexpr uint32_t kRecordAt = 32, kTimeRecord = 176;
    // The record is larger than the part stored in the file: it runs to the end of the pattern
    // time record, rounded up to eight bytes.
    constexpr int32_t kRecordBytes = int32_t((kTimeRecord + sizeof(vxgl::S_CELL_STATE) + 7) & ~7u);
    const uint32_t header = vxgl::kindHeaderBytes(12);
    const uint32_t stored = kRecordAt + vxgl::kDecalSizeOffset + 16;
    // Room is made up to the end of the 16-byte size field, or for the kind's usual parameters if
    // those are longer. Without this the copies below would run past the payload.
    ParticleElement e = makeNode(12, flags, header + std::max(stored, vxgl::kindParameterBytes(12)));
    // Takes offsets within the parameters, unlike put below, which takes offsets from the start of
    // the element. Both allow for the 8-byte head that the payload lacks.
    auto at = [&](uint32_t offset) { return e.payload.data() + header + offset - 8; };
    std::memcpy(at(0), &kRecordBytes, 4);
    std::memcpy(at(kRecordAt + vxgl::kDecalMaskOffset), &desc.mask, 2);
    std::memcpy(at(kRecordAt + vxgl::kDecalTextureOffset), desc.textures, sizeof desc.textures);
    std::memcpy(at(kRecordAt + vxgl::kDecalColourOffset), desc.colour, sizeof desc.colour);
    std::memcpy(at(kRecordAt + vxgl::kDecalSizeOffset), desc.size, sizeof desc.size);
    auto put = [&](uint32_t offset, int32_t value) { std::memcpy(e.payload.data() + offset - 8, &value, 4); };
    put(vxgl::kElementAttributes + 4 * vxgl::kAttributeMatrix, int32_t(kRecordAt + vxgl::kDecalMatrixOffset));
    // The placement (variant 8, the world matrix), then the draw record of the box decal (draw
    // kind 11).
    constexpr int16_t kActions[2][2] = {{vxgl::SETUP_PLACEMENT + 1, 8}, {vxgl::SETUP_DRAW_RECORD + 1, 11}};
    // The payload is padded to eight bytes before the list, and the resize below fills the padding
    // with zeros.
    const uint32_t list = uint32_t(8 + ((e.payload.size() + 7) & ~size_t(7)));
    e.payload.resize(list - 8 + 4 + sizeof kActions, 0);
    put(list, 2);
    std::memcpy(e.payload.data() + list - 8 + 4, kActions, sizeof kActions);
    put(vxgl::kElementActions, int32_t(list) - int32_t(vxgl::kElementActions));
    return e;
}

// Repeats the common header set-up instead of calling makeNode, since makeNode forwards kinds 4, 5
// and 6 to this function and the two would call each other without end. A change to the common
// fields has to be made in both places.
ParticleElement makeTrailNode(int32_t kind, uint32_t flags, const TrailDesc& trail, uint32_t bytes) {
    const uint32_t header = vxgl::kindHeaderBytes(kind);
    const uint32_t total = std::max(bytes, header + vxgl::kindParameterBytes(kind));
    std::vector<uint8_t> element(total, 0);
    auto put = [&](uint32_t at, int32_t value) { std::memcpy(element.data() + at, &value, 4); };
    auto putFloat = [&](uint32_t at, float value) { std::memcpy(element.data() + at, &value, 4); };
    put(vxgl::kElementFlags, int32_t(flags));
    put(vxgl::kElementPerBlock, 16);
    put(vxgl::kElementBlocks, 1);
    put(vxgl::kElementParameters, int32_t(header - vxgl::kElementParameters));
    for (int32_t a = 0; a < vxgl::kElementAttributeCount; ++a)
        put(vxgl::kElementAttributes + 4 * a, -1);
    put(vxgl::kElementRegistration, -1);
    put(vxgl::kLeafUpdateOptions, int32_t(trail.updateOptions));
    std::memcpy(element.data() + vxgl::kStripOptions, &trail.options, 2);
    std::memcpy(element.data() + vxgl::kStripCapacity, &trail.capacity, 2);
    putFloat(vxgl::kStripInterval, trail.interval);
    putFloat(vxgl::kStripFadeRate, trail.fadeRate);
    putFloat(vxgl::kStripStiffness, trail.stiffness);
    // The instance record grows with the trail's capacity, so its size is computed from that,
    // rounded up to eight and kept at least as large as the kind's default.
    const int32_t record = (vxgl::kindStepRecordBytes(kind, trail.capacity) + 7) & ~7;
    put(header, std::max(record, vxgl::kindRecordBytes(kind)));
    return ParticleElement{kind, std::vector<uint8_t>(element.begin() + 8, element.end()), -1, {}, {}};
}

// Builds a spawner from ready expression words. The count and shape programs have fixed link
// fields; further programs name theirs by offset. The target node is kept as an index, which
// buildParticleBlock turns into a link.
ParticleElement makeSpawnerWith(uint32_t flags, int32_t targetNode, const std::vector<uint32_t>& count,
                                const std::vector<uint32_t>& shape, uint32_t overrideBytes,
                                const std::vector<SpawnerProgram>& further) {
    std::vector<uint8_t> spawner(vxgl::kSpawnerBytes, 0);
    auto put = [&](uint32_t at, int32_t value) { std::memcpy(spawner.data() + at, &value, 4); };
    // Each program gets a 12-byte block head; the links are self-relative.
    auto program = [&](uint32_t linkAt, const std::vector<uint32_t>& words) {
        // An empty program leaves its link at 0, which describeSpawner reads as no program.
        if (words.empty())
            return;
        // The block is added at the current end and its head stays zero. A constant of two words
        // takes 12 + 8 = 20 bytes. The link leads to the head, so a reader has to step over it to
        // reach the first word.
        const uint32_t at = uint32_t(spawner.size());
        spawner.resize(at + vxgl::kExpressionBlockHead + 4 * words.size(), 0);
        std::memcpy(spawner.data() + at + vxgl::kExpressionBlockHead, words.data(), 4 * words.size());
        put(linkAt, int32_t(at - linkAt));
    };
    program(vxgl::kSpawnerCount, count);
    program(vxgl::kSpawnerShape, shape);
    for (const auto& [linkAt, words] : further)
        program(linkAt, words);
    // An override starts with its own size in four bytes, so anything shorter cannot hold one and
    // is left out.
    if (overrideBytes >= 4) {
        const uint32_t at = uint32_t((spawner.size() + 3) & ~size_t(3));
        spawner.resize(at + overrideBytes, 0);
        put(at, int32_t(overrideBytes));
        put(vxgl::kSpawnerOverride, int32_t(at - vxgl::kSpawnerOverride));
    }
    // The flags travel in the element's kind field, since both occupy the word at offset 4 that
    // buildParticleBlock writes.
    ParticleElement element{int32_t(flags), std::vector<uint8_t>(spawner.begin() + 8, spawner.end()), targetNode, {}, {}};
    return element;
}

// Lays out the fixed part first and appends the shape, its template, the target table and the
// modules behind it. Appending may move the buffer, so positions are kept as offsets and the
// lambdas fetch the data pointer anew at every write.
ParticleElement makeEmitter(const EmitterDesc& desc) {
    std::vector<uint8_t> e(vxgl::kEmitterBytes, 0);
    auto put = [&](uint32_t at, uint32_t value) { std::memcpy(e.data() + at, &value, 4); };
    auto putFloat = [&](uint32_t at, float value) { std::memcpy(e.data() + at, &value, 4); };
    auto link = [&](uint32_t field, size_t to) { put(field, uint32_t(int32_t(to) - int32_t(field))); };
    put(0, vxgl::kEmitterBytes);
    put(vxgl::kEmitterFlags, desc.flags);
    // Parameters beyond the engine's count are ignored, and missing ones stay zero.
    for (size_t i = 0; i < desc.parameters.size() && i < vxgl::kEmitterParameterCount; ++i)
        putFloat(vxgl::kEmitterInitialParameters + 4 * uint32_t(i), desc.parameters[i]);
    // The rate is stored twice, as the initial and as the current value, so that both agree from
    // the start. describeEmitter lists the initial one.
    putFloat(vxgl::kEmitterInitialRate, desc.rate);
    putFloat(vxgl::kEmitterRate, desc.rate);
    put(vxgl::kEmitterTargetCount, uint32_t(desc.targets.size()));
    put(vxgl::kEmitterModuleCount, uint32_t(desc.modules.size()));
    // All ones is index -1, no attach point. An emitter that follows its placement gets index 0
    // written over this.
    std::memcpy(e.data() + vxgl::kEmitterLocator + vxgl::kLocatorIndexA, "\xff\xff\xff\xff", 4);
    if (desc.followsPlacement) {
        // Attach point 0 (the effect's own placement), followed by position (mode 1).
        const uint32_t pointA = 0;
        // On a little-endian host 0x100 is stored as the bytes 0 and 1, so the first mode stays 0
        // and the second becomes 1.
        const uint16_t followPosition = 0x100;
        std::memcpy(e.data() + vxgl::kEmitterLocator + vxgl::kLocatorIndexA, &pointA, 4);
        std::memcpy(e.data() + vxgl::kEmitterLocator + vxgl::kLocatorModes, &followPosition, 2);
    }
    std::memcpy(e.data() + vxgl::kEmitterLocator + vxgl::kLocatorIndexB, "\xff\xff\xff\xff", 4);
    // The locator starts at the identity (its births follow it from the first one on).
    for (uint32_t at : {vxgl::kLocatorTransform, vxgl::kLocatorInverse})
        for (uint32_t i = 0; i < 4; ++i)
            putFloat(vxgl::kEmitterLocator + at + 20 * i, 1.0f);
    // Appends one shape and returns its offset. The defaults come first, then the given parameters
    // and the matrix, and updateDerived runs last so that it sees the final values. The parameters
    // must fit within the bytes of the shape kind, as nothing limits their number here. A matrix
    // that does not have 16 floats is left out.
    auto addShape = [&]() {
        const size_t at = (e.size() + 7) & ~size_t(7);
        e.resize(at + vxgl::emitterShapeBytes(desc.shapeKind), 0);
        vxgl::initEmitterShape(e.data() + at, desc.shapeKind);
        for (size_t i = 0; i < desc.shapeParameters.size(); ++i)
            std::memcpy(e.data() + at + vxgl::kShapeParameters + 4 * i, &desc.shapeParameters[i], 4);
        if (desc.shapeMatrix.size() == 16)
            std::memcpy(e.data() + at + vxgl::kShapeMatrix, desc.shapeMatrix.data(), 64);
        vxgl::emitterShapeOps(desc.shapeKind).updateDerived(e.data() + at);
        return at;
    };
    link(vxgl::kEmitterShape, addShape());
    if (desc.shapeTemplate)
        link(vxgl::kEmitterTemplate, addShape());
    if (!desc.targets.empty()) {
        const size_t table = e.size();
        e.resize(table + 4 * desc.targets.size(), 0);
        link(vxgl::kEmitterTargets, table);
        // For now the table holds plain generator indices. buildParticleBlock replaces them with
        // links once the generators are placed.
        for (size_t i = 0; i < desc.targets.size(); ++i)
            put(uint32_t(table + 4 * i), uint32_t(desc.targets[i]));
    }
    if (!desc.modules.empty()) {
        const size_t table = e.size();
        e.resize(table + 4 * desc.modules.size(), 0);
        link(vxgl::kEmitterModules, table);
        for (size_t i = 0; i < desc.modules.size(); ++i) {
            // Modules vary in length, so each one is aligned to four bytes again and found through
            // its own table entry, relative to that entry.
            const size_t at = (e.size() + 3) & ~size_t(3);
            e.resize(at, 0);
            e.insert(e.end(), desc.modules[i].begin(), desc.modules[i].end());
            put(uint32_t(table + 4 * i), uint32_t(int32_t(at) - int32_t(table + 4 * i)));
        }
    }
    // The 1 is a marker and not a link: buildParticleBlock recognises it and writes the distance
    // back to the start of the block.
    if (desc.owned)
        put(vxgl::kEmitterOwner, 1);
    return ParticleElement{int32_t(desc.flags), std::vector<uint8_t>(e.begin() + 8, e.end()), -1, {}, {}};
}

ParticleElement makeSpawner(uint32_t flags, int32_t targetNode, float count) {
    // The count becomes a program of two words, the opcode and the float's bits. This is the form
    // describeSpawner can list as a number. The empty second program leaves the shape link at 0.
    return makeSpawnerWith(flags, targetNode, {uint32_t(vxgl::SCALAR_CONST), std::bit_cast<uint32_t>(count)}, {});
}

namespace {

// Where each run of leaf values lies: (current offset, initial offset, float count).
struct ValueRun {
    uint32_t current, initial, floats;
};
// Taking the remainder by FIELD_WEIGHTED maps a weighted kind to its plain one, so both share a
// layout. The runs are filled in order from one flat list of values. Kinds not listed have no
// runs, and values given for them are ignored.
std::vector<ValueRun> leafRuns(int32_t kind) {
    switch (kind % vxgl::FIELD_WEIGHTED) {
    case vxgl::FIELD_UNIFORM:
        return {{32, 48, 4}};
    case vxgl::FIELD_POINT:
        // Six values: the first four go to 32 to 47 and the last two to 64 to 71, with second
        // copies at 48 and 72.
        return {{32, 48, 4}, {64, 72, 2}};
    case vxgl::FIELD_DIPOLE:
    case vxgl::FIELD_LINE:
    case vxgl::FIELD_VORTEX:
        return {{32, 64, 8}, {96, 104, 2}};
    case vxgl::FIELD_LINE_DIPOLE:
        return {{32, 80, 12}, {128, 136, 2}};
    case vxgl::FIELD_NOISE:
    case vxgl::FIELD_NOISE4:
        return {{32, 64, 8}, {96, 112, 2}};
    case vxgl::FIELD_WHIRL:
        return {{32, 64, 8}, {96, 112, 4}};
    default:
        return {};
    }
}

// Pads with zeros and returns the new end, which is where the next piece goes: 13 bytes aligned to
// 8 become 16. The mask works for powers of two only.
size_t alignTo(std::vector<uint8_t>& out, size_t alignment) {
    out.resize((out.size() + alignment - 1) & ~(alignment - 1), 0);
    return out.size();
}

// Both offsets must lie in the same buffer. A field at 48 that leads to 80 stores 32; a target
// before the field gives a negative distance. As only the difference is stored, the buffer can
// later be moved or embedded as a whole.
void linkAt(std::vector<uint8_t>& out, size_t field, size_t to) { put32(out, field, uint32_t(int32_t(to) - int32_t(field))); }

// Appends the node at the end of out (4-byte aligned) and answers where it starts.
size_t appendFieldNode(std::vector<uint8_t>& out, const FieldNodeDesc& desc) {
    // Children are appended by the same function, so at is 0 for the root alone. That is how the
    // end of the function tells the root from its descendants.
    const size_t at = alignTo(out, 8);
    const bool group = desc.kind % vxgl::FIELD_WEIGHTED == vxgl::FIELD_GROUP;
    // A group's child links sit directly behind its fixed part, so their space is reserved
    // together with the node. Appending the first child before that would put it where the table
    // belongs.
    const uint32_t bytes = vxgl::fieldNodeBytes(desc.kind) + (group ? 4 * uint32_t(desc.children.size()) : 0);
    out.resize(at + bytes, 0);
    put32(out, at, bytes);
    put32(out, at + 4, uint32_t(desc.kind));
    if (group) {
        put32(out, at + vxgl::kFieldChildCount, uint32_t(desc.children.size()));
        if (desc.owned)
            put32(out, at + vxgl::kFieldOwner, 1);
    } else {
        // next runs on across the runs, so the values form one flat list. Each value is written to
        // its current and its initial place. A list that ends early leaves zeros, and surplus
        // values are dropped.
        size_t next = 0;
        for (const ValueRun& run : leafRuns(desc.kind))
            for (uint32_t i = 0; i < run.floats && next < desc.values.size(); ++i, ++next) {
                std::memcpy(out.data() + at + run.current + 4 * i, &desc.values[next], 4);
                std::memcpy(out.data() + at + run.initial + 4 * i, &desc.values[next], 4);
            }
        // The two words at 104 and 108 lie between the current pair, which ends at 104, and the
        // initial pair at 112. The axis mask is written for FIELD_NOISE alone; FIELD_NOISE4 gets
        // 0.
        if (desc.kind % vxgl::FIELD_WEIGHTED == vxgl::FIELD_NOISE || desc.kind % vxgl::FIELD_WEIGHTED == vxgl::FIELD_NOISE4) {
            put32(out, at + 104, desc.octaves);
            put32(out, at + 108, desc.kind % vxgl::FIELD_WEIGHTED == vxgl::FIELD_NOISE ? desc.axisMask : 0);
        }
    }
    // The recursive call may move the buffer, so the parent is addressed by its offset and the
    // link is written after the child exists. Only groups have room for these entries, so children
    // belong to groups.
    for (size_t i = 0; i < desc.children.size(); ++i) {
        const size_t child = appendFieldNode(out, desc.children[i]);
        linkAt(out, at + vxgl::kFieldChildren + 4 * i, child);
    }
    // Exactly 16 floats make a locator; with any other number the node gets none and its link
    // stays 0.
    if (desc.locator.size() == 16) {
        const size_t locator = alignTo(out, 8);
        out.resize(locator + vxgl::kLocatorBytes, 0);
        put16(out, locator + vxgl::kLocatorKind, uint16_t(vxgl::kLocatorMatrix));
        ::Matrix4 m, inverse;
        std::memcpy(m.raw(), desc.locator.data(), 64);
        // A matrix that cannot be inverted gets the identity as its inverse, so the stored inverse
        // holds defined values.
        if (!::Matrix4::inverse(&inverse, m))
            inverse = ::Matrix4::identity();
        std::memcpy(out.data() + locator + vxgl::kLocatorTransform, m.raw(), 64);
        std::memcpy(out.data() + locator + vxgl::kLocatorInverse, inverse.raw(), 64);
        put32(out, locator + vxgl::kLocatorIndexA, 0xFFFFFFFFu);
        put32(out, locator + vxgl::kLocatorIndexB, 0xFFFFFFFFu);
        linkAt(out, at + vxgl::kFieldLocator, locator);
    }
    // The region is copied byte for byte, so links inside it must be relative to their own
    // position.
    if (!desc.region.empty()) {
        const size_t region = alignTo(out, 8);
        out.insert(out.end(), desc.region.begin(), desc.region.end());
        linkAt(out, at + vxgl::kFieldRegion, region);
    }
    if (!desc.modules.empty()) {
        // The table is reserved in full before the first module is appended, which keeps its
        // entries together.
        const size_t table = alignTo(out, 4);
        out.resize(table + 4 * desc.modules.size(), 0);
        put32(out, at + vxgl::kFieldModuleCount, uint32_t(desc.modules.size()));
        linkAt(out, at + vxgl::kFieldModules, table);
        for (size_t i = 0; i < desc.modules.size(); ++i) {
            const size_t module = alignTo(out, 4);
            out.insert(out.end(), desc.modules[i].begin(), desc.modules[i].end());
            linkAt(out, table + 4 * i, module);
        }
    }
    // The node's own size covers its subtree, so the block verifier sees one whole element.
    if (at == 0)
        put32(out, 0, uint32_t(alignTo(out, 4)));
    // The caller links to this offset. It also holds the node's size word, which for a nested node
    // covers just its own fixed part and child table.
    return at;
}

} // namespace

// Starting from an empty buffer puts the root at offset 0, so its size word is set to cover the
// whole tree.
std::vector<uint8_t> fieldNodeBytes(const FieldNodeDesc& desc) {
    std::vector<uint8_t> out;
    appendFieldNode(out, desc);
    return out;
}

// Drops the size and kind words, which buildParticleBlock writes again. The size comes out the
// same, because the tree is already padded to four bytes.
ParticleElement makeFieldNode(const FieldNodeDesc& desc) {
    std::vector<uint8_t> bytes = fieldNodeBytes(desc);
    return ParticleElement{desc.kind, std::vector<uint8_t>(bytes.begin() + 8, bytes.end()), -1, {}, {}};
}

// Built in a buffer of its own and then copied to an 8-byte boundary. The links survive the move
// because they are relative, and the alignment inside the tree holds because the new start is
// aligned to eight as well.
size_t addFieldNode(std::vector<uint8_t>& image, const FieldNodeDesc& desc) {
    std::vector<uint8_t> bytes = fieldNodeBytes(desc);
    const size_t at = alignTo(image, 8);
    image.insert(image.end(), bytes.begin(), bytes.end());
    return at;
}

namespace {

// Writes the source into image at `at` (room already made up to its fixed part) and grows the
// image for the rest; links are taken against the final image.
void writeSource(std::vector<uint8_t>& image, size_t at, const SourceDesc& desc) {
    const int32_t kind = desc.kind;
    put32(image, at + vxgl::kSourceKind, uint32_t(kind));
    // Kinds from 13 up read from a slot instead of naming fields. From 17 up another source is
    // embedded behind the slot, written by the same function, so sources can be nested to any
    // depth.
    if (kind >= 13) {
        put32(image, at + vxgl::kSourceSlot, desc.slot);
        if (kind >= 17 && !desc.sub.empty()) {
            if (image.size() < at + vxgl::kSourceSubSource + 32)
                image.resize(at + vxgl::kSourceSubSource + 32, 0);
            writeSource(image, at + vxgl::kSourceSubSource, desc.sub[0]);
        }
        return;
    }
    // Kinds 4 to 6 and 10 to 12 take a list of fields; the other kinds below 13 take a single one.
    // sourceBytes makes the same distinction, and the two must stay in step or the reserved space
    // would not match what is written.
    const bool list = (kind >= 4 && kind <= 6) || (kind >= 10 && kind <= 12);
    if (!list) {
        // Fields are given as offsets in this image, such as addFieldNode returns, so they must be
        // added to it before the source that uses them.
        if (!desc.fields.empty())
            linkAt(image, at + vxgl::kSourceField, desc.fields[0]);
        return;
    }
    // The three counts are written as given and are not checked against the length of the field
    // list.
    for (int i = 0; i < 3; ++i)
        put32(image, at + 16 + 4 * size_t(i), desc.counts[i]);
    if (image.size() < at + vxgl::kSourceFieldList + 4 * desc.fields.size())
        image.resize(at + vxgl::kSourceFieldList + 4 * desc.fields.size(), 0);
    for (size_t i = 0; i < desc.fields.size(); ++i)
        linkAt(image, at + vxgl::kSourceFieldList + 4 * i, desc.fields[i]);
}

// The space a source needs, nested ones included, so that callers can reserve it before anything
// is appended behind it. Sources without a list or a nested source take 32 bytes. A kind 17 source
// around such a one takes kSourceSubSource + 32.
size_t sourceBytes(const SourceDesc& desc) {
    if (desc.kind >= 17)
        return vxgl::kSourceSubSource + (desc.sub.empty() ? 32 : sourceBytes(desc.sub[0]));
    if ((desc.kind >= 4 && desc.kind <= 6) || (desc.kind >= 10 && desc.kind <= 12))
        return vxgl::kSourceFieldList + 4 * desc.fields.size();
    return 32;
}

// Follows the chain of embedded operators and adds up their fixed parts. Forces count as one
// 4-byte link each, since addForce puts them elsewhere in the image. A missing inner operator
// counts as 20 bytes, the size of MOTION_NONE.
size_t motionBytes(const MotionDesc& desc) {
    switch (desc.kind) {
    case vxgl::MOTION_PHYSICS:
        return vxgl::kMotionForces + 4 * desc.forces.size();
    case vxgl::MOTION_SOURCE_VELOCITY:
        return vxgl::kMotionSource + sourceBytes(desc.source);
    case vxgl::MOTION_POSITION_EXPRESSION:
    case vxgl::MOTION_VELOCITY_EXPRESSION:
        return vxgl::kMotionExpression + 4 * desc.expression.size();
    case vxgl::MOTION_NONE:
        return 20;
    case vxgl::MOTION_WITH_ROTATION:
        return vxgl::kMotionRotationInner + (desc.inner.empty() ? 20 : motionBytes(desc.inner[0]));
    default:
        return vxgl::kMotionInner + (desc.inner.empty() ? 20 : motionBytes(desc.inner[0]));
    }
}

// Expects motionBytes of space at this offset. Inner operators are written inside that space,
// while forces are appended behind it and linked.
void writeMotion(std::vector<uint8_t>& image, size_t at, const MotionDesc& desc) {
    put32(image, at + vxgl::kMotionKind, uint32_t(desc.kind));
    switch (desc.kind) {
    case vxgl::MOTION_PHYSICS: {
        put32(image, at + vxgl::kMotionForceCount, uint32_t(desc.forces.size()));
        for (size_t i = 0; i < desc.forces.size(); ++i) {
            // Adding a force may move the image's storage, which is why the operator is addressed
            // by offset and the link is written afterwards.
            const size_t force = addForce(image, desc.forces[i]);
            linkAt(image, at + vxgl::kMotionForces + 4 * i, force);
        }
        break;
    }
    case vxgl::MOTION_SOURCE_VELOCITY:
        writeSource(image, at + vxgl::kMotionSource, desc.source);
        break;
    case vxgl::MOTION_POSITION_EXPRESSION:
    case vxgl::MOTION_VELOCITY_EXPRESSION:
        if (!desc.expression.empty())
            std::memcpy(image.data() + at + vxgl::kMotionExpression, desc.expression.data(), 4 * desc.expression.size());
        break;
    case vxgl::MOTION_NONE:
        break;
    case vxgl::MOTION_WITH_ROTATION:
        // The rotation is an offset in this image; a negative one means none and leaves the link
        // at 0.
        if (desc.rotation >= 0)
            linkAt(image, at + vxgl::kMotionRotation, size_t(desc.rotation));
        writeMotion(image, at + vxgl::kMotionRotationInner, desc.inner.empty() ? MotionDesc{} : desc.inner[0]);
        break;
    default:
        writeMotion(image, at + vxgl::kMotionInner, desc.inner.empty() ? MotionDesc{} : desc.inner[0]);
        break;
    }
}

} // namespace

size_t addVectorSource(std::vector<uint8_t>& image, const SourceDesc& desc) {
    const size_t at = alignTo(image, 8);
    // The whole source is reserved first, so the writes below stay inside it.
    image.resize(at + sourceBytes(desc), 0);
    writeSource(image, at, desc);
    return at;
}

// Appends one force and returns its offset. Depending on the kind, the 16-byte head is followed by
// loose floats, an embedded source or an expression, and the size is worked out before anything is
// written.
size_t addForce(std::vector<uint8_t>& image, const ForceDesc& desc) {
    const size_t at = alignTo(image, 8);
    size_t bytes = 32;
    const int32_t kind = desc.kind;
    // These kinds embed a source, at 32 for kinds 13 and 16 and at 16 for the rest. With a plain
    // 32-byte source, kind 3 takes 16 + 32 = 48 bytes and kind 13 takes 32 + 32 = 64.
    const bool withSource = (kind >= 3 && kind <= 8) || kind == 11 || kind == 13 || kind == 16;
    const size_t sourceAt = kind == 13 || kind == 16 ? 32 : 16;
    if (withSource)
        bytes = sourceAt + sourceBytes(desc.source);
    if (kind == vxgl::FORCE_EXPRESSION)
        bytes = vxgl::kForceExpression + 4 * desc.expression.size();
    image.resize(at + bytes, 0);
    put32(image, at + vxgl::kForceKind, uint32_t(kind));
    size_t floatAt = 16;
    // The octave count takes the first word, so the floats of this kind start four bytes later.
    if (kind == vxgl::FORCE_TURBULENCE) {
        put32(image, at + 16, desc.octaves);
        floatAt = 20;
    }
    // Values stop at the embedded source, or at 32 without one. That leaves room for four floats,
    // three for turbulence, and none for the kinds whose source starts at 16.
    for (size_t i = 0; i < desc.values.size() && floatAt + 4 * i + 4 <= (withSource ? sourceAt : 32); ++i)
        std::memcpy(image.data() + at + floatAt + 4 * i, &desc.values[i], 4);
    if (withSource)
        writeSource(image, at + sourceAt, desc.source);
    if (kind == vxgl::FORCE_EXPRESSION && !desc.expression.empty())
        std::memcpy(image.data() + at + vxgl::kForceExpression, desc.expression.data(), 4 * desc.expression.size());
    return at;
}

size_t addMotionOperator(std::vector<uint8_t>& image, const MotionDesc& desc) {
    const size_t at = alignTo(image, 8);
    // The operator with its embedded chain is reserved before it is written. The forces it appends
    // therefore start behind it and cannot overlap it.
    image.resize(at + motionBytes(desc), 0);
    writeMotion(image, at, desc);
    return at;
}

// Extends a trail node with a moving instance: a direction in the record, the attributes that
// locate the values, the set-up actions and a physics hook. It pairs with makeMovingTrailSpawner,
// whose programs supply the velocity and the life.
ParticleElement makeMovingTrailNode(int32_t kind, uint32_t flags, const TrailDesc& trail, float width, uint32_t colour) {
    TrailDesc living = trail;
    // Set on a copy, so the caller's description stays unchanged.
    living.updateOptions |= vxgl::kUpdateLifeLimit;
    ParticleElement e = makeTrailNode(kind, flags, living);
    // Puts the 8-byte head back as zeros, so that offsets and alignment count from the start of
    // the element. addMotionOperator aligns to the start of its buffer and needs this. The head is
    // cut off again at the end.
    std::vector<uint8_t> element(8 + e.payload.size(), 0);
    std::memcpy(element.data() + 8, e.payload.data(), e.payload.size());
    auto put = [&](size_t at, int32_t value) { std::memcpy(element.data() + at, &value, 4); };
    auto putFloat = [&](size_t at, float value) { std::memcpy(element.data() + at, &value, 4); };
    const uint32_t parameters = vxgl::kindHeaderBytes(kind);
    int32_t record;
    // Reads back the record size that makeTrailNode worked out from the capacity, since the
    // direction has to go behind it.
    std::memcpy(&record, element.data() + parameters, 4);
    // The direction the hook moves the instance along lies behind the ring.
    const int32_t velocityAt = (record + 15) & ~15;
    // The direction takes 16 bytes on a 16-byte boundary. A record of 200 bytes puts it at 208 and
    // grows to 224.
    record = velocityAt + 16;
    put(parameters, record);
    put(parameters + vxgl::kStripColour, int32_t(colour));
    putFloat(parameters + vxgl::kStripWidth, width);
    // Field ids of the set-up steps and the physics hook; the age and life words of the strips'
    // step (108 and 104).
    const std::pair<int32_t, int32_t> fields[] = {
        {4, 104}, {6, int32_t(vxgl::kStripCurrent)}, {9, int32_t(vxgl::kStripCurrent)}, {10, velocityAt},
        {29, 108}, {30, int32_t(vxgl::kStripInitialFade)}, {33, int32_t(vxgl::kStripWidth)}};
    // Ids 6 and 9 share one offset, the strip's current position, so a step that writes either of
    // them changes the same value.
    for (auto [id, offset] : fields)
        put(vxgl::kElementAttributes + 4 * size_t(id), offset);
    // Actions name the steps one above their opcode and run first to last at a spawn: the draw
    // record (plain strip), the placement (variant 0), the direction (the spawner's alone), life,
    // age and initial fade from parameters 4, 29 and 30, then the width scaled by the run.
    const int16_t actions[][2] = {{1, 4}, {2, 0}, {3, 1}, {6, 0}, {6, 2}, {6, 3}, {7, 1}};
    // The list is aligned and sized before the hook is added. With seven actions it takes 4 + 7 *
    // 4 = 32 bytes.
    const size_t list = alignTo(element, 4);
    const int32_t count = int32_t(std::size(actions));
    element.resize(list + 4 + 4 * size_t(count), 0);
    put(list, count);
    for (int32_t i = 0; i < count; ++i)
        std::memcpy(element.data() + list + 4 + 4 * size_t(i), actions[i], 4);
    put(vxgl::kElementActions, int32_t(list) - int32_t(vxgl::kElementActions));
    MotionDesc physics;
    physics.kind = vxgl::MOTION_PHYSICS;
    // A physics operator without forces, appended to the element itself so that the hook link can
    // be relative like the others.
    const size_t hook = addMotionOperator(element, physics);
    put(vxgl::kLeafHook, int32_t(hook) - int32_t(vxgl::kLeafHook));
    element.resize((element.size() + 7) & ~size_t(7), 0);
    e.payload.assign(element.begin() + 8, element.end());
    return e;
}

ParticleElement makeMovingTrailSpawner(int32_t targetNode, float count, const float velocity[3], float life) {
    // A vector constant is an opcode, a link and four floats. The floats follow the link word
    // directly, so the link is 4, the same distance placeConstant would compute.
    auto vector = [](float x, float y, float z, float w) {
        return std::vector<uint32_t>{uint32_t(vxgl::VECTOR_CONST), 4, std::bit_cast<uint32_t>(x), std::bit_cast<uint32_t>(y),
                                     std::bit_cast<uint32_t>(z), std::bit_cast<uint32_t>(w)};
    };
    // The pairs name link fields in the spawner: 56 takes the velocity, 68 the life in x, 72 a
    // zero vector and 80 a 1 in x. The shape program is empty and there is no override.
    return makeSpawnerWith(0, targetNode, {uint32_t(vxgl::SCALAR_CONST), std::bit_cast<uint32_t>(count)}, {}, 0,
                           {{56, vector(velocity[0], velocity[1], velocity[2], 0.0f)},
                            {68, vector(life, 0.0f, 0.0f, 0.0f)},
                            {72, vector(0.0f, 0.0f, 0.0f, 0.0f)},
                            {80, vector(1.0f, 0.0f, 0.0f, 0.0f)}});
}

ParticleBlock demoParticleBlock(float count) {
    ParticleBlock block;
    EmitterDesc sphere;
    sphere.rate = 60.0f;
    sphere.shapeKind = vxgl::SHAPE_SPHERE_SECTOR;
    // Targets are generator indices. Generator 0 spawns into node 0; generator 1, aimed at the
    // ribbon in node 1, is not among this emitter's targets.
    sphere.targets = {0};
    block.emitters = {makeEmitter(sphere)};
    // A ribbon element beside the particles: eight samples 0.05 s apart, fading by half a second.
    TrailDesc ribbon;
    ribbon.capacity = 8;
    ribbon.interval = 0.05f;
    ribbon.fadeRate = 1.0f;
    block.nodes = {makeNode(0, 0x20), makeTrailNode(4, 0x20, ribbon)};
    block.generators = {makeSpawner(0, 0, count), makeSpawner(0, 1, 1.0f)};
    // The particles swirl about the upright axis through the emitter: a group over one vortex
    // (P0, A, core K, strength S).
    FieldNodeDesc vortex;
    vortex.kind = 6;
    // Ten values in the order leafRuns lays them out: P0 and A as four floats each, then K = 0.5
    // and S = 2.
    vortex.values = {0.0f, 0.0f, 0.0f, 1.0f, 0.0f, 1.0f, 0.0f, 0.0f, 0.5f, 2.0f};
    FieldNodeDesc group;
    group.children = {vortex};
    block.fieldSets = {makeFieldNode(group)};
    return block;
}

// Lays out the header, four link tables and then the elements, list by list. Links between
// elements are set in later passes, because a generator is placed before the nodes it may aim at.
// With 1 emitter, 2 generators, 2 nodes and 1 field set, the tables take 4 + 8 + 8 + 4 = 24 bytes
// behind the header.
std::vector<uint8_t> buildParticleBlock(const ParticleBlock& block) {
    const std::vector<ParticleElement>* lists[4] = {&block.emitters, &block.generators, &block.nodes, &block.fieldSets};
    size_t tableStart[4];
    size_t size = kParticleHeaderBytes;
    for (int l = 0; l < 4; ++l) {
        tableStart[l] = size;
        size += lists[l]->size() * 4;
    }
    std::vector<uint8_t> out(size, 0);
    std::vector<size_t> placed[4];
    for (int l = 0; l < 4; ++l) {
        put32(out, 8 + 4 * l, uint32_t(lists[l]->size()));
        // The four counts start at byte 8 and the four table links at byte 24. An empty list still
        // gets a link, to the place where its table would begin.
        put32(out, 24 + 4 * l, uint32_t(int32_t(tableStart[l]) - (24 + 4 * l)));
        for (size_t i = 0; i < lists[l]->size(); ++i) {
            const ParticleElement& element = (*lists[l])[i];
            // Elements start 8-byte aligned: their runtime words hold pointers.
            out.resize((out.size() + 7) & ~size_t(7), 0);
            size_t at = out.size();
            // Remembers where each element went; the passes below look their targets up in these
            // lists.
            placed[l].push_back(at);
            out.resize(at + elementBytes(element), 0);
            put32(out, at, elementBytes(element));
            put32(out, at + 4, uint32_t(element.kind));
            if (!element.payload.empty())
                std::memcpy(out.data() + at + 8, element.payload.data(), element.payload.size());
            size_t entry = tableStart[l] + 4 * i;
            // Table entries are relative to themselves as well, which lets the finished block be
            // embedded at any position.
            put32(out, entry, uint32_t(int32_t(at) - int32_t(entry)));
        }
    }
    // Kind elements link back to the body; spawners to their target node.
    for (size_t i = 0; i < block.nodes.size(); ++i)
        if (elementBytes(block.nodes[i]) >= vxgl::kKindElementHeaderBytes)
            put32(out, placed[2][i] + vxgl::kElementBody, uint32_t(-int32_t(placed[2][i] + vxgl::kElementBody)));
    for (size_t i = 0; i < block.generators.size(); ++i) {
        // An index of -1 or past the node list leaves the link at 0, and such a spawner has no
        // target.
        const int32_t target = block.generators[i].targetNode;
        if (target >= 0 && size_t(target) < placed[2].size())
            put32(out, placed[1][i] + vxgl::kSpawnerTarget,
                  uint32_t(int32_t(placed[2][size_t(target)]) - int32_t(placed[1][i] + vxgl::kSpawnerTarget)));
    }
    // Words named by index become links to the node or generator.
    for (int l = 0; l < 4; ++l)
        for (size_t i = 0; i < lists[l]->size(); ++i) {
            const ParticleElement& element = (*lists[l])[i];
            // The recorded offsets count from the start of the element, its 8-byte head included,
            // so they can be added to its position directly.
            for (const auto& [at, node] : element.nodeLinks)
                if (node >= 0 && size_t(node) < placed[2].size())
                    put32(out, placed[l][i] + at, uint32_t(int32_t(placed[2][size_t(node)]) - int32_t(placed[l][i] + at)));
            for (const auto& [at, generator] : element.generatorLinks)
                if (generator >= 0 && size_t(generator) < placed[1].size())
                    put32(out, placed[l][i] + at,
                          uint32_t(int32_t(placed[1][size_t(generator)]) - int32_t(placed[l][i] + at)));
        }
    // Emitters: generator indices in the target table become links (an index past the list stays
    // as written), an owner word of 1 links to the block.
    for (size_t i = 0; i < block.emitters.size(); ++i) {
        const size_t at = placed[0][i];
        // Shorter elements lack the fields read below, so they stay as they are.
        if (elementBytes(block.emitters[i]) < vxgl::kEmitterBytes)
            continue;
        const uint32_t targets = get32(out, at + vxgl::kEmitterTargetCount);
        const int32_t tableLink = int32_t(get32(out, at + vxgl::kEmitterTargets));
        const size_t table = at + vxgl::kEmitterTargets + size_t(int64_t(tableLink));
        // The table must exist and lie within the block. The pass runs after everything is placed,
        // so the end of the block is final.
        for (uint32_t t = 0; t < targets && tableLink != 0 && table + 4 * (t + 1) <= out.size(); ++t) {
            const uint32_t generator = get32(out, table + 4 * t);
            // An entry at 300 that holds index 1, with generator 1 placed at 500, becomes 200.
            if (generator < placed[1].size())
                put32(out, table + 4 * t, uint32_t(int32_t(placed[1][generator]) - int32_t(table + 4 * t)));
        }
        // The negative of the field's own offset leads back to the first byte of the block.
        if (get32(out, at + vxgl::kEmitterOwner) == 1)
            put32(out, at + vxgl::kEmitterOwner, uint32_t(-int32_t(at + vxgl::kEmitterOwner)));
    }
    // Field sets: an owner word of 1 links the group to the block.
    for (size_t i = 0; i < block.fieldSets.size(); ++i) {
        const size_t at = placed[3][i];
        const int32_t kind = block.fieldSets[i].kind;
        if ((kind == vxgl::FIELD_GROUP || kind == vxgl::FIELD_WEIGHTED) && elementBytes(block.fieldSets[i]) >= 48 &&
            get32(out, at + vxgl::kFieldOwner) == 1)
            put32(out, at + vxgl::kFieldOwner, uint32_t(-int32_t(at + vxgl::kFieldOwner)));
    }
    // The length is final only here, after all elements have been added. It counts the block
    // alone, without the record around it.
    put32(out, 0, uint32_t(out.size()));
    put32(out, 4, block.word4);
    put16(out, 42, block.fadeMode);
    float level = 1.0f;
    std::memcpy(out.data() + 44, &block.fadeDuration, 4);
    std::memcpy(out.data() + 52, &level, 4);
    put32(out, 64, block.warmUpSteps);
    std::memcpy(out.data() + 68, &block.warmUpStep, 4);
    return out;
}

std::vector<uint8_t> buildParticleRecord(const ParticleBlock& block, uint32_t version, uint32_t flags) {
    // The record is a version word, a base record of zeros with just its flags set, and then the
    // block. disassembleParticleRecord expects the block at this same distance.
    std::vector<uint8_t> out(4 + kEffectBaseRecordBytes, 0);
    put32(out, 0, version);
    put32(out, 4 + 76, flags);
    std::vector<uint8_t> body = buildParticleBlock(block);
    out.insert(out.end(), body.begin(), body.end());
    return out;
}

// Reads one statement per line into a local block and hands it over only at the end, so a failed
// call leaves *out untouched. Elements are numbered per kind in the order they appear, starting at
// 0, and that is how statements refer to each other.
bool assembleParticleBlock(const std::string& text, ParticleBlock* out, std::string* error) {
    std::istringstream lines(text);
    std::string line;
    int number = 0;
    ParticleBlock block;
    while (std::getline(lines, line)) {
        ++number;
        // Without a '#', find returns npos and substr keeps the whole line.
        line = line.substr(0, line.find('#'));
        std::istringstream words(line);
        std::string statement;
        if (!(words >> statement))
            continue;
        bool ok = true;
        if (statement == "emitter") {
            EmitterDesc desc;
            ok = bool(words >> desc.flags);
            // The rest is optional. "emitter 0 60 10 0" sets flags 0, rate 60, shape kind 10 and
            // generator 0 as the target, while "emitter 0" keeps the description's defaults. A
            // shape kind with a size of 0 is refused.
            if (ok && (words >> desc.rate)) {
                ok = bool(words >> desc.shapeKind) && vxgl::emitterShapeBytes(desc.shapeKind) != 0;
                for (int32_t target; ok && (words >> target);)
                    desc.targets.push_back(target);
            }
            // The target loop ends by failing a read, as does a missing rate. Clearing that state
            // lets the check at the end of the line still find leftover words.
            words.clear();
            block.emitters.push_back(makeEmitter(desc));
        } else if (statement == "fieldset") {
            int32_t kind = 0;
            ok = bool(words >> kind);
            FieldNodeDesc group;
            group.kind = kind;
            // Makes the builder write the owner marker, which buildParticleBlock turns into a link
            // to the block.
            group.owned = true;
            ok = ok && (kind == vxgl::FIELD_GROUP || kind == vxgl::FIELD_WEIGHTED);
            block.fieldSets.push_back(makeFieldNode(group));
        } else if (statement == "generator") {
            uint32_t flags = 0;
            int32_t target = -1;
            float count = 0.0f;
            ok = bool(words >> flags);
            // A target requires a count: "generator 0 1 5" spawns 5 into node 1. A bare "generator
            // 0" gets target -1 and count 0, the pair describeSpawner lists in the short form
            // again.
            if (ok && (words >> target))
                ok = bool(words >> count);
            else
                words.clear();
            block.generators.push_back(makeSpawner(flags, target, count));
        } else if (statement == "node") {
            int32_t kind = 0;
            uint32_t flags = 0;
            // Flags are hexadecimal here, as in the listing: "node 0 20" sets 0x20.
            ok = bool(words >> kind >> std::hex >> flags);
            block.nodes.push_back(makeNode(kind, flags));
        } else if (statement == "fade") {
            ok = bool(words >> block.fadeMode >> block.fadeDuration);
        } else if (statement == "warmup") {
            ok = bool(words >> block.warmUpSteps >> block.warmUpStep);
        } else {
            ok = false;
        }
        std::string rest;
        // Anything left on the line is an error, so a surplus value is reported instead of being
        // dropped silently.
        if (!ok || (words >> rest)) {
            *error = "line " + std::to_string(number) + ": cannot read \"" + line + "\"";
            return false;
        }
    }
    *out = std::move(block);
    return true;
}

// Translates tokens into words in one pass. "[" and "]" bracket a stretch whose length goes into a
// hole, and "{ ... }" leaves a hole for a constant whose floats are placed after the program. *out
// is set only on success.
bool assembleExpression(const std::string& text, ExprWords* out, std::string* error) {
    std::istringstream lines(text);
    std::string line;
    ExprWords words;
    // Works as a stack, so a "]" closes the innermost open "[" and brackets can be nested, also
    // across lines.
    std::vector<size_t> lengths;
    std::vector<std::pair<size_t, std::vector<float>>> constants;
    // Points at the constant being read, or is null outside braces. It stays valid because
    // constants grows only at a "{", and inside braces that token is rejected as not being a
    // float.
    std::vector<float>* constant = nullptr;
    int number = 0;
    auto fail = [&](const std::string& message) {
        *error = "line " + std::to_string(number) + ": " + message;
        return false;
    };
    while (std::getline(lines, line)) {
        ++number;
        std::istringstream tokens(line.substr(0, line.find('#')));
        std::string token;
        while (tokens >> token) {
            if (constant != nullptr) {
                if (token == "}") {
                    // Four floats make a vector and sixteen a matrix; the check comes at the
                    // closing brace, when the number is final.
                    if (constant->size() != 4 && constant->size() != 16)
                        return fail("a constant holds 4 or 16 floats");
                    constant = nullptr;
                    continue;
                }
                char* end = nullptr;
                // Every token inside braces is a float, so "1" means 1.0f here although it is an
                // integer word outside.
                const float value = std::strtof(token.c_str(), &end);
                if (end == token.c_str() || *end != '\0')
                    return fail("\"" + token + "\" is not a float");
                constant->push_back(value);
            } else if (token == "[") {
                lengths.push_back(words.hole());
            } else if (token == "]") {
                if (lengths.empty())
                    return fail("\"]\" without \"[\"");
                words.close(lengths.back());
                lengths.pop_back();
            } else if (token == "{") {
                constants.push_back({words.hole(), {}});
                constant = &constants.back().second;
            } else if (token[0] == '-' || token[0] == '+' || (token[0] >= '0' && token[0] <= '9') || token[0] == '.') {
                if (!parseNumber(token, &words))
                    return fail("\"" + token + "\" is not a number");
            } else {
                const OpName* found = nullptr;
                for (const OpName& op : kOpNames)
                    if (token == op.name)
                        found = &op;
                if (found == nullptr)
                    return fail("unknown operation \"" + token + "\"");
                words.op(found->code);
            }
        }
    }
    // Found only at the end of the text, so the message names the last line and not the one that
    // holds the open bracket.
    if (constant != nullptr || !lengths.empty())
        return fail("unclosed \"{\" or \"[\"");
    // Runs after the last operation, in the order the constants appeared. For a 5-word program
    // with holes at words 1 and 3, the first gets (5 - 1) * 4 = 16. Its four floats bring the
    // total to 9 words, so the second gets (9 - 3) * 4 = 24.
    for (auto& [at, values] : constants)
        words.placeConstant(at, values);
    *out = std::move(words);
    return true;
}

// Checks each size before it reads what depends on it, and builds the listing in a local stream,
// so *text changes only when the whole record could be read.
bool disassembleParticleRecord(const std::vector<uint8_t>& record, std::string* text, std::string* error) {
    const size_t head = 4 + kEffectBaseRecordBytes;
    if (record.size() < head + kParticleHeaderBytes) {
        *error = "record shorter than its headers";
        return false;
    }
    if (get32(record, 0) != kParticleRecordVersion) {
        *error = "record version " + std::to_string(get32(record, 0)) + " is not 1";
        return false;
    }
    const uint32_t length = get32(record, head);
    // The first check has shown that the record is at least head bytes long, so the subtraction
    // cannot wrap. From here on offsets are tested against this length, not against the record's.
    if (length < kParticleHeaderBytes || length > record.size() - head) {
        *error = "block length " + std::to_string(length) + " does not fit the record";
        return false;
    }
    std::ostringstream o;
    uint16_t mode;
    float duration, stepLength;
    std::memcpy(&mode, record.data() + head + 42, 2);
    std::memcpy(&duration, record.data() + head + 44, 4);
    std::memcpy(&stepLength, record.data() + head + 68, 4);
    o << "fade " << mode << ' ' << duration << '\n';
    // Steps of 0 print no warm-up line, while the fade line is always printed.
    uint32_t steps = get32(record, head + 64);
    if (steps != 0)
        o << "warmup " << steps << ' ' << stepLength << '\n';
    static const char* const kNames[4] = {"emitter", "generator", "node", "fieldset"};
    for (int l = 0; l < 4; ++l) {
        uint32_t count = get32(record, head + 8 + 4 * l);
        int64_t table = int64_t(24 + 4 * l) + int32_t(get32(record, head + 24 + 4 * l));
        for (uint32_t i = 0; i < count; ++i) {
            int64_t entry = table + 4 * int64_t(i);
            // Also ends the loop for a count that is too large: the first entry past the block
            // stops the listing with an error.
            if (entry < 0 || entry + 4 > int64_t(length)) {
                *error = std::string(kNames[l]) + " table outside the block";
                return false;
            }
            int64_t at = entry + int32_t(get32(record, head + size_t(entry)));
            // Twelve bytes are the least an element needs here: size, kind and the word at 8 that
            // is listed as a node's flags.
            if (at < 0 || at + 12 > int64_t(length)) {
                *error = std::string(kNames[l]) + " " + std::to_string(i) + " outside the block";
                return false;
            }
            // The word at 4 is the kind of a node or field set, and the flags of an emitter or
            // generator.
            o << kNames[l] << ' ' << int32_t(get32(record, head + size_t(at) + 4));
            // Details are added only if the fixed part lies within the block; a shorter emitter is
            // listed by its flags.
            if (l == 0 && at + vxgl::kEmitterBytes <= int64_t(length))
                o << describeEmitter(record, head, at, length);
            // Switches back to decimal at once, since the stream would otherwise print the numbers
            // of later lines in hexadecimal too.
            if (l == 2)
                o << ' ' << std::hex << get32(record, head + size_t(at) + 8) << std::dec;
            if (l == 1 && at + vxgl::kSpawnerBytes <= int64_t(length))
                o << describeSpawner(record, head, at, length);
            o << '\n';
        }
    }
    *text = o.str();
    return true;
}

} // namespace particlefile
