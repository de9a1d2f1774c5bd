/*
 * Tests THookHotKey, which registers hot keys by index with a desktop and passes presses on to a
 * handler. MiniDesktop logs grabs and ungrabs as text, refuses the keys in heldElsewhere and
 * delivers presses through Press. The fixture's callbacks and the handlers append to one events
 * list, so the tests can check the order of query, activation, handler and error report.
 */
#include <gtest/gtest.h>

#include <stdexcept>

#include "core/settings/Hkhotkey.h"
#include "core/settings/MiniDesktop.h"

namespace quorv {
namespace {

// With the Ctrl bit these are 16506 and 16507, the numbers seen in the logged grab calls.
constexpr TShortCut kCtrlF11 = scCtrl | 0x7A;
constexpr TShortCut kCtrlF12 = scCtrl | 0x7B;

class HookHotKey : public testing::Test {
 protected:
  HookHotKey()
      : hook(
            desk, [this] { events.push_back("activate"); },
            [this](const std::exception& e) {
              events.push_back(std::string("error ") + e.what());
            }) {}

  // The order matters: hook is built last and destroyed first, so desk and events are there for as
  // long as it uses them.
  test::MiniDesktop desk;
  std::vector<std::string> events;
  THookHotKey hook;
};

TEST_F(HookHotKey, AddAndDeleteReportTheDesktopsAnswer) {
  desk.heldElsewhere = {kCtrlF12};
  EXPECT_TRUE(hook.Add(0, kCtrlF11));
  EXPECT_FALSE(hook.Add(1, kCtrlF12));  // another program holds it
  EXPECT_FALSE(hook.Add(2, 0));         // no key
  EXPECT_TRUE(hook.Delete(0));
  EXPECT_FALSE(hook.Delete(0));
  // A key of 0 is still handed to the desktop, and so is the second ungrab of index 0; the results
  // come from its answers.
  EXPECT_EQ(desk.calls, (std::vector<std::string>{"grab 0 16506", "grab 1 16507", "grab 2 0",
                                                  "ungrab 0", "ungrab 0"}));
}

struct ChangeCase {
  bool registered;  // index 0 holds a key before the change
  bool refused;     // the new key is held elsewhere
  bool expected;
};

class HookHotKeyChange : public HookHotKey, public testing::WithParamInterface<ChangeCase> {};

// When index 0 held nothing, the result is false although the new key is now grabbed. When the new
// key is refused, the old one is lost as well, since it was released first.
TEST_P(HookHotKeyChange, DeletesThenAddsAndSucceedsOnlyWhenBothDo) {
  if (GetParam().registered) hook.Add(0, kCtrlF11);
  if (GetParam().refused) desk.heldElsewhere = {kCtrlF12};
  desk.calls.clear();
  EXPECT_EQ(hook.Change(0, kCtrlF12), GetParam().expected);
  EXPECT_EQ(desk.calls, (std::vector<std::string>{"ungrab 0", "grab 0 16507"}));
  EXPECT_EQ(desk.grabbed.count(0), GetParam().refused ? 0u : 1u);
}

INSTANTIATE_TEST_SUITE_P(Cases, HookHotKeyChange,
                         testing::Values(ChangeCase{true, false, true},
                                         ChangeCase{false, false, false},
                                         ChangeCase{true, true, false},
                                         ChangeCase{false, true, false}));

TEST_F(HookHotKey, ApplyChangesWhenHookedAndOtherwiseDeletes) {
  hook.Add(0, kCtrlF11);
  desk.calls.clear();
  EXPECT_TRUE(hook.Apply(0, kCtrlF12, true));
  EXPECT_EQ(desk.grabbed.at(0), kCtrlF12);
  // With false the key argument plays no part: index 0 is just released, and a second release
  // reports failure.
  EXPECT_TRUE(hook.Apply(0, kCtrlF11, false));
  EXPECT_FALSE(hook.Apply(0, kCtrlF11, false));
  EXPECT_EQ(desk.calls,
            (std::vector<std::string>{"ungrab 0", "grab 0 16507", "ungrab 0", "ungrab 0"}));
}

TEST_F(HookHotKey, PressActivatesTheOwnerThenRaisesOnHotKey) {
  THookHotKey* sender = nullptr;
  hook.OnHotKey = [&](THookHotKey& s, int index) {
    sender = &s;
    events.push_back("hotkey " + std::to_string(index));
  };
  desk.Press(1);
  hook.Activate = false;
  desk.Press(0);
  EXPECT_EQ(events, (std::vector<std::string>{"activate", "hotkey 1", "hotkey 0"}));
  EXPECT_EQ(sender, &hook);
}

// A press the handler would ignore leaves the owner where it is.
TEST_F(HookHotKey, PressTheHandlerIgnoresNeitherActivatesNorReachesIt) {
  hook.OnHotKey = [&](THookHotKey&, int index) {
    events.push_back("hotkey " + std::to_string(index));
  };
  hook.OnQueryHotKey = [&](int index) {
    events.push_back("query " + std::to_string(index));
    return index == 1;
  };
  desk.Press(0);
  desk.Press(1);
  EXPECT_EQ(events, (std::vector<std::string>{"query 0", "query 1", "activate", "hotkey 1"}));
}

// Without OnHotKey the owner is not even activated.
TEST_F(HookHotKey, PressWithoutAHandlerDoesNothing) {
  desk.Press(0);
  EXPECT_TRUE(events.empty());
}

TEST_F(HookHotKey, ErrorsOfTheHandlerGoToTheErrorReport) {
  hook.OnHotKey = [](THookHotKey&, int) { throw std::runtime_error("capture failed"); };
  EXPECT_NO_THROW(desk.Press(0));
  // An int is not a std::exception, yet it has to reach the report as one; its text after "error "
  // is left open.
  hook.OnHotKey = [](THookHotKey&, int) { throw 42; };
  EXPECT_NO_THROW(desk.Press(0));
  ASSERT_EQ(events.size(), 4u);
  EXPECT_EQ(events[1], "error capture failed");
  EXPECT_EQ(events[3].rfind("error ", 0), 0u);
}

TEST(HookHotKeyLife, ReleasesThePressHandlerWhenDestroyed) {
  test::MiniDesktop desk;
  {
    THookHotKey hook(desk, nullptr, nullptr);
    EXPECT_TRUE(desk.onHotKey);
  }
  EXPECT_FALSE(desk.onHotKey);
}

}  // namespace
}  // namespace quorv
