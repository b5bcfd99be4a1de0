#pragma once

class Registry;

// Every component of this folder that scene files may name.
void registerMenuTypes(Registry& r);
