// The test programs' own configuration and data folders. Under CTest each program gets folders in its
// build tree, named by KELMORE_TEST_HOME; run by hand, a program always works in a temporary folder of its
// own, whatever XDG_CONFIG_HOME and XDG_DATA_HOME say, so no test reads, writes or removes the user's
// Config.dat, ports.map or data.
// Layer: tests (plain C++, no Qt).
#pragma once

#include <stdlib.h>

#include <filesystem>
#include <memory>

#include "tempfolder.h"

namespace kelmore::testkit {

// Lives for the whole test program: made before the first test, removed after the last.
class TestHome {
 public:
  TestHome() {
    std::filesystem::path home;
    if (const char* given = std::getenv("KELMORE_TEST_HOME"); given != nullptr && *given != '\0') {
      home = given;
    } else {
      folder_ = std::make_unique<TempFolder>("kelmore-testhome");
      home = folder_->path();
    }
    // Set even where the environment names folders: those are the user's own.
    ::setenv("XDG_CONFIG_HOME", (home / "config").c_str(), 1);
    ::setenv("XDG_DATA_HOME", (home / "data").c_str(), 1);
  }

 private:
  std::unique_ptr<TempFolder> folder_;
};

}  // namespace kelmore::testkit
