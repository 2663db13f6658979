file(REMOVE_RECURSE
  "CMakeFiles/pass_pacing_bench.dir/pass_pacing_bench.cpp.o"
  "CMakeFiles/pass_pacing_bench.dir/pass_pacing_bench.cpp.o.d"
  "pass_pacing_bench"
  "pass_pacing_bench.pdb"
)

# Per-language clean rules from dependency scanning.
foreach(lang CXX)
  include(CMakeFiles/pass_pacing_bench.dir/cmake_clean_${lang}.cmake OPTIONAL)
endforeach()
