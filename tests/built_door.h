#pragma once
// The harness for tests of the built program: the door as a child process
// with a caller on its line, or under tmux on the local console, a pty for
// its console, and the boards it runs in. Unless a test measures seconds,
// the door runs on the fast clock.

#include "board.h"
#include "door_process.h"
#include "pty_console.h"
#include "tmux_door.h"
