// The fuzz targets' seed corpora (tests/data/fuzz/TARGET/) as regression tests: files named
// valid* load, every other file fails with one line naming it, and a file read in tiny blocks
// reads as from memory. An input that once crashed a reader is kept there.
#include "MeshImport.h"
#include "host_test_support.h"

#include <algorithm>
#include <fcntl.h>
#include <filesystem>
#include <unistd.h>
#include <vector>

namespace
{

std::vector<std::filesystem::path> Seeds(const std::string& target)
{
    std::vector<std::filesystem::path> files;
    for (const auto& entry :
         std::filesystem::directory_iterator(std::string(WIRELOOM_SOURCE_DIR) + "/tests/data/fuzz/" + target))
        files.push_back(entry.path());
    std::sort(files.begin(), files.end());
    return files;
}

bool IsValidSeed(const std::filesystem::path& file)
{
    return file.filename().string().rfind("valid", 0) == 0;
}

} // namespace

TEST(FuzzSeeds, MeshFilesLoadSoundOrFailInOneLine)
{
    std::size_t valid = 0;
    std::size_t damaged = 0;
    for (const char* target : {"mesh_obj", "mesh_off", "mesh_ply", "mesh_stl"})
        for (const std::filesystem::path& file : Seeds(target))
        {
            host::PlainMesh mesh;
            std::string error;
            const bool loaded = host::ImportMesh(file.string(), mesh, error);
            EXPECT_EQ(loaded, IsValidSeed(file)) << file << ": " << error;
            if (loaded)
            {
                ++valid;
                EXPECT_TRUE(host::FindMeshFault(mesh).empty()) << file;
                continue;
            }
            ++damaged;
            EXPECT_EQ(error.rfind(file.string() + ": ", 0), 0u) << error;
            EXPECT_EQ(error.find('\n'), std::string::npos) << error;
            EXPECT_EQ(mesh.PolygonCount(), 0) << file;
        }
    EXPECT_GE(valid, 4u);
    EXPECT_GE(damaged, 4u);
}

TEST(FuzzSeeds, MeshFilesReadInTinyBlocksReadAsFromMemory)
{
    // Every mesh seed, read through the file reader a few bytes at a time, gives the mesh or the
    // error reading it from memory gives. The seeds of fuzz_mesh_blocks begin with a byte that
    // chooses the format (low two bits: OBJ, OFF, PLY, STL); the file is the rest.
    struct Seed
    {
        std::filesystem::path path;
        host::MeshFormat format;
        std::string text;
    };
    std::vector<Seed> seeds;
    for (const char* target : {"mesh_obj", "mesh_off", "mesh_ply", "mesh_stl"})
        for (const std::filesystem::path& file : Seeds(target))
        {
            Seed seed{file, host::MeshFormat::OBJ, testsupport::ReadFile(file.string())};
            ASSERT_TRUE(host::MeshFormatOf(file.string(), seed.format)) << file;
            seeds.push_back(std::move(seed));
        }
    const host::MeshFormat formats[] = {host::MeshFormat::OBJ, host::MeshFormat::OFF, host::MeshFormat::PLY,
                                        host::MeshFormat::STL};
    for (const std::filesystem::path& file : Seeds("mesh_blocks"))
    {
        const std::string bytes = testsupport::ReadFile(file.string());
        ASSERT_FALSE(bytes.empty()) << file;
        seeds.push_back({file, formats[bytes[0] & 3], bytes.substr(1)});
    }
    testsupport::TempFolder folder;
    const std::string path = folder.Write("seed", "");
    for (const Seed& seed : seeds)
    {
        folder.Write("seed", seed.text);
        host::PlainMesh fromMemory;
        std::string memoryError;
        const bool loaded =
            host::ReadMesh(seed.text.data(), seed.text.size(), seed.format, "seed", fromMemory, memoryError);
        EXPECT_EQ(loaded, IsValidSeed(seed.path)) << seed.path << ": " << memoryError;
        for (const std::size_t block : {1, 2, 3, 5, 8, 64})
        {
            const int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
            ASSERT_GE(fd, 0);
            host::PlainMesh fromFile;
            std::string fileError;
            EXPECT_EQ(host::ReadMeshFile(fd, seed.format, "seed", fromFile, fileError, block), loaded)
                << seed.path << ", block " << block;
            ::close(fd);
            EXPECT_EQ(fileError, memoryError) << seed.path << ", block " << block;
            EXPECT_EQ(fromFile, fromMemory) << seed.path << ", block " << block;
        }
    }
    EXPECT_GE(seeds.size(), 80u);
}

TEST(FuzzSeeds, SceneFilesParseOrFailInOneLine)
{
    // As the fuzz target does: the scene lies beside the OFF seeds.
    const std::string scenePath = std::string(WIRELOOM_SOURCE_DIR) + "/tests/data/fuzz/mesh_off/scene.json";
    for (const std::filesystem::path& file : Seeds("scene"))
    {
        host::SceneSpec scene;
        std::string error;
        const bool parsed = host::ParseScene(testsupport::ReadFile(file.string()), scenePath,
                                             testsupport::Vocabulary(), scene, error);
        EXPECT_EQ(parsed, IsValidSeed(file)) << file << ": " << error;
        if (!parsed)
        {
            EXPECT_EQ(error.rfind(scenePath + ": ", 0), 0u) << error;
            EXPECT_EQ(error.find('\n'), std::string::npos) << error;
        }
    }
}

TEST(FuzzSeeds, SceneFaultsQuotingTheFileStayOneLine)
{
    // Keys and names from the file may hold any character; the message shows them escaped.
    struct Case
    {
        const char* text;
        const char* expected;
    };
    const Case cases[] = {
        {"{\"a\\nb\": 1}", "unknown key \"a\\nb\""},
        {"{\"version\": 1, \"objects\": [{\"type\": \"x\\u0001\\ty\"}]}",
         "unknown object type \"x\\u0001\\ty\""},
    };
    for (const Case& c : cases)
    {
        host::SceneSpec scene;
        std::string error;
        EXPECT_FALSE(host::ParseScene(c.text, "scene.json", testsupport::Vocabulary(), scene, error));
        EXPECT_EQ(error.find_first_of("\n\t\r\x01"), std::string::npos) << error;
        EXPECT_NE(error.find(c.expected), std::string::npos) << error;
    }
}
