// The sysop chats with a telnet caller: the built door under tmux on the local
// console, the caller on a socket through listen:.

#include <arpa/inet.h>
#include <gtest/gtest.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <chrono>

#include "built_door.h"

namespace {

using testing_support::CrLf;
using testing_support::ReadFile;
using testing_support::SampleBbs;
using testing_support::TmuxDoor;
using testing_support::WriteFile;

/// A loopback port nobody listens on right now.
int FreePort() {
  int s = socket(AF_INET, SOCK_STREAM, 0);
  sockaddr_in a{};
  a.sin_family = AF_INET;
  a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  bind(s, reinterpret_cast<sockaddr*>(&a), sizeof a);
  socklen_t len = sizeof a;
  getsockname(s, reinterpret_cast<sockaddr*>(&a), &len);
  close(s);
  return ntohs(a.sin_port);
}

/// A telnet caller that reads what arrives and types.
class SocketCaller {
 public:
  explicit SocketCaller(int port) {
    auto end = std::chrono::steady_clock::now() + std::chrono::seconds(10);
    while (std::chrono::steady_clock::now() < end) {
      fd_ = socket(AF_INET, SOCK_STREAM, 0);
      sockaddr_in a{};
      a.sin_family = AF_INET;
      a.sin_port = htons(static_cast<uint16_t>(port));
      a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
      if (connect(fd_, reinterpret_cast<sockaddr*>(&a), sizeof a) == 0) return;
      close(fd_);
      fd_ = -1;
      usleep(50000);
    }
  }
  ~SocketCaller() {
    if (fd_ >= 0) close(fd_);
  }
  bool connected() const { return fd_ >= 0; }
  void Type(const std::string& bytes) { ASSERT_EQ(write(fd_, bytes.data(), bytes.size()), static_cast<ssize_t>(bytes.size())); }
  /// Reads until the text has arrived; false after the timeout.
  bool WaitFor(const std::string& text, double timeout_s = 20) {
    auto end = std::chrono::steady_clock::now() + std::chrono::duration<double>(timeout_s);
    while (received_.find(text) == std::string::npos) {
      auto left = std::chrono::duration_cast<std::chrono::milliseconds>(end - std::chrono::steady_clock::now());
      if (left.count() <= 0) return false;
      pollfd p{fd_, POLLIN, 0};
      if (poll(&p, 1, static_cast<int>(left.count())) <= 0) continue;
      char buf[4096];
      ssize_t n = read(fd_, buf, sizeof buf);
      if (n <= 0) return false;
      received_.append(buf, static_cast<size_t>(n));
    }
    return true;
  }
  const std::string& received() const { return received_; }

 private:
  int fd_ = -1;
  std::string received_;
};

TEST(ChatEndToEnd, F10OpensAChatWithATelnetCallerAndEscEndsIt) {
  SampleBbs bbs;
  std::string drop = ReadFile(bbs.Path("DOOR.SYS"));
  drop.replace(0, drop.find("\r\n", drop.find("\r\n") + 2), "COM1:\r\n38400");
  WriteFile(bbs.Path("DOOR.SYS"), drop);
  int port = FreePort();
  TmuxDoor door(bbs, "LORVO_COM1=listen:" + std::to_string(port));
  SocketCaller caller(port);
  ASSERT_TRUE(caller.connected());
  ASSERT_TRUE(caller.WaitFor("Press Enter To Start Playing", 30)) << caller.received();
  ASSERT_TRUE(door.WaitFor("Press Enter To Start Playing", 5)) << door.Screen();

  door.Keys("F10");
  ASSERT_TRUE(caller.WaitFor("This is Sam Sysop. ")) << caller.received();
  door.Keys("'Hi there'");
  ASSERT_TRUE(caller.WaitFor("\x1B[0;1;32me")) << caller.received();
  caller.Type("Hello!");
  ASSERT_TRUE(door.WaitFor("Hi thereHello!", 5)) << door.Screen();
  ASSERT_TRUE(caller.WaitFor("\x1B[0;1;36m!")) << caller.received();

  door.Keys("Escape");
  ASSERT_TRUE(caller.WaitFor("Sysop ended chat at ")) << caller.received();
  ASSERT_TRUE(caller.WaitFor("Press Enter To Start Playing")) << caller.received();
  EXPECT_TRUE(door.WaitFor("Sysop ended chat at ", 5)) << door.Screen();

  // The caller goes on: the game starts after Enter, and <5> then Enter leaves.
  caller.Type("\r");
  ASSERT_TRUE(caller.WaitFor("Or <5> To Return To", 20)) << caller.received();
  caller.Type("5\r");
  ASSERT_TRUE(caller.WaitFor("Press Enter To Exit Lorvo Trivia!", 10));
  caller.Type("\r");
  EXPECT_TRUE(door.WaitFor("LORVO-EXIT=0", 10)) << door.Screen();
}

}  // namespace
