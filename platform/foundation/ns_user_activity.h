// Linux stand-in for Foundation's NSUserActivity, which does not exist there: the two
// properties a universal link arrives with.
#pragma once

#include <optional>
#include <string>
#include <string_view>

#include "foundation/ns_url.h"

inline constexpr std::string_view NSUserActivityTypeBrowsingWeb = "NSUserActivityTypeBrowsingWeb";

class NSUserActivity {
 public:
  explicit NSUserActivity(std::string activityType) : activity_type_(std::move(activityType)) {}

  [[nodiscard]] const std::string& activityType() const noexcept { return activity_type_; }
  [[nodiscard]] const std::optional<NSURL>& webpageURL() const noexcept { return webpage_url_; }
  void setWebpageURL(std::optional<NSURL> url) { webpage_url_ = std::move(url); }

 private:
  std::string activity_type_;
  std::optional<NSURL> webpage_url_;
};
