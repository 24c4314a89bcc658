// Through the whole door: the type choice picks the reader and the
// write-back, and every bundled example starts and is written back.

#include <optional>

#include <gtest/gtest.h>

#include "door/bbs_type.h"
#include "door/drop_file.h"
#include "drop_files.h"
#include "pc/little_endian.h"
#include "pc/text_reader.h"

namespace {

using testing_support::CrLf;
using testing_support::ReadFile;
using testing_support::SourcePath;
using testing_support::SplitLines;
using testing_support::StartAndEnd;
using testing_support::TestBbs;

// Runs the door from start to end on the bundled examples and checks which type it chose, what it
// read and what the exit left on disk. An example's text is loaded here, stored in a TestBbs under
// the name the configuration gives, and read back after the run, so both files must be in place
// before the door starts. One further test runs no door: it checks the DropFileKind tables, whose
// line numbers the reader and the write-back use as indexes.
std::string Example(const std::string& folder, const std::string& name) {
  return ReadFile(SourcePath("examples/" + folder + "/" + name));
}

// drop_path and example_file are separate so that one board's file can lie under another's name.
// The name ends up in the test's name, so it must be unique and hold only letters and digits.
struct ChoiceCase {
  const char* name;
  std::string drop_path;  // as the configuration names it
  std::string tail;
  std::string example;  // the folder whose drop file is used
  std::string example_file;
  std::string type;
  /// Checks the file as the write-back left it.
  void (*written)(const std::string& bytes, const door::DoorContext& ctx);
};

class TypeChoice : public testing::TestWithParam<ChoiceCase> {};

TEST_P(TypeChoice, SelectsTheReaderAndTheWriteBack) {
  const ChoiceCase& c = GetParam();
  TestBbs bbs(20 * 3600.0 + 15 * 60);
  bbs.WriteConfig(c.drop_path);
  bbs.Write(c.drop_path, Example(c.example, c.example_file));
  // Has to hold before the checks below, which look at the file after the write-back.
  ASSERT_EQ(StartAndEnd(bbs, c.tail), 0) << bbs.screen().Dump();
  EXPECT_EQ(bbs.door().ctx().BbsType, c.type);
  c.written(bbs.Read(c.drop_path), bbs.door().ctx());
}

void Pcb12Written(const std::string& bytes, const door::DoorContext& ctx) {
  ASSERT_EQ(bytes.size(), 128u);
  EXPECT_EQ(pc::GetLittleEndian<float>(bytes, 76), 3600);  // the hour, written back as seconds
  EXPECT_EQ(ctx.TimeLeft, 60);
}

INSTANTIATE_TEST_SUITE_P(
    Cases, TypeChoice,
    testing::Values(
        ChoiceCase{"Pcb14ByName", "PCBOARD.SYS", "DOORCONF.CFG", "pcboard14", "PCBOARD.SYS", "PCB14",
                   [](const std::string& bytes, const door::DoorContext& ctx) {
                     EXPECT_EQ(ctx.CallerName, "BOB WILSON");
                     // Six characters replace the six at offsets 2 to 7, so every other byte must
                     // equal the example's.
                     EXPECT_EQ(bytes, Example("pcboard14", "PCBOARD.SYS").replace(2, 6, " 0-10 "));
                   }},
        ChoiceCase{"Pcb121ByKey", "PCBOARD.SYS", "DOORCONF.CFG PCB121", "pcboard12-com1", "PCBOARD.SYS", "PCB121",
                   [](const std::string& bytes, const door::DoorContext& ctx) {
                     EXPECT_EQ(ctx.ComPortName, "COM1:");
                     Pcb12Written(bytes, ctx);
                   }},
        ChoiceCase{"Pcb122ByKeyInSmallLetters", "PCBOARD.SYS", "doorconf.cfg pcb122", "pcboard12-com2", "PCBOARD.SYS",
                   "PCB122",
                   [](const std::string& bytes, const door::DoorContext& ctx) {
                     EXPECT_EQ(ctx.ComPortName, "COM2:");
                     Pcb12Written(bytes, ctx);
                   }},
        ChoiceCase{"DoorSysByName", "DOOR.SYS", "DOORCONF.CFG", "doorsys", "DOOR.SYS", "DOORSYS",
                   [](const std::string& bytes, const door::DoorContext& ctx) {
                     EXPECT_EQ(ctx.CallerName, "CAROL WHITE");
                     EXPECT_EQ(bytes, Example("doorsys", "DOOR.SYS"));  // the time it came with
                   }},
        ChoiceCase{"DoorSysByKey", "NODE1.TXT", "DOORCONF.CFG DOORSYS", "doorsys", "DOOR.SYS", "DOORSYS",
                   [](const std::string& bytes, const door::DoorContext&) {
                     // NODE1.TXT is no board's name, so here the key alone selects the type.
                     EXPECT_EQ(SplitLines(bytes).size(), 52u);
                   }},
        ChoiceCase{"WildcatByName", "CALLINFO.BBS", "DOORCONF.CFG", "wildcat", "CALLINFO.BBS", "WILDCAT",
                   [](const std::string& bytes, const door::DoorContext& ctx) {
                     EXPECT_EQ(ctx.CallerName, "DAVID GREEN");
                     ASSERT_EQ(SplitLines(bytes).size(), 36u);
                     EXPECT_EQ(SplitLines(bytes)[27], "LOCAL");
                     EXPECT_EQ(SplitLines(bytes)[28], "COM1");
                   }},
        ChoiceCase{"RbbsByName", "DORINFO1.DEF", "DOORCONF.CFG", "rbbs", "DORINFO1.DEF", "RBBS",
                   [](const std::string& bytes, const door::DoorContext& ctx) {
                     EXPECT_EQ(ctx.CallerName, "ERIN BLACK");
                     ASSERT_EQ(SplitLines(bytes).size(), 12u);
                     EXPECT_EQ(SplitLines(bytes)[11], " 60 ");
                   }},
        // A key wins over the name; a name matches in any case.
        ChoiceCase{"RbbsKeyOverPcboardName", "PCBOARD.SYS", "DOORCONF.CFG RBBS", "rbbs", "DORINFO1.DEF", "RBBS",
                   [](const std::string& bytes, const door::DoorContext&) {
                     // Twelve text lines show that the RBBS write-back ran, although PCBOARD.SYS
                     // without a key selects PCB14.
                     EXPECT_EQ(SplitLines(bytes).size(), 12u);
                   }},
        ChoiceCase{"SmallLetterNameIsPcboard", "pcboard.sys", "DOORCONF.CFG", "pcboard14", "PCBOARD.SYS", "PCB14",
                   [](const std::string& bytes, const door::DoorContext&) { EXPECT_EQ(bytes.size(), 128u); }}),
    [](const auto& param_info) { return std::string(param_info.param.name); });

// A table's line k is line k of its file, and the write-back refers only to
// lines the reader takes: a new or changed table that breaks this fails here.
TEST(DropFileTables, AreConsistent) {
  for (const door::BbsType& type : door::BbsTypes()) {
    const door::DropFileKind* kind = type.kind;
    SCOPED_TRACE(type.key);
    ASSERT_NE(kind, nullptr);
    EXPECT_EQ(door::TypeOfKey(type.key), &type);        // keys are not given twice
    EXPECT_EQ(type.command_key, type.help != nullptr);  // --help tells of each key the command line takes
    if (type.name) {
      EXPECT_EQ(door::TypeByName(std::string("NODE1/") + type.name), &type);  // no earlier row takes its name
    }
    EXPECT_NE(kind->fields.empty(), kind->record_fields.empty());
    for (size_t i = 0; i < kind->fields.size(); ++i) EXPECT_EQ(kind->fields[i].line, static_cast<int>(i + 1));
    EXPECT_LE(static_cast<size_t>(kind->reread), kind->fields.size());
    for (const door::TextLine& line : kind->lines) {
      if (line.from == door::TextLine::From::kMade) {
        EXPECT_NE(line.make, nullptr);
      } else {
        EXPECT_GE(line.line, 1);
        bool now = line.from == door::TextLine::From::kNow || line.from == door::TextLine::From::kNowAsRead;
        int last = now ? kind->reread : static_cast<int>(kind->fields.size());
        EXPECT_LE(line.line, last);
      }
    }
    for (const door::RecordField& f : kind->record_fields)
      EXPECT_LE(static_cast<size_t>(f.field.offset + f.field.size), door::kRecordLength);
    for (const door::RecordPut& put : kind->record_puts)
      EXPECT_LE(static_cast<size_t>(put.field.offset + put.field.size), door::kRecordLength);
  }
}

// Every text kind reads each value from its own line of the file, as the
// file ends its lines: a bare CR inside a line, in a file of CR LF or of LF
// line ends, leaves every line where it stands.
TEST(DropFileTables, ABareCrInsideALineMovesNoLine) {
  for (const door::BbsType& type : door::BbsTypes()) {
    if (type.kind->fields.empty()) continue;
    SCOPED_TRACE(type.key);
    std::optional<testing_support::ExampleBoard> board = testing_support::ExampleOf(type);
    ASSERT_TRUE(board);
    std::vector<std::string> lines = SplitLines(board->File(board->drop_file));
    for (std::string& line : lines)
      if (line.size() >= 2) line.insert(1, "\r");
    for (bool crlf : {true, false}) {
      SCOPED_TRACE(crlf ? "CR LF" : "LF");
      auto p = testing_support::Parse(*type.kind, crlf ? testing_support::CrLf(lines) : testing_support::Lf(lines),
                                      type.key);
      ASSERT_EQ(p.fault, "");
      for (size_t i = 0; i < type.kind->fields.size(); ++i) EXPECT_EQ(p.kept.values[i].line, lines[i]);
    }
  }
}

// A CR that ends a file's first line once the door trims the value (a CR
// then blanks) would stand before the first LF: the file would then read as
// CR LF, every line of it one. The write-back keeps the file's LF.
TEST(DropFileTables, AWriteBackKeepsAnLfFilesLineEnd) {
  for (const door::BbsType& type : door::BbsTypes()) {
    if (type.kind->fields.empty() || !type.kind->written_back) continue;
    SCOPED_TRACE(type.key);
    std::optional<testing_support::ExampleBoard> board = testing_support::ExampleOf(type);
    ASSERT_TRUE(board);
    std::vector<std::string> lines = SplitLines(board->File(board->drop_file));
    lines[0] += "\r   ";
    const std::string bytes = testing_support::Lf(lines);
    auto p = testing_support::Parse(*type.kind, bytes, type.key);
    if (!p.fault.empty()) continue;  // a first line that must be a number
    const std::string out = testing_support::WriteBack(*type.kind, p, bytes, 30);
    EXPECT_EQ(pc::OwnLineEnd(out), pc::LineEnd::kLf) << out;
    EXPECT_EQ(testing_support::Parse(*type.kind, out, type.key).fault, "");
  }
}

// A number the door goes by that no number can hold (a minutes line of
// 80,000 digits reads as infinite) refuses the file, naming its line; on a
// line the door only keeps, it goes back as it stood.
TEST(DropFileTables, ANumberOutOfRangeIsRefusedNamingItsLine) {
  const std::string digits(80000, '9');
  struct Case {
    const char* key;
    int line;
    const char* fault;  // nullptr: read, and written back as it stood
  } cases[] = {
      {"DOORSYS", 19, "line 19 holds a number out of range"},  // the minutes
      {"DOORSYS", 2, "line 2 holds a number out of range"},    // the speed
      {"DOORSYS", 15, nullptr},                                // kept only
      {"DOOR32", 9, "line 9 holds a number out of range"},
      {"WILDCAT", 5, "line 5 holds a number out of range"},
      {"RBBS", 12, "line 12 holds a number out of range"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.key) + " line " + std::to_string(c.line));
    const door::BbsType& type = *door::TypeOfKey(c.key);
    std::optional<testing_support::ExampleBoard> board = testing_support::ExampleOf(type);
    ASSERT_TRUE(board);
    std::vector<std::string> lines = SplitLines(board->File(board->drop_file));
    lines.at(static_cast<size_t>(c.line - 1)) = digits;
    const std::string bytes = CrLf(lines);
    auto p = testing_support::Parse(*type.kind, bytes, c.key);
    EXPECT_EQ(p.fault, c.fault ? c.fault : "");
    if (!c.fault) {
      EXPECT_EQ(SplitLines(testing_support::WriteBack(*type.kind, p, bytes, 30)).at(14), digits);
    }
  }
  // Ordinary large values keep the number rules: 9999 minutes are 9999.
  std::vector<std::string> lines = SplitLines(Example("doorsys", "DOOR.SYS"));
  lines[18] = "9999";
  EXPECT_EQ(testing_support::Parse(*door::TypeOfKey("DOORSYS")->kind, CrLf(lines)).ctx.MinutesAllowed, 9999);
}

