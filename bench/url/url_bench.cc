// Parses every input of a URL data file (the conformance suite's format: objects with
// "input" and "base", strings as comments) over and over and prints the rate. Each parse
// also parses its base text, as `new URL(input, base)` does, so that url_bench.js measures
// the same work.
//
//   url_bench [data.json [seconds]]
#include <simdjson.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <optional>
#include <string>
#include <vector>

#include "url/url.h"

namespace {

struct Case {
  std::string input;
  std::optional<std::string> base;
};

std::optional<std::vector<Case>> load_cases(const char* path) {
  simdjson::dom::parser parser;
  simdjson::dom::array items;
  if (parser.load(path).get_array().get(items) != simdjson::SUCCESS) return std::nullopt;
  std::vector<Case> cases;
  for (const simdjson::dom::element item : items) {
    simdjson::dom::object object;
    if (item.get_object().get(object) != simdjson::SUCCESS) continue;
    std::string_view input;
    if (object["input"].get_string().get(input) != simdjson::SUCCESS) return std::nullopt;
    Case test_case{std::string(input), std::nullopt};
    std::string_view base;
    if (object["base"].get_string().get(base) == simdjson::SUCCESS) test_case.base = std::string(base);
    cases.push_back(std::move(test_case));
  }
  return cases;
}

// The sum of href lengths keeps the parses observable, so none can be optimised away.
std::size_t parse_all(const std::vector<Case>& cases) {
  std::size_t sink = 0;
  for (const Case& test_case : cases) {
    if (!test_case.base) {
      const auto parsed = url::parse(test_case.input);
      sink += parsed ? parsed->href().size() : 1;
      continue;
    }
    const auto base = url::parse(*test_case.base);
    if (!base) {
      sink += 1;
      continue;
    }
    const auto parsed = url::parse(test_case.input, &*base);
    sink += parsed ? parsed->href().size() : 1;
  }
  return sink;
}

}  // namespace

int main(int argc, char** argv) {
  const char* path = argc > 1 ? argv[1] : VEXLO_URLTESTDATA_PATH;
  const double seconds = argc > 2 ? std::atof(argv[2]) : 2.0;
  const auto cases = load_cases(path);
  if (!cases || cases->empty()) {
    std::fprintf(stderr, "url_bench: cannot read cases from %s\n", path);
    return 1;
  }

  using Clock = std::chrono::steady_clock;
  std::size_t sink = 0;
  const auto warm_until = Clock::now() + std::chrono::duration<double>(seconds / 4);
  while (Clock::now() < warm_until) sink += parse_all(*cases);

  std::size_t rounds = 0;
  const auto start = Clock::now();
  const auto until = start + std::chrono::duration<double>(seconds);
  Clock::time_point now;
  do {
    sink += parse_all(*cases);
    ++rounds;
    now = Clock::now();
  } while (now < until);
  const double elapsed = std::chrono::duration<double>(now - start).count();
  const double rate = static_cast<double>(rounds * cases->size()) / elapsed;

  std::printf("cases %zu rounds %zu seconds %.3f checksum %zu\n", cases->size(), rounds, elapsed, sink);
  std::printf("urls_per_second %.0f\n", rate);
  return 0;
}
