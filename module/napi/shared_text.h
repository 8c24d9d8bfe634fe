// Large texts handed to JavaScript without a copy on the JavaScript thread.
//
// Making a string of megabytes copies them into memory the JavaScript heap has just taken, and
// the first touch of each fresh page costs more than the copy: on a loaded virtual machine, 20 ms
// for the 3 MB catalogue of 10,000 files, a dropped frame on the thread that waits for it. Where
// the host can (Node-API's external strings; Node 18.18 and 20.4 onwards), the string is made over
// our own memory instead, which stays alive until the string is collected. Such a string must be
// Latin-1 or UTF-16, so a text that is not ASCII is kept in its UTF-16 form, made by `prepare` on
// whatever thread can afford the pass over it.
#pragma once

#include <node_api.h>

#include <memory>
#include <string>

namespace desktop_native::napi {

class SharedText {
 public:
  // The text in the form its strings are made from. Any thread.
  [[nodiscard]] static std::shared_ptr<const SharedText> prepare(std::shared_ptr<const std::string> utf8);

  [[nodiscard]] const std::shared_ptr<const std::string>& utf8() const noexcept { return utf8_; }

 private:
  friend napi_value make_shared_string(napi_env env, const std::shared_ptr<const SharedText>& text);

  std::shared_ptr<const std::string> utf8_;
  // Empty when the text is ASCII, which is its own Latin-1 form.
  std::u16string utf16_;
};

// A string of `text`, made over it where the host can, copied otherwise.
[[nodiscard]] napi_value make_shared_string(napi_env env, const std::shared_ptr<const SharedText>& text);

}  // namespace desktop_native::napi
