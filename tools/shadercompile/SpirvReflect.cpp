// SPIR-V reflection through the SPIRV-Cross C interface.
#include "SpirvReflect.h"

#include <spirv_cross_c.h>

#include <algorithm>
#include <cctype>
#include <cstring>
#include <map>
#include <regex>
#include <unordered_map>

namespace shadercompile {

namespace {

using platform::gpu::ProgramConstantBuffer;
using platform::gpu::ProgramImage;
using platform::gpu::ProgramInput;
using platform::gpu::ProgramResource;
using platform::gpu::ProgramVariable;

// Owns the SPIRV-Cross context. The parsed module, the compiler, the resource lists and the
// strings the library hands out belong to it and die with it, so reflectSpirv keeps it alive for
// the whole run and copies names into std::string.
class Context {
public:
    // A failed creation leaves m_context null; reflectSpirv tests get() for that before it parses
    // anything.
    Context() { spvc_context_create(&m_context); }
    ~Context() {
        if (m_context != nullptr)
            spvc_context_destroy(m_context);
    }
    // A copy would hold the same handle, and the second destructor would destroy it again.
    Context(const Context&) = delete;
    Context& operator=(const Context&) = delete;
    spvc_context get() const { return m_context; }
    // Answers with an empty string when there is no context, so an error message can still be put
    // together after a failed creation.
    std::string lastError() const {
        return m_context != nullptr ? spvc_context_get_last_error_string(m_context) : "";
    }

private:
    spvc_context m_context = nullptr;
};

// The result goes into the image's stage field, and the bare numbers come back below: reflectSpirv
// tests for 1 (tessellation control) and 5 (compute), reflectInputs for 5. Renumbering here means
// changing those tests too. The -1 becomes an error in reflectSpirv.
int stageOf(SpvExecutionModel model) {
    switch (model) {
    case SpvExecutionModelVertex:
        return 0;
    case SpvExecutionModelTessellationControl:
        return 1;
    case SpvExecutionModelTessellationEvaluation:
        return 2;
    case SpvExecutionModelGeometry:
        return 3;
    case SpvExecutionModelFragment:
        return 4;
    case SpvExecutionModelGLCompute:
        return 5;
    default:
        return -1;
    }
}

// Elements of an array type (all dimensions multiplied); 0 for a non-array.
uint32_t arrayElements(spvc_type type) {
    const unsigned dimensions = spvc_type_get_num_array_dimensions(type);
    if (dimensions == 0)
        return 0;
    // A [2][3] array gives 6. A dimension reported as 0, as for a runtime-sized array, counts as
    // 1, so the product of a real array does not collapse to the 0 that means "no array".
    uint32_t elements = 1;
    for (unsigned d = 0; d < dimensions; ++d)
        elements *= std::max<uint32_t>(spvc_type_get_array_dimension(type, d), 1u);
    return elements;
}

// Bytes a constant-buffer member covers as the graphics library counts them: an array's last
// element and a matrix's last row or column take only their own size, not the whole stride.
uint32_t memberBytes(spvc_compiler compiler, spvc_type_id blockId, unsigned index) {
    const spvc_type block = spvc_compiler_get_type_handle(compiler, blockId);
    const spvc_type type = spvc_compiler_get_type_handle(compiler, spvc_type_get_member_type(block, index));
    size_t declared = 0;
    spvc_compiler_get_declared_struct_member_size(compiler, block, index, &declared);
    const spvc_basetype base = spvc_type_get_basetype(type);
    // A struct member, or an array of structs, takes the library's declared size as it is; the row
    // and column arithmetic below fits only numeric types.
    if (base == SPVC_BASETYPE_STRUCT)
        return uint32_t(declared);
    // A boolean's bit width is below 8 and would divide to 0, hence the lower bound of one byte.
    const uint32_t component = std::max(spvc_type_get_bit_width(type) / 8, 1u);
    const uint32_t rows = spvc_type_get_vector_size(type);
    const uint32_t columns = spvc_type_get_columns(type);
    // Right as it stands for scalars and vectors, which have one column: three 32-bit components
    // give 3 * 1 * 4 = 12. Matrices replace it below.
    uint32_t element = rows * columns * component;
    const uint32_t elements = arrayElements(type);
    if (columns > 1) {
        // Each row (row-major) or column starts a 16-byte register: the matrix's stride, which the
        // declared size of a lone matrix shows (the reflection library does not answer it).
        const bool rowMajor =
            spvc_compiler_has_member_decoration(compiler, blockId, index, SpvDecorationRowMajor);
        // Example: a column-major matrix of 3 rows and 4 columns of 32-bit floats has 4 vectors of
        // length 3. Its declared size 64 gives a stride of 64 / 4 = 16, and the element is 3 * 16
        // + 3 * 4 = 60 bytes. In an array the declared size spans all the elements, so the stride
        // is taken as 16 instead.
        const uint32_t vectors = rowMajor ? rows : columns;
        const uint32_t length = rowMajor ? columns : rows;
        const uint32_t stride = elements == 0 ? uint32_t(declared) / vectors : 16;
        element = (vectors - 1) * stride + length * component;
    }
    if (elements == 0)
        return element;
    // The stride is a decoration of the array type itself, so it is asked of the member's type id.
    // Four floats at a stride of 16 cover 3 * 16 + 4 = 52 bytes.
    const uint32_t stride = spvc_compiler_get_decoration(compiler, spvc_type_get_member_type(block, index),
                                                         SpvDecorationArrayStride);
    return (elements - 1) * stride + element;
}

// Appends one buffer to the image, and only after its size has passed the limit. The caller reads
// constantBuffers.back() straight afterwards, so a successful call must have added its buffer at
// the end.
bool reflectBuffer(spvc_compiler compiler, const spvc_reflected_resource& resource, ProgramImage& image,
                   std::string& error) {
    // Member names and offsets are attached to the block's struct type, so base_type_id is used
    // throughout and not the id of the variable.
    const spvc_type block = spvc_compiler_get_type_handle(compiler, resource.base_type_id);
    ProgramConstantBuffer buffer;
    // The block of loose globals is "$Global" here and "$Globals" to the graphics library.
    const char* name = spvc_compiler_get_name(compiler, resource.base_type_id);
    buffer.name = name != nullptr ? name : "";
    if (buffer.name == "$Global")
        buffer.name = "$Globals";
    // Tracks the furthest byte reached instead of adding sizes up, so gaps between members and
    // their order do not matter. A member of 12 bytes at offset 16 gives an end of 28 and a buffer
    // size of 32; a block with no members keeps 0.
    uint32_t end = 0;
    for (unsigned i = 0; i < spvc_type_get_num_member_types(block); ++i) {
        ProgramVariable variable;
        const char* member = spvc_compiler_get_member_name(compiler, resource.base_type_id, i);
        variable.name = member != nullptr ? member : "";
        variable.offset =
            spvc_compiler_get_member_decoration(compiler, resource.base_type_id, i, SpvDecorationOffset);
        variable.size = memberBytes(compiler, resource.base_type_id, i);
        variable.elements =
            arrayElements(spvc_compiler_get_type_handle(compiler, spvc_type_get_member_type(block, i)));
        end = std::max(end, variable.offset + variable.size);
        buffer.variables.push_back(std::move(variable));
    }
    // Constant buffers are whole 16-byte registers.
    buffer.size = (end + 15) / 16 * 16;
    // The limit is held against the rounded size, since that is the size stored in the image.
    if (buffer.size > platform::gpu::kProgramMaxBufferBytes) {
        error = "constant buffer " + buffer.name + " is larger than a container allows";
        return false;
    }
    image.constantBuffers.push_back(std::move(buffer));
    return true;
}

// Register n of a kind sits at binding base + n, for n from 0 to count - 1. The letter is used
// only in error text.
struct Range {
    uint32_t base;
    uint32_t count;
    char letter;
};

bool bindPointOf(spvc_compiler compiler, const spvc_reflected_resource& resource, const Range& range,
                 uint32_t& bindPoint, std::string& error) {
    const unsigned set = spvc_compiler_get_decoration(compiler, resource.id, SpvDecorationDescriptorSet);
    const unsigned binding = spvc_compiler_get_decoration(compiler, resource.id, SpvDecorationBinding);
    // The check comes before the subtraction, which would wrap around for a binding below the
    // base. With a base of 100 and a count of 8, for example, binding 103 becomes register 3,
    // while 99 and 108 are refused. The library reports an absent decoration as 0, so a resource
    // without a set counts as being in set 0.
    if (set != 0 || binding < range.base || binding >= range.base + range.count) {
        error = std::string(resource.name) + ": binding " + std::to_string(binding) + " in set " +
                std::to_string(set) + " is outside the " + range.letter + " registers (bindings " +
                std::to_string(range.base) + "-" + std::to_string(range.base + range.count - 1) +
                " of set 0)";
        return false;
    }
    bindPoint = binding - range.base;
    return true;
}

// Codes are 1 for unsigned, 2 for signed and 3 for the rest, floats included. Booleans count as
// unsigned, which is what a front-facing input gets.
uint32_t componentTypeOf(spvc_type type) {
    switch (spvc_type_get_basetype(type)) {
    case SPVC_BASETYPE_UINT32:
    case SPVC_BASETYPE_BOOLEAN:
        return 1;
    case SPVC_BASETYPE_INT32:
        return 2;
    default:
        return 3;
    }
}

// "TEXCOORD1" is semantic TEXCOORD, index 1.
void splitSemantic(const std::string& semantic, std::string& name, uint32_t& index) {
    // Walks back over trailing digits only, so digits inside a name stay in it. "TEXCOORD12"
    // splits at 8 into TEXCOORD and 12. With no trailing digits the index is 0, and std::stoul is
    // kept from an empty string, on which it would throw.
    size_t digits = semantic.size();
    while (digits > 0 && std::isdigit(static_cast<unsigned char>(semantic[digits - 1])))
        --digits;
    name = semantic.substr(0, digits);
    index = digits < semantic.size() ? uint32_t(std::stoul(semantic.substr(digits))) : 0;
}

struct SystemValue {
    SpvBuiltIn builtin;
    const char* semantic;
    uint32_t value;
};
// Both FragCoord and Position map to SV_Position, because a fragment program reads the former and
// other stages the latter. A built-in value without a row here is passed over by reflectInputs
// without an error.
constexpr SystemValue kSystemValues[] = {
    {SpvBuiltInVertexIndex, "SV_VertexID", platform::gpu::kSystemValueVertexId},
    {SpvBuiltInInstanceIndex, "SV_InstanceID", platform::gpu::kSystemValueInstanceId},
    {SpvBuiltInFragCoord, "SV_Position", platform::gpu::kSystemValuePosition},
    {SpvBuiltInPosition, "SV_Position", platform::gpu::kSystemValuePosition},
    {SpvBuiltInPrimitiveId, "SV_PrimitiveID", platform::gpu::kSystemValuePrimitiveId},
    {SpvBuiltInFrontFacing, "SV_IsFrontFace", platform::gpu::kSystemValueIsFrontFace},
};

// Returns false only when there are too many inputs, and image.inputs is then left as it was.
bool reflectInputs(spvc_compiler compiler, spvc_resources resources, int stage, ProgramImage& image) {
    const spvc_reflected_resource* list = nullptr;
    size_t count = 0;
    spvc_resources_get_resource_list_for_type(resources, SPVC_RESOURCE_TYPE_STAGE_INPUT, &list, &count);
    uint32_t nextRegister = 0;
    std::vector<ProgramInput> inputs;
    for (size_t i = 0; i < count; ++i) {
        ProgramInput input;
        // Without a semantic decoration the variable's own name is split in its place.
        const char* semantic =
            spvc_compiler_get_decoration_string(compiler, list[i].id, SpvDecorationUserSemantic);
        splitSemantic(semantic != nullptr && *semantic != '\0' ? semantic : list[i].name, input.semanticName,
                      input.semanticIndex);
        input.registerIndex = spvc_compiler_get_decoration(compiler, list[i].id, SpvDecorationLocation);
        // A geometry or patch program's input is an array of the per-vertex value.
        const spvc_type type = spvc_compiler_get_type_handle(compiler, list[i].base_type_id);
        input.componentType = componentTypeOf(type);
        // Sets one low bit per component: three components give (1 << 3) - 1 = 7, four give 15.
        input.mask = input.readWriteMask = uint8_t((1u << std::min(spvc_type_get_vector_size(type), 4u)) - 1);
        // Ends one past the highest location, whatever the list's order or gaps. Inputs at
        // locations 0 and 4 leave 5 for the first generated value.
        nextRegister = std::max(nextRegister, input.registerIndex + 1);
        inputs.push_back(std::move(input));
    }
    std::sort(inputs.begin(), inputs.end(),
              [](const ProgramInput& a, const ProgramInput& b) { return a.registerIndex < b.registerIndex; });
    // Values the GPU generates follow the fed inputs; a compute program's thread numbers are no
    // signature entries.
    const spvc_reflected_builtin_resource* builtins = nullptr;
    // This call also overwrites count, which from here on is the number of built-in values.
    spvc_resources_get_builtin_resource_list_for_type(resources, SPVC_BUILTIN_RESOURCE_TYPE_STAGE_INPUT,
                                                      &builtins, &count);
    for (size_t i = 0; i < count && stage != 5; ++i)
        for (const SystemValue& known : kSystemValues)
            if (known.builtin == builtins[i].builtin) {
                const spvc_type type = spvc_compiler_get_type_handle(compiler, builtins[i].value_type_id);
                const uint8_t mask = uint8_t((1u << std::min(spvc_type_get_vector_size(type), 4u)) - 1);
                // Added after the sort and with rising register numbers, so the whole list stays
                // in register order.
                inputs.push_back(
                    {known.semantic, 0, nextRegister++, known.value, componentTypeOf(type), mask, mask});
            }
    if (inputs.size() > platform::gpu::kProgramMaxInputs)
        return false;
    image.inputs = std::move(inputs);
    return true;
}

// The bindings a preprocessed source gives, by the name of what it declares: the name is the last
// identifier of the declaration that follows the attribute (and any further attributes), before
// its register, initialiser, array size or body. A declaration of several names after one attribute
// gives only its last name, and the others keep the binding the compiler made: give each its own.
bool givenBindings(const std::string& source, std::map<std::string, uint32_t>& given, std::string& error) {
    // Captures only the first number: both [[vk::binding(3)]] and [[vk::binding(3, 0)]] give 3,
    // and the set is dropped. Being static, the expression is built once.
    static const std::regex attribute(R"(\[\[\s*vk\s*::\s*binding\s*\(\s*(\d+)[^\]]*\]\])");
    for (auto match = std::sregex_iterator(source.begin(), source.end(), attribute);
         match != std::sregex_iterator(); ++match) {
        const unsigned long value = std::stoul((*match)[1].str());
        size_t at = size_t(match->position(0) + match->length(0));
        std::string name, word;
        // Depth inside template brackets; words there are not taken as the name. In
        // "Texture2D<float4> g_Noise : register(t5);" the name is first Texture2D, float4 is
        // ignored, g_Noise replaces it, and the colon ends the scan.
        int angles = 0;
        for (; at < source.size(); ++at) {
            const char c = source[at];
            // Jumps over a further attribute so that its words are not mistaken for the name. The
            // position is left on the second closing bracket, which the loop's increment then
            // passes.
            if (angles == 0 && c == '[' && source.compare(at, 2, "[[") == 0) {
                const size_t close = source.find("]]", at);
                if (close == std::string::npos)
                    break;
                at = close + 1;
                continue;
            }
            if (std::isalnum(static_cast<unsigned char>(c)) || c == '_') {
                word += c;
                continue;
            }
            // Runs before the delimiter test below, so that a name directly followed by a
            // semicolon or bracket is still recorded. A word starting with a digit is no
            // identifier.
            if (!word.empty() && !std::isdigit(static_cast<unsigned char>(word[0])) && angles == 0)
                name = word;
            word.clear();
            // The depth is held at 0 or above: a stray '>' taking it to -1 would keep delimiters
            // from ending the scan, which would run on into later declarations.
            if (c == '<')
                ++angles;
            else if (c == '>')
                angles = std::max(angles - 1, 0);
            else if (angles == 0 && std::strchr(";:{=[(", c) != nullptr)
                break;
        }
        if (name.empty())
            continue;
        // emplace keeps an earlier entry. The same name may therefore appear again with the same
        // binding, but a second, different value is an error.
        const auto [entry, added] = given.emplace(name, uint32_t(value));
        if (!added && entry->second != value) {
            error = name + ": given bindings " + std::to_string(entry->second) + " and " + std::to_string(value);
            return false;
        }
    }
    return true;
}

// SPIR-V packs a string four characters to a word, lowest byte first, and ends it with a zero
// byte: 0x00636261 reads as "abc". The end bound stops a string that lacks its zero byte at the
// end of its instruction.
std::string literalAt(const std::vector<uint32_t>& words, size_t from, size_t end) {
    std::string text;
    for (size_t i = from; i < end; ++i)
        for (int b = 0; b < 4; ++b) {
            const char c = char((words[i] >> (8 * b)) & 0xFF);
            if (c == '\0')
                return text;
            text += c;
        }
    return text;
}

} // namespace

// Rewrites binding decorations in place. The changes begin only after the source and the whole
// module have been walked, so a false return leaves the words untouched. Reflection takes its
// bindings from the words, so it sees the given ones only if it runs after this.
bool applyGivenBindings(std::vector<uint32_t>& words, const std::string& source, std::string& error) {
    std::map<std::string, uint32_t> given;
    if (!givenBindings(source, given, error))
        return false;
    constexpr size_t kHeaderWords = 5;
    if (words.size() < kHeaderWords || words[0] != 0x07230203) {
        error = "not a SPIR-V module";
        return false;
    }
    constexpr uint32_t kOpName = 5, kOpTypePointer = 32, kOpVariable = 59, kOpDecorate = 71;
    std::unordered_map<uint32_t, std::string> names;
    std::unordered_map<uint32_t, uint32_t> pointees, variableTypes;
    // A module lists its decorations before its types and variables, so a name may not be
    // resolvable when a decoration is met. Positions are gathered here and worked through after
    // the walk.
    std::vector<size_t> bindingDecorations;
    for (size_t at = kHeaderWords; at < words.size();) {
        // The high half of an instruction's first word is its length in words, that word included,
        // and the low half is the opcode. 0x00040047 is a four-word OpDecorate (71).
        const uint32_t count = words[at] >> 16, opcode = words[at] & 0xFFFF;
        // A length of 0 would keep the walk on the same word forever, and one past the end would
        // let the operand reads below leave the vector.
        if (count == 0 || at + count > words.size()) {
            error = "a SPIR-V instruction runs past the words";
            return false;
        }
        if (opcode == kOpName && count >= 3)
            names[words[at + 1]] = literalAt(words, at + 2, at + count);
        else if (opcode == kOpTypePointer && count >= 4)
            pointees[words[at + 1]] = words[at + 3];
        else if (opcode == kOpVariable && count >= 4)
            variableTypes[words[at + 2]] = words[at + 1];
        else if (opcode == kOpDecorate && count >= 4 && words[at + 2] == SpvDecorationBinding)
            bindingDecorations.push_back(at);
        at += count;
    }
    for (const size_t at : bindingDecorations) {
        // In a binding decoration, word 1 is the decorated id and word 3 the binding. For a
        // nameless variable 12 of pointer type 9 that points to type 7, the lookup goes from 12 to
        // 9 to 7 and takes the name of 7.
        const uint32_t id = words[at + 1];
        std::string name = names.count(id) != 0 ? names[id] : "";
        // A constant buffer's variable is nameless; the block type carries the buffer's name.
        if (name.empty() && variableTypes.count(id) != 0 && pointees.count(variableTypes[id]) != 0)
            name = names[pointees[variableTypes[id]]];
        // A name the source gives no binding for keeps the compiler's number. Only an operand is
        // replaced, so instruction lengths and positions stay valid.
        const auto found = given.find(name);
        if (!name.empty() && found != given.end())
            words[at + 3] = found->second;
    }
    return true;
}

bool reflectSpirv(const std::vector<uint32_t>& words, const std::string& entryPoint, ProgramImage& image,
                  std::string& error) {
    Context context;
    spvc_parsed_ir ir = nullptr;
    spvc_compiler compiler = nullptr;
    // The order matters: each step needs the handle made by the one before. The compiler takes
    // ownership of the parsed module, so ir is not used again.
    if (context.get() == nullptr ||
        spvc_context_parse_spirv(context.get(), words.data(), words.size(), &ir) != SPVC_SUCCESS ||
        spvc_context_create_compiler(context.get(), SPVC_BACKEND_NONE, ir, SPVC_CAPTURE_MODE_TAKE_OWNERSHIP,
                                     &compiler) != SPVC_SUCCESS) {
        error = "not a SPIR-V module: " + context.lastError();
        return false;
    }
    const spvc_entry_point* entries = nullptr;
    size_t entryCount = 0;
    spvc_compiler_get_entry_points(compiler, &entries, &entryCount);
    const spvc_entry_point* entry = nullptr;
    // Takes the first entry point with exactly this name, whatever its stage.
    for (size_t i = 0; i < entryCount && entry == nullptr; ++i)
        if (entryPoint == entries[i].name)
            entry = &entries[i];
    if (entry == nullptr ||
        spvc_compiler_set_entry_point(compiler, entry->name, entry->execution_model) != SPVC_SUCCESS) {
        error = "no entry point " + entryPoint;
        return false;
    }
    // Everything is gathered in this local and moved to the caller's image at the very end, so a
    // failure on the way leaves that image unchanged.
    ProgramImage made;
    const int stage = stageOf(entry->execution_model);
    if (stage < 0) {
        error = "entry point " + entryPoint + " is of no stage a container holds";
        return false;
    }
    made.stage = uint32_t(stage);
    if (stage == 1) {
        made.outputControlPoints =
            spvc_compiler_get_execution_mode_argument(compiler, SpvExecutionModeOutputVertices);
    }
    spvc_resources resources = nullptr;
    if (spvc_compiler_create_shader_resources(compiler, &resources) != SPVC_SUCCESS) {
        error = "no resources: " + context.lastError();
        return false;
    }
    const spvc_reflected_resource* list = nullptr;
    size_t count = 0;

    // Constant buffers first, in register order, each with its resource entry: the graphics
    // library pairs the n-th buffer with the n-th constant-buffer resource.
    spvc_resources_get_resource_list_for_type(resources, SPVC_RESOURCE_TYPE_UNIFORM_BUFFER, &list, &count);
    // Registers are worked out for the whole list before any buffer is reflected, because
    // reflectBuffer appends in call order and the sort must come first.
    std::vector<std::pair<uint32_t, spvc_reflected_resource>> buffers;
    for (size_t i = 0; i < count; ++i) {
        uint32_t bindPoint = 0;
        if (!bindPointOf(compiler, list[i], {kCBufferBindingBase, kCBufferRegisters, 'b'}, bindPoint, error))
            return false;
        buffers.push_back({bindPoint, list[i]});
    }
    std::sort(buffers.begin(), buffers.end(), [](const auto& a, const auto& b) { return a.first < b.first; });
    for (const auto& [bindPoint, resource] : buffers) {
        if (!reflectBuffer(compiler, resource, made, error))
            return false;
        // The name is read back from the finished buffer, so a block renamed to "$Globals" carries
        // the same name in both lists.
        made.resources.push_back(
            {made.constantBuffers.back().name, platform::gpu::kInputCBuffer, bindPoint, 1});
    }

    // Then the textures, buffers, samplers and unordered views, each kind in register order.
    struct Kind {
        spvc_resource_type list;
        Range range;
    };
    // Ranges here are starting values; storage images and storage buffers may switch to the other
    // register kind in the loop. The final order comes from the sort after it.
    const Kind kinds[] = {
        {SPVC_RESOURCE_TYPE_SEPARATE_SAMPLERS, {kSamplerBindingBase, kSamplerRegisters, 's'}},
        {SPVC_RESOURCE_TYPE_SEPARATE_IMAGE, {kTextureBindingBase, kTextureRegisters, 't'}},
        {SPVC_RESOURCE_TYPE_SAMPLED_IMAGE, {kTextureBindingBase, kTextureRegisters, 't'}},
        {SPVC_RESOURCE_TYPE_STORAGE_BUFFER, {kTextureBindingBase, kTextureRegisters, 't'}},
        {SPVC_RESOURCE_TYPE_STORAGE_IMAGE, {kUavBindingBase, kUavRegisters, 'u'}},
    };
    std::vector<ProgramResource> bound;
    for (const Kind& kind : kinds) {
        spvc_resources_get_resource_list_for_type(resources, kind.list, &list, &count);
        for (size_t i = 0; i < count; ++i) {
            ProgramResource resource;
            resource.name = list[i].name;
            // type_id still has the array dimensions. An array of four textures gives a bindCount
            // of 4, and a single one, for which arrayElements returns 0, is raised to 1.
            const spvc_type type = spvc_compiler_get_type_handle(compiler, list[i].type_id);
            resource.bindCount = std::max(arrayElements(type), 1u);
            Range range = kind.range;
            switch (kind.list) {
            case SPVC_RESOURCE_TYPE_SEPARATE_SAMPLERS:
                resource.type = platform::gpu::kInputSampler;
                break;
            case SPVC_RESOURCE_TYPE_STORAGE_IMAGE: {
                // A storage image at a t register's binding (a program compiled with explicit
                // bindings reads a texture slot's volume so) is a shader view there.
                const unsigned binding =
                    spvc_compiler_get_decoration(compiler, list[i].id, SpvDecorationBinding);
                if (binding >= kTextureBindingBase && binding < kTextureBindingBase + kTextureRegisters) {
                    resource.type = platform::gpu::kInputTexture;
                    range = {kTextureBindingBase, kTextureRegisters, 't'};
                } else {
                    // Keeps the u range from the table, so a binding outside both the t and the u
                    // registers is refused by bindPointOf below.
                    resource.type = platform::gpu::kInputUavRwTyped;
                }
                break;
            }
            case SPVC_RESOURCE_TYPE_STORAGE_BUFFER: {
                // A buffer the program only reads is a shader view at a t register; one it
                // writes is an unordered view at a u register. Both are taken as structured.
                const spvc_type block = spvc_compiler_get_type_handle(compiler, list[i].base_type_id);
                // One member without the NonWritable decoration makes the whole buffer writable,
                // and so does a block with no members. The choice also picks the range, so a
                // read-only buffer at a u binding is an error, as is a written one at a t binding.
                bool readOnly = spvc_type_get_num_member_types(block) > 0;
                for (unsigned m = 0; m < spvc_type_get_num_member_types(block); ++m)
                    readOnly = readOnly && spvc_compiler_has_member_decoration(compiler, list[i].base_type_id,
                                                                               m, SpvDecorationNonWritable);
                if (readOnly) {
                    resource.type = platform::gpu::kInputStructured;
                } else {
                    resource.type = platform::gpu::kInputUavRwStructured;
                    range = {kUavBindingBase, kUavRegisters, 'u'};
                }
                break;
            }
            default:
                // Covers separate and combined images alike; a combined image gets this texture
                // entry only and no sampler entry.
                resource.type = platform::gpu::kInputTexture;
                break;
            }
            if (!bindPointOf(compiler, list[i], range, resource.bindPoint, error))
                return false;
            bound.push_back(std::move(resource));
        }
    }
    // Sorts by type code, then by register. Being stable, it keeps entries with equal type and
    // register in the order the kinds were listed.
    std::stable_sort(bound.begin(), bound.end(), [](const ProgramResource& a, const ProgramResource& b) {
        return a.type != b.type ? a.type < b.type : a.bindPoint < b.bindPoint;
    });
    // Appended behind the constant-buffer entries, which must stay in front for the n-th buffer to
    // match the n-th entry.
    made.resources.insert(made.resources.end(), bound.begin(), bound.end());
    if (made.constantBuffers.size() > platform::gpu::kProgramMaxConstantBuffers ||
        made.resources.size() > platform::gpu::kProgramMaxResources) {
        error = "more constant buffers or resources than a container holds";
        return false;
    }
    // Compute programs skip this step and keep an empty input list.
    if (stage != 5 && !reflectInputs(compiler, resources, stage, made)) {
        error = "more inputs than a container holds";
        return false;
    }
    made.entryPoint = entryPoint;
    // Stores the words exactly as passed in, so the code and the registers reflected from it
    // agree.
    made.code = words;
    image = std::move(made);
    return true;
}

} // namespace shadercompile
