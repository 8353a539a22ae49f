// The light-propagation accessory's shared table, as its rows are named, in the constant buffer
// register the including program gives as LIGHT_PROPAGATION_TABLE_REGISTER. vAmdLerpParam holds the
// merge values (the merge type in z) in the table's merge modes.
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
    float3 vAmdLerpParam;
    bool bViewGIOnly;
    float fNormalDir;
};
