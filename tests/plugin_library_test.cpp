// Loads each built plug-in library the way the host does and drives its entry point.
#include "test_support.h"

#include <dlfcn.h>

#include <cstdint>

using testsupport::PluginDirectory;
using testsupport::PluginLibrary;

namespace
{

// Holds one opened plug-in library and the host table handed to its entry point on init.
class PluginLibraryTest : public testsupport::SdkTest
{
protected:
    // Opens the library of generation and resolves its entry point.
    void Load(int generation)
    {
        std::string error;
        ASSERT_TRUE(plugin.Open(PluginLibrary(generation), error)) << error;
    }
    // The table's version is set to hostVersion before each init, so one fixture can try several
    // host versions.
    Int32 Init(Int32 hostVersion, Filename* directory)
    {
        table.version = hostVersion;
        return plugin.Call(C4DPL_INIT, &table, nullptr, directory);
    }
    // The message id travels packed into the pointer argument.
    Int32 Message(Int32 id)
    {
        return plugin.Call(C4DPL_MESSAGE, reinterpret_cast<void*>(std::intptr_t(id)), nullptr, nullptr);
    }

    host::LoadedPlugin plugin;
    HostTable table;
};

// RTLD_NOW makes any unresolved symbol fail the open; the entry address is returned after dlclose
// and is only compared with null here.
void* OpenAndResolve(const std::string& path)
{
    void* handle = dlopen(path.c_str(), RTLD_NOW | RTLD_LOCAL);
    if (!handle)
        return nullptr;
    void* entry = dlsym(handle, "c4d_main");
    dlclose(handle);
    return entry;
}

} // namespace

TEST_F(PluginLibraryTest, EveryGenerationExportsItsEntryPoint)
{
    // Each built generation must export the entry point.
    for (int generation : {20, 21, 23, 25})
        EXPECT_NE(OpenAndResolve(PluginLibrary(generation)), nullptr) << "R" << generation;
}

TEST_F(PluginLibraryTest, StartUpThroughTheEntryPointRegistersTheGenerator)
{
    struct Case
    {
        int generation;
        Int32 hostVersion;
        bool registers;
    };
    // R21 and R23 refuse their .000 hosts and register from .001 on; R20 on 20017 and R25 on 25004
    // register.
    for (const Case c : {Case{20, 20017, true}, Case{21, 21000, false}, Case{21, 21001, true},
                         Case{23, 23000, false}, Case{23, 23001, true}, Case{25, 25004, true}})
    {
        SCOPED_TRACE("R" + std::to_string(c.generation) + " on " + std::to_string(c.hostVersion));
        host::LoadedPlugin library;
        std::string error;
        ASSERT_TRUE(library.Open(PluginLibrary(c.generation), error)) << error;
        ASSERT_TRUE(library.Start(c.hostVersion, error)) << error;
        // The generator is looked up by its plug-in id to see whether start-up registered it.
        BasePlugin* registered = FindPlugin(1055750, PLUGINTYPE::OBJECT);
        EXPECT_EQ(registered != nullptr, c.registers);
        // The gate writes nothing when it does not register.
        EXPECT_EQ(GetConsoleLines().size(), c.registers ? 1u : 0u);
        if (registered)
        {
            EXPECT_EQ(registered->name, String("QAV Wireloom"));
            EXPECT_EQ(registered->descriptionName, String("OQAVWireloom"));
            EXPECT_EQ(registered->info, 0x48C);
            EXPECT_EQ(registered->diskLevel, 0);
            ASSERT_NE(registered->icon, nullptr);
            EXPECT_EQ(registered->icon->GetBw(), 64);
            EXPECT_EQ(registered->icon->GetData(100).GetFloat(), 2.0);
            // The library's allocator makes working generators.
            BaseObject* op = BaseObject::Alloc(1055750);
            ASSERT_NE(op, nullptr);
            EXPECT_EQ(op->GetDataInstance()->GetInt32(100162), 50000);
            BaseObject::Free(op);
        }
        // Clearing the console keeps the next case's line count its own.
        ClearConsoleLines();
    }
}

