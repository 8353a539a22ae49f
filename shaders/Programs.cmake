# The programs: name, source in data/shaders, stage, entry point, defines.

# The 2D primitives (vxgl/dx11/Primitive2DPrograms).
nerith_shader_program(primitive2d_vertex Primitive2DVertex.hlsl vertex main)
nerith_shader_program(primitive2d_colour Primitive2DPixel.hlsl fragment colour)
nerith_shader_program(primitive2d_modulate Primitive2DPixel.hlsl fragment modulate)
nerith_shader_program(primitive2d_texture_alpha Primitive2DPixel.hlsl fragment textureAlpha)
nerith_shader_program(primitive2d_copy Primitive2DPixel.hlsl fragment copy)
nerith_shader_program(primitive2d_textured Primitive2DPixel.hlsl fragment textured)
nerith_shader_program(primitive2d_copy_array Primitive2DPixel.hlsl fragment copyArray)

# The choppy water tile's passes and stream-out (vxgl/water/ChoppyWaterGpu).
nerith_shader_program(choppy_water_h0 ChoppyWaterH0.hlsl compute main)
nerith_shader_program(choppy_water_mirror ChoppyWaterMirror.hlsl compute main)
nerith_shader_program(choppy_water_spectrum ChoppyWaterSpectrum.hlsl compute main)
nerith_shader_program(choppy_water_fft_rows ChoppyWaterFft.hlsl compute main DEFINES ROWS)
nerith_shader_program(choppy_water_fft_columns ChoppyWaterFft.hlsl compute main)
nerith_shader_program(choppy_water_grid ChoppyWaterGrid.hlsl compute main)
nerith_shader_program(choppy_water_stream_out_vertex ChoppyWaterStreamOut.hlsl vertex vertexMain)
nerith_shader_program(choppy_water_stream_out ChoppyWaterStreamOut.hlsl geometry geometryMain)
nerith_shader_program(choppy_water_stream_out_uv ChoppyWaterStreamOut.hlsl geometry geometryMain DEFINES UV)

# The effects' default shader (vxgl/effect/DefaultEffectShader).
nerith_shader_program(default_effect_vertex DefaultEffectVertex.hlsl vertex main)
nerith_shader_program(default_effect_modulate DefaultEffectPixel.hlsl fragment modulate)
nerith_shader_program(default_effect_screen DefaultEffectPixel.hlsl fragment screen)

# The river's caustics pass (vxgl/water/River).
nerith_shader_program(river_caustics_vertex RiverCausticsVertex.hlsl vertex main)
nerith_shader_program(river_caustics_geometry RiverCausticsGeometry.hlsl geometry main)
nerith_shader_program(river_caustics_pixel RiverCausticsPixel.hlsl fragment main)

# The post-effect passes the demo packages carry (tools/posteffect): the vertex program of each
# shared vertex kind (vxgl/posteffect/PostEffectPrograms.h) and the pixel programs by family.
nerith_shader_program(posteffect_quad posteffect/PostEffectQuad.hlsl vertex main)
nerith_shader_program(posteffect_quad_sampling_4 posteffect/PostEffectQuad.hlsl vertex main DEFINES SAMPLING_REGISTERS=2)
nerith_shader_program(posteffect_quad_sampling_8 posteffect/PostEffectQuad.hlsl vertex main DEFINES SAMPLING_REGISTERS=4)
nerith_shader_program(posteffect_quad_sampling_16 posteffect/PostEffectQuad.hlsl vertex main DEFINES SAMPLING_REGISTERS=8)
nerith_shader_program(posteffect_quad_sampling_5 posteffect/PostEffectQuad.hlsl vertex main DEFINES SAMPLING_REGISTERS=3)
nerith_shader_program(posteffect_quad_sampling_7 posteffect/PostEffectQuad.hlsl vertex main DEFINES SAMPLING_REGISTERS=4)
nerith_shader_program(posteffect_quad_sampling_9 posteffect/PostEffectQuad.hlsl vertex main DEFINES SAMPLING_REGISTERS=5)
nerith_shader_program(posteffect_quad_sampling_11 posteffect/PostEffectQuad.hlsl vertex main DEFINES SAMPLING_REGISTERS=6)
nerith_shader_program(posteffect_quad_sampling_13 posteffect/PostEffectQuad.hlsl vertex main DEFINES SAMPLING_REGISTERS=7)
nerith_shader_program(posteffect_copy_scene posteffect/PostEffectCopy.hlsl fragment copyScene)
nerith_shader_program(posteffect_copy_level posteffect/PostEffectCopy.hlsl fragment copyLevel)
nerith_shader_program(posteffect_copy_blur_a posteffect/PostEffectCopy.hlsl fragment copyBlurA)
nerith_shader_program(posteffect_merge_weight posteffect/PostEffectCopy.hlsl fragment mergeWeight)
nerith_shader_program(posteffect_color_correction posteffect/PostEffectColorCorrection.hlsl fragment main)
nerith_shader_program(posteffect_star posteffect/PostEffectStar.hlsl fragment main)

