file(REMOVE_RECURSE
  "CMakeFiles/terminal_bytes_bench.dir/terminal_bytes_bench.cpp.o"
  "CMakeFiles/terminal_bytes_bench.dir/terminal_bytes_bench.cpp.o.d"
  "terminal_bytes_bench"
  "terminal_bytes_bench.pdb"
)

# Per-language clean rules from dependency scanning.
foreach(lang CXX)
  include(CMakeFiles/terminal_bytes_bench.dir/cmake_clean_${lang}.cmake OPTIONAL)
endforeach()
