// The clustered decals drawn into the G-buffer: each visible decal's box is drawn as the faces
// that turn their inner side to the eye (all six when the eye is inside it), so each pixel the
// box's outline holds is drawn once for that decal. The engine hands the boxes on at t16, nine
// float4 a box in the visible order: the decal number (negative for a box that draws nothing) with
// the eye in the box's unit space, then the eight corners in clip space. Each pixel rebuilds the
// world position of its surface from the scene depth (t0) through mP2W and takes it into the unit
// box through the decal's parameter record (t14, seven float4 a decal, by decal number: the
// world-to-box columns, the four channels' texture indices and strengths, and the angle the box
// turns its texture by), which the vertex program reads (the engine binds it to both stages). Inside the box, each channel's texture (t4 to t7, the decal texture
// array's first four) is laid over the colour so far by its alpha times the channel's strength and
// the fade; the result goes into the albedo target by its coverage (the pass blends by the source
// alpha, so boxes drawn one over another lay their decals in the order they are drawn), and the
// specular and normal targets are left as they are (alpha 0). Pixels outside the box are
// discarded. The cluster lists (t12) serve the materials that read decals by cluster.
cbuffer GBufferEditVertex : register(b1) {
    row_major float4x4 mL2V;
    row_major float4x4 mV2P;
    float fCameraNear;
};

cbuffer GBufferEditPixel : register(b2) {
    row_major float4x4 mP2W;
    row_major float4x4 mV2W;
    row_major float4x4 mW2V;
    float2 uvOffset;
    float dcFade;
    float emiScale;
    float2 rcpScreenSize;
    // The decal list's rows: the pitch, and the depth slicing (x, y: the depth buffer's value to view
    // depth; z, w: a view depth's slice as w - z log2 depth).
    int nDecalClstPtch[2];
    float4 vDecalClstZPrm;
};

// The scene depth is read at the pixel's own texel, not filtered: a filtered read of a 32-bit
// depth takes the device's per-texel path and makes it convert the depth to a colour copy first,
// while an unfiltered one reads the depth where it lies. The same texel at its centre is the same
// value either way.
Texture2D sDepth : register(t0);
#ifdef FILTERED_DEPTH_READ
SamplerState sDepthSampler : register(s0);
#endif
Texture2D sDecal0 : register(t4);
SamplerState sDecal0Sampler : register(s4);
Texture2D sDecal1 : register(t5);
SamplerState sDecal1Sampler : register(s5);
Texture2D sDecal2 : register(t6);
SamplerState sDecal2Sampler : register(s6);
Texture2D sDecal3 : register(t7);
SamplerState sDecal3Sampler : register(s7);
Buffer<float4> DecalParams : register(t14);
Buffer<float4> DecalBoxes : register(t16);

static const uint kParamElements = 7;
static const uint kMaxDecals = 256;
static const uint kBoxElements = 9;
static const uint kBoxVertices = 36;

// The decal's record reaches its pixels as flat values from the vertex program, which reads it
// once a vertex: on the software rasterizer a buffer read of 32-bit floats in a pixel program takes
// a slow path for each pixel, where a flat interpolant costs what a plain register does.
struct DecalPixel {
    float4 position : SV_Position;
    nointerpolation uint decal : TEXCOORD0;
    // The world-to-box rows, the channels' texture indices and strengths, and the cosine and sine
    // of the angle the box turns its texture by.
    nointerpolation float4 toBox0 : TEXCOORD1;
    nointerpolation float4 toBox1 : TEXCOORD2;
    nointerpolation float4 toBox2 : TEXCOORD3;
    nointerpolation float4 textures : TEXCOORD4;
    nointerpolation float4 strengths : TEXCOORD5;
    nointerpolation float2 turn : TEXCOORD6;
};

struct DecalTargets {
    float4 albedo : SV_Target0;
    float4 specular : SV_Target1;
    float4 normal : SV_Target2;
};

// The two triangles of a face as corners of its square, (0, 0) to (1, 1) along the face's two
// other axes.
static const uint2 kFaceSquare[6] = {uint2(0, 0), uint2(1, 0), uint2(1, 1), uint2(0, 0), uint2(1, 1), uint2(0, 1)};

// Vertex `id` of the boxes: box id / 36, face (id % 36) / 6 (axis face / 2, its high side when
// face is odd), one of the face's six triangle corners. A face whose outer side faces the eye, and
// every face of a box that draws nothing, falls onto one point off the screen. The faces keep
// their own depth: the pass draws them where the scene's surface lies at or before them, so the
// device leaves out the blocks of pixels whose surface lies beyond the box's far side. A face
// reaching before the near plane loses only what lies there, where no surface is drawn.
DecalPixel vertexMain(uint id : SV_VertexID) {
    DecalPixel output;
    const uint at = (id / kBoxVertices) * kBoxElements;
    const uint face = (id % kBoxVertices) / 6;
    const uint axis = face >> 1, high = face & 1;
    const uint2 square = kFaceSquare[id % 6];
    const uint corner = high << axis | square.x << ((axis + 1) % 3) | square.y << ((axis + 2) % 3);
    const float4 head = DecalBoxes[at];
    const float eye = axis == 0 ? head.y : axis == 1 ? head.z : head.w;
    const bool outward = high != 0 ? eye > 0.5 : eye < -0.5;
    const float4 clip = DecalBoxes[at + 1 + corner];
    const bool draws = head.x >= 0.0 && !outward;
    output.position = draws ? clip : float4(-2.0, -2.0, 0.0, 1.0);
    output.decal = draws ? uint(head.x) : 0;
    // A decal number past the records reads none (its pixels are discarded).
    const uint record = min(output.decal, kMaxDecals - 1) * kParamElements;
    output.toBox0 = DecalParams[record];
    output.toBox1 = DecalParams[record + 1];
    output.toBox2 = DecalParams[record + 2];
    output.textures = DecalParams[record + 3];
    output.strengths = DecalParams[record + 4];
    const float angle = DecalParams[record + 5].z;
    output.turn = float2(cos(angle), sin(angle));
    return output;
}

