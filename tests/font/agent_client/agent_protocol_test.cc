// The agent protocol as both sides use it: what the catalogue writes, the agent reads back as the
// same request, and the resident framing carries requests and replies whole.
#include "agent_protocol/agent_protocol.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <string>
#include <string_view>
#include <vector>

namespace agent_protocol {
namespace {

// Returns views that borrow from `args`, so the vector must stay alive for as long as the views
// are read.
std::vector<std::string_view> views(const std::vector<std::string>& args) { return {args.begin(), args.end()}; }

TEST(AgentProtocol, PreviewArgumentsReadBackAsTheSameRequest) {
  // Cases cover a path with a space, a path and family that look like flags, an empty string kept
  // distinct from nullopt, and an infinite size; each must parse back field for field.
  const std::vector<PreviewRequest> requests = {
      {"/f/a.ttf", 12, std::nullopt, std::nullopt, std::nullopt},
      {"/f/a b.ttc", 10.5F, "A-Bold", "", ""},
      {"/f/=--file=.otf", 0.1F, std::nullopt, "--style=x", std::nullopt},
      {"/f/a.ttf", std::numeric_limits<float>::infinity(), "", std::nullopt, "Bold"},
  };
  for (const PreviewRequest& request : requests) {
    const std::vector<std::string> args = preview_arguments(request);
    ASSERT_EQ(args.front(), kPreviewMode);
    const auto parsed = parse_preview_arguments(views(args));
    ASSERT_TRUE(parsed.has_value()) << parsed.error();
    EXPECT_EQ(parsed->path, request.path);
    EXPECT_EQ(parsed->font_size, request.font_size);
    EXPECT_EQ(parsed->postscript, request.postscript);
    EXPECT_EQ(parsed->family, request.family);
    EXPECT_EQ(parsed->style, request.style);
  }
  // NaN never compares equal to itself, so EXPECT_EQ cannot check it and std::isnan is used
  // instead.
  const auto nan = parse_preview_arguments(views(preview_arguments({"/f/a.ttf", std::nanf(""), {}, {}, {}})));
  ASSERT_TRUE(nan.has_value());
  EXPECT_TRUE(std::isnan(nan->font_size));
}

TEST(AgentProtocol, ServeFramingCarriesRequestsAndRepliesWhole) {
  // A newline inside a path and an empty last argument check that the framing does not split on
  // line breaks or drop empty arguments.
  const ServeRequest request{7, {"-g", "--file=/f/a\nb.ttf", "--font_size=12", ""}};
  std::string buffer = encode_serve_request(request) + encode_serve_request({-1, {"-g"}});
  bool malformed = false;
  // Every cut short of the first request asks for more bytes, and none is taken for malformed.
  const std::size_t first_size = encode_serve_request(request).size();
  // Every prefix from 0 to first_size - 1 bytes must yield nothing without setting `malformed`.
  for (std::size_t cut = 0; cut < first_size; ++cut) {
    std::string start = buffer.substr(0, cut);
    EXPECT_FALSE(take_serve_request(start, malformed).has_value()) << cut;
    EXPECT_FALSE(malformed) << cut;
  }
  // take_serve_request removes what it parses from the buffer, so the second call finds the second
  // request and the buffer ends up empty.
  const auto first = take_serve_request(buffer, malformed);
  ASSERT_TRUE(first.has_value());
  EXPECT_EQ(first->face_hint, 7);
  EXPECT_EQ(first->args, request.args);
  const auto second = take_serve_request(buffer, malformed);
  ASSERT_TRUE(second.has_value());
  EXPECT_EQ(second->face_hint, -1);
  EXPECT_TRUE(buffer.empty());

  // The reply is laid out as header, then stdout, then stderr: header_size + 6 + 10 bytes in all.
  const std::string reply = encode_serve_reply({"<svg/>", "a message\n", 1});
  const auto header = parse_serve_reply_header(reply, malformed);
  ASSERT_TRUE(header.has_value());
  EXPECT_EQ(header->exit_code, 1);
  EXPECT_EQ(reply.substr(header->header_size, header->out_size), "<svg/>");
  EXPECT_EQ(reply.substr(header->header_size + header->out_size), "a message\n");
  EXPECT_EQ(header->header_size + header->out_size + header->err_size, reply.size());
}

}  // namespace
}  // namespace agent_protocol
