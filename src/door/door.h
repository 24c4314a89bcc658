#pragma once
// The door layer: start-up and configuration, drop files, exit, the file test,
// the time bank and small services, caller output and input, sysop keys and
// chat, time warnings and the status line. It knows nothing of trivia.
//
// One object owns the door context and holds the machine and the serial
// driver; each piece of the door is its own source file.

#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "door/context.h"
#include "door/kept_values.h"
#include "door/number_text.h"
#include "door/terminal/plain_lines.h"
#include "door/texts.h"

namespace pc {
class Machine;
}
namespace serial {
class Driver;
}

namespace door {

struct BbsType;
struct DropFileKind;

/// The command tail as start-up reads it: leading blanks removed, in capitals.
std::string CapitalTail(const std::string& raw_tail);
/// The configuration file's name: the tail up to its first blank.
std::string ConfigFileNameOf(const std::string& tail);
/// The BBS type for a drop file and a command tail (in capitals): a key in
/// the tail wins, else the file's name; null when neither chooses one.
const BbsType* ChooseBbsType(const std::string& drop_file_path, const std::string& tail);
/// How a call ended, as the door knows it: the program reports it after the end.
enum class EndReason {
  kNone,          ///< the call has not ended
  kLeft,          ///< the game's own ending: the caller left
  kCarrierLost,   ///< the caller's line dropped
  kTimeUp,        ///< the caller's time ran out
  kKeyboardTime,  ///< the caller typed nothing for too long
  kSysop,         ///< the sysop's F8
  kSignal,        ///< an orderly end asked from outside: a signal, ^C at the console
  kCannotPlay,    ///< the game could not be played: its files are missing
  kConsoleHungUp, ///< a local call's console hung up (its terminal closed, SIGHUP)
  kOutOfMemory,   ///< memory ran out during the call
};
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

  /// The door context: the facts of the call shared with the game.
  DoorContext& ctx() { return ctx_; }
  /// The virtual PC the door runs on.
  pc::Machine& machine() { return machine_; }
  /// The serial driver that holds the caller's port.
  serial::Driver& driver() { return driver_; }
  /// The drop file's values as read at start-up, for its write-back.
  const KeptValues& kept() const { return kept_; }
  /// The caller's texts: each layer adds its rows, start-up takes the
  /// sysop's words from LORVO.LNG.
  CallerTexts& texts() { return texts_; }
  /// Screen-reader mode: the caller's line carries plain lines only (no
  /// colour, no clears, no drawing characters; see PlainLines), and the game
  /// shows the plain forms of its pictures. The game and its files are as
  /// ever. Set before the call starts.
  void SetScreenReader(bool on) { screen_reader_ = on; }
  bool screen_reader() const { return screen_reader_; }
  /// True when the caller's line takes ANSI sequences: his terminal has them
  /// (GraphicsMode not 0) and no screen reader listens.
  bool AnsiCaller() const { return ctx_.GraphicsMode != 0 && !screen_reader_; }
  /// A text as the caller is shown it, its markers filled.
  std::string Text(const TextRow& row, std::initializer_list<Marker> markers = {}) const {
    return texts_.Fill(row, markers);
  }

  // --- start-up (startup.cpp) ---
  /// Reads the command line and the configuration file, chooses the BBS type and runs its
  /// reader, which fills the context, opens the port and starts the time bank; a start-up
  /// error ends the program.
  void StartDoor();
  /// The drop file's path, given on the command line: start-up then takes it
  /// instead of the configuration file's line 1.
  void GiveDropFilePath(std::string path);
  /// Runs once StartDoor has filled the door context (the port open), before
  /// anything is shown: the host takes over the sysop's terminal only then,
  /// so a refused start leaves it as it was.
  void OnStarted(std::function<void()> hook);
  /// Builds ColourTable, EscBlink and EscReset.
  void BuildEscapes();
  /// -1 when DOS 3 or later says file sharing is loaded, else 0.
  float CheckShare();
  /// Sets DOS's sharing retry count and the delay between retries (function 440Bh).
  void SetShareRetries(int retries, int delay);

  // --- file test (door_utility.cpp) ---
  /// Runs the operation UtilityOp names ("EXIS": does UtilityArg exist) and leaves "Y" or "N"
  /// in UtilityResult; UtilityOp comes back in capitals.
  void DoorUtility();
  /// DOS find-first through interrupt 21h: 0 or the DOS error number.
  [[nodiscard]] int FindFirst(const std::string& name, int attribute_mask);

