# The programs: name, source in data/shaders, stage, entry point, defines.

# The 2D primitives (vxgl/dx11/Primitive2DPrograms).
nerith_shader_program(primitive2d_vertex Primitive2DVertex.hlsl vertex main)
nerith_shader_program(primitive2d_colour Primitive2DPixel.hlsl fragment colour)
nerith_shader_program(primitive2d_modulate Primitive2DPixel.hlsl fragment modulate)
nerith_shader_program(primitive2d_modulate_double Primitive2DPixel.hlsl fragment modulateDouble)
nerith_shader_program(primitive2d_copy Primitive2DPixel.hlsl fragment copy)
nerith_shader_program(primitive2d_textured Primitive2DPixel.hlsl fragment textured)
nerith_shader_program(primitive2d_copy_array Primitive2DPixel.hlsl fragment copyArray)
nerith_shader_program(primitive2d_colour_untested Primitive2DPixel.hlsl fragment colour DEFINES WITHOUT_ALPHA_TEST)
nerith_shader_program(primitive2d_modulate_untested Primitive2DPixel.hlsl fragment modulate DEFINES WITHOUT_ALPHA_TEST)
nerith_shader_program(primitive2d_modulate_double_untested Primitive2DPixel.hlsl fragment modulateDouble
                      DEFINES WITHOUT_ALPHA_TEST)
nerith_shader_program(primitive2d_copy_untested Primitive2DPixel.hlsl fragment copy DEFINES WITHOUT_ALPHA_TEST)
nerith_shader_program(primitive2d_textured_untested Primitive2DPixel.hlsl fragment textured DEFINES WITHOUT_ALPHA_TEST)
nerith_shader_program(primitive2d_alpha_mark Primitive2DPixel.hlsl fragment alphaMark)
nerith_shader_program(primitive2d_alpha_mark_half_float Primitive2DPixel.hlsl fragment alphaMarkHalfFloat
                      EXPLICIT_BINDINGS DEFINES HALF_FLOAT_STORAGE)
nerith_shader_program(primitive2d_texel_copy Primitive2DPixel.hlsl fragment copyTexel)
nerith_shader_program(primitive2d_depth_filtered_copy Primitive2DPixel.hlsl fragment copyDepthFiltered)
nerith_shader_program(primitive2d_level_sum Primitive2DPixel.hlsl fragment sumLevels DEFINES WITHOUT_ALPHA_TEST)
nerith_shader_program(primitive2d_texel_copy_packed_float Primitive2DPixel.hlsl fragment copyPackedFloatTexel
                      EXPLICIT_BINDINGS DEFINES WITHOUT_ALPHA_TEST PACKED_FLOAT_STORAGE)
# The reflection's reach as a mask of 16 x 16 screen tiles, and the tile quads the mark is drawn
# over (the reduction as a pixel program a mask texel, the quads from the vertex id alone).
nerith_shader_program(reflection_reach_tiles ReflectionReachTiles.hlsl fragment reachTiles EXPLICIT_BINDINGS
                      DEFINES STORAGE_REFLECTION)
nerith_shader_program(reflection_reach_tile_vertex ReflectionReachTiles.hlsl vertex tileVertex)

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
nerith_shader_program(posteffect_copy_scene_texel posteffect/PostEffectCopy.hlsl fragment copySceneTexel)
nerith_shader_program(posteffect_copy_level posteffect/PostEffectCopy.hlsl fragment copyLevel)
nerith_shader_program(posteffect_copy_bright posteffect/PostEffectCopy.hlsl fragment copyBright)
nerith_shader_program(posteffect_bright_pass posteffect/PostEffectBrightPass.hlsl fragment main)
nerith_shader_program(posteffect_glow_bright_pass posteffect/PostEffectBrightPass.hlsl fragment main DEFINES THRESHOLD=fHdrThreshold)
nerith_shader_program(posteffect_glow posteffect/PostEffectGlow.hlsl fragment main)
nerith_shader_program(posteffect_glow_storage_layer posteffect/PostEffectGlow.hlsl fragment main EXPLICIT_BINDINGS
                      DEFINES STORAGE_LAYER)
