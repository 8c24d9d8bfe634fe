// How long one font preview takes made in this process, made by a font agent started for it (the
// one-shot -g mode), made by the resident agent (as the catalogue makes it, with the catalogue's
// face index hint), and, in the same run, how long HarfBuzz's hb-view takes to write an SVG of the
// same text in the same face, instance and size.
//
//   build/bin/preview_bench [runs]
#include <ft2build.h>
#include FT_FREETYPE_H
#include FT_MULTIPLE_MASTERS_H
#include <poll.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <fcntl.h>

#include <algorithm>
#include <array>
#include <cerrno>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <functional>
#include <optional>
#include <string>
#include <thread>
#include <vector>

#include "agent_client/child_process.h"
#include "agent_protocol/agent_protocol.h"
#include "base/files.h"
#include "text_tools/font.h"
#include "text_tools/preview.h"

// POSIX leaves declaring it to the program; glibc declares it in <unistd.h>, macOS nowhere.
extern char** environ;

namespace {

namespace fs = std::filesystem;
using Clock = std::chrono::steady_clock;
using namespace std::chrono_literals;

constexpr float kFontSize = 12;
const char* const kRecursiveWoff2 = VEXLO_RECURSIVE_WOFF2;

struct Case {
  std::string label;
  std::string path;
  std::string postscript, family, style;
  std::string hb_view_font;  // what hb-view can read: the same file, or the woff2 unpacked
  long face_hint = -1;       // what the catalogue would hint: the face's position in a collection
};

struct Resolved {
  long face = 0;
  long instance = 0;
  std::string text;        // the family name the preview shows
  std::string variations;  // the named instance's coordinates for hb-view
};

std::string ReadFile(const std::string& path) { return base::read_regular_file(path).value_or(""); }

// Face, instance and text as the preview picks them.
std::optional<Resolved> Resolve(const Case& c) {
  const std::string bytes = ReadFile(c.path);
  if (bytes.empty()) return std::nullopt;
  const auto* data = reinterpret_cast<const unsigned char*>(bytes.data());
  Resolved r;
  r.face = std::max(0L, TextTools::Font::faceIndexMatchingNames(data, bytes.size(), c.postscript.c_str(),
                                                                 c.family.c_str(), c.style.c_str()));
  r.instance = std::max(0L, TextTools::Font::variationIndexMatchingNames(
                                data, bytes.size(), c.postscript.c_str(), c.family.c_str(), c.style.c_str()));
  TextTools::Font font(data, bytes.size(), r.face, r.instance);
  if (!font.isOpen()) return std::nullopt;
  r.text = font.id().family();
  if (r.instance > 0) {
    const TextTools::FacePtr face = TextTools::openMemoryFace(data, bytes.size(), 0);
    FT_MM_Var* mm = nullptr;
    if (face && FT_Get_MM_Var(face.get(), &mm) == 0) {
      const FT_Var_Named_Style& named = mm->namedstyle[r.instance - 1];
      for (FT_UInt axis = 0; axis < mm->num_axis; ++axis) {
        const FT_ULong tag = mm->axis[axis].tag;
        char text[64];
        std::snprintf(text, sizeof text, "%s%c%c%c%c=%g", axis > 0 ? "," : "", static_cast<char>(tag >> 24),
                      static_cast<char>(tag >> 16), static_cast<char>(tag >> 8), static_cast<char>(tag),
                      static_cast<double>(named.coords[axis]) / 65536.0);
        r.variations += text;
      }
      FT_Done_MM_Var(TextTools::ft_library(), mm);
    }
  }
  return r;
}

struct Run {
  bool exited_zero = false;
  std::string out, err;
};

// A pipe whose ends the child does not inherit (the benchmark is single-threaded, so pipe2 and
// its atomic flag, which macOS lacks, are not needed).
bool OpenPipe(int (&ends)[2]) {
  if (::pipe(ends) != 0) return false;
  for (const int end : ends) ::fcntl(end, F_SETFD, FD_CLOEXEC);
  return true;
}

// Starts a program with both outputs on pipes, reads them to their end and reaps it, checking for
// its exit every 20 microseconds: the coarser wait of the catalogue's child runner would otherwise
// round every figure up to its 5 ms step. Killed after 60 seconds.
Run Spawn(const std::vector<std::string>& args) {
  Run run;
  int out[2], err[2];
  if (!OpenPipe(out)) return run;
  if (!OpenPipe(err)) {
    ::close(out[0]);
    ::close(out[1]);
    return run;
  }
  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  posix_spawn_file_actions_addopen(&actions, 0, "/dev/null", O_RDONLY, 0);
  posix_spawn_file_actions_adddup2(&actions, out[1], 1);
  posix_spawn_file_actions_adddup2(&actions, err[1], 2);
  std::vector<char*> argv;
  for (const std::string& arg : args) argv.push_back(const_cast<char*>(arg.c_str()));
  argv.push_back(nullptr);
  pid_t pid = -1;
  const int spawned = posix_spawnp(&pid, argv[0], &actions, nullptr, argv.data(), environ);
  posix_spawn_file_actions_destroy(&actions);
  ::close(out[1]);
  ::close(err[1]);
  const auto deadline = Clock::now() + 60s;
  if (spawned == 0) {
    std::array<pollfd, 2> fds{{{out[0], POLLIN, 0}, {err[0], POLLIN, 0}}};
    while ((fds[0].fd >= 0 || fds[1].fd >= 0) && Clock::now() < deadline) {
      if (::poll(fds.data(), fds.size(), 1000) < 0 && errno != EINTR) break;
      for (std::size_t i = 0; i < fds.size(); ++i) {
        if (fds[i].fd < 0 || fds[i].revents == 0) continue;
        char buffer[1 << 16];
        const ssize_t count = ::read(fds[i].fd, buffer, sizeof buffer);
        if (count > 0) {
          (i == 0 ? run.out : run.err).append(buffer, static_cast<std::size_t>(count));
        } else if (count == 0 || errno != EINTR) {
          fds[i].fd = -1;
        }
      }
    }
    int status = 0;
    for (;;) {
      const pid_t done = ::waitpid(pid, &status, WNOHANG);
      if (done == pid) {
        run.exited_zero = WIFEXITED(status) && WEXITSTATUS(status) == 0;
        break;
      }
      if (done < 0 && errno != EINTR) break;
      if (Clock::now() >= deadline) {
        ::kill(pid, SIGKILL);
        ::waitpid(pid, &status, 0);
        break;
      }
      std::this_thread::sleep_for(20us);
    }
  }
  ::close(out[0]);
  ::close(err[0]);
  return run;
}

struct Timing {
  double median_ms = 0;
  double min_ms = 0;
  bool ok = false;
};

// The ways are taken in turn within each round, so that load from elsewhere on the machine falls
// on all of them alike; one untimed round first puts the file in the page cache. A way that fails
// once is left out.
std::vector<Timing> MeasureInTurn(int runs, const std::vector<std::function<bool()>>& ways) {
  std::vector<std::vector<double>> ms(ways.size());
  std::vector<bool> failed(ways.size(), false);
  for (int round = -1; round < runs; ++round) {
    for (std::size_t w = 0; w < ways.size(); ++w) {
      if (failed[w] || !ways[w]) {
        failed[w] = true;
        continue;
      }
      const auto start = Clock::now();
      if (!ways[w]()) failed[w] = true;
      if (round >= 0) ms[w].push_back(std::chrono::duration<double, std::milli>(Clock::now() - start).count());
    }
  }
  std::vector<Timing> timings(ways.size());
  for (std::size_t w = 0; w < ways.size(); ++w) {
    if (failed[w] || ms[w].empty()) continue;
    std::sort(ms[w].begin(), ms[w].end());
    timings[w] = {ms[w][ms[w].size() / 2], ms[w].front(), true};
  }
  return timings;
}

std::string FontSizeArgument() {
  char text[32];
  std::snprintf(text, sizeof text, "%g", static_cast<double>(kFontSize));
  return text;
}

// The woff2 unpacked to a TrueType file for hb-view, which reads no WOFF2, with fontTools.
std::string UnpackWoff2(const fs::path& folder) {
  const std::string out = (folder / "recursive.ttf").string();
  const auto run = font_lib::run_child(
      {"/usr/bin/python3", "-c",
       "import sys\nfrom fontTools.ttLib import TTFont\nf = TTFont(sys.argv[1])\nf.flavor = None\nf.save(sys.argv[2])",
       kRecursiveWoff2, out},
      "", 120s);
  return run.exited_with(0) ? out : std::string();
}

void PrintTiming(const Timing& t) {
  if (t.ok) {
    std::printf(" %9.2f %7.2f", t.median_ms, t.min_ms);
  } else {
    std::printf(" %9s %7s", "n/a", "");
  }
}

}  // namespace

