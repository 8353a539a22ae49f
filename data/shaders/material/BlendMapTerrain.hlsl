// The blend-map terrain's programs (the terrain shader's rows). The vertex program places the
// terrain's local position through the draw's local-to-world block (the terrain's world matrix)
// and the camera, after the material's height scale and offset ("scale" y and w). Its texture
// coordinates: each layer repeats every "texsize0" units (layer 0 across x and z in xy, layer 1 in
// wz), and the blend map spans the material's square: uv = world xz * "bmsize".xy + "bmsize".zw.
// The main pass's pixel program writes the G-buffer's first three targets: layer 0 (t0) blended towards layer 1 (t1) by
// the blend map's red channel (t2), the material's "texsizeFar" rgb as the specular colour and the
// face's normal. The pre-render pass (PRE_RENDER) writes the blended colour into the first of its
// two targets, which have the screen's size (it does not write the second, which nothing of this
// shader reads); a main pass drawn after it (PRE_RENDERED) fetches that colour at its own pixel
// (t3, the terrain's external texture 0) in place of blending the layers again, so they are read
// once a frame. The COVER main pass shows its first layer alone, read at the pixel: a cover terrain
// has no blend map, so the blend would weigh the second layer by nothing, and its two reads are
// left out; a blend-map terrain's chunk wholly where its blend map is 0 draws its main batches
// with it and has no pre-render batch (the blend there is that layer), so it is neither
// pre-rendered nor read back.
//
// A chunk with a third layer (THIRD_LAYER: the stone of a paved yard, repeating every "texsize1"
// units, t4) can only be laid by the pre-render: the terrain binds a batch's third layer to its
// pre-render batches alone, so the main pass cannot read it. Its pre-render lays the two-layer
// blend and then the third layer over it by the blend map's green channel, and its main pass
// loads that colour (PRE_RENDERED). The third layer's coordinates come from a vertex program of
// its own, so the other chunks' programs keep their inputs and outputs.
//
// The main passes' pixel programs read no constant: a constant read in a pixel program is dear on
// a device that runs pixels in vectors, so the vertex program hands on what they need. The eye
// and the specular colour are the same at every vertex; the specular colour goes on unchanged
// (not interpolated), and the eye as the line from the point to it, which is linear in the world
// position and so interpolates exactly: its screen derivatives are those of the world position,
// negated, which leaves the face's normal the same.
//
// The terrain shader checks the places of all its rows, the system rows among them, in one
// constant buffer of each stage (its register tables), so the programs keep every constant in the
// one buffer below; the table takes byte offset 0 for "no place", so the first register holds
// nothing the shader binds.
#define OWN_CONSTANT_BUFFER
cbuffer BlendMapTerrain : register(b0) {
    float4 vUnbound;
    row_major float4x4 mW2P;
    float4 mL2W[3];
    float4 vEye;
    float4 scale;
    float4 texsize0;
    float4 bmsize;
    float4 texsizeFar;
#ifdef THIRD_LAYER
    float2 texsize1;
#endif
};

#include "GBuffer.hlsli"

Texture2D sLayer0 : register(t0);
SamplerState sLayer0Sampler : register(s0);
Texture2D sLayer1 : register(t1);
SamplerState sLayer1Sampler : register(s1);
Texture2D sBlendMap : register(t2);
SamplerState sBlendMapSampler : register(s2);
#ifdef THIRD_LAYER
Texture2D sLayer2 : register(t4);
SamplerState sLayer2Sampler : register(s4);
#endif

struct TerrainPixel {
    float4 position : SV_Position;
    float4 layerUv : TEXCOORD0;
    float2 blendUv : TEXCOORD1;
    float3 toEye : TEXCOORD2;
    nointerpolation float3 specular : TEXCOORD3;
#ifdef THIRD_LAYER
    float2 thirdUv : TEXCOORD4;
#endif
};

float2 repeatEvery(float2 place, float2 size) {
    return place / max(abs(size), 1e-3);
}

TerrainPixel vertexMain(MaterialVertex input) {
    const float3 local = float3(input.position.x, input.position.y * scale.y + scale.w, input.position.z);
    const float3 world = placeInWorld(local);
    TerrainPixel output;
    output.position = mul(float4(world, 1.0), mW2P);
    output.layerUv = float4(repeatEvery(world.xz, texsize0.xy), repeatEvery(world.xz, texsize0.wz));
    output.blendUv = world.xz * bmsize.xy + bmsize.zw;
    output.toEye = vEye.xyz - world;
    output.specular = texsizeFar.rgb;
#ifdef THIRD_LAYER
    output.thirdUv = repeatEvery(world.xz, texsize1.xy);
#endif
    return output;
}

// The normal of the flat face under the pixel, turned towards the eye: the cross product of the
// screen derivatives of the line to the eye is that of the world position's (both negated). It is
// left at its length: packGBuffer makes it a unit normal.
float3 faceNormalTowardsEye(float3 toEye) {
    const float3 normal = cross(ddx(toEye), ddy(toEye));
    return dot(normal, toEye) < 0.0 ? -normal : normal;
}

// The blend map's weights at the pixel: red lays the second layer over the first, green the third
// over both.
float4 blendWeights(TerrainPixel input) {
    return sBlendMap.Sample(sBlendMapSampler, input.blendUv);
}

// The two layers blended by the map's red weight.
float4 twoLayers(TerrainPixel input, float blend) {
    const float4 first = sLayer0.Sample(sLayer0Sampler, input.layerUv.xy);
    const float4 second = sLayer1.Sample(sLayer1Sampler, input.layerUv.zw);
    return lerp(first, second, blend);
}

float4 terrainAlbedo(TerrainPixel input) {
    return twoLayers(input, blendWeights(input).r);
}

#if defined(PRE_RENDER) && defined(THIRD_LAYER)
// One read of the map gives both weights (the program read it twice at the same place).
float4 pixelMain(TerrainPixel input) : SV_Target0 {
    const float4 weights = blendWeights(input);
    const float4 third = sLayer2.Sample(sLayer2Sampler, input.thirdUv);
    return lerp(twoLayers(input, weights.r), third, weights.g);
}
#elif defined(PRE_RENDER)
float4 pixelMain(TerrainPixel input) : SV_Target0 {
    return terrainAlbedo(input);
}
#elif defined(PRE_RENDERED)
Texture2D sTerrainColour : register(t3);

GroundGBufferOutput pixelMain(TerrainPixel input) {
    // The same triangles drew the pre-render target under the same view, so the texel at this
    // pixel holds the colour the layers blend to here.
    const float4 colour = sTerrainColour.Load(int3(input.position.xy, 0));
    return packGroundGBuffer(colour, input.specular, faceNormalTowardsEye(input.toEye));
}
#elif defined(COVER)
GroundGBufferOutput pixelMain(TerrainPixel input) {
    const float4 colour = sLayer0.Sample(sLayer0Sampler, input.layerUv.xy);
    return packGroundGBuffer(colour, input.specular, faceNormalTowardsEye(input.toEye));
}
#else
GroundGBufferOutput pixelMain(TerrainPixel input) {
    return packGroundGBuffer(terrainAlbedo(input), input.specular, faceNormalTowardsEye(input.toEye));
}
#endif
