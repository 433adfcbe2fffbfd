// Viewport drawing of the source points the last build collected.
#include "Generation.h"
#include "Wireloom/Wireloom.h"

namespace wireloom
{

DRAWRESULT PolygonOutlinePolyQyClass::Draw(BaseObject* op, DRAWPASS drawpass, BaseDraw* bd, BaseDrawHelp* bh)
{
    const BaseContainer* data = op->GetDataInstance();
    if (drawpass == DRAWPASS::HIGHLIGHTS)
        return ObjectData::Draw(op, drawpass, bd, bh);
    if (drawpass != DRAWPASS::HANDLES)
        return DRAWRESULT::SKIP;
    if (!IsObjectEnabled(op) || data->GetInt32(WIRELOOM_DRAW_ORIGINAL_POINTS) != 1)
        return DRAWRESULT::OK;
    // The points are in the generator's space; the drawing matrix carries them into the scene.
    bd->SetMatrix_Matrix(op, bh->GetMg());
    bd->SetPen(Vector(1.0, 1.0, 0.0), 0);
    const Int32 flags = NoClipDFlag(BuildGeneration());
    for (const Vector& point : originalPoints)
        bd->DrawHandle(point, DRAWHANDLE::SMALL, flags);
    return DRAWRESULT::OK;
}

} // namespace wireloom
