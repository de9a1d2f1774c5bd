// quorvmini-cli: the program's image core from the command line.
#include <cstdio>
#include <cstring>
#include <exception>
#include <string>
#include <vector>

#include "cli/Commands.h"

namespace {

using namespace quorv::cli;

// Ties a subcommand to its code: main matches name exactly and returns the result of run as the
// exit status. Lines after the first in usage carry their own indentation, because PrintHelp
// indents only the start of the text.
struct TCommand {
  const char* name;
  int (*run)(std::span<const std::string>);
  const char* usage;
};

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
#ifdef QUORV_CLI_CAPTURE
    {"capture", RunCapture,
     "capture desktop|active|window ID [--delay SECONDS] OUT\n"
     "    grab the primary display, the active window or the window ID (decimal or 0x…)\n"
     "    of the X display after SECONDS, as the program's captures do, and write OUT;\n"
     "    on Wayland through the desktop's screenshot portal (active: the desktop's chooser)"},
#endif
};

void PrintHelp(std::FILE* to) {
  std::fprintf(to,
               "Usage: quorvmini-cli COMMAND ARGS...\n       quorvmini-cli --help | "
               "--version\n\nCommands:\n");
  for (const TCommand& c : kCommands) std::fprintf(to, "  %s\n", c.usage);
  std::fprintf(to, "\nImage files: .bmp, .jpg, .gif, .png (chosen by extension).\n");
}

// Returns 2 for main to pass on, so scripts can tell a wrong command line from a command that
// failed, which gives 1.
int UsageError(const std::string& message) {
  std::fprintf(stderr, "quorvmini-cli: %s\nTry 'quorvmini-cli --help'.\n", message.c_str());
  return 2;
}

}  // namespace

int main(int argc, char** argv) {
  // Guards the read of argv[1] below and the argv + 2 used for the arguments.
  if (argc < 2) return UsageError("no command given");
  const std::string command = argv[1];
  if (command == "--help" || command == "-h") {
    PrintHelp(stdout);
    return 0;
  }
  if (command == "--version") {
    std::printf("quorvmini-cli 1.0.0.0\n");
    return 0;
  }
  // With only a command given, argc is 2 and the range is empty; the subcommand then decides
  // whether that is an error.
  const std::vector<std::string> args(argv + 2, argv + argc);
  for (const TCommand& c : kCommands) {
    if (command != c.name) continue;
    try {
      return c.run(args);
    } catch (const TUsageError& e) {
      // Handlers are tried in order, so this one stands before the general one to give usage
      // mistakes status 2 and the help hint.
      return UsageError(e.what());
    } catch (const std::exception& e) {
      std::fprintf(stderr, "quorvmini-cli: %s\n", e.what());
      return 1;
    }
  }
  // Reached only when no row matched, since a matching row returns from inside the loop.
  return UsageError("unknown command '" + command + "'");
}
