/*
 * Recognises the sysop's screens and texts by extension, lists the names the door looks for, and
 * checks one such file. The check reads the file whole, lets its extension choose between the text
 * and the screen checker, and gathers the faults before any is printed. Faults and the verdict go
 * to `out`, a failed read to `err`; both failures return 1.
 */
#include "tools/own_files.h"

#include <optional>
#include <ostream>

#include "door/texts.h"
#include "game/sysop_screens.h"
#include "pc/dos_files.h"
#include "pc/text.h"
#include "tools/caller_texts.h"
#include "tools/fault_report.h"
#include "tools/screen_check.h"

namespace tools {

namespace {

/// True when the name ends with the extension (in capitals), in any case.
bool Extension(const std::string& name, std::string_view extension) {
  // The size test comes first because the subtraction would wrap for a name shorter than the
  // extension.
  return name.size() >= extension.size() && pc::UpperCase(name.substr(name.size() - extension.size())) == extension;
}

}  // namespace

bool IsOwnFile(const std::string& name) {
  return Extension(name, game::kArtExtension) || Extension(name, game::kPlainExtension) ||
         Extension(name, door::kTextExtension);
}

std::vector<std::string> OwnFileNames() {
  std::vector<std::string> names;
  for (const char* screen : {game::kTitleScreen, game::kInstructionsScreen, game::kClosingScreen})
    for (const char* extension : {game::kArtExtension, game::kPlainExtension})
      names.push_back(std::string(screen) + extension);
  names.push_back(door::kTextFileName);
  return names;
}

int CheckOwnFile(const NamedFile& f, std::ostream& out, std::ostream& err) {
  int error = pc::doserr::kNone;
  std::optional<std::string> bytes = pc::DosFiles(f.directory).ReadFile(f.name, &error);
  if (!bytes) {
    err << "lorvo-sysop: " << f.shown
        << (error == pc::doserr::kFileNotFound || error == pc::doserr::kPathNotFound ? ": no such file"
                                                                                     : ": cannot be read")
        << "\n";
    return 1;
  }
  std::vector<Fault> faults;
  std::string sound;
  // Whatever lacks the text extension is checked as a screen, so callers should ask IsOwnFile
  // first.
  if (Extension(f.name, door::kTextExtension)) {
    const std::vector<const door::TextRow*> rows = AllTextRows();
    size_t given = 0;
    faults = CheckTextFile(*bytes, rows, &given);
    // Made ready here but printed only when no fault was found.
    sound = std::to_string(given) + " of " + Plural(rows.size(), "text", "texts") + " given";
  } else {
    faults = CheckScreenFile(*bytes, Extension(f.name, game::kPlainExtension));
    sound = Plural(bytes->size(), "byte", "bytes");
  }
  {
    // The report is destroyed at the end of this block, so nothing it writes can follow the total
    // below.
    FaultReport report(out, f.shown);
    for (const Fault& fault : faults) report.Add(fault);
  }
  if (!faults.empty()) {
    out << f.shown << ": " << Plural(faults.size(), "fault", "faults") << "\n";
    return 1;
  }
  out << f.shown << ": sound, " << sound << "\n";
  return 0;
}

}  // namespace tools
