#include "message_pattern.h"

#include <dlfcn.h>

#include <chrono>
#include <string>

#include <unicode/uregex.h>
#include <unicode/utext.h>
#include <unicode/uvernum.h>

namespace universal_links {
namespace {

#define VEXLO_ICU_TEXT2(x) #x
#define VEXLO_ICU_TEXT(x) VEXLO_ICU_TEXT2(x)

// The library that holds the regex engine (it loads the common library it needs itself), by the
// major version of the headers we were built with, whose entry points carry that version too.
#if defined(VEXLO_ICU_I18N_LIBRARY)
constexpr const char* kLibrary = VEXLO_ICU_I18N_LIBRARY;
#elif defined(__APPLE__)
constexpr const char* kLibrary = "libicui18n." VEXLO_ICU_TEXT(U_ICU_VERSION_MAJOR_NUM) ".dylib";
#else
constexpr const char* kLibrary = "libicui18n.so." VEXLO_ICU_TEXT(U_ICU_VERSION_MAJOR_NUM);
#endif

#if U_DISABLE_RENAMING
constexpr std::string_view kSuffix = "";
#else
constexpr std::string_view kSuffix = VEXLO_ICU_TEXT(U_ICU_VERSION_SUFFIX);
#endif

// The entry points the filter uses. decltype names ICU's declarations without linking to them.
struct Icu {
  decltype(&uregex_openUText) open_utext = nullptr;
  decltype(&uregex_setUText) set_utext = nullptr;
  decltype(&uregex_setTimeLimit) set_time_limit = nullptr;
  decltype(&uregex_setMatchCallback) set_match_callback = nullptr;
  decltype(&uregex_findNext) find_next = nullptr;
  decltype(&uregex_close) close = nullptr;
  decltype(&utext_openUTF8) open_utf8 = nullptr;
  decltype(&utext_close) close_text = nullptr;
  decltype(&u_errorName) error_name = nullptr;
};

template <typename Function>
bool bind(void* library, std::string_view name, Function& out) {
  const std::string symbol = std::string(name) + std::string(kSuffix);
  out = reinterpret_cast<Function>(dlsym(library, symbol.c_str()));
  return out != nullptr;
}

// Loaded once and kept for the life of the process; nothing when the library is missing.
const Icu* load_icu(std::string& error) {
  static const std::optional<Icu> icu = []() -> std::optional<Icu> {
    void* library = dlopen(kLibrary, RTLD_NOW | RTLD_LOCAL);
    if (library == nullptr) return std::nullopt;
    Icu bound;
    if (bind(library, "uregex_openUText", bound.open_utext) && bind(library, "uregex_setUText", bound.set_utext) &&
        bind(library, "uregex_setTimeLimit", bound.set_time_limit) &&
        bind(library, "uregex_setMatchCallback", bound.set_match_callback) &&
        bind(library, "uregex_findNext", bound.find_next) && bind(library, "uregex_close", bound.close) &&
        bind(library, "utext_openUTF8", bound.open_utf8) && bind(library, "utext_close", bound.close_text) &&
        bind(library, "u_errorName", bound.error_name)) {
      return bound;
    }
    return std::nullopt;
  }();
  if (!icu) error = std::string("cannot load ") + kLibrary;
  return icu ? &*icu : nullptr;
}

// ICU calls this between steps of a match; answering false stops the match, which then counts
// as no match.
UBool U_CALLCONV before_deadline(const void* deadline, int32_t /*steps*/) {
  return std::chrono::steady_clock::now() < *static_cast<const std::chrono::steady_clock::time_point*>(deadline);
}

}  // namespace

struct MessagePattern::Compiled {
  const Icu* icu;
  URegularExpression* expression;
  std::chrono::steady_clock::time_point deadline;  // of the match under way

  Compiled(const Icu* library, URegularExpression* compiled) : icu(library), expression(compiled) {}
  Compiled(const Compiled&) = delete;
  Compiled& operator=(const Compiled&) = delete;
  ~Compiled() { icu->close(expression); }
};

std::optional<MessagePattern> MessagePattern::compile(const std::string& pattern, std::string& error) {
  if (pattern.size() > kMaxPatternBytes) {
    error = std::to_string(pattern.size()) + " bytes long, over the " + std::to_string(kMaxPatternBytes) +
            " that a filter may have";
    return std::nullopt;
  }
  const Icu* icu = load_icu(error);
  if (icu == nullptr) return std::nullopt;
  UErrorCode status = U_ZERO_ERROR;
  UText* text = icu->open_utf8(nullptr, pattern.data(), static_cast<int64_t>(pattern.size()), &status);
  UParseError where{};
  URegularExpression* expression = icu->open_utext(text, 0, &where, &status);
  icu->close_text(text);
  if (U_FAILURE(status) || expression == nullptr) {
    if (expression != nullptr) icu->close(expression);
    error = icu->error_name(status);
    return std::nullopt;
  }
  // A thousand of ICU's steps per record (under a second for short patterns), the deadline for
  // the steps that a pattern's groups make long, and the engine's default 8 MB for its
  // backtracking state.
  constexpr int32_t kWorkLimit = 1000;
  icu->set_time_limit(expression, kWorkLimit, &status);
  // Built in place: a temporary Compiled would close the expression when it went. The callback
  // reads the deadline where the Compiled lives, which moving the MessagePattern leaves alone.
  auto compiled = std::unique_ptr<Compiled>(new Compiled{icu, expression});
  icu->set_match_callback(expression, before_deadline, &compiled->deadline, &status);
  return MessagePattern(std::move(compiled));
}

MessagePattern::MessagePattern(std::unique_ptr<Compiled> compiled) : compiled_(std::move(compiled)) {}
MessagePattern::MessagePattern(MessagePattern&&) noexcept = default;
MessagePattern& MessagePattern::operator=(MessagePattern&&) noexcept = default;
MessagePattern::~MessagePattern() = default;

bool MessagePattern::found_in(std::string_view message) {
  const Icu& icu = *compiled_->icu;
  UErrorCode status = U_ZERO_ERROR;
  UText* text = icu.open_utf8(nullptr, message.data(), static_cast<int64_t>(message.size()), &status);
  // Setting the text resets the search to its start.
  icu.set_utext(compiled_->expression, text, &status);
  compiled_->deadline = std::chrono::steady_clock::now() + kMatchBudget;
  const bool found = U_SUCCESS(status) && icu.find_next(compiled_->expression, &status) && U_SUCCESS(status);
  // The expression must not keep pointing at the text that is closed here.
  UErrorCode detach = U_ZERO_ERROR;
  UText* empty = icu.open_utf8(nullptr, "", 0, &detach);
  icu.set_utext(compiled_->expression, empty, &detach);
  icu.close_text(empty);
  icu.close_text(text);
  return found;
}

}  // namespace universal_links
