// Where the platform lists the font files from its folders (font_folders.h), the folders say
// cheaply whether the list may have changed, and the list is taken from them straight, without the
// round trip through CoreFoundation URLs that `get_font_paths` makes; elsewhere the font manager
// is asked every time.
#include "catalogue/font_listing.h"

#include <font_folders/font_folders.h>

#include <utility>

#include "parsing/font.h"

namespace font_lib {

void FontListing::list_ahead() {
  bool relisted = false;
  (void)current(relisted);
  listed_ahead_ = true;
}

const std::vector<std::string>& FontListing::current(bool& relisted) {
  if (listed_ahead_) {
    listed_ahead_ = false;
    relisted = true;
    return paths_;
  }
  relisted = !kept_ || !font_folders::FontFilesUnchangedSince(generation_);
  if (relisted) {
    if (auto listing = font_folders::ListFontFiles()) {
      paths_ = std::move(listing->paths);
      generation_ = listing->generation;
    } else {
      paths_ = get_font_paths();
    }
    kept_ = true;
  }
  return paths_;
}

}  // namespace font_lib
