// The run's summary lines. docs/run-summary.md (its sample summary and the paragraphs after it:
// "The layouts line", "The UI scenes line" and the others) says what each line gives; a line
// added here gets its paragraph there.
#include "RunSummary.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <iterator>
#include <string>
#include <string_view>
#include <cstring>

#include "ambrix/core/DX11GraphicsDevice.h"
#include "ambrix/env/AXResourceEnv.h"
#include "ambrix/layout/AXLayoutSystem.h"
#include "ambrix/layout/AXMoviePlayer.h"
#include "ambrix/layout/TextImage.h"
#include "ambrix/memory/Memory.h"
#include "ambrix/model/AXEffectService.h"
#include "ambrix/render/FrameworkPostEffects.h"
#include "ambrix/render/LPVManager.h"
#include "ambrix/render/RenderManager.h"
#include "ambrix/resource/AXResourceReaders.h"
#include "ambrix/shader/ShaderTable.h"
#include "vxgl/model/PrimitiveSet.h"
#include "battle/presentation/hud/BtlHudMgr.h"
#include "battle/model/BtlRunStats.h"
#include "battle/flow/setup/BtlSpoils.h"
#include "camera/effect/PostEffectManager.h"
#include "core/app/AppSteps.h"
#include "core/app/CharaAppSteps.h"
#include "core/app/PostEffectAppSteps.h"
#include "core/app/RenderResourceAppSteps.h"
#include "core/app/SmallModeAppSteps.h"
#include "core/dataload/DataLoadTable.h"
#include "core/event/EventRunLog.h"
#include "core/picture/Ipu.h"
#include "data/items/ItemTagTable.h"
#include "data/tags/TagTables.h"
#include "data/sound/BgmRequest.h"
#include "event/chara/CharaWeaponSwitch.h"
#include "field/battle/FMFieldBattleLog.h"
#include "field/mode/FMFieldPlayLog.h"
#include "field/sky/FMSkyIds.h"
#include "freespace/FreeTimeServices.h"
#include "freespace/apps/FreeSpaceGallary.h"
#include "freespace/apps/FreeSpaceListApps.h"
#include "freespace/apps/FreeSpaceOptionWnd.h"
#include "freespace/phone/GameModeFreeSpace.h"
#include "freespace/raising/FreeSpaceGrowState.h"
#include "menu/MenuTableEntries.h"
#include "menu/mainmenu/MainMenuRunLog.h"
#include "menu/option/OptionRunLog.h"
#include "menu/music/DLCBgmMenu.h"
#include "menu/reinforce/state/FragmentReinforcement.h"
#include "menu/support/SupportEquipScreen.h"
#include "platform/audio/Audio.h"
#include "platform/files/Folders.h"
#include "platform/system/Environment.h"
#include "save/saveload/SaveDataManager.h"
#include "vxgl/cloth/ClothObject.h"
#include "vxgl/cloth/ClothObjectSet.h"
#include "vxgl/cloth/PonytailObject.h"
#include "vxgl/collision/HeightField.h"
#include "vxgl/effect/EffectSystem.h"
#include "vxgl/effect/GpuElementPasses.h"
#include "vxgl/effect/ParticleEffect.h"
#include "vxgl/effect/ElementKinds.h"
#include "vxgl/effect/TrailDraw.h"
#include "vxgl/model/SwingStd.h"
#include "vxgl/shader/ShaderAccessoryRegistry.h"
#include "vxsl/soundeffects/CSeEngine.h"

// Success goes to standard output and a failure to standard error, so a caller that keeps only the
// summary still sees the warning on its terminal. The folder problem is the text
// makeSettingsFolder answered at the start, empty when it had nothing to report.
void printSettingsOutcome(const ambrix::AppProfile& profile, const std::string& folderProblem) {
    const std::string path = platform::toHostPath(profile.path());
    if (profile.lastSaveSucceeded()) {
        std::printf("nerith: settings written to %s\n", path.c_str());
        return;
    }
    // The folder's problem wins because a missing folder is the cause and the failed write only
    // its result. The pointer borrows from one of the two arguments, so it must not be kept beyond
    // this call.
    const char* why = folderProblem.empty() ? profile.lastSaveProblem() : folderProblem.c_str();
    std::fprintf(stderr, "nerith: warning: the settings were not written to %s: %s\n",
                 path.empty() ? "(no settings path)" : path.c_str(), why);
}

