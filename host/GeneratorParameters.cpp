#include "GeneratorParameters.h"

#include "ParameterWords.h"

#include "sdk/customdata.h"
#include "sdk/description.h"
#include "sdk/messages.h"
#include "sdk/nodedata.h"
#include "sdk/object.h"

#include <algorithm>
#include <map>
#include <typeinfo>
#include <unordered_map>
#include <unordered_set>

namespace host
{

namespace
{

// What a parameter holds, as far as a scene value is concerned.
enum class Holds
{
    INTEGER,
    REAL,
    LINK,
    TEXT,
    NOTHING,
};

Holds HoldsOfDescription(Int32 dtype)
{
    switch (dtype)
    {
    case DTYPE_LONG:
    case DTYPE_BOOL:
        return Holds::INTEGER;
    case DTYPE_REAL:
        return Holds::REAL;
    case DTYPE_BASELISTLINK:
        return Holds::LINK;
    case DTYPE_STATICTEXT:
        return Holds::TEXT;
    default:
        return Holds::NOTHING;
    }
}

Holds HoldsOfValue(const ParameterValue& value)
{
    switch (value.kind)
    {
    case ParameterValue::Kind::REAL:
        return Holds::REAL;
    case ParameterValue::Kind::TEXT:
        return Holds::TEXT;
    case ParameterValue::Kind::LINK:
        return Holds::LINK;
    default:
        return Holds::INTEGER;
    }
}

// Ids whose values have keys of their own in a scene file.
bool IsListSymbol(const std::string& symbol, std::string& kindName)
{
    if (symbol == "WIRELOOM_SOURCE_OBJECTS")
        kindName = "the Objects list (set it with \"objects\")";
    else if (symbol == "WIRELOOM_FIELDS")
        kindName = "the field list (set it with \"fields\")";
    else
        return false;
    return true;
}

std::vector<ParameterForm> ShownForms(BaseObject* op)
{
    std::vector<ParameterForm> shown;
    Description description;
    if (!DescribeNode(op, description))
        return shown;
    shown.reserve(std::size_t(description.GetCount()));
    for (Int32 i = 0; i < description.GetCount(); ++i)
        shown.push_back(FormOfEntry(*description.GetEntry(i)));
    return shown;
}

// A state of the generator's container and what its description shows.
struct DescribedState
{
    BaseContainer data;
    std::vector<ParameterForm> shown;
    std::vector<std::pair<Int32, Int32>> changes; // (id, value) to try from here, once listed
};

// What the descriptions of one plug-in type showed so far: the form of every id seen, in panel
// order, the states that showed something new, and where the exploration stopped; complete when
// every state was explored.
struct DescribedTypes
{
    std::vector<ParameterForm> forms;
    std::unordered_map<Int32, std::size_t> index; // position of each id in forms
    std::vector<DescribedState> states;
    std::size_t state = 0;  // the state whose changes are tried next
    std::size_t change = 0; // the next of its changes
    bool complete = false;

