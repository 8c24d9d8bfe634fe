// The SVG preview of arbitrary font bytes, through the font agent's preview mode. The input's
// length picks the font size and the names asked for, so that seeds stay plain font files; a
// length that is a multiple of 40 asks at 12 points without names, as the catalogue mostly does.
#include <ft2build.h>
#include FT_FREETYPE_H
#include FT_MULTIPLE_MASTERS_H

#include <array>
#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "fuzz_check.h"
#include "scratch_file.h"
#include "agent_modes/agent_preview.h"
#include "text_tools/ft_library.h"

namespace {

// The catalogue hands any float the host gave, written as font_size_argument writes it.
constexpr std::array<std::string_view, 8> kSizes = {"12", "72", "0.5", "1000000", "0", "-12", "NaN", "inf"};

enum class Names : std::uint8_t { None, UnknownPostscript, UnknownFamily, LastPostscript, LastFamily, Count };

struct FaceNames {
  std::string postscript;
  std::string family;
  std::string style;
};

FaceNames NamesOf(FT_Face face) {
  const char* postscript = FT_Get_Postscript_Name(face);
  return {postscript != nullptr ? postscript : "", face->family_name != nullptr ? face->family_name : "",
          face->style_name != nullptr ? face->style_name : ""};
}

// The names of the last face, at its last named instance if it has any: asking for them makes the
// preview search through every face and instance and take the match, not face 0.
FaceNames LastFaceNames(const std::uint8_t* data, std::size_t size) {
  const TextTools::FacePtr query = TextTools::openMemoryFace(data, size, -1);
  if (!query || query->num_faces < 1) return {};
  const TextTools::FacePtr face = TextTools::openMemoryFace(data, size, query->num_faces - 1);
  if (!face) return {};
  FT_MM_Var* variations = nullptr;
  if (FT_Get_MM_Var(face.get(), &variations) == 0) {
    const FT_UInt instances = variations->num_namedstyles;
    FT_Done_MM_Var(TextTools::ft_library(), variations);
    if (instances > 0) static_cast<void>(FT_Set_Named_Instance(face.get(), instances));
  }
  return NamesOf(face.get());
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  static fuzz::ScratchFile file("font.ttf");
  static const std::string file_argument = "--file=" + file.path();
  file.write(data, size);

  std::vector<std::string> args = {"-g", file_argument,
                                   "--font_size=" + std::string(kSizes[size % kSizes.size()])};
  switch (static_cast<Names>((size / kSizes.size()) % static_cast<std::size_t>(Names::Count))) {
    case Names::None: break;
    case Names::UnknownPostscript: args.emplace_back("--postscript=Fuzz-Regular"); break;
    case Names::UnknownFamily:
      args.emplace_back("--family=Fuzz");
      args.emplace_back("--style=Regular");
      break;
    case Names::LastPostscript: args.push_back("--postscript=" + LastFaceNames(data, size).postscript); break;
    case Names::LastFamily:
    case Names::Count: {
      const FaceNames names = LastFaceNames(data, size);
      args.push_back("--family=" + names.family);
      args.push_back("--style=" + names.style);
      break;
    }
  }
  const agent_protocol::AgentReply reply = bindings::answer_preview_request({args.begin(), args.end()});
  fuzz::check(reply.exit_code == 0 ? reply.err.empty() && !reply.out.empty() : reply.out.empty(),
              "a preview is an SVG document or a failure message, never both");
  if (reply.exit_code == 0) {
    fuzz::check(reply.out.starts_with("<svg ") && reply.out.ends_with("</svg>"), "the preview is an SVG document");
    // Numbers are written as printf would, so a non-finite one shows as "inf" or "nan"; no other
    // word of the document contains either.
    fuzz::check(reply.out.find("inf") == std::string::npos && reply.out.find("nan") == std::string::npos,
                "every number in the preview is finite");
  }
  return 0;
}