namespace {

// Adds a name to a comma-separated list.
void appendName(std::string& list, const std::string& name) {
    // The comma goes in before a name, never after it, so the list needs no trimming at the end:
    // "a" then "b" gives "a, b". An empty result therefore also means that no name was added,
    // which callers use to leave the whole line out.
    if (!list.empty())
        list += ", ";
    list += name;
}

// The item number is the position in the table, so the order of the names is part of the meaning:
// 2 gives "config". A number outside 0 to 4, such as the -1 of an unset item, gives "none" instead
// of reading past the table.
const char* titleEntryName(int32_t item) {
    static constexpr const char* kNames[] = {"newgame", "loadgame", "config", "extrachannel", "endgame"};
    return item >= 0 && item < int32_t(std::size(kNames)) ? kNames[item] : "none";
}

// Prints one to three lines from the title record: the state of the title, the last entry decided
// if there was one, and the menu's entries with the cursor. The record's numbers are looked up in
// the tables below by position.
void printTitle(const TernApp::TitleRecord& record) {
    // Indexed by the record's mode, so a new mode needs its name at the same position; mode 3
    // reads "idle".
    static constexpr const char* kModes[] = {"prepare", "save system data", "pass", "idle", "wait", "continue",
                                             "continue (silent)", "menu decided", "menu cancelled",
                                             "back at the title", "fade to white", "new game"};
    static constexpr const char* kSteps[] = {"title animation", "press-any-button prompt", "menu in", "menu select",
                                             "entry decided"};
    // Both ends are checked before either table is indexed. A mode outside its table still prints
    // its number, with "none" as the name, so an unnamed mode can be told from the output.
    const bool knownMode = record.mode >= 0 && record.mode < int32_t(std::size(kModes));
    const bool knownStep = record.menuStep >= 0 && record.menuStep < int32_t(std::size(kSteps));
    std::printf("nerith: title mode %d (%s); menu at its %s; continue %s\n", record.mode,
                knownMode ? kModes[record.mode] : "none", knownStep ? kSteps[record.menuStep] : "no step",
                record.continueOffered ? "offered (a save file exists)" : "not offered (no save file)");
    if (record.decidedItem >= 0)
        std::printf("nerith: last entry decided: %s\n", titleEntryName(record.decidedItem));
    // With no entries there is neither a list nor a cursor to show, so one line says so and the
    // function ends here.
    if (record.entryCount == 0) {
        std::printf("nerith: the menu entries were not shown yet (they follow a button press)\n");
        return;
    }
    std::printf("nerith: menu entries:");
    for (int32_t index = 0; index < record.entryCount; ++index)
        std::printf(" %s", titleEntryName(record.entries[index]));
    // The cursor goes through the same look-up as the entries, so a cursor that is on no entry
    // reads "none".
    std::printf("; cursor on %s\n", titleEntryName(record.cursorItem));
}

// The file name of a BGM's stream without folder and extension ("sy_title01").
std::string musicName(int32_t id) {
    // A missing row and a row without a stream path both become "unknown", which holds no
    // separator and no dot and so passes through the cuts below unchanged.
    const SoundUtil::BgmRow* row = SoundUtil::getBgmRow(id);
    std::string name = row != nullptr && row->streamPath != nullptr ? row->streamPath : "unknown";
    // The later of the last '/' and the last ':' ends the folder part, so a path that has only a
    // root prefix, such as "ROOT:song.x", is cut as well.
    const size_t slash = name.find_last_of("/:");
    if (slash != std::string::npos)
        name.erase(0, slash + 1);
    // The extension is cut after the folder is gone, so a dot in a folder name does no harm:
    // "a.b/song" is already "song" here and stays whole. In the other order it would have become
    // "a".
    const size_t dot = name.find_last_of('.');
    if (dot != std::string::npos)
        name.resize(dot);
    return name;
}

// The framework heaps' bytes in use at frame 10000 and at the end, for runs that got that far.
void printHeaps(const HeapFigures& atFrame, const HeapFigures& atEnd) {
    // Both snapshots are needed for a comparison. A run that quit before the early one was taken
    // prints nothing, rather than zeros that would look like empty heaps.
    if (!atFrame.taken || !atEnd.taken)
        return;
    std::printf("nerith: heaps in use at frame %d / at the end (bytes):", HeapFigures::kFrame);
    // Walks the same range of kinds that HeapFigures::take fills; entries below it are not
    // measured and stay at zero. A figure of -1 means that the heap did not exist at that moment,
    // not that it was empty.
    for (int kind = ambrix::HEAP_KIND_VXGL_SYSTEM; kind < ambrix::HEAP_KIND_COUNT; ++kind)
        std::printf("%s %s %lld / %lld", kind == ambrix::HEAP_KIND_VXGL_SYSTEM ? "" : ",",
                    ambrix::kHeapInfo[kind].shortName, static_cast<long long>(atFrame.used[kind]),
                    static_cast<long long>(atEnd.used[kind]));
    std::printf("\n");
}

// What the audio output did over the run (nothing opens with NERITH_AUDIO=off): the music the
// stream player played at the end and the loudest sample of the mix; first, how many sound
// effects the run asked for that their bank did not hold.
void printSound(const LimitedRunApp& app) {
    // A play request whose cue its bank lacks is silent; the count shows the demo data is whole.
    std::printf("nerith: sound: %llu sound effects not in their bank\n",
                static_cast<unsigned long long>(vxsl::impl::se::CSeEngine::soundsNotFoundInProcess()));
    // Read after the line on missing sound effects, so that count is printed even for a run that
    // opened no output.
    const platform::AudioRunSummary sound = platform::audioRunSummary();
    if (!sound.opened) {
        std::printf("nerith: sound: no output\n");
        return;
    }
    // Converts the peak from a linear level to decibels: 1.0 gives 0.0 dB and 0.5 about -6.0 dB.
    // The threshold 1e-5 is exactly -100 dB, so quieter mixes and pure silence share that floor
    // and log10 never sees zero.
    const double peakDb = sound.peak > 1e-5f ? 20.0 * std::log10(double(sound.peak)) : -100.0;
    // A negative id means that no music is playing, so the name look-up is skipped for it.
    const std::string music = app.getMusic() >= 0 ? "music " + musicName(app.getMusic()) + " playing since frame " +
                                                        std::to_string(app.getMusicSince())
                                                  : std::string("no music playing");
    // A WAV file that could not be written whole was said on standard error when it happened.
    const std::string lost = sound.outputFailed ? std::string("; the mix was not kept (") + sound.outputProblem + ")"
                                                : std::string();
    // The failure text comes last and is empty for a mix that was kept, so the ordinary line
    // simply ends after the pass count. An output that is neither a WAV file nor SDL is printed as
    // "null".
    std::printf("nerith: sound: %s, peak %.1f dB (%u channels at %u Hz, %s, %llu passes)%s\n", music.c_str(),
                peakDb, sound.channels, sound.sampleRate,
                sound.kind == platform::AudioOutputKind::wav   ? "wav"
                : sound.kind == platform::AudioOutputKind::sdl ? "sdl"
                                                               : "null",
                static_cast<unsigned long long>(sound.passes), lost.c_str());
}

// The player's talks with NPCs (the first one's NPC, lines and choice) and the items obtained on
// the field, once either happened.
void printTalksAndItems() {
    // The line is printed if either side has something to tell. With talks but no items it ends in
    // "none"; with items but no talks it starts with "talks: 0" and has no bracket.
    const int32_t talks = FMFieldPlayLog::getTalksStarted();
    if (talks == 0 && FMFieldPlayLog::getItemCount() == 0)
        return;
    std::printf("nerith: talks: %d", talks);
    if (talks > 0) {
        // Fetched only when a talk was started, so the record printed here belongs to a real talk.
        const FMFieldTalkRecord& first = FMFieldPlayLog::getFirstTalk();
        std::printf(" (NPC %d: %d lines, ", first.charaId, first.lines);
        // A choice is a number from 0 up, so 0 is a valid answer and a negative value stands for a
        // talk without one.
        if (first.choice >= 0)
            std::printf("choice %d", first.choice);
        else
            std::printf("no choice");
        // Closes the bracket opened with the NPC's number; a talk that was still running when the
        // run quit says so, since its line count may then be partial.
        std::printf(first.ended ? ")" : ", not ended at quit)");
    }
    std::printf("; items obtained:");
    if (FMFieldPlayLog::getItemCount() == 0)
        std::printf(" none");
    for (int32_t index = 0; index < FMFieldPlayLog::getItemCount(); ++index) {
        // By tag and id: a bare id reads as a count ("0 x3" was taken for "nothing obtained").
        const FMFieldObtainedItem& item = *FMFieldPlayLog::getItem(index);
        // An id without a tag still prints, under the word "item" and with its number, so nothing
        // obtained drops out of the list. Two items read " tagA (12) x3, tagB (5) x1".
        const char* tag = ItemTagTable::itemName(item.itemId);
        std::printf("%s %s (%d) x%d", index == 0 ? "" : ",", tag != nullptr ? tag : "item", item.itemId, item.count);
    }
    std::printf("\n");
}

// The kinds of pass the summary counts draws by, from the outermost debug event a draw ran under.
enum PassKind : int32_t {
    // The values double as indexes into the per-scene counters of printPassDraws, so they must
    // stay contiguous from 0.
    kPassObjects,
    kPassTerrain,
    kPassShadow, // one count per shadow face follows
    // Leaves room for four shadow faces: kPassShadow is 2, the faces use 2 to 5, and lighting
    // starts at 6. More faces need a larger gap here, a wider range in passKindOf and more figures
    // in the printed line.
    kPassLighting = kPassShadow + 4,
    kPassTranslucent,
    kPassEffects,
    kPassPostEffects,
    kPassLayouts,
    kPassPictures,
    // Draws whose event path is empty, which means they were made with no debug event open.
    kPassOutside,
    kPassLoading,
    // The number of kinds, 14 at present, used to size the counter array. It must stay last, or
    // kinds after it would write beyond that array.
    kPassKinds,
};

// One row of the look-up table: the full name of an outermost event and the kind its draws count
// under. Prefix rules do not belong here, since the names are compared whole.
struct PassKindRow {
    const char* event;
    PassKind kind;
};

// Events opened by the frame's passes, by the kind of their draws; an event not listed counts
// under the lighting and other scene passes.
constexpr PassKindRow kPassKindRows[] = {
    {"SC_OPAQUE", kPassObjects},
    {"SC_MAP_OPAQUE", kPassObjects},
    {"PreRenderTerrain", kPassTerrain},
    {"Terrain", kPassTerrain},
    {"Grass", kPassTerrain},
    {"Alpha", kPassTranslucent},
    {"TransChara", kPassTranslucent},
    {"TransMap", kPassTranslucent},
    {"renderSemiTransZSort", kPassTranslucent},
    {"renderEffect", kPassEffects},
    {"composite surface", kPassEffects},
    {"PostEffectManager::renderHDR", kPassPostEffects},
    // The base post effect presents the frame, inside the presentation's own event.
    {"AXPostEffectManager::present", kPassPostEffects},
    {"base", kPassPostEffects},
    // The loading list draws on the loading screen's thread at the clock's pace: apart, so the
    // other counts repeat run for run.
    {"AXLayoutSystem::Impl::RenderLoading", kPassLoading},
    {"Loading picture", kPassLoading},
};

// Sorts an event path such as "Alpha/x" into a kind by its outermost event. The tests run from the
// most exact to the most general, and lighting takes whatever is left, so the result is always a
// valid counter index. "ShadowMap Face 2/4" gives kPassShadow + 1; a face number outside 1 to 4
// counts as lighting.
int32_t passKindOf(const char* path) {
    // A shadow face's event name holds a '/' of its own ("ShadowMap Face 1/2").
    if (int face = 0, faces = 0; std::sscanf(path, "ShadowMap Face %d/%d", &face, &faces) == 2)
        return face >= 1 && face <= 4 ? kPassShadow + face - 1 : kPassLighting;
    // Keeps only the text before the first slash, or the whole path when there is none. The view
    // points into the caller's string, so nothing is copied for the comparisons.
    const char* slash = std::strchr(path, '/');
    const std::string_view top(path, slash != nullptr ? size_t(slash - path) : std::strlen(path));
    // An empty first part must be caught before the table and the prefixes, as it would otherwise
    // fall through to lighting.
    if (top.empty())
        return kPassOutside;
    // The exact names have to come before the prefix tests below: the loading list's event also
    // starts with "AXLayoutSystem::Impl::Render" and would be counted among the layouts if the
    // order were changed.
    for (const PassKindRow& row : kPassKindRows)
        if (top == row.event)
            return row.kind;
    // The space is part of the prefix, so an event must carry something after the list's name to
    // match this way.
    if (top.starts_with("PostEffectList "))
        return kPassPostEffects;
    // The screen layouts' passes; the 3D list draws inside the scene's passes.
    if (top.starts_with("AXLayoutSystem::Impl::Render"))
        return kPassLayouts;
    // A full-screen picture draws inside an event of its picture name.
    if (top.starts_with("IPU_"))
        return kPassPictures;
    // Unknown events land here without a message. A new pass therefore raises the lighting count
    // until it gets a row in the table; the per-path output shows which events are involved.
    return kPassLighting;
}

// What the device drew in each scene, by pass kind: "draws by pass (field): G-buffer objects 120,
// ...". With NERITH_PASS_DRAWS set, every event path follows with its own count.
void printPassDraws(const LimitedRunApp& app, const char* const* sceneNames) {
    // Any text switches the detail on, even "0"; only an unset or empty variable leaves it off.
    const bool detail = !platform::GetEnvironmentVariableA("NERITH_PASS_DRAWS").empty();
    for (int32_t scene = 0; scene < LimitedRunApp::kSceneCount; ++scene) {
        // Declared inside the loop so that each scene starts from zero.
        uint64_t kinds[kPassKinds] = {};
        bool any = false;
        for (size_t row = 0; row < app.getEventDrawRows(); ++row) {
            const LimitedRunApp::EventDraws& draws = app.getEventDraws()[row];
            // Many event paths fold into one kind here, so the counters are sums over rows. A row
            // holds one count for each scene and only the current scene's is added.
            kinds[passKindOf(draws.path)] += draws.draws[scene];
            // Remembers whether the scene drew anything at all; a scene the run never reached then
            // gets no line of zeros. Loading draws count for this test although the line below
            // does not show them.
            any = any || draws.draws[scene] > 0;
        }
        if (!any)
            continue;
        // Shortens the long argument list and gives every figure the type that %llu expects. It
        // refers to this scene's counters and is used only within this pass of the loop.
        auto n = [&kinds](int32_t kind) { return static_cast<unsigned long long>(kinds[kind]); };
        // The four shadow figures are read at kPassShadow + 0 to + 3, in face order. The loading
        // kind is counted but left out of the line; its draws can still be seen in the detailed
        // rows.
        std::printf("nerith: draws by pass (%s): G-buffer objects %llu, terrain and grass %llu, shadow faces "
                    "%llu/%llu/%llu/%llu, lighting and scene passes %llu, translucent %llu, effects %llu, post "
                    "effects %llu, layouts %llu, pictures %llu, outside passes %llu\n",
                    sceneNames[scene], n(kPassObjects), n(kPassTerrain), n(kPassShadow), n(kPassShadow + 1),
                    n(kPassShadow + 2), n(kPassShadow + 3), n(kPassLighting), n(kPassTranslucent), n(kPassEffects),
                    n(kPassPostEffects), n(kPassLayouts), n(kPassPictures), n(kPassOutside));
        // The switch sits in the loop condition, so without detail the rows are not walked a
        // second time. Rows without draws in this scene are passed over, and the empty path gets a
        // readable label.
        for (size_t row = 0; detail && row < app.getEventDrawRows(); ++row)
            if (const LimitedRunApp::EventDraws& draws = app.getEventDraws()[row]; draws.draws[scene] > 0)
                std::printf("nerith: pass draws (%s): %s: %llu\n", sceneNames[scene],
                            draws.path[0] != '\0' ? draws.path : "(outside events)",
                            static_cast<unsigned long long>(draws.draws[scene]));
    }
}

// Per frame, by the scene that was up: the mean and the peak of the draws recorded, the
// display-list bytes and the layout packets. The figures come from what the game recorded, so a
// seeded run prints the same line every time.
// The pass times over the run's last frames of one scene: how many frames, those left out and
// why, the frame's median and spread, then each pass's median in the order the passes ran.
void printPassMedians(const FramePassTimes::Summary& summary) {
    // A negative kind means that no scene was being timed, and no read-back means that there are
    // no figures to summarise. Either way the line says "none" with the reason, instead of
    // printing medians of nothing.
    if (summary.kind < 0 || summary.readBack == 0) {
        std::printf("nerith: pass frames: none (the run's last frames were not of the field in free movement or a battle's stage)\n");
        return;
    }
    char scene[32];
    // Only the field has a place worth naming, its map number; the other timed scene is printed as
    // a battle. The longest label, with an eleven-character number, needs 24 bytes and fits the
    // buffer.
    if (summary.kind == LimitedRunApp::kPassSceneField)
        std::snprintf(scene, sizeof scene, "field (map %d)", int(summary.place));
    else
        std::snprintf(scene, sizeof scene, "battle");
    // The frames left out are listed by reason, so a small kept count explains itself. The median
    // comes with the extremes and quartiles because a median alone would hide a run whose frame
    // times are widely spread.
    std::printf("nerith: pass frames: %s, %u read back, %u kept, left out %u as the scene came in, %u loading, %u "
                "not drawn on the device, %u missing a time; the frame's median %.3f ms, lowest %.3f, quartiles %.3f "
                "and %.3f, highest %.3f\n",
                scene, summary.readBack, summary.kept, summary.leftOutChanged, summary.leftOutLoading,
                summary.leftOutUndrawn, summary.leftOutMissing, double(summary.frameMedian), double(summary.frameLowest),
                double(summary.frameLowerQuartile), double(summary.frameUpperQuartile), double(summary.frameHighest));
    // Without passes the frame line stands alone and no empty list of medians follows.
    if (summary.passCount == 0)
        return;
    // Built in place, as the last frame's line above.
    char line[2048] = {};
    // The length of the text so far, without its closing zero. It never exceeds 2047, the last
    // index of the buffer, so "line + used" always points inside it.
    size_t used = 0;
    // Goes on only while there is room for one more character and the closing zero; a list that is
    // too long is cut, not written past the end.
    for (uint32_t index = 0; index < summary.passCount && used + 1 < sizeof line; ++index) {
        const FramePassTimes::PassMedian& pass = summary.passes[index];
        const char* comma = index == 0 ? "" : ", ";
        // A pass some kept frames did not draw says over how many it is.
        const int written =
            pass.frames == summary.kept
                ? std::snprintf(line + used, sizeof line - used, "%s%s %.3f ms", comma, pass.name, double(pass.ms))
                : std::snprintf(line + used, sizeof line - used, "%s%s %.3f ms (%u frames)", comma, pass.name,
                                double(pass.ms), pass.frames);
        // snprintf answers a negative number on failure. It must be caught before the conversion
        // to size_t below, which would turn it into a huge length.
        if (written < 0)
            break;
        // snprintf answers the length the full text would have had, even when it was cut. With
        // 2040 used and a piece of 20, the sum 2060 is brought back to 2047, and the loop
        // condition then ends the list.
        used = std::min(used + size_t(written), sizeof line - 1);
    }
    std::printf("nerith: pass medians: %s\n", line);
}

// Prints averages and peaks for every scene that had frames, then hands the same scene names to
// printPassDraws so that both groups of lines use the same labels.
void printFrameFigures(const LimitedRunApp& app) {
    // Indexed by scene number, so the order of the names must follow the scene numbering of
    // LimitedRunApp.
    static constexpr const char* kSceneNames[LimitedRunApp::kSceneCount] = {"field", "battle", "title and menus"};
    for (int32_t scene = 0; scene < LimitedRunApp::kSceneCount; ++scene) {
        const LimitedRunApp::FrameFigures& f = app.getFrameFigures(scene);
        // Leaves out scenes the run never showed, and keeps the divisions below from dividing by
        // zero.
        if (f.frames == 0)
            continue;
        // Widened once for the three averages, which are whole-number divisions that drop the
        // fraction: 1005 draws over 10 frames print as 100. The peak beside each average is a
        // single frame's figure and is not divided.
        const uint64_t frames = uint64_t(f.frames);
        std::printf("nerith: per frame (%s, %d frames): draws %llu (peak %llu), display-list bytes %llu (peak %llu), "
                    "layout packets %llu (peak %llu)\n",
                    kSceneNames[scene], f.frames, static_cast<unsigned long long>(f.draws / frames),
                    static_cast<unsigned long long>(f.peakDraws), static_cast<unsigned long long>(f.bytes / frames),
                    static_cast<unsigned long long>(f.peakBytes), static_cast<unsigned long long>(f.packets / frames),
                    static_cast<unsigned long long>(f.peakPackets));
    }
    printPassDraws(app, kSceneNames);
}

} // namespace

