#include "link_routing.h"

#include <algorithm>
#include <cstdio>
#include <string>
#include <vector>

#include "appkit/ns_application.h"
#include "appkit/ns_workspace.h"
#include "foundation/ns_date.h"
#include "foundation/ns_url_components.h"
#include "universal_link_routines.h"

namespace universal_links {
namespace {

using QueryItems = std::vector<NSURLQueryItem>;

std::string click_timestamp() {
  char text[32];
  std::snprintf(text, sizeof text, "%.0f", NSDate::date().timeIntervalSince1970() * 1000.0);
  return text;
}

// The components' URL as text, or nullopt where Objective-C would hand a NULL UTF8String on.
std::optional<std::string> link_text(const std::optional<NSURLComponents>& components) {
  if (!components) return std::nullopt;
  std::optional<NSURL> url = components->URL();
  if (!url) return std::nullopt;
  return url->absoluteString();
}

const char* c_str_or_null(const std::optional<std::string>& text) { return text ? text->c_str() : nullptr; }

void set_query_items(std::optional<NSURLComponents>& components, const QueryItems& items) {
  if (components) components->setQueryItems(items);
}

void append_routing_items(QueryItems& items, const std::string& bucket, bool conflict) {
  items.push_back(NSURLQueryItem::queryItemWithName_value(kBucketItem, bucket));
  if (conflict) items.push_back(NSURLQueryItem::queryItemWithName_value(kPrefConflictItem, "1"));
}

bool finish(bool launched) {
  NSApp()->terminate(nullptr);
  return launched;
}

}  // namespace

bool route_universal_link(const std::optional<NSURL>& webpageURL) {
  std::optional<NSURLComponents> components;
  if (webpageURL) components = NSURLComponents::componentsWithURL_resolvingAgainstBaseURL(*webpageURL, false);

  QueryItems base_items;
  if (components) base_items = components->queryItems().value_or(QueryItems{});

  // A link that carries the stamp has been through a launcher already; routing it again could
  // bounce between the browser and the app.
  if (std::ranges::any_of(base_items, [](const NSURLQueryItem& item) { return item.name == kClickTimestampItem; })) {
    return finish(false);
  }

  base_items.push_back(NSURLQueryItem::queryItemWithName_value(kClickTimestampItem, click_timestamp()));
  set_query_items(components, base_items);

  const std::optional<std::string> link = link_text(components);
  std::string bucket = get_universal_link_bucket(c_str_or_null(link));
  const bool conflict = has_conflicting_open_in_app_prefs(c_str_or_null(link));

  if (bucket == "V") {
    QueryItems launch_items = base_items;
    append_routing_items(launch_items, bucket, conflict);
    set_query_items(components, launch_items);
    const std::optional<std::string> launch_link = link_text(components);
    if (try_universal_link(c_str_or_null(launch_link))) return finish(true);
    bucket = "null";
  }

  append_routing_items(base_items, bucket, conflict);
  set_query_items(components, base_items);
  if (components) {
    if (std::optional<NSURL> url = components->URL()) NSWorkspace::sharedWorkspace().openURL(*url);
  }
  return finish(false);
}

}  // namespace universal_links
