// Event macros of items used on the field. Loaded and run once at start.

// A flame bomb thrown by the player's side at a character: the blast plays at the player's
// position (program position 0) with an explosion sound, then the target reels.
function useFlameBomb(userCharaId, targetCharaId) {
    local where = SQ.getPlayer().getPosition();
    SQ.setProgramPosXYZ(0, SQ.getXByVector3(where), SQ.getYByVector3(where), SQ.getZByVector3(where));
    local i = 0;
    i = macroPut(i, [ECT_SOUND_SE_PLAY, SE_EXPLOSION01]);
    i = macroPut(i, [ECT_CHARA_MOTION_SET, targetCharaId, MOTION_DAMAGE]);
    i = macroPut(i, [ECT_MACRO_CHARA_WAIT, targetCharaId]);
    macroPut(i, [ECT_END]);
    SQ.execProgramMacroAddMode("flame_bomb", 0);
}
