// The steps every drop-file reader and write-back shares, around the
// tables of drop_file.h: the file test, reading, working out, the port, the
// time bank; at exit, reading the file again and putting it back.

#include "door/door.h"
#include "door/drop_file.h"
#include "pc/machine.h"
#include "pc/record_file.h"

namespace door {

void Door::CheckDropFileExists() {
  ctx_.UtilityOp = "EXIS";
  ctx_.UtilityArg = ctx_.DropFilePath;
  DoorUtility();
  if (ctx_.UtilityResult != "Y") {
    LocalMessage("Could not find ( " + ctx_.DropFilePath + " )!", 12);
    StartupFailed();
  }
}

void Door::OpenPortIfCaller() {
  if (ctx_.ConnectSpeed != 1) OpenCommPort();
}

void Door::ReadDropFile(const DropFileKind& kind) {
  ctx_.DataBits = 8;
  ctx_.SysopName = ctx_.SysopFirstName + " " + ctx_.SysopLastName;
  CheckDropFileExists();

  const std::string& path = ctx_.DropFilePath;
  int error = pc::doserr::kNone;
  std::optional<std::string> bytes = machine_.files().ReadFile(path, &error, kDoorFileLimit);
  if (!bytes) {
    LocalMessage(error == pc::doserr::kInsufficientMemory
                     ? "Drop file ( " + path + " ) is over 1 MB!"
                     : "Could not read ( " + path + " ): " + pc::WriteFailureText(error) + "!",
                 12);
    StartupFailed();
  }
  // The call is worked out on a copy, so that a file found wanting changes nothing.
  DoorContext call = ctx_;
  KeptValues kept;
  std::string fault = ParseDropFile(kind, *bytes, call, kept);
  if (!fault.empty()) {
    LocalMessage("Drop file ( " + path + " ) " + fault + "!", 12);
    StartupFailed();
  }
  if (kind.com1_cabled && machine_.bios().ComAddress(1) != 0) kind.com1_cabled(call, kept);
  ctx_ = std::move(call);
  kept_ = std::move(kept);

  OpenPortIfCaller();
  StartTimeBank();
  if (kind.remaining) kind.remaining(ctx_);
}

void Door::WriteDropFile(const DropFileKind& kind) {
  if (!kind.written_back) return;
  const std::string path = ctx_.DropFilePath;
  const pc::DosFiles& files = machine_.files();
  auto failed = [&](const std::string& why) { ReportFault("Could not write back ( " + path + " ): " + why + "!"); };
  std::string fault;

  if (kind.is_record()) {
    // The record is changed in place: every other byte of the file stays.
    // The board's file may be a link: the file it names is the one changed.
    pc::RecordFile file;
    int error = file.Open(files, path, kRecordLength, false, false, true);
    if (error != pc::doserr::kNone) return failed(pc::WriteFailureText(error));
    if (file.RecordCount() < 1) return failed("it is too short");
    std::optional<std::string> record = FormatDropFile(kind, file.Read(1), ctx_, kept_, MinutesLeft(), fault);
    if (!record) return failed("it " + fault);
    error = file.Write(1, *record);
    if (error != pc::doserr::kNone) failed(pc::WriteFailureText(error));
    return;
  }

  int error = pc::doserr::kNone;
  std::optional<std::string> bytes = files.ReadFile(path, &error, kDoorFileLimit);
  if (!bytes) return failed(error == pc::doserr::kInsufficientMemory ? "it is over 1 MB" : pc::WriteFailureText(error));
  std::optional<std::string> updated = FormatDropFile(kind, *bytes, ctx_, kept_, MinutesLeft(), fault);
  if (!updated) return failed("it " + fault);
  error = files.ReplaceFile(path, *updated);
  if (error != pc::doserr::kNone) failed(pc::WriteFailureText(error));
}

}  // namespace door
