// Builders for particle data: expression word streams (with stored lengths and constant offsets
// filled in) and particle effect records of version 1 with their self-relative block. Tests, fuzz
// seeds and the nerith-particle tool build their data with these.
#pragma once

#include <cstdint>
#include <string>
#include <utility>
#include <vector>

namespace particlefile {

// Words of one or more expressions. hole() reserves a word that close() later fills with the
// number of words written after it (a stored length); constantHole()/placeConstant() do the same
// for the byte offset of a constant stored behind the expression.
class ExprWords {
public:
    ExprWords& op(int32_t code) { return word(uint32_t(code)); }
    ExprWords& f(float value);
    ExprWords& u(uint32_t value) { return word(value); }
    ExprWords& word(uint32_t value) {
        words.push_back(value);
        return *this;
    }
    size_t hole() {
        words.push_back(0);
        return words.size() - 1;
    }
    void close(size_t at) { words[at] = uint32_t(words.size() - at - 1); }
    // Appends floats and points the offset word at `at` to them.
    void placeConstant(size_t at, const std::vector<float>& values);
    std::vector<uint8_t> bytes() const;

    std::vector<uint32_t> words;
};

// One element of a particle block: the writer stores its byte size at +0 and its kind at +4; the
// payload follows from +8.
struct ParticleElement {
    int32_t kind = 0;
    std::vector<uint8_t> payload;
    // A spawner's target: the index of a node in the block, linked at +32 when the block is built
    // (-1: no target).
    int32_t targetNode = -1;
    // Words of the element (element offsets) that become links to a node or a generator of the
    // block, given by index, when the block is built.
    std::vector<std::pair<uint32_t, int32_t>> nodeLinks;
    std::vector<std::pair<uint32_t, int32_t>> generatorLinks;
};

// An emitter: its flags (rate mode in bits 0-2, enabled bit 4, ...), rate, live shape (the kind's
// defaults, then `shapeMatrix` when given), the generators it feeds, its modules (whole module
// records, laid out behind the emitter and linked from its module table), and an owner link to
// the block. The element holds generator indices in its target table and 1 in its owner word;
// buildParticleBlock turns them into links.
struct EmitterDesc {
    uint32_t flags = 0x11;
    float rate = 0.0f;
    int32_t shapeKind = 10;
    std::vector<float> shapeParameters;
    std::vector<float> shapeMatrix;
    bool shapeTemplate = false;
    std::vector<int32_t> targets;
    std::vector<std::vector<uint8_t>> modules;
    std::vector<float> parameters;
    bool owned = true;
    // The locator follows attach point 0, the effect's own placement, by position: births start
    // where the effect stands (otherwise at the particle system's origin).
    bool followsPlacement = false;
};
ParticleElement makeEmitter(const EmitterDesc& desc);

inline constexpr uint32_t kParticleHeaderBytes = 72;
inline constexpr uint32_t kParticleRecordVersion = 1;
inline constexpr uint32_t kEffectBaseRecordBytes = 80;

struct ParticleBlock {
    std::vector<ParticleElement> emitters, generators, nodes, fieldSets;
    uint32_t word4 = 0;
    uint16_t fadeMode = 1;
    float fadeDuration = 1.0f;
    uint32_t warmUpSteps = 0;
    float warmUpStep = 0.0f;
};

// The block image: header, the four offset tables, then the elements in list order.
std::vector<uint8_t> buildParticleBlock(const ParticleBlock& block);
// u32 version, the 80-byte base record (zeros but for its flag word), then the block.
std::vector<uint8_t> buildParticleRecord(const ParticleBlock& block, uint32_t version = kParticleRecordVersion,
                                         uint32_t flags = 1);

// A kind element: flags at +8, one pool block of 16 instances, its parameter block (the kind's
// fixed bytes, starting with the kind's least instance record size) behind the header, no action
// list, no attributes; at least `bytes` in all. The link back to the body is filled in when the
// block is built.
ParticleElement makeNode(int32_t kind, uint32_t flags, uint32_t bytes = 0);
// A camera-facing quad element (kind 0) whose instances are placed where they are spawned: a
// 112-byte record with its draw record (render state, the colour word 0xAARRGGBB at 48, the
// texture rectangle at 64), its size at 52 and 56, its position at 80 and its pattern time at 96,
// filled at spawn by its action list (the draw record with the rectangle of the element's one
// pattern cell, the whole texture; the placement step; the size scaled from the stored width and
// height).
ParticleElement makeQuadNode(uint32_t flags, float width, float height, uint32_t colour = 0xFFFFFFFFu);
// Gives a leaf element (kinds 0 to 8) a sphere collision shape of the given radius: a 16-byte
// block header and the shape record behind the element's bytes, linked from its collision-shape
// word.
void addSphereCollisionShape(ParticleElement& element, float radius);
// A trail element (kind 4 ribbon, 5 line, 6 blade): its update options, strip options, ring
// capacity, sample interval, fade rate and smoothing stiffness; the instance record holds the ring.
struct TrailDesc {
    uint32_t updateOptions = 0;
    uint16_t options = 0;
    uint16_t capacity = 1;
    float interval = 0.1f;
    float fadeRate = 0.0f;
    float stiffness = 0.0f;
};
ParticleElement makeTrailNode(int32_t kind, uint32_t flags, const TrailDesc& trail, uint32_t bytes = 0);
// A strip element (kind 4 ribbon or 5 line) whose instances grow a trail as they move: a new
// instance takes its draw record (the plain strip: header, callback words, colour), is placed
// where it is spawned (the world position and the simulated position are the strip's current
// point), heads along the direction its spawner's program at 56 gives and keeps moving that way
// (a physics hook without forces), lives for the spawner's parameter 4 (its age starts at
// parameter 29, its initial fade at parameter 30) and is `width` wide times the run's scale.
ParticleElement makeMovingTrailNode(int32_t kind, uint32_t flags, const TrailDesc& trail, float width, uint32_t colour);
// Its spawner: `count` instances a run, each heading along `velocity` (units a second) for `life`
// seconds at full initial fade.
ParticleElement makeMovingTrailSpawner(int32_t targetNode, float count, const float velocity[3], float life);
// A container element (kind 3, or 8 for the spline container): its update options, the nodes it
// owns as children and its emitters, each with its flags (rate mode in bits 0-2) and the
// generators (spawners) it spawns through. Children and generators are named by their index in
// the block; the links are made when the block is built. When a kind-3 emitter has a rate, the
// container's instances start with it: the parameter block holds the whole record with the rate
// slots stored, and the action list places the instance where it is spawned and fills its draw
// record (the slots and the owner record).
struct ContainerDesc {
    int32_t kind = 3;
    uint32_t updateOptions = 0;
    std::vector<int32_t> children;
    struct Emitter {
        uint32_t flags = 1;
        std::vector<int32_t> generators;
        float rate = 0.0f;
    };
    std::vector<Emitter> emitters;
    // Kind 8: a rate on the first emitter is stored in the instance's single rate slot, which that
    // emitter then reads (the writer sets its single-slot flag).
    // Kind 8: when not 0, the container builds a spline through up to this many of its children's
    // instances each frame.
    uint16_t splineCapacity = 0;
};
ParticleElement makeContainerNode(const ContainerDesc& desc);
// A box decal element (kind 12): each instance is placed where it is spawned (its world matrix is
// the spawn matrix at the spawn position) and takes from the parameter block its decal record's
// mask, texture words, colour and box (full extents) by its draw record.
struct DecalDesc {
    float size[3] = {1.0f, 1.0f, 1.0f};
    float colour[4] = {1.0f, 1.0f, 1.0f, 1.0f};
    uint16_t mask = 1;
    // The texture word of each channel.
    uint16_t textures[4] = {0, 0, 0, 0};
};
ParticleElement makeDecalNode(uint32_t flags, const DecalDesc& desc);
// A spawner of `flags` aimed at node `targetNode` whose count expression is the constant count.
ParticleElement makeSpawner(uint32_t flags, int32_t targetNode, float count);
// A spawner whose count (scalar) and shape (matrix, may be empty) programs are the given words,
// with an override block of overrideBytes (0: none) and further programs linked at the given
// spawner offsets.
using SpawnerProgram = std::pair<uint32_t, std::vector<uint32_t>>;
ParticleElement makeSpawnerWith(uint32_t flags, int32_t targetNode, const std::vector<uint32_t>& count,
                                const std::vector<uint32_t>& shape, uint32_t overrideBytes = 0,
                                const std::vector<SpawnerProgram>& further = {});

// A force-field node and its subtree, written as one element: the node, then its children, locator,
// weight region and modules behind it, all linked self-relatively. Leaf values are given in the
// order of the kind's current values (uniform V; point P0 R S; dipole P0 M R S; line P0 A K S;
// line dipole P0 A M K S; vortex P0 A K S; noise Q O G T; whirl P0 A K S Sr Sa, vectors as four
// floats) and written to both the current and the initial copy. A locator is a matrix locator with
// the given transform; `owned` links a group to its block (done when the block is built).
struct FieldNodeDesc {
    int32_t kind = 0;
    std::vector<float> values;
    uint32_t octaves = 1;
    uint32_t axisMask = 15;
    std::vector<FieldNodeDesc> children;
    std::vector<float> locator;
    std::vector<uint8_t> region;
    std::vector<std::vector<uint8_t>> modules;
    bool owned = false;
};
ParticleElement makeFieldNode(const FieldNodeDesc& desc);
// The bytes of the node alone (payload from +0, size and kind included).
std::vector<uint8_t> fieldNodeBytes(const FieldNodeDesc& desc);

// Physics records laid into one byte image (`image`, records 8-byte aligned, linked
// self-relatively). Field nodes are added first and named by their image offsets.
size_t addFieldNode(std::vector<uint8_t>& image, const FieldNodeDesc& desc);

// A vector source: the fields (image offsets) of kinds 0-12, the three counts of the list kinds,
// the slot of kinds 13-20 and their sub-source.
struct SourceDesc {
    int32_t kind = 0;
    std::vector<size_t> fields;
    uint32_t counts[3] = {};
    uint32_t slot = 0;
    std::vector<SourceDesc> sub;
};
// A force: its floats from +16 in order (gravity g, constant F, turbulence frequency and amplitude
// after the octaves word, base speed b, axis coefficients), octaves, source and expression words.
struct ForceDesc {
    int32_t kind = 0;
    std::vector<float> values;
    uint32_t octaves = 1;
    SourceDesc source;
    std::vector<uint32_t> expression;
};
// A motion operator: forces (kind 0), source (1), expression (2, 4), inner operator (5-10) and
// the image offset of a rotation operator (9; -1 none).
struct MotionDesc {
    int32_t kind = 3;
    std::vector<ForceDesc> forces;
    SourceDesc source;
    std::vector<uint32_t> expression;
    std::vector<MotionDesc> inner;
    int64_t rotation = -1;
};
size_t addVectorSource(std::vector<uint8_t>& image, const SourceDesc& desc);
size_t addForce(std::vector<uint8_t>& image, const ForceDesc& desc);
size_t addMotionOperator(std::vector<uint8_t>& image, const MotionDesc& desc);

// The demo particle system: a sphere emitter of 60 particles a second feeding one generator of
// `count` particles a sample into one CPU node, a ribbon node (kind 4, eight samples 0.05 s apart)
// with a generator of one instance that nothing feeds, and a field set with one vortex about the
// upright axis through the origin.
ParticleBlock demoParticleBlock(float count = 1.0f);

// Text form of a block ("emitter <flags> [<rate> <shape kind> [<generator> ...]]", "generator <flags> [<target node> <count>]",
// "node <kind> <flags>",
// "fieldset <kind>" (an empty group), "fade <mode> <duration>", "warmup <steps> <length>"), one statement a line,
// '#' starting a comment. Answers false and a message naming the line on a bad statement.
bool assembleParticleBlock(const std::string& text, ParticleBlock* out, std::string* error);
// Expression words from text: operation names, numbers (with a point or exponent: floats;
// otherwise 32-bit words), "[ ... ]" for a stored length (the words inside it), and
// "{ x y z w }" or sixteen floats for a vector or matrix constant, stored behind the expression
// with its byte offset in place. '#' starts a comment.
bool assembleExpression(const std::string& text, ExprWords* out, std::string* error);
// The text of a particle record, or a message when the record does not verify structurally.
bool disassembleParticleRecord(const std::vector<uint8_t>& record, std::string* text, std::string* error);

} // namespace particlefile
