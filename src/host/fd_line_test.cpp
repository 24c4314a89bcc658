/*
 * Plays the caller on one end of a socket pair, pipe, pty or TCP connection while a test machine's
 * serial driver works the line on the other end. A typical exchange sends on one side, gives the
 * machine an idle turn so that the line is pumped, then reads on the other side; a hang-up is
 * likewise looked for after a turn. Descriptors handed over as owned are the line's to close, so
 * the tests close just their own ends. Speed mapping and listen addresses are checked directly,
 * without a machine.
 */
#include "host/fd_line.h"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <termios.h>
#include <unistd.h>

#include <csignal>
#include <cstdlib>
#include <string>
#include <thread>

#include "harness.h"
#include "host/line_charset.h"
#include "host/listen_line.h"
#include "host/serial_device_line.h"
#include "host/signal_watch.h"
#include "host/telnet_codec.h"
#include "host/trace.h"

namespace {

using testing_support::TestBbs;

/// Reads what is there on a descriptor within a short time.
std::string ReadAvailable(int fd, int wait_ms = 200) {
  // Gathers bytes until the descriptor falls silent, so an empty result means nothing came within
  // the first wait. Polling first keeps the read from blocking on the caller's blocking
  // descriptor.
  std::string out;
  char buf[4096];
  for (;;) {
    pollfd p{fd, POLLIN, 0};
    if (poll(&p, 1, wait_ms) <= 0) return out;
    ssize_t n = read(fd, buf, sizeof buf);
    if (n <= 0) return out;
    out.append(buf, static_cast<size_t>(n));
    // Once something has arrived the rest should be close behind, so each further wait is short: a
    // quiet read costs 200 ms, a successful one about 20 ms after its last byte.
    wait_ms = 20;
  }
}

void WriteAll(int fd, const std::string& bytes) {
  // One write must take everything, as a short write fails the test. The assertion returns from
  // this helper only; the calling test carries on.
  ASSERT_EQ(write(fd, bytes.data(), bytes.size()), static_cast<ssize_t>(bytes.size()));
}

/// A machine whose COM1 is an FdLine, with the driver's port open.
struct LineBench {
  explicit LineBench(std::unique_ptr<host::LineEndpoint> endpoint) : line(std::move(endpoint)) {
    // The line has to be in place before the port opens, because opening raises DTR and a
    // listening line answers then. With such a line this constructor does not return until a
    // caller connects or a wake arrives.
    bbs.machine.InstallUart(1, *line);
    bbs.machine.AddHostPart(*line);
    int16_t port = 1, speed = 9600, parity = 0, stop = 1, data = 8, status = 0;
    bbs.driver.PortSetBuffers(port, status);
    bbs.driver.PortOpen(port, speed, parity, stop, data, status);
    EXPECT_EQ(status, 0);
  }
  // Hands the text to the driver only; it reaches the descriptor when the line is next pumped. The
  // status is not looked at, so a test may send on a dead line or into a full queue.
  void Send(const std::string& text) {
    std::string t = text;
    int16_t port = 1, status = 0;
    bbs.driver.PortSend(port, t, status);
  }
  std::string Received() {
    int16_t port = 1, count = 0, moved = 0, status = 0;
    // Sizes the buffer by what is waiting at this moment, so bytes still on the descriptor are not
    // included until another idle turn brings them in.
    bbs.driver.PortReceiveCount(port, count, status);
    std::string buffer(static_cast<size_t>(count), ' ');
    bbs.driver.PortReceive(port, buffer, moved, status);
    return buffer;
  }
  // Gives 1 while the peer is there and 0 after a hang-up. A closed peer is noticed by pumping,
  // hence the idle turns before tests expect 0.
  int16_t Carrier() {
    int16_t port = 1, carrier = 0, status = 0;
    bbs.driver.PortCarrier(port, carrier, status);
    return carrier;
  }
  /// One Idle() on the manual clock: pumps the line and delivers interrupts.
  void Idle(int times = 1) {
    for (int i = 0; i < times; ++i) bbs.machine.Idle();
  }

