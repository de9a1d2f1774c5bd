// Arguments more than one command takes.
#include <charconv>
#include <limits>

#include "programs/cli/Commands.h"

namespace quorv::cli {

// Turns a position and size into edges: "10,20,30,40" gives left 10, top 20, right 40 and bottom
// 60, so right and bottom lie one past the last pixel.
TRect RegionArgument(const std::string& option, const std::string& text) {
  long long v[4] = {};
  const char* at = text.data();
  const char* const end = text.data() + text.size();
  bool good = true;
  for (int i = 0; i < 4 && good; ++i) {
    const auto [next, ec] = std::from_chars(at, end, v[i]);
    // The first three numbers must each be followed by a comma and the fourth must end the text;
    // the first failure stops the loop.
    good = ec == std::errc() && next != at && (i == 3 ? next == end : next < end && *next == ',');
    at = next + 1;
  }
  const long long most = std::numeric_limits<int>::max();
  if (!good || v[2] <= 0 || v[3] <= 0 || v[0] < -most || v[1] < -most || v[0] + v[2] > most ||
      v[1] + v[3] > most)
    throw TUsageError(option +
                      " takes X,Y,W,H: whole numbers of device pixels with W and H above 0, not '" +
                      text + "'");
  return TRect{int(v[0]), int(v[1]), int(v[0] + v[2]), int(v[1] + v[3])};
}

}  // namespace quorv::cli
