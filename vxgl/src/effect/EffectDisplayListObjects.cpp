// The effect display list's side of effect objects: registering an object, drawing one, and the
// graphics passes over the objects that run graphics-processor particles.
#include "vxgl/effect/EffectDisplayList.h"

#include <algorithm>

#include "vxgl/dx11/GpuBuffers.h"
#include "vxgl/dx11/GraphicsDevice.h"
#include "vxgl/effect/Effect.h"
#include "vxgl/effect/EffectObject.h"
#include "vxgl/effect/EffectSystem.h"

namespace vxgl {

namespace {

// The sub-steps each collected time step is evaluated in.
constexpr int32_t kGpuSubSteps = 9;
// The compute outputs the draw passes bind their targets to.
constexpr uint32_t kGpuPassTargets = 4;

// Gather and draw passes of one kind test the same flag, so both visit the same objects in the
// same order. An object carrying both flags takes part in the passes of both kinds.
bool takesPart(const CEffectObject* object, EffectGpuPass pass) {
    const uint32_t flag =
        pass == EFFECT_GPU_GATHER_KIND10 || pass == EFFECT_GPU_DRAW_KIND10 ? kEffectObjectKind10 : kEffectObjectKind11;
    return (object->getFlags() & flag) != 0;
}

} // namespace

// Collection for the visible list happens for each non-null object. The later part also queues the
// object in the current frame for the graphics passes, but only when it has GPU elements and a
// container still running.
void CDX11EffectDisplayList::registerEffectObject(CEffectObject* object) {
    if (object == nullptr)
        return;
    ++m_registeredObjects;
    // The object's drawables index the records of its bundle's texture set.
    setRegisteringTextures(&object->getTextureList());
    for (uint32_t i = 0; i < object->getContainerCount(); ++i)
        object->getContainer(i)->collectVisible(&m_register, &m_camera);
    // A per-frame capacity of zero turns the graphics list off, and the object then counts only
    // through its collected drawables.
    if (!object->hasGpuElements() || m_graphicsPerFrame == 0)
        return;
    // One container that has not finished is enough, so the search stops at the first. An object
    // without containers counts as finished and is not queued.
    bool unfinished = false;
    for (uint32_t i = 0; i < object->getContainerCount() && !unfinished; ++i)
        unfinished = !object->getContainer(i)->isFinishedBusy();
    if (!unfinished)
        return;
    // The capacity test and the append form one step under the lock. Two threads registering at
    // once could otherwise take the same slot or run past the array.
    platform::EnterCriticalSection(&m_lock);
    S_EFFECT_LIST_FRAME& frame = currentFrame();
    // With a full list the object is left out of this frame's graphics passes: no reference is
    // taken and no time steps are committed.
    if (frame.graphicsCount < m_graphicsPerFrame) {
        // The list holds its own reference, taken before the pointer is stored, so the object
        // cannot go away while the frame still names it.
        object->addRef();
        object->commitTimeStepsForDisplayList();
        frame.graphicsObjects[frame.graphicsCount++] = object;
    }
    platform::LeaveCriticalSection(&m_lock);
}

// Whichever pass comes first after the flag was raised replays the collected time steps for the
// whole list, and later calls return at once. With record set the work goes through dispatchGpu,
// otherwise through prepareGpu.
void CDX11EffectDisplayList::prepareGraphicsObjects(S_EFFECT_LIST_FRAME& frame, bool record) {
    if (!m_graphicsNeedPreparation)
        return;
    m_graphicsNeedPreparation = false;
    CDX11SynergisticGraphicsContext* context = m_device;
    uint32_t steps = 0;
    // The longest step list sets the number of rounds. With objects holding 2 and 5 steps, 5
    // rounds run and the first object sits out the last three.
    for (uint32_t i = 0; i < frame.graphicsCount; ++i)
        steps = std::max(steps, frame.graphicsObjects[i]->collectForGpuPass());
    for (uint32_t step = 0; step < steps; ++step) {
        // Sub-steps lie outside the object loop, so all objects complete one sub-step before any
        // starts the next. Five steps make 45 rounds over the list.
        for (int32_t sub = 0; sub < kGpuSubSteps; ++sub) {
            for (uint32_t i = 0; i < frame.graphicsCount; ++i) {
                CEffectObject* object = frame.graphicsObjects[i];
                if (step >= object->getCollectedCount())
                    continue;
                // Each of the nine calls receives the whole step together with its sub-step index;
                // no division by the sub-step count happens here.
                const float dt = object->getCollectedStep(step);
                for (uint32_t c = 0; c < object->getContainerCount(); ++c) {
                    CEffectContainer* container = object->getContainer(c);
                    if (record)
                        container->dispatchGpu(context, dt, false, sub);
                    else
                        container->prepareGpu(context, dt, false, sub);
                }
            }
        }
    }
    // Counts are cleared only after the last round, because every round compares its step number
    // with them. Left standing, they would make the next preparation replay the same steps.
    for (uint32_t i = 0; i < frame.graphicsCount; ++i)
        frame.graphicsObjects[i]->resetCollectedCount();
}

bool CDX11EffectDisplayList::drawObjectEffects(CEffectObject* object, CEffectCamera* view) {
    bool drawn = false;
    for (uint32_t c = 0; c < object->getContainerCount(); ++c) {
        CEffectContainer* container = object->getContainer(c);
        // Only started containers with the lowest bit of their stage 0 value set are recorded, the
        // same test drawGraphicsObjects applies.
        if (!container->isStarted() || (container->getDrawStage(0) & 1) == 0)
            continue;
        container->recordGpuVertexPasses(view);
        // The passes were recorded before this point, so a true result never cuts later containers
        // short. A container with no effects does not make the result true.
        drawn = drawn || container->getEffectCount() > 0;
    }
    return drawn;
}

// One object is drawn at once, without entering the frame's list. The checks come before
// beginFrameDraw, so a refused call has no frame to close.
bool CDX11EffectDisplayList::drawObject(CEffectObject* object, CEffectRenderer* renderer, IEffectShader*,
                                        const S_EFFECT_LIGHT_SET*, void*, const S_CAMERA* camera) {
    if (object == nullptr || renderer == nullptr || renderer->getContext() == nullptr)
        return false;
    // The GPU elements build their vertices for an effect camera: the one given, else the list's.
    CEffectCamera given;
    if (camera != nullptr)
        given.bind(camera);
    CEffectCamera* view = camera != nullptr ? &given : &m_camera;
    S_EFFECT_LIST_FRAME& frame = beginFrameDraw();
    // The result is kept in a variable so that endFrameDraw runs before the return, whatever was
    // drawn.
    const bool drawn = drawObjectEffects(object, view);
    endFrameDraw(frame);
    return drawn;
}

bool CDX11EffectDisplayList::drawGraphicsObjects(S_EFFECT_LIST_FRAME& frame, CEffectRenderer& renderer,
                                                 IEffectShader* shader, const S_EFFECT_LIGHT_SET* lightSet, void* user,
                                                 const S_CAMERA* camera) {
    CDX11SynergisticGraphicsContext* context = renderer.getContext();
    if (frame.graphicsCount == 0 || context == nullptr)
        return false;
    // A camera of this draw only: the one given, else the view the frame was opened with.
    CEffectCamera view;
    view.bind(camera != nullptr ? camera : &frame.view);
    // Deferral spans the preparation and both setup passes and ends before the elements draw. The
    // early return lies above it, so the two calls stay paired.
    context->setParameterDeferral(true);
    prepareGraphicsObjects(frame, true);
    // Each effect's two preparation steps: the indirect-argument reset (pass 0), then the vertex
    // build for this view (pass 1), which is what the effect draws from.
    bool recorded = false;
    // All objects go through pass 0 before any goes through pass 1.
    for (uint32_t pass = 0; pass < 2; ++pass)
        for (uint32_t i = 0; i < frame.graphicsCount; ++i) {
            CEffectObject* object = frame.graphicsObjects[i];
            for (uint32_t c = 0; c < object->getContainerCount(); ++c) {
                CEffectContainer* container = object->getContainer(c);
                // The call stands left of the || on purpose: the other way round, the first
                // success would skip the recording of every later container.
                if (container->isStarted() && (container->getDrawStage(0) & 1) != 0)
                    recorded = container->recordGpuSetupPasses(&view, int32_t(pass)) || recorded;
            }
        }
    context->setParameterDeferral(false);
    // Then the elements draw what their vertex passes built.
    const bool drawn = renderer.drawGpuElements(frame.graphicsObjects, frame.graphicsCount, &frame.display, shader,
                                                lightSet, user, camera);
    return recorded || drawn;
}

// The return value is the sum of what the hooks added. It excludes base, so a caller chaining
// passes adds it to base itself.
uint32_t CDX11EffectDisplayList::runGpuPass(EffectGpuPass pass, void* const* targets, const S_EFFECT_OUTPUT_PASS&,
                                            int32_t base) {
    S_EFFECT_LIST_FRAME& frame = currentFrame();
    takeFrame(frame, EFFECT_FRAME_READY, EFFECT_FRAME_FREE, EFFECT_FRAME_WRITING);
    uint32_t sum = 0;
    if (frame.graphicsCount > 0) {
        const bool recording = pass == EFFECT_GPU_DRAW_KIND10 || pass == EFFECT_GPU_DRAW_KIND11;
        CDX11SynergisticGraphicsContext* context = m_device;
        // A gather pass records nothing, so the preparation it runs (when it is the first pass
        // after the close) only advances the effects' graphics state; the steps still count once.
        prepareGraphicsObjects(frame, recording && context != nullptr);
        if (recording && context != nullptr) {
            context->setParameterDeferral(true);
            for (uint32_t t = 0; t < kGpuPassTargets; ++t) {
                // A missing table or a null entry binds a null view, which clears the slot instead
                // of leaving an earlier binding in it.
                const auto* buffer = targets != nullptr ? static_cast<const CDX11Buffer*>(targets[t]) : nullptr;
                context->setComputeUnorderedView(t, buffer != nullptr ? buffer->getUnorderedView() : nullptr);
            }
        }
        for (uint32_t i = 0; i < frame.graphicsCount; ++i) {
            CEffectObject* object = frame.graphicsObjects[i];
            if (!takesPart(object, pass))
                continue;
            for (uint32_t c = 0; c < object->getContainerCount(); ++c) {
                CEffectContainer* container = object->getContainer(c);
                // Each container starts where the ones before it stopped. With base 100 and hooks
                // returning 3, -1 and 5, the positions are 100, 103 and 103, and the pass returns
                // 8.
                const int32_t at = int32_t(uint32_t(base) + sum);
                int32_t added = 0;
                switch (pass) {
                case EFFECT_GPU_GATHER_KIND10:
                    added = container->runDrawHook1(const_cast<void**>(targets), nullptr, at);
                    break;
                case EFFECT_GPU_DRAW_KIND10:
                    added = container->runDrawHook2(context, nullptr, at);
                    break;
                case EFFECT_GPU_GATHER_KIND11:
                    added = container->runDrawHook3(const_cast<void**>(targets), nullptr, at);
                    break;
                case EFFECT_GPU_DRAW_KIND11:
                    added = container->runDrawHook4(context, nullptr, at);
                    break;
                }
                sum += uint32_t(std::max(added, 0));
            }
        }
        if (recording && context != nullptr) {
            // The outputs are unbound again because Direct3D 11 does not let a resource be read
            // through a shader view while it is bound for unordered writing.
            for (uint32_t t = 0; t < kGpuPassTargets; ++t)
                context->setComputeUnorderedView(t, nullptr);
            context->setParameterDeferral(false);
        }
    }
    // The release order makes the writes of this pass visible to a thread that acquires the state
    // afterwards. An empty list ends here too.
    frame.state.store(EFFECT_FRAME_READY, std::memory_order_release);
    return sum;
}

} // namespace vxgl
