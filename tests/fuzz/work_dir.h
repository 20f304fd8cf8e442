// Shared by the fuzz targets whose code reads and writes files in its
// working directory: a directory of its own for each fuzzing process
// (parallel processes share the one they start in), in memory (/dev/shm)
// where there is one, so that the files written for every input never
// reach a disk.  The code under test is only in it during a run, so that
// the fuzzer's relative paths (corpus) keep their meaning; a crash inside
// it leaves its reproducer there unless -artifact_prefix is absolute.
#pragma once

#include <cstddef>
#include <cstdio>
#include <cstdlib>
#include <string>

#include <dirent.h>
#include <sys/stat.h>
#include <unistd.h>

namespace work_dir {

// The directory the fuzzer was started in, and the process's own.
inline std::string home, work;

// Removes the process's directory and what is in it, at exit.
inline void clean_up() {
  if (DIR* dir = opendir(work.c_str())) {
    while (const dirent* entry = readdir(dir))
      if (entry->d_name[0] != '.') std::remove((work + "/" + entry->d_name).c_str());
    closedir(dir);
  }
  rmdir(work.c_str());
}

// Once per process: makes the directory, inside FUZZ_SCRATCH when that is
// set (tools/fuzz.sh removes it after the run, crash or not).
inline void make() {
  char cwd[4096];
  if (getcwd(cwd, sizeof cwd) == nullptr) std::abort();
  home = cwd;
  const char* scratch = std::getenv("FUZZ_SCRATCH");
  const std::string memory = "/dev/shm";
  const std::string parent = scratch != nullptr ? scratch : access(memory.c_str(), W_OK) == 0 ? memory : home;
  work = parent + "/fuzz-work." + std::to_string(getpid());
  if (mkdir(work.c_str(), 0755) != 0) std::abort();
  std::atexit(clean_up);
}

inline void enter() {
  if (chdir(work.c_str()) != 0) std::abort();
}

inline void leave() {
  if (chdir(home.c_str()) != 0) std::abort();
}

// Writes a whole file (relative names are taken in the current directory).
inline void write_file(const char* name, const void* data, std::size_t size) {
  std::FILE* f = std::fopen(name, "wb");
  if (f == nullptr) std::abort();
  if (size > 0 && std::fwrite(data, 1, size, f) != size) std::abort();
  std::fclose(f);
}

}  // namespace work_dir
