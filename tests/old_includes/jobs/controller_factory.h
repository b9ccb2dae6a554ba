#pragma once

// The controller factory under the path it had before the programs' choice of backend became a
// layer of its own (src/backends/): for the tests that still include it from there.

#include "backends/controller_factory.h"
