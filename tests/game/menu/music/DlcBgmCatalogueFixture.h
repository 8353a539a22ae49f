// The music selection tests' catalogue: three targets (target 1 hidden by its event; target 0 names
// a tune of the music table), pack 0 with two sources for targets 0 and 2 plus a locked track, and
// pack 1 with eleven tracks of one source for target 0. Written with the project's table writers.
#pragma once

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "MenuTables.h"
#include "TableTestSupport.h"
#include "data/sound/SoundUtil.h"
#include "data/text/TextTable.h"

namespace dlcfixture {

inline std::string text(int n) {
    return "STR_DLC_BGM_" + std::string(n < 10 ? "00" : n < 100 ? "0" : "") + std::to_string(n);
}
// A source as the catalogue names it: the text id of its product name.
inline int32_t source(int n) { return TextTable::findTextId(text(n).c_str()); }

// The music table entry the first target's own music names, and the field tune playing at the start.
constexpr int32_t kTargetMusic = 12;
constexpr int32_t kFieldMusic = 45;
constexpr int32_t kSourceA = 20, kSourceB = 21, kSourceMany = 22;
constexpr int32_t kLockedEvent = 40;
// Pack 0's tracks, in order: A for target 0, A for target 2, B for target 0, A locked, A for target 1.
constexpr int32_t kManyTracks = 11;

inline void writeCatalogue(TableSink& sink) {
    std::string file = SoundUtil::getBgmRow(kTargetMusic)->streamPath;
    file = file.substr(file.rfind('/') + 1);
    file = file.substr(0, file.find('.'));
    ASSERT_TRUE(writeDlcBgmTargets(sink, {{"", "", text(10), text(0), {file}},
                                          {tabletest::tag(TagGroup::Event, 12), "", text(11), text(1), {}},
                                          {"", "", text(12), text(2), {}}}));
    const auto track = [](int product, int category, int title, const std::string& event = "") {
        DlcBgmFileTrack t;
        t.product = text(product);
        t.category = text(category);
        t.title = text(title);
        t.event = event;
        return t;
    };
    ASSERT_TRUE(writeDlcBgmPack(sink, 0,
                                {text(50), {track(kSourceA, 0, 30), track(kSourceA, 2, 31), track(kSourceB, 0, 32),
                                            track(kSourceA, 0, 33, tabletest::tag(TagGroup::Event, kLockedEvent)),
                                            track(kSourceA, 1, 34)}}));
    std::vector<DlcBgmFileTrack> many;
    for (int i = 0; i < kManyTracks; ++i)
        many.push_back(track(kSourceMany, 0, 60 + i));
    ASSERT_TRUE(writeDlcBgmPack(sink, 1, {text(51), many}));
}

} // namespace dlcfixture
