#pragma once
// The shared fixture models, as the project-file tests read them.

#include <kelo/testing/fixtures.h>
