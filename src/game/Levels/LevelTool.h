#pragma once
// The designers' level tool inside the executable:
//   joinwright levels check [FILE...]
//       checks every record of the asset folder's PuzzleLevels and of the user's level folder (or
//       only the record files given); one line "NAME: problem" per problem on standard output
//       (user records and files are named by their path); exit status 0 when every record passes,
//       1 otherwise.
//   joinwright levels mesh RECORD (--piece I [--outline] | --master) --out FILE.obj
//       writes the piece mesh (or its chalk-outline ribbon, or the master mesh) the game builds,
//       as Wavefront OBJ in the mesh's own vertex and triangle order.
//   joinwright levels preview RECORD --piece I --out FILE.png
//       writes the piece's shape-bar preview image.
// RECORD is a record name of the asset folder or the path of a record file; pieces count from 0,
// as in the record. The exporters build whatever the record holds, faults included. --assets DIR
// (handled by main) points all three at another asset folder. Bad arguments: one line, exit 2.
#include <string>
#include <vector>

/// `args` are the words after "levels". Returns the process exit status.
int RunLevelsCommand(const std::vector<std::string>& args);