  // --- time bank and small services (time_bank.cpp) ---
  /// Whole minutes until LogoffMinute, across midnight.
  float MinutesLeft();
  /// Adds m minutes to LogoffMinute (wrapping at 1440) and to MinutesCredited.
  void AddMinutes(float m);
  /// Starts the time bank from MinutesAllowed at the minute of the day now,
  /// as every drop-file reader does; sets TimeLeft and DoorStartTime.
  void StartTimeBank();
  /// Waits s whole seconds, watching the carrier; ends the call when it is lost.
  void TimedPause(float s);
  /// A whole number from lo to hi - 1, drawn afresh from the time of day on every call.
  float RandomBetween(float lo, float hi);
  /// -1 when DOS finds a matching entry, else 0.
  float FileExists(const std::string& name);

  // --- the caller's port (open_comm_port.cpp) ---
  /// Opens the caller's port at the connect speed and line format; returns only when it is open.
  void OpenCommPort();

  // --- exit and write-back (exit.cpp and the drop-file files) ---
  /// Runs a whole call (the game's visit, which starts the door and ends it)
  /// and returns the exit status. A shutdown request, or memory running out,
  /// ends the call in order through EndDoor, the drop file written back;
  /// memory running out before the call has started ends it as a start-up
  /// error, and running out in the ending itself gives kOutOfMemoryStatus.
  [[nodiscard]] int RunCall(const std::function<void()>& visit);
  /// Shows the closing lines, writes the drop file back, restores the sharing retries, closes
  /// a caller's port and ends the program.
  [[noreturn]] void EndDoor();
  /// Notes how the call ends, and the minutes left at that moment, before the
  /// ending runs; the first cause counts (a carrier lost during the closing
  /// of a time-up ending leaves it time up). EndDoor notes kLeft.
  void NoteEnding(EndReason reason);

  // --- caller output (terminal/output.cpp) ---
  /// Shows the text on both screens in the colour, runs the time check, then the bell and the
  /// line end when asked (1); `text` gets back the centring spaces it was given, `colour`
  /// 7 for 0.
  void ShowText(std::string& text, int bell, int line_end, float& colour);
  /// ShowText of a text and colour the caller does not need back.
  void Show(std::string text, int bell, int line_end, float colour);
  /// Sets the local colour (with blink when BlinkNext is 1); `escape` gets the caller's ANSI
  /// sequence (empty for plain text and in screen-reader mode), `colour` 7 for 0.
  void SetColour(std::string& escape, float& colour);
  /// Sends the text to the caller as it is (in screen-reader mode as its plain
  /// lines) and waits until it has gone; ends the call on carrier loss;
  /// nothing in local use.
  void SendRemote(const std::string& text);
  /// Sends the bell (7) to the caller.
  void SendBell();
  /// Ends `count` lines on both screens.
  void BlankLines(int count);
  /// Trims `text` in place and sets PendingColumn so that the next ShowText centres it.
  void CentreNext(std::string& text);
  /// The column (from 1) at which a trimmed text of that length starts when centred.
  static float CentredColumn(size_t length);
  /// Removes the spaces at both ends of `text`, in place.
  static void TrimText(std::string& text);
  /// Clears both screens (the caller's by ANSI or by 25 line ends; in
  /// screen-reader mode by a blank line at most) and redraws the status line.
  void ClearScreens();
  /// Shows a screen of ANSI art (a sysop's own) on both screens: to an ANSI
  /// caller as its bytes are, after a reset of the colours, to any other
  /// without its sequences; the local screen draws it as ANSI.SYS would. Its
  /// last line is ended, so what follows starts a line of its own.
  void ShowArt(std::string_view bytes);
  /// Blanks the current line left of the cursor on both screens; the cursor ends in column 1.
  /// In screen-reader mode the caller's line is ended instead: what it held stays said.
  void RubOutLine();
  /// 1 while the carrier is present or in local use, else 0.
  int CarrierPresent();
  /// "Carrier Dropped..." on the local screen, then EndDoor.
  [[noreturn]] void CarrierLost();
  /// Waits while `below` or more characters are still to go to the caller,
  /// running the carrier and time checks on every pass; a line that takes
  /// nothing for a minute meanwhile is a lost carrier.
  void WaitForLine(int16_t below);

  /// Waits until everything sent has left the port: the transmit ring empty
  /// and the UART's transmitter empty; the same checks as WaitForLine.
  void WaitUntilSent();

