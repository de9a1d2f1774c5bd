// A shot through the desktop's Screenshot portal on the session bus.
#pragma once

#include <chrono>

#include "core/bitmap/Bitmap.h"

namespace quorv {

// Asks the portal for a shot of the whole desktop (interactive false) or of what the user
// chooses in the desktop's chooser (interactive true), and waits for the answer while the
// event loop runs: at most `callTimeout` for the portal to take the request, then at
// most `answerTimeout` for its answer, as the desktop may be asking the user first. Returns the
// picture read from the file the portal names, and deletes that file when it is a temporary one
// made for this request. Throws TGrabError, with a message for the user, for a portal that is
// missing, refuses, is cancelled or does not answer in time (each said apart), and for a picture
// that cannot be read. One request at a time: a second one while the first waits is refused the
// same way.
TBitmap PortalScreenshot(bool interactive, std::chrono::milliseconds callTimeout,
                         std::chrono::milliseconds answerTimeout);

// A request that was not answered in time is closed, but its answer may still come and leave
// a picture of the screen in a temporary file: for a while the event loop listens for it and
// deletes that file. A program about to end runs this first: it runs the event loop until no
// such answer can come any more (at most a minute), and returns at once when none is awaited.
void AwaitLateAnswers();

}  // namespace quorv
