// Settings of built-in objects and tags that plug-ins write: the camera's projection, the null's
// display shape, the render and display tags, and an object's rotation. The stand-in stores these
// settings in the node's container and draws or renders nothing from them; a setting that is
// absent counts as its default.
#pragma once

#include "sdk/object.h"

// Camera object (Ocamera): Int32 projection, one of the BASEDRAW_PROJECTION_ values (view.h);
// default 0, perspective.
constexpr Int32 CAMERAOBJECT_PROJECTION = 1007;

// Null object (Onull): how it is drawn in the viewport.
constexpr Int32 NULLOBJECT_DISPLAY = 1000;     // Int32 shape; default NULLOBJECT_DISPLAY_DOT
constexpr Int32 NULLOBJECT_RADIUS = 1001;      // Float size in scene units; default 10.0
constexpr Int32 NULLOBJECT_ASPECTRATIO = 1002; // Float length over width of the shape; default 1.0
constexpr Int32 NULLOBJECT_ORIENTATION = 1003; // Int32 plane of flat shapes; default camera

constexpr Int32 NULLOBJECT_DISPLAY_NONE = 0;
constexpr Int32 NULLOBJECT_DISPLAY_DOT = 1;
constexpr Int32 NULLOBJECT_DISPLAY_POINT = 2;
constexpr Int32 NULLOBJECT_DISPLAY_CIRCLE = 3;
constexpr Int32 NULLOBJECT_DISPLAY_RECTANGLE = 4;
constexpr Int32 NULLOBJECT_DISPLAY_ARROW = 5; // along the null's +Z axis

constexpr Int32 NULLOBJECT_ORIENTATION_CAMERA = 0;
constexpr Int32 NULLOBJECT_ORIENTATION_XY = 1;
constexpr Int32 NULLOBJECT_ORIENTATION_ZY = 2;
constexpr Int32 NULLOBJECT_ORIENTATION_XZ = 3;

// Render tag: which parts of rendering see the object it sits on. Bool switches, default on.
constexpr Int32 Trender = 5637;
constexpr Int32 RENDERTAG_CAST_SHADOWS = 1000;
constexpr Int32 RENDERTAG_RECEIVE_SHADOWS = 1001;
constexpr Int32 RENDERTAG_SEEN_BY_CAMERA = 1002;
constexpr Int32 RENDERTAG_SEEN_BY_RAYS = 1003;
constexpr Int32 RENDERTAG_SEEN_BY_GI = 1017;
constexpr Int32 RENDERTAG_SEEN_BY_AO = 1127;

// Display tag: how the viewport draws the object it sits on.
constexpr Int32 Tdisplay = 5613;
constexpr Int32 DISPLAYTAG_SHADING = 1000;     // Int32 shading mode, used while DISPLAYTAG_USE_SHADING is on
constexpr Int32 DISPLAYTAG_USE_SHADING = 1007; // Bool; default off (the view's own shading)
constexpr Int32 DISPLAYTAG_SHADING_BOX = 6;    // drawn as its bounding box only

// Sets op's rotation (heading about Y, pitch about X, bank about Z, in radians) keeping its
// position and scale: the local axes become RotY(h) * RotX(p) * RotZ(b) (matrix.h), each scaled
// by its former length. A null op is ignored.
SDK_API void SetRelRot(BaseObject* op, const Vector& rotation);
