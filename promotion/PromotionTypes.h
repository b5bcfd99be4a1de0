#pragma once

class Registry;

// Every component of this folder that scene files may name.
void registerPromotionTypes(Registry& r);
