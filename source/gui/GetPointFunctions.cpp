// Source collection and spline reading.
#include "GetPointFunctions.h"

#include "Wireloom/WireloomParameters.h"

#include "sdk/entry.h"

#include <algorithm>
#include <unordered_map>

namespace wireloom
{

namespace
{

Bool IsEnabledDeformer(const BaseObject* op)
{
    return (GetObjectInfo(op) & OBJECT_MODIFIER) && IsObjectEnabled(op);
}

// The closed setting of a spline (any other object reads its container the same way).
Bool ClosedSetting(const BaseObject* op)
{
    return op->GetDataInstance()->GetBool(SPLINEOBJECT_CLOSED);
}

// Answers HasEnabledDeformer for every object of one walk. The sibling and ancestor parts depend
// only on the parent, so they are kept per parent: a chain of many siblings costs one scan, not
// one per sibling.
class DeformerScan
{
public:
    Bool Has(BaseObject* op)
    {
        if (BaseObject* parent = op->GetUp())
        {
            const Int others = DeformersBelow(parent) - (IsEnabledDeformer(op) ? 1 : 0);
            if (others > 0 || AncestorsHave(parent))
                return true;
        }
        for (BaseObject* child = op->GetDown(); child; child = child->GetNext())
        {
            if (IsEnabledDeformer(child))
                return true;
        }
        return false;
    }

private:
    // Enabled deformers among parent's direct children.
    Int DeformersBelow(BaseObject* parent)
    {
        auto found = _deformers.find(parent);
        if (found != _deformers.end())
            return found->second;
        Int count = 0;
        for (BaseObject* child = parent->GetDown(); child; child = child->GetNext())
            count += IsEnabledDeformer(child) ? 1 : 0;
        _deformers.emplace(parent, count);
        return count;
    }

    // Whether a sibling of a (or of one of a's ancestors) is an enabled deformer; only ancestors
    // that have a parent count, so the top level's siblings are never looked at.
    Bool AncestorsHave(BaseObject* a)
    {
        // Climb to the first ancestor already answered, then answer the climbed ones top-down.
        _climb.Flush();
        Bool answer = false;
        for (BaseObject* up = a; up; up = up->GetUp())
        {
            auto found = _ancestors.find(up);
            if (found != _ancestors.end())
            {
                answer = found->second;
                break;
            }
            _climb.Append(up);
        }
        for (Int i = _climb.GetCount() - 1; i >= 0; --i)
        {
            BaseObject* node = _climb[i];
            BaseObject* parent = node->GetUp();
            if (parent && !answer)
                answer = DeformersBelow(parent) - (IsEnabledDeformer(node) ? 1 : 0) > 0;
            _ancestors.emplace(node, answer);
        }
        return answer;
    }

    std::unordered_map<const BaseObject*, Int> _deformers;
    std::unordered_map<const BaseObject*, Bool> _ancestors;
    BaseArray<BaseObject*> _climb;
};

// The walk of WalkSourceGeometry on an explicit stack. Each task stands for one call or loop of
// the walk; tasks are pushed in reverse of the order in which they must run, so the stack visits
// objects in exactly the order of a recursive walk.
class SourceWalk
{
public:
    SourceWalk(CollectMode* mode, BaseArray<BaseObject*>& clones, BaseArray<Int32>& kinds,
               BaseContainer* kindContainer)
        : _mode(mode), _clones(clones), _kinds(kinds), _kindContainer(kindContainer)
    {
    }

