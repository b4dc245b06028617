#include "B.h"
#include "data/C.h"
