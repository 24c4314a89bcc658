// The question search over question files of 200, 10,000 and 1,000,000
// questions in the six-line layout, numbered 1 to 199 and 201 upward, with
// record 200 last. The reference is the least a search could cost: std::find
// over the same count of numbers held in an array.
//
//   cmake -S . -B build-bench -DCMAKE_BUILD_TYPE=Release -DLORVO_BENCH=ON
//   cmake --build build-bench --target question_search && build-bench/bench/question_search

#include <benchmark/benchmark.h>

#include <algorithm>
#include <random>
#include <string>
#include <vector>

#include "game/question_file.h"

namespace {

/// The number of the k-th question (from 0): 200 is kept for the last record.
int NumberOf(int k) { return k < 199 ? k + 1 : k + 2; }

std::string QuestionFileText(int questions) {
  std::string text;
  text.reserve(static_cast<size_t>(questions) * 190);
  auto record = [&text](int n, const char* key) {
    std::string s = std::to_string(n);
    text += s + "\r\nWhat is the answer to question number " + s + "?\r\n";
    text += "1) First choice    2) Second choice\r\n3) Third choice    4) Fourth choice\r\n";
    text += "The answer to question " + s + " is the second choice.\r\n" + key + "\r\n";
  };
  for (int k = 0; k < questions - 1; ++k) record(NumberOf(k), "2");
  record(200, "1");
  return text;
}

int Questions(const benchmark::State& state) { return static_cast<int>(state.range(0)); }

/// Reading the file and finding its records, as the first question does.
void BM_OpenQuestionFile(benchmark::State& state) {
  const std::string text = QuestionFileText(Questions(state));
  for (auto _ : state) {
    game::QuestionFile file;
    file.Load(text);
    benchmark::DoNotOptimize(file.record_count());
  }
  state.SetBytesProcessed(static_cast<int64_t>(state.iterations()) * static_cast<int64_t>(text.size()));
}

/// The common turn: the next question is the record after the current one.
void BM_SearchNextQuestion(benchmark::State& state) {
  const int questions = Questions(state);
  game::QuestionFile file;
  file.Load(QuestionFileText(questions));
  int k = 0;
  for (auto _ : state) {
    float wanted = static_cast<float>(NumberOf(k));
    bool found = file.Search(wanted);
    benchmark::DoNotOptimize(found);
    k = k + 1 < questions - 1 ? k + 1 : 0;
  }
  state.SetItemsProcessed(state.iterations());
}

// The benchmark's DoNotOptimize is kept off the float wanted number: with this
// compiler its register alternative can write the value back changed.

/// A wanted number anywhere in the file, from wherever the last search ended:
/// on average half the file is read.
void BM_SearchAnyQuestion(benchmark::State& state) {
  const int questions = Questions(state);
  game::QuestionFile file;
  file.Load(QuestionFileText(questions));
  std::mt19937 random(1994);
  std::uniform_int_distribution<int> pick(0, questions - 2);
  for (auto _ : state) {
    float wanted = static_cast<float>(NumberOf(pick(random)));
    bool found = file.Search(wanted);
    benchmark::DoNotOptimize(found);
  }
  state.SetItemsProcessed(state.iterations());
}

/// A wanted number no record carries: every record is read once (record 200,
/// the last, then sends the search to question 1). Items are questions read.
void BM_SearchMissingQuestion(benchmark::State& state) {
  const int questions = Questions(state);
  game::QuestionFile file;
  file.Load(QuestionFileText(questions));
  for (auto _ : state) {
    float wanted = 1e9f;
    bool found = file.Search(wanted);
    benchmark::DoNotOptimize(found);
  }
  state.SetItemsProcessed(state.iterations() * questions);
}

/// The reference for the search above: std::find for a number no element of
/// an array of the same count holds. Items are numbers compared.
void BM_FindInAnArrayOfNumbers(benchmark::State& state) {
  const int questions = Questions(state);
  std::vector<float> numbers(static_cast<size_t>(questions));
  for (int k = 0; k < questions; ++k) numbers[static_cast<size_t>(k)] = static_cast<float>(NumberOf(k));
  float wanted = 1e9f;
  for (auto _ : state) {
    benchmark::DoNotOptimize(numbers.data());
    auto at = std::find(numbers.begin(), numbers.end(), wanted);
    benchmark::DoNotOptimize(at);
  }
  state.SetItemsProcessed(state.iterations() * questions);
}

/// Showing a question: its six lines taken from the file in memory.
void BM_CurrentRecord(benchmark::State& state) {
  const int questions = Questions(state);
  game::QuestionFile file;
  file.Load(QuestionFileText(questions));
  float wanted = static_cast<float>(NumberOf(questions / 2));
  file.Search(wanted);
  for (auto _ : state) benchmark::DoNotOptimize(file.Current());
}

void Sizes(benchmark::internal::Benchmark* b) { b->Arg(200)->Arg(10'000)->Arg(1'000'000); }

BENCHMARK(BM_OpenQuestionFile)->Apply(Sizes)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_SearchNextQuestion)->Apply(Sizes);
BENCHMARK(BM_SearchAnyQuestion)->Apply(Sizes)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_SearchMissingQuestion)->Apply(Sizes)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_FindInAnArrayOfNumbers)->Apply(Sizes)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_CurrentRecord)->Apply(Sizes);

}  // namespace