  TestBbs bbs;
  std::unique_ptr<host::LineEndpoint> line;
};

class SocketLine : public ::testing::Test {
 protected:
  void SetUp() override {
    // Writing to a closed peer would otherwise kill the whole test program with SIGPIPE; ignored,
    // it comes back as an error the line can take as a hang-up.
    std::signal(SIGPIPE, SIG_IGN);
    ASSERT_EQ(socketpair(AF_UNIX, SOCK_STREAM, 0, fds_), 0);
  }
  void TearDown() override {
    // Closes the caller's end alone: the door's end belongs to the line, which was told it owns
    // it, and a second close could hit an unrelated descriptor that reused the number.
    if (fds_[1] >= 0) close(fds_[1]);
  }
  int door_fd() const { return fds_[0]; }
  int caller_fd() const { return fds_[1]; }
  void CloseCaller() {
    close(fds_[1]);
    // Marks the end as closed so that TearDown() does not close it again.
    fds_[1] = -1;
  }
  int fds_[2] = {-1, -1};
};

TEST_F(SocketLine, ARawLinePassesBytesAsTheyCome) {
  LineBench bench(std::make_unique<host::FdLine>(door_fd(), door_fd(), true, host::LineOptions{}));
  // The 0xFF shows that nothing is escaped here; a telnet line would send it twice.
  bench.Send("Hi\xFF\r\n");
  bench.Idle();
  EXPECT_EQ(ReadAvailable(caller_fd()), "Hi\xFF\r\n");
  WriteAll(caller_fd(), "3\r\n\x7F");
  bench.Idle();
  EXPECT_EQ(bench.Received(), "3\r\n\x7F");  // raw: the door itself takes CR LF as one Enter
}

TEST_F(SocketLine, ATelnetLineSpeaksTelnet) {
  LineBench bench(std::make_unique<host::FdLine>(door_fd(), door_fd(), true, host::LineOptions{true}));
  bench.Idle();
  // Taking the opening offers off the socket here also keeps them out of the next comparison.
  EXPECT_EQ(ReadAvailable(caller_fd()), "\xFF\xFB\x01\xFF\xFB\x03");  // WILL ECHO, WILL SGA
  bench.Send("\xFF");
  bench.Idle();
  EXPECT_EQ(ReadAvailable(caller_fd()), "\xFF\xFF");
  // The literal is split because a hex escape runs on through every hex digit: joined, \x01 and
  // the 3 would be read as one escape. The first three bytes are the caller's DO ECHO, which must
  // not reach the door.
  WriteAll(caller_fd(), "\xFF\xFD\x01" "3\r\n\x7F");
  bench.Idle();
  EXPECT_EQ(bench.Received(), "3\r\n\x7F");  // the door takes CR LF as one Enter, DEL as a rub-out
}

// The trace tells each read as it came off the wire and as the UART got it,
// each write as it went out, and the hang-up.
TEST_F(SocketLine, ATracedLineTellsWhatCameAndWent) {
  testing_support::TempDir dir;
  const std::string path = dir.path() + "/trace.log";
  std::string error;
  std::unique_ptr<host::Trace> trace = host::Trace::Open(path, error);
  ASSERT_TRUE(trace) << error;
  LineBench bench(
      std::make_unique<host::FdLine>(door_fd(), door_fd(), true, host::LineOptions{true, host::Charset::kUtf8}));
  bench.line->TraceTo(trace.get(), "COM1");
  bench.Idle();
  ReadAvailable(caller_fd());
  // C3 A9 is é in UTF-8 and 82 in code page 437, so this read shows both the telnet command being
  // removed and the character being converted.
  WriteAll(caller_fd(), "\xFF\xFD\x01\xC3\xA9\r\n");  // DO ECHO, then é and Enter
  bench.Idle();
  EXPECT_EQ(bench.Received(), "\x82\r\n");
  bench.Send("\x82");
  bench.Idle();
  ReadAvailable(caller_fd());
  CloseCaller();
  bench.Idle();
  // Raw strings, because the trace holds the escapes as visible text. The whole list is compared,
  // so an extra event, such as one for the empty read at the hang-up, would fail the test.
  EXPECT_EQ(testing_support::TraceEvents(path), (std::vector<std::string>{
                                                    R"(COM1 out "\xff\xfb\x01\xff\xfb\x03")",
                                                    R"(COM1 in "\xff\xfd\x01\xc3\xa9\r\n" gives "\x82\r\n")",
                                                    R"(COM1 out "\xc3\xa9")",
                                                    "COM1 hung up",
                                                }));
}

TEST_F(SocketLine, EndOfFileDropsTheCarrier) {
  LineBench bench(std::make_unique<host::FdLine>(door_fd(), door_fd(), true, host::LineOptions{}));
  EXPECT_EQ(bench.Carrier(), 1);
  CloseCaller();
  bench.Idle();
  EXPECT_EQ(bench.Carrier(), 0);
  // Nothing is expected of these bytes; the point is that sending and pumping after the hang-up
  // still return normally.
  bench.Send("into nothing");
  bench.Idle();
}

TEST_F(SocketLine, AFloodingCallerCostsBoundedMemory) {
  // Declared before the machine, so the line is destroyed after the machine it is installed in.
  auto owned = std::make_unique<host::FdLine>(door_fd(), door_fd(), true, host::LineOptions{});
  host::FdLine& line = *owned;
  TestBbs bbs;  // the port is never opened: nobody takes the bytes
  // The line is not added as a host part, so the explicit Pump() calls below are what moves its
  // input.
  bbs.machine.InstallUart(1, line);
  std::string flood(64 * 1024, 'x');
  fcntl(caller_fd(), F_SETFL, O_NONBLOCK);
  ssize_t written = write(caller_fd(), flood.data(), flood.size());
  // The socket must have taken more than the line can hold, or the test would prove nothing about
  // the limit.
  ASSERT_GT(written, static_cast<ssize_t>(host::LineEndpoint::kInputCapacity));
  for (int i = 0; i < 10; ++i) line.Pump();
  std::vector<pollfd> fds;
  line.PrepareWait(fds);
  EXPECT_TRUE(fds.empty()) << "a full line asks for no more input";
  // What stayed in the socket is still there, unread.
  char buf[65536];
  // Peeking counts the bytes without consuming them, and the buffer is as large as the flood, so
  // one call has room for all that is left.
  ssize_t left = recv(door_fd(), buf, sizeof buf, MSG_DONTWAIT | MSG_PEEK);
  // The line may have taken its capacity and one byte more. Were the capacity 4096, then of 65536
  // bytes written at least 61439 would have to remain.
  EXPECT_GE(left + static_cast<ssize_t>(host::LineEndpoint::kInputCapacity) + 1, written);
}

TEST_F(SocketLine, PollsForOutputOnlyWhileSomeIsPending) {
  LineBench bench(std::make_unique<host::FdLine>(door_fd(), door_fd(), true, host::LineOptions{}));
  std::vector<pollfd> fds;
  bench.line->PrepareWait(fds);
  ASSERT_EQ(fds.size(), 1u);
  EXPECT_EQ(fds[0].events, POLLIN);
  // Fill the socket so that output stays pending.
  fcntl(caller_fd(), F_SETFL, O_NONBLOCK);
  std::string big(8000, 'y');
  // Offers 1,600,000 bytes to a caller who reads none of them, far more than the socket takes, so
  // that output is left pending.
  for (int i = 0; i < 200; ++i) {
    bench.Send(big);
    bench.line->Pump();
  }
  fds.clear();
  bench.line->PrepareWait(fds);
  ASSERT_EQ(fds.size(), 1u);
  // While the caller reads nothing, nothing more is read from him either.
  EXPECT_EQ(fds[0].events, POLLOUT);
  ReadAvailable(caller_fd());
  bench.line->Pump();
  fds.clear();
  bench.line->PrepareWait(fds);
  ASSERT_EQ(fds.size(), 1u);
  // Only the input bit is checked, since output may still be pending after one pump and ask for
  // POLLOUT as well.
  EXPECT_EQ(fds[0].events & POLLIN, POLLIN);
}

// The door's output outruns a slow reader: the wire buffer fills, the UART
// holds THR and the ring stops draining, and as the reader takes a little at
// a time the buffer empties from its front and fills again behind. Every
// byte arrives once, in order, in the line's coding.
TEST_F(SocketLine, OutputBackedUpBehindASlowReaderArrivesWholeAndInOrder) {
  struct Case {
    const char* name;
    host::LineOptions options;
  };
  const Case cases[] = {
      {"raw", host::LineOptions{}},
      {"telnet", host::LineOptions{true}},
      {"UTF-8", host::LineOptions{false, host::Charset::kUtf8}},
  };
  std::string text;
  // Seven is odd, so each run of 256 bytes holds every value once, 0xFF included. The i / 256 term
  // shifts each run by one (byte 0 is 0, byte 256 is 1), so a lost, repeated or swapped block
  // shows up.
  for (int i = 0; i < 60000; ++i) text.push_back(static_cast<char>((i * 7 + i / 256) & 0xFF));
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    int fds[2];
    ASSERT_EQ(socketpair(AF_UNIX, SOCK_STREAM, 0, fds), 0);
    int small = 4096;  // so that the socket is full long before the text has gone
    setsockopt(fds[0], SOL_SOCKET, SO_SNDBUF, &small, sizeof small);
    LineBench bench(std::make_unique<host::FdLine>(fds[0], fds[0], true, c.options));
    std::string want;
    if (c.options.telnet) {
      host::TelnetCodec codec;
      // The expected stream begins with the codec's opening offers, as the line's does, and
      // encodes the text in one go; the line must produce the same bytes however its output was
      // cut up.
      codec.Start(want);
      codec.Encode(text, want);
    } else if (c.options.charset == host::Charset::kUtf8) {
      for (char ch : text) host::AppendCp437AsUtf8(static_cast<uint8_t>(ch), want);
    } else {
      want = text;
    }
    std::string got;
    char buf[1000];
    auto read_a_little = [&] {
      ssize_t n = recv(fds[1], buf, sizeof buf, MSG_DONTWAIT);
      if (n > 0) got.append(buf, static_cast<size_t>(n));
    };
    auto queued = [&] {
      int16_t port = 1, count = 0, status = 0;
      bench.bbs.driver.PortSendQueued(port, count, status);
      return count;
    };
    bool backed_up = false;
    for (size_t at = 0; at < text.size(); at += 4000) {
      // Waits until fewer than 4096 bytes are queued before adding 4000, so the queue never holds
      // more than 8095. Each turn frees at most 1000 bytes of the socket, which keeps the reader
      // slow.
      while (queued() >= 4096) {
        backed_up = true;
        read_a_little();
        bench.Idle();
      }
      bench.Send(text.substr(at, 4000));
    }
    // The limit on turns makes a lost byte end in a failed comparison instead of an endless loop.
    for (int i = 0; i < 10000 && got.size() < want.size(); ++i) {
      read_a_little();
      bench.Idle();
    }
    EXPECT_TRUE(backed_up) << "the line never held the ring back";
    EXPECT_EQ(got.size(), want.size());
    // Compared as a truth value so that a failure does not print both long strings.
    EXPECT_TRUE(got == want) << "the bytes differ";
    close(fds[1]);
  }
}

