#include "link_relay/launch.h"

#include <sys/stat.h>

#include <algorithm>
#include <string>

#include <spdlog/spdlog.h>

#include "process/spawn_detached.h"
#include "url/url.h"

#ifndef VEXLO_OPENER_PROGRAM
#error "VEXLO_OPENER_PROGRAM names the program that opens deep links; the build sets it"
#endif

namespace link_relay {
namespace {

constexpr std::string_view kLogTarget = "link_relay";
constexpr std::string_view kSchemePrefix = "vexlo";

AppLinkError configuration_error(std::string message) {
  return AppLinkError{AppLinkError::InvalidAppConfiguration{std::move(message)}};
}

// Every non-overlapping occurrence, scanning from the start: one that sits in the query or the
// fragment goes as well.
std::string remove_all(std::string_view text, std::string_view pattern) {
  if (pattern.empty()) return std::string(text);
  std::string out;
  out.reserve(text.size());
  std::size_t from = 0;
  for (std::size_t at = text.find(pattern); at != std::string_view::npos; at = text.find(pattern, from)) {
    out.append(text.substr(from, at - from));
    from = at + pattern.size();
  }
  out.append(text.substr(from));
  return out;
}

// What follows "<protocol>://". A link on the entry's own origin loses its scheme and authority
// as the parser serialises them, so that "https://WWW.Vexlo.com:443/x" and its canonical form
// give the same deep link and credentials in the link never reach the app. The origin text is
// then removed wherever else it occurs, as it always was; a link on another origin (only a direct
// caller can hand one) has its credentials taken out and the origin text removed throughout.
std::string deep_link_rest(const url::Url& parsed, std::string_view app_origin, std::string_view link) {
  const std::string_view href = parsed.href();
  const auto offset = [href](std::string_view part) { return static_cast<std::size_t>(part.data() - href.data()); };
  std::string rest;
  const std::string origin = parsed.origin();
  if (origin != "null" && origin == app_origin) {
    rest = remove_all(href.substr(offset(parsed.pathname())), app_origin);
  } else if (!parsed.username().empty() || !parsed.password().empty()) {
    // "scheme://" then, after the "@" that ends the credentials, the host and the rest.
    const std::string without_credentials = std::string(href.substr(0, offset(parsed.username()))) +
                                            std::string(href.substr(offset(parsed.hostname())));
    rest = remove_all(without_credentials, app_origin);
  } else {
    rest = remove_all(link, app_origin);
  }
  if (!rest.empty() && rest.front() == '/') rest.erase(0, 1);
  return rest;
}

// After "<protocol>://" the parser reads everything up to the first "/", "?" or "#" as the
// authority, so a link's first path segment lands there: "user:pass@evil.com" would become
// credentials and the host evil.com, "design:8080" a port. The segment may only ever be the host,
// so every byte that would end the host early or that a host must not hold ("@", ":", "\", "[",
// "]", "^", "|", "<", ">", space and controls) is written percent-encoded. A segment without such
// bytes, as every link the app makes has, stays byte for byte as it was.
std::string with_first_segment_as_host(std::string rest) {
  const auto must_encode = [](unsigned char c) {
    return c <= 0x20 || c == 0x7F || c == ':' || c == '<' || c == '>' || c == '@' || c == '[' || c == '\\' ||
           c == ']' || c == '^' || c == '|';
  };
  const std::size_t end = std::min(rest.find_first_of("/?#"), rest.size());
  constexpr std::string_view kHex = "0123456789ABCDEF";
  std::string out;
  out.reserve(rest.size() + 16);
  for (std::size_t i = 0; i < end; ++i) {
    const auto c = static_cast<unsigned char>(rest[i]);
    if (must_encode(c)) {
      out.push_back('%');
      out.push_back(kHex[c >> 4U]);
      out.push_back(kHex[c & 0xFU]);
    } else {
      out.push_back(rest[i]);
    }
  }
  out.append(rest, end);
  return out;
}

}  // namespace

std::string_view opener_program() noexcept { return VEXLO_OPENER_PROGRAM; }

base::Result<std::string, AppLinkError> make_deep_link(const DesktopStateItem& item, std::string_view link) {
  auto parsed = url::parse(link);
  if (!parsed) return base::unexpected(AppLinkError{AppLinkError::InvalidUrlParameter{parsed.error()}});
  if (!item.protocol) return base::unexpected(configuration_error("missing protocol"));
  const std::string& protocol = *item.protocol;
  if (!protocol.starts_with(kSchemePrefix)) return base::unexpected(configuration_error("bad protocol: " + protocol));

  const std::string deep_link =
      protocol + "://" + with_first_segment_as_host(deep_link_rest(*parsed, item.app_origin, link));
  // The parser has the last word on where the authority ends: whatever it reads as credentials or
  // a port did not come from the app's own scheme and host, and is not opened.
  auto deep_url = url::parse(deep_link);
  if (!deep_url || !deep_url->username().empty() || !deep_url->password().empty() || !deep_url->port().empty()) {
    return base::unexpected(configuration_error("bad URL: " + deep_link));
  }
  return std::string(deep_url->href());
}

base::Result<Launched, AppLinkError> launch_app_with_url(const DesktopStateItem& item, std::string_view link) {
  // A path with a NUL in it names no file; stat would look only at the part before the NUL.
  struct stat status {};
  if (item.executable_path.find('\0') != std::string::npos || stat(item.executable_path.c_str(), &status) != 0) {
    return base::unexpected(AppLinkError{AppLinkError::AppNotFound{}});
  }

  auto deep_link = make_deep_link(item, link);
  if (!deep_link) return base::unexpected(deep_link.error());

  const std::string program(opener_program());
  const std::string& argument = *deep_link;
  if (auto logger = spdlog::get(std::string(kLogTarget))) {
    logger->info("[desktop] opening {} with {}", argument, program);
  }
  if (std::error_code error = platform::spawn_detached(program, {argument})) {
    return base::unexpected(AppLinkError{AppLinkError::AppSpawnFailed{error, argument.size()}});
  }
  return Launched{};
}

}  // namespace link_relay
