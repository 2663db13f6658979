# Empty dependencies file for terminal_idle_bench.
# This may be replaced when dependencies are built.
