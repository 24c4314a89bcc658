#pragma once
// The host settings, one row each: how the door is cabled to this host. The
// door's command line, its --help and the wiring go by this table, and a test
// holds the manual page to it; no setting is named anywhere else. A setting is
// an environment variable or an option (the option wins); --drop-file is an
// option only.
//
// Adding a setting: a row here (and its place in kHostSettings), then the
// code that reads it through its row, `ValueOf(setting, kRow)`. An on/off
// setting (an option without a value) is on when set: its option sets it to 1.
// The daily challenge keeps its settings' rows in daily/settings.h, in the
// same form; main.cpp hands the door's parser both tables.

#include <functional>
#include <string>

#include "host/options.h"
#include "pc/option.h"

namespace host {

using pc::HostSetting;
using pc::kFlagOn;

inline constexpr HostSetting kDropFile{{"drop-file", 0, "PATH", "the drop file"},
                                       nullptr,
                                       "its path, absolute or from the door's directory",
                                       "line 1 of DOORCONF.CFG"};
inline constexpr HostSetting kCom1{
    {"com1", 0, "SPEC", "COM1's line"},
    "LORVO_COM1",
    "stdio, fd:N, fd:N,telnet, listen:[ADDR:]PORT or a device path such as /dev/ttyS0",
    "with neither line set, a caller the drop file puts on a port is on stdin and stdout (DOOR32.SYS: on the "
    "descriptor it names, when that is open); with one set, the other port does not exist"};
inline constexpr HostSetting kCom2{
    {"com2", 0, "SPEC", "COM2's line"}, "LORVO_COM2", "the forms of --com1", "as for --com1"};
inline constexpr HostSetting kLocal{{"local", 0, "SPEC", "the sysop's console"},
                                    "LORVO_LOCAL",
                                    "tty, none or a terminal device path",
                                    "tty when stdout is a terminal that is not the caller's line, else none"};
inline constexpr HostSetting kCharset{
    {"charset", 0, "SET", "the caller's character set"}, "LORVO_CHARSET", "cp437 or utf8", "cp437"};
inline constexpr HostSetting kScreenReader{
    {"screen-reader", 0, nullptr, "plain lines for a screen reader: no colour, clears or drawing characters"},
    "LORVO_SCREEN_READER",
    "1 (on)",
    "off"};
inline constexpr HostSetting kLog{
    {"log", 0, "FILE", "the sysop's messages"},
    "LORVO_LOG",
    "a file, appended to",
    "syslog when the caller may see stderr (he is on stdio, or stderr is his socket), else stderr"};
inline constexpr HostSetting kTrace{
    {"trace", 0, "FILE", "a trace of the line and the console"},
    "LORVO_TRACE",
    "a plain file, appended to: the bytes each read brought, the keys the console made of them and the bytes "
    "sent, with times",
    "no trace"};

/// Every host setting, in the order the help lists them.
inline constexpr const HostSetting* kHostSettings[] = {&kDropFile, &kCom1,         &kCom2, &kLocal,
                                                       &kCharset,  &kScreenReader, &kLog,  &kTrace};

/// A getter of host settings by variable name (nullptr when unset), so tests
/// can wire from a table of their own.
using Setting = std::function<const char*(const char* variable)>;

/// The environment's settings.
const char* Environment(const char* variable);

/// The setting's value; empty when it is not set.
std::string ValueOf(const Setting& setting, const HostSetting& row);

/// True when an on/off setting is on: set, and neither "0" nor "off".
bool IsOn(const Setting& setting, const HostSetting& row);

/// "LORVO_COM1=value", as messages name a setting.
std::string Assignment(const HostSetting& row, const std::string& value);

}  // namespace host
