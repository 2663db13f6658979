# Empty dependencies file for pass_pacing_bench.
# This may be replaced when dependencies are built.
