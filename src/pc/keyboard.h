#pragma once
// The BIOS keyboard buffer: keys as the door takes them, an ordinary key as
// one character, an extended key as character 0 followed by its scan code.

#include <cstddef>
#include <deque>
#include <string>

namespace pc {

/// Scan codes of the extended keys the door knows.
namespace scan {
inline constexpr char kF4 = 62;
inline constexpr char kF7 = 65;
inline constexpr char kF8 = 66;
inline constexpr char kF10 = 68;
inline constexpr char kAltX = 45;
inline constexpr char kAltN = 49;
}  // namespace scan

/// The two-character text of an extended key.
inline std::string ExtendedKey(char scan_code) { return std::string{'\0', scan_code}; }

class KeyboardBuffer {
 public:
  /// The BIOS buffer holds 15 keys; further keys are dropped, as the BIOS beeps and drops them.
  static constexpr size_t kCapacity = 15;

  /// Adds a key (one character, or 0 and a scan code). Returns false when the buffer is full.
  [[nodiscard]] bool Push(std::string key) {
    if (keys_.size() >= kCapacity) return false;
    keys_.push_back(std::move(key));
    return true;
  }
  /// Takes the next key without waiting: empty when none is waiting.
  std::string Take() {
    if (keys_.empty()) return {};
    std::string key = std::move(keys_.front());
    keys_.pop_front();
    return key;
  }
  bool empty() const { return keys_.empty(); }
  size_t size() const { return keys_.size(); }

 private:
  std::deque<std::string> keys_;
};

}  // namespace pc
