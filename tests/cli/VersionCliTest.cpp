#include <gtest/gtest.h>

#include "CliTestUtil.h"
#include "app/Version.h"

namespace tarnwell::test {
namespace {

// The same version text as the station's status bar and About box.
TEST(VersionCli, PrintsTheBuildsVersion) {
    for (const char* option : {"--version", "-V"}) {
        const CliResult r = RunCli(option);
        EXPECT_EQ(r.exitCode, 0) << option;
        EXPECT_EQ(r.out, std::string("tarnwell-cli ") + kVersionText + "\n") << option;
    }
    EXPECT_NE(RunCli("--help").out.find("tarnwell-cli --version"), std::string::npos);
}

}  // namespace
}  // namespace tarnwell::test
