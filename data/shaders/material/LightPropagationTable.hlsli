// The light-propagation accessory's shared table, as its rows are named, in the constant buffer
// register the including program gives as LIGHT_PROPAGATION_TABLE_REGISTER. vAmdLerpParam holds the
// merge values (the merge type in z) in the table's merge modes; a program whose vertex program
// hands its pixel-stage rows on (PIXEL_ROWS_FROM_VERTEX) declares it in that program's pixel-stage
// block instead.
cbuffer LightPropagation : register(LIGHT_PROPAGATION_TABLE_REGISTER) {
    row_major float4x4 mTrsW2LPV[4];
    row_major float4x4 mTrsW2LPVSR[4];
    int nLPV3DWidth;
    int nLPV3DHeight;
    int nLPV3DDepth;
    float fDiffuseScale;
    bool bUseDiffuseInterreflection;
    int nNumCascadeLevels;
    float4 fSHBlendRegion;
#ifndef PIXEL_ROWS_FROM_VERTEX
    float3 vAmdLerpParam;
#endif
    bool bViewGIOnly;
    float fNormalDir;
};
