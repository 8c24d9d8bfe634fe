// One app process's getFonts: calls the catalogue operation behind it once and writes the JSON it
// gives to standard output, and the catalogue's messages to standard error (where the test looks
// for a process that found no usable cache file). The concurrency test starts several of these
// on one HOME at once.
#include <cstdio>
#include <memory>

#include <spdlog/sinks/stdout_sinks.h>

#include "catalogue/font_catalogue.h"
#include "font_log.h"

int main() {
  auto sink = std::make_shared<spdlog::sinks::stderr_sink_st>();
  sink->set_pattern("%v");
  font_lib::log()->sinks().push_back(sink);
  font_lib::log()->set_level(spdlog::level::info);
  const std::string text = font_lib::get_all_fonts_json();
  return std::fwrite(text.data(), 1, text.size(), stdout) == text.size() ? 0 : 1;
}
