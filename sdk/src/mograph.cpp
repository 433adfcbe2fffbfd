/*
 * Supplies the MoGraph parts of the SDK: a matrix object type made by AllocMoGraphObject, the
 * MoDataTag that holds clone matrices and flags, and the MoData accessor functions. SetClones
 * fills a tag's MoData and marks it dirty. MSG_GET_MODATA then hands that data out, either
 * borrowed from the tag or as a heap copy that the caller frees with MoDataFree. The accessors
 * answer empty while g_moGraphLibraryAvailable is off, and tag allocation consults
 * NodeAllocationRefused, so tests can force either case.
 */
#include "sdk/mograph.h"
#include "object_internal.h"
#include "sdk/testing.h"

#include <new>

namespace
{

// Set by sdktest::SetMoGraphLibraryAvailable; while false, MoDataGetCount returns 0,
// MoDataGetArray returns null and MoDataFree leaves its pointer untouched.
Bool g_moGraphLibraryAvailable = true;

class MatrixObject final : public BaseObject
{
public:
    MatrixObject() : BaseObject(Omgmatrix, 0) {}

protected:
    // GetClone copies into this fresh object, so its dynamic type must match the original.
    C4DAtom* AllocEmpty() const override { return new (std::nothrow) MatrixObject(); }
};

} // namespace

BaseObject* AllocMoGraphObject(Int32 type)
{
    // Any type other than Omgmatrix yields null.
    return type == Omgmatrix ? new (std::nothrow) MatrixObject() : nullptr;
}

MoDataTag* MoDataTag::Alloc()
{
    if (NodeAllocationRefused(ID_MOTAGDATA))
        return nullptr;
    return new (std::nothrow) MoDataTag();
}

C4DAtom* MoDataTag::AllocEmpty() const
{
    // Going through Alloc makes clones obey the test failure switch as well.
    return MoDataTag::Alloc();
}

Bool MoDataTag::CopyInto(C4DAtom& dest, COPYFLAGS flags) const
{
    if (!BaseTag::CopyInto(dest, flags))
        return false;
    auto& d = static_cast<MoDataTag&>(dest);
    d._hasData = _hasData;
    d._copies = _copies;
    // A false result makes GetClone delete the destination.
    return d._data._matrices.CopyFrom(_data._matrices) && d._data._flags.CopyFrom(_data._flags);
}

Bool MoDataTag::SetClones(const Matrix* matrices, const Int32* flags, Int32 count)
{
    // A negative count fails, and null arrays are accepted only for count 0, which stores an empty
    // set with _hasData true.
    if (count < 0 || (count > 0 && (!matrices || !flags)))
        return false;
    // Built aside, so a failed Resize leaves the tag's current data unchanged.
    MoData next;
    if (!next._matrices.Resize(count) || !next._flags.Resize(count))
        return false;
    for (Int32 i = 0; i < count; ++i)
    {
        next._matrices[i] = matrices[i];
        next._flags[i] = flags[i];
    }
    _data = std::move(next);
    _hasData = true;
    SetDirty(DIRTYFLAGS::DATA);
    return true;
}

Bool MoDataTag::Message(Int32 type, void* data)
{
    if (type != MSG_GET_MODATA)
        return BaseTag::Message(type, data);
    auto* request = static_cast<GetMoDataMessage*>(data);
    if (!request || !_hasData)
        return false;
    // Without _copies, the caller gets a pointer into the tag itself and must not free it
    // (user_owned false).
    if (!_copies)
    {
        request->modata = &_data;
        request->user_owned = false;
        return true;
    }
    auto* copy = new (std::nothrow) MoData();
    if (copy && (!copy->_matrices.CopyFrom(_data._matrices) || !copy->_flags.CopyFrom(_data._flags)))
    {
        delete copy;
        copy = nullptr;
    }
    // A failed allocation or copy still returns true, but with modata null and user_owned false.
    request->modata = copy;
    request->user_owned = copy != nullptr;
    return true;
}

BaseTag* AllocMoGraphTag(Int32 type)
{
    return type == ID_MOTAGDATA ? MoDataTag::Alloc() : nullptr;
}

Int32 MoDataGetCount(const MoData* data)
{
    return (g_moGraphLibraryAvailable && data) ? data->GetCount() : 0;
}

void* MoDataGetArray(MoData* data, Int32 id)
{
    // Empty data yields null even for a known id, so callers never index a zero-length array.
    if (!g_moGraphLibraryAvailable || !data || data->GetCount() == 0)
        return nullptr;
    if (id == MODATA_MATRIX)
        return data->_matrices.GetFirst();
    if (id == MODATA_FLAGS)
        return data->_flags.GetFirst();
    return nullptr;
}

void MoDataFree(MoData*& data)
{
    if (!g_moGraphLibraryAvailable || !data)
        return;
    // Nulling the caller's pointer makes a second MoDataFree harmless.
    delete data;
    data = nullptr;
}

namespace sdktest
{

void SetMoGraphLibraryAvailable(Bool available)
{
    g_moGraphLibraryAvailable = available;
}

} // namespace sdktest
