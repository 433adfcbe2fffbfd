// A scene mapped into the SDK: a document with one object per scene object, its tags, time, frame
// rate and active view, and the generators of the loaded plug-in with their parameters.
#pragma once

#include "SceneModel.h"
#include "Symbols.h"

#include "sdk/document.h"

#include <string>
#include <unordered_map>
#include <vector>

namespace host
{

// Registration id of the generator type that scene objects of type "wireloom" are made of.
constexpr Int32 kGeneratorPluginId = 1055750;

class SceneDocument
{
public:
    SceneDocument() = default;
    ~SceneDocument();
    SceneDocument(const SceneDocument&) = delete;
    SceneDocument& operator=(const SceneDocument&) = delete;

    // Builds the document of scene (replacing any earlier one). Generators are made by the
    // registered type kGeneratorPluginId, so the plug-in must be started and stay loaded while
    // this document lives. False with error "FILE: PATH: what is wrong" when an object cannot be
    // made or a parameter does not fit; the document is then freed. A --set value that does not
    // fit gives "--set: ..." instead, and CommandLineFault() tells it.
    bool Build(const SceneSpec& scene, const SymbolTable& symbols, std::string& error);
    bool CommandLineFault() const { return _commandLineFault; }

    BaseDocument* Document() const { return _doc; }
    // The SDK object of scene object index (null before Build).
    BaseObject* Object(Int32 index) const { return _objects[std::size_t(index)]; }
    Int32 ObjectCount() const { return Int32(_objects.size()); }
    // The SDK tags of scene object index, in the scene's order.
    const std::vector<BaseTag*>& Tags(Int32 index) const { return _tags[std::size_t(index)]; }
    // For a mesh object with n-gons: the pieces of its scene polygon p are the SDK polygons
    // PieceStarts(index)[p] .. PieceStarts(index)[p + 1] - 1. Empty for other objects and for
    // meshes without n-gons, whose SDK polygons are the scene's.
    const std::vector<Int32>& PieceStarts(Int32 index) const { return _pieces[std::size_t(index)]; }
    // Scene indices of the generator objects, in scene order.
    const std::vector<Int32>& Generators() const { return _generators; }
    // The node a scene link names; null when there is none.
    BaseList2D* NodeOf(const LinkRef& link) const;

    // Frees the document (and with it every object of the plug-in).
    void Free();

private:
    BaseDocument* _doc = nullptr;
    std::vector<BaseObject*> _objects;
    std::vector<std::vector<BaseTag*>> _tags;
    std::vector<std::vector<Int32>> _pieces;
    std::vector<Int32> _generators;
    std::unordered_map<std::string, Int32> _names;
    bool _commandLineFault = false;
};

} // namespace host
