// Lets a test put something at the very name the writer chose for its
// temporary file, between the choice and the open, as another process racing
// it could; the writer must then neither follow nor reuse what it finds.
#pragma once

#include <functional>

// Called with the folder descriptor and the name about to be opened, before
// the open; `times` is how many opens of temporary names it is called for
// (each open after that goes ahead untouched).
void PlantAtTemporaryNames(std::function<void(int folder, const char* name)> plant, int times);
void StopPlanting();
// How many temporary names `plant` was called for.
int PlantedCount();
