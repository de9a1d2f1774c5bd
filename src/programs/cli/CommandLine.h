// The command line shared by quorvmini-cli and its capture program: a table of
// subcommands, --help and --version, and the exit statuses (2 for wrong arguments, 1
// for a failure).
#pragma once

#include <span>
#include <string>

namespace quorv::cli {

struct TCommand {
  const char* name;
  int (*run)(std::span<const std::string>);
  const char* usage;
};

// Says on standard error what failed; returns the exit status of a failure.
int ReportFailure(const std::string& message);

// Runs the subcommand argv[1] of the table with the arguments after it.
int RunCommandLine(int argc, char** argv, std::span<const TCommand> commands);

}  // namespace quorv::cli
