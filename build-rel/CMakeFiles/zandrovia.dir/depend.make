# Empty dependencies file for zandrovia.
# This may be replaced when dependencies are built.