nerith_shader_program(posteffect_blur_columns posteffect/PostEffectCopy.hlsl fragment blurColumns)
nerith_shader_program(posteffect_blur_rows posteffect/PostEffectCopy.hlsl fragment blurRows)
nerith_shader_program(posteffect_merge_weight posteffect/PostEffectCopy.hlsl fragment mergeWeight)
nerith_shader_program(posteffect_color_correction posteffect/PostEffectColorCorrection.hlsl fragment main)
nerith_shader_program(posteffect_tone_map posteffect/PostEffectToneMap.hlsl fragment main)
nerith_shader_program(posteffect_tone_map_without_star posteffect/PostEffectToneMap.hlsl fragment main DEFINES WITHOUT_STAR)
nerith_shader_program(posteffect_tone_map_in_focus posteffect/PostEffectToneMap.hlsl fragment main DEFINES IN_FOCUS)
nerith_shader_program(posteffect_tone_map_in_focus_without_star posteffect/PostEffectToneMap.hlsl fragment main DEFINES IN_FOCUS WITHOUT_STAR)
nerith_shader_program(posteffect_tone_map_in_focus_storage_layer posteffect/PostEffectToneMap.hlsl fragment main
                      EXPLICIT_BINDINGS DEFINES IN_FOCUS STORAGE_LAYER)
nerith_shader_program(posteffect_tone_map_in_focus_without_star_storage_layer posteffect/PostEffectToneMap.hlsl fragment main
                      EXPLICIT_BINDINGS DEFINES IN_FOCUS WITHOUT_STAR STORAGE_LAYER)
nerith_shader_program(posteffect_star posteffect/PostEffectStar.hlsl fragment main)

# The demo data set's programs (tools/demodata), in files of the names the engine opens.
nerith_shader_program(demo_copy_depth_to_color demo/CopyDepthToColor.hlsl fragment main)
nerith_shader_program(demo_copy_depth_to_depth demo/CopyDepthToDepth.hlsl fragment main)
nerith_shader_program(demo_alpha_channel demo/AlphaChannel.hlsl fragment main)
nerith_shader_program(demo_l8_blend demo/L8Blend.hlsl fragment main)
nerith_shader_program(demo_decal_clear_count demo/DecalClearCount.hlsl compute main)
nerith_shader_program(demo_decal_cluster_culling demo/DecalClusterCulling.hlsl compute main)
nerith_shader_program(demo_terrain_vertex material/BlendMapTerrain.hlsl vertex vertexMain)
nerith_shader_program(demo_terrain_pixel material/BlendMapTerrain.hlsl fragment pixelMain)
nerith_shader_program(demo_terrain_pre_render_pixel material/BlendMapTerrain.hlsl fragment pixelMain DEFINES PRE_RENDER)
nerith_shader_program(demo_terrain_pre_rendered_pixel material/BlendMapTerrain.hlsl fragment pixelMain DEFINES PRE_RENDERED)
nerith_shader_program(demo_terrain_cover_pixel material/BlendMapTerrain.hlsl fragment pixelMain DEFINES COVER)
nerith_shader_program(demo_terrain_third_layer_vertex material/BlendMapTerrain.hlsl vertex vertexMain DEFINES THIRD_LAYER)
nerith_shader_program(demo_terrain_third_layer_pre_render_pixel material/BlendMapTerrain.hlsl fragment pixelMain DEFINES PRE_RENDER THIRD_LAYER)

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
# The demo data set's material and pass shader files (tools/demodata/DemoShaderFiles), one source
# per shader class in data/shaders/material.
nerith_shader_program(demo_write_depth_vertex material/WriteDepth.hlsl vertex vertexMain)
nerith_shader_program(demo_write_depth_pixel material/WriteDepth.hlsl fragment pixelMain)
nerith_shader_program(demo_write_depth_alpha_pixel material/WriteDepth.hlsl fragment pixelMain DEFINES ALPHA_TESTED)
nerith_shader_program(demo_write_depth_skinned_vertex material/WriteDepth.hlsl vertex vertexMain DEFINES SKINNED)
nerith_shader_program(demo_write_depth_textured_vertex material/WriteDepth.hlsl vertex vertexMain DEFINES TEXTURED)
nerith_shader_program(demo_shadow_map_alpha_pixel material/WriteDepth.hlsl fragment pixelMain DEFINES ALPHA_TESTED SHADOW_MAP)
nerith_shader_program(demo_rsm_vertex material/ReflectiveShadowMap.hlsl vertex vertexMain)
nerith_shader_program(demo_rsm_skinned_vertex material/ReflectiveShadowMap.hlsl vertex vertexMain DEFINES SKINNED)
nerith_shader_program(demo_rsm_pixel material/ReflectiveShadowMap.hlsl fragment pixelMain)
nerith_shader_program(demo_noise_vertex material/Noise.hlsl vertex vertexMain)
nerith_shader_program(demo_noise_pixel material/Noise.hlsl fragment pixelMain)
nerith_shader_program(demo_cluster_light_culling material/ClusterLightCulling.hlsl compute main)
nerith_shader_program(demo_lpv_inject_vertex material/LightInjection.hlsl vertex vertexMain)
nerith_shader_program(demo_lpv_inject_geometry material/LightInjection.hlsl geometry geometryMain DEFINES GEOMETRY)
nerith_shader_program(demo_lpv_inject_pixel material/LightInjection.hlsl fragment pixelMain)
nerith_shader_program(demo_lpv_propagate material/LightPropagation.hlsl compute main EXPLICIT_BINDINGS)
nerith_shader_program(demo_outline_vertex material/Outline.hlsl vertex vertexMain DEFINES SKINNED)
nerith_shader_program(demo_outline_c_vertex material/Outline.hlsl vertex vertexMain)
nerith_shader_program(demo_outline_pixel material/Outline.hlsl fragment pixelMain)
nerith_shader_program(demo_gbuffer_edit_vertex material/GBufferEdit.hlsl vertex vertexMain)
nerith_shader_program(demo_gbuffer_edit_pixel material/GBufferEdit.hlsl fragment pixelMain)
nerith_shader_program(demo_deferred_decal_vertex material/DeferredDecal.hlsl vertex vertexMain)
nerith_shader_program(demo_deferred_decal_pixel material/DeferredDecal.hlsl fragment pixelMain)
nerith_shader_program(demo_voxelize_vertex material/Voxelize.hlsl vertex vertexMain)
nerith_shader_program(demo_voxelize_pixel material/Voxelize.hlsl fragment pixelMain)
nerith_shader_program(demo_local_reflection_vertex material/RealtimeLocalReflection.hlsl vertex vertexMain)
nerith_shader_program(demo_local_reflection_pixel material/RealtimeLocalReflection.hlsl fragment pixelMain EXPLICIT_BINDINGS
                      DEFINES STORAGE_READS)