// Lays one channel over (colour, coverage): the texture it names (index 0 to 3) by its alpha times
// the channel's strength. A channel that lays nothing (no texture or no strength) takes an opacity
// of 0, which keeps colour and coverage as they are. The channel's texture is picked by selects,
// not by indexing an array: a device that runs a group's pixels in step keeps selects in its
// vector registers, while an indexed array goes through memory lane by lane, and it does the work
// of a skipped branch all the same.
void layChannel(float index, float strength, float4 texel0, float4 texel1, float4 texel2, float4 texel3,
                inout float3 colour, inout float coverage) {
    const float4 texel = index < 0.5 ? texel0 : index < 1.5 ? texel1 : index < 2.5 ? texel2 : texel3;
    const bool lays = int(index) >= 0 && int(index) <= 3 && strength > 0.0;
    const float a = lays ? saturate(texel.a * strength) : 0.0;
    colour = texel.rgb * a + colour * (1.0 - a);
    coverage = a + coverage * (1.0 - a);
}

#ifdef PER_PIXEL_RECORDS
// The point in decal `decal`'s unit box (inside where every coordinate lies within a half).
float3 boxPoint(uint decal, float3 world) {
    const uint at = decal * kParamElements;
    const float4 w = float4(world, 1.0);
    return float3(dot(w, DecalParams[at]), dot(w, DecalParams[at + 1]), dot(w, DecalParams[at + 2]));
}
#endif

// The tests against the scene depth run before the program: it writes no depth, so a block of
// pixels whose surfaces all lie beyond the box's far side is left out before its discards.
[earlydepthstencil]
DecalTargets pixelMain(DecalPixel input) {
    const float2 uv = input.position.xy * rcpScreenSize + uvOffset;
#ifdef FILTERED_DEPTH_READ
    const float depth = sDepth.SampleLevel(sDepthSampler, uv, 0.0).r;
#else
    // The texel whose centre uv names: the pixel's own, moved by the offset in whole texels.
    const float depth = sDepth.Load(int3(floor(uv / rcpScreenSize), 0)).r;
#endif
    // Nothing was drawn behind a pixel still at the depth clear.
    if (depth >= 1.0 || input.decal >= kMaxDecals)
        discard;
    const float2 ndc = float2(uv.x * 2.0 - 1.0, 1.0 - uv.y * 2.0);
    const float4 point4 = mul(float4(ndc, depth, 1.0), mP2W);
    const float3 world = point4.xyz / point4.w;
#ifdef PER_PIXEL_RECORDS
    const float3 box = boxPoint(input.decal, world);
#else
    // The point in the decal's unit box (inside where every coordinate lies within a half).
    const float4 w = float4(world, 1.0);
    const float3 box = float3(dot(w, input.toBox0), dot(w, input.toBox1), dot(w, input.toBox2));
#endif
    // Much of a box's outline shows surfaces in front of it or behind it.
    if (any(abs(box) > 0.5))
        discard;

    // Each of the decal's textures read once at the box's point, and each channel takes the one
    // it names.
#ifdef PER_PIXEL_RECORDS
    const uint at = input.decal * kParamElements;
    const float4 textures = DecalParams[at + 3];
    const float4 strengths = DecalParams[at + 4] * dcFade;
    const float angle = DecalParams[at + 5].z;
    const float c = cos(angle), s = sin(angle);
#else
    const float4 textures = input.textures;
    const float4 strengths = input.strengths * dcFade;
    const float c = input.turn.x, s = input.turn.y;
#endif
    const float2 texelAt = float2(c * box.x - s * box.z, s * box.x + c * box.z) + 0.5;
    const float4 t0 = sDecal0.SampleLevel(sDecal0Sampler, texelAt, 0.0);
    const float4 t1 = sDecal1.SampleLevel(sDecal1Sampler, texelAt, 0.0);
    const float4 t2 = sDecal2.SampleLevel(sDecal2Sampler, texelAt, 0.0);
    const float4 t3 = sDecal3.SampleLevel(sDecal3Sampler, texelAt, 0.0);
    float3 colour = float3(0.0, 0.0, 0.0);
    float coverage = 0.0;
    layChannel(textures.x, strengths.x, t0, t1, t2, t3, colour, coverage);
    layChannel(textures.y, strengths.y, t0, t1, t2, t3, colour, coverage);
    layChannel(textures.z, strengths.z, t0, t1, t2, t3, colour, coverage);
    layChannel(textures.w, strengths.w, t0, t1, t2, t3, colour, coverage);
    if (coverage <= 0.0)
        discard;
    DecalTargets output;
    output.albedo = float4(colour / coverage, coverage);
    output.specular = float4(0.0, 0.0, 0.0, 0.0);
    output.normal = float4(0.0, 0.0, 0.0, 0.0);
    return output;
}