int main(int argc, char** argv) {
  const int runs = argc > 1 ? std::max(1, std::atoi(argv[1])) : 20;
  const fs::path scratch = fs::temp_directory_path() / ("vexlo_preview_bench_" + std::to_string(::getpid()));
  fs::create_directories(scratch);

  std::vector<Case> cases = {
      {"Latin TrueType (DejaVu Sans)", "/usr/share/fonts/truetype/dejavu/DejaVuSans.ttf", "DejaVuSans", "", "", ""},
      {"Latin CFF (Nimbus Sans)", "/usr/share/fonts/opentype/urw-base35/NimbusSans-Regular.otf",
       "NimbusSans-Regular", "", "", ""},
      {"CJK collection, face 2 (SC)", "/usr/share/fonts/opentype/noto/NotoSansCJK-Regular.ttc",
       "NotoSansCJKsc-Regular", "", "", "", 2},
      {"CJK collection, face 4 (HK)", "/usr/share/fonts/opentype/noto/NotoSansCJK-Regular.ttc",
       "NotoSansCJKhk-Regular", "", "", "", 4},
      {"CJK collection, face 9 (Mono HK)", "/usr/share/fonts/opentype/noto/NotoSansCJK-Regular.ttc",
       "NotoSansMonoCJKhk-Regular", "", "", "", 9},
      {"CJK serif collection, face 2 (SC)", "/usr/share/fonts/opentype/noto/NotoSerifCJK-Regular.ttc",
       "NotoSerifCJKsc-Regular", "", "", "", 2},
  };
  if (fs::exists(kRecursiveWoff2)) {
    const std::string unpacked = UnpackWoff2(scratch);
    // Instance 3 of Recursive; the family and style are what FreeType reports for it.
    const std::string bytes = ReadFile(kRecursiveWoff2);
    TextTools::Font third(reinterpret_cast<const unsigned char*>(bytes.data()), bytes.size(), 0, 3);
    cases.push_back({"Variable instance 3 (WOFF2)", kRecursiveWoff2, "", third.id().family(), third.id().style(),
                     unpacked});
    if (!unpacked.empty()) {
      cases.push_back({"Variable instance 3 (unpacked TTF)", unpacked, "", third.id().family(),
                       third.id().style(), unpacked});
    }
  }

  std::printf("font preview, %g points; median and fastest of %d runs, in milliseconds\n",
              static_cast<double>(kFontSize), runs);
  font_lib::ResidentChild resident;
  const auto started = resident.start({VEXLO_AGENT_PATH, "--serve"}, agent_protocol::kServeGreeting, 60s);
  if (!resident.running()) std::printf("the resident agent could not be started\n");
  static_cast<void>(started);
  std::printf("%-36s %8s %17s %17s %17s %17s %9s %9s\n", "face", "size", "in-process", "one-shot agent",
              "resident agent", "hb-view svg", "res/hb", "one/hb");
  for (Case& c : cases) {
    if (!fs::exists(c.path)) {
      std::printf("%-36s (not installed: %s)\n", c.label.c_str(), c.path.c_str());
      continue;
    }
    if (c.hb_view_font.empty() && !c.label.starts_with("Variable")) c.hb_view_font = c.path;
    const std::optional<Resolved> resolved = Resolve(c);
    if (!resolved) {
      std::printf("%-36s (cannot be opened)\n", c.label.c_str());
      continue;
    }
    const auto in_process = [&] {
      return !bindings::GenerateSVG(c.path, kFontSize, c.postscript, c.family, c.style, "").empty();
    };
    const auto agent = [&] {
      const Run run = Spawn({VEXLO_AGENT_PATH, "-g", "--file=" + c.path, "--font_size=" + FontSizeArgument(),
                             "--postscript=" + c.postscript, "--family=" + c.family, "--style=" + c.style});
      return run.err.empty() && run.out.starts_with("<svg");
    };
    const auto resident_agent = [&] {
      if (!resident.running()) return false;
      const std::vector<std::string> args{"-g", "--file=" + c.path, "--font_size=" + FontSizeArgument(),
                                          "--postscript=" + c.postscript, "--family=" + c.family,
                                          "--style=" + c.style};
      const auto exchange = resident.exchange(
          agent_protocol::encode_serve_request({c.face_hint, args}), 60s,
          [](std::string_view received, bool& malformed) -> std::optional<std::size_t> {
            const auto header = agent_protocol::parse_serve_reply_header(received, malformed);
            if (!header) return std::nullopt;
            return header->header_size + header->out_size + header->err_size;
          },
          std::size_t{64} << 20);
      bool malformed = false;
      const auto header = agent_protocol::parse_serve_reply_header(exchange.reply, malformed);
      return exchange.complete && header && header->err_size == 0 && header->out_size > 0;
    };
    std::function<bool()> hb_view;
    if (!c.hb_view_font.empty()) {
      std::vector<std::string> args = {"hb-view",
                                       "--font-file=" + c.hb_view_font,
                                       "--face-index=" + std::to_string(resolved->face),
                                       "--font-size=" + FontSizeArgument(),
                                       "--output-format=svg",
                                       "--output-file=" + (scratch / "hb-view.svg").string(),
                                       "--text=" + resolved->text};
      if (!resolved->variations.empty()) args.push_back("--variations=" + resolved->variations);
      hb_view = [args] { return Spawn(args).exited_zero; };
    }
    const std::vector<Timing> t = MeasureInTurn(runs, {in_process, agent, resident_agent, hb_view});
    const double size_mb = static_cast<double>(fs::file_size(c.path)) / 1e6;
    std::printf("%-36s %6.2fMB", c.label.c_str(), size_mb);
    for (const Timing& timing : t) PrintTiming(timing);
    if (t[2].ok && t[3].ok) std::printf(" %8.2fx", t[2].median_ms / t[3].median_ms);
    if (t[1].ok && t[3].ok) std::printf(" %8.2fx", t[1].median_ms / t[3].median_ms);
    std::printf("\n");
  }
  std::printf("res/hb and one/hb: the resident and one-shot agents' medians over hb-view's (the goal: at most 0.8)\n");
  resident.stop();
  std::error_code ignored;
  fs::remove_all(scratch, ignored);
  return 0;
}
