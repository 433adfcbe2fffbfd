// The host's scene commands: run (evaluate and write the results), describe (the attribute panel
// of each generator), params (every parameter and what it takes) and press (a button command,
// then save).
#pragma once

#include "Cycles.h"
#include "ResultTree.h"
#include "SceneDocument.h"

#include <ostream>
#include <string>
#include <vector>

namespace host
{

struct SceneCommandOptions
{
    std::string input;             // scene file, or a mesh file (one generator with the mesh as child)
    std::string pluginPath;        // the plug-in library to load
    Int32 hostVersion = 0;         // 0: the library generation's own minimum
    std::vector<std::string> sets; // "SYMBOL=VALUE" overrides for every generator
    std::string outDir = "out";    // run: where result.json, result.obj and the pictures go
    std::string savePath;          // run, press: write the scene here afterwards (empty: no)
    std::string button;            // press: the button's parameter symbol
    bool stats = false;            // run: the time of each phase on err
};

// Exit codes: 0 done; 1 an input file, the plug-in or an output file failed; 2 a bad argument
// (unknown --set symbol or value, unknown button); 3 memory ran out (std::bad_alloc, or the host
// core's record of failed allocations grew during the command, so a result may be short). Every
// failure is one line on err naming the file (or the argument, or the generator whose evaluation
// ran out of memory) and the place; no output file is written unless everything before it
// succeeded, and each is written whole or not at all.
constexpr int kExitOutOfMemory = 3;

// Prints the line that ends a command whose memory ran out, "wireloom-host: NAME: memory ran out
// while PHASE; OUTCOME" ("NAME: " left out when name is empty), piece by piece, so that it needs
// no memory of its own; outcome says what the command left undone ("nothing was written").
// Returns kExitOutOfMemory.
int ReportMemoryRanOut(std::ostream& err, const std::string& name, const char* phase, const char* outcome);

// Loads, evaluates (BaseDocument::ExecutePasses) and writes DIR/result.json, DIR/result.obj,
// DIR/picture.svg and DIR/picture.png; with savePath also the scene with every generator's
// container. Prints one summary line per generator on out (what it returned, with its splines, runs
// and points) and the generators' warnings on err. A mesh file's scene gets the picture's fitted
// view as its view.
int RunScene(const SceneCommandOptions& options, std::ostream& out, std::ostream& err);

// The picture's caption of a run on input: the input's file name, then each generator's name, mode,
// runs (spline segments) and points.
std::string PictureCaption(const std::string& input, const ResultTree& tree, const SceneDocument& document,
                           const ParameterVocabulary& vocabulary);

// The warnings that the generators' attribute panels show after the evaluation, one line each,
// naming the generator: the point cap exceeded (with the points the build needed and how to lift
// the cap) and a field that refers back to the generator (self-reference count 3 or more). run
// and press print them on err; they change no exit code.
std::vector<std::string> GeneratorWarnings(const std::string& input, const SceneSpec& scene,
                                           const SceneDocument& document, const SymbolTable& symbols);

// Loads and evaluates, then prints each generator's description as the attribute panel shows it.
int DescribeScene(const SceneCommandOptions& options, std::ostream& out, std::ostream& err);

// Loads (an empty input: one generator with its defaults) and evaluates, then lists every
// parameter of each generator: symbol, kind, unit, value and what --set takes.
int ListSceneParameters(const SceneCommandOptions& options, std::ostream& out, std::ostream& err);

// Loads and evaluates, sends MSG_DESCRIPTION_COMMAND with the button's DescID to every generator,
// evaluates again, reports what changed on out, and saves the scene when savePath is given.
int PressButton(const SceneCommandOptions& options, std::ostream& out, std::ostream& err);

} // namespace host
