// Event macros of field encounters. Loaded and run once at start; the field calls these functions.

// An enemy has noticed the player: a hit sound, a short quake on the enemy and a half-second
// pause, run as an event in front of the queue.
function macroEncountNotice(charaNo) {
    local i = 0;
    i = macroPut(i, [ECT_SOUND_SE_PLAY, SE_FIELDHIT01]);
    i = macroPut(i, [ECT_CHARA_CAMERA_QUAKE_SET, charaNo, CAMERA_QUAKE_I_Y_NORMAL_SMALL_00]);
    i = macroPut(i, [ECT_MACRO_TIME_WAIT, toEventArg(0.5)]);
    macroPut(i, [ECT_END]);
    SQ.execProgramMacro("encount_notice");
}

// The player slipped away: the enemy's exclamation fades and it turns back at once, without an
// event of its own.
function macroEncountLost(charaNo) {
    local i = 0;
    i = macroPut(i, [ECT_CHARA_ROT_SET_DEFAULT, charaNo]);
    macroPut(i, [ECT_END]);
    SQ.execProgramMacroFast("encount_lost");
}
