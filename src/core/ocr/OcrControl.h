// What a reading is told and watched by: the writing direction, the progress and the
// cancel flag (see TextRecognition.h).
#pragma once

#include <atomic>
#include <functional>

namespace quorv {

enum class TOcrDirection { Auto, Horizontal, Vertical };

// What the caller watches and steers while the engine reads: progress in percent
// (0..100, called from the reading thread) and a flag that stops the reading soon
// after it is raised (within a fraction of a second).
struct TOcrControl {
  std::function<void(int percent)> progress;
  const std::atomic<bool>* cancel = nullptr;
};

}  // namespace quorv
