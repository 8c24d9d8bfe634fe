/*
 * Runs the resident preview loop and frames its messages. ServePreviews writes the greeting, then
 * tries TakeServeRequest on the bytes buffered so far, reads more from the request descriptor when
 * it needs them, answers each whole request with AnswerPreviewRequest using one UnpackedFonts
 * cache for all requests, and writes the reply from EncodeServeReply. EncodeServeRequest and
 * ParseServeReplyHeader are the counterparts for the other end of the pipe.
 */
#include "text_tools/preview_serve.h"

#include <unistd.h>

#include <cerrno>
#include <charconv>
#include <exception>
#include <string_view>

#include "base/files.h"
#include "text_tools/preview.h"

namespace bindings {
namespace {

// Far above a real request (a path and three names): a longer one is not ours.
constexpr std::size_t kMaxArguments = 16;
// Caps the whole buffered request and any single field, so a bad length line cannot make the agent
// hold unbounded data.
constexpr std::size_t kMaxRequestBytes = std::size_t{1} << 20;

template <class Number>
bool ParseNumber(std::string_view text, Number& value) {
  const char* const end = text.data() + text.size();
  const auto [stop, error] = std::from_chars(text.data(), end, value);
  // The whole text must be the number: "12x" fails because from_chars stops before the end.
  return error == std::errc() && stop == end && !text.empty();
}

// The decimal at `at` up to the next line feed; false while the line is incomplete.
template <class Number>
bool TakeLine(std::string_view buffer, std::size_t& at, Number& value, bool& malformed) {
  const std::size_t end = buffer.find('\n', at);
  if (end == std::string_view::npos) {
    // An unfinished line already past 24 bytes is treated as malformed rather than waited on.
    if (buffer.size() - at > 24) malformed = true;
    return false;
  }
  if (!ParseNumber(buffer.substr(at, end - at), value)) malformed = true;
  at = end + 1;
  return !malformed;
}

}  // namespace

std::string EncodeServeRequest(const ServeRequest& request) {
  // The hint counts as a field: face_hint -1 with args "-g" and "a.ttf" gives
  // "3\n2\n-12\n-g5\na.ttf".
  std::string text = std::to_string(request.args.size() + 1) + '\n';
  const std::string hint = std::to_string(request.face_hint);
  text += std::to_string(hint.size()) + '\n' + hint;
  for (const std::string& arg : request.args) text += std::to_string(arg.size()) + '\n' + arg;
  return text;
}

std::string EncodeServeReply(const PreviewReply& reply) {
  // Exit 0 with a 6-byte SVG and no message gives "0 6 0\n" followed by the SVG.
  return std::to_string(reply.exit_code) + ' ' + std::to_string(reply.out.size()) + ' ' +
         std::to_string(reply.err.size()) + '\n' + reply.out + reply.err;
}

std::optional<ServeRequest> TakeServeRequest(std::string& buffer, bool& malformed) {
  // The buffer is reparsed from its start on each call and erased only on success, so an oversized
  // one is rejected first.
  malformed = buffer.size() > kMaxRequestBytes;
  std::size_t at = 0;
  std::size_t count = 0;
  if (malformed || !TakeLine(buffer, at, count, malformed)) return std::nullopt;
  if (count == 0 || count > kMaxArguments) {
    malformed = true;
    return std::nullopt;
  }
  std::vector<std::string> fields;
  for (std::size_t i = 0; i < count; ++i) {
    std::size_t length = 0;
    if (!TakeLine(buffer, at, length, malformed)) return std::nullopt;
    if (length > kMaxRequestBytes) {
      malformed = true;
      return std::nullopt;
    }
    // Field bytes not all here yet: wait for more, leaving the buffer untouched.
    if (buffer.size() - at < length) return std::nullopt;
    fields.emplace_back(buffer, at, length);
    at += length;
  }
  ServeRequest request;
  if (!ParseNumber(std::string_view(fields.front()), request.face_hint)) {
    malformed = true;
    return std::nullopt;
  }
  request.args.assign(fields.begin() + 1, fields.end());
  // Consumed only now, so bytes of a following request stay buffered.
  buffer.erase(0, at);
  return request;
}

std::optional<ServeReplyHeader> ParseServeReplyHeader(std::string_view buffer, bool& malformed) {
  malformed = false;
  const std::size_t end = buffer.find('\n');
  if (end == std::string_view::npos) {
    malformed = buffer.size() > 64;
    return std::nullopt;
  }
  const std::string_view line = buffer.substr(0, end);
  const std::size_t first = line.find(' ');
  const std::size_t second = first == std::string_view::npos ? first : line.find(' ', first + 1);
  ServeReplyHeader header;
  header.header_size = end + 1;
  // Exactly three numbers split by the first two spaces; a third space lands in err_size's text
  // and fails it.
  if (second == std::string_view::npos || !ParseNumber(line.substr(0, first), header.exit_code) ||
      !ParseNumber(line.substr(first + 1, second - first - 1), header.out_size) ||
      !ParseNumber(line.substr(second + 1), header.err_size)) {
    malformed = true;
    return std::nullopt;
  }
  return header;
}

int ServePreviews(int requests, int replies) {
  if (!base::write_all(replies, kServeGreeting)) return 1;
  std::string buffer;
  char chunk[1 << 16];
  bindings::UnpackedFonts unpacked;
  for (;;) {
    bool malformed = false;
    std::optional<ServeRequest> request = TakeServeRequest(buffer, malformed);
    // Once a request is malformed the stream cannot be reframed, so the agent exits with status 2.
    if (malformed) return 2;
    if (!request) {
      const ssize_t count = ::read(requests, chunk, sizeof chunk);
      if (count < 0 && errno == EINTR) continue;
      if (count < 0) return 1;
      // End of input between requests is a normal exit 0; inside a partial request it is status 2.
      if (count == 0) return buffer.empty() ? 0 : 2;
      buffer.append(chunk, static_cast<std::size_t>(count));
      continue;
    }
    PreviewReply reply;
    try {
      reply = AnswerPreviewRequest(std::vector<std::string_view>(request->args.begin(), request->args.end()),
                                     request->face_hint, &unpacked);
    } catch (const std::exception& error) {
      // Out of memory, most likely: a message, as the one-shot mode gives.
      reply = {"", std::string("vexlo_agent: ") + error.what() + "\n", 1};
    }
    if (!base::write_all(replies, EncodeServeReply(reply))) return 1;
  }
}

}  // namespace bindings
