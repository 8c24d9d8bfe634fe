// Linux stand-in only: reading and checking the SoC description file.
#include "soc_description.h"

#include <MacSystemStandIn.h>
#include <simdjson.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <initializer_list>
#include <optional>
#include <string>

#include "base/files.h"

namespace mac_system_standin {
namespace {

using simdjson::dom::array;
using simdjson::dom::element;
using simdjson::dom::object;

// Weights stay below 2^31 in sum so that the residency arithmetic of the IOReport stand-in never
// overflows 64 bits.
constexpr std::uint64_t kMaxWeightSum = 2147483647;
// Registry entry names longer than this fail in read_entry.
constexpr std::size_t kMaxNameBytes = 127;
// Descriptions are a few kilobytes; the bound keeps a wrong path from filling the memory.
constexpr std::size_t kMaxDescriptionBytes = std::size_t{16} << 20U;
// The IOReport calls whose results the caller owns, and so may find NULL.
constexpr std::string_view kNullableFunctions[] = {
    "IOReportCopyAllChannels", "IOReportCopyChannelsInGroup", "IOReportCreateSubscription",
    "IOReportCreateSamples", "IOReportCreateSamplesDelta"};

// Checks one description; the first fault found ends the check with its message.
class Checker {
 public:
  // The message of the fault that ended the last read, as the place, a colon and what was wrong,
  // such as channels[2].states[0].weight: expected an integer; empty while no fault was found.
  [[nodiscard]] const std::string& error() const { return error_; }

  // Fills out from a parsed document and returns false at the first fault. Each of the three
  // arrays is optional, and an absent one leaves its list empty; entries are added to out before
  // they are checked, so after a false return out holds part of the document, which
  // load_soc_description discards.
  bool read(element root, SocDescription& out) {
    object fields;
    if (root.get(fields) != simdjson::SUCCESS) return fail("the top level", "expected an object");
    if (!only_keys(fields, "the top level", {"registry", "channels", "null_results"})) {
      return false;
    }
    array list;
    // Any lookup error other than a missing field falls through to get, which then reports the
    // field as not an array.
    if (const auto found = fields["registry"]; found.error() != simdjson::NO_SUCH_FIELD) {
      if (found.get(list) != simdjson::SUCCESS) return fail("registry", "expected an array");
      std::size_t index = 0;
      for (element item : list) {
        RegistryEntry& entry = out.registry.emplace_back();
        if (!read_entry(item, "registry[" + std::to_string(index++) + "]", entry)) return false;
      }
    }
    if (const auto found = fields["channels"]; found.error() != simdjson::NO_SUCH_FIELD) {
      if (found.get(list) != simdjson::SUCCESS) return fail("channels", "expected an array");
      std::size_t index = 0;
      for (element item : list) {
        Channel& channel = out.channels.emplace_back();
        if (!read_channel(item, "channels[" + std::to_string(index++) + "]", channel)) return false;
      }
    }
    if (const auto found = fields["null_results"]; found.error() != simdjson::NO_SUCH_FIELD) {
      if (found.get(list) != simdjson::SUCCESS) return fail("null_results", "expected an array");
      std::size_t index = 0;
      for (element item : list) {
        const std::string place = "null_results[" + std::to_string(index++) + "]";
        std::string_view name;
        if (item.get(name) != simdjson::SUCCESS) return fail(place, "expected a string");
        bool known = false;
        // Only the names in kNullableFunctions are accepted; a name listed twice is kept twice,
        // which returns_null treats like once.
        for (const std::string_view function : kNullableFunctions) known = known || name == function;
        if (!known) return fail(place, "not an IOReport Copy or Create function");
        out.null_results.emplace_back(name);
      }
    }
    return true;
  }

 private:
  // Always false, so a check can end with return fail(...); since every caller returns at once,
  // error_ keeps the first fault.
  bool fail(const std::string& where, std::string_view what) {
    error_ = where + ": " + std::string(what);
    return false;
  }

