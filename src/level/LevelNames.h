#pragma once
// The names moved to settings/ObjectNames.h, one header for the whole game; this include
// keeps branches written against the old place building until they move too.
#include "settings/ObjectNames.h"
