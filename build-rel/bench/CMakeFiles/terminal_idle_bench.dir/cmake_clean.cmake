file(REMOVE_RECURSE
  "CMakeFiles/terminal_idle_bench.dir/terminal_idle_bench.cpp.o"
  "CMakeFiles/terminal_idle_bench.dir/terminal_idle_bench.cpp.o.d"
  "terminal_idle_bench"
  "terminal_idle_bench.pdb"
)

# Per-language clean rules from dependency scanning.
foreach(lang CXX)
  include(CMakeFiles/terminal_idle_bench.dir/cmake_clean_${lang}.cmake OPTIONAL)
endforeach()
