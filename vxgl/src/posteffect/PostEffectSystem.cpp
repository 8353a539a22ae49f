// The post-effect system: the creator chain, loading a package into a post effect (block layout,
// functors, render targets, shader section) and rendering it.
#include "vxgl/posteffect/PostEffectSystem.h"

#include <cstring>
#include <new>

#include "vxgl/dx11/GraphicsDevice.h"
#include "vxgl/dx11/ShaderObjects.h"
#include "vxgl/dx11/Texture.h"
#include "vxgl/file/Stream.h"
#include "vxgl/memory/AllocCategory.h"
#include "vxgl/posteffect/PostEffectParamContainer.h"
#include "vxgl/posteffect/PostEffectTechnique.h"
#include "vxgl/posteffect/PostEffectTextureCreator.h"
#include "vxgl/system/System.h"

namespace vxgl {

namespace {

// Shader blobs and shader counts beyond these are refused before the scratch area is made.
constexpr uint32_t kMaxShaderBytes = 16u << 20;
constexpr uint32_t kMaxShaderEntries = 0xFFFF;
// The largest side of a 2D texture on the hardware class the packages are made for.
constexpr uint32_t kMaxTargetSide = 16384;

CPostEffectSystem* g_system = nullptr;

// Rounds up to a multiple of 16: 17 becomes 32, while 16 and 0 stay as they are.
// CPostEffect::create measures with it and build advances with it, so both must round the same
// pieces or the objects would overlap.
size_t alignBlock(size_t bytes) { return (bytes + 15) / 16 * 16; }

// A null name and an empty one both come back as null, which marks a pass without a functor.
// Measuring and building share this test, so they skip the same passes.
const char* functorNameOf(const CPostEffectShader* package, uint32_t technique, uint32_t pass) {
    const char* name = package->getFunctorTypeName(technique, pass);
    return name != nullptr && name[0] != '\0' ? name : nullptr;
}

} // namespace

// ---- system ----

CPostEffectSystem* CPostEffectSystem::getInstance() { return g_system; }

// While a system exists it is returned as it is: the arguments are ignored and its count is not
// raised. Null comes back when there is no allocator, no memory or no quad.
CPostEffectSystem* CPostEffectSystem::create(IMemoryAllocator* allocator, CDX11GraphicsDevice* device) {
    if (g_system != nullptr)
        return g_system;
    if (allocator == nullptr && getSystem() != nullptr)
        allocator = getSystem()->getAllocator();
    if (allocator == nullptr)
        return nullptr;
    void* memory = allocator->allocateZero(sizeof(CPostEffectSystem), kPostEffectAllocTag);
    if (memory == nullptr)
        return nullptr;
    auto* system = new (memory) CPostEffectSystem();
    // The allocator is stored before initialize runs because destroySelf needs it to free the
    // block when initialize fails.
    system->m_allocator = allocator;
    if (device != nullptr)
        device->addRef();
    system->m_device = device;
    if (!system->initialize()) {
        system->destroySelf();
        return g_system;
    }
    system->m_refCount.store(1, std::memory_order_relaxed);
    g_system = system;
    return system;
}

bool CPostEffectSystem::initialize() {
    if (!m_vertexShaders.createQuad(m_device))
        return false;
    IPostEffectFunctorCreator* const* creators = getBuiltInPostEffectCreators();
    for (int i = 0; i < kBuiltInPostEffectCreatorCount; ++i)
        registerFunctorCreator(creators[i]);
    return true;
}

// The vertex shader store is cleared while the system still holds its device reference. The
// texture creator keeps a device reference of its own, so it may go after the device is released
// here.
CPostEffectSystem::~CPostEffectSystem() {
    m_vertexShaders.clear();
    if (m_device != nullptr)
        m_device->release();
    setTextureCreator(nullptr);
}

void CPostEffectSystem::destroySelf() {
    // Every creator of the chain is unlinked, so that a later system links them again.
    for (IPostEffectFunctorCreator* walk = m_functorCreators; walk != nullptr;) {
        // The successor is read before the link is cut, otherwise the walk would end after the
        // first creator.
        IPostEffectFunctorCreator* next = walk->getNext();
        walk->setNext(nullptr);
        walk = next;
    }
    m_functorCreators = nullptr;
    IMemoryAllocator* allocator = m_allocator;
    if (g_system == this)
        g_system = nullptr;
    this->~CPostEffectSystem();
    allocator->free(this);
}

// Appends at the tail. The walk stops early at the creator itself if it is already linked, so
// registering it twice changes nothing; linking it again behind itself would turn the chain into a
// loop.
void CPostEffectSystem::registerFunctorCreator(IPostEffectFunctorCreator* creator) {
    if (creator == nullptr)
        return;
    if (m_functorCreators == nullptr) {
        m_functorCreators = creator;
        return;
    }
    IPostEffectFunctorCreator* walk = m_functorCreators;
    while (walk != creator && walk->getNext() != nullptr)
        walk = walk->getNext();
    if (walk != creator)
        walk->setNext(creator);
}

// A size of 0 means that a creator does not know the type. The first one in chain order with
// another answer wins, so an earlier creator hides a later one for the same id.
IPostEffectFunctorCreator* CPostEffectSystem::findCreator(int32_t typeId) const {
    for (IPostEffectFunctorCreator* walk = m_functorCreators; walk != nullptr; walk = walk->getNext())
        if (walk->getSize(typeId) != 0)
            return walk;
    return nullptr;
}

// Takes the first functor a creator builds, in chain order, and adds one reference for the caller.
// The memory must hold at least getFunctorSize bytes for the same name. If no creator builds the
// type, the result is null and size is 0.
CPostEffectFunctor* CPostEffectSystem::createFunctor(void* memory, const char* typeName, size_t* size) {
    const int32_t id = computePostEffectTypeId(typeName);
    if (size != nullptr)
        *size = 0;
    for (IPostEffectFunctorCreator* walk = m_functorCreators; walk != nullptr; walk = walk->getNext()) {
        CPostEffectFunctor* functor = walk->construct(memory, id);
        if (functor == nullptr)
            continue;
        if (size != nullptr)
            *size = walk->getSize(id);
        functor->addRef();
        return functor;
    }
    return nullptr;
}

size_t CPostEffectSystem::getFunctorSize(const char* typeName) const {
    IPostEffectFunctorCreator* creator = findCreator(computePostEffectTypeId(typeName));
    return creator != nullptr ? creator->getSize(computePostEffectTypeId(typeName)) : 0;
}

// The new creator gets its reference before the old one loses its own, so passing the creator
// already set cannot drop its count to zero in between. Null just clears the member.
void CPostEffectSystem::setTextureCreator(CPostEffectTextureCreator* creator) {
    if (creator != nullptr)
        creator->addRef();
    if (m_textureCreator != nullptr)
        m_textureCreator->release();
    m_textureCreator = creator;
}

// The package comes off the stream first, and the shader section must follow directly in the same
// stream; making the targets in between reads nothing from it. If a later step fails, releasing
// the effect takes down what was built so far.
CPostEffect* CPostEffectSystem::loadPostEffect(IInputStream* stream, const S_PE_SIZE* sizeOverride,
                                               const char** error) {
    CPostEffect* effect = CPostEffect::create(m_allocator, m_device, stream, sizeOverride, error);
    if (effect == nullptr)
        return nullptr;
    if (!createResources(effect)) {
        postEffectFail(error, "render targets could not be made");
        effect->release();
        return nullptr;
    }
    if (!readShaderSection(effect, stream, error)) {
        effect->release();
        return nullptr;
    }
    return effect;
}

// Fills the texture list with the effect's own targets, then initializes the functors, which
// therefore find those targets in place. It fails without a texture creator, so one must be set
// before loadPostEffect is called.
bool CPostEffectSystem::createResources(CPostEffect* effect) {
    if (effect == nullptr || m_textureCreator == nullptr)
        return false;
    CPostEffectShader* package = effect->getPackage();
    m_textureCreator->beginFrame();
    for (uint32_t i = 0; i < package->getTextureCount(); ++i) {
        const S_PE_TEXTURE* record = package->getTexture(i);
        // Container targets reach the list later, through the bindings in CPostEffect::render, and
        // input textures have no list entry at all: CPostEffect::create leaves them out of the
        // capacity.
        if (record->kind == kPostEffectTextureContainerTarget || record->kind == kPostEffectTextureInput)
            continue;
        CDX11Texture* target = createRenderTarget(effect, i);
        if (target == nullptr)
            return false;
        const char* semantic = record->semanticHash != 0 ? package->getString(record->semantic) : nullptr;
        effect->getTextureList()->setTexture(int32_t(i), target, package->getString(record->name), semantic);
        // The list took its own reference, so the one from createRenderTarget is given back.
        target->release();
    }
    for (uint32_t t = 0; t < package->getTechniqueCount(); ++t) {
        CPostEffectTechnique* technique = effect->getTechnique(int32_t(t));
        for (uint32_t p = 0; technique != nullptr && p < package->getTechniquePassCount(t); ++p) {
            CPostEffectFunctor* functor = technique->getFunctor(p);
            if (functor != nullptr && !functor->initialize(effect, package, m_textureCreator, m_device))
                return false;
        }
    }
    m_textureCreator->endFrame();
    return true;
}

// Sizes are based on the back buffer, which the package's size override may replace. The caller
// owns a reference to the result; null means a missing record or description, or a refusal by the
// creator.
CDX11Texture* CPostEffectSystem::createRenderTarget(CPostEffect* effect, uint32_t index) {
    if (effect == nullptr || m_textureCreator == nullptr)
        return nullptr;
    CPostEffectShader* package = effect->getPackage();
    const S_PE_TEXTURE* record = package->getTexture(index);
    const S_PE_RENDER_TARGET* desc = record != nullptr ? package->getRenderTarget(record->renderTarget) : nullptr;
    if (desc == nullptr)
        return nullptr;
    int32_t baseWidth = m_device != nullptr ? int32_t(m_device->getBackBufferWidth()) : 0;
    int32_t baseHeight = m_device != nullptr ? int32_t(m_device->getBackBufferHeight()) : 0;
    package->getSizeOverride(&baseWidth, &baseHeight);
    // Sides a texture cannot have give 0, which the creator refuses.
    auto side = [](int32_t base, uint32_t field, float scale) -> uint32_t {
        // With a base of 1920, field 256 and scale 0 give 256; field 0 and scale 0 give 1920;
        // field 0 and scale 0.5 give 960. With a positive scale the field is an offset, so field
        // 16 and scale 0.5 give 976.
        uint32_t size = field != 0 ? field : uint32_t(base > 0 ? base : 0);
        if (scale > 0.0f) {
            const float scaled = float(base) * scale + float(field);
            // The range is tested on the float, because converting a value that uint32_t cannot
            // hold is undefined.
            size = scaled >= 1.0f && scaled <= float(kMaxTargetSide) ? uint32_t(scaled) : 0u;
        }
        return size <= kMaxTargetSide ? size : 0u;
    };
    const uint32_t width = side(baseWidth, desc->width, desc->widthScale);
    const uint32_t height = side(baseHeight, desc->height, desc->heightScale);
    // The description's flag (byte 22 is 0) goes to the creator as part of what a kept texture
    // must match; it is no sample count: the package's targets are single-sample.
    return m_textureCreator->acquire(width, height, desc->format, 0, desc->optionA != 0, desc->optionB != 0,
                                     record->kind, desc->notFlag == 0);
}

// The container must belong to this effect. The effect's own targets are made first; if that
// fails, the container's are not tried.
bool CPostEffectSystem::recreateResources(CPostEffect* effect, CPostEffectParamContainer* container) {
    if (effect == nullptr || container == nullptr || container->getEffect() != effect)
        return false;
    return createResources(effect) && container->createRenderTargets();
}

// Reads the pixel shader entries and then the vertex shader entries into temporary arrays, and
// assigns them to the passes once all have succeeded. On failure no pass is changed, and the
// stream stays wherever reading stopped.
bool CPostEffectSystem::readShaderSection(CPostEffect* effect, IInputStream* stream, const char** error) {
    CPostEffectShader* package = effect->getPackage();
    const S_PE_HEADER& header = package->getHeader();
    if (header.maxShaderSize > kMaxShaderBytes)
        return postEffectFail(error, "largest shader size too large");
    if (header.pixelShaderCount > kMaxShaderEntries || header.vertexShaderCount > kMaxShaderEntries)
        return postEffectFail(error, "too many shaders");
    // One block holds the shader bytes followed by both pointer arrays. With 8-byte pointers, a
    // largest shader of 1000 bytes, 3 pixel and 2 vertex shaders it takes 1008 + 40 + 1 = 1049
    // bytes. The extra byte keeps the request above zero when the sizes and counts are all 0.
    const uint64_t pointerBytes = (uint64_t(header.pixelShaderCount) + header.vertexShaderCount) * sizeof(void*);
    auto* scratch = static_cast<uint8_t*>(
        m_allocator->allocateZero(alignBlock(header.maxShaderSize) + pointerBytes + 1, kPostEffectAllocTag));
    if (scratch == nullptr)
        return postEffectFail(error, "shader scratch allocation failed");
    // Rounding the byte area keeps the pointers behind it aligned. Both arrays start zeroed, which
    // the cleanup at the end relies on to skip entries that were not made.
    auto** pixelShaders = reinterpret_cast<CDX11HLPixelShader**>(scratch + alignBlock(header.maxShaderSize));
    auto** vertexShaders = reinterpret_cast<CPostEffectVertexShader**>(pixelShaders + header.pixelShaderCount);
    bool ok = true;
    // An entry is a 4-byte length followed by that many bytes. The length is checked before the
    // second read, since scratch has room for maxShaderSize bytes ahead of the pointer arrays.
    for (uint32_t i = 0; ok && i < header.pixelShaderCount; ++i) {
        uint32_t length = 0;
        if (stream->read(&length, 0, 4) != 4 || length > header.maxShaderSize ||
            stream->read(scratch, 0, length) != length) {
            ok = postEffectFail(error, "pixel shader entry short or larger than the largest shader size");
            break;
        }
        pixelShaders[i] = createPixelShader(m_device, scratch, length);
        if (pixelShaders[i] == nullptr)
            ok = postEffectFail(error, "pixel shader could not be made");
    }
    for (uint32_t i = 0; ok && i < header.vertexShaderCount; ++i) {
        S_PE_VERTEX_SHADER_HEAD head{};
        if (stream->read(&head, 0, sizeof head) != sizeof head) {
            ok = postEffectFail(error, "short vertex shader head");
            break;
        }
        if (head.profile < 0 || head.profile > 4 || head.kind < 0 || head.length > header.maxShaderSize) {
            ok = postEffectFail(error, "vertex shader profile, kind or length out of range");
            break;
        }
        // A shader the system already holds for this profile and kind is reused. Its bytes still
        // have to be skipped, or the next head would be read from the middle of this entry.
        if (m_vertexShaders.holds(head.profile, head.kind)) {
            if (stream->skip(head.length) != head.length) {
                ok = postEffectFail(error, "short vertex shader entry");
                break;
            }
            vertexShaders[i] = m_vertexShaders.acquire(head.profile, head.kind, nullptr, 0, m_device, m_allocator);
        } else {
            if (stream->read(scratch, 0, head.length) != head.length) {
                ok = postEffectFail(error, "short vertex shader entry");
                break;
            }
            vertexShaders[i] =
                m_vertexShaders.acquire(head.profile, head.kind, scratch, head.length, m_device, m_allocator);
        }
        if (vertexShaders[i] == nullptr)
            ok = postEffectFail(error, "vertex shader could not be made");
    }
    if (ok) {
        for (uint32_t k = 0; k < package->getPassCount(); ++k) {
            const S_PE_PASS* pass = package->getPass(k);
            // The reader checked both indices against the shader counts.
            package->setPassShaders(k, vertexShaders[pass->vertexShader], pixelShaders[pass->pixelShader]);
        }
        package->bindPassResources();
    }
    for (uint32_t i = 0; i < header.pixelShaderCount; ++i)
        if (pixelShaders[i] != nullptr)
            pixelShaders[i]->release();
    for (uint32_t i = 0; i < header.vertexShaderCount; ++i)
        if (vertexShaders[i] != nullptr)
            vertexShaders[i]->release();
    m_allocator->free(scratch);
    return ok;
}

// ---- post effect ----

CPostEffect* CPostEffect::create(IMemoryAllocator* allocator, CDX11GraphicsDevice* device, IInputStream* stream,
                                 const S_PE_SIZE* sizeOverride, const char** error) {
    CPostEffectSystem* system = CPostEffectSystem::getInstance();
    if (system == nullptr || allocator == nullptr) {
        postEffectFail(error, "no post-effect system");
        return nullptr;
    }
    CPostEffectShader* package = CPostEffectShader::create(allocator, device, stream, error);
    if (package == nullptr)
        return nullptr;
    if (sizeOverride != nullptr)
        package->setSizeOverride(sizeOverride->width, sizeOverride->height);

    const uint32_t techniqueCount = package->getTechniqueCount();
    // Input textures take no entry in the list: 5 textures with 2 inputs need 3 entries. build
    // repeats this sum to find where the list ends, so both must change together.
    const uint32_t listEntries = package->getTextureCount() - package->countTexturesOfKind(kPostEffectTextureInput);
    // The whole effect lives in one block: the object, the technique pointers, the texture list,
    // then each technique followed by its functors. The pieces are rounded up to 16 bytes; 3
    // technique pointers of 8 bytes take 32. build must lay them out in this same order.
    size_t blockSize = alignBlock(sizeof(CPostEffect)) + alignBlock(techniqueCount * sizeof(CPostEffectTechnique*)) +
                       alignBlock(CPostEffectTextureList::sizeFor(listEntries));
    for (uint32_t t = 0; t < techniqueCount; ++t) {
        const uint32_t passes = package->getTechniquePassCount(t);
        blockSize += alignBlock(CPostEffectTechnique::sizeFor(passes));
        for (uint32_t p = 0; p < passes; ++p) {
            const char* name = functorNameOf(package, t, p);
            if (name == nullptr)
                continue;
            const size_t size = system->getFunctorSize(name);
            if (size == 0) {
                postEffectFail(error, "unknown functor type");
                package->release();
                return nullptr;
            }
            blockSize += alignBlock(size);
        }
    }
    void* block = allocator->allocateZero(blockSize, kPostEffectAllocTag);
    if (block == nullptr) {
        postEffectFail(error, "post effect allocation failed");
        package->release();
        return nullptr;
    }
    auto* effect = new (block) CPostEffect();
    // From here on release does the cleanup, even for a half-built effect: technique pointers not
    // reached yet are still null from the zeroed block, and the destructor skips them.
    effect->m_refCount.store(1, std::memory_order_relaxed);
    effect->m_allocator = allocator;
    effect->m_blockSize = blockSize;
    if (device != nullptr)
        device->addRef();
    effect->m_device = device;
    effect->m_techniqueCount = techniqueCount;
    effect->m_package = package; // takes over the reader's reference
    uint8_t* at = static_cast<uint8_t*>(block) + alignBlock(sizeof(CPostEffect));
    effect->m_techniques = reinterpret_cast<CPostEffectTechnique**>(at);
    at += alignBlock(techniqueCount * sizeof(CPostEffectTechnique*));
    // A null owner tells the list that it is part of a larger block, so its release destroys it
    // without freeing memory.
    effect->m_textureList = CPostEffectTextureList::construct(at, listEntries, nullptr);
    if (!effect->build(error)) {
        effect->release();
        return nullptr;
    }
    return effect;
}

// Repeats the walk by which create measured the block and constructs the objects at the same
// offsets. On failure it cleans up just the functor at hand; create then releases the effect,
// which takes the rest.
bool CPostEffect::build(const char** error) {
    CPostEffectSystem* system = CPostEffectSystem::getInstance();
    const uint32_t listEntries = m_package->getTextureCount() - m_package->countTexturesOfKind(kPostEffectTextureInput);
    uint8_t* at = reinterpret_cast<uint8_t*>(m_textureList) + alignBlock(CPostEffectTextureList::sizeFor(listEntries));
    for (uint32_t t = 0; t < m_techniqueCount; ++t) {
        const uint32_t passes = m_package->getTechniquePassCount(t);
        CPostEffectTechnique* technique = CPostEffectTechnique::construct(at, int32_t(t), passes, nullptr);
        m_techniques[t] = technique;
        at += alignBlock(CPostEffectTechnique::sizeFor(passes));
        for (uint32_t p = 0; p < passes; ++p) {
            const char* name = functorNameOf(m_package, t, p);
            if (name == nullptr)
                continue;
            size_t size = 0;
            // The reported size must equal what getFunctorSize gave create, because it sets the
            // position of the next object.
            CPostEffectFunctor* functor = system->createFunctor(at, name, &size);
            if (functor == nullptr)
                return postEffectFail(error, "unknown functor type");
            const S_PE_FUNCTOR* options = m_package->getPassFunctorRecord(t, p);
            functor->setup(m_textureList, int32_t(t), int32_t(p), options != nullptr ? options->options : nullptr, 4);
            functor->setArguments(m_package->getFunctorArguments(t, p));
            at += alignBlock(size);
            // On success the technique takes over the reference that createFunctor added. On
            // failure it is still held here and has to be released.
            if (!technique->addFunctor(functor)) {
                functor->release();
                return postEffectFail(error, "technique has no free functor slot");
            }
        }
    }
    return true;
}

// The techniques go first, because their functors were set up with the texture list and with data
// from the package. The package goes last: the list entries point at its strings.
CPostEffect::~CPostEffect() {
    for (uint32_t t = 0; m_techniques != nullptr && t < m_techniqueCount; ++t) {
        if (m_techniques[t] != nullptr)
            m_techniques[t]->release();
        m_techniques[t] = nullptr;
    }
    if (m_textureList != nullptr)
        m_textureList->release();
    if (m_device != nullptr)
        m_device->release();
    if (m_package != nullptr)
        m_package->release();
}

void CPostEffect::destroySelf() {
    IMemoryAllocator* allocator = m_allocator;
    this->~CPostEffect();
    allocator->free(this);
}

CPostEffectTechnique* CPostEffect::getTechnique(int32_t technique) const {
    return technique >= 0 && uint32_t(technique) < m_techniqueCount ? m_techniques[technique] : nullptr;
}

CPostEffectFunctor* CPostEffect::getFunctor(int32_t technique, int32_t pass) const {
    CPostEffectTechnique* t = getTechnique(technique);
    return t != nullptr && pass >= 0 ? t->getFunctor(uint32_t(pass)) : nullptr;
}

// Adds up what a container needs for this package: a binding per container target, a node per
// input texture and a node per exposed parameter, sized by its value. Parameters that are not
// exposed cost nothing.
uint32_t CPostEffect::getParamContainerSize() const {
    uint32_t bytes = m_package->countTexturesOfKind(kPostEffectTextureContainerTarget) *
                     CPostEffectParamContainer::kBindingBytes;
    bytes += m_package->countTexturesOfKind(kPostEffectTextureInput) * CPostEffectParamContainer::nodeBytes(8);
    for (uint32_t i = 0; i < m_package->getParameterCount(); ++i) {
        const S_PE_PARAMETER* p = m_package->getParameter(i);
        if (p->exposed != 0)
            bytes += CPostEffectParamContainer::nodeBytes(p->valueSize);
    }
    return bytes;
}

CPostEffectParamContainer* CPostEffect::createParamContainer(uint32_t extraBytes) {
    return CPostEffectParamContainer::create(m_allocator, this, getParamContainerSize() + extraBytes);
}

// Puts the scene and the container's targets into the texture list and then runs the technique.
// The technique index is checked after that, so a false result for a bad index still leaves the
// list changed.
bool CPostEffect::render(const CDX11Texture* input, int32_t technique, CPostEffectParamContainer* container) {
    static const uint32_t inputScene = postEffectNameHash("INPUT_SCENE");
    if (input != nullptr) {
        // The list holds the scene picture for the run; the caller keeps it alive meanwhile.
        if (!m_textureList->setInputScene(const_cast<CDX11Texture*>(input)))
            return false;
    } else {
        // Without an input, the texture already in the INPUT_SCENE entry is used, for example the
        // one from an earlier render; a missing or empty entry ends the call.
        const TextureListEntry* entry = m_textureList->findEntryBySemanticHash(inputScene);
        if (entry == nullptr || entry->texture == nullptr)
            return false;
    }
    for (uint32_t i = 0; container != nullptr && i < container->getBindingCount(); ++i) {
        const S_PE_RENDER_TARGET_BINDING* binding = container->getBinding(i);
        m_textureList->setTexture(binding->key, binding->target, binding->name, nullptr);
    }
    CPostEffectTechnique* run = getTechnique(technique);
    if (run == nullptr)
        return false;
    const bool done = run->execute(container, m_device, m_package);
    if (done)
        m_currentTechnique = technique;
    return done;
}

} // namespace vxgl
