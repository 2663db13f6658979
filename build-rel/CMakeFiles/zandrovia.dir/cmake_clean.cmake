file(REMOVE_RECURSE
  "CMakeFiles/zandrovia.dir/src/shell/main.cpp.o"
  "CMakeFiles/zandrovia.dir/src/shell/main.cpp.o.d"
  "zandrovia"
  "zandrovia.pdb"
)

# Per-language clean rules from dependency scanning.
foreach(lang CXX)
  include(CMakeFiles/zandrovia.dir/cmake_clean_${lang}.cmake OPTIONAL)
endforeach()
