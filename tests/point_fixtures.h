// MoGraph matrix objects, emitters and particle groups built in code, for the source collection
// and point-list tests.
#pragma once

#include "sdk/entry.h"
#include "sdk/sdk.h"

#include <gtest/gtest.h>

#include <initializer_list>
#include <string>
#include <vector>

namespace testsupport
{

// One clone of a matrix object: the offset of its matrix and its flag word.
struct CloneSpec
{
    Vector offset;
    Int32 flags = MOGENFLAG_CLONE_ON;
};

// Gives matrix a MoData tag holding clones (matrices moved by their offsets) and returns the tag.
inline MoDataTag* AddMoData(BaseObject* matrix, const std::vector<CloneSpec>& clones)
{
    auto* tag = static_cast<MoDataTag*>(matrix->MakeTag(ID_MOTAGDATA));
    EXPECT_NE(tag, nullptr);
    if (!tag)
        return nullptr;
    std::vector<Matrix> matrices;
    std::vector<Int32> flags;
    for (const CloneSpec& clone : clones)
    {
        matrices.push_back(MatrixMove(clone.offset));
        flags.push_back(clone.flags);
    }
    EXPECT_TRUE(tag->SetClones(matrices.data(), flags.data(), Int32(clones.size())));
    return tag;
}

// Gives emitter a particle tag holding one particle per position, with the given flags.
inline ParticleTag* AddParticles(BaseObject* emitter,
                                 const std::vector<std::pair<Vector, PARTICLEFLAGS>>& particles)
{
    auto* tag = static_cast<ParticleTag*>(emitter->MakeTag(Tparticle));
    EXPECT_NE(tag, nullptr);
    for (const auto& p : particles)
    {
        Particle particle;
        particle.off = p.first;
        particle.bits = p.second;
        if (tag)
        {
            EXPECT_TRUE(tag->AddParticle(particle));
        }
    }
    return tag;
}

// A group of doc's particle system (made on first use) under parent, holding one new live particle
// per position, in order.
inline ParticleGroupObject* AddParticleGroup(BaseDocument* doc, const String& name,
                                             const std::vector<Vector>& positions,
                                             ParticleGroupObject* parent = nullptr)
{
    ParticleSystem* system = ParticleSystem::Get(doc);
    EXPECT_NE(system, nullptr);
    ParticleGroupObject* group = system ? system->AddGroup(name, parent) : nullptr;
    EXPECT_NE(group, nullptr);
    for (const Vector& p : positions)
    {
        if (group)
        {
            EXPECT_TRUE(group->AddMember(system->AddParticle(p)));
        }
    }
    return group;
}

// A polygon object (owned by the caller) with these points and no polygons.
inline PolygonObject* PointCloud(const std::vector<Vector>& points)
{
    PolygonObject* cloud = PolygonObject::Alloc(Int32(points.size()), 0);
    EXPECT_NE(cloud, nullptr);
    for (size_t i = 0; cloud && i < points.size(); ++i)
        cloud->GetPointW()[i] = points[i];
    return cloud;
}

// Point lists as plain vectors, for comparisons.
using PlainLists = std::vector<std::vector<Vector>>;

inline PlainLists ToPlain(const BaseArray<BaseArray<Vector>>& lists)
{
    PlainLists plain;
    for (const BaseArray<Vector>& list : lists)
        plain.emplace_back(list.begin(), list.end());
    return plain;
}

// Expects lists to hold exactly the expected lists, each point within tolerance.
inline void ExpectLists(const BaseArray<BaseArray<Vector>>& lists, const PlainLists& expected,
                        const std::string& what, Float tolerance = 1e-9)
{
    const PlainLists actual = ToPlain(lists);
    ASSERT_EQ(actual.size(), expected.size()) << what << ": number of lists";
    for (size_t i = 0; i < expected.size(); ++i)
    {
        ASSERT_EQ(actual[i].size(), expected[i].size()) << what << ": list " << i;
        for (size_t k = 0; k < expected[i].size(); ++k)
            EXPECT_LE((actual[i][k] - expected[i][k]).GetLength(), tolerance)
                << what << ": list " << i << " point " << k << " is (" << actual[i][k].x << ", "
                << actual[i][k].y << ", " << actual[i][k].z << "), expected (" << expected[i][k].x << ", "
                << expected[i][k].y << ", " << expected[i][k].z << ")";
    }
}

// Binds a host table with the stand-in's particle functions through the entry point, as the host
// does at load, for the life of the object (GetParticleHostTable() answers meanwhile).
class BoundParticleService
{
public:
    explicit BoundParticleService(Bool withParticles = true)
    {
        _table.version = 25004;
        _table.particles = withParticles ? GetHostParticleTable() : nullptr;
        static Filename directory("/");
        _bound = c4d_main(C4DPL_INIT, &_table, nullptr, &directory) == 1;
        EXPECT_TRUE(_bound);
    }
    ~BoundParticleService()
    {
        if (_bound)
            c4d_main(C4DPL_END, nullptr, nullptr, nullptr);
    }
    BoundParticleService(const BoundParticleService&) = delete;
    BoundParticleService& operator=(const BoundParticleService&) = delete;

private:
    HostTable _table;
    Bool _bound = false;
};

} // namespace testsupport
