#pragma once
#include "calendar/Base.h"