    void Run(BaseObject* object, SplineSource splineSource, Bool single)
    {
        Push(Step::WALK, object, splineSource, single);
        while (!_stack.IsEmpty())
        {
            const Task task = *_stack.GetLast();
            _stack.Erase(_stack.GetCount() - 1);
            switch (task.step)
            {
            case Step::WALK:
                Walk(task);
                break;
            case Step::CHILDREN:
                Children(task.object, task.splineSource);
                break;
            case Step::SIBLINGS_OF_SPLINE:
                // One sibling of a spline generator: walked alone as an object spline.
                Push(Step::SIBLINGS_OF_SPLINE, task.object->GetNext(), task.splineSource, true);
                Push(Step::WALK, task.object, SPLINE_SOURCE_OBJECT, true);
                break;
            case Step::SIBLINGS_OF_PLAIN:
                // One sibling of an object without a cache: walked alone, then its children unless
                // it turned out to be a spline generator (which walks its children itself).
                Push(Step::SIBLINGS_OF_PLAIN, task.object->GetNext(), task.splineSource, true);
                Push(Step::WALK, task.object, task.splineSource, true, true);
                break;
            }
        }
    }

private:
    enum class Step : Int32
    {
        WALK,
        CHILDREN,
        SIBLINGS_OF_SPLINE,
        SIBLINGS_OF_PLAIN,
    };
    struct Task
    {
        Step step;
        BaseObject* object;
        SplineSource splineSource;
        Bool single;
        Bool childrenAfter; // walk the object's children after it, unless it is a spline generator
    };

    void Push(Step step, BaseObject* object, SplineSource splineSource, Bool single,
              Bool childrenAfter = false)
    {
        if (object)
            _stack.Append(Task{step, object, splineSource, single, childrenAfter});
    }

    Bool AcceptSpline()
    {
        switch (*_mode)
        {
        case COLLECT_ANY:
        case COLLECT_SPLINES:
            *_mode = COLLECT_SPLINES;
            return true;
        case COLLECT_ALL:
            return true;
        default:
            return false;
        }
    }

    Bool AcceptPolygon()
    {
        switch (*_mode)
        {
        case COLLECT_ANY:
        case COLLECT_POLYGONS:
            *_mode = COLLECT_POLYGONS;
            return true;
        case COLLECT_ALL:
            return true;
        default:
            return false;
        }
    }

    // Clones source without hierarchy at global matrix mg and appends it with its kind. A clone
    // that cannot be made, or that has no points where points are required, is dropped.
    void Take(const BaseObject* source, const Matrix& mg, Int32 kind, Int32 containerKind, Bool needsPoints)
    {
        auto* clone = static_cast<BaseObject*>(source->GetClone(COPYFLAGS::NO_HIERARCHY));
        if (!clone)
            return;
        if (needsPoints && clone->GetTagDataCount(Tpoint) <= 0)
        {
            BaseObject::Free(clone);
            return;
        }
        clone->SetMg(mg);
        _clones.Append(clone);
        _kinds.Append(kind);
        if (_kindContainer)
            _kindContainer->SetInt32(SOURCE_KIND_ID, containerKind);
    }

    // The children of z, unless z is an input generator or another generator of this type.
    void Children(BaseObject* z, SplineSource splineSource)
    {
        if ((GetObjectInfo(z) & OBJECT_INPUT) || z->GetDataInstance()->GetBool(WIRELOOM_GENERATOR_MARKER))
            return;
        Push(Step::WALK, z->GetDown(), splineSource, false);
    }

    void Walk(const Task& task)
    {
        BaseObject* x = task.object;
        BaseObject* cache = x->GetCache();
        SplineObject* spline = x->GetRealSpline();
        if (spline && task.splineSource == SPLINE_SOURCE_OBJECT && AcceptSpline())
            WalkSplineGenerator(task, spline, cache);
        else if (cache)
            WalkCached(task, cache);
        else
            WalkPlain(task);
    }

    // A spline generator (or spline): its spline, then its children, then its siblings alone.
    void WalkSplineGenerator(const Task& task, SplineObject* spline, BaseObject* cache)
    {
        BaseObject* x = task.object;
        const Bool closed = spline->IsClosed();
        BaseObject* source = spline;
        if (_deformers.Has(x))
        {
            if (cache)
                source = cache->GetDeformCache() ? cache->GetDeformCache() : cache;
            else if (x->GetDeformCache())
                source = x->GetDeformCache();
        }
        source->GetDataInstance()->SetBool(CLONE_CLOSED_ID, closed);
        Take(source, x->GetMg(), SOURCE_SPLINE, SOURCE_SPLINE, true);
        if (!task.single)
            Push(Step::SIBLINGS_OF_SPLINE, x->GetNext(), SPLINE_SOURCE_OBJECT, true);
        Push(Step::CHILDREN, x, SPLINE_SOURCE_OBJECT, true);
    }

