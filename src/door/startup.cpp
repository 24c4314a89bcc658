// Door start-up: the command line, the configuration file, the BBS type, file
// sharing, the escape texts, and the drop-file reader for the type.

#include <algorithm>

#include "door/door.h"
#include "pc/machine.h"

namespace door {

namespace {

std::string Capitals(std::string text) {
  for (char& c : text)
    if (c >= 'a' && c <= 'z') c = static_cast<char>(c - 32);
  return text;
}

bool EndsWith(const std::string& text, const std::string& ending) {
  return text.size() >= ending.size() && text.compare(text.size() - ending.size(), ending.size(), ending) == 0;
}

/// The ANSI sequences of the sixteen PC colours, after the escape character.
constexpr const char* kAnsiColours[16] = {
    "[0;30m",   "[0;34m",   "[0;32m",   "[0;36m",   "[0;31m",   "[0;35m",
    "[0;33m",   "[0;37m",   "[0;1;30m", "[0;1;34m", "[0;1;32m", "[0;1;36m",
    "[0;1;31m", "[0;1;35m", "[0;1;33m", "[0;1;37m",
};

}  // namespace

Door::Door(pc::Machine& machine, serial::Driver& driver, std::string command_tail)
    : machine_(machine), driver_(driver), raw_tail_(std::move(command_tail)) {}

void Door::LocalMessage(const std::string& text, int colour) {
  pc::Screen& screen = machine_.screen();
  screen.SetForeground(colour);
  screen.Write(text);
  screen.NewLine();
}

void Door::ReportFault(const std::string& text) {
  LocalMessage(text, 12);
  KeepFault(text);
}

void Door::StartupFailed() { machine_.Terminate(1); }

void Door::StartDoor() {
  ctx_.BbsType = "PCB14";

  size_t first = raw_tail_.find_first_not_of(' ');
  CommandTail = Capitals(first == std::string::npos ? std::string{} : raw_tail_.substr(first));
  ConfigFileName = CommandTail.substr(0, CommandTail.find(' '));

  if (ConfigFileName.empty()) {
    LocalMessage("No configuration file given!", 12);
    LocalMessage("Example: DOOR DOORCONF.CFG", 14);
    StartupFailed();
  }

  ctx_.UtilityOp = "EXIS";
  ctx_.UtilityArg = ConfigFileName;
  DoorUtility();
  if (ctx_.UtilityResult == "N") {
    LocalMessage("Configuration file ( " + ConfigFileName + " ) not found!", 12);
    StartupFailed();
  }

  // The file test says "Y" for a search DOS could not make; a file that then
  // cannot be read stops here with its own message.
  int error = pc::doserr::kNone;
  std::optional<std::string> config = machine_.files().ReadFile(ConfigFileName, &error, kDoorFileLimit);
  if (!config) {
    LocalMessage("Configuration file ( " + ConfigFileName + " ) " +
                     (error == pc::doserr::kInsufficientMemory ? "is over 1 MB" : "could not be read") + "!",
                 12);
    StartupFailed();
  }
  // Lines the file does not have read as empty text.
  pc::TextReader reader(std::move(*config));
  ctx_.DropFilePath = reader.ReadLine();
  ctx_.BbsName = reader.ReadLine();
  ctx_.SysopFirstName = reader.ReadLine();
  ctx_.SysopLastName = reader.ReadLine();

  const std::string& path = ctx_.DropFilePath;
  if (EndsWith(path, "PCBOARD.SYS")) ctx_.BbsType = "PCB14";
  if (EndsWith(path, "DOOR.SYS")) ctx_.BbsType = "DOORSYS";
  if (EndsWith(path, "CALLINFO.BBS")) ctx_.BbsType = "WILDCAT";
  if (EndsWith(path, "DORINFO1.DEF")) ctx_.BbsType = "RBBS";

  for (const char* key : {"PCB121", "PCB122", "DOORSYS", "RBBS", "WILDCAT"})
    if (CommandTail.find(key) != std::string::npos) ctx_.BbsType = key;

  ctx_.ShareLoaded = CheckShare() != 0 ? 1 : 0;
  if (ctx_.ShareLoaded == 1) SetShareRetries(5, 2);

  BuildEscapes();

  const std::string& type = ctx_.BbsType;
  if (type.compare(0, 5, "PCB12") == 0) {
    ReadPcb12();
  } else if (type.compare(0, 5, "PCB14") == 0) {
    ReadPcb14();
  } else if (type == "DOORSYS") {
    ReadDoorSys();
  } else if (type == "RBBS") {
    ReadDorInfo();
  } else if (type == "WILDCAT") {
    ReadCallInfo();
  }

  ctx_.MinutesCredited = 0;
  call_started_ = true;
}

void Door::BuildEscapes() {
  for (size_t i = 0; i < 16; ++i) ctx_.ColourTable[i] = std::string("\x1B") + kAnsiColours[i];
  ctx_.EscBlink = "\x1B[5m";
  ctx_.EscReset = "\x1B[0m";
}

float Door::CheckShare() {
  pc::Regs regs;
  regs.ax = 0x3000;
  machine_.cpu().Int(0x21, regs);
  if (regs.al() < 3) return 0;
  regs = pc::Regs{};
  regs.ax = 0x1000;
  machine_.cpu().Int(0x2F, regs);
  return regs.al() == 0xFF ? -1 : 0;
}

void Door::SetShareRetries(int retries, int delay) {
  pc::Regs regs;
  regs.ax = 0x440B;
  regs.dx = static_cast<uint16_t>(retries);
  regs.cx = static_cast<uint16_t>(delay);
  machine_.cpu().Int(0x21, regs);
}

}  // namespace door