  // Rejects any key outside known, naming the first one met, so a misspelt field is an error
  // instead of being ignored.
  bool only_keys(object fields, const std::string& where,
                std::initializer_list<std::string_view> known) {
    for (const auto field : fields) {
      bool listed = false;
      for (const std::string_view key : known) listed = listed || field.key == key;
      if (!listed) return fail(where, "unknown field \"" + std::string(field.key) + "\"");
    }
    return true;
  }

  // Reads a string field; an absent optional one leaves `out` empty.
  bool read_string(object fields, std::string_view key, const std::string& where, bool required,
              std::optional<std::string>& out) {
    const auto found = fields[key];
    if (found.error() == simdjson::NO_SUCH_FIELD) {
      // A required field that is absent fails here, so required_string dereferences text only
      // after it was set.
      return required ? fail(where, "missing field \"" + std::string(key) + "\"") : true;
    }
    std::string_view text;
    if (found.get(text) != simdjson::SUCCESS) {
      return fail(where + "." + std::string(key), "expected a string");
    }
    out = std::string(text);
    return true;
  }

  bool required_string(object fields, std::string_view key, const std::string& where,
                      std::string& out) {
    std::optional<std::string> text;
    if (!read_string(fields, key, where, true, text)) return false;
    out = std::move(*text);
    return true;
  }

  bool read_entry(element item, const std::string& where, RegistryEntry& entry) {
    object fields;
    if (item.get(fields) != simdjson::SUCCESS) return fail(where, "expected an object");
    if (!only_keys(fields, where, {"class", "name", "properties"})) return false;
    if (!required_string(fields, "class", where, entry.class_name)) return false;
    if (!required_string(fields, "name", where, entry.name)) return false;
    if (entry.name.size() > kMaxNameBytes) return fail(where + ".name", "longer than 127 bytes");
    const auto found = fields["properties"];
    if (found.error() == simdjson::NO_SUCH_FIELD) return true;
    object properties;
    if (found.get(properties) != simdjson::SUCCESS) {
      return fail(where + ".properties", "expected an object");
    }
    // Each property is an object holding just a hex string, decoded into the bytes of a new name
    // and value pair in document order.
    for (const auto property : properties) {
      const std::string place = where + ".properties." + std::string(property.key);
      object value;
      if (property.value.get(value) != simdjson::SUCCESS) return fail(place, "expected an object");
      if (!only_keys(value, place, {"hex"})) return false;
      std::string hex;
      if (!required_string(value, "hex", place, hex)) return false;
      // The pair is added first and then filled by parse_hex through the reference bytes.
      auto& [key, bytes] =
          entry.properties.emplace_back(std::string(property.key), std::vector<std::uint8_t>{});
      if (!parse_hex(hex, place + ".hex", bytes)) return false;
    }
    return true;
  }

  // Decodes pairs of hex digits, high digit first, appending each byte; whitespace is skipped
  // anywhere, even inside a pair, so "0a 1F" gives 0x0a, 0x1f and "a b" gives 0xab. An empty
  // string gives no bytes.
  bool parse_hex(std::string_view text, const std::string& where,
                 std::vector<std::uint8_t>& bytes) {
    // pending is -1 between bytes and holds the first digit of a pair otherwise.
    int pending = -1;
    for (const char c : text) {
      if (c == ' ' || c == '\t' || c == '\n' || c == '\r') continue;
      int digit = -1;
      if (c >= '0' && c <= '9') digit = c - '0';
      if (c >= 'a' && c <= 'f') digit = c - 'a' + 10;
      if (c >= 'A' && c <= 'F') digit = c - 'A' + 10;
      if (digit < 0) return fail(where, std::string("not a hex digit: '") + c + "'");
      if (pending < 0) {
        pending = digit;
      } else {
        bytes.push_back(static_cast<std::uint8_t>(pending * 16 + digit));
        pending = -1;
      }
    }
    // A digit left over, as in "abc", fails instead of being padded.
    if (pending >= 0) return fail(where, "an odd number of hex digits");
    return true;
  }

