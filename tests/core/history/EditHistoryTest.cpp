// The edit history: order of undo and redo, the redo branch, the depth, and the memory
// budget shared by several histories.
#include <gtest/gtest.h>

#include <stdexcept>
#include <string>

#include "core/history/EditHistory.h"

namespace quorv {
namespace {

// A step that appends its letter to a text and takes it away again, and claims a cost.
class TLetterStep : public TEditStep {
 public:
  TLetterStep(std::string& text, char letter, size_t cost)
      : text_(text), letter_(letter), cost_(cost) {
    text_ += letter_;
  }
  void Undo() override {
    if (text_.empty() || text_.back() != letter_) throw std::logic_error("undone out of order");
    text_.pop_back();
  }
  void Redo() override { text_ += letter_; }
  size_t Cost() const override { return cost_; }

 private:
  std::string& text_;
  char letter_;
  size_t cost_;
};

struct Doc {
  std::string text;
  TEditHistory history;
  Doc(THistoryBudget& budget, int depth = kDefaultUndoDepth) : history(budget, depth) {}
  void Type(char c, size_t cost = 10) {
    history.Record(std::make_unique<TLetterStep>(text, c, cost));
  }
};

TEST(EditHistory, UndoesAndRedoesInOrderAndANewStepDropsTheRedoBranch) {
  THistoryBudget budget;
  Doc d(budget);
  EXPECT_FALSE(d.history.CanUndo());
  EXPECT_FALSE(d.history.CanRedo());
  for (char c : std::string("abcd")) d.Type(c);
  d.history.Undo();
  d.history.Undo();
  EXPECT_EQ(d.text, "ab");
  EXPECT_TRUE(d.history.CanRedo());
  d.history.Redo();
  EXPECT_EQ(d.text, "abc");
  d.Type('x');  // "d" can no longer be redone
  EXPECT_FALSE(d.history.CanRedo());
  EXPECT_EQ(budget.Used(), 40u);
  d.history.Redo();  // nothing to redo: nothing happens
  EXPECT_EQ(d.text, "abcx");
  for (int i = 0; i < 4; ++i) d.history.Undo();
  EXPECT_EQ(d.text, "");
  EXPECT_FALSE(d.history.CanUndo());
  d.history.Undo();
  EXPECT_EQ(d.text, "");
  EXPECT_EQ(d.history.RedoCount(), 4u);
}

TEST(EditHistory, TheDepthKeepsTheNewestSteps) {
  THistoryBudget budget;
  Doc d(budget, 3);
  for (char c : std::string("abcde")) d.Type(c);
  EXPECT_EQ(d.history.UndoCount(), 3u);
  EXPECT_EQ(budget.Used(), 30u);
  while (d.history.CanUndo()) d.history.Undo();
  EXPECT_EQ(d.text, "ab");
  while (d.history.CanRedo()) d.history.Redo();
  EXPECT_EQ(d.text, "abcde");
  // A smaller depth drops the oldest steps at once; 0 counts as 1.
  d.history.SetDepth(0);
  EXPECT_EQ(d.history.Depth(), 1);
  EXPECT_EQ(d.history.UndoCount(), 1u);
  d.history.Undo();
  EXPECT_EQ(d.text, "abcd");
  EXPECT_FALSE(d.history.CanUndo());
}

TEST(EditHistory, TheBudgetDropsTheOldestStepsAcrossHistories) {
  THistoryBudget budget(100);
  Doc one(budget), two(budget);
  one.Type('a', 30);
  two.Type('p', 30);
  one.Type('b', 30);
  EXPECT_EQ(budget.Used(), 90u);
  two.Type('q', 30);  // 120 > 100: "a", the oldest of both, goes
  EXPECT_EQ(budget.Used(), 90u);
  EXPECT_EQ(one.history.UndoCount(), 1u);
  EXPECT_EQ(two.history.UndoCount(), 2u);
  two.Type('r', 20);  // 110: "p" goes, from the other history
  EXPECT_EQ(budget.Used(), 80u);
  EXPECT_EQ(two.history.UndoCount(), 2u);
  // What is left still undoes exactly.
  while (one.history.CanUndo()) one.history.Undo();
  while (two.history.CanUndo()) two.history.Undo();
  EXPECT_EQ(one.text, "a");
  EXPECT_EQ(two.text, "p");
  // Undone steps count too: the oldest recorded goes first ("b"), and within a history
  // the one farthest from the present state ("r" before "q").
  budget.SetLimit(60);
  EXPECT_EQ(budget.Used(), 50u);
  EXPECT_EQ(one.history.RedoCount(), 0u);
  budget.SetLimit(40);
  EXPECT_EQ(budget.Used(), 30u);
  two.history.Redo();
  EXPECT_EQ(two.text, "pq");
  EXPECT_FALSE(two.history.CanRedo());
}

TEST(EditHistory, AStepLargerThanTheBudgetIsNotKept) {
  THistoryBudget budget(100);
  Doc d(budget);
  d.Type('a', 40);
  d.Type('b', 101);
  EXPECT_EQ(budget.Used(), 0u);
  EXPECT_FALSE(d.history.CanUndo());
  EXPECT_EQ(d.text, "ab");
}

TEST(EditHistory, AClosedHistoryGivesItsMemoryBack) {
  THistoryBudget budget(100);
  Doc keep(budget);
  keep.Type('a', 30);
  {
    Doc gone(budget);
    gone.Type('x', 50);
    EXPECT_EQ(budget.Used(), 80u);
  }
  EXPECT_EQ(budget.Used(), 30u);
  keep.Type('b', 70);  // fits now; nothing is dropped
  EXPECT_EQ(keep.history.UndoCount(), 2u);
}

TEST(EditHistory, AFailingStepStaysWhereItWas) {
  THistoryBudget budget;
  Doc d(budget);
  d.Type('a');
  d.Type('b');
  d.text = "ax";  // the text no longer ends in "b": its undo fails
  EXPECT_THROW(d.history.Undo(), std::logic_error);
  EXPECT_EQ(d.history.UndoCount(), 2u);
  EXPECT_FALSE(d.history.CanRedo());
}

TEST(EditHistory, AGroupUndoesLastFirstAndRedoesFirstFirst) {
  THistoryBudget budget;
  Doc d(budget);
  auto group = std::make_unique<TStepGroup>();
  group->Add(std::make_unique<TLetterStep>(d.text, 'a', 5));
  group->Add(std::make_unique<TLetterStep>(d.text, 'b', 7));
  group->Add(nullptr);
  EXPECT_GE(group->Cost(), 12u);
  d.history.Record(std::move(group));
  EXPECT_EQ(d.history.UndoCount(), 1u);
  d.history.Undo();  // "b" before "a", or the letter step throws
  EXPECT_EQ(d.text, "");
  d.history.Redo();
  EXPECT_EQ(d.text, "ab");
}

}  // namespace
}  // namespace quorv
