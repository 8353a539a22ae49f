// The program container: reader, writer, builder and reflection.
#include "platform/gpu/GpuProgram.h"

#include "GpuInternals.h"

#include <cstring>

namespace platform::gpu {

namespace {

// Converts between the byte form of a program container and ProgramImage, and answers reflection
// queries from the result. readProgram walks the bytes through a bounds-checked cursor in one
// fixed field order, and writeProgram emits that same order, so a field added to one has to be
// added to the other at the same place. ProgramBuilder fills an image by chained calls and leaves
// the limits to the reader. Reflect parses a container into a ShaderReflection, whose buffer and
// variable objects point into the image it holds.
constexpr char kProgramMagic[4] = {'N', 'G', 'P', 'C'};

// A forward-only cursor over borrowed bytes, which must outlive it. Each read checks the remaining
// length before touching memory and returns false when too little is left. A failed read may
// already have moved the cursor, as name() does past its length prefix, so callers give up at the
// first false.
class GpuProgramReader {
public:
    GpuProgramReader(const void* bytes, size_t length) : m_bytes(static_cast<const uint8_t*>(bytes)), m_left(length) {}

    bool u32(uint32_t& value) {
        if (m_left < 4)
            return false;
        // Assembled byte by byte, so neither the host's byte order nor the alignment of the
        // pointer matters: 02 01 00 00 gives 258. The casts come before the shifts because a plain
        // byte would promote to signed int, and a high byte shifted by 24 could then overflow it.
        value = uint32_t(m_bytes[0]) | uint32_t(m_bytes[1]) << 8 | uint32_t(m_bytes[2]) << 16 |
                uint32_t(m_bytes[3]) << 24;
        advance(4);
        return true;
    }
    bool u8(uint8_t& value) {
        if (m_left < 1)
            return false;
        value = m_bytes[0];
        advance(1);
        return true;
    }
    // A name is a two-byte little-endian length followed by that many characters, with no
    // terminator. Length 0 is valid and gives an empty string.
    bool name(std::string& text) {
        if (m_left < 2)
            return false;
        const uint32_t length = uint32_t(m_bytes[0]) | uint32_t(m_bytes[1]) << 8;
        advance(2);
        if (length > kProgramMaxNameLength || length > m_left)
            return false;
        text.assign(reinterpret_cast<const char*>(m_bytes), length);
        advance(length);
        return true;
    }
    // `count` little-endian words, refused unless all of them are present.
    bool words(uint32_t count, std::vector<uint32_t>& out) {
        // Dividing what is left, rather than multiplying count by 4, cannot overflow. With 10
        // bytes left, 10 / 4 = 2, so a count of 3 is refused before the resize allocates anything.
        if (m_left / 4 < count)
            return false;
        out.resize(count);
        // The results of u32 can be ignored because the check above has established that all the
        // words are present.
        for (uint32_t& word : out)
            u32(word);
        return true;
    }
    bool magic() {
        if (m_left < 4 || std::memcmp(m_bytes, kProgramMagic, 4) != 0)
            return false;
        advance(4);
        return true;
    }
    bool atEnd() const { return m_left == 0; }

private:
    // Requires n <= m_left. A larger n would wrap the unsigned count, and every later bounds check
    // would then pass.
    void advance(size_t n) {
        m_bytes += n;
        m_left -= n;
    }
    const uint8_t* m_bytes;
    size_t m_left;
};

void putProgramU32(std::vector<uint8_t>& out, uint32_t value) {
    for (int i = 0; i < 4; ++i)
        out.push_back(uint8_t(value >> (8 * i)));
}

void putProgramName(std::vector<uint8_t>& out, const std::string& text) {
    // Longer names are cut silently to the limit that GpuProgramReader::name accepts, so two names
    // that differ only past it become equal once written.
    const size_t length = std::min<size_t>(text.size(), kProgramMaxNameLength);
    out.push_back(uint8_t(length));
    out.push_back(uint8_t(length >> 8));
    out.insert(out.end(), text.begin(), text.begin() + std::ptrdiff_t(length));
}

bool readProgramBuffer(GpuProgramReader& in, ProgramConstantBuffer& buffer) {
    uint32_t variables = 0;
    if (!in.name(buffer.name) || !in.u32(buffer.type) || !in.u32(buffer.size) || !in.u32(variables))
        return false;
    // Checked before the resize, so a corrupt count cannot cause a huge allocation.
    if (buffer.size > kProgramMaxBufferBytes || variables > kProgramMaxVariables)
        return false;
    buffer.variables.resize(variables);
    for (ProgramVariable& variable : buffer.variables) {
        if (!in.name(variable.name) || !in.u32(variable.offset) || !in.u32(variable.size) ||
            !in.u32(variable.elements))
            return false;
        // The sum is taken in 64 bits because it could wrap in 32: offset 0xFFFFFFF0 plus size
        // 0x20 would come out as 0x10 and pass. In a 64-byte buffer, offset 48 with size 16 ends
        // at 64 and is accepted, while offset 52 ends at 68 and is refused.
        if (uint64_t(variable.offset) + variable.size > buffer.size)
            return false;
    }
    return true;
}

} // namespace

// Parses into a local image and moves it out only after the last check, so a refusal leaves the
// caller's image untouched. `why` may be null and is written only on refusal.
bool readProgram(const void* bytes, size_t length, ProgramImage& image, std::string* why) {
    const auto refuse = [why](const char* reason) {
        if (why != nullptr)
            *why = reason;
        return false;
    };
    if (bytes == nullptr)
        return refuse("it has no bytes");
    GpuProgramReader in(bytes, length);
    ProgramImage read;
    uint32_t version = 0;
    uint32_t count = 0;
    if (!in.magic())
        return refuse("it is not a program container (no NGPC magic)");
    if (!in.u32(version) || (version != kProgramVersion && version != kProgramCodeVersion))
        return refuse("its version is not 1 or 2");
    if (!in.u32(read.stage) || read.stage >= uint32_t(kStageCount))
        return refuse("its stage is none of the six");
    if (!in.u32(read.inputControlPoints) || !in.u32(read.outputControlPoints) ||
        read.inputControlPoints > kProgramMaxControlPoints || read.outputControlPoints > kProgramMaxControlPoints)
        return refuse("its control points are cut short or more than 32");
    // `count` is reused for each table in turn. Each limit is tested before its resize, and the
    // refusal texts spell the limits out as numbers, so changing a constant means changing its
    // text too.
    if (!in.u32(count) || count > kProgramMaxConstantBuffers)
        return refuse("its constant-buffer count is cut short or more than 16");
    read.constantBuffers.resize(count);
    for (ProgramConstantBuffer& buffer : read.constantBuffers)
        if (!readProgramBuffer(in, buffer))
            return refuse("a constant buffer is cut short or out of its bounds");
    if (!in.u32(count) || count > kProgramMaxResources)
        return refuse("its resource count is cut short or more than 160");
    read.resources.resize(count);
    for (ProgramResource& resource : read.resources)
        if (!in.name(resource.name) || !in.u32(resource.type) || !in.u32(resource.bindPoint) ||
            !in.u32(resource.bindCount))
            return refuse("a resource binding is cut short");
    if (!in.u32(count) || count > kProgramMaxInputs)
        return refuse("its input count is cut short or more than 32");
    read.inputs.resize(count);
    for (ProgramInput& input : read.inputs)
        if (!in.name(input.semanticName) || !in.u32(input.semanticIndex) || !in.u32(input.registerIndex) ||
            !in.u32(input.systemValue) || !in.u32(input.componentType) || !in.u8(input.mask) ||
            !in.u8(input.readWriteMask))
            return refuse("an input is cut short");
    // Only the code version carries an entry point and code. In the other version the inputs must
    // be the last bytes, or the end check below refuses the container.
    if (version == kProgramCodeVersion) {
        if (!in.name(read.entryPoint) || read.entryPoint.empty())
            return refuse("its entry point's name is missing");
        // The lower bound also guarantees that code[0] exists for the magic check further down.
        if (!in.u32(count) || count < kProgramMinCodeWords || count > kProgramMaxCodeWords)
            return refuse("its code's word count is cut short or outside 5 to 1048576");
        if (!in.words(count, read.code))
            return refuse("its code is cut short");
        if (read.code[0] != kSpirvMagic)
            return refuse("its code is not SPIR-V (the first word is not the SPIR-V magic number)");
    }
    if (!in.atEnd())
        return refuse("bytes follow its end");
    image = std::move(read);
    return true;
}

// An empty result means the program is accepted. A negative stage skips the stage comparison, and
// a container that cannot be parsed reports the parser's reason first.
std::string describeProgramRefusal(const void* bytes, size_t length, int stage) {
    ProgramImage image;
    std::string why;
    if (!readProgram(bytes, length, image, &why))
        return why;
    if (stage >= 0 && int(image.stage) != stage)
        return "it is a program of another stage";
    return {};
}

std::vector<uint8_t> writeProgram(const ProgramImage& image) {
    std::vector<uint8_t> out(kProgramMagic, kProgramMagic + 4);
    // The presence of code alone picks the version. An entry point set on an image without code is
    // not written, and code without an entry point gives a container that readProgram refuses.
    const bool compiled = !image.code.empty();
    putProgramU32(out, compiled ? kProgramCodeVersion : kProgramVersion);
    putProgramU32(out, image.stage);
    putProgramU32(out, image.inputControlPoints);
    putProgramU32(out, image.outputControlPoints);
    putProgramU32(out, uint32_t(image.constantBuffers.size()));
    for (const ProgramConstantBuffer& buffer : image.constantBuffers) {
        putProgramName(out, buffer.name);
        putProgramU32(out, buffer.type);
        putProgramU32(out, buffer.size);
        putProgramU32(out, uint32_t(buffer.variables.size()));
        for (const ProgramVariable& variable : buffer.variables) {
            putProgramName(out, variable.name);
            putProgramU32(out, variable.offset);
            putProgramU32(out, variable.size);
            putProgramU32(out, variable.elements);
        }
    }
    putProgramU32(out, uint32_t(image.resources.size()));
    for (const ProgramResource& resource : image.resources) {
        putProgramName(out, resource.name);
        putProgramU32(out, resource.type);
        putProgramU32(out, resource.bindPoint);
        putProgramU32(out, resource.bindCount);
    }
    putProgramU32(out, uint32_t(image.inputs.size()));
    for (const ProgramInput& input : image.inputs) {
        putProgramName(out, input.semanticName);
        putProgramU32(out, input.semanticIndex);
        putProgramU32(out, input.registerIndex);
        putProgramU32(out, input.systemValue);
        putProgramU32(out, input.componentType);
        out.push_back(input.mask);
        out.push_back(input.readWriteMask);
    }
    if (compiled) {
        putProgramName(out, image.entryPoint);
        putProgramU32(out, uint32_t(image.code.size()));
        for (uint32_t word : image.code)
            putProgramU32(out, word);
    }
    return out;
}

ProgramBuilder& ProgramBuilder::controlPoints(uint32_t input, uint32_t output) {
    m_image.inputControlPoints = input;
    m_image.outputControlPoints = output;
    return *this;
}

// Adds two entries under one name: the buffer's layout and the resource binding that says where it
// is bound. Variables added next go to this buffer.
ProgramBuilder& ProgramBuilder::constantBuffer(const std::string& name, uint32_t size, uint32_t bindPoint) {
    m_image.constantBuffers.push_back({name, kCBufferType, size, {}});
    m_image.resources.push_back({name, kInputCBuffer, bindPoint, 1});
    return *this;
}

ProgramBuilder& ProgramBuilder::variable(const std::string& name, uint32_t offset, uint32_t size,
                                         uint32_t elements) {
    // A variable belongs to the most recently added constant buffer; before there is one, the call
    // does nothing. The range is not checked here, so a variable that runs past its buffer shows
    // up only when readProgram refuses the written bytes.
    if (!m_image.constantBuffers.empty())
        m_image.constantBuffers.back().variables.push_back({name, offset, size, elements});
    return *this;
}

ProgramBuilder& ProgramBuilder::resource(const std::string& name, uint32_t type, uint32_t bindPoint) {
    m_image.resources.push_back({name, type, bindPoint, 1});
    return *this;
}

ProgramBuilder& ProgramBuilder::input(const std::string& semantic, uint32_t index, uint32_t registerIndex,
                                      uint32_t componentType, uint8_t mask) {
    // The one mask serves as both the component mask and the read-write mask, and the system value
    // is left at 0.
    m_image.inputs.push_back({semantic, index, registerIndex, 0, componentType, mask, mask});
    return *this;
}

ProgramBuilder& ProgramBuilder::systemValueInput(const std::string& semantic, uint32_t systemValue,
                                                 uint32_t registerIndex) {
    m_image.inputs.push_back({semantic, 0, registerIndex, systemValue, 1, 0x1, 0x1});
    return *this;
}

// Fails when the variable lookup found nothing, which is how a missing name reaches the caller.
// The name in the description is borrowed from the reflection's image and must not be used after
// the reflection is gone.
Result ShaderVariableReflection::GetDesc(ShaderVariableDesc* desc) const {
    if (m_variable == nullptr || desc == nullptr)
        return kErrorFail;
    *desc = {m_variable->name.c_str(), m_variable->offset, m_variable->size};
    return kOk;
}

Result ShaderVariableReflection::GetTypeDesc(ShaderTypeDesc* desc) const {
    if (m_variable == nullptr || desc == nullptr)
        return kErrorFail;
    desc->Elements = m_variable->elements;
    return kOk;
}

Result ShaderConstantBufferReflection::GetDesc(ShaderBufferDesc* desc) const {
    if (m_buffer == nullptr || desc == nullptr)
        return kErrorFail;
    *desc = {m_buffer->name.c_str(), m_buffer->type, uint32_t(m_buffer->variables.size()), m_buffer->size};
    return kOk;
}

// Never returns null: an unknown name gives an object whose GetDesc and GetTypeDesc fail. Every
// call returns the same m_found, so a later lookup on this buffer changes what an earlier pointer
// describes; read one variable's descriptions before looking up the next. Among duplicate names
// the first wins.
ShaderVariableReflection* ShaderConstantBufferReflection::GetVariableByName(const char* name) {
    m_found.m_variable = nullptr;
    if (m_buffer != nullptr && name != nullptr)
        for (const ProgramVariable& variable : m_buffer->variables)
            if (variable.name == name) {
                m_found.m_variable = &variable;
                break;
            }
    return &m_found;
}

Result ShaderReflection::GetDesc(ShaderDesc* desc) const {
    if (desc == nullptr)
        return kErrorInvalidArg;
    *desc = {uint32_t(m_image.constantBuffers.size()), uint32_t(m_image.resources.size()),
             uint32_t(m_image.inputs.size()), m_image.inputControlPoints, m_image.outputControlPoints};
    return kOk;
}

ShaderConstantBufferReflection* ShaderReflection::GetConstantBufferByIndex(uint32_t index) {
    // An index out of range gives m_invalid rather than null, so callers can chain calls without a
    // check. Nothing here attaches a buffer to it.
    return index < m_buffers.size() ? &m_buffers[index] : &m_invalid;
}

Result ShaderReflection::GetResourceBindingDesc(uint32_t index, ShaderInputBindDesc* desc) const {
    if (desc == nullptr || index >= m_image.resources.size())
        return kErrorInvalidArg;
    const ProgramResource& resource = m_image.resources[index];
    *desc = {resource.name.c_str(), resource.type, resource.bindPoint, resource.bindCount};
    return kOk;
}

Result ShaderReflection::GetInputParameterDesc(uint32_t index, SignatureParameterDesc* desc) const {
    if (desc == nullptr || index >= m_image.inputs.size())
        return kErrorInvalidArg;
    const ProgramInput& input = m_image.inputs[index];
    *desc = {input.semanticName.c_str(), input.semanticIndex, input.registerIndex, input.systemValue,
             input.componentType,        input.mask,          input.readWriteMask};
    return kOk;
}

Result Reflect(const void* program, size_t length, ShaderReflection** reflection) {
    if (reflection == nullptr)
        return kErrorInvalidArg;
    *reflection = nullptr;
    // Consulted before the bytes are parsed, so an injected failure is used up and returned even
    // for a malformed program. A call with a null `reflection` has already returned and uses none
    // up.
    if (consumeProcessFailure(Call::Reflect))
        return kErrorFail;
    auto* made = new ShaderReflection();
    if (!readProgram(program, length, made->m_image)) {
        made->Release();
        return kErrorInvalidArg;
    }
    // Both vectors have their final size before any address is taken. Resizing
    // m_image.constantBuffers afterwards could move its elements and leave the m_buffer pointers
    // dangling.
    made->m_buffers.resize(made->m_image.constantBuffers.size());
    for (size_t i = 0; i < made->m_buffers.size(); ++i)
        made->m_buffers[i].m_buffer = &made->m_image.constantBuffers[i];
    *reflection = made;
    return kOk;
}

} // namespace platform::gpu