    // An object with a cache: the cache's (deformed) point object, else the cache's own hierarchy.
    void WalkCached(const Task& task, BaseObject* cache)
    {
        BaseObject* x = task.object;
        if (task.childrenAfter)
            Push(Step::CHILDREN, x, task.splineSource, true);
        Bool walkCacheItself = false;
        if (BaseObject* deformed = cache->GetDeformCache())
        {
            const Int32 type = deformed->GetType();
            if ((type == Ospline || type == Oline) && AcceptSpline())
            {
                const Bool closed = ClosedSetting(type == Ospline ? deformed : cache);
                deformed->GetDataInstance()->SetBool(CLONE_CLOSED_ID, closed);
                Take(deformed, deformed->GetMg(), SOURCE_SPLINE, SOURCE_SPLINE, true);
            }
            else if (type == Opolygon && AcceptPolygon())
                Take(deformed, deformed->GetMg(), SOURCE_POLYGON, SOURCE_POLYGON, false);
        }
        else
        {
            switch (cache->GetType())
            {
            case Ospline:
                if (AcceptSpline())
                {
                    cache->GetDataInstance()->SetBool(CLONE_CLOSED_ID, ClosedSetting(cache));
                    Take(cache, cache->GetMg(), SOURCE_SPLINE, SOURCE_SPLINE, true);
                    return; // a spline cache ends the walk here
                }
                break;
            case Oline:
                if (AcceptSpline())
                {
                    cache->GetDataInstance()->SetBool(CLONE_CLOSED_ID, false);
                    Take(cache, cache->GetMg(), SOURCE_LINE, SOURCE_SPLINE, true);
                }
                break;
            case Opolygon:
                if (AcceptPolygon())
                    Take(cache, cache->GetMg(), SOURCE_POLYGON, SOURCE_POLYGON, false);
                break;
            default:
                walkCacheItself = true; // a container of generated objects
                break;
            }
        }
        if (!task.single)
        {
            Push(Step::WALK, x->GetNext(), task.splineSource, false);
            Push(Step::CHILDREN, x, task.splineSource, true);
        }
        if (walkCacheItself)
            Push(Step::WALK, cache, task.splineSource, false);
        else
            Push(Step::CHILDREN, cache, task.splineSource, true);
    }

    // An object without a cache: itself by type, then its children and its siblings one by one.
    void WalkPlain(const Task& task)
    {
        BaseObject* x = task.object;
        switch (x->GetType())
        {
        case Opolygon:
            if (AcceptPolygon())
            {
                const BaseObject* source = x->GetDeformCache() ? x->GetDeformCache() : x;
                Take(source, source->GetMg(), SOURCE_POLYGON, SOURCE_POLYGON, false);
            }
            break;
        case Ospline:
            if (AcceptSpline())
            {
                if (task.splineSource == SPLINE_SOURCE_OBJECT)
                    Take(x, x->GetMg(), SOURCE_SPLINE, SOURCE_SPLINE, true);
                else if (task.splineSource == SPLINE_SOURCE_CACHE)
                {
                    LineObject* line = static_cast<SplineObject*>(x)->GetLineObject(x->GetDocument(), 1.0);
                    if (line)
                    {
                        Take(line, x->GetMg(), SOURCE_SPLINE, SOURCE_SPLINE, true);
                        LineObject::Free(line);
                    }
                }
            }
            break;
        case Oline:
            if (AcceptSpline())
                Take(x, x->GetMg(), SOURCE_LINE, SOURCE_SPLINE, true);
            break;
        default:
            break;
        }
        if (task.childrenAfter)
            Push(Step::CHILDREN, x, task.splineSource, true);
        if (task.single)
            return;
        Push(Step::SIBLINGS_OF_PLAIN, x->GetNext(), task.splineSource, true);
        Push(Step::CHILDREN, x, task.splineSource, true);
    }

