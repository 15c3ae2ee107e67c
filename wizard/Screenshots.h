#pragma once
// `qeltraq --screenshots DIR`: shows the welcome box and the data source dialog, then walks the wizard's
// pages with a job loaded from files (until the setup and output pages exist), runs it from the processing
// page, and saves one PNG per step into DIR. Used by scripts/screenshots under Xvfb.

#include <string>

namespace qeltraq::wizard {

struct ScreenshotOptions {
    std::string Directory;
    std::string Tqi;
    std::string Tqo;
};

// Exit status 0 when every picture was saved.
int TakeScreenshots(const ScreenshotOptions& options, const std::string& connect);

} // namespace qeltraq::wizard
