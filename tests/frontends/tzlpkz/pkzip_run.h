// TZLPKZ started by a test host with the paths C:\WORK and D:\, its dialog open by its caption.
#pragma once

#include "frontend_run.h"

namespace tzfe {

inline constexpr const char* kPkzipCaption = "Setup PKZip";

class PkzipFrontend : public FrontendRun {
protected:
    const char* moduleFile() const override { return "tzlpkz.exe"; }
    const char* moduleName() const override { return "TZLPKZ"; }
    const char* caption() const override { return kPkzipCaption; }

    void SetUp() override {
        FrontendRun::SetUp();
        paths("C:\\WORK", "D:\\");
    }
};

}  // namespace tzfe
