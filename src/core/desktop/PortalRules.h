// The rules of the desktop's Screenshot portal (org.freedesktop.portal.Screenshot) that
// need no bus: where its answer arrives, what the answer means, which file it leaves
// behind for us to delete, and where a screen rectangle lies in its picture.
#pragma once

#include <cstdint>
#include <ctime>
#include <filesystem>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "core/desktop/DesktopServices.h"

namespace quorv {

// The codes of the Request's Response signal.
constexpr uint32_t kPortalSuccess = 0;
constexpr uint32_t kPortalCancelled = 1;
constexpr uint32_t kPortalOther = 2;

// The object path of the Request that answers a call made with handle_token `token` by
// the bus connection named `uniqueName` (":1.42" becomes "1_42").
std::string RequestPath(std::string_view uniqueName, std::string_view token);

// The local file of a Screenshot response: `uri` is the result "uri" (empty when the
// response had none). Throws TGrabError naming why there is no picture: cancelled,
// refused, or a URI that is no local file.
std::filesystem::path ShotFileOf(uint32_t code, std::string_view uri);

// Refuses, with a TGrabError naming the file and the risk, a shot's file that is not a
// regular file of this user (a link, or a file another user left under the portal's fixed
// name): that user could read our screen in it or hand us a picture of their own.
void CheckOwnShotFile(const std::filesystem::path& file);

// Deletes the shot's file when it is a temporary one that the portal made for this
// request, and so ours to delete once read: a regular file (not a link) in one of
// `tempFolders` (absolute; the program passes /tmp and the session's XDG_RUNTIME_DIR) or
// in a folder below one (reached without following a link), owned by this user, and
// written no earlier than `requestStart`. A shot saved among the user's pictures stays.
// True when it was deleted.
bool RemoveTemporaryShot(const std::filesystem::path& file,
                         const std::vector<std::filesystem::path>& tempFolders,
                         std::time_t requestStart);

// Where the screen rectangle r lies in a shot of the whole X screen `screen` that is
// shotWidth x shotHeight pixels: the compositor shoots the same layout of outputs that
// Xwayland shows as its screen, at one scale for both axes. nullopt when the shot does
// not fit the screen in that way or r lies outside it; the whole shot is used then.
std::optional<TRect> ShotRectOf(const TRect& r, const TRect& screen, int shotWidth, int shotHeight);

// The messages of a portal that cannot be asked, and of one that does not answer.
std::string NoPortalMessage(std::string_view reason);
std::string PortalTimeoutMessage(int seconds);
// The portal took the request but gave no answer within `seconds`: the desktop was
// asking the user (for leave to take screenshots, or to choose) and nobody answered.
std::string UnansweredQuestionMessage(int seconds);

// Whether the desktop named by XDG_CURRENT_DESKTOP (a colon-separated list) is served by
// xdg-desktop-portal-wlr, whose chooser is the program slurp.
bool UsesWlrPortal(std::string_view currentDesktop);
// Whether an executable file `name` lies in one of the folders of `path` (as PATH).
bool FindsProgram(std::string_view name, std::string_view path);
// The message for a chooser that gave no picture (a Response other than success or
// cancel). xdg-desktop-portal-wlr answers so both when slurp is missing and when the
// user cancelled the choice in slurp: with slurp there, it was a cancel.
std::string ChooserRefusedMessage(bool wlrPortal, bool slurpFound);

}  // namespace quorv
