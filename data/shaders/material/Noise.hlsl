// The noise pass: the vertex program spreads the quad's corners (0 to 1 across and down) over the
// whole target and maps them into each channel's sampling range (a lattice cell spans 256 units of
// it, the permutation table's length); the pixel program sums, for each of the four channels, its
// octaves of value noise hashed through the permutation table, each octave at twice the frequency
// of the one before and its amplitude times the channel's persistence, scaled by the channel's
// noise scale.
cbuffer NoiseVertex : register(b1) {
    float4 vSamplingRangeU;
    float4 vSamplingRangeV;
};

cbuffer NoisePixel : register(b2) {
    float4 vSamplingOffset;
    int nOctave[4];
    float4 vPersistence;
    float4 vNoiseScale;
};

Texture2D sPermutation : register(t0);

struct NoiseVertex {
    float2 corner : POSITION;
};

struct NoisePixel {
    float4 position : SV_Position;
    float4 u : TEXCOORD0; // the lattice position of each channel across
    float4 v : TEXCOORD1; // and down
};

static const int kTableSize = 256;
// More octaves than a 32-bit float can tell apart are not summed.
static const int kMaxOctaves = 16;

NoisePixel vertexMain(NoiseVertex input) {
    NoisePixel output;
    output.position = float4(input.corner.x * 2.0 - 1.0, 1.0 - input.corner.y * 2.0, 0.0, 1.0);
    output.u = input.corner.x * vSamplingRangeU / float(kTableSize);
    output.v = input.corner.y * vSamplingRangeV / float(kTableSize);
    return output;
}

// The permutation table's entry n (the table's texels hold their entry in every channel).
int permute(int n) {
    return int(sPermutation.Load(int3(n & (kTableSize - 1), 0, 0)).r * 255.0 + 0.5);
}

// The lattice value at a cell, 0 to 1.
float latticeValue(int2 cell) {
    return float(permute(permute(cell.x) + cell.y)) / 255.0;
}

// Value noise at a lattice position: the four surrounding cells' values blended smoothly.
float valueNoise(float2 at) {
    const float2 base = floor(at);
    const int2 cell = int2(base);
    const float2 t = at - base;
    const float2 s = t * t * (3.0 - 2.0 * t);
    const float top = lerp(latticeValue(cell), latticeValue(cell + int2(1, 0)), s.x);
    const float bottom = lerp(latticeValue(cell + int2(0, 1)), latticeValue(cell + int2(1, 1)), s.x);
    return lerp(top, bottom, s.y);
}

float4 pixelMain(NoisePixel input) : SV_Target0 {
    float4 result = 0.0;
    [unroll] for (int c = 0; c < 4; ++c) {
        float sum = 0.0;
        float amplitude = 1.0;
        float2 at = float2(input.u[c], input.v[c]) + vSamplingOffset[c];
        const int octaves = clamp(nOctave[c], 0, kMaxOctaves);
        for (int octave = 0; octave < octaves; ++octave) {
            sum += valueNoise(at) * amplitude;
            amplitude *= vPersistence[c];
            at *= 2.0;
        }
        result[c] = sum * vNoiseScale[c];
    }
    return result;
}
