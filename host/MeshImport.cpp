#include "MeshImport.h"

#include "FileNames.h"
#include "MeshReaders.h"
#include "MeshText.h"

#include <algorithm>
#include <cctype>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <filesystem>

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

// A reader's outcome read: false with the source's refusal as the fault when the text ended at
// a NUL byte or an overlong line (which the reader took for the end of the file).
bool Outcome(const MeshSource& source, bool read, std::string& fault)
{
    if (source.Refusal().empty())
        return read;
    fault = source.Refusal();
    return false;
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
        if (Outcome(source, ReadAsciiStl(source, mesh, fault), fault))
            return true;
        if (zero)
            fault = "neither an ASCII STL (" + fault + ") nor a binary STL (" + binary + ")";
        return false;
    }
    }
    read = Outcome(source, read, fault);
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
        error = CannotBeRead(name, source.ReadError());
    else if (source.CutShort())
        error = ChangedWhileRead(name);
    else if (!read)
        error = shown + ": " + fault;
    else if (mesh.PolygonCount() == 0)
        error = shown + ": holds no polygons";
    else
        return true;
    mesh.Clear();
    return false;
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
    std::size_t size = 0;
    if (!RegularFileSize(fd, name, size, error))
        return false;
    // The readers check counts against the size the file has now; a file that has another size
    // by the end of the read changed while it was read.
    MeshSource source(fd, size, block);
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
    const OpenFile file(OpenRegularFile(path, error));
    return file.Descriptor() >= 0 && ReadMeshFile(file.Descriptor(), format, path, mesh, error);
}

} // namespace host
