// The question search over a large question file: 100,000 questions in the
// six-line layout, numbered 1 to 199 and 201 upward, with record 200 last.
//
//   cmake -S . -B build-bench -DCMAKE_BUILD_TYPE=Release -DLORVO_BENCH=ON
//   cmake --build build-bench --target question_search && build-bench/bench/question_search

#include <benchmark/benchmark.h>

#include <random>
#include <string>

#include "game/question_file.h"

namespace {

constexpr int kQuestions = 100'000;

/// The number of the k-th question (from 0): 200 is kept for the last record.
int NumberOf(int k) { return k < 199 ? k + 1 : k + 2; }

std::string BigQuestionFile() {
  std::string text;
  text.reserve(static_cast<size_t>(kQuestions) * 120);
  auto record = [&text](int n, const char* key) {
    std::string s = std::to_string(n);
    text += s + "\r\nWhat is the answer to question number " + s + "?\r\n";
    text += "1) First choice    2) Second choice\r\n3) Third choice    4) Fourth choice\r\n";
    text += "The answer to question " + s + " is the second choice.\r\n" + key + "\r\n";
  };
  for (int k = 0; k < kQuestions - 1; ++k) record(NumberOf(k), "2");
  record(200, "1");
  return text;
}

const std::string& FileText() {
  static const std::string text = BigQuestionFile();
  return text;
}

/// Reading the file and finding its records, as the first question does.
void BM_OpenQuestionFile(benchmark::State& state) {
  for (auto _ : state) {
    game::QuestionFile file;
    file.Load(FileText());
    benchmark::DoNotOptimize(file.record_count());
  }
  state.SetBytesProcessed(static_cast<int64_t>(state.iterations()) * static_cast<int64_t>(FileText().size()));
}
BENCHMARK(BM_OpenQuestionFile)->Unit(benchmark::kMillisecond);

/// The common turn: the next question is the record after the current one.
void BM_SearchNextQuestion(benchmark::State& state) {
  game::QuestionFile file;
  file.Load(FileText());
  int k = 0;
  for (auto _ : state) {
    float wanted = static_cast<float>(NumberOf(k));
    bool found = file.Search(wanted);
    benchmark::DoNotOptimize(found);
    k = k + 1 < kQuestions - 1 ? k + 1 : 0;
  }
  state.SetItemsProcessed(state.iterations());
}
BENCHMARK(BM_SearchNextQuestion);

// The benchmark's DoNotOptimize is kept off the float wanted number: with this
// compiler its register alternative can write the value back changed.

/// A wanted number anywhere in the file, from wherever the last search ended:
/// on average half the file is read.
void BM_SearchAnyQuestion(benchmark::State& state) {
  game::QuestionFile file;
  file.Load(FileText());
  std::mt19937 random(1994);
  std::uniform_int_distribution<int> pick(0, kQuestions - 2);
  for (auto _ : state) {
    float wanted = static_cast<float>(NumberOf(pick(random)));
    bool found = file.Search(wanted);
    benchmark::DoNotOptimize(found);
  }
  state.SetItemsProcessed(state.iterations());
}
BENCHMARK(BM_SearchAnyQuestion)->Unit(benchmark::kMicrosecond);

/// A wanted number no record carries: a whole pass, then on to question 1.
void BM_SearchMissingQuestion(benchmark::State& state) {
  game::QuestionFile file;
  file.Load(FileText());
  for (auto _ : state) {
    float wanted = 1e7f;
    bool found = file.Search(wanted);
    benchmark::DoNotOptimize(found);
  }
  state.SetItemsProcessed(state.iterations());
}
BENCHMARK(BM_SearchMissingQuestion)->Unit(benchmark::kMicrosecond);

/// Showing a question: its six lines taken from the file in memory.
void BM_CurrentRecord(benchmark::State& state) {
  game::QuestionFile file;
  file.Load(FileText());
  float wanted = 50'000;
  file.Search(wanted);
  for (auto _ : state) benchmark::DoNotOptimize(file.Current());
}
BENCHMARK(BM_CurrentRecord);

}  // namespace
