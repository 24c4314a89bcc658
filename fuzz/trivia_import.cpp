// The import over arbitrary bytes taken as an Open Trivia Database file:
// whatever it makes, or refuses, it never crashes; a pack it writes is one
// the source reader takes without a fault and that builds into a file the
// check finds sound (bar text that reads as UTF-8).

#include <unistd.h>

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <sstream>
#include <string>

#include "tools/question_check.h"
#include "tools/question_source.h"
#include "tools/trivia_import.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  char input[] = "/tmp/lorvo-fuzz-import-XXXXXX";
  const int fd = mkstemp(input);
  if (fd < 0) return 0;
  if (write(fd, data, size) != static_cast<ssize_t>(size)) std::abort();
  close(fd);
  const std::string output = std::string(input) + ".txt";
  std::ostringstream out, err;
  const int status = tools::ImportOpenTrivia({{"/", input, input}, output, 0, tools::TextEncoding::kDetect}, out, err);
  if (status == 0) {
    FILE* f = std::fopen(output.c_str(), "rb");
    if (!f) std::abort();
    std::string pack;
    char buffer[4096];
    for (size_t n; (n = std::fread(buffer, 1, sizeof buffer, f)) > 0;) pack.append(buffer, n);
    std::fclose(f);
    tools::SourceParse parse = tools::ParseQuestionSource(pack);
    if (!parse.faults.empty()) std::abort();
    if (parse.questions.size() > static_cast<size_t>(tools::kMostQuestions)) parse.questions.resize(tools::kMostQuestions);
    if (!parse.questions.empty())
      for (const tools::Fault& fault : tools::CheckQuestionFile(tools::QuestionFileBytes(parse.questions)))
        if (fault.text.find("UTF-8") == std::string::npos) std::abort();
  }
  std::remove(output.c_str());
  std::remove(input);
  return 0;
}
