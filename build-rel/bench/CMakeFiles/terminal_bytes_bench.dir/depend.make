# Empty dependencies file for terminal_bytes_bench.
# This may be replaced when dependencies are built.
