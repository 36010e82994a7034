/*
 * Presses the sort and delete buttons of the main window and checks the anchor list, the message
 * boxes and the count label afterwards. TakeBoxes hands over the boxes shown so far, so a test
 * that ends with it also proves that earlier clicks showed none. The padding of the count is
 * tested on its own, without a window.
 */
#include "app/messages.h"
#include "tests/app/scenario.h"

namespace tagloom::test {
namespace {

class AnchorListCommands : public Scenario {};

// Duplicate means equal in both fields: the second a.htm#a with alpha goes, while the three Zeta
// entries stay because their targets differ. Seven anchors go in and six remain.
TEST_F(AnchorListCommands, SortOrdersByBytesAndDropsDuplicates) {
    AddAnchors({{"b.htm#b", "beta"},
                {"z.htm#z", "Zeta"},
                {"a.htm#a", "alpha"},
                {"e.htm#e", ""},
                {"z2.htm#z", "Zeta"},
                {"", "Zeta"},
                {"a.htm#a", "alpha"}});
    Click(kSortButtonId);
    EXPECT_EQ(AnchorPairs(), (std::vector<std::pair<std::string, std::string>>{
                                 {"e.htm#e", ""},  // an empty Text comes first
                                 {"", "Zeta"},     // equal texts: a missing Target first
                                 {"z.htm#z", "Zeta"},
                                 {"z2.htm#z", "Zeta"},
                                 {"a.htm#a", "alpha"},  // capitals before small letters
                                 {"b.htm#b", "beta"},
                             }));
    EXPECT_EQ(TakeBoxes(), (Boxes{{"Anchor list sorted", "", kNotice, false}}));
    EXPECT_EQ(Label(kCountLabelId), "6");  // one duplicate less
}

TEST_F(AnchorListCommands, SortOfAnEmptyListStillReports) {
    Click(kSortButtonId);
    EXPECT_EQ(TakeBoxes(), (Boxes{{"Anchor list sorted", "", kNotice, false}}));
    EXPECT_EQ(Label(kCountLabelId), "0");
}

TEST_F(AnchorListCommands, DeleteEmptiesTheListSilently) {
    // Deleting from a list that is already empty must still write the label.
    Click(kDeleteButtonId);
    EXPECT_EQ(Label(kCountLabelId), "0");
    AddAnchors({{"a#1", "one"}, {"a#2", "two"}});
    Click(kDeleteButtonId);
    EXPECT_EQ(State().Anchors.Count(), 0u);
    EXPECT_EQ(Label(kCountLabelId), "0");
    EXPECT_EQ(TakeBoxes(), Boxes{});
}

TEST(CountText, RightAlignedInFive) {
    EXPECT_EQ(CountText(3), "    3");
    EXPECT_EQ(CountText(12), "   12");
    EXPECT_EQ(CountText(0), "    0");
    // The width of five is a minimum and not a cut: six digits come out whole.
    EXPECT_EQ(CountText(16380), "16380");  // five digits fill the field
    EXPECT_EQ(CountText(123456), "123456");
}

}  // namespace
}  // namespace tagloom::test
