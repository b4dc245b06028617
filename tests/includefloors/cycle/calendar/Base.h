#pragma once
// Below everything: used by all, uses nothing.
