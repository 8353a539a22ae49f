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
