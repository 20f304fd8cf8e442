# Sourced by the build, test and match scripts.  cores prints how many cores
# they may keep busy: those this process may run on (nproc, which follows
# taskset and cpusets), or CI_CORES when it is set and fewer (a CI machine
# whose share of the processor is smaller than the cores it shows).  The
# build and ctest jobs and the games played at once never exceed it.
cores() {
  local n
  n=$(nproc 2>/dev/null || echo 2)
  if [ -n "${CI_CORES:-}" ]; then
    if ! [[ $CI_CORES =~ ^[1-9][0-9]*$ ]]; then
      echo "CI_CORES must be a whole number of cores above 0, not \"$CI_CORES\"" >&2
      return 1
    fi
    ((CI_CORES < n)) && n=$CI_CORES
  fi
  echo "$n"
}
