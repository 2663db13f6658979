
# Consider dependencies only in project.
set(CMAKE_DEPENDS_IN_PROJECT_ONLY OFF)

# The set of languages for which implicit dependencies are needed:
set(CMAKE_DEPENDS_LANGUAGES
  )

# The set of dependency files which are needed:
set(CMAKE_DEPENDS_DEPENDENCY_FILES
  "/work/wt-match/src/console/audio_sdl.cpp" "CMakeFiles/zandrovia_game.dir/src/console/audio_sdl.cpp.o" "gcc" "CMakeFiles/zandrovia_game.dir/src/console/audio_sdl.cpp.o.d"
  "/work/wt-match/src/console/clock.cpp" "CMakeFiles/zandrovia_game.dir/src/console/clock.cpp.o" "gcc" "CMakeFiles/zandrovia_game.dir/src/console/clock.cpp.o.d"
  "/work/wt-match/src/console/cp437.cpp" "CMakeFiles/zandrovia_game.dir/src/console/cp437.cpp.o" "gcc" "CMakeFiles/zandrovia_game.dir/src/console/cp437.cpp.o.d"
  "/work/wt-match/src/console/headless_backend.cpp" "CMakeFiles/zandrovia_game.dir/src/console/headless_backend.cpp.o" "gcc" "CMakeFiles/zandrovia_game.dir/src/console/headless_backend.cpp.o.d"
  "/work/wt-match/src/console/keyboard.cpp" "CMakeFiles/zandrovia_game.dir/src/console/keyboard.cpp.o" "gcc" "CMakeFiles/zandrovia_game.dir/src/console/keyboard.cpp.o.d"
  "/work/wt-match/src/console/music.cpp" "CMakeFiles/zandrovia_game.dir/src/console/music.cpp.o" "gcc" "CMakeFiles/zandrovia_game.dir/src/console/music.cpp.o.d"
  "/work/wt-match/src/console/program.cpp" "CMakeFiles/zandrovia_game.dir/src/console/program.cpp.o" "gcc" "CMakeFiles/zandrovia_game.dir/src/console/program.cpp.o.d"
  "/work/wt-match/src/console/screen.cpp" "CMakeFiles/zandrovia_game.dir/src/console/screen.cpp.o" "gcc" "CMakeFiles/zandrovia_game.dir/src/console/screen.cpp.o.d"
  "/work/wt-match/src/console/terminal_backend.cpp" "CMakeFiles/zandrovia_game.dir/src/console/terminal_backend.cpp.o" "gcc" "CMakeFiles/zandrovia_game.dir/src/console/terminal_backend.cpp.o.d"
  "/work/wt-match/src/console/text.cpp" "CMakeFiles/zandrovia_game.dir/src/console/text.cpp.o" "gcc" "CMakeFiles/zandrovia_game.dir/src/console/text.cpp.o.d"
  "/work/wt-match/src/console/wav.cpp" "CMakeFiles/zandrovia_game.dir/src/console/wav.cpp.o" "gcc" "CMakeFiles/zandrovia_game.dir/src/console/wav.cpp.o.d"
  "/work/wt-match/src/console/window_backend.cpp" "CMakeFiles/zandrovia_game.dir/src/console/window_backend.cpp.o" "gcc" "CMakeFiles/zandrovia_game.dir/src/console/window_backend.cpp.o.d"
  "/work/wt-match/src/display/match_screen.cpp" "CMakeFiles/zandrovia_game.dir/src/display/match_screen.cpp.o" "gcc" "CMakeFiles/zandrovia_game.dir/src/display/match_screen.cpp.o.d"
  "/work/wt-match/src/display/panel.cpp" "CMakeFiles/zandrovia_game.dir/src/display/panel.cpp.o" "gcc" "CMakeFiles/zandrovia_game.dir/src/display/panel.cpp.o.d"
  "/work/wt-match/src/game/bullets.cpp" "CMakeFiles/zandrovia_game.dir/src/game/bullets.cpp.o" "gcc" "CMakeFiles/zandrovia_game.dir/src/game/bullets.cpp.o.d"
  "/work/wt-match/src/game/damage.cpp" "CMakeFiles/zandrovia_game.dir/src/game/damage.cpp.o" "gcc" "CMakeFiles/zandrovia_game.dir/src/game/damage.cpp.o.d"
  "/work/wt-match/src/game/input.cpp" "CMakeFiles/zandrovia_game.dir/src/game/input.cpp.o" "gcc" "CMakeFiles/zandrovia_game.dir/src/game/input.cpp.o.d"
  "/work/wt-match/src/game/items.cpp" "CMakeFiles/zandrovia_game.dir/src/game/items.cpp.o" "gcc" "CMakeFiles/zandrovia_game.dir/src/game/items.cpp.o.d"
  "/work/wt-match/src/game/main_loop.cpp" "CMakeFiles/zandrovia_game.dir/src/game/main_loop.cpp.o" "gcc" "CMakeFiles/zandrovia_game.dir/src/game/main_loop.cpp.o.d"
  "/work/wt-match/src/game/match_end.cpp" "CMakeFiles/zandrovia_game.dir/src/game/match_end.cpp.o" "gcc" "CMakeFiles/zandrovia_game.dir/src/game/match_end.cpp.o.d"
  "/work/wt-match/src/game/movement.cpp" "CMakeFiles/zandrovia_game.dir/src/game/movement.cpp.o" "gcc" "CMakeFiles/zandrovia_game.dir/src/game/movement.cpp.o.d"
  "/work/wt-match/src/game/orb.cpp" "CMakeFiles/zandrovia_game.dir/src/game/orb.cpp.o" "gcc" "CMakeFiles/zandrovia_game.dir/src/game/orb.cpp.o.d"
  "/work/wt-match/src/keys/bindings.cpp" "CMakeFiles/zandrovia_game.dir/src/keys/bindings.cpp.o" "gcc" "CMakeFiles/zandrovia_game.dir/src/keys/bindings.cpp.o.d"
  "/work/wt-match/src/match/setup.cpp" "CMakeFiles/zandrovia_game.dir/src/match/setup.cpp.o" "gcc" "CMakeFiles/zandrovia_game.dir/src/match/setup.cpp.o.d"
  "/work/wt-match/src/match/world.cpp" "CMakeFiles/zandrovia_game.dir/src/match/world.cpp.o" "gcc" "CMakeFiles/zandrovia_game.dir/src/match/world.cpp.o.d"
  "/work/wt-match/src/shell/startup.cpp" "CMakeFiles/zandrovia_game.dir/src/shell/startup.cpp.o" "gcc" "CMakeFiles/zandrovia_game.dir/src/shell/startup.cpp.o.d"
  "/work/wt-match/src/shell/waiting.cpp" "CMakeFiles/zandrovia_game.dir/src/shell/waiting.cpp.o" "gcc" "CMakeFiles/zandrovia_game.dir/src/shell/waiting.cpp.o.d"
  )

# Targets to which this target links.
set(CMAKE_TARGET_LINKED_INFO_FILES
  )

# Fortran module output directory.
set(CMAKE_Fortran_TARGET_MODULE_DIR "")
