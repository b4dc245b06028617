#include "data/A.h"
// A calls B, which calls C, which calls back into A.
#include "data/B.h"
