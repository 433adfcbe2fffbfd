// JSON forms of vectors, matrices and stored floats, shared by the host's file writers.
#pragma once

#include "JsonRead.h"

namespace host
{

inline Json VectorJson(const Vector& v)
{
    return Json::array({v.x, v.y, v.z});
}

// The form JsonReader::ReadMatrix takes.
inline Json MatrixJson(const Matrix& m)
{
    Json j = Json::object();
    j["offset"] = VectorJson(m.off);
    j["v1"] = VectorJson(m.v1);
    j["v2"] = VectorJson(m.v2);
    j["v3"] = VectorJson(m.v3);
    return j;
}

// A finite float as a number, else "inf", "-inf" or "nan" (JSON has no such numbers).
inline Json StoredFloatJson(Float value)
{
    if (std::isnan(value))
        return "nan";
    if (std::isinf(value))
        return value > 0.0 ? "inf" : "-inf";
    return value;
}

} // namespace host
