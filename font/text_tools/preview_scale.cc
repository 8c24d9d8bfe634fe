#include <cmath>
#include <cstdio>

#include "text_tools/preview.h"

namespace bindings {
namespace {

constexpr float kMinWidth = 25;
constexpr float kMaxWidth = 200;
constexpr float kTarget = 11.5f;
// Each 1 % above the one before; tried in turn when the picture comes out too narrow.
constexpr float kWider[] = {11.615f, 11.73115f, 11.848461f, 11.966946f};
constexpr float kNarrowFallback = 12;
constexpr float kShrink = 0.99f;
constexpr float kFloor = 10;
// Outlines come in 1/64 pixel, so any real height is at least that much.
constexpr float kOutlineUnit = 1.0f / 64;

bool accepted(float width, float scale) {
  const float scaled = width * scale;
  return scaled >= kMinWidth && scaled <= kMaxWidth;
}

}  // namespace

std::optional<float> previewScale(const TextTools::RenderedData& rendered, TextTools::Font& font,
                                  int size) {
  const TextTools::Box& bounds = rendered.bounds();
  if (bounds.isZero() || bounds == TextTools::Box::invalid()) return std::nullopt;
  const float width = bounds.width();
  // An H without outline measures the smallest positive float rather than 0 (bounds grow from
  // Point::min()), and 11.5 divided by that is infinite: such an H counts as no H.
  float cap = font.capHeight(size);
  if (!(cap >= kOutlineUnit)) cap = std::fabs(bounds.min.y);
  // A face without H whose text has nothing above the baseline leaves no height to scale by;
  // dividing by it would write infinities into the document.
  if (!(cap >= kOutlineUnit)) return std::nullopt;

  float target = kTarget;
  float scale = target / cap;
  if (accepted(width, scale)) return scale;
  if (width * scale < kMinWidth) {
    for (const float wider : kWider) {
      if (accepted(width, wider / cap)) return wider / cap;
    }
    return kNarrowFallback / cap;
  }
  if (width * scale > kMaxWidth) {
    for (;;) {
      target = std::fmax(target * kShrink, kFloor);
      scale = target / cap;
      if (accepted(width, scale) || target <= kFloor) return scale;
    }
  }
  return scale;
}

float computeSVGScale(const TextTools::RenderedData& rendered, TextTools::Font& font, int size) {
  if (const std::optional<float> scale = previewScale(rendered, font, size)) return *scale;
  const std::string_view message = previewFailureMessage(PreviewFailure::InvalidBounds);
  std::fwrite(message.data(), 1, message.size(), stderr);
  return -1;
}

}  // namespace bindings
