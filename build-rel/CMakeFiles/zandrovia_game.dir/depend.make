# Empty dependencies file for zandrovia_game.
# This may be replaced when dependencies are built.
