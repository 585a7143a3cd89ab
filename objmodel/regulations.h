#pragma once
// Regulations (ICAO, FAA, EASA), the aircraft groups each one names and its fixed clearance tables, in
// metres. Every operation takes a regulation code first; code 3 stands for the process-wide current
// regulation and is replaced by it before anything else. Codes that name no regulation read the ICAO
// tables and have an empty name.
//
// The current regulation starts as ICAO. The document sets it from the user's setting so that the
// clearances that follow the regulation (and the helicopter landing areas) match what the user chose.
// Main thread only, like every process-wide value of the object model.

#include <cstdint>
#include <string>

class CQODefDataVehicle;

enum : int32_t {
    kRegulationIcao = 0,
    kRegulationFaa = 1,
    kRegulationCurrent = 3,
    kRegulationEasa = 4,
};

// Clearance kinds: attribute ids of the airplane's attribute set.
enum : int32_t {
    kClearanceWingtipTaxiway = 47,
    kClearanceWingtipTaxilane = 48,
    kClearanceWingtipApron = 49,
};

// One row of a regulation's group table: three wing-tip clearances (taxiway, taxi lane, apron) and the
// group text. Row 7 is all zero without a text.
struct SRegulationGroupRow {
    double clearance[3];
    const char* text;
};

// One row of a taxiway table: width, clearance between the outer main wheel and the taxiway edge,
// shoulder width.
struct STaxiwayDimensionRow {
    double width;
    double edgeClearance;
    double shoulder;
};

int32_t GetCurrentRegulation();
// Makes 0 (ICAO), 1 (FAA) or 4 (EASA) the current regulation. Any other code is refused (false) and the
// current regulation stays: a current regulation that names no regulation would read as ICAO while the
// user believes otherwise.
bool SetCurrentRegulation(int32_t code);

// "ICAO", "FAA", "EASA", or empty for codes that name no regulation. Built in text, which is returned.
std::string& GetRegulationName(std::string& text, int32_t code);
// The group text of row 0..6 of the regulation's table; empty from 7 on.
std::string& GetAircraftGroupName(int32_t code, std::string& text, uint32_t group);
int32_t GetRegulationGroupCount(int32_t code);

// Wing-tip clearances of the group's row; 0.0 from group 8 on.
double GetWingtipClearanceTaxiway(int32_t code, uint32_t group);
double GetWingtipClearanceTaxilane(int32_t code, uint32_t group);
double GetWingtipClearanceApron(int32_t code, uint32_t group);
// Kind 47, 48 or 49 selects one of the three wing-tip clearances; other kinds give 0.0.
double GetRegulationClearance(int32_t code, const int32_t& kind, uint32_t group);

// Clearance between the outer main wheel and the taxiway edge. FAA: by the taxiway design group index
// (0.0 from 8 on). Others: by the code-letter index (0.0 from 7 on); code letter C takes the row of D when
// the wheelbase is 18 m or more. The three inputs are the object's head-record group bytes and its
// wheelbase (value id 3).
double GetTaxiwayEdgeClearance(int32_t code, uint32_t codeLetterIndex, uint32_t faaTaxiwayGroupIndex,
                               double wheelbase);
// The same for a data object: its head record's group bytes and its wheelbase (value id 3, unit 16).
double GetTaxiwayEdgeClearance(int32_t code, const CQODefDataVehicle& data);
