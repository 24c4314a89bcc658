/*
 * Checks how settings and drop-file facts end up as lines on the machine's COM ports. Settings
 * reach the code through a lookup function that returns null for a name not set, so a test can
 * feed a map instead of the process environment. Wire drives WireLines alone, WireMachine is used
 * where signals or the console matter, and WithLineDefaults is tested without a machine, by the
 * settings it hands on. Real sockets, pipes, files and a pseudo-terminal are opened, because the
 * outcome depends on what kind of descriptor a number stands for.
 */
#include "host/wiring.h"

#include <gtest/gtest.h>
#include <arpa/inet.h>
#include <fcntl.h>
#include <netinet/in.h>
#include <pty.h>
#include <signal.h>
#include <sys/socket.h>
#include <unistd.h>

#include <cstring>
#include <map>
#include <string>

#include "door_process.h"
#include "harness.h"
#include "host/listen_line.h"
#include "pc/uart_registers.h"

namespace {

using testing_support::TestBbs;

// A machine together with the lines wired to it. Members are destroyed in reverse order, so the
// wiring goes before the machine it was built on; keep bbs declared first.
struct Wired {
  TestBbs bbs;
  host::Wiring wiring;
  bool ok = false;
};

// The lookup returns pointers into the strings of settings, which is often a temporary that ends
// with the calling statement. They serve while WireLines runs and must not be used after that
// statement. A failed wiring is returned too, with ok false, so that the caller can read
// wiring.error.
std::unique_ptr<Wired> Wire(const std::map<std::string, std::string>& settings) {
  auto w = std::make_unique<Wired>();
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
  // With COM2 alone set, COM1 must stay at address 0: the ports are wired independently, and COM2
  // does not move down to the first address.
  auto w = Wire({{"LORVO_COM2", testing_support::FreeListenAddress().Setting()}});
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
  // The machine and its lines go first, so that no line still refers to the pipe when its
  // descriptors are closed.
  f.reset();
  close(fds[0]);
  close(fds[1]);
}

TEST(Wiring, InvalidSettingsSayWhatIsWrong) {
  // message is the start of the expected error, not the whole of it, so a case may stop before a
  // reason that comes from the system or before the rest of a long hint.
  struct Case {
    std::map<std::string, std::string> settings;
    std::string message;
  };
  // The case for descriptor 987 relies on the test process having nothing open under that number.
  // Port 0 is tried as "0" and as "00", since SplitListenAddress lets both through as digits not
  // above 65535.
  const Case cases[] = {
      {{{"LORVO_COM1", "com1"}}, "LORVO_COM1=com1: not a line setting (use stdio, fd:N, fd:N,telnet"},
      {{{"LORVO_COM1", "fd:x"}}, "LORVO_COM1=fd:x: fd: wants a descriptor number"},
      {{{"LORVO_COM2", "fd:987"}}, "LORVO_COM2=fd:987: descriptor 987 is not open"},
      {{{"LORVO_COM1", "fd:0,raw"}}, "LORVO_COM1=fd:0,raw: the only option after fd:N is telnet"},
      {{{"LORVO_COM1", "listen:telnet"}}, "LORVO_COM1=listen:telnet: listen: wants [ADDR:]PORT"},
      {{{"LORVO_COM1", "listen:0"}}, "LORVO_COM1=listen:0: listen: wants a port from 1 to 65535"},
      {{{"LORVO_COM1", "listen:[::1]:00"}}, "LORVO_COM1=listen:[::1]:00: listen: wants a port from 1 to 65535"},
      {{{"LORVO_COM1", "/nonexistent/ttyS0"}}, "LORVO_COM1=/nonexistent/ttyS0: cannot open /nonexistent/ttyS0"},
      {{{"LORVO_COM1", "stdio"}, {"LORVO_COM2", "stdio"}}, "LORVO_COM2=stdio: stdin and stdout are already"},
      {{{"LORVO_CHARSET", "latin1"}}, "LORVO_CHARSET=latin1: use cp437 or utf8"},
  };
  for (const Case& c : cases) {
    auto w = Wire(c.settings);
    EXPECT_FALSE(w->ok) << c.message;
    // rfind with start 0 can match only at the very beginning, so this is a prefix test that does
    // not search the rest of the text.
    EXPECT_EQ(w->wiring.error.rfind(c.message, 0), 0u) << w->wiring.error;
  }
}

TEST(Wiring, ABusyListenPortIsAnError) {
  const testing_support::ListenAddress address = testing_support::FreeListenAddress();
  // first has to stay alive until second has been tried. Its listening socket is what makes the
  // port busy; SO_REUSEADDR does not let a second socket bind a port on which another is
  // listening.
  auto first = Wire({{"LORVO_COM1", address.Setting()}});
  ASSERT_TRUE(first->ok) << first->wiring.error;
  auto second = Wire({{"LORVO_COM1", address.Setting()}});
  EXPECT_FALSE(second->ok);
  const std::string where = address.host + ":" + std::to_string(address.port);
  // The text is sought inside the error because ListenLine::Listen appends the system's reason
  // after the address and port.
  EXPECT_NE(second->wiring.error.find("cannot listen on " + where), std::string::npos) << second->wiring.error;
}

// A caller already knocking is answered after a resize; a signal that ends
// the call or hangs up ends the wait without him.
TEST(Wiring, OnlyAnEndingSignalEndsTheWaitForACaller) {
  // Each signal with whether the caller is still answered after it. The machine is built anew for
  // each one, because a ListenLine waits once and then closes its listening socket.
  const std::pair<int, bool> cases[] = {{SIGWINCH, true}, {SIGHUP, false}, {SIGTERM, false}};
  for (auto [signo, answered] : cases) {
    SCOPED_TRACE(strsignal(signo));
    TestBbs bbs;
    const testing_support::ListenAddress where = testing_support::FreeListenAddress();
    const std::string setting = where.Setting();
    // setting is a named string because the lookup hands out a pointer into it; a pointer into a
    // temporary would dangle as soon as the lookup returned.
    std::unique_ptr<host::Wiring> wiring = host::WireMachine(bbs.machine, [&](const char* name) -> const char* {
      std::string asked = name;
      return asked == "LORVO_COM1" ? setting.c_str() : asked == "LORVO_LOCAL" ? "none" : nullptr;
    });
    ASSERT_TRUE(wiring->ok) << wiring->error;
    host::ListenLine* line = nullptr;
    for (auto& part : wiring->parts)
      if (auto* listen = dynamic_cast<host::ListenLine*>(part.get())) line = listen;
    ASSERT_NE(line, nullptr);
    int client = socket(AF_INET, SOCK_STREAM, 0);
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_port = htons(static_cast<uint16_t>(line->bound_port()));
    ASSERT_EQ(inet_pton(AF_INET, where.host.c_str(), &address.sin_addr), 1);
    // This succeeds although nobody has called accept yet: the kernel completes the connection and
    // keeps it in the listen queue. That lets one thread play both the caller and the door.
    ASSERT_EQ(connect(client, reinterpret_cast<sockaddr*>(&address), sizeof address), 0);
    // raise() does not return before a handler has run, so the signal comes ahead of the wait.
    // WaitForCaller then finds both a wake-up and a queued caller, and looks at the wake-up first.
    raise(signo);
    line->ControlLines(pc::uart::kMcrDtr);  // the door opens the port: the wait
    EXPECT_EQ(line->answered(), answered);
    close(client);
  }
}

// With no line set, the drop file's facts choose: a caller on a port is on
// stdio, or on the descriptor DOOR32.SYS names when it is open and a line
// its comm type can take; what else is open there is refused, named.
TEST(LineDefaults, FollowTheDropFileUnlessALineIsSet) {
  testing_support::TempDir dir;
  testing_support::WriteFile(dir.path() + "/file", "bytes of a file");
  int sockets[2], pipe_fds[2], datagrams[2];
  ASSERT_EQ(socketpair(AF_UNIX, SOCK_STREAM, 0, sockets), 0);
  ASSERT_EQ(socketpair(AF_UNIX, SOCK_DGRAM, 0, datagrams), 0);
  ASSERT_EQ(pipe(pipe_fds), 0);
  const int file = open((dir.path() + "/file").c_str(), O_RDWR);
  const int folder = open(dir.path().c_str(), O_RDONLY | O_DIRECTORY);
  const int unconnected = socket(AF_INET, SOCK_STREAM, 0);
  const int listening = socket(AF_INET, SOCK_STREAM, 0);
  // listen() on a socket that was never bound makes the kernel pick a free port, so no fixed
  // number can clash with another program.
  ASSERT_EQ(listen(listening, 1), 0);
  auto fd = [](int n) { return "fd:" + std::to_string(n); };
  auto refused = [](int n, const char* what, int comm) {
    return "Drop file ( DOOR32.SYS ) line 2: handle " + std::to_string(n) + " is " + what +
           ", not a caller's line: comm type " + std::to_string(comm) + " (line 1) takes only " +
           (comm == 2 ? "a connected stream socket" : "a terminal, a pipe or a connected stream socket");
  };
  // com1 and com2 are the settings expected afterwards, with "" for none, and a refusal leaves
  // both empty. A comm or handle of -1 stands for a fact the drop file does not give. A setting
  // for one port drops the default for the other as well: with the caller on COM1 and LORVO_COM2
  // set, COM1 gets nothing. Handle 0 falls back to stdio just as a closed handle does.
  struct Case {
    const char* what;
    int port, comm, handle;
    std::map<std::string, std::string> given;
    std::string com1, com2, refusal;
  } cases[] = {
      {"local use", 0, -1, -1, {}, "", "", ""},
      {"a caller on COM1", 1, -1, -1, {}, "stdio", "", ""},
      {"a caller on COM2", 2, -1, -1, {}, "", "stdio", ""},
      {"a port the PC has not", 3, -1, -1, {}, "", "", ""},
      {"a setting wins", 1, -1, -1, {{"LORVO_COM2", "/dev/ttyS1"}}, "", "/dev/ttyS1", ""},
      {"DOOR32 telnet, handle -1", 1, 2, -1, {}, "stdio", "", ""},
      {"DOOR32 telnet on an open socket", 1, 2, sockets[0], {}, fd(sockets[0]) + ",telnet", "", ""},
      {"DOOR32 serial on a socket", 1, 1, sockets[0], {}, fd(sockets[0]), "", ""},
      {"DOOR32 serial on a pipe", 1, 1, pipe_fds[0], {}, fd(pipe_fds[0]), "", ""},
      {"DOOR32 handle not open", 1, 2, 999, {}, "stdio", "", ""},
      {"DOOR32 handle 0", 1, 2, 0, {}, "stdio", "", ""},
      {"DOOR32 with a setting", 1, 2, sockets[0], {{"LORVO_COM1", "stdio"}}, "stdio", "", ""},
      {"DOOR32 telnet on a pipe", 1, 2, pipe_fds[0], {}, "", "", refused(pipe_fds[0], "a pipe", 2)},
      {"DOOR32 telnet on a file", 1, 2, file, {}, "", "", refused(file, "a regular file", 2)},
      {"DOOR32 serial on a file", 1, 1, file, {}, "", "", refused(file, "a regular file", 1)},
      {"DOOR32 serial on a folder", 1, 1, folder, {}, "", "", refused(folder, "a directory", 1)},
      {"DOOR32 on a listening socket", 1, 2, listening, {}, "", "", refused(listening, "a listening socket", 2)},
      {"DOOR32 on an unconnected socket", 1, 1, unconnected, {}, "", "",
       refused(unconnected, "an unconnected socket", 1)},
      {"DOOR32 on a datagram socket", 1, 2, datagrams[0], {}, "", "", refused(datagrams[0], "a datagram socket", 2)},
      {"a setting wins over a file", 1, 2, file, {{"LORVO_COM1", "stdio"}}, "stdio", "", ""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    host::LineDefaults defaults = host::WithLineDefaults(
        [&](const char* name) -> const char* {
          auto it = c.given.find(name);
          return it == c.given.end() ? nullptr : it->second.c_str();
        },
        {c.port, c.comm, c.handle, "DOOR32.SYS", 1, 2});
    EXPECT_EQ(defaults.refusal, c.refusal);
    // The lookup may answer null, and comparing a std::string with a null pointer is undefined, so
    // null is turned into "" before the comparison.
    const char* com1 = defaults.setting("LORVO_COM1");
    const char* com2 = defaults.setting("LORVO_COM2");
    EXPECT_EQ(com1 ? com1 : "", c.com1);
    EXPECT_EQ(com2 ? com2 : "", c.com2);
  }
  for (int n : {sockets[0], sockets[1], pipe_fds[0], pipe_fds[1], datagrams[0], datagrams[1], file, folder,
                unconnected, listening})
    close(n);
}

// A host setting that puts the caller elsewhere than on the descriptor the
// drop file hands over is told, for the sysop's log; with nothing open
// there, nothing is overridden.
TEST(LineDefaults, ASettingOverAnOpenHandleIsTold) {
  int sockets[2];
  ASSERT_EQ(socketpair(AF_UNIX, SOCK_STREAM, 0, sockets), 0);
  auto given = [](const char* name) -> const char* { return std::string(name) == "LORVO_COM1" ? "stdio" : nullptr; };
  EXPECT_EQ(host::WithLineDefaults(given, {1, 2, sockets[0], "node1/DOOR32.SYS", 1, 2}).overridden,
            "LORVO_COM1=stdio is the caller's line, not handle " + std::to_string(sockets[0]) +
                " that drop file ( node1/DOOR32.SYS ) hands over: a host setting wins over the drop file");
  // No handle, handle 0 and a handle that is not open hand over no line, so the setting has
  // nothing to override.
  for (int handle : {-1, 0, 999})
    EXPECT_EQ(host::WithLineDefaults(given, {1, 2, handle, "node1/DOOR32.SYS", 1, 2}).overridden, "") << handle;
  // The handle is open here, but with comm type 0 it does not count as the caller's line, so
  // nothing is reported.
  EXPECT_EQ(host::WithLineDefaults(given, {1, 0, sockets[0], "node1/DOOR32.SYS", 1, 2}).overridden, "");
  close(sockets[0]);
  close(sockets[1]);
}

// The console never takes a terminal that is the caller's line.
TEST(LineDefaults, TheConsoleNeverSharesTheCallersTerminal) {
  int master = -1, slave = -1;
  char name[256] = {};
  ASSERT_EQ(openpty(&master, &slave, name, nullptr, nullptr), 0);
  // The same terminal is named in two ways, by descriptor for the caller and by path for the
  // console, so comparing the setting texts would not reveal the clash.
  std::map<std::string, std::string> settings = {
      {"LORVO_COM1", "fd:" + std::to_string(slave)}, {"LORVO_LOCAL", name}, {"TERM", "xterm"}};
  testing_support::TestBbs bbs;
  std::unique_ptr<host::Wiring> wiring = host::WireMachine(bbs.machine, [&](const char* n) -> const char* {
    auto it = settings.find(n);
    return it == settings.end() ? nullptr : it->second.c_str();
  });
  EXPECT_FALSE(wiring->ok);
  EXPECT_EQ(wiring->error, "LORVO_LOCAL=" + std::string(name) +
                               ": that terminal is the caller's line; LORVO_LOCAL=none runs the door without the console");
  close(master);
  close(slave);
}

}  // namespace
