#include "MeshImport.h"

#include "MeshReaders.h"
#include "MeshText.h"

#include <algorithm>
#include <cctype>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <memory>
#include <vector>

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

// A file's bytes in the SDK's array memory, given back when it goes.
struct FileMemory
{
    explicit FileMemory(std::size_t size) : bytes(static_cast<char*>(AllocateArrayMemory(size))), size(size)
    {
    }
    ~FileMemory() { FreeArrayMemory(bytes, size); }
    FileMemory(const FileMemory&) = delete;
    FileMemory& operator=(const FileMemory&) = delete;

    char* bytes;
    std::size_t size;
};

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

bool ReadMesh(const char* data, std::size_t size, MeshFormat format, const std::string& name, PlainMesh& mesh,
              std::string& error)
{
    mesh.Clear();
    std::string fault;
    RawMesh raw;
    bool read = false;
    switch (format)
    {
    case MeshFormat::OBJ:
        read = ReadObj(data, size, raw, fault);
        break;
    case MeshFormat::OFF:
        read = ReadOff(data, size, raw, fault);
        break;
    case MeshFormat::PLY:
        read = ReadPly(data, size, raw, fault);
        break;
    case MeshFormat::STL:
        if (BinaryStlSize(data, size) == size)
            read = ReadBinaryStl(data, size, mesh, fault);
        else if (StartsWithSolid(data, size))
        {
            read = ReadAsciiStl(data, size, mesh, fault);
            // Binary headers may begin with "solid" too: one cut short reads as broken text.
            if (!read && size >= 84 && std::memchr(data, '\0', size))
                fault = "neither an ASCII STL (" + fault +
                        ") nor a binary STL (the header's triangle count needs " +
                        std::to_string(BinaryStlSize(data, size)) + " bytes, the file has " +
                        std::to_string(size) + ")";
        }
        else
            fault = "neither an ASCII STL (no \"solid\" at the start) nor a binary STL (" +
                    (size < 84
                         ? std::string("shorter than 84 bytes")
                         : "the header's triangle count needs " + std::to_string(BinaryStlSize(data, size)) +
                               " bytes, the file has " + std::to_string(size)) +
                    ")";
        break;
    }
    if (read && format != MeshFormat::STL)
        GatherMesh(raw, mesh);
    if (read && mesh.PolygonCount() == 0)
        fault = "holds no polygons";
    if (!read || mesh.PolygonCount() == 0)
    {
        error = name + ": " + fault;
        mesh.Clear();
        return false;
    }
    return true;
}

bool ImportMesh(const std::string& path, PlainMesh& mesh, std::string& error)
{
    mesh.Clear();
    MeshFormat format;
    if (!MeshFormatOf(path, format))
    {
        error = path + ": not a mesh file (.obj, .off, .ply or .stl)";
        return false;
    }
    std::error_code code;
    if (!std::filesystem::is_regular_file(path, code))
    {
        error = path + ": no such file";
        return false;
    }
    // The whole file in memory: the readers check counts against its size. The block is the
    // SDK's array memory, so that once read it serves the arrays made next.
    std::unique_ptr<std::FILE, int (*)(std::FILE*)> file(std::fopen(path.c_str(), "rb"), std::fclose);
    const std::uintmax_t size = std::filesystem::file_size(path, code);
    if (!file || code)
    {
        error = path + ": cannot be read";
        return false;
    }
    const FileMemory data{std::size_t(size)};
    if (!data.bytes || std::fread(data.bytes, 1, std::size_t(size), file.get()) != size)
    {
        error = path + ": cannot be read";
        return false;
    }
    return ReadMesh(data.bytes, std::size_t(size), format, path, mesh, error);
}

} // namespace host
