// A stand-in for an external image editor, started by the tests with the picture's
// path as its one argument. QUORV_FAKE_EDITOR selects what it does:
//   crop    keeps the top-left half in each direction
//   invert  inverts every colour
//   exit    leaves the file alone and ends at once
//   wait    waits until "<file>.go" exists (at most a minute), then inverts
//   delete  removes the file
// With QUORV_FAKE_EDITOR_LOG set, its arguments are written there first, one a line.
#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <thread>

#include "core/imagefiles/ImageFiles.h"

int main(int argc, char** argv) {
  if (const char* log = std::getenv("QUORV_FAKE_EDITOR_LOG")) {
    std::ofstream out(log);
    for (int i = 1; i < argc; ++i) out << argv[i] << '\n';
  }
  if (argc != 2) return 2;
  const std::string mode = std::getenv("QUORV_FAKE_EDITOR") ? std::getenv("QUORV_FAKE_EDITOR") : "";
  const std::filesystem::path file = argv[1];
  if (mode == "exit") return 0;
  if (mode == "delete") return std::filesystem::remove(file) ? 0 : 1;
  if (mode == "wait") {
    for (int i = 0; i < 3000 && !std::filesystem::exists(file.string() + ".go"); ++i)
      std::this_thread::sleep_for(std::chrono::milliseconds(20));
  }
  quorv::TBitmap bmp = quorv::LoadImageFile(file);
  if (mode == "crop") {
    quorv::TBitmap part(bmp.Width() / 2, bmp.Height() / 2, bmp.PixelFormat());
    for (int y = 0; y < part.Height(); ++y)
      for (int x = 0; x < part.Width(); ++x) part.SetValue(x, y, bmp.GetValue(x, y));
    bmp = part;
  } else {
    for (int y = 0; y < bmp.Height(); ++y)
      for (int x = 0; x < bmp.Width(); ++x) bmp.SetValue(x, y, ~bmp.GetValue(x, y) & 0xFFFFFF);
  }
  quorv::SaveImageFile(bmp, file);
  return 0;
}
