// The framework's scene coordinator kinds and their draw states.
#include "ambrix/render/AXSceneCoordinator.h"

#include "vxgl/dx11/SynergisticGraphicsContext.h"

namespace ambrix {

namespace {

using Row = AXSceneCoordinator::StateRow;
constexpr uint32_t kCoordLessEqual = 3;
constexpr uint32_t kCoordCullBack = 2;
constexpr uint32_t kCoordCullFront = 3;
constexpr uint32_t kAlpha = AXSceneCoordinator::kBlendAlpha;
constexpr uint32_t kAdd = AXSceneCoordinator::kBlendAdd;
constexpr uint32_t kSub = AXSceneCoordinator::kBlendSubtract;

//                                 back   dwrite atest blend  word    cull   ovr   after cull after blend
constexpr Row kOpaqueFront = {false, true, 1, false, kAlpha, 0, true, 0, 0};
constexpr Row kOpaqueFrontNoWrite = {false, false, 1, false, kAlpha, 0, true, 0, 0};
// An alpha test of -1 leaves the context's current setting alone, where 0 and 1 switch it off and
// on.
constexpr Row kOpaqueBack = {true, false, -1, true, kAlpha, 0, true, 0, 0};
constexpr Row kOpaqueFrontCulled = {false, true, 1, true, kAlpha, kCoordCullFront, true, kCoordCullBack, 0};
constexpr Row kOpaqueBackCulled = {true, false, 0, true, kAlpha, kCoordCullFront, true, 0, 0};
constexpr Row kOpaqueBackWrite = {true, true, -1, true, kAlpha, 0, true, 0, 0};
constexpr Row kAddFront = {false, false, 0, true, kAdd, 0, true, 0, 0};
constexpr Row kAddBack = {true, false, 0, true, kAdd, 0, true, 0, 0};
// The subtractive rows name a blend word for afterwards, so later draws that set none of their own
// do not inherit subtraction.
constexpr Row kSubFront = {false, false, 0, true, kSub, 0, true, 0, kAlpha};
constexpr Row kSubBack = {true, false, 0, true, kSub, 0, true, 0, kAlpha};
// This is the one row that refuses a caller's blend override.
constexpr Row kSortedFront = {false, true, 1, false, kAlpha, kCoordCullBack, false, 0, 0};
constexpr Row kNormalBack = {true, false, 0, true, kAlpha, 0, true, 0, 0};

} // namespace

void AXSceneCoordinator::coordinate(vxgl::CScene* scene) {
    drawFront(scene, nullptr);
    drawBack(scene, nullptr);
}

// Every front and back draw that is described by a row comes through here: the row's states are
// set, the matching item list is drawn, and the row's closing states follow. With no scene, no
// context or no items the context is left untouched.
void AXSceneCoordinator::drawRow(vxgl::CScene* scene, const Row& row, const S_AX_BLEND_OVERRIDE* blendOverride) {
    vxgl::CDX11SynergisticGraphicsContext* context = scene != nullptr ? scene->getContext() : nullptr;
    const uint32_t count = row.back ? backDrawCount() : frontDrawCount();
    if (context == nullptr || count == 0)
        return;
    context->setDepthTestEnable(true);
    context->setDepthFunc(kCoordLessEqual);
    context->setDepthWriteEnable(row.depthWrite);
    if (row.alphaTest >= 0)
        context->setAlphaTestEnable(row.alphaTest != 0);
    context->setBlendEnable(0, row.blend);
    context->setBlendMode(row.blendWord);
    // Zero means that the row has no cull mode of its own and draws with the one already set.
    if (row.cull != 0)
        context->setCullMode(row.cull);
    // The pass is stored in the draw state that drawPrimSets receives below, so it has to be
    // chosen first: 1 for back items, 0 for front items.
    AXPrimSetTraits::setPass(m_drawState, row.back ? 1 : 0);
    // The override comes after the row's own states, so whatever it sets replaces them for this
    // draw.
    if (row.takesOverride && blendOverride != nullptr)
        blendOverride->apply(context);
    drawPrimSets(scene, count, row.back ? backItems() : frontItems(), m_drawState, false);
    // The closing states are fixed values from the row, not the values found on entry; zero leaves
    // the state as the draw had it.
    if (row.afterCull != 0)
        context->setCullMode(row.afterCull);
    if (row.afterBlendWord != 0)
        context->setBlendMode(row.afterBlendWord);
}

// ---- Opaque ----

AXSceneCoordinatorOpaque::AXSceneCoordinatorOpaque(std::string name) : AXSceneCoordinator(std::move(name)) {
    m_targetState = 1;
}
void AXSceneCoordinatorOpaque::drawFront(vxgl::CScene* scene, const S_AX_BLEND_OVERRIDE* o) { drawRow(scene, kOpaqueFront, o); }
void AXSceneCoordinatorOpaque::drawFrontNoDepthWrite(vxgl::CScene* scene, const S_AX_BLEND_OVERRIDE* o) {
    drawRow(scene, kOpaqueFrontNoWrite, o);
}
void AXSceneCoordinatorOpaque::drawBack(vxgl::CScene* scene, const S_AX_BLEND_OVERRIDE* o) { drawRow(scene, kOpaqueBack, o); }
void AXSceneCoordinatorOpaque::drawFrontCulled(vxgl::CScene* scene, const S_AX_BLEND_OVERRIDE* o) {
    drawRow(scene, kOpaqueFrontCulled, o);
}
void AXSceneCoordinatorOpaque::drawBackCulled(vxgl::CScene* scene, const S_AX_BLEND_OVERRIDE* o) {
    drawRow(scene, kOpaqueBackCulled, o);
}
void AXSceneCoordinatorOpaque::drawBackDepthWrite(vxgl::CScene* scene, const S_AX_BLEND_OVERRIDE* o) {
    drawRow(scene, kOpaqueBackWrite, o);
}

// ---- AlphaAdd and AlphaSub ----

void AXSceneCoordinatorAlphaAdd::drawFront(vxgl::CScene* scene, const S_AX_BLEND_OVERRIDE* o) { drawRow(scene, kAddFront, o); }
void AXSceneCoordinatorAlphaAdd::drawBack(vxgl::CScene* scene, const S_AX_BLEND_OVERRIDE* o) { drawRow(scene, kAddBack, o); }

void AXSceneCoordinatorAlphaSub::drawFront(vxgl::CScene* scene, const S_AX_BLEND_OVERRIDE* o) { drawRow(scene, kSubFront, o); }
void AXSceneCoordinatorAlphaSub::drawBack(vxgl::CScene* scene, const S_AX_BLEND_OVERRIDE* o) { drawRow(scene, kSubBack, o); }

// ---- SemiTransZSort ----

void AXSceneCoordinatorSemiTransZSort::drawFront(vxgl::CScene* scene, const S_AX_BLEND_OVERRIDE* o) {
    drawRow(scene, kSortedFront, o);
}

// Sets the whole state for one run, since the run before it may have been of another kind. A kind
// outside 0 to 5 changes nothing, and the run then draws with the states already in force.
void AXSceneCoordinatorSemiTransZSort::applyBlendKindState(vxgl::CDX11SynergisticGraphicsContext* context, int32_t kind,
                                                           bool fieldDepthWrite) {
    if (context == nullptr || kind < 0 || kind > 5)
        return;
    context->setDepthTestEnable(true);
    context->setDepthFunc(kCoordLessEqual);
    context->setBlendEnable(0, true);
    context->setCullMode(kCoordCullBack);
    switch (kind) {
    // Kind 0 is the only one that always writes depth and uses the alpha test.
    case 0:
        context->setDepthWriteEnable(true);
        context->setAlphaTestEnable(true);
        context->setBlendMode(kAlpha);
        break;
    case 1:
    case 4:
        context->setDepthWriteEnable(false);
        context->setAlphaTestEnable(false);
        context->setBlendMode(kAdd);
        break;
    case 2:
    case 5:
        context->setDepthWriteEnable(false);
        context->setAlphaTestEnable(false);
        context->setBlendMode(kSub);
        break;
    // After the range check only kind 3 arrives here: alpha blended like kind 0, but without the
    // alpha test and with depth writes decided by the caller.
    default:
        context->setDepthWriteEnable(fieldDepthWrite);
        context->setAlphaTestEnable(false);
        context->setBlendMode(kAlpha);
        break;
    }
}

// Prepares one run: blend states, then the parameter set, then the host's scene. The scene must
// not be null, which drawBack has checked through its context. Without a host the states are still
// set and the rest is only tracked.
void AXSceneCoordinatorSemiTransZSort::beginRun(vxgl::CScene* scene, int32_t kind) {
    applyBlendKindState(scene->getContext(), kind, m_host != nullptr && m_host->writesFieldSemiTransDepth());
    // Kinds 0 to 2 use the character parameters and all others the field parameters. m_blockState
    // remembers which set is loaded (2 character, 1 field, 0 none yet), so a set is loaded only on
    // a change: runs of kinds 0, 1, 3, 4, 2 load character, field, character.
    if (kind >= 0 && kind <= 2) {
        if (m_blockState != 2) {
            if (m_host != nullptr)
                m_host->loadCharacterParameters();
            m_blockState = 2;
        }
    } else if (m_blockState != 1) {
        if (m_host != nullptr)
            m_host->loadFieldParameters();
        m_blockState = 1;
    }
    if (m_host != nullptr)
        m_host->beginRunScene(scene);
}

// Closes what beginRun opened on the host, so the two calls must stay paired around each run's
// draw.
void AXSceneCoordinatorSemiTransZSort::endRun(vxgl::CScene* scene) {
    if (m_host != nullptr)
        m_host->endRunScene(scene);
}

int32_t AXSceneCoordinatorSemiTransZSort::runKind(const AXSceneItem& item) {
    const AXClothModelObject* model = item.record != nullptr ? item.record->model : nullptr;
    // An item without a model, or whose model has no kind set, counts as kind 0 and so takes the
    // character parameters.
    if (model == nullptr || model->semiTransKind == AXClothModelObject::kUnsetSemiTransKind)
        return 0;
    return int32_t(model->semiTransKind);
}

// Draws the back items in list order, split into runs of neighbours that share a shader. The blend
// override is not used, because each run sets its blending from its kind.
void AXSceneCoordinatorSemiTransZSort::drawBack(vxgl::CScene* scene, const S_AX_BLEND_OVERRIDE*) {
    // Forgetting the loaded set makes the first run load its parameters again, whatever was loaded
    // since the last call.
    m_blockState = 0;
    const uint32_t count = backDrawCount();
    vxgl::CDX11SynergisticGraphicsContext* context = scene != nullptr ? scene->getContext() : nullptr;
    if (context == nullptr || count == 0)
        return;
    // Read before the cull mode is changed below and put back at the end. The other states stay as
    // the last run left them.
    const uint32_t entryCull = context->getRecordCache().cullMode;
    context->setDepthTestEnable(true);
    context->setDepthFunc(kCoordLessEqual);
    context->setDepthWriteEnable(false);
    context->setAlphaTestEnable(false);
    context->setBlendEnable(0, true);
    context->setBlendMode(kAlpha);
    context->setCullMode(kCoordCullBack);
    AXPrimSetTraits::setPass(m_drawState, 1);
    const AXSceneItem* items = backItems();
    // The shader is looked up by the record's bias plus the primitive's material key, added in 64
    // bits. Both pointers are dereferenced, so an item must pass the empty test first.
    auto shaderOf = [scene](const AXSceneItem& item) -> vxgl::CShader* {
        return scene->shaderForKey(int64_t(item.record->keyBias) + AXPrimSetTraits::materialKey(*item.primitive));
    };
    auto empty = [](const AXSceneItem& item) { return item.record == nullptr || item.primitive == nullptr; };
    uint32_t i = 0;
    while (i < count) {
        if (empty(items[i])) {
            ++i;
            continue;
        }
        vxgl::CShader* shader = shaderOf(items[i]);
        // The run grows while the next item is drawable and has the same shader. Equal shaders
        // further on are not gathered, which keeps the list order: A, A, empty, A, B gives the
        // runs 0 to 1, 3 and 4.
        uint32_t stop = i + 1;
        while (stop < count && !empty(items[stop]) && shaderOf(items[stop]) == shader)
            ++stop;
        // The kind is read from the run's first item and holds for all of it.
        beginRun(scene, runKind(items[i]));
        drawPrimSets(scene, stop - i, items + i, m_drawState, false);
        endRun(scene);
        i = stop;
    }
    context->setCullMode(entryCull);
}

// ---- ShadowMap ----

void AXSceneCoordinatorShadowMap::coordinate(vxgl::CScene* scene) {
    vxgl::CDX11SynergisticGraphicsContext* context = scene != nullptr ? scene->getContext() : nullptr;
    const uint32_t count = frontDrawCount();
    if (context == nullptr || count == 0)
        return;
    // Depth function and depth writes stay as the shadow pass set them.
    context->setAlphaTestEnable(true);
    // Only front items are drawn, without blending; the alpha test stays on so that cut-out pixels
    // are rejected.
    context->setBlendEnable(0, false);
    context->setDepthTestEnable(true);
    AXPrimSetTraits::setPass(m_drawState, 0);
    drawPrimSets(scene, count, frontItems(), m_drawState, false);
}

// ---- Normal ----

AXSceneCoordinatorNormal::AXSceneCoordinatorNormal(std::string name) : AXSceneCoordinator(std::move(name)) {
    m_targetState = 1;
}
void AXSceneCoordinatorNormal::drawFront(vxgl::CScene* scene, const S_AX_BLEND_OVERRIDE* o) { drawRow(scene, kOpaqueFront, o); }
// Differs from the opaque back draw only in the alpha test, which this row switches off rather
// than leaving as it was.
void AXSceneCoordinatorNormal::drawBack(vxgl::CScene* scene, const S_AX_BLEND_OVERRIDE* o) { drawRow(scene, kNormalBack, o); }

std::unique_ptr<AXSceneCoordinator> createSceneCoordinator(SceneCoordinatorKind kind, std::string name) {
    switch (kind) {
    case SceneCoordinatorKind::Opaque:
        return std::make_unique<AXSceneCoordinatorOpaque>(std::move(name));
    case SceneCoordinatorKind::AlphaAdd:
        return std::make_unique<AXSceneCoordinatorAlphaAdd>(std::move(name));
    case SceneCoordinatorKind::AlphaSub:
        return std::make_unique<AXSceneCoordinatorAlphaSub>(std::move(name));
    case SceneCoordinatorKind::SemiTransZSort:
        return std::make_unique<AXSceneCoordinatorSemiTransZSort>(std::move(name));
    case SceneCoordinatorKind::ShadowMap:
        return std::make_unique<AXSceneCoordinatorShadowMap>(std::move(name));
    case SceneCoordinatorKind::Normal:
        return std::make_unique<AXSceneCoordinatorNormal>(std::move(name));
    }
    // Reached only by a value outside the enumerators; callers have to expect null for it.
    return nullptr;
}

} // namespace ambrix
