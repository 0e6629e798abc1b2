// The two-button popup: one shared queue of confirm actions, each popup closed on its own.
#include "host/boot/hint_view.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "support/log_capture.h"

namespace {

using Game::HintView;

// Drives the popup queue through static calls, with recorders in place of the hooks that present
// and close a popup. Show adds a confirm action to the shared queue and hands an id, text and
// cancel flag to the presenter; Confirm and Cancel report the closed id to the closer. The tests
// compare those recordings with `ran`, where the actions log themselves in order. Open popups
// would outlive a test, so TearDown cancels them while the recorders are still installed.
class HintViewTest : public ::testing::Test {
 protected:
  void SetUp() override {
    HintView::presenter() = [this](int id, const std::string& content, bool withCancel) {
      // One string holds the whole call: id 7 with text "second" and a cancel action is recorded
      // as "7:second+cancel".
      shown.push_back(std::to_string(id) + ":" + content + (withCancel ? "+cancel" : ""));
    };
    HintView::closer() = [this](int id) { closed.push_back(id); };
  }
  void TearDown() override {
    while (HintView::IsOpen()) HintView::Cancel();
    // Both hooks capture the fixture, so they must be gone before it is destroyed.
    HintView::presenter() = nullptr;
    HintView::closer() = nullptr;
  }
  std::vector<std::string> shown;
  std::vector<int> closed;
  std::vector<int> ran;
  hearth::test::LogCapture log;
};

TEST_F(HintViewTest, AConfirmClosesItsOwnPopupAndRunsTheWholeQueue) {
  const int first = HintView::Show("first", [&] { ran.push_back(1); });
  const int second = HintView::Show("second", [&] { ran.push_back(2); }, [&] { ran.push_back(-2); });
  EXPECT_NE(first, second);
  EXPECT_EQ(shown, (std::vector<std::string>{std::to_string(first) + ":first", std::to_string(second) + ":second+cancel"}));
  EXPECT_TRUE(HintView::cancelShown()) << "the newest popup has a cancel button";
  HintView::Confirm(first);
  EXPECT_EQ(closed, std::vector<int>{first}) << "only the popup pressed closes";
  EXPECT_EQ(HintView::openCount(), 1);
  EXPECT_EQ(ran, (std::vector<int>{1, 2})) << "first in, first out";
  EXPECT_TRUE(HintView::cancelShown()) << "the other popup keeps its cancel action";
  // The cancel action belongs to its popup, not to the queue, so it still runs although the
  // popup's confirm action 2 has already run.
  HintView::Cancel(second);
  EXPECT_EQ(ran, (std::vector<int>{1, 2, -2}));
  EXPECT_FALSE(HintView::IsOpen());
  HintView::Confirm(second);  // no longer open: nothing happens
  EXPECT_EQ(ran.size(), 3u);
}

TEST_F(HintViewTest, AnEmptyActionStopsTheRunButKeepsTheRest) {
  HintView::Show("a", [&] { ran.push_back(1); });
  HintView::Show("b", nullptr);
  HintView::Show("c", [&] { ran.push_back(3); });
  // The queue holds 1, an empty action and 3. The run executes 1, uses up the empty entry and
  // stops there, so 3 is the one action left.
  HintView::Confirm();
  EXPECT_EQ(ran, std::vector<int>{1});
  EXPECT_EQ(HintView::queued(), 1u) << "what follows the empty action stays queued";
  EXPECT_EQ(HintView::openCount(), 2);
  HintView::Show("d", [&] { ran.push_back(4); });
  HintView::Confirm();
  EXPECT_EQ(ran, (std::vector<int>{1, 3, 4})) << "the kept actions run first, then the new one";
}

TEST_F(HintViewTest, ACancelClosesOnePopupAndDropsTheQueue) {
  const int first = HintView::Show("first", [&] { ran.push_back(1); }, [&] { ran.push_back(-1); });
  HintView::Show("second", [&] { ran.push_back(2); });
  // Cancelling the first popup also discards action 2, which came from the popup that stays open.
  HintView::Cancel(first);
  EXPECT_EQ(ran, std::vector<int>{-1});
  EXPECT_EQ(HintView::queued(), 0u);
  EXPECT_EQ(HintView::openCount(), 1) << "the other popup stays open";
  EXPECT_FALSE(HintView::cancelShown());
  HintView::Confirm();
  EXPECT_EQ(ran, std::vector<int>{-1}) << "nothing was left to run";
  EXPECT_FALSE(HintView::IsOpen());
}

// A popup opened from within an action is a new prompt: its confirm action must survive the button that
// opened it, whether that was a confirm or a cancel.
TEST_F(HintViewTest, APopupOpenedByAnActionKeepsItsConfirmAction) {
  struct Case {
    const char* name;
    bool byCancel;
  };
  for (const Case c : {Case{"by a confirm action", false}, Case{"by a cancel action", true}}) {
    SCOPED_TRACE(c.name);
    ran.clear();
    HintView::Show("behind", [&] { ran.push_back(0); });
    auto openNext = [&] { HintView::Show("next", [&] { ran.push_back(2); }); };
    const int first = c.byCancel ? HintView::Show("first", [&] { ran.push_back(1); }, openNext)
                                 : HintView::Show("first", [&, openNext] { ran.push_back(1); openNext(); });
    // In the cancel case 0 and 1 are dropped unrun and then 2 is queued, so `ran` is empty. In the
    // confirm case 0 and 1 run, and 2, queued during that run, must wait for the next button.
    if (c.byCancel) HintView::Cancel(first);
    else HintView::Confirm(first);
    EXPECT_EQ(ran, c.byCancel ? std::vector<int>{} : (std::vector<int>{0, 1}));
    EXPECT_EQ(HintView::queued(), 1u) << "only the new popup's action waits";
    EXPECT_EQ(HintView::lastContent(), "next");
    HintView::Confirm();
    EXPECT_EQ(ran, c.byCancel ? std::vector<int>{2} : (std::vector<int>{0, 1, 2}));
    while (HintView::IsOpen()) HintView::Cancel();
  }
}

}  // namespace
