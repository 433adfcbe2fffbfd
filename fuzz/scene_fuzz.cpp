// Parses each input as a scene file. Whatever the bytes, the reader must end in a scene or in one
// line naming the file, without a crash, a hang or memory out of proportion to the input. The
// scene lies beside the OFF seeds, so that a mesh file named by a scene can be found.
#include "SceneFile.h"

#include <cstdint>
#include <cstdlib>
#include <string>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    static const host::ParameterVocabulary vocabulary = host::LoadVocabulary(WIRELOOM_SOURCE_DIR);
    static const std::string file = WIRELOOM_SOURCE_DIR "/tests/data/fuzz/mesh_off/scene.json";
    host::SceneSpec scene;
    std::string error;
    if (!host::ParseScene(std::string(reinterpret_cast<const char*>(data), size), file, vocabulary, scene,
                          error) &&
        (error.rfind(file + ": ", 0) != 0 || error.find('\n') != std::string::npos))
        std::abort();
    return 0;
}
