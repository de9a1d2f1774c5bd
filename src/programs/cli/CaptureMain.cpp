// quorvmini-capture: the capture command of quorvmini-cli, which runs this program in
// its place as "quorvmini-capture capture ARGS...".
#include "programs/cli/CommandLine.h"
#include "programs/cli/Commands.h"

namespace {

using namespace quorv::cli;

constexpr TCommand kCommands[] = {{"capture", RunCapture, kCaptureUsage}};

}  // namespace

int main(int argc, char** argv) { return RunCommandLine(argc, argv, kCommands); }
