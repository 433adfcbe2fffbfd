/*
 * Sets an object's local rotation from three angles while keeping its position and the length of
 * each axis.
 */
#include "sdk/objectsettings.h"

void SetRelRot(BaseObject* op, const Vector& rotation)
{
    if (!op)
        return;
    const Matrix old = op->GetMl();
    const Matrix turn = MatrixRotY(rotation.x) * MatrixRotX(rotation.y) * MatrixRotZ(rotation.z);
    op->SetMl(Matrix(old.off, turn.v1 * old.v1.GetLength(), turn.v2 * old.v2.GetLength(),
                     turn.v3 * old.v3.GetLength()));
}
