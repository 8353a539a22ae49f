// The noise pass: gradient noise of up to four channels over the whole target, drawn as one quad.
//
// The quad's corners (0, 0) to (1, 1) span the target. Each channel c has its own sampling
// ranges (vSamplingRangeU[c], vSamplingRangeV[c]: the sampling coordinate at the target's far
// edges), octave count, persistence, scale and offset. 256 sampling units make one lattice cell
// of the channel's first (coarsest) octave, each further octave halves the cell, and the octaves'
// amplitudes fall by the persistence. The lattice wraps after the octave's number of cells across
// the target, so a target of a whole number of cells tiles when it is repeated. A lattice point's
// gradient direction comes from the permutation table (t0, a 256 x 1 texture whose texel i holds
// entry i in every byte): entry(entry(x) + y), as an angle in 256ths of a turn. The channel's value
// is 0.5 + 0.5 x scale x the sum of its octaves, kept within 0..1: the middle grey where the noise
// is 0 (no octaves, or a scale of 0).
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
    float4 position : POSITION;
};

struct NoisePixel {
    float4 position : SV_Position;
    float4 u : TEXCOORD0;
    float4 v : TEXCOORD1;
    nointerpolation float4 rangeU : TEXCOORD2;
    nointerpolation float4 rangeV : TEXCOORD3;
};

static const float kCellUnits = 256.0;
static const int kMostOctaves = 12;

NoisePixel vertexMain(NoiseVertex input) {
    NoisePixel output;
    const float2 corner = input.position.xy;
    output.position = float4(corner * 2.0 - 1.0, 0.0, 1.0);
    output.u = corner.x * vSamplingRangeU;
    output.v = corner.y * vSamplingRangeV;
    output.rangeU = vSamplingRangeU;
    output.rangeV = vSamplingRangeV;
    return output;
}

int entry(int i) {
    return int(sPermutation.Load(int3(i & 255, 0, 0)).r * 255.0 + 0.5);
}

// The gradient at a lattice point, its index already wrapped.
float2 gradientAt(int2 lattice) {
    const float angle = float(entry(entry(lattice.x) + lattice.y)) * (6.28318531 / 256.0);
    return float2(cos(angle), sin(angle));
}

int wrapIndex(int i, int period) {
    const int r = i % period;
    return r < 0 ? r + period : r;
}

// One octave: p in lattice cells, the lattice repeating after `period` cells on each axis.
float gradientNoise(float2 p, int2 period) {
    const float2 cell = floor(p);
    const float2 f = p - cell;
    const int2 i0 = int2(wrapIndex(int(cell.x), period.x), wrapIndex(int(cell.y), period.y));
    const int2 i1 = int2(wrapIndex(i0.x + 1, period.x), wrapIndex(i0.y + 1, period.y));
    const float n00 = dot(gradientAt(int2(i0.x, i0.y)), f);
    const float n10 = dot(gradientAt(int2(i1.x, i0.y)), f - float2(1.0, 0.0));
    const float n01 = dot(gradientAt(int2(i0.x, i1.y)), f - float2(0.0, 1.0));
    const float n11 = dot(gradientAt(int2(i1.x, i1.y)), f - float2(1.0, 1.0));
    const float2 s = f * f * f * (f * (f * 6.0 - 15.0) + 10.0);
    return lerp(lerp(n00, n10, s.x), lerp(n01, n11, s.x), s.y);
}

float channelValue(float2 coordinate, float2 range, float offset, int octaves, float persistence, float scale) {
    float sum = 0.0;
    float amplitude = 1.0;
    float frequency = 1.0 / kCellUnits;
    const int count = clamp(octaves, 0, kMostOctaves);
    for (int k = 0; k < count; ++k) {
        const int2 period = max(int2(round(range * frequency)), int2(1, 1));
        sum += gradientNoise(coordinate * frequency + offset, period) * amplitude;
        amplitude *= persistence;
        frequency *= 2.0;
    }
    return saturate(0.5 + 0.5 * scale * sum);
}

float4 pixelMain(NoisePixel input) : SV_Target0 {
    float4 result;
    [unroll] for (int c = 0; c < 4; ++c)
        result[c] = channelValue(float2(input.u[c], input.v[c]), float2(input.rangeU[c], input.rangeV[c]),
                                 vSamplingOffset[c], nOctave[c], vPersistence[c], vNoiseScale[c]);
    return result;
}
