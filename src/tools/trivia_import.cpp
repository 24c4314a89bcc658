#include "tools/trivia_import.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>
// The hash compiled in here: a key of a hundred bytes, hashed a million times, is
// hashed faster without a call into the library.
#define XXH_INLINE_ALL
#include <xxhash.h>

#include <cstdlib>
#include <algorithm>
#include <array>
#include <cstdio>
#include <iostream>
#include <iterator>
#include <map>
#include <memory>
#include <tuple>
#include <vector>

#include "pc/dos_files.h"
#include "tools/fault_report.h"
#include "tools/json_input.h"
#include "tools/key_index.h"
#include "tools/question_source.h"
#include "pc/utf8_text.h"

namespace tools {

namespace {

constexpr const char* kTool = "lorvo-sysop: ";

/// The attribution the database's licence asks for, kept in the pack's header.
constexpr const char* kHeader =
    "# Imported by lorvo-sysop import from the Open Trivia Database. Its questions are\n"
    "# licensed CC BY-SA 4.0: a board that shows them names the database as their\n"
    "# source, and shares what it makes of them under the same licence.\n"
    "@title The Open Trivia Database\n"
    "@author The Open Trivia Database's contributors\n"
    "@licence CC BY-SA 4.0\n"
    "@source The Open Trivia Database, https://opentdb.com/\n";

/// One record as the database writes it, its texts still encoded.
struct Record {
  std::string category, type, difficulty, question, correct;
  std::vector<std::string> incorrect;
  bool has_incorrect = false;
  /// Empty again, its strings' room kept for the next record.
  void Clear() {
    for (std::string* text : {&category, &type, &difficulty, &question, &correct}) text->clear();
    incorrect.clear();
    has_incorrect = false;
  }
};

/// The JSON's shape, read as it streams (RapidJSON's handler): a response, a
/// dump's array, or records one after another; each record goes to `take`
/// when it closes. Numbers come as their text (RawNumber, as kJsonReading
/// asks), so that a response code is told as the file writes it; the typed
/// number events the base gives are never called.
class RecordReader : public rapidjson::BaseReaderHandler<rapidjson::UTF8<>, RecordReader> {
 public:
  /// Takes a record and its number in the file (from 1).
  using Take = std::function<bool(const Record&, uint64_t)>;
  RecordReader(Take take, const JsonInput& input) : take_(std::move(take)), input_(input) {}

  /// Reads the next value at the top; false (with the fault, unless `take`
  /// refused) when it is not JSON or not of the shape.
  bool Parse(JsonReader& reader, JsonInput& input);
  /// After a whole value at the top: false (with the fault) when it ends
  /// the shape wrongly; `more` tells whether another value may follow.
  bool EndOfValue(bool& more);
  const std::string& fault() const { return fault_; }
  uint64_t records() const { return records_; }

  // The handler's events.
  bool Null() { return Scalar("null"); }
  bool Bool(bool) { return Scalar("true or false"); }
  bool RawNumber(const char* text, rapidjson::SizeType length, bool) {
    std::string written(text, length);
    const bool zero = std::strtod(written.c_str(), nullptr) == 0;
    return Number(zero, std::move(written));
  }
  bool String(const char* text, rapidjson::SizeType length, bool);
  bool StartObject();
  bool Key(const char* text, rapidjson::SizeType length, bool);
  bool EndObject(rapidjson::SizeType);
  bool StartArray();
  bool EndArray(rapidjson::SizeType) {
    stack_.pop_back();
    return true;
  }

 private:
  enum class In { kTopObject, kResponse, kResults, kDump, kRecord, kAnswers, kOther };
  bool Fail(std::string why) {
    fault_ = std::move(why);
    return false;
  }
  /// A text longer than the longest taken, which ends at `at`.
  bool TooLong(size_t at) {
    return Fail("a text at byte " + std::to_string(at) + " is over " + std::to_string(kLongestJsonText >> 10) +
                " KB long");
  }
  bool Push(In in) {
    if (stack_.size() >= static_cast<size_t>(kDeepestJson))
      return Fail("it nests arrays and objects deeper than " + std::to_string(kDeepestJson));
    stack_.push_back(in);
    return true;
  }
  std::string Where() const { return "result " + std::to_string(records_ + 1) + ": "; }
  bool Scalar(const char* what);
  /// A number: whether it is zero, and its text as the file writes it.
  bool Number(bool zero, std::string text);

