// The indirect light pass: the full-screen triangle from the vertex id. Its inputs are what the
// render manager binds: the scene depth at t0 (the class's further texture, usage kind 8), the
// G-buffer's world normal at t1, the albedo at t2 and the third G-buffer input, whose alpha is the
// surface's reflectance, at t3. Each pixel's world position comes from its depth through the
// inverse view-projection (the inverse of mW2P, which the vertex program works out; the same
// matrix as the class's mP2W), the eye's place is the last row of the view-to-world (mV2W), and
// the G-buffer's normal is already in world space. The surface's ambient light (the diffuse light
// the single ambient map at t5 gives it, as the family takes it) is blended towards its albedo by
// how squarely the surface faces the eye, through the lerp parameters, weighed by the reflectance.
// The lighting passes add what this pass writes as the surface's diffuse indirect light.
//
// The light propagation volume (t4, its table at b2) adds the light bounced off the lit surfaces:
// the pixel's world position goes through the first cascade's world-to-volume matrix into the
// volume's box ([0, 1] on each axis). The volume holds the three colours one behind the other
// along z, red, green and blue, each a third of its depth, the cascades stacked within each third
// (the first one's nLPV3DDepth slices first); a colour's look-up stays within the first cascade's
// slices of its third, so the filter does not blend in the next colour. A cell holds the two-band
// spherical harmonics (band 0, x, y, z) of the light the reflective shadow map's texels send into
// it. A texel sends its flux out along its normal, so the harmonics describe light by the
// direction it travels; the light reaching a surface travels against the surface's normal, so the
// irradiance is the harmonics' integral against the clamped cosine lobe around -normal, whose
// coefficients are (sqrt(pi) / 2, sqrt(pi / 3) x direction). That irradiance, clamped at 0 colour
// by colour, in the albedo and fDiffuseScale (the diffuse scale over pi) is added. Outside the
// box, or with bUseDiffuseInterreflection off, nothing is.
//
// The pixel program reads no constants: on the software rasterizer a constant read in a pixel
// program is made for every pixel of a group, where a flat interpolant is a register. The draw's
// pixel-stage rows (the class's and the physically based family's) are declared in the vertex
// program's pixel-stage block, which the engine fills from the same rows at each upload, and the
// vertex program hands them on as flat interpolants with the volume table's rows the pixels need.
#define PIXEL_ROWS_FROM_VERTEX
#define AMBIENT_MAP_REGISTER t5
#define AMBIENT_MAP_SAMPLER_REGISTER s5
#define MULTI_AMBIENT_MAP_REGISTER t6
#define MULTI_AMBIENT_MAP_SAMPLER_REGISTER s6
#include "PhysicallyBased.hlsli"

// The pixel stage's rows: the engine writes them into the vertex program's block of this name.
// vAmdLerpParam is the class's own row and the light-propagation table's: the class writes x and y
// (the lerp parameters), the table (in its merge modes only) the same two values and the merge type
// in z, so the constant holds three floats.
cbuffer PixelStage : register(b1) {
    row_major float4x4 mP2W;
    row_major float4x4 mV2W;
    float3 vAmdLerpParam;
    // The physically based family's.
    float4 vAmbParam;
    float4 vAmbOccRat;
    float4 vAmbSpcWgt[2];
    int nAmbSpcNum;
    float4 vAmbDifScl;
    float4 vAmbSpcScl;
};

// The light-propagation table's other rows, which the vertex program reads.
#define LIGHT_PROPAGATION_TABLE_REGISTER b2
#include "LightPropagationTable.hlsli"

Texture2D sDepth : register(t0);
#ifdef STORAGE_READS
// The pixel program (STORAGE_READS) is compiled with explicit bindings and reads the G-buffer's
// normal as a storage image at its texture slot's binding (16 + 1): on a software rasterizer a
// storage image's load is a few address instructions where a texture's goes through the sampler's
// fetch. The normal target is made for unordered access (four 16-bit unsigned normalised channels,
// the format the declaration names). The other resources take the bindings their registers map
// to.
[[vk::binding(17)]] [[spv::format_rgba16]] RWTexture2D<float4> sNormal : register(t1);
// The albedo (G-buffer 0, made for unordered access for the lighting programs) is loaded the same
// way. It is in the display colour format, blue first, which no storage format names: the device
// views it red first over the same bytes, so its red and blue come swapped and are swapped back.
[[vk::binding(18)]] [[spv::format_rgba8]] RWTexture2D<float4> sColor : register(t2);
#define COLOUR_AT(texel) sColor[(texel).xy].bgra
// The third input (G-buffer 4, blue first too) likewise; only its alpha, the reflectance, is read,
// which the swap leaves in place.
[[vk::binding(19)]] [[spv::format_rgba8]] RWTexture2D<float4> sGBuffer2 : register(t3);
#define REFLECTANCE_AT(texel) sGBuffer2[(texel).xy].a
#else
Texture2D sNormal : register(t1);
Texture2D sColor : register(t2);
#define COLOUR_AT(texel) sColor.Load(texel)
Texture2D sGBuffer2 : register(t3);
#define REFLECTANCE_AT(texel) sGBuffer2.Load(texel).a
#endif
Texture3D sLPV : register(t4);
SamplerState sLPVSampler : register(s4);

