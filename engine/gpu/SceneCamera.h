#pragma once
// The camera every render context shares: a 50 degree vertical field of view, near plane 0.1,
// far plane 2000, the eye at (0, 0, -10) looking at the origin with y pointing down the screen.

// The projection for a viewport of width x height and the view in the model-view matrix.
void LoadSceneCamera(int width, int height);
// The view alone, loaded into the current model-view matrix.
void LoadSceneView();
