// Shader modules, layouts, descriptor writes and cached pipelines (see VulkanPipelines.h).
#include "VulkanPipelines.h"

#include "platform/gpu/GpuProgram.h"

#include <algorithm>
#include <array>
#include <cctype>
#include <cstring>
#include <map>
#include <mutex>
#include <unordered_map>
#include <unordered_set>

namespace platform::gpu::vulkan {

namespace {

// SPIR-V opcodes, decorations, storage classes and dimensions the inspection reads.
enum : uint32_t {
    // Each number is the low half of an instruction's first word, as the SPIR-V standard assigns
    // it; the high half is the instruction's length in words. The passes below walk a module by
    // these two halves alone, so an opcode absent from this list is stepped over rather than
    // refused.
    kOpExtension = 10,
    kOpEntryPoint = 15,
    kOpExecutionMode = 16,
    kOpCapability = 17,
    kOpTypeInt = 21,
    kOpTypeFloat = 22,
    kOpTypeVector = 23,
    kOpTypeImage = 25,
    kOpTypeSampler = 26,
    kOpTypeSampledImage = 27,
    kOpTypeArray = 28,
    kOpTypeRuntimeArray = 29,
    kOpTypeStruct = 30,
    kOpTypePointer = 32,
    kOpConstant = 43,
    kOpVariable = 59,
    kOpLoad = 61,
    kOpAccessChain = 65,
    kOpInBoundsAccessChain = 66,
    kOpCopyObject = 83,
    kOpSampledImage = 86,
    kOpImage = 100,
    kOpDecorate = 71,
    kOpMemberDecorate = 72,
    kOpDecorationGroup = 73,
    kOpGroupDecorate = 74,
    kOpGroupMemberDecorate = 75,
    kOpExecutionModeId = 331,
    kOpDecorateId = 332,
    kOpDecorateString = 5632,
    kOpMemberDecorateString = 5633,
};
enum : uint32_t {
    kDecorationBlock = 2,
    kDecorationOffset = 35,
    kDecorationXfbBuffer = 36,
    kDecorationXfbStride = 37,
    kDecorationBufferBlock = 3,
    kDecorationBuiltIn = 11,
    kDecorationLocation = 30,
    kDecorationBinding = 33,
    kDecorationDescriptorSet = 34,
    kDecorationHlslCounterBuffer = 5634,
    kDecorationUserSemantic = 5635,
    kDecorationUserType = 5636,
};
constexpr uint32_t kBuiltInPointSize = 1;
// The extensions of the decorations above.
constexpr const char* kReflectionExtensions[] = {"SPV_GOOGLE_hlsl_functionality1",
                                                 "SPV_GOOGLE_decorate_string", "SPV_GOOGLE_user_type"};
enum : uint32_t {
    kStorageUniformConstant = 0,
    kStorageInput = 1,
    kStorageUniform = 2,
    kStorageOutput = 3,
    kStorageStorageBuffer = 12,
};
constexpr uint32_t kDimBuffer = 5;
constexpr uint32_t kCapabilityTransformFeedback = 53;
constexpr uint32_t kExecutionModeXfb = 11;
constexpr uint32_t kExecutionModelFragment = 4;
// A module opens with five words: magic number, version, generator, id bound and schema. The walks
// below start right after them, so no instruction ever sits at position 0, and writePointSize and
// addTransformFeedback can use 0 for a place they have not found. writePointSize also takes new
// ids from the bound, word 3.
constexpr uint32_t kSpirvHeaderWords = 5;
// Arrays of descriptors larger than a register class holds are not the programs' doing.
constexpr uint32_t kMaxDescriptorArray = 128;

// The operands start after the result id, so operands[0] is the instruction's third word. For a
// pointer, operands[0] is the storage class and operands[1] the id pointed at; for an array,
// operands[0] is the element type and operands[1] the id of the constant holding the length.
// Longer operand lists, such as those of large structs, are cut at eight.
struct SpirvType {
    uint32_t opcode = 0;
    uint32_t operands[8] = {};
    uint32_t operandCount = 0;
};

// Where a binding falls among the register classes: its class and register, or false.
bool classify(uint32_t binding, uint32_t count, SlotClass& slotClass, uint32_t& slot) {
    struct Range {
        SlotClass slotClass;
        uint32_t base, size;
    };
    // One row a register class. The ranges are tested in this order, and a binding takes the first
    // one it falls in; a binding in a gap between two ranges belongs to no class and is refused.
    static constexpr Range kRanges[] = {
        {SlotClass::ConstantBuffer, kConstantBufferBindingBase, uint32_t(kConstantBufferSlots)},
        {SlotClass::Resource, kResourceBindingBase, uint32_t(kResourceSlots)},
        {SlotClass::Sampler, kSamplerBindingBase, uint32_t(kSamplerSlots)},
        {SlotClass::Uav, kUavBindingBase, uint32_t(kUavSlots)},
    };
    for (const Range& range : kRanges) {
        if (binding >= range.base && binding < range.base + range.size) {
            // An array has to end inside the class it starts in, because its elements take
            // consecutive registers. In a class of 16 registers, an array of 3 at register 14
            // gives 14 + 3 = 17, more than 16, and is refused, while an array of 2 there just
            // fits. The outputs are written only after this test, so a refusal leaves them as they
            // were.
            if (count == 0 || binding - range.base + count > range.size)
                return false;
            slotClass = range.slotClass;
            slot = binding - range.base;
            return true;
        }
    }
    return false;
}

// Returns false whatever happens, so a bool function can end with `return fail(...)`; functions
// that answer a pointer call it and return null on the next line. A null `why` means the caller
// wants no reason, and the message is dropped.
bool fail(std::string* why, std::string message) {
    if (why)
        *why = std::move(message);
    return false;
}

// An exclusive-or and a multiplication for each word, in the manner of FNV-1a but a whole word at
// a time. The order of the words matters. The result only chooses a bucket: the maps that use it
// compare the full keys, so two keys with one hash are still told apart.
uint64_t hashWords(const uint32_t* words, size_t count, uint64_t seed = 1469598103934665603ull) {
    uint64_t h = seed;
    for (size_t i = 0; i < count; ++i) {
        h ^= words[i];
        h *= 1099511628211ull;
    }
    return h;
}

// Lets a vector of words be the key of an unordered map, for modules, layouts and pipelines.
// Equality is the vector's own, so length and contents both count.
struct WordsHash {
    size_t operator()(const std::vector<uint32_t>& words) const {
        return size_t(hashWords(words.data(), words.size()));
    }
};

// Semantic names are compared this way since Direct3D ignores their case. The cast to unsigned
// char is needed, as toupper is undefined for a negative char.
bool equalsIgnoringCase(const std::string& a, const std::string& b) {
    if (a.size() != b.size())
        return false;
    for (size_t i = 0; i < a.size(); ++i)
        if (std::toupper(static_cast<unsigned char>(a[i])) != std::toupper(static_cast<unsigned char>(b[i])))
            return false;
    return true;
}

// The stage numbers used throughout: 0 vertex, 1 hull, 2 domain, 3 geometry, 4 pixel, anything
// else compute. The same numbers index PipelineState::shaders and the module arrays, and multiply
// kStageBindingStride to place a stage's bindings, so this order must not change on its own.
uint32_t vkStageFlag(int stage) {
    switch (stage) {
    case 0:
        return VK_SHADER_STAGE_VERTEX_BIT;
    case 1:
        return VK_SHADER_STAGE_TESSELLATION_CONTROL_BIT;
    case 2:
        return VK_SHADER_STAGE_TESSELLATION_EVALUATION_BIT;
    case 3:
        return VK_SHADER_STAGE_GEOMETRY_BIT;
    case 4:
        return VK_SHADER_STAGE_FRAGMENT_BIT;
    default:
        return VK_SHADER_STAGE_COMPUTE_BIT;
    }
}

// A literal string in the words from `at` to `end` (nul-terminated, or cut at the end).
std::string literalString(const std::vector<uint32_t>& code, size_t at, size_t end) {
    // SPIR-V packs four characters a word with the first in the lowest byte, and shifting reads
    // them so on any host. The word 0x49534F50 gives 0x50, 0x4F, 0x53, 0x49, which is "POSI".
    std::string out;
    for (size_t i = at; i < end; ++i) {
        for (int b = 0; b < 4; ++b) {
            const char c = char((code[i] >> (8 * b)) & 0xFF);
            if (c == '\0')
                return out;
            out += c;
        }
    }
    return out;
}

// A semantic as Direct3D names it: upper case, its trailing digits the index.
void splitSemantic(const std::string& semantic, std::string& name, uint32_t& index) {
    // Walks back over the trailing digits. "TexCoord12" has digits from position 8, so the name
    // becomes "TEXCOORD" and the index 12; "Position" has none and gets index 0. A string of
    // digits alone leaves an empty name.
    size_t digits = semantic.size();
    while (digits > 0 && std::isdigit(static_cast<unsigned char>(semantic[digits - 1])))
        --digits;
    name.clear();
    for (size_t i = 0; i < digits; ++i)
        name += char(std::toupper(static_cast<unsigned char>(semantic[i])));
    index = 0;
    // At most six digits are read, so the index cannot pass 999999 and the multiplication cannot
    // overflow; further digits are dropped.
    for (size_t i = digits; i < semantic.size() && i < digits + 6; ++i)
        index = index * 10 + uint32_t(semantic[i] - '0');
}

// The opcodes from kOpDecorate to kOpGroupMemberDecorate are consecutive, 71 to 75, so a range
// test covers the five; the id and string forms were numbered later and are tested one by one.
// addTransformFeedback uses this to find where the annotation section begins.
bool isAnnotation(uint32_t opcode) {
    return (opcode >= kOpDecorate && opcode <= kOpGroupMemberDecorate) || opcode == kOpDecorateId ||
           opcode == kOpDecorateString || opcode == kOpMemberDecorateString;
}

} // namespace

namespace {

// What inspectProgram reads off a module's words in one pass.
struct SpirvDecorations {
    // The has... flags tell a decoration of value 0 from one that is absent. inspectProgram skips
    // a resource variable without a binding, while one without a descriptor set keeps the 0 below
    // and so counts as being in set 0. The struct serves variables and types alike, since both are
    // decorated by id.
    bool block = false, bufferBlock = false, builtIn = false;
    bool hasSet = false, hasBinding = false, hasLocation = false;
    uint32_t set = 0, binding = 0, location = 0;
};
// `type` is the id of the variable's pointer type, not of the value it points at;
// descriptorBinding follows the pointer to reach the value's type.
struct SpirvVariable {
    uint32_t id, type, storage;
};
// Everything here is keyed by SPIR-V id, and an id missing from a map just means the words said
// nothing of it. readSpirvFacts fills the tables whole before anything reads them, because
// decorations come before the variables and types they describe, and a lookup must not depend on
// that order.
struct SpirvFacts {
    std::unordered_map<uint32_t, SpirvType> types;
    std::unordered_map<uint32_t, uint32_t> constants;
    std::unordered_map<uint32_t, SpirvDecorations> decorations;
    std::unordered_map<uint32_t, std::string> semantics;
    std::vector<SpirvVariable> variables;
    // All ones means no entry point was read yet; the first one met sets it and later ones leave
    // it alone.
    uint32_t executionModel = ~0u;
    // Where each loaded, chained or copied id comes from, and every image joined to a sampler
    // (result, image, sampler): what tells which textures are sampled through which samplers.
    std::unordered_map<uint32_t, uint32_t> sources;
    std::vector<std::array<uint32_t, 3>> sampledImages;
};

// Walks the module once, function bodies included, and files what the later steps look up. Each
// case checks the instruction's length before reading its operands, so a short one is passed over.
// On a false return the facts hold what came before the broken instruction and are not to be used.
bool readSpirvFacts(const std::vector<uint32_t>& code, SpirvFacts& facts, std::string* why) {
    for (size_t at = kSpirvHeaderWords; at < code.size();) {
        // The first word splits in two: 0x00040047 is an instruction of 4 words with opcode 0x47 =
        // 71, a decoration. The length counts the first word too.
        const uint32_t count = code[at] >> 16;
        const uint32_t opcode = code[at] & 0xFFFF;
        // A length of 0 would keep the walk at the same place for ever, and one past the end would
        // let the cases below read beyond the vector. After this test w[0] to w[count - 1] can be
        // read.
        if (count == 0 || at + count > code.size())
            return fail(why, "SPIR-V instruction runs past the words");
        const uint32_t* w = &code[at];
        switch (opcode) {
        case kOpEntryPoint:
            if (count >= 2 && facts.executionModel == ~0u)
                facts.executionModel = w[1];
            break;
        case kOpDecorate:
            if (count >= 3) {
                SpirvDecorations& d = facts.decorations[w[1]];
                // Decorations such as Block carry no value and are three words long, so the fourth
                // word is read only where it exists.
                const uint32_t value = count >= 4 ? w[3] : 0;
                switch (w[2]) {
                case kDecorationBlock:
                    d.block = true;
                    break;
                case kDecorationBufferBlock:
                    d.bufferBlock = true;
                    break;
                case kDecorationBuiltIn:
                    d.builtIn = true;
                    break;
                case kDecorationLocation:
                    d.hasLocation = true, d.location = value;
                    break;
                case kDecorationBinding:
                    d.hasBinding = true, d.binding = value;
                    break;
                case kDecorationDescriptorSet:
                    d.hasSet = true, d.set = value;
                    break;
                default:
                    break;
                }
            }
            break;
        case kOpDecorateString:
            // Word 1 is the decorated id, word 2 the decoration, and the string runs from word 3
            // to the end of the instruction.
            if (count >= 4 && w[2] == kDecorationUserSemantic)
                facts.semantics[w[1]] = literalString(code, at + 3, at + count);
            break;
        case kOpConstant:
            // Word 1 is the constant's type, word 2 its id and word 3 the low 32 bits of its
            // value. That is enough for array lengths, the one use made of these here.
            if (count >= 4)
                facts.constants[w[2]] = w[3];
            break;
        case kOpVariable:
            // The instruction gives type, id, storage class; the struct takes id, type, storage,
            // hence the changed order.
            if (count >= 4)
                facts.variables.push_back({w[2], w[1], w[3]});
            break;
        case kOpLoad:
        case kOpAccessChain:
        case kOpInBoundsAccessChain:
        case kOpCopyObject:
        case kOpImage:
            // These five instructions share one shape: result type, result id, then the id they
            // read from. One case therefore records them all as "result comes from source", and
            // rootVariable follows the links. The indices of an access chain are not kept, so an
            // element of an array traces to the whole array.
            if (count >= 4)
                facts.sources[w[2]] = w[3];
            break;
        case kOpSampledImage:
            if (count >= 5)
                facts.sampledImages.push_back({w[2], w[3], w[4]});
            break;
        case kOpTypeInt:
        case kOpTypeImage:
        case kOpTypeSampler:
        case kOpTypeSampledImage:
        case kOpTypeArray:
        case kOpTypeRuntimeArray:
        case kOpTypeStruct:
        case kOpTypePointer:
            // The type's own id is word 1 and its operands begin at word 2. Copying stops at eight
            // because SpirvType has room for no more; descriptorBinding reads none past the sixth.
            if (count >= 2) {
                SpirvType& t = facts.types[w[1]];
                t.opcode = opcode;
                t.operandCount = std::min<uint32_t>(count - 2, 8);
                std::copy(w + 2, w + 2 + t.operandCount, t.operands);
            }
            break;
        default:
            break;
        }
        at += count;
    }

    return true;
}

// The descriptor a resource variable (a binding in set 0) takes.
bool descriptorBinding(const SpirvFacts& facts, const SpirvVariable& variable, const SpirvDecorations& d,
                       ProgramBinding& binding, std::string* why) {
    // The type is reached in steps: the variable's type is a pointer, the pointer names the
    // value's type, and where that is an array its element type is what the descriptor holds.
    // `binding` is written only after these steps succeed.
    const auto pointer = facts.types.find(variable.type);
    if (pointer == facts.types.end() || pointer->second.opcode != kOpTypePointer ||
        pointer->second.operandCount < 2)
        return fail(why, "variable without a pointer type");
    uint32_t typeId = pointer->second.operands[1];
    uint32_t arraySize = 1;
    auto type = facts.types.find(typeId);
    // The set layout is made with a fixed count for each binding, and an array without a length
    // offers none.
    if (type != facts.types.end() && type->second.opcode == kOpTypeRuntimeArray)
        return fail(why, "binding " + std::to_string(d.binding) + " is an array of unknown size");
    if (type != facts.types.end() && type->second.opcode == kOpTypeArray) {
        // The length is an id, not a number, and is looked up among the plain constants. A length
        // given by another instruction, such as a specialization constant, is not in that table
        // and is refused like a length of 0.
        const auto length = facts.constants.find(type->second.operands[1]);
        if (length == facts.constants.end() || length->second == 0 || length->second > kMaxDescriptorArray)
            return fail(why,
                        "binding " + std::to_string(d.binding) + " has an array length out of range");
        arraySize = length->second;
        // From here typeId and type name the element, so the struct case below finds the
        // decorations of the element and not those of the array.
        typeId = type->second.operands[0];
        type = facts.types.find(typeId);
    }
    if (type == facts.types.end())
        return fail(why, "binding " + std::to_string(d.binding) + " has a type the words do not declare");
    binding.binding = d.binding;
    binding.count = arraySize;
    const SpirvType& t = type->second;
    switch (t.opcode) {
    case kOpTypeSampler:
        binding.type = VK_DESCRIPTOR_TYPE_SAMPLER;
        break;
    case kOpTypeSampledImage:
        binding.type = VK_DESCRIPTOR_TYPE_COMBINED_IMAGE_SAMPLER;
        break;
    case kOpTypeImage: {
        // Operands: sampled type, dim, depth, arrayed, multisampled, sampled (2: storage).
        const bool storage = t.operandCount >= 6 && t.operands[5] == 2;
        const bool buffer = t.operandCount >= 2 && t.operands[1] == kDimBuffer;
        // Four kinds come from two questions. A buffer dimension gives a texel buffer and any
        // other an image; a `sampled` operand of 2 gives the storage form, while 0 or 1 gives the
        // one that is read only. An operand list too short to tell counts as neither buffer nor
        // storage.
        binding.type =
            buffer ? (storage ? VK_DESCRIPTOR_TYPE_STORAGE_TEXEL_BUFFER
                              : VK_DESCRIPTOR_TYPE_UNIFORM_TEXEL_BUFFER)
                   : (storage ? VK_DESCRIPTOR_TYPE_STORAGE_IMAGE : VK_DESCRIPTOR_TYPE_SAMPLED_IMAGE);
        break;
    }
    case kOpTypeStruct: {
        const auto structDec = facts.decorations.find(typeId);
        const bool bufferBlock = structDec != facts.decorations.end() && structDec->second.bufferBlock;
        // SPIR-V has two spellings for a storage buffer: the StorageBuffer storage class, or the
        // older Uniform class with a struct decorated BufferBlock. Both must be recognised, or a
        // writable buffer would be laid out as a uniform one. A struct with neither mark is a
        // constant buffer.
        binding.type = variable.storage == kStorageStorageBuffer || bufferBlock
                           ? VK_DESCRIPTOR_TYPE_STORAGE_BUFFER
                           : VK_DESCRIPTOR_TYPE_UNIFORM_BUFFER;
        break;
    }
    // An array of arrays ends here as well, since one level of array is taken off above and the
    // type left is still an array.
    default:
        return fail(why, "binding " + std::to_string(d.binding) + " has a type no descriptor holds");
    }
    return true;
}

// The variable an id was loaded, chained or copied from (0: none the words trace it to, as for a
// value chosen by a branch or handed to a function).
uint32_t rootVariable(const SpirvFacts& facts, uint32_t id, const std::unordered_set<uint32_t>& variables) {
    // Follows facts.sources back one instruction a step. If %10 is loaded from %7 and %7 is a
    // variable, id 10 is not a variable, moves to 7, and 7 is returned. The limit of 64 steps ends
    // the search even if malformed words link ids in a circle. SPIR-V has no id 0, so 0 can stand
    // for "none".
    for (int step = 0; step < 64; ++step) {
        if (variables.count(id) != 0)
            return id;
        const auto from = facts.sources.find(id);
        if (from == facts.sources.end())
            return 0;
        id = from->second;
    }
    return 0;
}

// Which samplers each texture register is sampled through (ProgramInterface::resourceSamplers).
void traceSampling(const SpirvFacts& facts, ProgramInterface& out) {
    // A program that joins no image to a separate sampler leaves resourceSamplers empty, which
    // filtersResource reads as no slot being sampled.
    if (facts.sampledImages.empty())
        return;
    std::unordered_map<uint32_t, const ProgramBinding*> byVariable;
    std::unordered_set<uint32_t> variables;
    // Every variable goes into the set, with a binding or not, so that a trace stops at the first
    // variable it meets. One that ends at a local variable then finds no entry in byVariable and
    // counts as untraced, rather than running on to a wrong answer.
    for (const SpirvVariable& variable : facts.variables) {
        variables.insert(variable.id);
        const auto dec = facts.decorations.find(variable.id);
        if (dec == facts.decorations.end() || !dec->second.hasBinding)
            continue;
        // The map keeps pointers into out.bindings, so nothing may be added to or moved in that
        // vector until this function returns. inspectProgram has filled it by now and sorts it
        // only afterwards.
        for (const ProgramBinding& binding : out.bindings)
            if (binding.binding == dec->second.binding)
                byVariable[variable.id] = &binding;
    }
    // Null covers three cases alike: the id traces to no variable, the variable has no binding, or
    // the binding is of another class. An untraced id becomes 0, which is never a key of
    // byVariable.
    const auto bindingOf = [&](uint32_t id, SlotClass slotClass) -> const ProgramBinding* {
        const auto found = byVariable.find(rootVariable(facts, id, variables));
        return found != byVariable.end() && found->second->slotClass == slotClass ? found->second : nullptr;
    };
    for (const auto& [result, image, sampler] : facts.sampledImages) {
        const ProgramBinding* texture = bindingOf(image, SlotClass::Resource);
        if (texture == nullptr) {
            // An image the words do not trace: any texture may be sampled through any sampler.
            out.samplingUntraced = true;
            // Masks gathered before this point stay in resourceSamplers but are incomplete, so a
            // reader has to test samplingUntraced first, as filtersResource does.
            return;
        }
        const ProgramBinding* samplers = bindingOf(sampler, SlotClass::Sampler);
        // Bit s stands for sampler register s. An untraced sampler could be any of them, so its
        // mask keeps all bits set. A traced one sets a bit an element: registers 2 to 4, slot 2
        // with count 3, give 0x4 | 0x8 | 0x10 = 0x1C. The test against 32 keeps the shift defined.
        uint32_t mask = ~0u;
        if (samplers != nullptr) {
            mask = 0;
            for (uint32_t i = 0; i < samplers->count && samplers->slot + i < 32; ++i)
                mask |= 1u << (samplers->slot + i);
        }
        // Which element of a texture array is read is not known, so the mask goes to each of them.
        // A texture at slot 3 with count 2 ends at 5: the list grows to five entries and slots 3
        // and 4 get the bits. Masks are added together, as one texture may be read through several
        // samplers.
        const uint32_t end = texture->slot + texture->count;
        if (out.resourceSamplers.size() < end)
            out.resourceSamplers.resize(end, 0);
        for (uint32_t slot = texture->slot; slot < end; ++slot)
            out.resourceSamplers[slot] |= mask;
    }
}

} // namespace

// Reads the facts, sorts each variable into fragment outputs, stage values or resource bindings,
// traces the sampling, then orders and numbers the lists. It expects the bindings as the program
// declares them, from 0 for each register class range, so it must run before rebindProgram moves
// them. After a false return `out` may be partly filled.
bool inspectProgram(const std::vector<uint32_t>& code, ProgramInterface& out, std::string* why) {
    out = ProgramInterface{};
    if (code.size() < kSpirvHeaderWords || code[0] != kSpirvMagic)
        return fail(why, "not SPIR-V");
    SpirvFacts facts;
    if (!readSpirvFacts(code, facts, why))
        return false;
    std::unordered_map<uint32_t, std::string> stageStrings;
    for (const SpirvVariable& variable : facts.variables) {
        const auto dec = facts.decorations.find(variable.id);
        // A variable without decorations gets an empty set of them, and falls through the tests
        // below without being recorded.
        const SpirvDecorations d = dec == facts.decorations.end() ? SpirvDecorations{} : dec->second;
        // Bit n of fragmentOutputs says that the pixel program writes colour target n; locations 0
        // and 2 give 0x5. blendAttachments turns off writing to targets whose bit is clear.
        // Built-in outputs such as depth are no colour target and are left out.
        if (variable.storage == kStorageOutput && facts.executionModel == kExecutionModelFragment &&
            d.hasLocation && !d.builtIn && d.location < 32) {
            out.fragmentOutputs |= 1u << d.location;
            continue;
        }
        if ((variable.storage == kStorageInput || variable.storage == kStorageOutput) && d.hasLocation &&
            !d.builtIn) {
            const auto semantic = facts.semantics.find(variable.id);
            // Stages are joined by semantic, so a value without one cannot be linked. It is passed
            // over and keeps the location it has.
            if (semantic == facts.semantics.end())
                continue;
            ProgramStageValue value;
            value.id = variable.id;
            value.location = d.location;
            splitSemantic(semantic->second, value.semantic, value.semanticIndex);
            (variable.storage == kStorageInput ? out.stageInputs : out.stageOutputs).push_back(value);
            // splitSemantic has parted the name from its digits, but the numbering further down
            // has to know which values carried the very same string, so the string is kept by id.
            stageStrings[variable.id] = semantic->second;
            continue;
        }
        if (variable.storage != kStorageUniformConstant && variable.storage != kStorageUniform &&
            variable.storage != kStorageStorageBuffer)
            continue;
        // A resource variable without a binding is passed over and not refused; one in a set other
        // than 0 is refused below, because the pipeline layouts hold a single set.
        if (!d.hasBinding)
            continue;
        if (d.set != 0)
            return fail(why, "binding " + std::to_string(d.binding) + " is in descriptor set " +
                                 std::to_string(d.set));
        ProgramBinding binding;
        if (!descriptorBinding(facts, variable, d, binding, why))
            return false;
        if (!classify(binding.binding, binding.count, binding.slotClass, binding.slot))
            return fail(why, "binding " + std::to_string(d.binding) + " lies outside the register ranges");
        out.bindings.push_back(binding);
    }
    traceSampling(facts, out);
    // Ordering by binding makes the list independent of the order of declaration.
    // PipelineCache::Impl::layout builds its key from this list, so two programs with the same
    // bindings reach the same layout.
    std::sort(out.bindings.begin(), out.bindings.end(),
              [](const ProgramBinding& a, const ProgramBinding& b) { return a.binding < b.binding; });
    // An array the front end split into one variable an element keeps one semantic string on
    // each: the elements take consecutive indices in location order, as Direct3D numbers them.
    for (std::vector<ProgramStageValue>* values : {&out.stageInputs, &out.stageOutputs}) {
        // Equal strings are brought together, in location order. Three outputs that all say
        // "TEXCOORD2" at locations 5, 3 and 4 are sorted to 3, 4, 5; each starts with index 2, and
        // the loop below makes them 2, 3 and 4.
        std::sort(values->begin(), values->end(),
                  [&](const ProgramStageValue& a, const ProgramStageValue& b) {
                      const std::string& sa = stageStrings[a.id];
                      const std::string& sb = stageStrings[b.id];
                      return sa != sb ? sa < sb : a.location < b.location;
                  });
        for (size_t i = 1; i < values->size(); ++i)
            if (stageStrings[(*values)[i].id] == stageStrings[(*values)[i - 1].id])
                (*values)[i].semanticIndex = (*values)[i - 1].semanticIndex + 1;
        // The order by string was needed for the numbering alone; the lists are handed out by
        // location.
        std::sort(values->begin(), values->end(), [](const ProgramStageValue& a, const ProgramStageValue& b) {
            return a.location < b.location;
        });
    }
    return true;
}

// Writes new locations for the given variable ids in place, so the number of words stays the same.
// The match is by id and never by the old location, so two variables can trade places: with 1 and
// 2 exchanged, neither is moved twice. A false return may come after some locations were already
// changed, which is why linked works on a copy.
bool relocateProgram(std::vector<uint32_t>& code,
                     const std::vector<std::pair<uint32_t, uint32_t>>& locations) {
    if (code.size() < kSpirvHeaderWords || code[0] != kSpirvMagic)
        return false;
    for (size_t at = kSpirvHeaderWords; at < code.size();) {
        const uint32_t count = code[at] >> 16;
        if (count == 0 || at + count > code.size())
            return false;
        // Word 1 is the decorated id, word 2 the decoration and word 3 its value. A variable that
        // has no location decoration is not given one.
        if ((code[at] & 0xFFFF) == kOpDecorate && count >= 4 && code[at + 2] == kDecorationLocation)
            for (const auto& [id, location] : locations)
                if (code[at + 1] == id)
                    code[at + 3] = location;
        at += count;
    }
    return true;
}

// Moves every binding up by `offset`, so that the programs of several stages can share descriptor
// set 0 without meeting. It adds to what is there, so a second call would move them again; module
// calls it once, on its own copy of the words. The layout adds the same amount when it names the
// bindings.
bool rebindProgram(std::vector<uint32_t>& code, uint32_t offset) {
    if (code.size() < kSpirvHeaderWords || code[0] != kSpirvMagic)
        return false;
    for (size_t at = kSpirvHeaderWords; at < code.size();) {
        const uint32_t count = code[at] >> 16;
        if (count == 0 || at + count > code.size())
            return false;
        if ((code[at] & 0xFFFF) == kOpDecorate && count >= 4 && code[at + 2] == kDecorationBinding)
            code[at + 3] += offset;
        at += count;
    }
    return true;
}

// Direct3D's point size is an ordinary output with the semantic PSIZE, whereas Vulkan reads the
// PointSize built-in. The first pass collects outputs and PSIZE ids, and the second changes the
// decorations. Two are needed because a module's decorations come before its variables, so at a
// decoration it is not yet known whether the id is an output.
bool mapPointSizeOutputs(std::vector<uint32_t>& code) {
    if (code.size() < kSpirvHeaderWords || code[0] != kSpirvMagic)
        return false;
    std::vector<uint32_t> outputs, pointSizes;
    for (size_t at = kSpirvHeaderWords; at < code.size();) {
        const uint32_t count = code[at] >> 16;
        if (count == 0 || at + count > code.size())
            return false;
        const uint32_t opcode = code[at] & 0xFFFF;
        if (opcode == kOpVariable && count >= 4 && code[at + 3] == kStorageOutput)
            outputs.push_back(code[at + 2]);
        if (opcode == kOpDecorateString && count >= 4 && code[at + 2] == kDecorationUserSemantic) {
            std::string semantic = literalString(code, at + 3, at + count);
            for (char& c : semantic)
                c = char(std::toupper(static_cast<unsigned char>(c)));
            if (semantic == "PSIZE" || semantic == "PSIZE0")
                pointSizes.push_back(code[at + 1]);
        }
        at += count;
    }
    // The first pass has checked each length against the end of the vector, so this loop can step
    // by them without testing again.
    for (size_t at = kSpirvHeaderWords; at < code.size(); at += code[at] >> 16) {
        const uint32_t count = code[at] >> 16;
        if ((code[at] & 0xFFFF) != kOpDecorate || count != 4 || code[at + 2] != kDecorationLocation)
            continue;
        const uint32_t id = code[at + 1];
        // Both lists must hold the id: a PSIZE that a stage reads as an input keeps its location.
        if (std::find(pointSizes.begin(), pointSizes.end(), id) != pointSizes.end() &&
            std::find(outputs.begin(), outputs.end(), id) != outputs.end()) {
            // `Location n` and `BuiltIn PointSize` are both four words long, so the decoration is
            // overwritten where it stands and nothing has to move.
            code[at + 2] = kDecorationBuiltIn;
            code[at + 3] = kBuiltInPointSize;
        }
    }
    return true;
}

// Gives a vertex program that writes no point size an output that holds 1.0, stored at the start
// of its entry function, because Vulkan leaves the size of points undefined otherwise. It has to
// come after mapPointSizeOutputs: a PSIZE output is then already the built-in, is found below, and
// the program is left as it is.
bool writePointSize(std::vector<uint32_t>& code) {
    if (code.size() < kSpirvHeaderWords || code[0] != kSpirvMagic)
        return false;
    constexpr uint32_t kOpFunction = 54, kOpLabel = 248, kOpStore = 62, kOpLine = 8, kOpNoLine = 317;
    constexpr uint32_t kOne = 0x3F800000u; // 1.0f
    size_t entryPoint = 0, firstType = 0, firstFunction = 0, store = 0;
    uint32_t entryFunction = 0, floatType = 0, floatPointer = 0, one = 0;
    bool inEntry = false, labelled = false;
    for (size_t at = kSpirvHeaderWords; at < code.size();) {
        const uint32_t count = code[at] >> 16;
        if (count == 0 || at + count > code.size())
            return false;
        const uint32_t opcode = code[at] & 0xFFFF;
        const uint32_t* w = &code[at];
        // Word 1 is the execution model, and 0 is the vertex one. Word 2 is the id of the function
        // that runs first, which the function test below waits for.
        if (opcode == kOpEntryPoint && count >= 3 && entryPoint == 0 && w[1] == 0) {
            entryPoint = at;
            entryFunction = w[2];
        }
        // The program already has a point size, on a variable here or on a member of a block in
        // the next test. Nothing has been changed up to this point, so returning leaves the words
        // untouched.
        if (opcode == kOpDecorate && count >= 4 && w[2] == kDecorationBuiltIn && w[3] == kBuiltInPointSize)
            return true;
        if (opcode == kOpMemberDecorate && count >= 5 && w[3] == kDecorationBuiltIn && w[4] == kBuiltInPointSize)
            return true;
        // Opcodes 19 to 39 declare types. The first of them marks the end of the annotation
        // section, and the new decoration is put in just before it.
        if (firstType == 0 && opcode >= 19 && opcode <= 39)
            firstType = at;
        if (opcode == kOpTypeFloat && count >= 3 && w[2] == 32 && floatType == 0)
            floatType = w[1];
        // An existing pointer type and constant 1.0 are used again where the program has them. One
        // forward pass is enough, because SPIR-V declares a type before anything that names it, so
        // floatType is known by the time its pointer or constant appears.
        if (opcode == kOpTypePointer && count >= 4 && w[2] == kStorageOutput && floatType != 0 && w[3] == floatType)
            floatPointer = w[1];
        if (opcode == kOpConstant && count >= 4 && floatType != 0 && w[1] == floatType && w[3] == kOne)
            one = w[2];
        if (opcode == kOpFunction && count >= 5) {
            if (firstFunction == 0)
                firstFunction = at;
            inEntry = w[2] == entryFunction;
            labelled = false;
        } else if (inEntry && store == 0) {
            // The store goes after the first label of the entry function, and past the local
            // variables, which SPIR-V wants at the head of the first block. Line markers are
            // stepped over too. The first other instruction sets `store`, and the test for 0 above
            // keeps that place.
            if (opcode == kOpLabel)
                labelled = true;
            else if (labelled && opcode != kOpVariable && opcode != kOpLine && opcode != kOpNoLine)
                store = at;
        }
        at += count;
    }
    // Only a vertex program with a body and a 32-bit float type is given the size.
    if (entryPoint == 0 || firstType == 0 || firstFunction == 0 || store == 0 || floatType == 0)
        return true;
    // Ids have to be below the bound in the header, so a new id is the old bound and the bound
    // goes up by one. With a bound of 50 and neither pointer nor constant present, the pointer
    // type gets 50, the constant 51, the variable 52, and the bound ends at 53. This reference is
    // last used before the first insertion, which may move the words.
    uint32_t& bound = code[3];
    std::vector<uint32_t> globals;
    if (floatPointer == 0) {
        floatPointer = bound++;
        globals.insert(globals.end(), {kOpTypePointer | 4u << 16, floatPointer, kStorageOutput, floatType});
    }
    if (one == 0) {
        one = bound++;
        globals.insert(globals.end(), {kOpConstant | 4u << 16, floatType, one, kOne});
    }
    const uint32_t variable = bound++;
    // The variable comes last because it names the pointer type, which must be declared earlier.
    // The group is put in before the first function, where all the program's own types are already
    // declared.
    globals.insert(globals.end(), {kOpVariable | 4u << 16, floatPointer, variable, kStorageOutput});
    // From the back, so the earlier places stay where they were found.
    const uint32_t storeWords[] = {kOpStore | 3u << 16, variable, one};
    code.insert(code.begin() + store, std::begin(storeWords), std::end(storeWords));
    code.insert(code.begin() + firstFunction, globals.begin(), globals.end());
    const uint32_t decoration[] = {kOpDecorate | 4u << 16, variable, kDecorationBuiltIn, kBuiltInPointSize};
    code.insert(code.begin() + firstType, std::begin(decoration), std::end(decoration));
    // An entry point ends with the list of the inputs and outputs it uses, so the new variable is
    // added at its end and its length in the high half goes up by one. The place is still right
    // after the insertions above, as they were all made further back.
    const uint32_t entryCount = code[entryPoint] >> 16;
    code.insert(code.begin() + entryPoint + entryCount, variable);
    code[entryPoint] += 1u << 16;
    return true;
}

// Removes the extensions and decorations that carry names for reflection and mean nothing to the
// driver. It has to be the last change, because mapPointSizeOutputs finds PSIZE by those strings.
// The kept words are gathered in a new vector, so a false return leaves `code` unchanged.
bool stripReflectionDecorations(std::vector<uint32_t>& code) {
    if (code.size() < kSpirvHeaderWords || code[0] != kSpirvMagic)
        return false;
    std::vector<uint32_t> kept(code.begin(), code.begin() + kSpirvHeaderWords);
    kept.reserve(code.size());
    for (size_t at = kSpirvHeaderWords; at < code.size();) {
        const uint32_t count = code[at] >> 16;
        const uint32_t opcode = code[at] & 0xFFFF;
        if (count == 0 || at + count > code.size())
            return false;
        bool drop = false;
        if (opcode == kOpExtension && count >= 2) {
            // The name: a nul-terminated string in the words after the first.
            const char* name = reinterpret_cast<const char*>(&code[at + 1]);
            const size_t room = (count - 1) * sizeof(uint32_t);
            // The name has to fit together with its ending zero, and the comparison then runs up
            // to that zero, so a longer name with the same beginning does not match.
            // "SPV_GOOGLE_user_type" has 20 characters and needs 21 bytes, hence 6 words, or 24
            // bytes of room.
            for (const char* known : kReflectionExtensions)
                drop = drop || (std::strlen(known) < room && std::strncmp(name, known, room) == 0);
        } else if (opcode == kOpDecorateString && count >= 3) {
            // Other string decorations are kept. The member form below has the member's number in
            // word 2, so its decoration is one word later.
            drop = code[at + 2] == kDecorationUserSemantic || code[at + 2] == kDecorationUserType;
        } else if (opcode == kOpMemberDecorateString && count >= 4) {
            drop = code[at + 3] == kDecorationUserSemantic || code[at + 3] == kDecorationUserType;
        } else if (opcode == kOpDecorateId && count >= 3) {
            drop = code[at + 2] == kDecorationHlslCounterBuffer;
        }
        if (!drop)
            kept.insert(kept.end(), code.begin() + long(at), code.begin() + long(at + count));
        at += count;
    }
    code = std::move(kept);
    return true;
}

// Direct3D declares stream output beside the program, but Vulkan wants it inside: a capability, an
// execution mode, and a buffer, stride and offset on each captured output. The outputs are found
// by semantic, so the words must still have their strings. The result is built apart, and `code`
// is replaced only once everything has succeeded.
bool addTransformFeedback(std::vector<uint32_t>& code, const StreamOutDeclaration& declaration,
                          std::string* why) {
    if (code.size() < kSpirvHeaderWords || code[0] != kSpirvMagic)
        return fail(why, "not SPIR-V");
    struct Output {
        uint32_t id = 0;
        std::string semantic; // the string as the words have it
        std::string name;
        uint32_t index = 0;
        uint32_t components = 0;
        uint32_t location = 0;
    };
    // Answers how wide an output is. A 32-bit int or float counts 1 and a vector of them its
    // length, while other scalars count 0. Structs, arrays and matrices never enter the map and
    // end as 0 too, so an entry that names one is refused by the width test further down.
    std::unordered_map<uint32_t, uint32_t> components; // type id -> 32-bit components (0: other)
    std::unordered_map<uint32_t, uint32_t> pointee;    // output pointer type id -> pointee
    std::unordered_map<uint32_t, std::string> semantics;
    std::unordered_map<uint32_t, uint32_t> locations;
    std::vector<std::pair<uint32_t, uint32_t>> outputs; // variable, pointer type
    uint32_t entry = 0;
    size_t afterCapability = 0, afterModes = 0, firstAnnotation = 0;
    for (size_t at = kSpirvHeaderWords; at < code.size();) {
        const uint32_t count = code[at] >> 16;
        const uint32_t opcode = code[at] & 0xFFFF;
        if (count == 0 || at + count > code.size())
            return fail(why, "SPIR-V instruction runs past the words");
        const uint32_t* w = &code[at];
        if (opcode == kOpCapability && afterCapability == 0)
            afterCapability = at + count;
        // Moves on with each entry point and execution mode, so it ends after the last of them,
        // which is where a further mode may stand. The other two places are the first of their
        // kind: just after one capability, and just before the first annotation.
        if ((opcode == kOpEntryPoint || opcode == kOpExecutionMode || opcode == kOpExecutionModeId))
            afterModes = at + count;
        if (opcode == kOpEntryPoint && count >= 3 && entry == 0)
            entry = w[2];
        if (isAnnotation(opcode) && firstAnnotation == 0)
            firstAnnotation = at;
        if ((opcode == kOpTypeInt || opcode == kOpTypeFloat) && count >= 3)
            components[w[1]] = w[2] == 32 ? 1 : 0;
        if (opcode == kOpTypeVector && count >= 4) {
            const auto element = components.find(w[2]);
            // SPIR-V declares the element type before the vector, so its entry is there already. A
            // vector of four 32-bit floats gets 4; a vector of 64-bit values gets 0.
            components[w[1]] = element != components.end() && element->second == 1 ? w[3] : 0;
        }
        if (opcode == kOpTypePointer && count >= 4 && w[2] == kStorageOutput)
            pointee[w[1]] = w[3];
        if (opcode == kOpVariable && count >= 4 && w[3] == kStorageOutput)
            outputs.push_back({w[2], w[1]});
        if (opcode == kOpDecorateString && count >= 4 && w[2] == kDecorationUserSemantic)
            semantics[w[1]] = literalString(code, at + 3, at + count);
        if (opcode == kOpDecorate && count >= 4 && w[2] == kDecorationLocation)
            locations[w[1]] = w[3];
        at += count;
    }
    // Without one of these places there is nowhere to put the new instructions, so nothing is
    // attempted. A program whose outputs have semantics has annotations, since the strings are
    // decorations themselves.
    if (afterCapability == 0 || afterModes == 0 || firstAnnotation == 0 || entry == 0)
        return fail(why, "the words lack a section transform feedback is added to");

    // The outputs with semantics; outputs sharing one string (an array the front end split)
    // take consecutive indices in location order.
    std::vector<Output> named;
    for (const auto& [id, pointer] : outputs) {
        const auto semantic = semantics.find(id);
        if (semantic == semantics.end())
            continue;
        Output o;
        o.id = id;
        o.semantic = semantic->second;
        splitSemantic(o.semantic, o.name, o.index);
        const auto type = pointee.find(pointer);
        const auto size = type == pointee.end() ? components.end() : components.find(type->second);
        o.components = size == components.end() ? 0 : size->second;
        const auto location = locations.find(id);
        o.location = location == locations.end() ? 0 : location->second;
        named.push_back(o);
    }
    std::sort(named.begin(), named.end(), [](const Output& a, const Output& b) {
        return a.semantic != b.semantic ? a.semantic < b.semantic : a.location < b.location;
    });
    // The numbering matches the one in inspectProgram, so a semantic and index mean the same
    // output here and when stages are linked. Each value that repeats the string before it takes
    // the next index.
    for (size_t i = 1; i < named.size(); ++i)
        if (named[i].semantic == named[i - 1].semantic)
            named[i].index = named[i - 1].index + 1;

    struct Capture {
        uint32_t id, buffer, offset;
    };
    std::vector<Capture> captures;
    // Bytes laid out so far in each stream-out buffer; the declaration's order is the order in
    // memory. Position with 4 components, a gap of 2 and a texture coordinate of 2, all in slot 0,
    // put the position at 0, the gap at 16 and the coordinate at 24, and leave 32.
    uint32_t offsets[kStreamOutSlots] = {};
    for (const StreamOutElement& e : declaration.elements) {
        if (e.outputSlot >= uint32_t(kStreamOutSlots))
            return fail(why, "stream-out slot " + std::to_string(e.outputSlot) + " out of range");
        if (e.stream != 0)
            return fail(why, "stream-out entries on stream " + std::to_string(e.stream) + " are not made");
        if (e.componentCount == 0 || e.startComponent + e.componentCount > 4)
            return fail(why, "stream-out entry with components out of range");
        // An entry without a semantic is a gap: it moves the offset on, and nothing is captured
        // into those bytes.
        if (e.semantic.empty()) {
            offsets[e.outputSlot] += 4 * e.componentCount;
            continue;
        }
        std::string name;
        uint32_t ignored = 0;
        // The entry's name is put in the form the outputs were given, upper case without trailing
        // digits. The digits themselves are ignored, as the declaration states its index in a
        // field of its own.
        splitSemantic(e.semantic, name, ignored);
        const Output* match = nullptr;
        for (const Output& o : named)
            if (o.name == name && o.index == e.semanticIndex)
                match = &o;
        if (match == nullptr)
            return fail(why, "the program writes no " + e.semantic + std::to_string(e.semanticIndex));
        if (e.startComponent != 0 || e.componentCount != match->components)
            return fail(why, "stream out of part of " + e.semantic + std::to_string(e.semanticIndex) +
                                 " (transform feedback captures whole outputs)");
        // Buffer and offset are decorations of the output variable, and a variable can have just
        // one of each, so it cannot be captured to two places.
        for (const Capture& c : captures)
            if (c.id == match->id)
                return fail(why, "stream out of " + e.semantic + std::to_string(e.semanticIndex) + " twice");
        captures.push_back({match->id, e.outputSlot, offsets[e.outputSlot]});
        offsets[e.outputSlot] += 4 * e.componentCount;
    }
    if (captures.empty())
        return fail(why, "the stream-out declaration captures nothing");
    // Slots that hold captures are checked, and the index is in range because the loop above has
    // refused larger ones. With 32 bytes laid out, a stride of 32 or 36 passes; 28 is too short,
    // and 34 is no multiple of 4.
    for (const Capture& c : captures) {
        const uint32_t stride = declaration.strides[c.buffer];
        if (stride == 0 || stride % 4 != 0 || offsets[c.buffer] > stride)
            return fail(why, "stream-out slot " + std::to_string(c.buffer) + " has a stride of " +
                                 std::to_string(stride) + " for " + std::to_string(offsets[c.buffer]) +
                                 " bytes");
    }

    std::vector<uint32_t> decorations;
    for (const Capture& c : captures) {
        // Three decorations of four words an output: the buffer it goes to, the bytes from one
        // vertex to the next, and its place within the vertex.
        const uint32_t words[][4] = {
            {kOpDecorate | 4u << 16, c.id, kDecorationXfbBuffer, c.buffer},
            {kOpDecorate | 4u << 16, c.id, kDecorationXfbStride, declaration.strides[c.buffer]},
            {kOpDecorate | 4u << 16, c.id, kDecorationOffset, c.offset}};
        for (const auto& instruction : words)
            decorations.insert(decorations.end(), instruction, instruction + 4);
    }
    const uint32_t capability[] = {kOpCapability | 2u << 16, kCapabilityTransformFeedback};
    const uint32_t mode[] = {kOpExecutionMode | 3u << 16, entry, kExecutionModeXfb};
    // A module's sections have a fixed order: capabilities, then entry points and modes, then
    // annotations. The old words are therefore copied in four pieces with the new ones between
    // them. The reserve adds 5 for the 2 words of the capability and the 3 of the mode.
    std::vector<uint32_t> out;
    out.reserve(code.size() + decorations.size() + 5);
    out.insert(out.end(), code.begin(), code.begin() + long(afterCapability));
    out.insert(out.end(), std::begin(capability), std::end(capability));
    out.insert(out.end(), code.begin() + long(afterCapability), code.begin() + long(afterModes));
    out.insert(out.end(), std::begin(mode), std::end(mode));
    out.insert(out.end(), code.begin() + long(afterModes), code.begin() + long(firstAnnotation));
    out.insert(out.end(), decorations.begin(), decorations.end());
    out.insert(out.end(), code.begin() + long(firstAnnotation), code.end());
    code = std::move(out);
    return true;
}

// Descriptor types whose infos are buffer ranges, and texel-buffer views.
static bool descriptorIsBuffer(VkDescriptorType type) {
    // These two tests pick which of the three kinds of info a binding uses: buffer range, texel
    // view, or image info for whatever is left, samplers included. The layout, the templates and
    // the writes have to agree on that choice, so they all ask here or switch on the same types.
    return type == VK_DESCRIPTOR_TYPE_UNIFORM_BUFFER || type == VK_DESCRIPTOR_TYPE_STORAGE_BUFFER;
}
static bool descriptorIsTexel(VkDescriptorType type) {
    return type == VK_DESCRIPTOR_TYPE_UNIFORM_TEXEL_BUFFER || type == VK_DESCRIPTOR_TYPE_STORAGE_TEXEL_BUFFER;
}

// The caches behind PipelineCache and the one owner of their Vulkan objects. The public methods
// take `lock` before they look into the caches, and the members of Impl take no lock themselves. A
// std::mutex cannot be taken twice by one thread, so an Impl member must not call a public method
// that locks.
struct PipelineCache::Impl {
    PipelineDevice device;
    PFN_vkCmdPushDescriptorSetKHR pushDescriptorSet = nullptr;
    PFN_vkCmdPushDescriptorSetWithTemplateKHR pushDescriptorSetWithTemplate = nullptr;
    mutable std::mutex lock;
    // Starts at 1, so that a 0 in a pipeline key can mean that the stage has no program.
    uint64_t nextSerial = 1;
    Stats stats;

