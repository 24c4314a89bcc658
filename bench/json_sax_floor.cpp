// The floor of lorvo-sysop import: RapidJSON's SAX reader alone over a file,
// with the flags the import reads with (iterative, every text's UTF-8
// checked) and a handler that does nothing, through the library's own
// FileReadStream. Prints 1 when the file parsed.
//
//   json_sax_floor FILE

#include <rapidjson/filereadstream.h>
#include <rapidjson/reader.h>

#include <cstdio>

namespace {

struct Nothing : rapidjson::BaseReaderHandler<rapidjson::UTF8<>, Nothing> {
  bool Default() { return true; }
};

}  // namespace

int main(int argc, char** argv) {
  if (argc != 2) return 2;
  std::FILE* file = std::fopen(argv[1], "rb");
  if (!file) return 1;
  static char buffer[64 << 10];
  rapidjson::FileReadStream in(file, buffer, sizeof buffer);
  rapidjson::Reader reader;
  Nothing nothing;
  constexpr unsigned kFlags = rapidjson::kParseIterativeFlag | rapidjson::kParseValidateEncodingFlag;
  std::printf("%d\n", reader.Parse<kFlags>(in, nothing).IsError() ? 0 : 1);
  return 0;
}
