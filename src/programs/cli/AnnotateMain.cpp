// quorvmini-annotate: the annotate command of quorvmini-cli, which runs this program in
// its place as "quorvmini-annotate annotate ARGS...".
#include "programs/cli/CommandLine.h"
#include "programs/cli/Commands.h"

namespace {

using namespace quorv::cli;

constexpr TCommand kCommands[] = {{"annotate", RunAnnotate, kAnnotateUsage}};

}  // namespace

int main(int argc, char** argv) { return RunCommandLine(argc, argv, kCommands); }
