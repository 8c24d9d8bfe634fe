#include "link_relay/launch.h"

#include <sys/stat.h>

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

std::string build_deep_link(std::string_view protocol, std::string_view app_origin, std::string_view link) {
  std::string rest = remove_all(link, app_origin);
  if (!rest.empty() && rest.front() == '/') rest.erase(0, 1);
  return std::string(protocol) + "://" + rest;
}

}  // namespace

std::string_view opener_program() noexcept { return VEXLO_OPENER_PROGRAM; }

Expected<std::string, AppLinkError> make_deep_link(const DesktopStateItem& item, std::string_view link) {
  if (auto parsed = url::parse(link); !parsed) {
    return Unexpected{AppLinkError{AppLinkError::InvalidUrlParameter{parsed.error()}}};
  }
  if (!item.protocol) return Unexpected{configuration_error("missing protocol")};
  const std::string& protocol = *item.protocol;
  if (!protocol.starts_with(kSchemePrefix)) return Unexpected{configuration_error("bad protocol: " + protocol)};

  const std::string deep_link = build_deep_link(protocol, item.app_origin, link);
  auto deep_url = url::parse(deep_link);
  if (!deep_url) return Unexpected{configuration_error("bad URL: " + deep_link)};
  return std::string(deep_url->href());
}

Expected<Launched, AppLinkError> launch_app_with_url(const DesktopStateItem& item, std::string_view link) {
  struct stat status {};
  if (stat(item.executable_path.c_str(), &status) != 0) return Unexpected{AppLinkError{AppLinkError::AppNotFound{}}};

  auto deep_link = make_deep_link(item, link);
  if (!deep_link) return Unexpected{deep_link.error()};

  const std::string program(opener_program());
  const std::string& argument = *deep_link;
  if (auto logger = spdlog::get(std::string(kLogTarget))) {
    logger->info("[desktop] opening {} with {}", argument, program);
  }
  if (std::error_code error = platform::spawn_detached(program, {argument})) {
    return Unexpected{AppLinkError{AppLinkError::AppSpawnFailed{error}}};
  }
  return Launched{};
}

}  // namespace link_relay
