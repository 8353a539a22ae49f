// Drawing a sorted list of primitive sets with the scene's slot shaders: entries of one shader form
// a run drawn under one activation, pass by pass over the run or entry by entry with all passes,
// each entry's state (scene context, colour, fog, blend kind, cull mode) set before its draw.
#include <cstdint>

#include "vxgl/dx11/SynergisticGraphicsContext.h"
#include "vxgl/model/PrimitiveSet.h"
#include "vxgl/model/Scene.h"
#include "vxgl/shader/Shader.h"
#include "vxgl/shader/ShaderStateManager.h"

namespace vxgl {

namespace {

// The low four bits are a number and the bits above are switches: flags 0x35 mean blend kind 5, no
// fog, and no culling in pass 0.
constexpr uint16_t kFlagBlendKind = 0x0F;
constexpr uint16_t kFlagNoFog = 0x10;
constexpr uint16_t kFlagNoCullPass0 = 0x20;
constexpr uint16_t kFlagNoCullPass1 = 0x40;
constexpr uint32_t kCullNone = 1;
// Stands in for a missing record colour, so the colour of the entry drawn before does not carry
// over.
const float kWhite[4] = {1.0f, 1.0f, 1.0f, 1.0f};

// Must be tested before shaderOfEntry, which dereferences both pointers.
bool isEmpty(const S_SG_PRIMITIVE_ENTRY& entry) { return entry.record == nullptr || entry.primitive == nullptr; }

// The shader of an entry: the scene's override, else its slot shader by the entry's sort key.
CShader* shaderOfEntry(const CScene& scene, const S_SG_PRIMITIVE_ENTRY& entry) {
    return scene.shaderForKey(int64_t(entry.record->keyBias) + entry.primitive->materialKey);
}

// Sets the values outright instead of tracking changes, so an entry does not inherit fog, blend
// kind or culling from its neighbour. The scene can suppress the colour and the flags separately.
void applyEntryState(CScene& scene, const S_SG_PRIMITIVE_ENTRY& entry, const S_SG_PRIMSET_DRAW_STATE& state) {
    scene.switchSceneContextIfFree(entry.primitive->sceneContext);
    CShaderStateManager* manager = scene.getStateManager();
    const uint16_t flags = entry.record->flags;
    if (manager != nullptr && !scene.suppressesObjectColour())
        manager->setMaterialColour(entry.record->colour != nullptr ? entry.record->colour : kWhite);
    if (manager != nullptr && !scene.suppressesObjectFlags()) {
        manager->setFogEnabled((flags & kFlagNoFog) == 0 && scene.getStateTable().fog.kind != 0);
        manager->setBlendKind(flags & kFlagBlendKind);
    }
    // A no-cull flag for the current pass wins, then a nonzero cullValue, then the mode saved when
    // the list began.
    uint32_t cull = uint32_t(scene.getSavedCullMode());
    if ((state.pass == 0 && (flags & kFlagNoCullPass0) != 0) || (state.pass == 1 && (flags & kFlagNoCullPass1) != 0))
        cull = kCullNone;
    else if (entry.record->cullValue != 0)
        cull = entry.record->cullValue;
    if (CDX11SynergisticGraphicsContext* context = scene.getContext())
        context->setCullMode(cull);
}

} // namespace

void CScene::drawPrimitiveList(uint32_t count, const S_SG_PRIMITIVE_ENTRY* entries, S_SG_PRIMSET_DRAW_STATE& state,
                               bool reverse) {
    CDX11SynergisticGraphicsContext* context = m_context;
    // Read before the first draw, because entries change the mode. It serves as their default and
    // is put back at the end.
    if (context != nullptr)
        m_savedCullMode = int32_t(context->getRecordCache().cullMode);
    if (entries == nullptr)
        count = 0;
    // Positions are signed so that a reverse walk can end at -1. Three entries in reverse run 2,
    // 1, 0; an empty list starts at its end in both directions.
    const int64_t step = reverse ? -1 : 1;
    const int64_t end = reverse ? -1 : int64_t(count);
    int64_t i = reverse ? int64_t(count) - 1 : 0;
    // The entries from `from` on that belong to shader's run (empty entries included); answers the
    // position after the run.
    auto runEnd = [&](int64_t from, CShader* shader) {
        int64_t at = from;
        // For shaders A, empty, A, B a forward run from 0 stops at 3. The empty entry does not
        // split the run, and the draw loops step over it.
        while (at != end && (isEmpty(entries[at]) || shaderOfEntry(*this, entries[at]) == shader))
            at += step;
        return at;
    };
    while (i != end) {
        if (isEmpty(entries[i])) {
            i += step;
            continue;
        }
        CShader* shader = shaderOfEntry(*this, entries[i]);
        // Forgets what was sent for the run before, so the first draw under this shader sends its
        // palette, format and material again.
        state.reset();
        const int64_t stop = runEnd(i + step, shader);
        // A missing or refused shader skips the whole run, as its other entries would meet the
        // same shader.
        if (shader == nullptr || !setCurrentShader(shader)) {
            i = stop;
            continue;
        }
        if ((shader->getDrawingFlags() & CShader::kDrawEntryByEntry) != 0) {
            for (int64_t at = i; at != stop; at += step) {
                if (isEmpty(entries[at]))
                    continue;
                state.index = int32_t(at);
                applyEntryState(*this, entries[at], state);
                const uint32_t passes = shader->getPassCountCommitted();
                // A pass that cannot be set ends this entry's passes; the next entry starts again
                // from pass 0.
                for (uint32_t pass = 0; pass < passes && shader->setPass(int32_t(pass)); ++pass) {
                    state.beginPass();
                    drawPrimitive(state, entries[at], context, shader);
                    shader->clearPass();
                }
                shader->flushDeferredParameters();
            }
        } else {
            const uint32_t passes = shader->getPassCountCommitted();
            // Pass 0 is set here and skipped by the setPass inside the loop, so it is not set
            // twice.
            if (passes != 0 && shader->setPass(0)) {
                for (uint32_t pass = 0; pass < passes; ++pass) {
                    if (pass != 0 && !shader->setPass(int32_t(pass)))
                        break;
                    state.beginPass();
                    for (int64_t at = i; at != stop; at += step) {
                        if (isEmpty(entries[at]))
                            continue;
                        state.index = int32_t(at);
                        // Applied again in each pass, because the choice of cull mode reads
                        // state.pass.
                        applyEntryState(*this, entries[at], state);
                        drawPrimitive(state, entries[at], context, shader);
                    }
                    shader->clearPass();
                }
            }
            // Runs once for the run, even if no pass could be set; the branch above flushes after
            // each entry instead.
            shader->flushDeferredParameters();
        }
        i = stop;
    }
    if (context != nullptr)
        context->setCullMode(uint32_t(m_savedCullMode));
}

} // namespace vxgl
