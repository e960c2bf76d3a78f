// The translator program: reads a ROM set through its game descriptor and
// roots files, writes the game module's sources.
#pragma once
#include <cstdint>
#include <string>
#include <vector>

#include "runtime/game_descriptor.h"
#include "tools/translator/collect.h"

// Parses a roots file: one hexadecimal address a line ("%06X", as the
// uncovered-entry-point file has them); blank lines and '#' comments are
// skipped, and a number past 32 bits saturates to FFFFFFFF as the runtime's
// merge makes it. false, after a line on stderr, for a file that cannot be
// read or a line that is no address.
bool read_roots(const char* path, std::vector<uint32_t>& roots);

// The roots of the exception vectors 1 to 63 of the system ROM and of the
// program region's own table.
void vector_roots(const code_image& image, std::vector<uint32_t>& roots);

// A routine whose C++ text is at least this large is given a file of its
// own, so that no file compiles for long.
constexpr size_t large_routine_bytes = 256u << 10;
// A file larger than this is named on stderr: more files would help.
constexpr size_t crowded_file_bytes = 4u << 20;

// The file of each routine (by root and text size, in the same order): a
// large routine takes a file to itself, the first free one from its root's
// hash, leaving at least one file to the others; the others go by their
// root's hash, and only those whose file a large routine took move, by a
// second hash over the free files. Large routines beyond the free files
// share the taken ones.
std::vector<int> place_routines(const std::vector<uint32_t>& roots, const std::vector<size_t>& sizes, int files);

// Writes name_NN.cpp (files of them), name_table.cpp and name_map.txt into
// out_dir, each only when its contents change. false after a line on
// stderr when a file cannot be written.
bool write_module(insn_cache& cache, const collection& routines, const std::string& out_dir,
                  const std::string& name, int files, int& missing);

int translator_main(int argc, char** argv, const game_descriptor& game);
