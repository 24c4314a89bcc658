#pragma once
// The end of the program, as DOS's terminate request ends it. Machine::Terminate
// throws it after the terminate request has run through the vector table;
// main() turns it into the exit status.

namespace pc {

struct ProgramEnd {
  int status = 0;
};

}  // namespace pc
