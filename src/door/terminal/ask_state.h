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
  // Chat, while the sysop talks with the caller.
  bool chat = false;
  int chat_start = 0;
  int saved_limit = 0;
  std::string saved_answer;
};

}  // namespace door
