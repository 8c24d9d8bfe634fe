// The message filter of VEXLO_LOG, on ICU's regex engine, which is loaded only when a filter
// names a pattern: the launcher's start-up is measured in milliseconds and the library alone
// costs several of them.
//
// Why ICU's engine and not std::regex: std::regex recurses once per character it consumes, so
// "opening.*" on a record that holds a long link overflowed the stack and killed the launcher,
// and a pattern that backtracks badly could keep it from ever reaching its safety exit. ICU keeps
// its backtracking state on the heap within a limit and stops after a bounded amount of work; a
// record it gives up on is dropped like one that does not match.
//
// ICU counts that work in steps of a fixed number of operations, but a backtracking operation
// copies the whole state, which grows with the pattern's groups: "(a?)" written 1,000 times spent
// seconds on one short record within its step limit, and 5,000 times close to two minutes. So a
// pattern is refused beyond kMaxPatternBytes, and each record also gets a deadline on the clock,
// which ICU's callback between steps enforces.
#pragma once

#include <chrono>
#include <cstddef>
#include <memory>
#include <optional>
#include <string>
#include <string_view>

namespace universal_links {

class MessagePattern {
 public:
  // Longer patterns are refused (with the reason in `error`) before ICU is loaded. Filters that
  // pick records out of a run are a few words long; at this length ICU's steps stay short enough
  // for the deadline to be kept to within a few tens of milliseconds.
  static constexpr std::size_t kMaxPatternBytes = 1024;
  // Matching time per record, on the clock.
  static constexpr std::chrono::milliseconds kMatchBudget{500};

  // Nothing, with the reason in `error` (its length, ICU's error name, or why ICU could not be
  // loaded), when the pattern cannot be used.
  [[nodiscard]] static std::optional<MessagePattern> compile(const std::string& pattern, std::string& error);

  MessagePattern(MessagePattern&&) noexcept;
  MessagePattern& operator=(MessagePattern&&) noexcept;
  ~MessagePattern();

  // Not const: the compiled expression keeps its matching state between records.
  [[nodiscard]] bool found_in(std::string_view message);

 private:
  struct Compiled;
  explicit MessagePattern(std::unique_ptr<Compiled> compiled);

  std::unique_ptr<Compiled> compiled_;
};

}  // namespace universal_links
