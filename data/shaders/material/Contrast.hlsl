// The screen contrast overlay: one quad over the whole clip space (its four corners are given in
// clip space, so no camera places them), every pixel the mix of the start and the end colour by
// rate. The colour's alpha is the overlay's cover: the draw blends it over the screen.
cbuffer Contrast : register(b1) {
    float rate;
    float4 sColor;
    float4 eColor;
};

struct ContrastVertex {
    float4 position : POSITION;
};

float4 vertexMain(ContrastVertex input) : SV_Position {
    return input.position;
}

float4 pixelMain(float4 position : SV_Position) : SV_Target0 {
    return lerp(sColor, eColor, saturate(rate));
}
