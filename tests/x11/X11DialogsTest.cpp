// The program's small fixed-size dialogs as the window manager takes them on.
#include <QDialog>
#include <QtTest>
#include <functional>
#include <memory>

// The program's headers come before Xlib's macros.
#include "features/documents/CutSizeUnit.h"
#include "features/help/AboutUnit.h"
#include "features/imagecommands/SizeCngUnit.h"
#include "features/settingsdialog/PropUnit.h"
#include "shell/MainUnit.h"
#include "ui/controls/WindowPlacement.h"
// clang-format off
#include "X11Fixture.h"
// clang-format on

namespace quorv::test {
namespace {

struct DialogCase {
  const char* name;
  std::function<std::unique_ptr<QDialog>(TMainForm* owner)> make;
};

void PrintTo(const DialogCase& c, std::ostream* os) { *os << c.name; }

class X11Dialogs : public X11Test, public testing::WithParamInterface<DialogCase> {
 protected:
  bool Allows(Window w, const char* action) {
    for (unsigned long a : fc.Cardinals(w, "_NET_WM_ALLOWED_ACTIONS"))
      if (a == fc.Atom_(action)) return true;
    return false;
  }
};

// A dialog of fixed size: typed as a dialog, not to be maximised or resized, and
// wide enough for its title. Its Motif hints offer moving and closing, neither
// minimising nor maximising; window managers that honour them (mutter, kwin, xfwm4)
// offer no more. (Openbox takes no function away for those hints and offers minimise
// for every window it manages.)
TEST_P(X11Dialogs, FixedSizeDialogsCanOnlyBeMovedAndClosed) {
  TMainForm owner{desk};
  owner.show();
  std::unique_ptr<QDialog> dialog = GetParam().make(&owner);
  dialog->setModal(true);  // as the commands show them
  dialog->show();
  // Managed and shown by the window manager (which may take a while on a busy machine).
  const Window w = dialog->winId();
  WaitManaged(w);
  ASSERT_TRUE(WaitFor([&] { return Allows(w, "_NET_WM_ACTION_CLOSE"); }));
  const std::vector<unsigned long> types = fc.Cardinals(w, "_NET_WM_WINDOW_TYPE");
  ASSERT_FALSE(types.empty());
  EXPECT_EQ(types[0], fc.Atom_("_NET_WM_WINDOW_TYPE_DIALOG"));
  for (const char* action :
       {"_NET_WM_ACTION_MAXIMIZE_HORZ", "_NET_WM_ACTION_MAXIMIZE_VERT", "_NET_WM_ACTION_RESIZE"})
    EXPECT_FALSE(Allows(w, action)) << action;
  EXPECT_TRUE(Allows(w, "_NET_WM_ACTION_MOVE"));
  const std::vector<unsigned long> motif = fc.Cardinals(w, "_MOTIF_WM_HINTS");
  ASSERT_GE(motif.size(), 3u);
  constexpr unsigned long kFunctions = 1, kMove = 4, kMinimize = 8, kMaximize = 16, kClose = 32;
  constexpr unsigned long kMinimizeButton = 32, kMaximizeButton = 64;
  EXPECT_TRUE(motif[0] & kFunctions);
  EXPECT_EQ(motif[1] & (kMove | kMinimize | kMaximize | kClose), kMove | kClose) << motif[1];
  EXPECT_EQ(motif[2] & (kMinimizeButton | kMaximizeButton), 0u) << motif[2];
  EXPECT_GE(dialog->width(), TitleFitWidth(*dialog));
}

template <typename D>
DialogCase Case(const char* name) {
  return {name, [](TMainForm* owner) { return std::make_unique<D>(owner); }};
}

template <>
DialogCase Case<TSizeChange>(const char* name) {
  return {name, [](TMainForm* owner) { return std::make_unique<TSizeChange>(owner, *owner); }};
}

INSTANTIATE_TEST_SUITE_P(X11, X11Dialogs,
                         testing::Values(Case<TSizeChange>("SizeChange"), Case<TCutSize>("CutSize"),
                                         Case<TProperties>("Properties"), Case<TAbout>("About")),
                         [](const testing::TestParamInfo<DialogCase>& i) {
                           return std::string(i.param.name);
                         });

}  // namespace
}  // namespace quorv::test
