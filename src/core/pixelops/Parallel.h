// Splitting row loops over the machine's two cores.
#pragma once

#include <system_error>
#include <thread>

namespace quorv {

// Runs body(begin, end) over [0, count): the first half on the calling thread and
// the second on a new thread when `worthIt` (small jobs stay on one thread, since a
// thread costs tens of microseconds). Each half writes only its own outputs, so
// the bytes do not depend on the split. The body must not throw.
template <class Body>
void SplitInTwo(int count, bool worthIt, const Body& body) {
  const int mid = count / 2;
  if (!worthIt || mid <= 0) {
    body(0, count);
    return;
  }
  std::thread second;
  try {
    second = std::thread([&body, mid, count] { body(mid, count); });
  } catch (const std::system_error&) {
    body(0, count);  // no thread to be had: do it all here
    return;
  }
  body(0, mid);
  second.join();
}

}  // namespace quorv
