// The sysop's keys at the local console, and chat with the caller inside a
// waiting AskCaller.

#include "door/door.h"
#include "door/door_texts.h"
#include "door/terminal/ask_state.h"
#include "pc/machine.h"
#include "pc/text.h"

namespace door {

bool Door::SwitchFlag(float& flag) {
  if (flag == -1) {
    flag = 0;
    return true;
  }
  if (flag == 0) {
    flag = -1;
    return true;
  }
  return false;
}

void Door::HandleSysopKey(const std::string& key) {
  if (key.size() < 2) return;
  bool switched = false;
  switch (key[1]) {
    case pc::scan::kF8:
      NoteEnding(EndReason::kSysop);
      BlankLines(3);
      Show(Text(kTextSysopEnds), 1, 1, 12);
      EndDoor();
    case pc::scan::kF4:
      switched = SwitchFlag(ctx_.PageBellOn);
      break;
    case pc::scan::kF7:
      switched = SwitchFlag(ctx_.CallerAlarmOn);
      break;
    case pc::scan::kAltX:
      switched = SwitchFlag(ctx_.ExitToDosFlag);
      if (switched) ctx_.SysopNextFlag = 0;
      break;
    case pc::scan::kAltN:
      switched = SwitchFlag(ctx_.SysopNextFlag);
      if (switched) ctx_.ExitToDosFlag = 0;
      break;
    default:
      return;
  }
  if (switched) DrawStatusLine();
}

void Door::StartChat(AskState& ask) {
  BlankLines(3);
  Show(Text(kTextChatStarted, {{"@TIME@", TimeOfDay(false)}}), 0, 1, 10);
  BlankLines(1);
  Show(Text(kTextChatHello, {{"@NAME@", pc::ShownName(ctx_.CallerName)}, {"@SYSOP@", ctx_.SysopName}}) + " ", 0, 0, 15);
  ask.saved_limit = ask.limit;
  ask.limit = 0;
  // The answer is kept, not cleared: until the first chat line ends, BS can
  // take back what was typed before the chat.
  ask.saved_answer = ctx_.CallerAnswer;
  ask.chat = true;
  ask.chat_start = WholeSecondsNow();
  ask.chat_start_tick = machine_.clock().TickOfDay();
}

void Door::NewChatLine(AskState&) {
  ctx_.CallerAnswer.clear();
  BlankLines(1);
}

void Door::EndChat(AskState& ask) {
  ask.chat = false;
  BlankLines(3);
  Show(Text(kTextChatEnded, {{"@TIME@", TimeOfDay(true)}}), 0, 1, 10);
  ctx_.CallerAnswer.clear();
  BlankLines(2);
  ask.limit = ask.saved_limit;
  CreditChatTime(ask.chat_start);
  ctx_.CallerAnswer = ask.saved_answer;
  // A timed answer's clock stood still while the sysop talked.
  uint32_t chat_ticks = pc::TicksBetween(ask.chat_start_tick, machine_.clock().TickOfDay());
  ask.clock_start = (ask.clock_start + chat_ticks) % pc::kTicksPerDay;
  ShowPromptAndAnswer(ask);
}

void Door::CreditChatTime(int start) {
  AddMinutes(static_cast<float>(SecondsSince(start) / 60));
}

}  // namespace door
