// The button commands of the generator's description, run from Message on MSG_DESCRIPTION_COMMAND.
//   WireloomCommands.cpp            dispatch, point cap, angle presets, link clears, web pages
//   WireloomSelectionCommands.cpp   the selection rows: Add, Create, clear
//   WireloomSceneCommands.cpp       camera, axis nulls and Hide Sources
#pragma once

#include "Wireloom/Wireloom.h"

namespace wireloom
{

// The web pages of the Help and Examples buttons.
constexpr const char* WIRELOOM_HELP_ADDRESS = "https://qav.example.com/wireloom/help";
constexpr const char* WIRELOOM_EXAMPLES_ADDRESS = "https://qav.example.com/wireloom/examples";

// What the commands add to the scene: names, types and colours.
constexpr const char* WIRELOOM_CAMERA_NAME = "Wireloom";
constexpr const char* PRIMARY_AXIS_NAME = "Primary (Z+)";
constexpr const char* SECONDARY_AXIS_NAME = "Secondary (Z+)";
// Selection tags are named by their row's number after these.
constexpr const char* POLYGON_SELECTION_TAG_PREFIX = "Polygon ";
constexpr const char* EDGE_SELECTION_TAG_PREFIX = "Edge Selection ";
constexpr Int32 HIDE_SOURCES_TAG_RENDER = Trender;
constexpr Int32 HIDE_SOURCES_TAG_DISPLAY = Tdisplay;
constexpr Vector CAMERA_COLOUR{35.0 / 255.0, 193.0 / 255.0, 161.0 / 255.0};
constexpr Vector AXIS_COLOUR{0.07, 1.0, 0.611};

// Runs the command of a pressed button (its id's first level) on the generator op, whose
// container is data, in doc. Ids without a command do nothing. Message hands the message to the
// base handling afterwards whatever this answers; true when the id had a command.
Bool RunButtonCommand(PolygonOutlinePolyQyClass& generator, BaseObject* op, BaseContainer* data,
                      BaseDocument* doc, Int32 command);

// The commands of the selection rows and of the scene objects, as RunButtonCommand; false for an
// id that is not theirs.
Bool RunSelectionCommand(BaseObject* op, BaseContainer& data, BaseDocument* doc, Int32 command);
Bool RunSceneCommand(BaseObject* op, BaseContainer& data, BaseDocument* doc, Int32 command);

// The objects of the Objects list that serve as sources, in list order: each entry's object when
// it exists, is enabled, is not op and its entry is used as a source. With nullsByFirstChild a
// listed null stands for its first child instead, which is taken when it is enabled, is not op and
// its own entry in the list is used as a source. Empty when the list cannot be read.
BaseArray<BaseObject*> ListedSources(BaseObject* op, const BaseContainer& data, BaseDocument* doc,
                                     Bool nullsByFirstChild);

// One undo group on a document, closed on every path out of the scope that opened it.
class UndoGroup
{
public:
    explicit UndoGroup(BaseDocument* doc) : _doc(doc) { _doc->StartUndo(); }
    ~UndoGroup() { _doc->EndUndo(); }
    UndoGroup(const UndoGroup&) = delete;
    UndoGroup& operator=(const UndoGroup&) = delete;

private:
    BaseDocument* _doc;
};

} // namespace wireloom
