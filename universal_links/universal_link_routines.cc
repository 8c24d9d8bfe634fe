/*
 * Answers three routing questions about a link from its desktop-state entry: its bucket, whether
 * its users' open-in-app preferences disagree, and whether the desktop app was started for it.
 * Each routine converts the C text lossily to UTF-8 and looks it up through look_up, which logs a
 * failure and turns it into nothing. It then reads user_open_in_app_prefs, whose pairs' second
 * member is true for a user who prefers the app. The extern "C" wrappers give each call its own
 * StateReader.
 */
#include "universal_link_routines.h"

#include <algorithm>
#include <optional>
#include <string>
#include <system_error>
#include <variant>

#include "base/utf8.h"
#include "link_relay/app_lookup.h"
#include "link_relay/launch.h"
#include "logging.h"

namespace {

using link_relay::DesktopStateItem;

// Looks the link up, logging a failure with `context` in front of the error's rendering.
std::optional<DesktopStateItem> look_up(const std::string& link, std::string_view context,
                                        link_relay::StateReader& reader) {
  // A failed lookup is logged only when logger_for returns a logger, but it becomes nullopt either
  // way.
  auto found = link_relay::get_state_item_by_url(link, reader);
  if (!found) {
    if (auto logger = universal_links::logger_for(universal_links::kAppLogTarget)) {
      logger->error("{}{}", context, link_relay::render(found.error()));
    }
    return std::nullopt;
  }
  return std::move(*found);
}

// A deep link longer than one program argument may be (128 KiB on Linux) fails to start the
// opener with E2BIG, whose text names no length: the record says how long the deep link was.
std::string too_long_for_the_opener(const link_relay::AppLinkError& error) {
  // Extra text is added only for a spawn failure with E2BIG; any other error gives an empty
  // string, so the log line stays as render alone. With argument_bytes 200000 it reads "; the deep
  // link is 200000 bytes long, too long for the system to hand to " followed by the opener's name.
  const auto* spawn = std::get_if<link_relay::AppLinkError::AppSpawnFailed>(&error.kind);
  if (spawn == nullptr || spawn->error != std::errc::argument_list_too_long) return {};
  return "; the deep link is " + std::to_string(spawn->argument_bytes) +
         " bytes long, too long for the system to hand to " + std::string(link_relay::opener_program());
}

// An entry with no preferences does not count as preferring the app. {a: true, b: false} gives
// false, and {a: true} gives true.
bool every_user_prefers_app(const DesktopStateItem& item) {
  const auto& prefs = item.user_open_in_app_prefs;
  return !prefs.empty() &&
         std::all_of(prefs.begin(), prefs.end(), [](const auto& pref) { return pref.second; });
}

}  // namespace

namespace universal_links {

// get_universal_link_bucket below returns only the first three buckets; LaunchFailed appears here
// only as its text.
const char* bucket_text(Bucket bucket) noexcept {
  switch (bucket) {
    case Bucket::NoEntry:
      return "bl";
    case Bucket::BrowserAllowed:
      return "po";
    case Bucket::DesktopApp:
      return "V";
    case Bucket::LaunchFailed:
      return "null";
  }
  // Reached only for a value that matches no enumerator, such as an integer cast to Bucket.
  return "bl";
}

Bucket get_universal_link_bucket(const char* link, link_relay::StateReader& reader) {
  // A null link returns NoEntry without touching the reader.
  if (link == nullptr) return Bucket::NoEntry;
  const std::optional<DesktopStateItem> item =
      look_up(base::utf8_lossy(link), "failed to look up universal link bucket: ", reader);
  if (!item) return Bucket::NoEntry;
  return every_user_prefers_app(*item) ? Bucket::DesktopApp : Bucket::BrowserAllowed;
}

bool has_conflicting_open_in_app_prefs(const char* link, link_relay::StateReader& reader) {
  if (link == nullptr) return false;
  const std::optional<DesktopStateItem> item =
      look_up(base::utf8_lossy(link), "failed to look up conflicting open-in-app preferences: ", reader);
  if (!item) return false;
  const auto& prefs = item->user_open_in_app_prefs;
  const auto wants_app = [](const auto& pref) { return pref.second; };
  // A conflict needs at least one true and at least one false. Empty prefs fail any_of and give
  // false, and all-true prefs fail the second test.
  return std::any_of(prefs.begin(), prefs.end(), wants_app) && !std::all_of(prefs.begin(), prefs.end(), wants_app);
}

bool try_universal_link(const char* link, link_relay::StateReader& reader) {
  if (link == nullptr) return false;
  const std::string text = base::utf8_lossy(link);
  const std::optional<DesktopStateItem> item = look_up(text, "failed to look up app for universal link: ", reader);
  // A launch is tried only when the bucket would be DesktopApp.
  if (!item || !every_user_prefers_app(*item)) return false;
  // The launch gets the converted text that was looked up, not the raw bytes.
  auto launched = link_relay::launch_app_with_url(*item, text);
  if (!launched) {
    if (auto logger = logger_for(kAppLogTarget)) {
      logger->error("failed to launch app for universal link: {}{}", link_relay::render(launched.error()),
                    too_long_for_the_opener(launched.error()));
    }
    return false;
  }
  return true;
}

}  // namespace universal_links

// Called alone, each routine reads the state file for itself.
extern "C" const char* get_universal_link_bucket(const char* link) {
  // Every call makes a new reader, so the three routines called one after another may each see
  // different file contents.
  link_relay::StateReader reader;
  return universal_links::bucket_text(universal_links::get_universal_link_bucket(link, reader));
}

extern "C" bool has_conflicting_open_in_app_prefs(const char* link) {
  link_relay::StateReader reader;
  return universal_links::has_conflicting_open_in_app_prefs(link, reader);
}

extern "C" bool try_universal_link(const char* link) {
  link_relay::StateReader reader;
  return universal_links::try_universal_link(link, reader);
}
