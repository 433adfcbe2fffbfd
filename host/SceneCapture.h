// The scene a document holds now, as a scene file gives it: what --save writes after a run or a
// button press.
#pragma once

#include "SceneDocument.h"

#include <string>

namespace host
{

// The scene of document, which was built from original: the objects in their present order,
// names, matrices, enabled switches and tags (selections read back in the scene's polygon
// numbering), every generator with its whole parameter container (and no separate settings), and
// the original's kind settings, document and view. Objects a button added are taken as nulls,
// cameras, polygon meshes, splines or generators. False with error naming the object when the
// document holds something a scene file cannot: another new object type, a selection tag off a
// polygon object, or a container value without a scene-file form.
bool CaptureScene(const SceneSpec& original, const SceneDocument& document, const SymbolTable& symbols,
                  SceneSpec& scene, std::string& error);

} // namespace host
