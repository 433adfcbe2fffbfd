// What an evaluated scene document shows: each generator's result as plain data, the polygon
// geometry of the scene for the picture, and the active view's camera.
#pragma once

#include "Picture.h"
#include "ResultTree.h"
#include "SceneDocument.h"

#include <vector>

namespace host
{

// Counters and flags a build leaves in the generator's container, in the order result.json
// lists them; the texts are Strings, the others integers.
inline const char* const kResultCounterSymbols[] = {
    "WIRELOOM_POINT_CAP_EXCEEDED", "WIRELOOM_POINTS_REQUIRED",  "WIRELOOM_INPUT_POINT_COUNT",
    "WIRELOOM_INPUT_POINTS_TEXT",  "WIRELOOM_USED_POINTS_TEXT", "WIRELOOM_SELF_REFERENCE_COUNT"};

// The result of every generator of the evaluated document, in scene order: its cache (a null
// with splines, or the spline its contour gave) with spline points read in place in global space,
// and its counters (absent ones read 0 or an empty text). Valid while the document is unchanged.
ResultTree CollectResults(const SceneSpec& scene, const SceneDocument& document, const SymbolTable& symbols);

// The polygon geometry the evaluated scene shows, with each mesh's global matrix: polygon objects
// (deformed where a deformer works on them) and the polygon caches of generators other than the
// plug-in's, of enabled objects only. The generators' sources are included although the
// generators hide them. The objects are read in place: the list is valid while the document is
// unchanged.
std::vector<PictureMesh> ScenePolygonObjects(const SceneDocument& document);

// The same geometry copied into plain meshes.
struct SceneMeshes
{
    std::vector<PlainMesh> meshes;
    std::vector<Matrix> globals;
};
SceneMeshes CollectSceneMeshes(const SceneDocument& document);

// Gives scene (made from a mesh file, so without a view) the view the picture would fit to its
// meshes, so that what the generators see from the view is what the picture shows. picture gives
// the picture's aspect. False, with error "input: no view shows the mesh: why", when no camera can
// be fitted (FitCamera); the scene keeps its view then.
bool SetFittedView(SceneSpec& scene, const PictureOptions& picture, const std::string& input,
                   std::string& error);

// The picture's camera: the active view's camera matrix with the projection of the view (or of
// its camera object). hasCamera stays false without a view, so the picture fits its content.
void SetPictureCamera(const SceneSpec& scene, const SceneDocument& document, PictureOptions& options);

} // namespace host
