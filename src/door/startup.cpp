// Door start-up: the command line, the configuration file, the BBS type, file
// sharing, the escape texts, and the drop-file reader for the type.
//
// The type: a key in the command tail wins; else the drop file's name
// chooses (bbs_type.h). A name that chooses none, with no key, stops the
// start with a message naming the kinds the door knows.

#include "door/bbs_type.h"
#include "door/config_file.h"
#include "door/door.h"
#include "door/door_texts.h"
#include "door/drop_file.h"
#include "pc/machine.h"
#include "pc/text.h"

namespace door {

namespace {

/// The ANSI sequences of the sixteen PC colours, after the escape character.
constexpr const char* kAnsiColours[16] = {
    "[0;30m",   "[0;34m",   "[0;32m",   "[0;36m",   "[0;31m",   "[0;35m",
    "[0;33m",   "[0;37m",   "[0;1;30m", "[0;1;34m", "[0;1;32m", "[0;1;36m",
    "[0;1;31m", "[0;1;35m", "[0;1;33m", "[0;1;37m",
};

}  // namespace

std::string CapitalTail(const std::string& raw_tail) { return pc::UpperCase(std::string(pc::TrimmedLeft(raw_tail))); }

std::string ConfigFileNameOf(const std::string& tail) { return tail.substr(0, tail.find(' ')); }

const BbsType* ChooseBbsType(const std::string& drop_file_path, const std::string& tail) {
  const BbsType* by_key = TypeByKey(tail);
  return by_key ? by_key : TypeByName(drop_file_path);
}

Door::Door(pc::Machine& machine, serial::Driver& driver, std::string command_tail)
    : machine_(machine), driver_(driver), raw_tail_(std::move(command_tail)) {
  texts_.AddRows(kDoorTexts);
}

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

void Door::GiveDropFilePath(std::string path) { drop_file_path_ = std::move(path); }

void Door::OnStarted(std::function<void()> hook) { on_started_ = std::move(hook); }

void Door::StartDoor() {
  ctx_.BbsType = "PCB14";

  CommandTail = CapitalTail(raw_tail_);
  ConfigFileName = ConfigFileNameOf(CommandTail);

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
                     (error == pc::doserr::kInsufficientMemory ? "is over 1 MB"
                                                               : "could not be read: " + pc::WriteFailureText(error)) +
                     "!",
                 12);
    StartupFailed();
  }
  ConfigLines lines = ParseConfigFile(*config);
  ctx_.DropFilePath = std::move(lines.drop_file_path);
  ctx_.BbsName = std::move(lines.bbs_name);
  ctx_.SysopFirstName = std::move(lines.sysop_first_name);
  ctx_.SysopLastName = std::move(lines.sysop_last_name);
  // A path from the command line serves every node with one configuration file.
  if (!drop_file_path_.empty()) ctx_.DropFilePath = drop_file_path_;

  const BbsType* type = ChooseBbsType(ctx_.DropFilePath, CommandTail);
  if (type) ctx_.BbsType = type->key;

  ctx_.ShareLoaded = CheckShare() != 0 ? 1 : 0;
  if (ctx_.ShareLoaded == 1) SetShareRetries(5, 2);

  BuildEscapes();

  if (!type) {
    LocalMessage("Drop file ( " + ctx_.DropFilePath + " ) is of no kind the door knows!", 12);
    LocalMessage("Known names: " + KnownDropFileNames(), 14);
    LocalMessage("Or give a type key: " + KnownTypeKeys(), 14);
    StartupFailed();
  }
  ReadDropFile(*type->kind);
  // What an interrupted door left beside the files it writes goes, now that
  // this one has started.
  machine_.files().RemoveStaleTemporariesBeside(ctx_.DropFilePath);
  machine_.files().RemoveStaleTemporaries();
  LoadTexts();

  ctx_.MinutesCredited = 0;
  call_started_ = true;
  if (on_started_) on_started_();
}

void Door::LoadTexts() {
  int error = pc::doserr::kNone;
  std::optional<std::string> bytes = machine_.files().ReadFile(kTextFileName, &error, kTextFileLimit);
  if (!bytes) {
    if (error != pc::doserr::kFileNotFound && error != pc::doserr::kPathNotFound)
      KeepFault(std::string(kTextFileName) + ": " +
                (error == pc::doserr::kInsufficientMemory ? "over " + std::to_string(kTextFileLimit / 1024) + " KB"
                                                          : "could not be read: " + pc::WriteFailureText(error)) +
                "; the built-in texts are shown");
    return;
  }
  texts_.Load(*bytes);
  for (const std::string& note : texts_.notes()) KeepFault(note);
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
