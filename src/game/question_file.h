#pragma once
// The question file "LORVO.DAT": six text lines per question (number,
// question, two lines of choices, the answer in words, the key of the right
// choice). The file is read into memory once when it is opened; the search
// then runs over the records in memory, in file order, wrapping to the first
// record after the last one as a reopened file would.

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace pc {
class DosFiles;
}

namespace game {

/// One question as it stands in the file, each line without its line end.
struct QuestionRecord {
  std::string numberLine;   ///< the question's number; only its value is used
  std::string questionText; ///< the question
  std::string choiceLine1;  ///< first line of the numbered choices
  std::string choiceLine2;  ///< second line of the numbered choices
  std::string answerText;   ///< the right answer in words
  std::string correctKey;   ///< the key of the right choice, compared as it stands
};

/// A question of two choices (true or false, say): its second choice line is
/// empty, and only 1 and 2 answer it.
bool IsTwoChoice(const QuestionRecord& record);

/// The largest question file read: its bytes stay in memory for the visit.
inline constexpr size_t kQuestionFileLimit = 16 << 20;

/// The number that closes the cycle of questions: reading it wants question 1.
inline constexpr float kCycleEndNumber = 200;
/// The lines of one question record.
inline constexpr size_t kQuestionRecordLines = 6;

/// The choices a choice line holds, each on its own: the line is cut before
/// each choice's number ("2)", "(3)", "4."...) that follows two blanks or
/// more, as the columns of the line set them apart. A line without such a
/// cut is one choice; an empty line is none.
std::vector<std::string> SplitChoices(std::string_view line);

class QuestionFile {
 public:
  /// Reads the file. Returns 0, or the DOS error when it cannot be read
  /// (kInsufficientMemory for a file over kQuestionFileLimit).
  [[nodiscard]] int Open(const pc::DosFiles& files, std::string_view dos_name);
  /// Takes the file's bytes directly.
  void Load(std::string bytes);
  /// Forgets the file; the next Open starts from its first record.
  void Close();
  bool is_open() const { return open_; }

  /// Reads on from the record after the last one read until the record whose
  /// number equals `wanted_number`, wrapping at the end of the file. A record
  /// numbered 200 makes the wanted number 1. When a whole pass finds no match
  /// the wanted number becomes 1; when no record carries 1 either (or the file
  /// holds no whole record) the search gives up and returns false.
  bool Search(float& wanted_number);

  /// The record the last successful search found.
  QuestionRecord Current() const { return Record(current_); }
  /// Whole record k (from 0) in file order, as the search reads it.
  QuestionRecord Record(size_t k) const;

  /// Whole records in the file; a record cut short by the end is not counted.
  size_t record_count() const { return records_.size(); }

 private:
  struct Entry {
    size_t start;    ///< first byte of the record's six lines
    size_t end;      ///< one past the record's last line end
    float number;    ///< the value of its number line
  };

  std::string bytes_;
  std::vector<Entry> records_;
  size_t next_ = 0;     ///< the record the next read takes
  size_t current_ = 0;  ///< the record last found
  bool open_ = false;
};

}  // namespace game
