// capture in quorvmini-cli: replaces this process by the capture program, with the same
// arguments, standard streams and exit status.
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <filesystem>
#include <stdexcept>
#include <vector>

#include "programs/cli/Commands.h"

namespace quorv::cli {

namespace fs = std::filesystem;

int RunCaptureProgram(std::span<const std::string> args) {
  std::error_code ec;
  const fs::path folder = fs::read_symlink("/proc/self/exe", ec).parent_path();
  for (const fs::path& program :
       {folder / kCaptureProgram, folder.parent_path() / "lib/quorvmini" / kCaptureProgram}) {
    if (access(program.c_str(), X_OK) != 0) continue;
    std::vector<std::string> words{program.string(), "capture"};
    words.insert(words.end(), args.begin(), args.end());
    std::vector<char*> argv;
    for (std::string& w : words) argv.push_back(w.data());
    argv.push_back(nullptr);
    execv(program.c_str(), argv.data());
    throw std::runtime_error("cannot run " + program.string() + ": " + std::strerror(errno));
  }
  throw std::runtime_error(std::string("capture needs the program ") + kCaptureProgram +
                           ", which is not installed beside quorvmini-cli");
}

}  // namespace quorv::cli
