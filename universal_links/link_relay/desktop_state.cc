#include "link_relay/desktop_state.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdint>

#include <simdjson.h>

#include "link_relay/home_directory.h"

namespace link_relay {
namespace {

// The format needs four levels; a limit keeps a hostile file from costing much.
constexpr std::size_t kMaxDepth = 128;

using simdjson::dom::array;
using simdjson::dom::element;
using simdjson::dom::object;

bool read_string(element value, std::string& out) {
  std::string_view text;
  if (value.get_string().get(text) != simdjson::SUCCESS) return false;
  out.assign(text);
  return true;
}

bool read_string_array(element value, std::vector<std::string>& out) {
  array values;
  if (value.get_array().get(values) != simdjson::SUCCESS) return false;
  for (element entry : values) {
    if (!read_string(entry, out.emplace_back())) return false;
  }
  return true;
}

// A user listed twice keeps the later preference.
bool read_prefs(element value, std::map<std::string, bool, std::less<>>& out) {
  object prefs;
  if (value.get_object().get(prefs) != simdjson::SUCCESS) return false;
  for (simdjson::dom::key_value_pair pref : prefs) {
    bool open_in_app = false;
    if (pref.value.get_bool().get(open_in_app) != simdjson::SUCCESS) return false;
    out.insert_or_assign(std::string(pref.key), open_in_app);
  }
  return true;
}

bool read_optional_string(element value, std::optional<std::string>& out) {
  if (value.is_null()) {
    out.reset();
    return true;
  }
  return read_string(value, out.emplace());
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

bool read_item_field(ItemKey key, element value, DesktopStateItem& item) {
  switch (key) {
    case ItemKey::AppOrigin: return read_string(value, item.app_origin);
    case ItemKey::AuthedUserIds: return read_string_array(value, item.authed_user_ids);
    case ItemKey::UserOpenInAppPrefs: return read_prefs(value, item.user_open_in_app_prefs);
    case ItemKey::ExecutablePath: return read_string(value, item.executable_path);
    case ItemKey::Protocol: return read_optional_string(value, item.protocol);
  }
  return false;
}

std::optional<DesktopStateItem> read_item(element value) {
  object fields;
  if (value.get_object().get(fields) != simdjson::SUCCESS) return std::nullopt;
  DesktopStateItem item;
  unsigned seen = 0;
  for (simdjson::dom::key_value_pair field : fields) {
    const std::optional<ItemKey> key = item_key(field.key);
    if (!key) continue;
    const unsigned bit = 1U << static_cast<unsigned>(*key);
    if ((seen & bit) != 0) return std::nullopt;
    seen |= bit;
    if (!read_item_field(*key, field.value, item)) return std::nullopt;
  }
  const unsigned required = (1U << static_cast<unsigned>(ItemKey::AppOrigin)) |
                            (1U << static_cast<unsigned>(ItemKey::ExecutablePath));
  if ((seen & required) != required) return std::nullopt;
  return item;
}

std::optional<DesktopStateFile> read_file(element root) {
  object fields;
  if (root.get_object().get(fields) != simdjson::SUCCESS) return std::nullopt;
  std::optional<DesktopStateFile> file;
  for (simdjson::dom::key_value_pair field : fields) {
    if (field.key != "apps") continue;
    if (file) return std::nullopt;
    array apps;
    if (field.value.get_array().get(apps) != simdjson::SUCCESS) return std::nullopt;
    file.emplace();
    for (element entry : apps) {
      std::optional<DesktopStateItem> item = read_item(entry);
      if (!item) return std::nullopt;
      file->apps.push_back(std::move(*item));
    }
  }
  return file;
}

// Only a regular file is read: O_NONBLOCK keeps a FIFO planted at the path from stalling the
// launcher, and the check on what was opened keeps a link to a device such as /dev/zero from
// being read without end.
std::optional<std::string> read_whole_file(const std::string& path) {
  const int fd = open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NONBLOCK | O_NOCTTY);
  if (fd < 0) return std::nullopt;
  struct stat status {};
  if (fstat(fd, &status) != 0 || !S_ISREG(status.st_mode)) {
    close(fd);
    return std::nullopt;
  }
  std::string contents;
  char buffer[16384];
  while (true) {
    const ssize_t count = read(fd, buffer, sizeof buffer);
    if (count > 0) {
      contents.append(buffer, static_cast<std::size_t>(count));
    } else if (count == 0) {
      break;
    } else if (errno != EINTR) {
      close(fd);
      return std::nullopt;
    }
  }
  close(fd);
  return contents;
}

// The same text with every JSON number replaced by "0" and spaces, so that lengths and offsets
// stay. Only called after the parser refused a number: one beyond 64 bits or beyond a double is
// still valid JSON, and under a key the reader ignores it must not cost the file. No known key
// takes a number, so a known key with any number stays a wrong type. Text that is not a number by
// JSON's grammar is left for the parser to refuse again.
std::string with_numbers_zeroed(std::string_view json) {
  std::string out(json);
  const auto is_digit = [](char c) { return c >= '0' && c <= '9'; };
  std::size_t i = 0;
  while (i < out.size()) {
    const char c = out[i];
    if (c == '"') {
      for (++i; i < out.size() && out[i] != '"'; ++i) {
        if (out[i] == '\\') ++i;
      }
      ++i;
      continue;
    }
    if (c != '-' && !is_digit(c)) {
      ++i;
      continue;
    }
    std::size_t end = i;
    if (out[end] == '-') ++end;
    bool valid = end < out.size() && is_digit(out[end]);
    if (valid && out[end] == '0') {
      ++end;
    } else {
      while (end < out.size() && is_digit(out[end])) ++end;
    }
    if (valid && end < out.size() && out[end] == '.') {
      ++end;
      valid = end < out.size() && is_digit(out[end]);
      while (end < out.size() && is_digit(out[end])) ++end;
    }
    if (valid && end < out.size() && (out[end] == 'e' || out[end] == 'E')) {
      ++end;
      if (end < out.size() && (out[end] == '+' || out[end] == '-')) ++end;
      valid = end < out.size() && is_digit(out[end]);
      while (end < out.size() && is_digit(out[end])) ++end;
    }
    if (valid) {
      out[i] = '0';
      std::fill(out.begin() + static_cast<std::ptrdiff_t>(i) + 1, out.begin() + static_cast<std::ptrdiff_t>(end), ' ');
    }
    i = std::max(end, i + 1);
  }
  return out;
}

}  // namespace

std::optional<std::string> desktop_state_path() {
  std::optional<std::string> home = home_directory();
  if (!home) return std::nullopt;
  return *home + "/Library/Application Support/Vexlo/desktop_state.json";
}

std::optional<DesktopStateFile> read_state() {
  const std::optional<std::string> path = desktop_state_path();
  if (!path) return std::nullopt;
  const std::optional<std::string> contents = read_whole_file(*path);
  if (!contents) return std::nullopt;
  return parse_desktop_state(*contents);
}

std::optional<DesktopStateFile> parse_desktop_state(std::string_view json) {
  simdjson::dom::parser parser;
  // Allocating up front is what fixes the depth limit; the parser keeps it when it grows.
  if (parser.allocate(std::max<std::size_t>(json.size(), simdjson::dom::MINIMAL_DOCUMENT_CAPACITY),
                      kMaxDepth) != simdjson::SUCCESS) {
    return std::nullopt;
  }
  const simdjson::padded_string padded(json);
  element root;
  const simdjson::error_code error = parser.parse(padded).get(root);
  if (error == simdjson::NUMBER_ERROR) {
    const simdjson::padded_string zeroed(with_numbers_zeroed(json));
    if (parser.parse(zeroed).get(root) != simdjson::SUCCESS) return std::nullopt;
    return read_file(root);
  }
  if (error != simdjson::SUCCESS) return std::nullopt;
  return read_file(root);
}

}  // namespace link_relay
