// The layout renderer: states, jobs, text preparation, geometry runs with batches and masks,
// sprite text passes, text runs through the font renderer, and the camera.
#include "screenlayout/LayoutRenderer.h"

#include <cmath>
#include <cstring>
#include <new>

#include "screenlayout/Fontset.h"
#include "screenlayout/LayoutShader.h"
#include "screenlayout/LayoutUtils.h"
#include "screenlayout/MemoryAllocatorRes.h"
#include "screenlayout/ViewMask.h"
#include "vxgl/camera/UpVector.h"
#include "vxgl/dx11/GraphicsContext.h"
#include "vxgl/dx11/SynergisticGraphicsContext.h"
#include "vxgl/shader/ShaderStateManager.h"

namespace vxgl::scl {

namespace {

// Draws a display list in a fixed order: save states, prepare streams, run reliable jobs, prepare
// glyphs, draw queued text into its targets, hand over finished jobs, then draw the packets in
// runs of like type. Geometry runs use the layout shader and share an index offset and batch
// cursor that must keep step with the master's streams; text runs use the font renderer. An atomic
// state admits one render or hold at a time. The camera part fills a record that the shader state
// table points to.
constexpr float kPi = 3.14159265358979f;
constexpr uint32_t kLayoutFormatMask = 0x3313;
constexpr uint32_t kLayoutBlendDescription = 0x00554400u;
// The text-drawing mode's program kind (recorded with a null program).
constexpr uint32_t kTextProgramKind = 0;

struct S_OUTLINE_OFFSET {
    float dx, dy, scale;
};
// Four sides and four corners of a ring around the text. The corner scale brings the diagonals to
// nearly the same distance as the sides: 0.7171 times the square root of 2 is about 1.014.
constexpr S_OUTLINE_OFFSET kOutlineOffsets[8] = {
    {-1, 0, 1.0f},     {1, 0, 1.0f},      {0, 1, 1.0f},      {0, -1, 1.0f},
    {-1, 1, 0.7171f}, {-1, -1, 0.7171f}, {1, 1, 0.7171f}, {1, -1, 0.7171f},
};

// The screen's cameras stand upright along the program's up vector.
Vector3 programUp() {
    const float* up = getUpVector();
    return Vector3(up[0], up[1], up[2]);
}

// The element's world matrix moved first by (x, y): rows are p' = p x M.
Matrix4 translatedWorld(const Matrix4& world, float x, float y) {
    Matrix4 out = world;
    // Only the last row changes. x and y are measured along the element's own axes, so a world
    // matrix that scales x by 2 turns a shift of 3 into 6, and a rotated element has its shift
    // rotated with it.
    for (int c = 0; c < 4; ++c)
        out.at(3, c) = world.at(3, c) + x * world.at(0, c) + y * world.at(1, c);
    return out;
}

} // namespace

// ---- text pass draw information ----

CLayoutRenderer::CTextElementDrawInfo::CTextElementDrawInfo(const ISpriteDrawInfo* element, CDX11Texture* texture)
    : m_element(element) {
    // A placeholder: drawSpriteText replaces it with the shifted matrix of each pass.
    m_world = Matrix4::identity();
    m_texture.texture = texture;
}

// ---- life ----

CLayoutRenderer* CLayoutRenderer::create(IMemoryAllocator* allocator) {
    if (allocator == nullptr)
        return nullptr;
    void* memory = allocator->allocateAlignedZero(sizeof(CLayoutRenderer), 16, prvt::layoutAllocTag());
    if (memory == nullptr)
        return nullptr;
    return new (memory) CLayoutRenderer(allocator);
}

// finalize also sets the starting values, so it has to work on members that hold nothing yet.
CLayoutRenderer::CLayoutRenderer(IMemoryAllocator* allocator) : m_allocator(allocator) { finalize(); }

CLayoutRenderer::~CLayoutRenderer() {
    // Runs before the containers are released, because it destroys the jobs that are still in the
    // queue.
    finalize();
    m_textRequests.release();
    m_destructionJobs.release();
    m_viewMasks.release();
}

void CLayoutRenderer::destroySelf() {
    IMemoryAllocator* allocator = m_allocator;
    this->~CLayoutRenderer();
    if (allocator != nullptr)
        allocator->free(this);
}

void CLayoutRenderer::finalize() {
    if (m_fontRenderer != nullptr)
        m_fontRenderer->release();
    m_fontRenderer = nullptr;
    m_fontRendererAvailable = false;
    m_fontRendererBegun = false;
    if (m_defaultShader != nullptr)
        m_defaultShader->release();
    m_defaultShader = nullptr;
    if (m_defaultMapper != nullptr)
        m_defaultMapper->release();
    m_defaultMapper = nullptr;
    m_textRequests.clear();
    m_viewMasks.clear();
    // Jobs that were done but not yet handed to a display list are destroyed here instead.
    while (m_destructionJobs.front() != nullptr) {
        const S_DESTRUCTION_JOB_DATA data = m_destructionJobs.dequeue();
        if (data.job != nullptr)
            data.job->destroy();
    }
    m_projectionMode = PROJECTION_ORTHOGRAPHIC;
    m_viewWidth = 640;
    m_viewHeight = 480;
    m_viewRecord.reset();
    m_projectionDirty = true;
    m_rendererNumber = -1;
    m_renderState.store(STATE_IDLE);
}

bool CLayoutRenderer::initialize(CDX11SynergisticGraphicsContext* context, CLayoutShader* shader,
                                 CFontsetCacheMapper* mapper, S_SHADER_STATE_TABLE* stateTable,
                                 const void* vertexDeclaration, int32_t viewWidth, int32_t viewHeight,
                                 int32_t projectionMode, int32_t rendererNumber) {
    m_context = context;
    m_stateTable = stateTable;
    m_declaration = vertexDeclaration;
    // The table keeps the address of the record, so later camera changes reach it by writing the
    // record, with no new call here.
    if (m_stateTable != nullptr)
        m_stateTable->camera = &m_cameraRecord;
    // The new reference is taken before the old one is dropped, so that passing the current shader
    // again cannot destroy it in between. The mapper below and the font renderer in
    // setFontRenderer follow the same order.
    if (shader != nullptr)
        shader->addRef();
    if (m_defaultShader != nullptr)
        m_defaultShader->release();
    m_defaultShader = shader;
    if (shader != nullptr && shader->getStateManager() != nullptr && m_stateTable != nullptr)
        shader->getStateManager()->setStateTable(m_stateTable);
    if (mapper != nullptr)
        mapper->addRef();
    if (m_defaultMapper != nullptr)
        m_defaultMapper->release();
    m_defaultMapper = mapper;
    m_viewWidth = viewWidth;
    m_viewHeight = viewHeight;
    m_projectionMode = projectionMode;
    m_rendererNumber = rendererNumber;
    if (prvt::CMemoryAllocatorRes* resource = prvt::sclCreateAllocatorRes(m_allocator, m_allocator)) {
        m_textRequests.setAllocator(resource);
        m_destructionJobs.setAllocator(resource);
        m_viewMasks.setAllocator(resource);
        prvt::sclReleaseRes(resource);
    }
    // A failed reservation stops the ones after it and shows in the result, but the camera is
    // still set up. The capacity reserved for text requests is also a hard limit, as
    // addTextRequest does not let the queue grow.
    const bool reserved = m_textRequests.reserve(kReservedTextRequests) &&
                          m_destructionJobs.reserve(kReservedDestructionJobs) &&
                          m_viewMasks.reserve(kReservedViewMasks);
    const float aspect = viewHeight != 0 ? float(viewWidth) / float(viewHeight) : 1.0f;
    // A starting pose for the view record to attach to; updateProjection below replaces it with
    // the one for the projection mode.
    m_camera.setLookAt(Vector4(0.0f, 0.0f, 100.0f, 1.0f), Vector3(0.0f, 0.0f, 0.0f), programUp(), 0.0f,
                       kPi / 4.0f, 0.0001f, 100000.0f, aspect, 0.0f);
    m_camera.setProjectionMode(projectionMode == PROJECTION_ORTHOGRAPHIC);
    m_viewRecord.reset();
    m_viewRecord.attachCamera(&m_camera);
    m_viewRecord.setViewSize(viewWidth, viewHeight);
    m_projectionDirty = true;
    updateProjection();
    return reserved;
}

void CLayoutRenderer::setFontRenderer(prvt::CFontRenderer* fontRenderer, CFontsetCacheMapper* mapper) {
    if (fontRenderer != nullptr)
        fontRenderer->addRef();
    if (m_fontRenderer != nullptr)
        m_fontRenderer->release();
    m_fontRenderer = fontRenderer;
    m_fontRendererAvailable = fontRenderer != nullptr;
    // Comes after the new font renderer is stored, so that the mapper reaches that one. A null
    // mapper keeps the present default, unlike a null passed to setDefaultFontsetCacheMapper,
    // which clears it.
    if (mapper != nullptr)
        setDefaultFontsetCacheMapper(mapper);
}

bool CLayoutRenderer::setDefaultFontsetCacheMapper(CFontsetCacheMapper* mapper) {
    if (mapper != nullptr)
        mapper->addRef();
    if (m_defaultMapper != nullptr)
        m_defaultMapper->release();
    m_defaultMapper = mapper;
    if (m_fontRenderer != nullptr)
        m_fontRenderer->setMapper(mapper);
    return true;
}

bool CLayoutRenderer::hold() {
    int32_t expected = STATE_IDLE;
    // Succeeds only from the idle state. While the hold lasts, renderMaster draws nothing and
    // still returns true.
    return m_renderState.compare_exchange_strong(expected, STATE_HELD);
}

void CLayoutRenderer::releaseHold() {
    int32_t expected = STATE_HELD;
    // Exchanges only a held state, so a stray call during a render cannot mark the renderer idle.
    m_renderState.compare_exchange_strong(expected, STATE_IDLE);
}

// ---- camera ----

void CLayoutRenderer::setProjectionMode(int32_t mode) {
    m_projectionMode = mode;
    m_projectionDirty = true;
    updateProjection();
}

void CLayoutRenderer::setViewSize(int32_t width, int32_t height) {
    m_viewWidth = width;
    m_viewHeight = height;
    m_viewRecord.setViewSize(width, height);
    // With zero height the camera keeps its old aspect here, and updateProjection then falls back
    // on 1.
    if (height != 0)
        m_camera.setAspect(float(width) / float(height));
    m_projectionDirty = true;
    updateProjection();
}

// Rebuilds the camera from view size and mode. It does nothing unless the dirty flag is set, so
// callers set the flag first.
void CLayoutRenderer::updateProjection() {
    if (!m_projectionDirty)
        return;
    m_projectionDirty = false;
    const float width = float(m_viewWidth);
    const float height = float(m_viewHeight);
    const float aspect = height != 0.0f ? width / height : 1.0f;
    if (m_projectionMode == PROJECTION_PERSPECTIVE) {
        // The eye is put where the view height fills the angle at z = 0. A 640 x 480 view gives
        // tan(22.5 degrees) = 0.414 and a distance of about 579. In a view taller than wide the
        // angle shrinks with the aspect, which moves the eye back: 480 x 640 gives about 1055.
        const float phi = aspect >= 1.0f ? kPi / 4.0f : aspect * kPi / 4.0f;
        const float e = std::tan(phi / 2.0f);
        m_camera.setProjectionMode(false);
        m_camera.setLookAt(Vector4(0.0f, 0.0f, height * 0.5f / e, 1.0f), Vector3(0.0f, 0.0f, 0.0f),
                           programUp(), 0.0f, kPi / 4.0f, 0.0001f, 1000000.0f, aspect, 0.0f);
    } else {
        // Looking down -z from (0, 0, 1000), the target half a unit ahead.
        m_camera.setProjectionMode(true);
        m_camera.setLookAt(Vector4(0.0f, 0.0f, 1000.0f, 1.0f), Vector3(0.0f, 0.0f, 999.5f), programUp(), 0.0f,
                           kPi / 4.0f, 0.001f, 10000.0f, aspect, 0.0f);
    }
    // Must come before the orthographic matrix below, because it overwrites the whole camera
    // record.
    updateCamera();
    if (m_projectionMode != PROJECTION_PERSPECTIVE && width > 0.0f && height > 0.0f) {
        Matrix4 projection = Matrix4::identity();
        // Makes one layout unit one pixel, with the origin in the middle: at width 640, x = 320
        // lands on 320 * 2 / 640 = 1, the right edge.
        projection.at(0, 0) = 2.0f / width;
        projection.at(1, 1) = 2.0f / height;
        // Together with the next entry this maps view z = -0.001 to depth 0 and z = -10000 to
        // depth 1.
        projection.at(2, 2) = 1.0f / (0.001f - 10000.0f);
        projection.at(3, 2) = 0.001f / (0.001f - 10000.0f);
        m_cameraRecord.projection = projection;
        // Multiplied again so that the combined matrix agrees with the projection just replaced.
        Matrix4::multiply(&m_cameraRecord.viewProjection, m_cameraRecord.view, projection);
    }
}

void CLayoutRenderer::updateCamera() {
    m_camera.updateMatrices(false, false);
    m_cameraRecord = m_camera.getBlock();
    // The view record may have been attached to another camera, which this update must leave
    // alone.
    if (m_viewRecord.camera == &m_camera)
        m_viewRecord.followCamera(true);
}

// ---- text requests ----

bool CLayoutRenderer::beginFontRenderer() {
    // Both addTextRequest and prepareTextElements come here, so the first to need the font
    // renderer begins it, and renderMaster ends it once for both.
    if (m_fontRendererBegun)
        return true;
    if (!m_fontRendererAvailable || m_fontRenderer == nullptr || !m_fontRenderer->begin(m_mapper))
        return false;
    m_fontRendererBegun = true;
    return true;
}

// Queues one text to be drawn into textures at the next render. False means that nothing was
// queued: the queue is full, the limit is reached, the outline mode is not accepted, the text or a
// needed target is null, or the glyphs could not be prepared.
bool CLayoutRenderer::addTextRequest(CDX11Texture* textTarget, CDX11Texture* shadowTarget,
                                     CDX11Texture* outlineTarget, uint8_t primary, const S_TEXT_STYLE& parameters,
                                     const S_GLYPH_RECORD& glyphs) {
    if (m_textRequests.getCount() >= m_textRequests.getCapacity())
        return false;
    // A limit of zero or less means that only the capacity counts.
    if (m_textRequestLimit > 0 && int64_t(m_textRequests.getCount()) >= m_textRequestLimit)
        return false;
    if (parameters.edgeEnabled != 0 && parameters.edgeMode != 0)
        return false;
    if (parameters.text == nullptr || textTarget == nullptr || shadowTarget == nullptr)
        return false;
    // Preparing now lets the caller learn of a glyph failure from the return value, before the
    // request is queued.
    if (m_prepareAtRequest != 0) {
        if (!beginFontRenderer() || !m_fontRenderer->prepareGlyphs(parameters, glyphs.commands, glyphs.commandCount))
            return false;
    }
    m_textRequests.enqueue(S_DRAW_TEXT_REQUEST{textTarget, shadowTarget, outlineTarget, primary, parameters, glyphs});
    return true;
}

void CLayoutRenderer::drawTextRequests() {
    const uint32_t count = m_textRequests.getCount();
    for (uint32_t i = 0; i < count && m_fontRenderer != nullptr; ++i) {
        const S_DRAW_TEXT_REQUEST& request = *m_textRequests.at(i);
        const uint8_t primary = uint8_t(request.primary);
        const S_TEXT_STYLE& style = request.parameters;
        // A failed shadow or outline pass drops the rest of this request only; the loop goes on
        // with the next one.
        if (style.shadowEnabled != 0 &&
            !m_fontRenderer->drawTextPass(prvt::kTextPassShadow, m_mapper, request.shadowTarget, primary,
                                          request.parameters, request.glyphs))
            continue;
        if (style.edgeEnabled != 0 &&
            !m_fontRenderer->drawTextPass(prvt::kTextPassOutline, m_mapper, request.outlineTarget, primary,
                                          request.parameters, request.glyphs))
            continue;
        m_fontRenderer->drawTextPass(prvt::kTextPassMain, m_mapper, request.textTarget, primary, request.parameters,
                                     request.glyphs);
    }
    // Empties the queue even when there is no font renderer or a pass failed, so no request is
    // tried twice.
    m_textRequests.clear();
}

// ---- render ----

bool CLayoutRenderer::render(CLayoutDisplayListMaster* master, CLayoutShader* shader) {
    // Starts with no masks. drawElement then adds each view mask as it is drawn, so an element's
    // mask index counts the masks drawn before it.
    m_viewMaskCount = 0;
    m_viewMasks.clear();
    CLayoutShader* used = shader != nullptr ? shader : m_defaultShader;
    if (used == nullptr)
        return false;
    // Held for the whole render, because a reliable job receives this renderer and could make it
    // drop its own reference on the shader.
    used->addRef();
    const bool result = renderMaster(master, used);
    used->release();
    return result;
}

bool CLayoutRenderer::renderWithMasks(CLayoutDisplayListMaster* master, const ISpriteDrawInfo* const* masks,
                                      uint32_t count) {
    m_viewMasks.clear();
    for (uint32_t i = 0; i < count && masks != nullptr; ++i)
        m_viewMasks.add(masks[i]);
    // Taken from the list rather than from count, since a null array adds nothing. View masks
    // drawn during this render are numbered after the given ones.
    m_viewMaskCount = int32_t(m_viewMasks.getCount());
    return renderMaster(master, nullptr);
}

// Copies the values out, because the cache follows the setters used while drawing. drawGeometryRun
// also reads the saved depth flags, so this must come before any packet is drawn.
void CLayoutRenderer::saveStates() {
    const CDX11SynergisticGraphicsContext::S_RECORD_CACHE& cache = m_context->getRecordCache();
    m_saved.blendEnable = cache.blendEnable[0];
    m_saved.blendDescription = cache.blendWords[0];
    m_saved.alphaTest = cache.alphaTest;
    m_saved.alphaFunction = cache.alphaFunc;
    m_saved.alphaReference = cache.alphaReference;
    m_saved.stencil = cache.stencil;
    m_saved.depthTest = cache.depthTest;
    m_saved.depthWrite = cache.depthWrite;
}

void CLayoutRenderer::restoreStates() {
    m_context->setBlendEnable(0, m_saved.blendEnable);
    m_context->setBlendMode(m_saved.blendDescription);
    m_context->setAlphaTestEnable(m_saved.alphaTest);
    m_context->setAlphaTestFunc(m_saved.alphaFunction, m_saved.alphaReference);
    m_context->setRenderState25(m_saved.stencil);
    m_context->setDepthTestEnable(m_saved.depthTest);
    m_context->setDepthWriteEnable(m_saved.depthWrite);
}

bool CLayoutRenderer::renderMaster(CLayoutDisplayListMaster* master, CLayoutShader* shader) {
    m_shader = shader != nullptr ? shader : m_defaultShader;
    if (m_shader == nullptr || master == nullptr || m_context == nullptr)
        return false;
    CLayoutDisplayList* list = master->getDisplayList();
    CFontsetCacheMapper* listMapper = list != nullptr ? list->getFontsetCacheMapper() : nullptr;
    // The list's own mapper goes before the renderer's default.
    m_mapper = listMapper != nullptr ? listMapper : m_defaultMapper;
    int32_t expected = STATE_IDLE;
    // Taken before saveStates, so a second caller cannot overwrite the states saved by the render
    // in progress. That caller gets true although nothing is drawn for it.
    if (!m_renderState.compare_exchange_strong(expected, STATE_RENDERING))
        return true;
    saveStates();
    if (CShaderStateManager* manager = m_shader->getStateManager()) {
        static constexpr float kWhite[4] = {1.0f, 1.0f, 1.0f, 1.0f};
        manager->setGlobalColour(kWhite);
    }
    m_layoutColour[0] = m_layoutColour[1] = m_layoutColour[2] = m_layoutColour[3] = 1.0f;
    m_context->setBlendEnable(0, true);
    m_context->setBlendMode(kLayoutBlendDescription);
    m_preparedText = 0;
    bool result = false;
    // If the streams fail, everything inside is skipped and the result stays false, but the states
    // are still restored below.
    if (master->prepareStreams()) {
        if (list != nullptr)
            runReliableJobs(list);
        prepareTextElements(master);
        // The font renderer may have been begun by addTextRequest, so it is ended here even when
        // this list has no text elements.
        if (m_fontRendererBegun) {
            m_fontRenderer->end();
            m_fontRendererBegun = false;
        }
        drawTextRequests();
        if (list != nullptr)
            handOverDestructionJobs(list);
        // Set again so that the packets use this renderer's table, whatever the jobs and text
        // passes before them left in place.
        if (m_shader->getStateManager() != nullptr && m_stateTable != nullptr)
            m_shader->getStateManager()->setStateTable(m_stateTable);
        // The cursors restart for each render: m_indexOffset counts indices and m_batchCursor
        // batches, both in packet order.
        m_indexOffset = 0;
        m_batchCursor = 0;
        m_drawnText = 0;
        result = true;
        uint32_t packet = 0;
        while (packet < master->getPacketCount()) {
            const int32_t type = master->getPacket(packet).drawInfo->getDrawType();
            int32_t drawn = 0;
            if (type == kDrawTypeGeometry) {
                drawn = drawGeometryRun(master, packet);
            } else if (type == kDrawTypeText) {
                // Text beyond the prepared count is stepped over without failing the render. With
                // three of five texts prepared, the last two are skipped and geometry between them
                // is still drawn.
                if (m_drawnText >= m_preparedText) {
                    ++packet;
                    continue;
                }
                drawn = drawTextRun(master, packet);
                // Counted per element, like the prepared count: a run after a failed preparation
                // then stops at the last prepared element instead of drawing glyphs never cached.
                m_drawnText += drawn;
            } else {
                result = false;
                break;
            }
            // Stops a loop that would stay on the same packet for ever. A geometry run that breaks
            // off returns the packets drawn so far; the next run then starts at the failing
            // element, returns 0 and ends the render here.
            if (drawn <= 0) {
                result = false;
                break;
            }
            packet += uint32_t(drawn);
        }
    }
    // The states go back before the renderer turns idle; otherwise another render could save them
    // half restored.
    restoreStates();
    m_renderState.store(STATE_IDLE);
    return result;
}

void CLayoutRenderer::runReliableJobs(CLayoutDisplayList* list) {
    prvt::JobQueue* queue = list->lockReliableJobQueue();
    if (queue == nullptr)
        return;
    // The count is fixed at the start because jobs put back at the end would otherwise keep the
    // loop going.
    const uint32_t count = queue->getCount();
    for (uint32_t n = 0; n < count && queue->front() != nullptr; ++n) {
        prvt::IPerformReliablyJob* job = *queue->front();
        const int32_t target = job->getRendererIndex();
        // A negative target means any renderer. A job for another one moves to the back: with A
        // for another renderer and B for this one, A is requeued, B is performed, and A is left in
        // the queue.
        if (target >= 0 && target != m_rendererNumber) {
            queue->dequeue();
            queue->enqueue(job);
            continue;
        }
        const int32_t answer = job->perform(this);
        if (answer == prvt::kJobDone || answer == prvt::kJobDoneWithoutEffect) {
            queue->dequeue();
            // The job is finished but not destroyed here; it waits until handOverDestructionJobs
            // passes it to the list's destruction queue.
            m_destructionJobs.enqueue(S_DESTRUCTION_JOB_DATA{list, job});
        } else if (answer == prvt::kJobRetry) {
            queue->dequeue();
            queue->enqueue(job);
        }
        // Any other answer leaves the job at the front, performed again while the count lasts.
    }
    list->unlockReliableJobQueue();
}

// Prepares text elements in packet order and stops at the first failure. m_preparedText is
// therefore an unbroken count from the front, which lets the drawing loop compare it with a plain
// count of texts drawn.
void CLayoutRenderer::prepareTextElements(CLayoutDisplayListMaster* master) {
    for (uint32_t i = 0; i < master->getPacketCount(); ++i) {
        const IDrawInfo* info = master->getPacket(i).drawInfo;
        if (info->getDrawType() != kDrawTypeText)
            continue;
        const auto* text = static_cast<const ITextDrawInfo*>(info);
        S_TEXT_STYLE format;
        text->getTextFormat(&format);
        // Reached only when a text element turns up, so a list without text does not begin the
        // font renderer.
        if (!beginFontRenderer())
            return;
        if (!m_fontRenderer->prepareGlyphs(format, text->getCommands(), text->getCommandCount()))
            return;
        ++m_preparedText;
    }
}

void CLayoutRenderer::handOverDestructionJobs(CLayoutDisplayList* list) {
    if (m_destructionJobs.getCount() == 0)
        return;
    prvt::JobQueue* queue = list->lockDestructionJobQueue();
    // Without the queue the jobs stay here, for a later render or for finalize.
    if (queue == nullptr)
        return;
    while (m_destructionJobs.front() != nullptr) {
        const S_DESTRUCTION_JOB_DATA data = m_destructionJobs.dequeue();
        queue->enqueue(data.job);
    }
    list->unlockDestructionJobQueue();
}

// ---- states ----

void CLayoutRenderer::applyBlendInfo(const S_DRAW_BLEND_INFO& blend) {
    // With blending off, the alpha test stays switched as it was; its function and reference are
    // set in both cases.
    if (blend.blendOff == 0) {
        m_context->setBlendEnable(0, true);
        m_context->setAlphaTestEnable(true);
        m_context->setBlendMode(blend.blendDescription);
    } else {
        m_context->setBlendEnable(0, false);
    }
    m_context->setAlphaTestFunc(blend.alphaTestFunction, blend.alphaTestReference);
}

void CLayoutRenderer::applyMask(const IDrawInfo* element) {
    const int32_t index = element->getMaskIndex();
    // The index must lie within the masks known so far, so a mask has to be drawn or given before
    // the elements that use it. An index beyond them draws the element unmasked.
    if (element->usesMask() && index >= 0 && index < m_viewMaskCount &&
        uint32_t(index) < m_viewMasks.getCount()) {
        setupViewMaskStencilTest(m_context, index, m_viewMasks[index]->isMaskInverted());
        return;
    }
    if (m_context->getRecordCache().stencil)
        m_context->setRenderState25(false);
}

// A mask beyond the stencil bits writes and tests no bit: it masks nothing, silently.
void CLayoutRenderer::setupViewMaskWrite(int32_t index) { setupViewMaskStencilWrite(m_context, index); }

void CLayoutRenderer::writeWorldMatrix(uint32_t slot, const Matrix4& world) {
    if (CShaderStateManager* manager = m_shader->getStateManager())
        manager->setMatrix(slot, world);
}

void CLayoutRenderer::setShaderParameters(const ISpriteDrawInfo* element) {
    if (!element->hasShaderParameters())
        return;
    // The layout colour record stands for every colour source the format names.
    float formatColours[4][4];
    // m_layoutColour must be filled before this call; drawElement puts the element's alpha into
    // its fourth entry.
    for (float(&colour)[4] : formatColours)
        std::memcpy(colour, m_layoutColour, sizeof colour);
    m_shader->selectFormatVariant(kLayoutFormatMask, formatColours);
    const bool gamma = (getLayoutRenderSettings().renderFlags & kRenderFlagGammaInterpolation) != 0;
    uint32_t colours[2] = {0u, 0u};
    element->getInterpolationColours(colours);
    if (gamma) {
        colours[0] = gammaCorrectColor(colours[0]);
        colours[1] = gammaCorrectColor(colours[1]);
    }
    switch (element->getKind()) {
    case kDrawKindText:
        m_shader->setBlackColour(colours[0]);
        m_shader->setWhiteColour(colours[1]);
        break;
    case kDrawKindSprite: {
        // Stages the element does not have keep their default entries, so both pointers passed
        // below are valid with a single texture too.
        S_TEXTURE_ENTRY stage1, stage2;
        const uint32_t count = element->getTextureCount();
        if (count > 1)
            element->getTexture(1, &stage1);
        if (count > 2)
            element->getTexture(2, &stage2);
        m_shader->setStageBlendModes(&stage1.settings, &stage2.settings);
        m_shader->setBlackColour(colours[0]);
        m_shader->setWhiteColour(colours[1]);
        float vector[2] = {0.0f, 0.0f};
        element->getShaderVector(vector);
        m_shader->setIndirectTextureScale(vector[0], vector[1]);
        break;
    }
    // Other kinds, view masks among them, take just the format variant chosen above.
    default:
        break;
    }
}

bool CLayoutRenderer::fillTextureAssignment(CLayoutDisplayListMaster* master, const ISpriteDrawInfo* element,
                                            S_LAYOUT_TEXTURE_ASSIGNMENT* out) {
    *out = S_LAYOUT_TEXTURE_ASSIGNMENT{};
    const int32_t kind = element->getKind();
    if (kind == kDrawKindSprite || kind == kDrawKindViewMask) {
        const uint32_t count = element->getTextureCount();
        // At most three stages are filled; an element with five textures gets its first three.
        out->stageCount = int32_t(count < 3 ? count : 3);
        for (int32_t stage = 0; stage < out->stageCount; ++stage) {
            S_TEXTURE_ENTRY entry;
            element->getTexture(uint32_t(stage), &entry);
            out->stages[stage] = {master->findTexture(entry.texture), stage};
        }
        return true;
    }
    if (kind == kDrawKindText) {
        // The text texture on stage 0; each text pass then sets its own.
        S_TEXTURE_ENTRY entry;
        element->getTexture(0, &entry);
        out->stageCount = 1;
        out->stages[0] = {master->findTexture(entry.texture), 0};
        return true;
    }
    // An unknown kind is refused, and drawElement and drawBatch then report a failed draw.
    return false;
}

// ---- geometry ----

int32_t CLayoutRenderer::drawGeometryRun(CLayoutDisplayListMaster* master, uint32_t first) {
    // Bound at the start of each run, since a text run in between goes through the font renderer
    // and may have bound other streams. The run covers neighbouring geometry packets within one
    // shader pass and returns how many were drawn.
    m_context->setVertexStream(0, master->getVertexStream(), master->getVertexStride(), 0);
    m_context->setIndexStream(master->getIndexStream());
    m_context->setVertexDeclaration(m_declaration);
    if (!m_shader->begin())
        return 0;
    m_shader->getPassCountCommitted();
    if (!m_shader->setPass(0)) {
        m_shader->end();
        return 0;
    }
    const bool instanced = master->isInstancedVertexMode();
    uint32_t packet = first;
    while (packet < master->getPacketCount()) {
        const IDrawInfo* info = master->getPacket(packet).drawInfo;
        if (info->getDrawType() != kDrawTypeGeometry)
            break;
        const auto* element = static_cast<const ISpriteDrawInfo*>(info);
        // Both depth flags go back to the saved values for each element, whatever the one before
        // it set.
        m_context->setDepthWriteEnable(m_saved.depthWrite);
        m_context->setDepthTestEnable(m_saved.depthTest);
        bool drawn = false;
        uint32_t step = 1;
        m_shader->setShaderParametersSelector(element->hasShaderParameters() ? 1 : 0);
        if (instanced) {
            m_shader->setInstancedSelector(1);
            if (uint32_t(m_batchCursor) >= master->getBatchCount())
                break;
            // A batch covers as many sprite packets as its count. With counts 3 and 1, the first
            // draw takes packets 0 to 2 and moves on by 3, and the second takes packet 3.
            const int32_t n = master->getBatch(uint32_t(m_batchCursor)).count;
            const int32_t kind = element->getKind();
            if (kind == kDrawKindSprite && n > 0) {
                drawn = drawBatch(master, packet, uint32_t(n));
                // Text and view masks are drawn singly and keep a step of 1, but each still uses
                // up one batch.
                step = uint32_t(n);
            } else if (kind == kDrawKindText || kind == kDrawKindViewMask) {
                drawn = drawElement(master, element);
            }
        } else {
            m_shader->setInstancedSelector(0);
            drawn = drawElement(master, element);
        }
        if (!drawn)
            break;
        packet += step;
        ++m_batchCursor;
    }
    // Each break above leads here, so a shader that was begun is also ended.
    m_shader->clearPass();
    m_shader->end();
    return int32_t(packet - first);
}

bool CLayoutRenderer::drawElement(CLayoutDisplayListMaster* master, const ISpriteDrawInfo* element) {
    S_DRAW_BLEND_INFO blend;
    element->getBlendInfo(&blend);
    S_LAYOUT_TEXTURE_ASSIGNMENT assignment;
    if (!fillTextureAssignment(master, element, &assignment))
        return false;
    // Turns 0 to 255 into 0 to 1, so 128 becomes about 0.502. It must come before
    // setShaderParameters, which copies this colour into the format variant.
    m_layoutColour[3] = float(blend.alpha) / 255.0f;
    applyBlendInfo(blend);
    applyMask(element);
    const int32_t kind = element->getKind();
    if (kind == kDrawKindSprite || kind == kDrawKindViewMask) {
        m_shader->selectSkinningVariant(0, 0, 0, 0);
        if (CShaderStateManager* manager = m_shader->getStateManager())
            manager->setParamRange(0, 1);
        if (const Matrix4* world = element->getWorldMatrix())
            writeWorldMatrix(0, *world);
        setShaderParameters(element);
        m_shader->setSceneContext(assignment, master->getTextureContext());
        m_shader->apply();
        if (kind == kDrawKindViewMask) {
            // The index is the mask's place in drawing order and must equal its position in
            // m_viewMasks, because applyMask uses one number for both.
            const int32_t index = m_viewMaskCount++;
            // Comes after applyMask and before the draw call, so the mask's own quad is what
            // writes the stencil.
            setupViewMaskWrite(index);
            m_viewMasks.add(element);
        }
        if (element->isDrawCallSuppressed())
            return false;
        m_context->drawIndexedPrimitive(PRIMITIVE_TRIANGLE_LIST, uint32_t(m_indexOffset), 6);
        // A quad is two triangles with six indices. The offset has to move by just that much, or
        // the next element would read the wrong quad.
        m_indexOffset += 6;
        return true;
    }
    if (kind == kDrawKindText) {
        const uint32_t count = drawSpriteText(master, element);
        if (count == 0)
            return false;
        m_indexOffset += int32_t(count);
        return true;
    }
    return false;
}

// Draws count sprites in one call. Blending, mask, textures and shader parameters are taken from
// the first packet alone, so the batch must hold elements that agree in these; the world matrices
// are set per element.
bool CLayoutRenderer::drawBatch(CLayoutDisplayListMaster* master, uint32_t first, uint32_t count) {
    const auto* opener = static_cast<const ISpriteDrawInfo*>(master->getPacket(first).drawInfo);
    S_DRAW_BLEND_INFO blend;
    opener->getBlendInfo(&blend);
    S_LAYOUT_TEXTURE_ASSIGNMENT assignment;
    if (!fillTextureAssignment(master, opener, &assignment))
        return false;
    // The alpha is already in the vertices.
    m_layoutColour[3] = 1.0f;
    applyBlendInfo(blend);
    applyMask(opener);
    m_shader->selectSkinningVariant(0, uint32_t(getLayoutRenderSettings().instancingBoneCount), 0, 0);
    if (CShaderStateManager* manager = m_shader->getStateManager())
        manager->setParamRange(0, count);
    for (uint32_t i = 0; i < count; ++i) {
        // Slot i holds the matrix of the i-th packet of the batch, counted from its first packet
        // and not from the start of the list.
        if (const Matrix4* world = master->getPacket(first + i).drawInfo->getWorldMatrix())
            writeWorldMatrix(i, *world);
    }
    setShaderParameters(opener);
    m_shader->setSceneContext(assignment, master->getTextureContext());
    m_shader->apply();
    if (opener->isDrawCallSuppressed())
        return false;
    m_context->drawIndexedPrimitive(PRIMITIVE_TRIANGLE_LIST, uint32_t(m_indexOffset), 6 * count);
    // A batch of 3 draws 18 indices and moves the offset by 18, the same as three single sprites.
    m_indexOffset += int32_t(6 * count);
    return true;
}

// Draws the text's quad several times with different textures and shifts: shadow first, then the
// outline ring, and the text last so that it lies on top. Returns the indices used, or 0 when
// nothing was drawn.
uint32_t CLayoutRenderer::drawSpriteText(CLayoutDisplayListMaster* master, const ISpriteDrawInfo* element) {
    S_TEXT_STYLE format;
    element->getTextDrawParameters(&format);
    const Matrix4* world = element->getWorldMatrix();
    if (world == nullptr)
        return 0;
    const S_TEXT_STYLE& f = format;
    const auto pass = [&](CDX11Texture* texture, float x, float y) {
        CTextElementDrawInfo info(element, texture);
        info.world() = translatedWorld(*world, x, y);
        S_LAYOUT_TEXTURE_ASSIGNMENT assignment;
        assignment.stageCount = 1;
        assignment.stages[0] = {master->findTexture(texture), 0};
        // Each pass writes its matrix to the same slot, so apply and the draw must follow before
        // the next pass replaces it.
        writeWorldMatrix(0, info.world());
        setShaderParameters(&info);
        m_shader->setSceneContext(assignment, master->getTextureContext());
        m_shader->apply();
        m_context->drawIndexedPrimitive(PRIMITIVE_TRIANGLE_LIST, uint32_t(m_indexOffset), 6);
    };
    if (element->isDrawCallSuppressed())
        return 0;
    m_shader->selectSkinningVariant(0, 0, 0, 0);
    if (CShaderStateManager* manager = m_shader->getStateManager())
        manager->setParamRange(0, 1);
    // Shifts are rounded to whole units, which are pixels in the orthographic projection: an
    // offset of 2 at scale 1.6 gives 3.2 and moves the shadow by 3. The y shift is negated, so a
    // positive offset goes towards negative y.
    if (f.shadowEnabled != 0)
        pass(element->getShadowTexture(), roundHalfAwayF(f.shadowOffsetX * f.scaleX),
             -roundHalfAwayF(f.shadowOffsetY * f.scaleY));
    if (f.edgeEnabled != 0 && f.edgeMode == 0) {
        // With edge width 4 and scale 1 the side passes move by 4, and the corner passes by 0.7171
        // * 4 = 2.87, rounded to 3 on each axis.
        for (const S_OUTLINE_OFFSET& o : kOutlineOffsets)
            pass(element->getOutlineTexture(), roundHalfAwayF(o.scale * f.edgeWidth * f.scaleX * o.dx),
                 roundHalfAwayF(o.scale * f.edgeWidth * f.scaleY * o.dy));
    }
    pass(element->getTextTexture(), 0.0f, 0.0f);
    // All passes reuse the same six indices and differ in matrix and texture, so the element
    // counts as one quad however many passes were drawn.
    return 6;
}

// ---- text through the font renderer ----

int32_t CLayoutRenderer::drawTextRun(CLayoutDisplayListMaster* master, uint32_t first) {
    m_context->pushRenderState();
    if (!m_context->isRenderState2D())
        return 0;
    uint32_t packet = first;
    // The caller adds to m_drawnText only after the run returns, so the packets of this run are
    // counted in here. With 5 prepared and 3 drawn, the run takes at most 2.
    while (packet < master->getPacketCount() && m_drawnText + int32_t(packet - first) < m_preparedText) {
        const IDrawInfo* info = master->getPacket(packet).drawInfo;
        if (info->getDrawType() != kDrawTypeText)
            break;
        const auto* text = static_cast<const ITextDrawInfo*>(info);
        applyMask(text);
        S_TEXT_STYLE format;
        text->getTextFormat(&format);
        S_DRAW_BLEND_INFO blend;
        text->getBlendInfo(&blend);
        // Program and blending are set for each element, whatever the font renderer left after the
        // one before.
        m_context->setShaderProgram(kTextProgramKind, nullptr);
        m_context->setBlendEnable(0, true);
        m_context->setBlendMode(blend.blendDescription);
        m_context->setAlphaTestFunc(blend.alphaTestFunction, blend.alphaTestReference);
        if (m_fontRenderer != nullptr) {
            S_GLYPH_RECORD glyphs{text->getCommands(), text->getCommandCount(), text->getChars(),
                                  text->getCharCount()};
            int32_t width = 0, height = 0;
            text->getTextBoxSize(&width, &height);
            // An element without a world matrix is placed at the origin. Otherwise only the last
            // row, its translation, is passed on; the matrix's rotation and scale do not reach the
            // font renderer here.
            float translation[4] = {0.0f, 0.0f, 0.0f, 1.0f};
            if (const Matrix4* transform = text->getWorldMatrix())
                for (int i = 0; i < 4; ++i)
                    translation[i] = transform->at(3, i);
            m_fontRenderer->drawTextElement(m_mapper, format, glyphs, width, height, translation,
                                            blend.blendDescription, float(blend.alpha) / 255.0f);
        }
        // Counted even without a font renderer, so that the caller can move past the packet.
        ++packet;
    }
    m_context->popRenderState();
    return int32_t(packet - first);
}

} // namespace vxgl::scl
