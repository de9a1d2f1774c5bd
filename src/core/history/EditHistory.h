// The edit history of a document: the steps that can be undone and redone, in order.
//
// A step is a change that has already been made; it knows how to take its document
// back (Undo) and forward again (Redo), and how many bytes it keeps. Each document has
// one TEditHistory; all the histories of the program share one THistoryBudget, the
// memory every step of every history may keep together. A history holds at most Depth()
// steps to undo; beyond the depth or the budget the oldest steps go first, across all
// histories of the budget.
//
// Undo and redo run in turn: steps_[0, done) have been made, steps_[done, size) have
// been undone and may be redone. A new step drops the steps that could be redone.
#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>
#include <vector>

namespace quorv {

class TEditStep {
 public:
  virtual ~TEditStep() = default;
  // Takes the document back to its state before the change. Called only on a step
  // that is made (after it was recorded or redone).
  virtual void Undo() = 0;
  // Makes the change again. Called only on a step that was undone.
  virtual void Redo() = 0;
  // Bytes this step keeps (its saved pixels, objects and its own size).
  virtual size_t Cost() const = 0;
};

// Several steps as one: undone last first, redone first first (e.g. markup drawn into
// the picture together with the pixel change that needed it).
class TStepGroup final : public TEditStep {
 public:
  void Add(std::unique_ptr<TEditStep> step);
  bool Empty() const { return steps_.empty(); }
  void Undo() override;
  void Redo() override;
  size_t Cost() const override;

 private:
  std::vector<std::unique_ptr<TEditStep>> steps_;
};

constexpr int kDefaultUndoDepth = 50;
constexpr size_t kDefaultHistoryBytes = size_t(512) << 20;

class TEditHistory;

// The memory all histories share. When their steps together keep more than Limit()
// bytes, the oldest steps go, whichever history holds them, until they fit (a step
// larger than the whole limit is not kept at all).
class THistoryBudget {
 public:
  explicit THistoryBudget(size_t limitBytes = kDefaultHistoryBytes) : limit_(limitBytes) {}
  THistoryBudget(const THistoryBudget&) = delete;
  THistoryBudget& operator=(const THistoryBudget&) = delete;

  size_t Limit() const { return limit_; }
  // A lower limit drops steps at once.
  void SetLimit(size_t limitBytes);
  // Bytes kept by the steps of all histories.
  size_t Used() const { return used_; }

 private:
  friend class TEditHistory;
  void Enter(TEditHistory* history);
  void Leave(TEditHistory* history);
  uint64_t NextSerial() { return ++serial_; }
  // Drops oldest steps until the histories fit the limit.
  void Fit();

  size_t limit_;
  size_t used_ = 0;
  uint64_t serial_ = 0;
  std::vector<TEditHistory*> histories_;
};

class TEditHistory {
 public:
  explicit TEditHistory(THistoryBudget& budget, int depth = kDefaultUndoDepth);
  ~TEditHistory();
  TEditHistory(const TEditHistory&) = delete;
  TEditHistory& operator=(const TEditHistory&) = delete;

  // Records a change that has just been made. The steps that could be redone go; then
  // the depth and the budget drop the oldest steps as needed (possibly this one, when
  // it alone is larger than the budget). When it throws (out of memory), nothing has
  // changed and the step is still the caller's.
  void Record(std::unique_ptr<TEditStep>&& step);

  bool CanUndo() const { return done_ > 0; }
  bool CanRedo() const { return done_ < steps_.size(); }
  // Undo the last made step / redo the last undone one. Nothing happens when there is
  // none. A step that throws stays where it was, and the error goes to the caller.
  void Undo();
  void Redo();

  // Steps that can be undone / redone.
  size_t UndoCount() const { return done_; }
  size_t RedoCount() const { return steps_.size() - done_; }
  // Bytes kept by this history's steps.
  size_t Cost() const;

  int Depth() const { return depth_; }
  // At least 1; a smaller depth drops the oldest steps at once.
  void SetDepth(int depth);
  // Forgets every step.
  void Clear();

 private:
  friend class THistoryBudget;
  struct TEntry {
    std::unique_ptr<TEditStep> step;
    size_t cost;
    uint64_t serial;  // order of recording across all histories of the budget
  };
  // The step the budget drops first here: the oldest made step, else the redo step
  // farthest from the present state. nullptr when there is none.
  const TEntry* Droppable() const;
  void DropDroppable();
  void Erase(size_t from, size_t to);

  THistoryBudget& budget_;
  int depth_;
  std::vector<TEntry> steps_;
  size_t done_ = 0;
};

}  // namespace quorv
