#pragma once
// Write's documents are Markdown (GitHub's dialect: tables, autolinks); Write shows them
// formatted, as HTML that any front end with a rich-text view can show. Every heading is
// a link target named by its text (HeadingTarget), so a document can list its sections.

#include <string>
#include <string_view>

namespace win {

std::string MarkdownToHtml(std::string_view markdown);

// The target name of a heading: its ASCII letters and digits, letters in lower case, and
// one "-" for each run of anything else but "&" and "'", which are left out, none at the
// ends: "`&Load >` — load a file"
// is "load-load-a-file". A name that an earlier heading has gets "-2", "-3", ...
std::string HeadingTarget(std::string_view text);

}  // namespace win
