// Subcommands of quorvmini-cli. Each takes its arguments after the subcommand name
// and returns the exit status; a TUsageError means the arguments were wrong (exit 2),
// any other exception a failure (exit 1).
#pragma once

#include <span>
#include <stdexcept>
#include <string>

#include "core/bitmap/Bitmap.h"
#include "core/desktop/DesktopServices.h"

namespace quorv::cli {

struct TUsageError : std::runtime_error {
  using std::runtime_error::runtime_error;
};

// Opens an input file of a known extension; an unknown one is an error here, since
// the command line has no silent "open nothing".
TBitmap OpenImageArgument(const std::string& name);

// X,Y,W,H for `option`: the left and top edges and the width and height in device pixels.
TRect RegionArgument(const std::string& option, const std::string& text);

int RunConvert(std::span<const std::string> args);
int RunInfo(std::span<const std::string> args);
// Pixel operations on a file (defined in Edit.cpp).
int RunEdit(std::span<const std::string> args);
// Text recognition (defined in Ocr.cpp), in the program quorvmini-ocr, which alone links
// the recognition engine and its libraries.
int RunOcr(std::span<const std::string> args);
// ocr in quorvmini-cli: runs the ocr program in its place.
int RunOcrProgram(std::span<const std::string> args);
// Screen capture through the program's grabber (defined in Capture.cpp), in the capture
// program quorvmini-capture, which alone links the desktop services (Qt GUI, X11,
// QtDBus).
int RunCapture(std::span<const std::string> args);
// capture region --select: the region the user chooses on the frozen screen, as its pixels.
// Throws std::runtime_error when the user cancels or no overlay can be shown.
TBitmap SelectRegionOnScreen(DesktopServices& desktop);
// capture in quorvmini-cli: runs the capture program in its place (CaptureProgram.cpp).
int RunCaptureProgram(std::span<const std::string> args);
// Markup drawn onto a file (defined in Annotate.cpp), in the program quorvmini-annotate,
// which alone links the renderer (Qt GUI, for fonts and antialiasing).
int RunAnnotate(std::span<const std::string> args);
// annotate in quorvmini-cli: runs the annotate program in its place.
int RunAnnotateProgram(std::span<const std::string> args);

inline constexpr char kCaptureUsage[] =
    "capture desktop|active|window ID|region X,Y,W,H|region --select [--delay SECONDS]\n"
    "        [--timeout SECONDS] [--copy] OUT|--copy\n"
    "    grab the primary display, the active window, the window ID (decimal or 0x…) or\n"
    "    the screen rectangle X,Y,W,H (device pixels; --select: chosen on the screen)\n"
    "    of the X display after SECONDS, as the program's captures do, and write OUT;\n"
    "    --copy puts the picture on the clipboard, where it stays after the command has\n"
    "    ended until another program takes the clipboard;\n"
    "    on Wayland through the desktop's screenshot portal (active: the desktop's chooser),\n"
    "    whose answer is waited for up to --timeout SECONDS (120 by default)";

// The capture program's file name, found beside quorvmini-cli or, installed, in
// ../lib/quorvmini/ beside the picker's hook library.
inline constexpr char kCaptureProgram[] = "quorvmini-capture";

inline constexpr char kOcrUsage[] =
    "ocr IN [--lang LANGS] [--direction auto|horizontal|vertical] [--region X,Y,W,H]\n"
    "    print the text read in IN (UTF-8), or in its rectangle X,Y,W,H; LANGS are\n"
    "    language data names joined with '+' (jpn+eng unless told); vertical columns\n"
    "    are read top to bottom, right to left; auto tells them apart per block";
// The ocr program's file name, found where the capture program is.
inline constexpr char kOcrProgram[] = "quorvmini-ocr";

inline constexpr char kAnnotateUsage[] =
    "annotate IN OUT OBJECT...  draw the objects onto IN in the order given and write OUT;\n"
    "    OBJECT is one of --line X1,Y1,X2,Y2 | --arrow X1,Y1,X2,Y2 (head at X2,Y2) |\n"
    "    --rect X,Y,W,H | --ellipse X,Y,W,H | --fill X,Y,W,H | --marker X1,Y1,X2,Y2 |\n"
    "    --text X,Y,TEXT (X,Y its top left) | --step X,Y (the centre of the next number);\n"
    "    --color #RRGGBB, --width N and --font-size N apply to the objects after them\n"
    "    (red, 3 and 20 unless told)";
// The annotate program's file name, found where the capture program is.
inline constexpr char kAnnotateProgram[] = "quorvmini-annotate";

}  // namespace quorv::cli
