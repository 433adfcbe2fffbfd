/*
 * Tests the host's info command and its helpers: the host version guessed from a plugin library's
 * file name, the symbol table read from a plugin directory, and RunInfo's report. RunInfo writes
 * its report to out and failures to err, returning zero on success. A plugin whose gate registers
 * nothing still succeeds, while a missing file, a refused host version or a file that is no plugin
 * fail with the cause in err.
 */
#include "Info.h"
#include "PluginLoader.h"
#include "Symbols.h"
#include "test_support.h"

#include <sstream>

TEST(HostInfo, GenerationDefaultsFromTheLibraryName)
{
    // Only the file name counts: "_r20" maps to 20017 while "_r21" maps to 21000, and the
    // directory "/a_r20" is ignored below.
    EXPECT_EQ(host::DefaultHostVersionForLibrary("/x/wireloom_r20.so"), 20017);
    EXPECT_EQ(host::DefaultHostVersionForLibrary("/x/wireloom_r21.so"), 21000);
    EXPECT_EQ(host::DefaultHostVersionForLibrary("wireloom_r23.so"), 23000);
    EXPECT_EQ(host::DefaultHostVersionForLibrary("/a_r20/wireloom_r25.so"), 25004);
    // A name without "_r" and two digits gives 0.
    EXPECT_EQ(host::DefaultHostVersionForLibrary("/x/wireloom.so"), 0);
    EXPECT_EQ(host::DefaultHostVersionForLibrary("/x/wireloom_r2"), 0);
}

TEST(HostInfo, SymbolsComeFromTheShippedParameterHeader)
{
    const host::SymbolTable symbols = host::LoadSymbols(testsupport::PluginDirectory(25));
    EXPECT_EQ(symbols.NameOf(100108), "WIRELOOM_MODE");
    EXPECT_EQ(symbols.NameOf(440000245), "WIRELOOM_FIELDS");
    // A value with no symbol falls back to its decimal text.
    EXPECT_EQ(symbols.NameOf(7), "7");
    EXPECT_EQ(symbols.values.at("RESTRICT_FIELDS"), 2);
    // A missing directory gives an empty table rather than an error.
    EXPECT_TRUE(host::LoadSymbols("/nonexistent").values.empty());
}

TEST(HostInfo, PrintsRegistrationAndContainer)
{
    host::InfoOptions options;
    options.pluginPath = testsupport::PluginLibrary(25);
    std::ostringstream out, err;
    ASSERT_EQ(host::RunInfo(options, out, err), 0) << err.str();
    const std::string text = out.str();
    EXPECT_NE(text.find("console: QAV Wireloom V(1.0), 25004, , "), std::string::npos) << text;
    EXPECT_NE(
        text.find(
            "registered: 1055750 \"QAV Wireloom\" description \"OQAVWireloom\" info 0x0000048C icon 64x64"),
        std::string::npos)
        << text;
    EXPECT_NE(text.find("WIRELOOM_POINT_CAP"), std::string::npos);
    EXPECT_NE(text.find("WIRELOOM_FIELDS"), std::string::npos);
}

TEST(HostInfo, GateThatDoesNotRegisterIsReported)
{
    host::InfoOptions options;
    options.pluginPath = testsupport::PluginLibrary(21); // default 21000 is below the R21 gate
    std::ostringstream out, err;
    ASSERT_EQ(host::RunInfo(options, out, err), 0) << err.str();
    EXPECT_NE(out.str().find("registered: nothing"), std::string::npos);
}

TEST(HostInfo, BadInputFailsWithTheFileNamed)
{
    std::ostringstream out, err;
    host::InfoOptions missing;
    missing.pluginPath = "/nonexistent/wireloom_r25.so";
    EXPECT_NE(host::RunInfo(missing, out, err), 0);
    EXPECT_NE(err.str().find("/nonexistent/wireloom_r25.so"), std::string::npos);

    host::InfoOptions old;
    old.pluginPath = testsupport::PluginLibrary(25);
    old.hostVersion = 21000;
    // Clearing err lets each case's check see only its own message.
    err.str("");
    EXPECT_NE(host::RunInfo(old, out, err), 0);
    EXPECT_NE(err.str().find("refused host version 21000"), std::string::npos) << err.str();

    host::InfoOptions notPlugin;
    notPlugin.pluginPath = std::string(WIRELOOM_SOURCE_DIR) + "/README.md";
    notPlugin.hostVersion = 25004;
    err.str("");
    EXPECT_NE(host::RunInfo(notPlugin, out, err), 0);
    EXPECT_NE(err.str().find("README.md"), std::string::npos);
}
