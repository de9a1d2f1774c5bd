/*
 * Matches argv[1] against a table of subcommands supplied by the calling program and runs the
 * matching row with the arguments after it. The help text is printed from the same table.
 * Exceptions end in RunCommandLine: a TUsageError becomes a message and status 2, any other
 * std::exception goes through ReportFailure to status 1, and otherwise the row's own result is
 * returned.
 */
#include "programs/cli/CommandLine.h"

#include <cstdio>
#include <exception>
#include <vector>

#include "programs/cli/Commands.h"

namespace quorv::cli {

namespace {

void PrintHelp(std::FILE* to, std::span<const TCommand> commands) {
  std::fprintf(to,
               "Usage: quorvmini-cli COMMAND ARGS...\n       quorvmini-cli --help | "
               "--version\n\nCommands:\n");
  for (const TCommand& c : commands) std::fprintf(to, "  %s\n", c.usage);
  std::fprintf(to, "\nImage files: .bmp, .jpg, .gif, .png (chosen by extension).\n");
}

int UsageError(const std::string& message) {
  std::fprintf(stderr, "quorvmini-cli: %s\nTry 'quorvmini-cli --help'.\n", message.c_str());
  return 2;
}

}  // namespace

int ReportFailure(const std::string& message) {
  std::fprintf(stderr, "quorvmini-cli: %s\n", message.c_str());
  std::fflush(stderr);
  return 1;
}

int RunCommandLine(int argc, char** argv, std::span<const TCommand> commands) {
  if (argc < 2) return UsageError("no command given");
  const std::string command = argv[1];
  if (command == "--help" || command == "-h") {
    PrintHelp(stdout, commands);
    return 0;
  }
  if (command == "--version") {
    std::printf("quorvmini-cli 1.0.0.0\n");
    return 0;
  }
  // With argc 2 both pointers are equal, so the command gets an empty list.
  const std::vector<std::string> args(argv + 2, argv + argc);
  for (const TCommand& c : commands) {
    if (command != c.name) continue;
    try {
      // TUsageError derives from std::runtime_error, so its catch must stay ahead of the general
      // one, or wrong arguments would exit with 1.
      return c.run(args);
    } catch (const TUsageError& e) {
      return UsageError(e.what());
    } catch (const std::exception& e) {
      return ReportFailure(e.what());
    }
  }
  return UsageError("unknown command '" + command + "'");
}

}  // namespace quorv::cli
