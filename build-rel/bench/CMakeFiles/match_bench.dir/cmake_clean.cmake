file(REMOVE_RECURSE
  "CMakeFiles/match_bench.dir/match_bench.cpp.o"
  "CMakeFiles/match_bench.dir/match_bench.cpp.o.d"
  "match_bench"
  "match_bench.pdb"
)

# Per-language clean rules from dependency scanning.
foreach(lang CXX)
  include(CMakeFiles/match_bench.dir/cmake_clean_${lang}.cmake OPTIONAL)
endforeach()
