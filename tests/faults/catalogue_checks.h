// What the catalogue's fault tests check after each fault: the faces it gave, the state of the
// cache file and its folder, and that nothing else was written.
#pragma once

#include <gtest/gtest.h>

#include <filesystem>
#include <map>
#include <optional>
#include <set>
#include <string>
#include <vector>

#include "cache_file/font_json_reader.h"
#include "catalogue/font_collect.h"
#include "support/catalogue_env.h"

namespace faults {

namespace fs = std::filesystem;
using font_lib::FontMap;
using font_lib::testing::faces_of;

// The tail of an agent stand-in's script that hands the run, with the request it recorded, to the
// real agent.
inline const std::string RUN_REAL_AGENT =
    std::string("exec '") + VEXLO_AGENT_PATH + "' \"$@\" < \"$run/stdin\"";

inline std::optional<font_lib::FontMap> fonts_in(const std::string& json) {
  return font_lib::read_font_map_json(json);
}

// The cache file read back with the catalogue's own reader; nothing when it is not a whole,
// readable catalogue.
inline std::optional<font_lib::Cache> stored_cache(const font_lib::testing::CatalogueEnv& env) {
  if (!fs::is_regular_file(env.cache_file())) return std::nullopt;
  return font_lib::read_cache_json(font_lib::testing::read_text(env.cache_file()));
}

inline std::set<std::string> folder_entries(const fs::path& folder) {
  std::set<std::string> names;
  std::error_code error;
  for (const auto& entry : fs::directory_iterator(folder, error)) {
    names.insert(entry.path().filename().string());
  }
  return names;
}

// Every path under `root` with its size (-1 for a folder), leaving out the folders named in
// `skip`, which belong to others (fontconfig's cache, the stand-in agents' records).
inline std::map<std::string, std::intmax_t> tree_of(const fs::path& root,
                                                    const std::set<fs::path>& skip = {}) {
  std::map<std::string, std::intmax_t> tree;
  std::error_code error;
  for (auto it = fs::recursive_directory_iterator(root, error);
       it != fs::recursive_directory_iterator(); it.increment(error)) {
    if (skip.contains(it->path())) {
      it.disable_recursion_pending();
      continue;
    }
    const bool folder = it->is_directory(error) && !it->is_symlink(error);
    tree[it->path().string()] =
        folder || !it->is_regular_file(error) ? -1 : static_cast<std::intmax_t>(it->file_size(error));
  }
  return tree;
}

}  // namespace faults
