#pragma once
// The door layer: start-up and configuration, drop files, exit, the file test,
// the time bank and small services, caller output and input, sysop keys and
// chat, time warnings and the status line. It knows nothing of trivia.
//
// One object owns the door context and holds the machine and the serial
// driver; each piece of the door is its own source file.

#include <cstdint>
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
  /// Starts the time bank from MinutesAllowed at the minute of the day now,
  /// as every drop-file reader does; sets TimeLeft and DoorStartTime.
  void StartTimeBank();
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
  /// Waits while `below` or more characters are still to go to the caller,
  /// running the carrier and time checks on every pass; a line that takes
  /// nothing for a minute meanwhile is a lost carrier.
  void WaitForLine(int16_t below);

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
  void OpenPortIfCaller();
  void ReadDropFile(const DropFileKind& kind);
  void WriteDropFile(const DropFileKind& kind);
  // AskCaller's parts.
  void ShowPromptAndAnswer(AskState& ask);
  void WaitPass(AskState& ask);
  void HandleLocalKey(AskState& ask, const std::string& key);
  void HandleRemoteChar(AskState& ask);
  void AcceptChar(AskState& ask, const std::string& c, float chat_colour);
  /// True for the LF or NUL that a terminal sends right after the CR of its
  /// Enter: the rest of that Enter, not an answer character. `after_enter`
  /// is the source's own memory of its last character.
  static bool RestOfEnter(bool& after_enter, const std::string& c);
  void AnswerComplete(AskState& ask);
  void StartChat(AskState& ask);
  void EndChat(AskState& ask);
  void NewChatLine(AskState& ask);
  /// Switches a -1/0 flag; false when it held another value.
  static bool SwitchFlag(float& flag);
  int WholeSecondsNow();
  float MinuteOfDay();
  /// Whole minutes since the time bank started, counting the midnights passed.
  float MinutesSinceStart(float minute_now);
  std::string TimeOfDay(bool with_seconds);
  /// The serial port number as the driver takes it.
  int16_t PortNumber() const;
  /// Characters still in the transmit ring; notes whether the line moved.
  int16_t TransmitQueued();

  pc::Machine& machine_;
  serial::Driver& driver_;
  DoorContext ctx_;
  KeptValues kept_;
  std::string raw_tail_;
  std::vector<std::string> faults_;
  /// Whether the last character taken from the line, and from the local
  /// keyboard, was the CR of an Enter (kept from one answer to the next).
  bool line_after_enter_ = false;
  bool keyboard_after_enter_ = false;
  /// The transmit ring's count at the last look, and the whole second since
  /// which the line has taken nothing of it.
  int16_t line_queued_ = 0;
  int line_moved_at_ = 0;
  /// The call's own minute count: the minute of the day the time bank
  /// started, the minute last looked at and the midnights passed since.
  struct CallMinutes {
    float start = 0;
    float last_seen = 0;
    int midnights = 0;
  } call_minutes_;
};

}  // namespace door
