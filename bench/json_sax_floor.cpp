// The floor of lorvo-sysop import: nlohmann's SAX parser over a file with a
// handler that does nothing, as the import reads the Open Trivia Database's
// JSON. Prints 1 when the file parsed.
//
//   json_sax_floor FILE

#include <cstdio>
#include <nlohmann/json.hpp>

namespace {

struct Nothing : nlohmann::json_sax<nlohmann::json> {
  bool null() override { return true; }
  bool boolean(bool) override { return true; }
  bool number_integer(number_integer_t) override { return true; }
  bool number_unsigned(number_unsigned_t) override { return true; }
  bool number_float(number_float_t, const string_t&) override { return true; }
  bool string(string_t&) override { return true; }
  bool binary(binary_t&) override { return true; }
  bool start_object(std::size_t) override { return true; }
  bool key(string_t&) override { return true; }
  bool end_object() override { return true; }
  bool start_array(std::size_t) override { return true; }
  bool end_array() override { return true; }
  bool parse_error(std::size_t, const std::string&, const nlohmann::detail::exception&) override { return false; }
};

}  // namespace

int main(int argc, char** argv) {
  if (argc != 2) return 2;
  std::FILE* file = std::fopen(argv[1], "rb");
  if (!file) return 1;
  Nothing sax;
  std::printf("%d\n", nlohmann::json::sax_parse(file, &sax) ? 1 : 0);
  return 0;
}