TEST(PipeLine, APipePairIsALineAndItsEndsAreHangUps) {
  std::signal(SIGPIPE, SIG_IGN);
  int in[2], out[2];
  ASSERT_EQ(pipe(in), 0);
  ASSERT_EQ(pipe(out), 0);
  {
    LineBench bench(std::make_unique<host::FdLine>(in[0], out[1], true, host::LineOptions{}));
    WriteAll(in[1], "ab");
    bench.Idle();
    EXPECT_EQ(bench.Received(), "ab");
    bench.Send("cd");
    bench.Idle();
    EXPECT_EQ(ReadAvailable(out[0]), "cd");
    // The input pipe stays open, so the hang-up can be noticed only through the failing write.
    close(out[0]);  // nobody reads the door's output any more
    bench.Send("ef");
    bench.Idle(2);
    EXPECT_EQ(bench.Carrier(), 0);
  }
  close(in[1]);
}

TEST(PtyLine, ATerminalIsRawForTheVisitAndRestoredAfter) {
  // O_NOCTTY keeps the pty from becoming the test program's controlling terminal, where a hang-up
  // or Ctrl-C would reach the program itself.
  int master = posix_openpt(O_RDWR | O_NOCTTY);
  ASSERT_GE(master, 0);
  ASSERT_EQ(grantpt(master), 0);
  ASSERT_EQ(unlockpt(master), 0);
  int slave = open(ptsname(master), O_RDWR | O_NOCTTY);
  ASSERT_GE(slave, 0);
  termios before{};
  tcgetattr(slave, &before);
  // Makes sure the terminal starts out cooked; otherwise finding it raw later would show nothing.
  ASSERT_TRUE(before.c_lflag & ECHO);
  int flags_before = fcntl(slave, F_GETFL);
  {
    // Passed as not owned, so the descriptor stays open and its settings can still be read after
    // the shutdown.
    LineBench bench(std::make_unique<host::FdLine>(slave, slave, false, host::LineOptions{}));
    termios raw{};
    tcgetattr(slave, &raw);
    EXPECT_FALSE(raw.c_lflag & (ECHO | ICANON | ISIG));
    EXPECT_FALSE(raw.c_iflag & (ICRNL | IXON));
    EXPECT_FALSE(raw.c_oflag & OPOST);
    EXPECT_EQ(raw.c_cflag & CSIZE, static_cast<tcflag_t>(CS8));
    // In the terminal's usual mode CR would become LF, Ctrl-C would be a signal, and the x would
    // wait for the end of its line.
    WriteAll(master, "\r\x03x");  // CR stays CR, Ctrl-C is a character
    bench.Idle();
    EXPECT_EQ(bench.Received(), "\r\x03x");
    bench.Send("\r\n");
    bench.Idle();
    EXPECT_EQ(ReadAvailable(master), "\r\n");
    bench.bbs.machine.Shutdown();
    termios after{};
    tcgetattr(slave, &after);
    EXPECT_EQ(after.c_lflag, before.c_lflag);
    EXPECT_EQ(after.c_iflag, before.c_iflag);
    // The status flags must match too, which means the non-blocking mode set for the visit is gone
    // again.
    EXPECT_EQ(fcntl(slave, F_GETFL), flags_before);
  }
  close(master);
  close(slave);
}

