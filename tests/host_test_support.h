// Shared helpers of the host's file tests: a temporary folder, the plug-in's parameter
// vocabulary, mesh files (mesh_files.h), plain meshes of the shared primitive builders, and the
// host's commands run in this process or as the built program.
#pragma once

#include "Commands.h"
#include "Cycles.h"
#include "PlainMesh.h"
#include "ResultTree.h"
#include "SceneDocument.h"
#include "SceneFile.h"
#include "SdkMeshes.h"
#include "mesh_files.h"
#include "test_support.h"

#include <cstdio>
#include <cstdlib>
#include <deque>
#include <filesystem>
#include <fstream>
#include <map>
#include <sstream>
#include <string>
#include <sys/wait.h>
#include <unistd.h>

namespace testsupport
{

// A folder of its own per test, removed afterwards.
class TempFolder
{
public:
    TempFolder()
    {
        const auto* info = ::testing::UnitTest::GetInstance()->current_test_info();
        std::string name =
            "wireloom-" + std::to_string(::getpid()) + "-" + info->test_suite_name() + "-" + info->name();
        for (char& c : name)
            c = c == '/' ? '_' : c;
        _path = std::filesystem::temp_directory_path() / name;
        std::filesystem::remove_all(_path);
        std::filesystem::create_directories(_path);
    }
    ~TempFolder()
    {
        std::error_code code;
        std::filesystem::remove_all(_path, code);
    }
    // Path of name inside the folder.
    std::string operator/(const std::string& name) const { return (_path / name).string(); }
    const std::filesystem::path& Path() const { return _path; }
    // Writes text to name and returns its path.
    std::string Write(const std::string& name, const std::string& text) const
    {
        const std::string file = *this / name;
        std::ofstream(file, std::ios::binary) << text;
        return file;
    }

private:
    std::filesystem::path _path;
};

// piece written times times over.
inline std::string Repeated(const std::string& piece, std::size_t times)
{
    std::string out;
    out.reserve(piece.size() * times);
    for (std::size_t i = 0; i < times; ++i)
        out += piece;
    return out;
}

inline std::string ReadFile(const std::string& path)
{
    std::ifstream in(path, std::ios::binary);
    std::ostringstream text;
    text << in.rdbuf();
    return text.str();
}

// The files of an output folder, name to content.
using FileSet = std::map<std::string, std::string>;

// The files directly in dir (none when it is missing).
inline FileSet ReadSet(const std::filesystem::path& dir)
{
    FileSet set;
    std::error_code code;
    for (std::filesystem::directory_iterator it(dir, code), end; !code && it != end; it.increment(code))
        set[it->path().filename().string()] = ReadFile(it->path().string());
    return set;
}

// What an output folder holds before a run that may fail: an older result and a note of the
// user's, which a run carries over.
inline const FileSet kOldOutputSet = {{"result.json", "{\"old\": true}\n"}, {"notes.txt", "kept\n"}};

// Makes dir hold exactly the files of set.
inline void WriteSet(const FileSet& set, const std::filesystem::path& dir)
{
    std::filesystem::remove_all(dir);
    std::filesystem::create_directories(dir);
    for (const auto& [name, content] : set)
        std::ofstream(dir / name, std::ios::binary) << content;
}

// The path of the example file name in the source tree's examples/ folder.
inline std::string ExamplePath(const std::string& name)
{
    return std::string(WIRELOOM_SOURCE_DIR) + "/examples/" + name;
}

// A command's exit code, standard output and error output.
struct Outcome
{
    int code = -1;
    std::string out;
    std::string err;
};

// One of the host's scene commands (host::RunScene, host::DescribeScene, host::PressButton, ...).
using SceneCommand = int (*)(const host::SceneCommandOptions&, std::ostream&, std::ostream&);

// Runs command in this process, on the built R25 library unless options name a plug-in.
inline Outcome Invoke(SceneCommand command, host::SceneCommandOptions options)
{
    if (options.pluginPath.empty())
        options.pluginPath = PluginLibrary(25);
    std::ostringstream out, err;
    Outcome outcome;
    outcome.code = command(options, out, err);
    outcome.out = out.str();
    outcome.err = err.str();
    return outcome;
}

// The built host program, beside the plug-in folder of the build.
inline std::string HostProgram()
{
    return std::string(WIRELOOM_PLUGIN_DIR) + "/../bin/wireloom-host";
}

// Runs the host program with arguments (shell words), its output caught in out.txt and err.txt of
// folder; the code is -1 when the program did not exit by itself.
inline Outcome RunProgram(const TempFolder& folder, const std::string& arguments)
{
    const int status = std::system(
        (HostProgram() + " " + arguments + " >" + folder / "out.txt" + " 2>" + folder / "err.txt").c_str());
    Outcome run;
    run.code = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    run.out = ReadFile(folder / "out.txt");
    run.err = ReadFile(folder / "err.txt");
    return run;
}

// Runs setup, then work, in a child process and gives what work returns; what setup returns
// instead when that is not empty, and a note when the child dies (out of memory, say).
template <typename Setup, typename Work> std::string InChild(Setup setup, Work work)
{
    int ends[2];
    if (::pipe(ends) != 0)
        return "no pipe";
    const pid_t child = ::fork();
    if (child == 0)
    {
        ::close(ends[0]);
        std::string result = setup();
        if (result.empty())
            result = work();
        const char* p = result.data();
        for (std::size_t left = result.size(); left > 0;)
        {
            const ssize_t wrote = ::write(ends[1], p, left);
            if (wrote <= 0)
                break;
            p += wrote;
            left -= std::size_t(wrote);
        }
        ::_exit(0);
    }
    ::close(ends[1]);
    std::string result;
    char buffer[4096];
    for (ssize_t got; (got = ::read(ends[0], buffer, sizeof buffer)) > 0;)
        result.append(buffer, std::size_t(got));
    ::close(ends[0]);
    int status = 0;
    ::waitpid(child, &status, 0);
    if (!WIFEXITED(status) || WEXITSTATUS(status) != 0)
        return "the child died (status " + std::to_string(status) + ")";
    return result;
}

// The R25 plug-in's symbols and cycles, read once.
inline const host::ParameterVocabulary& Vocabulary()
{
    static const host::ParameterVocabulary vocabulary = host::LoadVocabulary(PluginDirectory(25));
    return vocabulary;
}

// The plain mesh of a polygon object made by the shared builders (MakeCube, MakeGrid, ...), which
// is freed.
inline host::PlainMesh PlainMeshOfMade(PolygonObject* op)
{
    host::PlainMesh mesh = op ? host::PlainMeshOf(*op) : host::PlainMesh();
    BaseObject::Free(op);
    return mesh;
}

// One quad, one triangle and one pentagon side by side: 8 points, corner counts 4, 3, 5.
inline host::PlainMesh MixedPolygonMesh()
{
    host::PlainMesh mesh;
    mesh.points = {{0, 0, 0}, {1, 0, 0}, {1, 1, 0},   {0, 1, 0},
                   {2, 0, 0}, {3, 0, 0}, {3.5, 1, 0}, {2.5, 2, 0}};
    mesh.AddPolygon({0, 1, 2, 3});
    mesh.AddPolygon({1, 4, 2});
    mesh.AddPolygon({4, 5, 6, 7, 2});
    return mesh;
}

// A result tree made by hand and the points and segments its splines read, which stay here (the
// tree is valid while this object lives; it is not copied, so the views keep their place).
struct HandResults
{
    HandResults() = default;
    HandResults(HandResults&&) = default;
    HandResults(const HandResults&) = delete;
    HandResults& operator=(const HandResults&) = delete;

