// Shared helpers of the tests: plug-in paths, a started plug-in, and a generator in a document.
#pragma once

#include "PluginLoader.h"

#include "Wireloom.h"
#include "sdk/entry.h"
#include "sdk/sdk.h"
#include "sdk/testing.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>

namespace testsupport
{

// Path of the built plug-in library of a generation (20, 21, 23, 25).
inline std::string PluginLibrary(int generation)
{
    const std::string name = "wireloom_r" + std::to_string(generation);
    return std::string(WIRELOOM_PLUGIN_DIR) + "/" + name + "/" + name + ".so";
}

inline std::string PluginDirectory(int generation)
{
    return std::string(WIRELOOM_PLUGIN_DIR) + "/wireloom_r" + std::to_string(generation);
}

// Restores the process-wide state of the stand-in SDK after each test.
class SdkTest : public ::testing::Test
{
protected:
    void TearDown() override
    {
        sdktest::FailAllocations(0);
        sdktest::SetTimerOverride(-1);
        sdktest::SetFieldLibraryAvailable(true);
        sdktest::SetDescriptionLibraryAvailable(true);
        sdktest::SetDescriptionEntryLimit(-1);
        FreePluginRegistry();
        GetWorldContainerInstance()->FlushAll();
        ClearConsoleLines();
    }
};

// A document owning one generator object made by this process's plug-in code (not a loaded
// library), registered like the real plug-in.
class GeneratorTest : public SdkTest
{
protected:
    void SetUp() override
    {
        ASSERT_TRUE(RegisterObjectPlugin(wireloom::WIRELOOM_PLUGIN_ID, "QAV Wireloom",
                                         wireloom::GENERATOR_INFO_FLAGS, wireloom::AllocateGenerator,
                                         "OQAVWireloom", nullptr, 0));
        doc = BaseDocument::Alloc();
        op = BaseObject::Alloc(wireloom::WIRELOOM_PLUGIN_ID);
        ASSERT_NE(op, nullptr);
        doc->InsertObject(op, nullptr);
    }
    void TearDown() override
    {
        BaseDocument::Free(doc);
        SdkTest::TearDown();
    }

    wireloom::PolygonOutlinePolyQyClass& Generator()
    {
        return *static_cast<wireloom::PolygonOutlinePolyQyClass*>(op->GetNodeData());
    }
    BaseContainer& Data() { return *op->GetDataInstance(); }

    BaseDocument* doc = nullptr;
    BaseObject* op = nullptr;
};

// A generator whose plug-in directory is bound through the entry point, as after the host's first
// call, so that it finds its pictures. The icon registry is emptied after each test.
class BoundGeneratorTest : public GeneratorTest
{
protected:
    void SetUp() override
    {
        GeneratorTest::SetUp();
        Bind(PluginDirectory(25));
    }
    void TearDown() override
    {
        Unbind();
        FreeIconRegistry();
        GeneratorTest::TearDown();
    }
    // Binds another plug-in directory (a folder holding res/Icons).
    void Bind(const std::string& directory)
    {
        Unbind();
        pluginDirectory = Filename(String(directory));
        hostTable.version = 25004;
        ASSERT_EQ(c4d_main(C4DPL_INIT, &hostTable, nullptr, &pluginDirectory), 1);
        bound = true;
    }
    void Unbind()
    {
        if (bound)
            c4d_main(C4DPL_END, nullptr, nullptr, nullptr);
        bound = false;
    }

    HostTable hostTable;
    Filename pluginDirectory;
    bool bound = false;
};

// An Objects-list value holding nodes with their entry flags.
inline GeData ObjectsList(std::initializer_list<std::pair<BaseList2D*, Int32>> entries)
{
    InExcludeData list;
    for (const auto& entry : entries)
        list.InsertObject(entry.first, entry.second);
    return GeData(CUSTOMDATATYPE_INEXCLUDE_LIST, list);
}

} // namespace testsupport