  Take take_;
  const JsonInput& input_;
  std::vector<In> stack_;
  std::string key_;  // the last key of the object open
  Record record_;
  std::string fault_;
  uint64_t records_ = 0;
  std::optional<std::string> response_code_;  // none, or its text when it is not 0
  bool seen_top_ = false;
  bool lines_ = false;  // records one after another at the top
};

bool RecordReader::Parse(JsonReader& reader, JsonInput& input) {
  try {
    const rapidjson::ParseResult result = reader.Parse<kJsonReading>(input, *this);
    if (!result.IsError()) return true;
    // A stop of this handler's own has told its reason already.
    if (result.Code() != rapidjson::kParseErrorTermination)
      fault_ = "byte " + std::to_string(result.Offset() + 1) + ": not JSON: " + JsonErrorText(result.Code());
    return false;
  } catch (const JsonTextStack::TooLong&) {
    return TooLong(input.Tell());
  }
}

bool RecordReader::Scalar(const char* what) {
  if (stack_.empty()) return Fail("the file holds " + std::string(what) + ", not questions");
  if (stack_.back() == In::kRecord || stack_.back() == In::kAnswers)
    return Fail(Where() + "\"" + key_ + "\" is " + what + ", not a text");
  if (stack_.back() == In::kResults || stack_.back() == In::kDump)
    return Fail(Where() + "it is " + std::string(what) + ", not a record");
  return true;
}

bool RecordReader::Number(bool zero, std::string text) {
  if (!stack_.empty() && stack_.back() == In::kResponse && key_ == "response_code") {
    if (zero) response_code_.reset();
    else response_code_ = std::move(text);
    return true;
  }
  return Scalar("a number");
}

bool RecordReader::String(const char* chars, rapidjson::SizeType length, bool) {
  if (length > kLongestJsonText) return TooLong(input_.Tell());
  const std::string_view text(chars, length), key = key_;
  if (stack_.empty()) return Scalar("a text");
  switch (stack_.back()) {
    case In::kAnswers: record_.incorrect.emplace_back(text); return true;
    case In::kRecord:
      if (key == "category") record_.category.assign(text);
      else if (key == "type") record_.type.assign(text);
      else if (key == "difficulty") record_.difficulty.assign(text);
      else if (key == "question") record_.question.assign(text);
      else if (key == "correct_answer") record_.correct.assign(text);
      else if (key == "incorrect_answers") return Fail(Where() + "\"incorrect_answers\" is a text, not a list");
      return true;
    case In::kResults:
    case In::kDump: return Scalar("a text");
    default:
      if (key_ == "results" && stack_.back() == In::kResponse) return Fail("\"results\" is a text, not a list");
      return true;
  }
}

bool RecordReader::StartObject() {
  if (stack_.empty()) {
    if (seen_top_ && !lines_) return Fail("more follows the response: one response a file");
    seen_top_ = true;
    return Push(In::kTopObject);
  }
  switch (stack_.back()) {
    case In::kResults:
    case In::kDump: record_.Clear(); return Push(In::kRecord);
    case In::kRecord:
    case In::kAnswers: return Fail(Where() + "\"" + key_ + "\" holds an object, not a text");
    case In::kResponse:
      if (key_ == "results") return Fail("\"results\" is an object, not a list of records");
      return Push(In::kOther);
    default: return Push(In::kOther);
  }
}

bool RecordReader::Key(const char* chars, rapidjson::SizeType length, bool) {
  if (length > kLongestJsonText) return TooLong(input_.Tell());
  const std::string_view key(chars, length);
  In& in = stack_.back();
  if (in == In::kTopObject) {
    // A response begins with its code or its results; anything else is a record of a dump.
    in = key == "results" || key == "response_code" ? In::kResponse : In::kRecord;
    if (in == In::kRecord) {
      lines_ = true;
      record_.Clear();
    }
  }
  key_.assign(key);
  return true;
}

bool RecordReader::EndObject(rapidjson::SizeType) {
  const In in = stack_.back();
  stack_.pop_back();
  if (in == In::kTopObject) return Fail("an empty object, not questions");
  if (in != In::kRecord) return true;
  if (record_.question.empty() && record_.type.empty() && record_.correct.empty())
    return Fail(Where() + "it has no \"type\", \"question\" or \"correct_answer\": not a record of the database");
  for (const auto& [name, text] : {std::pair{"type", &record_.type}, {"question", &record_.question},
                                   {"correct_answer", &record_.correct}})
    if (text->empty()) return Fail(Where() + "it has no \"" + std::string(name) + "\"");
  if (!record_.has_incorrect) return Fail(Where() + "it has no \"incorrect_answers\"");
  ++records_;
  if (!take_(record_, records_)) return Fail("");
  return true;
}

bool RecordReader::StartArray() {
  if (stack_.empty()) {
    if (seen_top_) return Fail("more follows the list");
    seen_top_ = true;
    return Push(In::kDump);
  }
  switch (stack_.back()) {
    case In::kResponse:
      if (key_ == "results") return Push(In::kResults);
      return Push(In::kOther);
    case In::kRecord:
      if (key_ != "incorrect_answers") return Push(In::kOther);
      record_.has_incorrect = true;
      return Push(In::kAnswers);
    case In::kResults:
    case In::kDump: return Fail(Where() + "it is a list, not a record");
    case In::kAnswers: return Fail(Where() + "\"incorrect_answers\" holds a list, not texts");
    default: return Push(In::kOther);
  }
}

bool RecordReader::EndOfValue(bool& more) {
  more = lines_;
  if (response_code_)
    return Fail("the response code is " + *response_code_ +
                " (1: the database had too few questions for the query; 2: a parameter it did not take; 3 and 4: "
                "a token it did not know or had used up)");
  return true;
}

/// Puts the choices in an order that depends on the seed and the record's
/// number alone (SplitMix64 drawing for Fisher and Yates's shuffle), the same
/// on every machine and whatever else the file holds.
void Shuffle(std::vector<const std::string*>& choices, uint64_t seed, uint64_t number) {
  uint64_t state = seed ^ (number * 0x9E3779B97F4A7C15ull);
  auto next = [&state] {
    uint64_t z = (state += 0x9E3779B97F4A7C15ull);
    z = (z ^ (z >> 30)) * 0xBF58476D1CE4E5B9ull;
    z = (z ^ (z >> 27)) * 0x94D049BB133111EBull;
    return z ^ (z >> 31);
  };
  for (size_t i = choices.size(); i > 1; --i) std::swap(choices[i - 1], choices[next() % i]);
}

/// Why a question is left out, by kind, for the closing count.
enum class Left { kTooLong, kNoCp437, kDuplicate, kOther };

Left KindOf(const std::string& why) {
  if (why.find("characters long") != std::string::npos) return Left::kTooLong;
  if (why.find("no form in code page 437") != std::string::npos) return Left::kNoCp437;
  return Left::kOther;
}

/// Turns the database's records into a pack's blocks.
class PackMaker {
 public:
  PackMaker(const ImportRequest& request, std::FILE* out, FaultReport& left)
      : request_(request), out_(out), left_(left),
        reader_([this](const SourceQuestion&) { taken_ = true; },
                [this](const Fault& fault) {
                  if (why_.empty()) why_ = fault.text;
                }) {
    std::fputs(kHeader, out_);
  }

