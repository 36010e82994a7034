// Arbitrary bytes as the browser's output: the session frames, parses and acts on them.
// The first byte sets how the rest is cut into reads, so messages also arrive in pieces.
#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <functional>
#include <string_view>

#include "devtools/session.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    if (size == 0) {
        return 0;
    }
    std::size_t piece = 1 + data[0] % 64;
    std::string_view bytes(reinterpret_cast<const char*>(data) + 1, size - 1);
    tagloom::devtools::DevToolsSession session;
    int operations = 0;
    std::function<void()> ask = [&] {
        // A few operations in flight, so replies have callers and chained commands run.
        if (operations++ < 8) {
            session.FetchSource([&](const tagloom::devtools::BrowserResult&) { ask(); });
            session.Navigate("/tmp/a b.htm", {});
        }
    };
    ask();
    session.Reload();
    session.BringToFront();
    tagloom::devtools::TabId tab = session.OpenTab("/tmp/b.htm");
    session.Reload(tab);
    session.Evaluate(tab, "1", {});
    session.OnLoaded = [&](tagloom::devtools::TabId t) { session.Reload(t); };
    session.OnTabClosed = [&](tagloom::devtools::TabId t) { (void)session.Url(t).size(); };
    session.OnUrlChanged = [&] { (void)session.CurrentUrl().size(); };
    while (!bytes.empty()) {
        std::size_t n = std::min(piece, bytes.size());
        session.Feed(bytes.substr(0, n));
        bytes.remove_prefix(n);
        session.Outgoing().clear();
    }
    session.CloseBrowser();
    session.BrowserEnded();
    return 0;
}
