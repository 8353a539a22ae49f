// The pipeline half of the Vulkan executor: shader modules made from the programs' SPIR-V,
// descriptor-set layouts and pipeline layouts from what the programs declare, the descriptor
// writes for what a pipeline state binds, graphics pipelines (dynamic rendering) and compute
// pipelines cached by their state, and the dynamic state a draw records. It takes a VkDevice and
// the Vulkan handles of the seam's objects through DescriptorResolver; the device, the resource
// mirrors and the command buffers belong to the executor that calls it.
//
// Bindings: every compiled program binds register bN at N, tN at 16 + N, sN at 160 + N and uN at
// 192 + N, all in descriptor set 0, whatever its stage. A pipeline joins its stages into one
// push-descriptor set, so each stage's module is made with its bindings moved up by
// stage * kStageBindingStride (vertex 0, hull 256, ..., pixel 1024, compute 1280). The modules also
// lose the HLSL front end's semantic strings (no device extension is needed for them), and a
// geometry or pixel program's inputs move to the locations the stage before writes their
// semantics, as Direct3D matches stages.
//
// A draw, inside a dynamic-rendering instance on the draw's targets:
//   graphicsPipeline(state, formats, bound)       false: skip the draw (the reason says why)
//   vkCmdBindPipeline(bound.pipeline)
//   recordDynamicState(commands, state, bound, blendFactor, targetExtent)   false: skip
//   pushDescriptors(commands, state, bound, resolver)                       false: skip
//     (or bindDescriptors with the command buffer's DescriptorPools, for any layout)
//   vkCmdBindVertexBuffers2 with strides for every slot in bound.vertexSlots (none: no call)
//   vkCmdBindIndexBuffer(indexType(state.indexFormat)), vkCmdDraw*
// A dispatch: computePipeline, vkCmdBindPipeline, pushDescriptors, vkCmdDispatch.
#pragma once

#include "VulkanState.h"
#include "platform/gpu/Gpu.h"

#include <vulkan/vulkan.h>

#include <array>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

