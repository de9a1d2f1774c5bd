// capture, annotate and ocr in quorvmini-cli: each replaces this process by its program,
// with the same arguments, standard streams and exit status.
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <filesystem>
#include <stdexcept>
#include <vector>

#include "programs/cli/Commands.h"

namespace quorv::cli {

namespace {

namespace fs = std::filesystem;

// Runs "program command args..." from beside quorvmini-cli or, installed, from
// ../lib/quorvmini/.
int RunProgramInstead(const char* name, const char* command, std::span<const std::string> args) {
  std::error_code ec;
  const fs::path folder = fs::read_symlink("/proc/self/exe", ec).parent_path();
  for (const fs::path& program : {folder / name, folder.parent_path() / "lib/quorvmini" / name}) {
    if (access(program.c_str(), X_OK) != 0) continue;
    std::vector<std::string> words{program.string(), command};
    words.insert(words.end(), args.begin(), args.end());
    std::vector<char*> argv;
    for (std::string& w : words) argv.push_back(w.data());
    argv.push_back(nullptr);
    execv(program.c_str(), argv.data());
    throw std::runtime_error("cannot run " + program.string() + ": " + std::strerror(errno));
  }
  throw std::runtime_error(std::string(command) + " needs the program " + name +
                           ", which is not installed beside quorvmini-cli");
}

}  // namespace

int RunOcrProgram(std::span<const std::string> args) {
  return RunProgramInstead(kOcrProgram, "ocr", args);
}

#ifdef QUORV_CLI_CAPTURE
int RunCaptureProgram(std::span<const std::string> args) {
  return RunProgramInstead(kCaptureProgram, "capture", args);
}

int RunAnnotateProgram(std::span<const std::string> args) {
  return RunProgramInstead(kAnnotateProgram, "annotate", args);
}

#endif

}  // namespace quorv::cli