  /// One record; false when it ends the import (a text that is not UTF-8).
  bool Add(const Record& record, uint64_t number);
  const std::string& fault() const { return fault_; }
  uint64_t took() const { return took_; }
  const std::array<uint64_t, 4>& left() const { return left_count_; }

 private:
  /// The record's texts decoded; false with fault_ set when one cannot be.
  bool Decode(const Record& record, uint64_t number, Record& plain);
  /// The block of the pack for a record into block_; false with the
  /// reason it cannot be one.
  bool Block(const Record& plain, uint64_t number, std::string& why);
  /// Writes the block, after the directives the pack's last block did not give.
  void Write(const Record& plain);
  void Leave(uint64_t number, Left kind, const std::string& why) {
    ++left_count_[static_cast<size_t>(kind)];
    left_.Add({static_cast<size_t>(number), "left out: " + why});
  }

  const ImportRequest& request_;
  std::FILE* out_;
  FaultReport& left_;
  SourceReader reader_;
  bool taken_ = false;
  std::string why_;
  // Reused from record to record, so that their strings keep their room.
  Record plain_;
  std::string block_, key_;
  std::vector<const std::string*> choices_;
  KeyIndex seen_;
  TextEncoding encoding_ = TextEncoding::kDetect;
  std::string category_, difficulty_;
  std::string fault_;
  uint64_t took_ = 0;
  std::array<uint64_t, 4> left_count_{};
};

bool PackMaker::Decode(const Record& r, uint64_t number, Record& plain) {
  if (request_.encoding != TextEncoding::kDetect) encoding_ = request_.encoding;
  if (encoding_ == TextEncoding::kDetect) encoding_ = DetectEncoding(r.type, r.question);
  auto decode = [&](const char* name, const std::string& text, std::string& into) {
    auto where = [&] { return "result " + std::to_string(number) + ": \"" + name + "\" "; };
    if (!DecodeTextInto(text, encoding_, into)) fault_ = where() + "is not in the encoding of the file (see --encoding)";
    else if (pc::PrintableAscii(into)) return true;  // no NUL, nothing that is not UTF-8, nothing invisible
    else if (into.find('\0') != std::string::npos) fault_ = where() + "holds a NUL character";
    else if (std::string why = pc::Utf8TextFault(into); why.find("is not UTF-8") != std::string::npos)
      fault_ = where() + "is not UTF-8 once decoded: " + why;  // a control character is a question's fault, not the file's
    if (!fault_.empty()) {
      into.clear();
      return false;
    }
    DropInvisibles(into);
    return true;
  };
  plain.incorrect.resize(r.incorrect.size());
  bool sound = decode("category", r.category, plain.category) && decode("type", r.type, plain.type) &&
               decode("difficulty", r.difficulty, plain.difficulty) && decode("question", r.question, plain.question) &&
               decode("correct_answer", r.correct, plain.correct);
  for (size_t i = 0; sound && i < r.incorrect.size(); ++i)
    sound = decode("incorrect_answers", r.incorrect[i], plain.incorrect[i]);
  return sound;
}

bool PackMaker::Block(const Record& p, uint64_t number, std::string& why) {
  auto unfit = [&why](std::string reason) {
    why = std::move(reason);
    return false;
  };
  const std::string_view type = p.type;
  const bool multiple = type == "multiple", boolean = type == "boolean";
  if (!multiple && !boolean) return unfit("its type \"" + p.type + "\" is neither multiple nor boolean");
  if (p.incorrect.size() != (multiple ? 3u : 1u))
    return unfit(std::string(multiple ? "a multiple question takes three wrong answers"
                                      : "a true-or-false question takes one wrong answer") +
                 ", and it has " + std::to_string(p.incorrect.size()));
  if (DifficultyNamed(p.difficulty) == Difficulty::kNone)
    return unfit("its difficulty \"" + p.difficulty + "\" is not easy, medium or hard");
  if (p.category.empty()) return unfit("it has no category");
  // The category becomes a directive of the pack, which takes text without control characters.
  if (std::string why_not = pc::Utf8TextFault(p.category); !why_not.empty()) return unfit("its category: " + why_not);
  if (p.question[0] == '#' || p.question[0] == '@')
    return unfit("the question begins with \"" + p.question.substr(0, 1) +
                 "\", which a pack reads as a comment or a directive");
  // The right answer last, then the order shown: True before False, the
  // four of a multiple question shuffled by the seed and the record's number.
  choices_.clear();
  for (const std::string& c : p.incorrect) choices_.push_back(&c);
  choices_.push_back(&p.correct);
  std::vector<const std::string*>& choices = choices_;
  const std::string* right = choices.back();
  if (boolean && *choices[1] == "True") std::swap(choices[0], choices[1]);
  if (multiple) Shuffle(choices, request_.seed, number);
  block_.assign(p.question).push_back('\n');
  for (const std::string* c : choices) {
    if (c != right && !c->empty() && ((*c)[0] == '*' || (*c)[0] == '='))
      return unfit("the choice \"" + *c + "\" begins with \"" + c->substr(0, 1) + "\", which a pack reads as a mark");
    if (c == right) block_ += "* ";
    block_.append(*c).push_back('\n');
  }
  if (block_.find('\r') != std::string::npos ||
      static_cast<size_t>(std::count(block_.begin(), block_.end(), '\n')) != choices.size() + 1)
    return unfit("a text holds a line break");
  return true;
}

void PackMaker::Write(const Record& p) {
  // A blank line, the directives that change, a blank line before the block
  // when there were any, and the block.
  const bool category = p.category != category_, difficulty = p.difficulty != difficulty_;
  if (category || difficulty) std::fputc('\n', out_);
  for (const auto& [changed, directive, value] :
       {std::tuple{category, "@category ", &p.category}, {difficulty, "@difficulty ", &p.difficulty}}) {
    if (!changed) continue;
    std::fputs(directive, out_);
    std::fwrite(value->data(), 1, value->size(), out_);
    std::fputc('\n', out_);
  }
  std::fputc('\n', out_);
  std::fwrite(block_.data(), 1, block_.size(), out_);
  if (category) category_ = p.category;
  if (difficulty) difficulty_ = p.difficulty;
}

bool PackMaker::Add(const Record& record, uint64_t number) {
  Record& plain = plain_;
  if (!Decode(record, number, plain)) return false;
  // The same question with the same right answer, whatever the order of its
  // choices, is one met before: its slot in the index is fetched from memory
  // while the block is made and read.
  key_.assign(plain.question).append("\n").append(plain.correct);
  const uint64_t hash = XXH3_64bits(key_.data(), key_.size());
  seen_.Prefetch(hash);
  std::string why;
  if (!Block(plain, number, why)) {
    Leave(number, Left::kOther, why);
    return true;
  }
  // The block read as build will read it: what cannot be shown is left out here.
  taken_ = false;
  why_.clear();
  size_t line = 0;
  for (size_t pos = 0; pos < block_.size();) {
    const size_t end = block_.find('\n', pos);
    reader_.Line({std::string_view(block_).substr(pos, end - pos), ++line, 0, false});
    pos = end + 1;
  }
  reader_.Finish();
  if (!taken_) {
    Leave(number, KindOf(why_), why_);
    return true;
  }
  if (size_t first = seen_.Note(hash, static_cast<size_t>(number))) {
    Leave(number, Left::kDuplicate, "the same question as result " + std::to_string(first));
    return true;
  }
  Write(plain);
  ++took_;
  return true;
}

/// The pack on its way out: a new file beside the output, renamed over it at
/// the end; or, for standard output, a file of its own copied out at the end.
class PackFile {
 public:
  bool Open(const std::string& output, std::ostream& err) {
    if (output.empty()) {
      file_ = std::tmpfile();
    } else {
      path_ = pc::DosFiles(".").HostPath(output);
      temp_ = path_ + ".new-XXXXXX";
      const int fd = mkstemp(temp_.data());
      if (fd >= 0) {
        const mode_t mask = umask(0);
        umask(mask);
        fchmod(fd, 0666 & ~mask);
        file_ = fdopen(fd, "w+");
      }
    }
    if (!file_) {
      err << kTool << "could not make a file for the pack beside " << (output.empty() ? "/tmp" : output) << "\n";
      return false;
    }
    // A pack of a million questions goes out a megabyte a write, not a few kilobytes.
    static_cast<void>(std::setvbuf(file_, nullptr, _IOFBF, 1 << 20));  // the stdio's own buffer will do otherwise
    return true;
  }
  std::FILE* file() const { return file_; }
  /// Hands what is written so far to the disk in the background, so that
  /// the sync at the end has little left to wait for. Advice only: a write
  /// that fails shows at the end all the same.
  void StartWriteBack() {
    if (temp_.empty() || std::fflush(file_) != 0) return;
    const off_t end = ftello(file_);
    if (end <= written_back_) return;
    static_cast<void>(sync_file_range(fileno(file_), written_back_, end - written_back_, SYNC_FILE_RANGE_WRITE));
    written_back_ = end;
  }
  /// Puts the pack in place; false (told) when it cannot be.
  bool Finish(std::ostream& err) {
    if (std::fflush(file_) != 0 || std::ferror(file_) || (!temp_.empty() && fsync(fileno(file_)) != 0)) {
      err << kTool << "could not write the pack: the disk may be full\n";
      return false;
    }
    if (temp_.empty()) {
      std::rewind(file_);
      char buffer[1 << 16];
      for (size_t n; (n = std::fread(buffer, 1, sizeof buffer, file_)) > 0;) std::fwrite(buffer, 1, n, stdout);
      return std::fflush(stdout) == 0;
    }
    std::fclose(file_);
    file_ = nullptr;
    if (std::rename(temp_.c_str(), path_.c_str()) != 0) {
      err << kTool << "could not put the pack in place of " << path_ << "\n";
      return false;
    }
    temp_.clear();
    return true;
  }
  ~PackFile() {
    if (file_) std::fclose(file_);
    if (!temp_.empty()) std::remove(temp_.c_str());
  }

