#include "napi/shared_text.h"

#include <algorithm>

#include "base/utf8.h"
#include "napi/loader.h"
#include "napi/status.h"
#include "napi/values.h"

namespace desktop_native::napi {
namespace {

bool is_ascii(const std::string& text) {
  return std::all_of(text.begin(), text.end(), [](char c) { return static_cast<unsigned char>(c) < 0x80; });
}

// As the host decodes UTF-8: each ill-formed part becomes U+FFFD.
std::u16string to_utf16(const std::string& text) {
  std::u16string out;
  out.reserve(text.size());
  for (std::size_t at = 0; at < text.size();) {
    const base::DecodedCodePoint decoded = base::decode_code_point(text, at);
    at += decoded.length;
    base::append_utf16(out, decoded.value);
  }
  return out;
}

// Runs when the string is collected, or with its environment; it may not call into JavaScript.
void release_text(node_api_basic_env /*env*/, void* /*data*/, void* hint) {
  delete static_cast<std::shared_ptr<const SharedText>*>(hint);
}

}  // namespace

std::shared_ptr<const SharedText> SharedText::prepare(std::shared_ptr<const std::string> utf8) {
  auto text = std::make_shared<SharedText>();
  if (!is_ascii(*utf8)) text->utf16_ = to_utf16(*utf8);
  text->utf8_ = std::move(utf8);
  return text;
}

napi_value make_shared_string(napi_env env, const std::shared_ptr<const SharedText>& text) {
  const OptionalFunctions& optional = optional_host();
  const bool ascii = text->utf16_.empty();
  const auto make = ascii ? optional.node_api_create_external_string_latin1 != nullptr
                          : optional.node_api_create_external_string_utf16 != nullptr;
  if (!make || text->utf8_->empty()) return make_string(env, *text->utf8_);
  // The host only reads through these pointers; its signature asks for mutable ones.
  auto keep = std::make_unique<std::shared_ptr<const SharedText>>(text);
  napi_value made = nullptr;
  bool copied = false;
  const napi_status status =
      ascii ? optional.node_api_create_external_string_latin1(
                  env, const_cast<char*>(text->utf8_->data()), text->utf8_->size(), release_text,
                  keep.get(), &made, &copied)
            : optional.node_api_create_external_string_utf16(
                  env, const_cast<char16_t*>(text->utf16_.data()), text->utf16_.size(), release_text,
                  keep.get(), &made, &copied);
  check_status(env, status, ascii ? "node_api_create_external_string_latin1" : "node_api_create_external_string_utf16");
  // A copied string does not need the text; otherwise the string owns its share until collected.
  if (!copied) static_cast<void>(keep.release());
  return made;
}

}  // namespace desktop_native::napi
