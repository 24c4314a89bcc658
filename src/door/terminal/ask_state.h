#pragma once
// The state of one AskCaller call, chat included. Private to the terminal layer.

#include <string>

#include "door/door.h"

namespace door {

struct Door::AskState {
  std::string prompt;
  float colour = 0;
  int limit = 0;
  std::string last_clock;
  float last_time_left = 0;
  int last_key_time = 0;
  bool done = false;
  // A timed answer: its limit (0 for none), the tick its clock started at,
  // the count last drawn, where the prompt's line starts, and how it ended.
  int seconds = 0;
  uint32_t clock_start = 0;
  int count_shown = -1;
  int prompt_row = 0, prompt_column = 0;
  bool out_of_time = false;
  uint32_t chat_start_tick = 0;
  // Chat, while the sysop talks with the caller.
  bool chat = false;
  int chat_start = 0;
  int saved_limit = 0;
  std::string saved_answer;
};

}  // namespace door
