// Linux stand-in only: listing the files of fontconfig's font folders without parsing them, and
// telling cheaply whether that list may have changed.
//
// A folder's modification time moves whenever an entry is added, removed or renamed in it, so an
// unchanged time on every folder read means an unchanged list. The kernel stamps times from a
// clock that lags by up to one tick, and some file systems keep whole seconds only: a folder whose
// time lies that close to the moment it was read cannot vouch for changes right after, so it
// counts as changed until it has settled.
#include <CoreText/StandInFontFolders.h>

#include <dirent.h>
#include <fontconfig/fontconfig.h>
#include <sys/stat.h>
#include <time.h>

#include <algorithm>
#include <cstdlib>
#include <functional>
#include <memory>
#include <mutex>
#include <optional>
#include <set>
#include <string_view>
#include <utility>

#include "base/files.h"

namespace coretext_standin {
namespace {

struct ConfigDestroyer {
  void operator()(FcConfig* config) const noexcept { FcConfigDestroy(config); }
};
struct StrListDestroyer {
  void operator()(FcStrList* list) const noexcept { FcStrListDone(list); }
};

// What a folder or file looked like when read; `exists` false for one that was missing.
struct Stamp {
  std::string path;
  bool exists = false;
  dev_t device = 0;
  ino_t inode = 0;
  timespec modified{};
  timespec changed{};
};

bool operator==(const timespec& a, const timespec& b) {
  return a.tv_sec == b.tv_sec && a.tv_nsec == b.tv_nsec;
}

Stamp StampOf(const std::string& path) {
  Stamp stamp{path, false, 0, 0, {}, {}};
  struct stat status {};
  if (::stat(path.c_str(), &status) != 0) return stamp;
  stamp.exists = true;
  stamp.device = status.st_dev;
  stamp.inode = status.st_ino;
  stamp.modified = status.st_mtim;
  stamp.changed = status.st_ctim;
  return stamp;
}

bool SameStamp(const Stamp& a, const Stamp& b) {
  if (a.exists != b.exists) return false;
  if (!a.exists) return true;
  return a.device == b.device && a.inode == b.inode && a.modified == b.modified &&
         a.changed == b.changed;
}

// Too close to `read_at` to tell a change made just after the folder was read: within a clock
// tick (a generous 100 ms), or within the same second where the file system keeps whole seconds
// (a time without nanoseconds; 2 s for the coarsest, FAT).
bool Unsettled(const Stamp& stamp, const timespec& read_at) {
  if (!stamp.exists) return false;
  const auto nanos = [](const timespec& t) {
    return static_cast<long double>(t.tv_sec) * 1e9L + static_cast<long double>(t.tv_nsec);
  };
  const long double margin = stamp.modified.tv_nsec == 0 ? 2e9L : 1e8L;
  return nanos(stamp.modified) + margin >= nanos(read_at) ||
         nanos(stamp.changed) + margin >= nanos(read_at);
}

bool IsFontFileName(std::string_view name) {
  std::string lower(name.substr(name.size() > 6 ? name.size() - 6 : 0));
  for (char& c : lower) {
    if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
  }
  for (const std::string_view suffix : {".otc", ".otf", ".ttc", ".ttf", ".woff", ".woff2"}) {
    if (std::string_view(lower).ends_with(suffix)) return true;
  }
  return false;
}

// The environment that selects fontconfig's configuration and expands its folder names.
std::string ConfigEnvironment() {
  std::string key;
  for (const char* name : {"FONTCONFIG_FILE", "FONTCONFIG_PATH", "FONTCONFIG_SYSROOT", "HOME",
                           "XDG_CONFIG_HOME", "XDG_DATA_HOME", "XDG_DATA_DIRS"}) {
    const char* value = std::getenv(name);
    key += value != nullptr ? value : "\x01";
    key += '\0';
  }
  return key;
}

std::vector<std::string> Strings(FcStrList* raw) {
  const std::unique_ptr<FcStrList, StrListDestroyer> list(raw);
  std::vector<std::string> out;
  if (!list) return out;
  while (const FcChar8* item = FcStrListNext(list.get())) {
    out.emplace_back(reinterpret_cast<const char*>(item));
  }
  return out;
}

struct State {
  std::mutex lock;
  // The kept configuration, the environment it was loaded under and its files as they were.
  std::unique_ptr<FcConfig, ConfigDestroyer> config;
  std::string environment;
  std::vector<Stamp> config_files;
  std::vector<std::string> font_folders;
  // The configured folders with every link resolved, as they stood at the latest listing: a link
  // to a folder is followed only to somewhere inside one of them.
  std::vector<std::string> roots;
  // The latest listing: every folder read (and every configured one that was missing).
  std::uint64_t generation = 0;
  std::vector<Stamp> folders;
  bool unsettled = true;
};

State& TheState() {
  // Never destroyed, so that a use from another static's destructor stays valid.
  static auto* const state = new State();
  return *state;
}

bool ConfigCurrent(const State& state) {
  if (!state.config || state.environment != ConfigEnvironment()) return false;
  return std::all_of(state.config_files.begin(), state.config_files.end(),
                     [](const Stamp& stamp) { return SameStamp(stamp, StampOf(stamp.path)); });
}

// The text of an XML element or attribute value with the five predefined entities replaced.
std::string XmlText(std::string_view raw) {
  std::string text;
  for (std::size_t i = 0; i < raw.size(); ++i) {
    if (raw[i] == '&') {
      static constexpr std::pair<std::string_view, char> kEntities[] = {
          {"&amp;", '&'}, {"&lt;", '<'}, {"&gt;", '>'}, {"&quot;", '"'}, {"&apos;", '\''}};
      bool replaced = false;
      for (const auto& [entity, c] : kEntities) {
        if (raw.substr(i).starts_with(entity)) {
          text += c;
          i += entity.size() - 1;
          replaced = true;
          break;
        }
      }
      if (replaced) continue;
    }
    text += raw[i];
  }
  return text;
}

std::string Trimmed(std::string_view text) {
  const auto first = text.find_first_not_of(" \t\r\n");
  if (first == std::string_view::npos) return {};
  const auto last = text.find_last_not_of(" \t\r\n");
  return std::string(text.substr(first, last - first + 1));
}

std::string Joined(std::string folder, std::string_view name) {
  if (!folder.ends_with('/')) folder += '/';
  return folder + std::string(name);
}

// Where an <include> of `file` may point, by fontconfig's rules: the XDG configuration folder
// for prefix="xdg", the home folder for "~", the path itself when absolute, and otherwise the
// including file's folder and the configuration path. A candidate that does not exist costs one
// status query per check; one too many only ever costs a reload.
std::vector<std::string> IncludeCandidates(const std::string& file, std::string_view attributes,
                                           const std::string& target) {
  std::vector<std::string> candidates;
  if (target.empty()) return candidates;
  const char* home = std::getenv("HOME");
  if (attributes.find("prefix=\"xdg\"") != std::string_view::npos ||
      attributes.find("prefix='xdg'") != std::string_view::npos) {
    const char* xdg = std::getenv("XDG_CONFIG_HOME");
    if (xdg != nullptr && *xdg != '\0') {
      candidates.push_back(Joined(xdg, target));
    } else if (home != nullptr) {
      candidates.push_back(Joined(Joined(home, ".config"), target));
    }
    return candidates;
  }
  if (target.front() == '~') {
    if (home != nullptr) candidates.push_back(std::string(home) + target.substr(1));
    return candidates;
  }
  if (target.front() == '/') return {target};
  const auto slash = file.rfind('/');
  if (slash != std::string::npos) candidates.push_back(Joined(file.substr(0, slash), target));
  std::string path_list = "/etc/fonts";
  if (const char* path = std::getenv("FONTCONFIG_PATH")) path_list = std::string(path) + ":" + path_list;
  for (std::size_t start = 0; start <= path_list.size();) {
    const std::size_t end = std::min(path_list.find(':', start), path_list.size());
    if (end > start) candidates.push_back(Joined(path_list.substr(start, end - start), target));
    start = end + 1;
  }
  return candidates;
}

// Every place the configuration file `file` includes, whether it exists or not: fontconfig lists
// only the files it loaded, and an include that was missing (the user's own fonts.conf, which the
// stock configuration includes with ignore_missing) must be noticed when it appears.
std::vector<std::string> IncludedPaths(const std::string& file) {
  std::vector<std::string> paths;
  // A configuration file is a few kilobytes; anything far larger is no business of this check.
  const auto text = base::read_regular_file(file, std::size_t{1} << 20);
  if (!text) return paths;
  std::size_t at = 0;
  while (at < text->size()) {
    const std::size_t open = text->find('<', at);
    if (open == std::string::npos) break;
    const std::string_view rest = std::string_view(*text).substr(open);
    if (rest.starts_with("<!--")) {
      const std::size_t close = text->find("-->", open + 4);
      if (close == std::string::npos) break;
      at = close + 3;
      continue;
    }
    at = open + 1;
    if (!rest.starts_with("<include") || rest.size() < 9 ||
        (rest[8] != '>' && rest[8] != ' ' && rest[8] != '\t' && rest[8] != '\n' && rest[8] != '\r')) {
      continue;
    }
    const std::size_t tag_end = text->find('>', open);
    if (tag_end == std::string::npos) break;
    const std::size_t close = text->find("</include>", tag_end);
    if (close == std::string::npos) break;
    const std::string_view attributes = std::string_view(*text).substr(open + 8, tag_end - open - 8);
    const std::string target = Trimmed(XmlText(std::string_view(*text).substr(tag_end + 1, close - tag_end - 1)));
    for (auto& candidate : IncludeCandidates(file, attributes, target)) paths.push_back(std::move(candidate));
    at = close + 10;
  }
  return paths;
}

// The configuration as FcInitLoadConfig loads it, less the parse of fontconfig's templates of
// optional settings (conf.avail), which it reads only to describe them and which cost most of a
// start's configuration load. A configuration that does not load is left to FcInitLoadConfig,
// which puts fontconfig's fallback in its place.
FcConfig* LoadedConfig() {
  if (FcConfig* config = FcConfigCreate()) {
    if (FcConfigParseAndLoad(config, nullptr, FcTrue)) return config;
    FcConfigDestroy(config);
  }
  return FcInitLoadConfig();
}

void LoadConfig(State& state) {
  state.environment = ConfigEnvironment();
  state.config.reset(LoadedConfig());
  state.config_files.clear();
  state.font_folders.clear();
  state.roots.clear();
  if (!state.config) return;
  std::vector<std::string> files = Strings(FcConfigGetConfigFiles(state.config.get()));
  if (const char* file = std::getenv("FONTCONFIG_FILE")) files.emplace_back(file);
  std::set<std::string> watched;
  for (const auto& file : files) {
    if (watched.insert(file).second) state.config_files.push_back(StampOf(file));
    for (auto& included : IncludedPaths(file)) {
      if (watched.insert(included).second) state.config_files.push_back(StampOf(included));
    }
  }
  state.font_folders = Strings(FcConfigGetFontDirs(state.config.get()));
}

struct Walk {
  std::vector<std::string> files;
  std::vector<Stamp> folders;
  std::set<std::pair<dev_t, ino_t>> seen;
  const std::vector<std::string>* roots = nullptr;
};

// A link that leads out of the configured folders (to "/", or to a home folder) would make the
// listing walk whatever lies there; only links that stay inside them are followed.
bool LeadsInside(const std::string& link, const Walk& walk) {
  const std::optional<std::string> target = base::canonical_path(link);
  if (!target) return false;
  return std::any_of(walk.roots->begin(), walk.roots->end(),
                     [&](const std::string& root) { return base::lies_within(*target, root); });
}

// One entry of a folder being read: its full path, and whether it is a folder to descend into.
struct Entry {
  std::string path;
  bool folder = false;
};

// Orders the entries of one folder (whose paths share a prefix of `prefix` bytes) as a sort of
// every path below it orders them: a subfolder stands for its paths, which all continue its name
// with a slash, and no name holds a slash. Only the names are compared, so the sort of a listing
// costs a sort of each folder's names rather than of long paths with long common beginnings.
bool ListedBefore(const Entry& a, const Entry& b, std::size_t prefix) {
  const std::string_view x = std::string_view(a.path).substr(prefix);
  const std::string_view y = std::string_view(b.path).substr(prefix);
  const std::size_t common = std::min(x.size(), y.size());
  if (const int order = x.substr(0, common).compare(y.substr(0, common)); order != 0) return order < 0;
  // One name begins the other: what follows the shorter is a slash for a folder, nothing for a file.
  const auto next = [&](std::string_view name, bool folder) {
    if (common < name.size()) return static_cast<int>(static_cast<unsigned char>(name[common]));
    return folder ? static_cast<int>('/') : -1;
  };
  return next(x, a.folder) < next(y, b.folder);
}

// The folder's stamp is taken before it is read, so a change while it is read shows as a new time.
// Files are added in the order of a sort of their paths (ListedBefore).
void ReadFolder(const std::string& folder, Walk& walk) {
  Stamp stamp = StampOf(folder);
  if (stamp.exists && !walk.seen.insert({stamp.device, stamp.inode}).second) return;
  walk.folders.push_back(stamp);
  if (!stamp.exists) return;
  const std::unique_ptr<DIR, int (*)(DIR*)> dir(::opendir(folder.c_str()), &::closedir);
  if (!dir) return;
  std::vector<Entry> entries;
  while (const dirent* entry = ::readdir(dir.get())) {
    const std::string_view name(entry->d_name);
    if (name.empty() || name.front() == '.') continue;
    std::string path = folder;
    if (!path.ends_with('/')) path += '/';
    path += name;
    bool is_folder = entry->d_type == DT_DIR;
    bool is_file = entry->d_type == DT_REG;
    bool is_link = entry->d_type == DT_LNK;
    if (is_link || entry->d_type == DT_UNKNOWN) {
      struct stat status {};
      if (::stat(path.c_str(), &status) != 0) continue;
      is_folder = S_ISDIR(status.st_mode);
      is_file = S_ISREG(status.st_mode);
      if (entry->d_type == DT_UNKNOWN && is_folder) {
        struct stat own {};
        is_link = ::lstat(path.c_str(), &own) == 0 && S_ISLNK(own.st_mode);
      }
    }
    if (is_folder) {
      if (!is_link || LeadsInside(path, walk)) entries.push_back({std::move(path), true});
    } else if (is_file && IsFontFileName(name)) {
      entries.push_back({std::move(path), false});
    }
  }
  const std::size_t prefix = folder.ends_with('/') ? folder.size() : folder.size() + 1;
  std::sort(entries.begin(), entries.end(),
            [prefix](const Entry& a, const Entry& b) { return ListedBefore(a, b, prefix); });
  for (auto& entry : entries) {
    if (entry.folder) {
      ReadFolder(entry.path, walk);
    } else {
      walk.files.push_back(std::move(entry.path));
    }
  }
}

}  // namespace

FontFolderListing ListFontFolderFiles() {
  State& state = TheState();
  const std::scoped_lock guard(state.lock);
  if (!ConfigCurrent(state)) LoadConfig(state);
  timespec read_at{};
  ::clock_gettime(CLOCK_REALTIME, &read_at);
  state.roots.clear();
  for (const auto& folder : state.font_folders) {
    if (auto root = base::canonical_path(folder)) state.roots.push_back(std::move(*root));
  }
  Walk walk;
  walk.roots = &state.roots;
  for (const auto& folder : state.font_folders) ReadFolder(folder, walk);
  // Each folder's files come sorted, and so do the folders of one configured folder; configured
  // folders that nest or come out of order (or a file reached twice) need the whole list sorted.
  if (std::adjacent_find(walk.files.begin(), walk.files.end(), std::greater_equal<>()) != walk.files.end()) {
    std::sort(walk.files.begin(), walk.files.end());
    walk.files.erase(std::unique(walk.files.begin(), walk.files.end()), walk.files.end());
  }
  state.unsettled = !state.config ||
                    std::any_of(walk.folders.begin(), walk.folders.end(),
                                [&](const Stamp& stamp) { return Unsettled(stamp, read_at); });
  state.folders = std::move(walk.folders);
  return {std::move(walk.files), ++state.generation};
}

bool FontFoldersUnchangedSince(std::uint64_t generation) {
  State& state = TheState();
  const std::scoped_lock guard(state.lock);
  if (generation != state.generation || state.unsettled || !ConfigCurrent(state)) return false;
  return std::all_of(state.folders.begin(), state.folders.end(),
                     [](const Stamp& stamp) { return SameStamp(stamp, StampOf(stamp.path)); });
}

}  // namespace coretext_standin
