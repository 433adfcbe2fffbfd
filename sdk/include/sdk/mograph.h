// MoGraph: the matrix object and its MoData, reached through the MoData tag and the MoGraph
// library's entries.
#pragma once

#include "sdk/basearray.h"
#include "sdk/object.h"

// The matrix object: a plain object (no cache of its own) whose clones live in its MoData tag.
constexpr Int32 Omgmatrix = 1018545;
// The MoData tag of a MoGraph object.
constexpr Int32 ID_MOTAGDATA = 1018625;
// Request for a MoGraph object's MoData, sent to its MoData tag. Data: GetMoDataMessage.
constexpr Int32 MSG_GET_MODATA = 1019522;
// The MoGraph host library.
constexpr Int32 ID_MOGRAPH_LIBRARY = 440000059;
// MoData arrays: the clone matrices (Matrix) and the clone flags (Int32).
constexpr Int32 MODATA_MATRIX = 40000000;
constexpr Int32 MODATA_FLAGS = 40000004;
// Clone flag bits.
constexpr Int32 MOGENFLAG_CLONE_ON = 1;
constexpr Int32 MOGENFLAG_DISABLE = 2;

class MoData;

// The MoGraph library's entries; without the library (sdktest::SetMoGraphLibraryAvailable) they
// give 0 and null and release nothing.
// The number of clones; 0 for null.
SDK_API Int32 MoDataGetCount(const MoData* data);
// The array of id: Matrix[count] for MODATA_MATRIX, Int32[count] for MODATA_FLAGS; null for another
// id, no clones or null data.
SDK_API void* MoDataGetArray(MoData* data, Int32 id);
// Releases MoData the caller owns (a copy a tag handed out) and sets data to null; null is ignored.
SDK_API void MoDataFree(MoData*& data);

// The clones of a MoGraph object: one matrix and one flag word each.
class SDK_API MoData
{
public:
    Int32 GetCount() const { return Int32(_matrices.GetCount()); }

private:
    friend class MoDataTag;
    friend void* MoDataGetArray(MoData* data, Int32 id);
    friend void MoDataFree(MoData*& data);
    BaseArray<Matrix> _matrices;
    BaseArray<Int32> _flags;
};

// The record of MSG_GET_MODATA: the caller sends {null, 0, false}; the tag answers with its data
// and whether the caller owns it (and must release it with MoDataFree).
struct GetMoDataMessage
{
    MoData* modata = nullptr;
    Int32 index = 0;
    Bool user_owned = false;
};

class SDK_API MoDataTag final : public BaseTag
{
public:
    // A new MoData tag without data; null when memory runs out.
    static MoDataTag* Alloc();

    // Replaces the clones (count matrices and flag words; count 0 is a valid empty set). The tag
    // has data from then on. False (nothing changed) for a negative count, null arrays with
    // clones, or no memory.
    Bool SetClones(const Matrix* matrices, const Int32* flags, Int32 count);
    // Whether the tag has data: a new tag has none until its clones are set, as before the host
    // first evaluated its object.
    Bool HasData() const { return _hasData; }
    const MoData& GetData() const { return _data; }
    // Answer MSG_GET_MODATA with a copy owned by the caller instead of the tag's own data.
    void SetHandsOutCopies(Bool copies) { _copies = copies; }

    // MSG_GET_MODATA: false without data (or a null record); else fills the record (index ignored)
    // and answers true. A copy that cannot be made answers true with a null pointer. Other
    // messages as for any node.
    Bool Message(Int32 type, void* data = nullptr) override;

protected:
    MoDataTag() : BaseTag(ID_MOTAGDATA) {}
    C4DAtom* AllocEmpty() const override;
    Bool CopyInto(C4DAtom& dest, COPYFLAGS flags) const override;

private:
    MoData _data;
    Bool _hasData = false;
    Bool _copies = false;
};
