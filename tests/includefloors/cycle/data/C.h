#pragma once
#include "data/A.h"