nerith_shader_program(demo_local_reflection_chain material/RealtimeLocalReflection.hlsl fragment chainMain
                      EXPLICIT_BINDINGS DEFINES CHAIN_STORAGE_READS)
nerith_shader_program(demo_sky_plane_vertex material/SkyPlane.hlsl vertex vertexMain)
nerith_shader_program(demo_sky_plane_pixel material/SkyPlane.hlsl fragment pixelMain)
nerith_shader_program(demo_star_vertex material/Star.hlsl vertex vertexMain)
nerith_shader_program(demo_star_pixel material/Star.hlsl fragment pixelMain)
nerith_shader_program(demo_cloud_plane_vertex material/CloudPlane.hlsl vertex vertexMain)
nerith_shader_program(demo_cloud_plane_pixel material/CloudPlane.hlsl fragment pixelMain)
nerith_shader_program(demo_cloud_height_vertex material/CloudHeight.hlsl vertex vertexMain)
nerith_shader_program(demo_cloud_height_pixel material/CloudHeight.hlsl fragment pixelMain)
nerith_shader_program(demo_cloud_particle_vertex material/CloudParticle.hlsl vertex vertexMain)
nerith_shader_program(demo_cloud_particle_pixel material/CloudParticle.hlsl fragment pixelMain)
nerith_shader_program(demo_grass_vertex material/Grass.hlsl vertex vertexMain)
nerith_shader_program(demo_grass_pixel material/Grass.hlsl fragment pixelMain)
nerith_shader_program(demo_grass_gbuffer_pixel material/Grass.hlsl fragment gbufferPixelMain)
nerith_shader_program(demo_deferred_shading_vertex material/DeferredShading.hlsl vertex vertexMain)
# The characters' and the river's lighting files hand their accessories' rows on from their own
# vertex programs.
nerith_shader_program(demo_deferred_shading_character_vertex material/DeferredShading.hlsl vertex vertexMain
                      DEFINES CHARACTER)
nerith_shader_program(demo_deferred_shading_refraction_vertex material/DeferredShading.hlsl vertex vertexMain
                      DEFINES REFRACTION)
# The lighting programs read the normal and the glow as storage images (explicit bindings).
nerith_shader_program(demo_deferred_shading_pixel material/DeferredShading.hlsl fragment pixelMain EXPLICIT_BINDINGS
                      DEFINES STORAGE_READS)
nerith_shader_program(demo_deferred_shading_refraction_pixel material/DeferredShading.hlsl fragment pixelMain
                      EXPLICIT_BINDINGS DEFINES STORAGE_READS REFRACTION)
nerith_shader_program(demo_deferred_shading_character_pixel material/DeferredShading.hlsl fragment pixelMain
                      EXPLICIT_BINDINGS DEFINES STORAGE_READS CHARACTER)