 private:
  std::FILE* file_ = nullptr;
  std::string path_, temp_;
  off_t written_back_ = 0;
};

}  // namespace

int ImportOpenTrivia(const ImportRequest& r, std::ostream& out, std::ostream& err) {
  pc::DosFiles files(r.input.directory);
  pc::Resolved resolved = files.Resolve(r.input.name);
  pc::FileSystem::Opened opened;
  if (resolved.error == pc::doserr::kNone) opened = files.file_system().Open(resolved.host_path, O_RDONLY, 0);
  if (!opened.file) {
    err << kTool << r.input.shown << (resolved.error != pc::doserr::kNone || opened.error == ENOENT ? ": no such file" : ": cannot be read") << "\n";
    return 1;
  }
  pc::FileStatus status;
  if (opened.file->Status(status) == 0 && status.size > kImportLimit) {
    err << kTool << r.input.shown << ": it is over " << (kImportLimit >> 20) << " MB, more than any export of the "
        << "database: nothing written\n";
    return 1;
  }
  PackFile pack;
  if (!pack.Open(r.output, err)) return 1;
  // The file's own texts go into the messages: shown without what a terminal would act on.
  FaultReport left(err, r.input.shown, pc::ShownText, "result");
  PackMaker maker(r, pack.file(), left);
  JsonInput bytes(std::move(opened.file), kImportLimit);
  constexpr uint64_t kWriteBackEvery = 1 << 16;  // records: some ten megabytes of the pack
  RecordReader reader(
      [&](const Record& record, uint64_t number) {
        if (number % kWriteBackEvery == 0) pack.StartWriteBack();
        return maker.Add(record, number);
      },
      bytes);
  JsonReader json;
  bool more = true, sound = true;
  while (sound && more && bytes.SkipBlanks()) sound = reader.Parse(json, bytes) && reader.EndOfValue(more);
  left.Flush();
  std::string fault = !bytes.stop().empty() ? bytes.stop() : !maker.fault().empty() ? maker.fault() : reader.fault();
  if (sound && reader.records() == 0 && fault.empty()) fault = "it holds no questions";
  if (sound && reader.records() > 0 && maker.took() == 0 && fault.empty())
    fault = reader.records() == 1 ? "its one question could not be taken"
                                  : "none of its " + std::to_string(reader.records()) + " questions could be taken";
  if (!sound || !fault.empty()) {
    err << kTool << r.input.shown << ": " << pc::ShownText(fault) << ": nothing written\n";
    return 1;
  }
  const std::array<uint64_t, 4>& l = maker.left();
  const uint64_t left_out = l[0] + l[1] + l[2] + l[3];
  err << "Took " << Plural(maker.took(), "question", "questions") << " of " << reader.records();
  if (left_out > 0)
    err << "; left out " << left_out << ": " << l[0] << " too long for a line, " << l[1]
        << " with characters code page 437 lacks, " << l[2] << " already in the pack, " << l[3] << " otherwise unfit";
  err << ".\n";
  if (!pack.Finish(err)) return 1;
  if (!r.output.empty()) out << "Wrote " << r.output << ": " << Plural(maker.took(), "question", "questions") << ".\n";
  return 0;
}

}  // namespace tools
