// Placeholder readers and write-backs until the drop-file kinds are built.

#include "door/door.h"

namespace door {

namespace {
constexpr const char* kPending = "This BBS type is not supported yet";
}

void Door::ReadPcb12() { LocalMessage(kPending, 12); StartupFailed(); }
void Door::ReadPcb14() { LocalMessage(kPending, 12); StartupFailed(); }
void Door::ReadCallInfo() { LocalMessage(kPending, 12); StartupFailed(); }
void Door::ReadDorInfo() { LocalMessage(kPending, 12); StartupFailed(); }
void Door::WritePcb12() {}
void Door::WritePcb14() {}
void Door::WriteCallInfo() {}
void Door::WriteDorInfo() {}

}  // namespace door