# The lighting programs for maps of fewer shadow cascades (the programs above read all four).
foreach(cascades 1 2 3)
  nerith_shader_program(demo_deferred_shading_pixel_cascades_${cascades} material/DeferredShading.hlsl fragment pixelMain
                        EXPLICIT_BINDINGS DEFINES STORAGE_READS SHADOW_CASCADES=${cascades})
  nerith_shader_program(demo_deferred_shading_refraction_pixel_cascades_${cascades} material/DeferredShading.hlsl fragment
                        pixelMain EXPLICIT_BINDINGS DEFINES STORAGE_READS REFRACTION SHADOW_CASCADES=${cascades})
  nerith_shader_program(demo_deferred_shading_character_pixel_cascades_${cascades} material/DeferredShading.hlsl fragment
                        pixelMain EXPLICIT_BINDINGS DEFINES STORAGE_READS CHARACTER SHADOW_CASCADES=${cascades})
endforeach()
nerith_shader_program(demo_merge_reflection_vertex material/MergeReflection.hlsl vertex vertexMain)
nerith_shader_program(demo_merge_reflection_pixel material/MergeReflection.hlsl fragment pixelMain EXPLICIT_BINDINGS
                      DEFINES STORAGE_READS)
# The merge's vertex program over the reach mask's tile quads, which the engine draws in place of
# the full-screen triangle above where the reflection's mark was drawn over those tiles.
nerith_shader_program(reflection_merge_tile_vertex material/MergeReflection.hlsl vertex tileVertexMain DEFINES REACH_TILES)
nerith_shader_program(demo_write_indirect_vertex material/WriteIndirect.hlsl vertex vertexMain)
nerith_shader_program(demo_write_indirect_pixel material/WriteIndirect.hlsl fragment pixelMain EXPLICIT_BINDINGS
                      DEFINES STORAGE_READS)
nerith_shader_program(demo_stream_water_vertex material/StreamWater.hlsl vertex vertexMain)
nerith_shader_program(demo_stream_water_pixel material/StreamWater.hlsl fragment pixelMain)
nerith_shader_program(demo_calm_water_vertex material/CalmWater.hlsl vertex vertexMain)
nerith_shader_program(demo_calm_water_pixel material/CalmWater.hlsl fragment pixelMain)
nerith_shader_program(demo_calm_water2_vertex material/CalmWater2.hlsl vertex vertexMain)
nerith_shader_program(demo_calm_water2_pixel material/CalmWater2.hlsl fragment pixelMain)
nerith_shader_program(demo_s4_skin_vertex material/S4Skin.hlsl vertex vertexMain)
nerith_shader_program(demo_s4_skin_horizontal_pixel material/S4Skin.hlsl fragment pixelMain DEFINES HORIZONTAL)
nerith_shader_program(demo_s4_skin_pixel material/S4Skin.hlsl fragment pixelMain)
nerith_shader_program(demo_twinkle_eye_vertex material/TwinkleEye.hlsl vertex vertexMain)
nerith_shader_program(demo_twinkle_eye_pixel material/TwinkleEye.hlsl fragment pixelMain)
nerith_shader_program(demo_effect_vertex material/Effect.hlsl vertex vertexMain)
nerith_shader_program(demo_effect_pixel material/Effect.hlsl fragment pixelMain)
nerith_shader_program(demo_effect_anim_vertex material/Effect.hlsl vertex vertexMain DEFINES ANIMATED)
nerith_shader_program(demo_effect_anim_pixel material/Effect.hlsl fragment pixelMain DEFINES ANIMATED)
nerith_shader_program(demo_height_fog_vertex material/HeightFog.hlsl vertex vertexMain)
nerith_shader_program(demo_height_fog_pixel material/HeightFog.hlsl fragment pixelMain EXPLICIT_BINDINGS
                      DEFINES STORAGE_READS)
nerith_shader_program(demo_occlusion_vertex material/HorizonBasedOcclusion.hlsl vertex vertexMain)
nerith_shader_program(demo_occlusion_pixel material/HorizonBasedOcclusion.hlsl fragment pixelMain EXPLICIT_BINDINGS
                      WAVE_OPS DEFINES STORAGE_READS)
nerith_shader_program(demo_occlusion_linear_depth material/HorizonBasedOcclusion.hlsl fragment linearDepthMain)
nerith_shader_program(demo_occlusion_half_depth material/HorizonBasedOcclusion.hlsl fragment halfDepthMain
                      EXPLICIT_BINDINGS DEFINES STORAGE_READS)
