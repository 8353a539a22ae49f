// The shader tables of the demo set: the character shader parameters (encoded) and the shader
// table (plain), which the first entry of the data-load table reads. The boot sequence shows its
// logos once the shader table has loaded.
#include "DemoTables.h"

namespace demodata {

// Hands the set two hand-written XML texts, the first marked encoded and the second plain. Nothing
// here parses them or reports a failure, so a typing mistake in the markup still compiles and goes
// into the set as it stands. The compiler joins adjacent literals with nothing between them: each
// row needs its own "\n" to stay on a line, and a row split over two literals needs the space that
// ends its first half, or File= would run straight into the closing quote before it, which XML
// does not allow.
void writeShaderTables(DemoDataSet& set) {
    // The text is kept readable here; the form argument is what marks it as encoded. Its XML
    // declaration has to be the very first characters, so no newline or space may be put before
    // it. TexFile carries a folder path along with the file name, while File in the shader table
    // below is a bare name.
    set.addTable("shader/chara_shader_param.xml", TableForm::Encoded,
                 "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n"
                 "<CharaShaderParam>\n"
                 "  <Param Name=\"g_ToonRampTex\" TexFile=\"Shader/texture/demo_toon_ramp.g1t\"/>\n"
                 "  <Param Name=\"g_RimTex\" TexFile=\"Shader/texture/demo_rim.g1t\"/>\n"
                 "</CharaShaderParam>\n");
    // Id, not position or Type, tells the rows apart. Ids run from 0 to 29, then from 40 to 46,
    // and the "None" row with Id -1 stands third, so position and Id part from there: Id 2 is the
    // fourth row, and Id 40 follows Id 29 directly. Type repeats, as with 0 on Ids 0, 4, 9 and 10.
    // GbString on Ids 2 and 4 matches the String of Id 9, further down, so a rename has to change
    // all three. Autoload is written only where it is 1 and left out elsewhere, while OutlineFlg
    // stands on every row, as 0, 1 or 2.
    set.addTable("shader/shader.xml", TableForm::Plain,
                 "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n"
                 "<ShaderTable>\n"
                 "  <Shader Type=\"0\" Id=\"0\" String=\"CharaToon\" Autoload=\"1\" OutlineFlg=\"1\" "
                 "File=\"demo_chara_toon.g1s\"/>\n"
                 "  <Shader Type=\"26\" Id=\"1\" String=\"Layout\" OutlineFlg=\"0\" File=\"demo_layout.g1s\"/>\n"
                 "  <Shader Type=\"30\" Id=\"-1\" String=\"None\" OutlineFlg=\"0\" File=\"none.g1s\"/>\n"
                 "  <Shader Type=\"8\" Id=\"2\" String=\"PBB-Mm0N-demo\" Autoload=\"1\" OutlineFlg=\"2\" "
                 "GbString=\"CharaToonGb\" File=\"demo_pbb.g1s\"/>\n"
                 "  <Shader Type=\"14\" Id=\"3\" String=\"DS-Cll\" OutlineFlg=\"0\" File=\"demo_ds_cll.g1s\"/>\n"
                 "  <Shader Type=\"0\" Id=\"4\" String=\"CharaToonHighLight\" Autoload=\"1\" OutlineFlg=\"1\" "
                 "GbString=\"CharaToonGb\" File=\"demo_chara_toon_hl.g1s\"/>\n"
                 "  <Shader Type=\"1\" Id=\"5\" String=\"G1E\" OutlineFlg=\"0\" File=\"demo_effect.g1s\"/>\n"
                 "  <Shader Type=\"7\" Id=\"6\" String=\"VERTEX_COLOR_MOD_TEX_2D\" OutlineFlg=\"0\" "
                 "File=\"demo_2d_tex.g1s\"/>\n"
                 "  <Shader Type=\"7\" Id=\"7\" String=\"VERTEX_COLOR_MOD_TEX_HDR_OFF_2D\" OutlineFlg=\"0\" "
                 "File=\"demo_2d_tex_hdr_off.g1s\"/>\n"
                 "  <Shader Type=\"7\" Id=\"8\" String=\"VERTEX_COLOR_ONLY_2D\" OutlineFlg=\"0\" "
                 "File=\"demo_2d_color.g1s\"/>\n"
                 "  <Shader Type=\"0\" Id=\"9\" String=\"CharaToonGb\" OutlineFlg=\"0\" File=\"demo_chara_toon_gb.g1s\"/>\n"
                 "  <Shader Type=\"0\" Id=\"10\" String=\"Rrahp-demo\" Autoload=\"1\" OutlineFlg=\"0\" "
                 "File=\"demo_rrahp.g1s\"/>\n"
                 "  <Shader Type=\"12\" Id=\"11\" String=\"CLC\" OutlineFlg=\"0\" File=\"demo_clc.g1s\"/>\n"
                 "  <Shader Type=\"6\" Id=\"12\" String=\"WriteDepth\" OutlineFlg=\"0\" "
                 "File=\"demo_write_depth.g1s\"/>\n"
                 "  <Shader Type=\"8\" Id=\"13\" String=\"PBB-Skin-demo\" Autoload=\"1\" OutlineFlg=\"0\" "
                 "File=\"demo_pbb_skin.g1s\"/>\n"
                 "  <Shader Type=\"14\" Id=\"14\" String=\"DS-CllRr\" OutlineFlg=\"0\" File=\"demo_ds_cll_rr.g1s\"/>\n"
                 "  <Shader Type=\"15\" Id=\"15\" String=\"RLR\" OutlineFlg=\"0\" File=\"demo_rlr.g1s\"/>\n"
                 "  <Shader Type=\"16\" Id=\"16\" String=\"MRLR\" OutlineFlg=\"0\" File=\"demo_mrlr.g1s\"/>\n"
                 "  <Shader Type=\"17\" Id=\"17\" String=\"WID\" OutlineFlg=\"0\" File=\"demo_wid.g1s\"/>\n"
                 "  <Shader Type=\"28\" Id=\"18\" String=\"DDecal\" OutlineFlg=\"0\" File=\"demo_decal.g1s\"/>\n"
                 "  <Shader Type=\"29\" Id=\"19\" String=\"GbEdit\" OutlineFlg=\"0\" File=\"demo_gb_edit.g1s\"/>\n"
                 "  <Shader Type=\"31\" Id=\"20\" String=\"LPVInject\" OutlineFlg=\"0\" File=\"demo_lpv_inject.g1s\"/>\n"
                 "  <Shader Type=\"32\" Id=\"21\" String=\"LPVPropagate\" OutlineFlg=\"0\" "
                 "File=\"demo_lpv_propagate.g1s\"/>\n"
                 "  <Shader Type=\"34\" Id=\"22\" String=\"Voxelize\" OutlineFlg=\"0\" File=\"demo_voxelize.g1s\"/>\n"
                 "  <Shader Type=\"8\" Id=\"23\" String=\"PBB-Map-demo\" Autoload=\"1\" OutlineFlg=\"0\" "
                 "File=\"demo_pbb_map.g1s\"/>\n"
                 "  <Shader Type=\"2\" Id=\"24\" String=\"StreamWater\" OutlineFlg=\"0\" File=\"demo_stream_water.g1s\"/>\n"
                 "  <Shader Type=\"3\" Id=\"25\" String=\"CalmWater\" OutlineFlg=\"0\" File=\"demo_calm_water.g1s\"/>\n"
                 "  <Shader Type=\"4\" Id=\"26\" String=\"CalmWater2\" OutlineFlg=\"0\" File=\"demo_calm_water2.g1s\"/>\n"
                 "  <Shader Type=\"23\" Id=\"27\" String=\"NOISE\" OutlineFlg=\"0\" File=\"demo_noise.g1s\"/>\n"
                 "  <Shader Type=\"25\" Id=\"28\" String=\"EyeT\" OutlineFlg=\"0\" File=\"demo_eye.g1s\"/>\n"
                 "  <Shader Type=\"27\" Id=\"29\" String=\"S4\" OutlineFlg=\"0\" File=\"demo_s4.g1s\"/>\n"
                 "  <Shader Type=\"10\" Id=\"40\" String=\"GrassPBS\" OutlineFlg=\"0\" File=\"demo_grass.g1s\"/>\n"
                 "  <Shader Type=\"10\" Id=\"41\" String=\"GrassPBS-Gb\" OutlineFlg=\"0\" File=\"demo_grass_gb.g1s\"/>\n"
                 "  <Shader Type=\"19\" Id=\"42\" String=\"SKYPLANE\" OutlineFlg=\"0\" File=\"demo_sky_plane.g1s\"/>\n"
                 "  <Shader Type=\"20\" Id=\"43\" String=\"CLOUDPLANE\" OutlineFlg=\"0\" "
                 "File=\"demo_cloud_plane.g1s\"/>\n"
                 "  <Shader Type=\"21\" Id=\"44\" String=\"CLOUDHEIGHT\" OutlineFlg=\"0\" "
                 "File=\"demo_cloud_height.g1s\"/>\n"
                 "  <Shader Type=\"22\" Id=\"45\" String=\"CLOUDPARTICLE\" OutlineFlg=\"0\" "
                 "File=\"demo_cloud_particle.g1s\"/>\n"
                 "  <Shader Type=\"24\" Id=\"46\" String=\"STAR\" OutlineFlg=\"0\" File=\"demo_star.g1s\"/>\n"
                 "</ShaderTable>\n");
}

} // namespace demodata
