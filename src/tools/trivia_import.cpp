#include "tools/trivia_import.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>
#include <xxhash.h>

#include <algorithm>
#include <array>
#include <cstdio>
#include <iostream>
#include <iterator>
#include <map>
#include <memory>
#include <nlohmann/json.hpp>
#include <vector>

#include "pc/dos_files.h"
#include "tools/fault_report.h"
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

/// The input's bytes a chunk at a time, for the JSON parser: it ends the
/// input early (and says why) at the size cap, at a NUL, and in a text longer
/// than any question, so that no text grows in memory past kLongestJsonText.
class JsonBytes {
 public:
  JsonBytes(std::unique_ptr<pc::File> file) : file_(std::move(file)) {}

  bool AtEnd() { return pos_ < size_ ? false : Refill(); }
  /// Reads the next chunk; true when there is none.
  bool Refill() {
    if (!stop_.empty() || done_) return true;
    const int64_t n = file_->ReadAt(buffer_.data(), buffer_.size(), offset_);
    if (n < 0) stop_ = "it cannot be read to its end";
    if (n <= 0) {
      done_ = true;
      return true;
    }
    pos_ = 0;
    size_ = static_cast<size_t>(n);
    offset_ += static_cast<uint64_t>(n);
    return false;
  }
  char Peek() const { return buffer_[pos_]; }
  void Advance() {
    const char c = buffer_[pos_++];
    ++taken_;
    if (c == '\0') return Stop("a NUL byte stands at byte " + std::to_string(taken_));
    if (taken_ > kImportLimit) return Stop("it is over " + std::to_string(kImportLimit >> 20) + " MB");
    if (in_text_) {
      if (escaped_) escaped_ = false;
      else if (c == '\\') escaped_ = true;
      else if (c == '"') in_text_ = false;
      if (in_text_ && ++text_length_ > kLongestJsonText)
        Stop("a text at byte " + std::to_string(taken_) + " is over " + std::to_string(kLongestJsonText >> 10) +
             " KB long");
    } else if (c == '"') {
      in_text_ = true;
      text_length_ = 0;
    }
  }
  /// Passes blanks; false when nothing else is left.
  bool SkipBlanks() {
    while (!AtEnd()) {
      const char c = Peek();
      if (c != ' ' && c != '\t' && c != '\n' && c != '\r') return true;
      Advance();
    }
    return false;
  }
  /// Why the input ended early, or empty.
  const std::string& stop() const { return stop_; }
  uint64_t taken() const { return taken_; }

 private:
  void Stop(std::string why) {
    stop_ = std::move(why);
    pos_ = size_;
  }

  std::unique_ptr<pc::File> file_;
  std::array<char, 1 << 16> buffer_;
  size_t pos_ = 0, size_ = 0;
  uint64_t offset_ = 0, taken_ = 0;
  bool done_ = false, in_text_ = false, escaped_ = false;
  size_t text_length_ = 0;
  std::string stop_;
};

/// JsonBytes as the iterators the parser reads through.
struct JsonIterator {
  using iterator_category = std::input_iterator_tag;
  using value_type = char;
  using difference_type = std::ptrdiff_t;
  using pointer = const char*;
  using reference = char;

  JsonBytes* in = nullptr;  // none: the end
  char operator*() const { return in->Peek(); }
  JsonIterator& operator++() {
    in->Advance();
    return *this;
  }
  // The parser compares with the end only: the end iterator has no bytes.
  bool operator==(const JsonIterator& other) const { return Ended() == (other.in == nullptr || other.Ended()); }
  bool Ended() const { return in == nullptr || in->AtEnd(); }
};

/// One record as the database writes it, its texts still encoded.
struct Record {
  std::string category, type, difficulty, question, correct;
  std::vector<std::string> incorrect;
  bool has_incorrect = false;
};

/// The JSON's shape, read as it streams: a response, a dump's array, or
/// records one after another; each record goes to `take` when it closes.
class RecordReader : public nlohmann::json_sax<nlohmann::json> {
 public:
  /// Takes a record and its number in the file (from 1).
  using Take = std::function<bool(const Record&, uint64_t)>;
  explicit RecordReader(Take take) : take_(std::move(take)) {}

