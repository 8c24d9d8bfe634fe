#include "link_routing.h"

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <string>
#include <string_view>
#include <vector>

#include "base/text.h"
#include "link_relay/app_lookup.h"
#include "logging.h"
#include "universal_link_routines.h"
#include "url_components.h"

namespace universal_links {
namespace {

using QueryItems = std::vector<QueryItem>;

std::string click_timestamp() {
  const auto since_epoch = std::chrono::system_clock::now().time_since_epoch();
  char text[32];
  std::snprintf(text, sizeof text, "%.0f", std::chrono::duration<double>(since_epoch).count() * 1000.0);
  return text;
}

// The scheme of a link that has one (RFC 3986's grammar), in lower case as URL parsers read it.
// A text without one is no URL at all; the lookup logs that.
std::optional<std::string> scheme_of(std::string_view link) {
  const auto is_alpha = [](char c) { return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z'); };
  const std::size_t colon = link.find(':');
  if (colon == std::string_view::npos || colon == 0 || !is_alpha(link.front())) return std::nullopt;
  std::string scheme;
  for (char c : link.substr(0, colon)) {
    if (!is_alpha(c) && !(c >= '0' && c <= '9') && c != '+' && c != '-' && c != '.') return std::nullopt;
    scheme.push_back(c >= 'A' && c <= 'Z' ? static_cast<char>(c | 0x20) : c);
  }
  return scheme;
}

bool is_other_than_web_link(std::string_view link) {
  const std::optional<std::string> scheme = scheme_of(link);
  return scheme && *scheme != "http" && *scheme != "https";
}

const char* c_str_or_null(const std::optional<std::string>& text) { return text ? text->c_str() : nullptr; }

// The added items are plain letters, digits and "-": their encoded form is the text itself.
void append_routing_items(QueryItems& items, Bucket bucket, bool conflict) {
  items.push_back({kBucketItem, bucket_text(bucket)});
  if (conflict) items.push_back({kPrefConflictItem, "1"});
}

std::optional<std::string> with_items(UrlComponents* components, const QueryItems& items) {
  if (components == nullptr) return std::nullopt;
  components->set_query_items(items);
  return components->url_text();
}

}  // namespace

RoutingOutcome route_link(const std::optional<std::string>& link) {
  // On Linux the link arrives as a program argument, so it can be anything; only web links go
  // on, lest a file: or a desktop-specific scheme reach the handler registered for it.
  if (link && is_other_than_web_link(*link)) {
    if (auto logger = logger_for(kAppLogTarget)) logger->warn("ignoring a link that is not an http or https link");
    return {};
  }
  const std::unique_ptr<UrlComponents> components = link ? make_url_components(*link) : nullptr;

  QueryItems base_items;
  if (components) base_items = components->query_items().value_or(QueryItems{});

  // A link that carries the stamp has been through a launcher already; routing it again could
  // bounce between the browser and the app.
  // Names are compared decoded, as the platform's decoded query items would compare them.
  const auto is_stamp = [](const QueryItem& item) { return base::percent_decode(item.name) == kClickTimestampItem; };
  if (std::any_of(base_items.begin(), base_items.end(), is_stamp)) {
    return {};
  }

  base_items.push_back({kClickTimestampItem, click_timestamp()});
  const std::optional<std::string> stamped = with_items(components.get(), base_items);

  link_relay::StateReader state;
  Bucket bucket = get_universal_link_bucket(c_str_or_null(stamped), state);
  const bool conflict = has_conflicting_open_in_app_prefs(c_str_or_null(stamped), state);

  if (bucket == Bucket::DesktopApp) {
    QueryItems launch_items = base_items;
    append_routing_items(launch_items, bucket, conflict);
    const std::optional<std::string> launch_link = with_items(components.get(), launch_items);
    if (try_universal_link(c_str_or_null(launch_link), state)) return {true, std::nullopt};
    bucket = Bucket::LaunchFailed;
  }

  append_routing_items(base_items, bucket, conflict);
  return {false, with_items(components.get(), base_items)};
}

void report_browser_failure(const std::string& browser_link) {
  if (auto logger = logger_for(kAppLogTarget)) {
    logger->error("failed to open universal link of {} bytes in the browser", browser_link.size());
  }
}

}  // namespace universal_links
