#include "menus/LevelSelection.h"


int LevelSelection::current_level = 0;
int LevelSelection::mode = 0;

LevelSelection::Split LevelSelection::splitLevel(int globalLevel) {
    if (globalLevel < 10) return {globalLevel, 0};
    return {globalLevel - 10, 10};
}

void LevelSelection::selectGlobalLevel(int globalLevel) {
    Split s = splitLevel(globalLevel);
    current_level = s.layout;
    mode = s.mode;
}
