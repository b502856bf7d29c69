// Opening an outside link in the user's browser.
#pragma once

#include <string>

namespace ih {

// Opens an https link with the desktop's URL handler, started directly (no
// shell, so nothing in the link is ever interpreted as a command). Links of
// any other scheme, or with spaces or control characters, are refused with
// one error line. Returns whether a handler was started.
bool openLink(const std::string& url);

// True for the links openLink accepts.
bool isSafeLink(const std::string& url);

// Tests and headless runs record instead of starting a browser.
void setLinkOpener(bool (*opener)(const std::string& url));

}  // namespace ih
