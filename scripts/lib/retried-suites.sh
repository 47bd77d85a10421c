# retried_suites LOG: the suites a ctest run with --repeat until-pass had to run more than once, one a
# line, each once. ctest ends the line of every failed run with "***Failed", "***Timeout",
# "***Exception: ..." and the like; a suite whose later run passed has such a line all the same.
retried_suites() {
    sed -nE 's/^.*Test +#[0-9]+: ([^ ]+) \.+ *\*\*\*.*$/\1/p' "$1" | sort -u
}