    // Modules by the words they were made from (stage, entry point and code), and by seam shader.
    std::unordered_map<std::vector<uint32_t>, std::unique_ptr<ShaderModule>, WordsHash> modulesByWords;
    // Borrowed pointers into modulesByWords. They stay good when the maps grow because each module
    // is held by a unique_ptr, and because no entry is taken out before the cache goes.
    std::unordered_map<uint64_t, const ShaderModule*> modulesByShader;
    std::map<std::vector<uint32_t>, VkSampler> samplersByDesc;
    // A second way to the samplers of samplersByDesc, which holds each handle once. Several states
    // may map to one sampler here, so this map is not the one to destroy from.
    std::unordered_map<uint64_t, VkSampler> samplersByState;
    std::unordered_map<std::vector<uint32_t>, std::unique_ptr<PipelineLayout>, WordsHash> layouts;
    // `layout` belongs to the layouts map and lives as long as the cache. vertexSlots has bit n
    // set when the pipeline reads vertex buffer slot n, and is 0 for compute.
    struct Pipeline {
        VkPipeline pipeline = VK_NULL_HANDLE;
        const PipelineLayout* layout = nullptr;
        uint32_t vertexSlots = 0;
    };
    std::unordered_map<std::vector<uint32_t>, Pipeline, WordsHash> pipelines;
    // Pipelines by the identities of the state objects and targets they were asked for: most
    // draws repeat the last state, and ids are never reused, so this answers them without
    // building the key. Emptied when it grows large.
    using Identity = std::array<uint32_t, 32>;
    struct IdentityHash {
        size_t operator()(const Identity& words) const {
            return size_t(hashWords(words.data(), words.size()));
        }
    };
    // The map of identities is a shortcut and owns nothing. Emptying it at this size costs each
    // state in use one key to rebuild; the pipelines themselves stay in their own map.
    static constexpr size_t kMaxIdentities = 4096;
    std::unordered_map<Identity, Pipeline, IdentityHash> identities;
    // What the physical device answered for a format, kept so that each format is asked about
    // once. Both maps have the VkFormat's number as key.
    std::unordered_map<uint32_t, bool> vertexFormatSupport;
    std::unordered_map<uint32_t, bool> blendSupport;
    // The layouts clearStorageImages pushes through, one a graphics stage (an array of storage
    // images that stage alone sees), each made at its first use.
    std::array<VkDescriptorSetLayout, kComputeStage> clearingSetLayouts{};
    std::array<VkPipelineLayout, kComputeStage> clearingLayouts{};

