// Reading a post-effect package and answering its queries. The body is read whole, checked table
// by table, and copied into one block where every table starts aligned (the file packs them
// without padding); "3100" usage entries widen to the 16-byte form on the way, so both versions
// give the same tables.
#include "vxgl/posteffect/PostEffectShader.h"

#include <cstring>
#include <new>
#include <string>

#include "vxgl/dx11/GraphicsDevice.h"
#include "vxgl/dx11/ShaderObjects.h"
#include "vxgl/dx11/SynergisticGraphicsContext.h"
#include "vxgl/dx11/Texture.h"
#include "vxgl/file/Stream.h"
#include "vxgl/memory/AllocCategory.h"
#include "vxgl/posteffect/PostEffectFunctor.h"
#include "vxgl/posteffect/PostEffectVertexShader.h"
#include "vxgl/system/System.h"

namespace vxgl {

namespace {

// A body larger than this is refused before anything is allocated for it.
constexpr uint32_t kMaxBodyBytes = 64u << 20;
// Loaded tables start on multiples of this, so their records can be reached through typed pointers
// instead of being copied out field by field.
constexpr uint64_t kTableAlignment = 16;

// Rounds up with whole-number division: 17 becomes (17 + 15) / 16 * 16 = 32, while 32 stays 32 and
// 0 stays 0.
uint64_t alignUp(uint64_t value) { return (value + kTableAlignment - 1) / kTableAlignment * kTableAlignment; }

// Rows and columns of the 21 codes of a group: a scalar, 1x1 to 1x4, then r x c.
S_PE_TYPE_INFO typeInGroup(uint32_t k, bool integer) {
    // Code 0, the scalar, keeps these defaults, so it has the same 1x1 shape as code 1.
    uint8_t rows = 1, columns = 1;
    if (k >= 1 && k <= 4) {
        columns = uint8_t(k);
    } else if (k >= 5) {
        // Codes 5 to 20 walk the shapes row by row: k = 5 gives 1x1, k = 10 gives 5 / 4 + 1 = 2
        // rows and 5 % 4 + 1 = 2 columns, and k = 20 gives 4x4.
        rows = uint8_t((k - 5) / 4 + 1);
        columns = uint8_t((k - 5) % 4 + 1);
    }
    // Exactly one of the last two flags is set, and getPostEffectTypeSize relies on that to tell a
    // real type from the all-zero answer for a bad code.
    return {rows, columns, uint8_t(integer ? 1 : 0), uint8_t(integer ? 0 : 1)};
}

// Where each table of the file sits in the raw body (offsets from its start), and how big it is.
struct TablePlan {
    uint64_t offset = 0;
    uint64_t bytes = 0;
};

} // namespace

// Splits codes 0 to 83 into four groups of 21 with the same shapes; groups 0 and 1 are real, 2 and
// 3 integer. Code 52 is 52 % 21 = 10 in its group, so it is a 2x2 integer type. A code of 84 or
// more gives all zeros.
S_PE_TYPE_INFO getPostEffectTypeInfo(uint32_t code) {
    if (code >= 84)
        return {0, 0, 0, 0};
    return typeInGroup(code % 21, code >= 42);
}

// Counts four bytes per component, whether integer or real. Code 25 is 25 % 21 = 4, a 1x4 shape,
// so it takes 16 bytes; an out-of-range code takes 0.
uint32_t getPostEffectTypeSize(uint32_t code) {
    const S_PE_TYPE_INFO info = getPostEffectTypeInfo(code);
    return info.integer != 0 || info.real != 0 ? 4u * info.rows * info.columns : 0u;
}

// Builds the package in memory from the caller's allocator and loads it at once, so the caller
// gets either a fully checked package holding one reference or null with a reason in error.
CPostEffectShader* CPostEffectShader::create(IMemoryAllocator* allocator, CDX11GraphicsDevice* device,
                                             IInputStream* stream, const char** error) {
    if (allocator == nullptr || stream == nullptr) {
        postEffectFail(error, "no allocator or stream");
        return nullptr;
    }
    // The object lives in allocator memory and not on the C++ heap, which is why destroySelf runs
    // the destructor by hand and then frees the block.
    void* memory = allocator->allocateZero(sizeof(CPostEffectShader), kPostEffectAllocTag);
    if (memory == nullptr) {
        postEffectFail(error, "package allocation failed");
        return nullptr;
    }
    // The count and allocator must be set before read runs: read allocates through m_allocator,
    // and a failed read ends in release.
    auto* package = new (memory) CPostEffectShader();
    package->m_refCount.store(1, std::memory_order_relaxed);
    package->m_allocator = allocator;
    // The device is optional. When there is one, the package keeps its own reference until
    // destroySelf gives it back.
    if (device != nullptr) {
        device->addRef();
        package->m_device = device;
    }
    // A failed read can leave the package half filled, with some blocks allocated and others still
    // null, so the cleanup in destroySelf tests each pointer before using it.
    if (!package->read(stream, error)) {
        package->release();
        return nullptr;
    }
    return package;
}

// Gives back the references the package holds, then its memory. The shaders go first because the
// pointers to them sit inside m_bindingBuffer, which is freed further down.
void CPostEffectShader::destroySelf() {
    // Setting null shaders releases the ones held by the pass. The null test covers a package
    // whose read failed before the bindings were built.
    for (uint32_t k = 0; m_passBindings != nullptr && k < m_passCount; ++k)
        setPassShaders(k, nullptr, nullptr);
    if (m_device != nullptr)
        m_device->release();
    m_device = nullptr;
    // Textures and the functor left in the pass state are owned references too; they are cleared
    // after release so that nothing stale remains.
    for (CDX11Texture*& texture : m_passState.textures) {
        if (texture != nullptr)
            texture->release();
        texture = nullptr;
    }
    if (m_passState.functor != nullptr)
        m_passState.functor->release();
    m_passState.functor = nullptr;
    // The allocator pointer is copied out because the member is gone once the destructor has run,
    // yet it is still needed to free the object itself.
    IMemoryAllocator* allocator = m_allocator;
    if (m_body != nullptr)
        allocator->free(m_body);
    if (m_bindingBuffer != nullptr)
        allocator->free(m_bindingBuffer);
    // Nothing may touch a member after this call; the memory is handed back right after it.
    this->~CPostEffectShader();
    allocator->free(this);
}

// Runs the load in a fixed order: header, raw body, placed tables, checks, pass bindings. A
// failing step writes its reason to error and stops the load.
bool CPostEffectShader::read(IInputStream* stream, const char** error) {
    if (stream->read(&m_header, 0, kPostEffectHeaderBytes) != kPostEffectHeaderBytes)
        return postEffectFail(error, "short header");
    if (m_header.magic != kPostEffectMagic)
        return postEffectFail(error, "not a post-effect package");
    // The version matters later in two places: the width of a usage entry in placeTables and the
    // pass limit per technique in checkTables.
    if (m_header.version != kPostEffectVersion4100 && m_header.version != kPostEffectVersion3100)
        return postEffectFail(error, "unknown version");
    // The body follows the 100 header bytes whatever headerSize says; headerSize only sets its
    // length.
    if (m_header.tableSectionEnd < m_header.headerSize)
        return postEffectFail(error, "table section ends before the header");
    // The test above keeps this subtraction from wrapping. With a headerSize of 100 and a
    // tableSectionEnd of 4196 the body is 4096 bytes.
    const uint32_t bodySize = m_header.tableSectionEnd - m_header.headerSize;
    if (bodySize > kMaxBodyBytes)
        return postEffectFail(error, "body too large");
    // An empty body still asks for one byte, so that a null result can mean nothing but a failed
    // allocation.
    auto* raw = static_cast<uint8_t*>(m_allocator->allocateZero(bodySize != 0 ? bodySize : 1, kPostEffectAllocTag));
    if (raw == nullptr)
        return postEffectFail(error, "body allocation failed");
    // From here the result is carried in ok instead of returning early, because the raw buffer has
    // to be freed on success and on failure alike.
    bool ok = stream->read(raw, 0, bodySize) == bodySize;
    if (!ok)
        postEffectFail(error, "short body");
    ok = ok && placeTables(raw, bodySize, error);
    m_allocator->free(raw);
    // The order is a rule: buildPassBindings indexes m_passBindings with a running pass number,
    // and it stays inside that array only because checkTables has proved that the technique pass
    // counts add up to m_passCount.
    return ok && checkTables(error) && buildPassBindings(error);
}

// Works out two layouts side by side, the packed one of the file and the aligned one in memory,
// then copies table by table and points the members at the copies. Contents are not judged here;
// checkTables does that afterwards.
bool CPostEffectShader::placeTables(const uint8_t* raw, uint32_t bodySize, const char** error) {
    const S_PE_HEADER& h = m_header;
    const bool old = h.version == kPostEffectVersion3100;
    const uint64_t usageBytes = old ? kPostEffectUsageBytes3100 : sizeof(S_PE_USAGE);
    // This is the order of the tables in the file. The sizes below are listed in the same order,
    // so a table added or moved in one place must be changed in the other as well.
    enum { STRINGS, PARAMETERS, ANNOTATIONS, VALUES, TEXTURES, TARGETS, SAMPLERS, STATES, TECHNIQUES,
           PARAMETER_USAGE, SAMPLER_USAGE, PASSES, FUNCTORS, PASS_STATES, TABLES };
    // Sizes are multiplied in 64 bits, so a large count is not cut down to a small size before it
    // is compared with the body. The sampler count sizes two tables, samplers and their states,
    // and both usage tables hold one entry per item for each technique.
    const uint64_t fileBytes[TABLES] = {
        h.stringBlockSize,
        uint64_t(h.parameterCount) * sizeof(S_PE_PARAMETER),
        uint64_t(h.annotationCount) * sizeof(S_PE_ANNOTATION),
        h.valueBlockSize,
        uint64_t(h.textureCount) * sizeof(S_PE_TEXTURE),
        uint64_t(h.renderTargetCount) * sizeof(S_PE_RENDER_TARGET),
        uint64_t(h.samplerCount) * sizeof(S_PE_SAMPLER),
        uint64_t(h.samplerCount) * sizeof(S_PE_SAMPLER_STATE),
        uint64_t(h.techniqueCount) * sizeof(S_PE_TECHNIQUE),
        uint64_t(h.parameterCount) * h.techniqueCount * usageBytes,
        uint64_t(h.samplerCount) * h.techniqueCount * usageBytes,
        uint64_t(h.passCount) * sizeof(S_PE_PASS),
        uint64_t(h.functorCount) * sizeof(S_PE_FUNCTOR),
        uint64_t(h.passStateCount) * sizeof(S_PE_PASS_STATE),
    };
    TablePlan file[TABLES], loaded[TABLES];
    uint64_t filePosition = 0, loadedPosition = 0;
    // The file position moves on by the exact size, the loaded one by the size rounded up. After a
    // string block of 20 bytes the next table is at 20 in the file but at 32 in memory.
    for (int t = 0; t < TABLES; ++t) {
        file[t] = {filePosition, fileBytes[t]};
        filePosition += fileBytes[t];
        // Usage tables keep their entry count but not their width: dividing by the file width
        // gives the entries, so 6 entries take 96 bytes in memory whichever version they came
        // from.
        const uint64_t bytes = (t == PARAMETER_USAGE || t == SAMPLER_USAGE) ? fileBytes[t] / usageBytes * sizeof(S_PE_USAGE)
                                                                           : fileBytes[t];
        loaded[t] = {loadedPosition, bytes};
        loadedPosition = alignUp(loadedPosition + bytes);
    }
    // This has to come before any copying, since the copies below read raw at these offsets. Body
    // bytes left over after the last table are accepted and ignored.
    if (filePosition > bodySize)
        return postEffectFail(error, "tables run past the body");
    // Zeroed memory keeps the gaps between aligned tables at zero, and at least one byte is asked
    // for even when there are no tables.
    m_body = static_cast<uint8_t*>(m_allocator->allocateZero(loadedPosition != 0 ? loadedPosition : 1, kPostEffectAllocTag));
    if (m_body == nullptr)
        return postEffectFail(error, "table allocation failed");
    for (int t = 0; t < TABLES; ++t) {
        uint8_t* to = m_body + loaded[t].offset;
        const uint8_t* from = raw + file[t].offset;
        if (t == PARAMETER_USAGE || t == SAMPLER_USAGE) {
            const uint64_t entries = file[t].bytes / usageBytes;
            // Entries are widened one by one through a zeroed local, so fields that the short form
            // lacks read as zero. Copying bytes also avoids typed reads from raw, where the packed
            // tables may start at unaligned offsets.
            for (uint64_t i = 0; i < entries; ++i) {
                S_PE_USAGE usage{};
                std::memcpy(&usage, from + i * usageBytes, usageBytes);
                std::memcpy(to + i * sizeof(S_PE_USAGE), &usage, sizeof usage);
            }
        } else if (file[t].bytes != 0) {
            std::memcpy(to, from, file[t].bytes);
        }
    }
    // An empty table gives null, not the address where the next table starts. getParameterValue
    // tests m_values for this.
    auto table = [&](int t, uint32_t count) -> const uint8_t* { return count != 0 ? m_body + loaded[t].offset : nullptr; };
    // The members set from here on point into m_body and own nothing. They, and the records and
    // names handed out by the getters, last as long as the package does.
    m_stringBlockSize = h.stringBlockSize;
    m_strings = reinterpret_cast<const char*>(table(STRINGS, h.stringBlockSize));
    m_parameterCount = h.parameterCount;
    m_annotationCount = h.annotationCount;
    m_parameters = reinterpret_cast<const S_PE_PARAMETER*>(table(PARAMETERS, h.parameterCount));
    m_annotations = reinterpret_cast<const S_PE_ANNOTATION*>(table(ANNOTATIONS, h.annotationCount));
    m_values = table(VALUES, h.valueBlockSize);
    m_textureCount = h.textureCount;
    m_renderTargetCount = h.renderTargetCount;
    m_textures = reinterpret_cast<const S_PE_TEXTURE*>(table(TEXTURES, h.textureCount));
    m_renderTargets = reinterpret_cast<const S_PE_RENDER_TARGET*>(table(TARGETS, h.renderTargetCount));
    m_samplerCount = h.samplerCount;
    m_samplers = reinterpret_cast<const S_PE_SAMPLER*>(table(SAMPLERS, h.samplerCount));
    m_samplerStates = reinterpret_cast<const S_PE_SAMPLER_STATE*>(table(STATES, h.samplerCount));
    m_techniqueCount = h.techniqueCount;
    m_techniques = reinterpret_cast<const S_PE_TECHNIQUE*>(table(TECHNIQUES, h.techniqueCount));
    m_parameterUsage =
        reinterpret_cast<const S_PE_USAGE*>(table(PARAMETER_USAGE, uint32_t(h.parameterCount) * h.techniqueCount));
    m_samplerUsage =
        reinterpret_cast<const S_PE_USAGE*>(table(SAMPLER_USAGE, uint32_t(h.samplerCount) * h.techniqueCount));
    m_passCount = h.passCount;
    m_functorCount = h.functorCount;
    m_passStateCount = h.passStateCount;
    m_passes = reinterpret_cast<const S_PE_PASS*>(table(PASSES, h.passCount));
    m_functors = reinterpret_cast<const S_PE_FUNCTOR*>(table(FUNCTORS, h.functorCount));
    m_passStates = reinterpret_cast<const S_PE_PASS_STATE*>(table(PASS_STATES, h.passStateCount));
    return true;
}

// Everything later code indexes with is checked here, once.
bool CPostEffectShader::checkTables(const char** error) const {
    const S_PE_HEADER& h = m_header;
    // A string block that ends in a NUL terminates every name that starts inside it.
    if (m_stringBlockSize != 0 && m_strings[m_stringBlockSize - 1] != '\0')
        return postEffectFail(error, "string block not terminated");
    for (uint32_t i = 0; i < m_parameterCount; ++i) {
        const S_PE_PARAMETER& p = m_parameters[i];
        if (p.typeCode >= kPostEffectTypeCount)
            return postEffectFail(error, "parameter type code out of range");
        // The no-index value means the parameter has no annotation and is let through; other
        // values must name a record.
        if (p.annotation != kPostEffectNoIndex && p.annotation >= m_annotationCount)
            return postEffectFail(error, "annotation index out of range");
        // The sum is taken in 64 bits because a 32-bit one could wrap: offset 0xFFFFFFF0 plus size
        // 0x20 would come out as 0x10 and pass. getParameterValue adds the offset without a test
        // of its own.
        if (uint64_t(p.valueOffset) + p.valueSize > h.valueBlockSize)
            return postEffectFail(error, "default value outside the value block");
    }
    for (uint32_t i = 0; i < m_textureCount; ++i) {
        const S_PE_TEXTURE& t = m_textures[i];
        if (t.kind > kPostEffectTextureInput)
            return postEffectFail(error, "unknown texture kind");
        // A texture may go without a description at this point; the next test then allows that for
        // inputs alone.
        if (t.renderTarget != kPostEffectNoIndex && t.renderTarget >= m_renderTargetCount)
            return postEffectFail(error, "render-target description index out of range");
        // Kinds 0-4 are render targets sized from their description.
        if (t.kind != kPostEffectTextureInput && t.renderTarget == kPostEffectNoIndex)
            return postEffectFail(error, "render target without a description");
    }
    for (uint32_t i = 0; i < m_samplerCount; ++i) {
        // A sampler names its state by index, and the state table has as many records as the
        // sampler table, so the sampler count is the limit for both.
        if (m_samplers[i].state >= m_samplerCount)
            return postEffectFail(error, "sampler-state index out of range");
        // There is no "none" value here: each state must name an existing texture, so a package
        // with samplers but no textures is refused.
        if (m_samplerStates[i].texture >= m_textureCount)
            return postEffectFail(error, "sampler texture index out of range");
    }
    const uint32_t maxPasses = isVersion3100() ? kPostEffectMaxPasses3100 : kPostEffectMaxPasses;
    uint32_t passSum = 0;
    // Techniques must own back-to-back runs of passes. Pass counts 2, 3 and 1 need first passes 0,
    // 2 and 5 and a total of 6, which lets firstPass + pass serve as the global pass number.
    for (uint32_t i = 0; i < m_techniqueCount; ++i) {
        const S_PE_TECHNIQUE& t = m_techniques[i];
        if (t.passCount > maxPasses)
            return postEffectFail(error, "too many passes in a technique");
        if (t.firstPass != passSum)
            return postEffectFail(error, "technique first pass does not follow the one before");
        passSum += t.passCount;
    }
    if (passSum != m_passCount)
        return postEffectFail(error, "technique pass counts do not add up to the pass count");
    // The functor table is either empty or has one record per pass. That rule lets
    // getFunctorArguments and getFunctorTypeName index it by global pass number.
    if (m_functorCount != 0 && m_functorCount != m_passCount)
        return postEffectFail(error, "functor records do not match the passes");
    // Unlike functors, pass states have no empty form: a package with passes must bring one state
    // for each.
    if (m_passStateCount != m_passCount)
        return postEffectFail(error, "pass render states do not match the passes");
    for (uint32_t i = 0; i < m_passCount; ++i) {
        const S_PE_PASS& p = m_passes[i];
        // The shader programs are not among the tables placed here, so the indices are held
        // against the counts in the header.
        if (p.vertexShader >= h.vertexShaderCount || p.pixelShader >= h.pixelShaderCount)
            return postEffectFail(error, "pass shader index out of range");
        // With an empty functor table the no-index value is the one thing a pass can hold.
        if (p.functor != kPostEffectNoIndex && p.functor >= m_functorCount)
            return postEffectFail(error, "pass functor index out of range");
    }
    for (uint32_t i = 0; i < m_functorCount; ++i) {
        const uint32_t sampling = m_functors[i].samplingParameter;
        if (sampling != kPostEffectNoParameter && sampling >= m_parameterCount)
            return postEffectFail(error, "sampling-offset parameter out of range");
    }
    return true;
}

// Turns the usage tables, which are asked by technique and item, into short lists per pass. It
// walks them twice, first to count and then to fill, with the same test both times, so the lists
// fill the allocation exactly.
bool CPostEffectShader::buildPassBindings(const char** error) {
    uint64_t parameterBindings = 0, samplerBindings = 0;
    for (uint32_t t = 0; t < m_techniqueCount; ++t) {
        for (uint32_t p = 0; p < m_techniques[t].passCount; ++p) {
            // The usage getters return null just for indices out of range, and these loops stay
            // within both counts, so the results can be used without a test.
            for (uint32_t k = 0; k < m_parameterCount; ++k)
                parameterBindings += isPassUsing(*getParameterUsage(t, k), p) ? 1 : 0;
            for (uint32_t k = 0; k < m_samplerCount; ++k)
                samplerBindings += isPassUsing(*getSamplerUsage(t, k), p) ? 1 : 0;
        }
    }
    // One buffer holds four parts in a row: texture slots, pass bindings, parameter entries and
    // sampler entries. With 8-byte pointers, 3 textures take 24 bytes, rounded up to 32 before the
    // bindings start.
    const uint64_t slotBytes = alignUp(uint64_t(m_textureCount) * sizeof(CDX11Texture*));
    const uint64_t passBytes = alignUp(uint64_t(m_passCount) * sizeof(S_PE_PASS_BINDING));
    const uint64_t total = slotBytes + passBytes + parameterBindings * sizeof(S_PE_PARAMETER_BINDING) +
                           samplerBindings * sizeof(S_PE_SAMPLER_BINDING);
    // The zero fill is the starting state: no shaders or textures set, and each pass with two
    // empty lists.
    m_bindingBuffer = static_cast<uint8_t*>(m_allocator->allocateZero(total != 0 ? total : 1, kPostEffectAllocTag));
    if (m_bindingBuffer == nullptr)
        return postEffectFail(error, "binding allocation failed");
    if (m_textureCount != 0)
        m_textureSlots = reinterpret_cast<CDX11Texture**>(m_bindingBuffer);
    m_passBindings = m_passCount != 0 ? reinterpret_cast<S_PE_PASS_BINDING*>(m_bindingBuffer + slotBytes) : nullptr;
    auto* parameters = reinterpret_cast<S_PE_PARAMETER_BINDING*>(m_bindingBuffer + slotBytes + passBytes);
    // The sampler entries begin where the counted parameter entries end, so the first count must
    // match what the loops below write.
    auto* samplers = reinterpret_cast<S_PE_SAMPLER_BINDING*>(parameters + parameterBindings);
    // Counts passes across techniques in table order, which checkTables has made equal to
    // firstPass + p.
    uint32_t global = 0;
    for (uint32_t t = 0; t < m_techniqueCount; ++t) {
        for (uint32_t p = 0; p < m_techniques[t].passCount; ++p, ++global) {
            S_PE_PASS_BINDING& binding = m_passBindings[global];
            for (uint32_t k = 0; k < m_parameterCount; ++k) {
                if (!isPassUsing(*getParameterUsage(t, k), p))
                    continue;
                // The first hit marks where the pass's list starts. Entries of one pass are
                // written one after another, so a start and a count describe the list; a pass with
                // no hits keeps a null list and a count of 0.
                if (binding.parameterCount == 0)
                    binding.parameters = parameters;
                // Just the parameter index is known now. The type, locations and register word
                // wait for bindPassResources, which needs the shaders.
                parameters->parameter = uint16_t(k);
                ++parameters;
                ++binding.parameterCount;
            }
            for (uint32_t k = 0; k < m_samplerCount; ++k) {
                if (!isPassUsing(*getSamplerUsage(t, k), p))
                    continue;
                if (binding.samplerCount == 0)
                    binding.samplers = samplers;
                samplers->sampler = uint16_t(k);
                ++samplers;
                ++binding.samplerCount;
            }
        }
    }
    return true;
}

// ---- records ----

const char* CPostEffectShader::getString(uint32_t offset) const {
    // An offset inside the block always reaches a terminator, because checkTables refuses a block
    // whose last byte is not NUL. An offset outside it gives null.
    return offset < m_stringBlockSize ? m_strings + offset : nullptr;
}
const S_PE_PARAMETER* CPostEffectShader::getParameter(uint32_t i) const {
    return i < m_parameterCount ? &m_parameters[i] : nullptr;
}
const S_PE_ANNOTATION* CPostEffectShader::getAnnotation(uint32_t i) const {
    return i < m_annotationCount ? &m_annotations[i] : nullptr;
}
const S_PE_TEXTURE* CPostEffectShader::getTexture(uint32_t i) const {
    return i < m_textureCount ? &m_textures[i] : nullptr;
}
const S_PE_RENDER_TARGET* CPostEffectShader::getRenderTarget(uint32_t i) const {
    return i < m_renderTargetCount ? &m_renderTargets[i] : nullptr;
}
const S_PE_SAMPLER* CPostEffectShader::getSampler(uint32_t i) const {
    return i < m_samplerCount ? &m_samplers[i] : nullptr;
}
// Takes a state index, as stored in a sampler's state field, which need not equal the index of the
// sampler.
const S_PE_SAMPLER_STATE* CPostEffectShader::getSamplerState(uint32_t i) const {
    return i < m_samplerCount ? &m_samplerStates[i] : nullptr;
}
const S_PE_TECHNIQUE* CPostEffectShader::getTechnique(uint32_t i) const {
    return i < m_techniqueCount ? &m_techniques[i] : nullptr;
}
const S_PE_PASS* CPostEffectShader::getPass(uint32_t i) const { return i < m_passCount ? &m_passes[i] : nullptr; }
const S_PE_FUNCTOR* CPostEffectShader::getFunctor(uint32_t i) const {
    return i < m_functorCount ? &m_functors[i] : nullptr;
}
const S_PE_PASS_STATE* CPostEffectShader::getPassState(uint32_t i) const {
    return i < m_passStateCount ? &m_passStates[i] : nullptr;
}
// The table is stored technique by technique. With 10 parameters, technique 2 and parameter 3 are
// found at 2 * 10 + 3 = 23.
const S_PE_USAGE* CPostEffectShader::getParameterUsage(uint32_t technique, uint32_t parameter) const {
    if (technique >= m_techniqueCount || parameter >= m_parameterCount)
        return nullptr;
    return &m_parameterUsage[technique * m_parameterCount + parameter];
}
const S_PE_USAGE* CPostEffectShader::getSamplerUsage(uint32_t technique, uint32_t sampler) const {
    if (technique >= m_techniqueCount || sampler >= m_samplerCount)
        return nullptr;
    return &m_samplerUsage[technique * m_samplerCount + sampler];
}
// Hands out a writable binding even though the method is const; setPassShaders changes the binding
// through it.
S_PE_PASS_BINDING* CPostEffectShader::getPassBinding(uint32_t k) const {
    return k < m_passCount ? &m_passBindings[k] : nullptr;
}
// The index is a position in the pass's own list, not a sampler number; the entry's sampler field
// holds that number.
const S_PE_SAMPLER_BINDING* CPostEffectShader::getSamplerBinding(uint32_t k, uint32_t index) const {
    const S_PE_PASS_BINDING* binding = getPassBinding(k);
    return binding != nullptr && index < binding->samplerCount ? &binding->samplers[index] : nullptr;
}

// ---- descriptions ----

template <typename T>
const T* CPostEffectShader::findByName(const T* records, uint32_t count, const char* name, uint32_t* index) const {
    // Matching is by hash alone, without comparing text, and the first record with that hash wins.
    // On a miss index is left as it was, so callers test the result before using it.
    const uint32_t hash = postEffectNameHash(name);
    for (uint32_t i = 0; i < count; ++i) {
        if (records[i].nameHash == hash) {
            *index = i;
            return &records[i];
        }
    }
    return nullptr;
}

bool CPostEffectShader::getParameterDesc(uint32_t index, S_PE_PARAMETER_DESC* desc) const {
    *desc = {};
    const S_PE_PARAMETER* p = getParameter(index);
    // A parameter that is not exposed is answered like one that does not exist, with desc left
    // cleared.
    if (p == nullptr || p->exposed == 0)
        return false;
    desc->name = getString(p->name);
    // A semantic hash of zero marks a parameter without a semantic, so the offset beside it is not
    // looked up.
    desc->semantic = p->semanticHash != 0 ? getString(p->semantic) : nullptr;
    desc->userWord = p->userWord;
    desc->typeCode = p->typeCode;
    desc->userBytes[0] = p->userByte24;
    desc->userBytes[1] = p->userByte25;
    // The third of the user bytes is the element count, which has no field of its own in the
    // description.
    desc->userBytes[2] = p->elementCount;
    desc->userBytes[3] = p->userByte27;
    desc->hasAnnotation = p->annotation != kPostEffectNoIndex;
    desc->valueSize = p->valueSize;
    return true;
}

bool CPostEffectShader::findParameterDesc(const char* name, S_PE_PARAMETER_DESC* desc) const {
    uint32_t index = 0;
    *desc = {};
    // The index is filled by the search before the second call reads it. A name that exists but is
    // not exposed also gives false here.
    return findByName(m_parameters, m_parameterCount, name, &index) != nullptr && getParameterDesc(index, desc);
}

// Unlike getParameterDesc, this answers for parameters that are not exposed too. The result points
// at the default value inside the package, so it must not be freed or kept after the package is
// gone.
const void* CPostEffectShader::getParameterValue(uint32_t index, uint32_t* size) const {
    const S_PE_PARAMETER* p = getParameter(index);
    // The size is written before any return, so a caller that gets null still reads a definite
    // size, which is then 0.
    if (size != nullptr)
        *size = p != nullptr ? p->valueSize : 0;
    if (p == nullptr || m_values == nullptr || p->valueSize == 0)
        return nullptr;
    return m_values + p->valueOffset;
}

const void* CPostEffectShader::findParameterValue(const char* name, uint32_t* size) const {
    uint32_t index = 0;
    if (findByName(m_parameters, m_parameterCount, name, &index) == nullptr) {
        if (size != nullptr)
            *size = 0;
        return nullptr;
    }
    return getParameterValue(index, size);
}

bool CPostEffectShader::getParameterAnnotation(uint32_t index, S_PE_ANNOTATION_DESC* desc) const {
    *desc = {};
    const S_PE_PARAMETER* p = getParameter(index);
    // The annotation index goes through the bounds test of getAnnotation, so an index past the
    // table ends as false and not as a bad read.
    const S_PE_ANNOTATION* a = p != nullptr ? getAnnotation(p->annotation) : nullptr;
    if (a == nullptr)
        return false;
    // Bit s of the flags says whether string s is present. Flags of 5, binary 101, give strings 0
    // and 2 and leave string 1 null.
    for (int s = 0; s < 3; ++s)
        desc->strings[s] = (a->flags >> s & 1) != 0 ? getString(a->strings[s]) : nullptr;
    // The values are copied whatever the flags say, as the flags are consulted for the strings
    // alone.
    std::memcpy(desc->values, a->values, sizeof desc->values);
    return true;
}

bool CPostEffectShader::findParameterAnnotation(const char* name, S_PE_ANNOTATION_DESC* desc) const {
    uint32_t index = 0;
    *desc = {};
    return findByName(m_parameters, m_parameterCount, name, &index) != nullptr && getParameterAnnotation(index, desc);
}

bool CPostEffectShader::getTextureDesc(uint32_t index, S_PE_TEXTURE_DESC* desc) const {
    *desc = {};
    const S_PE_TEXTURE* t = getTexture(index);
    if (t == nullptr)
        return false;
    desc->name = getString(t->name);
    desc->semantic = t->semanticHash != 0 ? getString(t->semantic) : nullptr;
    desc->kind = t->kind;
    desc->hasRenderTarget = t->renderTarget != kPostEffectNoIndex;
    return true;
}

bool CPostEffectShader::findTextureDesc(const char* name, S_PE_TEXTURE_DESC* desc) const {
    uint32_t index = 0;
    *desc = {};
    return findByName(m_textures, m_textureCount, name, &index) != nullptr && getTextureDesc(index, desc);
}

// The index is that of a texture, not of a description: the texture record leads to the
// description, and several textures may share one. A texture without one gives false.
bool CPostEffectShader::getRenderTargetDesc(uint32_t textureIndex, S_PE_RENDER_TARGET_DESC* desc) const {
    *desc = {};
    const S_PE_TEXTURE* t = getTexture(textureIndex);
    const S_PE_RENDER_TARGET* r = t != nullptr ? getRenderTarget(t->renderTarget) : nullptr;
    if (r == nullptr)
        return false;
    *desc = {r->format, r->width, r->height, r->widthScale, r->heightScale, r->optionA};
    return true;
}

bool CPostEffectShader::findRenderTargetDesc(const char* textureName, S_PE_RENDER_TARGET_DESC* desc) const {
    uint32_t index = 0;
    *desc = {};
    return findByName(m_textures, m_textureCount, textureName, &index) != nullptr && getRenderTargetDesc(index, desc);
}

bool CPostEffectShader::getSamplerDesc(uint32_t index, S_PE_SAMPLER_DESC* desc) const {
    *desc = {};
    const S_PE_SAMPLER* s = getSampler(index);
    if (s == nullptr)
        return false;
    desc->name = getString(s->name);
    desc->secondName = getString(s->secondName);
    // The state is found through the sampler's own index field. The description carries a pointer
    // into the package, not a copy.
    desc->state = getSamplerState(s->state);
    return true;
}

bool CPostEffectShader::findSamplerDesc(const char* name, S_PE_SAMPLER_DESC* desc) const {
    uint32_t index = 0;
    *desc = {};
    // The search uses the hash of the first name; a sampler cannot be found by its second name
    // here.
    return findByName(m_samplers, m_samplerCount, name, &index) != nullptr && getSamplerDesc(index, desc);
}

bool CPostEffectShader::getTechniqueDesc(uint32_t index, S_PE_TECHNIQUE_DESC* desc) const {
    *desc = {};
    const S_PE_TECHNIQUE* t = getTechnique(index);
    if (t == nullptr)
        return false;
    *desc = {getString(t->name), t->passCount};
    return true;
}

bool CPostEffectShader::findTechniqueDesc(const char* name, S_PE_TECHNIQUE_DESC* desc) const {
    uint32_t index = 0;
    *desc = {};
    return findByName(m_techniques, m_techniqueCount, name, &index) != nullptr && getTechniqueDesc(index, desc);
}

// Takes a global pass number. Start from getGlobalPassNumber when the pass is known by technique.
bool CPostEffectShader::getPassDesc(uint32_t globalPass, S_PE_PASS_DESC* desc) const {
    *desc = {};
    const S_PE_PASS* p = getPass(globalPass);
    if (p == nullptr)
        return false;
    *desc = {getString(p->name), p->value};
    return true;
}

bool CPostEffectShader::findPassDesc(const char* name, S_PE_PASS_DESC* desc) const {
    uint32_t index = 0;
    *desc = {};
    // The search runs over the passes of all techniques, so when two techniques use the same pass
    // name the earlier one is found.
    return findByName(m_passes, m_passCount, name, &index) != nullptr && getPassDesc(index, desc);
}

// ---- passes and functors ----

int32_t CPostEffectShader::getGlobalPassNumber(uint32_t technique, uint32_t pass) const {
    const S_PE_TECHNIQUE* t = getTechnique(technique);
    // The test against passCount keeps a too-large pass from running into the next technique. A
    // first pass of 5 and pass 1 give 6; anything out of range gives -1, which callers must test
    // before the cast to unsigned.
    return t != nullptr && pass < t->passCount ? int32_t(t->firstPass + pass) : -1;
}

uint32_t CPostEffectShader::getTechniquePassCount(uint32_t technique) const {
    const S_PE_TECHNIQUE* t = getTechnique(technique);
    return t != nullptr ? t->passCount : 0;
}

// Follows the functor index stored in the pass, so a pass marked as having none gives null even
// when the functor table is filled.
const S_PE_FUNCTOR* CPostEffectShader::getPassFunctorRecord(uint32_t technique, uint32_t pass) const {
    const int32_t global = getGlobalPassNumber(technique, pass);
    const S_PE_PASS* p = global >= 0 ? getPass(uint32_t(global)) : nullptr;
    return p != nullptr && p->functor != kPostEffectNoIndex ? getFunctor(p->functor) : nullptr;
}

const void* CPostEffectShader::getFunctorArguments(uint32_t technique, uint32_t pass) const {
    const int32_t global = getGlobalPassNumber(technique, pass);
    // Indexes the functor table by global pass number and does not read the pass's own functor
    // index, unlike getPassFunctorRecord. With an empty table the result is null.
    const S_PE_FUNCTOR* f = global >= 0 ? getFunctor(uint32_t(global)) : nullptr;
    return f != nullptr ? f->arguments : nullptr;
}

const char* CPostEffectShader::getFunctorTypeName(uint32_t technique, uint32_t pass) const {
    const int32_t global = getGlobalPassNumber(technique, pass);
    const S_PE_FUNCTOR* f = global >= 0 ? getFunctor(uint32_t(global)) : nullptr;
    return f != nullptr ? getString(f->typeName) : nullptr;
}

// Adds up the plain value sizes of the exposed parameters with no padding between them: values of
// 16, 4 and 12 bytes give 32 bytes and a count of 3. The count is optional.
uint32_t CPostEffectShader::getExposedParameterSize(uint32_t* count) const {
    uint32_t bytes = 0, exposed = 0;
    for (uint32_t i = 0; i < m_parameterCount; ++i) {
        if (m_parameters[i].exposed != 0) {
            bytes += m_parameters[i].valueSize;
            ++exposed;
        }
    }
    if (count != nullptr)
        *count = exposed;
    return bytes;
}

uint32_t CPostEffectShader::countTexturesOfKind(uint32_t kind) const {
    uint32_t count = 0;
    for (uint32_t i = 0; i < m_textureCount; ++i)
        count += m_textures[i].kind == kind ? 1 : 0;
    return count;
}

// Stores the numbers unchecked. A separate flag marks the override as set, so 0 or a negative size
// still counts as one.
void CPostEffectShader::setSizeOverride(int32_t width, int32_t height) {
    m_hasSizeOverride = true;
    m_overrideWidth = width;
    m_overrideHeight = height;
}

bool CPostEffectShader::getSizeOverride(int32_t* width, int32_t* height) const {
    // Without an override the outputs are not written, so a caller can preset them with its own
    // size.
    if (!m_hasSizeOverride)
        return false;
    *width = m_overrideWidth;
    *height = m_overrideHeight;
    return true;
}

void CPostEffectShader::setPassShaders(uint32_t globalPass, CPostEffectVertexShader* vertexShader,
                                       CDX11HLPixelShader* pixelShader) {
    // A pass number out of range is ignored without a sign to the caller, and no reference is
    // taken in that case.
    S_PE_PASS_BINDING* binding = getPassBinding(globalPass);
    if (binding == nullptr)
        return;
    // New references are taken before the old ones are dropped. If the same shader is set again
    // and the pass holds its last reference, releasing first would destroy it.
    if (vertexShader != nullptr)
        vertexShader->addRef();
    if (pixelShader != nullptr)
        pixelShader->addRef();
    if (binding->vertexShader != nullptr)
        binding->vertexShader->release();
    if (binding->pixelShader != nullptr)
        binding->pixelShader->release();
    // The locations and slots of the pass are not refreshed here, so bindPassResources has to run
    // after the shaders change.
    binding->vertexShader = vertexShader;
    binding->pixelShader = pixelShader;
}

// Looks up, for each pass, where its parameters and samplers live in the shaders now set on it. It
// can be run again, since the locations and slots are written anew each time, and a name that is
// not found does not make it fail.
bool CPostEffectShader::bindPassResources() {
    for (uint32_t k = 0; k < m_passCount; ++k) {
        S_PE_PASS_BINDING& binding = m_passBindings[k];
        CDX11HLPixelShader* pixel = binding.pixelShader;
        // A pass may lack either shader. The lookups below then give location 0 for that side.
        CDX11HLVertexShader* vertex = binding.vertexShader != nullptr ? binding.vertexShader->getDeviceShader() : nullptr;
        for (uint32_t i = 0; i < binding.parameterCount; ++i) {
            S_PE_PARAMETER_BINDING& entry = binding.parameters[i];
            // The record is not tested for null because the entry's index was written by
            // buildPassBindings from a loop over the same table.
            const S_PE_PARAMETER* record = getParameter(entry.parameter);
            const char* name = getString(record->name);
            entry.typeCode = record->typeCode;
            // Location 0 stands for "not in this program", so a parameter may be known to one
            // program, to both or to neither.
            entry.pixelLocation = pixel != nullptr && name != nullptr ? pixel->getConstantHandle(name) : 0;
            entry.vertexLocation = vertex != nullptr && name != nullptr ? vertex->getConstantHandle(name) : 0;
            // A pass lists the parameters its programs read: one that neither program declares is
            // counted (the pixel program answers the count, the vertex one without it).
            if (entry.pixelLocation == 0 && entry.vertexLocation == 0 && name != nullptr) {
                if (pixel != nullptr)
                    pixel->requireConstantHandle(name);
                else if (vertex != nullptr)
                    vertex->requireConstantHandle(name);
            }
            if (entry.pixelLocation != 0 || entry.vertexLocation != 0) {
                // When both programs have the parameter, the pixel location decides the register
                // word.
                const uint32_t from = entry.pixelLocation != 0 ? entry.pixelLocation : entry.vertexLocation;
                entry.registerWord = uint16_t(getConstantHandleCount(from));
            }
        }
        for (uint32_t i = 0; i < binding.samplerCount; ++i) {
            S_PE_SAMPLER_BINDING& entry = binding.samplers[i];
            // The texture name built below turns "sDiffuse" into "tDiffuse", while "Noise", with
            // no leading "s", becomes "tNoise". A sampler without a name is not looked up.
            const char* name = getString(getSampler(entry.sampler)->name);
            // The texture paired with the sampler: its name with "t" for the sampler's leading "s".
            const std::string texture = name == nullptr ? std::string()
                                        : name[0] == 's' ? "t" + std::string(name + 1)
                                                         : "t" + std::string(name);
            uint32_t slot = 0;
            // Samplers are resolved against the pixel program alone; a pass without one leaves its
            // samplers marked as not found.
            const bool found = pixel != nullptr && name != nullptr &&
                               pixel->requireSamplerOrTextureSlot(name, texture.c_str(), &slot);
            entry.found = found ? 1 : 0;
            // Slot 0 can be a real slot as well as the filler for a miss, so read found before
            // pixelSlot.
            entry.pixelSlot = found ? slot : 0;
        }
    }
    return true;
}

bool CPostEffectShader::pushRenderTargets(CDX11SynergisticGraphicsContext* context, CDX11Texture* const* targets,
                                          CDX11Texture* depth, uint32_t count, bool wholeTarget,
                                          uint32_t clearFlags, uint32_t clearColor, float clearDepth,
                                          uint32_t stencil) {
    // A null target list is fine when count is 0, which allows a push with depth alone. The upper
    // limit protects the fixed array below.
    if (context == nullptr || (targets == nullptr && count != 0) || count > kMaxColorTargets)
        return false;
    // Starts out all null, so a null texture in the list gives an empty place and keeps the later
    // targets in their positions.
    CDX11Surface* surfaces[kMaxColorTargets] = {};
    for (uint32_t i = 0; i < count; ++i)
        surfaces[i] = targets[i] != nullptr ? targets[i]->getSurface(0) : nullptr;
    // As with the colour targets, surface 0 of the texture is the one used.
    CDX11Surface* depthSurface = depth != nullptr ? depth->getSurface(0) : nullptr;
    return context->pushRenderTargets(surfaces, depthSurface, count, wholeTarget, clearFlags, clearColor, clearDepth,
                                      stencil);
}

// The strict form of pushRenderTargets: at least one target, none missing, one format for all and
// that format on a short list. Nothing is pushed unless all of this holds; the depth texture is
// passed on untested.
bool CPostEffectShader::pushRenderTargetsChecked(CDX11SynergisticGraphicsContext* context,
                                                 CDX11Texture* const* targets, CDX11Texture* depth, uint32_t count) {
    if (context == nullptr || targets == nullptr || count == 0 || count > kMaxColorTargets)
        return false;
    uint32_t format = 0;
    for (uint32_t i = 0; i < count; ++i) {
        if (targets[i] == nullptr || targets[i]->getSurface(0) == nullptr)
            return false;
        const uint32_t code = targets[i]->getFormatCode();
        // The first target sets the format that the others are compared with, so the switch below
        // has one code to judge.
        if (i == 0)
            format = code;
        if (code != format)
            return false;
    }
    // Codes 2 to 4 and 11 to 13 are accepted; another code is refused even when the targets agree
    // on it.
    switch (format) {
    case 2: case 3: case 4: case 11: case 12: case 13:
        break;
    default:
        return false;
    }
    // The clear and whole-target arguments are left to their defaults; a caller that needs others
    // must use pushRenderTargets directly.
    return pushRenderTargets(context, targets, depth, count);
}

} // namespace vxgl
