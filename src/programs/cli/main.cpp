// quorvmini-cli: the program's image core from the command line. Only capture needs
// the window system, only annotate the markup renderer (Qt GUI) and only ocr the
// recognition engine; each runs in a program of its own, so that the other commands
// start without loading Qt, X11 or the engine's many libraries.
#include "programs/cli/CommandLine.h"
#include "programs/cli/Commands.h"

namespace {

using namespace quorv::cli;

// One row per subcommand.
constexpr TCommand kCommands[] = {
    {"convert", RunConvert,
     "convert IN OUT   decode IN and write OUT, formats by extension\n"
     "    --png-level speed|balanced|smallest before IN: how hard PNG is compressed\n"
     "    (balanced unless told)"},
    {"info", RunInfo,
     "info FILE        print WIDTH HEIGHT BITS PALETTE_ENTRIES, read from the headers"},
    {"edit", RunEdit,
     "edit IN OUT OP...  apply the operations to IN left to right and write OUT; OP is one of\n"
     "    resize W H | scale PCT | rotate left|right | flip vertical|horizontal |\n"
     "    depth 4|8|24 | gray | dither | mono | ocr-dark | ocr-normal | ocr-lite |\n"
     "    mosaic rough|fine|blur|strong X Y W H | cut X Y W H | negate"},
    {"ocr", RunOcrProgram, kOcrUsage},
#ifdef QUORV_CLI_CAPTURE
    {"capture", RunCaptureProgram, kCaptureUsage},
    {"annotate", RunAnnotateProgram, kAnnotateUsage},
#endif
};

}  // namespace

int main(int argc, char** argv) { return RunCommandLine(argc, argv, kCommands); }
