#include "MeshImport.h"

#include <assimp/Importer.hpp>
#include <assimp/postprocess.h>
#include <assimp/scene.h>

#include <algorithm>
#include <cctype>
#include <cmath>
#include <cstring>
#include <filesystem>
#include <unordered_map>
#include <vector>

namespace host
{

namespace
{

struct PositionKey
{
    unsigned long long bits[3];
    bool operator==(const PositionKey& o) const
    {
        return bits[0] == o.bits[0] && bits[1] == o.bits[1] && bits[2] == o.bits[2];
    }
};

struct PositionHash
{
    std::size_t operator()(const PositionKey& k) const
    {
        unsigned long long h = 1469598103934665603ULL;
        for (unsigned long long b : k.bits)
            h = (h ^ b) * 1099511628211ULL + (h >> 29);
        return std::size_t(h);
    }
};

PositionKey KeyOf(const Vector& p)
{
    PositionKey key;
    const Float c[3] = {p.x + 0.0, p.y + 0.0, p.z + 0.0}; // -0.0 becomes 0.0
    for (int k = 0; k < 3; ++k)
        std::memcpy(&key.bits[k], &c[k], sizeof(Float));
    return key;
}

std::string Lower(std::string text)
{
    std::transform(text.begin(), text.end(), text.begin(),
                   [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
    return text;
}

} // namespace

bool IsMeshFile(const std::string& path)
{
    const std::string extension = Lower(std::filesystem::path(path).extension().string());
    return extension == ".obj" || extension == ".off" || extension == ".ply" || extension == ".stl";
}

bool ImportMesh(const std::string& path, PlainMesh& mesh, std::string& error)
{
    mesh.Clear();
    std::error_code code;
    if (!IsMeshFile(path))
    {
        error = path + ": not a mesh file (.obj, .off, .ply or .stl)";
        return false;
    }
    if (!std::filesystem::is_regular_file(path, code))
    {
        error = path + ": no such file";
        return false;
    }

    Assimp::Importer importer;
    // No triangulation: polygons keep their corner count.
    const aiScene* scene = importer.ReadFile(path, aiProcess_ValidateDataStructure);
    if (!scene)
    {
        std::string reason = importer.GetErrorString();
        reason.erase(reason.find_last_not_of(" \t\r\n") + 1);
        error = path + ": " + (reason.empty() ? std::string("cannot be read") : reason);
        return false;
    }

    // Walk the node tree with an explicit stack, carrying each node's global transform.
    std::vector<std::pair<const aiNode*, aiMatrix4x4>> stack;
    if (scene->mRootNode)
        stack.emplace_back(scene->mRootNode, scene->mRootNode->mTransformation);
    std::unordered_map<PositionKey, Int32, PositionHash> welded;
    std::vector<Int32> remap;
    std::vector<Int32> polygon;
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
            remap.assign(source->mNumVertices, -1);
            for (unsigned int f = 0; f < source->mNumFaces; ++f)
            {
                const aiFace& face = source->mFaces[f];
                if (face.mNumIndices < 3)
                    continue;
                polygon.clear();
                for (unsigned int k = 0; k < face.mNumIndices; ++k)
                {
                    const unsigned int v = face.mIndices[k];
                    if (v >= source->mNumVertices)
                    {
                        error = path + ": face " + std::to_string(f) + " uses vertex " + std::to_string(v) +
                                " of " + std::to_string(source->mNumVertices);
                        mesh.Clear();
                        return false;
                    }
                    if (remap[v] < 0)
                    {
                        const aiVector3D p = transform * source->mVertices[v];
                        const Vector point{Float(p.x), Float(p.y), Float(p.z)};
                        if (!std::isfinite(point.x) || !std::isfinite(point.y) || !std::isfinite(point.z))
                        {
                            error = path + ": vertex " + std::to_string(v) + ": non-finite coordinate";
                            mesh.Clear();
                            return false;
                        }
                        const auto found = welded.emplace(KeyOf(point), mesh.PointCount());
                        if (found.second)
                            mesh.points.push_back(point);
                        remap[v] = found.first->second;
                    }
                    polygon.push_back(remap[v]);
                }
                mesh.AddPolygon(polygon.data(), Int32(polygon.size()));
            }
        }
    }
    if (mesh.PolygonCount() == 0)
    {
        error = path + ": holds no polygons";
        mesh.Clear();
        return false;
    }
    return true;
}

} // namespace host