    // Makes object a spline of points in global space, in segments of the given point counts
    // (none: a spline without segment entries, one segment of all its points).
    void SetSpline(host::ResultObject& object, std::vector<Vector> splinePoints,
                   const std::vector<Int32>& counts = {})
    {
        object.type = "spline";
        object.points = host::ResultPoints::Global(points.emplace_back(std::move(splinePoints)));
        SetSegments(object, counts);
    }
    void SetSegments(host::ResultObject& object, const std::vector<Int32>& counts)
    {
        std::vector<Segment>& kept = segments.emplace_back();
        for (Int32 count : counts)
            kept.push_back(Segment{count, object.closed});
        object.segments = host::ResultSegments::Of(kept, object.points.size());
    }

    host::ResultTree tree;
    std::deque<std::vector<Vector>> points;
    std::deque<std::vector<Segment>> segments;
};

// Scenes read from text and mapped into SDK documents, with the generator registered from this
// process's plug-in code (no library loaded), as the host would after start-up.
class HostSceneTest : public SdkTest
{
protected:
    void SetUp() override { ASSERT_TRUE(RegisterGeneratorInProcess()); }
    void TearDown() override
    {
        document.Free();
        SdkTest::TearDown();
    }

    // Parses text as "scene.json" into scene and builds document from it; false with error set.
    bool Load(const std::string& text, std::string& error)
    {
        return host::ParseScene(text, "scene.json", Vocabulary(), scene, error) &&
               document.Build(scene, Vocabulary().symbols, error);
    }
    // The SDK object of the scene object named name (fails the test when there is none).
    BaseObject* Named(const std::string& name)
    {
        const Int32 index = host::FindObject(scene, name);
        EXPECT_GE(index, 0) << name;
        return index >= 0 ? document.Object(index) : nullptr;
    }
    Int32 Id(const std::string& symbol) { return Vocabulary().symbols.values.at(symbol); }

    host::SceneSpec scene;
    host::SceneDocument document;
};

} // namespace testsupport
