#include "fonts.h"

#include <memory>
#include <mutex>
#include <string>
#include <unordered_map>

#include "catalogue/font_catalogue.h"
#include "napi/loader.h"
#include "napi/shared_text.h"
#include "napi/status.h"
#include "napi/values.h"

namespace desktop_native {
namespace {

// Per JavaScript environment (the main thread and each worker): the catalogue's last text and the
// string made from it. While the catalogue hands back the very same text, getFonts() returns the
// same string instead of copying megabytes into a new one. The reference goes with the
// environment, in its clean-up hook, so nothing of ours outlives it. Node-API before version 10
// references objects only, so the string is kept in a small holder object.
struct LastFonts {
  std::shared_ptr<const std::string> json;
  napi_ref string = nullptr;
};

struct LastFontsByEnv {
  std::mutex lock;
  std::unordered_map<napi_env, LastFonts> entries;
};

LastFontsByEnv& last_fonts() {
  // Never destroyed: an environment may be torn down while the process exits.
  static auto* const instance = new LastFontsByEnv;
  return *instance;
}

void forget_last_fonts(void* data) {
  const auto env = static_cast<napi_env>(data);
  LastFonts dropped;
  {
    LastFontsByEnv& all = last_fonts();
    const std::scoped_lock guard(all.lock);
    const auto found = all.entries.find(env);
    if (found == all.entries.end()) return;
    dropped = std::move(found->second);
    all.entries.erase(found);
  }
  if (dropped.string != nullptr) napi::host().napi_delete_reference(env, dropped.string);
}

}  // namespace

std::shared_ptr<const napi::SharedText> prepare_fonts_text(std::shared_ptr<const std::string> json) {
  // The last one made, since the catalogue hands out the very same text while nothing changes.
  static std::mutex lock;
  static auto* const last = new std::shared_ptr<const napi::SharedText>;
  const std::scoped_lock guard(lock);
  if (*last == nullptr || (*last)->utf8() != json) *last = napi::SharedText::prepare(std::move(json));
  return *last;
}

napi_value fonts_text(napi_env env, const std::shared_ptr<const napi::SharedText>& text) {
  const auto& host = napi::host();
  const std::shared_ptr<const std::string>& json = text->utf8();
  LastFontsByEnv& all = last_fonts();
  napi_ref previous = nullptr;
  {
    const std::scoped_lock guard(all.lock);
    const auto found = all.entries.find(env);
    if (found != all.entries.end() && found->second.json == json && found->second.string != nullptr) {
      napi_value holder = nullptr;
      napi::check_status(env, host.napi_get_reference_value(env, found->second.string, &holder),
                            "napi_get_reference_value");
      if (holder != nullptr) {
        napi_value kept = nullptr;
        napi::check_status(env, host.napi_get_named_property(env, holder, "json", &kept),
                              "napi_get_named_property");
        return kept;
      }
    }
    if (found != all.entries.end()) previous = found->second.string;
  }
  napi_value made = napi::make_shared_string(env, text);
  napi_value holder = napi::make_object(env);
  napi::set_property(env, holder, "json", made);
  napi_ref reference = nullptr;
  napi::check_status(env, host.napi_create_reference(env, holder, 1, &reference),
                        "napi_create_reference");
  bool first_in_env = false;
  {
    const std::scoped_lock guard(all.lock);
    auto [entry, inserted] = all.entries.try_emplace(env);
    first_in_env = inserted;
    entry->second = {json, reference};
  }
  if (previous != nullptr) host.napi_delete_reference(env, previous);
  if (first_in_env) {
    napi::check_status(env, host.napi_add_env_cleanup_hook(env, forget_last_fonts, env),
                          "napi_add_env_cleanup_hook");
  }
  return made;
}

napi_value get_fonts(napi::CallContext& call) {
  return fonts_text(call.env(), prepare_fonts_text(font_lib::get_all_fonts_json_shared()));
}

napi_value get_fonts_modified_at(napi::CallContext& call) {
  const auto seconds = font_lib::get_cache_modified_at();
  // Seconds since 1970 stay far below 2^53, where a double stops holding every integer.
  return seconds ? napi::make_number(call.env(), static_cast<double>(*seconds))
                 : napi::make_null(call.env());
}

napi_value get_modified_fonts(napi::CallContext& call) {
  const auto json = font_lib::get_cache_modified_fonts_json();
  return json ? napi::make_string(call.env(), *json) : napi::make_null(call.env());
}

}  // namespace desktop_native
