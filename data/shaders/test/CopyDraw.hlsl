// Programs of the full-size copy benchmark (bench/gpu/copy_draw_bench): a sampled copy of a source
// texture over the whole target, from a vertex program handing the pixel stage only the texture
// coordinate or, as the post-effect quad's sampling vertex program does, four more tap pairs the
// copy never reads.
Texture2D<float4> source : register(t0);
SamplerState sourceSampler : register(s0);

struct Plain {
    float4 position : SV_Position;
    float2 uv : TEXCOORD0;
};

struct Taps {
    float4 position : SV_Position;
    float2 uv : TEXCOORD0;
    float4 taps[4] : TEXCOORD1;
};

float2 uvOf(float3 position) { return float2(position.x * 0.5 + 0.5, 0.5 - position.y * 0.5); }

Plain vertexPlain(float3 position : POSITION) {
    Plain output;
    output.position = float4(position, 1);
    output.uv = uvOf(position);
    return output;
}

Taps vertexTaps(float3 position : POSITION) {
    Taps output;
    output.position = float4(position, 1);
    output.uv = uvOf(position);
    const float step = 1.0 / 1280.0;
    for (int i = 0; i < 4; ++i)
        output.taps[i] = output.uv.xyxy + float4(-step, -step, step, step) * float(i + 1);
    return output;
}

float4 copyPlain(Plain input) : SV_Target { return source.Sample(sourceSampler, input.uv); }

float4 copyTaps(Taps input) : SV_Target { return source.Sample(sourceSampler, input.uv); }

float4 flat(float4 position : SV_Position) : SV_Target { return float4(0.25, 0.5, 0.75, 1); }