TEST_F(PluginLibraryTest, EntryPointReturnCodes)
{
    Load(25);
    Filename directory(String(PluginDirectory(25)));
    // 25003 is below the build's minimum and a null directory is refused, both with -3; 25004 with
    // a directory gives 1, and a repeat init gives 1 again.
    EXPECT_EQ(Init(25003, &directory), -3) << "host older than the build's minimum";
    EXPECT_EQ(Init(25004, nullptr), -3) << "no plug-in directory";
    EXPECT_EQ(Init(25004, &directory), 1);
    EXPECT_EQ(Init(25004, &directory), 1) << "later action 1 calls are only counted";
    // System init and version queries answer, unknown actions give -1, and a second START gives 0
    // because registering the same generator again is refused.
    EXPECT_EQ(Message(C4DPL_INIT_SYS), 1);
    EXPECT_EQ(Message(2), -1);
    EXPECT_EQ(plugin.Call(C4DPL_INIT_VERSION, nullptr, nullptr, nullptr), 5);
    EXPECT_EQ(plugin.Call(99, nullptr, nullptr, nullptr), -1);
    EXPECT_EQ(plugin.Call(C4DPL_START, nullptr, nullptr, nullptr), 1);
    EXPECT_EQ(plugin.Call(C4DPL_START, nullptr, nullptr, nullptr), 0)
        << "a refused registration fails start-up";
    EXPECT_EQ(plugin.Call(C4DPL_END, nullptr, nullptr, nullptr), 1);
    EXPECT_EQ(plugin.Call(C4DPL_END, nullptr, nullptr, nullptr), 1);
}

// Init succeeds with any directory, but the resource message fails with -1 when the directory has
// no res folder.
TEST_F(PluginLibraryTest, ResourceMessageFailsWithoutResFolder)
{
    Load(25);
    Filename directory("/nonexistent-plugin-directory");
    ASSERT_EQ(Init(25004, &directory), 1);
    EXPECT_EQ(Message(C4DPL_INIT_SYS), -1);
    plugin.Call(C4DPL_END, nullptr, nullptr, nullptr);
}

// Start-up writes exactly one console line naming the plug-in, its version, the host version, the
// system part and the library's directory.
TEST_F(PluginLibraryTest, VersionLine)
{
    Load(25);
    std::string error;
    ASSERT_TRUE(plugin.Start(25004, error)) << error;
    ASSERT_EQ(GetConsoleLines().size(), 1u);
    const ConsoleLine& line = GetConsoleLines()[0];
    // This host is neither Windows nor OS X: the system part is empty.
    EXPECT_EQ(line.text.GetStdString(), "QAV Wireloom V(1.0), 25004, , " + plugin.GetDirectory());
    EXPECT_NE(line.file.GetStdString().find("Wireloom.cpp"), std::string::npos);
    EXPECT_GT(line.line, 0);
    EXPECT_EQ(line.audience, TARGETAUDIENCE::ALL);
    EXPECT_EQ(line.meta, WRITEMETA::DEFAULT);
}

TEST_F(PluginLibraryTest, PreferenceFlagNeedsThePreferencePlugin)
{
    // A world container entry under the preference plug-in's id holds true at 2000; the test
    // expects it to add 0x10000000 to the info, giving 0x1000048C, only when that preference
    // plug-in is registered.
    BaseContainer prefs;
    prefs.SetBool(2000, true);
    GetWorldContainerInstance()->SetContainer(1057196, prefs);
    struct Case
    {
        bool preferencePlugin;
        Int32 info;
    };
    for (const Case c : {Case{false, 0x48C}, Case{true, 0x1000048C}})
    {
        host::LoadedPlugin library;
        std::string error;
        if (c.preferencePlugin)
        {
            ASSERT_TRUE(RegisterPreferencePlugin(1057196, "Preferences"));
        }
        ASSERT_TRUE(library.Open(PluginLibrary(25), error)) << error;
        ASSERT_TRUE(library.Start(25004, error)) << error;
        BasePlugin* registered = FindPlugin(1055750, PLUGINTYPE::OBJECT);
        ASSERT_NE(registered, nullptr);
        EXPECT_EQ(registered->info, c.info);
    }
}

TEST_F(PluginLibraryTest, MissingIconFileOrBitmapStillRegisters)
{
    Load(25);
    // A directory without res/Icons: the icon stays empty.
    Filename directory("/nonexistent-plugin-directory");
    // With no res/Icons folder the start still succeeds and the icon is an empty bitmap of width
    // 0.
    ASSERT_EQ(Init(25004, &directory), 1);
    ASSERT_EQ(plugin.Call(C4DPL_START, nullptr, nullptr, nullptr), 1);
    BasePlugin* registered = FindPlugin(1055750, PLUGINTYPE::OBJECT);
    ASSERT_NE(registered, nullptr);
    ASSERT_NE(registered->icon, nullptr);
    EXPECT_EQ(registered->icon->GetBw(), 0);
    // The registry is emptied so the second START can register the generator again.
    FreePluginRegistry();

    // No memory for the bitmap: registration goes on without an icon.
    sdktest::FailAllocations(1);
    ASSERT_EQ(plugin.Call(C4DPL_START, nullptr, nullptr, nullptr), 1);
    // Allocation failures are switched off again before the lookup.
    sdktest::FailAllocations(0);
    registered = FindPlugin(1055750, PLUGINTYPE::OBJECT);
    ASSERT_NE(registered, nullptr);
    EXPECT_EQ(registered->icon, nullptr);
    plugin.Call(C4DPL_END, nullptr, nullptr, nullptr);
}
