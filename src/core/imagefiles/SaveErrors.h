// What a failed save tells the user: in English for the command line, in Japanese for the
// program's windows.
#pragma once

#include <filesystem>
#include <stdexcept>
#include <string>

#include "core/imagefiles/AtomicFile.h"

namespace quorv {

// A save that failed: what() is the English message, Japanese() the program's.
class TSaveError : public std::runtime_error {
 public:
  // Each reason says what failed, without the file's name or a full stop.
  TSaveError(const std::filesystem::path& fileName, const std::string& englishReason,
             const std::string& japaneseReason);
  const std::string& Japanese() const { return japanese_; }

 private:
  std::string japanese_;
};

// The reason of a failed write in Japanese, the system's error named in words.
std::string JapaneseReason(const TWriteError& e);

}  // namespace quorv
