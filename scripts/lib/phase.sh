# Sourced by the scripts. phase <name> <command...> runs the command, then prints how long it
# took in wall seconds and in CPU seconds (its children included), so that every log shows which
# step grew. The line is printed even when the command fails.
phase() {
  local TIMEFORMAT="== $1: %0R s (CPU %0U s user + %0S s sys)"
  shift
  time "$@"
}