  // --- caller input (terminal/input.cpp) ---
  /// Shows the prompt in the colour and reads the reply, ended by Enter, into CallerAnswer
  /// (`limit` characters at most, 0 for no limit), serving the sysop's keys and chat; ends the
  /// call on carrier loss, inactivity or time up.
  void AskCaller(const std::string& prompt, int limit, float colour);
  /// What a timed answer came to.
  struct TimedAnswer {
    bool in_time = false;  ///< ended by Enter before the time ran out
    int seconds_left = 0;  ///< the whole seconds the count showed then (0 when out of time)
    uint32_t clock_start = 0;  ///< the tick the clock started at
  };
  /// The widest count a timed answer shows, in seconds.
  static constexpr int kMostAnswerSeconds = 99;
  /// AskCaller with `seconds` (1 to kMostAnswerSeconds) to answer in. The
  /// clock starts once the prompt's last byte has left the port, so a slow
  /// line costs the caller nothing. A count "[20]" stands before the prompt on
  /// the local screen and an ANSI caller's, rewritten in place as each second
  /// passes, waking once a second; a plain caller gets no count (the game
  /// tells him the limit). The sysop's chat stops the clock while it lasts.
  /// Out of time, the line is ended and CallerAnswer keeps what was typed.
  /// With `clock_start` (a TimedAnswer's) the clock of an earlier prompt goes on.
  TimedAnswer AskCallerTimed(const std::string& prompt, int limit, float colour, int seconds,
                             std::optional<uint32_t> clock_start = std::nullopt);
  /// Writes the text on the local screen without a line end and sends it to the caller.
  void EchoText(const std::string& text);
  /// Drops the last character of `text`, when there is one, and rubs it out on both screens.
  void EraseLastChar(std::string& text);
  /// Received characters waiting (0 in local use); ends the call on carrier loss.
  int RemoteCharsWaiting();
  /// Replaces `c` with the next received character when one is waiting, else leaves it.
  void ReadRemoteChar(std::string& c);

  // --- sysop keys and chat (terminal/sysop.cpp) ---
  /// Acts on F8 (ends the call), F4 and F7 (page bell, caller alarm), Alt-X and Alt-N (the
  /// exit and sysop-next flags); ignores other keys.
  void HandleSysopKey(const std::string& key);
  /// Adds the whole minutes since `start` (seconds of the day) to the time bank.
  void CreditChatTime(int start);

  // --- time warnings and status line (terminal/status_line.cpp) ---
  /// Warns at 5, 3 and 1 minutes left, once each, and ends the call when the time is up.
  void WarnTimeLeft(float m);
  /// The time check: TimeLeft from the bank, then its warnings.
  void CheckTimeLeft();
  /// Redraws rows 24 and 25; afterwards the colour is 15 on 0, rows 1 to 23 scroll and the
  /// cursor is back where it was (row 23 at most).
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

  /// The game has shown its own closing screen: EndDoor shows no closing lines.
  bool ClosingScreenShown = false;
  /// Output one-shot fields: consumed by the next ShowText.
  float PendingColumn = 0;
  float BlinkNext = 0;
  /// Time warnings.
  float LastWarning = 0;
  bool TimeUpStarted = false;
  /// How the call ended and the minutes left then (see NoteEnding).
  EndReason EndedBy = EndReason::kNone;
  float MinutesLeftAtEnd = 0;

  /// The DOS name of the configuration file, from the command line.
  std::string ConfigFileName;
  /// The command-line tail in capitals.
  std::string CommandTail;

 private:
  struct AskState;
  // Every drop-file kind is read and written back through its table
  // (drop_file.h), chosen by its row of the BBS-type table (drop_common.cpp).
  void CheckDropFileExists();
  void OpenPortIfCaller();
  /// Reads the drop file into the context (caller, line, time, flags), opens
  /// the port when a caller is on line and starts the time bank; a missing or
  /// short file ends the program with a local message.
  void ReadDropFile(const DropFileKind& kind);
  /// Writes the drop file back with the caller's time left and the flags as
  /// they stand; a write that fails is reported (ReportFault), never fatal.
  void WriteDropFile(const DropFileKind& kind);
  /// Takes the sysop's texts from LORVO.LNG, when the door's folder holds
  /// one; what cannot be used is kept for the sysop's log.
  void LoadTexts();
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
  /// A timed answer's clock: ends the wait once the time is out, redraws the
  /// count as each second passes and asks to be woken at the next.
  void RunAnswerClock(AskState& ask);
  void DrawAnswerCount(AskState& ask, int seconds_left);
  /// The caller's port is still sending (ring or UART).
  bool StillSending();
  /// The pass of every transmit wait, while `sending` says the line has more to take.
  void WaitWhileSending(const std::function<bool()>& sending);
  void StartChat(AskState& ask);
  void EndChat(AskState& ask);
  void NewChatLine(AskState& ask);
  /// Switches a -1/0 flag; false when it held another value.
  static bool SwitchFlag(float& flag);
  int WholeSecondsNow();
  /// Seconds since `start` (seconds of the day), across midnight.
  int SecondsSince(int start);
  /// The tick at which the minute next turns, for the time check and the
  /// status line alike (time_bank.cpp).
  uint32_t NextMinuteTick();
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
  CallerTexts texts_;
  bool screen_reader_ = false;
  /// What goes to a caller in screen-reader mode.
  PlainLines plain_lines_;
  std::string raw_tail_;
  std::string drop_file_path_;
  std::function<void()> on_started_;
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
  bool call_started_ = false;  ///< StartDoor has filled the door context
  bool ending_ = false;        ///< EndDoor has begun
};

}  // namespace door