TEST(PtyLine, ClosingTheOtherSideDropsTheCarrier) {
  int master = posix_openpt(O_RDWR | O_NOCTTY);
  ASSERT_GE(master, 0);
  grantpt(master);
  unlockpt(master);
  std::string error;
  auto device = host::SerialDeviceLine::Open(ptsname(master), host::LineOptions{}, error);
  ASSERT_TRUE(device) << error;
  // Taken before the pointer is moved into the bench; the object itself stays where it is, so the
  // reference remains good.
  host::SerialDeviceLine& line = *device;
  LineBench bench(std::move(device));
  // A pty has no carrier signal to read, so the drop below has to come from the descriptor itself.
  EXPECT_FALSE(line.has_modem_lines());
  termios t{};
  tcgetattr(line.write_fd(), &t);
  EXPECT_EQ(cfgetospeed(&t), static_cast<speed_t>(B9600));  // the UART's divisor 12
  EXPECT_EQ(bench.Carrier(), 1);
  close(master);
  bench.Idle(2);
  EXPECT_EQ(bench.Carrier(), 0);
}

TEST(SerialDevice, DivisorsMapToTheNearestSpeed) {
  // The speed is 115200 divided by the divisor. Divisor 57 gives about 2021, which is nearer to
  // 1800 than to 2400; 1047 gives about 110.
  const std::pair<uint16_t, speed_t> cases[] = {{1, B115200}, {2, B57600}, {3, B38400}, {6, B19200},
                                                {12, B9600},  {48, B2400}, {57, B1800}, {1047, B110}};
  for (auto [divisor, speed] : cases) EXPECT_EQ(host::SpeedForDivisor(divisor), speed) << divisor;
  std::string error;
  EXPECT_EQ(host::SerialDeviceLine::Open("/nonexistent/ttyS9", host::LineOptions{}, error), nullptr);
  EXPECT_NE(error.find("cannot open /nonexistent/ttyS9"), std::string::npos);
  // This device opens but is no terminal, a different failure from the one above. The exact match
  // also shows that the earlier error text was replaced, not added to.
  EXPECT_EQ(host::SerialDeviceLine::Open("/dev/null", host::LineOptions{}, error), nullptr);
  EXPECT_EQ(error, "/dev/null is not a serial device");
}

