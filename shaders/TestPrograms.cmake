# The programs of the tests and benchmarks: name, source in data/shaders, stage, entry point,
# defines. Their names start with the suite that uses them, apart from the engine's.

# The cross-executor conformance suite (tests/platform/gpu/GpuConformanceTest).
nerith_shader_program(conformance_vertex test/ConformanceVertex.hlsl vertex main)
nerith_shader_program(conformance_vertex_colour test/ConformancePixel.hlsl fragment vertexColour)
nerith_shader_program(conformance_flat_colour test/ConformancePixel.hlsl fragment flatColour)
nerith_shader_program(conformance_three_targets test/ConformancePixel.hlsl fragment threeTargets)
nerith_shader_program(conformance_compute test/ConformanceCompute.hlsl compute main)
nerith_shader_program(conformance_stream_out test/ConformanceStreamOut.hlsl geometry main)
nerith_shader_program(conformance_count_vertex test/ConformanceCount.hlsl vertex vertexMain)
nerith_shader_program(conformance_count_from_vertex test/ConformanceCount.hlsl fragment vertexCount)
nerith_shader_program(conformance_count_from_pixel test/ConformanceCount.hlsl fragment pixelCount)

# The light propagation benchmark (bench/gpu/lpv_propagation_bench): the propagation program's
# stores alone.
nerith_shader_program(lpv_bench_stores test/LightPropagationStores.hlsl compute main EXPLICIT_BINDINGS)
# A program doing nothing, in the propagation's group size and in groups of 8 and of 512 threads:
# what the dispatches, groups and invocations cost alone.
nerith_shader_program(lpv_bench_empty test/EmptyCompute.hlsl compute main)
nerith_shader_program(lpv_bench_empty_8 test/EmptyCompute.hlsl compute main DEFINES GROUP_X=8 GROUP_Y=1 GROUP_Z=1)
nerith_shader_program(lpv_bench_empty_512 test/EmptyCompute.hlsl compute main DEFINES GROUP_X=8 GROUP_Y=8 GROUP_Z=8)

# The light injection benchmark (bench/gpu/lpv_injection_bench): the injection's vertex program
# reading the map as storage images, and placing the point's slice itself without a geometry program.
nerith_shader_program(lpv_bench_inject_storage test/LightInjectionForms.hlsl vertex vertexMain EXPLICIT_BINDINGS
                      DEFINES STORAGE_READS)
nerith_shader_program(lpv_bench_inject_layered test/LightInjectionForms.hlsl vertex vertexMain DEFINES LAYERED)

# The Vulkan executor's tests (tests/platform/gpu/vulkan/VulkanExecutorTest): a shader view read as
# a storage image.
nerith_shader_program(executor_storage_read test/StorageRead.hlsl fragment main EXPLICIT_BINDINGS)
# A pixel program's storage write through the output merger's unordered view 1.
nerith_shader_program(executor_storage_write test/StorageWrite.hlsl fragment main)
# A typed buffer view read as a storage buffer: how many elements its bound range holds.
nerith_shader_program(executor_storage_buffer_read test/StorageBufferRead.hlsl fragment main)
# A vertex program reading textures at t0 to t2, with its bindings mapped from the registers and
# given in the source.
nerith_shader_program(executor_vertex_texture_read test/VertexTextureRead.hlsl vertex main)
nerith_shader_program(executor_vertex_texture_read_explicit test/VertexTextureRead.hlsl vertex main
                      EXPLICIT_BINDINGS DEFINES EXPLICIT)

# The fragment-skip benchmark (bench/gpu/fragment_skip_bench): what the device leaves unshaded.
nerith_shader_program(skip_bench_vertex test/FragmentSkip.hlsl vertex vertexMain)
nerith_shader_program(skip_bench_flat test/FragmentSkip.hlsl fragment flat)
nerith_shader_program(skip_bench_heavy test/FragmentSkip.hlsl fragment heavy)
nerith_shader_program(skip_bench_heavy_early test/FragmentSkip.hlsl fragment heavy DEFINES EARLY_TESTS)
nerith_shader_program(skip_bench_heavy_discard test/FragmentSkip.hlsl fragment heavy DEFINES DISCARD_FIRST)
nerith_shader_program(skip_bench_heavy_discard_early test/FragmentSkip.hlsl fragment heavy DEFINES DISCARD_FIRST EARLY_TESTS)
nerith_shader_program(skip_bench_sample_depth test/FragmentSkip.hlsl fragment sampleDepth)
nerith_shader_program(skip_bench_flat_kept test/FragmentSkip.hlsl fragment flatKept)
nerith_shader_program(skip_bench_looped_discard test/FragmentSkip.hlsl fragment heavy DEFINES DISCARD_FIRST LOOPED)

# The full-size copy benchmark (bench/gpu/copy_draw_bench): what one full-screen sampled copy costs
# by source format, sampler, vertex outputs and what came before it.
nerith_shader_program(copy_bench_vertex test/CopyDraw.hlsl vertex vertexPlain)
nerith_shader_program(copy_bench_vertex_taps test/CopyDraw.hlsl vertex vertexTaps)
nerith_shader_program(copy_bench_copy test/CopyDraw.hlsl fragment copyPlain)
nerith_shader_program(copy_bench_copy_taps test/CopyDraw.hlsl fragment copyTaps)
nerith_shader_program(copy_bench_flat test/CopyDraw.hlsl fragment flat)

# The decal draw benchmark (bench/gpu/decal_draw_bench): the decal program as it was before it read
# the scene depth at its texel and its record as flat values, and with only one of the two.
nerith_shader_program(decal_bench_filtered_depth_pixel material/DeferredDecal.hlsl fragment pixelMain
                      DEFINES FILTERED_DEPTH_READ)
nerith_shader_program(decal_bench_per_pixel_records_pixel material/DeferredDecal.hlsl fragment pixelMain
                      DEFINES PER_PIXEL_RECORDS)
nerith_shader_program(decal_bench_previous_pixel material/DeferredDecal.hlsl fragment pixelMain
                      DEFINES FILTERED_DEPTH_READ PER_PIXEL_RECORDS)
# The lighting benchmark (bench/gpu/deferred_shading_bench): the field's lighting program with its
# occlusion read through the sampler, as it was before it was loaded as a storage image.
nerith_shader_program(deferred_bench_sampled_occlusion_pixel material/DeferredShading.hlsl fragment pixelMain
                      EXPLICIT_BINDINGS DEFINES STORAGE_READS SHADOW_CASCADES=2 SAMPLED_OCCLUSION)
# And the field's program over cascades of one 16-bit float a texel (what half the bytes a texel
# would save the lookup; the picture differs where the depths round).
nerith_shader_program(deferred_bench_half_shadow_pixel material/DeferredShading.hlsl fragment pixelMain
                      EXPLICIT_BINDINGS DEFINES STORAGE_READS SHADOW_CASCADES=2 HALF_SHADOW_TEXELS)

# The reflection mark benchmark (bench/gpu/reflection_mark_bench): the reflection's reach mask and
# its tile quads over 32 x 32 tiles (the frame's own, over 16 x 16 tiles, are the engine's).
nerith_shader_program(reach_bench_tiles_32 ReflectionReachTiles.hlsl fragment reachTiles EXPLICIT_BINDINGS
                      DEFINES STORAGE_REFLECTION TILE_SIDE=32)
nerith_shader_program(reach_bench_tile_vertex_32 ReflectionReachTiles.hlsl vertex tileVertex DEFINES TILE_SIDE=32)