    // Takes in what one description showed: a new id goes after the entry before it there, and
    // labels not seen yet join their id's. True when an id was new.
    bool Absorb(const std::vector<ParameterForm>& shown)
    {
        bool grew = false;
        std::unordered_set<Int32> here;
        for (const ParameterForm& form : shown)
            here.insert(form.id);
        std::size_t at = 0; // where an id new here goes: after the entries other states put there
        for (const ParameterForm& form : shown)
        {
            const auto found = index.find(form.id);
            if (found != index.end())
            {
                std::vector<std::string>& labels = forms[found->second].labels;
                for (const std::string& label : form.labels)
                    if (std::find(labels.begin(), labels.end(), label) == labels.end())
                        labels.push_back(label);
                at = found->second + 1;
                continue;
            }
            while (at < forms.size() && !here.count(forms[at].id))
                ++at;
            forms.insert(forms.begin() + std::ptrdiff_t(at), form);
            for (std::size_t i = at; i < forms.size(); ++i)
                index[forms[i].id] = i;
            ++at;
            grew = true;
        }
        return grew;
    }
};

// The states the exploration described in this process (ExploredDescriptionStates).
std::size_t exploredStates = 0;

// The changes to try from a state: each member of a shown cycle, both values of a shown check
// box, and 0, 1 and the largest Int32 for an Int32 of the container that the description does not
// show (a flag or a counter).
std::vector<std::pair<Int32, Int32>> ChangesFrom(const DescribedState& state)
{
    std::vector<std::pair<Int32, Int32>> changes;
    std::unordered_set<Int32> shownIds;
    for (const ParameterForm& entry : state.shown)
    {
        shownIds.insert(entry.id);
        for (const auto& member : entry.members)
            changes.emplace_back(entry.id, member.first);
        if (entry.dtype == DTYPE_BOOL)
            changes.insert(changes.end(), {{entry.id, 0}, {entry.id, 1}});
    }
    for (Int32 i = 0; i < state.data.GetCount(); ++i)
    {
        const Int32 id = state.data.GetIndexId(i);
        if (!shownIds.count(id) && state.data.GetIndexData(i)->GetType() == DA_LONG)
            changes.insert(changes.end(), {{id, 0}, {id, 1}, {id, 0x7fffffff}});
    }
    // A change to the value a state already holds leads nowhere.
    changes.erase(std::remove_if(changes.begin(), changes.end(),
                                 [&](const std::pair<Int32, Int32>& change)
                                 {
                                     const GeData* now = state.data.GetDataPointer(change.first);
                                     return now && now->GetType() == DA_LONG &&
                                            now->GetInt32() == change.second;
                                 }),
                  changes.end());
    return changes;
}

// Explores the descriptions of the type until one shows wanted (all of them for null), going on
// where the last exploration stopped: from a new object's state, every state one change away
// whose description shows an id not seen yet is explored in turn (breadth first).
void ExploreDescription(Int32 type, const Int32* wanted, DescribedTypes& known)
{
    BaseObject* probe = BaseObject::Alloc(type);
    if (!probe)
        return;
    if (known.states.empty())
    {
        ++exploredStates;
        known.states.push_back({*probe->GetDataInstance(), ShownForms(probe), {}});
        known.states[0].changes = ChangesFrom(known.states[0]);
        known.Absorb(known.states[0].shown);
    }
    while (!(wanted && known.index.count(*wanted)) && known.state < known.states.size())
    {
        DescribedState& from = known.states[known.state];
        if (known.change >= from.changes.size())
        {
            ++known.state;
            known.change = 0;
            continue;
        }
        const auto [id, value] = from.changes[known.change++];
        BaseContainer& data = *probe->GetDataInstance();
        data = from.data;
        data.SetInt32(id, value);
        std::vector<ParameterForm> shown = ShownForms(probe);
        ++exploredStates;
        if (known.Absorb(shown))
        {
            DescribedState next{data, std::move(shown), {}};
            next.changes = ChangesFrom(next);
            known.states.push_back(std::move(next));
        }
    }
    known.complete = known.state >= known.states.size();
    BaseObject::Free(probe);
}

// What has been explored, by plug-in type and node data class.
std::map<std::pair<Int32, std::string>, DescribedTypes>& KnownTypesRecord()
{
    static std::map<std::pair<Int32, std::string>, DescribedTypes> known;
    return known;
}

// What has been explored of op's type (one record per plug-in type and process).
DescribedTypes& KnownTypes(BaseObject* op)
{
    NodeData* data = op->GetNodeData();
    return KnownTypesRecord()[{op->GetType(), data ? typeid(*data).name() : ""}];
}

// The data type with which some state of op's type describes id, or 0.
Int32 TypeInSomeState(BaseObject* op, Int32 id)
{
    ParameterForm form;
    return DescribedForm(op, id, form) ? form.dtype : 0;
}

std::string DescriptionKindName(Int32 dtype)
{
    return dtype == DTYPE_BUTTON      ? "a button"
           : dtype == DTYPE_GROUP     ? "a group"
           : dtype == DTYPE_SEPARATOR ? "a separator"
                                      : std::string("a ") + GeDataTypeName(dtype) + " value";
}

// The parameter's kind: its description entry's data type in the current state, else the stored
// value's type, else the entry's data type in any other state of the description; known is false
// when none tells.
Holds ParameterHolds(BaseObject* op, Int32 id, std::string& kindName, bool& known)
{
    known = true;
    if (const Int32 dtype = DescribedType(op, id, false))
    {
        kindName = DescriptionKindName(dtype);
        return HoldsOfDescription(dtype);
    }
    if (const GeData* stored = op->GetDataInstance()->GetDataPointer(id))
        switch (stored->GetType())
        {
        case DA_LONG:
        case DA_LLONG:
            return Holds::INTEGER;
        case DA_REAL:
            return Holds::REAL;
        case DA_ALIASLINK:
            return Holds::LINK;
        case DA_STRING:
            return Holds::TEXT;
        default:
            kindName = std::string("a ") + GeDataTypeName(stored->GetType()) + " value";
            return Holds::NOTHING;
        }
    if (const Int32 dtype = DescribedType(op, id, true))
    {
        kindName = DescriptionKindName(dtype);
        return HoldsOfDescription(dtype);
    }
    known = false;
    return Holds::NOTHING;
}

const char* const kHoldsNames[] = {"an integer", "a number", "a link", "a text"};

bool ParameterToGeData(const ParameterValue& value, Holds holds, const NodeOfLink& nodeOf, GeData& data)
{
    switch (holds)
    {
    case Holds::INTEGER:
        if (value.kind == ParameterValue::Kind::REAL || value.kind == ParameterValue::Kind::TEXT ||
            value.kind == ParameterValue::Kind::LINK || value.integer < -0x7fffffffLL - 1 ||
            value.integer > 0x7fffffffLL)
            return false;
        data = GeData(Int32(value.integer));
        return true;
    case Holds::REAL:
        if (value.kind == ParameterValue::Kind::REAL)
            data = GeData(value.real);
        else if (value.kind == ParameterValue::Kind::INTEGER)
            data = GeData(Float(value.integer));
        else
            return false;
        return true;
    case Holds::LINK:
        if (value.kind != ParameterValue::Kind::LINK)
            return false;
        data = GeData(nodeOf(value.link));
        return true;
    case Holds::TEXT:
        if (value.kind != ParameterValue::Kind::TEXT)
            return false;
        data = GeData(String(value.text));
        return true;
    case Holds::NOTHING:
        break;
    }
    return false;
}

// Sets data under id through the parameter path and tells the node, as the attribute panel does.
bool SetAndAnnounce(BaseObject* op, Int32 id, const GeData& data)
{
    const DescID descId(id);
    if (!op->SetParameter(descId, data, DESCFLAGS_SET::NONE))
        return false;
    DescriptionParameterChanged changed;
    changed.id = &descId;
    op->Message(MSG_DESCRIPTION_PARAMETER_CHANGED, &changed);
    return true;
}

// The scene-file name of a linked node: an object's name, or a tag's object and own name.
LinkRef LinkOfNode(BaseList2D* node)
{
    LinkRef link;
    if (!node)
        return link;
    if (auto* tag = dynamic_cast<BaseTag*>(node))
    {
        BaseObject* owner = tag->GetObject();
        if (!owner)
            return link;
        link.object = owner->GetName().GetStdString();
        link.tag = tag->GetName().GetStdString();
        return link;
    }
    link.object = node->GetName().GetStdString();
    return link;
}

bool SetParameterOf(BaseObject* op, const ParameterSetting& setting, const NodeOfLink& nodeOf,
                    std::string& error);

} // namespace

ParameterForm FormOfEntry(const Description::Entry& entry)
{
    // What an entry of each data type holds; any other type holds nothing a user sets.
    static const std::pair<Int32, ParameterKind> kinds[] = {
        {DTYPE_LONG, ParameterKind::INTEGER},
        {DTYPE_REAL, ParameterKind::NUMBER},
        {DTYPE_BOOL, ParameterKind::CHECK_BOX},
        {DTYPE_BASELISTLINK, ParameterKind::LINK},
        {CUSTOMDATATYPE_INEXCLUDE_LIST, ParameterKind::OBJECT_LIST},
        {CUSTOMDATATYPE_FIELDLIST, ParameterKind::FIELD_LIST},
        {DTYPE_STATICTEXT, ParameterKind::TEXT},
        {DTYPE_BUTTON, ParameterKind::BUTTON},
    };
    ParameterForm form;
    const BaseContainer& settings = entry.settings;
    form.id = entry.id[0].id;
    form.dtype = entry.id[0].dtype;
    if (settings.HasData(DESC_NAME))
        form.labels.push_back(settings.GetString(DESC_NAME).GetStdString());
    for (const auto& [dtype, kind] : kinds)
        if (dtype == form.dtype)
            form.kind = kind;
    // An empty text only fills a cell of a grid.
    if (form.kind == ParameterKind::TEXT && form.labels.empty())
        form.kind = ParameterKind::NONE;
    const BaseContainer* cycle = settings.GetContainerInstance(DESC_CYCLE);
    if (form.kind == ParameterKind::INTEGER && cycle)
    {
        form.kind = ParameterKind::CYCLE;
        for (Int32 k = 0; k < cycle->GetCount(); ++k)
        {
            const GeData* label = cycle->GetIndexData(k);
            form.members.emplace_back(cycle->GetIndexId(k),
                                      label->GetType() == DA_STRING ? label->GetString().GetStdString() : "");
        }
    }
    if (form.kind == ParameterKind::NUMBER)
        form.unit = UnitOfCode(settings.GetInt32(DESC_UNIT));
    if (form.kind == ParameterKind::INTEGER || form.kind == ParameterKind::NUMBER)
    {
        form.hasMin = settings.HasData(DESC_MIN);
        form.hasMax = settings.HasData(DESC_MAX);
        form.min = settings.GetFloat(DESC_MIN);
        form.max = settings.GetFloat(DESC_MAX);
    }
    return form;
}

bool DescribedForm(BaseObject* op, Int32 id, ParameterForm& form)
{
    if (!op || !op->GetNodeData())
        return false;
    DescribedTypes& types = KnownTypes(op);
    auto found = types.index.find(id);
    if (found == types.index.end() && !types.complete)
    {
        ExploreDescription(op->GetType(), &id, types);
        found = types.index.find(id);
    }
    if (found == types.index.end())
        return false;
    form = types.forms[found->second];
    return true;
}

std::vector<ParameterForm> DescribedForms(BaseObject* op)
{
    if (!op || !op->GetNodeData())
        return {};
    DescribedTypes& types = KnownTypes(op);
    if (!types.complete)
        ExploreDescription(op->GetType(), nullptr, types);
    return types.forms;
}

std::function<bool(Int32, ParameterForm&)> FormsOfType(Int32 type)
{
    return [type](Int32 id, ParameterForm& form)
    {
        BaseObject* probe = BaseObject::Alloc(type);
        const bool found = probe && DescribedForm(probe, id, form);
        BaseObject::Free(probe);
        return found;
    };
}

Int32 DescribedType(BaseObject* op, Int32 id, bool anyState)
{
    Description description;
    if (DescribeNode(op, description))
        if (const Description::Entry* entry = description.FindEntry(id))
            return entry->id[0].dtype;
    return anyState && op && op->GetNodeData() ? TypeInSomeState(op, id) : 0;
}

namespace
{
// The descriptions asked for in this process (DescribeNodeCalls).
std::size_t describeCalls = 0;
} // namespace

std::size_t DescribeNodeCalls()
{
    return describeCalls;
}

std::size_t ExploredDescriptionStates()
{
    return exploredStates;
}

std::vector<ParameterForm> PanelForms(BaseObject* op)
{
    return ShownForms(op);
}

void ForgetDescribedForms()
{
    KnownTypesRecord().clear();
}

bool DescribeNode(BaseObject* op, Description& description)
{
    ++describeCalls;
    NodeData* data = op ? op->GetNodeData() : nullptr;
    DESCFLAGS_DESC flags = DESCFLAGS_DESC::NONE;
    description.SetSingleDescID(nullptr);
    return data && data->GetDDescription(op, &description, flags);
}

bool StoredToGeData(const StoredValue& value, const NodeOfLink& nodeOf, GeData& data, std::string& why)
{
    switch (value.type)
    {
    case StoredType::NIL:
        data = GeData();
        return true;
    case StoredType::INT32:
        data = GeData(Int32(value.integer));
        return true;
    case StoredType::INT64:
        data = GeData(Int64(value.integer));
        return true;
    case StoredType::FLOAT:
        data = GeData(value.real);
        return true;
    case StoredType::VECTOR:
        data = GeData(value.vector);
        return true;
    case StoredType::MATRIX:
        data = GeData(value.matrix);
        return true;
    case StoredType::STRING:
        data = GeData(String(value.text));
        return true;
    case StoredType::LINK:
        data = GeData(value.link.IsEmpty() ? nullptr : nodeOf(value.link));
        return true;
    case StoredType::IN_EXCLUDE:
    {
        InExcludeData list;
        for (const ObjectsEntry& entry : value.entries)
            if (!list.InsertObject(nodeOf({entry.object, {}}), entry.flags))
            {
                why = "\"" + entry.object + "\" is listed twice";
                return false;
            }
        data = GeData(CUSTOMDATATYPE_INEXCLUDE_LIST, list);
        return true;
    }
    case StoredType::FIELD_LIST:
    {
        FieldList list;
        for (const FieldLayerSpec& model : value.layers)
        {
            FieldLayer layer;
            layer.field.SetLink(nodeOf({model.field, {}}));
            layer.strength = model.strength;
            layer.enabled = model.enabled;
            list.AppendLayer(layer);
        }
        data = GeData(CUSTOMDATATYPE_FIELDLIST, list);
        return true;
    }
    }
    why = "unknown stored type";
    return false;
}

bool GeDataToStored(const GeData& value, StoredValue& stored, std::string& why)
{
    stored = StoredValue();
    switch (value.GetType())
    {
    case DA_NIL:
        stored.type = StoredType::NIL;
        return true;
    case DA_LONG:
        stored.type = StoredType::INT32;
        stored.integer = value.GetInt32();
        return true;
    case DA_LLONG:
        stored.type = StoredType::INT64;
        stored.integer = value.GetInt64();
        return true;
    case DA_REAL:
        stored.type = StoredType::FLOAT;
        stored.real = value.GetFloat();
        return true;
    case DA_VECTOR:
        stored.type = StoredType::VECTOR;
        stored.vector = value.GetVector();
        return true;
    case DA_MATRIX:
        stored.type = StoredType::MATRIX;
        stored.matrix = value.GetMatrix();
        return true;
    case DA_STRING:
        stored.type = StoredType::STRING;
        stored.text = value.GetString().GetStdString();
        return true;
    case DA_ALIASLINK:
        stored.type = StoredType::LINK;
        stored.link = LinkOfNode(value.GetLink());
        return true;
    case CUSTOMDATATYPE_INEXCLUDE_LIST:
    {
        stored.type = StoredType::IN_EXCLUDE;
        const auto* list =
            static_cast<InExcludeData*>(value.GetCustomDataType(CUSTOMDATATYPE_INEXCLUDE_LIST));
        for (Int32 i = 0; list && i < list->GetObjectCount(); ++i)
        {
            // A freed object has left the list as far as a scene file can tell.
            const LinkRef link = LinkOfNode(list->ObjectFromIndex(nullptr, i));
            if (!link.IsEmpty() && link.tag.empty())
                stored.entries.push_back({link.object, list->GetFlags(i)});
        }
        return true;
    }
    case CUSTOMDATATYPE_FIELDLIST:
    {
        stored.type = StoredType::FIELD_LIST;
        const auto* list = static_cast<FieldList*>(value.GetCustomDataType(CUSTOMDATATYPE_FIELDLIST));
        for (Int32 i = 0; list && i < list->GetCount(); ++i)
        {
            const FieldLayer* layer = list->GetLayer(i);
            const LinkRef link = LinkOfNode(layer->field.GetLink());
            if (!link.IsEmpty() && link.tag.empty())
                stored.layers.push_back({link.object, layer->strength, layer->enabled});
        }
        return true;
    }
    default:
        why = std::string("a ") + GeDataTypeName(value.GetType()) + " value has no scene-file form";
        return false;
    }
}

bool ContainerEntries(const BaseContainer& bc, const SymbolTable& symbols,
                      std::vector<ContainerEntry>& entries, std::string& error)
{
    entries.clear();
    entries.reserve(std::size_t(bc.GetCount()));
    for (Int32 i = 0; i < bc.GetCount(); ++i)
    {
        ContainerEntry entry;
        entry.id = bc.GetIndexId(i);
        const auto symbol = symbols.idNames.find(entry.id);
        if (symbol != symbols.idNames.end())
            entry.symbol = symbol->second;
        std::string why;
        if (!GeDataToStored(*bc.GetIndexData(i), entry.value, why))
        {
            error = "parameter " + symbols.NameOf(entry.id) + ": " + why;
            return false;
        }
        entries.push_back(std::move(entry));
    }
    return true;
}

bool SetGeneratorParameter(BaseObject* op, const ParameterSetting& setting, const NodeOfLink& nodeOf,
                           std::string& error)
{
    if (SetParameterOf(op, setting, nodeOf, error))
        return true;
    if (setting.fromCommandLine)
        error = kCommandLineFault + error;
    return false;
}

namespace
{

bool SetParameterOf(BaseObject* op, const ParameterSetting& setting, const NodeOfLink& nodeOf,
                    std::string& error)
{
    std::string kindName;
    bool known = false;
    Holds holds = IsListSymbol(setting.symbol, kindName) ? Holds::NOTHING
                                                         : ParameterHolds(op, setting.id, kindName, known);
    if (!known && kindName.empty())
        holds = HoldsOfValue(setting.value);
    GeData data;
    if (holds == Holds::NOTHING)
    {
        const bool list = kindName.find("(set it") != std::string::npos;
        error = setting.symbol + " is " + kindName + (list ? "" : " and holds no value");
        return false;
    }
    if (!ParameterToGeData(setting.value, holds, nodeOf, data))
    {
        error = setting.symbol + " takes " + kHoldsNames[static_cast<int>(holds)];
        if (holds == Holds::INTEGER && setting.value.kind == ParameterValue::Kind::INTEGER)
            error += " from -2147483648 to 2147483647; " + std::to_string(setting.value.integer) +
                     " is out of range";
        return false;
    }
    if (!SetAndAnnounce(op, setting.id, data))
    {
        error = setting.symbol + ": the generator refused the value";
        return false;
    }
    return true;
}

} // namespace

bool ApplyGeneratorSpec(BaseObject* op, const GeneratorSpec& generator, const SymbolTable& symbols,
                        const NodeOfLink& nodeOf, std::string& error)
{
    if (generator.hasContainer)
    {
        // Loaded as saved: no parameter path, no messages, the saved order.
        BaseContainer* bc = op->GetDataInstance();
        bc->FlushAll();
        for (const ContainerEntry& entry : generator.container)
        {
            GeData data;
            std::string why;
            if (!StoredToGeData(entry.value, nodeOf, data, why))
            {
                error = "container: " + symbols.NameOf(entry.id) + ": " + why;
                return false;
            }
            bc->SetData(entry.id, data);
        }
    }
    // Settings whose type op can tell go first, again and again, since a set value may show
    // further entries of the description; the rest are taken in the form the scene gives.
    std::vector<const ParameterSetting*> pending;
    for (const ParameterSetting& setting : generator.parameters)
        pending.push_back(&setting);
    for (bool progress = true; progress && !pending.empty();)
    {
        progress = false;
        for (std::size_t i = 0; i < pending.size();)
        {
            std::string kindName;
            bool known = false;
            ParameterHolds(op, pending[i]->id, kindName, known);
            if (!known && !IsListSymbol(pending[i]->symbol, kindName))
            {
                ++i;
                continue;
            }
            if (!SetGeneratorParameter(op, *pending[i], nodeOf, error))
                return false;
            pending.erase(pending.begin() + std::ptrdiff_t(i));
            progress = true;
        }
    }
    for (const ParameterSetting* setting : pending)
        if (!SetGeneratorParameter(op, *setting, nodeOf, error))
            return false;

    auto setList = [&](const char* symbol, const StoredValue& value)
    {
        const auto id = symbols.values.find(symbol);
        GeData data;
        std::string why;
        if (id == symbols.values.end())
            error = std::string(symbol) + ": the plug-in has no such parameter";
        else if (!StoredToGeData(value, nodeOf, data, why))
            error = std::string(symbol) + ": " + why;
        else if (!SetAndAnnounce(op, id->second, data))
            error = std::string(symbol) + ": the generator refused the value";
        else
            return true;
        return false;
    };
    if (!generator.objects.empty())
    {
        StoredValue list;
        list.type = StoredType::IN_EXCLUDE;
        list.entries = generator.objects;
        if (!setList("WIRELOOM_SOURCE_OBJECTS", list))
            return false;
    }
    if (!generator.fields.empty())
    {
        StoredValue list;
        list.type = StoredType::FIELD_LIST;
        list.layers = generator.fields;
        if (!setList("WIRELOOM_FIELDS", list))
            return false;
    }
    return true;
}

} // namespace host
