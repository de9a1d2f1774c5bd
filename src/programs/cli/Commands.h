// Subcommands of quorvmini-cli. Each takes its arguments after the subcommand name
// and returns the exit status; a TUsageError means the arguments were wrong (exit 2),
// any other exception a failure (exit 1).
#pragma once

#include <span>
#include <stdexcept>
#include <string>

#include "core/bitmap/Bitmap.h"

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
// Screen capture through the program's grabber (defined in Capture.cpp), in the capture
// program quorvmini-capture, which alone links the desktop services (Qt GUI, X11,
// QtDBus).
int RunCapture(std::span<const std::string> args);
// capture in quorvmini-cli: runs the capture program in its place (CaptureProgram.cpp).
int RunCaptureProgram(std::span<const std::string> args);

inline constexpr char kCaptureUsage[] =
    "capture desktop|active|window ID [--delay SECONDS] [--timeout SECONDS] OUT\n"
    "    grab the primary display, the active window or the window ID (decimal or 0x…)\n"
    "    of the X display after SECONDS, as the program's captures do, and write OUT;\n"
    "    on Wayland through the desktop's screenshot portal (active: the desktop's chooser),\n"
    "    whose answer is waited for up to --timeout SECONDS (120 by default)";
// The capture program's file name, found beside quorvmini-cli or, installed, in
// ../lib/quorvmini/ beside the picker's hook library.
inline constexpr char kCaptureProgram[] = "quorvmini-capture";

}  // namespace quorv::cli