// Prints the whole summary, in broad order: start-up and loading, the menus' records, title,
// field, events, battle, graphics, and last the per-frame figures, sound and heaps. It only reads
// what the run recorded. Most blocks are guarded by a flag or a counter, so a line that is absent
// means that its part of the game never got that far.
void printRun(const LimitedRunApp& app) {
    std::printf("nerith: language %d; pack archives mounted:", app.getLanguage());
    // Counts the archives so that the end of the line can tell an empty list from a filled one.
    int mounted = 0;
    for (int32_t slot = 0; slot < kPackArchiveSlots; ++slot) {
        // A slot without an archive gives null and is skipped, so gaps between mounted slots do
        // not show.
        if (const char* archive = app.getMountedArchive(slot)) {
            std::printf(" %s", archive);
            ++mounted;
        }
    }
    // Either completes the line with a hint about the working folder or just ends it. The line
    // started above has no line break until here.
    std::printf(mounted == 0 ? " none (no archive under Data/ in the current folder: start the game in its data "
                               "folder, as scripts/run.sh does)\n"
                             : "\n");

    const int32_t systemData = app.getSystemDataStatus();
    // Built before the call as a named string, because the selection below takes its c_str() and
    // the text must still exist when it is printed.
    const std::string notRestored = std::string("no valid file (") + app.getSystemDataProblem() + "), defaults kept";
    // Three results are named and every other status reads "not read". Only the refused file
    // carries a reason, and it also says that the defaults stayed in force.
    std::printf("nerith: system data (SYSTEM.DAT): %s\n",
                systemData == kSavePollSystemApplied       ? "read and applied"
                : systemData == kSavePollSystemNotRestored ? notRestored.c_str()
                : systemData == kSavePollLoadAbandoned     ? "read abandoned"
                                                           : "not read");
    // Lists the states in the order they were passed, so the last number shows how far the
    // start-up came.
    std::printf("nerith: boot states passed:");
    for (int32_t index = 0; index < app.getBootStatesPassedCount(); ++index)
        std::printf(" %d", app.getBootStatePassed(index));
    std::printf("\n");

    // One counter for each outcome the line reports; the loop below fills them in a single walk
    // over the steps.
    int done = 0;
    int failed = 0;
    int skipped = 0;
    int abandoned = 0;
    std::string unbuiltSteps;
    for (int32_t step = 0; step < APP_STEP_COUNT; ++step) {
        // A step that is not installed is handled twice on purpose: its name joins the list here
        // and the switch below counts it, so the count and the list of names agree.
        if (app.getStepOutcome(AppStep(step)) == APP_STEP_NOT_INSTALLED)
            appendName(unbuiltSteps, getAppStepName(AppStep(step)));
        switch (app.getStepOutcome(AppStep(step))) {
        case APP_STEP_DONE:
            ++done;
            break;
        case APP_STEP_FAILED:
            ++failed;
            break;
        case APP_STEP_NOT_INSTALLED:
            ++skipped;
            break;
        case APP_STEP_ABANDONED:
            ++abandoned;
            break;
        // Outcomes other than these four are not counted, so the printed figures can add up to
        // less than APP_STEP_COUNT.
        default:
            break;
        }
    }
    // Stays empty in the usual case, so the line mentions the close only when it interrupted
    // something: 2 abandoned steps give ", 2 cut short by the close".
    const std::string cutShort = abandoned > 0 ? ", " + std::to_string(abandoned) + " cut short by the close" : "";
    std::printf("nerith: application steps of other subsystems: %d done, %d failed%s, %d not built yet\n", done,
                failed, cutShort.c_str(), skipped);
    if (!unbuiltSteps.empty())
        std::printf("nerith: application steps not built yet: %s\n", unbuiltSteps.c_str());
    // A seeded run prints no clock times: its lines repeat run for run.
    const int64_t loadMilliseconds = app.isSeeded() ? -1 : DataLoadTable::getLoadMilliseconds();
    // A negative time means that there is none to show, which covers the seeded run above too; the
    // words " in ... ms" then disappear as a whole.
    const std::string loadTime =
        loadMilliseconds >= 0 ? " in " + std::to_string(loadMilliseconds) + " ms" : std::string();
    // Gathers the names of the failed entries, so that the line can name them beside their number.
    std::string failedTables;
    for (int32_t index = 0; index < DataLoadTable::kEntryCount; ++index)
        if (DataLoadTable::isEntryFailed(index))
            appendName(failedTables, DataLoadTable::getEntryName(index));
    // Reads ", 2 failed (a, b)" when two entries failed and is empty when none did. It brings its
    // own comma, so the format below needs no second form.
    const std::string failedEntries = failedTables.empty()
                                          ? std::string()
                                          : ", " + std::to_string(DataLoadTable::getFailedEntryCount()) + " failed (" +
                                                failedTables + ")";
    // Loaded is measured against the installed entries and "not built yet" against the whole
    // table. With 10 entries, 8 installed and 7 loaded it prints 7 of 8 loaded and 2 of 10 not
    // built.
    std::printf("nerith: data-load table: %d of %d installed entries loaded%s%s, %d of %d not built yet\n",
                DataLoadTable::getLoadedEntryCount(), DataLoadTable::getInstalledEntryCount(), loadTime.c_str(),
                failedEntries.c_str(), DataLoadTable::kEntryCount - DataLoadTable::getInstalledEntryCount(),
                DataLoadTable::kEntryCount);
    // The record is named inside the condition, so it exists only for this statement. The pattern
    // returns throughout the function: fetch a record, test whether it holds anything, print one
    // line or nothing.
    if (const MenuTableCounts& menus = getMenuTableCountsAtRelease(); menus.recorded)
        std::printf("nerith: menu tables: library %d/%d/%d/%d/%d/%d, craft recipes %d (%d with a result), "
                    "support-member fields %d, music catalogue %d targets / %d packs\n",
                    menus.library[0], menus.library[1], menus.library[2], menus.library[3], menus.library[4],
                    menus.library[5], menus.recipes, menus.recipesWithResult, menus.supportFields, menus.musicTargets,
                    menus.musicPacks);
    if (const UiSceneCounts& ui = getUiSceneCountsAtRelease(); ui.recorded)
        std::printf("nerith: UI scenes: %zu live, %zu nodes; common styles from %d files; %zu animations, %zu shared "
                    "styles\n",
                    ui.liveScenes, ui.nodes, ui.styleFiles, ui.animations, ui.sharedStyles);
    if (const FreeTimeCounts& freeTime = getFreeTimeCountsAtRelease(); freeTime.recorded)
        std::printf("nerith: free time: music list %d (%d in use, %d in playlist), table chats %d (%d delivered), "
                    "talk topics %d (%d revealed)\n",
                    freeTime.musicEntries, freeTime.musicInUse, freeTime.musicInPlaylist, freeTime.tableChats,
                    freeTime.delivered, freeTime.talkTopics, freeTime.revealed);
    // The wallpaper line is nested in this block, so it appears only when the phone itself was
    // recorded.
    if (const freespace::FreeSpaceRunRecord& phone = freespace::getFreeSpaceRunRecord(); phone.recorded) {
        // Joins the names of the first "count" apps with spaces. A count of 0 gives an empty
        // string, which the caller prints as "none".
        const auto appNames = [](const int32_t* apps, int32_t count) {
            std::string names;
            for (int32_t k = 0; k < count; ++k)
                names += std::string(k == 0 ? "" : " ") + freespace::getAppName(apps[k]);
            return names;
        };
        const char* const variant = phone.variant == freespace::kVariantExtra ? "extras" : "field";
        const std::string apps = appNames(phone.apps, phone.appCount);
        std::printf("nerith: phone (%s): apps %s; intro %d frames, ", variant, apps.empty() ? "none" : apps.c_str(),
                    phone.introFrames);
        // Completes the line begun above; a negative frame means that the phone was never closed
        // during the run.
        if (phone.closedFrame >= 0)
            std::printf("closed at frame %d\n", phone.closedFrame);
        else
            std::printf("still open at the end\n");
        if (phone.openedCount > 0)
            std::printf("nerith: phone (%s): opened %s\n", variant, appNames(phone.opened, phone.openedCount).c_str());
        if (const freespace::WallpaperRunRecord& wallpaper = freespace::getWallpaperRunRecord(); wallpaper.recorded) {
            std::printf("nerith: phone (%s): wallpaper %d \u2192 %d; ",
                        wallpaper.variant == freespace::kVariantExtra ? "extras" : "field", wallpaper.from, wallpaper.to);
            // The order of the tests gives three results: the saved status, any other status
            // except 0 as a save that did not succeed, and 0 as no status at all, printed without
            // a number.
            if (phone.systemSaveStatus == kSavePollSaved)
                std::printf("SYSTEM.DAT written (status %d)\n", phone.systemSaveStatus);
            else if (phone.systemSaveStatus != 0)
                std::printf("SYSTEM.DAT not written (status %d)\n", phone.systemSaveStatus);
            else
                std::printf("SYSTEM.DAT not written\n");
        }
    }
    // The journal and the hide-and-seek list keep the same kind of record, so one body prints
    // both, the journal first. Each is left out if it was never opened.
    for (const bool journal : {true, false})
        if (const freespace::ListAppRunRecord& list = freespace::getListAppRunRecord(journal); list.openings > 0) {
            // The word is finished by its count, so 1 gives "1 entry" and 0 or 2 give "entries".
            // The line stays open for the two parts that follow.
            std::printf("nerith: %s: opened %d time(s), %d entr%s listed; cursor moved %d time(s); %d entr%s read",
                        journal ? "journal" : "hide-and-seek", list.openings, list.listed,
                        list.listed == 1 ? "y" : "ies", list.cursorMoves, list.read, list.read == 1 ? "y" : "ies");
            // Entry numbers start at 0, so a negative value is what marks that nothing was read.
            if (list.lastRead >= 0)
                std::printf(" (last #%d)", list.lastRead);
            std::printf("; closed %d time(s)\n", list.closings);
        }
    // An album or picture can only be reported together with an opening, so the number of openings
    // guards the line.
    if (const freespace::GalleryRunRecord& gallery = freespace::getGalleryRunRecord(); gallery.openings > 0) {
        std::string pictures;
        // The count of pictures goes on beyond what the record stores, so the loop is limited to
        // the stored ones. Each piece starts with its separator, a space for the first: pictures 3
        // and 7 give " #3, #7".
        for (int32_t k = 0; k < std::min(gallery.shownCount, freespace::GalleryRunRecord::kShownKept); ++k)
            pictures += (k == 0 ? " " : ", ") + ("#" + std::to_string(gallery.shown[k]));
        // Marks a list that is shorter than the number printed before it.
        if (gallery.shownCount > freespace::GalleryRunRecord::kShownKept)
            pictures += ", ...";
        std::printf("nerith: gallery: opened %d time(s); %d album(s) opened, the last of category %d with %d "
                    "picture(s); the viewer showed %d picture(s)%s; closed %d time(s)\n",
                    gallery.openings, gallery.albums, gallery.lastCategory, gallery.lastAlbumSize, gallery.shownCount,
                    pictures.c_str(), gallery.closings);
    }
    // One saved visit is enough for the line; the number of visits also limits the loop over the
    // stored ones below.
    if (const freespace::GrowRunRecord& raising = freespace::getGrowRunRecord(); raising.visits > 0) {
        // Turns one set of parameters into text. The argument is a bare pointer without a size, so
        // it must point to at least kGrowParamCount values; it is used for the current values and
        // for their sums.
        const auto values = [](const int32_t* v) {
            std::string text;
            for (int32_t p = 0; p < freespace::kGrowParamCount; ++p)
                text += (p == 0 ? "" : " ") + std::to_string(v[p]);
            return text;
        };
        std::string visits;
        // Reads only the visits the record kept. The full number is printed in front of the list,
        // so a longer run can be recognised by the difference.
        for (int32_t v = 0; v < std::min(raising.visits, freespace::GrowRunRecord::kVisitsKept); ++v)
            visits += (v == 0 ? "" : ", ") + ("monster " + std::to_string(raising.tags[v]) + " state " +
                                             std::to_string(raising.states[v]));
        std::printf("nerith: raising: %d visit(s) saved (%s), %d answer(s); last parameters %s, sums %s\n",
                    raising.visits, visits.c_str(), raising.answers, values(raising.current).c_str(),
                    values(raising.sums).c_str());
    }
    std::string unbuiltEntries;
    // Starts at 1, so entry 0 is not named here even though the count of entries not built yet is
    // taken over the whole table. Each piece carries its number and name, as the number is what
    // identifies a row.
    for (int32_t entry = 1; entry < DataLoadTable::kEntryCount; ++entry)
        if (!DataLoadTable::isEntryInstalled(entry))
            appendName(unbuiltEntries, std::to_string(entry) + " " + DataLoadTable::getEntryName(entry));
    if (!unbuiltEntries.empty())
        std::printf("nerith: data-load entries not built yet: %s\n", unbuiltEntries.c_str());
    if (const vxgl::S_ACCESSORY_STARTUP_SUMMARY accessories = vxgl::getShaderAccessoryStartupSummary();
        accessories.creators > 0)
        std::printf("nerith: shader accessories: %d creators registered, %d shared parameters installed\n",
                    accessories.creators, accessories.parameters);
    // A table without rows means that it was not set up, so the line waits for at least one.
    if (const ambrix::ShaderTableSummary& shaders = ambrix::getShaderTableSummary(); shaders.rows > 0)
        std::printf("nerith: shader table: %d rows, %d shaders (%d decorated, %d accessories), %d types not built yet, "
                    "%d outline shaders, 2D shaders %s\n",
                    shaders.rows, shaders.shaders, shaders.decorated, shaders.accessories, shaders.typesNotBuilt,
                    shaders.outlineShaders, shaders.ready2D ? "ready" : "not ready");
    if (const DataLoadTable::ShaderTextureSummary& textures = DataLoadTable::getShaderTextureSummary();
        textures.loaded > 0)
        std::printf("nerith: shader parameter textures: %d loaded, %d bound by name, %d bound by usage kind\n",
                    textures.loaded, textures.boundByName, textures.boundByKind);
    if (const CharaListCounts& charas = getCharaListCountsAtRelease(); charas.recorded)
        std::printf("nerith: characters: master %d, party %d, classmates %d, NPCs %d resident\n", charas.master,
                    charas.party, charas.classmates, charas.npcs);
    // Refused files count for the test too: a run in which every model was refused still prints
    // the line, which is when it matters most. The two kinds of motion are added up into one
    // figure.
    if (const ambrix::ModelReadCounts models = ambrix::getModelReadCounts(); models.files + models.refused > 0) {
        const ambrix::MotionReadCounts motions = ambrix::getMotionReadCounts();
        std::printf("nerith: models: %u files read (%u vertex buffers, %u index buffers), %u refused, %u motions read\n",
                    models.files, models.vertexBuffers, models.indexBuffers, models.refused,
                    motions.curves + motions.packed);
    }
    {
        using vxgl::ClothObjectSet;
        // The step counters are read once into locals, because each is needed both for the test
        // and for the line. The sub-steps of sheets and ponytails are only printed and so are
        // fetched in the call.
        const uint64_t sheets = ClothObjectSet::objectStepsRun(vxgl::kClothKindCloth);
        const uint64_t ponytails = ClothObjectSet::objectStepsRun(vxgl::kClothKindPonytail);
        const uint64_t verlet = ClothObjectSet::objectStepsRun(vxgl::kClothKindVerletCloth);
        const uint64_t skinned = ClothObjectSet::objectStepsRun(vxgl::kClothKindSkinned);
        // Two less common cloth kinds share one figure. A kind that has no counter here or above
        // is missing from the line as well.
        uint64_t others = 0;
        for (int list : {vxgl::kClothKindVerletPonytail, vxgl::kClothKindCloth2})
            others += ClothObjectSet::objectStepsRun(list);
        const uint64_t swings = vxgl::swingStepsRun();
        // Tests the sum, so a single kind of cloth, or swing bones alone, is enough to print all
        // the figures.
        if (sheets + ponytails + verlet + skinned + others + swings > 0)
            std::printf("nerith: cloth: %llu cloth sheet steps (%llu sub-steps), %llu ponytail steps (%llu sub-steps), "
                        "%llu Verlet cloth steps, %llu skinned cloth steps, %llu other cloth steps; "
                        "%llu swing bone steps\n",
                        static_cast<unsigned long long>(sheets),
                        static_cast<unsigned long long>(vxgl::CClothObject::substepsRunInProcess()),
                        static_cast<unsigned long long>(ponytails),
                        static_cast<unsigned long long>(vxgl::CPonytailObject::substepsRunInProcess()),
                        static_cast<unsigned long long>(verlet), static_cast<unsigned long long>(skinned),
                        static_cast<unsigned long long>(others), static_cast<unsigned long long>(swings));
    }
    // The sum of both counts is tested because a run may only ever hide weapons, or only show
    // them.
    if (const CharaWeaponSwitch::WriteCounts weapons = CharaWeaponSwitch::getWriteCounts();
        weapons.shown + weapons.hidden > 0)
        std::printf("nerith: weapon nodes: %llu shown and %llu hidden by the weapon switch; %llu submesh draws left "
                    "out for hidden nodes\n",
                    static_cast<unsigned long long>(weapons.shown), static_cast<unsigned long long>(weapons.hidden),
                    static_cast<unsigned long long>(vxgl::hiddenSubmeshesLeftOut()));
    if (const ambrix::EffectReadCounts effects = ambrix::getEffectReadCounts(); effects.bundles > 0)
        std::printf("nerith: effect data: %u bundles, %u effects read, %u refused\n", effects.bundles, effects.effects,
                    effects.refused);
    // A frame number of 0 is valid, so a negative one means that the title never came up. The help
    // line and the title record are read only inside this branch.
    if (app.getTitleFrame() >= 0) {
        std::printf("nerith: title reached at frame %d (GAME_MODE_TYPE_INFO_TITLE on layer 0)\n",
                    app.getTitleFrame());
        printTitle(app.getTitleRecord());
        // Says explicitly that no help line appeared, since the title was up and one could be
        // expected.
        if (const ButtonHelpRecord& help = app.getButtonHelpRecord(); help.frame >= 0)
            std::printf("nerith: button help at frame %d: \"%s\"\n", help.frame, help.line);
        else
            std::printf("nerith: button help: no line shown after the title\n");
    } else
        std::printf("nerith: the title was not reached\n");
    // Everything in this block describes the first field map reached or what followed on the
    // field, so it is skipped as a whole when no map was reached.
    if (const FieldRecord& field = app.getFieldRecord(); field.frame >= 0) {
        // Holds the fallback text at first and is overwritten only when there was a player. Three
        // rounded coordinates of 20 characters each and the words around them take 77 bytes at
        // most, so 96 are enough.
        char player[96] = "no player";
        if (field.hasPlayer)
            std::snprintf(player, sizeof(player), "player at (%ld, %ld, %ld)", std::lround(field.player[0]),
                          std::lround(field.player[1]), std::lround(field.player[2]));
        std::printf("nerith: field map reached at frame %d: map %d (%s), %s, %d NPCs, %d enemies; field state %d\n",
                    field.frame, field.map, field.tag, player, field.npcs, field.enemies, field.state);
        // The record starts at -1, which means no field-map camera. A map whose camera data has 0
        // areas still prints, so the two cases can be told apart.
        if (field.cameraAreas >= 0)
            std::printf("nerith: field map %s: %d NPCs placed, %d camera areas\n", field.tag, field.npcs,
                        field.cameraAreas);
        // Follows the same rule: -1 leaves the line out, while a scene without any placed object
        // is reported as 0.
        if (field.placedObjects >= 0)
            std::printf("nerith: field scene of map %d: %d placed objects (%d with models from the object container, "
                        "%d looping a motion), %d of them clustered-light targets; "
                        "%d placed lights, %d shining now; %d frame jobs\n",
                        field.map, field.placedObjects, field.modelObjects, field.loopingObjects, field.lightTargets,
                        field.placedLights, field.shiningLights, field.frameJobs);
        // Cell counts start at 0 instead of -1, as a height field without cells is the same as
        // none.
        if (field.heightFieldCellsX > 0) {
            // The use counters are asked for without naming a map, so they are not tied to the map
            // that the line describes.
            const vxgl::S_HEIGHT_FIELD_USE use = vxgl::heightFieldUseInProcess();
            std::printf("nerith: field ground of map %d: a height field of %d x %d cells of %ld units; height fields "
                        "answered %llu rays (%llu hits), %llu body contacts, %llu body sweeps\n",
                        field.map, field.heightFieldCellsX, field.heightFieldCellsZ,
                        std::lround(field.heightFieldCellSize), static_cast<unsigned long long>(use.rays),
                        static_cast<unsigned long long>(use.rayHits), static_cast<unsigned long long>(use.bodyContacts),
                        static_cast<unsigned long long>(use.bodySweeps));
        }
        // The sky line appears for every field map; only its second half depends on the table.
        std::printf("nerith: sky: preset %s on map %d; %s\n", skyPresetName(field.skyId), field.map,
                    field.environmentTable ? "environment table of 20 records" : "no environment table");
        // The environment block is printed only when the map's table was read. A preset of
        // [-1][-1] is a valid result here and means that the values lay between two presets.
        if (field.environmentTable)
            std::printf("nerith: environment of map %d: preset [%d][%d] (%s, %s), light 0 azimuth %ld elevation %ld, "
                        "fog %ld\u2013%ld\n",
                        field.map, field.envWeather, field.envTime, ambrix::envWeatherName(field.envWeather),
                        ambrix::envTimeOfDayName(field.envTime), std::lround(field.envAzimuth),
                        std::lround(field.envElevation), std::lround(field.envFogStart), std::lround(field.envFogEnd));
        // Shown frames are printed beside all field frames, so the difference is the time the
        // display was hidden.
        if (const CalendarRecord& calendar = app.getCalendarRecord(); calendar.recorded)
            std::printf("nerith: calendar: day %d on the dial, weather image %d; shown in %d of %d field frames\n",
                        calendar.dialDay, calendar.weather, calendar.shownFrames, calendar.fieldFrames);
        // The walk map is set by frames of free movement alone, so -1 means that there were none
        // and both lines on the walk are left out.
        if (field.walkMap >= 0) {
            std::printf("nerith: player walked %ld units on map %d in free movement (state 0)\n",
                        std::lround(field.walked), field.walkMap);
            // Position and ground contact belong to the last frame of free movement, which need
            // not be the last frame of the run.
            std::printf("nerith: player %s the ground of map %d at (%ld, %ld, %ld) after the walk\n",
                        field.walkGrounded ? "on" : "off", field.walkMap, std::lround(field.walkEnd[0]),
                        std::lround(field.walkEnd[1]), std::lround(field.walkEnd[2]));
        }
        // The yaw is rounded before the remainder is taken, so 359.6 becomes 360 and prints as 0,
        // never as 360. The remainder keeps the sign in C++: 725 gives 5 and -370 gives -10.
        if (const FieldCameraRecord& camera = app.getFieldCameraRecord(); camera.frame >= 0)
            std::printf("nerith: field camera: yaw %ld, distance %ld, pitch %ld at frame %d\n",
                        std::lround(camera.yaw) % 360, std::lround(camera.distance), std::lround(camera.pitch),
                        camera.frame);
        // Gimmicks were seen if the map is set; whether one of them was the access target is a
        // separate question, answered by the index.
        if (const GimmickRecord& gimmicks = app.getGimmickRecord(); gimmicks.map >= 0) {
            if (gimmicks.targetIndex >= 0)
                std::printf("nerith: gimmicks on map %d: %d placed; access target: %d (%s)\n", gimmicks.map,
                            gimmicks.placed, gimmicks.targetIndex, gimmicks.targetType);
            else
                std::printf("nerith: gimmicks on map %d: %d placed; access target: none\n", gimmicks.map,
                            gimmicks.placed);
        }
    }
    // Given and represented time are printed side by side, for the first fast frame and for the
    // last frame of the run, so the effect of the rate can be checked against frames that may have
    // run without it.
    if (const FrameSpeedRecord& speed = app.getFrameSpeedRecord(); speed.fastFrames > 0)
        std::printf("nerith: fast-forward: %d frames at %d %% (frames %d to %d); its first frame, given %.4f s, "
                    "stood for %.4f s; the last frame, given %.4f s, for %.4f s\n",
                    speed.fastFrames, speed.fastPercent, speed.firstFast, speed.lastFast, speed.firstFastGiven,
                    speed.firstFastStep, speed.lastGiven, speed.lastStep);
    if (const ambrix::RenderFigures render = ambrix::getRenderFigures(); render.frames > 0)
        std::printf("nerith: render: %d frames; %d jobs on %d workers, coordinator items peak %u (%u dropped)\n",
                    render.frames, render.jobs, render.workers, render.coordinatorPeak, render.coordinatorDropped);
    // Asks for the field record as well, because the line names its map; a run that drew frames
    // without reaching the field prints only the general line above.
    if (const ambrix::RenderFigures render = ambrix::getRenderFigures();
        render.frames > 0 && app.getFieldRecord().frame >= 0)
        std::printf("nerith: render: %d frames drawn on map %d: %d objects (%d visible, %d shadow casters), %u draw "
                    "commands, %d pass objects, %d post-effect pass%s\n",
                    render.frames, app.getFieldRecord().map, render.objects, render.visible, render.shadowCasters,
                    render.drawCommands, render.passObjects, render.postEffectPasses,
                    render.postEffectPasses == 1 ? "" : "es");
    // The wording follows the target layout: separate targets read "separate ... targets", a
    // shared one reads "one ... target". The cascade count has its own plural, as it varies
    // independently.
    if (const ambrix::RenderFigures render = ambrix::getRenderFigures(); render.frames > 0 && render.shadowCascades > 0)
        std::printf("nerith: shadows: %d cascade%s, %s %dx%d target%s; %d frames with casters, peak %d casters\n",
                    render.shadowCascades, render.shadowCascades == 1 ? "" : "s",
                    render.shadowSeparateTargets ? "separate" : "one", render.shadowTargetWidth,
                    render.shadowTargetHeight, render.shadowSeparateTargets ? "s" : "", render.shadowFrames,
                    render.shadowCasterPeak);
    // Needs frames that were really propagated; a volume that was set up but never used prints
    // nothing.
    if (const ambrix::LightPropagationFigures lpv = ambrix::getLightPropagationFigures(); lpv.framesPropagated > 0)
        std::printf("nerith: light propagation: %dx%dx%d volume, %d frames propagated (%d iterations), up to %d "
                    "caster%s voxelised a frame\n",
                    lpv.width, lpv.height, lpv.depth, lpv.framesPropagated, lpv.iterations, lpv.voxelisedPeak,
                    lpv.voxelisedPeak == 1 ? "" : "s");
    if (const ambrix::LightPropagationFigures lpv = ambrix::getLightPropagationFigures(); lpv.framesPropagated > 0)
        std::printf("nerith: light propagation: reflective shadow map drawn with casters in %d frame%s, up to %d "
                    "caster%s a frame\n",
                    lpv.framesWithRsmCasters, lpv.framesWithRsmCasters == 1 ? "" : "s", lpv.rsmCasterPeak,
                    lpv.rsmCasterPeak == 1 ? "" : "s");
    // Has its own condition, since the field can publish baked volumes in a run that propagated no
    // frame. The two lines above would then be absent and this one present.
    if (const ambrix::LightPropagationFigures lpv = ambrix::getLightPropagationFigures(); lpv.bakedVolumesPublished > 0)
        std::printf("nerith: light propagation: %d baked volume%s published by the field, %d frames on one\n",
                    lpv.bakedVolumesPublished, lpv.bakedVolumesPublished == 1 ? "" : "s", lpv.framesBaked);
    if (const ambrix::RenderFigures render = ambrix::getRenderFigures(); render.deferredFrames > 0)
        std::printf("nerith: deferred: %d frames; %d passes skipped for missing shaders\n", render.deferredFrames,
                    render.skippedPasses);
    // Display lists are made when the effect system comes up, so their number decides whether
    // there is a system to report on. The effect counters below are nested and appear only with
    // it.
    if (const ambrix::EffectServiceStats& effects = ambrix::getEffectServiceStats(); effects.listsMade > 0) {
        // The shift by 20 divides by 1048576 and drops the rest, so a pool of 33554432 bytes
        // prints as 32 MiB.
        std::printf("nerith: effects: system up (%u MiB pool, %d display lists)\n", effects.poolBytes >> 20,
                    effects.listsMade);
        // Separates a system that is merely up from one that played something; only the second has
        // peaks and refusals worth printing.
        if (vxgl::CEffectSystem::objectsBuilt() > 0) {
            std::printf("nerith: effects: %u objects played, peak %u drawables per frame, %llu refused; %llu "
                        "graphics-processor element draws\n",
                        vxgl::CEffectSystem::objectsBuilt(), effects.peakDrawables,
                        static_cast<unsigned long long>(effects.drawablesRefused),
                        static_cast<unsigned long long>(effects.gpuElementDraws));
        }
        // This and the following counters each print only when they are above zero, so a run shows
        // just the kinds of effect it used. They are independent: none of them implies another.
        if (const uint64_t steps = vxgl::CParticleEffect::warmUpStepsRun(); steps > 0)
            std::printf("nerith: effects: %llu particle warm-up steps run\n", static_cast<unsigned long long>(steps));
        if (const uint64_t passes = vxgl::depthCollisionPassesRecorded(); passes > 0)
            std::printf("nerith: effects: %llu graphics-processor depth-collision passes recorded\n",
                        static_cast<unsigned long long>(passes));
        if (const uint64_t strips = vxgl::grownTrailStripsDrawn(); strips > 0)
            std::printf("nerith: effects: %llu grown trail strips drawn\n", static_cast<unsigned long long>(strips));
        // Held decals are shown beside the submitted ones but do not trigger the line by
        // themselves.
        if (const uint64_t decals = vxgl::boxDecalsSubmitted(); decals > 0)
            std::printf("nerith: effects: %llu box decals submitted to the display lists, %llu held\n",
                        static_cast<unsigned long long>(decals),
                        static_cast<unsigned long long>(vxgl::boxDecalsHeld()));
        if (const uint64_t splines = vxgl::splineContainerSplinesBuilt(); splines > 0)
            std::printf("nerith: effects: %llu spline-container splines built\n",
                        static_cast<unsigned long long>(splines));
        if (const uint64_t segments = vxgl::chainSegmentsDrawn(); segments > 0)
            std::printf("nerith: effects: %llu chain segments drawn\n", static_cast<unsigned long long>(segments));
    }
    // Builds one line from up to three pieces; the line break comes with the last piece, the
    // number of commands, which is always printed.
    if (app.getFieldRecord().frame >= 0) {
        const NoticeRecord& notices = app.getNoticeRecord();
        std::printf("nerith: field notices: ");
        if (notices.bannerFrame >= 0)
            std::printf("banner %s at frame %d", notices.bannerTag, notices.bannerFrame);
        else
            std::printf("banner not shown");
        // The access icon is optional and says nothing when absent, unlike the banner, whose
        // absence is stated.
        if (notices.accessFrame >= 0)
            std::printf("; access icon %d for %d at frame %d", notices.accessKind, notices.accessOwner,
                        notices.accessFrame);
        std::printf("; field commands taken: %d\n", notices.commandsTaken);
    }
    // Called without a condition, since the function itself stays silent when there were neither
    // talks nor items.
    printTalksAndItems();
    // Each event gives one to three lines, in the order of the log. The result of get() is
    // dereferenced without a test, which relies on the index staying below getCount().
    for (int32_t index = 0; index < EventRunLog::getCount(); ++index) {
        const EventRunRecord& record = *EventRunLog::get(index);
        std::printf("nerith: %s\n", EventRunLog::describe(record).c_str());
        // A negative number of lines marks an event without a conversation; 0 is a conversation
        // that showed no line and is still described.
        if (record.linesShown >= 0)
            std::printf("nerith: %s\n", EventRunLog::describeConversation(record).c_str());
        // Keeps the text in a named string, so it is built once for both the test and the
        // printing.
        if (const std::string characters = EventRunLog::describeCharacters(record); !characters.empty())
            std::printf("nerith: %s\n", characters.c_str());
    }
    // Describes the first opening of the main menu; later ones only raise the number printed at
    // the end of the line. The lines on screens, library pages and growth depend on it.
    if (const MainMenuRunRecord& menu = MainMenuRunLog::first(); menu.opened) {
        std::printf("nerith: main menu opened at frame %d", menu.openedFrame);
        // A menu opened on its item list has an item count. A negative one means that it was
        // opened straight on a page, whose number is printed instead.
        if (menu.items >= 0)
            std::printf(": %d items, %d released, %d decidable", menu.items, menu.released, menu.decidable);
        else
            std::printf(" on page %d", menu.page);
        if (menu.closedFrame >= 0)
            std::printf("; closed at frame %d", menu.closedFrame);
        else
            std::printf("; still open at quit");
        // The number of openings is worth a mention only when there was more than the one
        // described here.
        if (menu.openings > 1)
            std::printf(" (opened %d times)", menu.openings);
        std::printf("\n");
        if (const std::string screens = MainMenuRunLog::describeScreens(); !screens.empty())
            std::printf("nerith: main menu: %s\n", screens.c_str());
        if (const std::string pages = MainMenuRunLog::describeLibraryPages(); !pages.empty())
            std::printf("nerith: main menu: library pages: %s\n", pages.c_str());
        // Counts all confirmations but shows the slot, level and points of the last one only.
        if (const MainMenuGrowthRecord& growth = MainMenuRunLog::growth(); growth.confirmations > 0)
            std::printf("nerith: main menu: growth confirmed %d time(s); last: party slot %d to level %d, %d points left\n",
                        growth.confirmations, growth.slot, growth.level, growth.pointsLeft);
    }
    if (const OptionRunRecord& options = OptionRunLog::first(); options.recorded)
        std::printf("nerith: %s\n", OptionRunLog::describe(options).c_str());
    // The description is a temporary string; its c_str() stays valid until the printf call is
    // complete, which is all that is needed here and in the similar lines below.
    if (const SupportEquipRunRecord& support = supportEquipRunRecord(); support.ended > 0)
        std::printf("nerith: %s\n", describeSupportEquipRun(support).c_str());
    // Entering the list is enough for a line, so a visit that made nothing shows as "0 made".
    if (const fragment_reinforcement::ReinforceTally& reinforced = fragment_reinforcement::reinforceTally();
        reinforced.listEntries > 0) {
        std::printf("nerith: fragment reinforcement: list entered %d time(s), %d fragment(s) listed; %d made",
                    reinforced.listEntries, reinforced.listed, reinforced.reinforcements);
        // The details belong to the last reinforcement, so they would have no meaning while none
        // was made.
        if (reinforced.reinforcements > 0)
            std::printf("; last: fragment %d from effect %d to %d, %d piece(s) of material taken",
                        reinforced.lastFragment, reinforced.lastEffectBefore, reinforced.lastEffectAfter,
                        reinforced.lastMaterialsTaken);
        std::printf("\n");
    }
    if (const DLCBgmRunRecord& music = dlcBgmRunRecord(); music.ended > 0)
        std::printf("nerith: %s\n", describeDLCBgmRun(music).c_str());
    // This is the first battle met on the field, recorded apart from the battle that a run may ask
    // for by row further down. Both can appear in one summary.
    if (const FMFieldBattleRecord& fieldBattle = FMFieldBattleLog::first(); fieldBattle.recorded) {
        const FieldBattleReturn& back = app.getFieldBattleReturn();
        std::printf("nerith: battle from the field: encounter %d, result %d; ", fieldBattle.encountRow,
                    fieldBattle.result);
        // The return counts only once the field ran freely again; a run that quit during the
        // battle or its results says so.
        if (back.back)
            std::printf("back on map %d in state %d\n", back.map, back.state);
        else
            std::printf("not back in free movement at quit\n");
        if (BtlSpoils::isRecorded())
            std::printf("nerith: battle from the field: gained %s\n", BtlSpoils::describe().c_str());
    }
    // A row of 0 or more means that the run was asked to start a battle, and the block then always
    // prints something, even if no battle came about.
    if (app.getBattleRow() >= 0) {
        const BattleRecord& battle = app.getBattleRecord();
        // Distinguishes two ways of not starting: the battle was requested but never set up, or
        // the request was never made because the title did not appear.
        if (battle.frame < 0) {
            std::printf("nerith: battle (encounter %d) %s\n", app.getBattleRow(),
                        app.wasBattleRequested() ? "requested but not set up" : "not requested (no title)");
        } else {
            std::printf("nerith: battle (encounter %d) started at frame %d: %d party, %d monsters", app.getBattleRow(),
                        battle.frame, battle.party, battle.monsters);
            // Only -1 stands for an ordinary battle, so other negative types would be printed. The
            // phases fought are shown under the same test once the battle has ended.
            if (battle.bossType != -1)
                std::printf(", boss type %d", battle.bossType);
            std::printf("; timeline order:");
            // Prints only the filled part of the order array, whose full size is
            // BtlTimeline::kEntryCount.
            for (int32_t i = 0; i < battle.orderCount; ++i)
                std::printf(" %d", battle.order[i]);
            std::printf("\n");
            std::printf("nerith: battle: %d actions, %d hits; effect files: %d found, %d fell back\n",
                        BtlRunStats::getActions(), BtlRunStats::getHits(), BtlRunStats::getFilesFound(),
                        BtlRunStats::getFilesFellBack());
            // The layout figures mean something only if the battle built its HUD; otherwise "0
            // loaded" would look like a failure to load.
            if (BtlRunStats::hasHud())
                std::printf("nerith: battle: HUD: %d of %d layouts loaded, %d parts, %d damage numbers shown\n",
                            BtlRunStats::getHudLayouts(), BtlHudMgr::kLayoutCount, BtlRunStats::getHudParts(),
                            BtlRunStats::getDamageNumbersShown());
            std::printf("nerith: battle: %d monsters defeated; party HP left:", BtlRunStats::getMonstersDefeated());
            // Unused party slots hold a negative value and are left out. A member with 0 HP is
            // still listed, so the number of figures equals the number of slots in use.
            for (int32_t slot = 0; slot < BtlRunStats::kPartySlots; ++slot)
                if (BtlRunStats::getPartyHp(slot) >= 0)
                    std::printf(" %d", BtlRunStats::getPartyHp(slot));
            std::printf("\n");
            // Without an end frame there is no result to read, so none of the lines about the
            // outcome follow.
            if (battle.endFrame < 0) {
                std::printf("nerith: battle (encounter %d) had not ended at quit\n", app.getBattleRow());
            } else {
                // Results 0, 2 and 3 have names; 1 and anything else read "undecided". The number
                // is printed too, so an unnamed result is not lost.
                const char* outcome = battle.result == 0   ? "victory"
                                      : battle.result == 2 ? "defeat"
                                      : battle.result == 3 ? "ended by event"
                                                           : "undecided";
                std::printf("nerith: battle (encounter %d) ended at frame %d: result %d (%s); member flags %d %d %d; "
                            "treasure: %d items",
                            app.getBattleRow(), battle.endFrame, battle.result, outcome, int(battle.memberFlags[0]),
                            int(battle.memberFlags[1]), int(battle.memberFlags[2]), battle.treasureItems);
                if (battle.bossType != -1)
                    std::printf("; boss phases fought: %d", battle.bossPhases);
                std::printf("; live lines: %d\n", BtlRunStats::getLiveLines());
                // Prints the same spoils record as the field battle above does, here under the
                // encounter number of the requested battle.
                if (BtlSpoils::isRecorded())
                    std::printf("nerith: battle (encounter %d) gained %s\n", app.getBattleRow(),
                                BtlSpoils::describe().c_str());
                // Left out when the run quit before the title returned, which need not mean that
                // the battle failed.
                if (battle.titleAgainFrame >= 0)
                    std::printf("nerith: battle (encounter %d): the title came back at frame %d\n", app.getBattleRow(),
                                battle.titleAgainFrame);
            }
        }
    }
    // Stands outside the block for the requested battle, as do the battle lines after it, so
    // battles begun from the field are covered as well.
    if (BtlRunStats::getDamageNumbersShown() > 0)
        std::printf("nerith: battle: damage numbers: %d shown, the first \"%s\" in %s (%dx%d); drawn in %d frames, "
                    "%d layout packets through the layout shader\n",
                    BtlRunStats::getDamageNumbersShown(), BtlRunStats::getFirstDamageNumberText(),
                    BtlRunStats::getFirstDamageNumberPane(), BtlRunStats::getFirstDamageNumberWidth(),
                    BtlRunStats::getFirstDamageNumberHeight(), BtlRunStats::getDamageNumberFrames(),
                    BtlRunStats::getDamageNumberPackets());
    // Adds the three results for the test, so a battle in which every status was resisted or
    // missed still gets its line.
    if (BtlRunStats::getStatusesAdded() + BtlRunStats::getStatusesResisted() + BtlRunStats::getStatusesMissed() > 0) {
        std::printf("nerith: battle: bad statuses: %d added", BtlRunStats::getStatusesAdded());
        // The first status is known only if at least one took hold.
        if (BtlRunStats::getStatusesAdded() > 0)
            std::printf(" (the first status %d)", BtlRunStats::getFirstStatusAdded());
        std::printf(", %d resisted, %d missed\n", BtlRunStats::getStatusesResisted(), BtlRunStats::getStatusesMissed());
    }
    // The charge is converted to a whole number for the %d; the other figures are printed as they
    // come.
    if (BtlRunStats::getSupportsJoined() > 0)
        std::printf("nerith: battle: support members: %d joined, %d wait units of charge gained, %d times fully "
                    "charged; %d called in, %d support attacks, %d helps run\n",
                    BtlRunStats::getSupportsJoined(), int32_t(BtlRunStats::getSupportCharge()),
                    BtlRunStats::getSupportsCharged(), BtlRunStats::getSupportsCalled(),
                    BtlRunStats::getSupportAttacks(), BtlRunStats::getSupportHelps());
    // The three mechanics share one line, and any one of them brings it out with zeros for the
    // others.
    if (BtlRunStats::getOverdrives() + BtlRunStats::getLinks() + BtlRunStats::getChainWaves() > 0)
        std::printf("nerith: battle: overdrive: %d bought (highest level %d); links: %d; chain waves: %d (%d monsters "
                    "placed)\n",
                    BtlRunStats::getOverdrives(), BtlRunStats::getHighestOverdrive(), BtlRunStats::getLinks(),
                    BtlRunStats::getChainWaves(), BtlRunStats::getChainMonsters());
    // Missing files are reported within the macros played, and the first missing one is named so
    // that there is a place to start looking.
    if (BtlRunStats::getMacros() > 0) {
        std::printf("nerith: battle: macros: %d played, %d without a file", BtlRunStats::getMacros(),
                    BtlRunStats::getMacrosMissing());
        if (BtlRunStats::getMacrosMissing() > 0)
            std::printf(" (the first %d %s)", BtlRunStats::getFirstMissingMacro(),
                        getCommonSkillEventName(BtlRunStats::getFirstMissingMacro()));
        std::printf("\n");
    }
    // Counts only lists with a real choice, so a battle against a single target at a time prints
    // no line.
    if (BtlRunStats::getTargetLists() > 0)
        std::printf("nerith: battle: target lists: %d with several candidates (at most %d); the cursor moved %d "
                    "times\n",
                    BtlRunStats::getTargetLists(), BtlRunStats::getMostCandidates(),
                    BtlRunStats::getTargetCursorMoves());
    if (const PostEffectRunSummary& postEffects = PostEffectManager::getLastRunSummary(); postEffects.recorded)
        std::printf("nerith: post effects: %s; %d frames through the scene pass; %d effects listed at the end\n",
                    postEffects.enabled ? "enabled" : "disabled", postEffects.sceneFrames, postEffects.listed);
    if (const ambrix::PostEffectSetupSummary& setup = ambrix::getPostEffectSetupSummary(); setup.recorded)
        std::printf("nerith: post-effect set-up: %d functor creators; %d scene targets %dx%d\n", setup.functorCreators,
                    setup.sceneTargets, setup.width, setup.height);
    if (const PostEffectPackageSummary& packages = getPostEffectPackageSummary(); packages.recorded)
        std::printf("nerith: post-effect packages: %d loaded (%d techniques, %d passes, %d functor creators), "
                    "%d refused\n",
                    packages.loaded, packages.techniques, packages.passes, packages.functorCreators, packages.refused);
    if (const ambrix::RenderResourceSummary& resources = getRenderResourceStepSummary(); resources.created)
        std::printf("nerith: render resources: %d targets (%dx%d), %d mip views, %d utility programs, "
                    "cluster grid %ux%ux%u\n",
                    resources.targets, resources.width, resources.height, resources.mipViews, resources.utilityPrograms,
                    resources.tilesX, resources.tilesY, resources.slices);
    if (const ambrix::MovieRunSummary& movie = ambrix::getMovieRunSummary(); movie.recorded)
        std::printf("nerith: movie: opened %s, %u frames drawn, ended at state %d\n", movie.path,
                    unsigned(movie.framesDrawn), int(movie.lastState));
    // This and the line on picture textures have no condition, so even a run that reached nothing
    // prints them.
    std::printf("nerith: %d frames\n", app.getAnimatedFrames());
    std::printf("nerith: picture textures: %d loaded, %d missing\n", Ipu::getTexturesLoaded(),
                Ipu::getTexturesMissing());
    // A copy of the device's last figures, used by all the graphics and Vulkan lines below so that
    // they describe the same state.
    const ambrix::AXGraphicsRunSummary graphics = ambrix::AXDX11GraphicsDevice::getLastRunSummary();
    // Loading screens present from their own thread at the clock's pace, so a seeded run leaves
    // the present and command-list counts out: its lines repeat run for run.
    char presents[96] = "";
    if (!app.isSeeded())
        std::snprintf(presents, sizeof presents, "%llu frames presented, %llu command lists, ",
                      static_cast<unsigned long long>(graphics.framesPresented),
                      static_cast<unsigned long long>(graphics.commandLists));
    // Dropped draws are named by reason when there are any: "3 draws dropped (no input layout 3)".
    uint64_t dropped = 0;
    // Collects the reasons while the loop adds up their counts. Counts of 0, 3 and 2 give a total
    // of 5 and a text of the form " (second 3, third 2)".
    std::string reasons;
    for (int reason = 0; reason < vxgl::kDroppedDrawReasons; ++reason) {
        const uint64_t count = graphics.droppedDraws[reason];
        if (count == 0)
            continue;
        dropped += count;
        // An empty text marks the first reason, which opens the bracket; later ones are joined
        // with a comma.
        reasons += reasons.empty() ? " (" : ", ";
        reasons += vxgl::getDroppedDrawName(vxgl::DroppedDraw(reason));
        reasons += ' ';
        reasons += std::to_string(count);
    }
    // Closes the bracket only if it was opened. Without dropped draws the text stays empty and the
    // line ends after the total of 0.
    if (!reasons.empty())
        reasons += ')';
    // The optional part ends in a comma and a space of its own, so it fits between the size and
    // the peak, or vanishes for a seeded run without leaving a gap.
    std::printf("nerith: graphics: level %d, %ux%u, %sdisplay-list peak %llu bytes, %llu validation errors, "
                "%llu display-list faults, %llu draws dropped%s\n",
                graphics.level, graphics.width, graphics.height, presents,
                static_cast<unsigned long long>(graphics.displayListPeakBytes),
                static_cast<unsigned long long>(graphics.validationErrors),
                static_cast<unsigned long long>(graphics.displayListFaults),
                static_cast<unsigned long long>(dropped), reasons.c_str());
    std::printf("nerith: graphics: %llu constant look-ups found nothing\n",
                static_cast<unsigned long long>(graphics.missedConstants));
    // The executor's counters exist for the Vulkan device, so this line and the two that follow
    // are left out for any other.
    if (graphics.vulkan)
        std::printf("nerith: vulkan: %llu draws and dispatches executed, %llu without program code, %llu that could "
                    "not be made, %llu in frames left out; %llu clears and copies, %llu submissions, %llu "
                    "read-backs; %llu targets drawn in frames left out\n",
                    static_cast<unsigned long long>(graphics.executor.drawsExecuted),
                    static_cast<unsigned long long>(graphics.executor.drawsWithoutCode),
                    static_cast<unsigned long long>(graphics.executor.drawsSkipped),
                    static_cast<unsigned long long>(graphics.executor.drawsLeftOut),
                    static_cast<unsigned long long>(graphics.executor.transfersExecuted),
                    static_cast<unsigned long long>(graphics.executor.submissions),
                    static_cast<unsigned long long>(graphics.executor.readBacks),
                    static_cast<unsigned long long>(graphics.executor.targetsCarried));
    if (graphics.vulkan)
        std::printf("nerith: vulkan: %llu depth colour copies (a depth a program filters that the device cannot)\n",
                    static_cast<unsigned long long>(graphics.executor.depthCopies));
    if (graphics.vulkan)
        std::printf("nerith: vulkan: %llu clears left out (the image held them already)\n",
                    static_cast<unsigned long long>(graphics.executor.clearsLeftOut));
    // Timer figures vary run for run: only a run that asked for the overlay prints them.
    if (const auto& overlay = app.getOverlayFigures(); app.getGpuInfoLevel() >= 0)
        std::printf("nerith: overlay: level %d, %s; CPU %.3f ms, GPU %.3f ms, draw calls 2D %u, 3D %u\n",
                    app.getGpuInfoLevel(), overlay.shown ? (overlay.font ? "font loaded" : "no font") : "never shown",
                    double(overlay.cpuMs), double(overlay.gpuMs), overlay.draws2D, overlay.draws3D);
    // Pass times need both the overlay and at least one timed pass. The medians are printed from
    // inside this block, so they also appear only for a run that asked for the overlay.
    if (const auto& overlay = app.getOverlayFigures(); app.getGpuInfoLevel() >= 0 && overlay.passCount != 0) {
        char line[1024] = {};
        // The line is built as in printPassMedians: the used length stays at 1023 or below, and a
        // piece that does not fit is cut.
        size_t used = 0;
        for (uint32_t index = 0; index < overlay.passCount && used + 1 < sizeof line; ++index) {
            const vxgl::CDX11GraphicsContext::S_PASS_TIME& pass = overlay.passes[index];
            const char* comma = used == 0 ? "" : ", ";
            // A pass whose time could not be read is listed as "unread" and keeps its place, so it
            // cannot be mistaken for a pass that took no time.
            const int written = pass.readable
                                    ? std::snprintf(line + used, sizeof line - used, "%s%s %.3f ms", comma, pass.name,
                                                    double(pass.ms))
                                    : std::snprintf(line + used, sizeof line - used, "%s%s unread", comma, pass.name);
            if (written < 0)
                break;
            // Brings the length back inside the buffer after a cut piece; without it the next
            // write would start beyond the end.
            used = std::min(used + size_t(written), sizeof line - 1);
        }
        std::printf("nerith: pass times: %s\n", line);
        // The line above shows a single set of pass times; the medians over many frames follow it,
        // as one frame's times can be far from typical.
        printPassMedians(app.getFramePassTimes().summarize());
    }
    if (const ambrix::TextImageLoadSummary& images = ambrix::getTextImageLoadSummary(); images.recorded)
        std::printf("nerith: text images: %u pictures from %s\n", images.pictures, images.path);
    // An empty font set name is printed as "none". The names of the layouts loaded stand in the
    // bracket after their number.
    if (const ambrix::AXLayoutRunSummary& layouts = ambrix::AXLayoutSystem::getLastRunSummary(); layouts.recorded) {
        std::printf("nerith: layouts: %u loaded from files (%s), %u missing; %u textures bound, %u from the common "
                    "sheet; font set %s\n",
                    layouts.layoutsLoaded, layouts.loadedNames, layouts.missing, layouts.texturesBound,
                    layouts.sharedBound, layouts.fontSet[0] != '\0' ? layouts.fontSet : "none");
    }
    if (const ambrix::AXLayoutRunSummary& layouts = ambrix::AXLayoutSystem::getLastRunSummary(); layouts.recorded)
        std::printf("nerith: layout: %d display lists, %llu frames rendered, %llu packets%s\n", layouts.displayLists,
                    static_cast<unsigned long long>(layouts.framesRendered),
                    static_cast<unsigned long long>(layouts.packetsDrawn),
                    layouts.shader ? "" : " (no layout shader: nothing is drawn)");
    // The helpers close the summary. Each decides for itself what to leave out: scenes without
    // frames, the mix when no output was opened, and the heaps when the early snapshot was never
    // taken.
    printFrameFigures(app);
    printSound(app);
    printHeaps(app.getHeapsAtFrame(), app.getHeapsAtEnd());
}
