// Previews go through the font agent so that a font file which crashes or hangs the renderer takes
// down a child process, never the app; the in-process renderer is only the fallback for a build
// without the agent.
#include "font_preview.h"

#include <charconv>
#include <cmath>
#include <cstddef>
#include <cstdint>
#include <mutex>
#include <string_view>
#include <system_error>
#include <utility>
#include <vector>

#include "agent_command.h"
#include "agent_time_limits.h"
#include "catalogue_lock.h"
#include "child_process.h"
#include "font_log.h"
#include "fonts_mac.h"
#include "text_tools/generate_svg.h"
#include "text_tools/utf8.h"
#include "utf8_lossy.h"

namespace font_lib {

namespace {

// Far beyond any real preview (the text is at most 1000 bytes); an agent that writes more is
// broken and must not fill memory until its time limit.
constexpr std::size_t MAX_SVG_BYTES = std::size_t{64} << 20;
// The start of a runaway message is message enough.
constexpr std::size_t MAX_MESSAGE_BYTES = std::size_t{1} << 20;

// The in-process renderer shares one FreeType library, which two threads must not use at once.
std::mutex& in_process_preview_mutex() {
  static std::mutex mutex;
  return mutex;
}

// Unicode's White_Space property.
bool is_white_space(std::uint32_t c) {
  return (c >= 0x09 && c <= 0x0D) || c == 0x20 || c == 0x85 || c == 0xA0 || c == 0x1680 ||
         (c >= 0x2000 && c <= 0x200A) || c == 0x2028 || c == 0x2029 || c == 0x202F ||
         c == 0x205F || c == 0x3000;
}

bool is_blank(std::string_view text) {
  for (const std::uint32_t c : TextTools::DecodeUtf8(text)) {
    if (!is_white_space(c)) return false;
  }
  return true;
}

FontError agent_failure(std::string what, std::error_code cause) {
  return FontError::failed_to_generate_svg({std::move(what) + ": " + cause.message(), cause});
}

// Each value is one argument of its own, never passed through a shell, so a name cannot become an
// option or a command.
std::vector<std::string> preview_arguments(const std::string& file,
                                           const std::optional<std::string>& postscript,
                                           const std::optional<std::string>& family,
                                           const std::optional<std::string>& style,
                                           float font_size) {
  std::vector<std::string> args{"-g", "--file=" + file, "--font_size=" + font_size_argument(font_size)};
  if (postscript) args.push_back("--postscript=" + *postscript);
  if (family) args.push_back("--family=" + *family);
  if (style) args.push_back("--style=" + *style);
  return args;
}

FontResult<std::string> ask_agent(AgentCommand command, const std::string& file,
                                  const std::optional<std::string>& postscript,
                                  const std::optional<std::string>& family,
                                  const std::optional<std::string>& style, float font_size) {
  command.args = preview_arguments(file, postscript, family, style, font_size);
  const auto limit = agent_time_limits().preview;
  const ChildOutput run = run_child(command.argv(), "", limit, {MAX_SVG_BYTES, MAX_MESSAGE_BYTES});
  if (run.start_error) return agent_failure("failed to start the font agent", run.start_error);
  if (run.timed_out) {
    return FontError::failed_to_generate_svg(
        {"the font agent did not finish within " + std::to_string(limit.count()) + " ms and was stopped",
         std::make_error_code(std::errc::timed_out)});
  }
  if (run.wait_error) return agent_failure("failed to wait for the font agent", run.wait_error);
  // Whatever the exit status, a message means failure and an SVG without one means success.
  std::string message = utf8_lossy(run.err);
  if (!message.empty()) return FontError::failed_to_generate_svg({std::move(message), std::nullopt});
  if (run.out_overflowed) {
    return FontError::failed_to_generate_svg(
        {"process returned an SVG of more than " + std::to_string(MAX_SVG_BYTES) + " bytes", std::nullopt});
  }
  std::string svg = utf8_lossy(run.out);
  if (is_blank(svg)) return FontError::failed_to_generate_svg({"process returned empty SVG", std::nullopt});
  return svg;
}

}  // namespace

std::string font_size_argument(float font_size) {
  if (std::isnan(font_size)) return "NaN";
  if (std::isinf(font_size)) return font_size < 0 ? "-inf" : "inf";
  // The shortest round-trip digits come with an exponent; the point is then placed by hand.
  char buffer[64];
  const auto written = std::to_chars(buffer, buffer + sizeof buffer, font_size, std::chars_format::scientific);
  const std::string_view scientific(buffer, static_cast<std::size_t>(written.ptr - buffer));
  const std::size_t e = scientific.find('e');
  std::string_view mantissa = scientific.substr(0, e);
  std::string_view exponent_text = scientific.substr(e + 1);
  const bool negative_exponent = exponent_text.front() == '-';
  exponent_text.remove_prefix(1);  // to_chars always writes the exponent's sign
  int exponent = 0;
  std::from_chars(exponent_text.data(), exponent_text.data() + exponent_text.size(), exponent);
  if (negative_exponent) exponent = -exponent;
  std::string out;
  if (mantissa.front() == '-') {
    out += '-';
    mantissa.remove_prefix(1);
  }
  std::string digits;
  for (const char c : mantissa) {
    if (c != '.') digits += c;
  }
  if (exponent < 0) {
    out += "0.";
    out.append(static_cast<std::size_t>(-exponent - 1), '0');
    out += digits;
    return out;
  }
  const auto whole = static_cast<std::size_t>(exponent) + 1;
  if (digits.size() <= whole) {
    out += digits;
    out.append(whole - digits.size(), '0');
  } else {
    out.append(digits, 0, whole);
    out += '.';
    out.append(digits, whole);
  }
  return out;
}

std::string generate_svg_unsanitized(const std::string& path, const std::optional<std::string>& postscript,
                                     const std::optional<std::string>& family,
                                     const std::optional<std::string>& style, float font_size) {
  const std::lock_guard lock(in_process_preview_mutex());
  return generate_svg(path, font_size, postscript.value_or(""), family.value_or(""), style.value_or(""));
}

FontResult<std::string> sanitized_corrected_font_path(const std::string& path,
                                                      const std::optional<std::string>& postscript) {
  const auto cache = lock_catalogue();
  if (cache->should_update_cached_font(path)) cache->update_cache_if_needed();
  const auto entry = cache->fonts.find(path);
  if (entry == cache->fonts.end()) return FontError::invalid_path_parameter(path);
  std::optional<std::string> name = postscript;
  if (!name && !entry->second.empty()) name = entry->second.front().postscript;
  if (auto corrected = fonts_mac::get_corrected_font_file_path(path, name)) return std::move(*corrected);
  return FontError::failed_to_correct_path(path, postscript);
}

FontResult<std::string> get_font_preview(const std::string& path, const std::optional<std::string>& postscript,
                                         const std::optional<std::string>& family,
                                         const std::optional<std::string>& style, float font_size) {
  auto corrected = sanitized_corrected_font_path(path, postscript);
  if (!corrected) return corrected.error();
  auto command = get_base_command();
  if (!command) {
    log()->warn("[fonts] failed to spawn agent: {}", command.error().debug());
    return generate_svg_unsanitized(corrected.value(), postscript, family, style, font_size);
  }
  return ask_agent(std::move(command).value(), corrected.value(), postscript, family, style, font_size);
}

}  // namespace font_lib
