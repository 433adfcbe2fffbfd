#include "MeshImport.h"

#include "MeshReaders.h"
#include "MeshText.h"

#include <assimp/IOStream.hpp>
#include <assimp/IOSystem.hpp>
#include <assimp/Importer.hpp>
#include <assimp/postprocess.h>
#include <assimp/scene.h>

#include <algorithm>
#include <cctype>
#include <cmath>
#include <cstdint>
#include <cstdio>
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

// Lets assimp open no file but the one in memory (an OBJ's material library is not needed).
class NoFiles : public Assimp::IOSystem
{
public:
    bool Exists(const char*) const override { return false; }
    char getOsSeparator() const override { return '/'; }
    Assimp::IOStream* Open(const char*, const char*) override { return nullptr; }
    void Close(Assimp::IOStream* stream) override { delete stream; }
};

// The size a binary STL of data's triangle count has: an 80-byte header, a little-endian count,
// 50 bytes per triangle. 0 when data is too short to hold a count.
std::uint64_t BinaryStlSize(const char* data, std::size_t size)
{
    if (size < 84)
        return 0;
    const auto* bytes = reinterpret_cast<const unsigned char*>(data + 80);
    const std::uint64_t triangles = std::uint64_t(bytes[0]) | std::uint64_t(bytes[1]) << 8 |
                                    std::uint64_t(bytes[2]) << 16 | std::uint64_t(bytes[3]) << 24;
    return 84 + 50 * triangles;
}

// Reads data with assimp (hint: the format's extension) and gathers every mesh of every node,
// moved by the node's global matrix.
bool ReadWithAssimp(const char* data, std::size_t size, const char* hint, MeshGatherer& gatherer,
                    std::string& fault)
{
    if (size == 0)
    {
        fault = "empty file";
        return false;
    }
    Assimp::Importer importer;
    importer.SetIOHandler(new NoFiles);
    // No triangulation: polygons keep their corner count.
    const aiScene* scene = importer.ReadFileFromMemory(data, size, aiProcess_ValidateDataStructure, hint);
    if (!scene)
    {
        fault = importer.GetErrorString();
        // One line, whatever assimp quotes from the file.
        std::replace_if(
            fault.begin(), fault.end(), [](char c) { return c >= 0 && c < 0x20; }, ' ');
        fault.erase(fault.find_last_not_of(" \t\r") + 1);
        if (fault.empty())
            fault = "cannot be read";
        return false;
    }

    std::vector<std::pair<const aiNode*, aiMatrix4x4>> stack;
    if (scene->mRootNode)
        stack.emplace_back(scene->mRootNode, scene->mRootNode->mTransformation);
    while (!stack.empty())
    {
        const aiNode* node = stack.back().first;
        const aiMatrix4x4 transform = stack.back().second;
        stack.pop_back();
        for (unsigned int c = node->mNumChildren; c-- > 0;)
            stack.emplace_back(node->mChildren[c], transform * node->mChildren[c]->mTransformation);
        for (unsigned int m = 0; m < node->mNumMeshes; ++m)
        {
            const aiMesh* source = scene->mMeshes[node->mMeshes[m]];
            // assimp gives each corner a vertex of its own (OBJ, STL): the table grows as it goes.
            gatherer.BeginSource(source->mNumVertices, false);
            long long nonFinite = -1;
            for (unsigned int f = 0; f < source->mNumFaces; ++f)
            {
                const aiFace& face = source->mFaces[f];
                if (face.mNumIndices < 3)
                    continue;
                if (!gatherer.CanAdd(face.mNumIndices, fault))
                    return false;
                for (unsigned int k = 0; k < face.mNumIndices; ++k)
                {
                    const unsigned int v = face.mIndices[k];
                    if (v >= source->mNumVertices)
                    {
                        fault = "face " + std::to_string(f) + " uses vertex " + std::to_string(v) + " of " +
                                std::to_string(source->mNumVertices);
                        return false;
                    }
                    gatherer.Corner(v,
                                    [&]
                                    {
                                        const aiVector3D p = transform * source->mVertices[v];
                                        const Vector point{Float(p.x), Float(p.y), Float(p.z)};
                                        if (!meshtext::IsFinite(point))
                                            nonFinite = v;
                                        return point;
                                    });
                }
                gatherer.EndPolygon();
                if (nonFinite >= 0)
                {
                    fault = "vertex " + std::to_string(nonFinite) + ": non-finite coordinate";
                    return false;
                }
            }
        }
    }
    return true;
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

bool ReadMesh(const char* data, std::size_t size, MeshFormat format, const std::string& name, PlainMesh& mesh,
              std::string& error)
{
    MeshGatherer gatherer(mesh);
    std::string fault;
    RawMesh raw;
    bool read = false;
    switch (format)
    {
    case MeshFormat::OBJ:
        read = CheckObjIndices(data, size, fault) && ReadWithAssimp(data, size, "obj", gatherer, fault);
        break;
    case MeshFormat::OFF:
        read = ReadOff(data, size, raw, fault) && gatherer.Add(raw, fault);
        break;
    case MeshFormat::PLY:
        read = ReadPly(data, size, raw, fault) && gatherer.Add(raw, fault);
        break;
    case MeshFormat::STL:
        if (BinaryStlSize(data, size) == size)
            read = ReadWithAssimp(data, size, "stl", gatherer, fault);
        else if (StartsWithSolid(data, size))
            read = ReadAsciiStl(data, size, raw, fault) && gatherer.Add(raw, fault);
        else
            fault = "neither an ASCII STL (no \"solid\" at the start) nor a binary STL (" +
                    (size < 84
                         ? std::string("shorter than 84 bytes")
                         : "the header's triangle count needs " + std::to_string(BinaryStlSize(data, size)) +
                               " bytes, the file has " + std::to_string(size)) +
                    ")";
        break;
    }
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
    // The whole file in memory: the readers check counts against its size.
    std::unique_ptr<std::FILE, int (*)(std::FILE*)> file(std::fopen(path.c_str(), "rb"), std::fclose);
    const std::uintmax_t size = std::filesystem::file_size(path, code);
    if (!file || code)
    {
        error = path + ": cannot be read";
        return false;
    }
    std::unique_ptr<char[]> data(new char[std::size_t(size) + 1]);
    if (std::fread(data.get(), 1, std::size_t(size), file.get()) != size)
    {
        error = path + ": cannot be read";
        return false;
    }
    return ReadMesh(data.get(), std::size_t(size), format, path, mesh, error);
}

} // namespace host
