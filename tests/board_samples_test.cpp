// The board samples as the boards read them: Synchronet's installer takes
// install-xtrn.ini's `type` and `settings` by the names its JavaScript
// definitions give, and stops at a name they lack; the shell samples find
// every file they name in the sample folder they ship in.
#include <gtest/gtest.h>

#include <map>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include "harness.h"
#include "tools/caller_texts.h"
#include "tools/screen_check.h"
#include "pc/text.h"

namespace {

using testing_support::ReadFile;
using testing_support::SourcePath;

// The external-program names of the board's exec/load/sbbsdefs.js that a door
// may use (those seen in the board's own definitions). Standard I/O is
// XTRN_IO_INTS there; the C header's XTRN_STDIO has no JavaScript name, and the
// installer aborts on it.
const std::set<std::string> kDropFileTypes = {"XTRN_DOOR32",  "XTRN_GAP",  "XTRN_PCBOARD",
                                              "XTRN_WILDCAT", "XTRN_RBBS", "XTRN_RBBS1"};
const std::set<std::string> kSettings = {"XTRN_NATIVE",     "XTRN_IO_INTS",  "XTRN_MULTIUSER", "XTRN_NODISPLAY",
                                         "XTRN_BIN",        "XTRN_UTF8",     "XTRN_LWRCASE",   "XTRN_STARTUPDIR",
                                         "XTRN_REALNAME",   "XTRN_MODUSERDAT"};

using Section = std::map<std::string, std::string>;

/// The sections of an .ini file by name ("" for the root keys).
std::map<std::string, Section> ReadIni(const std::string& text) {
  std::map<std::string, Section> sections;
  std::string current;
  std::istringstream in(text);
  for (std::string line; std::getline(in, line);) {
    std::string_view trimmed = pc::Trimmed(line, " \t\r");
    if (trimmed.empty() || trimmed[0] == ';') continue;
    if (trimmed.front() == '[' && trimmed.back() == ']') {
      current = std::string(trimmed.substr(1, trimmed.size() - 2));
      continue;
    }
    size_t equals = trimmed.find('=');
    if (equals == std::string_view::npos) continue;
    sections[current][std::string(pc::Trimmed(trimmed.substr(0, equals), " \t"))] =
        std::string(pc::Trimmed(trimmed.substr(equals + 1), " \t"));
  }
  return sections;
}

/// The names of an expression such as `XTRN_NATIVE | XTRN_IO_INTS`.
std::vector<std::string> Names(const std::string& expression) {
  std::vector<std::string> names;
  std::istringstream in(expression);
  for (std::string name; std::getline(in, name, '|');) names.emplace_back(pc::Trimmed(name, " \t"));
  return names;
}

/// Each program of an installer's .ini as the installer takes it.
void ExpectInstallerKnowsEveryName(const std::map<std::string, Section>& sections) {
  int programs = 0;
  for (const auto& [name, keys] : sections) {
    if (name.rfind("prog:", 0) != 0) continue;
    ++programs;
    SCOPED_TRACE(name);
    EXPECT_LE(name.size() - 5, 16u) << "a program's code has at most 16 characters";
    EXPECT_LE(keys.at("name").size(), 40u);
    EXPECT_LE(keys.at("cmd").size(), 100u);
    for (const std::string& type : Names(keys.at("type"))) EXPECT_TRUE(kDropFileTypes.count(type)) << type;
    std::set<std::string> settings;
    for (const std::string& setting : Names(keys.at("settings"))) {
      EXPECT_TRUE(kSettings.count(setting)) << setting;
      settings.insert(setting);
    }
    // The door is a native program with the caller on standard I/O; binary
    // mode would keep the board from turning CP437 into UTF-8 for its callers.
    EXPECT_TRUE(settings.count("XTRN_NATIVE"));
    EXPECT_TRUE(settings.count("XTRN_IO_INTS"));
    EXPECT_FALSE(settings.count("XTRN_BIN"));
  }
  EXPECT_EQ(programs, 1);
}

TEST(BoardSamples, SynchronetInstallerKnowsEveryName) {
  for (const char* file : {"examples/synchronet/install-xtrn.ini", "examples/league/install-xtrn.ini"}) {
    SCOPED_TRACE(file);
    ExpectInstallerKnowsEveryName(ReadIni(ReadFile(SourcePath(file))));
  }
}

// The inetd script and the systemd unit run the door on the files of their own
// sample folder: every drop file they name ships beside them.
TEST(BoardSamples, TelnetListenersNameOnlyShippedFiles) {
  for (const char* sample : {"examples/inetd/lorvo-inetd", "examples/inetd/lorvo@.service"}) {
    SCOPED_TRACE(sample);
    std::string text = ReadFile(SourcePath(sample));
    size_t option = text.find("--drop-file ");
    ASSERT_NE(option, std::string::npos);
    std::string drop = text.substr(option + 12, text.find(' ', option + 12) - option - 12);
    std::string name = drop.substr(drop.rfind('/') + 1);
    EXPECT_FALSE(ReadFile(SourcePath("examples/inetd/" + name)).empty()) << drop;
    EXPECT_EQ(drop.find("guest/"), std::string::npos) << "no folder the sample lacks";
  }
}

// The sample of a sysop's own screens and words is as sound as the tool's
// check asks: the door shows every text and screen it gives.
TEST(BoardSamples, TheOwnWordsSampleIsSound) {
  const std::string dir = SourcePath("examples/own-words/");
  size_t given = 0;
  EXPECT_TRUE(tools::CheckTextFile(ReadFile(dir + "LORVO.LNG"), tools::AllTextRows(), &given).empty());
  EXPECT_GT(given, 40u);
  EXPECT_TRUE(tools::CheckScreenFile(ReadFile(dir + "TITLE.ANS"), false).empty());
  EXPECT_TRUE(tools::CheckScreenFile(ReadFile(dir + "TITLE.ASC"), true).empty());
}

}  // namespace
