#pragma once
// The built door on the local console inside a private tmux server, 80x25,
// on the fast clock: the pane read back as text, keys sent as tmux sends them.

#include <string>

namespace testing_support {

class SampleBbs;

class TmuxDoor {
 public:
  /// Starts `env... lorvo args` in the BBS directory.
  TmuxDoor(const SampleBbs& bbs, const std::string& env = "", const std::string& args = "DOORCONF.CFG");
  /// Starts it in a directory of the test's own; `tmux_options` are tmux
  /// commands run before the pane starts ("set -g alternate-screen off").
  TmuxDoor(const std::string& dir, const std::string& env, const std::string& args = "DOORCONF.CFG",
           const std::string& tmux_options = "");
  ~TmuxDoor();
  /// The pane's text, one line per row.
  std::string Screen() const;
  /// One row of the pane, counted from 1.
  std::string Row(int row) const;
  /// Waits until the pane shows the text; false after the timeout.
  bool WaitFor(const std::string& text, double timeout_s = 20) const;
  /// Waits until one column of a row shows the character; false after the timeout.
  bool WaitForCell(int row, int column, char c, double timeout_s = 5) const;
  /// tmux key names, as `send-keys` takes them (F4, M-x, Enter, "5").
  void Keys(const std::string& keys) const;
  /// The pane's title, as the terminal's title sequences would set it.
  std::string Title() const;
  /// True once the door has ended (the pane's command printed its status).
  bool Ended() const;

 private:
  std::string Tmux(const std::string& args) const;
  std::string socket_;
};

}  // namespace testing_support
