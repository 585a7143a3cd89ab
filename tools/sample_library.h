#pragma once
// Builds an object library from a readable description (a JSON document such as
// tools/sample_library.json): airplanes, helicopters, trucks, trailers and combinations by their main
// dimensions, turned into data objects and written with CObjectLibraryWriter.

#include <string>

// False with a message when the description is not what it should be or the library cannot be written.
bool WriteLibraryFromDescription(const std::string& descriptionPath, const std::string& libraryPath,
                                 std::string& error);
