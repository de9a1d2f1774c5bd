// Pixel memory kept for reuse: the last large pixel buffer given back is kept for the next
// one of its size, since screen-sized pictures come and go one after another.
#pragma once

namespace quorv {

// Gives the kept buffer back to the system, for a program that has put its pictures away
// (an image window closed) and may now rest.
void ReleaseSparePixelMemory() noexcept;

}  // namespace quorv
