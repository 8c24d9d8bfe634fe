/*
 * Walks the channel array of an owned delta sample, copying each channel's group, subgroup, name
 * and trimmed unit into an IOReportItem. It also reads a state channel's state names and
 * residencies in order. Strings that IOReport leaves NULL become empty text. A missing sample or
 * channel array throws InternalFailure.
 */
#include "mac_gpu/sources/io_report_iterator.h"

#include <IOReport/IOReport.h>

#include "base/utf8.h"
#include "mac_gpu/internal_failure.h"
#include "mac_gpu/sources/cf_text.h"

namespace mac_gpu {
namespace {

std::string text_or_empty(CFStringRef string) {
  return string != nullptr ? from_cfstr(string) : std::string();
}

}  // namespace

IOReportIterator::IOReportIterator(AutoCFRelease<CFDictionaryRef> sample)
    : sample_(std::move(sample)) {
  if (!sample_) fail("IOReport delta sample missing");
  const void* items = CFDictionaryGetValue(sample_.get(), CFSTR("IOReportChannels"));
  // The type is checked before the cast, so a value of any other type fails here instead of being
  // read as an array.
  if (items == nullptr || CFGetTypeID(items) != CFArrayGetTypeID()) {
    fail("IOReport delta sample without an IOReportChannels array");
  }
  items_ = static_cast<CFArrayRef>(items);
  // The count is read once; next only visits indexes below it.
  item_count_ = CFArrayGetCount(items_);
}

std::optional<IOReportItem> IOReportIterator::next() {
  if (index_ >= item_count_) return std::nullopt;
  const auto item = static_cast<CFDictionaryRef>(CFArrayGetValueAtIndex(items_, index_));
  IOReportItem result{
      .group = text_or_empty(IOReportChannelGetGroup(item)),
      .subgroup = text_or_empty(IOReportChannelGetSubGroup(item)),
      .channel = text_or_empty(IOReportChannelGetChannelName(item)),
      .unit =
          std::string(base::trim_white_space(text_or_empty(IOReportChannelGetUnitLabel(item)))),
      .item = item,
  };
  // Advanced only after every text has converted, so a throw from from_cfstr leaves the iterator
  // on the same channel.
  ++index_;
  return result;
}

std::vector<Residency> cfio_get_residencies(CFDictionaryRef item) {
  const std::int32_t count = IOReportStateGetCount(item);
  std::vector<Residency> residencies;
  // A zero or negative count gives an empty list, which calc_freq then rejects as having too few
  // residencies.
  if (count <= 0) return residencies;
  residencies.reserve(static_cast<std::size_t>(count));
  for (std::int32_t i = 0; i < count; ++i) {
    residencies.push_back(Residency{
        .name = text_or_empty(IOReportStateGetNameForIndex(item, i)),
        .residency = IOReportStateGetResidency(item, i),
    });
  }
  return residencies;
}

}  // namespace mac_gpu
