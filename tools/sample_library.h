#pragma once
// Builds an object library from a readable description (a JSON document such as
// tools/sample_library.json): airplanes, helicopters, trucks, trailers and combinations by their main
// dimensions, turned into data objects and written with CObjectLibraryWriter.

#include <string>
#include <vector>

// False with a message when the description is not what it should be or the library cannot be written.
bool WriteLibraryFromDescription(const std::string& descriptionPath, const std::string& libraryPath,
                                 std::string& error);

// Lays out a data folder as an installation has it, the library written from the description into
// "QOD/ObjectLibrary.hgr3obj", and writes a machine settings file whose "DataPath" names that folder: what
// the program needs to start on the sample. False with a message when either cannot be written.
bool WriteSampleInstallation(const std::string& descriptionPath, const std::string& dataFolder,
                             const std::string& machineSettingsPath, std::string& error);

// The "sources" keys of the figures that the data sheet works out from the other figures of an object of
// the kind ("airplane", "helicopter"): their notes may say derived or estimate, never published. None for a
// kind without figure notes.
std::vector<std::string> WorkedOutFigures(const std::string& kind);
