/*
 * Checks how the LORVO_LOCAL setting decides whether a wired machine gets a console. The tests go
 * through Wire, which puts the settings into the environment, wires a machine on a manual clock,
 * opens the console if the wiring succeeded and reports the verdict, the message and the number of
 * consoles. The environment belongs to the whole process, so Settings restores it when each call
 * ends.
 */
#include "host/wiring.h"

#include "host/console.h"

#include <gtest/gtest.h>
#include <pty.h>
#include <unistd.h>

#include <cstdlib>
#include <map>
#include <optional>
#include <string>

#include "pc/clock.h"
#include "pc/machine.h"
#include "test_waiter.h"

namespace host {
namespace {

/// Sets host settings for one test and puts the old values back afterwards.
class Settings {
 public:
  using Values = std::map<std::string, std::optional<std::string>>;
  // An empty optional unsets the variable. The old value is copied into a string before Set runs,
  // since the pointer from getenv may not survive setenv.
  explicit Settings(const Values& values) {
    for (auto& [name, value] : values) {
      const char* old = std::getenv(name.c_str());
      saved_[name] = old ? std::optional<std::string>(old) : std::nullopt;
      Set(name, value);
    }
  }
  ~Settings() {
    for (auto& [name, value] : saved_) Set(name, value);
  }

 private:
  static void Set(const std::string& name, const std::optional<std::string>& value) {
    if (value)
      setenv(name.c_str(), value->c_str(), 1);
    else
      unsetenv(name.c_str());
  }
  Values saved_;
};

struct Outcome {
  bool ok;
  std::string error;
  size_t parts;  ///< consoles among the host parts
};

Outcome Wire(const std::optional<std::string>& local, const std::optional<std::string>& com1 = {}) {
  // Declared first, so it is destroyed last: the old environment comes back only after the wiring
  // and the machine are gone. LORVO_COM2 is unset so that the shell running the tests cannot add a
  // line.
  Settings settings(Settings::Values{
      {"LORVO_LOCAL", local}, {"LORVO_COM1", com1}, {"LORVO_COM2", std::nullopt}});
  pc::ManualClock clock;
  testing_support::TestWaiter waiter(clock);
  pc::Machine machine(clock, waiter, "/");
  std::unique_ptr<Wiring> wiring = WireMachine(machine);
  // The console is checked at wiring and takes its terminal once the door has started.
  if (wiring->ok && !OpenConsole(machine, *wiring)) wiring->ok = false;
  // The parts also hold the signal watch and the lines, so only those that cast to Console count.
  size_t consoles = 0;
  for (const auto& part : wiring->parts)
    if (dynamic_cast<Console*>(part.get())) ++consoles;
  return {wiring->ok, wiring->error, consoles};
}

TEST(WireLocalConsole, NoneMeansNoConsole) {
  Outcome none = Wire("none");
  EXPECT_TRUE(none.ok) << none.error;
  EXPECT_EQ(none.parts, 0u);
  // Unset, with a caller on stdio the terminal is the caller's, not the sysop's.
  Outcome stdio = Wire(std::nullopt, "stdio");
  EXPECT_TRUE(stdio.ok) << stdio.error;
  EXPECT_EQ(stdio.parts, 0u);
}

TEST(WireLocalConsole, BadSettingsAreReportedClearly) {
  Outcome word = Wire("console");
  EXPECT_FALSE(word.ok);
  EXPECT_EQ(word.error, "LORVO_LOCAL=console is not tty, none or a terminal device path");
  Outcome file = Wire("/dev/null");
  EXPECT_FALSE(file.ok);
  EXPECT_EQ(file.error,
            "LORVO_LOCAL=/dev/null: /dev/null is not a terminal; "
            "LORVO_LOCAL=none runs the door without the console");
  EXPECT_EQ(file.parts, 0u);
}

TEST(WireLocalConsole, ADevicePathGetsTheConsole) {
  // A pseudo-terminal gives a real terminal device without needing one on the test machine; both
  // ends stay open until Wire has returned.
  int master = -1, slave = -1;
  char name[256] = {};
  ASSERT_EQ(openpty(&master, &slave, name, nullptr, nullptr), 0);
  Settings term(Settings::Values{{"TERM", "xterm-256color"}});
  Outcome device = Wire(std::string(name));
  EXPECT_TRUE(device.ok) << device.error;
  EXPECT_EQ(device.parts, 1u);
  close(master);
  close(slave);
}

}  // namespace
}  // namespace host
