// The button commands of the generator's description, run from Message on MSG_DESCRIPTION_COMMAND.
#pragma once

#include "Wireloom.h"

namespace wireloom
{

// Runs the command of a pressed button (its id's first level) on the generator op, whose
// container is data, in doc. Ids without a command do nothing. Message hands the message to the
// base handling afterwards whatever this answers; true when the id had a command.
Bool RunButtonCommand(PolygonOutlinePolyQyClass& generator, BaseObject* op, BaseContainer* data,
                      BaseDocument* doc, Int32 command);

} // namespace wireloom
