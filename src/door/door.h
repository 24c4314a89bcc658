#pragma once
// The door layer: start-up and configuration, drop files, exit, the file test,
// the time bank and small services, caller output and input, sysop keys and
// chat, time warnings and the status line. It knows nothing of trivia.
//
// One object owns the door context and holds the machine and the serial
// driver; each piece of the door is its own source file.

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "door/context.h"
#include "door/kept_values.h"
#include "door/number_text.h"

namespace pc {
class Machine;
}
namespace serial {
class Driver;
}

namespace door {

struct DropFileKind;

/// The largest configuration or drop file the door reads (each holds a few
/// dozen lines): a larger one is refused before it fills memory.
inline constexpr size_t kDoorFileLimit = 1 << 20;

/// The exit status when memory ran out while the call was ending: the drop
/// file is then as the BBS wrote it or as the door wrote it back, never half.
inline constexpr int kOutOfMemoryStatus = 3;

class Door {
 public:
  /// `command_tail` is the command line after the program's name.
  Door(pc::Machine& machine, serial::Driver& driver, std::string command_tail);
  Door(const Door&) = delete;
  Door& operator=(const Door&) = delete;

  DoorContext& ctx() { return ctx_; }
  pc::Machine& machine() { return machine_; }
  serial::Driver& driver() { return driver_; }
  const KeptValues& kept() const { return kept_; }

  // --- start-up (startup.cpp) ---
  void StartDoor();
  /// Builds ColourTable, EscBlink and EscReset.
  void BuildEscapes();
  float CheckShare();
  void SetShareRetries(int retries, int delay);

  // --- file test (file_test.cpp) ---
  void DoorUtility();
  /// DOS find-first through interrupt 21h: 0 or the DOS error number.
  int FindFirst(const std::string& name, int attribute_mask);

  // --- time bank and small services (time_bank.cpp) ---
  float MinutesLeft();
  void AddMinutes(float m);
  void TimedPause(float s);
  float RandomBetween(float lo, float hi);
  /// -1 when DOS finds a matching entry, else 0.
  float FileExists(const std::string& name);

  // --- drop-file readers (drop files, one file per kind) ---
  void ReadPcb12();
  void ReadPcb14();
  void ReadDoorSys();
  void ReadCallInfo();
  void ReadDorInfo();
  /// Opens the caller's port; returns only when it is open.
  void OpenCommPort();

  // --- exit and write-back (exit.cpp and the drop-file files) ---
  /// Runs a whole call (the game's visit, which starts the door and ends it)
  /// and returns the exit status. A shutdown request, or memory running out,
  /// ends the call in order through EndDoor, the drop file written back;
  /// memory running out before the call has started ends it as a start-up
  /// error, and running out in the ending itself gives kOutOfMemoryStatus.
  int RunCall(const std::function<void()>& visit);
  [[noreturn]] void EndDoor();
  void WritePcb12();
  void WritePcb14();
  void WriteDoorSys();
  void WriteCallInfo();
  void WriteDorInfo();

  // --- caller output (terminal/output.cpp) ---
  void ShowText(std::string& text, int bell, int line_end, float& colour);
  /// ShowText of a text and colour the caller does not need back.
  void Show(std::string text, int bell, int line_end, float colour);
  void SetColour(std::string& escape, float& colour);
  void SendRemote(const std::string& text);
  void SendBell();
  void BlankLines(int count);
  void CentreNext(std::string& text);
  static void TrimText(std::string& text);
  void ClearScreens();
  void RubOutLine();
  int CarrierPresent();
  /// "Carrier Dropped..." on the local screen, then EndDoor.
  [[noreturn]] void CarrierLost();

  // --- caller input (terminal/input.cpp) ---
  void AskCaller(const std::string& prompt, int limit, float colour);
  void EchoText(const std::string& text);
  void EraseLastChar(std::string& text);
  int RemoteCharsWaiting();
  void ReadRemoteChar(std::string& c);

  // --- sysop keys and chat (terminal/sysop.cpp) ---
  void HandleSysopKey(const std::string& key);
  void CreditChatTime(int start);

  // --- time warnings and status line (terminal/status_line.cpp) ---
  void WarnTimeLeft(float m);
  void DrawStatusLine();

  /// A start-up message on the local screen only, in a colour, with a line end.
  void LocalMessage(const std::string& text, int colour);
  /// A fault the sysop must hear of (a file that could not be written): shown
  /// on the local screen in colour 12 and kept, so that the program can
  /// repeat it after the end, when the console is gone.
  void ReportFault(const std::string& text);
  /// A fault the sysop has seen already (the caller was told too): only kept,
  /// so that the program repeats it after the end.
  void KeepFault(const std::string& text) { faults_.push_back(text); }
  /// The faults reported so far, in order.
  const std::vector<std::string>& faults() const { return faults_; }
  /// Ends the program after a start-up error, before any exit processing.
  [[noreturn]] void StartupFailed();

  /// Output one-shot fields: consumed by the next ShowText.
  float PendingColumn = 0;
  float BlinkNext = 0;
  /// Time warnings.
  float LastWarning = 0;
  bool TimeUpStarted = false;

  /// The DOS name of the configuration file, from the command line.
  std::string ConfigFileName;
  /// The command-line tail in capitals.
  std::string CommandTail;

 private:
  struct AskState;
  // Steps common to every drop-file reader and write-back (drop_common.cpp).
  void CheckDropFileExists();
  void StartTimeBank();
  void OpenPortIfCaller();
  void ReadDropFile(const DropFileKind& kind);
  void WriteDropFile(const DropFileKind& kind);
  // AskCaller's parts.
  void ShowPromptAndAnswer(AskState& ask);
  void WaitPass(AskState& ask);
  void HandleLocalKey(AskState& ask, const std::string& key);
  void HandleRemoteChar(AskState& ask);
  void AcceptChar(AskState& ask, const std::string& c, float chat_colour);
  void AnswerComplete(AskState& ask);
  void StartChat(AskState& ask);
  void EndChat(AskState& ask);
  void NewChatLine(AskState& ask);
  /// Switches a -1/0 flag; false when it held another value.
  static bool SwitchFlag(float& flag);
  int WholeSecondsNow();
  std::string TimeOfDay(bool with_seconds);
  /// The serial port number as the driver takes it.
  int16_t PortNumber() const;

  pc::Machine& machine_;
  serial::Driver& driver_;
  DoorContext ctx_;
  KeptValues kept_;
  std::string raw_tail_;
  std::vector<std::string> faults_;
  bool call_started_ = false;  ///< StartDoor has filled the door context
  bool ending_ = false;        ///< EndDoor has begun
};

}  // namespace door
