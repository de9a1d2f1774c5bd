/*
 * Keeps made and undone steps in one vector split at done_, and charges their bytes to a budget
 * shared by several histories. Record adds a step's cost to used_ and Erase takes it off, so every
 * removal must go through Erase. The budget holds plain pointers to its histories and must outlive
 * them.
 */
#include "core/history/EditHistory.h"

#include <algorithm>

namespace quorv {

void TStepGroup::Add(std::unique_ptr<TEditStep> step) {
  if (step) steps_.push_back(std::move(step));
}

void TStepGroup::Undo() {
  for (auto it = steps_.rbegin(); it != steps_.rend(); ++it) (*it)->Undo();
}

void TStepGroup::Redo() {
  for (auto& step : steps_) step->Redo();
}

size_t TStepGroup::Cost() const {
  size_t sum = sizeof(*this);
  for (const auto& step : steps_) sum += step->Cost();
  return sum;
}

// --- the budget ---

void THistoryBudget::SetLimit(size_t limitBytes) {
  limit_ = limitBytes;
  Fit();
}

void THistoryBudget::Enter(TEditHistory* history) { histories_.push_back(history); }

void THistoryBudget::Leave(TEditHistory* history) { std::erase(histories_, history); }

void THistoryBudget::Fit() {
  while (used_ > limit_) {
    TEditHistory* oldest = nullptr;
    uint64_t serial = 0;
    for (TEditHistory* h : histories_) {
      const TEditHistory::TEntry* e = h->Droppable();
      // Each history offers one step and the lowest serial goes.
      if (e && (!oldest || e->serial < serial)) {
        oldest = h;
        serial = e->serial;
      }
    }
    if (!oldest) return;
    oldest->DropDroppable();
  }
}

// --- one history ---

TEditHistory::TEditHistory(THistoryBudget& budget, int depth)
    : budget_(budget), depth_(std::max(depth, 1)) {
  budget_.Enter(this);
}

TEditHistory::~TEditHistory() {
  Clear();
  budget_.Leave(this);
}

void TEditHistory::Erase(size_t from, size_t to) {
  for (size_t i = from; i < to; ++i) budget_.used_ -= steps_[i].cost;
  steps_.erase(steps_.begin() + std::ptrdiff_t(from), steps_.begin() + std::ptrdiff_t(to));
  // With 5 steps and done_ at 3, Erase(0, 1) leaves 2, Erase(3, 5) leaves 3 and Erase(0, 5) leaves
  // 0.
  if (done_ >= to)
    done_ -= to - from;
  else if (done_ > from)
    done_ = from;
}

void TEditHistory::Record(std::unique_ptr<TEditStep>&& step) {
  if (!step) return;
  // Room is made before anything is dropped, so the push_back below needs no new memory.
  steps_.reserve(done_ + 1);
  Erase(done_, steps_.size());
  // Stored once, because a step's own Cost() may change when it is undone, while Erase must
  // subtract exactly what was added.
  const size_t cost = step->Cost();
  steps_.push_back({std::move(step), cost, budget_.NextSerial()});
  budget_.used_ += cost;
  done_ = steps_.size();
  if (done_ > size_t(depth_)) Erase(0, done_ - size_t(depth_));
  budget_.Fit();
}

void TEditHistory::Undo() {
  if (!CanUndo()) return;
  steps_[done_ - 1].step->Undo();
  --done_;
}

void TEditHistory::Redo() {
  if (!CanRedo()) return;
  steps_[done_].step->Redo();
  ++done_;
}

size_t TEditHistory::Cost() const {
  size_t sum = 0;
  for (const TEntry& e : steps_) sum += e.cost;
  return sum;
}

void TEditHistory::SetDepth(int depth) {
  depth_ = std::max(depth, 1);
  if (done_ > size_t(depth_)) Erase(0, done_ - size_t(depth_));
}

void TEditHistory::Clear() { Erase(0, steps_.size()); }

const TEditHistory::TEntry* TEditHistory::Droppable() const {
  if (done_ > 0) return &steps_.front();
  // Dropping from the far end keeps the remaining redo steps an unbroken run from the present
  // state.
  return steps_.empty() ? nullptr : &steps_.back();
}

void TEditHistory::DropDroppable() {
  if (done_ > 0)
    Erase(0, 1);
  else if (!steps_.empty())
    Erase(steps_.size() - 1, steps_.size());
}

}  // namespace quorv
