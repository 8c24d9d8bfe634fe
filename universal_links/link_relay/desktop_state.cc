/*
 * Reads desktop_state.json into a DesktopStateFile. read_state builds the path from the support
 * folder, reads only a regular file and hands the text to parse_desktop_state. parse_desktop_state
 * drives one JsonReader through read_file, read_item and the field readers. Each reader checks the
 * kind with peek before consuming anything. Any false return makes the whole result absent rather
 * than partly filled.
 */
#include "link_relay/desktop_state.h"

#include <cstdint>

#include "base/files.h"
#include "base/home_folder.h"
#include "link_relay/json_reader.h"

namespace link_relay {
namespace {

// The format needs four levels; a limit keeps a hostile file from costing much.
constexpr std::size_t kMaxDepth = 128;

using Kind = JsonReader::Kind;

bool read_string_array(JsonReader& json, std::vector<std::string>& out) {
  if (json.peek() != Kind::Array || !json.enter_array()) return false;
  while (json.next_element()) {
    // The element is appended before it is read, so a failure leaves a partial string behind;
    // read_item then drops the whole item.
    if (!json.read_string(out.emplace_back())) return false;
  }
  return json.ok();
}

// A user listed twice keeps the later preference.
bool read_prefs(JsonReader& json, std::map<std::string, bool, std::less<>>& out) {
  if (json.peek() != Kind::Object || !json.enter_object()) return false;
  std::string user;
  while (json.next_member(user)) {
    bool open_in_app = false;
    if (!json.read_bool(open_in_app)) return false;
    out.insert_or_assign(user, open_in_app);
  }
  return json.ok();
}

bool read_optional_string(JsonReader& json, std::optional<std::string>& out) {
  // JSON null clears the protocol, so the field is absent both when the key is missing and when it
  // holds null.
  if (json.peek() == Kind::Null) {
    out.reset();
    return json.read_null();
  }
  return json.read_string(out.emplace());
}

enum class ItemKey : std::uint8_t { AppOrigin, AuthedUserIds, UserOpenInAppPrefs, ExecutablePath, Protocol };

std::optional<ItemKey> item_key(std::string_view key) {
  if (key == "appOrigin") return ItemKey::AppOrigin;
  if (key == "authedUserIDs") return ItemKey::AuthedUserIds;
  if (key == "userOpenInAppPrefs") return ItemKey::UserOpenInAppPrefs;
  if (key == "executablePath") return ItemKey::ExecutablePath;
  if (key == "protocol") return ItemKey::Protocol;
  return std::nullopt;
}

bool read_item_field(ItemKey key, JsonReader& json, DesktopStateItem& item) {
  switch (key) {
    case ItemKey::AppOrigin: return json.read_string(item.app_origin);
    case ItemKey::AuthedUserIds: return read_string_array(json, item.authed_user_ids);
    case ItemKey::UserOpenInAppPrefs: return read_prefs(json, item.user_open_in_app_prefs);
    case ItemKey::ExecutablePath: return json.read_string(item.executable_path);
    case ItemKey::Protocol: return read_optional_string(json, item.protocol);
  }
  // Reached only for a value outside the enumerators.
  return false;
}

std::optional<DesktopStateItem> read_item(JsonReader& json) {
  if (json.peek() != Kind::Object || !json.enter_object()) return std::nullopt;
  DesktopStateItem item;
  unsigned seen = 0;
  std::string key_text;
  while (json.next_member(key_text)) {
    const std::optional<ItemKey> key = item_key(key_text);
    if (!key) {
      if (!json.skip_value()) return std::nullopt;
      continue;
    }
    // Each known key owns the bit of its enumerator's value. A second occurrence of the same known
    // key fails, while unknown keys may repeat freely.
    const unsigned bit = 1U << static_cast<unsigned>(*key);
    if ((seen & bit) != 0) return std::nullopt;
    seen |= bit;
    if (!read_item_field(*key, json, item)) return std::nullopt;
  }
  if (!json.ok()) return std::nullopt;
  // Only appOrigin and executablePath are required. For example, keys appOrigin and protocol give
  // seen 0b10001 against required 0b01001; the AND, 0b00001, falls short, so the item is rejected.
  const unsigned required = (1U << static_cast<unsigned>(ItemKey::AppOrigin)) |
                            (1U << static_cast<unsigned>(ItemKey::ExecutablePath));
  if ((seen & required) != required) return std::nullopt;
  return item;
}

// Any fault anywhere in the text, also after the first use of a value, makes the whole file
// unusable, as does a missing or duplicated "apps".
std::optional<DesktopStateFile> read_file(JsonReader& json) {
  if (json.peek() != Kind::Object || !json.enter_object()) return std::nullopt;
  std::optional<DesktopStateFile> file;
  std::string key;
  while (json.next_member(key)) {
    if (key != "apps") {
      if (!json.skip_value()) return std::nullopt;
      continue;
    }
    // A second "apps" key fails even when the first held an empty array.
    if (file) return std::nullopt;
    if (json.peek() != Kind::Array || !json.enter_array()) return std::nullopt;
    file.emplace();
    while (json.next_element()) {
      std::optional<DesktopStateItem> item = read_item(json);
      if (!item) return std::nullopt;
      file->apps.push_back(std::move(*item));
    }
    if (!json.ok()) return std::nullopt;
  }
  // Anything but white space after the closing brace rejects the file.
  if (!json.at_end()) return std::nullopt;
  // Without any "apps" key, file is still empty here, so an object lacking it is unusable as a
  // whole.
  return file;
}

}  // namespace

std::optional<std::string> desktop_state_path() {
  std::optional<std::string> folder = base::app_support_folder();
  if (!folder) return std::nullopt;
  return *folder + "/desktop_state.json";
}

std::optional<DesktopStateFile> read_state() {
  const std::optional<std::string> path = desktop_state_path();
  if (!path) return std::nullopt;
  // Only a regular file is read: a FIFO planted at the path would stall the launcher, and a link
  // to a device such as /dev/zero would be read without end.
  const std::optional<std::string> contents = base::read_regular_file(*path);
  if (!contents) return std::nullopt;
  return parse_desktop_state(*contents);
}

std::optional<DesktopStateFile> parse_desktop_state(std::string_view json) {
  // A fresh reader for each text; its depth limit counts the outer object as one level.
  JsonReader reader(json, kMaxDepth);
  return read_file(reader);
}

}  // namespace link_relay
