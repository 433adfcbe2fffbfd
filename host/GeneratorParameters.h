// A generator's parameters between scene files and the SDK: the saved container read and written
// as typed entries, and the scene's settings applied through the host's parameter path.
#pragma once

#include "Cycles.h"
#include "SceneModel.h"
#include "Symbols.h"

#include "sdk/description.h"
#include "sdk/nodes.h"

#include <functional>
#include <string>
#include <vector>

class BaseObject;
class Description;

namespace host
{

// The node a scene link names (an object, or a tag on it); null when there is none.
using NodeOfLink = std::function<BaseList2D*(const LinkRef& link)>;

// Asks op's plug-in for its whole description, as the attribute panel does. False when op has no
// plug-in data or the plug-in gives none.
bool DescribeNode(BaseObject* op, Description& description);

// Test seams: how often this process asked a plug-in for a description (the exploration of other
// states included), how many states the exploration described, and forgetting what the
// descriptions showed, so that a test sees what one command costs from the start.
std::size_t DescribeNodeCalls();
std::size_t ExploredDescriptionStates();
void ForgetDescribedForms();

// The data type (DTYPE_...) of id in op's description as the current state shows it (whose form
// is then kept for SeenFormsOfType), else (with anyState) as some other state does (explored once
// per plug-in type, see docs/host.md); 0 when none shows id.
Int32 DescribedType(BaseObject* op, Int32 id, bool anyState);

// The form of a description entry: what it holds, its unit, limits and cycle members, and its
// label as given.
ParameterForm FormOfEntry(const Description::Entry& entry);

// The form of id as some state of op's type's description shows it (explored once per plug-in
// type, as far as the ids asked about need); false when no state shows id.
bool DescribedForm(BaseObject* op, Int32 id, ParameterForm& form);

// Every id that some state of op's type's description shows, with its form and every label the
// states give it, in panel order: an id that only a later state shows follows the entry before it
// there. The states are explored completely (once per plug-in type).
std::vector<ParameterForm> DescribedForms(BaseObject* op);

// DescribedForm on a new object of type (ParameterVocabulary::formOf); false while no plug-in
// registers the type.
std::function<bool(Int32 id, ParameterForm& form)> FormsOfType(Int32 type);

// The form of every entry op's description shows in its current state (its attribute panel), in
// panel order; none when op gives no description.
std::vector<ParameterForm> PanelForms(BaseObject* op);

// The GeData of a saved container value, links resolved through nodeOf. False with why set when
// a list names an object twice.
bool StoredToGeData(const StoredValue& value, const NodeOfLink& nodeOf, GeData& data, std::string& why);

// The saved form of a container value: links by the linked object's name (a tag by its object's
// name and its own). False with why set for a type a scene file cannot hold.
bool GeDataToStored(const GeData& value, StoredValue& stored, std::string& why);

// Every entry of bc in container order, with its symbol where symbols has one. False with error
// naming the id for a value a scene file cannot hold.
bool ContainerEntries(const BaseContainer& bc, const SymbolTable& symbols,
                      std::vector<ContainerEntry>& entries, std::string& error);

// Applies generator to op, which must be in its document with every linked object: a saved
// container replaces op's container as it is (as the host loads a scene); then each parameter
// setting, the Objects list and the field list are set through the parameter path, typed by op's
// description (else by the value already stored, else by the setting's own form), each followed
// by MSG_DESCRIPTION_PARAMETER_CHANGED as after an edit in the attribute panel. False with error
// (naming the symbol) for a value the parameter cannot take; op may then be partly set.
bool ApplyGeneratorSpec(BaseObject* op, const GeneratorSpec& generator, const SymbolTable& symbols,
                        const NodeOfLink& nodeOf, std::string& error);

// Errors of settings given on the command line start with this.
inline constexpr const char* kCommandLineFault = "--set: ";

// Sets one parameter of op through the parameter path and announces it, as above. False with
// error set when the setting does not fit the parameter (starting with kCommandLineFault for a
// setting from the command line).
bool SetGeneratorParameter(BaseObject* op, const ParameterSetting& setting, const NodeOfLink& nodeOf,
                           std::string& error);

} // namespace host
