/*
 * Allocates particle emitters, groups, geometry objects and tags, and keeps a particle system as a
 * scene hook of a document. The system stores particles as positions with an alive flag, addressed
 * by index. Tags hold copies of particles, and groups list particle indices. Groups hang in the
 * system's own tree. A table of plain functions exposes systems, groups and particles to callers
 * that hold only base pointers, checking each type before casting.
 */
#include "sdk/particles.h"
#include "object_internal.h"
#include "sdk/document.h"

#include <new>

namespace
{

// A geometry object with no data of its own; AllocEmpty returns this same class, so copies keep
// it.
class ParticleGeometryObject final : public BaseObject
{
public:
    ParticleGeometryObject() : BaseObject(Oparticlegeometry, 0) {}

protected:
    C4DAtom* AllocEmpty() const override { return new (std::nothrow) ParticleGeometryObject(); }
};

} // namespace

// Called from BaseObject::Alloc after its refusal check; ids other than the three particle object
// types give null.
BaseObject* AllocParticleObject(Int32 type)
{
    switch (type)
    {
    case Oemitter:
        return ParticleObject::Alloc();
    case Oparticlegroup:
        return ParticleGroupObject::Alloc();
    case Oparticlegeometry:
        return new (std::nothrow) ParticleGeometryObject();
    default:
        return nullptr;
    }
}

BaseTag* AllocParticleTag(Int32 type)
{
    return type == Tparticle ? ParticleTag::Alloc() : nullptr;
}

ParticleTag* ParticleTag::Alloc()
{
    // The refusal switch is consulted here, so direct calls and empty copies through AllocEmpty
    // are counted too.
    if (NodeAllocationRefused(Tparticle))
        return nullptr;
    return new (std::nothrow) ParticleTag();
}

C4DAtom* ParticleTag::AllocEmpty() const
{
    return ParticleTag::Alloc();
}

Bool ParticleTag::CopyInto(C4DAtom& dest, COPYFLAGS flags) const
{
    // The particles are copied only after the base tag copy succeeds.
    return BaseTag::CopyInto(dest, flags) && static_cast<ParticleTag&>(dest)._particles.CopyFrom(_particles);
}

const Particle* ParticleTag::GetParticle(Int32 i) const
{
    // Out-of-range indices, negative ones included, give null instead of a pointer.
    return (i >= 0 && i < GetCount()) ? &_particles[i] : nullptr;
}

Bool ParticleTag::AddParticle(const Particle& particle)
{
    return _particles.Append(particle) != nullptr;
}

ParticleObject* ParticleObject::Alloc()
{
    return new (std::nothrow) ParticleObject();
}

C4DAtom* ParticleObject::AllocEmpty() const
{
    return ParticleObject::Alloc();
}

Int32 ParticleObject::GetParticleCount() const
{
    // Counts only the particles on the first particle tag GetTag finds; an emitter without one
    // reports zero.
    const auto* tag = static_cast<const ParticleTag*>(GetTag(Tparticle));
    return tag ? tag->GetCount() : 0;
}

const Particle* ParticleObject::GetParticleR(const BaseTag* tag, Int32 i) const
{
    // The tag must be a particle tag hanging on this very emitter; any other tag gives null before
    // the cast.
    if (!tag || tag->GetType() != Tparticle || tag->GetObject() != this)
        return nullptr;
    return static_cast<const ParticleTag*>(tag)->GetParticle(i);
}

ParticleGroupObject* ParticleGroupObject::Alloc()
{
    return new (std::nothrow) ParticleGroupObject();
}

C4DAtom* ParticleGroupObject::AllocEmpty() const
{
    return ParticleGroupObject::Alloc();
}

Bool ParticleGroupObject::CopyInto(C4DAtom& dest, COPYFLAGS flags) const
{
    return BaseObject::CopyInto(dest, flags) &&
           static_cast<ParticleGroupObject&>(dest)._entries.CopyFrom(_entries);
}

Bool ParticleGroupObject::AddMember(Int32 particle)
{
    // Stores the particle index as given; nothing here checks it against a system.
    return _entries.Append(ParticleEntry{particle}) != nullptr;
}

const ParticleEntry* ParticleGroupObject::GetNextEntry(const ParticleEntry* entry) const
{
    const ParticleEntry* first = _entries.GetFirst();
    // The last entry, and any pointer outside the array, give null. With three entries, first + 1
    // yields first + 2, and first + 2 yields null.
    if (!entry || !first || entry < first || entry >= first + _entries.GetCount() - 1)
        return nullptr;
    return entry + 1;
}

ParticleSystem* ParticleSystem::Find(const BaseDocument* doc)
{
    return doc ? static_cast<ParticleSystem*>(doc->FindSceneHook(ID_PARTICLE_SCENE_HOOK)) : nullptr;
}