namespace platform::gpu::vulkan {

inline constexpr uint32_t kStageBindingStride = 256;
inline constexpr uint32_t kConstantBufferBindingBase = 0;
inline constexpr uint32_t kResourceBindingBase = 16;
inline constexpr uint32_t kSamplerBindingBase = 160;
inline constexpr uint32_t kUavBindingBase = 192;
inline constexpr int kComputeStage = 5;

// The register class of a binding: b, t, s or u.
enum class SlotClass : uint8_t { ConstantBuffer, Resource, Sampler, Uav };
constexpr uint32_t slotClassBit(SlotClass slotClass) {
    return 1u << uint32_t(slotClass);
}
inline constexpr uint32_t kAllSlotClasses = 15;
// The most storage-image slots of a stage PipelineCache::clearStorageImages clears.
inline constexpr uint32_t kMaxClearedStorageImages = 32;
// A count for each graphics stage (vertex, hull, domain, geometry, pixel).
using GraphicsStageCounts = std::array<uint32_t, kComputeStage>;

// One descriptor binding a program's words declare.
struct ProgramBinding {
    SlotClass slotClass = SlotClass::Resource;
    uint32_t slot = 0;    // first register of its class
    uint32_t count = 1;   // array size
    uint32_t binding = 0; // as the words have it (set 0)
    VkDescriptorType type = VK_DESCRIPTOR_TYPE_SAMPLED_IMAGE;
};
// A vertex program's input fed by the vertex data.
struct ProgramVertexInput {
    std::string semantic; // upper case, without its index
    uint32_t semanticIndex = 0;
    uint32_t location = 0;
};
// What a program's SPIR-V declares for the pipeline.
// A value handed between stages: a stage input or output with a semantic and a location.
struct ProgramStageValue {
    uint32_t id = 0;      // the variable in the words
    std::string semantic; // upper case, without its index
    uint32_t semanticIndex = 0;
    uint32_t location = 0;
};
struct ProgramInterface {
    std::vector<ProgramBinding> bindings;
    std::vector<ProgramVertexInput> vertexInputs;
    // Pixel programs: bit N for each target location N it writes.
    uint32_t fragmentOutputs = 0;
    // Inputs and outputs between stages (system values aside). The compiler numbers locations in
    // declaration order, Direct3D matches by semantic: a pipeline moves a stage's inputs to the
    // locations the stage before it writes the same semantics at.
    std::vector<ProgramStageValue> stageInputs, stageOutputs;
    // By texture register (tN at index N): the sampler registers it is sampled through, bit M for
    // sM; every bit where the sampler is not traced to one register. Texel loads and size queries
    // take no sampler. samplingUntraced: an image is sampled that the words do not trace to its
    // register, so any texture may be sampled through any sampler.
    std::vector<uint32_t> resourceSamplers;
    bool samplingUntraced = false;
};
// Reads the decorations, variables and types of SPIR-V words; false with a reason for words that
// are no SPIR-V or declare a binding outside the register ranges.
bool inspectProgram(const std::vector<uint32_t>& code, ProgramInterface& out, std::string* why);
// Moves every Binding decoration up by offset (set 0 stays). False for malformed words.
bool rebindProgram(std::vector<uint32_t>& code, uint32_t offset);
// Sets the Location decoration of the variables named in `locations` (id, location). False for
// malformed words.
bool relocateProgram(std::vector<uint32_t>& code,
                     const std::vector<std::pair<uint32_t, uint32_t>>& locations);
// Makes a stage's output of semantic PSIZE the point-size built-in: Direct3D rasterizes points one
// pixel wide whatever the program writes, Vulkan needs the size written for point lists, so a program
// that draws points writes PSIZE 1 as Direct3D programs may. It needs the words' semantic strings,
// so it runs before stripReflectionDecorations. False for malformed words.
bool mapPointSizeOutputs(std::vector<uint32_t>& code);
// Gives a vertex program that writes no point size one that writes 1 at the start of its entry
// point, so the same module draws point lists as Direct3D does (one pixel) and every other
// topology unchanged. Words that already write the size are left alone. False for malformed words.
bool writePointSize(std::vector<uint32_t>& code);
// Drops what the HLSL front end adds for reflection alone (the semantic and user-type strings,
// counter-buffer links and the extensions declaring them), so a module needs no device extension
// for them. False for malformed words.
bool stripReflectionDecorations(std::vector<uint32_t>& code);

// A shader module of one seam program, with what its words declare.
struct ShaderModule {
    VkShaderModule module = VK_NULL_HANDLE;
    int stage = 0;
    std::string entryPoint;
    ProgramInterface interface;
    uint64_t serial = 0; // unique per module, part of pipeline keys
    // The words as made into the module but with their semantic strings, for variants (stream out).
    std::vector<uint32_t> words;
};

// One descriptor of the joined push set.
struct LayoutBinding {
    uint32_t binding = 0; // in the set: stage * kStageBindingStride + program binding
    int stage = 0;
    SlotClass slotClass = SlotClass::Resource;
    uint32_t slot = 0;
    uint32_t count = 1;
    VkDescriptorType type = VK_DESCRIPTOR_TYPE_SAMPLED_IMAGE;
    // Where its first info sits among the layout's infos of its kind (buffer ranges, texel views or
    // images, each kind in binding order, as descriptorWrites lays them out).
    uint32_t firstInfo = 0;
};
// A pipeline layout for one combination of programs: set 0 holds every stage's bindings, as push
// descriptors when the device offers them and they fit maxPushDescriptors, as an ordinary set
// otherwise (push false: the caller allocates a set of setLayout and writes descriptorWrites into it).
struct PipelineLayout {
    VkDescriptorSetLayout setLayout = VK_NULL_HANDLE;
    VkPipelineLayout layout = VK_NULL_HANDLE;
    bool push = false;
    uint32_t descriptorCount = 0;
    std::vector<LayoutBinding> bindings;
    // The indices into bindings of each slot class's bindings (SlotClass order).
    std::vector<uint32_t> bindingsOfClass[4];
    // A push layout's update template per binding (same order; empty where the device has no
    // templated push): a draw that changes one binding pushes it through its template, which the
    // driver records with fewer allocations than the write structures.
    std::vector<VkDescriptorUpdateTemplate> bindingTemplates;
    // The storage images and storage texel buffers the bindings of each graphics stage hold.
    GraphicsStageCounts storageImages{};
};

// The formats of the targets a draw renders to (VK_FORMAT_UNDEFINED for an empty slot).
struct TargetFormats {
    VkFormat color[kRenderTargetSlots] = {};
    uint32_t colorCount = 0; // one past the highest bound slot
    // The depth-stencil view's format as depth and as stencil attachment (UNDEFINED where it has
    // no such aspect or no view is bound).
    VkFormat depth = VK_FORMAT_UNDEFINED;
    VkFormat stencil = VK_FORMAT_UNDEFINED;
    VkSampleCountFlagBits samples = VK_SAMPLE_COUNT_1_BIT;
};

// What a draw or dispatch binds: the pipeline and its layout.
struct BoundPipeline {
    VkPipeline pipeline = VK_NULL_HANDLE;
    VkPipelineBindPoint bindPoint = VK_PIPELINE_BIND_POINT_GRAPHICS;
    const PipelineLayout* layout = nullptr;
    // Vertex-buffer slots the pipeline's input layout reads (bit per slot); each needs a buffer
    // bound (vkCmdBindVertexBuffers2 with the state's strides: the stride is dynamic state).
    uint32_t vertexSlots = 0;
    bool depthAttachment = false;
    bool stencilAttachment = false;
};

// Stream-out of a geometry program's outputs (or a vertex program's, without a geometry stage)
// into transform-feedback buffers, as Direct3D declares it: per entry a semantic (empty: a gap of
// componentCount components), the components taken and the output slot; entries of a slot are
// packed in order. The executor builds one from a geometry program's StreamOutput (Gpu.h).
struct StreamOutElement {
    std::string semantic; // without its index; any case
    uint32_t semanticIndex = 0;
    uint32_t startComponent = 0, componentCount = 4;
    uint32_t outputSlot = 0;
    uint32_t stream = 0;
};
struct StreamOutDeclaration {
    std::vector<StreamOutElement> elements;
    uint32_t strides[kStreamOutSlots] = {};
    bool rasterized = true; // stream 0 goes on to the rasterizer
};
// Adds the transform-feedback capability, execution mode and decorations (XfbBuffer, XfbStride,
// Offset) for the declaration to a program's words; it needs the words' semantic strings, so it
// runs before stripReflectionDecorations. False with a reason for a declaration Vulkan cannot
// express: an entry on a stream other than 0, a part of an output rather than all its components,
// a semantic the program does not write, or a stride that is no multiple of 4.
bool addTransformFeedback(std::vector<uint32_t>& code, const StreamOutDeclaration& declaration,
                          std::string* why);

// The descriptor of one seam object, as the executor mirrors it.
struct DescriptorInfo {
    VkDescriptorImageInfo image{};           // sampled and storage images (sampler left null)
    VkDescriptorBufferInfo buffer{};         // uniform and storage buffers
    VkBufferView texelView = VK_NULL_HANDLE; // uniform and storage texel buffers
};
// The executor's answer for the seam objects a pipeline state binds. A null object is a slot with
// nothing bound: Direct3D reads zeros there, so the resolver gives a descriptor that does (a
// null descriptor where robustness2's nullDescriptor is on, or a small zeroed resource).
// False: no descriptor can be had, the draw is skipped.
class DescriptorResolver {
public:
    virtual ~DescriptorResolver() = default;
    // A constant buffer at a b register: the whole buffer, as Direct3D 11 binds it.
    virtual bool constantBuffer(Buffer* buffer, DescriptorInfo& out) = 0;
    // A shader-resource view (unorderedAccess false) or an unordered-access view, as the given
    // descriptor type: SAMPLED_IMAGE, STORAGE_IMAGE, UNIFORM_TEXEL_BUFFER, STORAGE_TEXEL_BUFFER or
    // STORAGE_BUFFER (structured and raw buffers: the view's elements as offset and range).
    // stage and slot: the program stage and the register (t or u) the view is bound at.
    virtual bool view(View* view, VkDescriptorType type, bool unorderedAccess, DescriptorInfo& out, int stage,
                      uint32_t slot) = 0;
};

// The descriptor writes of one draw; the write structures point into the info arrays.
struct DescriptorWrites {
    std::vector<VkWriteDescriptorSet> writes;
    std::vector<VkDescriptorImageInfo> images;
    std::vector<VkDescriptorBufferInfo> buffers;
    std::vector<VkBufferView> texelViews;
};

// What a command buffer holds from the draws recorded into it so far: the dynamic state and the
// descriptors last pushed at the graphics bind point. recordDynamicState and pushDescriptors given
// one record only what differs from it, since every vkCmdSet* and push costs the driver a command.
// The caller resets it at every new command buffer and every new render-pass instance, and when
// handles it may hold could be destroyed and made again.
struct RecordedState {
    void reset() {
        dynamic = false;
        pushedLayout = VK_NULL_HANDLE;
    }
    // Dynamic state; none of it holds until `dynamic` is set.
    bool dynamic = false;
    uint32_t viewportCount = 0;
    VkViewport viewports[kViewportSlots] = {};
    VkRect2D scissors[kViewportSlots] = {};
    VkPrimitiveTopology topology = VK_PRIMITIVE_TOPOLOGY_POINT_LIST;
    VkBool32 restart = VK_FALSE;
    VkCullModeFlags cullMode = 0;
    VkFrontFace frontFace = VK_FRONT_FACE_COUNTER_CLOCKWISE;
    VkBool32 biasEnable = VK_FALSE;
    float bias[3] = {}; // constant, clamp, slope
    VkBool32 depthTest = VK_FALSE, depthWrite = VK_FALSE;
    VkCompareOp depthCompare = VK_COMPARE_OP_NEVER;
    VkBool32 stencilTest = VK_FALSE;
    // Per face (front, back): fail, pass, depth-fail, compare.
    uint32_t stencilOps[2][4] = {};
    uint32_t stencilReadMask = 0, stencilWriteMask = 0, stencilReference = 0;
    float blendConstants[4] = {};
    // The descriptors pushed for this layout (null: none hold), as the info arrays of their writes.
    VkPipelineLayout pushedLayout = VK_NULL_HANDLE;
    std::vector<VkDescriptorImageInfo> images;
    std::vector<VkDescriptorBufferInfo> buffers;
    std::vector<VkBufferView> texelViews;
};

// The device the cache makes its objects on, and what it offers.
struct PipelineDevice {
    VkPhysicalDevice physicalDevice = VK_NULL_HANDLE;
    VkDevice device = VK_NULL_HANDLE;
    StateFeatures state;
    // VK_KHR_push_descriptor enabled, and its limit.
    bool pushDescriptor = false;
    uint32_t maxPushDescriptors = 0;
    // robustness2's nullDescriptor enabled.
    bool nullDescriptor = false;
    // VK_EXT_vertex_attribute_divisor enabled (instance step rates other than 1), with
    // vertexAttributeInstanceRateZeroDivisor for a rate of 0.
    bool vertexAttributeDivisor = false;
    bool vertexAttributeZeroDivisor = false;
    // VK_EXT_transform_feedback enabled.
    bool transformFeedback = false;
    // multiViewport enabled, and maxViewports.
    bool multiViewport = false;
    uint32_t maxViewports = 1;
    bool geometryShader = false;
    bool tessellationShader = false;
    // independentBlend enabled: targets may blend and mask differently (without it every target
    // takes target 0's state).
    bool independentBlend = false;
    // Optional: a VkPipelineCache the pipelines are made through.
    VkPipelineCache pipelineCache = VK_NULL_HANDLE;
};

// Descriptor sets for layouts that cannot be pushed (more descriptors than maxPushDescriptors, or
// no push-descriptor extension): allocated from pools that grow as needed, all given back by
// reset(). A set is used by the command buffer it was bound in, so the executor keeps one of these
// per command buffer in flight and resets it once that command buffer's fence has signalled.
class DescriptorPools {
public:
    explicit DescriptorPools(VkDevice device) : m_device(device) {}
    ~DescriptorPools();
    DescriptorPools(const DescriptorPools&) = delete;
    DescriptorPools& operator=(const DescriptorPools&) = delete;
    // A set of the layout; VK_NULL_HANDLE when no pool can be made.
    VkDescriptorSet allocate(VkDescriptorSetLayout layout);
    void reset();
    size_t poolCount() const { return m_pools.size(); }

private:
    VkDevice m_device;
    std::vector<VkDescriptorPool> m_pools;
    size_t m_current = 0;
    uint32_t m_setsInCurrent = 0;
};

// Shader modules, samplers, layouts and pipelines, made once and kept until the cache goes (the
// device must be idle then). Safe to call from several threads.
class PipelineCache {
public:
    explicit PipelineCache(const PipelineDevice& device);
    ~PipelineCache();
    PipelineCache(const PipelineCache&) = delete;
    PipelineCache& operator=(const PipelineCache&) = delete;

