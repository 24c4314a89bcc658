/*
 * Checks how port settings written as text become lines, UARTs and BIOS addresses on a test
 * machine. Each test hands Wire a table in place of the environment; Wire runs WireLines on a
 * fresh machine and returns machine, wiring and result together. The tests then read the BIOS
 * address, the UART's IRQ, the list of parts or the error text. No signal watch is made here, so
 * wiring.signals stays null.
 */
#include "pc/host/wiring.h"

#include <gtest/gtest.h>

#include <map>
#include <string>

#include "harness.h"
#include "pc/host/listen_line.h"

namespace {

using testing_support::TestBbs;

struct Wired {
  TestBbs bbs;
  host::Wiring wiring;
  bool ok = false;
};

std::unique_ptr<Wired> Wire(const std::map<std::string, std::string>& settings) {
  auto w = std::make_unique<Wired>();
  // The getter returns pointers into the caller's map, which outlives the call; a name missing
  // from the table reads as nullptr, as an unset variable does.
  w->ok = host::WireLines(w->bbs.machine, w->wiring, [&](const char* name) -> const char* {
    auto it = settings.find(name);
    return it == settings.end() ? nullptr : it->second.c_str();
  });
  return w;
}

TEST(Wiring, AnUnwiredPortHasNoAddress) {
  auto w = Wire({});
  EXPECT_TRUE(w->ok);
  EXPECT_EQ(w->bbs.machine.bios().ComAddress(1), 0);
  EXPECT_EQ(w->bbs.machine.bios().ComAddress(2), 0);
  EXPECT_TRUE(w->wiring.parts.empty());
}

TEST(Wiring, WiredPortsGetTheirPcAddresses) {
  // Port 0 lets the kernel pick a free port, and the listener does not wait for a caller until DTR
  // is raised, so this returns at once.
  auto w = Wire({{"LORVO_COM2", "listen:127.0.0.1:0"}});
  ASSERT_TRUE(w->ok) << w->wiring.error;
  EXPECT_EQ(w->bbs.machine.bios().ComAddress(1), 0);
  EXPECT_EQ(w->bbs.machine.bios().ComAddress(2), 0x2F8);
  ASSERT_NE(w->bbs.machine.uart(2), nullptr);
  EXPECT_EQ(w->bbs.machine.uart(2)->irq(), 3);
  int fds[2];
  ASSERT_EQ(pipe(fds), 0);
  auto f = Wire({{"LORVO_COM1", "fd:" + std::to_string(fds[0]) + ",telnet"}, {"LORVO_CHARSET", "utf8"}});
  ASSERT_TRUE(f->ok) << f->wiring.error;
  EXPECT_EQ(f->bbs.machine.bios().ComAddress(1), 0x3F8);
  EXPECT_EQ(f->bbs.machine.uart(1)->irq(), 4);
  // The line goes before the pipe is closed, so it never holds descriptor numbers that are no
  // longer open.
  f.reset();
  close(fds[0]);
  close(fds[1]);
}

TEST(Wiring, InvalidSettingsSayWhatIsWrong) {
  struct Case {
    std::map<std::string, std::string> settings;
    std::string message;
  };
  const Case cases[] = {
      {{{"LORVO_COM1", "com1"}}, "LORVO_COM1=com1: not a line setting (use stdio, fd:N, fd:N,telnet"},
      {{{"LORVO_COM1", "fd:x"}}, "LORVO_COM1=fd:x: fd: wants a descriptor number"},
      {{{"LORVO_COM2", "fd:987"}}, "LORVO_COM2=fd:987: descriptor 987 is not open"},
      {{{"LORVO_COM1", "fd:0,raw"}}, "LORVO_COM1=fd:0,raw: the only option after fd:N is telnet"},
      {{{"LORVO_COM1", "listen:telnet"}}, "LORVO_COM1=listen:telnet: listen: wants [ADDR:]PORT"},
      {{{"LORVO_COM1", "/nonexistent/ttyS0"}}, "LORVO_COM1=/nonexistent/ttyS0: cannot open /nonexistent/ttyS0"},
      {{{"LORVO_COM1", "stdio"}, {"LORVO_COM2", "stdio"}}, "LORVO_COM2=stdio: stdin and stdout are already"},
      {{{"LORVO_CHARSET", "latin1"}}, "LORVO_CHARSET=latin1: use cp437 or utf8"},
  };
  for (const Case& c : cases) {
    auto w = Wire(c.settings);
    EXPECT_FALSE(w->ok) << c.message;
    // rfind from position 0 matches only a prefix, so the tail, such as the system's reason, may
    // vary.
    EXPECT_EQ(w->wiring.error.rfind(c.message, 0), 0u) << w->wiring.error;
  }
}

TEST(Wiring, ABusyListenPortIsAnError) {
  auto first = Wire({{"LORVO_COM1", "listen:127.0.0.1:0"}});
  ASSERT_TRUE(first->ok);
  // Find the port the first one took and ask for it again.
  auto* line = dynamic_cast<host::ListenLine*>(first->wiring.parts.back().get());
  ASSERT_NE(line, nullptr);
  std::string port = std::to_string(line->bound_port());
  // The first wiring is still alive and listening on this port, so the second cannot have it.
  auto second = Wire({{"LORVO_COM1", "listen:127.0.0.1:" + port}});
  EXPECT_FALSE(second->ok);
  EXPECT_NE(second->wiring.error.find("cannot listen on 127.0.0.1:" + port), std::string::npos)
      << second->wiring.error;
}

}  // namespace
