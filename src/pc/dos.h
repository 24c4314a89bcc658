#pragma once
// DOS's interrupt services: interrupt 21h (the functions the door uses),
// interrupt 20h (terminate) and the multiplex interrupt 2Fh (file-sharing
// installation check). They sit in the vector table like any handler, so a
// filter hooked in front of them sees every call, the program's own end included.

#include <cstdint>
#include <utility>
#include <vector>

#include "pc/cpu.h"
#include "pc/dos_files.h"
#include "pc/memory.h"

namespace pc {

class Dos {
 public:
  /// Length of the record find-first writes into the disk transfer area.
  static constexpr int kFindRecordLength = 43;

  Dos(Cpu& cpu, Memory& memory, DosFiles& files);
  /// Points vectors 20h, 21h and 2Fh at DOS.
  void Install();

  /// Sharing retry settings (function 440Bh), as last set, and every setting made.
  int share_retries() const { return share_retries_; }
  int share_delay() const { return share_delay_; }
  const std::vector<std::pair<int, int>>& share_settings() const { return share_settings_; }
  FarPtr dta() const { return dta_; }

 private:
  void Int21(Regs& r);
  void FindFirst(Regs& r);
  [[noreturn]] void Terminate(int status);

  Cpu& cpu_;
  Memory& memory_;
  DosFiles& files_;
  FarPtr dta_{0x0000, 0x0080};
  int share_retries_ = 3;
  int share_delay_ = 1;
  std::vector<std::pair<int, int>> share_settings_;
};

}  // namespace pc
