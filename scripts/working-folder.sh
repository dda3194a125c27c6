# Sourced by the benches that run a gauge from a working folder of its own
# (bench-syscalls.sh, bench-start-instructions.sh):
#   make_working_folder BUILD_DIR GAUGE ENTRIES FOLDER
# copies GAUGE's module and resources from BUILD_DIR/modules into
# FOLDER/modules and makes ENTRIES empty files in FOLDER (entry-N.txt), so
# that a start can be measured in an empty folder and in a full one. The
# caller's name ($bench) starts its error message.
make_working_folder() {
    mkdir -p "$4/modules"
    cp -r "$1/modules/$2.so" "$1/modules/$2.res" "$4/modules/" 2>/dev/null ||
        { echo "$bench: no module $2 in $1/modules" >&2; exit 2; }
    n=0
    while [ $n -lt "$3" ]; do
        : >"$4/entry-$n.txt"
        n=$(( n + 1 ))
    done
}
