#pragma once
// What the browser is asked to load for an address typed or handed to it.

#include <string>
#include <string_view>

namespace tagloom::devtools {

// An absolute path becomes a file:// URL, every byte outside the unreserved characters
// and "/" percent-encoded, so names with blanks, "#", "%" or bytes that are not UTF-8
// reach the file they name. An address with a scheme ("http:", "file:", "about:") is used
// as it stands, except that bytes that do not form UTF-8 are percent-encoded: the pipe
// carries UTF-8 only. Anything else is passed on and the browser judges it.
std::string PageAddressToUrl(std::string_view address);

// Whether the address begins with a URL scheme and its colon.
bool HasUrlScheme(std::string_view address);

}  // namespace tagloom::devtools
