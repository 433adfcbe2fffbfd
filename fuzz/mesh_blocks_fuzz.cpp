// Reads each input as a mesh file through the file reader, a few bytes at a time, and from memory:
// both must give the same mesh or the same error. The first byte chooses the format (its low two
// bits: OBJ, OFF, PLY, STL) and the block size (the rest: 1 to 64 bytes), so that lines, records
// and "\r\n" fall across reads everywhere; the other bytes are the file.
#include "MeshImport.h"

#include <cstdint>
#include <cstdlib>
#include <string>
#include <sys/mman.h>
#include <unistd.h>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    if (size == 0)
        return 0;
    static const host::MeshFormat kFormats[] = {host::MeshFormat::OBJ, host::MeshFormat::OFF,
                                                host::MeshFormat::PLY, host::MeshFormat::STL};
    static const char* const kNames[] = {"fuzz.obj", "fuzz.off", "fuzz.ply", "fuzz.stl"};
    static const int fd = ::memfd_create("mesh", MFD_CLOEXEC);
    if (fd < 0)
        std::abort();
    const host::MeshFormat format = kFormats[data[0] & 3];
    const std::string name = kNames[data[0] & 3];
    const std::size_t block = 1 + (data[0] >> 2);
    const char* file = reinterpret_cast<const char*>(data + 1);
    const std::size_t fileSize = size - 1;
    if (::ftruncate(fd, 0) != 0 || ::pwrite(fd, file, fileSize, 0) != ssize_t(fileSize))
        std::abort();

    host::PlainMesh fromFile;
    host::PlainMesh fromMemory;
    std::string fileError;
    std::string memoryError;
    const bool readFile = host::ReadMeshFile(fd, format, name, fromFile, fileError, block);
    const bool readMemory = host::ReadMesh(file, fileSize, format, name, fromMemory, memoryError);
    if (readFile != readMemory || !(fromFile == fromMemory) || fileError != memoryError)
        std::abort();
    if (!readFile && (fileError.rfind(name + ": ", 0) != 0 || fileError.find('\n') != std::string::npos))
        std::abort();
    return 0;
}
