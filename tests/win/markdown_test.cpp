// Write's documents: Markdown shown as HTML whose headings are link targets.
#include <gtest/gtest.h>

#include <fstream>
#include <iterator>
#include <regex>
#include <set>
#include <string>

#include "win/markdown.h"

namespace win {
namespace {

TEST(Markdown, HeadingsAreTargetsNamedByTheirText) {
    struct Case {
        const char* Heading;
        const char* Target;
    };
    // Ampersands, quotes and other marks vanish, letters become lower case, and a run of blanks
    // and marks between words gives one hyphen. In "`&Load >` — load an anchor file" everything
    // between the two words shrinks to the hyphen in "load-load".
    const Case cases[] = {
        {"Starting the program", "starting-the-program"},
        {"`&Load >` — load an anchor file", "load-load-an-anchor-file"},
        {"`< Sou&rce` — the viewer's page", "source-the-viewers-page"},
        {"` Extract >`", "extract"},
        {"Index files 2", "index-files-2"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.Heading);
        std::string html = MarkdownToHtml(std::string("## ") + c.Heading + "\n");
        EXPECT_NE(html.find(std::string("<h2><a name=\"") + c.Target + "\"></a>"),
                  std::string::npos)
            << html;
    }
    // A name taken twice, a table, and raw HTML that is shown, not run.
    std::string html = MarkdownToHtml("# A\n\n## A\n\n| x | y |\n|---|---|\n| 1 | 2 |\n\n<b>\n");
    EXPECT_NE(html.find("<h1><a name=\"a\"></a>A</h1>"), std::string::npos) << html;
    EXPECT_NE(html.find("<h2><a name=\"a-2\"></a>A</h2>"), std::string::npos) << html;
    EXPECT_NE(html.find("<td>1</td>"), std::string::npos) << html;
    EXPECT_NE(html.find("&lt;b&gt;"), std::string::npos) << html;
}

// Every link of the help document's contents list leads to one of its headings.
TEST(Markdown, TheHelpDocumentsLinksLeadToItsSections) {
    std::ifstream in(std::string(TAGLOOM_BINARY_DIR) + "/app/TAGLOOMW.WRI", std::ios::binary);
    std::string doc(std::istreambuf_iterator<char>(in), {});
    std::string html = MarkdownToHtml(doc);
    std::set<std::string> targets, links;
    // The link pattern takes only references that start with "#", and both patterns capture the
    // bare name, so the two sets can be compared directly.
    std::regex name("<a name=\"([^\"]*)\">"), link("<a href=\"#([^\"]*)\">");
    for (auto it = std::sregex_iterator(html.begin(), html.end(), name); it != std::sregex_iterator(); ++it) {
        targets.insert((*it)[1]);
    }
    for (auto it = std::sregex_iterator(html.begin(), html.end(), link); it != std::sregex_iterator(); ++it) {
        links.insert((*it)[1]);
    }
    // Guards the loop below: if the document could not be opened, both sets would be empty and the
    // loop would pass without checking a single link.
    EXPECT_GT(links.size(), 30u);
    for (const std::string& l : links) {
        EXPECT_TRUE(targets.count(l) == 1) << "no section #" << l;
    }
}

}  // namespace
}  // namespace win