    // Vulkan requires that no command buffer still in use refers to these objects, so the owner
    // has to have waited for the device. Only the owning containers are walked: modulesByShader,
    // samplersByState, links and identities repeat handles or pointers held elsewhere, and going
    // through them would destroy things twice.
    ~Impl() {
        VkDevice d = device.device;
        for (int stage = 0; stage < kComputeStage; ++stage) {
            if (clearingLayouts[stage] != VK_NULL_HANDLE)
                vkDestroyPipelineLayout(d, clearingLayouts[stage], nullptr);
            if (clearingSetLayouts[stage] != VK_NULL_HANDLE)
                vkDestroyDescriptorSetLayout(d, clearingSetLayouts[stage], nullptr);
        }
        for (auto& [key, p] : pipelines)
            vkDestroyPipeline(d, p.pipeline, nullptr);
        for (auto& [key, layout] : layouts) {
            for (VkDescriptorUpdateTemplate pushTemplate : layout->bindingTemplates)
                vkDestroyDescriptorUpdateTemplate(d, pushTemplate, nullptr);
            vkDestroyPipelineLayout(d, layout->layout, nullptr);
            vkDestroyDescriptorSetLayout(d, layout->setLayout, nullptr);
        }
        for (auto& [key, sampler] : samplersByDesc)
            vkDestroySampler(d, sampler, nullptr);
        for (auto& [key, module] : modulesByWords)
            vkDestroyShaderModule(d, module->module, nullptr);
        for (auto& [key, module] : streamOutModules)
            vkDestroyShaderModule(d, module->module, nullptr);
        for (auto& module : linkedModules)
            vkDestroyShaderModule(d, module->module, nullptr);
    }

