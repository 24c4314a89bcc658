#include "host/trace.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <cstdio>
#include <cstring>

#include "host/local_time.h"
#include "pc/dos_files.h"
#include "pc/keyboard.h"

namespace host {

namespace {

/// What a file that is not a plain one is, for the refusal.
const char* KindOf(mode_t mode) {
  if (S_ISLNK(mode)) return "a symbolic link";
  if (S_ISDIR(mode)) return "a folder";
  if (S_ISFIFO(mode)) return "a FIFO";
  if (S_ISSOCK(mode)) return "a socket";
  return "a device";
}

/// Bytes as C writes them in a string, without the quotes.
std::string Escaped(std::string_view bytes) {
  std::string text;
  for (char c : bytes) {
    auto b = static_cast<unsigned char>(c);
    switch (b) {
      case 0x1B: text += "\\e"; break;
      case '\r': text += "\\r"; break;
      case '\n': text += "\\n"; break;
      case '\t': text += "\\t"; break;
      case '"': text += "\\\""; break;
      case '\\': text += "\\\\"; break;
      default:
        if (b >= 0x20 && b < 0x7F) {
          text += c;
        } else {
          char hex[5];
          std::snprintf(hex, sizeof hex, "\\x%02x", b);
          text += hex;
        }
    }
  }
  return text;
}

std::string NotAPlainFile(mode_t mode) { return std::string("it is ") + KindOf(mode) + ", not a plain file"; }

struct ScanName {
  char scan;
  const char* name;
};
constexpr ScanName kScanNames[] = {
    {pc::scan::kF4, "F4"},   {pc::scan::kF7, "F7"},      {pc::scan::kF8, "F8"},
    {pc::scan::kF10, "F10"}, {pc::scan::kAltX, "Alt-X"}, {pc::scan::kAltN, "Alt-N"},
};

std::string ExtendedKeyName(char scan) {
  for (const ScanName& known : kScanNames)
    if (known.scan == scan) return known.name;
  return "scan " + std::to_string(static_cast<unsigned char>(scan));
}

std::string CharacterName(unsigned char c) {
  switch (c) {
    case '\r': return "Enter";
    case '\n': return "Ctrl-Enter";
    case '\b': return "Backspace";
    case 0x1B: return "Esc";
    default: break;
  }
  if (c < 0x20) return std::string("^") + static_cast<char>(c + 0x40);
  return "'" + Escaped(std::string(1, static_cast<char>(c))) + "'";
}

}  // namespace

std::unique_ptr<Trace> Trace::Open(const std::string& path, std::string& error) {
  // Looked at before it is opened, as opening a device acts on it; and never
  // through a link, which someone who may write the folder (/tmp) could plant.
  struct stat st {};
  if (lstat(path.c_str(), &st) == 0 && !S_ISREG(st.st_mode)) {
    error = NotAPlainFile(st.st_mode);
    return nullptr;
  }
  pc::UniqueFd fd(
      open(path.c_str(), O_WRONLY | O_CREAT | O_APPEND | O_NONBLOCK | O_CLOEXEC | O_NOCTTY | O_NOFOLLOW, 0600));
  if (!fd) {
    int open_error = errno;
    // Made something else since the look: say what it is.
    error = lstat(path.c_str(), &st) == 0 && !S_ISREG(st.st_mode)
                ? NotAPlainFile(st.st_mode)
                : std::string("cannot open: ") + std::strerror(open_error);
    return nullptr;
  }
  if (fstat(fd.get(), &st) != 0 || !S_ISREG(st.st_mode)) {
    error = NotAPlainFile(st.st_mode);
    return nullptr;
  }
  // What callers type is the sysop's alone: not written into a file another
  // user owns (and reads), nor into another file through a second name.
  if (st.st_uid != geteuid()) {
    error = "it belongs to another user";
    return nullptr;
  }
  if (st.st_nlink != 1) {
    error = "it has another name besides (a hard link), so it is another file's";
    return nullptr;
  }
  return std::unique_ptr<Trace>(new Trace(std::move(fd), path));
}

void Trace::LineRead(std::string_view line, std::string_view wire, std::string_view delivered) {
  Write(std::string(line) + " in " + TracedBytes(wire) + " gives " + TracedBytes(delivered));
}

void Trace::LineSent(std::string_view line, std::string_view wire) {
  Write(std::string(line) + " out " + TracedBytes(wire));
}

void Trace::LineHungUp(std::string_view line) { Write(std::string(line) + " hung up"); }

void Trace::ConsoleRead(std::string_view bytes, const std::vector<std::string>& keys, bool held) {
  std::string event = bytes.empty() ? "console time-out" : "console in " + TracedBytes(bytes);
  event += " keys";
  for (const std::string& key : keys) event += " " + KeyName(key);
  if (keys.empty()) event += " none";
  if (held) event += ", more awaited";
  Write(event);
}

void Trace::Write(const std::string& event) {
  if (!error_.empty()) return;
  // One appending write per event, so that the lines of doors sharing the file never mix.
  std::string line = LocalTimeText(std::chrono::system_clock::now(), true) + " lorvo[" + std::to_string(getpid()) +
                     "] " + event + "\n";
  for (std::string_view rest = line; !rest.empty();) {
    ssize_t written = write(fd_.get(), rest.data(), rest.size());
    if (written <= 0) {
      error_ = "the trace " + path_ + " stopped: " + pc::WriteFailureText(pc::WriteError(written < 0 ? errno : EIO));
      return;
    }
    rest.remove_prefix(static_cast<size_t>(written));
  }
}

std::string TracedBytes(std::string_view bytes) { return "\"" + Escaped(bytes) + "\""; }

std::string KeyName(const std::string& key) {
  if (key.size() == 2 && key[0] == '\0') return ExtendedKeyName(key[1]);
  if (key.size() == 1) return CharacterName(static_cast<unsigned char>(key[0]));
  return TracedBytes(key);
}

}  // namespace host
