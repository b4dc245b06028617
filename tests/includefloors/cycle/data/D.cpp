// Uses the cycle without being on it.
#include "data/A.h"
#include "calendar/Base.h"