// Find runs first. A hook is created and inserted only when the document has none, and a rejected
// insertion deletes it and returns null.
ParticleSystem* ParticleSystem::Get(BaseDocument* doc)
{
    if (!doc)
        return nullptr;
    if (ParticleSystem* found = Find(doc))
        return found;
    auto* system = new (std::nothrow) ParticleSystem();
    if (system && !doc->InsertSceneHook(system))
    {
        delete system;
        system = nullptr;
    }
    return system;
}

Int32 ParticleSystem::AddParticle(const Vector& position)
{
    // The new index is the particle's id. Killing a particle only clears its flag, so the ids of
    // later particles never shift.
    if (!_particles.Append(State{position, true}))
        return -1;
    return Int32(_particles.GetCount() - 1);
}

Bool ParticleSystem::KillParticle(Int32 id)
{
    if (!IsAlive(id))
        return false;
    _particles[id].alive = false;
    return true;
}

Bool ParticleSystem::IsAlive(Int32 id) const
{
    // Killed particles, negative ids and ids past the end all count as not alive, so GetPosition
    // gives a default Vector for them.
    return id >= 0 && id < _particles.GetCount() && _particles[id].alive;
}

Vector ParticleSystem::GetPosition(Int32 id) const
{
    return IsAlive(id) ? _particles[id].position : Vector();
}

ParticleGroupObject* ParticleSystem::AddGroup(const String& name, ParticleGroupObject* parent)
{
    if (parent)
    {
        // parent must hang in this system's group tree.
        const GeListNode* top = parent;
        while (top->GetUp())
            top = top->GetUp();
        // The walk ends at the group's top ancestor, and only an ancestor directly under _groups
        // passes, so a parent from another system is refused.
        if (top->GetListHead() != &_groups)
            return nullptr;
    }
    ParticleGroupObject* group = ParticleGroupObject::Alloc();
    if (!group)
        return nullptr;
    group->SetName(name);
    // Without a parent, the group becomes the last top-level group.
    group->InsertUnderLast(parent ? static_cast<GeListNode*>(parent) : &_groups);
    return group;
}

namespace
{

// The type checks let the table accept any BaseList2D or BaseObject; a wrong type gives null, and
// the table function returns its empty result.
ParticleSystem* AsSystem(BaseList2D* system)
{
    return (system && system->GetType() == ID_PARTICLE_SCENE_HOOK) ? static_cast<ParticleSystem*>(system)
                                                                   : nullptr;
}

const ParticleGroupObject* AsGroup(const BaseObject* group)
{
    return (group && group->GetType() == Oparticlegroup) ? static_cast<const ParticleGroupObject*>(group)
                                                         : nullptr;
}

Bool TableGetParticleGroups(BaseList2D* system, BaseArray<BaseObject*>* groups)
{
    ParticleSystem* ps = AsSystem(system);
    if (!groups)
        return false;
    // The output is emptied before the system is checked, so a wrong system yields an empty list
    // and false.
    groups->Flush();
    if (!ps)
        return false;
    // Parents before children, without recursion.
    for (BaseObject* top = ps->GetFirstGroup(); top; top = top->GetNext())
        ForEachInHierarchy(top, [&](BaseObject* group) { groups->Append(group); });
    // Also false when the system holds no groups.
    return !groups->IsEmpty();
}

const ParticleEntry* TableGetFirstEntry(const BaseObject* group)
{
    const ParticleGroupObject* g = AsGroup(group);
    return g ? g->GetFirstEntry() : nullptr;
}

const ParticleEntry* TableGetNextEntry(const BaseObject* group, const ParticleEntry* entry)
{
    const ParticleGroupObject* g = AsGroup(group);
    return g ? g->GetNextEntry(entry) : nullptr;
}

Int32 TableGetEntryParticle(const ParticleEntry* entry)
{
    return entry ? entry->particle : -1;
}

Bool TableHasParticle(BaseList2D* system, Int32 id)
{
    const ParticleSystem* ps = AsSystem(system);
    return ps && ps->IsAlive(id);
}

Vector TableGetParticlePosition(BaseList2D* system, Int32 id)
{
    const ParticleSystem* ps = AsSystem(system);
    return ps ? ps->GetPosition(id) : Vector();
}

// Aggregate initialisation: the functions must be listed in the order of ParticleHostTable's
// fields.
const ParticleHostTable g_particleTable{TableGetParticleGroups, TableGetFirstEntry, TableGetNextEntry,
                                        TableGetEntryParticle,  TableHasParticle,   TableGetParticlePosition};

} // namespace

const ParticleHostTable* GetHostParticleTable()
{
    return &g_particleTable;
}