TEST(Examples, EachStartsLocallyAndIsWrittenBack) {
  int seen = 0;
  for (const testing_support::ExampleBoard& board : testing_support::ExampleBoards()) {
    SCOPED_TRACE(board.folder);
    TestBbs bbs;
    bbs.Write("DOORCONF.CFG", board.File("DOORCONF.CFG"));
    bbs.Write(board.drop_file, board.File(board.drop_file));
    EXPECT_EQ(StartAndEnd(bbs, board.Tail()), 0) << bbs.screen().Dump();
    ASSERT_NE(board.type, nullptr);
    EXPECT_EQ(bbs.door().ctx().BbsType, board.type->key);
    EXPECT_EQ(bbs.door().ctx().ConnectSpeed, 1);
    EXPECT_FALSE(bbs.Saw("Could not")) << bbs.screen().Dump();
    ++seen;
  }
  EXPECT_GE(seen, 10);
}

// Every type of the BBS-type table has a sample board, which the file-fault
// visits and the fuzzing start from, and the manual page tells of its key.
TEST(Examples, EveryTypeHasASampleBoardAndItsKeyIsInTheManualPage) {
  const std::string manual = ReadFile(SourcePath("man/lorvo.1.scd"));
  for (const door::BbsType& type : door::BbsTypes()) {
    SCOPED_TRACE(type.key);
    std::optional<testing_support::ExampleBoard> board = testing_support::ExampleOf(type);
    ASSERT_TRUE(board) << "add a sample board of this type under examples/";
    EXPECT_EQ(board->type->kind, type.kind);
    if (!type.command_key) continue;
    EXPECT_NE(manual.find(std::string("*") + type.key + "*"), std::string::npos);
  }
}

// Accepts either outcome, since it depends on whether the machine has the caller's port.
TEST(RemoteCaller, StartOpensThePortBeforeTheTimeBank) {
  TestBbs bbs;
  bbs.WriteConfig("DOOR.SYS");
  bbs.Write("DOOR.SYS", testing_support::Fixture("DOOR-52-CRLF.SYS"));
  int status = bbs.RunDoor([](door::Door& d) { d.StartDoor(); });
  if (status != 0) {
    // No caller's port on this machine: the port opening's own message, and the file untouched.
    EXPECT_TRUE(bbs.Saw("opening comm port")) << bbs.screen().Dump();
    // ReadDropFile opens the port before StartTimeBank, so a start that stops at the port leaves
    // the time at 0.
    EXPECT_EQ(bbs.door().ctx().TimeLeft, 0);
    EXPECT_EQ(bbs.Read("DOOR.SYS"), testing_support::Fixture("DOOR-52-CRLF.SYS"));
  } else {
    EXPECT_EQ(bbs.door().ctx().ConnectSpeed, 38400);
    EXPECT_EQ(bbs.door().ctx().TimeLeft, 45);
  }
}

}  // namespace
