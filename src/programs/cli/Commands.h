// Subcommands of quorvmini-cli. Each takes its arguments after the subcommand name
// and returns the exit status; a TUsageError means the arguments were wrong (exit 2),
// any other exception a failure (exit 1).
#pragma once

#include <span>
#include <stdexcept>
#include <string>

#include "platform/graphics/Bitmap.h"

namespace quorv::cli {

struct TUsageError : std::runtime_error {
  using std::runtime_error::runtime_error;
};

// Opens an input file of a known extension; an unknown one is an error here, since
// the command line has no silent "open nothing".
TBitmap OpenImageArgument(const std::string& name);

int RunConvert(std::span<const std::string> args);
int RunInfo(std::span<const std::string> args);
// Pixel operations on a file (defined in Edit.cpp).
int RunEdit(std::span<const std::string> args);
// Screen capture through the program's grabber (defined in Capture.cpp; built with
// the X11 desktop services).
int RunCapture(std::span<const std::string> args);

}  // namespace quorv::cli
