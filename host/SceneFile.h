// Scene files (JSON, described in docs/scene-format.md): reading with checks that name the file
// and the JSON path of every fault, writing back, and the --set overrides.
#pragma once

#include "Cycles.h"
#include "SceneModel.h"

#include <filesystem>
#include <string>
#include <vector>

namespace host
{

// Deepest nesting of objects a scene file may hold.
constexpr Int32 kMaxSceneDepth = 1000;

// Parses text as the scene file fileName: every object, tag, parameter, link and mesh is checked
// (mesh files named by the scene are read, relative to fileName's folder). False with error set
// to "FILE: JSON.PATH: what is wrong" on the first fault; scene is then unspecified.
bool ParseScene(const std::string& text, const std::string& fileName, const ParameterVocabulary& vocabulary,
                SceneSpec& scene, std::string& error);

// Reads the open file fd of size bytes (its size when opened; name stands for it) from its start
// into text, up to and with its first NUL byte, which the parse refuses where it stands. False
// with error set when a read fails (the system's reason), or when the file ends before size or
// holds more bytes (it changed while it was read).
bool ReadSceneText(int fd, std::size_t size, const std::string& name, std::string& text, std::string& error);

// Reads and parses the scene file at path; a missing or unreadable file is an error naming it.
bool LoadScene(const std::string& path, const ParameterVocabulary& vocabulary, SceneSpec& scene,
               std::string& error);

// The scene of a plain mesh file: one generator "QAV Wireloom" with default parameters whose
// only child is the mesh, named after the file. False with error naming the file when it cannot
// be read.
bool SceneFromMeshFile(const std::string& path, SceneSpec& scene, std::string& error);

// INPUT of the host's commands: a mesh file (by its extension) or else a scene file. False with
// error naming the file: a file whose text opens no JSON object or list (after a UTF-8 byte
// order mark and white space) is "FILE: neither a scene file (JSON) nor a mesh file (...)", an
// empty one "FILE: the file is empty", one of white space only "FILE: the file holds only white
// space"; any other as LoadScene or SceneFromMeshFile says.
bool LoadInput(const std::string& path, const ParameterVocabulary& vocabulary, SceneSpec& scene,
               std::string& error);

// How a saved scene names the file of mesh: relative to folder where it can be, so that the pair
// can move together; by its absolute path when folder is empty.
std::string SavedMeshFile(const MeshSpec& mesh, const std::filesystem::path& folder);

// The scene as a scene file to be written at targetPath: mesh files are named relative to
// targetPath's folder, or by their absolute paths when relativeFiles is false. Parsing the text
// again gives an equal scene. Every text of the scene must be UTF-8 (the JSON library's
// type_error otherwise).
std::string SceneToText(const SceneSpec& scene, const std::string& targetPath, bool relativeFiles = true);

// Writes SceneToText atomically at path. False with error naming the file when writing fails.
bool SaveScene(const SceneSpec& scene, const std::string& path, std::string& error);

// Parses one --set argument "SYMBOL=VALUE". VALUE is read as a scene file's parameter value
// (JSON) or, when it is no JSON, as an enumeration member name. False with error set on an
// unknown symbol, a bad value or a member of another cycle.
bool ParseOverride(const std::string& argument, const ParameterVocabulary& vocabulary,
                   ParameterSetting& setting, std::string& error);

// Sets each override on every generator of scene (replacing a setting of the same symbol).
// False with error set, and scene unchanged, when a link names no object or tag of the scene.
bool ApplyOverrides(SceneSpec& scene, const std::vector<ParameterSetting>& settings, std::string& error);

} // namespace host