    // Modules with transform feedback added, by base module and declaration.
    std::unordered_map<std::vector<uint32_t>, std::unique_ptr<ShaderModule>, WordsHash> streamOutModules;

    // Consumers moved to their producers' locations, by (consumer, producer) serials.
    std::map<std::pair<uint64_t, uint64_t>, const ShaderModule*> links;
    std::vector<std::unique_ptr<ShaderModule>> linkedModules;

    // Makes the Vulkan module of words that still have their semantic strings.
    bool create(ShaderModule& made, std::string* why);
    const ShaderModule* module(const Shader& shader, std::string* why);
    const ShaderModule* linked(const ShaderModule& consumer, const ShaderModule& producer, std::string* why);
    const ShaderModule* streamOutModule(const ShaderModule& base, const StreamOutDeclaration& declaration,
                                        std::string* why);
    VkSampler sampler(const SamplerState* state);
    const PipelineLayout* layout(const ShaderModule* const* modules, std::string* why);
    void makeBindingTemplates(PipelineLayout& made);
    bool vertexFormatSupported(VkFormat format);
    bool blendable(VkFormat format);

    // The steps of a graphics pipeline (PipelineCache::graphicsPipeline). What the pipeline is
    // made from, the key's words appended by each step as it goes.
    struct VertexInputState {
        std::vector<VkVertexInputAttributeDescription> attributes;
        std::vector<VkVertexInputBindingDescription> bindings;
        std::vector<VkVertexInputBindingDivisorDescriptionEXT> divisors;
        // Bit n is set when slot n has a binding, so slots 0 and 2 give 0x5.
        uint32_t vertexSlots = 0;
    };
    struct GraphicsRecipe {
        const ShaderModule* modules[kStageCount] = {};
        VertexInputState input;
        TopologyClass topology = TopologyClass::Invalid;
        uint32_t controlPoints = 0;
        // The rasterization state points at the depth-clip state beside it.
        VkPipelineRasterizationDepthClipStateCreateInfoEXT clip{};
        VkPipelineRasterizationStateCreateInfo rasterization{};
        VkPipelineColorBlendAttachmentState attachments[kRenderTargetSlots] = {};
        VkSampleMask sampleMask = ~0u;
        bool alphaToCoverage = false;
        GraphicsRecipe() = default;
        // Copying is ruled out because the rasterization state can point at the `clip` of its own
        // recipe; a copy would go on pointing at the old one.
        GraphicsRecipe(const GraphicsRecipe&) = delete;
        GraphicsRecipe& operator=(const GraphicsRecipe&) = delete;
    };
    // The words a draw's state and targets are known by before any key is built.
    static Identity identityOf(const PipelineState& state, const TargetFormats& targets, TopologyClass topology);
    // The programs' modules, stream output added to the last stage before the rasterizer and the
    // later stages' inputs linked to what the stage before writes.
    bool graphicsModules(const PipelineState& state, const StreamOutDeclaration* streamOut,
                         const ShaderModule* (&modules)[kStageCount], std::string* why);
    bool vertexInput(const PipelineState& state, const ShaderModule& vertex, VertexInputState& out,
                     std::vector<uint32_t>& key, std::string* why);
    bool blendAttachments(const BlendDesc& blend, const TargetFormats& targets, const ShaderModule* pixel,
                          VkPipelineColorBlendAttachmentState (&attachments)[kRenderTargetSlots],
                          std::vector<uint32_t>& key, std::string* why);
    bool createGraphics(const GraphicsRecipe& recipe, const TargetFormats& targets, const PipelineLayout& layout,
                        VkPipeline& pipeline, std::string* why);
};

// The program's words go through three changes in a fixed order: PSIZE becomes the built-in, a
// vertex program without a size gets one, and the reflection strings are removed last. The changes
// are made on a copy. made.words keeps its strings, which linked and streamOutModule need when
// they derive further modules from this one.
bool PipelineCache::Impl::create(ShaderModule& made, std::string* why) {
    std::vector<uint32_t> words = made.words;
    if (made.stage != 4 && !mapPointSizeOutputs(words))
        return fail(why, "malformed SPIR-V");
    // Vertex programs alone get the default size. In the other stages a size is written only where
    // the program writes PSIZE itself.
    if (made.stage == 0 && !writePointSize(words))
        return fail(why, "malformed SPIR-V");
    if (!stripReflectionDecorations(words))
        return fail(why, "malformed SPIR-V");
    auto info = vkStruct<VkShaderModuleCreateInfo>(VK_STRUCTURE_TYPE_SHADER_MODULE_CREATE_INFO);
    info.codeSize = words.size() * sizeof(uint32_t);
    info.pCode = words.data();
    const VkResult result = vkCreateShaderModule(device.device, &info, nullptr, &made.module);
    if (result != VK_SUCCESS)
        return fail(why, "vkCreateShaderModule failed (" + std::to_string(int(result)) + ")");
    // The serial is given once the module exists, and no other module of this cache has it.
    // Pipeline keys and links use it in place of the words, so two modules with different words
    // never share one.
    made.serial = nextSerial++;
    ++stats.modules;
    return true;
}

// Vulkan joins stages by location, Direct3D by semantic, so a consumer whose locations differ from
// its producer's needs a module of its own. It is made from the consumer's words, which are
// already rebound, and rebindProgram is therefore not called again. A failure is not remembered,
// and the next request tries once more.
const ShaderModule* PipelineCache::Impl::linked(const ShaderModule& consumer, const ShaderModule& producer,
                                                std::string* why) {
    const std::pair<uint64_t, uint64_t> key{consumer.serial, producer.serial};
    const auto known = links.find(key);
    if (known != links.end())
        return known->second;
    // Each input at the location its semantic is written at; an input the producer does not write
    // (Direct3D would refuse the pair) keeps its location unless a moved input takes it, then it
    // goes past every location the producer writes.
    std::vector<ProgramStageValue> inputs = consumer.interface.stageInputs;
    std::vector<bool> fed(inputs.size(), false);
    // One past the highest location the producer writes. Suppose it writes COLOR0 at 1 and
    // TEXCOORD0 at 2, so past is 3, and the consumer reads COLOR0 at 0, TEXCOORD0 at 1 and FOG0 at
    // 2. The first two move to 1 and 2; FOG0 is fed by nothing, collides with the moved TEXCOORD0
    // at 2, and goes to 3.
    uint32_t past = 0;
    for (const ProgramStageValue& output : producer.interface.stageOutputs)
        past = std::max(past, output.location + 1);
    for (size_t i = 0; i < inputs.size(); ++i) {
        for (const ProgramStageValue& output : producer.interface.stageOutputs) {
            if (output.semantic == inputs[i].semantic && output.semanticIndex == inputs[i].semanticIndex) {
                inputs[i].location = output.location;
                fed[i] = true;
            }
        }
    }
    for (size_t i = 0; i < inputs.size(); ++i) {
        if (fed[i])
            continue;
        // Only fed inputs are compared, and each of those sits at a location the producer writes,
        // below the first value of `past`. A location taken from `past` therefore meets none of
        // them, and raising it after each use keeps the unfed inputs that moved apart from each
        // other.
        for (size_t j = 0; j < inputs.size(); ++j)
            if (fed[j] && inputs[j].location == inputs[i].location)
                inputs[i].location = past++;
    }
    std::vector<std::pair<uint32_t, uint32_t>> moves;
    for (size_t i = 0; i < inputs.size(); ++i)
        if (inputs[i].location != consumer.interface.stageInputs[i].location)
            moves.push_back({inputs[i].id, inputs[i].location});
    // The locations agree already, so the consumer is used as it is and no second Vulkan module is
    // made. The answer is remembered all the same, which saves the comparison next time.
    if (moves.empty()) {
        links[key] = &consumer;
        return &consumer;
    }
    auto made = std::make_unique<ShaderModule>();
    made->stage = consumer.stage;
    made->entryPoint = consumer.entryPoint;
    // The bindings and sampling masks hold for the moved program too, since nothing but input
    // locations changes. The inputs are replaced by the moved ones to match the new words.
    made->interface = consumer.interface;
    made->interface.stageInputs = inputs;
    made->words = consumer.words;
    if (!relocateProgram(made->words, moves)) {
        fail(why, "malformed SPIR-V");
        return nullptr;
    }
    if (!create(*made, why))
        return nullptr;
    const ShaderModule* answer = made.get();
    linkedModules.push_back(std::move(made));
    links[key] = answer;
    return answer;
}

// Looks first by the shader's id, then by the program itself, and builds a module if neither is
// known. Shaders with identical programs end with the same module and serial, and so share
// pipelines as well. On failure nothing is stored and null is returned.
const ShaderModule* PipelineCache::Impl::module(const Shader& shader, std::string* why) {
    const auto known = modulesByShader.find(shader.id());
    if (known != modulesByShader.end())
        return known->second;
    const ProgramImage& image = shader.image();
    if (image.code.empty() || image.entryPoint.empty()) {
        fail(why, "program has no SPIR-V");
        return nullptr;
    }
    // The key: stage, the entry point's bytes, then the words.
    std::vector<uint32_t> key;
    key.reserve(image.code.size() + 2 + image.entryPoint.size() / 4 + 1);
    key.push_back(image.stage);
    // The length goes before the name's bytes, so that the name cannot run into the code and make
    // two different programs look alike.
    key.push_back(uint32_t(image.entryPoint.size()));
    for (size_t i = 0; i < image.entryPoint.size(); i += 4) {
        uint32_t word = 0;
        // The name is packed four bytes a word. "main1" takes two words, the second holding '1'
        // and three zero bytes; the minimum keeps the last copy from reading past the string.
        std::memcpy(&word, image.entryPoint.data() + i, std::min<size_t>(4, image.entryPoint.size() - i));
        key.push_back(word);
    }
    key.insert(key.end(), image.code.begin(), image.code.end());
    const auto same = modulesByWords.find(key);
    if (same != modulesByWords.end()) {
        modulesByShader[shader.id()] = same->second.get();
        return same->second.get();
    }

    auto made = std::make_unique<ShaderModule>();
    made->stage = int(image.stage);
    made->entryPoint = image.entryPoint;
    // This comes before the rebinding below, because the register classes are told from the
    // program's own binding numbers, without the stage's offset.
    if (!inspectProgram(image.code, made->interface, why))
        return nullptr;
    // Vertex inputs come from the program's signature and not from its SPIR-V: name, index, and
    // the register number, which vertexInput uses as the attribute's location. System values such
    // as the vertex number are not fed from buffers and are left out.
    for (const ProgramInput& input : image.inputs)
        if (input.systemValue == kSystemValueNone)
            made->interface.vertexInputs.push_back(
                {input.semanticName, input.semanticIndex, input.registerIndex});
    made->words = image.code;
    // Done once, on the words the module keeps. Modules derived from this one copy them with the
    // offset already in.
    if (!rebindProgram(made->words, uint32_t(made->stage) * kStageBindingStride)) {
        fail(why, "malformed SPIR-V");
        return nullptr;
    }
    if (!create(*made, why))
        return nullptr;
    const ShaderModule* answer = made.get();
    modulesByWords.emplace(std::move(key), std::move(made));
    modulesByShader[shader.id()] = answer;
    return answer;
}

const ShaderModule* PipelineCache::Impl::streamOutModule(const ShaderModule& base,
                                                         const StreamOutDeclaration& declaration,
                                                         std::string* why) {
    // A module with stream output depends on the base program and the whole declaration, so the
    // key has both. The serial stands for the program and takes two words, as it has 64 bits.
    std::vector<uint32_t> key{uint32_t(base.serial), uint32_t(base.serial >> 32),
                              declaration.rasterized ? 1u : 0u};
    key.insert(key.end(), std::begin(declaration.strides), std::end(declaration.strides));
    for (const StreamOutElement& e : declaration.elements) {
        // Again a length before the text, so that neighbouring entries cannot be read in two ways.
        // Letters are put in upper case, because addTransformFeedback matches names without regard
        // to case and would make the same module.
        key.push_back(uint32_t(e.semantic.size()));
        for (char c : e.semantic)
            key.push_back(uint32_t(std::toupper(static_cast<unsigned char>(c))));
        key.insert(key.end(), {e.semanticIndex, e.startComponent, e.componentCount, e.outputSlot, e.stream});
    }
    const auto same = streamOutModules.find(key);
    if (same != streamOutModules.end())
        return same->second.get();
    auto made = std::make_unique<ShaderModule>();
    made->stage = base.stage;
    made->entryPoint = base.entryPoint;
    made->interface = base.interface;
    made->words = base.words;
    // Works on words that still have their semantic strings, since base.words is never stripped.
    // An entry that matches no output leaves its reason in `why`, and no module is stored.
    if (!addTransformFeedback(made->words, declaration, why))
        return nullptr;
    if (!create(*made, why))
        return nullptr;
    const ShaderModule* answer = made.get();
    streamOutModules.emplace(std::move(key), std::move(made));
    return answer;
}

// Looks by the state's id, then by the contents of its description, and creates a sampler last.
// States with equal descriptions share one Vulkan sampler, which matters because devices limit how
// many may exist. A null state means the default description and skips the lookup by id. The
// caller must hold the lock.
VkSampler PipelineCache::Impl::sampler(const SamplerState* state) {
    if (state) {
        const auto known = samplersByState.find(state->id());
        if (known != samplersByState.end())
            return known->second;
    }
    const SamplerDesc& desc = state ? state->GetDesc() : defaultSampler();
    // The description is copied into the key as whole words; a size that was no multiple of four
    // would lose its last bytes.
    static_assert(sizeof(SamplerDesc) % sizeof(uint32_t) == 0);
    std::vector<uint32_t> key(sizeof(SamplerDesc) / sizeof(uint32_t));
    std::memcpy(key.data(), &desc, sizeof(SamplerDesc));
    VkSampler sampler = VK_NULL_HANDLE;
    const auto same = samplersByDesc.find(key);
    if (same != samplersByDesc.end()) {
        sampler = same->second;
    } else {
        SamplerCreateInfo info;
        samplerCreateInfo(desc, device.state, info);
        // A failure is not stored, so a later request for the same state tries again. Callers see
        // the null handle and report that there is no descriptor.
        if (vkCreateSampler(device.device, &info.info, nullptr, &sampler) != VK_SUCCESS)
            return VK_NULL_HANDLE;
        ++stats.samplers;
        samplersByDesc.emplace(std::move(key), sampler);
    }
    if (state)
        samplersByState[state->id()] = sampler;
    return sampler;
}

// One push template per binding of a push layout, reading the binding's infos from the start of
// the data given; none when one cannot be made (the writes are pushed then).
void PipelineCache::Impl::makeBindingTemplates(PipelineLayout& made) {
    // The templates are made in the order of the bindings, so bindingTemplates[i] always belongs
    // to bindings[i]; pushChangedDescriptors relies on this. made.layout must exist by now, as a
    // push template is tied to its pipeline layout.
    for (const LayoutBinding& b : made.bindings) {
        VkDescriptorUpdateTemplateEntry entry{};
        entry.dstBinding = b.binding;
        entry.descriptorCount = b.count;
        entry.descriptorType = b.type;
        // The step from one array element to the next, which is the size of the kind of info the
        // type uses. The entry's offset stays 0, so the data pointer given with a push must point
        // at the binding's own first info.
        entry.stride = descriptorIsBuffer(b.type)  ? sizeof(VkDescriptorBufferInfo)
                       : descriptorIsTexel(b.type) ? sizeof(VkBufferView)
                                                   : sizeof(VkDescriptorImageInfo);
        auto info =
            vkStruct<VkDescriptorUpdateTemplateCreateInfo>(VK_STRUCTURE_TYPE_DESCRIPTOR_UPDATE_TEMPLATE_CREATE_INFO);
        info.descriptorUpdateEntryCount = 1;
        info.pDescriptorUpdateEntries = &entry;
        info.templateType = VK_DESCRIPTOR_UPDATE_TEMPLATE_TYPE_PUSH_DESCRIPTORS_KHR;
        info.pipelineBindPoint =
            b.stage == kComputeStage ? VK_PIPELINE_BIND_POINT_COMPUTE : VK_PIPELINE_BIND_POINT_GRAPHICS;
        info.pipelineLayout = made.layout;
        VkDescriptorUpdateTemplate pushTemplate = VK_NULL_HANDLE;
        if (vkCreateDescriptorUpdateTemplate(device.device, &info, nullptr, &pushTemplate) != VK_SUCCESS) {
            // The ones already made are destroyed and the list is emptied, so it holds a template
            // for each binding or none. Callers can then decide by asking whether it is empty.
            for (VkDescriptorUpdateTemplate madeTemplate : made.bindingTemplates)
                vkDestroyDescriptorUpdateTemplate(device.device, madeTemplate, nullptr);
            made.bindingTemplates.clear();
            return;
        }
        made.bindingTemplates.push_back(pushTemplate);
    }
}

// Gathers the bindings of the given modules, looks the list up, and makes Vulkan objects only when
// it is new. On a hit the list built here is simply dropped, having no handles yet. The returned
// layout belongs to the cache. Null entries in `modules` are stages without a program.
const PipelineLayout* PipelineCache::Impl::layout(const ShaderModule* const* modules, std::string* why) {
    auto made = std::make_unique<PipelineLayout>();
    for (int stage = 0; stage < kStageCount; ++stage) {
        if (modules[stage] == nullptr)
            continue;
        for (const ProgramBinding& b : modules[stage]->interface.bindings) {
            LayoutBinding lb;
            // This has to be the number that rebindProgram wrote into the module: binding 5 of
            // stage 4 is 4 * kStageBindingStride + 5 in both places.
            lb.binding = uint32_t(stage) * kStageBindingStride + b.binding;
            lb.stage = stage;
            lb.slotClass = b.slotClass;
            lb.slot = b.slot;
            lb.count = b.count;
            lb.type = b.type;
            made->bindings.push_back(lb);
            made->descriptorCount += b.count;
        }
    }
    // Binding number, type and count describe the layout fully for this purpose. The stage goes
    // into the number through the stride and needs no word of its own.
    std::vector<uint32_t> key;
    for (const LayoutBinding& b : made->bindings) {
        key.push_back(b.binding);
        key.push_back(uint32_t(b.type));
        key.push_back(b.count);
    }
    const auto same = layouts.find(key);
    if (same != layouts.end())
        return same->second.get();
    // Counts the infos of each kind met so far, so that firstInfo is a binding's place in the
    // array of its kind. A uniform buffer, two textures in one binding and a sampler get 0 among
    // the buffers, then 0 and 2 among the images. descriptorWrites appends in the same order, so
    // the places fit what RecordedState keeps.
    uint32_t infos[3] = {}; // buffer ranges, texel views, images
    for (uint32_t index = 0; index < made->bindings.size(); ++index) {
        LayoutBinding& b = made->bindings[index];
        // Counted for the graphics stages alone, as the array has no place for compute. Storage
        // texel buffers are counted together with the images.
        if ((b.type == VK_DESCRIPTOR_TYPE_STORAGE_IMAGE || b.type == VK_DESCRIPTOR_TYPE_STORAGE_TEXEL_BUFFER) &&
            b.stage >= 0 && b.stage < kComputeStage)
            made->storageImages[size_t(b.stage)] += b.count;
        uint32_t& at = infos[descriptorIsBuffer(b.type) ? 0 : descriptorIsTexel(b.type) ? 1 : 2];
        b.firstInfo = at;
        at += b.count;
        made->bindingsOfClass[int(b.slotClass)].push_back(index);
    }

    // Pushing needs the extension and a limit no smaller than the layout's descriptors. Other
    // layouts take sets from DescriptorPools in bindDescriptors.
    made->push = device.pushDescriptor && made->descriptorCount <= device.maxPushDescriptors;
    std::vector<VkDescriptorSetLayoutBinding> bindings;
    for (const LayoutBinding& b : made->bindings)
        bindings.push_back({b.binding, b.type, b.count, vkStageFlag(b.stage), nullptr});
    auto setInfo =
        vkStruct<VkDescriptorSetLayoutCreateInfo>(VK_STRUCTURE_TYPE_DESCRIPTOR_SET_LAYOUT_CREATE_INFO);
    // A set layout with this flag can be pushed to but not allocated from a pool, so the choice
    // made here holds for all use of the layout.
    setInfo.flags = made->push ? VK_DESCRIPTOR_SET_LAYOUT_CREATE_PUSH_DESCRIPTOR_BIT_KHR : 0;
    setInfo.bindingCount = uint32_t(bindings.size());
    setInfo.pBindings = bindings.data();
    VkResult result = vkCreateDescriptorSetLayout(device.device, &setInfo, nullptr, &made->setLayout);
    if (result != VK_SUCCESS) {
        fail(why, "vkCreateDescriptorSetLayout failed (" + std::to_string(int(result)) + ")");
        return nullptr;
    }
    auto info = vkStruct<VkPipelineLayoutCreateInfo>(VK_STRUCTURE_TYPE_PIPELINE_LAYOUT_CREATE_INFO);
    info.setLayoutCount = 1;
    info.pSetLayouts = &made->setLayout;
    result = vkCreatePipelineLayout(device.device, &info, nullptr, &made->layout);
    if (result != VK_SUCCESS) {
        // The set layout already exists and nothing owns it yet, so it is destroyed by hand; the
        // unique_ptr would free the struct and not the handle.
        vkDestroyDescriptorSetLayout(device.device, made->setLayout, nullptr);
        fail(why, "vkCreatePipelineLayout failed (" + std::to_string(int(result)) + ")");
        return nullptr;
    }
    if (made->push && pushDescriptorSetWithTemplate != nullptr)
        makeBindingTemplates(*made);
    ++stats.layouts;
    const PipelineLayout* answer = made.get();
    layouts.emplace(std::move(key), std::move(made));
    return answer;
}

// Asks about buffer features, since vertex data is fetched from buffers; blendable asks about
// optimally tiled images instead, which is where colour targets are.
bool PipelineCache::Impl::vertexFormatSupported(VkFormat format) {
    const auto known = vertexFormatSupport.find(uint32_t(format));
    if (known != vertexFormatSupport.end())
        return known->second;
    VkFormatProperties properties{};
    vkGetPhysicalDeviceFormatProperties(device.physicalDevice, format, &properties);
    const bool supported = (properties.bufferFeatures & VK_FORMAT_FEATURE_VERTEX_BUFFER_BIT) != 0;
    vertexFormatSupport[uint32_t(format)] = supported;
    return supported;
}

bool PipelineCache::Impl::blendable(VkFormat format) {
    const auto known = blendSupport.find(uint32_t(format));
    if (known != blendSupport.end())
        return known->second;
    VkFormatProperties properties{};
    vkGetPhysicalDeviceFormatProperties(device.physicalDevice, format, &properties);
    const bool supported =
        (properties.optimalTilingFeatures & VK_FORMAT_FEATURE_COLOR_ATTACHMENT_BLEND_BIT) != 0;
    blendSupport[uint32_t(format)] = supported;
    return supported;
}

PipelineCache::PipelineCache(const PipelineDevice& device) : m_impl(std::make_unique<Impl>()) {
    m_impl->device = device;
    if (device.pushDescriptor)
        m_impl->pushDescriptorSet = reinterpret_cast<PFN_vkCmdPushDescriptorSetKHR>(
            vkGetDeviceProcAddr(device.device, "vkCmdPushDescriptorSetKHR"));
    // The device may claim push descriptors while the function cannot be found. Turning the flag
    // off here makes layout choose descriptor sets from then on, so the null function is never
    // called. The template function is looked up only beside the plain one; it may be null, and
    // then no templates are made.
    if (m_impl->pushDescriptorSet == nullptr)
        m_impl->device.pushDescriptor = false;
    else
        m_impl->pushDescriptorSetWithTemplate = reinterpret_cast<PFN_vkCmdPushDescriptorSetWithTemplateKHR>(
            vkGetDeviceProcAddr(device.device, "vkCmdPushDescriptorSetWithTemplateKHR"));
}

// Defined here because Impl is complete only in this place, and the unique_ptr needs its full type
// to destroy it.
PipelineCache::~PipelineCache() = default;

// Replaces the storage images that earlier draws left in the graphics stages with null ones, by
// pushing them under small layouts made for that. `counts` says how many each stage may still
// hold. This pushes to set 0 under another layout, so descriptors pushed earlier do not outlive
// it; no RecordedState is touched here. Returns whether anything was pushed.
bool PipelineCache::clearStorageImages(VkCommandBuffer commands, const GraphicsStageCounts& counts) {
    Impl& impl = *m_impl;
    const PipelineDevice& device = impl.device;
    if (!device.pushDescriptor || !device.nullDescriptor || device.maxPushDescriptors == 0)
        return false;
    const uint32_t size = std::min(device.maxPushDescriptors, kMaxClearedStorageImages);
    // The software device keeps a stage's storage images and storage texel buffers in one range of
    // image slots, numbered in the layout's binding order, so null images over the count of both
    // cover every slot a pipeline left (a texel buffer is never a target, so it makes a draw wait
    // only where the scene writes its buffer; no graphics program here reads one).
    // Null image infos enough for the largest push.
    static const std::vector<VkDescriptorImageInfo> nulls(
        kMaxClearedStorageImages, VkDescriptorImageInfo{VK_NULL_HANDLE, VK_NULL_HANDLE, VK_IMAGE_LAYOUT_GENERAL});
    bool pushed = false;
    for (int stage = 0; stage < kComputeStage; ++stage) {
        if (counts[size_t(stage)] == 0)
            continue;
        VkPipelineLayout layout = VK_NULL_HANDLE;
        {
            // Held while the stage's layouts are looked up or made; the push itself is recorded
            // without it.
            std::lock_guard guard(impl.lock);
            VkDescriptorSetLayout& setLayout = impl.clearingSetLayouts[size_t(stage)];
            VkPipelineLayout& made = impl.clearingLayouts[size_t(stage)];
            if (made == VK_NULL_HANDLE) {
                const VkDescriptorSetLayoutBinding binding{0, VK_DESCRIPTOR_TYPE_STORAGE_IMAGE, size,
                                                           VkShaderStageFlags(vkStageFlag(stage)), nullptr};
                auto setInfo = vkStruct<VkDescriptorSetLayoutCreateInfo>(
                    VK_STRUCTURE_TYPE_DESCRIPTOR_SET_LAYOUT_CREATE_INFO);
                setInfo.flags = VK_DESCRIPTOR_SET_LAYOUT_CREATE_PUSH_DESCRIPTOR_BIT_KHR;
                setInfo.bindingCount = 1;
                setInfo.pBindings = &binding;
                if (vkCreateDescriptorSetLayout(device.device, &setInfo, nullptr, &setLayout) != VK_SUCCESS) {
                    setLayout = VK_NULL_HANDLE;
                    // The stage is passed over for this call. Its handles are null again, so the
                    // next call tries to make them once more.
                    continue;
                }
                auto info = vkStruct<VkPipelineLayoutCreateInfo>(VK_STRUCTURE_TYPE_PIPELINE_LAYOUT_CREATE_INFO);
                info.setLayoutCount = 1;
                info.pSetLayouts = &setLayout;
                if (vkCreatePipelineLayout(device.device, &info, nullptr, &made) != VK_SUCCESS) {
                    vkDestroyDescriptorSetLayout(device.device, setLayout, nullptr);
                    setLayout = VK_NULL_HANDLE;
                    made = VK_NULL_HANDLE;
                    continue;
                }
            }
            layout = made;
        }
        auto write = vkStruct<VkWriteDescriptorSet>(VK_STRUCTURE_TYPE_WRITE_DESCRIPTOR_SET);
        write.dstBinding = 0;
        // Never more than the layout's binding holds. With a size of 32, a count of 5 pushes 5
        // null images and a count of 40 pushes 32.
        write.descriptorCount = std::min(counts[size_t(stage)], size);
        write.descriptorType = VK_DESCRIPTOR_TYPE_STORAGE_IMAGE;
        write.pImageInfo = nulls.data();
        impl.pushDescriptorSet(commands, VK_PIPELINE_BIND_POINT_GRAPHICS, layout, 0, 1, &write);
        pushed = true;
    }
    return pushed;
}

VkSampler PipelineCache::sampler(const SamplerState* state) {
    std::lock_guard guard(m_impl->lock);
    return m_impl->sampler(state);
}

// Tells whether the program of a stage may read the texture in a slot with filtering, given the
// samplers bound now. Where this cannot be known it answers true: for a stage out of range, a
// stage without a program, a module that cannot be made, or sampling that could not be traced.
bool PipelineCache::filtersResource(const PipelineState& state, int stage, uint32_t slot) {
    if (stage < 0 || stage >= kStageCount || !state.shaders[stage])
        return true;
    uint32_t samplers = 0;
    {
        std::lock_guard guard(m_impl->lock);
        const ShaderModule* module = m_impl->module(*state.shaders[stage].get(), nullptr);
        if (module == nullptr || module->interface.samplingUntraced)
            return true;
        const std::vector<uint32_t>& bySlot = module->interface.resourceSamplers;
        // A slot beyond the list was never joined to a sampler by the program. Its mask is 0, the
        // loop below does not run, and the answer is false.
        samplers = slot < bySlot.size() ? bySlot[slot] : 0;
    }
    // D3D11_FILTER: mip linear 0x1, mag linear 0x4, min linear 0x10, anisotropic 0x40.
    constexpr uint32_t kFiltering = 0x1 | 0x4 | 0x10 | 0x40;
    // The mask is shifted down with each step, so bit 0 is always the one for register s, and the
    // loop ends when no bits are left.
    for (uint32_t s = 0; samplers != 0 && s < 32; ++s, samplers >>= 1) {
        if ((samplers & 1) == 0)
            continue;
        // An untraced sampler has all 32 bits set, so where a stage has fewer registers than that
        // the search runs into this test and answers true.
        if (s >= uint32_t(kSamplerSlots))
            return true;
        const SamplerState* sampler = state.samplers[stage][s].get();
        const SamplerDesc& desc = sampler != nullptr ? sampler->GetDesc() : defaultSampler();
        // A filter of 0x15 is linear in all three directions and answers true. 0x80, a comparison
        // with point filtering, has none of these bits and is passed over.
        if (desc.Filter & kFiltering)
            return true;
    }
    return false;
}

// Returns a copy made under the lock, so the counters belong to one moment.
PipelineCache::Stats PipelineCache::stats() const {
    std::lock_guard guard(m_impl->lock);
    return m_impl->stats;
}

PipelineCache::Impl::Identity PipelineCache::Impl::identityOf(const PipelineState& state, const TargetFormats& targets,
                                                             TopologyClass topology) {
    // Words that are not filled stay 0, as an object that is absent gives id 0. The depth-stencil
    // state is left out on purpose: recordDynamicState sets it for each draw, so it does not
    // decide the pipeline.
    Identity identity{};
    size_t at = 0;
    auto put = [&](uint64_t value) {
        identity[at++] = uint32_t(value);
        identity[at++] = uint32_t(value >> 32);
    };
    for (int stage = 0; stage < kComputeStage; ++stage)
        put(state.shaders[stage] ? state.shaders[stage]->id() : 0);
    put(state.inputLayout ? state.inputLayout->id() : 0);
    put(state.blend ? state.blend->id() : 0);
    put(state.rasterizer ? state.rasterizer->id() : 0);
    identity[at++] = uint32_t(topology);
    identity[at++] = patchControlPoints(state.topology);
    identity[at++] = state.sampleMask;
    identity[at++] = targets.colorCount;
    // The eight ids above take 16 words and the four values after them end at word 20, so the
    // colour formats begin there.
    for (uint32_t i = 0; i < targets.colorCount; ++i)
        identity[at++] = uint32_t(targets.color[i]);
    // Depth, stencil and samples have fixed places at words 28 to 30, whatever the number of
    // colours. Eight colour formats from word 20 on end just before them.
    at = 31 - 3;
    identity[at++] = uint32_t(targets.depth);
    identity[at++] = uint32_t(targets.stencil);
    identity[at++] = uint32_t(targets.samples);
    return identity;
}

// Makes the modules a draw uses in three steps: each stage's own module, stream output, then
// linking. `modules` must arrive filled with nulls, since stages without a program are passed
// over. The inner reason is collected apart so that the message can name the stage.
bool PipelineCache::Impl::graphicsModules(const PipelineState& state, const StreamOutDeclaration* streamOut,
                                          const ShaderModule* (&modules)[kStageCount], std::string* why) {
    for (int stage = 0; stage < kComputeStage; ++stage) {
        if (!state.shaders[stage])
            continue;
        std::string reason;
        modules[stage] = module(*state.shaders[stage].get(), &reason);
        if (modules[stage] == nullptr)
            return fail(why, "stage " + std::to_string(stage) + ": " + reason);
    }
    if (streamOut != nullptr) {
        if (!device.transformFeedback)
            return fail(why, "stream output needs transform feedback, which the device does not offer");
        // The declaration belongs to the last stage before the rasterizer.
        const int last = modules[3] ? 3 : modules[2] ? 2 : 0;
        std::string reason;
        // Done before the linking below. If this is the geometry stage, linked copies its words
        // with the capture decorations already in, and moves the inputs alone. The vertex module
        // is there in any case, because graphicsPipeline refuses a state without one.
        modules[last] = streamOutModule(*modules[last], *streamOut, &reason);
        if (modules[last] == nullptr)
            return fail(why, "stream output: " + reason);
    }
    // Stage inputs at the locations the stage before writes their semantics (hull and domain
    // stages keep the compiler's locations).
    const ShaderModule* producer = modules[2] ? modules[2] : modules[0];
    // The geometry stage takes its inputs from the domain stage, or from the vertex stage if there
    // is no domain program. After it is linked it becomes the producer, so the pixel stage is
    // matched to the geometry program when there is one.
    for (int stage : {3, 4}) {
        if (modules[stage] == nullptr)
            continue;
        std::string reason;
        modules[stage] = linked(*modules[stage], *producer, &reason);
        if (modules[stage] == nullptr)
            return fail(why, "stage " + std::to_string(stage) + ": " + reason);
        producer = modules[stage];
    }
    return true;
}

// Matches the input layout's elements with the vertex program's inputs by semantic, and writes the
// Vulkan description and its words of the key. Elements that feed nothing are left out of both, so
// layouts that differ only in those share a pipeline.
bool PipelineCache::Impl::vertexInput(const PipelineState& state, const ShaderModule& vertex, VertexInputState& out,
                                      std::vector<uint32_t>& key, std::string* why) {
    uint32_t slotEnd[kVertexBufferSlots] = {};
    int slotClass[kVertexBufferSlots];
    uint32_t slotRate[kVertexBufferSlots] = {};
    // -1 marks a slot that no matched element has used yet. 0 cannot serve, since the value kept
    // is the element's own slot class.
    std::fill(std::begin(slotClass), std::end(slotClass), -1);
    const std::vector<StoredInputElement>* elements = state.inputLayout ? &state.inputLayout->elements() : nullptr;
    const auto& inputs = vertex.interface.vertexInputs;
    std::vector<bool> fed(inputs.size(), false);
    if (elements) {
        for (const StoredInputElement& element : *elements) {
            const InputElementDesc& e = element.desc;
            if (e.InputSlot >= uint32_t(kVertexBufferSlots))
                return fail(why, "input element slot out of range");
            const uint32_t size = formatBytes(e.Format);
            // 0xFFFFFFFF is Direct3D's "append" offset: the element begins where the one before it
            // in the slot ended. After an element of 12 bytes at 0, an appended one of 8 bytes
            // lies at 12 and the slot ends at 20. This is worked out before the match, so that
            // unused elements take up their bytes too.
            uint32_t offset = e.AlignedByteOffset == 0xFFFFFFFFu ? slotEnd[e.InputSlot] : e.AlignedByteOffset;
            slotEnd[e.InputSlot] = offset + size;
            size_t match = inputs.size();
            for (size_t i = 0; i < inputs.size() && match == inputs.size(); ++i)
                if (inputs[i].semanticIndex == e.SemanticIndex &&
                    equalsIgnoringCase(inputs[i].semantic, element.semanticName))
                    match = i;
            if (match == inputs.size())
                continue;
            const VkFormat format = vertexFormat(e.Format);
            // Tested for matched elements alone, so a format the device cannot fetch does no harm
            // in an element the program never reads.
            if (format == VK_FORMAT_UNDEFINED || !vertexFormatSupported(format))
                return fail(why, "vertex format " + std::to_string(e.Format) + " cannot feed a vertex program");
            fed[match] = true;
            out.attributes.push_back({inputs[match].location, e.InputSlot, format, offset});
            // The first matched element of a slot decides for the slot whether it advances by
            // vertex or by instance, and at what rate, because Vulkan keeps both with the binding
            // and not with the attribute.
            if (slotClass[e.InputSlot] < 0) {
                slotClass[e.InputSlot] = int(e.InputSlotClass);
                slotRate[e.InputSlot] = e.InputSlotClass == kInputPerInstance ? e.InstanceDataStepRate : 0;
            }
        }
    }
    // An input that no element feeds has no attribute to read from, so the pipeline is refused
    // here with the semantic's name. A state without an input layout passes only if the program
    // has no vertex inputs.
    for (size_t i = 0; i < fed.size(); ++i)
        if (!fed[i])
            return fail(why, "the input layout does not feed vertex input " + inputs[i].semantic +
                                 std::to_string(inputs[i].semanticIndex));
    for (uint32_t slot = 0; slot < uint32_t(kVertexBufferSlots); ++slot) {
        if (slotClass[slot] < 0)
            continue;
        const bool instance = slotClass[slot] == int(kInputPerInstance);
        // The stride is 0 here because it is dynamic state for pipelines with bindings, given when
        // the buffers are bound.
        out.bindings.push_back({slot, 0, instance ? VK_VERTEX_INPUT_RATE_INSTANCE : VK_VERTEX_INPUT_RATE_VERTEX});
        out.vertexSlots |= 1u << slot;
        // A rate of 1 is what Vulkan does by itself and needs no divisor. Other rates need the
        // divisor feature, and 0, where all instances read the same data, needs a further one.
        if (instance && slotRate[slot] != 1) {
            if (!device.vertexAttributeDivisor || (slotRate[slot] == 0 && !device.vertexAttributeZeroDivisor))
                return fail(why, "instance step rate " + std::to_string(slotRate[slot]) + " needs a vertex divisor");
            out.divisors.push_back({slot, slotRate[slot]});
        }
    }
    // Sorting by location makes the key the same for layouts that list the same elements in
    // another order.
    std::sort(out.attributes.begin(), out.attributes.end(),
              [](const auto& a, const auto& b) { return a.location < b.location; });
    // Each of the three lists is preceded by its length, so the end of one cannot be taken for the
    // start of the next.
    key.push_back(uint32_t(out.attributes.size()));
    for (const auto& a : out.attributes) {
        key.push_back(a.location);
        key.push_back(a.binding);
        key.push_back(uint32_t(a.format));
        key.push_back(a.offset);
    }
    key.push_back(uint32_t(out.bindings.size()));
    for (const auto& b : out.bindings) {
        key.push_back(b.binding);
        key.push_back(uint32_t(b.inputRate));
    }
    key.push_back(uint32_t(out.divisors.size()));
    for (const auto& d : out.divisors) {
        key.push_back(d.binding);
        key.push_back(d.divisor);
    }
    return true;
}

// Fills the blend state of each colour target and appends its words to the key. Beyond Direct3D's
// description it takes account of the target's format and of what the pixel program writes, so one
// blend state can lead to different pipelines. A null `pixel` counts as writing no target.
bool PipelineCache::Impl::blendAttachments(const BlendDesc& blend, const TargetFormats& targets,
                                           const ShaderModule* pixel,
                                           VkPipelineColorBlendAttachmentState (&attachments)[kRenderTargetSlots],
                                           std::vector<uint32_t>& key, std::string* why) {
    for (uint32_t i = 0; i < targets.colorCount; ++i) {
        VkPipelineColorBlendAttachmentState& a = attachments[i];
        a = blendAttachment(blend, i);
        // A target the pixel program does not write keeps what it holds, as in Direct3D; Vulkan
        // would write undefined values there. Blending is off where the format cannot blend.
        const bool written = pixel != nullptr && (pixel->interface.fragmentOutputs >> i & 1) != 0;
        if (targets.color[i] == VK_FORMAT_UNDEFINED || !written)
            a.colorWriteMask = 0;
        if (targets.color[i] == VK_FORMAT_UNDEFINED || !blendable(targets.color[i]))
            a.blendEnable = VK_FALSE;
        // Factors and operations have no effect while blending is off, so they are set to fixed
        // values. States that differ only in these ignored fields then give the same key and share
        // a pipeline.
        if (!a.blendEnable) {
            a.srcColorBlendFactor = a.srcAlphaBlendFactor = VK_BLEND_FACTOR_ONE;
            a.dstColorBlendFactor = a.dstAlphaBlendFactor = VK_BLEND_FACTOR_ZERO;
            a.colorBlendOp = a.alphaBlendOp = VK_BLEND_OP_ADD;
        }
        key.push_back(uint32_t(targets.color[i]));
        key.push_back(a.blendEnable);
        // Four factors go into one word, eight bits each, which is room enough for Vulkan's factor
        // numbers. The operations and the write mask share the next word in the same way.
        key.push_back(uint32_t(a.srcColorBlendFactor) | uint32_t(a.dstColorBlendFactor) << 8 |
                      uint32_t(a.srcAlphaBlendFactor) << 16 | uint32_t(a.dstAlphaBlendFactor) << 24);
        key.push_back(uint32_t(a.colorBlendOp) | uint32_t(a.alphaBlendOp) << 8 | a.colorWriteMask << 16);
    }
    for (uint32_t i = 0; i < targets.colorCount; ++i) {
        const VkPipelineColorBlendAttachmentState& a = attachments[i];
        const auto dual = [](VkBlendFactor f) {
            // The four factors that read the second colour output have consecutive numbers, so a
            // range test finds them. Targets with blending off hold fixed factors by now and
            // cannot fail it.
            return f >= VK_BLEND_FACTOR_SRC1_COLOR && f <= VK_BLEND_FACTOR_ONE_MINUS_SRC1_ALPHA;
        };
        if (a.blendEnable && !device.state.dualSrcBlend &&
            (dual(a.srcColorBlendFactor) || dual(a.dstColorBlendFactor) || dual(a.srcAlphaBlendFactor) ||
             dual(a.dstAlphaBlendFactor)))
            return fail(why, "dual-source blending needs the dualSrcBlend feature");
        // Without independentBlend Vulkan requires the same state for each attachment, so the
        // first target's state is given to the rest.
        if (!device.independentBlend && i > 0)
            attachments[i] = attachments[0];
    }
    return true;
}

// Turns the recipe into the Vulkan structures and makes the pipeline. The structures are locals
// that point at one another and at the recipe, so both have to stay in place until the create call
// returns. Caching is left to graphicsPipeline.
bool PipelineCache::Impl::createGraphics(const GraphicsRecipe& recipe, const TargetFormats& targets,
                                         const PipelineLayout& layout, VkPipeline& pipeline, std::string* why) {
    VkPipelineShaderStageCreateInfo stages[kComputeStage];
    uint32_t stageCount = 0;
    for (int stage = 0; stage < kComputeStage; ++stage) {
        if (recipe.modules[stage] == nullptr)
            continue;
        VkPipelineShaderStageCreateInfo& s = stages[stageCount++];
        s = vkStruct<VkPipelineShaderStageCreateInfo>(VK_STRUCTURE_TYPE_PIPELINE_SHADER_STAGE_CREATE_INFO);
        s.stage = VkShaderStageFlagBits(vkStageFlag(stage));
        s.module = recipe.modules[stage]->module;
        // Points into the module's own string, which the cache keeps alive.
        s.pName = recipe.modules[stage]->entryPoint.c_str();
    }

    const VertexInputState& input = recipe.input;
    auto divisorInfo = vkStruct<VkPipelineVertexInputDivisorStateCreateInfoEXT>(
        VK_STRUCTURE_TYPE_PIPELINE_VERTEX_INPUT_DIVISOR_STATE_CREATE_INFO_EXT);
    divisorInfo.vertexBindingDivisorCount = uint32_t(input.divisors.size());
    divisorInfo.pVertexBindingDivisors = input.divisors.data();
    auto vertexInput = vkStruct<VkPipelineVertexInputStateCreateInfo>(
        VK_STRUCTURE_TYPE_PIPELINE_VERTEX_INPUT_STATE_CREATE_INFO);
    // The divisor structure belongs to an extension, and is chained only if a slot needs it, so a
    // device without the feature never sees it.
    vertexInput.pNext = input.divisors.empty() ? nullptr : &divisorInfo;
    vertexInput.vertexBindingDescriptionCount = uint32_t(input.bindings.size());
    vertexInput.pVertexBindingDescriptions = input.bindings.data();
    vertexInput.vertexAttributeDescriptionCount = uint32_t(input.attributes.size());
    vertexInput.pVertexAttributeDescriptions = input.attributes.data();

    auto inputAssembly = vkStruct<VkPipelineInputAssemblyStateCreateInfo>(
        VK_STRUCTURE_TYPE_PIPELINE_INPUT_ASSEMBLY_STATE_CREATE_INFO);
    // The exact topology is set for each draw, but Vulkan wants it to be of the class the pipeline
    // was made with. One list topology stands for its class here, and the class is part of the
    // key; a triangle list and a triangle strip can use the same pipeline.
    switch (recipe.topology) {
    case TopologyClass::Point:
        inputAssembly.topology = VK_PRIMITIVE_TOPOLOGY_POINT_LIST;
        break;
    case TopologyClass::Line:
        inputAssembly.topology = VK_PRIMITIVE_TOPOLOGY_LINE_LIST;
        break;
    case TopologyClass::Patch:
        inputAssembly.topology = VK_PRIMITIVE_TOPOLOGY_PATCH_LIST;
        break;
    default:
        inputAssembly.topology = VK_PRIMITIVE_TOPOLOGY_TRIANGLE_LIST;
        break;
    }
    auto tessellation = vkStruct<VkPipelineTessellationStateCreateInfo>(
        VK_STRUCTURE_TYPE_PIPELINE_TESSELLATION_STATE_CREATE_INFO);
    tessellation.patchControlPoints = recipe.controlPoints;

    // No viewports or scissors are given here, since both and their counts are dynamic state.
    auto viewportState =
        vkStruct<VkPipelineViewportStateCreateInfo>(VK_STRUCTURE_TYPE_PIPELINE_VIEWPORT_STATE_CREATE_INFO);

    auto multisample = vkStruct<VkPipelineMultisampleStateCreateInfo>(
        VK_STRUCTURE_TYPE_PIPELINE_MULTISAMPLE_STATE_CREATE_INFO);
    multisample.rasterizationSamples = targets.samples;
    const VkSampleMask sampleMask = recipe.sampleMask;
    multisample.pSampleMask = &sampleMask;
    multisample.alphaToCoverageEnable = recipe.alphaToCoverage ? VK_TRUE : VK_FALSE;

    auto depthStencil = vkStruct<VkPipelineDepthStencilStateCreateInfo>(
        VK_STRUCTURE_TYPE_PIPELINE_DEPTH_STENCIL_STATE_CREATE_INFO);
    // The depth and stencil tests, their operations, masks and reference come from
    // recordDynamicState, so these two values only fill in the structure.
    depthStencil.depthCompareOp = VK_COMPARE_OP_LESS;
    depthStencil.maxDepthBounds = 1;

    auto colorBlend = vkStruct<VkPipelineColorBlendStateCreateInfo>(
        VK_STRUCTURE_TYPE_PIPELINE_COLOR_BLEND_STATE_CREATE_INFO);
    colorBlend.attachmentCount = targets.colorCount;
    colorBlend.pAttachments = recipe.attachments;

    static constexpr VkDynamicState kDynamic[] = {
        VK_DYNAMIC_STATE_VIEWPORT_WITH_COUNT,
        VK_DYNAMIC_STATE_SCISSOR_WITH_COUNT,
        VK_DYNAMIC_STATE_PRIMITIVE_TOPOLOGY,
        VK_DYNAMIC_STATE_PRIMITIVE_RESTART_ENABLE,
        VK_DYNAMIC_STATE_CULL_MODE,
        VK_DYNAMIC_STATE_FRONT_FACE,
        VK_DYNAMIC_STATE_DEPTH_BIAS,
        VK_DYNAMIC_STATE_DEPTH_BIAS_ENABLE,
        VK_DYNAMIC_STATE_DEPTH_TEST_ENABLE,
        VK_DYNAMIC_STATE_DEPTH_WRITE_ENABLE,
        VK_DYNAMIC_STATE_DEPTH_COMPARE_OP,
        VK_DYNAMIC_STATE_STENCIL_TEST_ENABLE,
        VK_DYNAMIC_STATE_STENCIL_OP,
        VK_DYNAMIC_STATE_STENCIL_COMPARE_MASK,
        VK_DYNAMIC_STATE_STENCIL_WRITE_MASK,
        VK_DYNAMIC_STATE_STENCIL_REFERENCE,
        VK_DYNAMIC_STATE_BLEND_CONSTANTS,
        // Last: only a pipeline that reads vertex buffers has the stride dynamic, since it makes
        // every draw bind buffers with strides.
        VK_DYNAMIC_STATE_VERTEX_INPUT_BINDING_STRIDE,
    };
    auto dynamic =
        vkStruct<VkPipelineDynamicStateCreateInfo>(VK_STRUCTURE_TYPE_PIPELINE_DYNAMIC_STATE_CREATE_INFO);
    // Leaves out the last entry when there are no vertex bindings: 17 of the 18 states are then
    // dynamic. This works only while the stride stays last in the list.
    dynamic.dynamicStateCount = uint32_t(std::size(kDynamic)) - (input.bindings.empty() ? 1 : 0);
    dynamic.pDynamicStates = kDynamic;

    // The pipeline is made for dynamic rendering: the formats of the targets are given here in
    // place of a render pass, which is why they are part of the key.
    auto rendering =
        vkStruct<VkPipelineRenderingCreateInfo>(VK_STRUCTURE_TYPE_PIPELINE_RENDERING_CREATE_INFO);
    rendering.colorAttachmentCount = targets.colorCount;
    rendering.pColorAttachmentFormats = targets.color;
    rendering.depthAttachmentFormat = targets.depth;
    rendering.stencilAttachmentFormat = targets.stencil;

    auto info = vkStruct<VkGraphicsPipelineCreateInfo>(VK_STRUCTURE_TYPE_GRAPHICS_PIPELINE_CREATE_INFO);
    info.pNext = &rendering;
    info.stageCount = stageCount;
    info.pStages = stages;
    info.pVertexInputState = &vertexInput;
    info.pInputAssemblyState = &inputAssembly;
    info.pTessellationState = recipe.topology == TopologyClass::Patch ? &tessellation : nullptr;
    info.pViewportState = &viewportState;
    info.pRasterizationState = &recipe.rasterization;
    info.pMultisampleState = &multisample;
    info.pDepthStencilState = &depthStencil;
    info.pColorBlendState = &colorBlend;
    info.pDynamicState = &dynamic;
    info.layout = layout.layout;

    const VkResult result =
        vkCreateGraphicsPipelines(device.device, device.pipelineCache, 1, &info, nullptr, &pipeline);
    if (result != VK_SUCCESS)
        return fail(why, "vkCreateGraphicsPipelines failed (" + std::to_string(int(result)) + ")");
    return true;
}

// Looks in two places before it builds: the identities of the state's objects, then the key of
// everything the pipeline depends on. A hit in the second is remembered in the first. The lock is
// held from the first lookup to the end, so two threads cannot build the same pipeline twice.
bool PipelineCache::graphicsPipeline(const PipelineState& state, const TargetFormats& targets,
                                     BoundPipeline& out, std::string* why,
                                     const StreamOutDeclaration* streamOut) {
    out = BoundPipeline{};
    if (!state.shaders[0])
        return fail(why, "no vertex program");
    if (bool(state.shaders[1]) != bool(state.shaders[2]))
        return fail(why, "a hull program needs a domain program and the other way round");
    const TopologyClass topology = topologyClass(state.topology);
    if (topology == TopologyClass::Invalid)
        return fail(why, "no valid primitive topology");
    const bool tessellated = bool(state.shaders[1]);
    if (tessellated != (topology == TopologyClass::Patch))
        return fail(why, tessellated ? "tessellation needs a patch-list topology"
                                     : "a patch-list topology needs hull and domain programs");
    // This has to stay ahead of identityOf, which writes one word a colour target into an array of
    // fixed size, and ahead of the recipe's attachments, which have one place a target slot.
    if (targets.colorCount > uint32_t(kRenderTargetSlots))
        return fail(why, "more targets than the seam binds");

    const Impl::Identity identity = Impl::identityOf(state, targets, topology);
    const auto fillOut = [&](const Impl::Pipeline& p) {
        out.pipeline = p.pipeline;
        out.layout = p.layout;
        out.vertexSlots = p.vertexSlots;
        out.depthAttachment = targets.depth != VK_FORMAT_UNDEFINED;
        out.stencilAttachment = targets.stencil != VK_FORMAT_UNDEFINED;
    };

    std::lock_guard guard(m_impl->lock);
    Impl& impl = *m_impl;
    // An identity has no word for the stream-out declaration, so with stream output it is neither
    // looked up nor remembered; it would name the pipeline without capture. The key does tell them
    // apart, because the module with stream output has its own serial.
    if (streamOut == nullptr) {
        const auto known = impl.identities.find(identity);
        if (known != impl.identities.end()) {
            ++impl.stats.hits;
            fillOut(known->second);
            return true;
        }
    }
    const auto remember = [&](const Impl::Pipeline& p) {
        if (streamOut != nullptr)
            return;
        // Clearing drops only copies of handles; the pipelines stay in their map, and the
        // reference passed in points there or at a local.
        if (impl.identities.size() >= Impl::kMaxIdentities)
            impl.identities.clear();
        impl.identities.emplace(identity, p);
    };
    // These tests can come after the first lookup, since an identity is remembered only for a
    // pipeline that has passed them.
    if (state.shaders[3] && !impl.device.geometryShader)
        return fail(why, "the device runs no geometry programs");
    if (tessellated && !impl.device.tessellationShader)
        return fail(why, "the device runs no tessellation programs");
    Impl::GraphicsRecipe recipe;
    if (!impl.graphicsModules(state, streamOut, recipe.modules, why))
        return false;
    const bool discard = streamOut != nullptr && !streamOut->rasterized;

    // The key: everything the pipeline is made from.
    std::vector<uint32_t> key;
    key.reserve(96);
    // The serials are those of the final modules, after stream output and linking, so a consumer
    // that was moved for another producer gives another key.
    for (int stage = 0; stage < kComputeStage; ++stage)
        key.push_back(recipe.modules[stage] ? uint32_t(recipe.modules[stage]->serial) : 0u);
    // Vertex input: the layout's elements that feed the vertex program's inputs, at the inputs'
    // locations. Strides are dynamic state.
    if (!impl.vertexInput(state, *recipe.modules[0], recipe.input, key, why))
        return false;
    out.vertexSlots = recipe.input.vertexSlots;
    recipe.topology = topology;
    recipe.controlPoints = patchControlPoints(state.topology);
    key.push_back(uint32_t(topology));
    key.push_back(recipe.controlPoints);

    const RasterizerDesc& raster = state.rasterizer ? state.rasterizer->GetDesc() : defaultRasterizer();
    recipe.rasterization = rasterizationState(raster, impl.device.state, &recipe.clip);
    // Stream output without a rasterized stream ends the pipeline before the rasterizer. The flag
    // goes into the key just below.
    recipe.rasterization.rasterizerDiscardEnable = discard ? VK_TRUE : VK_FALSE;
    key.push_back(discard ? 1u : 0u);
    key.push_back(uint32_t(recipe.rasterization.polygonMode));
    key.push_back(recipe.rasterization.depthClampEnable);
    // Tells three cases apart: 0 when no depth-clip state is chained, 2 when it is chained and
    // off, 3 when it is chained and on. Cull mode, front face and depth bias are not in the key
    // because they are dynamic.
    key.push_back(recipe.rasterization.pNext ? recipe.clip.depthClipEnable + 2u : 0u);

    const BlendDesc& blend = state.blend ? state.blend->GetDesc() : defaultBlend();
    if (!impl.blendAttachments(blend, targets, recipe.modules[4], recipe.attachments, key, why))
        return false;
    recipe.sampleMask = state.sampleMask;
    recipe.alphaToCoverage = blend.AlphaToCoverageEnable != 0;
    key.push_back(targets.colorCount);
    key.push_back(uint32_t(targets.depth));
    key.push_back(uint32_t(targets.stencil));
    key.push_back(uint32_t(targets.samples));
    key.push_back(state.sampleMask);
    key.push_back(blend.AlphaToCoverageEnable ? 1u : 0u);

    const auto found = impl.pipelines.find(key);
    if (found != impl.pipelines.end()) {
        ++impl.stats.hits;
        fillOut(found->second);
        remember(found->second);
        return true;
    }
    // The layout is looked up only after the pipeline was not found, since it follows from the
    // modules that are already in the key.
    const PipelineLayout* layout = impl.layout(recipe.modules, why);
    if (layout == nullptr)
        return false;
    VkPipeline pipeline = VK_NULL_HANDLE;
    if (!impl.createGraphics(recipe, targets, *layout, pipeline, why))
        return false;
    ++impl.stats.graphicsPipelines;
    const Impl::Pipeline made{pipeline, layout, out.vertexSlots};
    impl.pipelines.emplace(std::move(key), made);
    fillOut(made);
    remember(made);
    return true;
}

// The compute counterpart, with a single lookup: nothing but the program decides a compute
// pipeline, so the module's serial is the whole key. vertexSlots stays at what the reset of `out`
// gave it.
bool PipelineCache::computePipeline(const PipelineState& state, BoundPipeline& out, std::string* why) {
    out = BoundPipeline{};
    out.bindPoint = VK_PIPELINE_BIND_POINT_COMPUTE;
    if (!state.shaders[kComputeStage])
        return fail(why, "no compute program");
    std::lock_guard guard(m_impl->lock);
    Impl& impl = *m_impl;
    std::string reason;
    // The other stages stay null, so the layout gathers the compute program's bindings alone.
    const ShaderModule* modules[kStageCount] = {};
    modules[kComputeStage] = impl.module(*state.shaders[kComputeStage].get(), &reason);
    if (modules[kComputeStage] == nullptr)
        return fail(why, "compute: " + reason);
    // Compute keys hold one word, graphics keys more than five: they never meet.
    std::vector<uint32_t> key{uint32_t(modules[kComputeStage]->serial)};
    const auto found = impl.pipelines.find(key);
    if (found != impl.pipelines.end()) {
        ++impl.stats.hits;
        out.pipeline = found->second.pipeline;
        out.layout = found->second.layout;
        return true;
    }
    const PipelineLayout* layout = impl.layout(modules, why);
    if (layout == nullptr)
        return false;
    auto info = vkStruct<VkComputePipelineCreateInfo>(VK_STRUCTURE_TYPE_COMPUTE_PIPELINE_CREATE_INFO);
    info.stage =
        vkStruct<VkPipelineShaderStageCreateInfo>(VK_STRUCTURE_TYPE_PIPELINE_SHADER_STAGE_CREATE_INFO);
    info.stage.stage = VK_SHADER_STAGE_COMPUTE_BIT;
    info.stage.module = modules[kComputeStage]->module;
    info.stage.pName = modules[kComputeStage]->entryPoint.c_str();
    info.layout = layout->layout;
    VkPipeline pipeline = VK_NULL_HANDLE;
    const VkResult result =
        vkCreateComputePipelines(impl.device.device, impl.device.pipelineCache, 1, &info, nullptr, &pipeline);
    if (result != VK_SUCCESS)
        return fail(why, "vkCreateComputePipelines failed (" + std::to_string(int(result)) + ")");
    ++impl.stats.computePipelines;
    impl.pipelines.emplace(std::move(key), Impl::Pipeline{pipeline, layout, 0});
    out.pipeline = pipeline;
    out.layout = layout;
    return true;
}

// Records the state that the pipelines leave dynamic. A false return means that every viewport is
// empty or none is set, and comes before anything is recorded or `recorded` is changed, so the
// caller can drop the draw. With a record, commands are issued only for values that differ from
// it.
bool PipelineCache::recordDynamicState(VkCommandBuffer commands, const PipelineState& state,
                                       const BoundPipeline& pipeline, const float blendFactor[4],
                                       VkExtent2D target, RecordedState* recorded) const {
    const RasterizerDesc& raster = state.rasterizer ? state.rasterizer->GetDesc() : defaultRasterizer();
    const uint32_t maxViewports =
        m_impl->device.multiViewport ? std::max(m_impl->device.maxViewports, 1u) : 1u;
    // Bounded by what the state sets, what the device can do, and the size of the local arrays. A
    // device without multiViewport gets one at most.
    const uint32_t count = std::min({state.viewportCount, maxViewports, uint32_t(kViewportSlots)});
    VkViewport viewports[kViewportSlots];
    VkRect2D scissors[kViewportSlots];
    bool any = false;
    for (uint32_t i = 0; i < count; ++i) {
        const Viewport& v = state.viewports[i];
        if (viewportEmpty(v)) {
            // Vulkan needs a positive width: a unit viewport with an empty scissor draws nothing.
            viewports[i] = VkViewport{0, 1, 1, -1, 0, 1};
            scissors[i] = VkRect2D{{0, 0}, {0, 0}};
            // An empty viewport keeps its place in the arrays, so the ones after it keep the
            // numbers by which a geometry program chooses them.
            continue;
        }
        viewports[i] = viewport(v);
        scissors[i] =
            scissor(i < state.scissorCount ? &state.scissors[i] : nullptr, raster.ScissorEnable != 0, target);
        any = true;
    }
    if (!any)
        return false;

    // Without a record every state is set; with one, what it already holds is left out.
    RecordedState scratch;
    RecordedState& r = recorded ? *recorded : scratch;
    // Read before the flag is set on the next line. The scratch record is new in each call, so
    // `all` is true whenever the caller gives no record.
    const bool all = !r.dynamic;
    r.dynamic = true;
    // True when the recorded value differs from `value` (or nothing holds), which it then takes.
    const auto changed = [all](auto& held, const auto& value) {
        if (!all && held == value)
            return false;
        // The value is stored before the command is issued, and the callers pass the stored one
        // on, so the record and the command buffer receive the same value.
        held = value;
        return true;
    };

    if (all || r.viewportCount != count ||
        std::memcmp(r.viewports, viewports, count * sizeof(VkViewport)) != 0) {
        vkCmdSetViewportWithCount(commands, count, viewports);
        std::memcpy(r.viewports, viewports, count * sizeof(VkViewport));
    }
    if (all || r.viewportCount != count || std::memcmp(r.scissors, scissors, count * sizeof(VkRect2D)) != 0) {
        vkCmdSetScissorWithCount(commands, count, scissors);
        std::memcpy(r.scissors, scissors, count * sizeof(VkRect2D));
    }
    // Updated only after both comparisons, because the scissors too have to be tested against the
    // old count. Were it set between them, a change of count could go unnoticed for the scissors.
    r.viewportCount = count;

    // The exact topology, strip or list, within the class the bound pipeline was made for.
    if (changed(r.topology, primitiveTopology(state.topology)))
        vkCmdSetPrimitiveTopology(commands, r.topology);
    if (changed(r.restart, restartsPrimitives(state.topology) ? VK_TRUE : VK_FALSE))
        vkCmdSetPrimitiveRestartEnable(commands, r.restart);
    if (changed(r.cullMode, VkCullModeFlags(cullMode(raster.CullMode))))
        vkCmdSetCullMode(commands, r.cullMode);
    if (changed(r.frontFace, frontFace(raster.FrontCounterClockwise)))
        vkCmdSetFrontFace(commands, r.frontFace);
    const DepthBias bias = depthBias(raster, m_impl->device.state);
    if (changed(r.biasEnable, bias.enable ? VK_TRUE : VK_FALSE))
        vkCmdSetDepthBiasEnable(commands, r.biasEnable);
    if (all || r.bias[0] != bias.constant || r.bias[1] != bias.clamp || r.bias[2] != bias.slope) {
        vkCmdSetDepthBias(commands, bias.constant, bias.clamp, bias.slope);
        r.bias[0] = bias.constant;
        r.bias[1] = bias.clamp;
        r.bias[2] = bias.slope;
    }

    // Without a depth (stencil) view Direct3D's tests pass and nothing is written.
    const DepthStencilDesc& ds = state.depthStencil ? state.depthStencil->GetDesc() : defaultDepthStencil();
    const bool depthTest = ds.DepthEnable != 0 && pipeline.depthAttachment;
    if (changed(r.depthTest, depthTest ? VK_TRUE : VK_FALSE))
        vkCmdSetDepthTestEnable(commands, r.depthTest);
    // Depth is written only while the test is on, so a state with DepthEnable off writes none
    // whatever its mask says, in Direct3D as in Vulkan.
    if (changed(r.depthWrite, depthTest && ds.DepthWriteMask == kDepthWriteAll ? VK_TRUE : VK_FALSE))
        vkCmdSetDepthWriteEnable(commands, r.depthWrite);
    if (changed(r.depthCompare, compareOp(ds.DepthFunc)))
        vkCmdSetDepthCompareOp(commands, r.depthCompare);
    if (changed(r.stencilTest, ds.StencilEnable && pipeline.stencilAttachment ? VK_TRUE : VK_FALSE))
        vkCmdSetStencilTestEnable(commands, r.stencilTest);
    const StencilOpDesc* faces[2] = {&ds.FrontFace, &ds.BackFace};
    const VkStencilFaceFlags flags[2] = {VK_STENCIL_FACE_FRONT_BIT, VK_STENCIL_FACE_BACK_BIT};
    for (int i = 0; i < 2; ++i) {
        // Fail, pass, depth fail, compare: the order in which vkCmdSetStencilOp takes them. Each
        // face is compared and set by itself, so a change to the front leaves the back alone.
        const uint32_t ops[4] = {
            uint32_t(stencilOp(faces[i]->StencilFailOp)), uint32_t(stencilOp(faces[i]->StencilPassOp)),
            uint32_t(stencilOp(faces[i]->StencilDepthFailOp)), uint32_t(compareOp(faces[i]->StencilFunc))};
        if (!all && std::equal(std::begin(ops), std::end(ops), r.stencilOps[i]))
            continue;
        std::copy(std::begin(ops), std::end(ops), r.stencilOps[i]);
        vkCmdSetStencilOp(commands, flags[i], VkStencilOp(ops[0]), VkStencilOp(ops[1]), VkStencilOp(ops[2]),
                          VkCompareOp(ops[3]));
    }
    if (changed(r.stencilReadMask, uint32_t(ds.StencilReadMask)))
        vkCmdSetStencilCompareMask(commands, VK_STENCIL_FACE_FRONT_AND_BACK, r.stencilReadMask);
    if (changed(r.stencilWriteMask, uint32_t(ds.StencilWriteMask)))
        vkCmdSetStencilWriteMask(commands, VK_STENCIL_FACE_FRONT_AND_BACK, r.stencilWriteMask);
    // Stencil values have eight bits, so the higher bits of the reference are dropped before it is
    // compared; 0x101 and 0x01 count as the same.
    if (changed(r.stencilReference, state.stencilRef & 0xFF))
        vkCmdSetStencilReference(commands, VK_STENCIL_FACE_FRONT_AND_BACK, r.stencilReference);
    // A null blend factor is Direct3D's { 1, 1, 1, 1 }.
    static constexpr float kOnes[4] = {1, 1, 1, 1};
    const float* constants = blendFactor ? blendFactor : kOnes;
    if (all || !std::equal(constants, constants + 4, r.blendConstants)) {
        vkCmdSetBlendConstants(commands, constants);
        std::copy(constants, constants + 4, r.blendConstants);
    }
    return true;
}

// The descriptor of element j of a binding, from what the state binds at its slot.
bool PipelineCache::resolveDescriptor(const PipelineState& state, const LayoutBinding& b, uint32_t j,
                                      DescriptorResolver& resolver, DescriptorInfo& info, std::string* why) {
    // Elements of an array take consecutive registers, so element 2 of a binding at slot 3 reads
    // slot 5. classify has made sure that the last one is still inside its class.
    const uint32_t slot = b.slot + j;
    info = {};
    bool ok = true;
    switch (b.slotClass) {
    case SlotClass::ConstantBuffer:
        ok = resolver.constantBuffer(state.constantBuffers[b.stage][slot].get(), info);
        break;
    case SlotClass::Sampler:
        // This is the public method, which takes the cache's lock, so resolving descriptors must
        // not be done with that lock held.
        info.image.sampler = sampler(state.samplers[b.stage][slot].get());
        ok = info.image.sampler != VK_NULL_HANDLE;
        break;
    case SlotClass::Resource:
        ok = resolver.view(state.resources[b.stage][slot].get(), b.type, false, info, b.stage, slot);
        break;
    case SlotClass::Uav: {
        // The graphics stages share one list of writable views, the one bound beside the render
        // targets, whatever stage the binding belongs to. Compute has its own.
        View* uav = b.stage == kComputeStage ? state.computeUavs[slot].get() : state.outputUavs[slot].get();
        ok = resolver.view(uav, b.type, true, info, b.stage, slot);
        break;
    }
    }
    // The message takes the stage's offset off again, so it shows the binding as the program
    // numbers it.
    if (!ok)
        return fail(why, "no descriptor for stage " + std::to_string(b.stage) + " binding " +
                             std::to_string(b.binding - uint32_t(b.stage) * kStageBindingStride));
    return true;
}

// Builds one write a binding, with infos for everything the layout declares. dstSet is left unset:
// pushes have no use for it, and bindDescriptors fills it in. The writes point into `out`, so they
// hold until it is next filled.
bool PipelineCache::descriptorWrites(const PipelineState& state, const BoundPipeline& pipeline,
                                     DescriptorResolver& resolver, DescriptorWrites& out, std::string* why) {
    out.writes.clear();
    out.images.clear();
    out.buffers.clear();
    out.texelViews.clear();
    if (pipeline.layout == nullptr)
        return fail(why, "no pipeline layout");
    const PipelineLayout& layout = *pipeline.layout;
    // Reserved whole first: the writes point into these arrays.
    out.images.reserve(layout.descriptorCount);
    // descriptorCount is the total over all kinds, so it is enough for each of the arrays alone,
    // and none can move while it is being filled.
    out.buffers.reserve(layout.descriptorCount);
    out.texelViews.reserve(layout.descriptorCount);
    out.writes.reserve(layout.bindings.size());
    for (const LayoutBinding& b : layout.bindings) {
        auto write = vkStruct<VkWriteDescriptorSet>(VK_STRUCTURE_TYPE_WRITE_DESCRIPTOR_SET);
        write.dstBinding = b.binding;
        write.descriptorCount = b.count;
        write.descriptorType = b.type;
        // Where this binding's infos begin. All elements of a binding have one type, so they
        // follow one another in a single array and one pointer with a count describes them; the
        // other two arrays do not grow.
        const size_t firstImage = out.images.size(), firstBuffer = out.buffers.size(),
                     firstTexel = out.texelViews.size();
        for (uint32_t j = 0; j < b.count; ++j) {
            DescriptorInfo info;
            if (!resolveDescriptor(state, b, j, resolver, info, why))
                return false;
            switch (b.type) {
            case VK_DESCRIPTOR_TYPE_UNIFORM_BUFFER:
            case VK_DESCRIPTOR_TYPE_STORAGE_BUFFER:
                out.buffers.push_back(info.buffer);
                break;
            case VK_DESCRIPTOR_TYPE_UNIFORM_TEXEL_BUFFER:
            case VK_DESCRIPTOR_TYPE_STORAGE_TEXEL_BUFFER:
                out.texelViews.push_back(info.texelView);
                break;
            default:
                out.images.push_back(info.image);
                break;
            }
        }
        if (out.buffers.size() > firstBuffer)
            write.pBufferInfo = &out.buffers[firstBuffer];
        if (out.texelViews.size() > firstTexel)
            write.pTexelBufferView = &out.texelViews[firstTexel];
        if (out.images.size() > firstImage)
            write.pImageInfo = &out.images[firstImage];
        out.writes.push_back(write);
    }
    return true;
}

// Descriptor infos compared by their fields (the image info has padding).
static bool sameDescriptor(const VkDescriptorImageInfo& a, const VkDescriptorImageInfo& b) {
    return a.sampler == b.sampler && a.imageView == b.imageView && a.imageLayout == b.imageLayout;
}
static bool sameDescriptor(const VkDescriptorBufferInfo& a, const VkDescriptorBufferInfo& b) {
    return a.buffer == b.buffer && a.offset == b.offset && a.range == b.range;
}
static bool sameDescriptor(VkBufferView a, VkBufferView b) {
    return a == b;
}

// Pushes a pipeline's descriptors into the command buffer. If the record shows the same layout as
// the last push, only the differences are sent. Otherwise everything is, whatever `classes` says,
// since nothing of the new layout is held yet. The record must describe this command buffer.
bool PipelineCache::pushDescriptors(VkCommandBuffer commands, const PipelineState& state,
                                    const BoundPipeline& pipeline, DescriptorResolver& resolver,
                                    std::string* why, RecordedState* recorded, uint32_t classes) {
    if (pipeline.layout == nullptr)
        return fail(why, "no pipeline layout");
    if (pipeline.layout->bindings.empty())
        return true;
    // Layouts too large to push are served by bindDescriptors, which decides between the two ways.
    if (!pipeline.layout->push)
        return fail(why, "the layout holds more descriptors than can be pushed");
    if (recorded != nullptr && recorded->pushedLayout == pipeline.layout->layout)
        return pushChangedDescriptors(commands, state, pipeline, resolver, why, *recorded, classes);
    // Kept per thread between draws, so a draw allocates nothing once the arrays have grown.
    thread_local DescriptorWrites writes;
    if (!descriptorWrites(state, pipeline, resolver, writes, why))
        return false;
    m_impl->pushDescriptorSet(commands, pipeline.bindPoint, pipeline.layout->layout, 0,
                              uint32_t(writes.writes.size()), writes.writes.data());
    // Taken after the push, so the record now mirrors what the command buffer holds, each array in
    // the order that firstInfo counts.
    if (recorded != nullptr) {
        recorded->pushedLayout = pipeline.layout->layout;
        recorded->images.assign(writes.images.begin(), writes.images.end());
        recorded->buffers.assign(writes.buffers.begin(), writes.buffers.end());
        recorded->texelViews.assign(writes.texelViews.begin(), writes.texelViews.end());
    }
    return true;
}

// Push descriptors are updated incrementally: under the layout pushed last, only the bindings
// whose descriptors differ from those the command buffer holds are pushed, and the bindings of the
// slot classes outside `classes` (which the caller knows unchanged) are not even looked at. A
// layout's bindings always come in the same order, so the held infos line up with them.
bool PipelineCache::pushChangedDescriptors(VkCommandBuffer commands, const PipelineState& state,
                                           const BoundPipeline& pipeline, DescriptorResolver& resolver,
                                           std::string* why, RecordedState& recorded, uint32_t classes) {
    const PipelineLayout& layout = *pipeline.layout;
    // The commonest change of all, one texture or one sampler swapped where the layout has one
    // image binding of that class, goes straight to its template.
    const bool onlyViews = classes == slotClassBit(SlotClass::Resource);
    // Applies when the caller names exactly one class, views or samplers. A mask with two bits is
    // equal to neither and takes the general way below.
    if (!layout.bindingTemplates.empty() && (onlyViews || classes == slotClassBit(SlotClass::Sampler))) {
        const std::vector<uint32_t>& ofClass =
            layout.bindingsOfClass[int(onlyViews ? SlotClass::Resource : SlotClass::Sampler)];
        if (ofClass.size() == 1) {
            const LayoutBinding& b = layout.bindings[ofClass[0]];
            if (b.count == 1 && !descriptorIsBuffer(b.type) && !descriptorIsTexel(b.type)) {
                DescriptorInfo info;
                if (!resolveDescriptor(state, b, 0, resolver, info, why))
                    return false;
                // The held info is updated in place and then serves as the template's data. The
                // template reads from offset 0, and the binding has one descriptor, so pointing at
                // this one info is enough.
                VkDescriptorImageInfo& held = recorded.images[b.firstInfo];
                if (!sameDescriptor(held, info.image)) {
                    held = info.image;
                    m_impl->pushDescriptorSetWithTemplate(commands, layout.bindingTemplates[ofClass[0]],
                                                          layout.layout, 0, &held);
                }
                return true;
            }
        }
    }
    // The write points into the record, which by then holds the new values. The record's arrays
    // keep their size in this function, so these pointers stay good until the push below.
    auto writeOf = [&](const LayoutBinding& b) {
        auto write = vkStruct<VkWriteDescriptorSet>(VK_STRUCTURE_TYPE_WRITE_DESCRIPTOR_SET);
        write.dstBinding = b.binding;
        write.descriptorCount = b.count;
        write.descriptorType = b.type;
        if (descriptorIsBuffer(b.type))
            write.pBufferInfo = &recorded.buffers[b.firstInfo];
        else if (descriptorIsTexel(b.type))
            write.pTexelBufferView = &recorded.texelViews[b.firstInfo];
        else
            write.pImageInfo = &recorded.images[b.firstInfo];
        return write;
    };
    // Most draws change one binding: it is kept aside, and the writes are gathered only from a
    // second one on.
    thread_local std::vector<VkWriteDescriptorSet> changed;
    changed.clear();
    const LayoutBinding* single = nullptr;
    uint32_t singleIndex = 0;
    for (int slotClass = 0; slotClass < 4; ++slotClass) {
        if ((classes & slotClassBit(SlotClass(slotClass))) == 0)
            continue;
        for (uint32_t index : layout.bindingsOfClass[slotClass]) {
            const LayoutBinding& b = layout.bindings[index];
            const bool isBuffer = descriptorIsBuffer(b.type);
            const bool isTexel = descriptorIsTexel(b.type);
            const size_t first = b.firstInfo;
            bool differs = false;
            // Goes on after the first difference, so that each element's new value gets into the
            // record; a changed binding is then pushed with all its elements.
            for (uint32_t j = 0; j < b.count; ++j) {
                DescriptorInfo info;
                if (!resolveDescriptor(state, b, j, resolver, info, why))
                    return false;
                if (isBuffer) {
                    if (!sameDescriptor(recorded.buffers[first + j], info.buffer)) {
                        recorded.buffers[first + j] = info.buffer;
                        differs = true;
                    }
                } else if (isTexel) {
                    if (!sameDescriptor(recorded.texelViews[first + j], info.texelView)) {
                        recorded.texelViews[first + j] = info.texelView;
                        differs = true;
                    }
                } else if (!sameDescriptor(recorded.images[first + j], info.image)) {
                    recorded.images[first + j] = info.image;
                    differs = true;
                }
            }
            if (!differs)
                continue;
            // With three changed bindings A, B and C, A is put aside here. At B, A and B are both
            // added to `changed` and nothing is aside any more. At C the list is no longer empty,
            // which keeps C from being put aside, and it is added directly.
            if (single == nullptr && changed.empty()) {
                single = &b;
                singleIndex = index;
                continue;
            }
            if (single != nullptr) {
                changed.push_back(writeOf(*single));
                single = nullptr;
            }
            changed.push_back(writeOf(b));
        }
    }
    if (single != nullptr && !layout.bindingTemplates.empty()) {
        const VkWriteDescriptorSet write = writeOf(*single);
        // writeOf has set exactly one of the three pointers, the one for the binding's type, and
        // the template wants the bare infos.
        const void* data = write.pBufferInfo        ? static_cast<const void*>(write.pBufferInfo)
                           : write.pTexelBufferView ? static_cast<const void*>(write.pTexelBufferView)
                                                    : static_cast<const void*>(write.pImageInfo);
        m_impl->pushDescriptorSetWithTemplate(commands, layout.bindingTemplates[singleIndex], layout.layout, 0,
                                              data);
        return true;
    }
    // Reached with a single change when the layout has no templates; it is then pushed like a
    // longer list. With no change at all, nothing is recorded.
    if (single != nullptr)
        changed.push_back(writeOf(*single));
    if (!changed.empty())
        m_impl->pushDescriptorSet(commands, pipeline.bindPoint, layout.layout, 0, uint32_t(changed.size()),
                                  changed.data());
    return true;
}

// Gets a pipeline's descriptors to the command buffer the way its layout was made for: pushed, or
// written to a set from the pools. The push here uses no record and so sends everything.
bool PipelineCache::bindDescriptors(VkCommandBuffer commands, const PipelineState& state,
                                    const BoundPipeline& pipeline, DescriptorResolver& resolver,
                                    DescriptorPools& pools, std::string* why) {
    if (pipeline.layout == nullptr)
        return fail(why, "no pipeline layout");
    if (pipeline.layout->bindings.empty())
        return true;
    if (pipeline.layout->push)
        return pushDescriptors(commands, state, pipeline, resolver, why);
    thread_local DescriptorWrites writes;
    if (!descriptorWrites(state, pipeline, resolver, writes, why))
        return false;
    // A new set is taken for each call and written before it is bound, so a set that an earlier
    // command refers to is never changed. They all come back together when the pools are reset.
    const VkDescriptorSet set = pools.allocate(pipeline.layout->setLayout);
    if (set == VK_NULL_HANDLE)
        return fail(why, "no descriptor set could be allocated");
    for (VkWriteDescriptorSet& write : writes.writes)
        write.dstSet = set;
    vkUpdateDescriptorSets(m_impl->device.device, uint32_t(writes.writes.size()), writes.writes.data(), 0,
                           nullptr);
    vkCmdBindDescriptorSets(commands, pipeline.bindPoint, pipeline.layout->layout, 0, 1, &set, 0, nullptr);
    return true;
}

// Destroying a pool frees the sets taken from it, so they are not freed one by one. No command
// buffer in use may still refer to them.
DescriptorPools::~DescriptorPools() {
    for (VkDescriptorPool pool : m_pools)
        vkDestroyDescriptorPool(m_device, pool, nullptr);
}

// Takes a set from the current pool, moving to the next pool when it is full and making one when
// there is none. The set stays the pool's and holds until reset. A null handle means that a pool
// could not be made or that a set did not fit.
VkDescriptorSet DescriptorPools::allocate(VkDescriptorSetLayout layout) {
    // Each pool holds this many sets, with room for a draw's worth of each kind of descriptor.
    constexpr uint32_t kSets = 256;
    // Room for the whole pool and not a limit for each set: 256 * 8 gives 2048 sampled images,
    // which some sets may use more of than others. The pool can therefore run out before its 256
    // sets are taken.
    static constexpr VkDescriptorPoolSize kSizes[] = {
        {VK_DESCRIPTOR_TYPE_UNIFORM_BUFFER, kSets * 4},
        {VK_DESCRIPTOR_TYPE_SAMPLED_IMAGE, kSets * 8},
        {VK_DESCRIPTOR_TYPE_SAMPLER, kSets * 4},
        {VK_DESCRIPTOR_TYPE_STORAGE_BUFFER, kSets * 4},
        {VK_DESCRIPTOR_TYPE_STORAGE_IMAGE, kSets * 2},
        {VK_DESCRIPTOR_TYPE_UNIFORM_TEXEL_BUFFER, kSets * 2},
        {VK_DESCRIPTOR_TYPE_STORAGE_TEXEL_BUFFER, kSets * 2},
    };
    // Two rounds are enough: if the first finds the current pool exhausted, the second uses the
    // next one. A set that does not fit there either is given up.
    for (int attempt = 0; attempt < 2; ++attempt) {
        // A pool is left at its set count even where the driver would hand out more.
        if (m_current < m_pools.size() && m_setsInCurrent == kSets) {
            ++m_current;
            m_setsInCurrent = 0;
        }
        // m_current moves up by one at a time and is at most the number of pools, so adding one
        // pool makes it a valid index again. After a reset the later pools still exist and are
        // used again without being made.
        if (m_current == m_pools.size()) {
            auto info = vkStruct<VkDescriptorPoolCreateInfo>(VK_STRUCTURE_TYPE_DESCRIPTOR_POOL_CREATE_INFO);
            info.maxSets = kSets;
            info.poolSizeCount = uint32_t(std::size(kSizes));
            info.pPoolSizes = kSizes;
            VkDescriptorPool pool = VK_NULL_HANDLE;
            if (vkCreateDescriptorPool(m_device, &info, nullptr, &pool) != VK_SUCCESS)
                return VK_NULL_HANDLE;
            m_pools.push_back(pool);
        }
        auto info = vkStruct<VkDescriptorSetAllocateInfo>(VK_STRUCTURE_TYPE_DESCRIPTOR_SET_ALLOCATE_INFO);
        info.descriptorPool = m_pools[m_current];
        info.descriptorSetCount = 1;
        info.pSetLayouts = &layout;
        VkDescriptorSet set = VK_NULL_HANDLE;
        const VkResult result = vkAllocateDescriptorSets(m_device, &info, &set);
        if (result == VK_SUCCESS) {
            ++m_setsInCurrent;
            return set;
        }
        // These two results say that the pool is used up, which another pool can cure. Any other
        // failure would come back, so it ends the attempt at once.
        if (result != VK_ERROR_OUT_OF_POOL_MEMORY && result != VK_ERROR_FRAGMENTED_POOL)
            return VK_NULL_HANDLE;
        // This pool is full: the next one (made fresh when there is none).
        ++m_current;
        m_setsInCurrent = 0;
    }
    return VK_NULL_HANDLE;
}

// Gives back all sets at once and starts again at the first pool, keeping the pools for later use.
// Vulkan requires that the command buffers using those sets have finished, and every set handed
// out earlier is void afterwards.
void DescriptorPools::reset() {
    for (VkDescriptorPool pool : m_pools)
        vkResetDescriptorPool(m_device, pool, 0);
    m_current = 0;
    m_setsInCurrent = 0;
}

} // namespace platform::gpu::vulkan
