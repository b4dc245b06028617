#pragma once
// A model file with nothing of its own to include.
#include <QString>
