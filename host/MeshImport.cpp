#include "MeshImport.h"

#include "FileNames.h"
#include "MeshReaders.h"
#include "MeshText.h"

#include <algorithm>
#include <cctype>
#include <cerrno>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <fcntl.h>
#include <filesystem>
#include <sys/stat.h>
#include <unistd.h>

namespace host
{

namespace
{

std::string Lower(std::string text)
{
    std::transform(text.begin(), text.end(), text.begin(),
                   [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
    return text;
}

} // namespace

bool MeshFormatOf(const std::string& path, MeshFormat& format)
{
    const std::string extension = Lower(std::filesystem::path(path).extension().string());
    const std::pair<const char*, MeshFormat> formats[] = {{".obj", MeshFormat::OBJ},
                                                          {".off", MeshFormat::OFF},
                                                          {".ply", MeshFormat::PLY},
                                                          {".stl", MeshFormat::STL}};
    for (const auto& known : formats)
        if (extension == known.first)
        {
            format = known.second;
            return true;
        }
    return false;
}

bool IsMeshFile(const std::string& path)
{
    MeshFormat format;
    return MeshFormatOf(path, format);
}

namespace
{

// Whether source's first 84 bytes (a binary STL's header and count) hold a zero byte, as text
// does not. Leaves source at its start.
bool HeaderHoldsZero(MeshSource& source)
{
    const char* header = source.Take(84);
    const bool zero = header && std::memchr(header, '\0', 84);
    source.Rewind();
    return zero;
}

bool ReadSource(MeshSource& source, MeshFormat format, PlainMesh& mesh, std::string& fault)
{
    RawMesh raw;
    bool read = false;
    switch (format)
    {
    case MeshFormat::OBJ:
        read = ReadObj(source, raw, fault);
        break;
    case MeshFormat::OFF:
        read = ReadOff(source, raw, fault);
        break;
    case MeshFormat::PLY:
        read = ReadPly(source, raw, fault);
        break;
    case MeshFormat::STL:
    {
        const std::uint64_t binarySize = BinaryStlSize(source);
        const std::string binary = source.Size() < 84
                                       ? std::string("shorter than 84 bytes")
                                       : "the header's triangle count needs " + std::to_string(binarySize) +
                                             " bytes, the file has " + std::to_string(source.Size());
        if (binarySize != 0 && binarySize == source.Size())
            return ReadBinaryStl(source, mesh, fault);
        if (!StartsWithSolid(source))
        {
            fault = "neither an ASCII STL (no \"solid\" at the start) nor a binary STL (" + binary + ")";
            return false;
        }
        // Binary headers may begin with "solid" too: one cut short reads as broken text.
        const bool zero = HeaderHoldsZero(source);
        if (ReadAsciiStl(source, mesh, fault))
            return true;
        if (zero)
            fault = "neither an ASCII STL (" + fault + ") nor a binary STL (" + binary + ")";
        return false;
    }
    }
    if (read)
        GatherMesh(raw, mesh);
    return read;
}

// ReadSource with the fault put as one line naming the file, and mesh left empty on failure.
bool ReadNamedSource(MeshSource& source, MeshFormat format, const std::string& name, PlainMesh& mesh,
                     std::string& error)
{
    mesh.Clear();
    std::string fault;
    const bool read = source.Size() > 0 && ReadSource(source, format, mesh, fault);
    const std::string shown = ShownFileName(name);
    if (source.Size() == 0)
        error = shown + ": the file is empty";
    else if (source.CutShort() && source.ReadError() != 0)
        error = shown + ": cannot be read: " + std::strerror(source.ReadError());
    else if (source.CutShort())
        error = shown + ": cannot be read: the file changed or a read failed while it was read";
    else if (!read)
        error = shown + ": " + fault;
    else if (mesh.PolygonCount() == 0)
        error = shown + ": holds no polygons";
    else
        return true;
    mesh.Clear();
    return false;
}

// What a file of mode is when it is no regular file.
std::string NotRegular(mode_t mode)
{
    const char* kind = S_ISDIR(mode)    ? "a directory"
                       : S_ISFIFO(mode) ? "a FIFO (named pipe)"
                       : S_ISCHR(mode)  ? "a character device"
                       : S_ISBLK(mode)  ? "a block device"
                       : S_ISSOCK(mode) ? "a socket"
                                        : "a special file";
    return std::string(kind) + ", not a regular file";
}

} // namespace

bool ReadMesh(const char* data, std::size_t size, MeshFormat format, const std::string& name, PlainMesh& mesh,
              std::string& error)
{
    MeshSource source(data, size);
    return ReadNamedSource(source, format, name, mesh, error);
}

bool ReadMeshFile(int fd, MeshFormat format, const std::string& name, PlainMesh& mesh, std::string& error,
                  std::size_t block)
{
    mesh.Clear();
    struct stat status;
    if (::fstat(fd, &status) != 0)
    {
        error = ShownFileName(name) + ": cannot be read: " + std::strerror(errno);
        return false;
    }
    if (!S_ISREG(status.st_mode))
    {
        error = ShownFileName(name) + ": " + NotRegular(status.st_mode);
        return false;
    }
    // The readers check counts against the size the file has now.
    MeshSource source(fd, std::size_t(status.st_size), block);
    return ReadNamedSource(source, format, name, mesh, error);
}

bool ImportMesh(const std::string& path, PlainMesh& mesh, std::string& error)
{
    mesh.Clear();
    MeshFormat format;
    if (!MeshFormatOf(path, format))
    {
        error = ShownFileName(path) + ": not a mesh file (.obj, .off, .ply or .stl)";
        return false;
    }
    // The kind of file first: opening a FIFO would wait for a writer, a device could be endless.
    struct stat status;
    if (::stat(path.c_str(), &status) != 0)
    {
        const int why = errno;
        error =
            ShownFileName(path) + (why == ENOENT ? std::string(": no such file")
                                                 : std::string(": cannot be read: ") + std::strerror(why));
        return false;
    }
    if (!S_ISREG(status.st_mode))
    {
        error = ShownFileName(path) + ": " + NotRegular(status.st_mode);
        return false;
    }
    // Not waiting either should the path have become a FIFO since: the file read checks again.
    const int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NONBLOCK);
    if (fd < 0)
    {
        error = ShownFileName(path) + ": cannot be read: " + std::strerror(errno);
        return false;
    }
    const bool read = ReadMeshFile(fd, format, path, mesh, error);
    ::close(fd);
    return read;
}

} // namespace host
