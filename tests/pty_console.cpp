/*
 * Keeps a pty pair open and drains its master side on a background thread into a mutex-guarded
 * string, which Output copies and WaitFor searches. Keys and window sizes go straight to the
 * master. The thread borrows that descriptor, so it has to be joined before the descriptor is
 * closed.
 */
#include "pty_console.h"

#include <sys/ioctl.h>
#include <poll.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>
#include <mutex>
#include <thread>

#include "door_process.h"

namespace testing_support {

struct PtyConsole::Reader {
  explicit Reader(int fd) : thread([this, fd] { Run(fd); }) {}
  ~Reader() {
    stop = true;
    thread.join();
  }
  void Run(int fd) {
    char buf[65536];
    while (!stop) {
      pollfd p{fd, POLLIN, 0};
      // The 20 ms limit lets the loop notice `stop` on a silent terminal; an endless poll would
      // hang the join in ~Reader.
      if (poll(&p, 1, 20) <= 0) continue;
      ssize_t n = read(fd, buf, sizeof buf);
      if (n > 0) {
        std::lock_guard<std::mutex> lock(mutex);
        output.append(buf, static_cast<size_t>(n));
      } else if (n < 0 && errno != EAGAIN && errno != EINTR) {
        // A hung-up pty makes poll return at once, so without this sleep the loop would spin.
        usleep(20000);  // nobody on the other side just now
      }
    }
  }
  mutable std::mutex mutex;
  std::string output;
  std::atomic<bool> stop{false};
  // Declared last, so the mutex, string and flag exist before Run touches them.
  std::thread thread;
};

PtyConsole::PtyConsole() {
  if (!PtyPair(master_, slave_, &device_)) return;
  reader_ = std::make_unique<Reader>(master_);
}

PtyConsole::~PtyConsole() {
  reader_.reset();
  if (master_ >= 0) close(master_);
  if (slave_ >= 0) close(slave_);
}

std::vector<std::pair<std::string, std::string>> PtyConsole::Environment() {
  return {{"TERM", "xterm-256color"}, {"LANG", "C.UTF-8"}, {"LC_ALL", "C.UTF-8"}};
}

void PtyConsole::Type(const std::string& keys) const {
  if (master_ >= 0 && write(master_, keys.data(), keys.size()) < 0) {
  }
}

void PtyConsole::HangUp() {
  // This discards the collected output too: afterwards Output is empty and WaitFor can only time
  // out.
  reader_.reset();
  if (master_ >= 0) close(master_);
  master_ = -1;
  if (slave_ >= 0) close(slave_);
  slave_ = -1;
}

void PtyConsole::Resize(int rows, int columns) const {
  winsize size{};
  size.ws_row = static_cast<unsigned short>(rows);
  size.ws_col = static_cast<unsigned short>(columns);
  if (master_ >= 0) ioctl(master_, TIOCSWINSZ, &size);
}

std::string PtyConsole::Output() const {
  if (!reader_) return {};
  std::lock_guard<std::mutex> lock(reader_->mutex);
  return reader_->output;
}

bool PtyConsole::WaitFor(const std::string& text, double seconds, size_t from) const {
  double end = NowSeconds() + seconds;
  while (NowSeconds() < end) {
    std::string out = Output();
    if (out.size() > from && out.find(text, from) != std::string::npos) return true;
    usleep(20000);
  }
  return false;
}

}  // namespace testing_support
