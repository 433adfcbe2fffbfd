// Particles: emitters with their particle tags, and the document's particle system (the particle
// scene hook) with its particle groups, queried through the host's ParticleHostTable.
#pragma once

#include "sdk/basearray.h"
#include "sdk/object.h"

class BaseDocument;

// The emitter: a plain object (no cache) whose particles live in its particle tag.
constexpr Int32 Oemitter = 5109;
// The particle tag of an emitter: one record per particle.
constexpr Int32 Tparticle = 5630;
// The document's particle system (the particle master), a scene hook.
constexpr Int32 ID_PARTICLE_SCENE_HOOK = 1001428;
// A particle group (the particle system's groups form a tree of their own, outside the objects).
constexpr Int32 Oparticlegroup = 1001381;
// Particle geometry: a plain object in the scene naming a group by its link under
// PARTICLE_GEOMETRY_GROUP.
constexpr Int32 Oparticlegeometry = 1001414;
constexpr Int32 PARTICLE_GEOMETRY_GROUP = 1001;

enum class PARTICLEFLAGS : Int32
{
    NONE = 0,
    ALIVE = 1,
    VISIBLE = 2,
};
constexpr PARTICLEFLAGS operator|(PARTICLEFLAGS a, PARTICLEFLAGS b)
{
    return PARTICLEFLAGS(Int32(a) | Int32(b));
}
constexpr Bool operator&(PARTICLEFLAGS a, PARTICLEFLAGS b)
{
    return (Int32(a) & Int32(b)) != 0;
}

// One particle of an emitter: its position in global space, its axes and its flags.
struct Particle
{
    Vector off;
    Vector v1{1.0, 0.0, 0.0};
    Vector v2{0.0, 1.0, 0.0};
    Vector v3{0.0, 0.0, 1.0};
    PARTICLEFLAGS bits = PARTICLEFLAGS::ALIVE | PARTICLEFLAGS::VISIBLE;
};

class SDK_API ParticleTag final : public BaseTag
{
public:
    // A new particle tag without particles; null when memory runs out.
    static ParticleTag* Alloc();
    Int32 GetCount() const { return Int32(_particles.GetCount()); }
    // Particle i, or null outside 0..count-1.
    const Particle* GetParticle(Int32 i) const;
    // Appends a particle; false when memory runs out.
    Bool AddParticle(const Particle& particle);

protected:
    ParticleTag() : BaseTag(Tparticle) {}
    C4DAtom* AllocEmpty() const override;
    Bool CopyInto(C4DAtom& dest, COPYFLAGS flags) const override;

private:
    BaseArray<Particle> _particles;
};

class SDK_API ParticleObject final : public BaseObject
{
public:
    // A new emitter without particle tag; null when memory runs out.
    static ParticleObject* Alloc();
    // The particles of the emitter's first particle tag; 0 without one.
    Int32 GetParticleCount() const;
    // Record i of tag, which must be a particle tag of this emitter; null otherwise or out of range.
    const Particle* GetParticleR(const BaseTag* tag, Int32 i) const;

protected:
    ParticleObject() : BaseObject(Oemitter, 0) {}
    C4DAtom* AllocEmpty() const override;
};

// One member of a particle group: the id of a particle of the particle system.
struct ParticleEntry
{
    Int32 particle = 0;
};

class SDK_API ParticleGroupObject final : public BaseObject
{
public:
    // A new group without members; null when memory runs out.
    static ParticleGroupObject* Alloc();
    // Appends particle id as a member; false when memory runs out.
    Bool AddMember(Int32 particle);
    Int32 GetMemberCount() const { return Int32(_entries.GetCount()); }
    const ParticleEntry* GetFirstEntry() const { return _entries.GetFirst(); }
    // The entry after entry (one of this group's), or null.
    const ParticleEntry* GetNextEntry(const ParticleEntry* entry) const;

protected:
    ParticleGroupObject() : BaseObject(Oparticlegroup, 0) {}
    C4DAtom* AllocEmpty() const override;
    Bool CopyInto(C4DAtom& dest, COPYFLAGS flags) const override;

private:
    BaseArray<ParticleEntry> _entries;
};

// The particle system of one document: particles by id (ids count up from 0 and are never
// reused) with a global position and a live state, and the tree of particle groups.
class SDK_API ParticleSystem final : public BaseList2D
{
public:
    // The document's particle system, or null when it has none.
    static ParticleSystem* Find(const BaseDocument* doc);
    // The document's particle system, made on first use; null for a null document or no memory.
    static ParticleSystem* Get(BaseDocument* doc);

    // A new live particle at position; its id, or -1 when memory runs out.
    Int32 AddParticle(const Vector& position);
    // Ends particle id; false when there is no live particle of that id.
    Bool KillParticle(Int32 id);
    Bool IsAlive(Int32 id) const;
    // The global position of a live particle; (0, 0, 0) for any other id.
    Vector GetPosition(Int32 id) const;

    // A new group named name, the last child of parent (a group of this system) or the last
    // top-level group when parent is null; null when memory runs out or parent is not one of ours.
    ParticleGroupObject* AddGroup(const String& name, ParticleGroupObject* parent = nullptr);
    ParticleGroupObject* GetFirstGroup() const
    {
        return static_cast<ParticleGroupObject*>(_groups.GetDown());
    }

protected:
    ParticleSystem() : BaseList2D(ID_PARTICLE_SCENE_HOOK) {}
    C4DAtom* AllocEmpty() const override { return nullptr; }
    Bool CopyInto(C4DAtom&, COPYFLAGS) const override { return false; }

private:
    struct State
    {
        Vector position;
        Bool alive = false;
    };
    BaseArray<State> _particles;
    GeListHead _groups{nullptr, this};
};

// The host's particle functions, bound by the host at load (HostTable::particles, read with
// GetParticleHostTable). system is the particle system (ParticleSystem::Find of a document).
struct ParticleHostTable
{
    // Every group of the system, parents before their children, into groups (emptied first);
    // false when there is none.
    Bool (*GetParticleGroups)(BaseList2D* system, BaseArray<BaseObject*>* groups);
    // The first member of group, or null (also for an object that is no particle group).
    const ParticleEntry* (*GetFirstEntry)(const BaseObject* group);
    // The member after entry in group, or null.
    const ParticleEntry* (*GetNextEntry)(const BaseObject* group, const ParticleEntry* entry);
    // The particle id of an entry.
    Int32 (*GetEntryParticle)(const ParticleEntry* entry);
    // Whether the system has a live particle of that id.
    Bool (*HasParticle)(BaseList2D* system, Int32 id);
    // The global position of particle id; (0, 0, 0) for none.
    Vector (*GetParticlePosition)(BaseList2D* system, Int32 id);
};

// The stand-in host's implementation of the particle functions, for the host to bind.
SDK_API const ParticleHostTable* GetHostParticleTable();
