// Modelling services: conversion of element selections (SelectionChanger) and modelling commands
// (SendModelingCommand).
#pragma once

#include "sdk/object.h"

class BaseDocument;

// Conversion modes of SelectionChanger::InitFromSelection.
// An edge selection as the object keeps it (4 * polygon + side, possibly only one side of an edge
// that two polygons share) to every side that carries a selected edge.
constexpr Int32 SELECTIONCHANGER_EDGE_SIDES = 6;

// Converts a selection of a polygon object between numberings. Sides follow the order a-b, b-c,
// c-d, d-a; a side whose two points are equal (c-d of a triangle) carries no edge.
class SDK_API SelectionChanger
{
public:
    // A new changer with an empty result, owned by the caller; null when memory runs out.
    static SelectionChanger* Alloc();
    // Frees changer and sets it to null; null is ignored.
    static void Free(SelectionChanger*& changer);

    // Converts sel, a selection of op, by mode. SELECTIONCHANGER_EDGE_SIDES: every side of op that
    // joins the same two points as a selected side is selected, so an edge shared by two polygons
    // is marked in both; indices at or past 4 x polygon count, degenerate sides and sides with a
    // point outside the object are dropped. False, with an empty result, for a null sel or op, an
    // op without polygons array (not a polygon object), an unknown mode, or no memory.
    Bool InitFromSelection(const BaseSelect* sel, Int32 mode, const BaseObject* op);
    // The converted edge selection (4 * polygon + side); empty until a conversion succeeded.
    const BaseSelect* GetEdgeS() const { return &_edges; }

private:
    SelectionChanger() = default;
    BaseSelect _edges;
};

// Modelling command ids of SendModelingCommand.
constexpr Int32 MCOMMAND_EDGE_TO_SPLINE = 251;

// Which elements a modelling command works on; the edge-to-spline command always reads the edge
// selection.
enum class MODELINGCOMMANDMODE : Int32
{
    ALL = 0,
    POINTSELECTION = 1,
    POLYGONSELECTION = 2,
    EDGESELECTION = 3,
};

enum class MODELINGCOMMANDFLAGS : Int32
{
    NONE = 0,
    CREATEUNDO = 1,
};

// What a modelling command works on: the document, the object and the command's settings.
struct ModelingCommandData
{
    BaseDocument* doc = nullptr;
    BaseObject* op = nullptr;
    BaseContainer* bc = nullptr;
    MODELINGCOMMANDMODE mode = MODELINGCOMMANDMODE::ALL;
    MODELINGCOMMANDFLAGS flags = MODELINGCOMMANDFLAGS::NONE;
};

// Runs a modelling command on data.op. MCOMMAND_EDGE_TO_SPLINE chains the selected edges of a
// polygon object (its edge selection, side k of polygon i as 4 x i + k) into one linear spline
// without tangents that becomes the object's first child, named as the object: identity local
// matrix, points in the object's space, one segment per chain. Chains split at every point with a number of
// selected edges other than 2: first the open chains, from each such point in ascending point index along
// each of its unused edges in ascending edge index, through points with two selected edges; then the rings
// that remain, each from the first point of its lowest unused edge, repeating that point at its end. Edges
// are numbered in the order of their first selected side; the spline's closed setting stays false. Runs in
// O(points + sides). An empty selection succeeds and adds nothing. False, with nothing added, for an unknown
// command, an object that is not a polygon object, or no memory.
SDK_API Bool SendModelingCommand(Int32 command, ModelingCommandData& data);
