// The generator's life: allocation, construction, destruction, Init and registration.
#include "Wireloom/Wireloom.h"

#include "sdk/entry.h"

#include <cstring>

namespace wireloom
{

namespace
{
constexpr Float PLUGIN_VERSION = 1.0;
constexpr Int32 ICON_SCALE_DATA_ID = 100;
} // namespace

PolygonOutlinePolyQyClass::PolygonOutlinePolyQyClass() : fieldSampler(C4D_Falloff::Alloc()) {}

PolygonOutlinePolyQyClass::~PolygonOutlinePolyQyClass()
{
    // The remaining members are released by their own destructors, in reverse declaration order.
    originalPoints.Reset();
    C4D_Falloff::Free(fieldSampler);
}

NodeData* AllocateGenerator()
{
    // The generator is built in memory from the host core's allocator rather than with plain new,
    // and that memory is returned to the registry as a NodeData.
    void* memory = CoreAlloc(sizeof(PolygonOutlinePolyQyClass), SDK_SOURCE_LOCATION);
    if (!memory)
        return nullptr;
    // Zero-filling before the placement new means any bytes the constructor leaves alone start as
    // zero.
    std::memset(memory, 0, sizeof(PolygonOutlinePolyQyClass));
    return new (memory) PolygonOutlinePolyQyClass();
}

Bool PolygonOutlinePolyQyClass::Init(GeListNode* node)
{
    auto* list = static_cast<BaseList2D*>(node);
    BaseContainer* data = list ? list->GetDataInstance() : nullptr;
    if (!data)
        return false;

    // Resetting the comparison state means the first rebuild check compares against the identity
    // matrix and a build dirty count of 0.
    lastCameraMatrix = Matrix();
    lastBuildDirty = 0;

    // If the field sampler fails to initialise, Init returns false before any defaults are
    // written.
    if (!InitFieldSampler(fieldSampler, data, nullptr, list))
        return false;

    // Each table entry writes its default by kind; an entry of any other kind writes nothing.
    for (const ParameterDefault& entry : kInitDefaults)
    {
        switch (entry.kind)
        {
        case ParameterKind::INT32:
            data->SetInt32(entry.id, Int32(entry.value));
            break;
        case ParameterKind::FLOAT:
            data->SetFloat(entry.id, entry.value);
            break;
        case ParameterKind::EMPTY_LINK:
            data->SetLink(entry.id, nullptr);
            break;
        }
    }

    // The fields parameter starts as an empty field list, so it holds no layers until the user
    // adds some.
    FieldList fields;
    GeData value(WIRELOOM_FIELDS_DATA_TYPE, fields);
    data->SetParameter(DescID(WIRELOOM_FIELDS), value);
    return true;
}

Bool RegisterGenerator(Bool preferenceFlag)
{
    String osName;
    // On an OS other than Windows or OS X, osName stays empty, and the version line keeps an empty
    // slot between its commas.
    switch (GeGetCurrentOS())
    {
    case OPERATINGSYSTEM::WIN:
        osName = "Windows";
        break;
    case OPERATINGSYSTEM::OSX:
        osName = "OS X";
        break;
    default:
        break;
    }

    const Filename& directory = GeGetPluginPath();
    BaseBitmap* icon = BaseBitmap::Alloc();
    if (icon)
    {
        // A missing icon file leaves the bitmap empty; registration goes on without a picture.
        icon->Init(directory + "res" + "Icons" + "Strandcast_Icon64x.png", -1, nullptr);
        icon->SetData(ICON_SCALE_DATA_ID, GeData(2.0));
    }

    const String version = String::FloatToString(PLUGIN_VERSION, -1, -3, false, ' ');
    const String line = "QAV Wireloom V(" + version + "), " +
                        String::IntToString(Int64(GetHostApiVersion())) + ", " + osName + ", " +
                        directory.GetString();
    APPLICATION_OUTPUT(line);

    // The preference flag only adds one bit to the fixed info flags.
    const Int32 info = GENERATOR_INFO_FLAGS | (preferenceFlag ? GENERATOR_PREFERENCE_INFO_FLAG : 0);
    const Bool registered = RegisterObjectPlugin(WIRELOOM_PLUGIN_ID, "QAV Wireloom", info, AllocateGenerator,
                                                 "OQAVWireloom", icon, 0);
    // The icon is freed right after the registration call, whether or not registration succeeded.
    BaseBitmap::Free(icon);
    return registered;
}

} // namespace wireloom