    // The sampler of a sampler state (null: the default description).
    VkSampler sampler(const SamplerState* state);
    // Whether the program of `stage` in `state` may filter the texture at register tN: it samples
    // it through a sampler whose state filters linearly (minification, magnification, mip levels or
    // anisotropy; no sampler bound is the default, linear one), or through a sampler its words do
    // not trace. Texel loads, size queries and point samplers read texels as they are. True for a
    // program that cannot be inspected.
    bool filtersResource(const PipelineState& state, int stage, uint32_t slot);
    // The pipeline of the state's graphics programs, input layout, topology class, blend,
    // rasterizer and sample mask for the given targets. False with a reason (no vertex program,
    // a program without code, an invalid topology, a layout beyond the device's limits, ...): the
    // draw is to be skipped.
    bool graphicsPipeline(const PipelineState& state, const TargetFormats& targets, BoundPipeline& out,
                          std::string* why = nullptr, const StreamOutDeclaration* streamOut = nullptr);
    bool computePipeline(const PipelineState& state, BoundPipeline& out, std::string* why = nullptr);

    // Records the state the graphics pipelines leave dynamic: viewports and scissors, topology and
    // primitive restart, cull mode and front face, depth bias, depth and stencil tests, stencil
    // masks and reference, blend constants (null: Direct3D's { 1, 1, 1, 1 }). False when the
    // viewports cover nothing (none set, or every one empty): Direct3D draws nothing then, and the
    // draw is to be skipped.
    // With `recorded`, only the state that differs from it is set, and it is brought up to date.
    bool recordDynamicState(VkCommandBuffer commands, const PipelineState& state,
                            const BoundPipeline& pipeline, const float blendFactor[4], VkExtent2D target,
                            RecordedState* recorded = nullptr) const;
    // The descriptor writes for what the state binds to the pipeline's programs (dstSet null:
    // for a push layout; the caller sets dstSet for an ordinary one).
    bool descriptorWrites(const PipelineState& state, const BoundPipeline& pipeline,
                          DescriptorResolver& resolver, DescriptorWrites& out, std::string* why = nullptr);
    // descriptorWrites pushed with vkCmdPushDescriptorSetKHR (push layouts only). With `recorded`
    // (graphics bind point only), only the writes whose descriptors differ from those last pushed
    // for the same layout are pushed (none when all are the same), and of those only the bindings
    // of the slot classes in `classes` (slotClassBit) are looked at: the caller knows the others
    // bind what they bound.
    bool pushDescriptors(VkCommandBuffer commands, const PipelineState& state, const BoundPipeline& pipeline,
                         DescriptorResolver& resolver, std::string* why = nullptr,
                         RecordedState* recorded = nullptr, uint32_t classes = kAllSlotClasses);
    // Pushes null storage images over the first counts[s] storage-image slots of each graphics
    // stage s (at most the push limit), and none for a stage of count 0. A driver may keep the storage images an earlier pipeline
    // read and hand them to every later draw, whether its programs read them or not; when such an
    // image is a target of the draw, each draw then waits for the scene drawn so far (on the
    // software device, every draw into a G-buffer target the lighting read before). False, with
    // nothing recorded, where the device pushes no descriptors or takes no null ones.
    bool clearStorageImages(VkCommandBuffer commands, const GraphicsStageCounts& counts);

    // The descriptors of any layout: pushed where the layout allows, otherwise written into a set
    // from `pools` and bound.
    bool bindDescriptors(VkCommandBuffer commands, const PipelineState& state, const BoundPipeline& pipeline,
                         DescriptorResolver& resolver, DescriptorPools& pools, std::string* why = nullptr);

    // The descriptor of element j of a binding (false with a reason when there is none).
    bool resolveDescriptor(const PipelineState& state, const LayoutBinding& binding, uint32_t j,
                           DescriptorResolver& resolver, DescriptorInfo& info, std::string* why);

    struct Stats {
        uint64_t modules = 0, samplers = 0, layouts = 0;
        uint64_t graphicsPipelines = 0, computePipelines = 0;
        uint64_t hits = 0; // pipeline requests answered from the cache
    };
    Stats stats() const;

private:
    bool pushChangedDescriptors(VkCommandBuffer commands, const PipelineState& state,
                                const BoundPipeline& pipeline, DescriptorResolver& resolver, std::string* why,
                                RecordedState& recorded, uint32_t classes);
    struct Impl;
    std::unique_ptr<Impl> m_impl;
};

} // namespace platform::gpu::vulkan
