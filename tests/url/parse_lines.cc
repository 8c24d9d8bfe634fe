// The differential test's view of our parser: reads one JSON array per line of standard input,
// [input, base] with base a string or null, and writes one line per input: the href, or an empty
// line when the URL (or its base) does not parse. An href is never empty and never holds a line
// break, since serialisation percent-encodes C0 controls.
//
//   parse_lines < inputs.jsonl > hrefs.txt
#include <simdjson.h>

#include <cstdio>
#include <iostream>
#include <optional>
#include <string>

#include "url/url.h"

int main() {
  std::ios::sync_with_stdio(false);
  simdjson::dom::parser parser;
  std::string line;
  std::string out;
  std::size_t number = 0;
  while (std::getline(std::cin, line)) {
    ++number;
    simdjson::dom::array pair;
    std::string_view input;
    if (parser.parse(line).get_array().get(pair) != simdjson::SUCCESS || pair.size() != 2 ||
        pair.at(0).get_string().get(input) != simdjson::SUCCESS) {
      std::fprintf(stderr, "parse_lines: line %zu is not [input, base]\n", number);
      return 2;
    }
    std::string_view base_text;
    std::optional<base::Result<url::Url, url::ParseError>> base;
    if (pair.at(1).get_string().get(base_text) == simdjson::SUCCESS) base.emplace(url::parse(base_text));
    if (base && !*base) {
      out += '\n';
      continue;
    }
    const auto parsed = url::parse(input, base ? &**base : nullptr);
    if (parsed) out += parsed->href();
    out += '\n';
  }
  std::fwrite(out.data(), 1, out.size(), stdout);
  return std::fflush(stdout) == 0 ? 0 : 1;
}
