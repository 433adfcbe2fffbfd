// The button commands. None is built yet: every id does nothing, and Message goes on to the base
// handling as it does after any command.
#include "WireloomCommands.h"

namespace wireloom
{

Bool RunButtonCommand(PolygonOutlinePolyQyClass&, BaseObject*, BaseContainer*, BaseDocument*, Int32)
{
    return false;
}

} // namespace wireloom
