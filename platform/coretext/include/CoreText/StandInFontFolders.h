// Linux stand-in only: the font files of fontconfig's configured font folders, found by reading
// the folders and never by opening a file. Parsing stays with whoever reads the files later (the
// font agent), so a font rewritten while the list is made cannot hurt the listing process.
//
// The configuration (FONTCONFIG_FILE and the rest of fontconfig's environment select it) is
// loaded once and kept until one of its files changes or that environment does.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace coretext_standin {

struct FontFolderListing {
  // Each file once, ascending by bytes: the configured folders and their subfolders, read
  // recursively, keeping the names that end in .otc, .otf, .ttc, .ttf, .woff or .woff2 (ASCII
  // letters compared without case). Names beginning with a dot are skipped, as fontconfig does.
  std::vector<std::string> files;
  // Tells this listing apart from every other one made in this process.
  std::uint64_t generation = 0;
};

FontFolderListing ListFontFolderFiles();

// True only when the listing `generation` is the latest one and may be reused as it stands: the
// configuration is unchanged, and so is the status of every folder it read and of every
// configured folder that did not exist then. A folder that changed too recently for its time to
// tell a later change apart counts as changed. Costs one status query per folder.
bool FontFoldersUnchangedSince(std::uint64_t generation);

}  // namespace coretext_standin