    CollectMode* _mode;
    BaseArray<BaseObject*>& _clones;
    BaseArray<Int32>& _kinds;
    BaseContainer* _kindContainer;
    BaseArray<Task> _stack;
    DeformerScan _deformers;
};

Bool ModeTakesParticles(CollectMode mode)
{
    return mode == COLLECT_ANY || mode == COLLECT_ALL || mode == COLLECT_PARTICLES;
}

Bool CacheHasNoChild(const BaseObject* op)
{
    const BaseObject* cache = op->GetCache();
    return !cache || !cache->GetDown();
}

// Appends a clone of source made with flags, with kind (and optionally the global matrix mg).
void TakeTopLevel(const BaseObject* source, COPYFLAGS flags, const Matrix* mg, Int32 kind,
                  BaseArray<BaseObject*>& clones, BaseArray<Int32>& kinds, BaseContainer* kindContainer)
{
    auto* clone = static_cast<BaseObject*>(source->GetClone(flags));
    if (!clone)
        return;
    if (mg)
        clone->SetMg(*mg);
    clones.Append(clone);
    kinds.Append(kind);
    if (kindContainer)
        kindContainer->SetInt32(SOURCE_KIND_ID, kind);
}

// The particle group a particle geometry object stands for: its link, else the first group the
// host's particle service lists (null without the service).
const BaseObject* GeometryGroup(const BaseObject* geometry, BaseList2D* master)
{
    BaseDocument* doc = geometry->GetDocument();
    if (const auto* linked = dynamic_cast<const BaseObject*>(
            geometry->GetDataInstance()->GetLink(PARTICLE_GEOMETRY_GROUP, doc)))
        return linked;
    const ParticleHostTable* particles = GetParticleHostTable();
    BaseArray<BaseObject*> groups;
    if (!particles || !particles->GetParticleGroups(master, &groups) || groups.IsEmpty())
        return nullptr;
    return groups[0];
}

// The particle and MoGraph sources, taken whole at the top level. True when source is one of them
// (it is then not walked, whether or not it gave a clone).
Bool CollectSpecialSource(BaseObject* source, CollectMode mode, BaseArray<BaseObject*>& clones,
                          BaseArray<Int32>& kinds, BaseContainer* kindContainer)
{
    const Int32 type = source->GetType();
    if (type == Oemitter && CacheHasNoChild(source) && ModeTakesParticles(mode))
    {
        if (source->GetTag(Tparticle))
        {
            const Matrix mg = source->GetMg();
            TakeTopLevel(source, COPYFLAGS::NO_HIERARCHY, &mg, SOURCE_PARTICLES, clones, kinds,
                         kindContainer);
        }
        return true;
    }
    if ((type == Oparticlegroup || (type == Oparticlegeometry && CacheHasNoChild(source))) &&
        ModeTakesParticles(mode))
    {
        if (BaseList2D* master = FindParticleMaster(source->GetDocument()))
        {
            const BaseObject* group = type == Oparticlegroup ? source : GeometryGroup(source, master);
            if (group)
                TakeTopLevel(group, COPYFLAGS::NO_HIERARCHY, nullptr, SOURCE_PARTICLES, clones, kinds,
                             kindContainer);
        }
        return true;
    }
    if (type == Omgmatrix && (mode == COLLECT_ANY || mode == COLLECT_MATRIX || mode == COLLECT_ALL))
    {
        Bool owned = false;
        MoData* data = RequestMoData(source, owned);
        if (data)
        {
            const BaseObject* cache = source->GetCache();
            const BaseObject* deformed = cache ? cache->GetDeformCache() : nullptr;
            const Matrix mg = source->GetMg();
            TakeTopLevel(deformed ? deformed : source, COPYFLAGS::NONE, &mg, SOURCE_MATRIX_POINTS, clones,
                         kinds, kindContainer);
        }
        // Data handed to the caller is released here; the Part's walk would leave it behind.
        if (owned)
            MoDataFree(data);
        return true;
    }
    return false;
}

} // namespace

void CollectSourceGeometry(BaseObject* source, CollectMode mode, BaseArray<BaseObject*>& clones,
                           BaseArray<Int32>& kinds, BaseContainer* kindContainer, SplineSource splineSource)
{
    if (!source || !IsObjectEnabled(source))
        return;
    if (CollectSpecialSource(source, mode, clones, kinds, kindContainer))
        return;
    WalkSourceGeometry(source, &mode, clones, kinds, kindContainer, splineSource, true);
}

void WalkSourceGeometry(BaseObject* object, CollectMode* mode, BaseArray<BaseObject*>& clones,
                        BaseArray<Int32>& kinds, BaseContainer* kindContainer, SplineSource splineSource,
                        Bool single)
{
    if (!object || !mode)
        return;
    SourceWalk(mode, clones, kinds, kindContainer).Run(object, splineSource, single);
}

Bool HasEnabledDeformer(BaseObject* object)
{
    return object && DeformerScan().Has(object);
}

BaseList2D* FindParticleMaster(BaseDocument* doc)
{
    BaseList2D* hook = doc ? doc->FindSceneHook(ID_PARTICLE_SCENE_HOOK) : nullptr;
    return (hook && hook->GetType() == ID_PARTICLE_SCENE_HOOK) ? hook : nullptr;
}

MoData* RequestMoData(BaseObject* op, Bool& owned)
{
    owned = false;
    BaseTag* tag = op ? op->GetTag(ID_MOTAGDATA) : nullptr;
    GetMoDataMessage request;
    if (!tag || !tag->Message(MSG_GET_MODATA, &request))
        return nullptr;
    owned = request.user_owned && request.modata;
    return request.modata;
}

SplineRecord::~SplineRecord()
{
    segmentTangents.Reset();
    segmentPoints.Reset();
}

void ReadSplineSegments(SplineRecord& record, BaseObject* object, Matrix& reference, Bool local)
{
    record.spare = 0;
    record.segmentPoints.Reset();
    record.segmentTangents.Reset();
    record.closed = false;
    if (!object)
        return;

    const Int32 segmentCount = object->GetTagDataCount(Tsegment);
    const auto* segments = static_cast<const Segment*>(object->ReadTagData(Tsegment));
    const Int32 pointCount = object->GetTagDataCount(Tpoint);
    const auto* points = static_cast<const Vector*>(object->ReadTagData(Tpoint));
    const Int32 tangentCount = object->GetTagDataCount(Ttangent);
    const auto* tangents = static_cast<const Tangent*>(object->ReadTagData(Ttangent));

    const BaseContainer* data = object->GetDataInstance();
    record.closed = data->GetBool(CLONE_CLOSED_ID) || data->GetBool(SPLINEOBJECT_CLOSED);

    Matrix m;
    if (local)
        reference = Matrix();
    else
        m = ~reference * object->GetMg();
    Matrix mt = m;
    mt.off = Vector();

    // Appends points first..end-1 (clamped to the point array) as one segment.
    auto appendSegment = [&](Int32 first, Int32 end)
    {
        end = std::min(end, points ? pointCount : 0);
        BaseArray<Vector>* segmentPoints = record.segmentPoints.Append();
        BaseArray<Tangent>* segmentTangents = record.segmentTangents.Append();
        if (!segmentPoints || !segmentTangents || first >= end)
            return;
        segmentPoints->EnsureCapacity(end - first);
        for (Int32 k = first; k < end; ++k)
        {
            segmentPoints->Append(m * points[k]);
            if (tangents && k < tangentCount)
                segmentTangents->Append(Tangent{mt * tangents[k].vl, mt * tangents[k].vr});
        }
    };

    if (segmentCount <= 0 || !segments)
    {
        appendSegment(0, pointCount);
        return;
    }
    record.segmentPoints.EnsureCapacity(segmentCount);
    record.segmentTangents.EnsureCapacity(segmentCount);
    Int64 k = 0;
    for (Int32 s = 0; s < segmentCount; ++s)
    {
        const Int64 count = std::max<Int64>(segments[s].cnt, 0);
        const Int64 end = std::min<Int64>(k + count, pointCount);
        appendSegment(Int32(std::min<Int64>(k, pointCount)), Int32(end));
        k += count;
    }
}

} // namespace wireloom
