#pragma once
// A data file reaching up to the model.
#include <QString>

#include "model/High.h"
