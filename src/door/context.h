#pragma once
// The door context: the facts of the call that the door layer and the game
// share. Every field exists once per run and holds empty text or 0 at start.
// Numbers are single-precision, as the door keeps them; flags are -1 on, 0 off.

#include <array>
#include <cstdint>
#include <string>

namespace door {

struct DoorContext {
  // --- from start-up and the drop file ---
  std::string DropFilePath;    ///< path and name of the BBS's drop file
  std::string BbsName;         ///< name of the BBS
  std::string SysopFirstName;  ///< sysop's first name (configuration line 3)
  std::string SysopLastName;   ///< sysop's last name (configuration line 4)
  std::string SysopName;       ///< first name, one blank, last name
  std::string BbsType;         ///< drop-file type key: PCB14, PCB121, PCB122, DOORSYS, WILDCAT, RBBS
  std::string CallerName;      ///< the caller's full name
  int32_t ConnectSpeed = 0;    ///< bits per second; 1 means local use, nobody on the line
  std::string ComPortName;     ///< "COM1:" and the like; PCBoard readers only
  float ComPortNumber = 0;     ///< serial port handed to the driver, 1 or 2; 0 in local use
  float DataBits = 0;          ///< 8: 8 data bits, no parity; 7: 7 data bits, even parity
  float GraphicsMode = 0;      ///< 0: plain text; any other value: ANSI colour
  float MinutesAllowed = 0;    ///< minutes the drop file grants for this call
  float LogoffMinute = 0;      ///< minute of the day at which the caller's time runs out
  float TimeLeft = 0;          ///< minutes left as last computed; the status line shows it
  std::string DoorStartTime;   ///< HH:MM at which the door started
  float MinutesCredited = 0;   ///< minutes added during the call
  float NodeNumber = 0;        ///< the BBS node the caller is on
  float PageBellOn = 0;        ///< -1 on, 0 off: "B" on the status line
  float CallerAlarmOn = 0;     ///< -1 on, 0 off: "A" on the status line
  float SysopNextFlag = 0;     ///< -1 set: "N"
  float ExitToDosFlag = 0;     ///< -1 set: "X"
  float ShareLoaded = 0;       ///< 1 when file sharing is loaded
  std::array<std::string, 16> ColourTable;  ///< ANSI sequence per colour number
  std::string EscBlink;        ///< ESC [5m
  std::string EscReset;        ///< ESC [0m

  // --- filled by the game after start-up ---
  std::string DoorTitle;    ///< title of the door program
  std::string DoorVersion;  ///< its version text
  std::string ExitLine1;    ///< first closing line; blank means the standard closing text
  std::string ExitLine2;    ///< second closing line
  float ExitColour1 = 0;    ///< colour of ExitLine1
  float ExitColour2 = 0;    ///< colour of ExitLine2

  // --- the utility dispatcher ---
  std::string UtilityOp;      ///< operation key, "EXIS" for the file test
  std::string UtilityArg;     ///< its argument: a file name, wildcards allowed
  std::string UtilityResult;  ///< "Y" or "N"

  // --- caller input ---
  std::string CallerAnswer;  ///< the last answer; the chat line buffer during a chat
};

}  // namespace door
