// The out-of-line parts of the material shader classes creation relies on.
#include "vxgl/material/MaterialShaders.h"

#include <cmath>
#include <cstring>

#include "vxgl/dx11/SynergisticGraphicsContext.h"
#include "vxgl/dx11/TextureSet.h"
#include "vxgl/shader/ShaderStateManager.h"
#include "vxgl/material/ReflectiveShadowMapShader.h"
#include "vxgl/material/ShadowMapShader.h"
#include "vxgl/shadow/ShadowMapper.h"

namespace vxgl {

// Decides which shader variant fits a request and feeds shadow map, reflective shadow map and
// waving animation shaders with their state. The shadow map class shares a counted mapper, takes
// the current cascade's value and table from it in begin, and records alpha and texture state as
// parameter set words before committing them. The waving classes turn input rows into derived
// rows, using a shared animation table found among the stage tables. The plain waving shader
// creates that table if needed and stores the time in it, while its shadow map counterpart
// requires an existing table and only reads the time. In each class, set words have to be
// committed before they are read from the working set.
bool parameterSetsMatch(const uint8_t* candidate, const uint8_t* requested, uint32_t setBytes,
                        const S_SET_WORD_RULE* rules, uint32_t count) {
    // A word that does not fit completely into the set reads as 0. The 64-bit product keeps a huge
    // index from wrapping round and passing the test.
    const auto word = [setBytes](const uint8_t* set, uint32_t n) {
        int32_t value = 0;
        if (4 * uint64_t(n) + 4 <= setBytes)
            std::memcpy(&value, set + 4 * n, 4);
        return value;
    };
    for (uint32_t i = 0; i < count; ++i) {
        const uint32_t n = rules[i].word;
        // A rule for a word beyond the set is skipped, not failed. With 8 bytes, words 0 and 1 are
        // checked and a rule for word 2 has no effect.
        if (4 * uint64_t(n) + 4 > setBytes)
            continue;
        const int32_t a = word(candidate, n);
        const int32_t b = word(requested, n);
        bool ok = true;
        switch (rules[i].rule) {
        case SetWordRule::Equal:
            ok = a == b;
            break;
        case SetWordRule::Boolean:
            ok = (a != 0) == (b != 0);
            break;
        // This rule is one-way: a candidate with 1 serves a request for 0, but a candidate with 0
        // does not serve a request for 1.
        case SetWordRule::Loose:
            ok = a == b || (a == 1 && b == 0);
            break;
        // Differing values are accepted when word 2 is -1 on both sides. In a set too short for
        // word 2 it reads as 0, so the exception cannot apply.
        case SetWordRule::EqualUnlessBothMinusOneInWord2:
            ok = a == b || (word(candidate, 2) == -1 && word(requested, 2) == -1);
            break;
        }
        if (!ok)
            return false;
    }
    return true;
}

// Both outputs are written in either case, with 0 when the list has no entry of code 3, so a
// caller cannot tell a missing entry from one that holds zeros.
void findNormalMapEntry(const S_MATERIAL_TEXTURE_LIST& list, uint32_t* value, uint32_t* secondary) {
    const S_MATERIAL_TEXTURE_LIST_ENTRY* entry = findMaterialTexture(list, 3);
    *value = entry != nullptr ? entry->coordinateSet : 0;
    *secondary = entry != nullptr ? entry->secondCode : 0;
}

bool readReflectionScale(const S_TEXTURE_DATA* binding, float* scale) {
    if (binding == nullptr)
        return false;
    const void* data = nullptr;
    uint32_t size = 0;
    // The attribute must hold at least two 32-bit words: a flag word and the bits of a float.
    if (!findTextureAttribute(*binding, 0, &data, &size) || data == nullptr || size < 8)
        return false;
    uint32_t words[2];
    std::memcpy(words, data, 8);
    // Bit 0 of the flag word says whether the scale is valid. Words 1 and 0x3F800000 give 1.0,
    // while a first word of 2 gives false. On each false return the caller's scale keeps its
    // value, so a default can be set beforehand.
    if ((words[0] & 1) == 0)
        return false;
    std::memcpy(scale, &words[1], 4);
    return true;
}

// Gives back the reference that attachMapper or setShadowMapper took.
CShadowMapShader::~CShadowMapShader() {
    if (m_mapper != nullptr)
        m_mapper->release();
    m_mapper = nullptr;
}

// Takes a reference but releases no earlier mapper, so it is meant for a shader that has none yet;
// setShadowMapper does the exchange.
void CShadowMapShader::attachMapper(CShadowMapper* mapper) {
    m_mapper = mapper;
    if (mapper != nullptr)
        mapper->addRef();
}

void CShadowMapShader::setShadowMapper(CShadowMapper* mapper) {
    if (mapper == m_mapper)
        return;
    // The old mapper's table is noted before the release, because afterwards the mapper may be
    // gone. Later the pointer is only compared with the stage tables.
    CShaderParamBlock* previous = m_mapper != nullptr ? m_mapper->getParameterTable() : nullptr;
    if (mapper != nullptr)
        mapper->addRef();
    if (m_mapper != nullptr)
        m_mapper->release();
    m_mapper = mapper;
    for (uint32_t k = 0; k < 4; ++k) {
        // Only stages that held the old mapper's table are switched; tables from elsewhere stay.
        // The shader is unbound from the manager before its stage table changes under it.
        if (previous != nullptr && m_stageTables[k] == previous) {
            resetManagerBinding();
            setStageTable(k, mapper != nullptr ? mapper->getParameterTable() : nullptr);
        }
    }
}

void CShadowMapShader::attachShadowMapper(CShadowMapper* mapper) {
    setShadowMapper(mapper);
    // setShadowMapper clears just the slots that held the old mapper's table. Without a mapper,
    // stage 0 must end up empty whatever it held.
    if (mapper == nullptr && m_stageTables[0] != nullptr) {
        resetManagerBinding();
        setStageTable(0, nullptr);
    }
    // From here on getPassCountCommitted asks for the alpha variant even when neither alpha test
    // nor blending is on.
    m_forceAlphaVariant = true;
}

void CShadowMapShader::resetManagerBinding() {
    if (m_manager != nullptr && m_manager->getCurrentShader() == this)
        m_manager->bindShader(nullptr);
}

bool CShadowMapShader::begin() {
    const S_SHADOW_CASCADE* cascade = m_mapper != nullptr ? m_mapper->getCurrentCascade() : nullptr;
    // Without a mapper or a current cascade there is nothing to render into, and the base begin is
    // not called.
    if (cascade == nullptr)
        return false;
    writeLiveParameterSetWord(1, int32_t(cascade->value));
    CShaderParamBlock* own = m_mapper->getParameterTable();
    int32_t lent = -1;
    // A cascade other than the mapper's own brings its own table. It replaces the mapper's table
    // in the first stage slot that holds it, for the length of the base begin. The pointer is
    // swapped directly, without setStageTable, because the loan ends in this same function.
    if (cascade != m_mapper->getOwnCascade() && own != nullptr) {
        for (uint32_t k = 0; k < 4 && lent < 0; ++k) {
            if (m_stageTables[k] == own) {
                lent = int32_t(k);
                resetManagerBinding();
                m_stageTables[k] = cascade->table;
            }
        }
    }
    const bool ok = CShader::begin();
    // The mapper's table goes back whether begin succeeded or not; otherwise the next call would
    // not find it in the slot.
    if (lent >= 0)
        m_stageTables[lent] = own;
    // After a failed begin the manager must not keep this shader as its current one.
    if (!ok && m_manager != nullptr)
        m_manager->bindShader(nullptr);
    return ok;
}

uint32_t CShadowMapShader::getPassCountCommitted() {
    bool blend = false;
    bool alphaTest = false;
    if (m_context != nullptr) {
        blend = m_context->getRecordCache().blendEnable[0];
        alphaTest = m_context->getRecordCache().alphaTest;
    }
    // The state is read before blending is switched off below, since afterwards the context would
    // no longer show that the material was blended. Word 0 carries that fact on as the alpha
    // variant.
    writeLiveParameterSetWord(0, alphaTest || blend || m_forceAlphaVariant ? 1 : 0);
    // Shadow map output has to replace what is in the target, not mix with it.
    if (blend)
        m_context->setBlendEnable(0, false);
    return CShader::getPassCountCommitted();
}

void CShadowMapShader::apply() {
    if (m_textureList.primaryCount != 0 && m_texContext != nullptr &&
        int32_t(m_textureList.entries[0].textureIndex) < m_texContext->getCount()) {
        const S_TEXTURE_DATA* first = m_texContext->getEntries()[m_textureList.entries[0].textureIndex];
        // Bits 7 to 9 of the first texture's description go into word 2. A description of 0x280
        // gives 5. This comes before the commit so that the new value belongs to the committed
        // set.
        if (first != nullptr)
            writeLiveParameterSetWord(2, int32_t((first->description >> 7) & 7));
    }
    if ((m_flags & FLAG_PARAMETER_SET_EDITED) != 0)
        commitParameterSet();
    // Texture bindings are updated only in the alpha variant, the one for which word 2 counts in
    // isParameterSetEqual too.
    if (readParameterSetWord(m_workingSet, 0) != 0)
        updateTextureBindings();
    // This class does not call the base apply; it applies the current pass and commits the manager
    // itself. A negative pass means that none is active.
    if ((m_flags & FLAG_PROGRAMS) != 0 && m_currentPass >= 0)
        applyPass(m_currentPass);
    if (m_manager != nullptr)
        m_manager->commit();
}

bool CShadowMapShader::prepareTextureSlots() {
    if (!CShader::prepareTextureSlots())
        return false;
    // The version is the header's source-version word at offset 4; offset 48 lies inside the header's
    // inline name, so a word read there would be part of the name and refuse files at random.
    return m_file != nullptr && m_file->getSourceVersion() >= kFirstVersion;
}

namespace {

// An added row, not a repair: the reflective map writes a flux colour, and "cvColor" (white by
// default) lets a light tint it. It moves the first accessory row from 0 to 1.
const S_PARAM_ROW_DESC kReflectiveShadowMapRows[] = {{"cvColor", PARAM_STAGE_MASK_PIXEL, PARAM_TYPE_FLOAT4, 0, 0}};

} // namespace

const S_PARAM_SET_DESC* CReflectiveShadowMapShader::getParameterDescription() {
    static const S_PARAM_SET_DESC description = chainParamSetDesc(nullptr, kReflectiveShadowMapRows);
    return &description;
}

bool CReflectiveShadowMapShader::prepareTextureSlots() {
    if (!CShadowMapShader::prepareTextureSlots())
        return false;
    // The row is looked up by name, so its position may change freely. If the table or the row is
    // missing, the default is skipped and preparation still succeeds.
    const int32_t row = m_ownTable != nullptr ? m_ownTable->findRow(kReflectiveShadowMapRows[0].name) : -1;
    if (row >= 0) {
        const float white[4] = {1.0f, 1.0f, 1.0f, 1.0f};
        m_ownTable->setVector4(uint32_t(row), white);
    }
    return true;
}

bool CShadowMapShader::isParameterSetEqual(const uint8_t* a, const uint8_t* b) {
    if (!CShader::isParameterSetEqual(a, b))
        return false;
    const bool alphaVariant = readParameterSetWord(a, 0) != 0;
    if (alphaVariant != (readParameterSetWord(b, 0) != 0))
        return false;
    if (readParameterSetWord(a, 1) != readParameterSetWord(b, 1))
        return false;
    // The texture word decides only when both sets ask for the alpha variant. Two opaque sets that
    // differ in word 2 alone can share one shader.
    return !alphaVariant || readParameterSetWord(a, 2) == readParameterSetWord(b, 2);
}

} // namespace vxgl

