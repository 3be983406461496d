// Many items added at once (AddItems, as the task list fills its list) end exactly where one
// AddItem after another puts them: the same order, letter case and ties, the selection moving
// with its item, the last item's index as NewIndex; and the renderer hears of it once.
#include <gtest/gtest.h>

#include <random>
#include <string>
#include <vector>

#include "support/desktop_fixture.h"

namespace wendrix {
namespace {

class ListFillTest : public testing::DesktopTest {
protected:
    Form form{"frmTest", "Test", 4000, 3000};
    ListBox& one = form.add<ListBox>("lstOne", 0, 0, 4215, 1815, true);
    ListBox& many = form.add<ListBox>("lstMany", 0, 0, 4215, 1815, true);
    ListBox& unsorted = form.add<ListBox>("lstUnsorted", 0, 0, 4215, 1815, false);
};

// Texts with many ties: few distinct words, in several letter cases.
std::vector<std::string> randomTexts(std::mt19937& random, int n) {
    static const char* words[] = {"twin", "Twin", "TWIN", "report", "Report", "a", "B", "b", "", "xterm", "Xterm"};
    std::uniform_int_distribution<int> pick(0, static_cast<int>(std::size(words)) - 1);
    std::vector<std::string> out;
    for (int i = 0; i < n; ++i) out.push_back(words[pick(random)]);
    return out;
}

TEST_F(ListFillTest, AddingAtOnceEndsAsAddingOneAfterAnother) {
    std::mt19937 random(7);
    for (int round = 0; round < 200; ++round) {
        one.clear();
        many.clear();
        const auto before = randomTexts(random, round % 7);  // items there already
        for (const auto& t : before) {
            one.addItem(t);
            many.addItem(t);
        }
        const int select = before.empty() ? -1 : round % static_cast<int>(before.size());
        one.setListIndex(select);
        many.setListIndex(select);
        const auto texts = randomTexts(random, 1 + round % 40);
        for (const auto& t : texts) one.addItem(t);
        many.addItems(texts);
        ASSERT_EQ(titles(many), titles(one)) << "round " << round;
        EXPECT_EQ(many.listIndex(), one.listIndex()) << "round " << round;
        EXPECT_EQ(many.newIndex(), one.newIndex()) << "round " << round;
    }
}

TEST_F(ListFillTest, AnUnsortedOrReorderedListTakesTheItemsAsAddItemDoes) {
    unsorted.addItems({"b", "a", "c"});
    EXPECT_EQ(titles(unsorted), (std::vector<std::string>{"b", "a", "c"}));
    EXPECT_EQ(unsorted.newIndex(), 2);
    // A sorted list put out of order by List(i) = ...: the inserts' search meets what it meets.
    for (const char* t : {"a", "c", "e"}) {
        one.addItem(t);
        many.addItem(t);
    }
    one.setList(0, "z");
    many.setList(0, "z");
    for (const char* t : {"b", "d", "y"}) one.addItem(t);
    many.addItems({"b", "d", "y"});
    EXPECT_EQ(titles(many), titles(one));
}

TEST_F(ListFillTest, ARendererHearsOfTheItemsOnce) {
    int itemChanges = 0;
    struct Counting : HeadlessToolkit {
        int* count = nullptr;
        void controlChanged(Control& c, Prop what) override {
            if (what == Prop::Items) ++*count;
            HeadlessToolkit::controlChanged(c, what);
        }
    };
    auto kit = std::make_shared<Counting>();
    kit->count = &itemChanges;
    setToolkit(kit);
    form.show();
    itemChanges = 0;
    std::vector<std::string> texts;
    for (int i = 0; i < 1000; ++i) texts.push_back("Window " + std::to_string(i));
    many.addItems(texts);
    EXPECT_EQ(itemChanges, 1);
    EXPECT_EQ(many.listCount(), 1000);
    form.unload();
    setToolkit(ui);
}

}  // namespace
}  // namespace wendrix