TEST(ListenLine, WaitsForOneCallerWhenThePortOpens) {
  std::string error;
  // Port 0 lets the system pick a free one, which bound_port() then tells; -1 stands for no wake
  // descriptor.
  auto listen = host::ListenLine::Listen("127.0.0.1", "0", host::LineOptions{}, -1, error);
  ASSERT_TRUE(listen) << error;
  host::ListenLine& line = *listen;
  int port = line.bound_port();
  ASSERT_GT(port, 0);
  int client = socket(AF_INET, SOCK_STREAM, 0);
  // Connects from a second thread because the bench's constructor waits for the caller on this
  // one.
  std::thread caller([&] {
    sockaddr_in a{};
    a.sin_family = AF_INET;
    a.sin_port = htons(static_cast<uint16_t>(port));
    a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    connect(client, reinterpret_cast<sockaddr*>(&a), sizeof a);
  });
  LineBench bench(std::move(listen));  // the open raises DTR: the line answers
  caller.join();
  EXPECT_TRUE(line.answered());
  EXPECT_EQ(bench.Carrier(), 1);
  // The options did not ask for telnet, yet the offers come: an accepted connection speaks it
  // regardless.
  EXPECT_EQ(ReadAvailable(client), "\xFF\xFB\x01\xFF\xFB\x03");
  bench.Send("Welcome\r\n");
  bench.Idle();
  EXPECT_EQ(ReadAvailable(client), "Welcome\r\n");
  WriteAll(client, "y\r\0");
  bench.Idle();
  EXPECT_EQ(bench.Received(), "y\r");
  close(client);
  bench.Idle(2);
  EXPECT_EQ(bench.Carrier(), 0);
}

