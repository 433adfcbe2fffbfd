// MoGraph matrix objects, emitters and particle groups built in code, for the source collection
// and point-list tests.
#pragma once

#include "sdk/entry.h"
#include "sdk/sdk.h"

#include <gtest/gtest.h>

#include <initializer_list>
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
