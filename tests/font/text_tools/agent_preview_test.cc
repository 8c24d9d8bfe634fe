// The agent's preview mode: its argument list, and the built agent giving the in-process document.
#include <gtest/gtest.h>
#include <sys/wait.h>

#include <chrono>
#include <string>
#include <vector>

#include "agent_client/child_process.h"
#include "fixtures.h"
#include "agent_modes/agent_preview.h"
#include "text_tools/preview.h"

namespace bindings {
namespace {

using namespace std::chrono_literals;
using namespace text_tools_test;
using font_lib::ChildOutput;
using font_lib::run_child;
using PreviewReply = agent_protocol::AgentReply;

// Runs the built agent with the given arguments after its own path as argv, an empty standard
// input and a 60 second limit; callers check start_error and timed_out before reading out and err.
ChildOutput RunAgent(const std::vector<std::string>& args) {
  std::vector<std::string> argv{VEXLO_AGENT_PATH};
  argv.insert(argv.end(), args.begin(), args.end());
  return run_child(argv, "", 60s);
}

// Each list breaks the argument rules: a missing or wrong mode, a missing or non-numeric size, a
// repeated or unknown option, or a value given as a separate argument. Every one must exit with 2,
// print nothing on standard output, and put a prefixed usage line on standard error.
TEST(AgentPreviewArguments, RefusesMalformedLists) {
  const std::vector<std::vector<std::string_view>> refused = {
      {},
      {"-g"},
      {"-m", "--file=a.ttf", "--font_size=12"},
      {"-g", "--font_size=12"},
      {"-g", "--file=a.ttf"},
      {"-g", "--file=a.ttf", "--font_size=twelve"},
      {"-g", "--file=a.ttf", "--font_size=12pt"},
      {"-g", "--file=a.ttf", "--font_size="},
      {"-g", "--file=a.ttf", "--font_size=12", "--file=b.ttf"},
      {"-g", "--file=a.ttf", "--font_size=12", "--weight=700"},
      {"-g", "--file", "a.ttf", "--font_size=12"},
  };
  for (const auto& args : refused) {
    const PreviewReply reply = answer_preview_request(args);
    EXPECT_EQ(reply.exit_code, 2) << testing::PrintToString(args);
    EXPECT_EQ(reply.out, "");
    EXPECT_TRUE(reply.err.starts_with("vexlo_agent: ")) << reply.err;
    EXPECT_NE(reply.err.find("usage: vexlo_agent -g --file=PATH --font_size=SIZE"), std::string::npos);
  }
}

// Every size form here must get past argument parsing, so the exit code is never 2. Drawing may
// still fail, for example at NaN or inf, so the result is either a document or an error message.
TEST(AgentPreviewArguments, AcceptsTheSizeFormsTheCatalogueWrites) {
  const std::string vox = "--file=" + Preview("vox.ttf");
  for (const char* size : {"12", "12.5", "0.1", "NaN", "nan", "inf", "-inf", "1e3"}) {
    const PreviewReply reply = answer_preview_request({"-g", vox, std::string("--font_size=") + size});
    EXPECT_NE(reply.exit_code, 2) << size << ": " << reply.err;
    // This is an exclusive or: exactly one of the two streams carries text, never both and never
    // neither.
    EXPECT_TRUE(reply.out.empty() != reply.err.empty()) << size;
  }
  // Options in any order; empty names are names not given.
  const PreviewReply reordered =
      answer_preview_request({"-g", "--style=", "--font_size=12", "--postscript=", vox, "--family="});
  EXPECT_EQ(reordered.exit_code, 0);
  EXPECT_EQ(reordered.out, ReadFile(Preview("vox_12.svg")));
  EXPECT_EQ(reordered.err, "");
}

// What the catalogue hands the agent, and what it compares with: GenerateSVG in this process.
struct Case {
  std::string path;
  // Empty strings still go out as "--postscript=" and similar, which the agent treats as names not
  // given.
  std::string postscript, family, style;
  // The size is kept as text so the same string reaches the agent and, through std::stof, the
  // in-process call; "10.5" gives 10.5f on both sides.
  std::string size = "12";
};

// All three name options are always passed, matching what the catalogue writes, and the agent's
// output is compared byte for byte with GenerateSVG run in this process.
void ExpectSameAsInProcess(const Case& c) {
  std::vector<std::string> args{"-g", "--file=" + c.path, "--font_size=" + c.size};
  args.push_back("--postscript=" + c.postscript);
  args.push_back("--family=" + c.family);
  args.push_back("--style=" + c.style);
  const ChildOutput run = RunAgent(args);
  ASSERT_FALSE(run.start_error) << run.start_error.message();
  ASSERT_FALSE(run.timed_out);
  const std::string expected =
      bindings::GenerateSVG(c.path, std::stof(c.size), c.postscript, c.family, c.style, "");
  // An empty expected document would make the comparison below pass vacuously when the agent also
  // printed nothing.
  ASSERT_FALSE(expected.empty()) << c.path;
  EXPECT_EQ(run.err, "") << c.path;
  EXPECT_EQ(run.out, expected) << c.path;
  EXPECT_TRUE(run.exited_with(0));
}

TEST(AgentPreview, GivesTheInProcessDocument) {
  ExpectSameAsInProcess({Preview("vox.ttf"), "", "", ""});
  ExpectSameAsInProcess({Preview("cafe.otf"), "", "", "", "10.5"});
  ExpectSameAsInProcess({Preview("vox.ttf"), "Vox-Regular", "", ""});
  // System and optional fonts are checked only where they are installed, so the test passes on
  // machines without them.
  if (Exists(kDejaVuSans)) ExpectSameAsInProcess({kDejaVuSans, "DejaVuSans", "DejaVu Sans", "Book", "16"});
  if (Exists(kRecursive)) {
    const auto bytes = ReadBytes(kRecursive);
    // The family and style are read from this face so the agent is asked by those names, with no
    // PostScript name.
    TextTools::Font third(bytes.data(), bytes.size(), 0, 3);
    ExpectSameAsInProcess({kRecursive, "", third.id().family(), third.id().style()});
  }
  if (Exists(kNotoCjk)) ExpectSameAsInProcess({kNotoCjk, "NotoSansCJKkr-Regular", "", ""});
}

// A preview that fails exits with 1 and prints only the bare message on standard error, with no
// prefix or newline.
TEST(AgentPreview, FailureIsTheMessageOnStandardError) {
  const struct {
    std::vector<std::string> args;
    std::string err;
  } cases[] = {
      {{"-g", "--file=" + Preview("absent.ttf"), "--font_size=12"}, "Could not load file."},
      {{"-g", "--file=" + Preview("make_previews.py"), "--font_size=12"}, "Font extension invalid."},
      {{"-g", "--file=" + Preview("blank.ttf"), "--font_size=12", "--postscript=Blank-Regular"},
       "Font is empty."},
      {{"-g", "--file=" + Fonts("collection.ttc"), "--font_size=12", "--postscript=AcmeTrio-Wide"},
       "Missing glyphs."},
  };
  for (const auto& c : cases) {
    const ChildOutput run = RunAgent(c.args);
    ASSERT_FALSE(run.start_error) << run.start_error.message();
    EXPECT_FALSE(run.timed_out);
    EXPECT_EQ(run.out, "");
    EXPECT_EQ(run.err, c.err);
    EXPECT_TRUE(run.exited_with(1));
  }
  // A missing --font_size is an argument error, exit 2, which is kept apart from the exit 1 of a
  // preview that fails.
  const ChildOutput refused = RunAgent({"-g", "--file=x.ttf"});
  EXPECT_TRUE(refused.exited_with(2));
  EXPECT_EQ(refused.out, "");
  EXPECT_NE(refused.err.find("--font_size= is required"), std::string::npos) << refused.err;
}

}  // namespace
}  // namespace bindings
