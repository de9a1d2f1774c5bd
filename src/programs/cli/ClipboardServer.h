// The clipboard of the X display for a command that ends at once: the picture stays on it
// after the command has returned, served by a small process of its own (as xclip serves
// its input), until another program takes the clipboard.
#pragma once

#include <cstdint>
#include <vector>

namespace quorv::cli {

// Makes the program the owner of the display's CLIPBOARD selection with the bytes of a PNG
// file as "image/png", then leaves a background process to answer for it and returns.
// Throws std::runtime_error when there is no display or the clipboard cannot be taken;
// nothing is then left running.
void ServePngOnClipboard(std::vector<uint8_t> png);

}  // namespace quorv::cli
