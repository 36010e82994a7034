#pragma once
// The worked examples of tests/examples/: one copy of their bytes for every level of test.

#include <fstream>
#include <iterator>
#include <string>

namespace tagloom::test {

inline std::string ExamplePath(const std::string& name) {
    return std::string(TAGLOOM_EXAMPLES_DIR) + "/" + name;
}

// The whole file; a missing example fails the test that expects its bytes.
inline std::string Example(const std::string& name) {
    std::ifstream in(ExamplePath(name), std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), {});
}

// The example as an editor of this platform writes it: lines ended by LF alone.
inline std::string LfOnly(const std::string& text) {
    std::string lf;
    for (char c : text) {
        if (c != '\r') {
            lf.push_back(c);
        }
    }
    return lf;
}

// An expected page with the run stamp of the examples' day replaced by `stamp`.
inline std::string Restamped(std::string page, const std::string& stamp) {
    static const std::string kDay = "_549811147";
    for (std::size_t at = page.find(kDay); at != std::string::npos;
         at = page.find(kDay, at + stamp.size())) {
        page.replace(at, kDay.size(), stamp);
    }
    return page;
}

}  // namespace tagloom::test