# The demo data set's programs (tools/demodata), in files of the names the engine opens.
nerith_shader_program(demo_copy_depth_to_color demo/CopyDepthToColor.hlsl fragment main)
nerith_shader_program(demo_copy_depth_to_depth demo/CopyDepthToDepth.hlsl fragment main)
nerith_shader_program(demo_alpha_channel demo/AlphaChannel.hlsl fragment main)
nerith_shader_program(demo_l8_blend demo/L8Blend.hlsl fragment main)
nerith_shader_program(demo_decal_clear_count demo/DecalClearCount.hlsl compute main)
nerith_shader_program(demo_decal_cluster_culling demo/DecalClusterCulling.hlsl compute main)
nerith_shader_program(demo_terrain_vertex demo/TerrainPassThrough.hlsl vertex vertexMain)
nerith_shader_program(demo_terrain_pixel demo/TerrainPassThrough.hlsl fragment pixelMain)

# The GPU particle passes (vxgl/effect/GpuParticlePrograms.h): one program per pass and effect
# kind, kind 1 sharing kind 0's simulation programs.
nerith_shader_program(gpu_particle_initialise particle/GpuParticleInitialise.hlsl compute main)
nerith_shader_program(gpu_particle_emit_kind0 particle/GpuParticleEmit.hlsl compute main DEFINES KIND=0)
nerith_shader_program(gpu_particle_emit_kind2 particle/GpuParticleEmit.hlsl compute main DEFINES KIND=2)
nerith_shader_program(gpu_particle_emit_kind10 particle/GpuParticleEmit.hlsl compute main DEFINES KIND=10 LINKED)
nerith_shader_program(gpu_particle_emit_kind11 particle/GpuParticleEmit.hlsl compute main DEFINES KIND=11 LINKED)
nerith_shader_program(gpu_particle_screen_emit_kind0 particle/GpuParticleScreenEmit.hlsl compute main DEFINES KIND=0)
nerith_shader_program(gpu_particle_screen_emit_kind2 particle/GpuParticleScreenEmit.hlsl compute main DEFINES KIND=2)
nerith_shader_program(gpu_particle_linked_update_kind10 particle/GpuParticleLinkedUpdate.hlsl compute main DEFINES KIND=10)
nerith_shader_program(gpu_particle_linked_update_kind11 particle/GpuParticleLinkedUpdate.hlsl compute main DEFINES KIND=11)
nerith_shader_program(gpu_particle_update1_kind0 particle/GpuParticleUpdateMotion.hlsl compute main DEFINES KIND=0)
nerith_shader_program(gpu_particle_update1_kind2 particle/GpuParticleUpdateMotion.hlsl compute main DEFINES KIND=2)
nerith_shader_program(gpu_particle_update2_kind0 particle/GpuParticleUpdateForces.hlsl compute main DEFINES KIND=0)
nerith_shader_program(gpu_particle_update2_kind2 particle/GpuParticleUpdateForces.hlsl compute main DEFINES KIND=2)
nerith_shader_program(gpu_particle_update3_kind0 particle/GpuParticleUpdateAge.hlsl compute main DEFINES KIND=0)
nerith_shader_program(gpu_particle_update3_kind2 particle/GpuParticleUpdateAge.hlsl compute main DEFINES KIND=2)
nerith_shader_program(gpu_particle_depth_collision particle/GpuParticleDepthCollision.hlsl compute main)
nerith_shader_program(gpu_particle_indirect_arguments particle/GpuParticleIndirectArguments.hlsl compute main)
nerith_shader_program(gpu_particle_vertex_kind0 particle/GpuParticleVertex.hlsl compute main DEFINES KIND=0)
nerith_shader_program(gpu_particle_vertex_kind1 particle/GpuParticleVertex.hlsl compute main DEFINES KIND=1)
nerith_shader_program(gpu_particle_vertex_kind2 particle/GpuParticleVertex.hlsl compute main DEFINES KIND=2)
nerith_shader_program(gpu_particle_light_attributes_kind10 particle/GpuParticleLightAttributes.hlsl compute main DEFINES KIND=10)
nerith_shader_program(gpu_particle_light_attributes_kind11 particle/GpuParticleLightAttributes.hlsl compute main DEFINES KIND=11)
nerith_shader_program(gpu_particle_clear_count particle/GpuParticleClearCount.hlsl compute main)
