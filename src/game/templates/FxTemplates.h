#pragma once
// Particle-effect templates of the game.
//
//   "FX/FX_FinalPieceUnlock"   the burst of the finished object's reveal: a root whose first child
//                              ("Burst") carries the ParticleSystem that the level-end animation plays

/// Registers every effect template under its asset path (idempotent).
void RegisterFxTemplates();
