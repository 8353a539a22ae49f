// The shader table: creation of the rows' shaders, the variant tables, the refraction groups and
// the scene slot bindings.
#include "ambrix/shader/ShaderTable.h"

#include <array>
#include <atomic>
#include <cstring>
#include <utility>

#include "ambrix/core/Framework.h"
#include "ambrix/layout/AXPrimShaders2D.h"
#include "ambrix/render/EffectRendererShader.h"
#include "ambrix/render/SharedRenderResources.h"
#include "ambrix/resource/ResourceLoader.h"
#include "ambrix/shader/ShaderCreateArgs.h"
#include "ambrix/shader/ShaderPresets.h"
#include "ambrix/shader/ShaderTypes.h"
#include "vxgl/dx11/GraphicsDevice.h"
#include "vxgl/dx11/Texture.h"
#include "vxgl/model/Scene.h"
#include "vxgl/shader/ShaderAccessory.h"
#include "vxgl/shader/ShaderFile.h"
#include "vxgl/shader/ShaderParamBlock.h"
#include "vxgl/system/Log.h"

namespace ambrix {

namespace {

// The shaders one scene slot can switch between, indexed by the variant number of
// bindGBufferVariant(). The pointers are borrowed: nothing is released through them, so they must
// be dropped along with the table's handles.
struct GBufferVariant {
    int32_t slot;
    vxgl::CShader* variants[3];
};

struct RsmVariant {
    int32_t slot;
    vxgl::CShader* variants[2];
};

// The state behind all functions here. refraction runs parallel to the table entries, one group
// per position. The outline handles have a life of their own: destroyShaderTables() leaves them,
// and releaseOutlineShaders() drops them.
struct Tables {
    std::vector<GBufferVariant> gbuffer;
    std::vector<RsmVariant> rsm;
    std::vector<int32_t> refraction;
    AXResourceHandle* outline[2] = {};
    ShaderTableSummary summary;
    std::atomic<bool> ready2D{false};
};

Tables& tables() {
    static Tables instance;
    return instance;
}

// The creation callback of the outline shader files.
constexpr int32_t kOutlineLoad = -1;

// The class is a template argument because the loader takes a plain function pointer, which can't
// carry a type number. The parameters are checked by ShaderCreateArgs::read() before the class
// sees them; a null stream, an unknown class or a refused block gives no resource.
template <int32_t Type>
vxgl::CResource* createTableShader(vxgl::IInputStream* stream, AXResourceHandle*, uint32_t length,
                                   const void* params) {
    ShaderCreateArgs args;
    const ShaderTypeClass* type = Type == kOutlineLoad ? &getOutlineShaderClass() : getShaderTypeClass(Type);
    if (stream == nullptr || type == nullptr || !ShaderCreateArgs::read(params, length, args))
        return nullptr;
    vxgl::CShader* shader = type->create(stream, args);
    // A shader made while a map is loaded takes the map's environment maps.
    applyPhysicallyBasedShaderDefaults(shader);
    return shader;
}

// Element n is createTableShader<n>, so the array can be indexed directly by the shader type.
template <size_t... Types>
constexpr std::array<ResourceCreateFunc, sizeof...(Types)> makeCreateFuncs(std::index_sequence<Types...>) {
    return {&createTableShader<int32_t(Types)>...};
}

// One creation callback per Type: the callback names the class, the argument block the rest.
constexpr std::array<ResourceCreateFunc, kShaderTypeCount> kCreateFuncs =
    makeCreateFuncs(std::make_index_sequence<kShaderTypeCount>());

bool quitRequested() {
    const AXFramework* framework = AXFramework::getInstance();
    return framework != nullptr && framework->isQuitRequested();
}

// The shadow mapper a row's loader is handed: the shared cascade mapper for the shadow-map,
// standard (physically based), grass, river and deferred lighting types, the shared single mapper
// for the reflective shadow map; none for the others. Of these only the shadow-map and
// reflective-shadow-map shaders keep it (they draw into that mapper's maps).
void* mapperForType(int32_t type) {
    // Without the shared resources the row is still loaded, only with no mapper attached.
    const SharedRenderResources* shared = getSharedRenderResources();
    if (shared == nullptr)
        return nullptr;
    switch (type) {
    case kShaderTypeShadowMap:
    case kShaderTypeStandard:
    case kShaderTypeGrass:
    case kShaderTypeRiver:
    case kShaderTypeDeferredShading:
        return shared->getFirst();
    case kShaderTypeReflectiveShadowMap:
        return shared->getSecond();
    default:
        return nullptr;
    }
}

// Queues the file on channel 1 with the framework's device and waits for it; null when the loader
// refuses the request. The shaders come from the engine's allocator: the first shader made also
// makes the process-wide shader state manager from its allocator, and that manager outlives the
// framework heaps.
AXResourceHandle* loadAndWait(const std::string& path, ResourceCreateFunc create, void* attached) {
    ShaderCreateArgs args;
    args.build(vxgl::getGraphicsDevice(), attached, nullptr, nullptr, 0, nullptr, true);
    // The argument block is a local object; the wait below keeps it alive until the request has
    // settled. Its used size goes along as the length that read() tests against the header.
    AXResourceHandle* handle = requestResource(path.c_str(), kShaderTableLoadChannel, create, &args, args.getSize());
    if (handle == nullptr)
        return nullptr;
    handle->waitUntilSettled();
    // A shader whose programs are made as it first draws would drop a damaged one then, without a
    // word: it is named now, once, with its file.
    if (const vxgl::CShader* shader = dynamic_cast<const vxgl::CShader*>(handle->getResource());
        shader != nullptr && shader->getShaderFile() != nullptr)
        if (const std::string why = shader->getShaderFile()->describeRefusedProgram(); !why.empty())
            debugPrintf("resource: %s: %s; what it draws is left out\n", path.c_str(), why.c_str());
    return handle;
}

// Gives null for a missing handle, for a load that left no resource, and for a resource that is
// not a shader, so callers need a single test.
vxgl::CShader* shaderOf(const AXResourceHandle* handle) {
    return handle != nullptr ? dynamic_cast<vxgl::CShader*>(handle->getResource()) : nullptr;
}

vxgl::CShader* shaderOf(const ShaderTableEntry& entry) { return shaderOf(entry.handle); }

// An empty name means that the row has no such variant; it is not looked up.
vxgl::CShader* shaderNamed(const std::string& name) {
    return name.empty() ? nullptr : dynamic_cast<vxgl::CShader*>(findResourceByName(name.c_str()));
}

// Slots come from the table's rows and may be negative or too large. The test has to come before
// the cast to unsigned, which would turn -1 into a huge index.
bool isBindableSlot(int32_t slot) { return slot >= 0 && slot < int32_t(vxgl::CScene::kSlotCount); }

void setFloatParameter(vxgl::CShader* shader, const char* name, float value) {
    shader->setParameterByName(name, vxgl::PARAM_TYPE_FLOAT, 1, &value);
}

} // namespace

// Sets the starting values that belong to a shader type, once its shader is loaded. Rows that
// share a shader each run this, so a later row writes its type's values over those of an earlier
// one.
void applyShaderLoadAdjustment(int32_t type, vxgl::CShader* shader) {
    if (shader == nullptr)
        return;
    switch (type) {
    case kShaderTypeFormatVariant: {
        const float colors[4][4] = {{1, 1, 1, 1}, {1, 1, 1, 1}, {0.5f, 0.5f, 0.5f, 0.5f}, {0, 0, 0, 0}};
        shader->selectFormatVariant(0x1111, colors);
        break;
    }
    case kShaderTypeGrass:
        setFloatParameter(shader, "g_fFarClipBegin", 2500.0f);
        setFloatParameter(shader, "g_fFarClipEnd", 5000.0f);
        setFloatParameter(shader, "g_fNearClip", 10.0f);
        break;
    case kShaderTypeStandard:
    case kShaderTypeDeferredShading:
        applyShaderParameterPresets(shader);
        break;
    case kShaderTypeEye:
        setFloatParameter(shader, "mTwinkleRGBScale", 5.0f);
        setFloatParameter(shader, "mTwinkleAlphaScale", 1.0f);
        break;
    default:
        break;
    }
}

namespace {

// Runs after all rows are loaded, since a row may name a shader that a later row brings in. A name
// that is not found stays in the record as null, and binding that variant then hands the scene a
// null shader.
void buildVariantTables() {
    Tables& t = tables();
    t.gbuffer.clear();
    t.rsm.clear();
    for (const ShaderTableEntry& entry : shaderTableEntries()) {
        if (entry.handle == nullptr || entry.slot < 0)
            continue;
        vxgl::CShader* own = shaderOf(entry);
        // Variants 0 and 1 are both the row's own shader; only variant 2 is looked up by name.
        t.gbuffer.push_back({entry.slot, {own, own, shaderNamed(entry.gbufferName)}});
        if (entry.kind == kShaderTypeShadowMap && !entry.rsmName.empty())
            t.rsm.push_back({entry.slot, {own, shaderNamed(entry.rsmName)}});
    }
}

// Pushes a group for every entry, even one that is not autoloaded or has no shader, because
// getRefractionGroup() finds it by the entry's position. Skipping an entry would shift all groups
// after it.
void buildRefractionGroups() {
    Tables& t = tables();
    t.refraction.clear();
    for (const ShaderTableEntry& entry : shaderTableEntries()) {
        vxgl::CShader* shader = entry.autoload != 0 ? shaderOf(entry) : nullptr;
        int32_t group = 0;
        // Without the accessory the group is 0. With it, a name that contains Rrahp gives 1 and
        // any other name gives 2.
        if (shader != nullptr && shader->findAccessory("Refraction") != nullptr)
            group = entry.name.find("Rrahp") != std::string::npos ? 1 : 2;
        t.refraction.push_back(group);
    }
}

// Adds to the counters without clearing them; loadShaderTable() resets the summary first. A shader
// shared by two rows is counted once for each row.
void countShaders() {
    ShaderTableSummary& summary = tables().summary;
    for (const ShaderTableEntry& entry : shaderTableEntries()) {
        vxgl::CShader* shader = shaderOf(entry);
        if (shader == nullptr)
            continue;
        ++summary.shaders;
        // A row that shares another's file holds the shader the first of them created, of that
        // row's class.
        const ShaderTableEntry* creator = &entry;
        // The search ends at the latest at the entry itself. If rows 3 and 7 share a handle, row 7
        // is counted with the class of row 3.
        for (const ShaderTableEntry& other : shaderTableEntries()) {
            if (other.handle == entry.handle) {
                creator = &other;
                break;
            }
        }
        const ShaderTypeClass* type = getShaderTypeClass(creator->kind);
        vxgl::CShaderAccessory* head = type != nullptr ? type->accessoriesOf(shader) : nullptr;
        summary.decorated += head != nullptr ? 1 : 0;
        for (; head != nullptr; head = head->getNext())
            ++summary.accessories;
    }
    for (AXResourceHandle* outline : tables().outline)
        summary.outlineShaders += shaderOf(outline) != nullptr ? 1 : 0;
}

// A null shader is passed on to empty the slot, and the slot's name is left as it is.
// nameAndBind() sets both.
void bindSlot(vxgl::CScene& scene, const ShaderTableEntry& entry, vxgl::CShader* shader) {
    if (isBindableSlot(entry.slot))
        scene.setShader(uint32_t(entry.slot), shader);
}

void nameAndBind(vxgl::CScene& scene, const ShaderTableEntry& entry) {
    if (!isBindableSlot(entry.slot))
        return;
    scene.setNamedSlot(uint32_t(entry.slot), entry.name.c_str());
    scene.setShader(uint32_t(entry.slot), shaderOf(entry));
}

// Calls f(entry, shader, refraction group) for every autoloaded entry with a handle.
template <class F> void forAutoloaded(F f) {
    const std::vector<ShaderTableEntry>& entries = shaderTableEntries();
    for (size_t i = 0; i < entries.size(); ++i) {
        if (entries[i].autoload != 0 && entries[i].handle != nullptr)
            f(entries[i], shaderOf(entries[i]), getRefractionGroup(i));
    }
}

// A negative kind matches every row. Results are appended to out, and a row without a shader adds
// a null, so the caller gets one element per matching row.
void collectKinds(std::vector<vxgl::CResource*>& out, int32_t kind) {
    for (const ShaderTableEntry& entry : shaderTableEntries()) {
        if (kind < 0 || entry.kind == kind)
            out.push_back(shaderOf(entry));
    }
}

} // namespace

// The effect renderer's shader is cleared before the handles are released, so that it is not left
// pointing at a released shader. The variant tables hold plain pointers to the same shaders and
// are emptied here too. Repeating the call is harmless, as the entries are gone.
void destroyShaderTables() {
    Tables& t = tables();
    clearEffectRendererShader();
    // Swapping with a temporary gives the memory back; clear() would keep the capacity.
    std::vector<int32_t>().swap(t.refraction);
    for (ShaderTableEntry& entry : shaderTableEntries()) {
        if (entry.handle != nullptr)
            entry.handle->release();
        entry.handle = nullptr;
    }
    std::vector<ShaderTableEntry>().swap(shaderTableEntries());
    t.ready2D.store(false, std::memory_order_release);
    std::vector<GBufferVariant>().swap(t.gbuffer);
    std::vector<RsmVariant>().swap(t.rsm);
}

void releaseOutlineShaders() {
    // Taken by reference to the pointer so that the stored handle itself becomes null. That is
    // what makes the next loadShaderTable() load the outline shaders again.
    for (AXResourceHandle*& outline : tables().outline) {
        if (outline != nullptr)
            outline->release();
        outline = nullptr;
    }
}

// The reserved 128 is no limit: a longer table only makes the vectors grow.
void createShaderTables() {
    destroyShaderTables();
    shaderTableEntries().reserve(128);
    tables().gbuffer.reserve(128);
    tables().rsm.reserve(128);
}

// Returns false only when quitting was requested. The rows finished by then stay in the table for
// destroyShaderTables() to release, but the steps after the loop have not run. A row that fails to
// load does not stop the rest: its entry is kept with a null handle.
bool loadShaderTable(const std::vector<ShaderManager::TableRow>& rows) {
    createShaderTables();
    std::vector<ShaderTableEntry>& entries = shaderTableEntries();
    ShaderTableSummary& summary = tables().summary;
    summary = {};
    for (const ShaderManager::TableRow& row : rows) {
        ShaderTableEntry entry;
        entry.kind = row.type;
        entry.name = row.name;
        entry.gbufferName = row.gbufferName;
        entry.rsmName = row.rsmName;
        entry.slot = row.id;
        entry.autoload = row.autoload;
        entry.outline = row.outline;
        entry.scm = row.shadowExcluded;
        // Taken before the entry is pushed, so it equals the index the entry will have.
        entry.position = int32_t(entries.size());
        // An entry is added whether or not its type can be loaded, which keeps positions in step
        // with the rows. kCreateFuncs is indexed only for a type that has a class.
        if (isShaderTypeNotBuilt(row.type))
            ++summary.typesNotBuilt;
        else if (getShaderTypeClass(row.type) != nullptr)
            entry.handle = loadAndWait("Shader/" + row.file, kCreateFuncs[size_t(row.type)], mapperForType(row.type));
        // Tested after each row because every load blocks until it settles. The current entry is
        // not in the table yet, so its handle has to be released here or nothing would release it.
        if (quitRequested()) {
            if (entry.handle != nullptr)
                entry.handle->release();
            summary.rows = int32_t(entries.size());
            return false;
        }
        // Has to come before the move below, which leaves entry without its contents.
        applyShaderLoadAdjustment(row.type, shaderOf(entry));
        entries.push_back(std::move(entry));
    }
    summary.rows = int32_t(entries.size());
    setup2DShaders();
    buildVariantTables();
    fillWellKnownShaders();
    for (int32_t i = 0; i < 2; ++i) {
        // Outline handles from an earlier table are kept, so a reload of the table requests only
        // those that are null.
        if (tables().outline[i] == nullptr)
            tables().outline[i] =
                loadAndWait(i == 0 ? kOutlineShaderPath : kOutlineCShaderPath, &createTableShader<kOutlineLoad>, nullptr);
    }
    buildRefractionGroups();
    // Comes after the outline loads because it counts those shaders as well.
    countShaders();
    summary.ready2D = are2DShadersReady();
    return true;
}

const ShaderTableSummary& getShaderTableSummary() { return tables().summary; }

void setup2DShaders() {
    setEffectRendererShader(dynamic_cast<vxgl::CShader*>(findResourceByName("G1E")));
    setPrimShaders2D(dynamic_cast<vxgl::CShader*>(findResourceByName("VERTEX_COLOR_MOD_TEX_2D")),
                     dynamic_cast<vxgl::CShader*>(findResourceByName("VERTEX_COLOR_MOD_TEX_HDR_OFF_2D")),
                     dynamic_cast<vxgl::CShader*>(findResourceByName("VERTEX_COLOR_ONLY_2D")));
    // Stored last, with release order: a thread that reads true in are2DShadersReady() also sees
    // the shaders set above. The flag tells that the setup has run; a name that was not found has
    // been passed on as null.
    tables().ready2D.store(true, std::memory_order_release);
}

bool are2DShadersReady() { return tables().ready2D.load(std::memory_order_acquire); }

void collectToonShaders(std::vector<vxgl::CResource*>& out) { collectKinds(out, kShaderTypeToon); }
void collectGrassShaders(std::vector<vxgl::CResource*>& out) { collectKinds(out, kShaderTypeGrass); }
void collectDeferredShadingShaders(std::vector<vxgl::CResource*>& out) {
    collectKinds(out, kShaderTypeDeferredShading);
}
void collectAllShaders(std::vector<vxgl::CResource*>& out) { collectKinds(out, -1); }

vxgl::CShader* getOutlineShader() { return shaderOf(tables().outline[0]); }
vxgl::CShader* getOutlineCShader() { return shaderOf(tables().outline[1]); }

// A position past the end gives 0, the group of shaders without refraction. This also covers the
// time before buildRefractionGroups() has run.
int32_t getRefractionGroup(size_t position) {
    const std::vector<int32_t>& groups = tables().refraction;
    return position < groups.size() ? groups[position] : 0;
}

void bindAutoloadShaders(vxgl::CScene& scene) {
    forAutoloaded([&](const ShaderTableEntry& entry, vxgl::CShader*, int32_t) { nameAndBind(scene, entry); });
}

// Binds the entry whatever its autoload flag says, unlike bindAutoloadShaders(). A position
// outside the table is ignored.
void bindShaderEntry(vxgl::CScene& scene, size_t position) {
    if (position < shaderTableEntries().size())
        nameAndBind(scene, shaderTableEntries()[position]);
}

// Goes through all entries, autoloaded or not. An outline value other than 1 or 2 empties the
// row's slot, so nothing of an earlier pass stays bound there.
void bindOutlineShaders(vxgl::CScene& scene) {
    for (const ShaderTableEntry& entry : shaderTableEntries()) {
        vxgl::CShader* shader = entry.outline == 1 ? getOutlineShader() : entry.outline == 2 ? getOutlineCShader() : nullptr;
        bindSlot(scene, entry, shader);
    }
}

void unbindScmShaders(vxgl::CScene& scene) {
    for (const ShaderTableEntry& entry : shaderTableEntries()) {
        if (entry.scm != 0)
            bindSlot(scene, entry, nullptr);
    }
}

// The argument is one less than the stored group: 0 binds the shaders of group 1, and 1 those of
// group 2. Slots of the other autoloaded entries are emptied, and any other argument empties them
// all.
void bindRefractionGroup(vxgl::CScene& scene, int32_t group) {
    forAutoloaded([&](const ShaderTableEntry& entry, vxgl::CShader* shader, int32_t refraction) {
        const bool bound = (group == 0 && refraction == 1) || (group == 1 && refraction == 2);
        bindSlot(scene, entry, bound ? shader : nullptr);
    });
}

void bindAllRefractionShaders(vxgl::CScene& scene) {
    forAutoloaded([&](const ShaderTableEntry& entry, vxgl::CShader* shader, int32_t refraction) {
        bindSlot(scene, entry, refraction != 0 ? shader : nullptr);
    });
}

// The texture's data and the texture itself are set or cleared together; a null target must not be
// dereferenced for its data.
void setTargetTexture(vxgl::CShader* shader, uint32_t kind, vxgl::CDX11TextureBase* target) {
    if (shader == nullptr)
        return;
    if (target == nullptr)
        shader->setTextureImpl(kind, nullptr, nullptr);
    else
        shader->setTextureImpl(kind, &target->getData(), target);
}

// The textures are set on the shaders themselves and not in the scene, so the scene argument is
// unused and the slot bindings stay as they are.
void setRefractionTextures(vxgl::CScene&, vxgl::CDX11TextureBase* targetA, vxgl::CDX11TextureBase* targetB) {
    forAutoloaded([&](const ShaderTableEntry&, vxgl::CShader* shader, int32_t) {
        // Leaves the lambda only; the loop goes on with the next entry.
        if (shader == nullptr || shader->findAccessory("Refraction") == nullptr)
            return;
        setTargetTexture(shader, kRefractionTextureKindA, targetA);
        setTargetTexture(shader, kRefractionTextureKindB, targetB);
    });
}

// Looks for the RefractionPrePass accessory on the shader directly, so the stored groups play no
// part. Other autoloaded entries have their slots emptied, while entries that are not autoloaded
// keep their binding.
void bindRefractionPrePassShaders(vxgl::CScene& scene) {
    forAutoloaded([&](const ShaderTableEntry& entry, vxgl::CShader* shader, int32_t) {
        if (shader != nullptr && shader->findAccessory("RefractionPrePass") != nullptr)
            nameAndBind(scene, entry);
        else
            bindSlot(scene, entry, nullptr);
    });
}

// Numbers outside 0 to 2 change nothing. Going from variant 0 to 1 binds the same shaders again;
// variant 2 empties the slot of a row that names no shader for it.
void bindGBufferVariant(int32_t variant, vxgl::CScene& scene) {
    if (variant < 0 || variant > 2)
        return;
    for (const GBufferVariant& record : tables().gbuffer) {
        if (isBindableSlot(record.slot))
            scene.setShader(uint32_t(record.slot), record.variants[variant]);
    }
}

// Variant 0 puts back the row's own shader and variant 1 binds the one named by rsmName. Only
// shadow-map rows with such a name have a record, so other slots are left alone.
void bindRsmVariant(int32_t variant, vxgl::CScene& scene) {
    if (variant < 0 || variant > 1)
        return;
    for (const RsmVariant& record : tables().rsm) {
        if (isBindableSlot(record.slot))
            scene.setShader(uint32_t(record.slot), record.variants[variant]);
    }
}

} // namespace ambrix
