#pragma once
// Every numeric program setting of the libraries, read once at start, so
// that a value that is not taken is reported then, not when it first counts.

namespace kelo::backend {

void readNumericProgramSettings();

} // namespace kelo::backend
