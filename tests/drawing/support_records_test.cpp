#include <gtest/gtest.h>

#include <memory>
#include <vector>

#include "drawing/support/support_records.h"

namespace {

CQODefWheelGroupList Groups(int n) {
    CQODefWheelGroupList list;
    for (int i = 0; i < n; ++i) {
        CQODefGadgetDataWheel g;
        g.x = static_cast<float>(i + 1);
        list.groups.push_back(g);
    }
    return list;
}

TEST(SupportRecords, MainGearGroupsStartAtTheThirdGroup) {
    for (const auto& [count, expected] :
         std::vector<std::pair<int, std::vector<float>>>{{2, {}}, {3, {3}}, {5, {3, 4, 5}}}) {
        CQODefWheelGroupList list = Groups(count);
        std::vector<float> seen;
        CQODefGadgetDataWheel g;
        for (bool restart = true; NextMainGearGroup(g, list, restart); restart = false) seen.push_back(g.x);
        EXPECT_EQ(seen, expected) << count;
    }
}

TEST(SupportRecords, EntryValueAndBlockTests) {
    const struct {
        float main, distance;
        bool hasMain, hasDistance;
    } cases[] = {
        {-1.0f, kUnsetFloat, false, false},  // as made
        {0.0f, 0.0f, true, true},
        {2.5f, 4.0f, true, true},
        {-0.5f, -2.0f, false, false},  // a negative distance is a code
    };
    for (const auto& c : cases) {
        CQODefDwoUserData entry;
        entry.m_group.m_value = c.main;
        entry.m_value = c.distance;
        EXPECT_EQ(HasMainValue(entry), c.hasMain) << c.main;
        EXPECT_EQ(HasDistanceValue(entry), c.hasDistance) << c.distance;
    }
    CBlockDescriptor block;
    EXPECT_FALSE(HasEntities(block));
    block.AddLineXY(0, 0, 1, 0, CCadStyle(), "");
    EXPECT_TRUE(HasEntities(block));
}

TEST(SupportRecords, LastTrailerUnitIndex) {
    for (const auto& [count, last] : std::vector<std::pair<std::size_t, int>>{{0, -1}, {1, 0}, {3, 2}})
        EXPECT_EQ(UnitCountMinusOne(std::vector<SQODefTrailerUnit>(count)), last) << count;
}

TEST(SupportRecords, MissingValueRangeIsIncomplete) {
    SQODefValueRangeMap ranges;
    ranges[3].m_values[0] = 1, ranges[3].m_values[1] = 2, ranges[3].m_values[2] = 3,
    ranges[3].m_values[3] = 4;
    ranges[4].m_values[0] = 1;
    EXPECT_TRUE(IsRangeComplete(FindValueRange(3, ranges)));
    EXPECT_FALSE(IsRangeComplete(FindValueRange(4, ranges)));
    EXPECT_FALSE(IsRangeComplete(FindValueRange(9, ranges)));
}

TEST(SupportRecords, TrackPoseWalksKeepTheirCursorsApart) {
    CTrackPoseRecordMap map;
    map[1] = {{CKr2DLocation(0, 0, 0), 1.0, 10}, {CKr2DLocation(1, 0, 0), 2.0, 11}};
    map[2] = {{CKr2DLocation(5, 5, 0), 3.0, 20}};
    STrackPoseCursor outer, inner;
    STrackPoseRecord a, b;
    std::vector<int> seen;
    for (bool r = true; NextTrackPoseRecord(r, 1, map, outer, a); r = false) {
        seen.push_back(a.number);
        for (bool s = true; NextTrackPoseRecord(s, 2, map, inner, b); s = false) seen.push_back(b.number);
    }
    EXPECT_EQ(seen, (std::vector<int>{10, 20, 11, 20}));
    EXPECT_FALSE(NextTrackPoseRecord(true, 7, map, outer, a));
}

std::shared_ptr<CCadPolyLineWithAttr> Item(int marker) {
    auto item = std::make_shared<CCadPolyLineWithAttr>();
    item->m_number = marker;
    return item;
}

TEST(SupportRecords, AreaItemCacheStoresByStampAndRangeAndCollectsGroups) {
    AreaItemCache cache;
    EXPECT_FALSE(cache.Store(Item(8), 47, 1, 0, 10));  // new entry
    EXPECT_TRUE(cache.Store(Item(8), 47, 1, 11, 20));  // same stamp, new range
    EXPECT_TRUE(cache.Store(Item(8), 47, 1, 11, 20));  // same range: joins it
    ASSERT_EQ(cache.m_entries.at({47, 8}).ranges.size(), 2u);
    EXPECT_EQ(cache.m_entries.at({47, 8}).ranges[1].items.size(), 2u);
    EXPECT_TRUE(cache.Has(47, 8, 1, 15));
    EXPECT_FALSE(cache.Has(47, 8, 2, 15));  // another stamp
    EXPECT_FALSE(cache.Has(47, 8, 1, 21));  // no range holds the path
    // A new stamp replaces every range.
    EXPECT_FALSE(cache.Store(Item(8), 47, 2, 0, 5));
    ASSERT_EQ(cache.m_entries.at({47, 8}).ranges.size(), 1u);

    cache.Store(Item(10), 47, 2, 0, 5);
    cache.Store(Item(2), 47, 2, 0, 5);
    cache.Store(Item(3), 47, 2, 6, 9);
    const struct {
        int marker;
        uint32_t path;
        size_t items;
    } cases[] = {{7, 3, 2}, {7, 7, 0}, {4, 3, 1}, {4, 7, 1}, {8, 5, 1}, {11, 3, 0}};
    for (const auto& c : cases) {
        std::vector<std::shared_ptr<CCadPolyLineWithAttr>> out;
        EXPECT_EQ(cache.Collect(47, c.marker, c.path, out), c.items > 0) << c.marker << " " << c.path;
        EXPECT_EQ(out.size(), c.items) << c.marker << " " << c.path;
    }
}

// Group 7 reaches to 13, as the object model expands it: items filed under 12 and 13 are collected with 8
// to 11, and nothing of group 14.
TEST(SupportRecords, AreaItemCacheGroupSevenCollectsEightToThirteen) {
    AreaItemCache cache;
    for (int marker : {8, 11, 12, 13, 14, 15}) cache.Store(Item(marker), 47, 1, 0, 5);
    std::vector<std::shared_ptr<CCadPolyLineWithAttr>> out;
    ASSERT_TRUE(cache.Collect(47, 7, 3, out));
    std::vector<int> markers;
    for (const auto& item : out) markers.push_back(item->m_number);
    EXPECT_EQ(markers, (std::vector<int>{8, 11, 12, 13}));
}

}  // namespace
