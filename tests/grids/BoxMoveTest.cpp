// Planning a box's move: the refusals in their order, and the new keys of a
// move that may go ahead.
#include "BoxMove.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

using namespace rackbook::grids;

namespace {

using Records = std::vector<PlacedRecord>;

// Builds one record per position, in the order given, keyed by placeKey for that rack and box and
// keeping the position text exactly as written; an empty list gives no records.
Records recordsAt(const std::string& rack, const std::string& box,
                  const std::vector<std::string>& positions) {
    Records records;
    for (const std::string& position : positions)
        records.push_back(PlacedRecord{placeKey(rack, box, position), position});
    return records;
}

// Each case is checked three ways at once: the refusal text must match, refused() must agree with
// whether that text is empty, and a plan has steps exactly when it is not refused.
TEST(MovePlan, RefusalsNameThePlaceByItsKey) {
    const BoxName from{"1", "3"};
    const BoxName to{"2", "5"};
    // The refusals below print this setting as 9 x 9, A1 .. I9; its third member is left unset.
    const GridSetting nineByNine{9, 9, std::nullopt};
    // The cases show which check decides: "one box, other case" refuses R1/b against r1/B, so box
    // names are compared without regard to case; "two at one place" refuses A1 against a1 but
    // passes b2; "taken in the target" names the new key 2_5_B2 built from the source's position;
    // "inferred target grows" lets A10 into a box that has no setting and holds A1; with no
    // setting, A1 alone reports a 9 x 9 grid while M13 reports 13 x 13, so 1x is the record
    // refused there.
    const struct {
        const char* why;
        BoxName from, to;
        Records source, target;
        std::optional<GridSetting> boxSetting, rackSetting;
        std::string refusal; // empty: the move may go ahead
    } cases[] = {
        {"one box",
         from,
         BoxName{"1", "3"},
         recordsAt("1", "3", {"A1"}),
         {},
         {},
         {},
         "1/3 and 1/3 are one box: nothing was moved"},
        {"one box, other case",
         BoxName{"R1", "b"},
         BoxName{"r1", "B"},
         recordsAt("R1", "b", {"A1"}),
         {},
         {},
         {},
         "R1/b and r1/B are one box: nothing was moved"},
        {"nothing to move",
         from,
         to,
         {},
         {},
         {},
         {},
         "The box 1/3 holds no records: nothing was moved"},
        {"beyond the set grid",
         from,
         to,
         recordsAt("1", "3", {"A1", "A10"}),
         {},
         nineByNine,
         {},
         "The record 1_3_A10 cannot go to 2/5: its position \"A10\" is no place of that box's "
         "grid (9 x 9, A1 .. I9): nothing was moved"},
        {"beyond the rack's grid",
         from,
         to,
         recordsAt("1", "3", {"J1"}),
         {},
         {},
         nineByNine,
         "The record 1_3_J1 cannot go to 2/5: its position \"J1\" is no place of that box's "
         "grid (9 x 9, A1 .. I9): nothing was moved"},
        {"no place at all",
         from,
         to,
         recordsAt("1", "3", {"A1", "fridge door"}),
         {},
         {},
         {},
         "The record 1_3_fridge door cannot go to 2/5: its position \"fridge door\" is no place "
         "of that box's grid (9 x 9, A1 .. I9): nothing was moved"},
        {"two at one place",
         from,
         to,
         recordsAt("1", "3", {"A1", "b2", "a1"}),
         {},
         {},
         {},
         "The records 1_3_A1 and 1_3_a1 of 1/3 are at one place: nothing was moved"},
        {"taken in the target",
         from,
         to,
         recordsAt("1", "3", {"A1", "B2"}),
         recordsAt("2", "5", {"C1", "b2"}),
         {},
         {},
         "The place 2_5_B2 is taken by the record 2_5_b2: nothing was moved"},
        {"inferred target grows",
         from,
         to,
         recordsAt("1", "3", {"A10"}),
         recordsAt("2", "5", {"A1"}),
         {},
         {},
         ""},
        {"empty target takes any grid",
         from,
         to,
         recordsAt("1", "3", {"M13", "1x"}),
         {},
         {},
         {},
         "The record 1_3_1x cannot go to 2/5: its position \"1x\" is no place of that box's "
         "grid (13 x 13, A1 .. M13): nothing was moved"},
        {"free places",
         from,
         to,
         recordsAt("1", "3", {"A1", "B2"}),
         recordsAt("2", "5", {"A2", "fridge door"}),
         nineByNine,
         {},
         ""},
    };
    // boxSetting and rackSetting go in as planMove's last two arguments; the "set grid" and
    // "rack's grid" cases give the same 9 x 9 setting through one or the other, and both refuse
    // with the same text.
    for (const auto& c : cases) {
        const MovePlan plan =
            planMove(c.from, c.to, c.source, c.target, c.boxSetting, c.rackSetting);
        EXPECT_EQ(plan.refusal, c.refusal) << c.why;
        EXPECT_EQ(plan.refused(), !c.refusal.empty()) << c.why;
        EXPECT_EQ(plan.steps.empty(), plan.refused()) << c.why;
    }
}

// New keys are built from the target's rack and box and each record's position as written,
// whatever the old key was, so "old key" still becomes 2_5_c2 and a1 keeps its lower case.
TEST(MovePlan, KeysFollowTheNewPlaceAndPositionsStayAsTheyAre) {
    // The steps are expected in the order of the source records, with an empty target and neither
    // setting.
    const MovePlan plan = planMove(BoxName{"1", "3"}, BoxName{"2", "5"},
                                   Records{{"1_3_a1", "a1"}, {"old key", "c2"}, {"1_3_I9", "I9"}},
                                   {}, std::nullopt, std::nullopt);
    ASSERT_FALSE(plan.refused()) << plan.refusal;
    ASSERT_EQ(plan.steps.size(), 3u);
    const struct {
        const char* oldKey;
        const char* newKey;
        const char* position;
    } expected[] = {
        {"1_3_a1", "2_5_a1", "a1"}, {"old key", "2_5_c2", "c2"}, {"1_3_I9", "2_5_I9", "I9"}};
    for (std::size_t i = 0; i < 3; ++i) {
        EXPECT_EQ(plan.steps[i].oldKey, expected[i].oldKey);
        EXPECT_EQ(plan.steps[i].newKey, expected[i].newKey);
        EXPECT_EQ(plan.steps[i].position, expected[i].position);
    }
    // With no setting, the positions a1, c2 and I9 are expected to give a lettered 9 x 9 grid.
    EXPECT_EQ(plan.targetGrid, (Grid{9, 9, Numbering::Letters}));
    // The count picks the noun: 1 gives "record", 3 gives "records".
    EXPECT_EQ(movedText(3, BoxName{"1", "3"}, BoxName{"2", "5"}),
              "Moved 3 records from 1/3 to 2/5");
    EXPECT_EQ(movedText(1, BoxName{"1", "3"}, BoxName{"2", "5"}), "Moved 1 record from 1/3 to 2/5");
    // keyTaken takes the place first and the holding record's key second, and its text differs
    // from planMove's "taken in the target" refusal.
    EXPECT_EQ(keyTaken("2_5_A1", "2_5_a1"),
              "The place 2_5_A1 is taken: the record 2_5_a1 holds its key: nothing was moved");
}

} // namespace
