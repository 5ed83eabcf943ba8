// The folders that resource names are searched from, exposed for tests.
#pragma once

#include <string>
#include <vector>

namespace KAVRYN {

// In search order: the working directory, the executable's folder and up to
// five of its ancestors, then the source tree the program was built from.
std::vector<std::string> ResourceSearchBases();

// Replaces the base folders with `bases` until called with nullptr, so tests
// can search a scratch folder alone, unaffected by files the project ships.
void OverrideResourceSearchBasesForTesting(const std::vector<std::string>* bases);

}  // namespace KAVRYN