  bool read_channel(element item, const std::string& where, Channel& channel) {
    object fields;
    if (item.get(fields) != simdjson::SUCCESS) return fail(where, "expected an object");
    if (!only_keys(fields, where, {"group", "subgroup", "channel", "unit", "states"})) return false;
    if (!required_string(fields, "group", where, channel.group)) return false;
    if (!read_string(fields, "subgroup", where, false, channel.subgroup) ||
        !read_string(fields, "channel", where, false, channel.channel) ||
        !read_string(fields, "unit", where, false, channel.unit)) {
      return false;
    }
    const auto found = fields["states"];
    // Without a states field, states stays disengaged; an empty array gives an engaged, empty list
    // instead.
    if (found.error() == simdjson::NO_SUCH_FIELD) return true;
    array states;
    if (found.get(states) != simdjson::SUCCESS) return fail(where + ".states", "expected an array");
    auto& list = channel.states.emplace();
    std::uint64_t sum = 0;
    std::size_t index = 0;
    for (element state : states) {
      const std::string place = where + ".states[" + std::to_string(index++) + "]";
      object state_fields;
      if (state.get(state_fields) != simdjson::SUCCESS) return fail(place, "expected an object");
      if (!only_keys(state_fields, place, {"name", "weight"})) return false;
      ChannelState& entry = list.emplace_back();
      if (!required_string(state_fields, "name", place, entry.name)) return false;
      const auto weight = state_fields["weight"];
      if (weight.error() == simdjson::NO_SUCH_FIELD) return fail(place, "missing field \"weight\"");
      std::uint64_t value = 0;
      // Getting a 64-bit unsigned value fails on negative, fractional and non-numeric values, so
      // one check covers them together with the upper bound.
      if (weight.get(value) != simdjson::SUCCESS || value > kMaxWeightSum) {
        return fail(place + ".weight", "expected an integer from 0 to 2147483647");
      }
      // Each weight is at most 2^31 - 1 and the sum is checked after every addition, so the 64-bit
      // sum cannot overflow; weights 2147483647 and 1 add up to 2^31 and fail.
      sum += value;
      if (sum > kMaxWeightSum)
        return fail(where + ".states", "weights add up to more than 2147483647");
      // The cast keeps the value, which is at most 2^31 - 1 here.
      entry.weight = static_cast<std::uint32_t>(value);
    }
    return true;
  }

  std::string error_;
};

// One line on standard error: the variable's name, '=', the path and the fault; the caller then
// returns an empty description.
void report(const char* path, const std::string& what) {
  std::fprintf(stderr, "%s=%s: %s; going on without a SoC description\n", kSocDescriptionVariable,
               path, what.c_str());
}

}  // namespace

SocDescription load_soc_description() {
  const char* path = std::getenv(kSocDescriptionVariable);
  // An unset or empty variable means no description and, unlike a bad file, prints nothing.
  if (path == nullptr || *path == '\0') return {};
  // A regular file only: a FIFO would wait for a writer forever, holding the worker thread and
  // with it the host's exit, and a device such as /dev/zero would never end.
  const std::optional<std::string> text = base::read_regular_file(path, kMaxDescriptionBytes);
  if (!text) {
    report(path, "cannot read the file (not a readable regular file of at most 16 MiB)");
    return {};
  }
  // The parser owns the document that root points into; Checker copies every string into
  // description, so nothing returned refers to parser after it is destroyed.
  simdjson::dom::parser parser;
  element root;
  if (const auto parsed = parser.parse(*text).get(root); parsed != simdjson::SUCCESS) {
    report(path, std::string("not valid JSON (") + simdjson::error_message(parsed) + ")");
    return {};
  }
  SocDescription description;
  Checker checker;
  // A description that fails any check is dropped whole, never returned in part.
  if (!checker.read(root, description)) {
    report(path, checker.error());
    return {};
  }
  return description;
}

// Reads and checks the file anew on each call, so a change of the variable or the file takes
// effect at the next IOReport call, and a bad file prints its message each time.
bool returns_null(std::string_view function) {
  const std::vector<std::string> names = load_soc_description().null_results;
  return std::find(names.begin(), names.end(), function) != names.end();
}

}  // namespace mac_system_standin
