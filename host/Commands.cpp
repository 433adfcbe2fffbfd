#include "Commands.h"

#include "AtomicFile.h"
#include "DescriptionListing.h"
#include "FileNames.h"
#include "GeneratorParameters.h"
#include "MeshImport.h"
#include "ParameterWords.h"
#include "Picture.h"
#include "PluginLoader.h"
#include "ResultChecks.h"
#include "ResultWriters.h"
#include "SceneCapture.h"
#include "SceneFile.h"
#include "SceneResults.h"
#include "ViewportDraw.h"

#include "sdk/sdk.h"

#include <algorithm>
#include <cctype>
#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iomanip>
#include <map>
#include <new>
#include <sstream>

namespace host
{

namespace
{

constexpr int kExitFailed = 1;
constexpr int kExitUsage = 2;

// "saved PATH" once the scene is saved (nothing when path is empty), written piece by piece: the
// file is in place, so nothing may run out of memory now.
void WriteSavedLine(std::ostream& out, const std::string& path)
{
    if (path.empty())
        return;
    out << "saved ";
    WriteShownFileName(out, path);
    out << "\n";
}

// A scene of one generator with its defaults, for a command given no input.
SceneSpec NewGeneratorScene()
{
    SceneSpec scene;
    ObjectSpec generator;
    generator.kind = ObjectKind::GENERATOR;
    generator.name = "QAV Wireloom";
    scene.AddObject(std::move(generator), -1);
    return scene;
}

// One loaded plug-in, the scene and its document; the document goes before the library does.
class Session
{
public:
    ~Session() { document.Free(); }

    // Loads and starts the plug-in and reads its vocabulary. On failure err has the line and the
    // exit code is returned; 0 when all went well.
    int Load(const SceneCommandOptions& options, std::ostream& err)
    {
        std::string error;
        if (!PluginLibraryExists(options.pluginPath, error))
        {
            err << "wireloom-host: " << error << "\n";
            return kExitFailed;
        }
        const Int32 version =
            options.hostVersion > 0 ? options.hostVersion : DefaultHostVersionForLibrary(options.pluginPath);
        if (version <= 0)
        {
            err << "wireloom-host: " << ShownFileName(options.pluginPath)
                << ": cannot tell the library's host generation from its name; give --host-version\n";
            return kExitUsage;
        }
        if (!plugin.Open(options.pluginPath, error) || !plugin.Start(version, error))
        {
            const std::string library = ShownFileName(options.pluginPath);
            err << "wireloom-host: " << (error.rfind(library, 0) == 0 ? "" : library + ": ") << error << "\n";
            return kExitFailed;
        }
        ClearConsoleLines();
        vocabulary = LoadVocabulary(plugin.GetDirectory(), kGeneratorPluginId);
        return 0;
    }

    // Once the plug-in is loaded: reads the input, applies the overrides and builds the document.
    // On failure err has the line and the exit code is returned; 0 when all went well.
    int Open(const SceneCommandOptions& options, std::ostream& err)
    {
        std::string error;
        std::vector<ParameterSetting> overrides;
        for (const std::string& argument : options.sets)
        {
            ParameterSetting setting;
            if (!ParseOverride(argument, vocabulary, setting, error))
            {
                err << "wireloom-host: " << error << "\n";
                return kExitUsage;
            }
            overrides.push_back(std::move(setting));
        }
        if (options.input.empty())
            scene = NewGeneratorScene();
        else if (!LoadInput(options.input, vocabulary, scene, error))
        {
            err << "wireloom-host: " << error << "\n";
            return kExitFailed;
        }
        // A mesh file has no view: it gets the picture's, so that the view tests see what the
        // picture shows.
        if (IsMeshFile(options.input) && !SetFittedView(scene, PictureOptions(), options.input, error))
        {
            err << "wireloom-host: " << error << "\n";
            return kExitFailed;
        }
        if (!ApplyOverrides(scene, overrides, error))
        {
            err << "wireloom-host: " << error << "\n";
            return kExitUsage;
        }
        if (!document.Build(scene, vocabulary.symbols, error))
        {
            err << "wireloom-host: " << error << "\n";
            return document.CommandLineFault() ? kExitUsage : kExitFailed;
        }
        NoteNumbersOutOfRange(overrides, err);
        // Only a save reads the scene's meshes again (its selections count their polygons).
        if (options.savePath.empty())
            ReleaseMeshes(scene);
        return 0;
    }

