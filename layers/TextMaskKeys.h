#pragma once
// The texture cache's provider for text-mask keys ("*TEXTMASK*"): the white-on-black word that a
// glow layer's particles are emitted from.

// Registers it (again replaces it); any thread, at start-up.
void RegisterTextMaskKeys();
