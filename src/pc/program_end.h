#pragma once
// The end of the program, as DOS's terminate request ends it. Machine::Terminate
// throws it after the terminate request has run through the vector table;
// main() turns it into the exit status.

namespace pc {

struct ProgramEnd {
  int status = 0;
};

/// The host asked the program to end (SIGTERM, SIGINT): thrown once from
/// Machine::Idle(), so the door can unwind from wherever it waited and end the
/// call in order. Nothing is half-done at an Idle(): files are written between them.
struct ShutdownRequest {};

}  // namespace pc