    // Once the document is built: a warning on err for each number, of the scene file or of
    // overrides (--set), outside the range of the panel as the generators show it once every value
    // is set; a file's value against its generator's panel, a --set against the first panel that
    // shows its parameter. A parameter those panels hide gets no note, and no other state of the
    // description is explored for one.
    void NoteNumbersOutOfRange(const std::vector<ParameterSetting>& overrides, std::ostream& err) const
    {
        std::vector<ParameterForm> panels;
        for (Int32 index : document.Generators())
        {
            const std::vector<ParameterSetting>& settings =
                scene.objects[std::size_t(index)].generator.parameters;
            if (std::none_of(settings.begin(), settings.end(),
                             [](const ParameterSetting& setting) { return !setting.written.empty(); }))
                continue;
            const std::vector<ParameterForm> panel = PanelForms(document.Object(index));
            for (const ParameterSetting& setting : settings)
                if (!setting.fromCommandLine && !setting.written.empty())
                {
                    const std::string note = RangeNote(
                        panel, setting, ObjectPlace(scene, index) + ".parameters." + setting.symbol);
                    if (!note.empty())
                        err << "wireloom-host: warning: " << note << "\n";
                }
            panels.insert(panels.end(), panel.begin(), panel.end());
        }
        for (const ParameterSetting& setting : overrides)
        {
            const std::string note = RangeNote(panels, setting, {});
            if (!note.empty())
                err << "wireloom-host: warning: " << note << "\n";
        }
    }

    void Evaluate() { document.Document()->ExecutePasses(); }

    // The scene index of the first object whose last evaluation ran out of memory; -1 for none.
    Int32 ShortOfMemory() const
    {
        const Int32 count = std::min(document.ObjectCount(), Int32(scene.objects.size()));
        for (Int32 index = 0; index < count; ++index)
            if (RanOutOfMemoryInEvaluation(document.Object(index)))
                return index;
        return -1;
    }

    // The saved scene's text, checked by reading it back, so that a file that would not load is
    // never written. False with error set.
    bool SaveText(const std::string& path, std::string& text, std::string& error) const
    {
        SceneSpec saved;
        if (!CaptureScene(scene, document, vocabulary.symbols, saved, error))
            return false;
        // A reader of path resolves relative names from path's folder: they serve only where the
        // file lands there.
        const bool relative = WritesBesideItsName(path);
        const std::filesystem::path folder =
            relative ? std::filesystem::absolute(path).parent_path() : std::filesystem::path();
        for (const ObjectSpec& object : saved.objects)
            if (object.kind == ObjectKind::MESH && !object.mesh.file.empty())
            {
                const std::string file = SavedMeshFile(object.mesh, folder);
                if (!IsUtf8(file))
                {
                    error = ShownFileName(path) + ": the scene cannot be saved: object " +
                            QuotedName(object.name) + ": the name of its mesh file, " +
                            ShownFileName(object.mesh.resolvedFile) +
                            ", is not UTF-8, and a scene file holds UTF-8 text only";
                    return false;
                }
            }
        text = SceneToText(saved, path, relative);
        SceneSpec check;
        if (!ParseScene(text, path, vocabulary, check, error))
        {
            error = ShownFileName(path) + ": the scene cannot be saved: " + error;
            return false;
        }
        return true;
    }

    std::string Name(Int32 index) const { return scene.objects[std::size_t(index)].name; }

    LoadedPlugin plugin;
    ParameterVocabulary vocabulary;
    SceneSpec scene;
    SceneDocument document;
};

// Memory running out during a command: the host core's record of failed allocations when the
// command began, and the phase the command is in, for the one line that ends it then.
class MemoryCheck
{
public:
    // input: the command's input file (empty: none), which the line names once the plug-in is
    // loaded; outcome: what the line ends with (what the command leaves undone). Both must outlive
    // the check.
    MemoryCheck(const std::string& input, const char* outcome)
        : outcome(outcome), _failures(GetAllocationFailureCount()), _input(input)
    {
    }

    // Whether an allocation failed since the command began.
    bool RanOut() const { return GetAllocationFailureCount() != _failures; }

