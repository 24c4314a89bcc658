// The sysop chats with a telnet caller: the built door under tmux on the local
// console, the caller on a socket through listen:.

#include <gtest/gtest.h>

#include "built_door.h"

namespace {

using testing_support::Caller;
using testing_support::ReadFile;
using testing_support::SampleBbs;
using testing_support::TmuxDoor;
using testing_support::WriteFile;

TEST(ChatEndToEnd, F10OpensAChatWithATelnetCallerAndEscEndsIt) {
  SampleBbs bbs;
  std::string drop = ReadFile(bbs.Path("DOOR.SYS"));
  drop.replace(0, drop.find("\r\n", drop.find("\r\n") + 2), "COM1:\r\n38400");
  WriteFile(bbs.Path("DOOR.SYS"), drop);
  testing_support::ListenAddress address = testing_support::FreeListenAddress();
  TmuxDoor door(bbs, "LORVO_COM1=" + address.Setting());
  int line = testing_support::ConnectTo(address);
  ASSERT_GE(line, 0);
  Caller caller(line);
  ASSERT_TRUE(caller.WaitFor("Press Enter To Start Playing", 30)) << caller.seen();
  ASSERT_TRUE(door.WaitFor("Press Enter To Start Playing", 5)) << door.Screen();

  door.Keys("F10");
  ASSERT_TRUE(caller.WaitFor("This is Sam Sysop. ")) << caller.seen();
  door.Keys("'Hi there'");
  ASSERT_TRUE(caller.WaitFor("\x1B[0;1;32me")) << caller.seen();
  caller.Send("Hello!");
  ASSERT_TRUE(door.WaitFor("Hi thereHello!", 5)) << door.Screen();
  ASSERT_TRUE(caller.WaitFor("\x1B[0;1;36m!")) << caller.seen();

  door.Keys("Escape");
  ASSERT_TRUE(caller.WaitFor("Sysop ended chat at ")) << caller.seen();
  ASSERT_TRUE(caller.WaitFor("Press Enter To Start Playing")) << caller.seen();
  EXPECT_TRUE(door.WaitFor("Sysop ended chat at ", 5)) << door.Screen();

  // The caller goes on: the game starts after Enter, and <5> then Enter leaves.
  caller.Send("\r");
  ASSERT_TRUE(caller.WaitFor("Or <5> To Return To", 20)) << caller.seen();
  caller.Send("5\r");
  ASSERT_TRUE(caller.WaitFor("Press Enter To Exit Lorvo Trivia!", 10));
  caller.Send("\r");
  EXPECT_TRUE(door.WaitFor("LORVO-EXIT=0", 10)) << door.Screen();
}

}  // namespace