namespace vxgl {

namespace {

// A divisor whose magnitude does not exceed this counts as zero, which keeps infinities and NaNs
// out of the rows.
constexpr float kWavingEpsilon = 1.1920929e-05f;
// An identity matrix: each group of four picks out one component.
const float kWavingMasks[16] = {1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1};

// floor rounds down, so negative input also lands at or above 0: -0.25 gives 0.75.
float wavingFract(float x) { return x - std::floor(x); }

// A period turned into a phase of the stored time: fract(z / p) * y + x / p.
float wavingPhase(float period, const float* time) {
    if (std::fabs(period) <= kWavingEpsilon)
        return period;
    // The stored time is x = timer value, y = number of wraps, z = timer period. With x = 3, y =
    // 2, z = 10 and a period of 4 this is 0.5 * 2 + 0.75 = 1.75. The full time of 23 gives 5.75,
    // the same phase apart from whole turns, but the sum here grows more slowly and loses less
    // float precision.
    return wavingFract(time[2] / period) * time[1] + time[0] / period;
}

const float* wavingRow(const CShaderParamBlock* table, uint32_t row) {
    return reinterpret_cast<const float*>(table->row(row).elements());
}

} // namespace

static const float* animationTimeOf(CShaderParamBlock* animation) {
    if (animation == nullptr)
        return nullptr;
    // The time lies behind the two 256-byte arrays that prepareWavingRows binds, so 512 has to
    // match the layout there and in updateTime.
    return reinterpret_cast<const float*>(static_cast<const uint8_t*>(animation->extraStorage()) + 512);
}

static void resetWavingRows(CShaderParamBlock* own) {
    using W = CWavingAnimationShader;
    // A table with fewer than the eight waving rows is left alone; updateWavingRows has the same
    // guard.
    if (own == nullptr || own->rowCount < 8)
        return;
    const float zero[4] = {0, 0, 0, 0};
    const float trunk[4] = {1.0f, 0.3f, 0.01f, 1.0f};
    const float rect[4] = {0, 0, 1, 1};
    // Trunk, leaf and wind rows start at zero and are derived later by updateWavingRows; the input
    // rows and the leaf rectangle get usable defaults.
    own->setVector4(W::ROW_TRUNK, zero);
    own->setFloat3(W::ROW_LEAVES, 0, 0, 0);
    own->setVector4(W::ROW_LEAF_UV, zero);
    own->setFloat2(W::ROW_MARGIN, 1, 1);
    own->setVector4(W::ROW_WIND, zero);
    own->setVector4(W::ROW_TRUNK_INPUT, trunk);
    own->setFloat3(W::ROW_LEAF_INPUT, 1.0f, 0.3f, 0.01f);
    own->setVector4(W::ROW_LEAF_RECT, rect);
}

static CShaderParamBlock* findAnimationTable(CShaderParamBlock* const (&tables)[4]) {
    const S_PARAM_SET_DESC* shared = getWavingSharedParameterDescription();
    CShaderParamBlock* found = nullptr;
    // Tables are recognised by the address of their description, not by its content. If several
    // stages hold such a table, the last one wins.
    for (CShaderParamBlock* table : tables)
        if (table != nullptr && table->description == shared)
            found = table;
    return found;
}

bool CWavingAnimationShader::prepareWavingRows(bool createTable) {
    resetWavingRows(m_ownTable);
    const S_PARAM_SET_DESC* shared = getWavingSharedParameterDescription();
    m_animation = findAnimationTable(m_stageTables);
    // An existing table is shared rather than replaced, so shaders using the same one see the same
    // wind and time. Without permission to create, a missing table means failure.
    if (m_animation != nullptr || !createTable)
        return m_animation != nullptr;
    CShaderParamBlock* table = CShaderParamBlock::create(m_allocator, shared, kAnimationExtraBytes);
    if (table == nullptr)
        return false;
    auto* extra = static_cast<uint8_t*>(table->extraStorage());
    // The arrays and the time must start at zero, because updateWavingRows may read the time
    // before updateTime has stored one.
    std::memset(extra, 0, kAnimationExtraBytes);
    table->bindArraySource(ANIM_FRAMES, extra, 256);
    table->bindArraySource(ANIM_OSCILLATION, extra + 256, 256);
    table->bindArraySource(ANIM_MASK, const_cast<float*>(kWavingMasks), sizeof(kWavingMasks));
    table->setFloat(ANIM_CYCLE, 1.0f);
    const bool attached = attachStageTable(table);
    // The stage slot keeps the table alive; the creation's own count goes.
    if (table->referenceCount > 1 || !attached)
        --table->referenceCount;
    if (!attached) {
        CShaderParamBlock::destroy(table);
        return false;
    }
    m_animation = table;
    return true;
}

bool CWavingAnimationShader::prepareTextureSlots() {
    // The short circuit matters: the rows are set up only after the base class has prepared its
    // tables.
    return CShader::prepareTextureSlots() && prepareWavingRows(true);
}

void CWavingAnimationShader::updateTime() {
    if (m_animation == nullptr || m_manager == nullptr)
        return;
    auto* time = reinterpret_cast<float*>(static_cast<uint8_t*>(m_animation->extraStorage()) + 512);
    time[0] = m_manager->getTime();
    time[1] = float(m_manager->getTimerWraps());
    time[2] = m_manager->getTimerPeriod();
    const float cycle = wavingRow(m_animation, ANIM_CYCLE)[0];
    // The phase follows the same wrap formula as wavingPhase. With a cycle near zero the row keeps
    // its last value.
    if (std::fabs(cycle) > kWavingEpsilon)
        m_animation->setFloat(ANIM_PHASE, wavingFract(time[2] / cycle) * time[1] + time[0] / cycle);
}

static void updateWavingRows(CShaderParamBlock* own, CShaderParamBlock* animation, int32_t mode) {
    using W = CWavingAnimationShader;
    if (own == nullptr || own->rowCount < 8 || animation == nullptr)
        return;
    // The mask is copied before any row is written, so the tests below see the caller's changes
    // and not those made by this function.
    const uint64_t changed = own->dirtyMask;
    const float* time = animationTimeOf(animation);
    if (animation->isDirty(W::ANIM_WIND) || animation->isDirty(W::ANIM_CYCLE)) {
        const float cycle = wavingRow(animation, W::ANIM_CYCLE)[0];
        const float* w = wavingRow(animation, W::ANIM_WIND);
        const float s = w[0] * w[0] + w[1] * w[1] + w[2] * w[2];
        float wind[4] = {0, 0, 0, 0};
        if (std::fabs(cycle) > kWavingEpsilon && std::fabs(s) > kWavingEpsilon) {
            // Divides the wind by its squared length times the cycle. Wind (2, 0, 0) with cycle
            // 0.5 gives s = 4, k = 0.5 and the result (1, 0, 0). The fourth component is scaled
            // too but does not count towards the length. Calm wind or a zero cycle gives zeros.
            const float k = 1.0f / (s * cycle);
            for (int i = 0; i < 4; ++i)
                wind[i] = w[i] * k;
        }
        own->setVector4(W::ROW_WIND, wind);
    }
    // Mode 0 updates the trunk only, mode 1 the leaves only, and other values update both.
    if (mode != 0) {
        if ((changed & CShaderParamBlock::rowBit(W::ROW_LEAF_RECT)) != 0) {
            const float* r = wavingRow(own, W::ROW_LEAF_RECT);
            const float dx = r[2] - r[0];
            const float dy = r[3] - r[1];
            float ux = 0;
            float uy = 0;
            // The direction is the unit diagonal of the rectangle; (0, 0, 1, 1) gives about
            // (0.707, 0.707). A rectangle without extent keeps a zero direction instead of
            // dividing by zero.
            if (std::fabs(dx) > kWavingEpsilon || std::fabs(dy) > kWavingEpsilon) {
                const float length = std::sqrt(dx * dx + dy * dy);
                ux = dx / length;
                uy = dy / length;
            }
            const float uv[4] = {r[0], r[1], ux, uy};
            own->setVector4(W::ROW_LEAF_UV, uv);
        }
        if ((changed & CShaderParamBlock::rowBit(W::ROW_LEAF_INPUT)) != 0) {
            const float* leaf = wavingRow(own, W::ROW_LEAF_INPUT);
            own->setFloat3(W::ROW_LEAVES, wavingPhase(leaf[0], time), leaf[1], leaf[2] * 0.25f);
        }
    }
    if (mode != 1 && (changed & CShaderParamBlock::rowBit(W::ROW_TRUNK_INPUT)) != 0) {
        const float* trunk = wavingRow(own, W::ROW_TRUNK_INPUT);
        const float length = trunk[3];
        float bend = 0;
        float curvature = length;
        if (std::fabs(length) > kWavingEpsilon) {
            // With the default amount 0.01 and length 1, bend is 0.005 and curvature about
            // 0.00167. At length 2 they fall to 0.00125 and about 0.00021. A length near zero
            // skips the division: bend stays 0 and curvature keeps the length itself.
            bend = trunk[2] * 0.5f / (length * length);
            curvature = bend / (3.0f * length);
        }
        const float values[4] = {wavingPhase(trunk[0], time), trunk[1], bend, curvature};
        own->setVector4(W::ROW_TRUNK, values);
    }
}

void CWavingAnimationShader::updateWaving(int32_t mode) { updateWavingRows(m_ownTable, m_animation, mode); }

void CWavingAnimationShader::apply() {
    // The time has to be stored first, because updateWaving computes its phases from it. The mode
    // is read after the commit, so a mode changed since the last apply takes effect at once.
    updateTime();
    if ((m_flags & FLAG_PARAMETER_SET_EDITED) != 0)
        commitParameterSet();
    updateWaving(readParameterSetWord(m_workingSet, 0));
    CShader::apply();
}

bool CWavingAnimationShader::isParameterSetEqual(const uint8_t* a, const uint8_t* b) {
    // Word 0 is the mode and must match exactly, while word 1 is a flag for which any two non-zero
    // values are equal.
    return CShader::isParameterSetEqual(a, b) && readParameterSetWord(a, 0) == readParameterSetWord(b, 0) &&
           (readParameterSetWord(a, 1) != 0) == (readParameterSetWord(b, 1) != 0);
}

bool CWavingAnimationShadowMapShader::prepareTextureSlots() {
    if (!CShadowMapShader::prepareTextureSlots())
        return false;
    resetWavingRows(m_ownTable);
    m_animation = findAnimationTable(m_stageTables);
    // This class does not create the animation table. One must already sit in a stage slot, or
    // preparation fails.
    return m_animation != nullptr;
}

void CWavingAnimationShadowMapShader::apply() {
    if ((m_flags & FLAG_PARAMETER_SET_EDITED) != 0)
        commitParameterSet();
    // The mode is in word 3 here because the shadow map base uses words 0 to 2. The time is not
    // refreshed, so the phases use what was last stored in the shared table.
    updateWavingRows(m_ownTable, m_animation, readParameterSetWord(m_workingSet, 3));
    CShadowMapShader::apply();
}

bool CWavingAnimationShadowMapShader::isParameterSetEqual(const uint8_t* a, const uint8_t* b) {
    // The same two tests as in CWavingAnimationShader, moved to words 3 and 4 behind those of the
    // shadow map base.
    return CShadowMapShader::isParameterSetEqual(a, b) && readParameterSetWord(a, 3) == readParameterSetWord(b, 3) &&
           (readParameterSetWord(a, 4) != 0) == (readParameterSetWord(b, 4) != 0);
}

} // namespace vxgl
