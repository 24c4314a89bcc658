/*
 * Drives the door by running shell commands against a tmux server of its own, so what a test sees
 * is text tmux has already rendered. The constructor starts a detached session under a socket name
 * that each later command repeats, and the destructor ends that server. Nothing is cached: every
 * look at the screen captures the pane again, and the waits are polling loops over such captures.
 */
#include "tmux_door.h"

#include <unistd.h>

#include <chrono>
#include <cstdint>
#include <cstdlib>
#include <thread>

#include "board.h"
#include "door_process.h"

namespace testing_support {

TmuxDoor::TmuxDoor(const SampleBbs& bbs, const std::string& env, const std::string& args)
    : TmuxDoor(bbs.path(), env, args) {}

TmuxDoor::TmuxDoor(const std::string& dir, const std::string& env, const std::string& args,
                   const std::string& tmux_options)
    // Unique among the doors alive at once, on threads of one test too.
    : socket_("lorvo-test-" + std::to_string(getpid()) + "-" + std::to_string(reinterpret_cast<uintptr_t>(this)) +
              "-" + std::to_string(std::chrono::steady_clock::now().time_since_epoch().count() % 1000000)) {
  std::string clock;
  // These come before the caller's env in the command, and env lets the later of two assignments
  // win, so a test can override a clock setting.
  for (const auto& [name, value] : DoorSettings({}, kFastClockRate)) clock += name + "='" + value + "' ";
  // The backslash keeps the outer shell from expanding $? inside the double quotes; the pane's
  // shell expands it once the door has ended. The sleep holds the pane open so that the status can
  // still be read.
  std::string command = "cd " + dir + " && env LORVO_LOCAL=tty TERM=xterm-256color " + clock + env + " " +
                        LorvoBinary() + " " + args + "; echo LORVO-EXIT=\\$?; sleep 60";
  std::string options = tmux_options.empty() ? "" : "start-server \\; " + tmux_options + " \\; ";
  Tmux(options + "new-session -d -x 80 -y 25 \"" + command + "\"");
}

TmuxDoor::~TmuxDoor() {
  Tmux("kill-server");
  // tmux leaves its socket file behind.
  const char* tmpdir = std::getenv("TMUX_TMPDIR");
  std::string dir = std::string(tmpdir && *tmpdir ? tmpdir : "/tmp") + "/tmux-" + std::to_string(getuid());
  unlink((dir + "/" + socket_).c_str());
}

std::string TmuxDoor::Tmux(const std::string& args) const {
  return Shell("env -u TMUX tmux -L " + socket_ + " " + args + " 2>/dev/null");
}

std::string TmuxDoor::Screen() const { return Tmux("capture-pane -p"); }

std::string TmuxDoor::Row(int row) const {
  std::string screen = Screen();
  size_t at = 0;
  // Each pass steps over one newline, so row 3 starts after the second. A row past the end gives
  // an empty string.
  for (int r = 1; r < row && at != std::string::npos; ++r) {
    at = screen.find('\n', at);
    if (at != std::string::npos) ++at;
  }
  if (at == std::string::npos || at >= screen.size()) return {};
  return screen.substr(at, screen.find('\n', at) - at);
}

bool TmuxDoor::WaitFor(const std::string& text, double timeout_s) const {
  auto end = std::chrono::steady_clock::now() + std::chrono::duration<double>(timeout_s);
  while (std::chrono::steady_clock::now() < end) {
    if (Screen().find(text) != std::string::npos) return true;
    std::this_thread::sleep_for(std::chrono::milliseconds(50));
  }
  return false;
}

bool TmuxDoor::WaitForCell(int row, int column, char c, double timeout_s) const {
  auto end = std::chrono::steady_clock::now() + std::chrono::duration<double>(timeout_s);
  while (std::chrono::steady_clock::now() < end) {
    std::string text = Row(row);
    // The column counts bytes from 1, so it equals the screen column only where the text before it
    // is ASCII. The size test comes first because a captured row can be shorter than the pane.
    if (static_cast<int>(text.size()) >= column && text[static_cast<size_t>(column - 1)] == c) return true;
    std::this_thread::sleep_for(std::chrono::milliseconds(50));
  }
  return false;
}

// The keys go unquoted through the shell, so "F4 Enter" sends two keys, and a character special to
// the shell needs its own quoting.
void TmuxDoor::Keys(const std::string& keys) const { Tmux("send-keys " + keys); }

std::string TmuxDoor::Title() const { return Tmux("display-message -p '#{pane_title}'"); }

bool TmuxDoor::Ended() const { return Screen().find("LORVO-EXIT=") != std::string::npos; }

}  // namespace testing_support