  bool null() override { return Scalar("null"); }
  bool boolean(bool) override { return Scalar("true or false"); }
  bool number_integer(number_integer_t n) override { return Number(n == 0, std::to_string(n)); }
  bool number_unsigned(number_unsigned_t n) override { return Number(n == 0, std::to_string(n)); }
  bool number_float(number_float_t n, const string_t& text) override { return Number(n == 0, text); }
  bool binary(binary_t&) override { return Scalar("binary"); }
  bool string(string_t& text) override;
  bool start_object(std::size_t) override;
  bool key(string_t& key) override;
  bool end_object() override;
  bool start_array(std::size_t) override;
  bool end_array() override {
    stack_.pop_back();
    return true;
  }
  bool parse_error(std::size_t at, const std::string&, const nlohmann::detail::exception& e) override {
    std::string what = e.what();
    if (size_t cut = what.find("] "); cut != std::string::npos) what = what.substr(cut + 2);
    // What the parser last read may be the very bytes that are not text.
    if (size_t cut = what.find("; last read"); cut != std::string::npos) what.resize(cut);
    fault_ = "byte " + std::to_string(at) + ": not JSON: " + what;
    return false;
  }

  /// After a whole value at the top: false (with the fault) when it ends
  /// the shape wrongly; `more` tells whether another value may follow.
  bool EndOfValue(bool& more);
  const std::string& fault() const { return fault_; }
  uint64_t records() const { return records_; }

