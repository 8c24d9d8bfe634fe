// The catalogue's preview operation: the SVG picture of one face of a catalogued font file,
// rendered by the font agent, or in this process when the agent cannot be located.
#pragma once

#include <optional>
#include <string>

#include "agent_protocol/agent_protocol.h"
#include "base/result.h"
#include "font_error.h"

namespace font_lib {

// One preview's file, size and names; the same value the agent is asked with.
using PreviewRequest = agent_protocol::PreviewRequest;

// Only paths in the catalogue are previewed; an unknown or changed path brings the catalogue up
// to date first. The catalogue's lock is released before the agent runs. Names that are present
// (empty ones too) are handed to the agent; the in-process preview takes an absent name as empty.
// Fails with InvalidPathParameter, FailedToCorrectPath or FailedToGenerateSvg. A preview that
// failed for a lasting reason (the renderer's message, a time-out, a crash, a document too large)
// gives the same failure again without a new run until the file's stat changes.
[[nodiscard]] base::Result<std::string, FontError> get_font_preview(const PreviewRequest& request);

// The same, with the request's values one by one.
[[nodiscard]] base::Result<std::string, FontError> get_font_preview(const std::string& path,
                                                                    const std::optional<std::string>& postscript,
                                                                    const std::optional<std::string>& family,
                                                                    const std::optional<std::string>& style,
                                                                    float font_size);

// The preview made in this process, failing as the agent's does (FailedToGenerateSvg with the
// message the agent writes); no catalogue check of its own, so only for a path that has passed
// sanitized_corrected_font_path. The file is read, never mapped, so that a file truncated
// meanwhile cannot raise SIGBUS in the app.
[[nodiscard]] base::Result<std::string, FontError> generate_svg_unsanitized(const PreviewRequest& request);

// A readable file for a catalogue path (the path itself or a resource fork, see mac_font_files.h).
// `postscript` picks the outline file; when absent, the name of the path's first face does.
// Takes the catalogue's lock.
[[nodiscard]] base::Result<std::string, FontError> sanitized_corrected_font_path(
    const std::string& path, const std::optional<std::string>& postscript);

}  // namespace font_lib
