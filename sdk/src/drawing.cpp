// Drawing into a view: the calls are recorded for the host's picture.
#include "sdk/view.h"

// Every draw call below goes through here, so each record carries the pass that was current when
// it was made.
void BaseDraw::Record(DrawRecord record)
{
    record.pass = _pass;
    _records.push_back(record);
}

void BaseDraw::SetMatrix_Matrix(BaseObject* op, const Matrix& mg)
{
    // The matrix is kept for later use, and the record also takes its own copy.
    _drawMatrix = mg;
    DrawRecord record;
    record.kind = DrawRecord::Kind::MATRIX;
    record.object = op;
    record.matrix = mg;
    Record(record);
}

void BaseDraw::SetPen(const Vector& colour, Int32 flags)
{
    _pen = colour;
    DrawRecord record;
    record.kind = DrawRecord::Kind::PEN;
    record.colour = colour;
    record.flags = flags;
    Record(record);
}

void BaseDraw::DrawHandle(const Vector& position, DRAWHANDLE type, Int32 flags)
{
    DrawRecord record;
    record.kind = DrawRecord::Kind::HANDLE;
    record.a = position;
    record.handle = type;
    record.flags = flags;
    Record(record);
}

void BaseDraw::DrawLine(const Vector& a, const Vector& b, Int32 flags)
{
    DrawRecord record;
    record.kind = DrawRecord::Kind::LINE;
    record.a = a;
    record.b = b;
    record.flags = flags;
    Record(record);
}

// Resets to an empty list, the identity matrix and a white pen.
void BaseDraw::ClearDrawRecords()
{
    _records.clear();
    _drawMatrix = Matrix();
    _pen = Vector(1.0, 1.0, 1.0);
}

// _mg is read once, at construction; a null op gives the identity matrix.
BaseDrawHelp::BaseDrawHelp(BaseDraw* bd, BaseObject* op) : _bd(bd), _op(op), _mg(op ? op->GetMg() : Matrix())
{
}

// Null op or bd, or node data that is not ObjectData, gives SKIP. The pass is set before Draw, so
// the records Draw makes carry it.
DRAWRESULT DrawObject(BaseObject* op, DRAWPASS pass, BaseDraw* bd)
{
    if (!op || !bd)
        return DRAWRESULT::SKIP;
    auto* data = dynamic_cast<ObjectData*>(op->GetNodeData());
    if (!data)
        return DRAWRESULT::SKIP;
    bd->SetDrawPass(pass);
    BaseDrawHelp bh(bd, op);
    return data->Draw(op, pass, bd, &bh);
}
