// Stands in for libzip under its soname (tests/programs/CMakeLists.txt): a library the loader opens that
// has none of the functions the program binds.

extern "C" int hangrel_zip_stand_in() { return 0; }