nerith_shader_program(demo_occlusion_blur_rows_pixel material/HorizonBasedOcclusion.hlsl fragment blurRowsPixel)
nerith_shader_program(demo_occlusion_blur_columns_pixel material/HorizonBasedOcclusion.hlsl fragment blurColumnsPixel)
nerith_shader_program(demo_occlusion_blur material/HorizonBasedOcclusion.hlsl compute blurRowsMain EXPLICIT_BINDINGS
                      DEFINES STORAGE_READS)
nerith_shader_program(demo_occlusion_blur_columns material/HorizonBasedOcclusion.hlsl compute blurColumnsMain
                      EXPLICIT_BINDINGS DEFINES STORAGE_READS COLUMN_RUNS)
nerith_shader_program(demo_picture_vertex material/Picture.hlsl vertex vertexMain)
nerith_shader_program(demo_picture_pixel material/Picture.hlsl fragment pixelMain)
nerith_shader_program(demo_picture_rate_vertex material/Picture.hlsl vertex vertexMain DEFINES RATE)
nerith_shader_program(demo_picture_rate_pixel material/Picture.hlsl fragment pixelMain DEFINES RATE)
nerith_shader_program(demo_contrast_vertex material/Contrast.hlsl vertex vertexMain)
nerith_shader_program(demo_contrast_pixel material/Contrast.hlsl fragment pixelMain)
nerith_shader_program(demo_layout_2d_vertex material/Layout2D.hlsl vertex vertexMain)
nerith_shader_program(demo_layout_2d_texture_pixel material/Layout2D.hlsl fragment pixelMain)
nerith_shader_program(demo_layout_2d_colour_pixel material/Layout2D.hlsl fragment pixelMain DEFINES UNTEXTURED)
nerith_shader_program(demo_chara_toon_vertex material/Toon.hlsl vertex vertexMain DEFINES CHARA)
nerith_shader_program(demo_chara_toon_pixel material/Toon.hlsl fragment pixelMain DEFINES CHARA)
nerith_shader_program(demo_toon_vertex material/Toon.hlsl vertex vertexMain)
nerith_shader_program(demo_toon_skinned_vertex material/Toon.hlsl vertex vertexMain DEFINES SKINNED)
nerith_shader_program(demo_toon_pixel material/Toon.hlsl fragment pixelMain)
nerith_shader_program(demo_toon_gbuffer_pixel material/Toon.hlsl fragment pixelMain DEFINES GBUFFER)
nerith_shader_program(demo_toon_refraction_pixel material/Toon.hlsl fragment pixelMain DEFINES REFRACTION)
nerith_shader_program(demo_river_surface_vertex material/RiverSurface.hlsl vertex vertexMain)
nerith_shader_program(demo_river_surface_pixel material/RiverSurface.hlsl fragment pixelMain)
# The same surface without the reflection's look-up, for a river whose reflection row is zero.
nerith_shader_program(demo_river_surface_unreflected_pixel material/RiverSurface.hlsl fragment pixelMain
                      DEFINES UNREFLECTED)
nerith_shader_program(demo_layout_vertex material/Layout.hlsl vertex vertexMain)
nerith_shader_program(demo_layout_pixel material/Layout.hlsl fragment pixelMain)
nerith_shader_program(demo_layout_single_vertex material/Layout.hlsl vertex vertexMain DEFINES SINGLE_MATRIX)
nerith_shader_program(demo_layout_plain_pixel material/Layout.hlsl fragment pixelMain DEFINES PLAIN)
nerith_shader_program(demo_multi_brdf_vertex material/MultiBRDF.hlsl vertex vertexMain)
nerith_shader_program(demo_multi_brdf_pixel material/MultiBRDF.hlsl fragment pixelMain)
nerith_shader_program(demo_fur_util_vertex material/FurUtil.hlsl vertex vertexMain)
nerith_shader_program(demo_fur_util_pixel material/FurUtil.hlsl fragment pixelMain)
nerith_shader_program(demo_pb_character_vertex material/PhysicallyBasedStandard.hlsl vertex vertexMain DEFINES CHARACTER)
nerith_shader_program(demo_pb_character_pixel material/PhysicallyBasedStandard.hlsl fragment pixelMain DEFINES CHARACTER)
nerith_shader_program(demo_pb_skin_vertex material/PhysicallyBasedStandard.hlsl vertex vertexMain DEFINES SKIN)
nerith_shader_program(demo_pb_skin_pixel material/PhysicallyBasedStandard.hlsl fragment pixelMain DEFINES SKIN)
nerith_shader_program(demo_pb_map_vertex material/PhysicallyBasedStandard.hlsl vertex vertexMain DEFINES MAP)
nerith_shader_program(demo_pb_map_pixel material/PhysicallyBasedStandard.hlsl fragment pixelMain DEFINES MAP GBUFFER)