    // Prints the line: the object whose evaluation ran out of memory when session names one, else
    // the input and the phase. Written in pieces, so that it needs next to no memory. Returns
    // kExitOutOfMemory.
    int Report(const Session& session, std::ostream& err) const
    {
        const Int32 index = phase == kLoading || phase == kReading ? -1 : session.ShortOfMemory();
        if (index < 0)
            return ReportMemoryRanOut(err, phase == kLoading ? *_plugin : _input, phase, outcome);
        err << "wireloom-host: "
            << ((session.document.Object(index)->GetInfo() & OBJECT_GENERATOR) ? "generator " : "deformer ");
        WriteQuotedName(err, session.scene.objects[std::size_t(index)].name);
        err << ": memory ran out while it was evaluated; " << outcome << "\n";
        return kExitOutOfMemory;
    }

    // The first phase: the plug-in at path (which must outlive the check) is loaded.
    void Loading(const std::string& path)
    {
        phase = kLoading;
        _plugin = &path;
    }

    static constexpr const char* kLoading = "loading the plug-in";
    static constexpr const char* kReading = "reading the input";
    const char* phase = kReading;
    const char* outcome;

private:
    Int64 _failures;
    const std::string& _input;
    const std::string* _plugin = nullptr;
};

// Opens session as the command's first step (memory's phase: loading the plug-in, then reading
// the input); a failure that memory running out explains is reported as such. 0 when all went
// well, else the exit code (its line printed).
int OpenSession(Session& session, const SceneCommandOptions& options, MemoryCheck& memory, std::ostream& err)
{
    std::ostringstream lines;
    memory.Loading(options.pluginPath);
    int code = session.Load(options, lines);
    if (code == 0 && !memory.RanOut())
    {
        memory.phase = MemoryCheck::kReading;
        code = session.Open(options, lines);
    }
    if (memory.RanOut())
        return memory.Report(session, err);
    err << lines.str();
    return code;
}

constexpr const char* kCheckingTheSave = "checking where the scene is saved";

// The names a run writes into its output folder.
const char* const kOutputNames[] = {"result.json", "result.obj", "picture.svg", "picture.png"};

// Why a save at path must not be made, as a bad argument: it would replace a mesh file the scene
// reads (by any name: links and hard links are seen through), the output folder or a file of the
// set the run writes (outDir; empty for a command that writes none), or it would be read back as a
// mesh, so that the scene could never load by its name. Empty when it may.
std::string SaveConflict(const std::string& path, const SceneSpec& scene, const std::string& outDir)
{
    const std::string save = "--save " + ShownFileName(path) + ": ";
    if (IsMeshFile(path))
    {
        const std::filesystem::path name(path);
        return save + "a name ending in " + ShownFileName(name.extension().string()) +
               " is read back as a mesh file, so the scene could not be loaded by it; give a name such as " +
               ShownFileName(name.stem().string() + ".json");
    }
    for (std::size_t k = 0; k < scene.objects.size(); ++k)
    {
        const MeshSpec& mesh = scene.objects[k].mesh;
        if (scene.objects[k].kind != ObjectKind::MESH || mesh.resolvedFile.empty() ||
            !SameFile(path, mesh.resolvedFile))
            continue;
        return save + "that would replace " +
               (scene.fromMeshFile ? "the input mesh file " + ShownFileName(mesh.resolvedFile)
                                   : "the mesh file " + ShownFileName(mesh.resolvedFile) + ", which " +
                                         ObjectPlace(scene, Int32(k)) + " reads");
    }
    std::filesystem::path out, saved;
    std::string why;
    if (outDir.empty() || !ResolvePath(outDir, out, why))
        return {};
    for (const char* name : kOutputNames)
        if (SameFile(path, (out / name).string()))
            return save + "that would replace " +
                   ShownFileName((std::filesystem::path(outDir) / name).string()) + ", which this run writes";
    // The folder itself, or one holding it, which the run makes when it is missing.
    if (ResolvePath(path, saved, why) &&
        std::mismatch(saved.begin(), saved.end(), out.begin(), out.end()).first == saved.end())
        return save + "that would replace " + (saved == out ? "" : "a folder holding ") +
               "the output folder " + ShownFileName(outDir) + ", which this run writes";
    return {};
}

// Checks the save of options, once the scene is read and before anything is evaluated or written
// (outputs: whether the command writes an output folder): a conflict is a bad argument, a target
// that cannot be written a failed file. 0, or the exit code with its line printed.
int CheckSave(const SceneCommandOptions& options, const SceneSpec& scene, bool outputs, std::ostream& err)
{
    if (options.savePath.empty())
        return 0;
    const std::string outDir = outputs ? options.outDir : std::string();
    const std::string conflict = SaveConflict(options.savePath, scene, outDir);
    if (!conflict.empty())
    {
        err << "wireloom-host: " << conflict << "\n";
        return kExitUsage;
    }
    std::filesystem::path madeBefore;
    std::string error;
    if (outputs && !ResolvePath(outDir, madeBefore, error))
        madeBefore.clear();
    if (!CheckWriteTarget(options.savePath, madeBefore, error))
    {
        err << "wireloom-host: " << error << "\n";
        return kExitFailed;
    }
    return 0;
}

// Objects (not caches) and tags of the document.
void CountObjectsAndTags(BaseDocument* doc, Int32& objects, Int32& tags)
{
    objects = tags = 0;
    std::vector<BaseObject*> stack;
    for (BaseObject* op = doc->GetFirstObject(); op; op = op->GetNext())
        stack.push_back(op);
    while (!stack.empty())
    {
        BaseObject* op = stack.back();
        stack.pop_back();
        ++objects;
        for (BaseTag* tag = op->GetFirstTag(); tag; tag = tag->GetNext())
            ++tags;
        for (BaseObject* child = op->GetDown(); child; child = child->GetNext())
            stack.push_back(child);
    }
}

// Wall-clock time of the phases of a command, printed on request.
class PhaseClock
{
public:
    explicit PhaseClock(bool enabled) : _enabled(enabled), _start(Clock::now()), _mark(_start) {}