// The clamped cosine lobe's harmonics: band 0 and the factor of the direction in band 1.
static const float kLobeBandZero = 0.886226925; // sqrt(pi) / 2
static const float kLobeBandOne = 1.023326708;  // sqrt(pi / 3)

// The world position and the place in the volume's box are linear in the homogeneous clip
// position, so the vertex program works out both at depth 0 for its corner (the "At" values, which
// the pixels take interpolated); they change with the depth by the third row of the
// projection-to-world (mP2W) and of its product with the world-to-volume (boxPerDepth, the same
// over the screen): a pixel finds them at its depth by one multiply-add each. The vertex program
// has the projection-to-world as the inverse of the camera's world-to-projection (mW2P).
struct IndirectPixel {
    float4 position : SV_Position;
    // The volume light's scale for the whole draw (0 with the switch off), the volume's slices of one
    // cascade (nLPV3DDepth, at least 1) and the lerp parameters.
    nointerpolation float4 volumeAndLerp : TEXCOORD1;
    float4 worldAt : TEXCOORD2;
    float4 boxAt : TEXCOORD3;
    nointerpolation float4 boxPerDepth : TEXCOORD4;
    // The projection-to-world's third row, and the eye's place (the view-to-world's last row).
    nointerpolation float4 worldPerDepth : TEXCOORD5;
    nointerpolation float4 eye : TEXCOORD6;
    AmbientMapRows maps;
};

IndirectPixel vertexMain(uint id : SV_VertexID) {
    const MaterialPixel screen = fullScreenVertex(id);
    IndirectPixel output;
    output.position = screen.position;
    output.volumeAndLerp = float4(bUseDiffuseInterreflection ? fDiffuseScale : 0.0, float(max(nLPV3DDepth, 1)),
                                  vAmdLerpParam.xy);
    output.worldPerDepth = mP2W[2];
    output.eye = mV2W[3];
    output.maps = ambientMapRowsOf(vAmbParam, vAmbSpcWgt[0], nAmbSpcNum, vAmbDifScl, vAmbSpcScl);
    const float4 flat = float4(screen.position.xy, 0.0, 1.0);
    const float4x4 projectionToWorld = inverseOf(mW2P);
    const float4x4 projectionToBox = mul(projectionToWorld, mTrsW2LPV[0]);
    output.worldAt = mul(flat, projectionToWorld);
    output.boxAt = mul(flat, projectionToBox);
    output.boxPerDepth = projectionToBox[2];
    return output;
}

// The irradiance, colour by colour, the volume gives a surface of the normal at its place in the
// first cascade's box (homogeneous), whose slices the volume holds per colour; 0 outside the box.
float3 volumeIrradiance(float4 box, float slices, float3 normal) {
    if (box.w == 0.0)
        return 0.0;
    const float3 at = box.xyz / box.w;
    if (any(at < 0.0) || any(at > 1.0))
        return 0.0;
    uint width, height, depth;
    sLPV.GetDimensions(width, height, depth);
    const float third = float(depth / 3u);
    float3 irradiance;
    [unroll] for (int k = 0; k < 3; ++k) {
        const float z = clamp(at.z * slices, 0.5, slices - 0.5) + float(k) * third;
        const float4 sh = sLPV.SampleLevel(sLPVSampler, float3(at.xy, z / float(max(depth, 1u))), 0.0);
        irradiance[k] = max(sh.x * kLobeBandZero + dot(sh.yzw, -normal) * kLobeBandOne, 0.0);
    }
    return irradiance;
}

// The depth and the G-buffer inputs are screen-sized: each pixel loads its own texel.
float4 pixelMain(IndirectPixel input) : SV_Target0 {
    const int3 texel = int3(input.position.xy, 0);
#ifdef STORAGE_READS
    const float3 normal = normalize(sNormal[texel.xy].xyz * 2.0 - 1.0);
#else
    const float3 normal = normalize(sNormal.Load(texel).xyz * 2.0 - 1.0);
#endif
    const float4 colour = COLOUR_AT(texel);
    const float reflectance = REFLECTANCE_AT(texel);
    const float depth = sDepth.Load(texel).r;
    const float4 world = input.worldAt + depth * input.worldPerDepth;
    const float3 toEye = world.w != 0.0 ? input.eye.xyz - world.xyz / world.w : 0.0;
    const float eyeLength2 = dot(toEye, toEye);
    const float facing = eyeLength2 > 0.0 ? saturate(dot(normal, toEye * rsqrt(eyeLength2))) : 1.0;
    const float blend = saturate(facing * input.volumeAndLerp.z + input.volumeAndLerp.w) * reflectance;
    const float3 ambient = lerp(ambientMapDiffuse(input.maps, colour.rgb, normal), colour.rgb, blend);
    const float4 box = input.boxAt + depth * input.boxPerDepth;
    const float volumeScale = input.volumeAndLerp.x;
    const float3 bounce =
        volumeScale != 0.0 && world.w != 0.0 ? volumeIrradiance(box, input.volumeAndLerp.y, normal) : 0.0;
    return float4(ambient + colour.rgb * (bounce * volumeScale), colour.a);
}
