/*
 * Pins down three stages of one value: a fresh CurrentFile that matches every file, the cut that
 * SetFromPath makes of a path, and the target prefix that HarvestPrefix builds from the parts.
 */
#include "input/current_file.h"

#include <gtest/gtest.h>

namespace tagloom {
namespace {

TEST(CurrentFile, StartsAsTheMaskOfEveryFile) {
    CurrentFile file;
    EXPECT_EQ(file.Dir, "");
    EXPECT_EQ(file.Name, "*");
    EXPECT_EQ(file.Ext, ".*");
    EXPECT_EQ(file.Path, "");
    EXPECT_EQ(file.Mask(), "*.*");
}

TEST(CurrentFile, SplitsPosixPathsAtFullLength) {
    struct Case {
        std::string path, dir, name, ext;
    } cases[] = {
        {"/web/index.htm", "/web/", "index", ".htm"},
        {"/web/Index.HTML", "/web/", "Index", ".HTML"},  // spelled as the file system has it
        {"/web/readme", "/web/", "readme", ""},
        {"/web/archive.tar.gz", "/web/", "archive", ".tar.gz"},  // the first dot
        {"/my.site/page", "/my.site/", "page", ""},              // dots of directories don't count
        {"/web/.profile", "/web/", "", ".profile"},
        {"/index.htm", "/", "index", ".htm"},
        {"/long/" + std::string(40, 'n') + ".html", "/long/", std::string(40, 'n'), ".html"},
    };
    // The name ends at the first dot after the last slash, so /web/archive.tar.gz gives archive
    // and .tar.gz, while /web/.profile leaves Name empty.
    for (const Case& c : cases) {
        CurrentFile file;
        file.SetFromPath(c.path);
        EXPECT_EQ(file.Dir, c.dir) << c.path;
        EXPECT_EQ(file.Name, c.name) << c.path;
        EXPECT_EQ(file.Ext, c.ext) << c.path;
        EXPECT_EQ(file.Path, c.path);
        // Joining the three parts must give back the path byte for byte, so Dir keeps its closing
        // slash and Ext its dot.
        EXPECT_EQ(file.Dir + file.Name + file.Ext, c.path);
    }
}

TEST(CurrentFile, HarvestPrefixIsNameExtAndHashUncut) {
    CurrentFile file;
    file.SetFromPath("/web/index.htm");
    EXPECT_EQ(HarvestPrefix(file), "index.htm#");
    file.SetFromPath("/web/readme");
    EXPECT_EQ(HarvestPrefix(file), "readme#");
    file.SetFromPath("/web/a-rather-long-name.html");
    EXPECT_EQ(HarvestPrefix(file), "a-rather-long-name.html#");  // not cut to 13
}

}  // namespace
}  // namespace tagloom
