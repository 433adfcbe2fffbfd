#include "GeneratorParameters.h"

#include "sdk/customdata.h"
#include "sdk/description.h"
#include "sdk/messages.h"
#include "sdk/nodedata.h"
#include "sdk/object.h"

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

// The parameter's kind: its description entry's data type, else the stored value's type. The
// description shows some entries only in some states, so known is false when neither tells.
Holds ParameterHolds(BaseObject* op, Int32 id, std::string& kindName, bool& known)
{
    known = true;
    Description description;
    if (DescribeNode(op, description))
        if (const Description::Entry* entry = description.FindEntry(id))
        {
            const Int32 dtype = entry->id[0].dtype;
            kindName = dtype == DTYPE_BUTTON      ? "a button"
                       : dtype == DTYPE_GROUP     ? "a group"
                       : dtype == DTYPE_SEPARATOR ? "a separator"
                                                  : std::string("a ") + GeDataTypeName(dtype) + " value";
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

} // namespace

bool DescribeNode(BaseObject* op, Description& description)
{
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
        return false;
    }
    if (!SetAndAnnounce(op, setting.id, data))
    {
        error = setting.symbol + ": the generator refused the value";
        return false;
    }
    return true;
}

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
