// Modelling services: conversion of element selections (SelectionChanger).
#pragma once

#include "sdk/object.h"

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
