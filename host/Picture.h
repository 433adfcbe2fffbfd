// A picture of a run: the result splines in their colours over a faint wireframe of the source
// meshes, seen through a camera, with a caption, written as SVG (cairo) and PNG.
#pragma once

#include "PlainMesh.h"
#include "ResultTree.h"
#include "SceneModel.h"

#include "sdk/object.h"

#include <string>
#include <vector>

namespace host
{

// A camera: global matrix (looking along its +Z axis, +Y up) and projection.
struct PictureCamera
{
    Matrix matrix;
    CameraSpec projection;
};

// A source mesh and its global matrix: a plain mesh, or an SDK polygon object read in place.
struct PictureMesh
{
    const PlainMesh* mesh = nullptr;
    Matrix global;
    const PolygonObject* object = nullptr; // used instead of mesh when set
};

struct ViewportDrawing;

struct PictureOptions
{
    Int32 width = 1024; // pixels, 16..8192
    Int32 height = 768;
    bool hasCamera = false; // without a camera the view is fitted to the content
    PictureCamera camera;
    const ViewportDrawing* viewport = nullptr; // handles and lines drawn over the splines when set
    // Spline sides the SVG keeps as vector strokes at most; past it the splines are drawn into its
    // image, so that the SVG stays small and quick to write whatever the result. The PNG draws them
    // into pixels always.
    Int64 vectorSideLimit = 20000;
    // Handles shown (near the frame) that the pictures draw as vector squares at most; past it they
    // are drawn into an image of their own (ViewportDraw's HandleRaster), so that the SVG stays
    // small and quick to write however many points are shown.
    Int64 vectorHandleLimit = 2000;
    std::string caption; // one line at the foot of the picture; empty: none
};

// A picture encoded in memory; a format not asked for stays empty.
struct PictureImages
{
    std::string svg;
    std::string png;
};

// A perspective camera that looks at every spline point and mesh point from the front, right and
// above, placed so that they fill 90% of a picture of width / height aspect along its tighter
// side (centred on their extent), wherever they lie; content of no size (one position) is a dot in
// the middle. False, with why (a reason without a file name), when no camera can show them: a size
// too small for the precision of positions at their distance from the origin, or a camera that
// sees them whole would lie, or see a point, past the largest coordinate.
bool FitCamera(const ResultTree& tree, const std::vector<PictureMesh>& meshes, Float aspect,
               PictureCamera& camera, std::string& why);

// Draws the picture: white, then the meshes as one raster layer (an image embedded in the SVG),
// then the splines (vector strokes in the SVG up to options.vectorSideLimit sides, else drawn into
// that layer; always drawn into pixels in the PNG), the viewport's lines and handles (vector
// squares up to options.vectorHandleLimit, else an image of their own) and the caption.
// Encodes it as SVG and PNG as asked. False, with error "name: ...", when the options are out of
// range, the camera's matrix is singular, no camera can be fitted (FitCamera) or cairo or libpng
// fail for a reason other than memory; std::bad_alloc when memory runs out, also inside them.
bool RenderPicture(const ResultTree& tree, const std::vector<PictureMesh>& meshes,
                   const PictureOptions& options, bool svg, bool png, const std::string& name,
                   PictureImages& images, std::string& error);

// Draws the picture and writes it atomically to svgPath and pngPath (either may be empty to skip
// it). False, with error naming the file, when the picture cannot be drawn (RenderPicture) or a
// file cannot be written; std::bad_alloc when memory runs out.
bool WritePicture(const ResultTree& tree, const std::vector<PictureMesh>& meshes,
                  const PictureOptions& options, const std::string& svgPath, const std::string& pngPath,
                  std::string& error);

} // namespace host
