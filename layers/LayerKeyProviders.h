#pragma once
// The texture cache's providers for the generated keys of the saved layer classes: fills, flat
// texts and photo descriptions.

// Registers them (again replaces them); any thread, at start-up.
void RegisterLayerTextureKeys();
