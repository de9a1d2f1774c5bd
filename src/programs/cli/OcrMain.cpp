// quorvmini-ocr: the ocr command of quorvmini-cli, which runs this program in its place
// as "quorvmini-ocr ocr ARGS...".
#include "programs/cli/CommandLine.h"
#include "programs/cli/Commands.h"

namespace {

using namespace quorv::cli;

constexpr TCommand kCommands[] = {{"ocr", RunOcr, kOcrUsage}};

}  // namespace

int main(int argc, char** argv) { return RunCommandLine(argc, argv, kCommands); }