 private:
  enum class In { kTopObject, kResponse, kResults, kDump, kRecord, kAnswers, kOther };
  bool Fail(std::string why) {
    fault_ = std::move(why);
    return false;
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
  std::vector<In> stack_;
  std::string key_;  // the last key of the object open
  Record record_;
  std::string fault_;
  uint64_t records_ = 0;
  std::optional<std::string> response_code_;  // none, or its text when it is not 0
  bool seen_top_ = false;
  bool lines_ = false;  // records one after another at the top
};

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

bool RecordReader::string(string_t& text) {
  if (stack_.empty()) return Scalar("a text");
  switch (stack_.back()) {
    case In::kAnswers: record_.incorrect.push_back(std::move(text)); return true;
    case In::kRecord:
      if (key_ == "category") record_.category = std::move(text);
      else if (key_ == "type") record_.type = std::move(text);
      else if (key_ == "difficulty") record_.difficulty = std::move(text);
      else if (key_ == "question") record_.question = std::move(text);
      else if (key_ == "correct_answer") record_.correct = std::move(text);
      else if (key_ == "incorrect_answers") return Fail(Where() + "\"incorrect_answers\" is a text, not a list");
      return true;
    case In::kResults:
    case In::kDump: return Scalar("a text");
    default:
      if (key_ == "results" && stack_.back() == In::kResponse) return Fail("\"results\" is a text, not a list");
      return true;
  }
}

bool RecordReader::start_object(std::size_t) {
  if (stack_.empty()) {
    if (seen_top_ && !lines_) return Fail("more follows the response: one response a file");
    seen_top_ = true;
    return Push(In::kTopObject);
  }
  switch (stack_.back()) {
    case In::kResults:
    case In::kDump: record_ = Record{}; return Push(In::kRecord);
    case In::kRecord:
    case In::kAnswers: return Fail(Where() + "\"" + key_ + "\" holds an object, not a text");
    case In::kResponse:
      if (key_ == "results") return Fail("\"results\" is an object, not a list of records");
      return Push(In::kOther);
    default: return Push(In::kOther);
  }
}

bool RecordReader::key(string_t& key) {
  In& in = stack_.back();
  if (in == In::kTopObject) {
    // A response begins with its code or its results; anything else is a record of a dump.
    in = key == "results" || key == "response_code" ? In::kResponse : In::kRecord;
    if (in == In::kRecord) {
      lines_ = true;
      record_ = Record{};
    }
  }
  key_ = std::move(key);
  return true;
}

bool RecordReader::end_object() {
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

bool RecordReader::start_array(std::size_t) {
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
        reader_([this](const SourceQuestion& q) { taken_ = q; },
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
  /// The block of the pack for a record, or the reason it cannot be one.
  std::string Block(const Record& plain, uint64_t number, std::string& why);
  void Leave(uint64_t number, Left kind, const std::string& why) {
    ++left_count_[static_cast<size_t>(kind)];
    left_.Add({static_cast<size_t>(number), "left out: " + why});
  }

  const ImportRequest& request_;
  std::FILE* out_;
  FaultReport& left_;
  SourceReader reader_;
  std::optional<SourceQuestion> taken_;
  std::string why_;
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
    std::optional<std::string> decoded = DecodeText(text, encoding_);
    const std::string where = "result " + std::to_string(number) + ": \"" + name + "\" ";
    if (!decoded) fault_ = where + "is not in the encoding of the file (see --encoding)";
    else if (decoded->find('\0') != std::string::npos) fault_ = where + "holds a NUL character";
    else if (std::string why = pc::Utf8TextFault(*decoded); why.find("is not UTF-8") != std::string::npos)
      fault_ = where + "is not UTF-8 once decoded: " + why;  // a control character is a question's fault, not the file's
    into = fault_.empty() ? WithoutInvisibles(*decoded) : std::string();
    return fault_.empty();
  };
  plain.incorrect.resize(r.incorrect.size());
  bool sound = decode("category", r.category, plain.category) && decode("type", r.type, plain.type) &&
               decode("difficulty", r.difficulty, plain.difficulty) && decode("question", r.question, plain.question) &&
               decode("correct_answer", r.correct, plain.correct);
  for (size_t i = 0; sound && i < r.incorrect.size(); ++i)
    sound = decode("incorrect_answers", r.incorrect[i], plain.incorrect[i]);
  return sound;
}

std::string PackMaker::Block(const Record& p, uint64_t number, std::string& why) {
  auto unfit = [&why](std::string reason) {
    why = std::move(reason);
    return std::string();
  };
  const bool multiple = p.type == "multiple", boolean = p.type == "boolean";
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
  std::vector<const std::string*> choices;
  for (const std::string& c : p.incorrect) choices.push_back(&c);
  choices.push_back(&p.correct);
  const std::string* right = choices.back();
  if (boolean && *choices[1] == "True") std::swap(choices[0], choices[1]);
  if (multiple) Shuffle(choices, request_.seed, number);
  std::string block = p.question + "\n";
  for (const std::string* c : choices) {
    if (c != right && !c->empty() && ((*c)[0] == '*' || (*c)[0] == '='))
      return unfit("the choice \"" + *c + "\" begins with \"" + c->substr(0, 1) + "\", which a pack reads as a mark");
    block += (c == right ? "* " : "") + *c + "\n";
  }
  if (block.find_first_of("\r") != std::string::npos ||
      static_cast<size_t>(std::count(block.begin(), block.end(), '\n')) != choices.size() + 1)
    return unfit("a text holds a line break");
  return block;
}

bool PackMaker::Add(const Record& record, uint64_t number) {
  Record plain;
  if (!Decode(record, number, plain)) return false;
  std::string why;
  const std::string block = Block(plain, number, why);
  if (block.empty()) {
    Leave(number, Left::kOther, why);
    return true;
  }
  // The block read as build will read it: what cannot be shown is left out here.
  taken_.reset();
  why_.clear();
  size_t line = 0;
  for (size_t pos = 0; pos < block.size();) {
    const size_t end = block.find('\n', pos);
    reader_.Line({std::string_view(block).substr(pos, end - pos), ++line, 0, false});
    pos = end + 1;
  }
  reader_.Finish();
  if (!taken_) {
    Leave(number, KindOf(why_), why_);
    return true;
  }
  // The same question with the same right answer, whatever the order of its choices.
  const std::string key = plain.question + "\n" + plain.correct;
  if (size_t first = seen_.Note(XXH3_64bits(key.data(), key.size()), static_cast<size_t>(number))) {
    Leave(number, Left::kDuplicate, "the same question as result " + std::to_string(first));
    return true;
  }
  std::string text;
  if (plain.category != category_) text += "@category " + plain.category + "\n";
  if (plain.difficulty != difficulty_) text += "@difficulty " + plain.difficulty + "\n";
  if (!text.empty()) text = "\n" + text;
  text += "\n" + block;
  std::fputs(text.c_str(), out_);
  category_ = plain.category;
  difficulty_ = plain.difficulty;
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
    if (!file_) err << kTool << "could not make a file for the pack beside " << (output.empty() ? "/tmp" : output) << "\n";
    return file_ != nullptr;
  }
  std::FILE* file() const { return file_; }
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
  RecordReader reader([&](const Record& record, uint64_t number) { return maker.Add(record, number); });
  JsonBytes bytes(std::move(opened.file));
  bool more = true, sound = true;
  while (sound && more && bytes.SkipBlanks()) {
    sound = nlohmann::json::sax_parse(JsonIterator{&bytes}, JsonIterator{}, &reader, nlohmann::json::input_format_t::json,
                                      false) &&
            reader.EndOfValue(more);
  }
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