    // Closes the phase that began at the previous mark and prints it as "stats: NAME: S s".
    void Lap(const char* name, std::ostream& err)
    {
        const Clock::time_point now = Clock::now();
        Print(name, now - _mark, err);
        _mark = now;
    }
    void Total(std::ostream& err) const { Print("total", Clock::now() - _start, err); }

private:
    using Clock = std::chrono::steady_clock;
    void Print(const char* name, Clock::duration spent, std::ostream& err) const
    {
        if (_enabled)
            err << "stats: " << name << ": " << std::fixed << std::setprecision(3)
                << std::chrono::duration<double>(spent).count() << " s\n";
    }

    bool _enabled;
    Clock::time_point _start;
    Clock::time_point _mark;
};

// "1 spline", "3 splines".
std::string Counted(Int64 count, const char* noun)
{
    return std::to_string(count) + " " + noun + (count == 1 ? "" : "s");
}

// What a generator made: splines, their segments (runs) and points.
struct MadeCounts
{
    Int64 splines = 0;
    Int64 runs = 0;
    Int64 points = 0;
};

MadeCounts CountMade(const GeneratorResult& result)
{
    MadeCounts made;
    for (const ResultObject& object : result.objects)
        if (object.type == "spline")
        {
            ++made.splines;
            made.runs += Int64(object.segments.size());
            made.points += Int64(object.points.size());
        }
    return made;
}

// The summary line of a generator's result: what it returned and what that holds.
std::string ResultSummary(const GeneratorResult& result)
{
    if (result.objects.empty())
        return "no result";
    const MadeCounts made = CountMade(result);
    const std::string& root = result.objects[0].type;
    std::string text = root == "spline"
                           ? "a spline"
                           : "a " + root + " object holding " +
                                 (made.splines == 0 ? "no splines" : Counted(made.splines, "spline"));
    if (made.splines > 0)
        text += " (" + Counted(made.runs, "run") + ", " + Counted(made.points, "point") + ")";
    return text;
}

// The name of the generator's mode as its cycle shows it ("Edge" for MODE_EDGE), from the
// plug-in's enumeration; "mode N" for a value it does not name.
std::string ModeName(BaseObject* op, const ParameterVocabulary& vocabulary)
{
    const auto id = vocabulary.symbols.values.find("WIRELOOM_MODE");
    const Int32 mode =
        id == vocabulary.symbols.values.end() ? 0 : op->GetDataInstance()->GetInt32(id->second);
    const std::string* member = vocabulary.MemberOf("WIRELOOM_MODE", mode);
    if (!member || member->size() <= 5)
        return "mode " + std::to_string(mode);
    std::string name = member->substr(member->find('_') + 1);
    for (std::size_t k = 1; k < name.size(); ++k)
        name[k] = char(std::tolower(static_cast<unsigned char>(name[k])));
    return name;
}

// Peak resident memory of this program so far, in bytes: the kernel's high-water mark of its own
// memory (VmHWM), not ru_maxrss, which keeps the peak of whatever process ran before the exec.
// -1 when the system does not tell.
Int64 PeakResidentBytes()
{
    std::ifstream status("/proc/self/status");
    std::string line;
    while (std::getline(status, line))
        if (line.rfind("VmHWM:", 0) == 0)
        {
            const long long kilobytes = std::strtoll(line.c_str() + 6, nullptr, 10);
            return kilobytes > 0 ? Int64(kilobytes) * 1024 : -1;
        }
    return -1;
}

} // namespace

int ReportMemoryRanOut(std::ostream& err, const std::string& name, const char* phase, const char* outcome)
{
    err << "wireloom-host: ";
    if (!name.empty())
    {
        WriteShownFileName(err, name);
        err << ": ";
    }
    err << "memory ran out while " << phase << "; " << outcome << "\n";
    return kExitOutOfMemory;
}

std::string PictureCaption(const std::string& input, const ResultTree& tree, const SceneDocument& document,
                           const ParameterVocabulary& vocabulary)
{
    std::string text = std::filesystem::path(input).filename().string();
    const std::vector<Int32>& generators = document.Generators();
    for (std::size_t g = 0; g < generators.size() && g < tree.generators.size(); ++g)
    {
        const MadeCounts made = CountMade(tree.generators[g]);
        text += std::string(g == 0 ? ": " : "; ") + tree.generators[g].name + " (" +
                ModeName(document.Object(generators[g]), vocabulary) +
                " mode): " + Counted(made.runs, "run") + ", " + Counted(made.points, "point");
    }
    return text;
}

std::vector<std::string> GeneratorWarnings(const std::string& input, const SceneSpec& scene,
                                           const SceneDocument& document, const SymbolTable& symbols)
{
    const std::map<std::string, Int32>& values = symbols.values;
    const auto read = [&](BaseObject* op, const char* symbol)
    {
        const auto id = values.find(symbol);
        return id == values.end() ? Int64(0) : Int64(op->GetDataInstance()->GetInt32(id->second));
    };
    const auto edge = values.find("MODE_EDGE");
    std::vector<std::string> lines;
    for (Int32 index : document.Generators())
    {
        BaseObject* op = document.Object(index);
        const std::string who =
            "wireloom-host: warning: generator " + QuotedName(scene.objects[std::size_t(index)].name) + ": ";
        if (read(op, "WIRELOOM_POINT_CAP_EXCEEDED") != 0)
        {
            // The Override button sets the cap to the points required: twice the elements used in
            // Edge mode (edges), four times in the others (polygons).
            const bool edgeMode = edge != values.end() && read(op, "WIRELOOM_MODE") == edge->second;
            const std::string required =
                std::to_string(read(op, "WIRELOOM_POINTS_REQUIRED") * (edgeMode ? 2 : 4));
            lines.push_back(who + "point cap exceeded: " + required + " points required, cap " +
                            std::to_string(read(op, "WIRELOOM_POINT_CAP")) +
                            ", the result is incomplete; lift the cap with --set WIRELOOM_POINT_CAP=" +
                            required + " (or wireloom-host press " + ShownFileName(input) +
                            " WIRELOOM_OVERRIDE_POINT_CAP --save SCENE.json)");
        }
        const Int64 selfReference = read(op, "WIRELOOM_SELF_REFERENCE_COUNT");
        if (selfReference >= 3)
            lines.push_back(
                who + "a field of its field list depends on the generator itself (self-reference count " +
                std::to_string(selfReference) +
                "), so its nested evaluation used no field weights; take that field out of "
                "WIRELOOM_FIELDS");
    }
    return lines;
}

namespace
{

// RunScene on an opened session; memory tracks the phase.
int RunOpenedScene(Session& session, MemoryCheck& memory, const SceneCommandOptions& options,
                   PhaseClock& clock, std::ostream& out, std::ostream& err)
{
    memory.phase = "evaluating the scene";
    session.Evaluate();
    // A generator that went on with less after an allocation failed gave a short result.
    if (memory.RanOut())
        return memory.Report(session, err);
    clock.Lap("evaluate", err);
    for (const ConsoleLine& line : GetConsoleLines())
        out << "console: " << line.text.GetStdString() << "\n";
    ClearConsoleLines();

    // Everything is worked out before the first file is written.
    memory.phase = "drawing the picture";
    std::string error;
    const auto fail = [&]
    {
        if (memory.RanOut())
            return memory.Report(session, err);
        err << "wireloom-host: " << error << "\n";
        return kExitFailed;
    };
    const std::filesystem::path dir(options.outDir);
    const ResultTree tree = CollectResults(session.scene, session.document, session.vocabulary.symbols);
    error = NonFiniteResult(tree, session.scene, session.document.Generators());
    if (!error.empty())
        return fail();
    const ViewportDrawing viewport = DrawViewport(session.document.Document());
    const std::vector<PictureMesh> meshes = ScenePolygonObjects(session.document);
    PictureImages images;
    {
        PictureOptions picture;
        SetPictureCamera(session.scene, session.document, picture);
        // A scene without a view is seen through one fitted to its content; when none can be, the
        // scene is at fault, not the picture.
        std::string why;
        if (!picture.hasCamera)
        {
            picture.hasCamera =
                FitCamera(tree, meshes, Float(picture.width) / Float(picture.height), picture.camera, why);
            if (!picture.hasCamera)
            {
                error = ShownFileName(options.input) + ": no view shows the content: " + why;
                return fail();
            }
        }
        picture.viewport = &viewport;
        picture.caption = PictureCaption(options.input, tree, session.document, session.vocabulary);
        if (!RenderPicture(tree, meshes, picture, true, true, ShownFileName((dir / "picture.svg").string()),
                           images, error))
            return fail();
    }
    clock.Lap("picture", err);
    memory.phase = "writing the results";
    std::string savedText;
    // The save is checked again as the writing starts: a save that will be refused leaves the
    // output folder as it was.
    if (const int code = CheckSave(options, session.scene, true, err))
        return code;
    if (!options.savePath.empty() && !session.SaveText(options.savePath, savedText, error))
        return fail();
    // What is reported afterwards is made now, so that once the old set is replaced nothing can
    // run out of memory but the scene's save and --stats' figures.
    const std::vector<std::string> warnings =
        GeneratorWarnings(options.input, session.scene, session.document, session.vocabulary.symbols);
    std::string summary;
    for (const GeneratorResult& result : tree.generators)
        summary += "generator " + QuotedName(result.name) + ": " + ResultSummary(result) + "\n";
    if (!viewport.IsEmpty())
        summary += "viewport: " + std::to_string(viewport.handles.size()) + " handles, " +
                   std::to_string(viewport.lines.size()) + " lines\n";
    summary += "wrote " + ShownFileName((dir / "result.json").string()) + ", " +
               ShownFileName((dir / "result.obj").string()) + ", " +
               ShownFileName((dir / "picture.svg").string()) + ", " +
               ShownFileName((dir / "picture.png").string()) + "\n";
    if (memory.RanOut())
        return memory.Report(session, err);

    // The new set replaces the output folder whole; the saved scene follows it.
    OutputFolder folder(options.outDir);
    const auto json = [&](int fd) { return WriteResultJsonTo(tree, fd); };
    const auto obj = [&](int fd) { return WriteResultObjTo(tree, fd); };
    if (!folder.Begin(error) || !folder.Write("result.json", json, error) ||
        !folder.Write("result.obj", obj, error) || !folder.Write("picture.svg", images.svg, error) ||
        !folder.Write("picture.png", images.png, error))
        return fail();
    // The last look before the old set is replaced.
    if (memory.RanOut())
        return memory.Report(session, err);
    if (!folder.Publish(error))
        return fail();
    memory.phase = "saving the scene";
    memory.outcome = "the results were written, the scene was not saved";
    // What the run wrote, once the new set is in place; said before a failed save's fault too,
    // whether a file or memory failed it, as press says what it did. Its lines are made already.
    const auto tellWritten = [&]
    {
        for (const std::string& line : warnings)
            err << line << "\n";
        out << summary;
    };
    bool saved = true;
    try
    {
        // What was printed comes first, should the save go to a standard stream.
        out.flush();
        err.flush();
        saved = options.savePath.empty() || WriteFileAtomically(options.savePath, savedText, error);
    }
    catch (const std::bad_alloc&)
    {
        tellWritten();
        return memory.Report(session, err);
    }
    if (!saved)
    {
        tellWritten();
        if (memory.RanOut())
            return memory.Report(session, err);
        err << "wireloom-host: " << error << "\n";
        return kExitFailed;
    }
    clock.Lap("write results", err);
    clock.Total(err);
    memory.phase = "printing the figures";
    memory.outcome = "the results were written";
    std::stringstream figures;            // read back through its buffer, so that no copy is made
    figures.exceptions(std::ios::badbit); // whole, or memory ran out
    try
    {
        if (options.stats)
        {
            Int64 points = 0, polygons = 0;
            for (const PictureMesh& mesh : meshes)
            {
                points += mesh.object->GetPointCount();
                polygons += mesh.object->GetPolygonCount();
            }
            MadeCounts made;
            for (const GeneratorResult& result : tree.generators)
            {
                const MadeCounts one = CountMade(result);
                made.runs += one.runs;
                made.points += one.points;
            }
            const Int64 peak = PeakResidentBytes();
            figures << "stats: peak memory: ";
            if (peak < 0)
                figures << "not known (no VmHWM in /proc/self/status)\n";
            else
                figures << std::fixed << std::setprecision(1) << peak / 1048576.0 << " MB\n";
            figures << "stats: polygon objects: " << meshes.size() << " (" << Counted(points, "point") << ", "
                    << Counted(polygons, "polygon") << ")\n"
                    << "stats: made: " << Counted(made.runs, "run") << ", " << Counted(made.points, "point")
                    << "\n";
        }
    }
    catch (const std::bad_alloc&)
    {
        tellWritten();
        WriteSavedLine(out, options.savePath);
        return memory.Report(session, err);
    }
    if (options.stats)
        err << figures.rdbuf();
    tellWritten();
    WriteSavedLine(out, options.savePath);
    return 0;
}

} // namespace

int RunScene(const SceneCommandOptions& options, std::ostream& out, std::ostream& err)
{
    PhaseClock clock(options.stats);
    MemoryCheck memory(options.input, "nothing was written");
    Session session;
    try
    {
        if (const int code = OpenSession(session, options, memory, err))
            return code;
        memory.phase = kCheckingTheSave;
        if (const int code = CheckSave(options, session.scene, true, err))
            return code;
        clock.Lap("read", err);
        return RunOpenedScene(session, memory, options, clock, out, err);
    }
    catch (const std::bad_alloc&)
    {
        return memory.Report(session, err);
    }
}

namespace
{

// Loads and evaluates, then lists each generator: its panel (describe), or every parameter
// (params). The listing is printed once it is whole.
int ListGenerators(const SceneCommandOptions& options, bool everyParameter, std::ostream& out,
                   std::ostream& err)
{
    MemoryCheck memory(options.input, "nothing was listed");
    Session session;
    try
    {
        if (const int code = OpenSession(session, options, memory, err))
            return code;
        memory.phase = "evaluating the scene";
        session.Evaluate();
        ClearConsoleLines();
        if (memory.RanOut())
            return memory.Report(session, err);
        memory.phase = "listing the parameters";
        std::string listed;
        for (Int32 index : session.document.Generators())
        {
            BaseObject* op = session.document.Object(index);
            Description description;
            listed += "generator " + QuotedName(session.Name(index)) + " (" +
                      ObjectPath(session.scene, index) + ")" +
                      (everyParameter ? ", * shown in its panel now:\n" : "\n");
            if (!DescribeNode(op, description))
            {
                if (memory.RanOut())
                    return memory.Report(session, err);
                out << listed;
                err << "wireloom-host: " << ObjectPlace(session.scene, index)
                    << ": the generator gave no description\n";
                return kExitFailed;
            }
            ListingOptions listing;
            listing.vocabulary = &session.vocabulary;
            listed += everyParameter
                          ? ListParameters(DescribedForms(op), description, *op->GetDataInstance(),
                                           session.vocabulary)
                          : ListDescription(description, *op->GetDataInstance(), NodeEnabling(op), listing);
        }
        if (memory.RanOut())
            return memory.Report(session, err);
        out << listed;
        return 0;
    }
    catch (const std::bad_alloc&)
    {
        return memory.Report(session, err);
    }
}

} // namespace

int DescribeScene(const SceneCommandOptions& options, std::ostream& out, std::ostream& err)
{
    return ListGenerators(options, false, out, err);
}

int ListSceneParameters(const SceneCommandOptions& options, std::ostream& out, std::ostream& err)
{
    return ListGenerators(options, true, out, err);
}

namespace
{

// PressButton on an opened session; memory tracks the phase. The report is printed once the
// command is through.
int PressOnOpened(Session& session, MemoryCheck& memory, const SceneCommandOptions& options,
                  std::ostream& out, std::ostream& err)
{
    const SymbolTable& symbols = session.vocabulary.symbols;
    const auto symbol = symbols.values.find(options.button);
    if (symbol == symbols.values.end() || !symbols.idNames.count(symbol->second))
    {
        err << "wireloom-host: press: unknown button symbol " << QuotedName(options.button) << "\n";
        return kExitUsage;
    }
    const Int32 id = symbol->second;
    memory.phase = "evaluating the scene";
    session.Evaluate();
    ClearConsoleLines();
    if (memory.RanOut())
        return memory.Report(session, err);

    memory.phase = "pressing the button";
    std::ostringstream report;
    for (Int32 index : session.document.Generators())
    {
        BaseObject* op = session.document.Object(index);
        // A parameter that the description shows (in any state) as anything but a button cannot
        // be pressed; command ids without an entry are sent as they are.
        const Int32 dtype = DescribedType(op, id, true);
        if (dtype != 0 && dtype != DTYPE_BUTTON)
        {
            out << report.str();
            err << "wireloom-host: press: " << options.button << " is not a button\n";
            return kExitUsage;
        }
        const BaseContainer before = *op->GetDataInstance();
        Int32 objectsBefore = 0;
        Int32 tagsBefore = 0;
        CountObjectsAndTags(session.document.Document(), objectsBefore, tagsBefore);
        const Int32 cacheBefore = op->GetDirty(DIRTYFLAGS::CACHE);
        DescriptionCommand command;
        command.id = DescID(DescLevel(id, DTYPE_BUTTON, 0));
        op->Message(MSG_DESCRIPTION_COMMAND, &command);
        // As after a parameter edit: what the command wrote into the container counts as a
        // change, so the next evaluation rebuilds.
        op->SetDirty(DIRTYFLAGS::DATA);
        session.Evaluate();
        if (memory.RanOut())
            return memory.Report(session, err);
        const bool rebuilt = op->GetDirty(DIRTYFLAGS::CACHE) != cacheBefore;
        Int32 objectsAfter = 0;
        Int32 tagsAfter = 0;
        CountObjectsAndTags(session.document.Document(), objectsAfter, tagsAfter);
        report << "generator " << QuotedName(session.Name(index)) << ": pressed " << options.button
               << ": parameters " << (before == *op->GetDataInstance() ? "unchanged" : "changed")
               << ", result " << (rebuilt ? "rebuilt" : "kept") << ", " << objectsAfter - objectsBefore
               << " objects and " << tagsAfter - tagsBefore << " tags added\n";
    }
    const std::vector<std::string> warnings =
        GeneratorWarnings(options.input, session.scene, session.document, session.vocabulary.symbols);
    for (const ConsoleLine& line : GetConsoleLines())
        report << "console: " << line.text.GetStdString() << "\n";
    ClearConsoleLines();
    const std::string reported = report.str();

    if (!options.savePath.empty())
        memory.phase = "saving the scene";
    std::string text;
    std::string error;
    if (!options.savePath.empty() && !session.SaveText(options.savePath, text, error))
    {
        if (memory.RanOut())
            return memory.Report(session, err);
        out << reported;
        for (const std::string& line : warnings)
            err << line << "\n";
        err << "wireloom-host: " << error << "\n";
        return kExitFailed;
    }
    if (memory.RanOut())
        return memory.Report(session, err);
    if (const int code = CheckSave(options, session.scene, false, err))
        return code;
    out.flush();
    err.flush();
    const bool saved = options.savePath.empty() || WriteFileAtomically(options.savePath, text, error);
    if (!saved && memory.RanOut())
        return memory.Report(session, err);
    out << reported;
    for (const std::string& line : warnings)
        err << line << "\n";
    if (!saved)
    {
        err << "wireloom-host: " << error << "\n";
        return kExitFailed;
    }
    WriteSavedLine(out, options.savePath);
    return 0;
}

} // namespace

int PressButton(const SceneCommandOptions& options, std::ostream& out, std::ostream& err)
{
    MemoryCheck memory(options.input, "nothing was written");
    Session session;
    try
    {
        if (const int code = OpenSession(session, options, memory, err))
            return code;
        memory.phase = kCheckingTheSave;
        if (const int code = CheckSave(options, session.scene, false, err))
            return code;
        return PressOnOpened(session, memory, options, out, err);
    }
    catch (const std::bad_alloc&)
    {
        return memory.Report(session, err);
    }
}

} // namespace host