TEST(ListenLine, AWakeEndsTheWaitWithoutACaller) {
  int wake[2];
  ASSERT_EQ(pipe(wake), 0);
  std::string error;
  auto listen = host::ListenLine::Listen("127.0.0.1", "0", host::LineOptions{}, wake[0], error);
  ASSERT_TRUE(listen) << error;
  host::ListenLine& line = *listen;
  // The byte is in the pipe before the port opens, so the wait finds it at once; with no caller
  // coming, nothing else here would end it.
  WriteAll(wake[1], "!");
  LineBench bench(std::move(listen));
  EXPECT_FALSE(line.answered());
  EXPECT_EQ(bench.Carrier(), 0);
  close(wake[0]);
  close(wake[1]);
}

TEST(ListenLine, AddressForms) {
  struct Case {
    const char* text;
    bool ok;
    const char* address;
    const char* port;
  };
  // A bare port gets the loopback address, and brackets are taken off an IPv6 address. An empty
  // text, a missing host or port, a port above 65535 and trailing letters are refused.
  const Case cases[] = {{"2323", true, "127.0.0.1", "2323"},    {"0.0.0.0:23", true, "0.0.0.0", "23"},
                        {"[::1]:2323", true, "::1", "2323"},     {"localhost:99", true, "localhost", "99"},
                        {"", false, "", ""},                     {":23", false, "", ""},
                        {"host:", false, "", ""},                {"70000", false, "", ""},
                        {"12ab", false, "", ""}};
  for (const Case& c : cases) {
    std::string address, port;
    EXPECT_EQ(host::SplitListenAddress(c.text, address, port), c.ok) << c.text;
    if (c.ok) {
      EXPECT_EQ(address, c.address) << c.text;
      EXPECT_EQ(port, c.port) << c.text;
    }
  }
}

TEST_F(SocketLine, AHangUpSignalDropsTheCarrier) {
  LineBench bench(std::make_unique<host::FdLine>(door_fd(), door_fd(), true, host::LineOptions{}));
  std::string error;
  std::unique_ptr<host::SignalWatch> watch = host::SignalWatch::Watch(bench.bbs.machine, error);
  // The watch must be in place before the signal is raised, since SIGHUP by default ends the
  // program.
  ASSERT_TRUE(watch) << error;
  host::LineEndpoint* line = bench.line.get();
  // The caller's end stays open throughout, so the lost carrier can come only from this callback.
  watch->OnHangup([line] { line->HangUp(); });
  raise(SIGHUP);
  watch->Drain();
  EXPECT_TRUE(watch->hung_up());
  bench.Idle();
  EXPECT_EQ(bench.Carrier(), 0);
}

}  // namespace
