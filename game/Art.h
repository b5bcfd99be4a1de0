#pragma once

class ArtBook;

// The game's own art, handed to the renderer by id: its meshes (the bus, figures, buildings,
// poles, wheels) and every picture its screens name (buses, padlocks, map badges with their
// level numbers, the map's streets, backdrops, icons), painted from the renderer's pieces.
void addGameArt(ArtBook& art);
void addGameMeshes(ArtBook& art);
void addGamePictures(ArtBook& art);
