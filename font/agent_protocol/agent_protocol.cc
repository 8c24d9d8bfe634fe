/*
 * Encodes and decodes what passes between the app and the agent: the command lines for the
 * metadata and preview modes, the float font size as text, and the resident mode's framing. A
 * serve request is a count line followed by length-prefixed fields, with the face hint first and
 * then the arguments. A reply is a header line of exit code, out size and err size, followed by
 * both texts. take_serve_request is called on a growing buffer and consumes a request only once it
 * is whole; the limits turn endless or oversized input into malformed instead of unbounded
 * waiting.
 */
#include "agent_protocol/agent_protocol.h"

#include <charconv>
#include <cmath>
#include <system_error>

#include "base/text.h"

namespace agent_protocol {
namespace {

// Far above a real request (a path and three names): a longer one is not ours.
constexpr std::size_t kMaxArguments = 16;
// Bounds both the unconsumed request buffer as a whole and each field's declared length.
constexpr std::size_t kMaxRequestBytes = std::size_t{1} << 20;

// The catalogue writes the size as the shortest decimal that reads back as the same float, and
// not-a-number and infinity as NaN and inf.
std::optional<float> parse_font_size(std::string_view text) {
  float value = 0;
  const char* const end = text.data() + text.size();
  const auto [stop, error] = base::from_chars(text.data(), end, value);
  // The whole text must be consumed, so "12px" fails rather than giving 12; empty text fails too.
  if (error != std::errc() || stop != end) return std::nullopt;
  return value;
}

template <class Number>
bool parse_number(std::string_view text, Number& value) {
  const char* const end = text.data() + text.size();
  const auto [stop, error] = std::from_chars(text.data(), end, value);
  // Trailing text rejects the number, so "3 " or "7x" fail; for an unsigned Number a leading minus
  // fails as well.
  return error == std::errc() && stop == end && !text.empty();
}

// The decimal at `at` up to the next line feed; false while the line is incomplete.
template <class Number>
bool take_line(std::string_view buffer, std::size_t& at, Number& value, bool& malformed) {
  const std::size_t end = buffer.find('\n', at);
  if (end == std::string_view::npos) {
    // An unterminated line longer than 24 bytes is called malformed instead of waiting for more
    // bytes.
    if (buffer.size() - at > 24) malformed = true;
    return false;
  }
  if (!parse_number(buffer.substr(at, end - at), value)) malformed = true;
  // The position moves past the line feed even when the number failed; callers look at malformed
  // before using value.
  at = end + 1;
  return !malformed;
}

}  // namespace

std::vector<std::string> metadata_arguments() {
  return {std::string(kMetadataMode), std::string(kFilesOnStdin)};
}

std::string font_size_argument(float font_size) {
  if (std::isnan(font_size)) return "NaN";
  if (std::isinf(font_size)) return font_size < 0 ? "-inf" : "inf";
  const base::ShortestDigits shortest = base::shortest_digits(font_size);
  const std::string& digits = shortest.digits;
  std::string out = shortest.negative ? "-" : "";
  // point places the decimal point against digits: with digits "125", point 0 gives "0.125" and
  // point -1 gives "0.0125".
  if (shortest.point <= 0) {
    out += "0.";
    out.append(static_cast<std::size_t>(-shortest.point), '0');
    out += digits;
    return out;
  }
  const auto whole = static_cast<std::size_t>(shortest.point);
  // With digits "15", point 3 pads to "1500" and point 1 splits to "1.5"; an exponent is never
  // written.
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

std::vector<std::string> preview_arguments(const PreviewRequest& request) {
  std::vector<std::string> args{
      std::string(kPreviewMode), std::string(kFileOption) + request.path,
      std::string(kFontSizeOption) + font_size_argument(request.font_size)};
  // A name is sent only when present, so an absent name and an empty one stay distinct: an empty
  // one goes as "--postscript=" and parses back as an empty string.
  if (request.postscript) args.push_back(std::string(kPostscriptOption) + *request.postscript);
  if (request.family) args.push_back(std::string(kFamilyOption) + *request.family);
  if (request.style) args.push_back(std::string(kStyleOption) + *request.style);
  return args;
}

base::Result<PreviewRequest, std::string> parse_preview_arguments(const std::vector<std::string_view>& args) {
  // -g must come first; the other arguments may come in any order.
  if (args.empty() || args.front() != kPreviewMode) {
    return base::unexpected(std::string("the preview mode starts with -g"));
  }
  PreviewRequest request;
  struct Option {
    std::string_view prefix;
    bool seen = false;
  };
  Option file{kFileOption}, size{kFontSizeOption}, postscript{kPostscriptOption},
      family{kFamilyOption}, style{kStyleOption};
  for (std::size_t i = 1; i < args.size(); ++i) {
    const std::string_view arg = args[i];
    Option* option = nullptr;
    // Every prefix is tried and the last one that matches wins.
    for (Option* candidate : {&file, &size, &postscript, &family, &style}) {
      if (arg.starts_with(candidate->prefix)) option = candidate;
    }
    if (option == nullptr) return base::unexpected("unknown argument " + std::string(arg));
    // A repeated option is refused rather than letting the later value replace the earlier one.
    if (option->seen) return base::unexpected("repeated argument " + std::string(option->prefix));
    option->seen = true;
    const std::string_view value = arg.substr(option->prefix.size());
    if (option == &size) {
      const std::optional<float> parsed = parse_font_size(value);
      if (!parsed) return base::unexpected("font size is not a number: " + std::string(value));
      request.font_size = *parsed;
    } else if (option == &file) {
      request.path.assign(value);
    } else {
      std::optional<std::string>& into = option == &postscript ? request.postscript
                                         : option == &family   ? request.family
                                                               : request.style;
      into.emplace(value);
    }
  }
  if (!file.seen) return base::unexpected(std::string("--file= is required"));
  if (!size.seen) return base::unexpected(std::string("--font_size= is required"));
  return request;
}

// The count includes the face hint field: hint -1 with args {"-g"} encodes as "2\n", "2\n-1",
// "2\n-g".
std::string encode_serve_request(const ServeRequest& request) {
  std::string text = std::to_string(request.args.size() + 1) + '\n';
  const std::string hint = std::to_string(request.face_hint);
  text += std::to_string(hint.size()) + '\n' + hint;
  for (const std::string& arg : request.args) text += std::to_string(arg.size()) + '\n' + arg;
  return text;
}

std::string encode_serve_reply(const AgentReply& reply) {
  // For exit 0, a 5-byte out and an empty err, the header is "0 5 0\n"; the reader splits out from
  // err by the sizes alone.
  return std::to_string(reply.exit_code) + ' ' + std::to_string(reply.out.size()) + ' ' +
         std::to_string(reply.err.size()) + '\n' + reply.out + reply.err;
}

std::optional<ServeRequest> take_serve_request(std::string& buffer, bool& malformed) {
  // Checked on each call, so a buffer that has grown past the limit without yielding a whole
  // request is refused.
  malformed = buffer.size() > kMaxRequestBytes;
  std::size_t at = 0;
  std::size_t count = 0;
  // Parsing starts from the front on every call; nothing is erased until the whole request is
  // there.
  if (malformed || !take_line(buffer, at, count, malformed)) return std::nullopt;
  if (count == 0 || count > kMaxArguments) {
    malformed = true;
    return std::nullopt;
  }
  std::vector<std::string> fields;
  for (std::size_t i = 0; i < count; ++i) {
    std::size_t length = 0;
    if (!take_line(buffer, at, length, malformed)) return std::nullopt;
    if (length > kMaxRequestBytes) {
      malformed = true;
      return std::nullopt;
    }
    // A field whose bytes have not all arrived means waiting; the next call parses again from the
    // start.
    if (buffer.size() - at < length) return std::nullopt;
    fields.emplace_back(buffer, at, length);
    at += length;
  }
  ServeRequest request;
  // The first field is the face hint; the remaining fields are the preview arguments.
  if (!parse_number(std::string_view(fields.front()), request.face_hint)) {
    malformed = true;
    return std::nullopt;
  }
  request.args.assign(fields.begin() + 1, fields.end());
  // Only a complete request is consumed, leaving any bytes of the next one at the front.
  buffer.erase(0, at);
  return request;
}

std::optional<ServeReplyHeader> parse_serve_reply_header(std::string_view buffer, bool& malformed) {
  malformed = false;
  const std::size_t end = buffer.find('\n');
  if (end == std::string_view::npos) {
    // A header still unterminated after 64 bytes is malformed; a shorter one is only incomplete.
    malformed = buffer.size() > 64;
    return std::nullopt;
  }
  const std::string_view line = buffer.substr(0, end);
  const std::size_t first = line.find(' ');
  // Without a first space, second stays npos and the header is malformed.
  const std::size_t second = first == std::string_view::npos ? first : line.find(' ', first + 1);
  ServeReplyHeader header;
  // header_size tells the caller where out begins; out_size and err_size say how many bytes follow
  // it.
  header.header_size = end + 1;
  if (second == std::string_view::npos || !parse_number(line.substr(0, first), header.exit_code) ||
      !parse_number(line.substr(first + 1, second - first - 1), header.out_size) ||
      !parse_number(line.substr(second + 1), header.err_size)) {
    malformed = true;
    return std::nullopt;
  }
  return header;
}

}  // namespace agent_protocol
