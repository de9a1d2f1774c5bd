// TGrabError: a screen grab that failed (an X error, a portal that refused, was cancelled or
// did not answer). Its message, in Japanese, names the reason for the user; whoever started
// the capture shows it and opens nothing, so a failed grab never becomes a black picture.
#pragma once

#include <stdexcept>

namespace quorv {

class TGrabError : public std::runtime_error {
 public:
  using std::runtime_error::runtime_error;
};

}  // namespace quorv
